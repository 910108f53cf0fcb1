#include "menu/SettingsScreen.h"

#include "ui/MessageDialog.h"

SettingsScreen::State SettingsScreen::state;

void SettingsScreen::State::Reset() {
    activeDialog.reset();
    pageHeight = 0;
    highlightedItem.reset();
}

SettingsScreen::SettingsScreen(MenuScreen* owner) : menu(owner) {}

// Neutral bodies until the settings screen is built.

bool SettingsScreen::SetVrMode(bool) {
    return false;
}

bool SettingsScreen::ShowSensorHint() {
    return false;
}

bool SettingsScreen::OnDialogClosed() {
    return false;
}

// No hint is shown until the settings screen is built, so the step goes on.
bool SettingsScreen::ShowSensorHint(bool, std::string_view) {
    return true;
}

void SettingsScreen::StartViewerParamAdjust() {}

void SettingsScreen::ActivateItem() {}

void SettingsScreen::BuildSettingsPage() {}

bool SettingsScreen::IsSettingsPageShown() {
    return false;
}

void SettingsScreen::CloseSettingsPage() {}

void SettingsScreen::ScrollSettingsItems() {}

bool SettingsScreen::Update() {
    return false;
}

bool SettingsScreen::OnPointerDown(double, double) {
    return false;
}

bool SettingsScreen::OnPointerDrag(double, double) {
    return false;
}

bool SettingsScreen::OnPointerHover(double, double) {
    return false;
}

bool SettingsScreen::OnPointerUp(double, double, bool) {
    return false;
}
