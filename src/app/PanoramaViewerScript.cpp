// Headless script commands of the viewer, test support all: the view set at once (the field of view and the
// direction, each in its wanted, smoothed and drawn stage), a transition snapshot, the content rotation, a
// hotspot flight to a panorama of the open group, the lock that holds the idle auto-pan, the back action, and
// the start and end of a viewer-parameter adjustment in VR as the viewer page makes them. They stand in for
// input in tests and change nothing else.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "content/ContentStorage.h"
#include "content/FrameClock.h"
#include "platform/filesystem.h"
#include "platform/log.h"
#include "platform/script.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::ScriptCommands;

// The one viewer of the run, or none before the launcher has made it.
PanoramaViewer* RunningViewer() {
    Launcher* root = PanoramaViewer::shell.rootSprite;
    return root != nullptr ? root->viewer.get() : nullptr;
}

// A transition kind by its script name, or none.
std::optional<std::string_view> TransitionKind(std::string_view name) {
    if (name == "forward") return GpuRenderer::FORWARD_ZOOM;
    if (name == "backward") return GpuRenderer::BACKWARD_ZOOM;
    if (name == "fade") return GpuRenderer::JUST_FADE;
    return std::nullopt;
}

// The flight of a hotspot at (yaw, pitch) on the sphere to panorama id, arriving at the target's stored
// start view, as a hotspot's tap starts it.
void StartFlight(PanoramaViewer& viewer, const std::string& id, double yaw, double pitch, double fov) {
    auto& s = PanoramaViewer::shell;
    PanoramaViewer::visit.pendingArrivalFov = 0;
    viewer.keepFovOnArrival = false;
    viewer.jumpFromYaw = -s.viewYaw;
    viewer.jumpFromPitch = s.viewPitch;
    viewer.jumpFromFov = s.viewFov;
    // The shorter way round.
    viewer.jumpToYaw = yaw;
    if (viewer.jumpToYaw - viewer.jumpFromYaw > 180) viewer.jumpToYaw -= 360;
    if (viewer.jumpToYaw - viewer.jumpFromYaw < -180) viewer.jumpToYaw += 360;
    viewer.jumpToPitch = pitch;
    viewer.jumpToFov = fov;
    viewer.jumpTargetPanoId = id;
    viewer.jumpProgress = 0;
    viewer.jumpStartTime = FrameClock::state.now;
    viewer.jumpDuration =
        viewer.JumpDuration(viewer.jumpToYaw - viewer.jumpFromYaw, viewer.jumpToPitch - viewer.jumpFromPitch);
    s.transitionState = std::string(TransitionState::FADE_IN);
}

// The keys of the parameters that the head pitch can move.
constexpr std::string_view ADJUSTABLE_KEYS[] = {
    ViewerConfig::VIEWER_EYE_SEPARATION, ViewerConfig::VIEWER_LENS_SEPARATION, ViewerConfig::VIEWER_DISTORT,
    ViewerConfig::VIEWER_DISTORT_2,      ViewerConfig::VIEWER_DISTORT_3,       ViewerConfig::VIEWER_DISTORT_LIST,
    ViewerConfig::VIEWER_CHROMA_BLUE,    ViewerConfig::VIEWER_CHROMA_RED,      ViewerConfig::VIEWER_SCREEN_TO_LENS,
    ViewerConfig::VIEWER_RADIUS,         ViewerConfig::VIEWER_VERT_CENTER};

// An adjustment's start (a key) or end (none), as the viewer page and its back action make them.
void SetAdjustment(const std::optional<std::string>& key) {
    if (!GpuRenderer::vrMode) {
        Log("Script adjust outside VR; ", key.value_or("none"));
        return;
    }
    if (key) {
        ViewerConfig::adjustedParameter = *key;
        GpuRenderer::overlayOffsetX = GpuRenderer::overlayOffsetY = 0;
    } else {
        ViewerConfig::RestoreParams();
        ViewerConfig::adjustedParameter.clear();
        GpuRenderer::calibrationBitmapData.reset();
    }
    ViewerConfig::ComputeVrLayout(GpuRenderer::screenWidth, GpuRenderer::screenHeight);
    GpuRenderer::DropEyeViews();
}

}  // namespace

void PanoramaViewer::SetScriptView(const ScriptView& view) {
    if (view.fov) fovTarget = fovSmoothed = shell.viewFov = *view.fov;
    if (view.yaw) {
        yawTarget = yawSmoothed = shell.viewYaw = *view.yaw;
        pitchTarget = pitchSmoothed = shell.viewPitch = view.pitch;
    }
    if (startViewApplied) return;
    // The site's start view will overwrite it.
    if (view.fov) pendingScriptView.fov = view.fov;
    if (view.yaw) {
        pendingScriptView.yaw = view.yaw;
        pendingScriptView.pitch = view.pitch;
    }
}

void PanoramaViewer::RegisterScriptCommands() {
    ScriptCommands::Register("adjust", 1, 1, [](const std::vector<std::string>& args) {
        std::optional<std::string> key;
        if (args[0] != "none") {
            if (std::find(std::begin(ADJUSTABLE_KEYS), std::end(ADJUSTABLE_KEYS), args[0]) ==
                std::end(ADJUSTABLE_KEYS))
                return ScriptCommands::Error("adjust needs none or a viewer parameter key such as VIEWER_RADIUS");
            key = args[0];
        }
        return ScriptCommands::Parsed{[key] { SetAdjustment(key); }, {}};
    });
    // The watched settings file changed or removed by someone else, as the phone's own VR view does.
    ScriptCommands::Register("settings-file", 1, 1, [](const std::vector<std::string>& args) {
        if (args[0] != "touch" && args[0] != "delete") {
            return ScriptCommands::Error("settings-file takes touch or delete, not \"" + args[0] + "\"");
        }
        return ScriptCommands::Parsed{[touch = args[0] == "touch"] {
                                          const auto file = ContentStorage::GetSettingsFile();
                                          if (!file) return;
                                          if (touch) {
                                              const auto read = platform::fs::ReadFile(*file);
                                              (void)platform::fs::WriteFile(*file, read.Ok() ? read.bytes : "");
                                          } else {
                                              (void)platform::fs::RemoveTree(*file);
                                          }
                                      },
                                      {}};
    });
    RegisterViewScriptCommands();
    RegisterScreenScriptCommands();
}

// The view's field of view and direction, the flight and the lock of the idle pan.
void PanoramaViewer::RegisterViewScriptCommands() {
    ScriptCommands::Register("fov", 1, 1, [](const std::vector<std::string>& args) {
        const auto fov = ScriptCommands::Number(args[0]);
        if (!fov || !(*fov > 0 && *fov < 180))
            return ScriptCommands::Error("fov needs degrees above 0 and below 180");
        return ScriptCommands::Parsed{
            [degrees = *fov] {
                if (PanoramaViewer* viewer = RunningViewer())
                    viewer->SetScriptView({.yaw = std::nullopt, .pitch = 0, .fov = degrees});
            },
            {}};
    });
    // The view yaw: positive faces left of the panorama's centre.
    ScriptCommands::Register("look", 2, 2, [](const std::vector<std::string>& args) {
        const auto yaw = ScriptCommands::Number(args[0]);
        const auto pitch = ScriptCommands::Number(args[1]);
        if (!yaw || !pitch || *yaw < -180 || *yaw > 180 || *pitch < -90 || *pitch > 90) {
            return ScriptCommands::Error("look needs a yaw of -180 to 180 and a pitch of -90 to 90 degrees");
        }
        return ScriptCommands::Parsed{
            [y = *yaw, p = *pitch] {
                if (PanoramaViewer* viewer = RunningViewer())
                    viewer->SetScriptView({.yaw = y, .pitch = p, .fov = std::nullopt});
            },
            {}};
    });
    ScriptCommands::Register("jump", 3, 4, [](const std::vector<std::string>& args) {
        const auto yaw = ScriptCommands::Number(args[1]);
        const auto pitch = ScriptCommands::Number(args[2]);
        const auto fov =
            args.size() == 4 ? ScriptCommands::Number(args[3]) : std::optional<double>(FOV_DEFAULT);
        if (!IsSiteId(args[0]))
            return ScriptCommands::Error("jump needs a panorama id of letters, digits, _ and -");
        if (!yaw || !pitch || *yaw < -180 || *yaw > 180 || *pitch < -90 || *pitch > 90)
            return ScriptCommands::Error("jump needs a yaw of -180 to 180 and a pitch of -90 to 90 degrees");
        if (!fov || !(*fov > 0 && *fov < 180))
            return ScriptCommands::Error("jump needs a field of view above 0 and below 180 degrees");
        return ScriptCommands::Parsed{[id = args[0], y = *yaw, p = *pitch, f = *fov] {
                                          if (PanoramaViewer* viewer = RunningViewer())
                                              StartFlight(*viewer, id, y, p, f);
                                      },
                                      {}};
    });
    ScriptCommands::Register("motionlock", 1, 1, [](const std::vector<std::string>& args) {
        if (args[0] != "on" && args[0] != "off") return ScriptCommands::Error("motionlock needs on or off");
        return ScriptCommands::Parsed{[on = args[0] == "on"] {
                                          if (PanoramaViewer* viewer = RunningViewer())
                                              viewer->motionLock = on;
                                      },
                                      {}};
    });
}

// The back action, the renderer's transition snapshot and the content rotation.
void PanoramaViewer::RegisterScreenScriptCommands() {
    // What the back key's release does.
    ScriptCommands::Register("back", 0, 0, [](const std::vector<std::string>&) {
        return ScriptCommands::Parsed{[] {
                                          if (PanoramaViewer* viewer = RunningViewer())
                                              (void)viewer->GoBack();
                                      },
                                      {}};
    });
    ScriptCommands::Register("transition", 1, 3, [](const std::vector<std::string>& args) {
        const auto kind = TransitionKind(args[0]);
        if (!kind || args.size() == 2)
            return ScriptCommands::Error(
                "transition needs forward, backward or fade and an optional pivot X Y");
        std::optional<double> px, py;
        if (args.size() == 3) {
            px = ScriptCommands::Number(args[1]);
            py = ScriptCommands::Number(args[2]);
            if (!px || !py) return ScriptCommands::Error("transition needs a pivot X Y in pixels");
        }
        return ScriptCommands::Parsed{[type = *kind, px, py] {
                                          GpuRenderer::StartTransition(type);
                                          // The zoom's centre, as the menu sets it for a tapped tile.
                                          if (const GpuSpritePtr& snapshot = GpuRenderer::transitionSnapshot;
                                              snapshot && px && py) {
                                              snapshot->pivotX = *px - snapshot->x;
                                              snapshot->pivotY = *py - snapshot->y;
                                          }
                                      },
                                      {}};
    });
    ScriptCommands::Register("uirotation", 1, 1, [](const std::vector<std::string>& args) {
        const auto angle = ScriptCommands::Whole(args[0]);
        if (!angle || (*angle != 0 && *angle != 90 && *angle != -90 && *angle != 180))
            return ScriptCommands::Error("uirotation needs 0, 90, -90 or 180");
        return ScriptCommands::Parsed{[degrees = static_cast<double>(*angle)] { shell.uiRotation = degrees; },
                                      {}};
    });
}
