/*
 * Draws small scenes with the bitmap and canvas functions and checks single pixels, alpha sums or
 * colour counts against values that can be worked out by hand. Pixels are 32-bit values with alpha
 * in the top byte, then red, green and blue, and colours are stored premultiplied. A Canvas draws
 * into the bitmap it was built on, so the results are read from that bitmap. The small helpers
 * build solid or centred-square inputs and pick channels apart; the tests share no state and can
 * run in any order.
 */
#include "platform/graphics2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace {

using platform::Bitmap;
using platform::BlendMode;
using platform::Canvas;
using platform::PixelDraw;

uint32_t Alpha(uint32_t p) {
    return p >> 24;
}
uint32_t Red(uint32_t p) {
    return (p >> 16) & 0xFF;
}
uint32_t Green(uint32_t p) {
    return (p >> 8) & 0xFF;
}

Bitmap Solid(int w, int h, uint32_t argb) {
    Bitmap b(w, h);
    b.Fill(argb);
    return b;
}

// Sum of alpha over the bitmap, and the number of columns of row y with any alpha.
uint64_t TotalAlpha(const Bitmap& b) {
    uint64_t sum = 0;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) sum += Alpha(b.GetPixel(x, y));
    }
    return sum;
}

// A pixel counts from alpha 1 upwards, so the faint rim of a blur counts as much as a solid
// column.
int CoveredColumns(const Bitmap& b, int y) {
    int count = 0;
    for (int x = 0; x < b.Width(); ++x) count += Alpha(b.GetPixel(x, y)) > 0;
    return count;
}

// An even difference between side and square puts the edges on pixel borders, so there is no
// partly covered rim: side 80 and square 12 fill pixels 34 to 45.
Bitmap OpaqueSquare(int side, int square) {
    Bitmap b(side, side);
    Canvas c(b);
    const double at = (side - square) / 2.0;
    c.Rect(at, at, square, square);
    c.Fill(0xFFFFFF);
    return b;
}

TEST(Graphics2dTest, NoiseIsSeededAndSpansEveryValue) {
    Bitmap a(256, 128), b(256, 128), c(256, 128);
    platform::FillNoise(a, 42);
    platform::FillNoise(b, 42);
    platform::FillNoise(c, 43);
    int differing = 0;
    // Each channel's range starts inverted, so the first pixel sets both ends.
    uint32_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 256; ++x) {
            const uint32_t p = a.GetPixel(x, y);
            ASSERT_EQ(p, b.GetPixel(x, y));
            differing += p != c.GetPixel(x, y);
            ASSERT_EQ(Alpha(p), 255u);
            for (int k = 0; k < 3; ++k) {
                // k = 0, 1, 2 shifts by 16, 8, 0 and so picks red, green, blue.
                const uint32_t v = (p >> (16 - 8 * k)) & 0xFF;
                low[k] = std::min(low[k], v);
                high[k] = std::max(high[k], v);
            }
        }
    }
    // The bound is 29491 of 32768 pixels. Two independent 24-bit colours hardly ever coincide, so
    // even this leaves a wide margin.
    EXPECT_GT(differing, 256 * 128 * 9 / 10);
    for (int k = 0; k < 3; ++k) {
        // With 32768 samples per channel each value is expected about 128 times, so a missing 0 or
        // 255 means the range is cut short and not bad luck.
        EXPECT_EQ(low[k], 0u);
        EXPECT_EQ(high[k], 255u);
    }
    // The raw generator output is defined by the standard, so the first pixel is fixed everywhere.
    EXPECT_EQ(a.GetPixel(0, 0), 0xFF000000u | (std::mt19937(42)() & 0xFFFFFFu));
}

TEST(Graphics2dTest, PixelDrawMultipliersBlendsAndMasks) {
    struct Case {
        const char* name;
        uint32_t target;
        uint32_t source;
        PixelDraw how;
        uint32_t expected;
    };
    PixelDraw redOnly;
    // The order is red, green, blue, alpha. Alpha stays at 1 so that the result is opaque.
    redOnly.multipliers = {1, 0, 0, 1};
    PixelDraw add;
    // For example 0x80 + 0x80 = 0x100 is held at 0xFF, while 0x10 + 0x10 = 0x20 passes unchanged.
    add.blend = BlendMode::ADD;
    PixelDraw subtract;
    // Subtraction leaves the target's alpha alone: source and target are both opaque in these
    // cases, and the expected alpha is still 0xFF, not 0.
    subtract.blend = BlendMode::SUBTRACT;
    PixelDraw noise;  // the dithering of 16-bit atlases: below one step of 5 or 6 bits
    noise.blend = BlendMode::SUBTRACT;
    // White noise gives 255 / 32 = 7.97 and 255 / 64 = 3.98, cut to 7 and 3, so 0x80 becomes 0x79
    // and 0x7D. Rounding up would give 8 and 4, a whole step of a 5- or 6-bit channel.
    noise.multipliers = {1.0 / 32, 1.0 / 64, 1.0 / 32, 1};
    PixelDraw greenChannel;
    // Channels outside the mask keep the target's value: 0x11 and 0x33 stay, and green goes from
    // 0x22 to 0xBB.
    greenChannel.channels = platform::CHANNEL_GREEN;
    PixelDraw halfAlpha;
    // Half of 255 is 127.5, which is cut to 0x7F; the black below adds nothing.
    halfAlpha.multipliers = {1, 1, 1, 0.5};
    PixelDraw lighten;
    // The larger value wins per channel: 0x60 against 0xFF, 0xFF, 0x20 gives 0xFF, 0xFF, 0x60.
    lighten.blend = BlendMode::LIGHTEN;
    const Case cases[] = {
        {"lighten keeps the lighter channel", 0xFF606060, 0xFFFFFF20, lighten, 0xFFFFFF60},
        {"lighten over transparent is the source", 0x00000000, 0xFF204060, lighten, 0xFF204060},
        {"a transparent source lightens nothing", 0xFF606060, 0x00000000, lighten, 0xFF606060},
        {"red only", 0x00000000, 0xFF336699, redOnly, 0xFF330000},
        {"add clamps at 255", 0xFF80F010, 0xFF80F010, add, 0xFFFFFF20},
        {"subtract clamps at 0", 0xFF102030, 0xFF208010, subtract, 0xFF000020},
        {"noise subtracts at most 7 and 3", 0xFF808080, 0xFFFFFFFF, noise, 0xFF797D79},
        {"channel mask", 0xFF112233, 0xFFAABBCC, greenChannel, 0xFF11BB33},
        {"alpha multiplier", 0xFF000000, 0xFFFFFFFF, halfAlpha, 0xFF7F7F7F},
    };
    for (const auto& c : cases) {
        Bitmap target = Solid(2, 2, c.target);
        platform::DrawPixels(target, Solid(2, 2, c.source), c.how);
        // The last pixel is read, which also shows that a default PixelDraw covers the whole
        // source.
        EXPECT_EQ(target.GetPixel(1, 1), c.expected)
            << c.name << std::hex << " got " << target.GetPixel(1, 1);
    }
}

TEST(Graphics2dTest, AnaglyphFromTwoHalves) {
    // A stereo pair: left half red-ish, right half cyan-ish; the cell gets red from the left, green and blue
    // from the right.
    Bitmap pair(4, 2);
    Canvas(pair).Paint(0x102030);
    {
        Canvas c(pair);
        c.Rect(2, 0, 2, 2);
        c.Fill(0xA0B0C0);
    }
    // The cell starts out blue so that the first pass has something to replace. If any of it
    // stayed, the additive second pass would push blue above 0xC0.
    Bitmap cell = Solid(2, 2, 0xFF0000FF);
    PixelDraw left;
    // Limits the first pass to the left half. It blends normally with alpha 1, so the cell becomes
    // 0xFF100000.
    left.sourceWidth = 2;
    left.multipliers = {1, 0, 0, 1};
    platform::DrawPixels(cell, pair, left);
    PixelDraw right;
    // Starts at the right half; the width is left at its default, and two columns remain. Adding
    // 0x00B0C0 completes the colour, so this pass must come second.
    right.sourceX = 2;
    right.blend = BlendMode::ADD;
    right.multipliers = {0, 1, 1, 1};
    platform::DrawPixels(cell, pair, right);
    EXPECT_EQ(cell.GetPixel(0, 0), 0xFF10B0C0u);
}

TEST(Graphics2dTest, NearestAndSmoothScaling) {
    Bitmap checker(2, 2);
    checker.SetPixel(0, 0, 0xFFFFFFFF);
    checker.SetPixel(1, 1, 0xFFFFFFFF);
    checker.SetPixel(1, 0, 0xFF000000);
    checker.SetPixel(0, 1, 0xFF000000);
    auto colours = [](const Bitmap& b) {
        std::set<uint32_t> seen;
        for (int y = 0; y < b.Height(); ++y) {
            for (int x = 0; x < b.Width(); ++x) seen.insert(b.GetPixel(x, y));
        }
        return seen;
    };
    const Bitmap hard = platform::ScaleBitmap(checker, 8, 8, 4, 4, false);
    EXPECT_EQ(colours(hard), (std::set<uint32_t>{0xFF000000u, 0xFFFFFFFFu}));
    // With a scale of 4, target columns 0 to 3 come from source column 0 and columns 4 to 7 from
    // column 1; this checks both sides of the border.
    EXPECT_EQ(hard.GetPixel(3, 0), 0xFFFFFFFFu);
    EXPECT_EQ(hard.GetPixel(4, 0), 0xFF000000u);
    const Bitmap smooth = platform::ScaleBitmap(checker, 8, 8, 4, 4, true);
    // Smoothing must produce greys between black and white, yet keep alpha full in the middle,
    // where all four opaque source pixels meet.
    EXPECT_GT(colours(smooth).size(), 4u);
    EXPECT_EQ(Alpha(smooth.GetPixel(3, 3)), 255u);

    Bitmap pixels(8, 8);
    PixelDraw scaled;
    // DrawPixels enlarges without smoothing, so no third colour may appear; target pixel (7, 7)
    // comes from source pixel (1, 1).
    scaled.scaleX = scaled.scaleY = 4;
    platform::DrawPixels(pixels, checker, scaled);
    EXPECT_EQ(colours(pixels), (std::set<uint32_t>{0xFF000000u, 0xFFFFFFFFu}));
    EXPECT_EQ(pixels.GetPixel(7, 7), 0xFFFFFFFFu);

    // A smoothed downscale averages, and leaves the rest of the new bitmap transparent.
    const Bitmap half = platform::ScaleBitmap(Solid(64, 64, 0xFFFF0000), 64, 64, 0.5, 0.5, true);
    // At half scale the image fills pixels 0 to 31 of the 64 x 64 result, so (40, 40) lies outside
    // it.
    EXPECT_EQ(half.GetPixel(16, 16), 0xFFFF0000u);
    EXPECT_EQ(half.GetPixel(40, 40), 0u);
}

TEST(Graphics2dTest, RoundRectRadiusIsClamped) {
    Bitmap b(40, 20);
    {
        Canvas c(b);
        c.RoundRect(0, 0, 40, 20, 1000);  // clamped to radius 10: a stadium
        c.Fill(0xFFFFFF);
    }
    EXPECT_EQ(Alpha(b.GetPixel(0, 0)), 0u);
    EXPECT_EQ(Alpha(b.GetPixel(1, 10)), 255u);  // inside the left half circle
    EXPECT_EQ(Alpha(b.GetPixel(20, 0)), 255u);  // straight top edge
    EXPECT_EQ(Alpha(b.GetPixel(1, 1)), 0u);     // outside the corner arc
    Bitmap corner(40, 20);
    {
        Canvas c(corner);
        // The last argument is the corner's diameter. Read as a radius, 8 would leave pixel (2, 2)
        // partly cut, since its outer corner lies 8.5 from the arc's centre at (8, 8), and the
        // alpha below would not be 255.
        c.RoundRect(0, 0, 40, 20, 8);  // radius 4
        c.Fill(0xFFFFFF);
    }
    EXPECT_EQ(Alpha(corner.GetPixel(2, 2)), 255u);
    EXPECT_EQ(Alpha(corner.GetPixel(0, 0)), 0u);
}

TEST(Graphics2dTest, EvenOddLeavesAHole) {
    for (auto rule : {platform::FillRule::EVEN_ODD, platform::FillRule::NON_ZERO}) {
        Bitmap b(40, 40);
        Canvas c(b);
        c.SetFillRule(rule);
        // Both circles go into one path. The centre lies inside both: two crossings make it a hole
        // under even-odd, while the non-zero rule fills it. Pixel (20, 6) is about 13.5 from the
        // centre, inside the outer circle only, and is filled under both rules.
        c.Circle(20, 20, 18);
        c.Circle(20, 20, 8);
        c.Fill(0xFFFFFF);
        EXPECT_EQ(Alpha(b.GetPixel(20, 20)), rule == platform::FillRule::EVEN_ODD ? 0u : 255u);
        EXPECT_EQ(Alpha(b.GetPixel(20, 6)), 255u);
    }
}

// A shape's group: even-odd holes inside one group, none between groups; the fill first, then the outline,
// which scales with the transform unless it is a hairline.
TEST(Graphics2dTest, VectorShapeGroupsFillsAndOutlines) {
    using platform::ShapeFill;
    using platform::ShapeGroup;
    using platform::ShapeOutline;
    using platform::ShapePath;
    using platform::VectorShape;
    // The circles span x 5 to 25 and 15 to 35, so (20, 20) is in both and (10, 20) in the left one
    // only.
    const ShapePath left = ShapePath::Circle(15, 20, 10);
    const ShapePath right = ShapePath::Circle(25, 20, 10);
    const VectorShape oneGroup{{ShapeGroup{{left, right}, ShapeFill{0xFFFFFF, 1}, std::nullopt}}};
    const VectorShape twoGroups{{ShapeGroup{{left}, ShapeFill{0xFFFFFF, 1}, std::nullopt},
                                 ShapeGroup{{right}, ShapeFill{0xFF0000, 1}, std::nullopt}}};
    Bitmap a(40, 40), b(40, 40);
    platform::DrawShape(a, oneGroup);
    platform::DrawShape(b, twoGroups);
    EXPECT_EQ(a.GetPixel(20, 20), 0u);           // the overlap of one group is a hole
    EXPECT_EQ(a.GetPixel(10, 20), 0xFFFFFFFFu);  // outside the overlap it is filled
    EXPECT_EQ(b.GetPixel(20, 20), 0xFFFF0000u);  // the later group covers the earlier one
    EXPECT_EQ(b.GetPixel(10, 20), 0xFFFFFFFFu);
    EXPECT_TRUE(VectorShape{}.Empty());
    EXPECT_FALSE(oneGroup.Empty());

    // The outline lies over the fill; at a scale of 10 a 1-unit line covers 10 pixels, a hairline one.
    const ShapePath square = ShapePath::Rect(2, 2, 6, 6);
    // At scale 10 the square's left edge is at x = 20 and the line, centred on it, covers 15 to
    // 25. Pixel 22 is therefore outline and pixel 26 fill.
    const VectorShape outlined{
        {ShapeGroup{{square}, ShapeFill{0x0000FF, 1}, ShapeOutline::Line(1, 0x00FF00)}}};
    const VectorShape hairline{
        {ShapeGroup{{square}, ShapeFill{0x0000FF, 1}, ShapeOutline::Hairline(0x00FF00)}}};
    Bitmap wide(100, 100), thin(100, 100);
    platform::DrawShape(wide, outlined, platform::Matrix::Scaling(10, 10));
    platform::DrawShape(thin, hairline, platform::Matrix::Scaling(10, 10));
    EXPECT_EQ(wide.GetPixel(22, 50), 0xFF00FF00u);  // inside the square, under the outline
    EXPECT_EQ(wide.GetPixel(26, 50), 0xFF0000FFu);
    int covered = 0;
    // The fill is blue, so any green comes from the line. Stopping at 50 leaves out the right edge
    // at x = 80.
    for (int x = 0; x < 50; ++x) covered += Green(thin.GetPixel(x, 50)) > 0;
    EXPECT_LE(covered, 2);  // one device pixel, spread over at most two by anti-aliasing
    EXPECT_EQ(thin.GetPixel(22, 50), 0xFF0000FFu);

    // A transform that cannot be inverted draws nothing.
    Bitmap flat(40, 40);
    platform::DrawShape(flat, oneGroup, platform::Matrix::Scaling(0, 1));
    EXPECT_EQ(TotalAlpha(flat), 0u);
}

TEST(Graphics2dTest, RadialGradientStops) {
    Bitmap b(101, 101);
    {
        Canvas c(b);
        // The odd side puts the centre of pixel 50 at 50.5, exactly on the gradient's centre.
        // Pixel 75 is then 25 away, offset 0.5, and pixel 100 is 50 away, offset 1.
        c.Rect(0, 0, 101, 101);
        c.Fill(platform::Gradient::Radial(50.5, 50.5, 50,
                                          {{0, 0xFF0000, 1}, {0.5, 0x00FF00, 1}, {1, 0x0000FF, 1}}));
    }
    auto near = [](uint32_t got, uint32_t want) {
        for (int shift = 0; shift < 32; shift += 8) {
            // The bytes are cast to int because an unsigned difference would wrap. The tolerance
            // of 8 is a little less than the change over one pixel, about 255 / 25 = 10.
            if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) >
                8) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(near(b.GetPixel(50, 50), 0xFFFF0000)) << std::hex << b.GetPixel(50, 50);
    EXPECT_TRUE(near(b.GetPixel(75, 50), 0xFF00FF00)) << std::hex << b.GetPixel(75, 50);
    EXPECT_TRUE(near(b.GetPixel(100, 50), 0xFF0000FF)) << std::hex << b.GetPixel(100, 50);
    EXPECT_TRUE(near(b.GetPixel(0, 0), 0xFF0000FF));  // padded beyond the radius
    // Halfway between two stops the colour is mixed.
    const uint32_t mixed = b.GetPixel(63, 50);
    // Pixel 63 is 13 from the centre, offset 0.26, about halfway from red to green, so both
    // channels are near 128.
    EXPECT_GT(Red(mixed), 64u);
    EXPECT_GT(Green(mixed), 64u);
}

TEST(Graphics2dTest, StrokesHairlinesClipAndTransform) {
    Bitmap b(40, 40);
    {
        Canvas c(b);
        c.Scale(10, 10);
        // Scaled, y is 20.5, the middle of row 20, so a line one pixel thick covers just that row.
        // At y = 2 it would straddle rows 19 and 20 and the count would be 2.
        c.MoveTo(0.5, 2.05);
        c.LineTo(3.5, 2.05);
        c.StrokeHairline(0xFFFFFF);  // one device pixel, not ten
    }
    int rows = 0;
    for (int y = 0; y < 40; ++y) rows += Alpha(b.GetPixel(20, y)) > 0;
    EXPECT_EQ(rows, 1);

    Bitmap wide(40, 40);
    {
        Canvas c(wide);
        c.MoveTo(10, 20);
        c.LineTo(30, 20);
        // The line covers y 16 to 24, so row 17 is full and row 12 empty. The cap reaches 4 pixels
        // past x = 10, which takes in pixel 8.
        c.Stroke(8, 0xFFFFFF);
    }
    EXPECT_EQ(Alpha(wide.GetPixel(20, 17)), 255u);
    EXPECT_EQ(Alpha(wide.GetPixel(20, 12)), 0u);
    EXPECT_GT(Alpha(wide.GetPixel(8, 20)), 0u);  // round cap beyond the end point

    Bitmap clipped(40, 40);
    {
        Canvas c(clipped);
        c.Save();
        // Paint has no shape of its own, so the clip is what bounds it here to pixels 10 to 19.
        c.ClipRect(10, 10, 10, 10);
        c.Paint(0xFF0000);
        // The clip has to be gone before the next fill, whose square at 30 to 34 lies entirely
        // outside it.
        c.Restore();
        c.Translate(30, 30);
        c.Rect(0, 0, 5, 5);
        c.Fill(0x00FF00);
    }
    EXPECT_EQ(clipped.GetPixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(clipped.GetPixel(25, 15), 0u);
    EXPECT_EQ(clipped.GetPixel(32, 32), 0xFF00FF00u);
    EXPECT_EQ(clipped.GetPixel(28, 28), 0u);
}

TEST(Graphics2dTest, SmoothingOffGivesHardShapeEdges) {
    for (bool smoothing : {true, false}) {
        Bitmap b(20, 20);
        Canvas c(b);
        c.SetSmoothing(smoothing);
        // The fractional radius makes the edge cut through pixels, which gives smoothing something
        // to show.
        c.Circle(10, 10, 7.3);
        c.Fill(0xFFFFFF);
        bool partial = false;
        for (int y = 0; y < 20; ++y) {
            // The remainder is 0 for alpha 0 and 255 alone, so any value in between marks a
            // softened edge.
            for (int x = 0; x < 20; ++x) partial = partial || (Alpha(b.GetPixel(x, y)) % 255 != 0);
        }
        EXPECT_EQ(partial, smoothing);
    }
}

TEST(Graphics2dTest, DrawBitmapKeepsTargetAndHonoursPartsAndAlpha) {
    Bitmap target = Solid(10, 10, 0xFF0000FF);
    Bitmap source(4, 4);
    source.SetPixel(1, 1, 0xFFFF0000);
    // The green neighbour would show up at (6, 5) if the part drawn were wider than one pixel.
    source.SetPixel(2, 1, 0xFF00FF00);
    {
        Canvas c(target);
        c.DrawBitmapPart(source, 1, 1, 1, 1, 5, 5);  // only the red pixel
        // White at half strength over blue brings red from 0 to about 128.
        c.DrawBitmap(Solid(1, 1, 0xFFFFFFFF), 0, 0, 0.5);
    }
    EXPECT_EQ(target.GetPixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(target.GetPixel(6, 5), 0xFF0000FFu);
    EXPECT_EQ(target.GetPixel(9, 9), 0xFF0000FFu);
    EXPECT_NEAR(static_cast<double>(Red(target.GetPixel(0, 0))), 128, 2);
    // Drawing a bitmap into itself works on a copy.
    {
        Canvas c(target);
        // Moving one pixel to the right must carry the red from (5, 5) to (6, 5). Read in place
        // from left to right, (5, 5) would already have been overwritten with its blue neighbour.
        c.DrawBitmap(target, 1, 0);
    }
    EXPECT_EQ(target.GetPixel(6, 5), 0xFFFF0000u);
}

TEST(Graphics2dTest, BlurKeepsAlphaAndWidensWithPasses) {
    // The margin of 34 pixels on each side keeps the widest blur inside the bitmap, so no alpha is
    // lost over the border.
    const Bitmap square = OpaqueSquare(80, 12);
    const uint64_t before = TotalAlpha(square);
    int previous = CoveredColumns(square, 40);
    for (int quality : {1, 2, 3}) {
        // Each quality starts from the sharp square, so the widths compared differ by the number
        // of passes alone.
        Bitmap blurred = square;
        platform::BoxBlur(blurred, 7, 7, quality);
        // The sum is 12 * 12 * 255 = 36720, and 2 percent allows about 734 for rounding in the
        // passes.
        EXPECT_NEAR(static_cast<double>(TotalAlpha(blurred)), static_cast<double>(before), before * 0.02)
            << quality;
        const int covered = CoveredColumns(blurred, 40);
        // A box 7 wide can add 3 columns per side and pass, but the outermost values are tiny and
        // may round to 0. So the test asks for growth, not for exact widths.
        EXPECT_GT(covered, previous) << quality;
        previous = covered;
        // Still centred: symmetric about the square's centre.
        EXPECT_NEAR(static_cast<double>(Alpha(blurred.GetPixel(30, 40))),
                    static_cast<double>(Alpha(blurred.GetPixel(49, 40))), 3);
    }
}

TEST(Graphics2dTest, DropShadowLiesInTheDirectionOfItsAngle) {
    struct Case {
        double angle;
        int dx, dy;
    };
    // Angles run clockwise on screen because y points down: 90 degrees is below. At 45 degrees the
    // shift is about 7 per axis, which puts the shadow at 32 to 42, and the probe at (40, 40) is
    // still inside.
    const Case cases[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}, {45, 1, 1}};
    for (const auto& c : cases) {
        Bitmap b = OpaqueSquare(60, 10);
        platform::DropShadow shadow;  // black, blur 4, strength 1
        shadow.distance = 10;
        shadow.angle = c.angle;
        platform::ApplyDropShadow(b, shadow);
        const uint32_t ahead = b.GetPixel(30 + 10 * c.dx, 30 + 10 * c.dy);
        const uint32_t behind = b.GetPixel(30 - 10 * c.dx, 30 - 10 * c.dy);
        EXPECT_GT(Alpha(ahead), 200u) << c.angle;
        EXPECT_EQ(Red(ahead), 0u) << c.angle;  // black
        EXPECT_EQ(Alpha(behind), 0u) << c.angle;
        // The shadow goes beneath the source, so the square's own centre stays white.
        EXPECT_EQ(b.GetPixel(30, 30), 0xFFFFFFFFu) << c.angle;
    }
}

TEST(Graphics2dTest, GlowLiesUnderAnOpaqueSourceThatStaysUnchanged) {
    const Bitmap source = OpaqueSquare(60, 20);
    Bitmap b = source;
    platform::DropShadow glow;
    // With no offset the glow spreads evenly to all four sides.
    glow.distance = 0;
    glow.color = 0xFF0000;
    glow.blurX = glow.blurY = 8;
    glow.strength = 2;
    glow.quality = 3;
    platform::ApplyDropShadow(b, glow);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            // The opaque source must come through exactly, with no tolerance.
            if (Alpha(source.GetPixel(x, y)) == 255) {
                ASSERT_EQ(b.GetPixel(x, y), source.GetPixel(x, y));
            }
        }
    }
    // The square fills pixels 20 to 39, so each of these points lies two pixels outside one of its
    // sides.
    for (auto [x, y] : {std::pair{18, 30}, std::pair{41, 30}, std::pair{30, 18}, std::pair{30, 41}}) {
        const uint32_t p = b.GetPixel(x, y);
        EXPECT_GT(Alpha(p), 0u) << x << "," << y;
        EXPECT_EQ(Green(p), 0u);
        // For pure red the premultiplied red channel equals alpha, whatever the glow's strength at
        // that point.
        EXPECT_EQ(Red(p), Alpha(p));  // red, premultiplied
    }
    EXPECT_EQ(b.GetPixel(2, 2), 0u);
}

TEST(Graphics2dTest, DegenerateInputsDrawNothingAndDoNotBreakTheCanvas) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Bitmap b(10, 10);
    {
        Canvas c(b);
        c.Save();
        // A zero scale cannot be inverted, and the matrix after it holds a NaN. Both sit between
        // Save and Restore, so a later draw works only if Restore brings back the earlier matrix.
        c.Scale(0, 0);
        c.Rect(0, 0, 10, 10);
        c.Fill(0xFFFFFF);
        c.Transform({nan, 0, 0, 1, 0, 0});
        c.Restore();
        c.Ellipse(0, 0, 0, 5);
        c.Stroke(nan, 0xFFFFFF);
        c.RoundRect(2, 2, -2, -2, nan);
        c.Fill(0xFFFFFF);
        c.Circle(nan, 3, 2);
        c.MoveTo(nan, nan);
        // Values like 1e300 are far outside the range of int, and converting them unchecked is
        // undefined in C++, so they have to be caught beforehand.
        c.LineTo(1e300, -1e300);
        c.Stroke(2, 0xFFFFFF);
        c.Rect(0, 0, 10, 10);
        c.Fill(platform::Gradient::Radial(nan, 0, 5, {{nan, 0xFF0000, 1}}));
        c.DrawBitmap(Solid(2, 2, 0xFFFFFFFF), nan, 0);
        c.DrawBitmap(Solid(2, 2, 0xFFFFFFFF), 1e300, 0);
        c.Rect(0, 0, 1, 1);
        // This also shows that no earlier path is left over: a remaining 10 x 10 rectangle would
        // turn (5, 5) green, where the check below expects transparent.
        c.Fill(0x00FF00);  // the canvas still draws
    }
    EXPECT_EQ(b.GetPixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(b.GetPixel(5, 5), 0u);
    PixelDraw bad;
    bad.scaleX = nan;
    // Source and target are the same bitmap here, on top of the bad scale. From this call on, the
    // results in b are not compared; the calls just have to return.
    platform::DrawPixels(b, b, bad);
    bad.scaleX = 1e300;
    platform::DrawPixels(b, b, bad);
    // NaN, a huge radius and 1000 passes together: the call has to finish in reasonable time as
    // well as not crash.
    platform::BoxBlur(b, nan, 1e300, 1000);
    platform::DropShadow shadow;
    shadow.distance = 1e300;
    shadow.blurX = nan;
    platform::ApplyDropShadow(b, shadow);
    Bitmap empty;
    platform::FillNoise(empty, 1);
    platform::BoxBlur(empty, 4, 4);
    Canvas(empty).Paint(0xFFFFFF);
    // Scaling an empty source still yields a bitmap of the requested size.
    EXPECT_TRUE(platform::ScaleBitmap(empty, 4, 4, 1, 1, true).Width() == 4);
}

TEST(Graphics2dTest, PremultiplyRoundTrip) {
    // 255 * 128 / 255 = 128, so red becomes 0x80; the line after it goes back with 128 * 255 / 128
    // = 255.
    EXPECT_EQ(platform::Premultiply(0x80FF0000), 0x80800000u);
    EXPECT_EQ(platform::Unpremultiply(0x80800000), 0x80FF0000u);
    // At alpha 0 the colour cannot be recovered and dividing by alpha is impossible, so the result
    // is plain 0. At alpha 255 the pixel passes unchanged.
    EXPECT_EQ(platform::Unpremultiply(0x00123456), 0u);
    EXPECT_EQ(platform::Unpremultiply(0xFF123456), 0xFF123456u);
}

}  // namespace
