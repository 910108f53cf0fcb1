#pragma once
// The program's entry object: it creates the one main application object, which brings the system up when the
// stage starts. `main` makes one Launcher after installing the stage, the extension and the sensors, and then
// runs the stage's loop. The stage has one mode only (no scaling, top-left), so there is nothing to set on it.

#include <memory>

class DesktopContextMenu;
class PanoramaViewer;

class Launcher {
public:
    Launcher();
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    std::unique_ptr<PanoramaViewer> viewer;
    DesktopContextMenu* contextMenu = nullptr;  // the viewer's context menu, once it has made one
};
