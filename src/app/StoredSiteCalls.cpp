/*
 * Passes requests on to the menu in the viewer's shared shell, to the viewer or to the site visit.
 * The menu is looked up afresh on each call and no pointer to it is kept, so it may be created or
 * destroyed between calls.
 */
#include "app/StoredSiteCalls.h"

#include "app/PanoramaViewer.h"
#include "menu/MenuScreen.h"

std::vector<std::string> StoredSiteCalls::ListDownloadedFolders() {
    auto& menu = PanoramaViewer::shell.menu;
    return menu ? menu->ListDownloadedFolders() : std::vector<std::string>{};
}

std::vector<std::string> StoredSiteCalls::ListMissingUrls() {
    auto& menu = PanoramaViewer::shell.menu;
    return menu ? menu->ListMissingUrls() : std::vector<std::string>{};
}

void StoredSiteCalls::MarkSiteDeleted(std::string_view path) {
    if (auto& menu = PanoramaViewer::shell.menu) menu->MarkSiteDeleted(path);
}

void StoredSiteCalls::SetDownloadHighlight(bool on) {
    if (auto& menu = PanoramaViewer::shell.menu) menu->SetDownloadHighlight(on);
}

void StoredSiteCalls::HideMenu() {
    if (auto& menu = PanoramaViewer::shell.menu) menu->Hide();
}

void StoredSiteCalls::SetLeafOpen(bool open) {
    if (auto& menu = PanoramaViewer::shell.menu) menu->leafOpen = open;
}

// Reads state shared by the menu class, so it needs no menu in the shell.
bool StoredSiteCalls::NetworkAvailable() {
    return MenuScreen::state.networkAvailable;
}

void StoredSiteCalls::OpenSite(const std::string& url) {
    // The viewer is held by reference and must outlive this object.
    viewer.OpenSite(url);
}

bool StoredSiteCalls::LoadIndicatorShown() {
    return PanoramaViewer::visit.loadIndicator != nullptr;
}
