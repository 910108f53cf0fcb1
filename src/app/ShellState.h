#pragma once
// The shell's class-wide fields: the launcher, the head tracker, the menu and the dialog slot, the drawn view
// (field of view, yaw, pitch, roll), the screen rotation, the user's display settings and the VR overlay's
// views. One record, reached as `PanoramaViewer::shell.x` and reset whole between tests.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/ShellRecords.h"
#include "platform/graphics2d.h"

class GpuSprite;
class HeadTracker;
class Launcher;
class MenuScreen;
class MessageDialog;
namespace platform {
class DisplayObject;
}

struct ShellState {
    using SpritePtr = std::shared_ptr<GpuSprite>;
    static constexpr std::string_view CAMERA_MODE_NONE = "none";

    Launcher* rootSprite = nullptr;  // the launcher; carries the context menu
    std::unique_ptr<HeadTracker> headTracker;
    bool gpuActive = false;            // the GPU renderer is attached and in use
    std::unique_ptr<MenuScreen> menu;  // none in the web embedding and the direct start
    bool inMenu = false;
    std::optional<std::string> pendingSiteUrl;
    std::unique_ptr<MessageDialog> activeDialog;  // the viewer's dialog slot
    bool showDebugOverlay = false;
    std::string cameraMode{CAMERA_MODE_NONE};
    double viewFov = 0;
    double viewYaw = 0;
    double viewPitch = 0;
    double roll = 0;
    double uiRotation = 0;  // 0, 90, -90 or 180
    bool sleepMode = false;
    bool pointerDown = false;
    std::string transitionState{TransitionState::IDLE};
    bool showHotspots = true;       // settings key SHOW_HOTSPOTS
    bool showSunflare = true;       // settings key SHOW_SUNFLARE
    bool limitToLevel1 = false;     // settings key LIMIT_TO_LEVEL1
    bool lockScreenRotate = false;  // settings key LOCK_SCREEN_ROTATE
    int cameraPermission = -1;
    int lastHeadMoveTime = 0;       // 0: the next activity check counts as activity
    int sleepDelay = 60000;         // ms without activity before VR sleeps
    bool pressDuringSleep = false;  // head movement no longer wakes; the release does
    int focusStartTime = 0;            // the gaze dwell's start in ms; 0 none, 1 fires at the next check
    std::optional<int> lastKeyUpTime;  // clock ms of the last key-up; none before the first
    double toolbarIdleLevel = 0.5;
    double vrButtonLevel = 0.5;
    double twinButtonZoomFactor = 1.3;
    bool gyroCalibrationRequested = false;
    bool gazeTargetsBlocked = false;
    SpritePtr gazePointer;
    SpritePtr vrExitButton;
    SpritePtr vrPreviousButton;
    SpritePtr vrNextButton;
    double lastUiRotation = 0;  // uiRotation at the end of the previous panorama frame
    double headRefPitch = std::numeric_limits<double>::quiet_NaN();
    double headRefRoll = std::numeric_limits<double>::quiet_NaN();
    double headRefHeading = std::numeric_limits<double>::quiet_NaN();
    // The GPU failure message, and its screen on the stage's 2D list (drawn again at a new stage size).
    std::optional<std::string> displayErrorText;
    std::shared_ptr<platform::DisplayObject> displayErrorView;
    SpritePtr overlayTextView;  // debug overlay or VR viewer-value editor text
    SpritePtr headBendHint;     // the VR head-bend hint view
    double vrZoom = 0;          // 0..1, 1 = full
    // The settings file watched while the phone's own VR view runs, as it was at the hand-off.
    int daydreamExitCountdown = -1;  // frames left before the exit; -1 not started
    std::filesystem::path watchedSettingsFile;
    bool watchedSettingsExisted = false;
    int64_t watchedSettingsTime = 0;  // ms
    // The gaze pointer's picture, kept between frames so that the dwell pie grows on it; its mode and the
    // clock ms up to which the pie is drawn (0 none).
    std::optional<platform::Bitmap> gazePointerBitmap;
    std::string pointerMode;
    int pieDrawnUntil = 0;
    double gyroMotionLevel = 0;          // 0..1: how much the phone turned lately (the calibration ring)
    double vrSiteButtonYawOffset = 25;   // degrees between the exit button and the previous and next ones
    // The gaze dwell: the pie starts and the target fires these ms after focusStartTime.
    int dwellPieStart = 0;
    int dwellTime = 2000;
    bool gazeOnTarget = false;  // on a button or a hotspot: the pointer is a bullseye
    int pointerHotspot = -1;    // the hotspot the pointer is parked on
    // The head-bend hint wanted this frame and shown last, and the tile size it was built for.
    std::optional<std::string> headBendHintWanted;
    std::optional<std::string> headBendHintShown;
    int headBendHintSize = 0;
    void Reset();
};
