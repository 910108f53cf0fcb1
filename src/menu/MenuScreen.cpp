#include "menu/MenuScreen.h"

MenuScreen::State MenuScreen::state;

MenuScreen::MenuScreen() : settingsScreen(std::make_unique<SettingsScreen>(this)) {
    state.catalogue = std::make_unique<Catalogue>();
}

MenuScreen::~MenuScreen() = default;

// Neutral bodies until the menu is built.

void MenuScreen::SetBaseUrls(std::string_view, std::optional<std::string>, std::optional<std::string>) {}

bool MenuScreen::OnEnterFrame(bool) { return false; }

bool MenuScreen::HitBackButton(double, double) { return false; }

bool MenuScreen::HitPauseButton(double, double) { return false; }

bool MenuScreen::HitCameraButton(double, double) { return false; }

bool MenuScreen::HitTrashButton(double, double) { return false; }

bool MenuScreen::HitMenuButton(double, double) { return false; }

bool MenuScreen::HitDownloadButton(double, double) { return false; }

bool MenuScreen::HitVrButton(double, double, double, double) { return false; }

MenuScreen::Point MenuScreen::ScreenToView(double x, double y) { return {x, y}; }

void MenuScreen::OnPointerDown(double, double, double, double) {}

bool MenuScreen::OnPointerUp(double, double) { return false; }

void MenuScreen::OnPointerDrag(double, double, double, double) {}

void MenuScreen::OnPointerHover(double, double, double, double) {}

void MenuScreen::SetMenuHighlight(bool) {}

void MenuScreen::SetTrashHighlight(bool) {}

void MenuScreen::SetDownloadHighlight(bool) {}

void MenuScreen::SetVrHighlight(bool, bool) {}

bool MenuScreen::HasDownloaded() { return false; }

bool MenuScreen::HasMissing() { return false; }

std::vector<std::string> MenuScreen::ListMissingUrls() { return {}; }

std::vector<std::string> MenuScreen::ListDownloadedFolders() { return {}; }

void MenuScreen::MarkSiteDeleted(std::string_view) {}

void MenuScreen::SyncDownloadMarks() {}

bool MenuScreen::IsViewerListWithTrash() { return false; }

bool MenuScreen::IsInCityList() { return false; }

bool MenuScreen::IsInCountryList() { return false; }

void MenuScreen::OpenSettings() {}

void MenuScreen::OpenViewerList(bool) {}

bool MenuScreen::ActivateItem(bool) { return false; }

std::string MenuScreen::GetOpenSiteUrl() { return {}; }

std::optional<std::string> MenuScreen::PrevSiteUrl(bool) { return std::nullopt; }

std::optional<std::string> MenuScreen::NextSiteUrl(bool) { return std::nullopt; }

bool MenuScreen::GoBack(bool, bool) { return false; }

void MenuScreen::Relayout() {}

void MenuScreen::Hide() {}

void MenuScreen::UpdateMenuArea() {}

void MenuScreen::BuildToolbar(int, int, int, bool) {}

void MenuScreen::StartTransition(bool, bool) {}

void MenuScreen::UpdateNetworkListener() {}

void MenuScreen::FocusUp() {}

void MenuScreen::FocusDown() {}

void MenuScreen::FocusLeft() {}

void MenuScreen::FocusRight() {}

void MenuScreen::FocusPageUp() {}

void MenuScreen::FocusPageDown() {}

void MenuScreen::PanCropUp() {}

void MenuScreen::PanCropDown() {}

void MenuScreen::PanCropLeft() {}

void MenuScreen::PanCropRight() {}

void MenuScreen::ZoomCropIn() {}

void MenuScreen::ZoomCropOut() {}

void MenuScreen::ResetCropZoom() {}

bool MenuScreen::SelectSite(std::string_view, bool) { return false; }

void MenuScreen::SelectViewer(std::string_view) {}

void MenuScreen::OpenItem() {}

void MenuScreen::StartViewerScan() {}

void MenuScreen::RebuildViewerItems(bool) {}

void MenuScreen::ClampVrPan() {}

void MenuScreen::FadeVrButton() {}

void MenuScreen::CloseScreenSizeEditor() {}

bool MenuScreen::CloseSaveViewerDialog() { return false; }
