/*
 * Passes each input call on to the current menu screen, to a dialog held in a shared slot, to the
 * owning viewer, or to static functions of the renderer, settings, catalogue and stage. The menu
 * and the dialogs are looked up anew on every call, so no pointer to them is kept between calls
 * and a replaced menu or dialog is picked up at once. Calls that need a menu or a dialog test for
 * it first, while calls on the viewer go straight through the reference bound in the constructor.
 */
#include "app/InputCalls.h"

#include "app/PanoramaViewer.h"
#include "menu/Catalogue.h"
#include "menu/SaveViewerDialog.h"
#include "menu/ScreenSizeDialog.h"
#include "menu/SettingsScreen.h"
#include "render/GpuRenderer.h"
#include "ui/MessageDialog.h"
#include "viewer/ViewerConfig.h"

namespace {

// Borrowed pointer: the shell's slot keeps the ownership, and the result is null while the slot is
// empty. Use it within the call and don't store it, as it dangles once the slot lets go of the
// menu.
MenuScreen* Menu() {
    return PanoramaViewer::shell.menu.get();
}

}  // namespace

bool InputCalls::HitButton(Button button, double x, double y, double rawX, double rawY) {
    MenuScreen* menu = Menu();
    if (menu == nullptr) return false;
    switch (button) {
        case Button::Back:
            return menu->HitBackButton(x, y);
        case Button::Pause:
            return menu->HitPauseButton(x, y);
        case Button::Camera:
            return menu->HitCameraButton(x, y);
        case Button::Trash:
            return menu->HitTrashButton(x, y);
        case Button::Vr:
            // The VR button is the only one whose test also gets the raw point; for the others
            // rawX and rawY are dropped.
            return menu->HitVrButton(x, y, rawX, rawY);
        case Button::Menu:
            return menu->HitMenuButton(x, y);
        case Button::Download:
            return menu->HitDownloadButton(x, y);
    }
    // Every Button has a case that returns, so only a value outside the enumeration gets here.
    // With no default above, a compiler that checks enum switches can point out a newly added
    // button.
    return false;
}

void InputCalls::MenuPointerDown(double x, double y, double rawX, double rawY) {
    if (MenuScreen* menu = Menu()) menu->OnPointerDown(x, y, rawX, rawY);
}

// False means either that there is no menu or that the menu itself answered false; the caller
// can't tell the two apart.
bool InputCalls::MenuPointerUp(double x, double y) {
    MenuScreen* menu = Menu();
    return menu != nullptr && menu->OnPointerUp(x, y);
}

void InputCalls::MenuPointerDrag(double x, double y, double rawX, double rawY) {
    if (MenuScreen* menu = Menu()) menu->OnPointerDrag(x, y, rawX, rawY);
}

void InputCalls::MenuPointerHover(double x, double y, double rawX, double rawY) {
    if (MenuScreen* menu = Menu()) menu->OnPointerHover(x, y, rawX, rawY);
}

void InputCalls::SetHighlight(Button button, bool on, bool force) {
    MenuScreen* menu = Menu();
    if (menu == nullptr) return;
    switch (button) {
        case Button::Menu:
            menu->SetMenuHighlight(on);
            break;
        case Button::Trash:
            menu->SetTrashHighlight(on);
            break;
        case Button::Vr:
            // `force` has an effect on this highlight alone; the other cases ignore it.
            menu->SetVrHighlight(on, force);
            break;
        case Button::Download:
            menu->SetDownloadHighlight(on);
            break;
        // Back, Pause and Camera end here. A new button would too, without a compiler hint, until
        // it gets its own case.
        default:
            break;
    }
}

// The slot is read twice, once for the test and once for the call. The && stops at a null menu, so
// the second read is never dereferenced when empty. The queries below follow the same pattern.
bool InputCalls::HasDownloaded() {
    return Menu() != nullptr && Menu()->HasDownloaded();
}

bool InputCalls::HasMissing() {
    return Menu() != nullptr && Menu()->HasMissing();
}

bool InputCalls::IsViewerListWithTrash() {
    return Menu() != nullptr && Menu()->IsViewerListWithTrash();
}

bool InputCalls::IsInCityList() {
    return Menu() != nullptr && Menu()->IsInCityList();
}

bool InputCalls::IsInCountryList() {
    return Menu() != nullptr && Menu()->IsInCountryList();
}

void InputCalls::OpenSettings() {
    if (MenuScreen* menu = Menu()) menu->OpenSettings();
}

void InputCalls::OpenViewerList(bool inPlace) {
    if (MenuScreen* menu = Menu()) menu->OpenViewerList(inPlace);
}

bool InputCalls::ActivateItem(bool inMenu) {
    return Menu() != nullptr && Menu()->ActivateItem(inMenu);
}

// Without a menu the result is an empty string, not an optional as in the two calls below, so a
// caller has to test for empty.
std::string InputCalls::GetOpenSiteUrl() {
    return Menu() != nullptr ? Menu()->GetOpenSiteUrl() : std::string();
}

// nullopt stands for no menu here, but the menu's own result is passed on unchanged and may be
// nullopt as well.
std::optional<std::string> InputCalls::PrevSiteUrl(bool wrap) {
    return Menu() != nullptr ? Menu()->PrevSiteUrl(wrap) : std::nullopt;
}

std::optional<std::string> InputCalls::NextSiteUrl(bool wrap) {
    return Menu() != nullptr ? Menu()->NextSiteUrl(wrap) : std::nullopt;
}

void InputCalls::Relayout() {
    if (MenuScreen* menu = Menu()) menu->Relayout();
}

void InputCalls::MoveMenu(MenuMove move) {
    MenuScreen* menu = Menu();
    if (menu == nullptr) return;
    using M = MenuMove;
    // Each case returns the menu's void call, which leaves the switch without a break. A move
    // added to MenuMove does nothing until it has a case here.
    switch (move) {
        case M::FocusUp:
            return menu->FocusUp();
        case M::FocusDown:
            return menu->FocusDown();
        case M::FocusLeft:
            return menu->FocusLeft();
        case M::FocusRight:
            return menu->FocusRight();
        case M::FocusPageUp:
            return menu->FocusPageUp();
        case M::FocusPageDown:
            return menu->FocusPageDown();
        case M::PanCropUp:
            return menu->PanCropUp();
        case M::PanCropDown:
            return menu->PanCropDown();
        case M::PanCropLeft:
            return menu->PanCropLeft();
        case M::PanCropRight:
            return menu->PanCropRight();
        case M::ZoomCropIn:
            return menu->ZoomCropIn();
        case M::ZoomCropOut:
            return menu->ZoomCropOut();
        case M::ResetCropZoom:
            return menu->ResetCropZoom();
    }
}

bool InputCalls::ScreenSizeEditorKeyUp(const platform::KeyEvent& event) {
    // The editor sits in the menu screen's static state, so a key reaches it without going through
    // Menu(). The reference binds the slot itself and adds no owner.
    auto& editor = MenuScreen::state.screenSizeEditor;
    return editor && editor->OnKeyUp(event);
}

// Unlike the key-up above, closing goes through the menu instance, so without a menu it does
// nothing, even if the editor's slot is filled.
void InputCalls::CloseScreenSizeEditor() {
    if (MenuScreen* menu = Menu()) menu->CloseScreenSizeEditor();
}

bool InputCalls::SaveViewerDialogKeyUp(const platform::KeyEvent& event) {
    auto& dialog = MenuScreen::state.saveViewerDialog;
    return dialog && dialog->OnKeyUp(event);
}

// The same split as for the screen size editor: keys go to the static slot, closing goes to the
// menu. False also covers a missing menu.
bool InputCalls::CloseSaveViewerDialog() {
    return Menu() != nullptr && Menu()->CloseSaveViewerDialog();
}

// A static call, so it works without a menu screen in the shell's slot.
bool InputCalls::SetVrMode(bool on) {
    return SettingsScreen::SetVrMode(on);
}

bool InputCalls::IsSettingsPageShown() {
    return SettingsScreen::IsSettingsPageShown();
}

void InputCalls::SettingsDialogKeyUp(const platform::KeyEvent& event) {
    // The dialog's answer is dropped, because this call returns nothing; SettingsDialogClosed() is
    // the one that gives the caller a bool.
    if (auto& dialog = SettingsScreen::state.activeDialog) (void)dialog->OnKeyUp(event);
}

bool InputCalls::SettingsDialogClosed() {
    return SettingsScreen::OnDialogClosed();
}

void InputCalls::DialogPointerDown(double x, double y) {
    // This slot belongs to the shell and is separate from the settings screen's activeDialog used
    // above. The press reports nothing back, whereas release, hover and key-up return the dialog's
    // answer.
    if (auto& dialog = PanoramaViewer::shell.activeDialog) (void)dialog->OnPointerDown(x, y);
}

bool InputCalls::DialogPointerUp(double x, double y) {
    auto& dialog = PanoramaViewer::shell.activeDialog;
    return dialog && dialog->OnPointerUp(x, y);
}

bool InputCalls::DialogHover(double x, double y) {
    auto& dialog = PanoramaViewer::shell.activeDialog;
    return dialog && dialog->UpdateHover(x, y);
}

bool InputCalls::DialogKeyUp(const platform::KeyEvent& event) {
    auto& dialog = PanoramaViewer::shell.activeDialog;
    return dialog && dialog->OnKeyUp(event);
}

void InputCalls::LayoutDialog() {
    if (auto& dialog = PanoramaViewer::shell.activeDialog) dialog->Layout();
}

bool InputCalls::TextFieldTakesKey(const platform::KeyEvent&, bool) {
    // No native text field can hold the focus yet.
    return false;
}

// `viewer` is a reference, so the forwards from here on need no null test, but the viewer has to
// outlive this object.
bool InputCalls::GoBack(bool keepSelection, bool afterBatch) {
    return viewer.GoBack(keepSelection, afterBatch);
}

void InputCalls::RebuildToolbar(int level, bool reselect) {
    viewer.RebuildToolbar(level, reselect);
}

void InputCalls::ReopenSite() {
    viewer.ReopenSite();
}

bool InputCalls::HasSoundChannel() {
    // Tells only that a channel exists, not whether it is playing or paused.
    return viewer.soundChannel != nullptr;
}

void InputCalls::ToggleSound() {
    viewer.ToggleSound();
}

void InputCalls::StopSound() {
    viewer.StopSound();
}

void InputCalls::ShowSoundButton() {
    viewer.ShowSoundButton();
}

void InputCalls::HideSoundButton() {
    viewer.HideSoundButton();
}

bool InputCalls::IsPointerOnSoundButton() {
    return viewer.IsPointerOnSoundButton();
}

void InputCalls::UpdateHotspots(int ringFrame, bool pick, bool onRelease) {
    viewer.UpdateHotspots(ringFrame, pick, onRelease);
}

void InputCalls::StartHotspotJump() {
    viewer.StartHotspotJump();
}

void InputCalls::UpdateMapPageHover() {
    viewer.UpdateMapPageHover();
}

void InputCalls::RemoveLoadIndicator() {
    viewer.RemoveLoadIndicator();
}

void InputCalls::ZoomVrButton(bool on) {
    viewer.ZoomVrButton(on);
}

void InputCalls::ShowPanCursor() {
    viewer.ShowPanCursor();
}

void InputCalls::HidePanCursor() {
    viewer.HidePanCursor();
}

bool InputCalls::IsPanCursorShown() {
    return viewer.IsPanCursorShown();
}

bool InputCalls::HasPanCursor() {
    return viewer.HasPanCursor();
}

void InputCalls::MovePanCursor(double x, double y) {
    viewer.MovePanCursor(x, y);
}

void InputCalls::RotatePanCursor(double degrees) {
    viewer.RotatePanCursor(degrees);
}

void InputCalls::ScalePanCursor(double factor) {
    viewer.ScalePanCursor(factor);
}

bool InputCalls::IsFullScreen() {
    return viewer.IsFullScreen();
}

void InputCalls::BuildTitleBar() {
    viewer.BuildTitleBar();
}

void InputCalls::RemoveStartLogo() {
    viewer.RemoveStartLogo();
}

bool InputCalls::CloseButtonRelease(double x, double y) {
    return viewer.CloseButtonRelease(x, y);
}

void InputCalls::StartBatchDownload() {
    viewer.StartBatchDownload();
}

void InputCalls::LeaveSleep() {
    viewer.LeaveSleep();
}

void InputCalls::CheckVrActivity() {
    viewer.CheckVrActivity();
}

// Reaches a different viewer method than OpenSite() below, so the two are not interchangeable.
void InputCalls::OpenSiteFromMenu(const std::string& url) {
    viewer.OpenSiteFromMenu(url);
}

void InputCalls::VrGazeStep() {
    viewer.VrGazeStep();
}

bool InputCalls::FireGazeDwell() {
    return viewer.FireGazeDwell();
}

bool InputCalls::IsRotating() {
    // Asks the renderer, not the viewer, because the renderer runs the rotation animation.
    return GpuRenderer::IsRotating();
}

void InputCalls::OpenSite(const std::string& url) {
    viewer.OpenSite(url);
}

void InputCalls::ResetVisit(bool keepBytes) {
    // The target is the viewer's plain Reset(); look for that name when tracing what a visit reset
    // does.
    viewer.Reset(keepBytes);
}

void InputCalls::ClearScreen() {
    GpuRenderer::ClearScreen();
}

void InputCalls::RestoreParams() {
    ViewerConfig::RestoreParams();
}

void InputCalls::WriteSettingsFile() {
    // The flag is fixed to true, so callers of this class have no say in it.
    Catalogue::WriteSettingsFile(true);
}

void InputCalls::SortCatalogue() {
    Catalogue::SortCatalogue();
}

void InputCalls::ExitApplication() {
    // No settings write or visit reset is called here first; a caller that wants either before the
    // exit makes those calls itself.
    platform::Stage::RequestExit();
}
