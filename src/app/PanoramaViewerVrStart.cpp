// The desktop start option --vr [--viewer ID]: VR from the first frame, without the menu's VR switch. It
// takes the renderer- and viewer-side steps of entering VR (the switch itself comes with the menu's
// settings).
#include <algorithm>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "platform/log.h"
#include "platform/options.h"
#include "render/GpuRenderer.h"
#include "viewer/ViewerConfig.h"

namespace {

bool IsViewerId(std::string_view id) {
    const auto& presets = ViewerConfig::PRESET_VIEWER_IDS;
    return std::find(presets.begin(), presets.end(), id) != presets.end() ||
           id == ViewerConfig::VIEWER_CUSTOM || id == ViewerConfig::VIEWER_DEFAULT ||
           id == ViewerConfig::VIEWER_CUSTOM_SAVED;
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
    // The way the phone lies in the viewer follows the way the device is turned.
    const int turn = HeadTracker::state.startDeviceTurn;
    const int content = static_cast<int>(s.uiRotation);
    ViewerConfig::landscapeFlipped =
        turn == 90 || turn == -90 ? content == 180 || content == -180 : content == -90;
    if (ViewerConfig::lensSeparation == 0) ViewerConfig::SelectViewer(ViewerConfig::currentViewer);
    HeadTracker::state.uiRotation = content;
    GpuRenderer::vrMode = true;
    GpuRenderer::viewRotated = true;
    if (GpuRenderer::screenWidth > 0) {
        s.uiRotation = ViewerConfig::screenRoll;
        GpuRenderer::SetRotation(s.uiRotation);
    }
    FrameClock::state.frameCount = 0;
    GpuRenderer::ResetOverlayOffset(true);
    GpuRenderer::UpdateViewSize();
    GpuRenderer::DropEyeViews();
    if (GpuRenderer::screenWidth > 0) {
        (void)GpuRenderer::GetScreenDpi();
        ViewerConfig::ComputeVrLayout(GpuRenderer::screenWidth, GpuRenderer::screenHeight);
    }
    // One reading tells whether the head can drive the camera from the start.
    if (s.headTracker) {
        s.headTracker->Update();
        if (s.headTracker->HasOrientation()) SetCameraMode(CAMERA_MODE_HEAD);
    }
}
