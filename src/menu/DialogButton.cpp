/*
 * Draws a button into a bitmap in layers, first the rounded shape, then the caption, then the
 * icon, and hands the result to the renderer as a view. Sizes and offsets derive from the height,
 * so the button scales as a whole.
 */
#include "menu/DialogButton.h"

#include <algorithm>

#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/IconPainter.h"
#include "ui/Localizer.h"
#include "ui/TextRenderer.h"

std::shared_ptr<GpuSprite> MakeDialogButton(const DialogButtonLook& look) {
    // A zero or negative size becomes 1, so the bitmap always has a pixel.
    const int w = std::max(1, look.width);
    const int h = std::max(1, look.height);
    const bool arabic = Localizer::state.language == Localizer::LANGUAGE_ARABIC;
    // The Arabic Cancel label is the longest of the set.
    const double textSize = static_cast<int>(h / 2) * (look.icon == "CANCEL" && arabic ? 0.8 : 1.0);
    // The shape is inset by half the outline. At height 80 the text size is 40 and the outline 5,
    // so the shape starts at 2.5 and is 5 smaller each way.
    const int outline = look.focused ? static_cast<int>(textSize / 8) : 0;
    platform::Bitmap button(w, h);
    platform::ShapeGroup group;
    group.paths.push_back(
        platform::ShapePath::RoundRect(outline / 2.0, outline / 2.0, w - outline, h - outline, 0.7 * h));
    group.fill = platform::ShapeFill{look.colour, look.pressed ? 1.0 : 0.6};
    if (outline > 0) group.outline = platform::ShapeOutline::Line(outline, look.outlineColour);
    platform::DrawShape(button, platform::VectorShape{{std::move(group)}});

    const bool withIcon = !look.icon.empty();
    DrawTextArgs caption;
    caption.target = &button;
    caption.text = Localizer::Translate(look.label);
    caption.size = textSize;
    caption.color = 0xFFFFFF;
    caption.width = w;
    caption.height = h;
    caption.align = !withIcon ? "center" : arabic ? "right" : "left";
    caption.offsetX = !withIcon ? 0 : arabic ? -h / 3.0 : h / 3.0;
    caption.offsetY = (h - textSize) / 2 - 4;
    TextRenderer::DrawText(caption);
    if (withIcon) {
        // At 300 by 80 this gives 212, or 8 in Arabic: a margin of 0.1 h for an icon h wide.
        const double iconX = arabic ? 0.1 * h : w - 1.1 * h;
        platform::DrawShape(button, IconPainter::DrawIcon(look.icon, 0, h, 0x000000, iconX, 0));
    }
    return GpuRenderer::AddUiView(&button);
}

void RemoveDialogView(std::shared_ptr<GpuSprite>& view) {
    if (!view) return;
    GpuRenderer::RemoveView(view, true);
    view.reset();
}
