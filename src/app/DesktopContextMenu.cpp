/*
 * Puts one pause and one resume item into the platform's context menu at construction, then lets
 * the about-to-open callback choose which of them is visible. Both items end in the same toggle,
 * so only their text and visibility differ.
 */
#include "app/DesktopContextMenu.h"

#include <string>

#include "app/PanoramaViewer.h"
#include "platform/context_menu.h"
#include "ui/Localizer.h"

DesktopContextMenu::DesktopContextMenu() : contextMenu(platform::ContextMenus::Make()) {
    // Without item support both indices stay -1 and no callback is registered that could use them.
    if (!contextMenu->TakesItems()) return;
    contextMenu->OnAboutToOpen([this] { OnMenuOpen(); });
    contextMenu->HideBuiltInItems();
    // The texts follow the language at the moment the menu is made.
    const bool turkish = Localizer::state.language == Localizer::LANGUAGE_TURKISH;
    pauseItem = contextMenu->AppendItem(std::string(turkish ? PAUSE_TR : PAUSE_EN), false, [this] { OnAudioItem(); });
    resumeItem = contextMenu->AppendItem(std::string(turkish ? RESUME_TR : RESUME_EN), false, [this] { OnAudioItem(); });
}

DesktopContextMenu::~DesktopContextMenu() {
    // The stage must not open a menu whose handlers point here.
    if (platform::ContextMenus::Attached() == contextMenu) platform::ContextMenus::Attach(nullptr);
}

void DesktopContextMenu::OnMenuOpen() {
    // Without a viewer, `paused` is false and both items are hidden.
    const bool paused = app != nullptr && app->soundPaused;
    contextMenu->SetItemVisible(pauseItem, hasSound && app != nullptr && !paused);
    contextMenu->SetItemVisible(resumeItem, hasSound && app != nullptr && paused);
}

void DesktopContextMenu::OnAudioItem() {
    if (app != nullptr) app->ToggleSound();
}
