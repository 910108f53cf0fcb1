// Pointer recording and dispatch, the pinch, keys, the wheel and the drag.
// Neutral bodies until input is built.
#include "app/PanoramaViewer.h"

void PanoramaViewer::OnPointerDown(double, double) {}

void PanoramaViewer::OnPointerUp(double, double) {}

void PanoramaViewer::QueuePointerMove(double, double) {}

void PanoramaViewer::ProcessInput() {}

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
