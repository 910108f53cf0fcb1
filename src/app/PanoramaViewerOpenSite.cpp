// Opening a site, the tile grid and the choice between the GPU and the display-list renderer.
// Neutral bodies until opening a site is built.
#include "app/PanoramaViewer.h"

void PanoramaViewer::OpenSite(const std::string&) {}

void PanoramaViewer::ResetLevels(int) {}

void PanoramaViewer::BuildTileGrid() {}

void PanoramaViewer::ComputeMinFov() {}

void PanoramaViewer::SetTileState(int, int, int) {}

void PanoramaViewer::SelectHotspots() {}

void PanoramaViewer::RemoveOrHideHotspots(bool) {}

void PanoramaViewer::InitGpuRenderer() {}

void PanoramaViewer::SetUpRenderer() {}

void PanoramaViewer::SetUpDisplayListRenderer() {}
