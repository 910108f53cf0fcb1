/*
 * Draws the error frame on a landscape, a portrait and a square stage and judges it by its pixels
 * alone: InkOf reduces a frame to the bounding box of everything that is not background, and the
 * test holds that box against the stage's centre, its edges and the font size.
 */
#include "ui/DisplayErrorScreen.h"

#include "platform/image_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// The first inked pixel replaces all four start values. A blank frame keeps maxX at -1, which the
// test asserts against before it uses the box.
struct Ink {
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
};

Ink InkOf(const platform::Bitmap& frame) {
    Ink ink;
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            if (frame.GetPixel(x, y) == DisplayErrorScreen::BACKGROUND) continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

TEST(DisplayErrorScreenTest, MessageIsCentredInTheStageAtTheStatedSize) {
    const std::string message = DisplayErrorScreen::Message("EGL_BAD_CONFIG");
    EXPECT_EQ(
        message,
        "Cannot open display!\nEGL_BAD_CONFIG\nTry turning off 4x MSAA from the \"Developer options\".");
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{540, 540}}) {
        const platform::Bitmap frame = DisplayErrorScreen::DrawFrame(width, height, message);
        ASSERT_EQ(frame.Width(), width);
        ASSERT_EQ(frame.Height(), height);
        EXPECT_DOUBLE_EQ(DisplayErrorScreen::FontSize(width), width / 27.0);
        const Ink ink = InkOf(frame);
        ASSERT_GE(ink.maxX, 0) << width;
        // Three lines of white text, centred both ways within a couple of pixels.
        EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, width / 2.0, 3) << width;
        // The vertical tolerance grows with the font, as the box follows the glyphs and not the
        // line height: at width 540 the font is 20, so the centre may be off by 7 pixels and the
        // height must lie between 40 and 80.
        EXPECT_NEAR((ink.minY + ink.maxY) / 2.0, height / 2.0, width / 27.0 * 0.35) << width;
        EXPECT_GT(ink.maxY - ink.minY, 2 * width / 27.0) << width;
        EXPECT_LT(ink.maxY - ink.minY, 4 * width / 27.0) << width;
        EXPECT_GT(ink.minX, 0) << width << ": the longest line is cut";
        EXPECT_LT(ink.maxX, width - 1) << width << ": the longest line is cut";
        EXPECT_EQ(frame.GetPixel(0, 0), DisplayErrorScreen::BACKGROUND);
        // The white of the lettering is there, not just its anti-aliased edge.
        bool white = false;
        for (int y = ink.minY; y <= ink.maxY && !white; ++y) {
            for (int x = ink.minX; x <= ink.maxX && !white; ++x) white = frame.GetPixel(x, y) == 0xFFFFFFFF;
        }
        EXPECT_TRUE(white) << width;
    }
}

}  // namespace
