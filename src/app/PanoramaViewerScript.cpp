// Headless script commands of the viewer, test support all: the view set at once (the field of view and the
// direction, each in its wanted, smoothed and drawn stage), a transition snapshot, the content rotation, a
// hotspot flight to a panorama of the open group, the lock that holds the idle auto-pan, and the back action.
// They stand in for input in tests and change nothing else.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "platform/script.h"
#include "content/FrameClock.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"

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

}  // namespace

void PanoramaViewer::RegisterScriptCommands() {
    // What the back key's release does.
    ScriptCommands::Register("back", 0, 0, [](const std::vector<std::string>&) {
        return ScriptCommands::Parsed{[] {
                                          if (PanoramaViewer* viewer = RunningViewer())
                                              (void)viewer->GoBack();
                                      },
                                      {}};
    });
    ScriptCommands::Register("fov", 1, 1, [](const std::vector<std::string>& args) {
        const auto fov = ScriptCommands::Number(args[0]);
        if (!fov || !(*fov > 0 && *fov < 180))
            return ScriptCommands::Error("fov needs degrees above 0 and below 180");
        return ScriptCommands::Parsed{[degrees = *fov] {
                                          if (PanoramaViewer* viewer = RunningViewer()) {
                                              viewer->fovTarget = viewer->fovSmoothed = degrees;
                                              shell.viewFov = degrees;
                                          }
                                      },
                                      {}};
    });
    ScriptCommands::Register("look", 2, 2, [](const std::vector<std::string>& args) {
        const auto yaw = ScriptCommands::Number(args[0]);
        const auto pitch = ScriptCommands::Number(args[1]);
        if (!yaw || !pitch || *yaw < -180 || *yaw > 180 || *pitch < -90 || *pitch > 90) {
            return ScriptCommands::Error("look needs a yaw of -180 to 180 and a pitch of -90 to 90 degrees");
        }
        return ScriptCommands::Parsed{[y = *yaw, p = *pitch] {
                                          if (PanoramaViewer* viewer = RunningViewer()) {
                                              viewer->yawTarget = viewer->yawSmoothed = y;
                                              viewer->pitchTarget = viewer->pitchSmoothed = p;
                                              shell.viewYaw = y;
                                              shell.viewPitch = p;
                                          }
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
