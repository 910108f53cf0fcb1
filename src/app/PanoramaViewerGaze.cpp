// The gaze step of every frame: in VR with head control the view centre is the pointer, and a gaze resting
// on a menu tile, a VR button or a hotspot fires it after a dwell; a held-still head ends a viewer-parameter
// adjustment. Then the head-bend hint of the VR menu and the pointer's visibility. Outside VR the step draws
// the gyroscope calibration ring while the settings screen asks for it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "menu/MenuScreen.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Assets.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

namespace {

// Gaze times in milliseconds, as FrameClock::state.now counts them. A hotspot has its own pie
// start but no dwell of its own: it fires after SITE_DWELL.
constexpr int MENU_PIE_START = 1000;
constexpr int MENU_DWELL = 2500;
constexpr int ADJUST_PIE_START = 1000;
constexpr int ADJUST_DWELL = 4000;
constexpr int SITE_PIE_START = 500;
constexpr int SITE_DWELL = 2000;
constexpr int HOTSPOT_PIE_START = 1000;
// A menu pointer sample outside every view, so that the menu takes the gaze as a hover.
constexpr double NO_RAW_POINT = -10000;

bool HeadControl() {
    return PanoramaViewer::shell.cameraMode == PanoramaViewer::CAMERA_MODE_HEAD;
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// NaN and infinities become 0, so a hotspot with an unusable arrival angle still gives a usable
// number.
double FiniteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

// A dwell started at clock 0 or 1 would read as none or as a tap.
int DwellStart(int now) {
    return std::max(now, 2);
}

}  // namespace

// focusStartTime holds three meanings: 0 is no dwell, 1 is fire at once, and a larger value is the
// clock at the dwell's start. The first call only starts the dwell. With a start at 5000 and a
// dwellTime of 2000 it fires from 7001 on, and again on every later call until the caller sets the
// start back to 0.
bool PanoramaViewer::DwellFires() {
    auto& s = shell;
    if (s.focusStartTime == 0) {
        s.focusStartTime = DwellStart(FrameClock::state.now);
        return false;
    }
    return s.focusStartTime == 1 || FrameClock::state.now - s.focusStartTime > s.dwellTime;
}

// The gaze point is the viewport centre shifted by the overlay offsets. In a rotated view the axes
// swap, so x comes from the height: with h 1000 and an eye height of 900 it starts at 500 + 50,
// then takes off overlayOffsetY and moves by the asymmetry, whose sign follows the flip.
PointerSample PanoramaViewer::GetVrGazePoint() const {
    const double w = GpuRenderer::GetViewportWidth(), h = GpuRenderer::GetViewportHeight();
    PointerSample sample;
    if (GpuRenderer::viewRotated) {
        const double asymmetry = ViewerConfig::verticalAsymmetry;
        sample.x = h / 2 + (h - ViewerConfig::eyeViewportHeight) / 2 - GpuRenderer::overlayOffsetY;
        sample.x += ViewerConfig::landscapeFlipped ? asymmetry : -asymmetry;
        sample.y = GpuRenderer::overlayOffsetX + w / 2;
    } else {
        sample.x = GpuRenderer::overlayOffsetX + w / 2;
        sample.y = ViewerConfig::eyeCenterY + GpuRenderer::overlayOffsetY;
    }
    sample.ms = FrameClock::state.now;
    sample.frame = FrameClock::state.frameCount;
    return sample;
}

// Compares the great-circle angle between view and sprite with half the sprite's angular width.
// For a width of 10 degrees, 4 degrees away gives r 0.8, a hit; 7.5 degrees gives r 1.5, a miss
// with a pointer alpha of 0.5, which reaches 0 at r 2.5. The test also sets the alpha of the
// sprite, and only ever raises that of the pointer, so the closest button tested in a frame
// decides it.
bool PanoramaViewer::IsGazeOn(GpuSprite& view) {
    auto& s = shell;
    const double lg = Radians(s.viewYaw), pg = Radians(s.viewPitch);
    // A sprite's yaw has the opposite sign to the view's yaw, hence the negation.
    const double lv = Radians(-view.yaw), pv = Radians(view.pitch);
    double dl = std::fmod(std::fabs(lv - lg), 2 * std::numbers::pi);
    // Takes the short way round: yaws of 350 and 10 degrees differ by 340, which becomes 20.
    if (dl > std::numbers::pi) dl = 2 * std::numbers::pi - dl;
    const double dp = std::fabs(pv - pg);
    const double sinP = std::sin(dp / 2), sinL = std::sin(dl / 2);
    // Rounding could push the sum just past 1, and sqrt(1 - a) would then be NaN.
    const double a = std::clamp(sinP * sinP + std::cos(pg) * std::cos(pv) * sinL * sinL, 0.0, 1.0);
    const double d = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)) * 180 / std::numbers::pi;
    const double r = d / (0.5 * view.angularWidth);
    const bool on = r < 1;
    view.alpha = on ? 0.75 : 0.25;
    if (s.gazePointer) s.gazePointer->alpha = std::max(s.gazePointer->alpha, on ? 1 : std::max(0.0, 1.25 - 0.5 * r));
    return on;
}

// Cuts a running dwell short: a start of 1 makes the next gaze step fire without waiting. The
// menu's start is set too, because MenuGazeStep reads that one and overwrites the shell's. With no
// dwell running it records the touch time and returns false.
bool PanoramaViewer::FireGazeDwell() {
    auto& s = shell;
    if (s.focusStartTime > 0) {
        s.focusStartTime = 1;
        if (s.menu && s.menu->focusStartTime > 0) s.menu->focusStartTime = 1;
        return true;
    }
    lastTouchTime = FrameClock::state.now;
    return false;
}

void PanoramaViewer::GazeExit() {
    DisposeActiveDialog();
    (void)inputCalls->GoBack();
    shell.focusStartTime = 0;
}

void PanoramaViewer::VrGazeStep() {
    auto& s = shell;
    if (!GpuRenderer::vrMode) {
        if (s.gyroCalibrationRequested) {
            UpdateVrPointer();
        } else {
            RemoveVrPointer();
        }
        return;
    }
    // The three cases are alternatives: the parameter page leaves the menu without opening a site.
    if (HeadControl()) {
        if (s.inMenu) {
            MenuGazeStep();
        } else if (!ViewerConfig::adjustedParameter.empty()) {
            AdjustmentGazeStep();
        } else {
            SiteGazeStep();
        }
    }
    // These two run after the gaze case, since the pointer's visibility depends on the
    // gazeTargetsBlocked flag and the alpha that SiteGazeStep has just set.
    StepHeadBendHint();
    StepGazePointerVisibility();
}

void PanoramaViewer::MenuGazeStep() {
    auto& s = shell;
    PointerSample gaze = GetVrGazePoint();
    currentPointer = gaze;
    // Only a changed gaze point is passed on as a hover, so a resting gaze causes no redraw here.
    if (lastGazePoint && (gaze.x != lastGazePoint->x || gaze.y != lastGazePoint->y)) {
        OnPointerMoveFrame(gaze.x, gaze.y, NO_RAW_POINT, NO_RAW_POINT);
        GpuRenderer::needsRedraw = true;
    }
    lastGazePoint = gaze;
    s.dwellPieStart = MENU_PIE_START;
    s.dwellTime = MENU_DWELL;
    MenuScreen* menu = s.menu.get();
    // In the menu the dwell start belongs to the menu; the shell holds a copy, renewed each frame.
    s.focusStartTime = menu != nullptr ? menu->focusStartTime : 0;
    if (menu == nullptr || menu->focusStartTime <= 0) return;
    if (menu->focusStartTime != 1 && FrameClock::state.now - menu->focusStartTime <= MENU_DWELL) return;
    if (inputCalls->ActivateItem(true)) {
        inputCalls->OpenSiteFromMenu(inputCalls->GetOpenSiteUrl());
    } else if (MenuScreen::state.shownLevel == 0 && ViewerConfig::vrStripColumns <= 5) {
        GpuRenderer::overlayOffsetX = 0;
    }
    s.focusStartTime = 0;
    if (s.menu) s.menu->focusStartTime = 0;
}

void PanoramaViewer::AdjustmentGazeStep() {
    auto& s = shell;
    s.dwellPieStart = ADJUST_PIE_START;
    s.dwellTime = ADJUST_DWELL;
    // Any head movement starts the four seconds over, so the value is kept only after an unbroken
    // rest.
    if (IsHeadMoving()) {
        s.focusStartTime = 0;
        return;
    }
    if (DwellFires()) {
        (void)inputCalls->GoBack();
        s.focusStartTime = 0;
        if (s.menu) s.menu->focusStartTime = 0;
    }
}

// The branches are in order of priority, and at most one target is timed per frame. Since the
// targets share focusStartTime, a gaze passing directly from one to another carries the elapsed
// time along.
void PanoramaViewer::SiteGazeStep() {
    auto& s = shell;
    s.dwellPieStart = SITE_PIE_START;
    s.dwellTime = SITE_DWELL;
    const bool ready = IsVrSceneReady();
    if (!s.gazePointer && !(visit.loadIndicator && !ready)) UpdateVrPointer();
    // IsGazeOn only raises this alpha, so it has to start each frame at 0.
    if (s.gazePointer) s.gazePointer->alpha = 0;
    s.gazeOnTarget = false;
    DimVrButtons();
    for (const SpritePtr& button : {s.vrPreviousButton, s.vrNextButton}) {
        if (button) button->visible = !visit.vrSiteButtonsHidden;
    }

    const int hotspot = visit.hoveredHotspot;
    if (!ready || visit.loadIndicator) {
        // After loading, the targets stay blocked until the view's pitch leaves the exit button's
        // band, so a gaze already resting there does not exit at once. With the button at pitch
        // -40 and 10 wide, the block ends above -35 or below -45. Without an exit button it ends
        // on the first ready frame.
        s.gazeTargetsBlocked = true;
        s.focusStartTime = 0;
    } else if (s.gazeTargetsBlocked) {
        const SpritePtr& exit = s.vrExitButton;
        if (!exit || std::fabs(s.viewPitch - exit->pitch) > exit->angularWidth / 2) s.gazeTargetsBlocked = false;
        s.focusStartTime = 0;
    } else if (hotspot >= 0) {
        s.gazeOnTarget = true;
        s.dwellPieStart = HOTSPOT_PIE_START;
        // DwellFires comes first because it also starts the dwell; the bounds matter only once it
        // fires.
        if (DwellFires() && visit.siteHotspots && hotspot < static_cast<int>(visit.siteHotspots->size()))
            JumpToGazedHotspot(hotspot);
    } else if (GpuRenderer::testSiteMode) {
        s.focusStartTime = 0;
    } else if (s.vrExitButton && IsGazeOn(*s.vrExitButton)) {
        s.gazeOnTarget = true;
        if (DwellFires()) GazeExit();
    } else if (s.vrPreviousButton && s.vrPreviousButton->visible && IsGazeOn(*s.vrPreviousButton)) {
        s.gazeOnTarget = true;
        if (DwellFires()) {
            OpenPreviousSite();
            s.focusStartTime = 0;
        }
    } else if (s.vrNextButton && s.vrNextButton->visible && IsGazeOn(*s.vrNextButton)) {
        s.gazeOnTarget = true;
        if (DwellFires()) {
            OpenNextSite();
            s.focusStartTime = 0;
        }
    } else {
        // Looking up from the buttons turns them to the heading; looking down at them keeps them still.
        if (const SpritePtr& row = s.vrPreviousButton ? s.vrPreviousButton : s.vrExitButton) {
            // A row at pitch -60, 10 high, with fovBelow 20 follows the heading while the view is
            // above -30. The cap of -15 applies when the sum is higher.
            if (s.viewPitch > std::min(-15.0, row->pitch + row->angularHeight + ViewerConfig::fovBelow))
                MoveVrButtons(s.viewYaw);
        }
        s.focusStartTime = 0;
    }
}

// The index must be valid for visit.siteHotspots. The hotspot is a reference into the visit, so
// all its values are read before ResetVisit, and the statistics are sent before it as well.
// Without a target URL only the dwell is cleared.
void PanoramaViewer::JumpToGazedHotspot(int index) {
    auto& s = shell;
    const Hotspot& hotspot = (*visit.siteHotspots)[static_cast<size_t>(index)];
    const std::optional<std::string> url =
        HotspotTargetUrl(siteUrl.value_or(std::string()), hotspot.targetPanoramaId.value_or(std::string()));
    s.focusStartTime = 0;
    if (!url) return;
    DisposeActiveDialog();
    visit.pendingArrivalYaw = FiniteOrZero(hotspot.arrivalYaw);
    visit.pendingArrivalPitch = FiniteOrZero(hotspot.arrivalPitch);
    visit.pendingArrivalFov = FiniteOrZero(hotspot.arrivalZoom);
    jumpTargetPanoId = hotspot.targetPanoramaId;
    if (visit.bytesDownloaded > 0) SendUsageStatistics();
    inputCalls->ResetVisit(false);
    inputCalls->OpenSite(*url);
}

// The hint is for devices with neither a gyroscope nor a compass in use. It asks for a left turn
// first, then a right one, and goes away once both are done.
void PanoramaViewer::StepHeadBendHint() {
    auto& s = shell;
    const auto& head = HeadTracker::state;
    const int tileSize = ViewerConfig::vrMenuTileSize;
    s.headBendHintWanted.reset();
    if (s.inMenu && ViewerConfig::adjustedParameter.empty() && !visit.loadIndicator && !head.hasGyroscope &&
        !(head.hasCompass && head.useCompass)) {
        if (!head.turnedLeft) {
            s.headBendHintWanted = std::string(SHOW_HEAD_BEND_LEFT);
        } else if (!head.turnedRight) {
            s.headBendHintWanted = std::string(SHOW_HEAD_BEND_RIGHT);
        }
    }
    // A changed direction or tile size drops the old sprite; the code below can build its
    // successor in the same frame.
    if (s.headBendHintWanted != s.headBendHintShown || tileSize != s.headBendHintSize) {
        if (s.headBendHint) GpuRenderer::RemoveView(s.headBendHint, true);
        s.headBendHint = nullptr;
        s.headBendHintShown = s.headBendHintWanted;
    }
    MenuScreen* menu = s.menu.get();
    if (!s.headBendHintWanted || !s.inMenu || menu == nullptr || !menu->vrWindowFrame || !s.gazePointer ||
        s.headBendHint)
        return;
    std::optional<platform::Bitmap> picture = Assets::GetBitmap("HEAD_BEND_JPG");
    // A missing picture is tried again next frame. The height check also protects the division for
    // the scale.
    if (!picture || picture->Height() <= 0) return;
    if (*s.headBendHintWanted == SHOW_HEAD_BEND_RIGHT) {
        platform::Bitmap mirrored(picture->Width(), picture->Height());
        {
            platform::Canvas canvas(mirrored);
            // Mirrors with x' = width - x: in a picture 200 wide, x 30 lands at 170.
            canvas.Transform({-1, 0, 0, 1, static_cast<double>(picture->Width()), 0});
            canvas.DrawBitmap(*picture);
        }
        picture = std::move(mirrored);
    }
    s.headBendHint = GpuRenderer::AddUiView(&*picture);
    GpuSprite& hint = *s.headBendHint;
    // The hint is half a menu tile high: a tile size of 300 and a picture height of 600 give a
    // scale of 0.25, so 150.
    const double scale = 0.5 * tileSize / picture->Height();
    hint.scaleX = hint.scaleY = scale;
    hint.x = GpuRenderer::GetViewportWidth() / 2.0 - picture->Width() * scale / 2;
    hint.y = menu->vrWindowFrame->y + 1.1 * menu->vrWindowFrame->height;
    s.headBendHintSize = tileSize;
}

void PanoramaViewer::StepGazePointerVisibility() {
    auto& s = shell;
    const bool camera = HeadControl();
    const int hotspot = visit.hoveredHotspot;
    const bool hotspotValid =
        hotspot >= 0 && visit.siteHotspots && hotspot < static_cast<int>(visit.siteHotspots->size());
    if (s.inMenu || !ViewerConfig::adjustedParameter.empty()) {
        if (OsNameContains("Windows 8") || camera) {
            UpdateVrPointer();
            if (s.gazePointer) s.gazePointer->visible = true;
        } else if (s.gazePointer) {
            s.gazePointer->visible = false;
        }
    } else if (hotspotValid && camera && IsVrSceneReady()) {
        UpdateVrPointer();
        if (s.gazePointer) {
            const Hotspot& target = (*visit.siteHotspots)[static_cast<size_t>(hotspot)];
            // Over a hotspot the pointer snaps to the hotspot's own direction instead of staying
            // at the view centre.
            s.gazePointer->yaw = target.hotspotYaw;
            s.gazePointer->pitch = target.hotspotPitch;
            s.gazePointer->visible = true;
            s.gazePointer->alpha = 1;
        }
        s.pointerHotspot = hotspot;
    } else if (!s.gazeTargetsBlocked && camera && IsVrSceneReady() && !visit.loadIndicator) {
        UpdateVrPointer();
        if (s.gazePointer) {
            GpuSprite& pointer = *s.gazePointer;
            pointer.visible = true;
            // Undoes the direction a hotspot may have left on the pointer.
            pointer.yaw = pointer.pitch = 0;
            // Fades the pointer with its distance from the buttons, plus the hotspots' alpha above
            // their minimum. With that alpha at the minimum, 1 becomes 0.9 and 0.5 becomes 0.45.
            pointer.alpha = std::min(0.9, 0.9 * pointer.alpha + visit.hotspotAlpha - HOTSPOT_MIN_ALPHA);
        }
    }
}
