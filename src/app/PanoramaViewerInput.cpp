// Pointer recording and dispatch, the pinch, keys, the wheel and the drag.
// Neutral bodies until input is built, but for the VR activity check that each frame's input step runs.
#include "app/PanoramaViewer.h"
#include "render/GpuRenderer.h"

void PanoramaViewer::OnPointerDown(double, double) {}

void PanoramaViewer::OnPointerUp(double, double) {}

void PanoramaViewer::QueuePointerMove(double, double) {}

void PanoramaViewer::ProcessInput() {
    if (GpuRenderer::vrMode) CheckVrActivity();
}

void PanoramaViewer::OnPress(double, double, double, double) {}

void PanoramaViewer::OnPointerMoveFrame(double, double, double, double) {}

void PanoramaViewer::OnRelease(double, double, double, double) {}

void PanoramaViewer::OnPointerLeave() {}

void PanoramaViewer::OnPinch(double, double, double, double, double, double, double, double) {}

void PanoramaViewer::OnKeyDown(const platform::KeyEvent&) {}

void PanoramaViewer::OnKeyUp(const platform::KeyEvent&) {}

void PanoramaViewer::OnMouseWheel(const platform::WheelEvent&) {}

void PanoramaViewer::StartDrag(double, double) {}

void PanoramaViewer::Drag(double, double) {}

void PanoramaViewer::OpenPreviousSite() {}

void PanoramaViewer::OpenNextSite() {}
