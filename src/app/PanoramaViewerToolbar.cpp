// The toolbar fade, opening a site from the menu and VR sleep.
// Neutral bodies until the toolbar steps are built.
#include "app/PanoramaViewer.h"

void PanoramaViewer::UpdateToolbarFade(bool) {}

void PanoramaViewer::OpenSiteFromMenu(const std::string&) {}

void PanoramaViewer::EnterSleep() {}

void PanoramaViewer::LeaveSleep() {}

void PanoramaViewer::CheckVrActivity() {}
