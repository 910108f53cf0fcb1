#pragma once
// The context menu of the desktop build: "Pause Audio" and "Resume Audio" (each shown only while the open site
// has a sound, and only the one that fits its state), which toggle the site sound. The viewer makes a new one at
// start-up and on every change of the display state. The menu itself comes with the context-menu work.

class PanoramaViewer;

class DesktopContextMenu {
public:
    DesktopContextMenu();

    PanoramaViewer* app = nullptr;  // the viewer whose sound the items toggle
    bool hasSound = false;          // set after each site header

    void OnMenuOpen();
    void OnAudioItem();
};
