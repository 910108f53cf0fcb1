/*
 * Draws short texts through TextRenderer::DrawText and checks sizes, pixels and the state left
 * behind. There are two paths, a plain one and a layout one, and Arabic, right-to-left or italic
 * text selects the layout path; many tests set rightToLeft merely to reach it. TextRenderer::state
 * and Localizer::state are static and shared, so the fixture resets them around each test. Several
 * tests read the format a call has just stored there and build their own TextBlock from it as a
 * reference, which works only while no other call comes in between.
 */
#include "ui/Localizer.h"
#include "ui/TextRenderer.h"

#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

namespace {

using platform::Bitmap;

// Bounds are inclusive. With no ink they keep their start values, with the minimum above the
// maximum, so check count before relying on them.
struct Ink {
    int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
    int count = 0;
    [[nodiscard]] double CenterX() const { return (minX + maxX) / 2.0; }
};

// Any pixel that differs from the background counts, including faint edge pixels. A target that
// was filled beforehand needs its fill colour passed here, or its whole area would count as ink.
Ink InkOf(const Bitmap& bitmap, uint32_t background = 0) {
    Ink ink;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (bitmap.GetPixel(x, y) == background) continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            ++ink.count;
        }
    }
    return ink;
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
        }
    }
    return true;
}

class TextRendererTest : public ::testing::Test {
protected:
    // The language is set after the reset, which would otherwise undo it. English without
    // right-to-left or italic selects the plain path, so tests start there unless they change
    // something.
    void SetUp() override {
        TextRenderer::state.Reset();
        Localizer::state.Reset();
        Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
        platform::ResetTextEngineRuns();
    }
    // Keeps the language and formats set by a test from reaching later tests in the same process.
    void TearDown() override {
        TextRenderer::state.Reset();
        Localizer::state.Reset();
    }

    // Fields not set here keep their defaults. A width and height of 0 make DrawText size the
    // bitmap from the text.
    static DrawTextArgs Args(const std::string& text, double size, int width, int height) {
        DrawTextArgs args;
        args.text = text;
        args.size = size;
        args.color = 0xFFFFFF;
        args.width = width;
        args.height = height;
        return args;
    }
    // Takes a copy, so measureOnly does not stick to the caller's arguments and the same object
    // can be drawn afterwards.
    static DrawTextResult Measure(DrawTextArgs args) {
        args.measureOnly = true;
        return TextRenderer::DrawText(args);
    }
};

TEST_F(TextRendererTest, PathFollowsLanguageRightToLeftAndItalic) {
    struct Case {
        int language;
        bool rightToLeft, italic;
        bool layoutPath;
    };
    const Case cases[] = {
        {Localizer::LANGUAGE_TURKISH, false, false, false},
        {Localizer::LANGUAGE_ENGLISH, false, false, false},
        {Localizer::LANGUAGE_FRENCH, false, false, false},
        {Localizer::LANGUAGE_SPANISH, false, false, false},
        {Localizer::LANGUAGE_ARABIC, false, false, true},
        {Localizer::LANGUAGE_ENGLISH, true, false, true},
        {Localizer::LANGUAGE_TURKISH, false, true, true},
    };
    for (const Case& c : cases) {
        Localizer::state.language = c.language;
        // The counters add up over calls, so they are cleared for each case; after that, exactly
        // one of the two may be above zero.
        platform::ResetTextEngineRuns();
        DrawTextArgs args = Args("Menü", 20, 200, 40);
        args.rightToLeft = c.rightToLeft;
        args.italic = c.italic;
        EXPECT_TRUE(TextRenderer::DrawText(args).bitmap.has_value());
        const platform::TextEngineRuns runs = platform::GetTextEngineRuns();
        EXPECT_EQ(runs.layout > 0, c.layoutPath) << c.language << c.rightToLeft << c.italic;
        EXPECT_EQ(runs.field > 0, !c.layoutPath) << c.language << c.rightToLeft << c.italic;
    }
    // Arabic switches italics off.
    Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    DrawTextArgs args = Args("مسجد", 20, 200, 40);
    args.italic = true;
    TextRenderer::DrawText(args);
    // The request for italics stays in args; what counts is the format the renderer stored for
    // this draw.
    EXPECT_FALSE(TextRenderer::state.elementFormat.italic);
}

TEST_F(TextRendererTest, ArabicIsLaidOutRightToLeftWithItsInkOnTheRight) {
    Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    Bitmap target(400, 60);
    DrawTextArgs args = Args("المسجد النبوي", 24, 400, 60);
    args.target = &target;
    args.align = "right";
    const DrawTextResult result = TextRenderer::DrawText(args);
    ASSERT_TRUE(TextRenderer::state.block.has_value());
    EXPECT_TRUE(TextRenderer::state.block->Line(0).rightToLeft);
    const Ink ink = InkOf(target);
    ASSERT_GT(ink.count, 0);
    // Right-aligned ink may begin no further left than the measured width plus 4 pixels. With a
    // width of 150, it has to start beyond column 246.
    EXPECT_GT(ink.minX, 400 - result.width - 4);
    EXPECT_GE(ink.maxX, 390);

    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    TextRenderer::DrawText(args);
    EXPECT_FALSE(TextRenderer::state.block.has_value() && TextRenderer::state.elementFormat.italic);
}

TEST_F(TextRendererTest, LayoutPathMeasuresWithoutKerning) {
    DrawTextArgs args = Args("AVAVAVAV", 40, 0, 0);
    args.rightToLeft = false;
    args.italic = true;  // the layout path
    // This call also fills state.elementFormat. The copy below changes nothing but kerning, so the
    // difference in width comes from kerning alone.
    const double unkerned = Measure(args).width;
    platform::TextBlock kerned;
    platform::ElementFormat format = TextRenderer::state.elementFormat;
    format.kerning = true;
    kerned.SetContent("AVAVAVAV", format);
    kerned.BreakLines(0);
    EXPECT_GT(unkerned, kerned.Line(0).width + 4);
}

TEST_F(TextRendererTest, SingleLineShrinksToNineTenthsOfTheBoxOnTheLayoutPathOnly) {
    const std::string text = "A caption much wider than its box";
    DrawTextArgs args = Args(text, 30, 200, 40);

    // Plain path: no shrinking without maxWidthRatio.
    const DrawTextResult plain = TextRenderer::DrawText(args);
    EXPECT_GT(plain.width, 200);
    EXPECT_EQ(TextRenderer::state.textFormat.size, 30);

    args.maxWidthRatio = 0.9;
    const DrawTextResult plainFitted = TextRenderer::DrawText(args);
    // 180 is nine tenths of the 200 pixel box.
    EXPECT_LE(plainFitted.width, 180);
    const double plainSize = TextRenderer::state.textFormat.size;
    EXPECT_LT(plainSize, 30);

    // Layout path: always, whatever the ratio arguments say, in steps of 0.95.
    args = Args(text, 30, 200, 40);
    // Switches to the layout path. The ratios are then set to 0, which leaves the plain path
    // unshrunk, to show that this path fits a single line regardless.
    args.rightToLeft = true;
    args.maxWidthRatio = 0;
    args.maxHeightRatio = 0;
    const DrawTextResult layout = TextRenderer::DrawText(args);
    EXPECT_LE(layout.width, 180);
    const double size = TextRenderer::state.elementFormat.size;
    // After n steps the size is 30 * 0.95^n, so this quotient gives n back and must be a whole
    // number. Two steps give 27.075, and log(0.9025) / log(0.95) is 2.
    const double steps = std::log(size / 30) / std::log(0.95);
    EXPECT_NEAR(steps, std::round(steps), 1e-6);
    // One step less would not have fitted.
    platform::TextBlock block;
    platform::ElementFormat format = TextRenderer::state.elementFormat;
    // Undoes the last step. The text must then be wider than 180, which proves that shrinking
    // stops at the first size that fits. Bidi level 1 matches the right-to-left draw above.
    format.size = size / 0.95;
    block.SetContent(text, format);
    block.SetBidiLevel(1);
    block.BreakLines(0);
    EXPECT_GT(block.Line(0).width, 180);

    // Only measuring does not shrink.
    EXPECT_GT(Measure(args).width, 200);
}

TEST_F(TextRendererTest, MaxHeightRatioShrinksAndTakesTheAltTextOnlyWhenItIsNotTaller) {
    // A text that fills the whole box height at the start.
    DrawTextArgs args = Args("Dolmabahçe", 40, 400, 0);
    // With the box as high as the text, the height ratio starts close to 1, so a limit of 0.8 is
    // sure to force shrinking.
    args.height = static_cast<int>(std::ceil(Measure(args).height));
    args.maxHeightRatio = 0.8;
    // On the plain path measuring applies the ratio too, so the fit can be checked without
    // drawing.
    const DrawTextResult fitted = Measure(args);
    EXPECT_LE(fitted.height / args.height, 0.8);
    // Read now, because the next Measure overwrites the stored size.
    const double size = TextRenderer::state.textFormat.size;
    EXPECT_LT(size, 40);
    DrawTextArgs bigger = Args("Dolmabahçe", size / 0.95, 400, 0);
    EXPECT_GT(Measure(bigger).height / args.height, 0.8);

    // An alternative on one line is not taller: it is drawn (narrower than the text).
    args.altText = "Saray";
    const DrawTextResult withAlt = Measure(args);
    EXPECT_LT(withAlt.width, fitted.width);
    // An alternative of two lines is taller: the text stays.
    args.multiline = true;
    args.altText = std::string("Dolma\n") + "bahçe";
    const DrawTextResult keptText = Measure(args);
    EXPECT_NEAR(keptText.width, fitted.width, 0.5);
    EXPECT_NEAR(keptText.height, fitted.height, 0.5);
}

TEST_F(TextRendererTest, MultilineHeightIsTheSumOfCappedLineHeightsWithGaps) {
    DrawTextArgs args = Args("first line\nsecond line\nthird", 20, 300, 200);
    args.multiline = true;
    args.rightToLeft = true;
    const DrawTextResult result = Measure(args);

    platform::TextBlock block;
    // Uses the format that Measure stored just above, so both sides work with the same font and
    // size.
    block.SetContent(args.text, TextRenderer::state.elementFormat);
    block.SetBidiLevel(1);
    ASSERT_EQ(block.BreakLines(300), 3);
    double expected = 0, widest = 0;
    for (int i = 0; i < 3; ++i) {
        // A line counts for at most 1.2 times the font size, here 24, and a gap of a fifth of its
        // counted height follows each line but the last. Three lines at the cap give 3 * 24 + 2 *
        // 4.8 = 81.6.
        const double h = std::min(block.Line(i).height, 1.2 * 20);
        expected += h + (i < 2 ? 0.2 * h : 0);
        widest = std::max(widest, block.Line(i).width);
    }
    EXPECT_NEAR(result.height, expected, 1e-9);
    EXPECT_NEAR(result.width, widest, 1e-9);
    const TextLinesSize measured = TextRenderer::MeasureTextLines(block, 300, 20);
    EXPECT_NEAR(measured.height, expected, 1e-9);
    // A width of 0 leaves no room for lines, so the height is 0 even though the block has content.
    EXPECT_EQ(TextRenderer::MeasureTextLines(block, 0, 20).height, 0);

    // Drawn, the lines stack downward inside the box.
    args.measureOnly = false;
    const DrawTextResult drawn = TextRenderer::DrawText(args);
    ASSERT_TRUE(drawn.bitmap.has_value());
    EXPECT_EQ(drawn.bitmap->Width(), 300);
    EXPECT_EQ(drawn.bitmap->Height(), 200);
    const Ink ink = InkOf(*drawn.bitmap);
    EXPECT_LT(ink.maxY, expected + 4);
    // Ink spanning more than two font sizes shows that the three lines do not lie on top of each
    // other.
    EXPECT_GT(ink.maxY - ink.minY, 2 * 20);
}

TEST_F(TextRendererTest, CenterShiftCentresTheBlockAndMovesItBack) {
    for (const bool layoutPath : {false, true}) {
        Bitmap plain(400, 40), shifted(400, 40);
        DrawTextArgs args = Args("Kaaba", 20, 400, 40);
        args.rightToLeft = layoutPath;
        args.multiline = layoutPath;  // a single line on the layout path has no centre shift
        args.target = &plain;
        const double width = TextRenderer::DrawText(args).width;
        args.target = &shifted;
        args.centerShift = 100;
        TextRenderer::DrawText(args);
        // The first term centres the text; the second moves it back by half the shift, scaled by
        // the free share of the box. For a width of 100 that is 150 - 0.5 * 100 * 0.75 = 112.5.
        // Comparing the two left ink edges cancels the blank space before the K, and the tolerance
        // of about one pixel allows for whole-pixel positions.
        const double expectedMove = (400 - width) / 2 - 0.5 * 100 * (1 - width / 400);
        EXPECT_NEAR(InkOf(shifted).minX - InkOf(plain).minX, expectedMove, 1.01) << layoutPath;
    }
}

TEST_F(TextRendererTest, TopPosIsTopAndTargetsKeepWhatTheyHeld) {
    for (const bool layoutPath : {false, true}) {
        Bitmap top(200, 60), topPos(200, 60);
        // Both targets start with the same opaque colour, so a difference between them can come
        // only from the vertical alignment. The first draw leaves valign at its default.
        top.Fill(0xFF204080);
        topPos.Fill(0xFF204080);
        DrawTextArgs args = Args("Mina", 20, 200, 60);
        args.rightToLeft = layoutPath;
        args.target = &top;
        TextRenderer::DrawText(args);
        args.target = &topPos;
        args.valign = "topPos";
        TextRenderer::DrawText(args);
        EXPECT_TRUE(SamePixels(top, topPos)) << layoutPath;
        EXPECT_EQ(top.GetPixel(199, 59), 0xFF204080u);
        const Ink ink = InkOf(top, 0xFF204080);
        EXPECT_GT(ink.count, 20);
        EXPECT_LT(ink.maxY, 35);  // at the top, not centred
        EXPECT_EQ(top.GetPixel(0, 59), 0xFF204080u);
    }
}

TEST_F(TextRendererTest, ItalicBitmapsGetRoomForTheSlant) {
    DrawTextArgs args = Args("Arafat", 20, 0, 0);
    const DrawTextResult upright = TextRenderer::DrawText(args);
    ASSERT_TRUE(upright.bitmap.has_value());
    EXPECT_EQ(upright.bitmap->Width(), static_cast<int>(std::ceil(upright.width + 4)));  // both gutters
    EXPECT_EQ(upright.bitmap->Height(), static_cast<int>(std::ceil(upright.height + 2)));
    // No letter is cut at the right edge.
    for (const char* text : {"Arafat", "Mina W", "Hello d"}) {
        const DrawTextResult drawn = TextRenderer::DrawText(Args(text, 30, 0, 0));
        ASSERT_TRUE(drawn.bitmap.has_value());
        // The last column must stay empty, since ink there could mean a glyph was cut off.
        EXPECT_LT(InkOf(*drawn.bitmap).maxX, drawn.bitmap->Width() - 1) << text;
    }

    args.italic = true;  // the layout path
    const DrawTextResult italic = TextRenderer::DrawText(args);
    ASSERT_TRUE(italic.bitmap.has_value());
    EXPECT_TRUE(TextRenderer::state.elementFormat.italic);
    double h = italic.height;
    // Heights above 1.5 times the font size, here 30, are halved before the room for the slant is
    // worked out. A height of 24 adds 24 to the width and gives a bitmap 36 high; a height of 48
    // is halved and gives the same room.
    if (h > 1.5 * 20) h /= 2;
    EXPECT_EQ(italic.bitmap->Width(), static_cast<int>(std::ceil(italic.width + h)));
    EXPECT_EQ(italic.bitmap->Height(), static_cast<int>(std::ceil(1.5 * h)));
    // Moved right by half the line height: no ink in that margin, all ink inside the bitmap.
    const Ink ink = InkOf(*italic.bitmap);
    // Two pixels are allowed for glyphs that reach slightly left of their origin.
    EXPECT_GE(ink.minX, static_cast<int>(h / 2) - 2);
    EXPECT_LT(ink.maxX, italic.bitmap->Width());
}

TEST_F(TextRendererTest, ZeroBoxesAndEmptyTextsEnd) {
    for (const bool layoutPath : {false, true}) {
        for (const auto& [text, width, height] : std::vector<std::tuple<std::string, int, int>>{
                 {"text", 0, 0}, {"text", -5, 20}, {"text", 100, 0}, {"", 100, 40}, {"", 0, 0}}) {
            for (const bool multiline : {false, true}) {
                DrawTextArgs args = Args(text, 20, width, height);
                args.rightToLeft = layoutPath;
                args.multiline = multiline;
                // Both ratios are active, so the fitting code also meets boxes without width or
                // height, where no font size could ever fit. The main check is that each call
                // returns.
                args.maxHeightRatio = 0.5;
                args.maxWidthRatio = 0.5;
                args.altText = "alt";
                const DrawTextResult result = TextRenderer::DrawText(args);
                // Wrapping needs a positive width, so the multiline layout path gives neither
                // bitmap nor width here. For the other combinations only a width that is not
                // negative is required.
                if (multiline && layoutPath && width <= 0) {
                    EXPECT_FALSE(result.bitmap.has_value());
                    EXPECT_EQ(result.width, 0);
                }
                EXPECT_GE(result.width, 0);
            }
        }
    }
}

TEST_F(TextRendererTest, LongTextsEndAndShrinkingStopsAtOnePixel) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "word ";
    DrawTextArgs args = Args(text, 40, 50, 10);
    // A tenth of a 10 pixel box leaves one pixel for 300 words, so no size can fit and only the
    // lower limit ends the shrinking.
    args.maxHeightRatio = 0.1;
    args.multiline = true;
    TextRenderer::DrawText(args);
    // The comparison is exact: the last step has to land on the minimum, not pass below it.
    EXPECT_EQ(TextRenderer::state.textFormat.size, TextRenderer::MIN_FIT_SIZE);
    args.rightToLeft = true;
    TextRenderer::DrawText(args);
    EXPECT_EQ(TextRenderer::state.elementFormat.size, TextRenderer::MIN_FIT_SIZE);
}

TEST_F(TextRendererTest, TurkishDottedAndDotlessIAreDrawn) {
    Localizer::state.language = Localizer::LANGUAGE_TURKISH;
    // The bitmaps are sized from the text and share one font size, so their ink rows can be
    // compared. Without a bitmap the count stays 0, which the assertions below catch for the two
    // Turkish letters.
    const auto inkOf = [&](const std::string& text) {
        const DrawTextResult result = TextRenderer::DrawText(Args(text, 40, 0, 0));
        return result.bitmap ? InkOf(*result.bitmap) : Ink{};
    };
    const Ink dotted = inkOf("İ"), plainI = inkOf("I"), dotless = inkOf("ı"), plaini = inkOf("i");
    ASSERT_GT(dotted.count, 0);
    ASSERT_GT(dotless.count, 0);
    // Rows count downward, so a smaller minY means ink higher up.
    EXPECT_LT(dotted.minY, plainI.minY);   // the dot above the capital
    EXPECT_GT(dotless.minY, plaini.minY);  // no dot above the small letter
}

TEST_F(TextRendererTest, ArabicIndicDigitsPassThrough) {
    Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    // Arabic takes the layout path and the Latin zero below takes the plain one, so only rough
    // proportions are compared, not exact pixels.
    const DrawTextResult arabicZero = TextRenderer::DrawText(Args("\u0660", 40, 0, 0));
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    const DrawTextResult latinZero = TextRenderer::DrawText(Args("0", 40, 0, 0));
    ASSERT_TRUE(arabicZero.bitmap && latinZero.bitmap);
    const Ink arabic = InkOf(*arabicZero.bitmap), latin = InkOf(*latinZero.bitmap);
    ASSERT_GT(arabic.count, 0);
    // The Arabic-Indic zero is a small dot, not a zero and not a missing-glyph box.
    EXPECT_LT(arabic.count * 3, latin.count);
    EXPECT_LT(arabic.maxY - arabic.minY, (latin.maxY - latin.minY) / 2);
}

TEST_F(TextRendererTest, GlowFilterIsMadeOnceAndShadowWins) {
    DrawTextArgs args = Args("glow", 12, 100, 30);
    args.glow = true;
    args.shadow = true;
    // Both effects are requested. The glow filter is created only when it is used, so its absence
    // afterwards shows which effect was taken.
    TextRenderer::DrawText(args);
    EXPECT_FALSE(TextRenderer::state.glowFilter.has_value());  // the shadow was used
    EXPECT_DOUBLE_EQ(TextRenderer::state.shadowFilter.angle, 25);
    args.shadow = false;
    const DrawTextResult first = TextRenderer::DrawText(args);
    ASSERT_TRUE(TextRenderer::state.glowFilter.has_value());
    EXPECT_DOUBLE_EQ(TextRenderer::state.glowFilter->blurX, 2);
    EXPECT_DOUBLE_EQ(TextRenderer::state.glowFilter->strength, 100);
    // Five times the font size must leave the blur at 2, because the filter kept from the first
    // glow draw is used again.
    args.size = 60;
    TextRenderer::DrawText(args);
    EXPECT_DOUBLE_EQ(TextRenderer::state.glowFilter->blurX, 2);

    // Drawn over a target, the dark halo lies around the white glyphs and the rest of the target stays.
    Bitmap target(100, 30);
    target.Fill(0xFF808080);
    // Back to the small size, so that the text and its halo fit the 30 pixel high target and leave
    // the far corner untouched.
    args.size = 12;
    args.target = &target;
    TextRenderer::DrawText(args);
    bool dark = false;
    for (int y = 0; y < 30 && !dark; ++y) {
        // The low byte is 0x80 in the fill and 0xFF in the white text, so a value below 0x40 can
        // come only from the halo.
        for (int x = 0; x < 100 && !dark; ++x) dark = (target.GetPixel(x, y) & 0xFF) < 0x40;
    }
    EXPECT_TRUE(dark);
    EXPECT_EQ(target.GetPixel(99, 29), 0xFF808080u);
    EXPECT_TRUE(first.bitmap.has_value());
}

}  // namespace
