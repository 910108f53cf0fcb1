/*
 * Builds the interface icons as vector shapes, without drawing pixels. DrawIcon checks the
 * numbers, finds the name in the ICONS table and calls that row's painter with a Pen, which maps
 * fractions of the icon's size to coordinates, and an IconArgs, which holds the caller's style and
 * colours. The painter appends groups of paths to the shape the Pen points to. Several painters
 * build a picture by covering earlier groups with later ones, so the order of the Group calls is
 * part of the design.
 */
#include "ui/IconPainter.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "ui/NumberText.h"

namespace {

using platform::Point;
using platform::ShapeFill;
using platform::ShapeGroup;
using platform::ShapeOutline;
using platform::ShapePath;
using platform::VectorShape;

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t ARROW_OUTLINE = 0x606060;
constexpr uint32_t NO_GOGGLE_GREY = 0x808080;

// The viewer drawn by VR_GOGGLE and VR_NO_GOGGLE: its width is this many times its height.
constexpr double VIEWER_ASPECT = 59.0 / 31;

// Each painter reads only the fields it needs: accent matters to DrawTrash alone, and lineWidth to
// DrawArrow in style 0 and DrawCamera in the other styles. lineWidth is in the caller's units and
// is not scaled by the icon size, unlike the strokes made with Pen::L.
struct IconArgs {
    int style = 0;
    uint32_t accent = BLACK;
    double lineWidth = 0;
    uint32_t colour = WHITE;
};

// Places coordinates given as fractions of a unit from an origin, and collects the groups.
struct Pen {
    // Painters receive the Pen by value, so they may shift ox and oy or rescale unit without
    // affecting the caller. The shape pointer is shared by the copies, so their groups end up in
    // one shape. It must be set before Group is called.
    double ox = 0;
    double oy = 0;
    double unit = 1;
    VectorShape* shape = nullptr;

    // With the origin at (10, 20) and a unit of 100, P(0.5, 0.25) is (60, 45). L scales a length
    // without adding the origin, so L(0.1) is 10.
    [[nodiscard]] Point P(double fx, double fy) const { return {ox + fx * unit, oy + fy * unit}; }
    [[nodiscard]] double L(double f) const { return f * unit; }

    // Returns a reference into the shape's list of groups. Adding another group may move that
    // list, so fill in one group's paths before calling Group again, as the painters here do.
    ShapeGroup& Group(std::optional<ShapeFill> fill, std::optional<ShapeOutline> outline = std::nullopt) {
        shape->groups.push_back(ShapeGroup{{}, fill, outline});
        return shape->groups.back();
    }
    [[nodiscard]] ShapePath Polygon(std::initializer_list<std::pair<double, double>> points) const {
        std::vector<Point> placed;
        placed.reserve(points.size());
        for (const auto& [fx, fy] : points) placed.push_back(P(fx, fy));
        return ShapePath::Polygon(std::move(placed));
    }
    [[nodiscard]] ShapePath Line(double x0, double y0, double x1, double y1) const {
        return ShapePath::Polyline({P(x0, y0), P(x1, y1)});
    }
    [[nodiscard]] ShapePath Circle(double cx, double cy, double radius) const {
        const Point c = P(cx, cy);
        return ShapePath::Circle(c.x, c.y, L(radius));
    }
    [[nodiscard]] ShapePath Rect(double x, double y, double w, double h) const {
        const Point at = P(x, y);
        return ShapePath::Rect(at.x, at.y, L(w), L(h));
    }
    [[nodiscard]] ShapePath RoundRect(double x, double y, double w, double h, double corner) const {
        const Point at = P(x, y);
        return ShapePath::RoundRect(at.x, at.y, L(w), L(h), L(corner));
    }
};

ShapeFill Solid(uint32_t colour) {
    return ShapeFill{colour, 1};
}

// The outline of lineWidth, none when it is not a positive width.
std::optional<ShapeOutline> LineOf(double width, uint32_t colour) {
    // Written as a negated comparison so that NaN is turned away too; infinity needs the second
    // test. The fill is still drawn when there is no outline.
    if (!(width > 0) || !std::isfinite(width)) return std::nullopt;
    return ShapeOutline::Line(width, colour);
}

// Brings a size to an int, so that icons made of equal cells repeat one whole-number cell size
// instead of a fractional one.
int Whole(double v) {
    return NumberText::ToInt(v);
}

void DrawExit(Pen pen, const IconArgs& a) {
    // From here on coordinates count on a 14 by 14 grid: at size 140 one step is 10.
    pen.unit /= 14;
    auto& group = pen.Group(Solid(a.colour), ShapeOutline::Hairline(BLACK));
    group.paths.push_back(pen.Polygon({{0, 2},
                                       {9, 2},
                                       {9, 5},
                                       {7.5, 5},
                                       {7.5, 3.5},
                                       {1.5, 3.5},
                                       {1.5, 10.5},
                                       {7.5, 10.5},
                                       {7.5, 9},
                                       {9, 9},
                                       {9, 12},
                                       {0, 12}}));
    // The arrow's shaft lies between 6 and 8 in height and passes through the frame's opening
    // between 5 and 9, so the two outlines do not touch.
    group.paths.push_back(pen.Polygon({{6, 6}, {10, 6}, {10, 4.5}, {13.5, 7}, {10, 9.5}, {10, 8}, {6, 8}}));
}

void DrawMenu(Pen pen, const IconArgs&) {
    const double s = pen.unit;
    const int w = Whole(s / 6);
    const int g = Whole(w / 2.0);
    const double x = pen.ox + (s - w) / 2;
    // Centres the column of three squares and two gaps. At size 60, w is 10 and g is 5, so the
    // column is 40 high and the squares start 10, 25 and 40 below the origin, with x 25 to its
    // right.
    double y = pen.oy + (s - 3 * w - 2 * g) / 2;
    auto& group = pen.Group(Solid(WHITE), ShapeOutline::Hairline(BLACK));
    for (int i = 0; i < 3; ++i, y += w + g) group.paths.push_back(ShapePath::Rect(x, y, w, w));
}

void DrawDetail(Pen pen, const IconArgs&) {
    const double s = pen.unit;
    const int k = Whole(s / 10);
    // Whatever the whole-number cell size leaves over is split between both sides. At size 40 the
    // cells are 4 wide, the board is 20 and it starts at 10.
    const double start = (s - 5 * k) / 2.0;
    auto& group = pen.Group(Solid(WHITE), ShapeOutline::Hairline(BLACK));
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            // Keeps the cells whose column and row add up to an even number, a checkerboard of 13
            // out of 25 that includes the four corners.
            if ((i + j) % 2 != 0) continue;
            group.paths.push_back(ShapePath::Rect(pen.ox + start + i * k, pen.oy + start + j * k, k, k));
        }
    }
}

void DrawBrightness(Pen pen, const IconArgs&) {
    const double stroke = pen.L(1.0 / 15);
    auto& rays = pen.Group(std::nullopt, ShapeOutline::Line(stroke, WHITE));
    rays.paths = {pen.Line(0.5, 0.15, 0.5, 0.85), pen.Line(0.15, 0.5, 0.85, 0.5),
                  pen.Line(0.25, 0.25, 0.75, 0.75), pen.Line(0.75, 0.25, 0.25, 0.75)};
    // This black disc has to follow the rays: it hides their crossing and leaves only the outer
    // ends showing around the white ring that comes next.
    pen.Group(Solid(BLACK), ShapeOutline::Line(stroke, BLACK)).paths.push_back(pen.Circle(0.5, 0.5, 0.22));
    pen.Group(std::nullopt, ShapeOutline::Line(stroke, WHITE)).paths.push_back(pen.Circle(0.5, 0.5, 0.14));
}

void DrawHotspot(Pen pen, const IconArgs&) {
    auto& group = pen.Group(Solid(BLACK), ShapeOutline::Line(pen.L(1.0 / 20), WHITE));
    // The radii come out as about 0.017, 0.183 and 0.35 of the size: a dot with two rings around
    // the same centre.
    for (int k = 0; k < 3; ++k) group.paths.push_back(pen.Circle(0.5, 0.5, 0.5 * (0.1 + k) / 3));
}

void DrawFlare(Pen pen, const IconArgs&) {
    auto& group = pen.Group(Solid(BLACK), ShapeOutline::Line(pen.L(1.0 / 20), WHITE));
    for (int k = 0; k < 3; ++k) {
        // Moves each circle along the diagonal while it grows: the centres lie at 0.25, 0.417 and
        // 0.583, with radii of 0.017, 0.1 and 0.183. Dividing by 3.0 matters, since k / 3 in
        // integers would be 0 for all three.
        const double d = 0.5 * (k / 3.0 - 0.5);
        group.paths.push_back(pen.Circle(0.5 + d, 0.5 + d, 0.25 * (k + 0.2) / 3));
    }
}

void DrawTwin(Pen pen, const IconArgs&) {
    auto& group = pen.Group(Solid(BLACK), ShapeOutline::Line(pen.L(1.0 / 20), WHITE));
    // The centres are 0.25 apart and the radii add up to 0.4, so the two circles overlap.
    group.paths = {pen.Circle(0.375, 0.5, 0.2), pen.Circle(0.625, 0.5, 0.2)};
}

void DrawTurn(Pen pen, const IconArgs&) {
    pen.ox += pen.L(0.05);
    pen.Group(Solid(BLACK), ShapeOutline::Line(pen.L(0.1), WHITE))
        .paths.push_back(pen.Circle(0.5, 0.5, 0.25));
    // Covers the left side of the ring from 0.35 downwards to open it into an arc. It must come
    // after the ring and before the arrowhead, which reaches into the same area.
    pen.Group(Solid(BLACK)).paths.push_back(pen.Rect(0.17, 0.35, 0.25, 0.5));
    // The arrowhead's corners are all set off from this value, so changing it slides the head
    // along the diagonal without altering its form.
    const double a = 0.17;
    pen.Group(Solid(WHITE))
        .paths.push_back(
            pen.Polygon({{a + 2.0 / 60, a + 2.0 / 60}, {a + 18.0 / 60, a + 18.0 / 60}, {a, a + 20.0 / 60}}));
}

void DrawCheck(Pen pen, const IconArgs&) {
    pen.Group(Solid(WHITE))
        .paths.push_back(pen.Polygon({{0.2, 0.5}, {0.425, 0.8}, {0.8, 0.2}, {0.425, 0.575}}));
}

void DrawCancel(Pen pen, const IconArgs& a) {
    auto& group = pen.Group(std::nullopt, ShapeOutline::Line(pen.L(0.1), a.colour));
    group.paths = {pen.Line(0.275, 0.275, 0.725, 0.725), pen.Line(0.725, 0.275, 0.275, 0.725)};
}

// BACK and FORWARD: style 0 black with a grey outline of lineWidth, any other style solid in the colour.
void DrawArrow(Pen pen, const IconArgs& a, bool forward) {
    // Mirrors the arrow left to right: the tip at 0.2 moves to 0.8 for forward. The heights stay
    // the same, so one list of points serves both directions.
    const auto X = [forward](double fx) { return forward ? 1 - fx : fx; };
    auto& group = a.style == 0 ? pen.Group(Solid(BLACK), LineOf(a.lineWidth, ARROW_OUTLINE))
                               : pen.Group(Solid(a.colour));
    group.paths.push_back(pen.Polygon({{X(0.2), 0.5},
                                       {X(0.5), 0.2},
                                       {X(0.5), 0.35},
                                       {X(0.71), 0.35},
                                       {X(0.71), 0.65},
                                       {X(0.5), 0.65},
                                       {X(0.5), 0.8}}));
}

void DrawBack(Pen pen, const IconArgs& a) {
    DrawArrow(pen, a, false);
}

void DrawForward(Pen pen, const IconArgs& a) {
    DrawArrow(pen, a, true);
}

void DrawPause(Pen pen, const IconArgs& a) {
    auto& group = pen.Group(Solid(a.colour));
    // Style 0 gives the two bars of a pause sign; any other style gives a triangle pointing right.
    if (a.style == 0) {
        const double side = 0.45;
        const double left = 0.275;
        // The second bar starts at 0.275 + 0.297 = 0.572. Its width is measured back from 0.725
        // rather than reusing 0.1485, so the pair ends exactly there and stays centred.
        const double secondLeft = left + 0.66 * side;
        group.paths = {pen.Rect(left, left, 0.33 * side, side),
                       pen.Rect(secondLeft, left, 0.725 - secondLeft, side)};
    } else {
        group.paths.push_back(pen.Polygon({{0.35, 0.25}, {0.75, 0.5}, {0.35, 0.75}}));
    }
}

void DrawCamera(Pen pen, const IconArgs& a) {
    // Style 0 is the bare camera, a body with a triangle at its right. The other styles draw a
    // smaller camera crossed by a diagonal band inside a rim.
    if (a.style == 0) {
        pen.Group(Solid(a.colour)).paths.push_back(pen.Polygon({{0.8, 0.35}, {0.8, 0.65}, {0.6, 0.5}}));
        pen.Group(Solid(a.colour)).paths.push_back(pen.RoundRect(0.225, 0.325, 0.425, 0.35, 0.15));
        return;
    }
    pen.Group(Solid(a.colour), LineOf(a.lineWidth, a.colour)).paths.push_back(pen.RoundRect(0, 0, 1, 1, 1));
    // Leaves a rim 0.1 wide of the coloured shape beneath it.
    pen.Group(Solid(BLACK)).paths.push_back(pen.RoundRect(0.1, 0.1, 0.8, 0.8, 0.8));
    pen.Group(Solid(a.colour))
        .paths.push_back(pen.Polygon({{0.25, 0.15}, {0.85, 0.75}, {0.75, 0.85}, {0.15, 0.25}}));
    // A black margin of 0.07 to 0.08 around the camera body drawn last. It cuts the diagonal band,
    // which would otherwise run into the body in the same colour.
    pen.Group(Solid(BLACK)).paths.push_back(pen.RoundRect(0.18, 0.28, 0.55, 0.45, 0.2));
    pen.Group(Solid(a.colour)).paths.push_back(pen.Polygon({{0.775, 0.375}, {0.775, 0.625}, {0.6, 0.5}}));
    pen.Group(Solid(a.colour)).paths.push_back(pen.RoundRect(0.25, 0.35, 0.4, 0.3, 0.15));
}

void DrawTrash(Pen pen, const IconArgs& a) {
    const platform::Point handle = pen.P(0.445, 0.22);
    pen.Group(Solid(a.colour))
        .paths.push_back(ShapePath::Ellipse(handle.x, handle.y, pen.L(0.102), pen.L(0.068)));
    pen.Group(Solid(a.colour))
        .paths.push_back(pen.Polygon({{0.24, 0.31}, {0.28, 0.27}, {0.71, 0.27}, {0.75, 0.31}}));
    pen.Group(Solid(a.colour))
        .paths.push_back(pen.Polygon({{0.24, 0.34}, {0.75, 0.34}, {0.66, 0.8}, {0.33, 0.8}}));
    // The stripes are painted over the bin in the accent colour, so they look like gaps only if
    // accent matches what lies behind the icon. They mirror about 0.495: the edge at 0.28 pairs
    // with the one at 0.71.
    auto& stripes = pen.Group(Solid(a.accent));
    stripes.paths = {
        pen.Polygon({{0.28, 0.38}, {0.36, 0.77}, {0.38, 0.77}, {0.34, 0.38}}),
        pen.Polygon({{0.71, 0.38}, {0.63, 0.77}, {0.61, 0.77}, {0.65, 0.38}}),
        pen.Polygon({{0.39, 0.38}, {0.47, 0.38}, {0.47, 0.77}, {0.43, 0.77}}),
        pen.Polygon({{0.6, 0.38}, {0.52, 0.38}, {0.52, 0.77}, {0.56, 0.77}}),
    };
}

void DrawDownload(Pen pen, const IconArgs& a) {
    // Shrinks the drawing to the middle half of the icon. The shifts must come before unit is
    // halved: at size 100 they are 25 each and the drawing spans 25 to 75, while halving first
    // would shift by only 12.5.
    pen.ox += pen.L(0.25);
    pen.oy += pen.L(0.25);
    pen.unit *= 0.5;
    // One closed path holds both the arrow and the bar below it. It passes the arrow's tip at
    // (0.5, 6.5 / 8) twice, which is where the two parts touch.
    pen.Group(Solid(a.colour))
        .paths.push_back(pen.Polygon({{2.0 / 7, 0},
                                      {5.0 / 7, 0},
                                      {5.0 / 7, 3.0 / 8},
                                      {1, 3.0 / 8},
                                      {0.5, 6.5 / 8},
                                      {1, 6.5 / 8},
                                      {1, 1},
                                      {0, 1},
                                      {0, 6.5 / 8},
                                      {0.5, 6.5 / 8},
                                      {0, 3.0 / 8},
                                      {2.0 / 7, 3.0 / 8}}));
}

void DrawDisc(Pen pen, const IconArgs&) {
    const double s = pen.unit;
    // The other measures derive from this height in fixed proportions. With h at 235, w is 176,
    // the cut corner 29, and the black window 133 by 180.
    const int h = Whole(0.6 * s);
    const int w = Whole(h * 176.0 / 235);
    const double cut = w * 29.0 / 176;
    const int ww = Whole(h * 133.0 / 235);
    const int wh = Whole(h * 180.0 / 235);
    const double cx = pen.ox + (s - w) / 2;
    const double cy = pen.oy + (s - h) / 2;
    pen.Group(Solid(WHITE))
        .paths.push_back(ShapePath::Polygon(
            {{cx, cy}, {cx + w - cut, cy}, {cx + w, cy + cut}, {cx + w, cy + h}, {cx, cy + h}}));
    // The window keeps the same margin at the left, right and bottom, 21.5 when h is 235, which
    // leaves a wider strip of 33.5 at the top.
    const double side = (w - ww) / 2.0;
    pen.Group(Solid(BLACK)).paths.push_back(ShapePath::Rect(cx + side, cy + h - side - wh, ww, wh));
}

void DrawCompass(Pen pen, const IconArgs&) {
    auto& group = pen.Group(Solid(WHITE));
    group.paths = {pen.Polygon({{0.5, 0.05}, {0.6, 0.5}, {0.5, 0.95}, {0.4, 0.5}}),
                   pen.Circle(0.5, 0.5, 0.05)};
}

void DrawRecycle(Pen pen, const IconArgs&) {
    pen.ox += pen.L(0.05);
    pen.oy += pen.L(0.03);
    // Switches to a grid of 35 steps. The small shifts above are taken first because they are
    // fractions of the full size: at size 350 they are 17.5 and 10.5, and one step is 10.
    pen.unit /= 35;
    auto& group = pen.Group(Solid(WHITE));
    group.paths = {
        pen.Polygon({{13.5, 4},
                     {18.5, 4},
                     {21.5, 9.5},
                     {24.5, 8},
                     {22.5, 14.5},
                     {16, 12.5},
                     {18.5, 11.5},
                     {16, 7},
                     {12.5, 13},
                     {9, 11}}),
        pen.Polygon({{21, 16},
                     {24.5, 14.5},
                     {28, 21},
                     {25, 26},
                     {20, 26},
                     {20, 29},
                     {15, 24},
                     {20, 19},
                     {20, 22},
                     {24.5, 22}}),
        pen.Polygon({{14, 22},
                     {14, 26},
                     {6.5, 26},
                     {3.5, 20.5},
                     {6, 16.5},
                     {3, 14.5},
                     {10, 13},
                     {12, 20},
                     {9.5, 18.5},
                     {7, 22}}),
    };
}

// The viewer seen from the front at its full scale: a body of VIEWER_ASPECT by 1 units with two lenses and
// the nose cut out in black.
void DrawViewer(Pen pen, uint32_t body) {
    // The pen's unit becomes the viewer's height of 31 steps. The body is 59 steps wide, so it
    // reaches to about 1.9 units and extends past the icon's square unless the caller passes a
    // smaller unit.
    pen.unit /= 31;
    pen.Group(Solid(body)).paths.push_back(pen.RoundRect(0, 0, 59, 31, 31.0 / 5));
    auto& discs = pen.Group(Solid(BLACK));
    discs.paths = {pen.Circle(16, 15, 7), pen.Circle(44, 15, 7), pen.Circle(30, 23, 4)};
    // Widens the nose circle down to the body's lower edge, so the cut-out is open at the bottom.
    pen.Group(Solid(BLACK)).paths.push_back(pen.Polygon({{25.75, 22.5}, {34.25, 22.5}, {36, 31}, {24, 31}}));
}

void DrawGoggle(Pen pen, const IconArgs& a) {
    if (a.style != 0) {
        DrawViewer(pen, a.colour);
        return;
    }
    // Style 0 fits the viewer inside the icon's square. At size 100 its height is 32 and its width
    // about 61, so it spans roughly 20 to 81 across and 35 to 67 down.
    const double small = pen.L(0.32);
    DrawViewer(Pen{pen.ox + 0.62 * small, pen.oy + 1.1 * small, small, pen.shape}, a.colour);
}

void DrawNoGoggle(Pen pen, const IconArgs&) {
    pen.Group(Solid(BLACK), ShapeOutline::Line(pen.L(0.12), NO_GOGGLE_GREY))
        .paths.push_back(pen.Circle(0.5, 0.5, 0.45));
    pen.Group(Solid(NO_GOGGLE_GREY))
        .paths.push_back(pen.Polygon({{0.25, 0.15}, {0.85, 0.75}, {0.75, 0.85}, {0.15, 0.25}}));
    const double small = pen.L(0.28);
    // Drawn last so that the viewer lies over the diagonal band, whose two ends stay visible. At
    // size 100 it is 28 high and about 53 wide, starting near (23, 35).
    DrawViewer(Pen{pen.ox + 0.82 * small, pen.oy + 1.25 * small, small, pen.shape}, WHITE);
}

void DrawSettings(Pen pen, const IconArgs& a) {
    // Style 0 leaves a margin of 0.05 on each side; the other styles fill the whole square. The
    // shifts use the unit before it is reduced.
    if (a.style == 0) {
        pen.ox += pen.L(0.05);
        pen.oy += pen.L(0.05);
        pen.unit *= 0.9;
    }
    pen.Group(Solid(BLACK)).paths.push_back(pen.Circle(0.5, 0.5, 0.5));
    pen.Group(Solid(a.colour)).paths.push_back(pen.Circle(0.5, 0.5, 0.4));
    auto& holes = pen.Group(Solid(BLACK));
    holes.paths.push_back(pen.Circle(0.5, 0.5, 0.2));
    // About 0.285 along each axis, which puts the diagonal holes 0.403 from the centre, nearly the
    // 0.4 of the straight ones. All eight sit on the coloured disc's edge and cut notches into it,
    // leaving the teeth between them.
    const double d = 0.356 * 0.8;
    for (const auto& [cx, cy] : {std::pair{0.1, 0.5},
                                 {0.9, 0.5},
                                 {0.5, 0.1},
                                 {0.5, 0.9},
                                 {0.5 - d, 0.5 - d},
                                 {0.5 + d, 0.5 - d},
                                 {0.5 - d, 0.5 + d},
                                 {0.5 + d, 0.5 + d}}) {
        holes.paths.push_back(pen.Circle(cx, cy, 0.1));
    }
}

// Painters share one signature so that the table can hold them as plain function pointers, even
// those that ignore the arguments.
struct IconRow {
    std::string_view name;
    void (*draw)(Pen, const IconArgs&);
};

// Adding an icon takes a painter and a row here. The first row with a matching name is used, so a
// second row with the same name would never be reached.
constexpr IconRow ICONS[] = {
    {IconPainter::EXIT, DrawExit},
    {IconPainter::MENU, DrawMenu},
    {IconPainter::DETAIL, DrawDetail},
    {IconPainter::BRIGHTNESS, DrawBrightness},
    {IconPainter::HOTSPOT, DrawHotspot},
    {IconPainter::FLARE, DrawFlare},
    {IconPainter::TWIN, DrawTwin},
    {IconPainter::TURN, DrawTurn},
    {IconPainter::CHECK, DrawCheck},
    {IconPainter::CANCEL, DrawCancel},
    {IconPainter::BACK, DrawBack},
    {IconPainter::FORWARD, DrawForward},
    {IconPainter::PAUSE, DrawPause},
    {IconPainter::CAMERA, DrawCamera},
    {IconPainter::TRASH, DrawTrash},
    {IconPainter::DLOAD, DrawDownload},
    {IconPainter::DISC, DrawDisc},
    {IconPainter::COMPASS, DrawCompass},
    {IconPainter::RECYCLE, DrawRecycle},
    {IconPainter::VR_GOGGLE, DrawGoggle},
    {IconPainter::VR_NO_GOGGLE, DrawNoGoggle},
    {IconPainter::SETTINGS, DrawSettings},
};

}  // namespace

VectorShape IconPainter::DrawIcon(std::string_view name, int style, double size, uint32_t accent, double x,
                                  double y, double lineWidth, uint32_t colour) {
    VectorShape shape;
    // A size that is zero, negative, NaN or infinite, or a position that is not finite, gives an
    // empty shape, as does an unknown name. lineWidth is not tested here because LineOf handles
    // bad widths.
    if (!(size > 0) || !std::isfinite(size) || !std::isfinite(x) || !std::isfinite(y)) return shape;
    for (const IconRow& row : ICONS) {
        if (row.name != name) continue;
        // Both structs are filled by position. accent and colour have the same type, so swapping
        // them would still compile and give wrong colours.
        row.draw(Pen{x, y, size, &shape}, IconArgs{style, accent, lineWidth, colour});
        break;
    }
    return shape;
}
