// The toolbar's fade over an open site, leaving the menu for a chosen site, and VR sleep with the activity
// check that starts and ends it.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "app/PanoramaViewer.h"
#include "menu/MenuItem.h"
#include "menu/SettingsScreen.h"
#include "platform/stage.h"
#include "platform/system_info.h"
#include "content/FrameClock.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "viewer/ViewerConfig.h"

namespace {

constexpr double FADE_IN_SECONDS = 0.2;
constexpr double TOUCH_HOLD_CUT = 1.8;  // the hold after the fade-in, seconds
constexpr double SLEEP_FRAME_RATE = 2;
constexpr int SLEEP_BRIGHTNESS = 1;  // percent
constexpr int SYSTEM_BRIGHTNESS = -100;
// Degrees per second of head movement that count as activity.
constexpr double HEAD_MOVE_RATE = 10;
// The test sites of the catalogue: the first keeps VR straight ahead and awake, both enter VR.
constexpr std::string_view TEST_SITE = "TEST";
constexpr std::string_view TEST_SITE_2 = "TEST-2";
// The desktop build stays awake in VR.
constexpr std::string_view NO_SLEEP_OS = "Windows 10";

// The six toolbar buttons in their order: back, pause, camera, trash, VR goggle, menu; any may be absent.
constexpr size_t BACK = 0;
constexpr size_t VR = 4;
using Buttons = std::array<GpuSprite*, 6>;

Buttons ToolbarButtons(const MenuScreen& menu) {
    const auto& state = MenuScreen::state;
    return {state.backButton.get(), menu.pauseButton.get(), menu.cameraButton.get(),
            menu.trashButton.get(), state.vrButton.get(),   menu.menuButton.get()};
}

// Every change of an alpha or a position is drawn.
void SetAlpha(GpuSprite& button, double alpha) {
    if (button.alpha == alpha) return;
    button.alpha = alpha;
    GpuRenderer::needsRedraw = true;
}

// The whole part of a finite value within int; none otherwise.
std::optional<int> Truncated(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    constexpr double LOW = std::numeric_limits<int>::min();
    constexpr double HIGH = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), LOW, HIGH));
}

}  // namespace

void PanoramaViewer::UpdateToolbarFade(bool resized) {
    auto& s = shell;
    if (!s.menu || (!MenuScreen::state.backButton && !MenuScreen::state.vrButton)) return;
    const double step = FrameClock::state.frameStep;

    if (resized) {
        NoteCall("UpdateMenuArea");
        s.menu->UpdateMenuArea();
        NoteCall("RebuildToolbar", shownLevel);
        RebuildToolbar(shownLevel);
    } else if ((toolbarBuiltLevel >= 0) != (shownLevel >= 0)) {
        // No toolbar was built since the site opened.
        NoteCall("RebuildToolbar", shownLevel);
        RebuildToolbar(shownLevel);
    }

    // Read after the rebuild, which may have made them anew.
    const Buttons buttons = ToolbarButtons(*s.menu);
    const std::array<double, 6> targets = {backButtonLevel,  pauseButtonLevel, cameraButtonLevel,
                                           trashButtonLevel, s.vrButtonLevel,  menuButtonLevel};
    // In VR the goggle button stays as it is: it never fades.
    const auto fades = [vrMode = GpuRenderer::vrMode](size_t i) { return !(vrMode && i == VR); };

    if (GpuRenderer::transitionSnapshot) {
        // Hidden while a menu page transition runs, then held back as after a load.
        toolbarHoldTime = toolbarCountdown = maxBackButtonWait_Load;
        for (GpuSprite* button : buttons) {
            if (button != nullptr) SetAlpha(*button, 0);
        }
    } else if (toolbarCountdown > toolbarHoldTime - FADE_IN_SECONDS) {
        const double k = std::max(0.0, (toolbarHoldTime - toolbarCountdown) / FADE_IN_SECONDS);
        // The load hold waits until the panorama's tiles are all on the GPU.
        if (toolbarHoldTime != maxBackButtonWait_Load || GpuRenderer::missingTiles <= 0)
            toolbarCountdown -= step;
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i] != nullptr) SetAlpha(*buttons[i], std::max(buttons[i]->alpha, targets[i] * k));
        }
    } else if (toolbarCountdown > 0) {
        toolbarHoldTime = maxBackButtonWait_Touch;
        // The idle auto-pan cannot start while the toolbar shows.
        lastActivityTime = std::max(lastActivityTime, FrameClock::state.now - idleDelay);
        toolbarCountdown = std::min(toolbarCountdown, TOUCH_HOLD_CUT) - step;
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i] != nullptr) SetAlpha(*buttons[i], targets[i]);
        }
    } else {
        for (size_t i = 0; i < buttons.size(); ++i) {
            GpuSprite* button = buttons[i];
            if (button != nullptr && button->alpha > 0 && fades(i))
                SetAlpha(*button, (button->alpha - 0.1 * step) * (1 - 3 * step));
        }
    }

    GpuSprite* back = buttons[BACK];
    if (back == nullptr) return;
    if (back->alpha < 0) SetAlpha(*back, 0);
    // No button is brighter than the back button while it fades.
    if (back->alpha < backButtonLevel) {
        for (size_t i = BACK + 1; i < buttons.size(); ++i) {
            if (buttons[i] != nullptr && fades(i) && buttons[i]->alpha > back->alpha)
                SetAlpha(*buttons[i], back->alpha);
        }
    }
    // The row slides up with the back button's alpha: at its level it stands at 0, at alpha 0 a full height
    // up.
    if (!(backButtonLevel > 0)) return;
    const auto y = Truncated(back->height * (back->alpha - backButtonLevel) / backButtonLevel);
    if (!y || *y == back->y) return;
    for (GpuSprite* button : buttons) {
        if (button != nullptr) button->y = *y;
    }
    GpuRenderer::needsRedraw = true;
}

void PanoramaViewer::OpenSiteFromMenu(const std::string& url) {
    auto& s = shell;
    forceLayout = true;
    s.inMenu = false;
    if (s.menu) {
        NoteCall("Hide");
        s.menu->Hide();
        NoteCall("RebuildToolbar", 0);
        RebuildToolbar(0);
        backButtonLevel = pauseButtonLevel = cameraButtonLevel = trashButtonLevel = menuButtonLevel =
            s.toolbarIdleLevel;
        s.vrButtonLevel = GpuRenderer::vrMode ? 1 : s.toolbarIdleLevel;
    }
    // The picture starts upright for the current screen turn.
    s.roll = s.uiRotation;
    if (s.gpuActive) GpuRenderer::hidePanorama = false;
    visit.pendingArrivalFov = 0;
    if (visit.bytesDownloaded > 0) {
        NoteCall("SendUsageStatistics");
        SendUsageStatistics();
    }
    const bool adjusting = !ViewerConfig::adjustedParameter.empty();
    if (!adjusting) OpenSite(url);

    GpuRenderer::testSiteMode = false;
    const auto& menu = MenuScreen::state;
    const int index = menu.selectedIndex;
    if (s.menu && menu.items != nullptr && index >= 0 && index < static_cast<int>(menu.items->size())) {
        const MenuItem* item = (*menu.items)[static_cast<size_t>(index)];
        if (item != nullptr && item->siteId == TEST_SITE) {
            // Straight ahead without head movement, no sleep and no gaze on the VR buttons.
            GpuRenderer::testSiteMode = true;
            if (!GpuRenderer::vrMode) (void)SettingsScreen::SetVrMode(true);
        } else if (item != nullptr && item->siteId == TEST_SITE_2) {
            if (!GpuRenderer::vrMode) (void)SettingsScreen::SetVrMode(true);
            visit.vrSiteButtonsHidden = true;
        }
    }

    if (!GpuRenderer::vrMode) {
        // Touch control; the head angles become the reference of the head-move switch.
        SetCameraMode(CAMERA_MODE_NONE, true);
    } else if (!adjusting) {
        SetCameraMode(CAMERA_MODE_HEAD);
    }
}

bool PanoramaViewer::IsHeadMoving() {
    const auto& head = HeadTracker::state;
    const double rate = FrameClock::state.targetFrameRate;
    return std::fabs(head.pitchDelta) * rate >= HEAD_MOVE_RATE ||
           std::fabs(head.headingDelta + head.rollDelta) * rate >= HEAD_MOVE_RATE;
}

bool PanoramaViewer::OsNameContains(std::string_view text) {
    return platform::SystemInfo::OsName().find(text) != std::string::npos;
}

void PanoramaViewer::CheckVrActivity() {
    auto& s = shell;
    const int now = FrameClock::state.now;
    if (IsHeadMoving() || s.lastHeadMoveTime == 0) {
        s.lastHeadMoveTime = now;
        if (s.sleepMode && !s.pressDuringSleep) LeaveSleep();
    } else if (now - s.lastHeadMoveTime > s.sleepDelay && !GpuRenderer::testSiteMode &&
               !OsNameContains(NO_SLEEP_OS) && !s.sleepMode) {
        EnterSleep();
    }
}

void PanoramaViewer::EnterSleep() {
    shell.sleepMode = true;
    platform::Stage::SetFrameRate(SLEEP_FRAME_RATE);
    FrameClock::state.targetFrameRate = static_cast<int>(SLEEP_FRAME_RATE);
    GpuRenderer::SetScreenBrightness(SLEEP_BRIGHTNESS);
}

void PanoramaViewer::LeaveSleep() {
    auto& s = shell;
    s.sleepMode = false;
    s.lastHeadMoveTime = 0;
    if (std::isfinite(nominalFrameRate) && nominalFrameRate >= 1) {
        platform::Stage::SetFrameRate(nominalFrameRate);
        FrameClock::state.targetFrameRate = static_cast<int>(std::min(nominalFrameRate, 1000.0));
    }
    // A brightness that is not positive means the system's own.
    const int brightness = ViewerConfig::vrBrightness;
    GpuRenderer::SetScreenBrightness(brightness > 0 ? brightness : SYSTEM_BRIGHTNESS);
    s.pressDuringSleep = false;
}
