// The start screens of the web embedding (map page, start overlay) and the site overlays (title bar, start
// logo, stereo badge). Neutral bodies until they are built.
#include "app/PanoramaViewer.h"

void PanoramaViewer::DrawMapPage(bool) {}

void PanoramaViewer::DrawStartOverlay() {}

void PanoramaViewer::BuildTitleBar() {}

bool PanoramaViewer::HasTitleBar() { return false; }

bool PanoramaViewer::AnimateTitleBar() { return false; }

void PanoramaViewer::RemoveTitleBar() {}

void PanoramaViewer::SetStartLogo(const platform::Bitmap&) {}

void PanoramaViewer::ScaleStartLogo() {}

void PanoramaViewer::ShowStartLogo() {}

void PanoramaViewer::HideStartLogo() {}

void PanoramaViewer::RemoveStartLogo() {}

void PanoramaViewer::RemoveLogo() {}

bool PanoramaViewer::HasStartLogo() { return false; }

void PanoramaViewer::SetStereoBadge(const platform::Bitmap&) {}
