/*
 * Draws a dialog into bitmaps that become up to three sprites, and turns pointer and key events
 * into focusedButton and result. Whatever changes the look goes through Layout, which disposes the
 * old sprites and draws new ones from the current fields; set the fields first, and do not keep a
 * sprite pointer across the call. SizesFor works out the pixel sizes for a layout, and DrawPanel
 * and PlaceButtons both read them. Pointer handlers convert the screen position to view
 * coordinates and test it against the current sprites. In VR mode only the panel is built, so no
 * button can be hit there, but keys still answer.
 */
#include "ui/MessageDialog.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/timers.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Assets.h"
#include "ui/IconPainter.h"
#include "ui/Localizer.h"
#include "ui/NumberText.h"
#include "ui/TextRenderer.h"
#include "viewer/ViewerConfig.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;
constexpr double UNPRESSED_ALPHA = 0.6;

// Cuts the fraction off toward zero, so 41.5 becomes 41, and a value that is not finite becomes 0.
int Whole(double v) {
    return NumberText::ToInt(v);
}

bool Arabic() {
    return Localizer::state.language == Localizer::LANGUAGE_ARABIC;
}

// A rounded rectangle inset by half its outline, filled and outlined as the dialog draws its panel and
// buttons.
platform::VectorShape Rounded(int width, int height, int outline, double corner, uint32_t fill,
                              double fillAlpha) {
    platform::ShapeGroup group;
    // With width 100 and outline 8 the rectangle runs from 4 to 96, so a stroke centred on its
    // edge reaches exactly 0 and 100 and is not cut by the bitmap.
    group.paths.push_back(platform::ShapePath::RoundRect(outline / 2.0, outline / 2.0, width - outline,
                                                         height - outline, corner));
    group.fill = platform::ShapeFill{fill, fillAlpha};
    if (outline > 0) group.outline = platform::ShapeOutline::Line(outline, WHITE);
    return platform::VectorShape{{std::move(group)}};
}

// A missing sprite counts as a miss, so callers need not check which buttons exist.
bool HitView(const std::shared_ptr<GpuSprite>& view, const GpuRenderer::Point& p) {
    return view && view->HitTest(p.x, p.y);
}

}  // namespace

MessageDialog::MessageDialog(double panelAlpha_, std::string message_, bool noOk, int lineCount_,
                             std::optional<std::string> okLabel_, std::optional<std::string> okIcon_,
                             uint32_t okColor_, uint32_t cancelColor_, std::string textAlign_, bool noCancel,
                             std::optional<std::string> pictureName_)
    : okColor(okColor_),
      cancelColor(cancelColor_),
      okIcon(std::move(okIcon_)),
      message(std::move(message_)),
      lineCount(lineCount_),
      panelAlpha(panelAlpha_),
      textAlign(std::move(textAlign_)),
      pictureName(std::move(pictureName_)) {
    // An empty label is treated like no label: okLabel stays unset and no OK button is made.
    if (okLabel_ && !okLabel_->empty()) okLabel = std::move(okLabel_);
    if (noOk) {
        okLabel.reset();
    } else if (noCancel) {
        cancelLabel.reset();
    }
    // Comes last because the layout reads the labels, colours, line count and picture name set
    // above.
    Layout();
}

MessageDialog::~MessageDialog() = default;

void MessageDialog::Dispose() {
    for (std::shared_ptr<GpuSprite>* view : {&panelSprite, &okButton, &cancelButton}) {
        // The sprite is removed while the handle still holds it; the emptied handle then makes a
        // second call skip it.
        if (*view) GpuRenderer::RemoveView(*view, true);
        view->reset();
    }
}

void MessageDialog::Layout() {
    LayoutAt(GpuRenderer::GetViewportWidth(), GpuRenderer::GetViewportHeight());
}

MessageDialog::Sizes MessageDialog::SizesFor(int width, int height, bool vr) const {
    Sizes z;
    z.vr = vr;
    // Worked example for a 1920 x 1080 screen with one line of text: base 1080, unit and fontSize
    // 41, buttonHeight 91, buttonWidth 309, margin 67, panelHeight 366 (61.5 + 123 + 182),
    // panelWidth 946 and border 8.
    z.base = vr ? ViewerConfig::vrMenuSizeLarge : std::min(width, height);
    z.fontSize = Whole(z.base / (lineCount > 1 ? 23.0 : 26.0));
    z.unit = Whole(z.base / 26.0);
    z.buttonHeight = Whole(z.unit / 0.45);
    z.buttonWidth = Whole(z.buttonHeight * 3.4);
    // Without a button row the panel needs no room for one and gives up a little more: in the
    // example above the height would be 166 instead of 366.
    const double buttonRoom = vr ? -0.2 * z.buttonHeight : 2.0 * z.buttonHeight;
    z.panelHeight = Whole(lineCount * z.unit * 1.5 + 3 * z.unit + buttonRoom);
    z.margin = Whole(z.base / 16.0);
    // The column reserved for the picture fits a square one: with height 366 and margin 67 the
    // picture starts at 67 and is 232 high, so its right edge lies at 299, which is 366 - 67.
    z.pictureWidth = pictureName ? z.panelHeight - z.margin : 0;
    z.panelWidth = z.base - 2 * z.margin;
    z.border = Whole(z.unit / 5.0);
    return z;
}

void MessageDialog::LayoutAt(int width, int height) {
    // Runs before the size checks, so a viewport without room leaves the dialog with no sprites
    // rather than outdated ones.
    Dispose();
    if (width <= 0) return;
    const Sizes z = SizesFor(width, height, GpuRenderer::vrMode);
    // A panel or button under one pixel would make an empty bitmap; the next real size shows the dialog.
    if (z.base < 1 || z.panelWidth < 1 || z.panelHeight < 1 || z.buttonWidth < 1 || z.buttonHeight < 1)
        return;

    const platform::Bitmap panel = DrawPanel(z);
    panelSprite = GpuRenderer::AddUiView(&panel);
    panelSprite->x = (width - z.panelWidth) / 2.0;
    panelSprite->y = (height - z.panelHeight) / 2.0;
    // Must follow the placing of the panel, because the button positions are derived from
    // panelSprite->x and y.
    if (!z.vr) PlaceButtons(z);
    GpuRenderer::needsRedraw = true;
}

platform::Bitmap MessageDialog::DrawPanel(const Sizes& z) const {
    platform::Bitmap panel(z.panelWidth, z.panelHeight);
    platform::DrawShape(
        panel, Rounded(z.panelWidth, z.panelHeight, z.border, 2.0 * z.buttonHeight, BLACK, panelAlpha));

    // A picture the package lacks (or a package not loaded) leaves its area empty; the text keeps its place.
    if (pictureName && Assets::IsLoaded()) {
        if (const std::optional<platform::Bitmap> picture = Assets::GetBitmap(*pictureName)) {
            const double scale = static_cast<double>(z.panelHeight - 2 * z.margin) / picture->Height();
            // Turns away a panel no higher than its two margins, and the infinite or undefined
            // scale that a picture of height 0 would give.
            if (scale > 0 && std::isfinite(scale)) {
                const platform::Bitmap scaled = platform::ScaleBitmap(
                    *picture, static_cast<int>(std::ceil(picture->Width() * scale)),
                    static_cast<int>(std::ceil(picture->Height() * scale)), scale, scale, true);
                platform::Canvas canvas(panel);
                canvas.DrawBitmap(scaled, z.margin, z.margin);
            }
        }
    }

    DrawTextArgs text;
    text.target = &panel;
    text.text = message;
    text.size = z.fontSize;
    text.color = WHITE;
    // The text keeps 0.2 of a button width free on both sides: with a panel of 946 and buttons of
    // 309 it is 822 wide and starts at 61.8. A picture narrows it and moves it right by the same
    // amount.
    text.width = Whole(z.panelWidth - 0.4 * z.buttonWidth - z.pictureWidth);
    text.height = z.vr ? z.panelHeight : Whole(z.panelHeight - 2.7 * z.buttonHeight);
    text.multiline = lineCount > 1;
    // "center" stays centred in Arabic; a left-aligned text reads from the right.
    text.align = Arabic() && textAlign == "left" ? "right" : textAlign;
    text.valign = "top";
    text.maxHeightRatio = 0.9;
    text.offsetX = 0.2 * z.buttonWidth + z.pictureWidth;
    text.offsetY = 1.5 * z.unit;
    TextRenderer::DrawText(text);
    return panel;
}

// Cancel at the left and OK at the right in every language; a single button is centred right of the picture.
void MessageDialog::PlaceButtons(const Sizes& z) {
    const double panelX = panelSprite->x;
    const double panelY = panelSprite->y;
    // The row starts 1.7 button heights above the panel's lower edge, so 0.7 of a button height
    // stays free beneath it.
    const double rowY = panelY + z.panelHeight - 1.7 * z.buttonHeight;
    const double centredX = panelX + (z.panelWidth - z.buttonWidth - z.pictureWidth) / 2.0 + z.pictureWidth;
    const bool twoLines = lineCount > 1;
    if (cancelLabel) {
        cancelButton = MakeButton(*cancelLabel, std::string(cancelIcon), cancelColor, z.buttonWidth,
                                  z.buttonHeight, focusedButton == CANCEL, result == CANCEL);
        // With both buttons the outer gap is 0.2 of a button width, or 0.4 when there is more than
        // one line. The factors 1.2 and 1.4 used for OK are the same gaps plus the button's own
        // width, so the two sides match unless a picture shifts Cancel.
        cancelButton->x =
            okLabel ? panelX + z.buttonWidth * (twoLines ? 0.4 : 0.2) + z.pictureWidth : centredX;
        cancelButton->y = rowY;
    }
    if (okLabel) {
        okButton = MakeButton(*okLabel, okIcon, okColor, z.buttonWidth, z.buttonHeight, focusedButton == OK,
                              result == OK);
        okButton->x = cancelLabel ? panelX + z.panelWidth - z.buttonWidth * (twoLines ? 1.4 : 1.2) : centredX;
        okButton->y = rowY;
    }
}

std::shared_ptr<GpuSprite> MessageDialog::MakeButton(std::string_view label, std::optional<std::string> icon,
                                                     uint32_t colour, int width, int height, bool focused,
                                                     bool pressed) {
    const int captionSize = Whole(height * 0.5);
    platform::Bitmap button(width, height);
    // The outline follows the caption size: a button 91 high has a caption of 45 and, when
    // focused, an outline of 5.
    const int outline = focused ? Whole(captionSize / 8.0) : 0;
    platform::DrawShape(button,
                        Rounded(width, height, outline, 0.7 * height, colour, pressed ? 1 : UNPRESSED_ALPHA));

    const bool withIcon = icon && !icon->empty();
    DrawTextArgs caption;
    caption.target = &button;
    caption.text = Localizer::Translate(label);
    caption.size = captionSize;
    caption.color = WHITE;
    caption.width = width;
    caption.height = height;
    // With an icon the caption is aligned to the side away from it, and the offset below pushes it
    // inward by a third of the height; Arabic mirrors both, hence the negative offset.
    caption.align = !withIcon ? "center" : Arabic() ? "right" : "left";
    caption.offsetX = !withIcon ? 0 : Arabic() ? -height / 3.0 : height / 3.0;
    caption.offsetY = (height - captionSize) / 2.0 - 4;
    TextRenderer::DrawText(caption);

    if (withIcon) {
        // The icon is a square as high as the button and keeps a tenth of that height from the
        // edge: at 309 x 91 it starts at 208.9 and ends at 299.9.
        const double iconX = Arabic() ? 0.1 * height : width - 1.1 * height;
        platform::DrawShape(button, IconPainter::DrawIcon(*icon, 0, height, BLACK, iconX, 0));
    }
    return GpuRenderer::AddUiView(&button);
}

bool MessageDialog::UpdateHover(double x, double y) {
    const GpuRenderer::Point p = GpuRenderer::ScreenToView(x, y);
    for (const auto& [view, name] : {std::pair{&cancelButton, CANCEL}, std::pair{&okButton, OK}}) {
        if (!HitView(*view, p)) continue;
        if (focusedButton != name) {
            focusedButton = std::string(name);
            // Layout replaces the sprite that was just hit. The loop holds the address of the
            // member, not of the sprite, and returns right after, so nothing outdated is used.
            Layout();
        }
        return true;
    }
    // A pointer that is over neither button also clears a focus that was set by the keyboard.
    if (focusedButton) {
        focusedButton.reset();
        Layout();
    }
    return false;
}

void MessageDialog::SetMessage(std::string text) {
    message = std::move(text);
    Layout();
}

bool MessageDialog::OnPointerDown(double x, double y) {
    return UpdateHover(x, y);
}

bool MessageDialog::OnPointerUp(double x, double y, bool dragged) {
    if (dragged) return false;
    const GpuRenderer::Point p = GpuRenderer::ScreenToView(x, y);
    for (const auto& [view, name] : {std::pair{&cancelButton, CANCEL}, std::pair{&okButton, OK}}) {
        if (!HitView(*view, p)) continue;
        // Releasing again on the button already recorded as the answer still counts as used, but
        // does not rebuild the sprites.
        if (result != name) {
            result = std::string(name);
            Layout();
        }
        return true;
    }
    // The tap is counted but not reported as used, so the caller gets false even when this tap
    // reveals the OK button.
    if (HitView(panelSprite, p) && revealOkLabel) CountPanelTap();
    return false;
}

// Three taps, each less than QUICK_TAP_MS after the one before, give the dialog its OK button; further quick
// taps change nothing. The count and the time are shared by every message dialog.
void MessageDialog::CountPanelTap() {
    const int now = platform::Milliseconds();
    if (lastTapTime && now - *lastTapTime < QUICK_TAP_MS) {
        ++quickTapCount;
        // The first tap sets the count to 0, so taps at 0, 1000 and 2500 ms reach 2 on the third.
        // Testing for equality makes this happen once per run of quick taps. revealLineCount
        // replaces lineCount here, so it has to be set together with revealOkLabel.
        if (quickTapCount == 2) {
            okLabel = revealOkLabel;
            lineCount = revealLineCount;
            Layout();
        }
    } else {
        quickTapCount = 0;
    }
    // Stored after slow taps too, so a slow tap is the first of a new run.
    lastTapTime = now;
}

bool MessageDialog::OnPointerDrag(double x, double y) {
    return UpdateHover(x, y);
}

bool MessageDialog::OnPointerHover(double x, double y) {
    return UpdateHover(x, y);
}

bool MessageDialog::OnKeyUp(const platform::KeyEvent& event) {
    switch (event.keyCode) {
        case platform::KEY_ESCAPE:
        case platform::KEY_BACK:
            // In a dialog with only an OK button, Escape and Back answer OK, so it can still be
            // dismissed by these keys.
            result = std::string(cancelLabel ? CANCEL : OK);
            break;
        case platform::KEY_ENTER:
            // With no focus set, Enter means OK if that button exists; without an OK button it
            // means CANCEL.
            result = std::string(!okLabel || focusedButton == CANCEL ? CANCEL : OK);
            break;
        // The focus moves between the two names even where one button is missing; only an existing button
        // shows it.
        case platform::KEY_TAB:
        case platform::KEY_LEFT:
            // From no focus, Tab and Left go to Cancel and Right goes to OK, matching the sides on
            // which the buttons stand.
            focusedButton = std::string(focusedButton == CANCEL ? OK : CANCEL);
            break;
        case platform::KEY_RIGHT:
            focusedButton = std::string(focusedButton == OK ? CANCEL : OK);
            break;
        default:
            // Other keys leave before Layout, so they cause no rebuild.
            return false;
    }
    Layout();
    return true;
}

void MessageDialog::OnKeyDown(const platform::KeyEvent&) {}
