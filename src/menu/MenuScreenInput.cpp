// Pointer and key input of the menu. Open dialogs and editors, then the settings page, take input first. A
// press selects the tile under it after a short hold (the frame step) or on a tap's release, which schedules
// the open two frames later so that its highlight is drawn first; a drag scrolls the flat list or pans the VR
// window; the focus keys move a focus over the grid and the back button. Points are hit-tested in menu
// coordinates: the screen point turned by the shell's UI rotation.
#include "menu/MenuScreen.h"

#include <cmath>

#include "app/PanoramaViewer.h"
#include "platform/stage.h"
#include "content/FrameClock.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/MessageDialog.h"
#include "ui/NumberText.h"
#include "viewer/ViewerConfig.h"

namespace {

enum class Button { BACK, PAUSE, CAMERA, TRASH, DOWNLOAD, MENU, VR };

bool Under(const std::shared_ptr<GpuSprite>& view, MenuScreen::Point p, double rawX = -1, double rawY = -1) {
    return view && view->HitTest(p.x, p.y, rawX, rawY);
}

int NowMs() {
    return FrameClock::state.now;
}

bool DialogOrEditorOpen() {
    return SettingsScreen::state.activeDialog || MenuScreen::screenSizeEditor || MenuScreen::saveViewerDialog;
}

}  // namespace

MenuScreen::Point MenuScreen::ScreenToView(double x, double y) const {
    const GpuRenderer::Point turned = GpuRenderer::TurnByQuadrant(x, y, PanoramaViewer::shell.uiRotation);
    return {turned.x, turned.y};
}

MenuItem* MenuScreen::FocusedItem() const {
    if (items == nullptr || focusIndex < 0 || static_cast<size_t>(focusIndex) >= items->size())
        return nullptr;
    return (*items)[static_cast<size_t>(focusIndex)];
}

void MenuScreen::SetButtonLook(int button, bool on) {
    switch (static_cast<Button>(button)) {
        case Button::BACK:
            SetBackPressedLook(on);
            break;
        case Button::PAUSE:
            SetPausePressed(on);
            break;
        case Button::CAMERA:
            SetCameraPressed(on);
            break;
        case Button::TRASH:
            SetTrashHighlight(on);
            break;
        case Button::DOWNLOAD:
            SetDownloadHighlight(on);
            break;
        case Button::MENU:
            SetMenuHighlight(on);
            break;
        case Button::VR:
            SetVrHighlight(on);
            break;
    }
}

// The first toolbar button under the point, in the order back, pause, camera, trash, download, menu, VR; -1
// for none.
int MenuScreen::ToolbarButtonUnder(Point p, double rawX, double rawY) const {
    const std::shared_ptr<GpuSprite>* buttons[] = {&backButton,     &pauseButton, &cameraButton, &trashButton,
                                                   &downloadButton, &menuButton,  &vrButton};
    for (int i = 0; i < 7; ++i) {
        const bool vrButtonRaw = static_cast<Button>(i) == Button::VR;
        if (Under(*buttons[i], p, vrButtonRaw ? rawX : -1, vrButtonRaw ? rawY : -1)) return i;
    }
    return -1;
}

void MenuScreen::OnPointerDown(double x, double y, double rawX, double rawY) {
    if (auto& dialog = SettingsScreen::state.activeDialog) {
        (void)dialog->OnPointerDown(x, y);
        return;
    }
    if (screenSizeEditor) {
        (void)screenSizeEditor->OnPointerDown(x, y);
        return;
    }
    if (saveViewerDialog) {
        (void)saveViewerDialog->OnPointerDown(x, y);
        return;
    }
    if (SettingsScreen::IsSettingsPageShown() && SettingsScreen::OnPointerDown(x, y)) needsRedraw = true;
    const Point p = ScreenToView(x, y);
    if (const int pressed = ToolbarButtonUnder(p, rawX, rawY); pressed >= 0) {
        for (int button = 0; button < 7; ++button) SetButtonLook(button, button == pressed);
    }
    zoomCenterX = p.x;
    zoomCenterY = p.y;
    if (GpuRenderer::vrMode) {
        rawPressX = rawLastX = rawX;
        rawPressY = rawLastY = rawY;
    }
    pointerX = p.x;
    pointerY = p.y;
    pressTime = lastMoveTime = FrameClock::state.nowSeconds;
    flingSpeed = smoothedMoveY = smoothedMoveTime = 0;
    pressScrollY = scrollY;
    menuDragging = false;
    selectedIndex = -1;
    // On a fresh storage the tile builder keeps a focus on a tile with content.
    if (!Catalogue::state.firstStart) focusIndex = -1;
}

bool MenuScreen::IsTap(double x, double y) const {
    const double distance = std::hypot(x - zoomCenterX, y - zoomCenterY);
    return distance < 0.1 * itemHeight || (distance < 0.5 * itemHeight && std::abs(flingSpeed) < 300);
}

void MenuScreen::OnPointerDrag(double x, double y, double rawX, double rawY) {
    // Dialogs take the pointer where the stage has it, not the point mapped for the menu.
    if (auto& dialog = SettingsScreen::state.activeDialog) {
        (void)dialog->OnPointerDrag(rawX, rawY);
        return;
    }
    if (screenSizeEditor) {
        (void)screenSizeEditor->OnPointerDrag(rawX, rawY);
        return;
    }
    if (saveViewerDialog) {
        (void)saveViewerDialog->OnPointerDrag(rawX, rawY);
        return;
    }
    const bool pageShown = SettingsScreen::IsSettingsPageShown();
    if (pageShown && SettingsScreen::OnPointerDrag(x, y)) needsRedraw = true;
    Point p = ScreenToView(x, y);
    ReleaseButtonsAway(p, rawX, rawY);
    if (GpuRenderer::vrMode && !std::isnan(rawLastX) && !std::isnan(rawLastY)) PanVrMenu(rawX, rawY);
    // The list follows only after a tenth of an inch, and then with that tenth taken off.
    const double pull = GpuRenderer::GetScreenDpi() / 10;
    p.y = p.y > zoomCenterY ? std::max(zoomCenterY, p.y - pull) : std::min(zoomCenterY, p.y + pull);
    if (shownLevel > 0 && !GpuRenderer::vrMode) scrollY = pressScrollY + p.y - zoomCenterY;
    const double now = FrameClock::state.nowSeconds;
    const double dt = now - lastMoveTime;
    lastMoveTime = now;
    if (shownLevel > 0) {
        smoothedMoveY = 0.5 * smoothedMoveY + 0.5 * (p.y - pointerY);
        smoothedMoveTime = 0.5 * smoothedMoveTime + 0.5 * dt;
        flingSpeed = smoothedMoveTime != 0 ? smoothedMoveY / smoothedMoveTime : 0;
    }
    if (menuDragging) scrollActivityTime = NowMs();
    pointerX = p.x;
    pointerY = p.y;
    if (pageShown && SettingsScreen::OnPointerDrag(x, y)) needsRedraw = true;
}

// A button the pointer left loses its pressed look or highlight; the back button counts as left once the
// pointer is off the title bar.
void MenuScreen::ReleaseButtonsAway(Point p, double rawX, double rawY) {
    if (BackPressedLook() && !Under(titleBar ? titleBar : backButton, p)) SetBackPressedLook(false);
    if (pauseButton && !Under(pauseButton, p)) SetPausePressed(false);
    if (cameraButton && !Under(cameraButton, p)) SetCameraPressed(false);
    if (trashHighlighted && !Under(trashButton, p)) SetTrashHighlight(false);
    if (downloadHighlighted && !Under(downloadButton, p)) SetDownloadHighlight(false);
    if (menuHighlighted && !Under(menuButton, p)) SetMenuHighlight(false);
    if (vrButtonHighlighted && !Under(vrButton, p, rawX, rawY)) SetVrHighlight(false);
}

void MenuScreen::PanVrMenu(double rawX, double rawY) {
    const double dx = rawX - rawLastX;
    const double dy = rawY - rawLastY;
    double& panX = GpuRenderer::overlayOffsetX;
    double& panY = GpuRenderer::overlayOffsetY;
    const bool flipped = ViewerConfig::landscapeFlipped;
    if (GpuRenderer::viewRotated) {
        panY += flipped ? -dx : dx;
        panX += flipped ? dy : -dy;
    } else {
        panX += flipped ? dx : -dx;
        panY += flipped ? dy : -dy;
    }
    const double bound = ViewerConfig::eyeViewportHeight * 0.6 + windowHeight / 2.0;
    if (panY > bound) panY = bound;
    if (panY < -bound) panY = -bound;
    ClampVrPan();
    rawLastX = rawX;
    rawLastY = rawY;
    if (menuDragging) return;
    // A finger that moved more than a fifth of an inch pans the window and no longer taps.
    const double inches = std::hypot(rawX - rawPressX, rawY - rawPressY) / GpuRenderer::GetScreenDpi();
    if (!(inches <= 0.2)) {
        selectedIndex = -1;
        menuDragging = true;
        SetBackPressedLook(false);
    }
}

bool MenuScreen::OnPointerUp(double x, double y) {
    if (auto& dialog = SettingsScreen::state.activeDialog) {
        return dialog->OnPointerUp(x, y, menuDragging) && SettingsScreen::OnDialogClosed();
    }
    if (screenSizeEditor) {
        if (screenSizeEditor->OnPointerUp(x, y, menuDragging)) return CloseScreenSizeEditor();
        menuDragging = false;
        return false;
    }
    if (saveViewerDialog) {
        if (saveViewerDialog->OnPointerUp(x, y, menuDragging)) return CloseSaveViewerDialog();
        menuDragging = false;
        return false;
    }
    rawPressX = rawPressY = rawLastX = rawLastY = NaN;
    // With all six levels in use no tile is selected, but the back button still works.
    const bool stackFull = shownLevel >= MAX_DEPTH;
    if (BackPressedLook()) {
        SetBackPressedLook(false);
        if (!menuDragging) (void)GoBack();
    } else if (SettingsScreen::IsSettingsPageShown()) {
        return SettingsScreen::OnPointerUp(x, y, menuDragging);
    } else if (!menuDragging && !stackFull) {
        const Point p = ScreenToView(x, y);
        if (IsTap(p.x, p.y)) {
            const double now = FrameClock::state.nowSeconds;
            longPress = now - pressTime >= 0.5;
            pressTime = -pressHighlightDelay;
            SelectAt(p.x, p.y);
            openCountdown = 2;
        } else {
            selectedIndex = -1;
        }
    }
    return !menuDragging && leafOpen;
}

void MenuScreen::SelectAt(double x, double y) {
    selectedIndex = -1;
    if (BackPressedLook() || items == nullptr) return;
    // Where the tiles are drawn, which differs from scrollY while the list overshoots an end.
    const int px = NumberText::ToInt(x - windowX);
    const int py = NumberText::ToInt(y - GetListY() - windowY);
    for (int i = firstVisible; i <= lastVisible && static_cast<size_t>(i) < items->size(); ++i) {
        const MenuItem& item = *(*items)[static_cast<size_t>(i)];
        if (i >= 0 && !item.disabled && item.ContainsPoint(px, py)) {
            selectedIndex = i;
            selectionChanged = true;
            return;
        }
    }
}

void MenuScreen::OnPointerHover(double x, double y, double rawX, double rawY) {
    if (auto& dialog = SettingsScreen::state.activeDialog) {
        (void)dialog->OnPointerHover(x, y);
        return;
    }
    if (screenSizeEditor) {
        (void)screenSizeEditor->OnPointerHover(x, y);
        return;
    }
    if (saveViewerDialog) {
        (void)saveViewerDialog->OnPointerHover(x, y);
        return;
    }
    const bool pageShown = SettingsScreen::IsSettingsPageShown();
    if (pageShown && SettingsScreen::OnPointerHover(x, y)) needsRedraw = true;
    const Point p = ScreenToView(x, y);
    if (items != nullptr) {
        if (PanoramaViewer::shell.pointerDown) {
            if (keyNavigation) SetFocus(-1, false);
        } else {
            if (focusStartTime == 0) focusStartTime = NowMs();
            const bool overButton = HoverToolbar(p, rawX, rawY);
            if (!overButton && pageShown) {
                if (!SettingsScreen::state.highlightedItem) focusStartTime = 0;
            } else if (!overButton && !HoverGrid(p)) {
                SetFocus(-1, false);
                focusStartTime = 0;
            }
        }
    }
    if (keyNavigation && !GpuRenderer::vrMode) SetFocus(-1, false);
}

// Lights the first button under the point and clears the ones its row names; true when one was under it.
bool MenuScreen::HoverToolbar(Point p, double rawX, double rawY) {
    const int over = ToolbarButtonUnder(p, rawX, rawY);
    const auto clear = [this](std::initializer_list<Button> buttons) {
        for (const Button button : buttons) SetButtonLook(static_cast<int>(button), false);
    };
    switch (over) {
        case static_cast<int>(Button::BACK):
            SetButtonLook(over, true);
            clear({Button::MENU, Button::DOWNLOAD, Button::TRASH, Button::VR});
            break;
        case static_cast<int>(Button::PAUSE):
        case static_cast<int>(Button::CAMERA):
            SetButtonLook(over, true);
            clear({Button::MENU, Button::VR});
            break;
        case static_cast<int>(Button::TRASH):
            SetButtonLook(over, true);
            clear({Button::MENU, Button::DOWNLOAD, Button::BACK, Button::VR});
            break;
        case static_cast<int>(Button::DOWNLOAD):
            SetButtonLook(over, true);
            clear({Button::MENU, Button::TRASH, Button::BACK, Button::VR});
            break;
        case static_cast<int>(Button::MENU):
            SetButtonLook(over, true);
            clear({Button::DOWNLOAD, Button::TRASH, Button::BACK, Button::VR});
            break;
        case static_cast<int>(Button::VR):
            SetButtonLook(over, true);
            clear({Button::MENU, Button::DOWNLOAD, Button::TRASH, Button::BACK});
            break;
        default:
            clear({Button::MENU, Button::TRASH, Button::DOWNLOAD, Button::BACK, Button::VR});
            return false;
    }
    return true;
}

bool MenuScreen::HoverGrid(Point p) {
    const double listOffset = GetListY();
    const int px = NumberText::ToInt(p.x - windowX);
    const int py = NumberText::ToInt(p.y - listOffset - windowY);
    for (int i = std::max(firstVisible, 0); i <= lastVisible && static_cast<size_t>(i) < items->size(); ++i) {
        const MenuItem& item = *(*items)[static_cast<size_t>(i)];
        if (item.disabled) continue;
        if (item.ContainsPoint(px, py)) {
            SetFocus(i, false);
            return true;
        }
        if (item.cellY + listOffset >= windowHeight) break;
    }
    return false;
}

void MenuScreen::SetFocus(int index, bool byKey) {
    if (index == focusIndex) return;
    focusByKey = byKey;
    focusIndex = index;
    focusStartTime = NowMs();
}

void MenuScreen::FocusLeft() {
    keyNavigation = true;
    if (shownLevel > 0 && focusIndex <= 0) {
        SetBackPressedLook(true);
        SetFocus(-1, true);
    } else if (focusIndex > 0) {
        SetFocus(focusIndex - 1, true);
    }
}

void MenuScreen::FocusRight() {
    keyNavigation = true;
    const int count = items != nullptr ? static_cast<int>(items->size()) : 0;
    if (shownLevel > 0 && focusIndex < 0) {
        SetBackPressedLook(false);
        SetFocus(0, true);
    } else if (focusIndex + 1 < count) {
        SetFocus(focusIndex + 1, true);
    }
}

void MenuScreen::FocusUp() {
    keyNavigation = true;
    scrollActivityTime = NowMs();
    if (focusIndex >= columns) {
        SetFocus(focusIndex - columns, true);
    } else if (shownLevel > 0) {
        // The back button; a negative index keeps the column for the way down.
        SetBackPressedLook(true);
        if (focusIndex >= 0) SetFocus(focusIndex - columns, true);
    }
}

void MenuScreen::FocusDown() {
    keyNavigation = true;
    scrollActivityTime = NowMs();
    const int count = items != nullptr ? static_cast<int>(items->size()) : 0;
    if (shownLevel > 0 && BackPressedLook()) {
        SetBackPressedLook(false);
        SetFocus(focusIndex + columns, true);
    } else if (shownLevel == 0 && focusIndex == -1) {
        SetFocus(0, true);
    } else if (focusIndex + columns < count) {
        SetFocus(focusIndex + columns, true);
    }
}

void MenuScreen::FocusPageUp() {
    keyNavigation = true;
    scrollActivityTime = NowMs();
    if (focusIndex - columns >= 0) SetFocus(std::max(0, focusIndex - columns * rowsPerPage), true);
}

void MenuScreen::FocusPageDown() {
    keyNavigation = true;
    scrollActivityTime = NowMs();
    const int count = items != nullptr ? static_cast<int>(items->size()) : 0;
    if (focusIndex + columns < count) SetFocus(std::min(count - 1, focusIndex + columns * rowsPerPage), true);
}

bool MenuScreen::OpenFocused() {
    if (BackPressedLook()) {
        // A computer without touch keeps the key focus through the level change.
        if (!platform::Stage::HasTouchInput()) keyNavigation = true;
        (void)GoBack();
    } else {
        selectedIndex = focusIndex;
        selectionChanged = focusIndex != -1;
        openCountdown = 1;
    }
    return leafOpen;
}

bool MenuScreen::ActivateItem(bool) {
    const bool vr = GpuRenderer::vrMode;
    if (!vr) keyNavigation = true;
    if (IsSettingsList(items) && !BackPressedLook()) {
        SettingsScreen::ActivateItem();
        return false;
    }
    if (vr) {
        if (BackPressedLook() && !DialogOrEditorOpen()) {
            SetBackPressedLook(false);
            (void)GoBack();
            return false;
        }
        if (menuHighlighted) {
            OpenSettings();
            return false;
        }
    }
    return OpenFocused();
}

void MenuScreen::PanCropLeft() {
    if (MenuItem* item = FocusedItem()) item->PanCropLeft();
}

void MenuScreen::PanCropRight() {
    if (MenuItem* item = FocusedItem()) item->PanCropRight();
}

void MenuScreen::PanCropUp() {
    if (MenuItem* item = FocusedItem()) item->PanCropUp();
}

void MenuScreen::PanCropDown() {
    if (MenuItem* item = FocusedItem()) item->PanCropDown();
}

void MenuScreen::ZoomCropIn() {
    if (MenuItem* item = FocusedItem()) item->ZoomCropIn();
}

void MenuScreen::ZoomCropOut() {
    if (MenuItem* item = FocusedItem()) item->ZoomCropOut();
}

void MenuScreen::ResetCropZoom() {
    if (MenuItem* item = FocusedItem()) item->ResetCropZoom();
}
