// The full-screen state of the site screen's controls; the rest of the site visit is in the other
// PanoramaViewer<Concern>.cpp files of this folder.
#include "app/PanoramaViewer.h"

bool PanoramaViewer::IsFullScreen() {
    return platform::Stage::GetDisplayState() != platform::DisplayState::Normal;
}

bool PanoramaViewer::SetDisplayState(platform::DisplayState state) {
    return platform::Stage::SetDisplayState(state);
}
