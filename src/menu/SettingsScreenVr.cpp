// The one switch into and out of stereo VR, and the sensor hints shown before VR is first offered.
#include "menu/SettingsScreen.h"
#include "menu/SettingsScreenShared.h"

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "menu/MenuScreen.h"
#include "platform/device_extension.h"
#include "platform/log.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

namespace {

using settings_shared::DisposeSlot;
using settings_shared::Viewer;

// Switches stereo VR on and off and puts up the sensor hint that comes before the first entry.
// SetVrMode first deals with the cases that change nothing, then sets GpuRenderer::vrMode, runs
// EnterSteps or LeaveSteps and ends with the refresh work common to both directions.
// ShowSensorHint chooses its dialog by whether there is a gyroscope and marks the hint as given
// through showTwin and noViewerChosen. Both methods return false when the hint was put up instead
// of going on.
constexpr uint32_t GREEN = 0x50FF50;
constexpr uint32_t RED = 0xFF5050;
constexpr uint32_t GREY = 0x707070;

constexpr std::string_view HEAD_TILT_TEXT =
    "Cihazınızda jiroskop sensörü yok!\nBaşınızı yana yatırarak etrafı seyredebilirsiniz.;Your device does not "
    "have a gyroscope sensor!\nYou can bend your head to the side to look around.;جهازك المحمول لا يحتوي على "
    "مستشعر جيروسكوب!\nتستطيع أن تحني رأسك جانباً لتنظر حولك.";
constexpr std::string_view CALIBRATION_TEXT =
    "Görüntü kendiliğinden dönüyorsa cihazınızı yarım dakikalığına düz bir yere bırakın.;If the view is turning "
    "by itself, leave your device on a flat surface for about 30 seconds. This will initiate auto "
    "calibration.;إذا كانت الصورة تدور من تلقاء نفسها, ضع الجهاز على سطح مستوى لمدة 30 ثانية, سيتم ضبط الوضع "
    "آلياً";

// The menu's viewer list has been built once its entries exist.
bool ViewerListBuilt() {
    return !Catalogue::state.viewerItems.empty();
}

// The flat UI rotation that matches the way the phone lay in the viewer.
double FlatRotation() {
    // Undoes the choice made in EnterSteps. With a turn of 0, a flat rotation of -90 set
    // landscapeFlipped there and comes back as -90 here; with a turn of 90, a rotation of 180
    // comes back as 180.
    const int turn = HeadTracker::state.startDeviceTurn;
    if (turn == 90 || turn == -90) return ViewerConfig::landscapeFlipped ? 180 : 0;
    return ViewerConfig::landscapeFlipped ? -90 : 90;
}

void EnterSteps(PanoramaViewer* viewer) {
    auto& shell = PanoramaViewer::shell;
    auto& visit = PanoramaViewer::visit;
    platform::Gyroscope::StartFullscreenMode();
    GpuRenderer::whiteFade = 0;
    visit.vrViewChanged = true;
    if (ViewerConfig::lensSeparation == 0) ViewerConfig::SelectViewer(ViewerConfig::currentViewer);
    if (shell.inMenu) PanoramaViewer::SetCameraMode(PanoramaViewer::CAMERA_MODE_NONE, true);
    shell.lastHeadMoveTime = 0;
    GpuRenderer::viewRotated = true;
    // Has to be read before shell.uiRotation is overwritten with the screen roll below, because
    // landscapeFlipped is worked out from the flat rotation.
    const int content = static_cast<int>(shell.uiRotation);
    HeadTracker::state.uiRotation = content;
    const int turn = HeadTracker::state.startDeviceTurn;
    // The turn test picks which comparison counts: for a turn of 90 or -90 a rotation of 180 or
    // -180 means flipped, for other turns only -90 does.
    ViewerConfig::landscapeFlipped =
        turn == 90 || turn == -90 ? content == 180 || content == -180 : content == -90;
    // Until the screen size is known, the flat rotation stays in place.
    if (GpuRenderer::screenWidth > 0) {
        shell.uiRotation = ViewerConfig::screenRoll;
        GpuRenderer::SetRotation(shell.uiRotation);
    }
    FrameClock::state.frameCount = 0;
    // A value of 0 or less leaves the screen brightness as it is.
    if (ViewerConfig::vrBrightness > 0) GpuRenderer::SetScreenBrightness(ViewerConfig::vrBrightness);
    GpuRenderer::ResetOverlayOffset(true);
    MenuScreen::showTwin = true;
    ViewerConfig::noViewerChosen = false;
    shell.transitionState = std::string(TransitionState::IDLE);
    if (!shell.showHotspots) {
        PanoramaViewer::RemoveHotspotSprites();
    } else {
        visit.hotspotRevealTime = 1;
    }
    if (viewer) viewer->RemoveStereoBadge();
    shell.gazeTargetsBlocked = true;
    visit.loadIndicatorHideTime = 0;
    // Rebuilds a list that already has entries, while LeaveSteps does so only for a list that is
    // still empty.
    if (SettingsScreen::state.menu && ViewerListBuilt()) MenuScreen::RebuildViewerItems(true);
}

void LeaveSteps() {
    auto& shell = PanoramaViewer::shell;
    auto& visit = PanoramaViewer::visit;
    platform::Gyroscope::StopFullscreenMode();
    const double flat = FlatRotation();
    shell.uiRotation = flat;
    // Start and target get the same angle as the rotation itself, so together they describe no
    // turn.
    GpuRenderer::rotationStart = flat;
    GpuRenderer::rotationTarget = flat;
    if (SettingsScreen::state.menu) {
        MenuScreen::keyNavigation = false;
        MenuScreen::menuDragging = false;
        MenuScreen::focusIndex = -1;
        // NaN compares false with every bound, so the old pointer position cannot fall inside an
        // item.
        MenuScreen::pointerX = MenuScreen::NaN;
        MenuScreen::pointerY = MenuScreen::NaN;
    }
    PanoramaViewer::SetCameraMode(PanoramaViewer::CAMERA_MODE_NONE);
    GpuRenderer::SetScreenBrightness(ViewerConfig::VR_BRIGHTNESS_NORMAL);
    visit.hotspotRevealTime = 1;
    visit.loadIndicatorHideTime = -1;
    // The badge can be absent here, as EnterSteps has the viewer remove it.
    if (visit.stereoPanorama && visit.stereoBadge) visit.stereoBadge->visible = true;
    if (SettingsScreen::state.menu && !ViewerListBuilt()) {
        MenuScreen::RebuildViewerItems(true);
    }
}

}  // namespace

// True does not prove that the mode changed: it is also returned when the mode was already set and
// when there is no GPU display. Only the hint gives false.
bool SettingsScreen::SetVrMode(bool on) {
    if (GpuRenderer::vrMode == on) return true;
    auto& shell = PanoramaViewer::shell;
    // This condition is the exact opposite of the early return in ShowSensorHint, so the call
    // below does put up the dialog and its result can be dropped. The dialog sets both flags, so
    // the next request to enter passes. The Daydream viewer skips the hint.
    if (on && (!MenuScreen::showTwin || ViewerConfig::noViewerChosen) &&
        ViewerConfig::currentViewer != ViewerConfig::VIEWER_DAYDREAM_MODE) {
        (void)ShowSensorHint(true);
        return false;
    }
    // Only the GPU draws the eyes; VR state set under the flat display would show nothing of it.
    if (on && !shell.gpuActive) {
        if (!state.noGpuLogged) Log("Settings: VR needs the GPU");
        state.noGpuLogged = true;
        return true;
    }
    PanoramaViewer* viewer = Viewer();
    shell.vrButtonLevel = shell.toolbarIdleLevel;
    // Set before the steps, so that whatever they call and reads the mode finds the new one.
    GpuRenderer::vrMode = on;
    if (on) {
        EnterSteps(viewer);
    } else {
        LeaveSteps();
    }
    GpuRenderer::Reset(true);
    // Inside the menu the indicator is rebuilt only if there is one; outside it, in either case.
    if (!shell.inMenu || PanoramaViewer::visit.loadIndicator) PanoramaViewer::visit.loadIndicatorRebuild = true;
    if (state.menu) MenuScreen::UpdateViewerSettingsItems();
    if (viewer) viewer->UpdateSunFlare();
    GpuRenderer::UpdateViewSize();
    GpuRenderer::DropEyeViews();
    if (viewer) viewer->RemoveVrButtons();
    if (GpuRenderer::screenWidth > 0) {
        ViewerConfig::ComputeVrLayout(GpuRenderer::screenWidth, GpuRenderer::screenHeight);
    }
    if (viewer) viewer->SetSystemIdleMode(on);
    MenuScreen::layoutDirty = true;
    if (viewer) viewer->RemoveVrPointer();
    return true;
}

bool SettingsScreen::ShowSensorHint(bool enterVr, std::string_view parameterKey) {
    if (MenuScreen::showTwin && !ViewerConfig::noViewerChosen) return true;
    // Records what asked for the hint, one field per call. A parameter key wins over enterVr, so a
    // call with both leaves hintForVrEntry untouched.
    if (!parameterKey.empty()) {
        state.hintForParameter = std::string(parameterKey);
    } else if (enterVr) {
        state.hintForVrEntry = true;
    } else {
        state.hintForVrButton = true;
    }
    DisposeSlot();
    auto& shell = PanoramaViewer::shell;
    if (!HeadTracker::state.hasGyroscope) {
        state.activeDialog = std::make_unique<MessageDialog>(
            1, Localizer::Translate(HEAD_TILT_TEXT), false, 2, std::string("Devam;OK;استمرار"), "CHECK", GREEN,
            RED, "center", true, std::string("HEAD_BEND_JPG"));
        if (state.menu) state.menu->backToSettings = true;
        shell.gyroCalibrationRequested = false;
    } else {
        // The Arabic text is given 5 lines, the other languages 6.
        const int lines = Localizer::state.language == Localizer::LANGUAGE_ARABIC ? 5 : 6;
        state.activeDialog =
            std::make_unique<MessageDialog>(1, Localizer::Translate(CALIBRATION_TEXT), false, lines,
                                            std::string("Devam;Continue;استمرار"), std::nullopt, GREY, RED);
        state.activeDialog->cancelLabel = std::nullopt;
        // The label was removed after construction, so the dialog is laid out again without it.
        state.activeDialog->Layout();
        shell.gyroCalibrationRequested = true;
        platform::Gyroscope::SetBiasNoise(0.04, 0.012);
    }
    // The hint counts as given once it is shown, not once it is closed: another call returns true
    // even while the dialog is open.
    MenuScreen::showTwin = true;
    ViewerConfig::noViewerChosen = false;
    state.highlightedItem.reset();
    RefreshItemStates();
    return false;
}
