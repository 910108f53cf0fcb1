#pragma once
// What the settings screen's parts share: the one viewer that member operations of the shell go to (none in
// unit tests, which then skip them) and emptying the dialog slot.

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "menu/SettingsScreen.h"
#include "ui/MessageDialog.h"

namespace settings_shared {

inline PanoramaViewer* Viewer() {
    Launcher* root = PanoramaViewer::shell.rootSprite;
    return root != nullptr ? root->viewer.get() : nullptr;
}

inline void DisposeSlot() {
    SettingsScreen::DisposeDialog();
}

}  // namespace settings_shared
