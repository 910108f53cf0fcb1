// The UI rotation and the animation query of the renderer's transitions.
// Neutral bodies until the transitions are built.
#include "render/GpuRenderer.h"

bool GpuRenderer::AnimateRotation(double) { return false; }

bool GpuRenderer::IsAnimating() { return false; }

void GpuRenderer::SetRotationNow(double) {}
