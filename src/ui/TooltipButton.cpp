/*
 * Measures a button from its node's bounds, renders its label text into a bitmap and attaches that
 * picture to the node as a child. Setting the texts builds the picture; showing and hiding only
 * attach or detach the ready label node, so nothing appears until a text has been set.
 */
#include "ui/TooltipButton.h"

#include <cmath>
#include <utility>

#include "platform/stage.h"
#include "platform/text.h"
#include "ui/NumberText.h"

namespace {

constexpr uint32_t LABEL_COLOUR = 0xFFFFFF;

// The label's shadow: all around the text (distance 0), strong and smooth; the rest are the layer's defaults.
platform::DropShadow LabelShadow() {
    platform::DropShadow shadow;
    shadow.distance = 0;
    shadow.angle = 50;
    shadow.strength = 5;
    shadow.quality = 3;
    return shadow;
}

}  // namespace

TooltipButton::TooltipButton()
    : sprite(std::make_shared<platform::DisplayObject>()),
      label(std::make_shared<platform::DisplayObject>()) {
    sprite->handCursor = true;
}

// The node leaves the list with its button, so that no stale button stays on the screen.
TooltipButton::~TooltipButton() {
    if (platform::DisplayObject* parent = sprite->Parent()) parent->RemoveChild(sprite.get());
}

double TooltipButton::Width() const {
    const auto bounds = sprite->Bounds();
    // The absolute value keeps the width positive for a node mirrored by a negative scale.
    return bounds ? bounds->width * std::fabs(sprite->scaleX) : 0;
}

double TooltipButton::Height() const {
    const auto bounds = sprite->Bounds();
    return bounds ? bounds->height * std::fabs(sprite->scaleY) : 0;
}

void TooltipButton::SetTooltip(std::string text, std::optional<std::string> altText) {
    // A missing picture marks the first call. The label cannot be attached yet, so the bounds hold
    // the button alone.
    if (!tooltipBitmap) {
        itemWidth = NumberText::ToInt(Width());
        itemHeight = NumberText::ToInt(Height());
    }
    tooltipText = std::move(text);
    tooltipAltText = std::move(altText);
    BuildTooltip();
}

void TooltipButton::SetTooltipState(bool first) {
    showFirstText = first;
    if (tooltipAltText && tooltipBitmap) BuildTooltip();
}

bool TooltipButton::TooltipShown() const {
    return label->Parent() == sprite.get();
}

void TooltipButton::ShowTooltip(bool show) {
    if (show && !TooltipShown() && tooltipBitmap) {
        const double labelWidth = tooltipBitmap->Width();
        const double labelHeight = tooltipBitmap->Height();
        // A label 120 wide starts at -100 and ends 20 inside the button; with the node at x 60 its
        // left edge would be at -40, so it changes sides.
        double x = LABEL_OVERLAP - labelWidth;
        if (sprite->x + x < 0) x = labelWidth - LABEL_OVERLAP;
        double y = Height();
        // On a stage 600 high, a button at y 540 and 40 high keeps a 30 high label below it: 540 +
        // 40 + 30 - 10 is 600, not more.
        if (sprite->y + y + labelHeight - LABEL_BOTTOM_SLACK > platform::Stage::Height()) y = -labelHeight;
        label->x = x;
        label->y = y;
        sprite->AddChild(label);
    } else if (!show && TooltipShown()) {
        sprite->RemoveChild(label.get());
    }
}

void TooltipButton::BuildTooltip() {
    const std::string& text = showFirstText || !tooltipAltText ? tooltipText : *tooltipAltText;
    platform::TextField field;
    field.SetFormat(platform::TextFormat{"Arial", LABEL_FONT_SIZE, LABEL_COLOUR, false, false,
                                         platform::TextAlign::CENTER});
    field.SetAdvancedAntiAliasing(true);
    field.SetText(text);
    // An empty text measures nothing, whatever height the layer gives an empty line.
    const double textWidth = text.empty() ? 0 : field.TextWidth();
    const double textHeight = text.empty() ? 0 : field.TextHeight();
    // The fraction is dropped: a text 80.6 wide gives 90. An empty text still gives a 10 by 10
    // picture, so the bitmap has a size.
    const int width = NumberText::ToInt(textWidth + LABEL_PADDING);
    const int height = NumberText::ToInt(textHeight + LABEL_PADDING);
    // The box is set only after measuring, so the centred text sits within the padded width.
    field.SetBox(width, height);
    platform::Bitmap picture(width, height);
    if (!text.empty()) {
        platform::Canvas canvas(picture);
        field.Draw(canvas, 0, 0);
    }
    platform::ApplyDropShadow(picture, LabelShadow());
    tooltipBitmap = std::make_shared<const platform::Bitmap>(std::move(picture));
    label->bitmap = tooltipBitmap;
}
