// The toolbar's hit tests, pressed and highlighted looks, and the VR button's fade.
#include <algorithm>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "menu/MenuScreen.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"

namespace {

bool Hit(const MenuScreen& menu, const std::shared_ptr<GpuSprite>& button, double x, double y) {
    if (!button) return false;
    const MenuScreen::Point p = menu.ScreenToView(x, y);
    return button->HitTest(p.x, p.y);
}

// A pressed look is the button's view shown; true when it changed.
bool ShowPressed(const std::shared_ptr<GpuSprite>& button, bool on) {
    if (!button || button->visible == on) return false;
    button->visible = on;
    return true;
}

}  // namespace

void MenuScreen::FadeVrButton() {
    if (!GpuRenderer::vrMode || !vrButton) return;
    const double dt = FrameClock::state.framePeriod;
    const double before = vrButton->alpha;
    if (PanoramaViewer::shell.cameraMode == PanoramaViewer::CAMERA_MODE_HEAD && !vrButtonHighlighted) {
        if (vrButton->alpha > 0 && vrButtonHold > 0) {
            vrButtonHold = std::max(0.0, vrButtonHold - 2 * dt);
        } else {
            vrButton->alpha = std::max(0.0, vrButton->alpha - 2 * dt);
        }
    } else {
        vrButton->alpha = std::min(1.0, vrButton->alpha + 4 * dt);
    }
    if (vrButton->alpha != before) needsRedraw = true;
}

bool MenuScreen::HitBackButton(double x, double y) {
    return Hit(*this, backButton, x, y);
}

bool MenuScreen::HitPauseButton(double x, double y) {
    return Hit(*this, pauseButton, x, y);
}

bool MenuScreen::HitCameraButton(double x, double y) {
    return Hit(*this, cameraButton, x, y);
}

bool MenuScreen::HitTrashButton(double x, double y) {
    return Hit(*this, trashButton, x, y);
}

bool MenuScreen::HitMenuButton(double x, double y) {
    return Hit(*this, menuButton, x, y);
}

bool MenuScreen::HitDownloadButton(double x, double y) {
    return Hit(*this, downloadButton, x, y);
}

bool MenuScreen::HitVrButton(double x, double y, double gazeX, double gazeY) {
    if (!vrButton) return false;
    // In VR the button does not turn with the screen: the point on the physical screen counts.
    if (GpuRenderer::vrMode) return vrButton->HitTest(gazeX, gazeY, gazeX, gazeY);
    const Point p = ScreenToView(x, y);
    return vrButton->HitTest(p.x, p.y, gazeX, gazeY);
}

void MenuScreen::SetBackPressed(bool on) {
    if (!backButton || backButton->visible == on) return;
    backButton->visible = on;
    if (titleBar) titleBar->visible = !on;
    needsRedraw = true;
}

void MenuScreen::SetPausePressed(bool on) {
    if (ShowPressed(pauseButton, on)) needsRedraw = true;
}

void MenuScreen::SetCameraPressed(bool on) {
    if (ShowPressed(cameraButton, on)) needsRedraw = true;
}

void MenuScreen::SetToolbarHighlight(bool& highlighted, bool on) {
    if (highlighted == on) return;
    highlighted = on;
    needsRedraw = true;
    // The highlighted look is drawn into the button's picture, so the toolbar is drawn again.
    if (!leafOpen) BuildToolbar(toolbarLevel, -1, -1);
}

void MenuScreen::SetMenuHighlight(bool on) {
    if (menuButton) SetToolbarHighlight(menuHighlighted, on);
}

void MenuScreen::SetTrashHighlight(bool on) {
    if (trashButton) SetToolbarHighlight(trashHighlighted, on && HasDownloaded());
}

void MenuScreen::SetDownloadHighlight(bool on) {
    if (downloadButton) SetToolbarHighlight(downloadHighlighted, on && HasMissing());
}

void MenuScreen::SetVrHighlight(bool on, bool force) {
    if (!vrButton) {
        vrButtonHighlighted = on;
        return;
    }
    if (vrButtonHighlighted == on && !force) return;
    vrButtonHighlighted = on;
    needsRedraw = true;
    if (!leafOpen && (GpuRenderer::vrMode || showTwin)) BuildToolbar(toolbarLevel, -1, -1, GpuRenderer::vrMode);
}

bool MenuScreen::IsBackPressed() {
    return backButton && backButton->visible;
}
