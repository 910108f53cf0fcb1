// The menu's content side: base URLs, toolbar and title bar, background, network probe and stored-site
// marks. Neutral bodies until the menu-content work builds them.
#include "menu/MenuScreen.h"

void MenuScreen::SetBaseUrls(std::string_view, std::optional<std::string>, std::optional<std::string>) {}

void MenuScreen::BuildToolbar(int, int, int, bool) {}

bool MenuScreen::BuildBackground() {
    return false;
}

void MenuScreen::FadeVrButton() {}

bool MenuScreen::HitBackButton(double, double) {
    return false;
}

bool MenuScreen::HitPauseButton(double, double) {
    return false;
}

bool MenuScreen::HitCameraButton(double, double) {
    return false;
}

bool MenuScreen::HitTrashButton(double, double) {
    return false;
}

bool MenuScreen::HitMenuButton(double, double) {
    return false;
}

bool MenuScreen::HitDownloadButton(double, double) {
    return false;
}

bool MenuScreen::HitVrButton(double, double, double, double) {
    return false;
}

void MenuScreen::SetBackPressed(bool) {}

void MenuScreen::SetPausePressed(bool) {}

void MenuScreen::SetCameraPressed(bool) {}

void MenuScreen::SetMenuHighlight(bool) {}

void MenuScreen::SetTrashHighlight(bool) {}

void MenuScreen::SetDownloadHighlight(bool) {}

void MenuScreen::SetVrHighlight(bool, bool) {}

bool MenuScreen::IsBackPressed() {
    return false;
}

void MenuScreen::ReloadCatalogue() {}

void MenuScreen::ProbeNetwork() {}

void MenuScreen::MarkOfflineItems(bool) {}

void MenuScreen::UpdateNetworkListener() {}

bool MenuScreen::HasDownloaded() {
    return false;
}

bool MenuScreen::HasMissing() {
    return false;
}

std::vector<std::string> MenuScreen::ListMissingUrls() {
    return {};
}

std::vector<std::string> MenuScreen::ListDownloadedFolders() {
    return {};
}

void MenuScreen::MarkSiteDeleted(std::string_view) {}

void MenuScreen::SyncDownloadMarks() {}

bool MenuScreen::IsViewerListWithTrash() {
    return false;
}
