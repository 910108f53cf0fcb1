#pragma once
// The context menu of the desktop build: "Pause Audio" and "Resume Audio" ("Sesi Kapat", "Sesi Aç" when the
// UI language is Turkish as the menu is made), each shown only while the open site has a sound, and only the
// one that fits the sound's state as the menu opens; both toggle the site sound. The platform's own items are
// hidden. Where the platform's menu takes no items of the app's own the menu stays empty. The viewer makes a
// new one at start-up and on every change of the display state, and the site visit sets `hasSound` after each
// site header.

#include <memory>
#include <string_view>

namespace platform {
class ContextMenu;
}
class PanoramaViewer;

class DesktopContextMenu {
public:
    static constexpr std::string_view PAUSE_TR = "Sesi Kapat";
    static constexpr std::string_view PAUSE_EN = "Pause Audio";
    static constexpr std::string_view RESUME_TR = "Sesi Aç";
    static constexpr std::string_view RESUME_EN = "Resume Audio";

    DesktopContextMenu();
    ~DesktopContextMenu();
    DesktopContextMenu(const DesktopContextMenu&) = delete;
    DesktopContextMenu& operator=(const DesktopContextMenu&) = delete;

    std::shared_ptr<platform::ContextMenu> contextMenu;
    PanoramaViewer* app = nullptr;  // the viewer whose sound the items toggle
    bool hasSound = false;          // set after each site header
    int pauseItem = -1;             // the items' indices in contextMenu; -1 without items
    int resumeItem = -1;

    void OnMenuOpen();
    void OnAudioItem();
};
