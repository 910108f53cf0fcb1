// Bitmap-font text views: a 16 x 16 atlas of the characters 32 to 127 drawn with the text field of the 2D
// layer, each with its laid-out width as its advance.
#include <cmath>

#include "platform/graphics2d.h"
#include "platform/text.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Localizer.h"

// Renders each character into a cell of its own, copies the cells into one atlas and makes a
// sprite that picks them by character code. A cell is the font size plus 6 pixels, so size 20
// gives cells of 26 and an atlas of 416 x 416. Codes outside 32 to 127 keep an advance of 0.
GpuSpritePtr GpuRenderer::CreateTextView(bool toUi, const std::string& font, double size, int width,
                                         int height, uint32_t colour, double glow) {
    const int cell = std::max(1, static_cast<int>(size + 6));
    platform::Bitmap atlas(16 * cell, 16 * cell);
    platform::TextFormat format;
    format.font = font;
    format.size = size;
    format.color = colour;
    format.align = platform::TextAlign::LEFT;
    platform::TextField field;
    field.SetFormat(format);
    field.SetBox(cell, cell);
    std::vector<int> advances(256, 0);
    const bool arabic = Localizer::state.language == Localizer::LANGUAGE_ARABIC;
    for (int code = 32; code <= 127; ++code) {
        const std::string one(1, static_cast<char>(code));
        // The cell stays that of the original code, so text written with Latin digits shows Arabic
        // ones.
        field.SetText(arabic ? Localizer::ToArabicDigits(one) : one);
        advances[static_cast<size_t>(code)] = static_cast<int>(field.TextWidth());
        platform::Bitmap glyph(cell, cell);
        {
            platform::Canvas canvas(glyph);
            field.Draw(canvas, 0, 0);
        }
        // The glow is applied to the single glyph before copying, so it cannot spill into
        // neighbouring cells.
        if (glow > 0) {
            platform::DropShadow shadow;
            shadow.distance = 0;
            shadow.color = 0x000000;
            shadow.alpha = 0.7;
            shadow.blurX = shadow.blurY = glow;
            shadow.strength = 5;
            shadow.quality = 3;
            platform::ApplyDropShadow(glyph, shadow);
        }
        platform::Canvas canvas(atlas);
        // Code 65 lands in column 1 of row 4.
        canvas.DrawBitmap(glyph, (code % 16) * cell, (code / 16) * cell);
    }
    GpuSpritePtr view = toUi ? AddUiView(&atlas) : AddSceneView(&atlas);
    view->SetGlyphGrid(cell, cell, advances);
    view->width = width;
    view->height = height;
    return view;
}
