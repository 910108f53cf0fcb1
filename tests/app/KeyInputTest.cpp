/*
 * Sends made-up key and wheel events to the viewer's handlers and checks which calls they make, in
 * which order, and what they leave in the viewer and in class-wide state. Down and UpAt each send
 * one event and return the calls it caused, which the tests compare with the expected lines.
 * Tables whose rows must not influence each other rebuild the fixture for every row. The last test
 * calls the site-stepping methods directly instead of going through a key.
 */
#include "app/InputFixture.h"

#include <cmath>

namespace {

using platform::KeyEvent;

// A character of 0 stands for a key that types nothing, such as an arrow or Shift.
KeyEvent Key(int code, uint32_t character = 0) {
    return KeyEvent{code, character};
}
// A small letter gets the code of its capital, while the character keeps the case: 'm' becomes
// code 77 with character 109. Other characters, capitals included, use their own value as the
// code.
KeyEvent Char(uint32_t character) {
    const int code = character >= 'a' && character <= 'z' ? static_cast<int>(character - 'a' + 'A')
                                                          : static_cast<int>(character);
    return KeyEvent{code, character};
}

const KeyEvent ESCAPE = Key(platform::KEY_ESCAPE, 27);
const KeyEvent BACK = Key(platform::KEY_BACK);
const KeyEvent ENTER = Key(platform::KEY_ENTER, 13);
const KeyEvent SPACE = Key(platform::KEY_SPACE, ' ');
const KeyEvent SHIFT = Key(platform::KEY_SHIFT);
const KeyEvent UP = Key(platform::KEY_UP);

class KeyTest : public InputTest {
protected:
    // Every call sets all four conditions, so adjusting or head left out goes back to false and
    // nothing carries over from an earlier call. Without head, the camera mode is NONE, which the
    // tables call touch control.
    void Situation(bool inMenu, bool vr, bool adjusting = false, bool head = false) {
        Shell().inMenu = inMenu;
        GpuRenderer::vrMode = vr;
        ViewerConfig::adjustedParameter =
            adjusting ? std::string(ViewerConfig::VIEWER_DISTORT) : std::string();
        Shell().cameraMode =
            std::string(head ? PanoramaViewer::CAMERA_MODE_HEAD : PanoramaViewer::CAMERA_MODE_NONE);
    }
    // The log is emptied before the event, so calls from the set-up or from an earlier key are not
    // counted.
    Lines Down(const KeyEvent& key) {
        calls->log.clear();
        viewer->OnKeyDown(key);
        return calls->Actions();
    }
    // The clock must be set before the event, because the handler stores the time of the release
    // and tells a double press by the gap between releases.
    Lines UpAt(int ms, const KeyEvent& key) {
        calls->log.clear();
        SetNow(ms);
        viewer->OnKeyUp(key);
        return calls->Actions();
    }
};

TEST_F(KeyTest, KeyDownTable) {
    struct Case {
        const char* name;
        KeyEvent key;
        bool inMenu;
        bool vr;
        bool adjusting;
        bool head;
        Lines log;
    };
    const Lines next = {"NextSiteUrl 1"};
    // The flags after the key are inMenu, vr, adjusting and head. Adjusting wins over the menu:
    // Enter then goes back and activates no item. Space over a site asks for the next site and
    // toggles the sound as well; as no URL is scripted, the first half ends at the query.
    const Case cases[] = {
        {"Escape in the flat menu: the chain's first row, no menu key",
         ESCAPE,
         true,
         false,
         false,
         false,
         {}},
        {"Back in the VR menu with touch control grows the goggle button",
         BACK,
         true,
         true,
         false,
         false,
         {"ZoomVrButton 1"}},
        {"Back in the VR menu with head control", BACK, true, true, false, true, {}},
        {"Enter while adjusting", ENTER, true, true, true, false, {"GoBack 0 0"}},
        {"Enter in the menu", ENTER, true, false, false, false, {"ActivateItem 1"}},
        {"Enter over a VR site fires the gaze dwell", ENTER, false, true, false, true, {"FireGazeDwell"}},
        {"Enter over a flat site", ENTER, false, false, false, false, {}},
        {"Space over a site: the next site and the sound",
         SPACE,
         false,
         false,
         false,
         false,
         {"NextSiteUrl 1", "ToggleSound"}},
        {"Space in the menu: the sound only", SPACE, true, false, false, false, {"ToggleSound"}},
        {"Space while adjusting: the sound only", SPACE, false, true, true, true, {"ToggleSound"}},
        {"Shift in the VR menu", SHIFT, true, true, false, true, {"MoveMenu FocusRight"}},
        {"Shift over a VR site", SHIFT, false, true, false, true, {"PrevSiteUrl 1"}},
        {"Shift in the flat menu", SHIFT, true, false, false, false, {}},
        {"Up in the menu moves the focus, not the view", UP, true, false, false, false, {"MoveMenu FocusUp"}},
        {"PageDown in the menu",
         Key(platform::KEY_PAGE_DOWN),
         true,
         false,
         false,
         false,
         {"MoveMenu FocusPageDown"}},
        {"numpad 8 in the menu",
         Key(platform::KEY_NUMPAD_0 + 8, '8'),
         true,
         false,
         false,
         false,
         {"MoveMenu PanCropUp"}},
        {"numpad 4 in the menu",
         Key(platform::KEY_NUMPAD_0 + 4, '4'),
         true,
         false,
         false,
         false,
         {"MoveMenu PanCropLeft"}},
        {"plus in the menu",
         Key(platform::KEY_PLUS, '+'),
         true,
         false,
         false,
         false,
         {"MoveMenu ZoomCropIn"}},
        {"minus in the menu",
         Key(platform::KEY_MINUS, '-'),
         true,
         false,
         false,
         false,
         {"MoveMenu ZoomCropOut"}},
        {"numpad 0 in the menu",
         Key(platform::KEY_NUMPAD_0, '0'),
         true,
         false,
         false,
         false,
         {"MoveMenu ResetCropZoom"}},
        {"a letter in the menu", Char('x'), true, false, false, false, {}},
        {"the menu key over a chosen leaf",
         Key(platform::KEY_MENU),
         false,
         false,
         false,
         false,
         {"GoBack 1 0", "OpenSettings"}},
        {"m likewise", Char('m'), false, false, false, false, {"GoBack 1 0", "OpenSettings"}},
        {"M in VR does nothing", Char('M'), false, true, false, false, {}},
    };
    for (const Case& c : cases) {
        // A key may change the viewer or the static state, so each row starts from a new fixture.
        SetUp();
        MakeMenu().leafOpen = true;
        Situation(c.inMenu, c.vr, c.adjusting, c.head);
        // EXPECT lets the loop go on after a mismatch, so the row's TearDown is still reached.
        EXPECT_EQ(Down(c.key), c.log) << c.name;
        TearDown();
    }
    // The last row has been torn down already. This gives GoogleTest's own TearDown, which runs
    // after the body, a live fixture to take apart.
    SetUp();
}

TEST_F(KeyTest, KeyDownEffects) {
    MenuScreen& menu = MakeMenu();
    // Enter while adjusting clears both dwells; in the menu an activated item is opened.
    Situation(true, true, true);
    // Non-zero marks in both places, so that the zeros checked below must come from Enter.
    Shell().focusStartTime = 55;
    menu.focusStartTime = 66;
    Down(ENTER);
    EXPECT_EQ(Shell().focusStartTime, 0);
    EXPECT_EQ(menu.focusStartTime, 0);
    Situation(true, false);
    // With this answer the handler goes on to open the URL from GetOpenSiteUrl. In the table it is
    // false, and Enter ends at ActivateItem.
    calls->activates = true;
    EXPECT_EQ(Down(ENTER), (Lines{"ActivateItem 1", "OpenSiteFromMenu http://s/360_X/"}));
    // The menu key with the settings page shown goes back; without a menu it does nothing.
    calls->settingsShown = true;
    // The first flag tells this from the way into the settings: keepSelection is 0 here, and no
    // OpenSettings follows.
    EXPECT_EQ(Down(Key(platform::KEY_MENU)), (Lines{"GoBack 0 0"}));
    // This destroys the object behind the menu reference taken at the top, which must not be used
    // from here on. The later MakeMenu makes a new one.
    Shell().menu.reset();
    EXPECT_EQ(Down(Key(platform::KEY_MENU)), Lines{});
    // A dialog over the menu takes its keys on release: their presses do not reach the menu behind it, so the
    // Enter that answers the dialog opens no tile.
    MakeMenu();
    Situation(true, false);
    Shell().activeDialog = std::make_unique<MessageDialog>(1, "?", false);
    EXPECT_EQ(Down(UP), Lines{});
    EXPECT_EQ(Down(ENTER), Lines{});
    EXPECT_EQ(Down(Key(platform::KEY_NUMPAD_0 + 8, '8')), Lines{});
    Shell().activeDialog.reset();
    // The settings screen owns a dialog of its own. With the one in Shell() gone, this one alone
    // must stop Enter.
    SettingsScreen::state.activeDialog = std::make_unique<MessageDialog>(1, "?", false);
    EXPECT_EQ(Down(ENTER), Lines{});
    SettingsScreen::state.activeDialog.reset();
    Situation(true, true);
    Shell().activeDialog = std::make_unique<MessageDialog>(1, "?", false);
    EXPECT_EQ(Down(SHIFT), Lines{});
    Shell().activeDialog.reset();
    // The same key now reaches the menu, which shows that the empty log before came from the
    // dialog and not from the situation.
    EXPECT_EQ(Down(SHIFT), Lines{"MoveMenu FocusRight"});
    Situation(true, false);
    EXPECT_EQ(Down(UP), Lines{"MoveMenu FocusUp"});
    Shell().activeDialog = std::make_unique<MessageDialog>(1, "?", false);
    // A focused text field takes the key first.
    calls->textFieldTakes = true;
    EXPECT_EQ(Down(UP), Lines{});
    EXPECT_EQ(Down(SPACE), Lines{});
}

TEST_F(KeyTest, ArrowsTurnByATenthOfTheWantedFieldOfView) {
    Situation(false, false);
    // A tenth of 60 is 6, so Up leads to 6 and two presses of Down lead through 0 to -6. The step
    // follows the wanted field of view, so a narrower view turns in smaller steps.
    viewer->fovTarget = 60;
    viewer->OnKeyDown(UP);
    EXPECT_DOUBLE_EQ(viewer->pitchTarget, 6);
    viewer->OnKeyDown(Key(platform::KEY_DOWN));
    viewer->OnKeyDown(Key(platform::KEY_DOWN));
    EXPECT_DOUBLE_EQ(viewer->pitchTarget, -6);
    // Left adds to the yaw and Right takes away from it. Each sets its own flag in the head
    // tracker, and Right also clears that of Left.
    viewer->OnKeyDown(Key(platform::KEY_LEFT));
    EXPECT_DOUBLE_EQ(viewer->yawTarget, 6);
    EXPECT_TRUE(HeadTracker::state.turnedLeft);
    viewer->OnKeyDown(Key(platform::KEY_RIGHT));
    viewer->OnKeyDown(Key(platform::KEY_RIGHT));
    EXPECT_DOUBLE_EQ(viewer->yawTarget, -6);
    EXPECT_TRUE(HeadTracker::state.turnedRight);
    EXPECT_FALSE(HeadTracker::state.turnedLeft);
    // In VR the head's pitch moves; during a flight nothing does.
    GpuRenderer::vrMode = true;
    viewer->OnKeyDown(UP);
    EXPECT_DOUBLE_EQ(HeadTracker::state.pitch, 6);
    // Still the -6 from the flat presses: in VR the key went to the head tracker's pitch alone.
    EXPECT_DOUBLE_EQ(viewer->pitchTarget, -6);
    Shell().transitionState = std::string(TransitionState::FADE_IN);
    viewer->OnKeyDown(Key(platform::KEY_LEFT));
    EXPECT_DOUBLE_EQ(viewer->yawTarget, -6);
}

TEST_F(KeyTest, LanguageKeyCyclesTurkishEnglishArabic) {
    struct Case {
        int from;
        int to;
        bool startedInMenu;
    };
    // The results follow (from + 1) % 3, so 2 wraps to 0. Values outside the three languages come
    // back into range the same way: 3 gives 1 and 4 gives 2.
    const Case cases[] = {{0, 1, true}, {1, 2, false}, {2, 0, true}, {3, 1, false}, {4, 2, true}};
    for (const Case& c : cases) {
        SetUp();
        SetNow(700);
        Localizer::state.language = c.from;
        viewer->startedInMenu = c.startedInMenu;
        if (c.startedInMenu) MakeMenu();
        // An open dialog holds back the menu's keys but not this one, and its text has to be laid
        // out again, hence LayoutDialog at the end of both logs.
        Shell().activeDialog = std::make_unique<MessageDialog>(1, "?", false);
        MenuScreen::state.layoutDirty = false;  // a fresh menu starts dirty; the key raises it again
        // Even rows press the small letter and odd rows the capital, so both are covered.
        const Lines log = Down(Char(c.from % 2 == 0 ? 'l' : 'L'));
        EXPECT_EQ(Localizer::state.language, c.to) << c.from;
        // What is refreshed depends on where the viewer started. From the menu, the catalogue is
        // sorted and the layout marked dirty; from a site, the title bar is rebuilt and its show
        // time becomes the current 700.
        const Lines expected =
            c.startedInMenu ? Lines{"SortCatalogue", "LayoutDialog"} : Lines{"BuildTitleBar", "LayoutDialog"};
        EXPECT_EQ(log, expected) << c.from;
        EXPECT_EQ(MenuScreen::state.layoutDirty, c.startedInMenu) << c.from;
        EXPECT_EQ(viewer->titleShowTime, c.startedInMenu ? 0 : 700) << c.from;
        TearDown();
    }
    SetUp();
    // Three presses go once round the cycle and must end where they began.
    for (const int start : {0, 1, 2}) {
        Localizer::state.language = start;
        for (int i = 0; i < 3; ++i) viewer->OnKeyDown(Char('l'));
        EXPECT_EQ(Localizer::state.language, start);
    }
}

TEST_F(KeyTest, KeyUpGoesToTheFirstOpenDialogAlone) {
    struct Case {
        const char* name;
        bool message, editor, saver, settings;
        bool answers;
        Lines log;
    };
    // The flags name the open dialogs in order of precedence, and the rows take them away from the
    // front, so each row shows which one is next. The editor closes only when it answers true;
    // without that the log ends at its key call.
    const Case cases[] = {
        {"the message dialog first", true, true, true, true, true, {"DialogKeyUp"}},
        {"then the screen-size editor", false, true, true, true, false, {"ScreenSizeEditorKeyUp"}},
        {"which closes when answered",
         false,
         true,
         true,
         true,
         true,
         {"ScreenSizeEditorKeyUp", "CloseScreenSizeEditor"}},
        {"then the save-viewer dialog",
         false,
         false,
         true,
         true,
         true,
         {"SaveViewerDialogKeyUp", "CloseSaveViewerDialog"}},
        {"then the settings screen's dialog",
         false,
         false,
         false,
         true,
         false,
         {"SettingsDialogKeyUp", "SettingsDialogClosed"}},
        {"no dialog: the back key goes back", false, false, false, false, false, {"GoBack 0 0"}},
    };
    for (const Case& c : cases) {
        SetUp();
        MakeMenu();
        if (c.message) Shell().activeDialog = std::make_unique<MessageDialog>(1, "?", false);
        if (c.editor) MenuScreen::state.screenSizeEditor = std::make_unique<ScreenSizeDialog>();
        if (c.saver) MenuScreen::state.saveViewerDialog = std::make_unique<SaveViewerDialog>();
        if (c.settings) SettingsScreen::state.activeDialog = std::make_unique<MessageDialog>(1, "?", false);
        // One flag answers for the editor and the save dialog. The other two dialogs do not depend
        // on it, as the double gives them fixed answers.
        calls->editorAnswers = calls->saveDialogAnswers = c.answers;
        EXPECT_EQ(UpAt(5000, ESCAPE), c.log) << c.name;
        // The time is stored even when a dialog took the key.
        EXPECT_EQ(Shell().lastKeyUpTime, 5000) << c.name;
        TearDown();
    }
    SetUp();
}

TEST_F(KeyTest, KeyUpBookkeeping) {
    MakeMenu();
    GpuRenderer::vrMode = true;
    Shell().lastHeadMoveTime = 9;
    // Shift and Control do nothing more; other keys outside the table neither.
    for (const KeyEvent& key : {SHIFT, Key(platform::KEY_CONTROL), Char('q'), Key(0x7777, 0x1F600)}) {
        // The last key of the list has a character above 0xFFFF and must be ignored as quietly as
        // the others.
        EXPECT_EQ(UpAt(1000, key), Lines{});
        EXPECT_EQ(Shell().lastKeyUpTime, 1000);
        EXPECT_EQ(Shell().lastHeadMoveTime, 0);
        // Any non-zero value would do. It is put back because each release clears it, and the next
        // key has to show that again.
        Shell().lastHeadMoveTime = 9;
    }
    // A focused text field takes the key: no dialog, no bookkeeping.
    calls->textFieldTakes = true;
    Shell().activeDialog = std::make_unique<MessageDialog>(1, "?", false);
    EXPECT_EQ(UpAt(3000, ESCAPE), Lines{});
    // Still the 1000 from the loop and not 3000, so a key typed into a text field leaves the
    // release time alone.
    EXPECT_EQ(Shell().lastKeyUpTime, 1000);
}

// With touch control, the ZoomVrButton 0 of a single release undoes the ZoomVrButton 1 that
// KeyDownTable expects from the press.
TEST_F(KeyTest, BackKeyUp) {
    struct Case {
        const char* name;
        bool vr;
        bool sleep;
        bool head;
        double viewPitch;
        // Level 0 is the top, where a double press in VR writes the settings and exits. On a
        // deeper level it goes back instead.
        int level;  // the menu level shown
        bool gazeFires;
        bool doublePress;
        Lines log;
    };
    // The VR rows show the order of the checks: sleep, then looking down with head control, then
    // the gaze dwell, then the double press, and last the single one. The first that applies ends
    // the handling, so a double press while asleep logs LeaveSleep alone. The flat rows go back
    // either way.
    const Case cases[] = {
        {"flat", false, false, false, 0, 0, false, false, {"GoBack 0 0"}},
        {"flat, double", false, false, false, 0, 0, false, true, {"GoBack 0 0"}},
        {"VR asleep", true, true, true, 0, 0, false, true, {"LeaveSleep"}},
        {"VR head looking down", true, false, true, -85, 0, false, true, {"SetHighlight Vr 0 0"}},
        {"VR head with a dwell running", true, false, true, 0, 0, true, true, {"FireGazeDwell"}},
        {"VR head double at the top",
         true,
         false,
         true,
         0,
         0,
         false,
         true,
         {"FireGazeDwell", "WriteSettingsFile", "ExitApplication"}},
        {"VR head double below the top",
         true,
         false,
         true,
         0,
         2,
         false,
         true,
         {"FireGazeDwell", "GoBack 0 0"}},
        {"VR head single", true, false, true, 0, 0, false, false, {"FireGazeDwell", "SetHighlight Vr 0 1"}},
        {"VR touch with a dwell running", true, false, false, 0, 0, true, false, {"FireGazeDwell"}},
        {"VR touch double at the top",
         true,
         false,
         false,
         0,
         0,
         false,
         true,
         {"FireGazeDwell", "WriteSettingsFile", "ExitApplication"}},
        {"VR touch single at the top",
         true,
         false,
         false,
         0,
         0,
         false,
         false,
         {"FireGazeDwell", "ZoomVrButton 0", "GoBack 0 0"}},
        {"VR touch below the top", true, false, false, 0, 1, false, true, {"FireGazeDwell", "GoBack 0 0"}},
    };
    for (const Case& c : cases) {
        SetUp();
        MakeMenu();
        Situation(true, c.vr, false, c.head);
        Shell().sleepMode = c.sleep;
        Shell().viewPitch = c.viewPitch;
        MenuScreen::state.shownLevel = c.level;
        calls->gazeFires = c.gazeFires;
        // Starts below 1, so that the full alpha checked below must come from the handler.
        MenuScreen::state.vrButton->alpha = 0.3;
        // Shift makes no calls, but its release time is stored, and the gap to Back is measured
        // from it. A gap of 499 ms still counts as a double press and 500 no longer does, and the
        // two releases need not be of the same key.
        UpAt(10000, SHIFT);
        EXPECT_EQ(UpAt(c.doublePress ? 10499 : 10500, BACK), c.log) << c.name;
        // Picks the looking-down row, as the others have a pitch of 0. There Back ends head
        // control and brings the VR button and the toolbar back into view.
        if (c.viewPitch < -80) {
            EXPECT_EQ(Shell().cameraMode, PanoramaViewer::CAMERA_MODE_NONE);
            EXPECT_EQ(Shell().vrButtonLevel, 1);
            EXPECT_EQ(MenuScreen::state.vrButton->alpha, 1);
            EXPECT_EQ(viewer->toolbarHoldTime, 2);
            EXPECT_EQ(viewer->toolbarCountdown, 2);
        }
        // The std::string makes this compare the text; two plain character pointers would compare
        // by address.
        if (c.name == std::string("VR head single")) {
            EXPECT_EQ(MenuScreen::state.vrButtonHold, 4);
            EXPECT_EQ(MenuScreen::state.vrButton->alpha, 1);
        }
        TearDown();
    }
    SetUp();
}

TEST_F(KeyTest, TheFirstKeyUpIsNoDoublePress) {
    MakeMenu();
    Situation(true, true, false, true);
    // Time 100 is less than 500 ms from a zero clock, but no release has come before it, so it
    // must count as single. The one at 300 follows it by 200 ms and is a double press, which
    // exits.
    EXPECT_EQ(UpAt(100, ESCAPE), (Lines{"FireGazeDwell", "SetHighlight Vr 0 1"}));
    EXPECT_EQ(UpAt(300, ESCAPE), (Lines{"FireGazeDwell", "WriteSettingsFile", "ExitApplication"}));
}

TEST_F(KeyTest, WheelZoomsBetweenTheLimits) {
    struct Case {
        double delta;
        double fov;
    };
    // The field of view is divided by 1 + delta / 40, after delta is held to the range from -20 to
    // 20. A delta of 3 gives 72 / 1.075 and narrows the view; -40 is held to -20 and would give
    // 144, which the upper limit cuts to 93.27.
    const Case cases[] = {
        {3, 72 / 1.075},    {-3, 72 / 0.925},
        {0.5, 72 / 1.0125}, {-40, 93.27},  // held to -20: 72 / 0.5, then the widest view
        {1e9, 26.99},                      // held to 20: 72 / 1.5 = 48
    };
    for (const Case& c : cases) {
        // Set again for each row, since a turn starts from the target the last one left.
        viewer->fovTarget = 72;
        viewer->OnMouseWheel(platform::WheelEvent{c.delta, 0, 0});
        // One turn held to 20 ends at 48, still above the lower limit, so the last row is checked
        // against that value and not against its fov.
        const double expected = c.delta == 1e9 ? 48 : c.fov;
        EXPECT_NEAR(viewer->fovTarget, expected, 1e-9) << c.delta;
    }
    EXPECT_NEAR(72 / 1.075, 66.98, 0.005);
    // Repeated turns stop at both limits.
    for (int i = 0; i < 100; ++i) viewer->OnMouseWheel(platform::WheelEvent{3, 0, 0});
    // Compared exactly, because the value has to rest on the limit itself. A hundred turns are
    // more than enough: 1.075 to the power of 100 is over 1000.
    EXPECT_EQ(viewer->fovTarget, viewer->minFov);
    for (int i = 0; i < 100; ++i) viewer->OnMouseWheel(platform::WheelEvent{-3, 0, 0});
    EXPECT_EQ(viewer->fovTarget, viewer->maxFov);
    // A delta that is not finite, or a flight, leaves the view.
    viewer->fovTarget = 50;
    // The clock stands at 900 and the activity time at 0, so a rejected turn that still counted as
    // activity would show.
    SetNow(900);
    viewer->lastActivityTime = 0;
    // Holding to a range does not stop a NaN, because its comparisons are false, so it has to be
    // turned away on its own. Infinity is dropped too and not held to -20, which would have moved
    // the view from 50.
    viewer->OnMouseWheel(platform::WheelEvent{std::nan(""), 0, 0});
    viewer->OnMouseWheel(platform::WheelEvent{-INFINITY, 0, 0});
    Shell().transitionState = std::string(TransitionState::FREEZE);
    viewer->OnMouseWheel(platform::WheelEvent{3, 0, 0});
    EXPECT_EQ(viewer->fovTarget, 50);
    EXPECT_EQ(viewer->lastActivityTime, 0);
    Shell().transitionState = std::string(TransitionState::IDLE);
    // The same turn is accepted once the state is IDLE again, and it also sets the idle delay to
    // the one used after input.
    viewer->OnMouseWheel(platform::WheelEvent{3, 0, 0});
    EXPECT_EQ(viewer->lastActivityTime, 900);
    EXPECT_EQ(viewer->idleDelay, viewer->inputIdleDelay);
}

TEST_F(KeyTest, WheelInTheMenuMovesTheFocus) {
    Shell().inMenu = true;
    // The sign alone matters: a positive delta moves up and anything else down, zero included.
    for (const double delta : {3.0, -1.0, 0.0}) viewer->OnMouseWheel(platform::WheelEvent{delta, 0, 0});
    EXPECT_EQ(calls->Actions(), (Lines{"MoveMenu FocusUp", "MoveMenu FocusDown", "MoveMenu FocusDown"}));
}

TEST_F(KeyTest, PreviousAndNextSite) {
    MakeMenu();
    // The selected item: a site with two panoramas, then one with one.
    MenuItem pano1(MenuItem::Creation{.itemId = "P1"});
    MenuItem pano2(MenuItem::Creation{.itemId = "P2"});
    MenuList panoramas = {&pano1, &pano2};
    MenuItem site(MenuItem::Creation{.itemId = "S"});
    // The item points to the list and does not copy it, so a later change to panoramas changes the
    // selected site.
    site.items = &panoramas;
    const MenuList list = {&site};
    // Class-wide state now points to a list on this test's stack, so the list and its items must
    // outlive every call below.
    MenuScreen::state.items = &list;
    MenuScreen::state.selectedIndex = 0;
    viewer->shownLevel = 2;

    Shell().focusStartTime = 42;
    Shell().activeDialog = std::make_unique<MessageDialog>(1, "?", false);
    calls->nextUrl = "http://s/360_B/";
    viewer->OpenNextSite();
    // The sound, the screen and the old visit are dealt with before the new site opens. The
    // toolbar comes last, with the shown level 2, and is rebuilt here because the selected site
    // has two panoramas.
    EXPECT_EQ(calls->Actions(), (Lines{"NextSiteUrl 1", "StopSound", "ClearScreen", "ResetVisit 0",
                                       "OpenSite http://s/360_B/", "RebuildToolbar 2 1"}));
    EXPECT_EQ(Shell().focusStartTime, 0);
    EXPECT_FALSE(Shell().activeDialog);

    calls->log.clear();
    // One panorama is left, and so the expected log below has no RebuildToolbar.
    panoramas.pop_back();
    calls->previousUrl = "http://s/360_A/";
    viewer->OpenPreviousSite();
    EXPECT_EQ(calls->Actions(), (Lines{"PrevSiteUrl 1", "StopSound", "ClearScreen", "ResetVisit 0",
                                       "OpenSite http://s/360_A/"}));
    // No URL back: the site stays open.
    calls->log.clear();
    calls->previousUrl.reset();
    Shell().activeDialog = std::make_unique<MessageDialog>(1, "?", false);
    viewer->OpenPreviousSite();
    // Nothing is stopped or cleared without a URL, yet the open dialog is closed all the same.
    EXPECT_EQ(calls->Actions(), Lines{"PrevSiteUrl 1"});
    EXPECT_FALSE(Shell().activeDialog);
    // Let go before the list leaves scope, as the fixture's TearDown runs only after that.
    MenuScreen::state.items = nullptr;
}

}  // namespace
