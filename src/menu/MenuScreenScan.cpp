// The start of a viewer-code scan from the viewer list: the camera permission decides between a scan, the
// phone's own viewer choice and a greyed-out entry; a pending request is asked again by the frame step.
#include "menu/MenuScreen.h"

#include "app/PanoramaViewer.h"
#include "menu/QrScanner.h"
#include "platform/device_extension.h"
#include "render/GpuRenderer.h"

void MenuScreen::StartViewerScan() {
    // The entry is disabled in VR; a permission granted meanwhile starts nothing there either.
    if (GpuRenderer::vrMode) return;
    int& permission = PanoramaViewer::shell.cameraPermission;
    permission = platform::Gyroscope::GetCameraPermission();
    if (permission == 1) {
        QrScanner::ScanViewerCode();
        return;
    }
    if (permission != 0) return;
    if (platform::Gyroscope::CardboardViewer() == "OK") {
        permission = -3;
        return;
    }
    if (MenuItem* entry = Catalogue::state.scanQrItem) {
        entry->disabled = true;
        entry->needsTileRedraw = true;
    }
}
