// The site visit of the viewer: level files and the data stream, tile scheduling and requests, the load
// indicator, leaving a site, hotspots, sound, the pan cursor, the map page's entries, logos, masks and the
// stereo badge. Neutral bodies until the site visit is built; the stream parser is in
// PanoramaViewerStream.cpp, the requests and decodes in PanoramaViewerRequests.cpp and
// PanoramaViewerDecoding.cpp, the level of detail in PanoramaViewerTilePyramid.cpp.
#include "app/PanoramaViewer.h"

void PanoramaViewer::StartSiteSound() {}

void PanoramaViewer::SendUsageStatistics() {}

bool PanoramaViewer::IsFullScreen() { return false; }

void PanoramaViewer::SetDisplayState(platform::DisplayState) {}

void PanoramaViewer::AnimateHotspots(bool) {}

void PanoramaViewer::UpdateHotspots(int, bool, bool) {}

void PanoramaViewer::StartHotspotJump() {}

void PanoramaViewer::ToggleSound() {}

void PanoramaViewer::RestartSound() {}

void PanoramaViewer::ShowSoundButton() {}

void PanoramaViewer::HideSoundButton() {}

bool PanoramaViewer::IsPointerOnSoundButton() { return false; }

void PanoramaViewer::UpdateMapPageHover() {}

void PanoramaViewer::OnMapEntryClick() {}


