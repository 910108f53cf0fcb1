// The VR overlay of the viewer: gaze pointer, VR buttons, the overlay text view and the per-panorama extras.
// Neutral bodies until the VR overlay is built; SetCameraMode lives with start-up.
#include "app/PanoramaViewer.h"

void PanoramaViewer::UpdateVrPointer() {}

void PanoramaViewer::PlaceVrPointer() {}

void PanoramaViewer::RemoveVrPointer() {}

void PanoramaViewer::RemoveVrButtons() {}

void PanoramaViewer::HideVrButtons() {}

void PanoramaViewer::MoveVrButtons(double) {}

void PanoramaViewer::DimVrButtons() {}

void PanoramaViewer::UpdateSunFlare() {}

void PanoramaViewer::RemoveHotspotSprites() {}

bool PanoramaViewer::IsVrSceneReady() { return false; }

void PanoramaViewer::UpdateOverlayText() {}

void PanoramaViewer::RemoveStereoBadge() {}

void PanoramaViewer::ToggleInfoOverlay() {}
