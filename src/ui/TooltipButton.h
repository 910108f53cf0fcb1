#pragma once
// A button of the 2D display layer that shows a short label beside it while the pointer rests on it: the
// flat-screen site-sound button and the close button of the web embedding. Only the placement fields are here
// until the 2D display layer and the button's label drawing exist.

#include <optional>
#include <string>

#include "platform/graphics2d.h"

class TooltipButton {
public:
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double alpha = 1;
    bool visible = true;

    std::optional<platform::Bitmap> tooltipBitmap;
    std::string tooltipText;
    std::optional<std::string> tooltipAltText;
    bool showFirstText = true;
    int itemWidth = 0;
    int itemHeight = 0;
    bool hovered = false;

    // Shows or removes the label beside the button.
    void ShowTooltip(bool) {}
};
