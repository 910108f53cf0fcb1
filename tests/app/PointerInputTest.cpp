/*
 * Checks how the viewer turns presses, releases and moves into menu, toolbar, hotspot and drag
 * actions, on the flat screen and in VR. Events are queued by OnPointerDown, OnPointerUp and
 * QueuePointerMove and act only when ProcessInput replays them; many release tests skip the queue
 * and call OnRelease directly. The recorder behind calls works both ways: its fields decide what
 * the viewer is told, such as which button is hit, and its log holds what the viewer did, in
 * order. Much of the state is static or shared, in Shell(), MenuScreen::state, GpuRenderer and the
 * visit, so most table tests tear the fixture down and set it up again for each row.
 */
#include "app/InputFixture.h"

#include <cmath>
#include <numbers>

#include "render/GpuTexture.h"

namespace {

using platform::CursorShape;
using platform::Stage;

// A netMonitor that says the menu has probed the network; it points at nothing and is never used.
std::shared_ptr<platform::NetworkMonitor> ProbedNetwork() {
    // The aliasing constructor pairs an empty owner with this address. The result compares as
    // non-null but deletes nothing, and since the variable is static the address stays valid for
    // the whole run. It must never be dereferenced, as no monitor lives there.
    static int stand;
    return std::shared_ptr<platform::NetworkMonitor>(std::shared_ptr<void>(),
                                                     reinterpret_cast<platform::NetworkMonitor*>(&stand));
}

// Tap and Move queue events and replay them at once, so each call stands for one frame.
// ArmHotspotTap makes an unconsumed release visible: the viewer then searches for a hotspot, which
// is logged as "UpdateHotspots -1 1 1".
class PointerTest : public InputTest {
protected:
    // A press and its release at one point, replayed in one frame.
    void Tap(double x, double y) {
        viewer->OnPointerDown(x, y);
        viewer->OnPointerUp(x, y);
        viewer->ProcessInput();
    }
    void Move(double x, double y) {
        viewer->QueuePointerMove(x, y);
        viewer->ProcessInput();
    }
    // Over an open site from the menu, the toolbar shown.
    MenuScreen& SiteWithToolbar() {
        // The menu has to exist for the toolbar buttons to exist, but inMenu must be off, or
        // presses and releases would go to the menu screen instead of the toolbar.
        MenuScreen& menu = MakeMenu();
        Shell().inMenu = false;
        OpenTileTable();
        return menu;
    }
    // Hotspots revealed and a tap armed to pick one: a release that no target consumes looks for one.
    void ArmHotspotTap() {
        // The search needs all three: a sprite to pick, a reveal time other than 0 and the armed
        // flag.
        visit.hotspotSprites.push_back(std::make_shared<GpuSprite>());
        visit.hotspotRevealTime = 1;
        viewer->tapMaySelectHotspot = true;
    }
    // Looks for an exact line anywhere in the log. Order is not checked; tests that care about it
    // compare the whole list from Actions().
    static bool Logged(const Lines& log, const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    // A reference, not a copy: what a test writes here is what the viewer reads.
    VisitState& visit = PanoramaViewer::visit;
};

TEST_F(PointerTest, ReplayOrderWithinOneFrame) {
    Shell().inMenu = true;
    MakeMenu();
    // Press then release: both, press first.
    viewer->OnPointerDown(10, 20);
    viewer->OnPointerUp(11, 21);
    viewer->ProcessInput();
    // The three buttons and the goggle lose their highlight before the menu gets the release, and
    // the release carries its own point, 11 21, not that of the press.
    EXPECT_EQ(calls->Actions(),
              (Lines{"MenuPointerDown 10 20", "SetHighlight Menu 0 0", "SetHighlight Trash 0 0",
                     "SetHighlight Download 0 0", "SetHighlight Vr 0 0", "MenuPointerUp 11 21"}));
    EXPECT_FALSE(Shell().pointerDown);

    // A release and then a new press before the frame: neither.
    calls->log.clear();
    viewer->OnPointerDown(1, 1);
    viewer->ProcessInput();
    SetNow(500);
    // The press at 1 1 has been replayed already. The release and the press that come now cancel
    // each other before a frame sees them, so the pending times go back to -1 and the pointer
    // still counts as down from the first press.
    viewer->OnPointerUp(2, 2);
    viewer->OnPointerDown(3, 3);
    EXPECT_EQ(viewer->pressTime, -1);
    EXPECT_EQ(viewer->touchDuration, -1);
    viewer->ProcessInput();
    EXPECT_EQ(calls->Actions(), (Lines{"MenuPointerDown 1 1"}));
    EXPECT_TRUE(Shell().pointerDown);

    // Of three moves only the last.
    calls->log.clear();
    viewer->QueuePointerMove(4, 4);
    viewer->QueuePointerMove(5, 5);
    viewer->QueuePointerMove(6, 6);
    viewer->ProcessInput();
    // A drag and not a hover, because the pointer is still down from the step above.
    EXPECT_EQ(calls->Actions(), (Lines{"MenuPointerDrag 6 6"}));
    // The frame steps run every frame; the activity check only in VR.
    calls->log.clear();
    viewer->ProcessInput();
    GpuRenderer::vrMode = true;
    viewer->ProcessInput();
    // Compares the raw log, because Actions() leaves out these per-frame steps. The first frame
    // gives one VrGazeStep; the second, in VR, puts the activity check before it.
    EXPECT_EQ(calls->log, (Lines{"VrGazeStep", "CheckVrActivity", "VrGazeStep"}));
}

TEST_F(PointerTest, MovesAreKeptWithoutAMenuAndOnceItProbesTheNetwork) {
    struct Case {
        bool levels;
        bool probed;
        bool kept;
    };
    // Without menu levels a move is kept whatever the monitor says. With levels it is kept only
    // once the monitor is there; until then it is dropped, not held back for later.
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        MenuScreen::Reset();
        // Six null pointers will do, as only the presence of the levels matters here.
        if (c.levels) MenuScreen::state.levels = std::vector<std::shared_ptr<MenuLevel>>(6);
        MenuScreen::state.netMonitor = c.probed ? ProbedNetwork() : nullptr;
        viewer->moveQueueX.clear();
        viewer->moveQueueY.clear();
        viewer->QueuePointerMove(1, 2);
        EXPECT_EQ(viewer->moveQueueX.size(), c.kept ? 1u : 0u) << c.levels << c.probed;
    }
    MenuScreen::state.netMonitor = nullptr;
}

TEST_F(PointerTest, TheMoveQueueKeepsItsNewestMoves) {
    for (int i = 0; i < 1000; ++i) viewer->QueuePointerMove(i, -i);
    // The oldest moves are dropped, and both coordinate queues must be cut together, or an x would
    // pair with the y of another move. The newest pair, 999 and -999, is still matched, and one
    // replay uses it and empties the queue.
    EXPECT_EQ(viewer->moveQueueX.size(), PanoramaViewer::MOVE_QUEUE_LIMIT);
    EXPECT_EQ(viewer->moveQueueX.back(), 999);
    EXPECT_EQ(viewer->moveQueueY.back(), -999);
    Shell().inMenu = true;
    viewer->ProcessInput();
    EXPECT_EQ(calls->Actions(), (Lines{"MenuPointerHover 999 -999"}));
    EXPECT_TRUE(viewer->moveQueueX.empty());
}

TEST_F(PointerTest, QrScanDropsPressesAndReleases) {
    QrScanner::state.qrScanning = true;
    Shell().inMenu = true;
    // The events are dropped for good while scanning; the same tap works again once the flag is
    // off. Only the first action is compared then, as the release adds more.
    Tap(5, 5);
    EXPECT_EQ(calls->Actions(), Lines{});
    QrScanner::state.qrScanning = false;
    Tap(5, 5);
    EXPECT_EQ(calls->Actions().front(), "MenuPointerDown 5 5");
}

TEST_F(PointerTest, VrSleepSwallowsThePressAndWakesOnTheRelease) {
    GpuRenderer::vrMode = true;
    Shell().sleepMode = true;
    Shell().inMenu = true;
    // A value other than 0, so that the reset by the press can be seen.
    Shell().lastHeadMoveTime = 7;
    viewer->OnPointerDown(5, 5);
    viewer->ProcessInput();
    // The press only leaves a mark and does not count as pointer down, so the menu never hears of
    // it although inMenu is set. The release then spends itself on waking up.
    EXPECT_TRUE(Shell().pressDuringSleep);
    EXPECT_EQ(Shell().lastHeadMoveTime, 0);
    EXPECT_FALSE(Shell().pointerDown);
    viewer->OnPointerUp(5, 5);
    viewer->ProcessInput();
    EXPECT_EQ(calls->Actions(), Lines{"LeaveSleep"});
}

TEST_F(PointerTest, VrTouchHeldTooLongGivesNoRelease) {
    GpuRenderer::vrMode = true;
    Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    Shell().inMenu = true;
    MakeMenu();
    // The finger events go in through the stage, not through OnPointerDown, so the tracker has to
    // be initialised for them to reach the viewer.
    ASSERT_TRUE(viewer->touchTracker.Init(viewer.get()));
    const auto finger = [](platform::PointerPhase phase) {
        Stage::DispatchPointer(platform::PointerEvent{phase, 50, 50, true, 1});
    };
    // One hold on each side of the 2000 ms limit: 1500 ms still counts as a tap, 2500 ms does not.
    for (const int heldMs : {1500, 2500}) {
        calls->log.clear();
        SetNow(1000);
        finger(platform::PointerPhase::Down);
        viewer->ProcessInput();
        EXPECT_TRUE(Shell().pointerDown);
        SetNow(1000 + heldMs);
        // A frame runs with the finger still down at the late time, before the finger goes up.
        viewer->ProcessInput();
        finger(platform::PointerPhase::Up);
        viewer->ProcessInput();
        const bool released =
            Logged(calls->log, "SetHighlight Vr 0 1");  // a VR menu tap brings the button up
        EXPECT_EQ(released, heldMs < 2000) << heldMs;
        // The pointer state is cleared in both cases. A long hold loses its tap action, but must
        // not leave the pointer stuck down.
        EXPECT_FALSE(Shell().pointerDown);
    }
}

TEST_F(PointerTest, PressTargetsFirstMatchFirst) {
    struct Case {
        const char* name;
        std::set<Button> hits;
        bool dialog = false;
        bool inMenu = false;
        Lines log;
        std::optional<Button> lit;  // the button brought to full alpha
    };
    // The rows go down the order of precedence. Where two targets could take the press, as with
    // the back button under an open dialog or back and pause hit together, the one tested first
    // wins and the other stays untouched.
    const Case cases[] = {
        {"the dialog first", {Button::Back}, true, true, {"DialogPointerDown 60 10"}, {}},
        {"then the menu", {Button::Back}, false, true, {"MenuPointerDown 60 10"}, {}},
        {"back before pause", {Button::Back, Button::Pause}, false, false, {}, Button::Back},
        {"pause", {Button::Pause}, false, false, {}, Button::Pause},
        {"camera", {Button::Camera}, false, false, {}, Button::Camera},
        {"trash", {Button::Trash}, false, false, {}, Button::Trash},
        {"VR goggle", {Button::Vr}, false, false, {}, Button::Vr},
        {"menu", {Button::Menu}, false, false, {}, Button::Menu},
        {"download, without an alpha", {Button::Download}, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        // Every row gets a fresh fixture. The SetUp after the loop is needed because the framework
        // runs its own TearDown once more at the end of the test.
        SetUp();
        MenuScreen& menu = SiteWithToolbar();
        for (const Button b : {Button::Back, Button::Pause, Button::Camera, Button::Trash, Button::Vr,
                               Button::Menu, Button::Download})
            viewer->ButtonSprite(b)->alpha = 0;
        if (c.dialog) Shell().activeDialog = std::make_unique<MessageDialog>(1, "?", false);
        Shell().inMenu = c.inMenu;
        calls->hits = c.hits;
        GpuRenderer::needsRedraw = false;
        viewer->OnPointerDown(60, 10);
        viewer->ProcessInput();
        EXPECT_EQ(calls->Actions(), c.log) << c.name;
        EXPECT_TRUE(Shell().pointerDown) << c.name;
        EXPECT_FALSE(viewer->viewDragging) << c.name;
        // An empty lit equals no button, so for the dialog, menu and download rows all alphas must
        // still be 0. The list leaves out the download button, which a press does not bring to
        // full alpha.
        for (const Button b :
             {Button::Back, Button::Pause, Button::Camera, Button::Trash, Button::Vr, Button::Menu})
            EXPECT_EQ(viewer->ButtonSprite(b)->alpha, c.lit == b ? 1 : 0)
                << c.name << " " << RecordingCalls::Name(b);
        EXPECT_EQ(GpuRenderer::needsRedraw, c.lit.has_value()) << c.name;
        // The order must follow the values of Button, since the loop below turns each index back
        // into a button. A level is 0.5 at rest and 1 while pressed.
        const double levels[] = {viewer->backButtonLevel,   viewer->pauseButtonLevel,
                                 viewer->cameraButtonLevel, viewer->trashButtonLevel,
                                 Shell().vrButtonLevel,     viewer->menuButtonLevel};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(levels[i], c.lit == Button(i) ? 1 : 0.5) << c.name << i;
        EXPECT_EQ(menu.trashHighlighted, c.lit == Button::Trash) << c.name;
        EXPECT_EQ(MenuScreen::state.vrButtonHighlighted, c.lit == Button::Vr) << c.name;
        EXPECT_EQ(menu.menuHighlighted, c.lit == Button::Menu) << c.name;
        EXPECT_EQ(menu.downloadHighlighted, c.hits.count(Button::Download) > 0 && !c.dialog && !c.inMenu)
            << c.name;
        TearDown();
    }
    SetUp();
}

TEST_F(PointerTest, APressNoTargetTakesStartsADragOnTheFlatScreenOnly) {
    struct Case {
        const char* name;
        bool vr = false;
        bool mapPage = false;
        bool overOverlay = false;
        bool drags = true;
    };
    // One row with nothing in the way, then one for each condition that alone prevents the drag.
    // In those three rows the press must cause no action at all.
    const Case cases[] = {{"flat", false, false, false, true},
                          {"VR", true, false, false, false},
                          {"map page", false, true, false, false},
                          {"over the sound button", false, false, true, false}};
    for (const Case& c : cases) {
        SetUp();
        GpuRenderer::vrMode = c.vr;
        viewer->showMapPage = c.mapPage;
        viewer->pointerOverOverlay = c.overOverlay;
        // Each value differs from its neighbours so a mix-up shows: the head's pitch 12 becomes
        // the reference, while the view's yaw 30 and pitch -5 are stored as the start of the drag.
        HeadTracker::state.pitch = 12;
        Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
        Shell().viewYaw = 30;
        Shell().viewPitch = -5;
        SetNow(4000);
        viewer->OnPointerDown(100, 200);
        viewer->ProcessInput();
        EXPECT_EQ(viewer->viewDragging, c.drags) << c.name;
        if (c.drags) {
            EXPECT_EQ(calls->Actions(), (Lines{"HideSoundButton", "HidePanCursor"})) << c.name;
            EXPECT_EQ(Shell().cameraMode, PanoramaViewer::CAMERA_MODE_NONE) << c.name;
            EXPECT_EQ(Shell().headRefPitch, 12) << c.name;  // the head's angles became the reference
            EXPECT_EQ(viewer->pressX, 100) << c.name;
            EXPECT_EQ(viewer->dragStartYaw, 30) << c.name;
            EXPECT_EQ(viewer->dragStartPitch, -5) << c.name;
            EXPECT_EQ(viewer->dragSampleTime, 4000) << c.name;
        } else {
            EXPECT_EQ(calls->Actions(), Lines{}) << c.name;
        }
        TearDown();
    }
    SetUp();
}

TEST_F(PointerTest, ADragPressArmsTheHotspotTapOnlyWhenTheyWereRevealed) {
    struct Case {
        const char* name;
        int revealTime;
        bool pinching;
        int hotspots;
        std::string transition;
        std::optional<bool> armed;  // none: the hotspots are left alone
    };
    const std::string idle(TransitionState::IDLE);
    // A reveal time of 900 arms the tap and 0 does not, since the first press only reveals the
    // hotspots. A pinch disarms it too. With no hotspots or during a flight, neither the flag nor
    // the time is touched.
    const Case cases[] = {
        {"revealed before", 900, false, 2, idle, true},
        {"not yet revealed", 0, false, 2, idle, false},
        {"during a pinch", 900, true, 2, idle, false},
        {"no hotspots", 900, false, 0, idle, std::nullopt},
        {"during a flight", 900, false, 2, std::string(TransitionState::FADE_IN), std::nullopt}};
    for (const Case& c : cases) {
        SetUp();
        visit.hotspotRevealTime = c.revealTime;
        visit.hotspotCount = c.hotspots;
        viewer->touchTracker.pinching = c.pinching;
        Shell().transitionState = c.transition;
        // Starts as true, so that a row that leaves the hotspots alone can be told from one that
        // disarms the tap.
        viewer->tapMaySelectHotspot = true;
        SetNow(5000);
        viewer->OnPointerDown(1, 1);
        viewer->ProcessInput();
        EXPECT_EQ(viewer->tapMaySelectHotspot, c.armed.value_or(true)) << c.name;
        // The press overwrites the reveal time with 5000, so the viewer has to judge the old value
        // first. Judged afterwards, the row with 0 would come out as revealed.
        EXPECT_EQ(visit.hotspotRevealTime, c.armed ? 5000 : c.revealTime) << c.name;
        // The last argument is 0 for this press; the search on a release logs 1 there.
        EXPECT_EQ(Logged(calls->log, "UpdateHotspots -1 1 0"), c.armed.has_value()) << c.name;
        TearDown();
    }
    SetUp();
}

// The release table: each row with its conditions. A release that nothing consumes may pick a hotspot,
// which shows in the log as the hotspot search.
TEST_F(PointerTest, ReleaseTargets) {
    struct Case {
        const char* name;
        std::set<Button> hits;
        bool inMenu = false;
        double level = 1;  // of the button hit
        double alpha = 1;  // of every button
        // What the recorder answers when the viewer asks whether anything is stored, and, for the
        // next field, whether anything is missing.
        bool stored = false;
        bool missing = false;
        Lines log;
        bool consumed = true;
    };
    const std::string off = "SetHighlight ";
    // A row may swallow the release without acting on it: the back button at level 0.5 was not
    // pressed, so nothing happens, yet no hotspot is searched either. The trash with nothing
    // stored is the opposite: it clears the other highlights and still lets the release go on to
    // the hotspots.
    const Case cases[] = {
        {"menu button",
         {Button::Menu},
         false,
         1,
         1,
         false,
         false,
         {off + "Trash 0 0", off + "Download 0 0", off + "Vr 0 0", "OpenSettings", off + "Menu 0 0"}},
        {"menu button not pressed",
         {Button::Menu},
         false,
         0.5,
         1,
         false,
         false,
         {off + "Trash 0 0", off + "Download 0 0", off + "Vr 0 0"}},
        {"menu button faded out: no row", {Button::Menu}, false, 1, 0, false, false, {}, false},
        {"trash with stored sites",
         {Button::Trash},
         false,
         1,
         1,
         true,
         false,
         {off + "Menu 0 0", off + "Download 0 0", off + "Vr 0 0"}},
        {"trash with nothing stored",
         {Button::Trash},
         false,
         1,
         1,
         false,
         false,
         {off + "Menu 0 0", off + "Download 0 0", off + "Vr 0 0"},
         false},
        {"download in the menu",
         {Button::Download},
         true,
         1,
         0,
         false,
         true,
         {off + "Menu 0 0", off + "Trash 0 0", off + "Vr 0 0", "StartBatchDownload"}},
        {"download with nothing missing", {Button::Download}, true, 1, 0, false, false, {}, false},
        {"the menu screen",
         {},
         true,
         1,
         1,
         false,
         false,
         {off + "Menu 0 0", off + "Trash 0 0", off + "Download 0 0", off + "Vr 0 0", "MenuPointerUp 60 10"}},
        {"back", {Button::Back}, false, 1, 1, false, false, {"GoBack 0 0"}},
        {"back not pressed", {Button::Back}, false, 0.5, 1, false, false, {}},
        {"pause", {Button::Pause}, false, 1, 1, false, false, {"ToggleSound"}},
        {"camera", {Button::Camera}, false, 1, 1, false, false, {"RebuildToolbar 0 0"}},
        {"nothing hit", {}, false, 1, 1, false, false, {}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        MenuScreen& menu = SiteWithToolbar();
        Shell().inMenu = c.inMenu;
        // All three start highlighted, whichever button the row hits, so the condition on the
        // highlight holds and the rows differ by level, alpha and the recorder's answers.
        menu.menuHighlighted = menu.trashHighlighted = menu.downloadHighlighted = true;
        for (int i = 0; i < 7; ++i) viewer->ButtonSprite(Button(i))->alpha = c.alpha;
        viewer->backButtonLevel = viewer->pauseButtonLevel = viewer->cameraButtonLevel =
            viewer->trashButtonLevel = viewer->menuButtonLevel = c.level;
        calls->hits = c.hits;
        calls->downloaded = c.stored;
        calls->missing = c.missing;
        ArmHotspotTap();
        viewer->OnRelease(60, 10, 60, 10);
        Lines expected = c.log;
        // The search comes last, after any highlights were cleared. For the trash with nothing
        // stored this makes four lines: three SetHighlight and then the search.
        if (!c.consumed) expected.push_back("UpdateHotspots -1 1 1");
        Lines log = calls->Actions();
        EXPECT_EQ(log, expected) << c.name;
        TearDown();
    }
    SetUp();
}

TEST_F(PointerTest, ReleaseRowEffects) {
    MenuScreen& menu = SiteWithToolbar();
    // The trash over a site: the confirmation, the level back at rest.
    menu.trashHighlighted = true;
    calls->hits = {Button::Trash};
    // Needed for the dialog: a trash release with nothing stored would not be consumed.
    calls->downloaded = true;
    viewer->trashButtonLevel = 1;
    menu.trashButton->alpha = 0.3;
    viewer->OnRelease(60, 10, 60, 10);
    ASSERT_TRUE(Shell().activeDialog);
    EXPECT_EQ(menu.trashButton->alpha, 1);
    EXPECT_EQ(viewer->trashButtonLevel, 0.5);

    // The camera button locks and unlocks the motion.
    Shell().activeDialog.reset();
    calls->hits = {Button::Camera};
    // Two releases in turn: the first locks the motion and sets the camera mode to none, the
    // second unlocks it and gives the head control back.
    for (const bool locked : {true, false}) {
        // Set again for each pass, because every release puts the level back to 0.5 and a button
        // at rest does not act.
        viewer->cameraButtonLevel = 1;
        viewer->OnRelease(60, 10, 60, 10);
        EXPECT_EQ(viewer->motionLock, locked);
        EXPECT_EQ(Shell().cameraMode,
                  locked ? PanoramaViewer::CAMERA_MODE_NONE : PanoramaViewer::CAMERA_MODE_HEAD);
        EXPECT_EQ(viewer->cameraButtonLevel, 0.5);
    }

    // The back button does nothing while the UI turns.
    calls->log.clear();
    calls->hits = {Button::Back};
    calls->rotating = true;
    // The level is that of a pressed button, so the turning UI is the only thing left that can
    // stop GoBack.
    viewer->backButtonLevel = 1;
    viewer->OnRelease(60, 10, 60, 10);
    EXPECT_EQ(calls->Actions(), Lines{});

    // The menu button over a chosen leaf goes back first; not while the settings page shows.
    calls->rotating = false;
    calls->hits = {Button::Menu};
    menu.leafOpen = true;
    // With the settings page hidden the release logs both GoBack and OpenSettings. With the page
    // shown it logs neither, but the level still returns to rest.
    for (const bool shown : {false, true}) {
        calls->log.clear();
        calls->settingsShown = shown;
        menu.menuHighlighted = true;
        viewer->menuButtonLevel = 1;
        viewer->OnRelease(60, 10, 60, 10);
        EXPECT_EQ(Logged(calls->log, "GoBack 1 0"), !shown);
        EXPECT_EQ(Logged(calls->log, "OpenSettings"), !shown);
        EXPECT_EQ(viewer->menuButtonLevel, 0.5);
    }
}

TEST_F(PointerTest, VrGoggleButtonRelease) {
    struct Case {
        const char* name;
        bool vr;
        bool inMenu;
        std::string viewerId;
        bool badgeFlag;
        Lines log;
    };
    const std::string off = "SetHighlight ";
    const Lines highlights = {off + "Menu 0 0", off + "Download 0 0", off + "Trash 0 0"};
    // Builds the full log of a row: the other highlights go first, then the row's own actions, and
    // the goggle's highlight is cleared last.
    const auto with = [&](Lines tail) {
        Lines all = highlights;
        all.insert(all.end(), tail.begin(), tail.end());
        all.push_back(off + "Vr 0 0");
        return all;
    };
    // Without a chosen viewer the button cannot enter VR and opens the viewer list instead.
    // Entering VR rebuilds the toolbar, and over a site with the badge flag set the site is opened
    // again as well.
    const Case cases[] = {
        {"no viewer chosen", false, true, std::string(ViewerConfig::VIEWER_NONE), false,
         with({"GoBack 1 0", "OpenViewerList 0"})},
        {"into VR from the menu", false, true, "cardboard2", false,
         with({"SetVrMode 1", "RemoveStartLogo", "RebuildToolbar 0 0"})},
        {"into VR over a stereo site", false, false, "cardboard2", true,
         with({"SetVrMode 1", "RemoveStartLogo", "RebuildToolbar 0 0", "ReopenSite"})},
        {"out of VR in the menu", true, true, "cardboard2", false, with({"SetVrMode 0"})},
    };
    for (const Case& c : cases) {
        SetUp();
        MenuScreen& menu = SiteWithToolbar();
        menu.leafOpen = true;
        Shell().inMenu = c.inMenu;
        GpuRenderer::vrMode = c.vr;
        // Not head mode at the start, so the check for the stereo row proves that entering VR
        // turned it on.
        Shell().cameraMode = "none";
        ViewerConfig::currentViewer = c.viewerId;
        viewer->stereoBadgeFlag = c.badgeFlag;
        MenuScreen::state.vrButtonHighlighted = true;
        Shell().vrButtonLevel = 1;
        calls->hits = {Button::Vr};
        viewer->OnRelease(60, 10, 60, 10);
        EXPECT_EQ(calls->Actions(), c.log) << c.name;
        if (c.name == std::string("into VR over a stereo site")) {
            EXPECT_EQ(Shell().cameraMode, PanoramaViewer::CAMERA_MODE_HEAD);
        }
        TearDown();
    }
    SetUp();
}

TEST_F(PointerTest, VrReleasesWithHeadControl) {
    struct Case {
        const char* name;
        bool inMenu;
        bool onButton;
        double alpha;
        bool adjusting;
        std::string siteId;
        int focus;  // the menu's focus start, or the viewer's over a site
        double headPitch;
        Lines log;
        int focusAfter;
    };
    const std::string up = "SetHighlight Vr 0 1";
    // The goggle button counts only when it is not faded out. At alpha 0 a release on it does
    // nothing in the menu and merely brings the button back over a site; VR goes on in both cases.
    // While a viewer parameter is being adjusted, it restores the parameters and goes back instead
    // of leaving VR.
    const Case cases[] = {
        {"menu: the goggle button leaves VR", true, true, 1, false, "", 0, 0, {"SetVrMode 0"}, 0},
        {"menu: the goggle button ends an adjustment",
         true,
         true,
         1,
         true,
         "",
         0,
         0,
         {"RestoreParams", "GoBack 0 0"},
         0},
        {"menu: a faded-out goggle button", true, true, 0, false, "", 0, 0, {}, 0},
        {"menu: a tap confirms the gazed item", true, false, 1, false, "", 1234, 0, {}, 1},
        {"menu: a tap brings the goggle button up", true, false, 1, false, "", 0, 0, {up}, 0},
        {"site: a running dwell fires", false, false, 1, false, "", 777, 0, {}, 1},
        {"site: the goggle button leaves VR",
         false,
         true,
         1,
         false,
         "",
         0,
         0,
         {"SetVrMode 0", "Relayout", "RebuildToolbar 0 0", "RemoveLoadIndicator"},
         0},
        {"site: the test site also goes back",
         false,
         true,
         1,
         false,
         "TEST-2",
         0,
         0,
         {"SetVrMode 0", "Relayout", "RebuildToolbar 0 0", "RemoveLoadIndicator", "GoBack 0 0"},
         0},
        {"site: the goggle button ends an adjustment",
         false,
         true,
         1,
         true,
         "",
         0,
         0,
         {"RestoreParams", "GoBack 0 0"},
         0},
        {"site: a faded-out goggle button comes back",
         false,
         true,
         0,
         false,
         "",
         0,
         0,
         {"SetHighlight Vr 0 0"},
         0},
    };
    for (const Case& c : cases) {
        SetUp();
        MenuScreen& menu = SiteWithToolbar();
        GpuRenderer::vrMode = true;
        Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
        Shell().inMenu = c.inMenu;
        MenuScreen::state.vrButton->alpha = c.alpha;
        if (c.adjusting) ViewerConfig::adjustedParameter = std::string(ViewerConfig::VIEWER_DISTORT);
        MenuItem item(MenuItem::Creation{.siteId = c.siteId});
        // The shared menu state gets the address of this local list, which in turn points at the
        // local item. Both end with the loop pass, so the pointer is set to null before TearDown.
        const MenuList list = {&item};
        MenuScreen::state.items = &list;
        MenuScreen::state.selectedIndex = 0;
        (c.inMenu ? menu.focusStartTime : Shell().focusStartTime) = c.focus;
        HeadTracker::state.pitch = c.headPitch;
        if (c.onButton) calls->hits = {Button::Vr};
        viewer->OnRelease(5, 5, 7, 7);
        EXPECT_EQ(calls->Actions(), c.log) << c.name;
        // A start of 0 means no dwell is running, and it stays 0. A running one, such as 1234 or
        // 777, is moved to 1, the earliest start there is, so that the time since then is as long
        // as it can be.
        EXPECT_EQ(c.inMenu ? menu.focusStartTime : Shell().focusStartTime, c.focusAfter) << c.name;
        EXPECT_EQ(Shell().lastHeadMoveTime, 0) << c.name;
        MenuScreen::state.items = nullptr;
        TearDown();
    }
    SetUp();
}

TEST_F(PointerTest, VrMenuTapLookingDownSwitchesToTouchControl) {
    MakeMenu();
    GpuRenderer::vrMode = true;
    Shell().inMenu = true;
    Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    MenuScreen::state.focusIndex = 3;
    MenuScreen::state.vrButton->alpha = 0.2;
    // Steep enough to switch, unlike the table above, where the head is level at 0. Touch control
    // then takes over: the camera mode becomes none, the gazed item 3 is given up as -1, and the
    // goggle button returns from alpha 0.2 to 1.
    HeadTracker::state.pitch = -75;
    viewer->OnRelease(5, 5, 7, 7);
    EXPECT_EQ(Shell().cameraMode, PanoramaViewer::CAMERA_MODE_NONE);
    EXPECT_EQ(MenuScreen::state.vrButtonHold, 4);
    EXPECT_EQ(MenuScreen::state.vrButton->alpha, 1);
    EXPECT_EQ(MenuScreen::state.focusIndex, -1);
}

TEST_F(PointerTest, StereoBadgeTogglesTheAnaglyphViewOnTheFlatScreen) {
    struct Case {
        bool stereo;
        bool vr;
        bool visible;
        bool toggles;
    };
    // The first row meets all three conditions; each of the others breaks just one, so no
    // condition can be lost unnoticed.
    for (const Case c : {Case{true, false, true, true}, Case{false, false, true, false},
                         Case{true, true, true, false}, Case{true, false, false, false}}) {
        visit.stereoBadge = std::make_shared<GpuSprite>();
        // The badge spans x 10 to 50, so the tap at 20 lies on it. What varies is only whether the
        // badge takes the tap.
        visit.stereoBadge->x = 10;
        visit.stereoBadge->width = visit.stereoBadge->height = 40;
        visit.stereoBadge->visible = c.visible;
        visit.stereoPanorama = c.stereo;
        GpuRenderer::vrMode = c.vr;
        GpuRenderer::anaglyphMode = false;
        // A tap that the badge does not take goes on to the hotspot search, which is how the log
        // shows it.
        ArmHotspotTap();
        calls->log.clear();
        viewer->OnRelease(20, 20, 20, 20);
        EXPECT_EQ(GpuRenderer::anaglyphMode, c.toggles) << c.stereo << c.vr << c.visible;
        // A tap on the badge does nothing else.
        EXPECT_EQ(Logged(calls->log, "UpdateHotspots -1 1 1"), !c.toggles) << c.stereo << c.vr;
    }
}

TEST_F(PointerTest, HotspotTapAndItsDisarming) {
    OpenTileTable();
    // Arms the tap anew on every call; the release after the pinch is made without this helper,
    // because it must find the flag as the pinch left it.
    const auto tapWith = [&](bool pinching, int hovered) {
        calls->log.clear();
        ArmHotspotTap();
        visit.hoveredHotspot = hovered;
        viewer->touchTracker.pinching = pinching;
        viewer->OnRelease(5, 5, 5, 5);
        return calls->Actions();
    };
    // Without a menu every release also reaches the close button.
    EXPECT_EQ(tapWith(false, 2),
              (Lines{"UpdateHotspots -1 1 1", "StartHotspotJump", "CloseButtonRelease 5 5"}));
    // A normal selection leaves the flag armed; only the pinch below clears it.
    EXPECT_TRUE(viewer->tapMaySelectHotspot);
    EXPECT_EQ(tapWith(false, -1), (Lines{"UpdateHotspots -1 1 1", "CloseButtonRelease 5 5"}));
    // A pinch ends without selecting: the next release cannot pick one.
    tapWith(true, 2);
    EXPECT_FALSE(viewer->tapMaySelectHotspot);
    viewer->touchTracker.pinching = false;
    calls->log.clear();
    // Spot 2 is still the hovered one and the pinch is over, so the cleared flag alone prevents
    // the jump.
    viewer->OnRelease(5, 5, 5, 5);
    EXPECT_FALSE(Logged(calls->log, "StartHotspotJump"));
}

TEST_F(PointerTest, ATapNearThePressBringsTheToolbarBack) {
    SiteWithToolbar();
    GpuRenderer::screenDpi = 200;  // 20 pixels
    struct Case {
        double x, y;
        bool shows;
    };
    for (const Case c :
         {Case{110, 110, true}, Case{119, 90, true}, Case{121, 100, false}, Case{100, 79, false}}) {
        viewer->OnPointerDown(100, 100);
        viewer->ProcessInput();
        // Cleared after the press has been replayed, so that a countdown seen below can only come
        // from the release.
        viewer->toolbarCountdown = 0;
        viewer->OnPointerUp(c.x, c.y);
        viewer->ProcessInput();
        EXPECT_EQ(viewer->toolbarCountdown, c.shows ? PanoramaViewer::maxBackButtonWait_Touch : 0)
            << c.x << " " << c.y;
        EXPECT_EQ(viewer->toolbarHoldTime, PanoramaViewer::maxBackButtonWait_Touch);
    }
}

TEST_F(PointerTest, WithoutAMenuAReleaseShowsTheSoundButtonWhileTheSoundPlays) {
    OpenTileTable();
    calls->soundChannel = true;
    viewer->OnRelease(5, 5, 5, 5);
    EXPECT_EQ(calls->Actions(), (Lines{"ShowSoundButton", "CloseButtonRelease 5 5"}));
    calls->log.clear();
    calls->onSoundButton = true;
    viewer->OnRelease(5, 5, 5, 5);
    EXPECT_EQ(calls->Actions(), (Lines{"ShowSoundButton", "ToggleSound", "CloseButtonRelease 5 5"}));
    calls->log.clear();
    // The pointer is still on the sound button, but with the sound paused the release neither
    // shows the button nor toggles the sound.
    viewer->soundPaused = true;
    viewer->OnRelease(5, 5, 5, 5);
    EXPECT_EQ(calls->Actions(), (Lines{"CloseButtonRelease 5 5"}));
}

TEST_F(PointerTest, ReleaseResetsThePointerEvenWithoutAPress) {
    SetNow(20000);
    viewer->viewDragging = true;
    viewer->previousPointer = PointerSample{1, 1, 1, 1};
    viewer->OnRelease(5, 5, 5, 5);
    EXPECT_FALSE(Shell().pointerDown);
    EXPECT_FALSE(viewer->viewDragging);
    EXPECT_FALSE(viewer->previousPointer);
    // The release counts as an activity 5000 ms in the past, 20000 - 5000 = 15000, while
    // lastTouchTime takes the current time unchanged.
    EXPECT_EQ(viewer->lastActivityTime, 15000);
    EXPECT_EQ(viewer->idleDelay, viewer->inputIdleDelay);
    EXPECT_EQ(viewer->lastTouchTime, 20000);
}

TEST_F(PointerTest, DeleteConfirmationBySituation) {
    struct Case {
        const char* name;
        bool inMenu;
        bool viewerList = false;
        bool city = false;
        bool country = false;
        int shownLevel = 0;
        std::string_view text;
    };
    // Each row also sets conditions of lower rank, so the text proves the order: viewer list, city
    // list, country list, then the depth. Level 2 asks about a site and level 1 about a category;
    // over a site the level, here 4, has no say.
    const Case cases[] = {
        {"viewer list", true, true, true, true, 3, CONFIRM_DELETE_VIEWER},
        {"city list", true, false, true, true, 3, CONFIRM_DELETE_CITY},
        {"country list", true, false, false, true, 3, CONFIRM_DELETE_COUNTRY},
        {"deep in the menu", true, false, false, false, 2, CONFIRM_DELETE_SITE},
        {"a category", true, false, false, false, 1, CONFIRM_DELETE_CATEGORY},
        {"over a site", false, false, false, false, 4, CONFIRM_DELETE_SITE_2},
    };
    for (const Case& c : cases) {
        SetUp();
        Localizer::state.language = 1;
        SiteWithToolbar();
        Shell().inMenu = c.inMenu;
        Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
        // An open dialog must be replaced; its text "old" would fail the check of the message.
        Shell().activeDialog = std::make_unique<MessageDialog>(1, "old", true);
        calls->viewerListWithTrash = c.viewerList;
        calls->cityList = c.city;
        calls->countryList = c.country;
        MenuScreen::state.shownLevel = c.shownLevel;
        viewer->OpenDeleteConfirmation();
        ASSERT_TRUE(Shell().activeDialog) << c.name;
        const MessageDialog& dialog = *Shell().activeDialog;
        EXPECT_EQ(dialog.message, Localizer::Translate(c.text)) << c.name;
        EXPECT_EQ(dialog.panelAlpha, c.inMenu ? 1 : 0.6) << c.name;
        EXPECT_EQ(dialog.okLabel, std::string(CONFIRM_DELETE)) << c.name;
        EXPECT_EQ(dialog.okIcon, std::string("TRASH")) << c.name;
        EXPECT_TRUE(dialog.cancelLabel) << c.name;
        EXPECT_EQ(dialog.lineCount, 2) << c.name;
        EXPECT_EQ(dialog.textAlign, "center") << c.name;
        EXPECT_EQ(dialog.purpose, c.viewerList
                                      ? std::optional<std::string>(MessageDialog::BEFORE_VIEWER_TRASH)
                                      : std::nullopt)
            << c.name;
        // Over a site the dialog takes the view away from the head; in the menu the head mode
        // stays as it was.
        EXPECT_EQ(Shell().cameraMode == PanoramaViewer::CAMERA_MODE_NONE, !c.inMenu) << c.name;
        TearDown();
    }
    SetUp();
}

TEST_F(PointerTest, MoveWithADialogOpenSetsOnlyTheCursor) {
    Shell().activeDialog = std::make_unique<MessageDialog>(1, "?", false);
    for (const bool onButton : {true, false}) {
        // Decides only the shape of the cursor. The move is not taken as a pointer sample, so it
        // cannot start a drag behind the dialog.
        calls->dialogHover = onButton;
        calls->log.clear();
        Move(10, 10);
        EXPECT_EQ(calls->Actions(), Lines{"HidePanCursor"});
        EXPECT_EQ(Stage::Cursor(), onButton ? CursorShape::Hand : CursorShape::Automatic);
        EXPECT_FALSE(viewer->currentPointer);
    }
}

TEST_F(PointerTest, ADragOntoAVisibleToolbarButtonStopsMovingTheView) {
    MenuScreen& menu = SiteWithToolbar();
    // Set by hand instead of by a press, which would itself have been taken by the button or begun
    // a drag.
    Shell().pointerDown = true;
    calls->hits = {Button::Pause};
    Move(70, 10);
    EXPECT_EQ(calls->Actions(), Lines{"HidePanCursor"});
    EXPECT_EQ(Stage::Cursor(), CursorShape::Hand);
    EXPECT_FALSE(viewer->viewDragging);
    // A faded-out button is no stop.
    menu.pauseButton->alpha = 0;
    Move(70, 10);
    EXPECT_TRUE(viewer->viewDragging);
}

TEST_F(PointerTest, MoveSamplesAndTheDragStart) {
    OpenTileTable();
    // Without a hotspot the drag would leave hotspotRevealTime alone, and the check for 10000
    // below would fail.
    visit.hotspotCount = 1;
    SetNow(10000);
    FrameClock::state.frameCount = 5;
    Move(10, 10);
    // The first sample counts as an older activity.
    EXPECT_EQ(viewer->lastActivityTime, 5000);
    EXPECT_FALSE(viewer->previousPointer);
    viewer->OnPointerDown(10, 10);
    viewer->ProcessInput();
    // A finite value, so that the change to NaN can be seen. The press just before had taken the
    // head's angles as reference; the drag now gives that reference up.
    Shell().headRefPitch = 1;
    Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    Move(40, 25);  // the same frame and time as the press: no previous sample
    EXPECT_FALSE(viewer->previousPointer);
    EXPECT_EQ(viewer->lastActivityTime, 10000);
    // The travel is the larger of the two axes: from 10 10 to 40 25 it is 30 and 15, so 30. The
    // next move, to 20 5, is only 10 and 5 from the press and does not lower it.
    EXPECT_EQ(viewer->dragDistance, 30);
    EXPECT_TRUE(viewer->viewDragging);
    EXPECT_TRUE(std::isnan(Shell().headRefPitch) && std::isnan(Shell().headRefRoll) &&
                std::isnan(Shell().headRefHeading));
    EXPECT_EQ(Shell().cameraMode, PanoramaViewer::CAMERA_MODE_NONE);
    EXPECT_EQ(Stage::Cursor(), CursorShape::Button);
    EXPECT_EQ(visit.hotspotRevealTime, 10000);
    // Time and frame both move on, so the sample at 40 25 can become the previous one.
    SetNow(10016);
    FrameClock::state.frameCount = 6;
    Move(20, 5);
    ASSERT_TRUE(viewer->previousPointer);
    EXPECT_EQ(viewer->previousPointer->x, 40);
    EXPECT_EQ(viewer->dragDistance, 30);  // the largest travel stays
    EXPECT_EQ(viewer->currentPointer->ms, 10016);
    EXPECT_EQ(viewer->currentPointer->frame, 6);
}

TEST_F(PointerTest, MenuMovesDragOrHoverByCameraMode) {
    Shell().inMenu = true;
    Move(1, 2);
    viewer->OnPointerDown(1, 2);
    viewer->ProcessInput();
    Move(3, 4);
    // In head mode a move is a hover even though the pointer is still down from the press above.
    Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    Move(5, 6);
    EXPECT_EQ(calls->Actions(), (Lines{"MenuPointerHover 1 2", "MenuPointerDown 1 2", "MenuPointerDrag 3 4",
                                       "MenuPointerHover 5 6"}));
}

TEST_F(PointerTest, ToolbarHoverLevels) {
    MenuScreen& menu = SiteWithToolbar();
    // The rest level. Hovering needs at least this much alpha, as the end of the test shows with
    // 0.2. No hits are set in the recorder, so the pointer's position alone picks the button.
    for (int i = 0; i < 7; ++i) viewer->ButtonSprite(Button(i))->alpha = 0.5;
    Move(60, 10);  // over the pause button, at x 50 to 100
    EXPECT_EQ(viewer->pauseButtonLevel, 1);
    EXPECT_EQ(menu.pauseButton->alpha, 1);
    EXPECT_EQ(viewer->backButtonLevel, 0.5);
    EXPECT_EQ(Shell().vrButtonLevel, 0.5);
    Move(210, 10);  // over the VR goggle button
    EXPECT_EQ(viewer->pauseButtonLevel, 0.5);
    EXPECT_EQ(menu.pauseButton->alpha, 0.5);
    EXPECT_EQ(Shell().vrButtonLevel, 1);
    EXPECT_TRUE(MenuScreen::state.vrButtonHighlighted);
    Move(600, 300);  // off it: the flat screen keeps the highlight
    EXPECT_EQ(Shell().vrButtonLevel, 0.5);
    EXPECT_TRUE(MenuScreen::state.vrButtonHighlighted);
    // Faded out below the rest level, the toolbar is not hovered.
    for (int i = 0; i < 7; ++i) viewer->ButtonSprite(Button(i))->alpha = 0.2;
    Move(60, 10);
    EXPECT_EQ(viewer->pauseButtonLevel, 0.5);
    EXPECT_EQ(menu.pauseButton->alpha, 0.2);
}

TEST_F(PointerTest, MapPageAndNoSite) {
    Move(5, 5);
    EXPECT_EQ(calls->Actions(), Lines{});  // no tile table: nothing past the toolbar
    OpenTileTable();
    viewer->showMapPage = true;
    Move(5, 5);
    // The map page does its own hover and shows the automatic cursor; no pan cursor is placed over
    // it.
    EXPECT_EQ(calls->Actions(), (Lines{"UpdateMapPageHover", "HidePanCursor"}));
    EXPECT_EQ(Stage::Cursor(), CursorShape::Automatic);
}

TEST_F(PointerTest, PanCursorIsMadeOnceWhereASystemCursorShowsAndFollowsThePointer) {
    OpenTileTable();
    SetNow(5000);  // no drag sample is recent
    Move(100, 100);
    EXPECT_FALSE(viewer->panCursorBitmap);  // no system cursor: no pan cursor
    // From here on the stage reports a system cursor, which is what the pan cursor takes the place
    // of.
    platform::HeadlessStage::Current()->SetPointerCursor(true);
    // This test takes the bitmap on the display list; the test after it covers the view drawn by
    // the GPU renderer.
    viewer->wantGpu = false;  // the 2D layer
    calls->log.clear();
    Move(600, 450);
    ASSERT_TRUE(viewer->panCursorBitmap);
    const auto picture = viewer->panCursorBitmap->bitmap;
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width() % 2, 0);
    EXPECT_EQ(picture->Height() % 2, 0);
    EXPECT_GE(picture->Width(), 52);
    // White strokes on transparency: the corner point is lit, the middle of the picture is not.
    EXPECT_EQ(platform::DisplayList::Root()->ChildIndex(viewer->panCursorBitmap.get()) >= 0, true);
    // (dx, dy) = (200, 150) from the centre of 800 x 600: 36.87 degrees, r = sqrt(0.5^2 + 0.5^2).
    const double angle = std::atan2(150.0, 200.0) * 180 / std::numbers::pi;
    // 36.87 - 225 gives a rotation of about -188.13, and 0.5 times 0.7071 a scale of about 0.354,
    // above the least scale of 0.2. The numbers are compared as text, so they are formatted with
    // the same function and not typed in rounded.
    EXPECT_EQ(calls->Actions(), (Lines{"HidePanCursor", "ShowPanCursor", "MovePanCursor 600 450",
                                       "RotatePanCursor " + platform::ShortestNumber(angle - 225),
                                       "ScalePanCursor " + platform::ShortestNumber(0.5 * std::sqrt(0.5))}));
    EXPECT_FALSE(Stage::CursorShown());
    // Near the centre the scale stays at its least; the picture is not made again.
    calls->log.clear();
    // Exactly the centre: the distance is 0, and the scale would vanish without the lower limit of
    // 0.2.
    Move(400, 300);
    EXPECT_EQ(calls->Actions().back(), "ScalePanCursor 0.2");
    EXPECT_EQ(viewer->panCursorBitmap->bitmap, picture);
    // Over the sound button the system's button cursor shows instead.
    calls->soundChannel = calls->onSoundButton = true;
    Move(400, 300);
    EXPECT_EQ(calls->Actions().back(), "HidePanCursor");
    EXPECT_TRUE(Stage::CursorShown());
    EXPECT_EQ(Stage::Cursor(), CursorShape::Button);
    // The visit's reset removes it.
    viewer->Reset(false);
    EXPECT_FALSE(viewer->panCursorBitmap);
    EXPECT_EQ(platform::DisplayList::Root()->NumChildren(), 1);  // the viewer's own container
}

TEST_F(PointerTest, PanCursorAsAUiViewWithTheGpuRenderer) {
    OpenTileTable();
    platform::HeadlessStage::Current()->SetPointerCursor(true);
    Shell().gpuActive = true;
    SetNow(5000);
    Move(100, 100);
    ASSERT_TRUE(viewer->panCursorView);
    // The view and, further down, its texture are remembered before Reset clears the viewer's own,
    // so the renderer's lists can still be searched for them.
    const auto view = viewer->panCursorView;
    EXPECT_NE(std::find(GpuRenderer::uiViews.begin(), GpuRenderer::uiViews.end(), view),
              GpuRenderer::uiViews.end());
    ASSERT_TRUE(view->texture);
    EXPECT_EQ(view->texture->debugName, "pointer");
    EXPECT_FALSE(view->rotateWithScreen);
    EXPECT_FALSE(view->useViewCenter);
    const auto texture = view->texture;
    viewer->Reset(false);
    // Reset has to take the view out of uiViews and its texture out of allTextures; dropping the
    // viewer's own pointer alone would leave both with the renderer.
    EXPECT_FALSE(viewer->panCursorView);
    EXPECT_EQ(std::find(GpuRenderer::uiViews.begin(), GpuRenderer::uiViews.end(), view),
              GpuRenderer::uiViews.end());
    EXPECT_EQ(std::find(GpuRenderer::allTextures.begin(), GpuRenderer::allTextures.end(), texture),
              GpuRenderer::allTextures.end());
}

TEST_F(PointerTest, LeavingTheStageForgetsThePointer) {
    OpenTileTable();
    // Reported as shown, so that hiding it on leaving has something to hide.
    calls->panCursorShown = true;
    viewer->QueuePointerMove(5, 5);
    viewer->previousPointer = PointerSample{};
    viewer->currentPointer = PointerSample{};
    viewer->OnPointerLeave();
    EXPECT_FALSE(viewer->currentPointer || viewer->previousPointer);
    EXPECT_TRUE(viewer->moveQueueX.empty());
    EXPECT_EQ(calls->Actions(), Lines{"HidePanCursor"});
    EXPECT_EQ(Stage::Cursor(), CursorShape::Automatic);

    // A move outside the stage leaves it, except in full screen (here during a flight, with the pointer
    // down).
    for (const bool fullScreen : {false, true}) {
        Shell().transitionState = std::string(TransitionState::FADE_IN);
        Shell().pointerDown = true;
        calls->fullScreen = fullScreen;
        viewer->currentPointer = PointerSample{0, 0, -1, -1};  // an earlier sample becomes the previous one
        Move(-3, 100);
        EXPECT_EQ(viewer->currentPointer.has_value(), fullScreen);
    }
}

}  // namespace
