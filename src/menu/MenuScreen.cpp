/*
 * Keeps viewer entries, the settings page and two editors in step with changed settings, and
 * routes some renderer and toolbar calls through replaceable hooks. The functions share the static
 * state, where they raise needsRedraw or layoutDirty for the frame step to act on. An editor
 * leaves its answer in result, and its close function acts on that when next called.
 */
#include "menu/MenuScreen.h"

#include "app/PanoramaViewer.h"
#include "menu/QrScanner.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "viewer/ViewerConfig.h"

// The header's static reference fields are bound to this object's members, so Reset assigns new
// values in place and the references stay valid.
MenuScreen::State MenuScreen::state;

MenuScreen::MenuScreen() : settingsScreen(std::make_unique<SettingsScreen>(this)) {
    // The catalogue is program-wide state, so constructing another menu replaces it.
    catalogue = std::make_unique<Catalogue>();
}

MenuScreen::~MenuScreen() = default;

void MenuScreen::UpdateViewerSettingsItems() {
    scrollConversionPending = true;
    Catalogue::ApplyViewerEnablingRules();
}

void MenuScreen::RebuildViewerItems(bool) {
    // Views are released through the list, so this precedes releasing and rebuilding its entries.
    ReleaseItemViews(&Catalogue::state.viewerItems, false);
    Catalogue::ReleaseViewerItems();
    Catalogue::BuildViewerItems();
    MenuScreen* menu = PanoramaViewer::shell.menu.get();
    if (menu != nullptr && items == &Catalogue::state.viewerItems) menu->LayoutItems(items);
    layoutDirty = true;
}

void MenuScreen::RefreshViewerSettingsTexts() {
    if (catalogue) catalogue->BuildViewerSettingsItems(true);
}

// False while no editor is open or it has no answer yet; any answer closes it, but only "OK" saves
// and exports.
bool MenuScreen::CloseScreenSizeEditor() {
    if (!screenSizeEditor || !screenSizeEditor->result) return false;
    if (*screenSizeEditor->result == "OK") {
        Catalogue::WriteSettingsFile(true);
        ExportViewerProfile(false, false);
    }
    screenSizeEditor->Dispose();
    screenSizeEditor.reset();
    needsRedraw = true;
    return true;
}

bool MenuScreen::CloseSaveViewerDialog() {
    if (!saveViewerDialog || !saveViewerDialog->result) return false;
    if (*saveViewerDialog->result == "OK") {
        Catalogue::WriteSettingsFile(true);
        ExportViewerProfile(false, false);
    }
    saveViewerDialog->Dispose(false);
    saveViewerDialog.reset();
    needsRedraw = true;
    return true;
}

void MenuScreen::RefreshSettingsPage() {
    SettingsScreen::BuildSettingsPage();
    if (screenSizeEditor) screenSizeEditor->Layout();
    if (saveViewerDialog) saveViewerDialog->Layout();
    needsRedraw = true;
}

void MenuScreen::RendererStartTransition(std::string_view type) {
    if (calls.startTransition) {
        calls.startTransition(type);
    } else {
        GpuRenderer::StartTransition(type);
    }
}

void MenuScreen::RendererFinishRotation() {
    if (calls.finishRotation) {
        calls.finishRotation();
    } else {
        GpuRenderer::FinishRotation();
    }
}

void MenuScreen::SetBackPressedLook(bool on) {
    if (calls.setBackPressed) {
        calls.setBackPressed(on);
    } else {
        SetBackPressed(on);
    }
}

// With a hook set, its answer stands even when false.
bool MenuScreen::BackPressedLook() {
    return calls.isBackPressed ? calls.isBackPressed() : IsBackPressed();
}

void MenuScreen::BuildMenuToolbar() {
    if (calls.buildMenuToolbar) {
        calls.buildMenuToolbar();
    } else {
        BuildToolbar(-1, -1, -1);
    }
}
