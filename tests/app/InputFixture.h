/*
 * Substitutes a logging double for the viewer's InputCalls, so that a test can feed a handler an
 * event and compare the text of the calls it caused. A test sets the answer fields, then calls the
 * viewer; an override adds a line to the log, gives a scripted or fixed answer, or does both, and
 * Actions returns the lines for comparison. The fixture installs the stage before it constructs
 * the viewer, then hands the double over and keeps a raw pointer to it. Handlers also read
 * class-wide state, so the base set-up runs first and the base tear-down last.
 */
#pragma once
// A viewer made on the headless stage without its start-up, on freshly reset class-wide state, whose input
// calls into other components are recorded and answered by the test: the toolbar's hit tests, the menu's
// queries, the dialogs' answers, the pan cursor, the gaze. The log holds each call made, in order.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/AppTestFixture.h"
#include "app/InputCalls.h"
#include "platform/strings.h"
#include "render/GpuSprite.h"

class RecordingCalls : public InputCalls {
public:
    using InputCalls::InputCalls;

    // A line is the call's name and its arguments with single spaces between them. Tests compare
    // whole lines, so the wording in the overrides is part of what they check. Plain queries such
    // as HitButton or IsFullScreen leave no line, and a handler may ask them any number of times
    // without upsetting an expected log.
    std::vector<std::string> log;
    // Scripted answers.
    std::set<Button> hits;  // the buttons under every point
    bool downloaded = false;
    bool missing = false;
    bool viewerListWithTrash = false;
    bool cityList = false;
    bool countryList = false;
    bool settingsShown = false;
    bool activates = false;
    std::string openSiteUrl = "http://s/360_X/";
    // No value means that there is no site to go to, and the handler then stops after the query. A
    // test that wants a site opened must set a URL first.
    std::optional<std::string> previousUrl;
    std::optional<std::string> nextUrl;
    bool editorAnswers = false;
    bool saveDialogAnswers = false;
    bool dialogHover = false;
    bool textFieldTakes = false;
    bool soundChannel = false;
    bool onSoundButton = false;
    bool fullScreen = false;
    bool rotating = false;
    // True plays a dwell that was due and fired. When Back is released in VR this ends the
    // handling, so nothing is logged after FireGazeDwell.
    bool gazeFires = false;
    // The calls themselves change this answer: ShowPanCursor and HidePanCursor set it, so
    // IsPanCursorShown follows what the viewer did last.
    bool panCursorShown = false;

    // The pan cursor exists once the viewer made it for the renderer in use.
    bool HasPanCursor() override {
        // The answer comes from the viewer's own fields and not from a script. With wantGpu set
        // and the GPU active the view counts, otherwise the bitmap; the one of the other renderer
        // is ignored even if it exists.
        return viewer.wantGpu && PanoramaViewer::shell.gpuActive ? viewer.panCursorView != nullptr
                                                                 : viewer.panCursorBitmap != nullptr;
    }

    // The coordinates are ignored: a button in the set is hit wherever the pointer is, and several
    // can be hit at once.
    bool HitButton(Button button, double, double, double, double) override { return hits.count(button) > 0; }
    void MenuPointerDown(double x, double y, double, double) override { Log("MenuPointerDown", x, y); }
    bool MenuPointerUp(double x, double y) override {
        Log("MenuPointerUp", x, y);
        return true;
    }
    void MenuPointerDrag(double x, double y, double, double) override { Log("MenuPointerDrag", x, y); }
    void MenuPointerHover(double x, double y, double, double) override { Log("MenuPointerHover", x, y); }
    // The button's name comes before the flags, so for the Vr button with on false and force true
    // the line is "SetHighlight Vr 0 1".
    void SetHighlight(Button button, bool on, bool force) override {
        Log(std::string("SetHighlight ") + Name(button), on, force);
    }
    bool HasDownloaded() override { return downloaded; }
    bool HasMissing() override { return missing; }
    bool IsViewerListWithTrash() override { return viewerListWithTrash; }
    bool IsInCityList() override { return cityList; }
    bool IsInCountryList() override { return countryList; }
    void OpenSettings() override { Log("OpenSettings"); }
    void OpenViewerList(bool inPlace) override { Log("OpenViewerList", inPlace); }
    bool ActivateItem(bool inMenu) override {
        Log("ActivateItem", inMenu);
        return activates;
    }
    std::string GetOpenSiteUrl() override { return openSiteUrl; }
    std::optional<std::string> PrevSiteUrl(bool wrap) override {
        Log("PrevSiteUrl", wrap);
        return previousUrl;
    }
    std::optional<std::string> NextSiteUrl(bool wrap) override {
        Log("NextSiteUrl", wrap);
        return nextUrl;
    }
    void Relayout() override { Log("Relayout"); }
    void MoveMenu(MenuMove move) override { Log(std::string("MoveMenu ") + Name(move)); }
    bool ScreenSizeEditorKeyUp(const platform::KeyEvent&) override {
        Log("ScreenSizeEditorKeyUp");
        return editorAnswers;
    }
    void CloseScreenSizeEditor() override { Log("CloseScreenSizeEditor"); }
    bool SaveViewerDialogKeyUp(const platform::KeyEvent&) override {
        Log("SaveViewerDialogKeyUp");
        return saveDialogAnswers;
    }
    bool CloseSaveViewerDialog() override {
        Log("CloseSaveViewerDialog");
        return true;
    }
    // Records the request and changes nothing: GpuRenderer::vrMode stays as the test set it.
    bool SetVrMode(bool on) override {
        Log("SetVrMode", on);
        return true;
    }
    bool IsSettingsPageShown() override { return settingsShown; }
    void SettingsDialogKeyUp(const platform::KeyEvent&) override { Log("SettingsDialogKeyUp"); }
    bool SettingsDialogClosed() override {
        Log("SettingsDialogClosed");
        return false;
    }
    void DialogPointerDown(double x, double y) override { Log("DialogPointerDown", x, y); }
    bool DialogPointerUp(double x, double y) override {
        Log("DialogPointerUp", x, y);
        return true;
    }
    bool DialogHover(double, double) override { return dialogHover; }
    bool DialogKeyUp(const platform::KeyEvent&) override {
        Log("DialogKeyUp");
        return true;
    }
    void LayoutDialog() override { Log("LayoutDialog"); }
    bool TextFieldTakesKey(const platform::KeyEvent&, bool) override { return textFieldTakes; }
    // Nothing is closed and no level changes here. A test sees the request alone and must set up
    // by itself any state that would follow from it.
    bool GoBack(bool keepSelection, bool afterBatch) override {
        Log("GoBack", keepSelection, afterBatch);
        return false;
    }
    void RebuildToolbar(int level, bool reselect) override { Log("RebuildToolbar", level, reselect); }
    void ReopenSite() override { Log("ReopenSite"); }
    bool HasSoundChannel() override { return soundChannel; }
    void ToggleSound() override { Log("ToggleSound"); }
    void StopSound() override { Log("StopSound"); }
    void ShowSoundButton() override { Log("ShowSoundButton"); }
    void HideSoundButton() override { Log("HideSoundButton"); }
    bool IsPointerOnSoundButton() override { return onSoundButton; }
    void UpdateHotspots(int ringFrame, bool pick, bool onRelease) override {
        Log("UpdateHotspots", ringFrame, pick, onRelease);
    }
    void StartHotspotJump() override { Log("StartHotspotJump"); }
    void UpdateMapPageHover() override { Log("UpdateMapPageHover"); }
    void RemoveLoadIndicator() override { Log("RemoveLoadIndicator"); }
    void ZoomVrButton(bool on) override { Log("ZoomVrButton", on); }
    void ShowPanCursor() override {
        Log("ShowPanCursor");
        panCursorShown = true;
    }
    void HidePanCursor() override {
        Log("HidePanCursor");
        panCursorShown = false;
    }
    bool IsPanCursorShown() override { return panCursorShown; }
    void MovePanCursor(double x, double y) override { Log("MovePanCursor", x, y); }
    void RotatePanCursor(double degrees) override { Log("RotatePanCursor", degrees); }
    void ScalePanCursor(double factor) override { Log("ScalePanCursor", factor); }
    bool IsFullScreen() override { return fullScreen; }
    void BuildTitleBar() override { Log("BuildTitleBar"); }
    void RemoveStartLogo() override { Log("RemoveStartLogo"); }
    bool CloseButtonRelease(double x, double y) override {
        Log("CloseButtonRelease", x, y);
        return false;
    }
    void StartBatchDownload() override { Log("StartBatchDownload"); }
    void LeaveSleep() override { Log("LeaveSleep"); }
    void CheckVrActivity() override { Log("CheckVrActivity"); }
    void OpenSiteFromMenu(const std::string& url) override { Log("OpenSiteFromMenu " + url); }
    void VrGazeStep() override { Log("VrGazeStep"); }
    bool FireGazeDwell() override {
        Log("FireGazeDwell");
        return gazeFires;
    }
    bool IsRotating() override { return rotating; }
    void OpenSite(const std::string& url) override { Log("OpenSite " + url); }
    void ResetVisit(bool keepBytes) override { Log("ResetVisit", keepBytes); }
    void ClearScreen() override { Log("ClearScreen"); }
    void RestoreParams() override { Log("RestoreParams"); }
    void WriteSettingsFile() override { Log("WriteSettingsFile"); }
    void SortCatalogue() override { Log("SortCatalogue"); }
    void ExitApplication() override { Log("ExitApplication"); }

    // The log without the calls of the per-frame steps, which every replay makes.
    [[nodiscard]] std::vector<std::string> Actions() const {
        std::vector<std::string> kept;
        for (const std::string& line : log) {
            // The whole line is compared, which works because both calls are logged without
            // arguments.
            if (line != "VrGazeStep" && line != "CheckVrActivity") kept.push_back(line);
        }
        return kept;
    }

    // The enum value is the index, so the names must stand in the order of InputCalls::Button; a
    // value added there needs its name at the same position here.
    static const char* Name(Button button) {
        constexpr const char* names[] = {"Back", "Pause", "Camera", "Trash", "Vr", "Menu", "Download"};
        return names[static_cast<int>(button)];
    }
    // Indexed like the button names: a move with the value 6 gives PanCropUp. The order must
    // follow InputCalls::MenuMove.
    static const char* Name(MenuMove move) {
        constexpr const char* names[] = {"FocusUp",      "FocusDown",     "FocusLeft",  "FocusRight",
                                         "FocusPageUp",  "FocusPageDown", "PanCropUp",  "PanCropDown",
                                         "PanCropLeft",  "PanCropRight",  "ZoomCropIn", "ZoomCropOut",
                                         "ResetCropZoom"};
        return names[static_cast<int>(move)];
    }

private:
    // The argument's type picks the overload, which keeps a bool apart from an int and a double.
    // There is none for std::string, so OpenSite and OpenSiteFromMenu join the URL to the name
    // themselves.
    static std::string Text(double value) { return platform::ShortestNumber(value); }
    static std::string Text(bool value) { return value ? "1" : "0"; }
    static std::string Text(int value) { return std::to_string(value); }
    // The fold runs from left to right and puts one space before each argument, so RebuildToolbar
    // with 2 and true becomes "RebuildToolbar 2 1". Without arguments it does nothing and the name
    // stands alone.
    template <typename... Args>
    void Log(std::string name, Args... args) {
        ((name += " " + Text(args)), ...);
        log.push_back(std::move(name));
    }
};

class InputTest : public AppTest {
protected:
    using Button = InputCalls::Button;
    using Lines = std::vector<std::string>;

    void SetUp() override {
        AppTest::SetUp();
        platform::Stage::Install(std::make_unique<platform::HeadlessStage>(WIDTH, HEIGHT));
        // The renderer's static size must agree with the stage's, 800 by 600, as the two are set
        // separately.
        GpuRenderer::screenWidth = WIDTH;
        GpuRenderer::screenHeight = HEIGHT;
        viewer = std::make_unique<PanoramaViewer>(nullptr);
        auto recording = std::make_unique<RecordingCalls>(*viewer);
        // Taken before the move, which leaves the unique_ptr empty. The viewer owns the double
        // from then on, and this pointer is good for as long as the viewer keeps it.
        calls = recording.get();
        viewer->inputCalls = std::move(recording);
        // All three values start equal, so no zoom is under way when a test begins. The wheel test
        // counts from this 72.
        Shell().viewFov = viewer->fovTarget = viewer->fovSmoothed = 72;
    }
    void TearDown() override {
        // The pointer is dropped first because resetting the viewer destroys the double it points
        // to.
        calls = nullptr;
        viewer.reset();
        AppTest::TearDown();
    }

    // A menu screen with its toolbar: every button a 50 x 50 view at alpha 1, side by side from x 0.
    MenuScreen& MakeMenu() {
        // A second call replaces the menu, so references to the earlier one must not be used
        // afterwards.
        Shell().menu = std::make_unique<MenuScreen>();
        MenuScreen& menu = *Shell().menu;
        int x = 0;
        // The back and VR buttons live in the class-wide MenuScreen::state, the other five in this
        // menu. The order of the list gives the places: back at 0, pause at 50, VR at 200 and
        // download at 300.
        for (auto* slot :
             {&MenuScreen::state.backButton, &menu.pauseButton, &menu.cameraButton, &menu.trashButton,
              &MenuScreen::state.vrButton, &menu.menuButton, &menu.downloadButton}) {
            *slot = std::make_shared<GpuSprite>();
            (*slot)->x = x;
            (*slot)->width = (*slot)->height = 50;
            x += 50;
        }
        return menu;
    }
    // A tile table of one level with one tile: a site is open.
    void OpenTileTable() { viewer->levels.push_back(std::make_shared<TileList>()); }
    // Sets the milliseconds and the seconds together, so that code reading either sees the same
    // moment: 700 also gives 0.7.
    static void SetNow(int ms) {
        FrameClock::state.now = ms;
        FrameClock::state.nowSeconds = ms * 0.001;
    }

    static constexpr int WIDTH = 800;
    static constexpr int HEIGHT = 600;
    std::unique_ptr<PanoramaViewer> viewer;
    RecordingCalls* calls = nullptr;
};
