// The drawing of the settings page's views: buttons, labels, the about block and the notice block. Each is
// drawn once into a bitmap and shown as a scene view.
#include "menu/SettingsScreen.h"

#include <algorithm>
#include <cmath>

#include "menu/SettingsTexts.h"
#include "platform/graphics2d.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/IconPainter.h"
#include "ui/Localizer.h"
#include "ui/TextRenderer.h"

namespace {

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t DARK = 0x404040;

int Side(double length) {
    return std::max(1, static_cast<int>(std::ceil(length)));
}

SettingsScreen::View Show(platform::Bitmap& bitmap) {
    return GpuRenderer::AddSceneView(&bitmap);
}

}  // namespace

// Paints in layers on one bitmap: rounded background and outline, the disc and its icon if one is
// named, then the text. A textSize of 0 or less means half the height.
SettingsScreen::View SettingsScreen::MakeButton(const std::string& text, double width, double height,
                                                uint32_t textColour, std::string_view icon, bool rightToLeft,
                                                double textSize, bool dark) {
    const bool withIcon = !icon.empty();
    // The icon gets 15 percent extra width. A button of 200 by 40 becomes 230 wide, with a disc of
    // diameter 35 centred at 210, 20, which leaves 2.5 pixels to the edges.
    const double bitmapW = withIcon ? width * 1.15 : width;
    platform::Bitmap bitmap(Side(bitmapW), Side(height));
    {
        // The canvas lives only in this block, so it is gone before DrawShape and DrawText work on
        // the same bitmap.
        platform::Canvas canvas(bitmap);
        canvas.SetSmoothing(true);
        // The inset of half a pixel keeps the outline inside the bitmap.
        canvas.RoundRect(0.5, 0.5, bitmapW - 1, height - 1, height);
        canvas.Fill(dark ? DARK : WHITE, 1, true);
        canvas.StrokeHairline(BLACK);
        if (withIcon) {
            const double d = height - height / 8;
            canvas.NewPath();
            canvas.Circle(bitmapW - height + height / 16 + d / 2, height / 16 + d / 2, d / 2);
            canvas.Fill(BLACK);
        }
    }
    if (withIcon) {
        const double at = bitmapW - height + height * 0.06;
        platform::DrawShape(bitmap, IconPainter::DrawIcon(icon, 0, height * 0.9, BLACK, at, height * 0.06,
                                                          height / 8, WHITE));
    }
    DrawTextArgs args;
    args.target = &bitmap;
    args.text = text;
    args.size = textSize > 0 ? textSize : height * 0.5;
    args.color = textColour;
    // Keeps the text clear of the disc: in the example of 230 by 40 it is centred within 198
    // pixels instead of the full width.
    args.width = Side(bitmapW - (withIcon ? height * 0.8 : 0));
    args.height = Side(height * 0.95);
    args.bold = true;
    args.align = "center";
    args.valign = "center";
    args.rightToLeft = rightToLeft;
    args.maxWidthRatio = 0.9;
    (void)TextRenderer::DrawText(args);
    return Show(bitmap);
}

// Runs the same text arguments twice, first only to measure and then to draw, so that the view is
// no wider than its text. With a width of 300, a text measuring 120.3 gets a bitmap of 121 and one
// measuring 400 gets 300.
SettingsScreen::View SettingsScreen::MakeLabel(const std::string& text, int width, int height) {
    DrawTextArgs args;
    args.text = text;
    args.size = height * 0.6;
    args.color = WHITE;
    args.width = std::max(width, 1);
    args.height = std::max(height, 1);
    args.bold = true;
    args.valign = "center";
    args.measureOnly = true;
    const DrawTextResult measured = TextRenderer::DrawText(args);
    platform::Bitmap bitmap(Side(std::min<double>(measured.width, width)), std::max(height, 1));
    args.measureOnly = false;
    args.target = &bitmap;
    // The second pass must use the width of the bitmap, not the wider one allowed for measuring.
    args.width = bitmap.Width();
    (void)TextRenderer::DrawText(args);
    return Show(bitmap);
}

// Draws the two lines into bitmaps of their own, since their widths are known only afterwards,
// then stacks them centred in a block as wide as the wider one.
SettingsScreen::View SettingsScreen::MakeAboutBlock(int width, int height) {
    const std::string title = std::string(SettingsTexts::PRODUCT_NAME) + " – " +
                              Localizer::Translate("Sürüm ;Version ;الإصدار ") + GetAppVersion();
    DrawTextArgs line;
    line.color = WHITE;
    line.width = Side(1.1 * width);
    line.height = Side(height / 2.0);
    line.bold = true;
    line.italic = true;
    line.valign = "center";
    DrawTextArgs first = line;
    first.text = title;
    first.size = 0.8 * width / 10;
    DrawTextResult top = TextRenderer::DrawText(first);
    const int language = Localizer::state.language;
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    DrawTextArgs second = line;
    second.text = std::string(SettingsTexts::COPYRIGHT);
    second.size = 0.6 * width / 10;
    DrawTextResult bottom = TextRenderer::DrawText(second);
    Localizer::state.language = language;
    // A line that yielded no bitmap counts as 1 wide and 0 high, which still leaves a valid block.
    const int w = std::max(top.bitmap ? top.bitmap->Width() : 1, bottom.bitmap ? bottom.bitmap->Width() : 1);
    const int h1 = top.bitmap ? top.bitmap->Height() : 0;
    const int h2 = bottom.bitmap ? bottom.bitmap->Height() : 0;
    platform::Bitmap block(w, std::max(h1 + h2, 1));
    {
        platform::Canvas canvas(block);
        if (top.bitmap) canvas.DrawBitmap(*top.bitmap, (w - top.bitmap->Width()) / 2.0, 0);
        // Lines of 300 and 200 pixels put this one at x 50, directly below the first.
        if (bottom.bitmap) canvas.DrawBitmap(*bottom.bitmap, (w - bottom.bitmap->Width()) / 2.0, h1);
    }
    return Show(block);
}

// Unlike MakeLabel this keeps the full size asked for and sets the text in several lines within
// it.
SettingsScreen::View SettingsScreen::MakeNoticeBlock(int width, int height) {
    platform::Bitmap bitmap(std::max(width, 1), std::max(height, 1));
    DrawTextArgs args;
    args.target = &bitmap;
    args.text = Localizer::Translate(SettingsTexts::USAGE_NOTICE);
    args.size = height * 0.3;
    args.color = WHITE;
    args.width = bitmap.Width();
    args.height = bitmap.Height();
    args.multiline = true;
    args.align = "center";
    args.valign = "center";
    args.maxHeightRatio = 0.95;
    (void)TextRenderer::DrawText(args);
    return Show(bitmap);
}
