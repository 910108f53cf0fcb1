// Keys and the wheel: the key-down table, the key-up routing to the open dialog and the back keys, the
// wheel's zoom and menu focus; and the switch to the previous or next site of the menu's list.
#include <algorithm>
#include <cmath>

#include "app/InputCalls.h"
#include "app/PanoramaViewer.h"
#include "menu/SettingsScreen.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Localizer.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::KeyEvent;
using Button = InputCalls::Button;
using MenuMove = InputCalls::MenuMove;

// Two key-ups closer than this form a double press.
constexpr int DOUBLE_PRESS_MS = 500;
// The arrows turn the view by this part of the wanted field of view.
constexpr double ARROW_STEP = 0.1;
// The wheel's delta is held to this, so that a touchpad's large deltas zoom the right way.
constexpr double WHEEL_DELTA_LIMIT = 20;
// Looking further down than this, the back key in VR switches to touch control.
constexpr double LOOK_DOWN_PITCH = -80;

bool IsHead(std::string_view mode) {
    return mode == PanoramaViewer::CAMERA_MODE_HEAD;
}

bool IsBackKey(int code) {
    return code == platform::KEY_ESCAPE || code == platform::KEY_BACK || code == platform::KEY_BACKSPACE;
}

bool IsArrow(int code) {
    return code == platform::KEY_UP || code == platform::KEY_DOWN || code == platform::KEY_LEFT ||
           code == platform::KEY_RIGHT;
}

// The open dialog that takes the keys: the first of them, in this order.
enum class KeyDialog { None, Shell, ScreenSize, SaveViewer, Settings };

KeyDialog OpenKeyDialog() {
    const auto& shell = PanoramaViewer::shell;
    if (shell.activeDialog) return KeyDialog::Shell;
    if (MenuScreen::state.screenSizeEditor) return KeyDialog::ScreenSize;
    if (MenuScreen::state.saveViewerDialog) return KeyDialog::SaveViewer;
    if (shell.menu && SettingsScreen::state.activeDialog) return KeyDialog::Settings;
    return KeyDialog::None;
}

// The menu's move for a key while the menu is shown, or none.
std::optional<MenuMove> MenuMoveOf(int code) {
    using namespace platform;
    switch (code) {
        case KEY_NUMPAD_0 + 8:
            return MenuMove::PanCropUp;
        case KEY_NUMPAD_0 + 2:
            return MenuMove::PanCropDown;
        case KEY_NUMPAD_0 + 4:
            return MenuMove::PanCropLeft;
        case KEY_NUMPAD_0 + 6:
            return MenuMove::PanCropRight;
        case KEY_PLUS:
            return MenuMove::ZoomCropIn;
        case KEY_MINUS:
            return MenuMove::ZoomCropOut;
        case KEY_NUMPAD_0:
            return MenuMove::ResetCropZoom;
        case KEY_UP:
            return MenuMove::FocusUp;
        case KEY_DOWN:
            return MenuMove::FocusDown;
        case KEY_LEFT:
            return MenuMove::FocusLeft;
        case KEY_RIGHT:
            return MenuMove::FocusRight;
        case KEY_PAGE_UP:
            return MenuMove::FocusPageUp;
        case KEY_PAGE_DOWN:
            return MenuMove::FocusPageDown;
        default:
            return std::nullopt;
    }
}

bool AtMenuTop() {
    return PanoramaViewer::shell.menu && MenuScreen::state.shownLevel == 0;
}

}  // namespace

void PanoramaViewer::OnKeyDown(const KeyEvent& event) {
    auto& s = shell;
    if (inputCalls->TextFieldTakesKey(event, true)) return;
    const int code = event.keyCode;
    const uint32_t character = event.charCode;
    const bool vr = GpuRenderer::vrMode;
    const bool adjusting = !ViewerConfig::adjustedParameter.empty();
    // A dialog over the menu takes its keys on release; their presses must not act on the menu behind it, or
    // the Enter that answers the dialog would also open the focused tile.
    const bool toMenu = s.inMenu && OpenKeyDialog() == KeyDialog::None;

    // Only the first of these rows runs.
    if (IsBackKey(code)) {
        if (vr && !s.sleepMode && !IsHead(s.cameraMode) && AtMenuTop()) inputCalls->ZoomVrButton(true);
    } else if (character == 'l' || character == 'L') {
        CycleLanguage();
    } else if (code == platform::KEY_ENTER) {
        if (adjusting) {
            (void)inputCalls->GoBack();
            s.focusStartTime = 0;
            if (s.menu) s.menu->focusStartTime = 0;
        } else if (s.inMenu) {
            if (toMenu && inputCalls->ActivateItem(true)) {
                inputCalls->OpenSiteFromMenu(inputCalls->GetOpenSiteUrl());
            }
        } else if (vr) {
            (void)inputCalls->FireGazeDwell();
        }
    } else if (code == platform::KEY_SPACE) {
        if (!adjusting && !s.inMenu) OpenNextSite();
    } else if (code == platform::KEY_SHIFT && vr && !adjusting) {
        if (s.inMenu) {
            if (toMenu) inputCalls->MoveMenu(MenuMove::FocusRight);
        } else {
            OpenPreviousSite();
        }
    } else if (toMenu) {
        if (const auto move = MenuMoveOf(code)) inputCalls->MoveMenu(*move);
    }

    // These rows are tested after the chain, each on its own.
    if (IsArrow(code) && !s.inMenu && s.transitionState == TransitionState::IDLE) TurnByArrow(code);
    if ((code == platform::KEY_MENU || character == 'm' || character == 'M') && s.menu && !vr) {
        if (!inputCalls->IsSettingsPageShown()) {
            if (s.menu->leafOpen) (void)inputCalls->GoBack(true);
            inputCalls->OpenSettings();
        } else {
            (void)inputCalls->GoBack();
        }
    }
    if (character == ' ') inputCalls->ToggleSound();
}

void PanoramaViewer::CycleLanguage() {
    auto& s = shell;
    // Turkish, English, Arabic; French and Spanish go on to English and Arabic.
    Localizer::state.language = (Localizer::state.language + 1) % 3;
    if (!startedInMenu) {
        inputCalls->BuildTitleBar();
        titleShowTime = FrameClock::state.now;
    }
    if (s.menu) {
        inputCalls->SortCatalogue();
        MenuScreen::state.layoutDirty = true;
    }
    if (s.activeDialog) inputCalls->LayoutDialog();
}

void PanoramaViewer::TurnByArrow(int code) {
    const double step = ARROW_STEP * fovTarget;
    auto& head = HeadTracker::state;
    switch (code) {
        case platform::KEY_UP:
        case platform::KEY_DOWN: {
            const double sign = code == platform::KEY_UP ? 1 : -1;
            if (GpuRenderer::vrMode) {
                head.pitch += sign * step;
            } else {
                pitchTarget += sign * step;
            }
            break;
        }
        case platform::KEY_LEFT:
            yawTarget += step;
            head.turnedLeft = true;
            head.turnedRight = false;
            break;
        default:
            yawTarget -= step;
            head.turnedRight = true;
            head.turnedLeft = false;
            break;
    }
}

void PanoramaViewer::OnKeyUp(const KeyEvent& event) {
    auto& s = shell;
    if (inputCalls->TextFieldTakesKey(event, false)) return;
    const int now = FrameClock::state.now;
    const std::optional<int> previous = s.lastKeyUpTime;
    s.lastKeyUpTime = now;
    if (GpuRenderer::vrMode) s.lastHeadMoveTime = 0;
    if (KeyUpToDialog(event)) return;
    if (!IsBackKey(event.keyCode)) return;
    BackKeyUp(previous && now - *previous < DOUBLE_PRESS_MS);
}

bool PanoramaViewer::KeyUpToDialog(const KeyEvent& event) {
    // The first open dialog takes the key alone.
    switch (OpenKeyDialog()) {
        case KeyDialog::Shell:
            (void)inputCalls->DialogKeyUp(event);
            return true;
        case KeyDialog::ScreenSize:
            if (inputCalls->ScreenSizeEditorKeyUp(event)) inputCalls->CloseScreenSizeEditor();
            return true;
        case KeyDialog::SaveViewer:
            if (inputCalls->SaveViewerDialogKeyUp(event)) (void)inputCalls->CloseSaveViewerDialog();
            return true;
        case KeyDialog::Settings:
            inputCalls->SettingsDialogKeyUp(event);
            (void)inputCalls->SettingsDialogClosed();
            return true;
        case KeyDialog::None:
            break;
    }
    return false;
}

void PanoramaViewer::BackKeyUp(bool doublePress) {
    auto& s = shell;
    if (!GpuRenderer::vrMode) {
        (void)inputCalls->GoBack();
        return;
    }
    if (s.sleepMode) {
        inputCalls->LeaveSleep();
        return;
    }
    const bool head = IsHead(s.cameraMode);
    if (head && s.viewPitch < LOOK_DOWN_PITCH) {
        SetCameraMode(CAMERA_MODE_NONE, true);
        GpuRenderer::ResetOverlayOffset(false);
        inputCalls->SetHighlight(Button::Vr, false);
        s.vrButtonLevel = 1;
        SetButtonAlpha(Button::Vr, 1);
        GpuRenderer::needsRedraw = true;
        toolbarHoldTime = toolbarCountdown = maxBackButtonWait_Touch;
        return;
    }
    if (inputCalls->FireGazeDwell()) return;
    if (doublePress && AtMenuTop()) {
        inputCalls->WriteSettingsFile();
        inputCalls->ExitApplication();
        return;
    }
    if (head) {
        if (doublePress) {
            (void)inputCalls->GoBack();
        } else {
            // A single press brings up the VR goggle button.
            MenuScreen::state.vrButtonHold = 4;
            SetButtonAlpha(Button::Vr, 1);
            inputCalls->SetHighlight(Button::Vr, false, true);
        }
        return;
    }
    if (AtMenuTop()) inputCalls->ZoomVrButton(false);
    (void)inputCalls->GoBack();
}

void PanoramaViewer::OnMouseWheel(const platform::WheelEvent& event) {
    auto& s = shell;
    if (!std::isfinite(event.delta)) return;
    if (s.inMenu) {
        inputCalls->MoveMenu(event.delta > 0 ? MenuMove::FocusUp : MenuMove::FocusDown);
        return;
    }
    if (s.transitionState != TransitionState::IDLE) return;
    const double delta = std::clamp(event.delta, -WHEEL_DELTA_LIMIT, WHEEL_DELTA_LIMIT);
    const double fov = fovTarget / (1 + 0.025 * delta);
    if (!std::isfinite(fov)) return;
    fovTarget = std::min(std::max(fov, minFov), maxFov);
    lastActivityTime = FrameClock::state.now;
    idleDelay = inputIdleDelay;
}

void PanoramaViewer::OpenPreviousSite() {
    OpenNeighbourSite(false);
}

void PanoramaViewer::OpenNextSite() {
    OpenNeighbourSite(true);
}

void PanoramaViewer::OpenNeighbourSite(bool next) {
    auto& s = shell;
    s.focusStartTime = 0;
    DisposeActiveDialog();
    const std::optional<std::string> url =
        next ? inputCalls->NextSiteUrl(true) : inputCalls->PrevSiteUrl(true);
    if (!url) return;
    inputCalls->StopSound();
    inputCalls->ClearScreen();
    inputCalls->ResetVisit(false);
    inputCalls->OpenSite(*url);
    const auto& menu = MenuScreen::state;
    if (menu.items && menu.selectedIndex >= 0 && menu.selectedIndex < static_cast<int>(menu.items->size())) {
        const MenuItem* item = (*menu.items)[static_cast<size_t>(menu.selectedIndex)];
        if (item != nullptr && item->items != nullptr && item->items->size() > 1)
            inputCalls->RebuildToolbar(shownLevel, true);
    }
}
