#pragma once
// The screen shown when the GPU display cannot be opened: the message as a plain text field the size of the
// stage, white, centred, Arial at stage width / 27, moved down by half the difference between the field's
// height and the text's height. It is drawn into a 2D frame, since there is no GPU to draw it; the stage
// presents that frame without the GPU (the window surface, or the frame dump of a headless run).

#include "platform/graphics2d.h"

#include <string>
#include <string_view>

class DisplayErrorScreen {
public:
    static constexpr uint32_t TEXT_COLOR = 0xFFFFFF;
    static constexpr uint32_t BACKGROUND = 0xFF000000;  // premultiplied, opaque

    // The text shown for the renderer's context error.
    [[nodiscard]] static std::string Message(std::string_view contextErrorText);
    // A frame of the stage's size with the message drawn as the field places it.
    [[nodiscard]] static platform::Bitmap DrawFrame(int stageWidth, int stageHeight,
                                                    std::string_view message);
    // The field's font size and the text's downward move for a stage and a message.
    [[nodiscard]] static double FontSize(int stageWidth) { return stageWidth / 27.0; }
    [[nodiscard]] static int TextOffsetY(int stageWidth, int stageHeight, std::string_view message);
};
