/*
 * Puts a ruler or an 85.6 mm card along both long edges of the view, at the size the current
 * density gives, so that the user can hold a real one against it and correct the density. Measure
 * turns the density into sizes, a full Layout builds the bitmaps and buttons from them, and
 * PlaceRuler scales the finished bitmaps. Drags and the arrow buttons end in SetDensity, which
 * writes the live renderer density and lays out again with the views kept. Saving therefore has
 * nothing to copy, while Cancel writes back the two densities noted at construction.
 */
#include "menu/ScreenSizeDialog.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "menu/DialogButton.h"
#include "menu/MenuScreen.h"
#include "menu/SettingsScreen.h"
#include "platform/timers.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Localizer.h"
#include "ui/TextRenderer.h"

namespace {

// Sizes in the bitmaps' own pixels; PlaceRuler scales them to the view, so they do not depend on
// the density.
constexpr int RULER_THICKNESS = 72;
constexpr int LABEL_SIZE = 48;
constexpr int LABEL_BOX = 67;
// 85.6 by 54 mm at ten pixels per millimetre. The long side must match the 85.6 in Measure, or the
// card would be scaled to a wrong size.
constexpr int CARD_LONG = 856;
constexpr int CARD_SHORT = 540;

// "round" of the dialog: floor(x + 0.5).
double Round(double x) {
    // Halves go up for negative values too: -2.5 gives -2, where std::round would give -3.
    return std::floor(x + 0.5);
}

bool Arabic() {
    return Localizer::state.language == Localizer::LANGUAGE_ARABIC;
}

double LongSide() {
    return std::max(GpuRenderer::viewWidth, GpuRenderer::viewHeight);
}

double ShortSide() {
    return std::min(GpuRenderer::viewWidth, GpuRenderer::viewHeight);
}

// A fraction below 0.01 that changes with time, so that a calibrated density never equals a detected one.
double UserDpiFor(double density) {
    return density + (platform::Milliseconds() % 1000) * 0.00001;
}

// A view that has not been made counts as missed, so the buttons can be asked for before a layout
// has drawn them.
bool Hit(const std::shared_ptr<GpuSprite>& view, const GpuRenderer::Point& p) {
    return view && view->HitTest(p.x, p.y);
}

void FillPolygon(platform::Bitmap& target, std::vector<platform::Point> points, uint32_t colour) {
    platform::ShapeGroup group;
    group.paths.push_back(platform::ShapePath::Polygon(std::move(points)));
    group.fill = platform::ShapeFill{colour, 1};
    platform::DrawShape(target, platform::VectorShape{{std::move(group)}});
}

}  // namespace

// The two densities are noted before the first layout and before input can change them; Answer
// puts them back on CANCEL.
ScreenSizeDialog::ScreenSizeDialog(bool fromSettings)
    : ppiAtOpen(GpuRenderer::screenDpi), userPpiAtOpen(GpuRenderer::userDpi), fromSettingsScreen(fromSettings) {
    Layout();
}

// A square view counts as portrait.
bool ScreenSizeDialog::Landscape() const {
    return GpuRenderer::viewWidth > GpuRenderer::viewHeight;
}

// Takes the scale of the ruler and card from screenDpi, the value being calibrated, but thickness
// and zero offset from detectedDpi, so those two stay put while the user adjusts. For the card the
// inch values are filled in; cardWidth and thickness are what PlaceRuler then uses.
ScreenSizeDialog::Quantities ScreenSizeDialog::Measure() const {
    const bool cm = rulerUnit == CM;
    const double dpi = GpuRenderer::screenDpi;
    const double detected = GpuRenderer::detectedDpi;
    Quantities q;
    q.pixelsPerUnit = cm ? dpi / 2.54 : dpi;
    q.units = cm ? 15 : 6;
    q.tickSpacing = cm ? 13 : 42;
    q.ticksPerUnit = cm ? 10 : 8;
    // Bitmap pixels per unit: 13 * 10 = 130 for a centimetre, 42 * 8 = 336 for an inch. At 254 dpi
    // a centimetre is 100 view pixels, so the ruler is drawn at 100 / 130 of its bitmap size.
    q.rulerPerUnit = q.tickSpacing * q.ticksPerUnit;
    q.rulerLength = q.units * q.rulerPerUnit + q.tickSpacing + LABEL_SIZE;
    // LongSide / detected is the long side in inches, so a physically longer screen gets a thinner
    // ruler for the same pixels. A 1280 by 720 view at 320 dpi is 4 inches long: 720 * (4.937 / 4)
    // / 720 = 1.23. Without a detected density the scale is 0.
    q.thickness = detected > 0 ? ShortSide() * (4.937 / (LongSide() / detected)) / 720 : 0;
    q.zeroOffset = static_cast<int>(0.1 * detected);
    q.band = static_cast<int>(RULER_THICKNESS * q.pixelsPerUnit / q.rulerPerUnit / 2);
    q.cardWidth = 85.6 * dpi / 25.4;
    return q;
}

// With keepViews the bitmaps stay and are just scaled and moved, which is enough for a new
// density; a new unit or view size needs the full rebuild. The order matters: PlaceRuler needs the
// ruler views, and DrawButtons takes its positions from the picture that BuildScreenPicture makes.
void ScreenSizeDialog::Layout(bool keepViews) {
    if (GpuRenderer::viewWidth == 0) return;
    if (!keepViews) {
        Dispose();
        platform::Bitmap pixel(1, 1);
        // A single opaque pixel, stretched over the whole view by its scale.
        pixel.Fill(0xFF000000 | panelColor);
        panelSprite = GpuRenderer::AddUiView(&pixel);
        panelSprite->scaleX = GpuRenderer::viewWidth;
        panelSprite->scaleY = GpuRenderer::viewHeight;
    }
    const Quantities q = Measure();
    // Refreshed on the short path too, because the band changes with the density and OnPointerDown
    // compares presses with it.
    rulerBand = q.band;
    if (!keepViews) BuildRuler(q);
    PlaceRuler(q);
    if (!keepViews) {
        BuildScreenPicture();
        DrawButtons();
    }
    UpdateDiagonal();
}

// Draws at a fixed resolution that does not depend on screenDpi, so calibrating needs no
// redrawing. The card has no numbers and returns early, leaving the two label views unmade.
void ScreenSizeDialog::BuildRuler(const Quantities& q) {
    const bool landscape = Landscape();
    if (rulerUnit == CARD) {
        platform::Bitmap card(landscape ? CARD_LONG : CARD_SHORT, landscape ? CARD_SHORT : CARD_LONG);
        platform::ShapeGroup group;
        // The card at 10 pixels per millimetre, its corner radius 3.18 mm.
        group.paths.push_back(platform::ShapePath::RoundRect(0, 0, card.Width(), card.Height(), 63.6));
        group.fill = platform::ShapeFill{0x808080, 1};
        platform::DrawShape(card, platform::VectorShape{{std::move(group)}});
        rulerView = GpuRenderer::AddUiView(&card);
        rulerMirrorView = GpuRenderer::AddUiView();
        rulerMirrorView->SetTexture(rulerView->texture, false);
        return;
    }
    const int length = q.rulerLength;
    platform::Bitmap ruler(landscape ? length : RULER_THICKNESS, landscape ? RULER_THICKNESS : length);
    platform::ShapeGroup ticks;
    const auto tick = [&](double at, double tickLength) {
        ticks.paths.push_back(landscape ? platform::ShapePath::Rect(at, 0, 1, tickLength)
                                        : platform::ShapePath::Rect(0, at, tickLength, 1));
    };
    const bool cm = rulerUnit == CM;
    for (int u = 0; u <= q.units; ++u) {
        // Half a tick of margin comes before the zero line. In centimetres with a zero offset of
        // 32, the line for 3 is at 32 + 6.5 + 3 * 130 = 428.5.
        const double unitAt = q.zeroOffset + 0.5 * q.tickSpacing + u * q.rulerPerUnit;
        tick(unitAt, RULER_THICKNESS);
        // The last unit line closes the scale, so no small ticks follow it.
        if (u == q.units) break;
        for (int i = 1; i < q.ticksPerUnit; ++i) {
            // Tick length shows the rank: the half unit gets 50, the quarters of an inch 43, and
            // the remaining millimetres or eighths 36, against 72 for a whole unit.
            const double minor = cm ? (i == 5 ? 50 : 36) : (i == 4 ? 50 : i == 2 || i == 6 ? 43 : 36);
            tick(unitAt + i * q.tickSpacing, minor);
        }
    }
    ticks.fill = platform::ShapeFill{0x000000, 1};
    ticks.outline = platform::ShapeOutline::Line(1, 0x000000);
    platform::DrawShape(ruler, platform::VectorShape{{std::move(ticks)}});
    rulerView = GpuRenderer::AddUiView(&ruler);
    rulerMirrorView = GpuRenderer::AddUiView();
    rulerMirrorView->SetTexture(rulerView->texture, false);

    const int labelsLength = length + LABEL_SIZE;
    platform::Bitmap labels(landscape ? labelsLength : LABEL_BOX, landscape ? LABEL_BOX : labelsLength);
    // In landscape a box starts 33.6 pixels before its unit line, about half of its 67, which
    // centres the number on the line. In portrait it starts 28.8 before, so the number sits
    // slightly below its line.
    const double boxStart = q.zeroOffset - (landscape ? 0.7 : 0.6) * LABEL_SIZE + 0.5 * q.tickSpacing;
    for (int u = 0; u <= q.units; ++u) {
        // A fresh box for each number, so that the previous one does not show through.
        platform::Bitmap box(LABEL_BOX, LABEL_BOX);
        DrawTextArgs number;
        number.target = &box;
        number.text = Localizer::Translate(std::to_string(u));
        number.size = LABEL_SIZE;
        number.width = LABEL_BOX;
        number.height = LABEL_BOX;
        number.align = "center";
        number.valign = "center";
        TextRenderer::DrawText(number);
        const double at = boxStart + u * q.rulerPerUnit;
        platform::Canvas canvas(labels);
        canvas.DrawBitmap(box, landscape ? at : 0, landscape ? 0 : at);
    }
    rulerLabelsView = GpuRenderer::AddUiView(&labels);
    rulerLabelsMirrorView = GpuRenderer::AddUiView();
    rulerLabelsMirrorView->SetTexture(rulerLabelsView->texture, false);
}

// Gives the views their position and scale from the quantities alone, without touching their
// bitmaps, so it can run again on each density change.
void ScreenSizeDialog::PlaceRuler(const Quantities& q) {
    if (!rulerView || !rulerMirrorView) return;
    const bool landscape = Landscape();
    const double w = GpuRenderer::viewWidth;
    const double h = GpuRenderer::viewHeight;
    const double t = q.thickness;
    if (rulerUnit == CARD) {
        // At 254 dpi the card is 85.6 * 254 / 25.4 = 856 pixels long, which is a scale of 1.
        const double scale = q.cardWidth / CARD_LONG;
        const double along = 0.1 * GpuRenderer::detectedDpi;
        for (GpuSprite* card : {rulerView.get(), rulerMirrorView.get()}) card->scaleX = card->scaleY = scale;
        // Only the card's edge nearest the screen's long edge shows.
        if (landscape) {
            // The first card lies with its long side along the screen edge and is pushed out until
            // a strip of 120 * t remains. The mirror is turned by a quarter, so its long side runs
            // across the screen; hence CARD_LONG in its offset. Between them the user can compare
            // both sides of a real card.
            rulerView->x = rulerMirrorView->x = along;
            rulerView->y = -CARD_SHORT * scale + 120 * t;
            rulerMirrorView->y = h - 120 * t + CARD_LONG * scale;
            rulerMirrorView->rotation = -90;
        } else {
            rulerView->y = rulerMirrorView->y = along;
            rulerView->x = -CARD_SHORT * scale + 120 * t;
            rulerMirrorView->x = w - 120 * t + CARD_LONG * scale;
            rulerMirrorView->rotation = 90;
        }
        return;
    }
    const double s = q.pixelsPerUnit / q.rulerPerUnit;
    // Keeps the bitmap point at zeroOffset in place whatever the scale. With an offset of 32 and s
    // = 0.5 the view moves by 16, and 16 + 32 * 0.5 is 32 again; without this the start of the
    // ruler would slide during a drag.
    const double along = -q.zeroOffset * (s - 1);
    const double labelAcross = 0.7 * t;
    for (GpuSprite* view : {rulerView.get(), rulerMirrorView.get(), rulerLabelsView.get(),
                            rulerLabelsMirrorView.get()}) {
        if (view == nullptr) continue;
        (landscape ? view->x : view->y) = along;
        (landscape ? view->scaleX : view->scaleY) = s;
    }
    // Across the long edges: the rulers at both, the mirror flipped, the labels just inside them.
    const double extent = landscape ? h : w;
    const auto across = [landscape](GpuSprite& view, double at, double scale) {
        (landscape ? view.y : view.x) = at;
        (landscape ? view.scaleY : view.scaleX) = scale;
    };
    across(*rulerView, 0, t);
    // The negative scale makes the far ruler grow inwards from its edge, so its ticks start at the
    // edge as well.
    across(*rulerMirrorView, extent, -t);
    across(*rulerLabelsView, RULER_THICKNESS * t, labelAcross);
    // These labels are not flipped, so that they stay readable; their own depth has to be
    // subtracted instead. With t = 1 and an extent of 720 they start at 720 - 72 - 46.9 = 601.1.
    across(*rulerLabelsMirrorView, extent - RULER_THICKNESS * t - labelAcross * LABEL_BOX, labelAcross);
}

// Builds a shaft and a notched head as two polygons. From (0, 0) to (100, 0) with width 5, the
// shaft ends at x = 90, the wings lie at x = 80 and 10 to either side, and the notch is at x =
// 86.7. The shaft thus ends inside the head and does not blunt the tip.
platform::VectorShape ScreenSizeDialog::DrawArrow(double x1, double y1, double x2, double y2, double width,
                                                  uint32_t colour) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double length = std::hypot(dx, dy);
    // Equal end points have no direction, and dividing by the length would give NaN coordinates.
    if (length == 0 || width <= 0) return {};
    const double ux = dx / length;
    const double uy = dy / length;
    // The normal, half the line's width on each side.
    const double nx = -uy;
    const double ny = ux;
    const double ex = x1 + 0.9 * dx;
    const double ey = y1 + 0.9 * dy;
    const double half = width / 2;
    platform::ShapeGroup line;
    line.paths.push_back(platform::ShapePath::Polygon({{x1 + nx * half, y1 + ny * half},
                                                       {ex + nx * half, ey + ny * half},
                                                       {ex - nx * half, ey - ny * half},
                                                       {x1 - nx * half, y1 - ny * half}}));
    line.fill = platform::ShapeFill{colour, 1};
    const double bx = x2 - ux * 4 * width;
    const double by = y2 - uy * 4 * width;
    const double notchX = bx + (x2 - bx) / 3;
    const double notchY = by + (y2 - by) / 3;
    platform::ShapeGroup head;
    head.paths.push_back(platform::ShapePath::Polygon({{x2, y2},
                                                       {bx + nx * 2 * width, by + ny * 2 * width},
                                                       {notchX, notchY},
                                                       {bx - nx * 2 * width, by - ny * 2 * width}}));
    head.fill = platform::ShapeFill{colour, 1};
    return platform::VectorShape{{std::move(line), std::move(head)}};
}

// Draws a small screen with the proportions of the view and leaves its centre free for the
// diagonal's text. A 1920 by 1080 view gives pw = 480, ph = 270 and a frame b = 32, so the bitmap
// is 512 by 302.
void ScreenSizeDialog::BuildScreenPicture() {
    const bool landscape = Landscape();
    const double w = GpuRenderer::viewWidth;
    const double h = GpuRenderer::viewHeight;
    const double longSide = LongSide();
    const double pw = landscape ? longSide / 4 : longSide / 7;
    const double ph = pw * h / w;
    const int b = static_cast<int>(longSide / 60);
    const int corner = static_cast<int>(longSide / 55);
    platform::Bitmap picture(std::max(1, static_cast<int>(pw + b)), std::max(1, static_cast<int>(ph + b)));
    platform::ShapeGroup screen;
    // Set in by half the frame, since the outline reaches that far to either side of the path and
    // would otherwise be cut off.
    screen.paths.push_back(platform::ShapePath::RoundRect(b / 2.0, b / 2.0, pw, ph, corner));
    screen.fill = platform::ShapeFill{0xFFFFFF, 1};
    if (b > 0) screen.outline = platform::ShapeOutline::Line(b, 0xC0C0C0);
    platform::DrawShape(picture, platform::VectorShape{{std::move(screen)}});
    const double mx = pw / 2 + b / 2.0;
    const double my = ph / 2 + b / 2.0;
    // From the centre to the inner top right corner of the frame, which is at (pw, b). The arrows
    // run from 0.4 to 0.8 of this way, one in each direction.
    const double dx = pw - mx;
    const double dy = b - my;
    const double arrowWidth = landscape ? pw / 60 : ph / 60;
    // A double arrow along the diagonal, open in the middle.
    platform::DrawShape(picture,
                        DrawArrow(mx + 0.4 * dx, my + 0.4 * dy, pw - 0.2 * dx, b - 0.2 * dy, arrowWidth, 0xD0D0D0));
    platform::DrawShape(picture,
                        DrawArrow(mx - 0.4 * dx, my - 0.4 * dy, b + 0.2 * dx, ph + 0.2 * dy, arrowWidth, 0xD0D0D0));
    diagonalPicture = GpuRenderer::AddUiView(&picture);
    const int margin = static_cast<int>(longSide / 20);
    if (landscape) {
        diagonalPicture->x = 0.75 * margin;
        diagonalPicture->y = (h - picture.Height()) / 2;
    } else {
        diagonalPicture->x = (w - picture.Width()) / 2;
        diagonalPicture->y = 2 * margin;
    }
    const double size = longSide / 30;
    diagonalText = GpuRenderer::CreateTextView(true, "Arial", size, static_cast<int>(2.2 * size),
                                               static_cast<int>(size), 0x808080, 0);
    // Just the height is settled here; x depends on the length of the text and is set by
    // UpdateDiagonal.
    diagonalText->y = diagonalPicture->y + picture.Height() / 2.0 - size / 2;
}

// Works in whole hundredths, so two decimals always appear: 5.5 becomes 550 and then 5.50. In
// Arabic the inch mark goes in front.
std::string ScreenSizeDialog::DiagonalText() {
    const int n = static_cast<int>(Round(GpuRenderer::GetScreenDiagonal() * 100));
    const std::string number =
        std::to_string(n / 100) + "." + std::to_string(n / 10 % 10) + std::to_string(n % 10);
    return Arabic() ? "\"" + number : number + "\"";
}

void ScreenSizeDialog::UpdateDiagonal() {
    if (!diagonalText || !diagonalPicture) return;
    diagonalText->text = DiagonalText();
    // An estimated width of 0.4 line heights per character, used to centre the text on the
    // picture: five characters at a line height of 64 give 128. Counting bytes is enough, as the
    // text holds just digits, a point and the inch mark.
    const double width = static_cast<double>(diagonalText->text.size()) * 0.4 * diagonalText->lineHeight;
    diagonalText->width = static_cast<int>(width);
    diagonalText->x = diagonalPicture->x + diagonalPicture->width / 2.0 - width / 2;
    GpuRenderer::needsRedraw = true;
}

std::shared_ptr<GpuSprite> ScreenSizeDialog::MakeButton(std::string_view label, std::string_view icon,
                                                        uint32_t colour, int width, int height, bool focused,
                                                        bool pressed) {
    return MakeDialogButton({.label = label,
                             .icon = icon,
                             .colour = colour,
                             .width = width,
                             .height = height,
                             .focused = focused,
                             .pressed = pressed,
                             .outlineColour = 0x000000});
}

// Focus and the pressed state are part of the buttons' pictures, so a change of either means
// making the six views again. Without the screen picture there is nothing to place them by, and
// the call does nothing.
void ScreenSizeDialog::DrawButtons() {
    if (!diagonalPicture) return;
    const bool landscape = Landscape();
    const double w = GpuRenderer::viewWidth;
    const double h = GpuRenderer::viewHeight;
    const int bh = static_cast<int>(LongSide() / 20);
    const int bw = 3 * bh;
    for (auto* view : {&cancelButton, &okButton, &unitButton, &resetButton, &arrowUpButton, &arrowDownButton}) {
        RemoveDialogView(*view);
    }
    const auto focused = [&](std::string_view name) { return focusedButton == name; };
    const auto pressed = [&](std::string_view name) { return result == name; };
    const std::string_view unitLabel =
        rulerUnit == CM ? "CM;CM;سم" : rulerUnit == INCH ? "INCH;INCH;بوصة" : "KART;CARD;بطاقة";
    cancelButton = MakeButton("İptal;Cancel;إلغاء الأمر", "CANCEL", cancelColor, bw, bh, focused(CANCEL),
                              pressed(CANCEL));
    okButton = MakeButton("Sakla;Save;حفظ", "CHECK", okColor, bw, bh, focused(OK), pressed(OK));
    unitButton = MakeButton(unitLabel, "", 0x808080, bw, bh, focused(UNIT), false);
    resetButton = MakeButton("Resetle;Reset;إعادة تعيين", "", 0x808080, bw, bh, focused(RESET), false);
    const double pictureX = diagonalPicture->x;
    const double pictureY = diagonalPicture->y;
    const double pictureW = diagonalPicture->width;
    const double pictureBottom = pictureY + diagonalPicture->height;
    unitButton->x = resetButton->x = landscape ? pictureX + pictureW / 2 - bw / 2.0 : w / 2 - bw / 2.0;
    unitButton->y = pictureY - 1.5 * bh;
    resetButton->y = pictureBottom + 0.5 * bh;
    if (landscape) {
        cancelButton->x = okButton->x = w - bw - 0.75 * bh;
        // Cancel ends a quarter of a button height above the middle and OK starts a quarter below
        // it, which leaves half a button height between them.
        cancelButton->y = h / 2 - 1.25 * bh;
        okButton->y = h / 2 + 0.25 * bh;
    } else {
        cancelButton->x = w / 2 - 1.1 * bw;
        okButton->x = w / 2 + 0.1 * bw;
        cancelButton->y = okButton->y = h - 1.75 * bh;
    }

    const int aw = static_cast<int>(landscape ? w / 16 : w / 12.5);
    const int ah = static_cast<int>(landscape ? h / 12.5 : h / 16);
    using Points = std::array<std::array<double, 2>, 4>;
    // Corners as fractions of the arrow's box. In landscape the "up" arrow points left and the
    // "down" arrow right; OnPointerUp chooses the sign of the step to match.
    const Points up = landscape ? Points{{{1, 0}, {0.8, 0.5}, {1, 1}, {0, 0.5}}}
                                : Points{{{0.5, 0}, {1, 1}, {0.5, 0.8}, {0, 1}}};
    const Points down = landscape ? Points{{{0, 0}, {0.2, 0.5}, {0, 1}, {1, 0.5}}}
                                  : Points{{{0.5, 1}, {1, 0}, {0.5, 0.2}, {0, 0}}};
    const auto arrow = [&](const Points& points, bool isFocused) {
        platform::Bitmap bitmap(std::max(1, aw), std::max(1, ah));
        std::vector<platform::Point> outline;
        for (const auto& [fx, fy] : points) outline.push_back({fx * aw, fy * ah});
        FillPolygon(bitmap, std::move(outline), isFocused ? 0xC0C0C0 : 0x000000);
        return GpuRenderer::AddUiView(&bitmap);
    };
    arrowUpButton = arrow(up, focused(ARROW_UP));
    arrowDownButton = arrow(down, focused(ARROW_DOWN));
    if (landscape) {
        // Centres the pair, with a gap of half an arrow, between the picture and the Cancel
        // button. The portrait branch does the same between Reset and Cancel, so those must be
        // placed first.
        arrowUpButton->x = (pictureX + pictureW + cancelButton->x) / 2 - 1.25 * aw;
        arrowUpButton->y = arrowDownButton->y = h / 2 - ah / 2.0;
        arrowDownButton->x = arrowUpButton->x + 1.5 * aw;
    } else {
        arrowUpButton->x = arrowDownButton->x = w / 2 - aw / 2.0;
        arrowUpButton->y = (resetButton->y + bh + cancelButton->y) / 2 - 1.25 * ah;
        arrowDownButton->y = arrowUpButton->y + 1.5 * ah;
    }
    GpuRenderer::needsRedraw = true;
}

// The path by which drags and steps change the density. The user value is taken from the clamped
// density, and the layout comes last because Measure reads what was just written.
void ScreenSizeDialog::SetDensity(double density) {
    GpuRenderer::screenDpi = std::clamp(density, GpuRenderer::GetMinDpi(), GpuRenderer::GetMaxDpi());
    GpuRenderer::userDpi = UserDpiFor(GpuRenderer::screenDpi);
    Layout(true);
}

void ScreenSizeDialog::StepDiagonal(double delta) {
    // Rounding to hundredths makes a step start from the number on display: 5.50 plus 0.01 gives
    // 5.51. For 1920 by 1080 screen pixels the density is then 2202.9 / 5.51, about 399.8.
    const double diagonal = Round((GpuRenderer::GetScreenDiagonal() + delta) * 100) * 0.01;
    // Written as a negation so that NaN is refused along with zero and negative diagonals.
    if (!(diagonal > 0)) return;
    SetDensity(std::hypot(GpuRenderer::screenWidth, GpuRenderer::screenHeight) / diagonal);
}

// Takes screen coordinates and tests in view coordinates. The first hit in this order wins if
// views overlap.
std::optional<std::string> ScreenSizeDialog::ButtonAt(double x, double y) const {
    const GpuRenderer::Point p = GpuRenderer::ScreenToView(x, y);
    const std::array<std::pair<const std::shared_ptr<GpuSprite>*, std::string_view>, 6> order = {{
        {&cancelButton, CANCEL},
        {&okButton, OK},
        {&unitButton, UNIT},
        {&resetButton, RESET},
        {&arrowUpButton, ARROW_UP},
        {&arrowDownButton, ARROW_DOWN},
    }};
    for (const auto& [view, name] : order) {
        if (Hit(*view, p)) return std::string(name);
    }
    return std::nullopt;
}

bool ScreenSizeDialog::UpdateHover(double x, double y) {
    const std::optional<std::string> over = ButtonAt(x, y);
    // Redrawing just on a change spares remaking the buttons at each pointer move.
    if (over != focusedButton) {
        focusedButton = over;
        DrawButtons();
    }
    return over.has_value();
}

bool ScreenSizeDialog::OnPointerDown(double x, double y) {
    const bool over = UpdateHover(x, y);
    // NaN in dragStartX means that no calibration drag is running; OnPointerDrag and OnPointerUp
    // test for it. Clearing it first keeps an earlier drag from going on when this press lands on
    // a button or in the ruler band.
    dragStartX = dragStartY = std::numeric_limits<double>::quiet_NaN();
    if (!over) {
        const GpuRenderer::Point p = GpuRenderer::ScreenToView(x, y);
        const double across = Landscape() ? p.y : p.x;
        const double extent = Landscape() ? GpuRenderer::viewHeight : GpuRenderer::viewWidth;
        if (rulerBand < across && across < extent - rulerBand) {
            dragStartX = p.x;
            dragStartY = p.y;
            dragStartPpi = GpuRenderer::screenDpi;
        }
    }
    return over;
}

bool ScreenSizeDialog::OnPointerDrag(double x, double y) {
    if (std::isnan(dragStartX)) return UpdateHover(x, y);
    const GpuRenderer::Point p = GpuRenderer::ScreenToView(x, y);
    // Reckoned from the density at the press and not from the last move, so small moves add up
    // without drift. In landscape, starting at 400 and dragging 200 view pixels to the right gives
    // 400 + 0.1 * 200 = 420; in portrait, dragging down raises the density at half that rate.
    SetDensity(Landscape() ? dragStartPpi - 0.1 * (dragStartX - p.x) : dragStartPpi - 0.05 * (dragStartY - p.y));
    return false;
}

bool ScreenSizeDialog::OnPointerHover(double x, double y) {
    return UpdateHover(x, y);
}

// The old densities go back before the menu texts and the settings page are refreshed, so these
// run with the final values. OK changes no density, as the live one is already what the user
// chose.
void ScreenSizeDialog::Answer(std::string_view answer) {
    if (answer == CANCEL) {
        GpuRenderer::screenDpi = ppiAtOpen;
        GpuRenderer::userDpi = userPpiAtOpen;
    }
    result = std::string(answer);
    DrawButtons();
    MenuScreen::RefreshViewerSettingsTexts();
    if (fromSettingsScreen) SettingsScreen::BuildSettingsPage();
}

// Returns true just for a release on Cancel or OK. A running calibration drag is ended first and
// swallows the release, even over a button.
bool ScreenSizeDialog::OnPointerUp(double x, double y, bool dragged) {
    if (!std::isnan(dragStartX)) {
        // A new drag needs a new press.
        dragStartX = dragStartY = std::numeric_limits<double>::quiet_NaN();
        return false;
    }
    if (dragged) return false;
    const std::optional<std::string> button = ButtonAt(x, y);
    if (!button) return false;
    if (*button == CANCEL || *button == OK) {
        // A second release on the button already answered does not run the answer again.
        if (result != *button) Answer(*button);
        return true;
    }
    // Cleared before the branches below, since each of them redraws the buttons and would
    // otherwise show the old focus or answer.
    focusedButton.reset();
    result.reset();
    const bool landscape = Landscape();
    if (*button == UNIT) {
        rulerUnit = rulerUnit == CM ? std::string(INCH) : rulerUnit == INCH ? std::string(CARD) : std::string(CM);
        // Centimetres, inches and the card have different bitmaps, so the views are built anew.
        Layout();
    } else if (*button == RESET) {
        GpuRenderer::screenDpi = GpuRenderer::detectedDpi;
        // Zero instead of a UserDpiFor value: after a reset no user density is set.
        GpuRenderer::userDpi = 0;
        DrawButtons();
        Layout(true);
    } else {
        // Negative for "up" in landscape and "down" in portrait, positive for the other two. The
        // arrow pointing left or down thus makes the diagonal smaller, the one pointing right or
        // up larger.
        const double step = (*button == ARROW_UP) == landscape ? -0.01 : 0.01;
        StepDiagonal(step);
        DrawButtons();
    }
    return false;
}

bool ScreenSizeDialog::OnKeyUp(const platform::KeyEvent& event) {
    switch (event.keyCode) {
        case platform::KEY_ESCAPE:
        case platform::KEY_BACK:
            Answer(CANCEL);
            return true;
        case platform::KEY_ENTER:
            // With nothing focused Enter saves. On one of the other four buttons it does nothing,
            // yet the key still counts as handled.
            if (!focusedButton || focusedButton == OK) {
                Answer(OK);
            } else if (focusedButton == CANCEL) {
                Answer(CANCEL);
            }
            return true;
        case platform::KEY_TAB:
        case platform::KEY_LEFT:
            // Keys move between Cancel and OK alone. Tab and Left go to Cancel from OK or from no
            // focus, otherwise to OK; Right does the reverse, starting at OK.
            focusedButton = std::string(!focusedButton || focusedButton == OK ? CANCEL : OK);
            DrawButtons();
            return true;
        case platform::KEY_RIGHT:
            focusedButton = std::string(!focusedButton || focusedButton == CANCEL ? OK : CANCEL);
            DrawButtons();
            return true;
        default:
            return false;
    }
}

// Also the first step of a full Layout, so it runs before the first views exist. Each mirror comes
// before its original in the list, so that it is gone before the texture it draws.
void ScreenSizeDialog::Dispose() {
    // The mirrors share their originals' textures and leave them to them.
    for (auto* view : {&panelSprite, &rulerMirrorView, &rulerView, &rulerLabelsMirrorView, &rulerLabelsView,
                       &diagonalPicture, &diagonalText, &arrowUpButton, &arrowDownButton, &cancelButton,
                       &okButton, &unitButton, &resetButton}) {
        RemoveDialogView(*view);
    }
}
