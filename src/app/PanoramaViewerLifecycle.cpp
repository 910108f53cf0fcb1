// Lifecycle, orientation and the hand-off to the phone's own VR view.
// Neutral bodies until the lifecycle is built.
#include "app/PanoramaViewer.h"

void PanoramaViewer::OnActivate() {}

void PanoramaViewer::OnDeactivate() {}

void PanoramaViewer::OnExiting() {}

bool PanoramaViewer::LockOrientation() { return false; }

void PanoramaViewer::StepPhoneVrView() {}

void PanoramaViewer::StepUiRotation() {}
