// Lifecycle, orientation and the hand-off to the phone's own VR view.
// Neutral bodies until the lifecycle is built, except the settings file written at exit.
#include "app/PanoramaViewer.h"

#include "menu/Catalogue.h"

void PanoramaViewer::OnActivate() {}

void PanoramaViewer::OnDeactivate() {}

void PanoramaViewer::OnExiting() { Catalogue::WriteSettingsFile(true); }

bool PanoramaViewer::LockOrientation() { return false; }

void PanoramaViewer::StepPhoneVrView() {}

void PanoramaViewer::StepUiRotation() {}
