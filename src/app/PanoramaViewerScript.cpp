// Headless script commands that set the view at once (the field of view and the direction, each in its
// wanted, smoothed and drawn stage) and the back action. They stand in for input in tests (zooming, turning,
// the back key) and change nothing else.
#include <memory>
#include <string>
#include <vector>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "platform/script.h"

namespace {

using platform::ScriptCommands;

// The one viewer of the run, or none before the launcher has made it.
PanoramaViewer* RunningViewer() {
    Launcher* root = PanoramaViewer::shell.rootSprite;
    return root != nullptr ? root->viewer.get() : nullptr;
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
}
