// The start option --vr [--viewer ID]: VR from the first frame, through the one VR switch. The option is the
// user's choice of VR and of its viewer, so no sensor hint stands in the way.
#include <algorithm>

#include "app/PanoramaViewer.h"
#include "menu/MenuScreen.h"
#include "menu/SettingsScreen.h"
#include "platform/log.h"
#include "platform/options.h"
#include "render/GpuRenderer.h"
#include "viewer/ViewerConfig.h"

namespace {

// The phone's own VR view is a viewer too: choosing it hands off to that view at the first frame.
bool IsViewerId(std::string_view id) {
    const auto& presets = ViewerConfig::PRESET_VIEWER_IDS;
    return std::find(presets.begin(), presets.end(), id) != presets.end() ||
           id == ViewerConfig::VIEWER_CUSTOM || id == ViewerConfig::VIEWER_DEFAULT ||
           id == ViewerConfig::VIEWER_CUSTOM_SAVED || id == ViewerConfig::VIEWER_DAYDREAM_MODE;
}

}  // namespace

void PanoramaViewer::EnterVrFromStartOption() {
    const platform::LaunchOptions& options = platform::Options::current;
    if (!options.vr || GpuRenderer::vrMode) return;
    auto& s = shell;
    // The eyes are drawn through the lens pass, which only the GPU renderer has.
    if (!s.gpuActive) {
        Log("VR start without the GPU; ", "--vr ignored");
        return;
    }
    if (!options.viewer.empty()) {
        if (IsViewerId(options.viewer)) {
            ViewerConfig::SelectViewer(options.viewer);
        } else {
            Log("Unknown viewer id; ", options.viewer);
        }
    }
    MenuScreen::showTwin = true;
    ViewerConfig::noViewerChosen = false;
    if (GpuRenderer::screenWidth > 0) (void)GpuRenderer::GetScreenDpi();
    (void)SettingsScreen::SetVrMode(true);
    // One reading tells whether the head can drive the camera from the start.
    if (!s.inMenu && s.headTracker) {
        s.headTracker->Update();
        if (s.headTracker->HasOrientation()) SetCameraMode(CAMERA_MODE_HEAD);
    }
}
