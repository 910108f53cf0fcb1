// The VR overlay of the viewer: gaze pointer, VR buttons, the overlay text view and the per-panorama extras.
// Neutral bodies until the VR overlay is built; SetCameraMode lives with start-up, and RemoveHotspotSprites
// holds what opening a site needs of it.
#include "app/PanoramaViewer.h"
#include "render/GpuRenderer.h"

void PanoramaViewer::UpdateVrPointer() {}

void PanoramaViewer::PlaceVrPointer() {}

void PanoramaViewer::RemoveVrPointer() {}

void PanoramaViewer::RemoveVrButtons() {}

void PanoramaViewer::HideVrButtons() {}

void PanoramaViewer::MoveVrButtons(double) {}

void PanoramaViewer::DimVrButtons() {}

void PanoramaViewer::UpdateSunFlare() {}

void PanoramaViewer::RemoveHotspotSprites() {
    // The views' textures are the ring animation's frames, which outlive them.
    for (const SpritePtr& view : visit.hotspotSprites) GpuRenderer::RemoveView(view, false);
    visit.hotspotSprites.clear();
    visit.siteHotspots.reset();
    visit.hotspotCount = 0;
}

bool PanoramaViewer::IsVrSceneReady() { return false; }

void PanoramaViewer::UpdateOverlayText() {}

void PanoramaViewer::RemoveStereoBadge() {}

void PanoramaViewer::ToggleInfoOverlay() {}

void PanoramaViewer::VrGazeStep() {}

bool PanoramaViewer::FireGazeDwell() { return false; }
