// The page bridge of the web embedding, the display modes and full screen.
// Neutral bodies until the page bridge is built: no bridge is available.
#include "app/PanoramaViewer.h"

bool PanoramaViewer::PageBridgeAvailable() { return false; }

void PanoramaViewer::CallPage(const std::string&) {}

void PanoramaViewer::CallPage(const std::string&, const std::vector<PageArgument>&) {}

void PanoramaViewer::OfferPageCallbacks() {}

void PanoramaViewer::OnSendToPlume(const std::string&, bool) {}

void PanoramaViewer::OnSetSpotBackgroundCoord(int, int, int, int, bool) {}

void PanoramaViewer::EnterFullscreen() {}

void PanoramaViewer::OnEnterFullscreen() {}

void PanoramaViewer::ToggleFullscreen() {}

void PanoramaViewer::LeaveFullscreen() {}

void PanoramaViewer::OnCloseButton() {}

bool PanoramaViewer::CloseButtonRelease(double, double) { return false; }

void PanoramaViewer::OnSoundButton() {}

void PanoramaViewer::MakeCloseButton() {}

void PanoramaViewer::HideCloseButton() {}

void PanoramaViewer::OnFullScreenEvent(platform::DisplayState) {}
