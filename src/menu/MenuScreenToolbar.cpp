// The toolbar's buttons and the title bar that doubles as the back button, in the menu and over an open
// site.
#include <algorithm>
#include <array>
#include <string_view>

#include "app/UserTexts.h"
#include "menu/MenuScreen.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/IconPainter.h"
#include "ui/Localizer.h"
#include "ui/NumberText.h"
#include "ui/TextRenderer.h"
#include "viewer/ViewerConfig.h"

namespace {

constexpr uint32_t OUTLINE = 0x606060;
constexpr uint32_t OUTLINE_LIT = 0x909090;
constexpr uint32_t FILL_LIT = 0x606060;
constexpr uint32_t ICON = 0xFFFFFF;
constexpr uint32_t ICON_DISABLED = 0x606060;

// The values index the icon table in IconOf and the slot table in BuildToolbar, so a new kind
// needs an entry at the same position in both. ToolbarOffers treats a kind without its own case as
// VR.
enum Kind { MENU, PAUSE, CAMERA, TRASH, DOWNLOAD, VR };

int Whole(double value) {
    return NumberText::ToInt(value);
}

// Filled by position in BuildToolbar and BuildVrButton, so the order of the fields is part of the
// contract. BuildToolbar stops at the colour and leaves turned false.
struct IconArgs {
    std::string_view name;
    int style = 0;
    double size = 0;
    double x = 0;
    double y = 0;
    double lineWidth = 0;
    uint32_t colour = ICON;
    bool turned = false;  // by 180 degrees about the drawn shape's own centre
};

// The drawn bounds of a picture: the box of its pixels that are not fully transparent.
std::array<int, 4> DrawnBounds(const platform::Bitmap& picture) {
    // The start values are inverted so that the first visible pixel replaces them all. A fully
    // transparent 10 by 10 picture keeps {10, 10, -1, -1}, and right < left is how the caller
    // recognises an empty one. Otherwise right and bottom are inclusive.
    int left = picture.Width(), top = picture.Height(), right = -1, bottom = -1;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            if ((picture.GetPixel(x, y) >> 24) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return {left, top, right, bottom};
}

// The icon drawn on a transparent layer of the target's size, then merged into the target with the lighten
// blend, so that the button's outline and fill stay where the icon leaves them.
void MergeIcon(platform::Bitmap& target, const IconArgs& icon) {
    platform::Bitmap layer(target.Width(), target.Height());
    platform::DrawShape(layer, IconPainter::DrawIcon(icon.name, icon.style, icon.size, 0x000000, icon.x,
                                                     icon.y, icon.lineWidth, icon.colour));
    if (icon.turned) {
        const auto [left, top, right, bottom] = DrawnBounds(layer);
        // An icon that left no visible pixel has no centre to turn about, so the layer stays as it
        // is.
        if (right >= left) {
            platform::Bitmap turned(target.Width(), target.Height());
            {
                // The inner block ends the canvas before the bitmap it draws on is moved from.
                platform::Canvas canvas(turned);
                // The bounds are inclusive, hence the + 1: left 10 and right 19 cover ten pixels
                // whose middle is 15, not 14.5.
                const double cx = (left + right + 1) / 2.0;
                const double cy = (top + bottom + 1) / 2.0;
                canvas.Translate(cx, cy);
                canvas.Rotate(180);
                canvas.Translate(-cx, -cy);
                canvas.DrawBitmap(layer);
            }
            layer = std::move(turned);
        }
    }
    platform::PixelDraw how;
    how.blend = platform::BlendMode::LIGHTEN;
    platform::DrawPixels(target, layer, how);
}

std::string_view IconOf(int kind) {
    static constexpr std::string_view icons[] = {IconPainter::MENU,   IconPainter::PAUSE,
                                                 IconPainter::CAMERA, IconPainter::TRASH,
                                                 IconPainter::DLOAD,  IconPainter::VR_GOGGLE};
    return icons[kind];
}

// The navigation clears a title-bar text to the empty text, which counts as not set.
bool IsSet(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// Removes the first occurrence of part.
void Erase(std::string& text, const std::string& part) {
    if (part.empty()) return;
    if (const size_t at = text.find(part); at != std::string::npos) text.erase(at, part.size());
}

}  // namespace

// text is the one-line form. twoLines is set just when there is an item that differs from the
// title. An empty text is valid and leaves the bar with its arrow alone.
MenuScreen::TitleText MenuScreen::ToolbarTitle() const {
    TitleText result;
    const std::string t = Localizer::Translate(subTitle);
    if (IsSet(subTitleDetail)) {
        const std::string d = Localizer::Translate(subTitleDetail);
        std::string title = Localizer::ToUpperCase(d) + " • " + t;
        // The detail already leads the title in capitals, so its repetition is cut out: "Churches
        // of Rome" with the detail "Rome" goes from "ROME • Churches of Rome" to "ROME •
        // Churches". The capitals keep the leading part from matching.
        Erase(title, " (" + d + ")");
        Erase(title, " of " + d);
        if (IsSet(subTitleItem)) {
            const std::string s = Localizer::Translate(subTitleItem);
            if (s != t) {
                // Must be taken before the item is appended to title, or the second line would
                // repeat it.
                result.twoLines = title + "\n" + s;
                title += " • " + s;
            }
        }
        result.text = title;
    } else if (subTitle && subTitle->find("Viewer Settings") != std::string::npos) {
        // The branch is chosen by the stored title, not by its translation t, so it does not
        // depend on the UI language.
        const auto model = ViewerConfig::ViewerModelName(ViewerConfig::currentViewer);
        result.text = t + " — " + Localizer::Translate(model, false);
    } else if (subTitle && subTitle->find("Stereo") != std::string::npos) {
        result.text = Localizer::Translate(TITLE_VR_CHOICE);
    } else if (subTitle) {
        // The comparison is with the translated title, and a match gives the same empty text as no
        // title at all.
        result.text = t == "Palestine" ? std::string() : t;
    }
    return result;
}

// Decides whether a button has a place in the bar, not whether it is enabled; BuildToolbar dims
// trash and download on its own. A pauseState of -1 means no pause button. With vrOnly, every kind
// but VR is refused.
bool MenuScreen::ToolbarOffers(int kind, bool vrOnly, int pauseState) {
    const bool entries = items != nullptr && !items->empty();
    const bool cityOrCountry = IsInCityList() || IsInCountryList();
    switch (kind) {
        case MENU:
            return !vrOnly && showMenu && entries;
        case PAUSE:
            return !vrOnly && pauseState != -1;
        case CAMERA:
            return !vrOnly && showCamera && leafOpen;
        case TRASH:
            return !vrOnly && trashShown && entries && !cityOrCountry;
        case DOWNLOAD:
            // A status of 2 offers the download in the city and country lists too, a status of 1
            // just outside them. At 0 or below a detail must be set as well: status 0 with a
            // detail, outside those lists and with no leaf open, still offers it.
            return !vrOnly && batchDownload && entries && (serverStatus == 2 || !cityOrCountry) &&
                   !leafOpen && (serverStatus > 0 || IsSet(subTitleDetail));
        default:
            return showTwin && (entries || GpuRenderer::vrMode);
    }
}

// Replaces the toolbar's views with newly drawn ones. A level of 0 or more means the bar lies over
// an open site, a negative one the plain menu. With vrOnly the other views are kept, and the title
// bar is not rebuilt.
void MenuScreen::BuildToolbar(int overPanoramaLevel, int pauseState, int cameraState, bool vrOnly) {
    toolbarLevel = overPanoramaLevel;
    const bool overSite = overPanoramaLevel >= 0;
    const bool vr = GpuRenderer::vrMode;
    const bool arabic = Localizer::state.language == Localizer::LANGUAGE_ARABIC;
    // Read before the views are removed below. Over a site the new views take over the old back
    // button's opacity, so a rebuild in the middle of a fade does not jump; without an old button
    // it is 1.
    const double keptAlpha = backButton ? backButton->alpha : 1;
    const double alpha = overSite ? keptAlpha : 1;
    if (!vrOnly) {
        for (auto* view : {&titleBar, &backButton, &menuButton, &pauseButton, &cameraButton, &trashButton,
                           &downloadButton}) {
            RemoveViewOf(*view);
        }
    }
    RemoveViewOf(vrButton);

    // pad is the clear strip inside each bitmap beside its outline, and barLeft is reduced by the
    // same amount. With sideMargin 10 and cellPaddingX 20, pad is 5 and barLeft 25, so the outline
    // begins at 30, the full margin plus padding.
    int pad = Whole(cellPaddingX / 4.0);
    int barLeft = Whole(sideMargin + cellPaddingX - pad);
    const int top = Whole(baseMargin + cellPaddingX + barLineWidth / 2.0);
    const int size = std::max(1, Whole(barHeight - 2 * top));
    int right = windowWidth - barLeft;
    // In VR above level 0 the bar ends at vrMenuHeight instead of the window's width. The value is
    // stored in ViewerConfig, so this call also changes it for other readers.
    if (vr && shownLevel > 0) {
        ViewerConfig::vrMenuHeight = ViewerConfig::vrMenuSizeLarge * 3 / ViewerConfig::VR_MENU_COLUMNS;
        right = ViewerConfig::vrMenuHeight - barLeft;
    }

    // The order is the order on screen from the right edge inwards. In viewer settings outside VR,
    // without the trash-only list, the set stays empty and the title takes the whole bar.
    std::vector<int> kinds;
    const bool trashOnly = IsViewerListWithTrash();
    if (vr) {
        kinds = {VR};
    } else if (trashOnly) {
        kinds = {TRASH};
    } else if (!viewerSettingsMode) {
        kinds = {MENU, PAUSE, CAMERA, TRASH, DOWNLOAD, VR};
    }
    bool placed = false;
    for (const int kind : kinds) {
        // In the trash-only list the trash button is placed without asking ToolbarOffers, so it
        // appears even when trashShown is off.
        if (!(trashOnly && kind == TRASH) && !ToolbarOffers(kind, vrOnly, pauseState)) continue;
        // The round VR button floats on its own: it takes no width from right and does not count
        // as placed.
        if (kind == VR && vr) {
            BuildVrButton();
            continue;
        }
        const bool highlighted = (kind == MENU && menuHighlighted) || (kind == TRASH && trashHighlighted) ||
                                 (kind == DOWNLOAD && downloadHighlighted) ||
                                 (kind == VR && vrButtonHighlighted);
        // A disabled button still takes its place in the bar; it loses the lit fill and gets the
        // dim icon.
        const bool disabled = (kind == TRASH && !HasDownloaded()) || (kind == DOWNLOAD && !HasMissing());
        const int width = 2 * pad + size + barLineWidth;
        platform::Bitmap bitmap(std::max(1, width), std::max(1, Whole(barHeight)));
        if (!overSite) bitmap.Fill(0xFF000000);
        // In camera state 1 the box is left out and the icon stands alone.
        if (!(kind == CAMERA && cameraState == 1)) {
            platform::Canvas canvas(bitmap);
            canvas.RoundRect(pad + barLineWidth / 2.0, top, size, size, barButtonSize);
            canvas.Fill(highlighted && !disabled && !overSite ? FILL_LIT : 0x000000, 1, true);
            canvas.Stroke(barLineWidth, overSite ? overlayBorderColor : highlighted ? OUTLINE_LIT : OUTLINE);
        }
        const int style = kind == PAUSE ? pauseState : kind == CAMERA ? cameraState : 0;
        MergeIcon(bitmap, {IconOf(kind), style, static_cast<double>(size), pad + barLineWidth / 2.0,
                           static_cast<double>(top), static_cast<double>(barLineWidth),
                           disabled ? ICON_DISABLED : ICON});
        // Each button claims its whole bitmap width. With right 1000, pad 5, size 60 and a line of
        // 2 the width is 72, so this button starts at 928 and the next one at 856.
        right -= width;
        auto view = GpuRenderer::AddUiView(&bitmap);
        NameView(view, "buttonTextureBitmap");
        double x = windowX + right;
        // Mirrors the position for Arabic: in a window 1000 wide a button of 72 at 903 moves to
        // 25, the same distance from the other edge.
        if (arabic) x = windowWidth - x - width;
        view->x = x;
        view->y = windowY;
        view->alpha = alpha;
        if (overSite) {
            view->glowPass = true;
            (void)GpuRenderer::MoveView(view, 1);
        }
        placed = true;
        // Must follow the order of Kind, since the kind picks the slot.
        std::shared_ptr<GpuSprite>* slots[] = {&menuButton,  &pauseButton,    &cameraButton,
                                               &trashButton, &downloadButton, &vrButton};
        *slots[kind] = std::move(view);
    }

    // At level 0 and over a site in VR the old title bar and back button are already removed, so
    // the bar goes away. With vrOnly they were not touched and stay.
    if (shownLevel == 0 || (vr && overSite) || vrOnly) return;
    int width = std::max(right - barLeft, size + 2 * pad + barLineWidth);
    // Computed before the widening below, which must not stretch the outline.
    const int inner = width - barLineWidth - 2 * pad;
    // With no button beside it, the bitmap covers the whole window width and barLeft moves into
    // pad. With barLeft 25 and pad 5 the outline still starts at 30, now inside a bitmap that
    // starts at 0.
    if (!placed && !vr) {
        width = windowWidth;
        pad += barLeft;
        barLeft = 0;
    }
    const TitleText title = ToolbarTitle();
    const double arrowBox = size * 0.85;
    // Draws the bar in one of its two looks. It captures by reference, so width, pad and barLeft
    // must have their final values before it is called.
    const auto look = [&](bool pressed) {
        platform::Bitmap bitmap(std::max(1, width), std::max(1, Whole(barHeight)));
        if (!overSite) bitmap.Fill(0xFF000000);
        {
            platform::Canvas canvas(bitmap);
            canvas.RoundRect(barLineWidth / 2.0 + pad, top, inner, size, barButtonSize);
            canvas.Fill(pressed && !overSite ? FILL_LIT : 0x000000, 1, true);
            canvas.Stroke(barLineWidth, overSite ? overlayBorderColor : pressed ? OUTLINE_LIT : OUTLINE);
        }
        const double arrowX = arabic ? barLineWidth / 2.0 + pad + (inner - barLineWidth - size)
                                     : barLineWidth / 2.0 + pad + barLineWidth;
        platform::DrawShape(
            bitmap, IconPainter::DrawIcon(arabic ? IconPainter::FORWARD : IconPainter::BACK, pressed ? 1 : 0,
                                          size, 0x000000, arrowX, top, barLineWidth));
        DrawTextArgs text;
        text.target = &bitmap;
        text.text = title.text;
        text.altText = title.twoLines;
        text.size = std::min(barHeight / 3.5, barButtonSize * 0.6);
        text.color = 0xFFFFFF;
        text.bold = true;
        text.multiline = true;
        // Shifted by 0.85 of the arrow box away from the arrow, so that the text keeps the same gap from the
        // arrow whichever side the arrow is on; the wrapping width gives up as much, so that a long title
        // still ends inside the bar.
        const double shift = 0.85 * arrowBox;
        text.width = std::max(1, Whole(inner - barLineWidth - 1.5 * arrowBox - shift));
        text.height = size;
        text.align = arabic ? "right" : "left";
        text.valign = "center";
        text.maxHeightRatio = 0.8;
        // In both directions the text keeps the same margins. For size 100 the arrow box is 85:
        // left to right the text starts 170 in and ends 29.75 before the inner edge; in Arabic it
        // starts 29.75 in and ends 170 before it, clear of the arrow on the right.
        text.offsetX = barLineWidth + pad + 1.15 * arrowBox + (arabic ? -0.8 * arrowBox : shift);
        text.offsetY = top;
        if (!text.text.empty()) (void)TextRenderer::DrawText(text);
        return bitmap;
    };
    const platform::Bitmap normal = look(false);
    const platform::Bitmap pressed = look(true);
    titleBar = GpuRenderer::AddUiView(&normal);
    backButton = GpuRenderer::AddUiView(&pressed);
    NameView(titleBar, "subTitleTextureBitmap");
    NameView(backButton, "backButtonTextureBitmap");
    double x = windowX + barLeft;
    if (arabic) {
        x = vr ? windowX + windowWidth - width - 2.0 * sideMargin - 2.0 * barLineWidth
               : windowWidth - x - width;
    }
    // The list holds copies of the shared pointers, which still point to the same two sprites.
    // Both get the same position, so switching between the looks does not shift the bar.
    for (const auto& view : {titleBar, backButton}) {
        view->x = x;
        view->y = windowY;
    }
    titleBarOffsetX = barLeft;
    backButton->alpha = alpha;
    // The two views trade places: the menu starts with the normal look, and an open site shows the
    // back button alone, whose fill is then not lit.
    backButton->visible = overSite;
    titleBar->visible = !overSite;
    if (overSite) {
        backButton->glowPass = true;
        (void)GpuRenderer::MoveView(backButton, 1);
    }
    needsRedraw = true;
    if (vr) ClampVrPan();
}

void MenuScreen::BuildVrButton() {
    const double size = GpuRenderer::GetScreenDpi() / 3;
    const double line = std::max(2.0, size / 20);
    const int side = std::max(1, Whole(size + line));
    platform::Bitmap bitmap(side, side);
    {
        platform::Canvas canvas(bitmap);
        canvas.Circle(size / 2 + line / 2, size / 2 + line / 2, size / 2 - line / 2);
        canvas.Fill(vrButtonHighlighted ? FILL_LIT : 0x000000, 1, true);
        canvas.Stroke(line, vrButtonHighlighted ? OUTLINE_LIT : OUTLINE);
    }
    MergeIcon(bitmap, {IconPainter::VR_GOGGLE, 0, size, line / 2, line / 2, line, ICON,
                       ViewerConfig::landscapeFlipped});
    vrButton = GpuRenderer::AddUiView(&bitmap);
    NameView(vrButton, "buttonTextureBitmap");
    vrButton->hitAtGivenPoint = true;
    vrButton->rotateWithScreen = false;
    // Taken from screenRoll at this moment, as are the position and the turned icon, so a change
    // of roll or flip shows after the button is built again.
    vrButton->rotation = ViewerConfig::screenRoll;
    // Centred on the whole back buffer, which it is drawn on over both eyes, not on one eye's viewport.
    const double screenWidth = GpuRenderer::screenWidth;
    const double screenHeight = GpuRenderer::screenHeight;
    const double viewHeight = GpuRenderer::GetViewportHeight();
    const bool flipped = ViewerConfig::landscapeFlipped;
    // At a roll of 90 the axes swap: the button is centred along y and set near one end of x.
    // Otherwise it is centred along x, and for a side of 100 in a view 1000 high y is 880, which
    // leaves 20 below it, or 20 from the top when flipped.
    if (ViewerConfig::screenRoll == 90) {
        vrButton->y = (screenHeight - side) / 2;
        vrButton->x = flipped ? viewHeight - 0.2 * side : 1.2 * side;
    } else {
        vrButton->x = (screenWidth - side) / 2;
        vrButton->y = flipped ? 0.2 * side : viewHeight - 1.2 * side;
    }
}
