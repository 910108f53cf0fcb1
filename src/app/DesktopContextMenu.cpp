#include "app/DesktopContextMenu.h"

// Neutral bodies until the context menu is built.

DesktopContextMenu::DesktopContextMenu() = default;

void DesktopContextMenu::OnMenuOpen() {}

void DesktopContextMenu::OnAudioItem() {}
