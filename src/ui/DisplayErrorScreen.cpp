/*
 * Lays out the display error message and paints it onto a plain 2D bitmap. MakeField builds the
 * field for both TextOffsetY and DrawFrame, so the offset reported is the one used for drawing.
 */
#include "ui/DisplayErrorScreen.h"

#include "platform/text.h"

#include <cmath>

namespace {

platform::TextField MakeField(int stageWidth, int stageHeight, std::string_view message) {
    platform::TextField field;
    platform::TextFormat format;
    format.font = "Arial";
    format.size = DisplayErrorScreen::FontSize(stageWidth);
    format.color = DisplayErrorScreen::TEXT_COLOR;
    format.align = platform::TextAlign::CENTER;
    field.SetFormat(format);
    field.SetBox(stageWidth, stageHeight);
    field.SetMultiline(true);
    field.SetText(message);
    return field;
}

}  // namespace

std::string DisplayErrorScreen::Message(std::string_view contextErrorText) {
    return "Cannot open display!\n" + std::string(contextErrorText) +
           "\nTry turning off 4x MSAA from the \"Developer options\".";
}

int DisplayErrorScreen::TextOffsetY(int stageWidth, int stageHeight, std::string_view message) {
    const platform::TextField field = MakeField(stageWidth, stageHeight, message);
    // On a stage 720 high, a text 120 high moves down by 300. A text taller than the stage gives a
    // negative offset, so it starts above the frame.
    return static_cast<int>(std::lround((stageHeight - field.TextHeight()) / 2));
}

platform::Bitmap DisplayErrorScreen::DrawFrame(int stageWidth, int stageHeight, std::string_view message) {
    platform::Bitmap frame(stageWidth, stageHeight);
    // A bitmap that came out empty is returned as it is, with nothing drawn.
    if (frame.Empty()) return frame;
    frame.Fill(BACKGROUND);
    const platform::TextField field = MakeField(stageWidth, stageHeight, message);
    const int offsetY = static_cast<int>(std::lround((stageHeight - field.TextHeight()) / 2));
    platform::Canvas canvas(frame);
    field.Draw(canvas, 0, offsetY);
    return frame;
}
