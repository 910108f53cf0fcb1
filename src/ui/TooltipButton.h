#pragma once
// A button of the stage's 2D list (not a GPU view) that shows a short text label beside it while the pointer
// rests on it: the flat-screen site-sound button and the close button of the web embedding. Its node,
// `sprite`, carries its position, alpha, visibility, hand cursor and children; the owner adds the button's
// own picture as a child, places the node and adds it to the list, and runs the hover test that calls
// ShowTooltip. Its size is the bounds of its visible children, the label included while it shows. The node
// leaves its parent when the button goes.

#include <memory>
#include <optional>
#include <string>

#include "platform/display_list.h"
#include "platform/graphics2d.h"

class TooltipButton {
public:
    static constexpr double LABEL_FONT_SIZE = 16;
    // The label is the text's size and this much more on each axis.
    static constexpr double LABEL_PADDING = 10;
    // How far the label overlaps the button at its side, and how far it may reach below the display.
    static constexpr double LABEL_OVERLAP = 20;
    static constexpr double LABEL_BOTTOM_SLACK = 10;

    // A node with the hand cursor, at (0, 0), without children.
    TooltipButton();
    ~TooltipButton();
    TooltipButton(const TooltipButton&) = delete;
    TooltipButton& operator=(const TooltipButton&) = delete;

    std::shared_ptr<platform::DisplayObject> sprite;
    std::shared_ptr<const platform::Bitmap> tooltipBitmap;  // the label's picture; none before SetTooltip
    std::string tooltipText;                                // already translated
    std::optional<std::string> tooltipAltText;              // the second text of a two-state button
    bool showFirstText = true;
    int itemWidth = 0;  // the button's size without its label, taken at the first SetTooltip
    int itemHeight = 0;
    bool hovered = false;  // kept by the owner's hover test

    // The width and height of the node's bounds in its parent's pixels (0 when it holds nothing).
    [[nodiscard]] double Width() const;
    [[nodiscard]] double Height() const;

    // Stores the texts and builds the label; the first call takes itemWidth and itemHeight.
    void SetTooltip(std::string text, std::optional<std::string> altText = std::nullopt);
    // Chooses the text; the label is built again when there is a second text and a label.
    void SetTooltipState(bool first);
    // Adds the label beside the button (left of it, or right where the left would leave the display; below
    // it, or above where below would leave it), or removes it.
    void ShowTooltip(bool show);
    [[nodiscard]] bool TooltipShown() const;
    // The label: a plain text field in "Arial" 16, white and centred, with a dark shadow around it.
    void BuildTooltip();

private:
    std::shared_ptr<platform::DisplayObject> label;
};
