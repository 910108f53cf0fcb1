#pragma once
// The calls of the viewer's input handlers (pointer dispatch, keys, wheel, previous and next site) into the
// components they drive: the menu screen and its dialogs, the settings screen, the message dialog, the site
// visit's controls, the toolbar's and the gaze's steps, and the few landed operations whose order matters.
// The viewer holds one; this default forwards every call to its component (nothing, false or none without a
// menu). Tests put a recording one in its place to watch the calls and to script the answers.

#include <optional>
#include <string>
#include <string_view>

#include "menu/MenuScreen.h"
#include "platform/stage.h"

class MessageDialog;
class PanoramaViewer;

class InputCalls {
public:
    // The toolbar's buttons as the dispatch names them (the menu screen draws them).
    enum class Button { Back, Pause, Camera, Trash, Vr, Menu, Download };
    // The menu's focus and thumbnail-crop moves.
    enum class MenuMove {
        FocusUp,
        FocusDown,
        FocusLeft,
        FocusRight,
        FocusPageUp,
        FocusPageDown,
        PanCropUp,
        PanCropDown,
        PanCropLeft,
        PanCropRight,
        ZoomCropIn,
        ZoomCropOut,
        ResetCropZoom,
    };

    explicit InputCalls(PanoramaViewer& owner) : viewer(owner) {}
    virtual ~InputCalls() = default;
    InputCalls(const InputCalls&) = delete;
    InputCalls& operator=(const InputCalls&) = delete;

    // Menu screen. The toolbar hit tests turn the point by the UI rotation and test the rectangle only.
    virtual bool HitButton(Button button, double x, double y, double rawX, double rawY);
    virtual void MenuPointerDown(double x, double y, double rawX, double rawY);
    virtual bool MenuPointerUp(double x, double y);
    virtual void MenuPointerDrag(double x, double y, double rawX, double rawY);
    virtual void MenuPointerHover(double x, double y, double rawX, double rawY);
    // The menu, trash, VR and download highlights (other buttons have none).
    virtual void SetHighlight(Button button, bool on, bool force = false);
    virtual bool HasDownloaded();
    virtual bool HasMissing();
    virtual bool IsViewerListWithTrash();
    virtual bool IsInCityList();
    virtual bool IsInCountryList();
    virtual void OpenSettings();
    virtual void OpenViewerList(bool inPlace);
    virtual bool ActivateItem(bool inMenu);
    virtual std::string GetOpenSiteUrl();
    virtual std::optional<std::string> PrevSiteUrl(bool wrap);
    virtual std::optional<std::string> NextSiteUrl(bool wrap);
    virtual void Relayout();
    virtual void MoveMenu(MenuMove move);
    virtual bool ScreenSizeEditorKeyUp(const platform::KeyEvent& event);
    virtual void CloseScreenSizeEditor();
    virtual bool SaveViewerDialogKeyUp(const platform::KeyEvent& event);
    virtual bool CloseSaveViewerDialog();

    // Settings screen.
    virtual bool SetVrMode(bool on);
    virtual bool IsSettingsPageShown();
    // Its dialog's key-up, then its OnDialogClosed.
    virtual void SettingsDialogKeyUp(const platform::KeyEvent& event);
    virtual bool SettingsDialogClosed();

    // The message dialog of the viewer's slot.
    virtual void DialogPointerDown(double x, double y);
    virtual bool DialogPointerUp(double x, double y);
    virtual bool DialogHover(double x, double y);
    virtual bool DialogKeyUp(const platform::KeyEvent& event);
    virtual void LayoutDialog();

    // A focused native text field takes the keys it handles before the shell; true when it took this one.
    virtual bool TextFieldTakesKey(const platform::KeyEvent& event, bool down);

    // Site visit and its controls.
    virtual bool GoBack(bool keepSelection = false, bool afterBatch = false);
    virtual void RebuildToolbar(int level, bool reselect = false);
    virtual void ReopenSite();
    virtual bool HasSoundChannel();
    virtual void ToggleSound();
    virtual void StopSound();
    virtual void ShowSoundButton();
    virtual void HideSoundButton();
    virtual bool IsPointerOnSoundButton();
    virtual void UpdateHotspots(int ringFrame, bool pick, bool onRelease);
    virtual void StartHotspotJump();
    virtual void UpdateMapPageHover();
    virtual void RemoveLoadIndicator();
    virtual void ZoomVrButton(bool on);
    virtual void ShowPanCursor();
    virtual void HidePanCursor();
    virtual bool IsPanCursorShown();
    virtual bool HasPanCursor();
    virtual void MovePanCursor(double x, double y);
    virtual void RotatePanCursor(double degrees);
    virtual void ScalePanCursor(double factor);
    virtual bool IsFullScreen();
    virtual void BuildTitleBar();
    virtual void RemoveStartLogo();
    // The close button of a run without the menu; true when the release was on it.
    virtual bool CloseButtonRelease(double x, double y);
    virtual void StartBatchDownload();

    // The toolbar, sleep and gaze steps.
    virtual void LeaveSleep();
    virtual void CheckVrActivity();
    virtual void OpenSiteFromMenu(const std::string& url);
    virtual void VrGazeStep();
    virtual bool FireGazeDwell();
    [[nodiscard]] virtual bool IsRotating();

    // Opening a site, the settings file, the exit.
    virtual void OpenSite(const std::string& url);
    virtual void ResetVisit(bool keepBytes);
    virtual void ClearScreen();
    virtual void RestoreParams();
    virtual void WriteSettingsFile();
    virtual void SortCatalogue();
    virtual void ExitApplication();

protected:
    PanoramaViewer& viewer;
};
