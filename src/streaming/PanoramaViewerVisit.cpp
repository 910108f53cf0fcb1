// The site visit of the viewer: level files and the data stream, tile scheduling and requests, the load
// indicator, leaving a site, hotspots, sound, the pan cursor, the map page's entries, logos, masks and the
// stereo badge. Neutral bodies until the site visit is built; the stream parser is in
// PanoramaViewerStream.cpp, the requests and decodes in PanoramaViewerRequests.cpp and
// PanoramaViewerDecoding.cpp, the level of detail in PanoramaViewerTilePyramid.cpp.
#include "app/PanoramaViewer.h"

void PanoramaViewer::StartSiteSound() {}

void PanoramaViewer::UpdateLoadIndicator(bool) {}

void PanoramaViewer::RemoveLoadIndicator() {}

void PanoramaViewer::SendUsageStatistics() {}

void PanoramaViewer::ReopenSite() {}

void PanoramaViewer::CloseSite(bool) {}

bool PanoramaViewer::GoBack(bool, bool) { return false; }

void PanoramaViewer::RebuildToolbar(int, bool) {}

bool PanoramaViewer::IsFullScreen() { return false; }

void PanoramaViewer::SetDisplayState(platform::DisplayState) {}

void PanoramaViewer::ParseMapFile(const std::string&) {}

void PanoramaViewer::AnimateHotspots(bool) {}

void PanoramaViewer::UpdateHotspots(int, bool, bool) {}

void PanoramaViewer::StartHotspotJump() {}

void PanoramaViewer::ToggleSound() {}

void PanoramaViewer::StopSound() {}

void PanoramaViewer::RestartSound() {}

void PanoramaViewer::ShowSoundButton() {}

void PanoramaViewer::HideSoundButton() {}

bool PanoramaViewer::IsPointerOnSoundButton() { return false; }

void PanoramaViewer::ShowPanCursor() {}

void PanoramaViewer::HidePanCursor() {}

bool PanoramaViewer::IsPanCursorShown() { return false; }

bool PanoramaViewer::HasPanCursor() { return false; }

void PanoramaViewer::MovePanCursor(double, double) {}

void PanoramaViewer::RotatePanCursor(double) {}

void PanoramaViewer::ScalePanCursor(double) {}

void PanoramaViewer::SetPanCursorAlpha(double) {}

void PanoramaViewer::ZoomVrButton(bool) {}

std::string PanoramaViewer::ParentDir(std::string_view) { return {}; }

void PanoramaViewer::UpdateMapPageHover() {}

void PanoramaViewer::OnMapEntryClick() {}

void PanoramaViewer::LoadViewMask(const std::string&) {}

void PanoramaViewer::UpdateStereoBadge() {}
