// The flat view step: view motion, the hotspot flight and the per-frame overlays outside VR. Built so far:
// the level choice from the drawn view, the change test that tells the tile scheduler and the screen
// projector that the view moved, and the display-list renderer following the view. The motion and the flight
// come with the view-motion work and keep neutral bodies until then.
#include <cmath>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "render/GpuRenderer.h"

namespace {

// A change of the drawn view below this, in degrees, leaves the tile priorities as they were.
constexpr double VIEW_CHANGE = 0.01;
// The prefetch of tiles fetched one by one waits until the view has been still this long.
constexpr int PREFETCH_HOLD_MS = 200;

}  // namespace

void PanoramaViewer::FlatViewStep(bool) {
    auto& s = shell;
    // 5. The level follows the drawn field of view.
    UpdateLevelForFov(s.viewFov, fovBreath, fovTarget);

    // 6. Whether the view moved since the last frame.
    const bool moved =
        std::fabs(drawnFov - s.viewFov) > VIEW_CHANGE || std::fabs(drawnBreath - fovBreath) > VIEW_CHANGE ||
        std::fabs(drawnYaw - s.viewYaw) > VIEW_CHANGE || std::fabs(drawnPitch - s.viewPitch) > VIEW_CHANGE ||
        std::fabs(drawnRoll - s.roll) > VIEW_CHANGE;
    tilePrioritiesDirty = moved;
    drawnFov = s.viewFov;
    drawnBreath = fovBreath;
    drawnYaw = s.viewYaw;
    drawnPitch = s.viewPitch;
    drawnRoll = s.roll;
    if (moved) {
        GpuRenderer::needsRedraw = true;
        prefetchHoldUntil = FrameClock::state.now + PREFETCH_HOLD_MS;
        screenProjector.needsSetup = true;
    }

    // 9. Without a GPU the display list's camera turns with the view.
    if (displayListRoot && displayListCamera) {
        displayListRoot->rotationX = -s.viewPitch;
        displayListCamera->rotationY = s.viewYaw;
    }
}

void PanoramaViewer::SmoothFov(double, bool) {}
