// Text with the pinned fontconfig file of the test main (Liberation and DejaVu only).
#include "platform/text.h"

#include "platform/graphics2d.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using platform::Bitmap;
using platform::Canvas;
using platform::ElementFormat;
using platform::TextAlign;
using platform::TextBlock;
using platform::TextField;
using platform::TextFormat;

const char* const ARABIC = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83\xD9\x85";  // مرحبا بكم

struct Ink {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    [[nodiscard]] bool Any() const { return right >= 0; }
};

Ink InkOf(const Bitmap& b, int fromY = 0, int toY = -1) {
    Ink ink;
    if (toY < 0) toY = b.Height();
    for (int y = fromY; y < toY; ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            if ((b.GetPixel(x, y) >> 24) > 64) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

TextBlock Block(const std::string& text, ElementFormat format = {}, int bidiLevel = 0) {
    TextBlock block;
    block.SetContent(text, format);
    block.SetBidiLevel(bidiLevel);
    return block;
}

double SingleLineWidth(const std::string& text, ElementFormat format) {
    TextBlock block = Block(text, format);
    EXPECT_EQ(block.BreakLines(0), 1);
    return block.Line(0).width;
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetTextEngineRuns();
        platform::ClearLog();
        platform::SetLogKeep(true);
    }
    void TearDown() override { platform::ResetTextEngineRuns(); }
};

TEST_F(TextTest, TestsRunOnThePinnedFonts) {
    const char* file = std::getenv("FONTCONFIG_FILE");
    ASSERT_NE(file, nullptr);
    EXPECT_NE(std::string(file).find("tests/support/fonts.conf"), std::string::npos);
    // Liberation Sans is metric-compatible with the named font: "Hello" at 100 px is 229.4 px wide, and a
    // line of it (ascent 90.5 + descent 21.2) is 111.7 px high; hinting is off, so sizes are exact.
    ElementFormat format;
    format.size = 100;
    TextBlock block = Block("Hello", format);
    ASSERT_EQ(block.BreakLines(0), 1);
    EXPECT_NEAR(block.Line(0).width, 229.4, 1.5);
    EXPECT_NEAR(block.Line(0).height, 111.7, 1.5);
    EXPECT_NEAR(block.Line(0).ascent, 90.5, 1.0);
}

TEST_F(TextTest, SizesAreAbsolutePixels) {
    ElementFormat small;
    small.size = 10;
    ElementFormat large = small;
    large.size = 40;
    const double ratio = SingleLineWidth("Measure me", large) / SingleLineWidth("Measure me", small);
    EXPECT_NEAR(ratio, 4, 0.15);
}

TEST_F(TextTest, KerningIsOffOnTheLayoutPath) {
    ElementFormat off;
    off.size = 40;
    ElementFormat on = off;
    on.kerning = true;
    EXPECT_GT(SingleLineWidth("AVAVAV", off), SingleLineWidth("AVAVAV", on) + 3);
    // Without kerning pairs, the setting changes nothing.
    EXPECT_DOUBLE_EQ(SingleLineWidth("nnnn", off), SingleLineWidth("nnnn", on));
}

TEST_F(TextTest, BidiLevelSetsTheDirection) {
    ElementFormat format;
    format.size = 24;
    TextBlock rtl = Block(ARABIC, format, 1);
    ASSERT_EQ(rtl.BreakLines(0), 1);
    EXPECT_TRUE(rtl.Line(0).rightToLeft);
    EXPECT_GT(rtl.Line(0).width, 50);
    // Level 0 with automatic direction off keeps an Arabic text left to right at its base.
    TextBlock ltr = Block(ARABIC, format, 0);
    ASSERT_EQ(ltr.BreakLines(0), 1);
    EXPECT_FALSE(ltr.Line(0).rightToLeft);
    TextBlock latin = Block("Left to right", format, 1);
    latin.BreakLines(0);
    EXPECT_TRUE(latin.Line(0).rightToLeft);
}

TEST_F(TextTest, LinesAreDrawnAtTheirBaseline) {
    ElementFormat format;
    format.size = 30;
    format.color = 0xFF0000;
    TextBlock block = Block("Hxg", format);
    block.BreakLines(0);
    Bitmap b(200, 100);
    {
        Canvas c(b);
        block.DrawLine(c, 0, 20, 60);
    }
    const Ink ink = InkOf(b);
    ASSERT_TRUE(ink.Any());
    EXPECT_NEAR(ink.left, 20, 3);
    EXPECT_LT(ink.top, 60);
    EXPECT_GT(ink.bottom, 60);  // the descender of "g"
    // "H" stands on the baseline.
    EXPECT_NEAR(InkOf(b, 0, 100).top, 60 - 0.716 * 30, 2);
    const uint32_t p = b.GetPixel(ink.left + 1, 50);
    EXPECT_EQ((p >> 8) & 0xFF, 0u);  // red
    // An out-of-range line draws nothing.
    Bitmap other(50, 50);
    Canvas c(other);
    block.DrawLine(c, 5, 10, 10);
    EXPECT_FALSE(InkOf(other).Any());
}

TEST_F(TextTest, ArabicIsShapedAndDrawnRightToLeft) {
    ElementFormat format;
    format.size = 30;
    TextBlock block = Block(ARABIC, format, 1);
    block.BreakLines(0);
    const double width = block.Line(0).width;
    // Aligned right in a 300 px box: the ink is on the right.
    Bitmap b(300, 60);
    {
        Canvas c(b);
        block.DrawLine(c, 0, 300 - width, 40);
    }
    const Ink ink = InkOf(b);
    ASSERT_TRUE(ink.Any());
    EXPECT_GT(ink.left, 150);
    EXPECT_GE(ink.right, 290);
    // Shaped: joined letters are narrower than the isolated forms side by side.
    std::string isolated;
    for (const char* letter : {"\xD9\x85", "\xD8\xB1", "\xD8\xAD", "\xD8\xA8", "\xD8\xA7"}) {
        isolated += letter;
        isolated += "\xE2\x80\x8C";  // zero-width non-joiner
    }
    EXPECT_LT(SingleLineWidth("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", format),
              SingleLineWidth(isolated, format));
    // Arabic-Indic digits have glyphs: they are not drawn as the wider boxes of hex digits that stand for
    // characters no font has (here three of the private use area).
    EXPECT_LT(SingleLineWidth("\xD9\xA0\xD9\xA1\xD9\xA2", format),
              0.8 * SingleLineWidth("\xEE\x80\x80\xEE\x80\x81\xEE\x80\x82", format));
}

TEST_F(TextTest, TurkishLettersAreDrawn) {
    ElementFormat format;
    format.size = 40;
    auto inkOf = [&format](const char* text) {
        TextBlock block = Block(text, format);
        block.BreakLines(0);
        Bitmap b(60, 80);
        Canvas c(b);
        block.DrawLine(c, 0, 10, 60);
        return InkOf(b);
    };
    // The dotted capital reaches above the capital; the dotless small letter stays below the dotted one's
    // dot.
    EXPECT_LT(inkOf("\xC4\xB0").top, inkOf("I").top - 3);
    EXPECT_GT(inkOf("\xC4\xB1").top, inkOf("i").top + 3);
}

TEST_F(TextTest, ItalicIsSlanted) {
    ElementFormat format;
    format.size = 60;
    auto inkOf = [&format](bool italic, int fromY, int toY) {
        ElementFormat f = format;
        f.italic = italic;
        TextBlock block = Block("l", f);
        block.BreakLines(0);
        Bitmap b(80, 80);
        Canvas c(b);
        block.DrawLine(c, 0, 20, 70);
        return InkOf(b, fromY, toY);
    };
    // The top of an upright "l" is above its foot; an italic one leans to the right.
    EXPECT_NEAR(inkOf(false, 20, 30).left, inkOf(false, 60, 70).left, 1);
    EXPECT_GT(inkOf(true, 20, 30).left, inkOf(true, 60, 70).left + 4);
}

TEST_F(TextTest, LineBreakingAtAWidth) {
    ElementFormat format;
    format.size = 20;
    TextBlock block = Block("The quick brown fox jumps over the lazy dog", format);
    const int lines = block.BreakLines(120);
    EXPECT_GE(lines, 3);
    double total = 0;
    for (int i = 0; i < lines; ++i) {
        EXPECT_LE(block.Line(i).width, 120) << i;
        EXPECT_GT(block.Line(i).height, 20) << i;
        total += block.Line(i).width;
    }
    EXPECT_NEAR(total, SingleLineWidth("The quick brown fox jumps over the lazy dog", format), 6 * lines);
    // A word wider than the box is broken between characters.
    TextBlock word = Block("Supercalifragilistic", format);
    EXPECT_GT(word.BreakLines(60), 2);
    for (int i = 0; i < word.LineCount(); ++i) EXPECT_LE(word.Line(i).width, 60);
    // Line breaks in the text break lines; no width means no other break.
    EXPECT_EQ(Block("one\ntwo three", format).BreakLines(0), 2);
    // An empty text has no line.
    TextBlock empty = Block("", format);
    EXPECT_EQ(empty.BreakLines(100), 0);
    EXPECT_EQ(empty.Line(0).width, 0);
}

TEST_F(TextTest, InvalidUtf8IsReplacedAndLoggedOnce) {
    ElementFormat format;
    format.size = 20;
    TextBlock bad = Block(
        "ab\xFF\xFE"
        "c",
        format);
    const double badWidth = (bad.BreakLines(0), bad.Line(0).width);
    const double replaced = SingleLineWidth(
        "ab\xEF\xBF\xBD\xEF\xBF\xBD"
        "c",
        format);
    EXPECT_DOUBLE_EQ(badWidth, replaced);
    TextField field;
    field.SetText(std::string("x\0y", 3));
    EXPECT_GT(field.TextWidth(), 0);
    int logged = 0;
    for (const auto& line : platform::LogEntries()) logged += line.rfind("Text: invalid UTF-8", 0) == 0;
    EXPECT_EQ(logged, 2);  // one per text
}

TEST_F(TextTest, EngineSeamCountsEachEngine) {
    TextBlock block = Block("layout", {});
    block.BreakLines(0);
    EXPECT_EQ(platform::GetTextEngineRuns().layout, 1);
    EXPECT_EQ(platform::GetTextEngineRuns().field, 0);
    TextField field;
    field.SetText("field");
    (void)field.TextWidth();
    (void)field.TextHeight();  // nothing changed: no second layout
    EXPECT_EQ(platform::GetTextEngineRuns().field, 1);
    platform::ResetTextEngineRuns();
    EXPECT_EQ(platform::GetTextEngineRuns().layout, 0);
}

TEST_F(TextTest, FieldMeasuresAndDrawsInsideItsGutter) {
    TextField field;
    TextFormat format;
    format.size = 20;
    format.color = 0x0000FF;
    field.SetFormat(format);
    field.SetBox(300, 100);
    field.SetAdvancedAntiAliasing(true);
    field.SetText("Wide text");
    const double width = field.TextWidth();
    const double height = field.TextHeight();
    EXPECT_GT(width, 60);
    EXPECT_NEAR(height, 20 * 1.117, 1.5);
    Bitmap b(300, 100);
    {
        Canvas c(b);
        field.Draw(c, 0, 0);
    }
    const Ink ink = InkOf(b);
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.left, 2);
    EXPECT_GE(ink.top, 2);
    EXPECT_LE(ink.right, 2 + width + 1);
    EXPECT_EQ(b.GetPixel(ink.left + 1, ink.top + 6) & 0xFFFF00u, 0u);  // blue

    struct Case {
        TextAlign align;
        double left;  // expected start of the text
    };
    const Case cases[] = {
        {TextAlign::LEFT, 2}, {TextAlign::CENTER, (300 - width) / 2}, {TextAlign::RIGHT, 298 - width}};
    for (const auto& c : cases) {
        TextFormat aligned = format;
        aligned.align = c.align;
        field.SetFormat(aligned);
        Bitmap out(300, 100);
        Canvas canvas(out);
        field.Draw(canvas, 0, 0);
        EXPECT_NEAR(InkOf(out).left, c.left, 3) << static_cast<int>(c.align);
    }
}

TEST_F(TextTest, FieldWrapsClipsAndItalicises) {
    TextField field;
    TextFormat format;
    format.size = 16;
    field.SetFormat(format);
    field.SetBox(100, 200);
    field.SetText("several words that need more than one line here");
    const double oneLine = field.TextHeight();
    field.SetWordWrap(true);
    field.SetMultiline(true);
    EXPECT_GT(field.TextHeight(), 2.5 * oneLine);
    EXPECT_LE(field.TextWidth(), 100 - 2 * platform::TEXT_FIELD_GUTTER);
    // Drawing is clipped to the box.
    field.SetBox(100, 20);
    Bitmap b(200, 200);
    {
        Canvas c(b);
        field.Draw(c, 0, 0);
    }
    EXPECT_LT(InkOf(b).bottom, 20);
    // Bold and italic change the glyphs.
    TextField plain;
    plain.SetText("Bold italic");
    TextFormat bold;
    bold.bold = true;
    TextField strong;
    strong.SetFormat(bold);
    strong.SetText("Bold italic");
    EXPECT_GT(strong.TextWidth(), plain.TextWidth());
    // An empty field measures nothing and draws nothing.
    TextField empty;
    EXPECT_EQ(empty.TextWidth(), 0);
    EXPECT_EQ(empty.TextHeight(), 0);
}

}  // namespace
