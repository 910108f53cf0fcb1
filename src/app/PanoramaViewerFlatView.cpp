// The flat view step: view motion, the hotspot flight and the per-frame overlays outside VR.
// Neutral bodies until the flat view motion is built.
#include "app/PanoramaViewer.h"

void PanoramaViewer::FlatViewStep(bool) {}

void PanoramaViewer::SmoothFov(double, bool) {}
