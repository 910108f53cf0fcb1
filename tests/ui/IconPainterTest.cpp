/*
 * Asks IconPainter for icons as vector shapes and checks them in two ways: by their groups and
 * paths directly, or by rasterising them into a bitmap and reading pixels back. The sample table
 * gives its points as fractions of the icon size, so one row serves several sizes and offsets, and
 * Shows turns a premultiplied pixel into a verdict on the expected colour. Another test compares
 * whole bitmaps drawn with one argument changed, to learn which icons that argument reaches. The
 * helpers keep no state between calls, so the tests can run in any order.
 */
#include "ui/IconPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::Bitmap;
using platform::ShapePath;
using platform::VectorShape;

// COLOUR and ACCENT differ from each other and from the white, black and greys of Expect by far
// more than the tolerance in Shows, so a point painted with the wrong one of them fails.
constexpr uint32_t COLOUR = 0x3366CC;
constexpr uint32_t ACCENT = 0x22DD44;
constexpr double LINE_WIDTH = 6;

// What a sample point must show: a colour, or nothing (transparent).
enum class Expect { NONE, WHITE, BLACK, IN_COLOUR, IN_ACCENT, GREY_60, GREY_80 };

// NONE gives 0, the same value as BLACK, so a caller has to deal with NONE first, as Shows does.
uint32_t ColourOf(Expect e) {
    switch (e) {
        case Expect::WHITE:
            return 0xFFFFFF;
        case Expect::BLACK:
            return 0x000000;
        case Expect::IN_COLOUR:
            return COLOUR;
        case Expect::IN_ACCENT:
            return ACCENT;
        case Expect::GREY_60:
            return 0x606060;
        case Expect::GREY_80:
            return 0x808080;
        case Expect::NONE:
            break;
    }
    return 0;
}

// A fraction may exceed 1: VR_GOGGLE in style 1 is 59/31, about 1.9 times, as wide as its size,
// and is sampled as far right as 1.95.
struct Sample {
    double fx;  // fractions of the size from the icon's corner
    double fy;
    Expect expect;
};

struct IconCase {
    std::string_view name;
    int style;
    std::vector<Sample> samples;
};

// Points read off the drawing rules by hand, each well inside one shape or outside all of them.
const std::vector<IconCase>& IconCases() {
    using E = Expect;
    // clang-format off
    static const std::vector<IconCase> cases = {
        {"EXIT", 0, {{0.054, 0.5, E::IN_COLOUR}, {0.286, 0.5, E::NONE}, {0.571, 0.5, E::IN_COLOUR},
                     {0.821, 0.5, E::IN_COLOUR}, {0.95, 0.1, E::NONE}}},
        {"MENU", 0, {{0.5, 0.25, E::WHITE}, {0.5, 0.5, E::WHITE}, {0.5, 0.75, E::WHITE}, {0.5, 0.375, E::NONE},
                     {0.3, 0.5, E::NONE}}},
        {"DETAIL", 0, {{0.32, 0.32, E::WHITE}, {0.41, 0.32, E::NONE}, {0.5, 0.5, E::WHITE}, {0.1, 0.1, E::NONE}}},
        // Rays outside the disc, the disc hiding their middle, the ring inside it.
        {"BRIGHTNESS", 0, {{0.5, 0.2, E::WHITE}, {0.27, 0.27, E::WHITE}, {0.5, 0.5, E::BLACK},
                           {0.64, 0.5, E::WHITE}, {0.71, 0.5, E::BLACK}, {0.4, 0.2, E::NONE}}},
        // Three concentric circles of one fill: a gap around the dot, a black ring.
        {"HOTSPOT", 0, {{0.6, 0.5, E::NONE}, {0.77, 0.5, E::BLACK}, {0.85, 0.5, E::WHITE}, {0.92, 0.5, E::NONE}}},
        {"FLARE", 0, {{0.4167, 0.4167, E::BLACK}, {0.65, 0.65, E::BLACK}, {0.25, 0.6, E::NONE}}},
        // The overlap of the two circles stays empty.
        {"TWIN", 0, {{0.27, 0.5, E::BLACK}, {0.73, 0.5, E::BLACK}, {0.5, 0.5, E::NONE}, {0.375, 0.3, E::WHITE},
                     {0.5, 0.2, E::NONE}}},
        // Shifted right by 0.05: the ring's right edge at 0.85, its lower left covered by the black bar.
        {"TURN", 0, {{0.55, 0.5, E::BLACK}, {0.55, 0.25, E::WHITE}, {0.83, 0.5, E::WHITE},
                     {0.373, 0.677, E::BLACK}, {0.55, 0.75, E::WHITE}, {0.331, 0.392, E::WHITE},
                     {0.1, 0.9, E::NONE}}},
        {"CHECK", 0, {{0.425, 0.7, E::WHITE}, {0.6, 0.46, E::WHITE}, {0.5, 0.3, E::NONE}, {0.3, 0.4, E::NONE}}},
        {"CANCEL", 0, {{0.5, 0.5, E::IN_COLOUR}, {0.35, 0.35, E::IN_COLOUR}, {0.65, 0.35, E::IN_COLOUR},
                       {0.5, 0.3, E::NONE}}},
        {"BACK", 0, {{0.6, 0.5, E::BLACK}, {0.4, 0.5, E::BLACK}, {0.71, 0.5, E::GREY_60}, {0.6, 0.25, E::NONE}}},
        {"BACK", 1, {{0.6, 0.5, E::IN_COLOUR}, {0.4, 0.5, E::IN_COLOUR}, {0.6, 0.25, E::NONE}}},
        {"FORWARD", 0, {{0.4, 0.5, E::BLACK}, {0.6, 0.5, E::BLACK}, {0.29, 0.5, E::GREY_60}, {0.4, 0.25, E::NONE}}},
        {"FORWARD", 1, {{0.4, 0.5, E::IN_COLOUR}, {0.6, 0.5, E::IN_COLOUR}, {0.4, 0.25, E::NONE}}},
        {"PAUSE", 0, {{0.35, 0.5, E::IN_COLOUR}, {0.65, 0.5, E::IN_COLOUR}, {0.5, 0.5, E::NONE},
                      {0.35, 0.2, E::NONE}}},
        {"PAUSE", 1, {{0.5, 0.5, E::IN_COLOUR}, {0.3, 0.5, E::NONE}, {0.7, 0.3, E::NONE}}},
        // Lens and body join where they overlap.
        {"CAMERA", 0, {{0.4, 0.5, E::IN_COLOUR}, {0.75, 0.5, E::IN_COLOUR}, {0.62, 0.5, E::IN_COLOUR},
                       {0.5, 0.2, E::NONE}, {0.9, 0.5, E::NONE}}},
        {"CAMERA", 1, {{0.05, 0.5, E::IN_COLOUR}, {0.5, 0.5, E::IN_COLOUR}, {0.3, 0.7, E::BLACK},
                       {0.8, 0.3, E::BLACK}, {0.7, 0.5, E::IN_COLOUR}, {0.78, 0.78, E::IN_COLOUR},
                       {0.05, 0.05, E::NONE}}},
        {"TRASH", 0, {{0.495, 0.6, E::IN_COLOUR}, {0.445, 0.6, E::IN_ACCENT}, {0.545, 0.6, E::IN_ACCENT},
                      {0.3, 0.29, E::IN_COLOUR}, {0.496, 0.24, E::IN_COLOUR}, {0.496, 0.28, E::IN_COLOUR},
                      {0.5, 0.325, E::NONE}, {0.2, 0.5, E::NONE}}},
        {"DLOAD", 0, {{0.5, 0.35, E::IN_COLOUR}, {0.5, 0.55, E::IN_COLOUR}, {0.3, 0.72, E::IN_COLOUR},
                      {0.3, 0.35, E::NONE}, {0.3, 0.6, E::NONE}}},
        {"DISC", 0, {{0.5, 0.52, E::BLACK}, {0.5, 0.775, E::WHITE}, {0.305, 0.5, E::WHITE}, {0.7, 0.21, E::NONE},
                     {0.1, 0.5, E::NONE}}},
        // The centre circle of the needle's fill is a hole.
        {"COMPASS", 0, {{0.5, 0.5, E::NONE}, {0.5, 0.3, E::WHITE}, {0.5, 0.7, E::WHITE}, {0.3, 0.5, E::NONE}}},
        {"RECYCLE", 0, {{0.65, 0.364, E::WHITE}, {0.5786, 0.7157, E::WHITE}, {0.29, 0.4929, E::WHITE},
                        {0.55, 0.53, E::NONE}}},
        // Full scale, 59/31 wide.
        {"VR_GOGGLE", 1, {{0.516, 0.484, E::BLACK}, {1.419, 0.484, E::BLACK}, {0.968, 0.2, E::IN_COLOUR},
                          {0.968, 0.9, E::BLACK}, {0.968, 0.742, E::BLACK}, {1.85, 0.5, E::IN_COLOUR},
                          {1.95, 0.5, E::NONE}, {0.02, 0.02, E::NONE}}},
        {"VR_GOGGLE", 0, {{0.3636, 0.5069, E::BLACK}, {0.5082, 0.416, E::IN_COLOUR}, {0.5, 0.25, E::NONE},
                          {0.5, 0.75, E::NONE}}},
        {"VR_NO_GOGGLE", 0, {{0.5, 0.05, E::GREY_80}, {0.5, 0.5, E::WHITE}, {0.3, 0.3, E::GREY_80},
                             {0.5, 0.2, E::BLACK}, {0.03, 0.03, E::NONE}}},
        {"SETTINGS", 0, {{0.5, 0.5, E::BLACK}, {0.72, 0.5, E::IN_COLOUR}, {0.8, 0.5, E::BLACK},
                         {0.02, 0.5, E::NONE}}},
        {"SETTINGS", 1, {{0.5, 0.5, E::BLACK}, {0.75, 0.5, E::IN_COLOUR}, {0.02, 0.5, E::BLACK}}},
    };
    // clang-format on
    return cases;
}

// The samples that expect NONE and the extents measured below count on a new bitmap being fully
// transparent.
Bitmap Draw(const VectorShape& shape, int width, int height) {
    Bitmap bitmap(width, height);
    platform::DrawShape(bitmap, shape);
    return bitmap;
}

// The accent comes after x and y here but before them in IconPainter::DrawIcon. These are all
// numbers that convert silently, so a swapped argument would still compile.
Bitmap DrawIcon(std::string_view name, int style, double size, double x = 0, double y = 0,
                uint32_t accent = ACCENT, double lineWidth = LINE_WIDTH, uint32_t colour = COLOUR) {
    // Twice the size leaves room for the wide goggle, and the larger offset is added for both
    // sides. Size 48 at (13, 7) gives 109 pixels, while the goggle ends at about 13 + 91.4 =
    // 104.4.
    const auto side = static_cast<int>(std::ceil(2 * size + std::max(x, y)));
    return Draw(IconPainter::DrawIcon(name, style, size, accent, x, y, lineWidth, colour), side, side);
}

// Prints alpha, red, green and blue with the premultiplication undone, so that a failure message
// can be compared with the values in ColourOf. Eight digits and the terminator fit the buffer.
std::string Describe(uint32_t argb) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", platform::Unpremultiply(argb));
    return text;
}

bool Shows(uint32_t premultiplied, Expect expect) {
    // Nothing means an alpha of exactly 0, so even a faint anti-aliased edge at the point fails.
    if (expect == Expect::NONE) return premultiplied >> 24 == 0;
    const uint32_t argb = platform::Unpremultiply(premultiplied);
    // A colour has to be practically opaque. A point on a blurred edge is rejected here, before
    // its colour is looked at.
    if (argb >> 24 < 250) return false;
    const uint32_t want = ColourOf(expect);
    for (int shift : {0, 8, 16}) {
        // The channels are made signed before the subtraction, since an unsigned difference would
        // wrap when the pixel is the darker one. For COLOUR the blue channel is 204, so 201 to 207
        // pass.
        const int d = static_cast<int>((argb >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(d) > 3) return false;
    }
    return true;
}

// Every style the painter tells apart for the icon: 0 and 1 for the six styled icons, 0 for the rest.
std::vector<int> StylesOf(std::string_view name) {
    for (const auto styled : IconPainter::STYLED) {
        if (styled == name) return {0, 1};
    }
    return {0};
}

// Compares the premultiplied pixels exactly, without a tolerance, so one changed level in one
// pixel makes two bitmaps differ. The argument test needs this, and also needs equal arguments to
// draw equal pixels each time.
bool SameBitmap(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
        }
    }
    return true;
}

TEST(IconPainterTest, NamesAreTheirOwnValues) {
    // A new icon changes this count. IconCases is a separate list written by hand, so the icon's
    // sample points have to be added there as well.
    EXPECT_EQ(std::size(IconPainter::NAMES), 22U);
    EXPECT_EQ(IconPainter::VR_NO_GOGGLE, "VR_NO_GOGGLE");
    EXPECT_EQ(IconPainter::DLOAD, "DLOAD");
    for (const auto name : IconPainter::NAMES) {
        EXPECT_FALSE(IconPainter::DrawIcon(name, 0, 32).Empty()) << name;
    }
}

TEST(IconPainterTest, SamplePointsAtTwoSizesAndAnOffset) {
    struct Placement {
        double size, x, y;
    };
    // The second placement is small and has unequal offsets, so x and y taken in the wrong order,
    // or an offset scaled with the size, would move the samples off their shapes.
    for (const Placement at : {Placement{120, 0, 0}, Placement{48, 13, 7}}) {
        for (const IconCase& icon : IconCases()) {
            const Bitmap bitmap = DrawIcon(icon.name, icon.style, at.size, at.x, at.y);
            for (const Sample& sample : icon.samples) {
                // Rounding down picks the pixel that contains the point: fx 0.054 at size 48 and
                // offset 13 is 15.592, which lies in column 15.
                const int px = static_cast<int>(std::floor(at.x + sample.fx * at.size));
                const int py = static_cast<int>(std::floor(at.y + sample.fy * at.size));
                const uint32_t pixel = bitmap.GetPixel(px, py);
                EXPECT_TRUE(Shows(pixel, sample.expect))
                    << icon.name << " style " << icon.style << " size " << at.size << " at (" << sample.fx
                    << ", " << sample.fy << "): " << Describe(pixel);
            }
        }
    }
}

// The arguments reach only the icons that use them: accent the bin, lineWidth the arrows' and the crossed
// camera's outline, and the colour every icon that is not always white.
TEST(IconPainterTest, AccentLineWidthAndColourReachOnlyTheirIcons) {
    // The accent list holds bare names and is searched by name. The other two hold the name and
    // the style, because styles of one icon can differ: BACK uses the line width in style 0 but
    // not in style 1.
    const std::vector<std::string_view> accentUsers = {"TRASH"};
    const std::vector<std::string> lineWidthUsers = {"BACK 0", "FORWARD 0", "CAMERA 1"};
    // The white icons, and the black arrows of style 0.
    const std::vector<std::string> colourless = {
        "MENU 0",  "DETAIL 0", "BRIGHTNESS 0", "HOTSPOT 0", "FLARE 0",        "TWIN 0", "TURN 0",
        "CHECK 0", "DISC 0",   "COMPASS 0",    "RECYCLE 0", "VR_NO_GOGGLE 0", "BACK 0", "FORWARD 0"};
    const auto contains = [](const auto& list, const auto& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    for (const auto name : IconPainter::NAMES) {
        for (const int style : StylesOf(name)) {
            const std::string label = std::string(name) + " " + std::to_string(style);
            // The baseline for the three comparisons: black accent, no line width, white colour.
            // Each drawing below changes exactly one of these, so a difference can come only from
            // that argument.
            const Bitmap plain = DrawIcon(name, style, 64, 0, 0, 0x000000, 0, 0xFFFFFF);
            // Comparing two truth values checks both directions: a listed icon must change with
            // the argument, and an unlisted one must stay identical to the last pixel.
            EXPECT_EQ(!SameBitmap(plain, DrawIcon(name, style, 64, 0, 0, ACCENT, 0, 0xFFFFFF)),
                      contains(accentUsers, name))
                << label << ": accent";
            EXPECT_EQ(!SameBitmap(plain, DrawIcon(name, style, 64, 0, 0, 0x000000, LINE_WIDTH, 0xFFFFFF)),
                      contains(lineWidthUsers, label))
                << label << ": lineWidth";
            // Not negated like the two above, since this list names the icons that the colour
            // leaves unchanged.
            EXPECT_EQ(SameBitmap(plain, DrawIcon(name, style, 64, 0, 0, 0x000000, 0, COLOUR)),
                      contains(colourless, label))
                << label << ": colour";
        }
    }
}

TEST(IconPainterTest, TrashStripesAreBlackByDefault) {
    // Calls the painter directly, because the helper would pass ACCENT and COLOUR in place of the
    // defaults. The pixels are those of the TRASH samples at size 100: 0.445 falls in column 44,
    // on a stripe, and 0.495 in column 49, between two stripes.
    const Bitmap bin = Draw(IconPainter::DrawIcon("TRASH", 0, 100), 100, 100);
    EXPECT_TRUE(Shows(bin.GetPixel(44, 60), Expect::BLACK)) << Describe(bin.GetPixel(44, 60));
    EXPECT_TRUE(Shows(bin.GetPixel(49, 60), Expect::WHITE)) << Describe(bin.GetPixel(49, 60));
}

// The painted columns and rows of a bitmap: the first and one past the last with any alpha.
struct Extent {
    // -1 means that nothing is painted. As right and bottom are one past the last painted pixel,
    // right - left is the painted width.
    int left = -1, right = -1, top = -1, bottom = -1;
};
Extent PaintedExtent(const Bitmap& b) {
    Extent e;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            if (b.GetPixel(x, y) >> 24 == 0) continue;
            // A later row may begin further left, so the left edge is compared at every painted
            // pixel. Rows are visited from the top down, so the first painted one settles the top
            // for good.
            if (e.left < 0 || x < e.left) e.left = x;
            if (x + 1 > e.right) e.right = x + 1;
            if (e.top < 0) e.top = y;
            e.bottom = y + 1;
        }
    }
    return e;
}

TEST(IconPainterTest, GoggleExtentsOfBothStyles) {
    // Size 62 is twice 31, which makes the width 62 x 59 / 31 = 118 a whole number. With whole
    // offsets the edges then fall between pixels and can be checked exactly; another size could
    // leave a partly covered column.
    const Extent full = PaintedExtent(DrawIcon("VR_GOGGLE", 1, 62, 10, 20));
    EXPECT_EQ(full.left, 10);
    EXPECT_EQ(full.top, 20);
    EXPECT_EQ(full.right, 10 + 118);  // 59/31 of the size
    EXPECT_EQ(full.bottom, 20 + 62);
    const Extent fitted = PaintedExtent(DrawIcon("VR_GOGGLE", 0, 62, 10, 20));
    // Style 0 has to stay inside the square of its size, so only the limits are checked and not
    // the exact edges.
    EXPECT_GE(fitted.left, 10);
    EXPECT_GE(fitted.top, 20);
    EXPECT_LE(fitted.right, 10 + 62);
    EXPECT_LE(fitted.bottom, 20 + 62);
}

TEST(IconPainterTest, ShapesOfAFewRows) {
    // MENU at 60: three 10 x 10 squares 5 apart, white with a hairline outline, one group.
    const VectorShape menu = IconPainter::DrawIcon("MENU", 0, 60);
    // The counts are asserted, not merely expected, since the lines after them index into the
    // vectors and must not run when an element is absent.
    ASSERT_EQ(menu.groups.size(), 1U);
    ASSERT_EQ(menu.groups[0].paths.size(), 3U);
    ASSERT_TRUE(menu.groups[0].outline.has_value());
    EXPECT_TRUE(menu.groups[0].outline->hairline);
    // Three squares and two gaps take 3 x 10 + 2 x 5 = 40 of the 60, which leaves 10 above the
    // first. Each next one starts 15 lower, and x is (60 - 10) / 2 = 25.
    const double tops[] = {10, 25, 40};
    for (size_t i = 0; i < 3; ++i) {
        const ShapePath& square = menu.groups[0].paths[i];
        EXPECT_EQ(square.kind, ShapePath::Kind::RECT);
        EXPECT_DOUBLE_EQ(square.x, 25);
        EXPECT_DOUBLE_EQ(square.y, tops[i]);
        EXPECT_DOUBLE_EQ(square.width, 10);
        EXPECT_DOUBLE_EQ(square.height, 10);
    }

    // DETAIL at 100: 13 cells of 10 from (25, 25) to (75, 75).
    const VectorShape detail = IconPainter::DrawIcon("DETAIL", 0, 100);
    ASSERT_EQ(detail.groups.size(), 1U);
    const auto& cells = detail.groups[0].paths;
    // The area is five cells each way, and 13 of its 25 are painted, as on a chequerboard that
    // starts with a painted corner. The first and last cells therefore touch opposite corners.
    ASSERT_EQ(cells.size(), 13U);
    EXPECT_DOUBLE_EQ(cells.front().x, 25);
    EXPECT_DOUBLE_EQ(cells.front().y, 25);
    EXPECT_DOUBLE_EQ(cells.back().x + cells.back().width, 75);
    EXPECT_DOUBLE_EQ(cells.back().y + cells.back().height, 75);

    // BRIGHTNESS: the rays (strokes only), the disc over them, the ring over that.
    const VectorShape sun = IconPainter::DrawIcon("BRIGHTNESS", 0, 150);
    // The order of the groups matters, because a later group is painted over an earlier one: the
    // disc has to follow the rays to hide their middle.
    ASSERT_EQ(sun.groups.size(), 3U);
    EXPECT_EQ(sun.groups[0].paths.size(), 4U);
    EXPECT_FALSE(sun.groups[0].fill.has_value());
    EXPECT_DOUBLE_EQ(sun.groups[0].outline->width, 10);
    EXPECT_EQ(sun.groups[1].fill->color, 0x000000U);
    EXPECT_FALSE(sun.groups[2].fill.has_value());

    // HOTSPOT: one fill of three concentric circles, radii (0.1 + k) / 6 of the size.
    const VectorShape hotspot = IconPainter::DrawIcon("HOTSPOT", 0, 120);
    ASSERT_EQ(hotspot.groups.size(), 1U);
    ASSERT_EQ(hotspot.groups[0].paths.size(), 3U);
    // At size 120 the radii are 2, 22 and 42. The black sample at 0.77 lies 32.4 from the centre,
    // between the outer two, and the one at 0.6 lies 12 away, in the gap around the dot. The small
    // tolerance absorbs rounding in the order of multiplication.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(hotspot.groups[0].paths[k].radius, 20 * (0.1 + k), 1e-9);
    EXPECT_DOUBLE_EQ(hotspot.groups[0].outline->width, 6);

    // TURN: ring, bar without outline, arrowhead; BACK style 0 without a line width has no outline.
    const VectorShape turn = IconPainter::DrawIcon("TURN", 0, 100);
    ASSERT_EQ(turn.groups.size(), 3U);
    EXPECT_EQ(turn.groups[0].paths[0].kind, ShapePath::Kind::CIRCLE);
    // For a circle x is the centre, where for a rectangle it is the left edge: half of 100, plus
    // the shift of 0.05 x 100.
    EXPECT_DOUBLE_EQ(turn.groups[0].paths[0].x, 55);
    EXPECT_FALSE(turn.groups[1].outline.has_value());
    EXPECT_EQ(turn.groups[2].fill->color, 0xFFFFFFU);
    EXPECT_FALSE(IconPainter::DrawIcon("BACK", 0, 100).groups[0].outline.has_value());

    // TRASH: the bin's three parts, then the stripes in the accent.
    const VectorShape bin = IconPainter::DrawIcon("TRASH", 0, 100, ACCENT);
    ASSERT_EQ(bin.groups.size(), 4U);
    EXPECT_EQ(bin.groups[0].paths[0].kind, ShapePath::Kind::ELLIPSE);
    // The stripes are the last group, so they are painted over the body of the bin.
    EXPECT_EQ(bin.groups[3].paths.size(), 4U);
    EXPECT_EQ(bin.groups[3].fill->color, ACCENT);
}

TEST(IconPainterTest, UnknownNamesAndBadSizesGiveEmptyShapes) {
    EXPECT_TRUE(IconPainter::DrawIcon("NOSUCHICON", 0, 32).Empty());
    EXPECT_TRUE(IconPainter::DrawIcon("", 0, 32).Empty());
    // Names are matched with their case, so the lower-case form of a known name counts as unknown.
    EXPECT_TRUE(IconPainter::DrawIcon("menu", 0, 32).Empty());
    // NaN and infinity need their own cases: every ordered comparison with NaN is false and
    // infinity is greater than 0, so a plain test for size <= 0 would stop neither.
    for (const double size :
         {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(IconPainter::DrawIcon("CHECK", 0, size).Empty()) << size;
    }
    // Drawing an empty shape leaves the bitmap as it was.
    Bitmap bitmap(8, 8);
    platform::DrawShape(bitmap, IconPainter::DrawIcon("NOSUCHICON", 0, 8));
    EXPECT_EQ(PaintedExtent(bitmap).left, -1);
}

}  // namespace
