// Lifecycle, orientation and the hand-off to the phone's own VR view.
#include <cmath>
#include <limits>

#include "app/PanoramaViewer.h"
#include "content/ContentStorage.h"
#include "content/FrameClock.h"
#include "menu/Catalogue.h"
#include "menu/MenuScreen.h"
#include "menu/SettingsScreen.h"
#include "platform/device_extension.h"
#include "platform/filesystem.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "viewer/CardboardParams.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::DeviceOrientation;
using platform::Stage;
using platform::StageOrientation;

// Pauses and resumes sound, screen brightness and frame rate as the app leaves and regains the
// foreground, settles the stage's orientation, and runs the hand-off to the phone's VR view. The
// parts talk through shared flags: OnDeactivate sets appInactive, which StepPhoneVrView waits for
// before it slows the loop and watches the settings file, and daydreamModeStarted tells OnActivate
// that the user has come back from that view. Orientation passes through HeadTracker::state:
// LockOrientation settles the starting turn, and StepUiRotation takes the suggested uiRotation
// into the shell or holds it back.
constexpr double NO_ROTATION = std::numeric_limits<double>::infinity();
// Before this many frames a default stage orientation may still be the platform's first guess.
constexpr int ORIENTATION_WAIT_FRAMES = 10;
// Frames between the settings file's change and the exit, while the phone's VR view runs.
constexpr int DAYDREAM_EXIT_FRAMES = 2;
// The system's own brightness.
constexpr int SYSTEM_BRIGHTNESS = -100;

// The stage turns against the device: LockOrientation gives a phone rotated left the turn 90,
// which becomes RotatedRight here. Values outside the three cases, 0 included, give Default.
StageOrientation StageOrientationOfTurn(int turn) {
    switch (turn) {
        case 90: return StageOrientation::RotatedRight;
        case -90: return StageOrientation::RotatedLeft;
        case 180: return StageOrientation::UpsideDown;
        default: return StageOrientation::Default;
    }
}

// The exists flag keeps a missing file apart from one whose time is 0, so StepPhoneVrView also
// notices the file being created or deleted.
struct SettingsStamp {
    bool exists = false;
    int64_t time = 0;
};

SettingsStamp StampOf(const std::filesystem::path& file) {
    if (file.empty()) return {};
    const auto time = platform::fs::ModificationTime(file);
    return {time.has_value(), time.value_or(0)};
}

}  // namespace

void PanoramaViewer::OnDeactivate() {
    // pausedOnDeactivate marks a pause made here, so that OnActivate does not restart a sound that
    // was already paused before.
    if (soundChannel && !soundPaused) {
        ToggleSound();
        pausedOnDeactivate = true;
    }
    appInactive = true;
    if (GpuRenderer::vrMode && ViewerConfig::vrBrightness > 0) GpuRenderer::SetScreenBrightness(SYSTEM_BRIGHTNESS);
    // Clearing this makes the next OnActivate apply the viewer again, unless the check has been
    // done in between.
    CardboardParams::phoneParamsChecked = false;
}

void PanoramaViewer::OnActivate() {
    if (ViewerConfig::daydreamModeStarted) {
        ViewerConfig::daydreamModeStarted = false;
        // The rest of this handler still runs; the loop ends after this turn.
        Stage::RequestExit();
        // StepPhoneVrView disposed of the GPU context and cleared gpuActive, so the renderer has
        // to be set up again before the settings are read and VR is left.
        SetUpRenderer();
        Catalogue::ReadSettingsFile();
        if (GpuRenderer::vrMode) (void)SettingsScreen::SetVrMode(false);
    }
    if (soundChannel && soundPaused && pausedOnDeactivate) {
        ToggleSound();
        pausedOnDeactivate = false;
    }
    // Undoes the rate of 1 that StepPhoneVrView sets. It must come before the new frame clock,
    // which is built from the stage's current rate.
    if (FrameClock::state.targetFrameRate < nominalFrameRate) {
        Stage::SetFrameRate(nominalFrameRate);
        FrameClock::state.targetFrameRate = static_cast<int>(nominalFrameRate);
    }
    frameClock.emplace(Stage::FrameRate());
    appInactive = false;
    if (GpuRenderer::vrMode && ViewerConfig::vrBrightness > 0) {
        GpuRenderer::SetScreenBrightness(ViewerConfig::vrBrightness);
    }
    if (!CardboardParams::phoneParamsChecked) ViewerConfig::ApplyViewer();
}

void PanoramaViewer::OnExiting() { Catalogue::WriteSettingsFile(true); }

// Returns false only while the stage still reports its default orientation in the first frames;
// nothing is locked then and a later call has to try again. A deviceTurn of -1 means the turn is
// not yet known.
bool PanoramaViewer::LockOrientation() {
    auto& tracker = HeadTracker::state;
    GpuRenderer::ReadScreenInfo();
    bool startTurnSet = false;
    if (tracker.deviceTurn == -1) {
        const DeviceOrientation device = Stage::GetDeviceOrientation();
        if (device == DeviceOrientation::RotatedLeft) {
            tracker.deviceTurn = 90;
        } else if (device == DeviceOrientation::RotatedRight) {
            tracker.deviceTurn = -90;
        } else {
            switch (Stage::GetOrientation()) {
                case StageOrientation::RotatedRight: tracker.deviceTurn = 90; break;
                case StageOrientation::RotatedLeft: tracker.deviceTurn = -90; break;
                case StageOrientation::UpsideDown: tracker.deviceTurn = 180; break;
                case StageOrientation::Default:
                    if (FrameClock::state.frameCount < ORIENTATION_WAIT_FRAMES) return false;
                    tracker.deviceTurn = 0;
                    break;
                case StageOrientation::Unknown: break;
            }
            const bool landscape = Stage::Width() > Stage::Height();
            // A stage that is wider than high without any turn starts as -90; otherwise the
            // detected turn is kept. startTurnSet then protects this value from the assignment
            // further down, which would replace -90 with 0.
            tracker.startDeviceTurn = tracker.deviceTurn == 0 && landscape ? -90 : tracker.deviceTurn;
            startTurnSet = true;
            Stage::SetAutoOrients(false);
        }
    }
    if (tracker.deviceTurn != -1) {
        if (shell.headTracker) shell.headTracker->Update();
        Stage::SetAutoOrients(false);
        if (!tracker.hasOrientationExtension) tracker.deviceTurn = 0;
        Stage::SetOrientation(StageOrientationOfTurn(tracker.deviceTurn));
        if (!startTurnSet) tracker.startDeviceTurn = tracker.deviceTurn;
        tracker.deviceTurn = 0;
        tracker.uiRotation = 0;
    }
    return true;
}

void PanoramaViewer::StepPhoneVrView() {
    auto& s = shell;
    const bool handOff = ViewerConfig::currentViewer == ViewerConfig::VIEWER_DAYDREAM_MODE &&
                         GpuRenderer::vrMode && !ViewerConfig::daydreamModeStarted;
    if (handOff) {
        Catalogue::WriteSettingsFile(true);
        if (!platform::Gyroscope::TessaricDaydream()) {
            ViewerConfig::daydreamAvailable = false;
            (void)SettingsScreen::SetVrMode(false);
            MenuScreen::RebuildViewerItems(false);
        } else {
            ViewerConfig::daydreamModeStarted = true;
            s.watchedSettingsFile = ContentStorage::GetSettingsFile().value_or(std::filesystem::path());
            // The stamp is taken after WriteSettingsFile above, so the app's own write does not
            // count as the change that ends the wait.
            const SettingsStamp stamp = StampOf(s.watchedSettingsFile);
            s.watchedSettingsExisted = stamp.exists;
            s.watchedSettingsTime = stamp.time;
        }
    }
    if (!ViewerConfig::daydreamModeStarted) return;
    if (s.gpuActive) {
        GpuRenderer::DisposeContext();
        s.gpuActive = false;
    }
    // The context is already released at this point, but the slow loop and the file watch wait
    // until OnDeactivate has run.
    if (!appInactive) return;
    Stage::SetFrameRate(1);
    FrameClock::state.targetFrameRate = 1;
    ++FrameClock::state.frameCount;
    // A negative countdown means no change has been seen. After a change it is set to 2, the next
    // two steps take it to 1 and 0, and the third requests the exit.
    if (s.daydreamExitCountdown > 0) {
        --s.daydreamExitCountdown;
    } else if (s.daydreamExitCountdown == 0) {
        Stage::RequestExit();
    } else {
        const SettingsStamp stamp = StampOf(s.watchedSettingsFile);
        if (stamp.exists != s.watchedSettingsExisted || stamp.time != s.watchedSettingsTime) {
            s.daydreamExitCountdown = DAYDREAM_EXIT_FRAMES;
        }
    }
}

void PanoramaViewer::StepUiRotation() {
    auto& s = shell;
    auto& tracker = HeadTracker::state;
    if (MenuScreen::state.saveViewerDialog) tracker.uiRotation = 0;
    const bool headControl = s.cameraMode == CAMERA_MODE_HEAD;
    if (headControl) deferredRotation = NO_ROTATION;
    const double suggested = tracker.uiRotation;
    // A suggestion of -1 means there is none. Either way nothing is left to apply, so a turn held
    // back earlier is forgotten.
    if (suggested == -1 || suggested == s.uiRotation) {
        deferredRotation = NO_ROTATION;
        return;
    }
    // A held-back turn stays held even after the finger lifts, until the suggestion changes or
    // head control clears it above.
    if (suggested == deferredRotation || GpuRenderer::vrMode) return;
    if (s.pointerDown && !headControl) {
        // A turn while the user touches the screen is kept back, and the press becomes a drag.
        deferredRotation = suggested;
        tapMaySelectHotspot = false;
        if (s.menu) {
            MenuScreen::state.menuDragging = true;
            MenuScreen::state.focusIndex = -1;
        }
    } else if (!s.lockScreenRotate) {
        s.uiRotation = suggested;
        deferredRotation = NO_ROTATION;
    }
}
