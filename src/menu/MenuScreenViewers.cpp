// The viewer choice and the commands of the viewer list and the viewer-settings page. Neutral bodies until
// the viewer-page work builds them.
#include "menu/MenuScreen.h"

void MenuScreen::SelectViewer(std::string_view) {}

void MenuScreen::FinishViewerChoice(bool, bool) {}

void MenuScreen::RunViewerListCommand(int) {}

void MenuScreen::RunViewerSettingsCommand(int) {}

void MenuScreen::EndParameterAdjustment() {}
