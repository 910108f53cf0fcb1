#pragma once
// The rounded button of the menu's full-screen editors (screen size, save viewer): a fill at alpha 1 when
// pressed and 0.6 otherwise, an outline when focused, the translated label in white and an optional icon at
// the far end, both mirrored in Arabic. Also how those editors take a view of theirs off the screen.

#include <cstdint>
#include <memory>
#include <string_view>

class GpuSprite;

struct DialogButtonLook {
    std::string_view label;  // localized
    std::string_view icon;   // an IconPainter name, empty for none (the label is then centred)
    uint32_t colour = 0x808080;
    int width = 0;
    int height = 0;
    bool focused = false;
    bool pressed = false;
    uint32_t outlineColour = 0x000000;
};

// A new UI view of the renderer holding the button.
std::shared_ptr<GpuSprite> MakeDialogButton(const DialogButtonLook& look);

// Removes the view with its texture (when it owns one) and forgets it; nothing for none.
void RemoveDialogView(std::shared_ptr<GpuSprite>& view);
