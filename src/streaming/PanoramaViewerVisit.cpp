// The full-screen state of the site screen's controls. Neutral bodies until the display modes are built; the
// rest of the site visit is in the other PanoramaViewer<Concern>.cpp files of this folder.
#include "app/PanoramaViewer.h"

bool PanoramaViewer::IsFullScreen() {
    return false;
}

void PanoramaViewer::SetDisplayState(platform::DisplayState) {}
