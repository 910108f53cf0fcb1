// The toolbar's fade and slide over an open site, leaving the menu for a site, and VR sleep with its activity
// check, on the virtual clock.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/AppTestFixture.h"
#include "menu/MenuItem.h"
#include "render/GpuSprite.h"

namespace {

// Gives the tests an open site with a menu and six bare buttons. The view steps are written to
// calls by name, so a test can compare both which steps ran and in what order.
class ToolbarTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        StartPanorama();
        Viewer().viewStepCalls.record = [this](std::string_view operation, double) {
            calls.emplace_back(operation);
        };
        Shell().menu = std::make_unique<MenuScreen>();
        auto& menu = *Shell().menu;
        // The menu's state is static and outlives the Shell's menu object. The back and goggle
        // buttons live there, while the other four belong to the menu instance.
        auto& state = MenuScreen::state;
        // The site was opened from a sub-level, so a rebuild makes the back button again.
        state.shownLevel = 1;
        state.backButton = Button();
        menu.pauseButton = Button();
        menu.cameraButton = Button();
        menu.trashButton = Button();
        state.vrButton = Button();
        menu.menuButton = Button();
        // The index matters to the tests: 0 is the back button, whose alpha sets the row's height
        // and the others' upper limit, and 4 is the goggle button, which does not fade in VR.
        buttons = {state.backButton.get(), menu.pauseButton.get(), menu.cameraButton.get(),
                   menu.trashButton.get(), state.vrButton.get(),   menu.menuButton.get()};
        // Built for the shown level: no rebuild unless asked.
        Viewer().toolbarBuiltLevel = 0;
        // A step of 0.05 s is a quarter of the 0.2 s fade-in, which keeps the expected values in
        // the tables short.
        FrameClock::state.frameStep = 0.05;
    }
    void TearDown() override {
        // The snapshot is static, so one left behind would look like a running menu transition to
        // the next test and keep its buttons hidden.
        GpuRenderer::transitionSnapshot = nullptr;
        AppTest::TearDown();
    }

    // Height 40 is what the slide is measured in: half a height up is y = -20, a whole one is -40.
    static std::shared_ptr<GpuSprite> Button() {
        auto button = std::make_shared<GpuSprite>();
        button->height = 40;
        button->alpha = 0;
        return button;
    }

    void SetAlphas(double alpha) {
        for (GpuSprite* button : buttons) button->alpha = alpha;
    }

    // Raw pointers that own nothing. The menu and its state hold the sprites, so an entry is valid
    // only while the matching shared pointer still holds the sprite it was taken from.
    std::array<GpuSprite*, 6> buttons{};
    std::vector<std::string> calls;
};

// Each row sets the whole input of one fade step, so the rows do not depend on one another. The
// countdown runs down from the hold time, and a step picks its alpha from the countdown as it was
// before the step.
TEST_F(ToolbarTest, PhasesOfTheFade) {
    auto& v = Viewer();
    struct Case {
        const char* what;
        // Seconds: the hold time tells the kind of showing (2 after a tap, 4 after a load or menu
        // transition), and the countdown is what remains of it.
        double hold, countdown;
        int missing;
        bool snapshot, vr;
        double alpha;  // every button's before the step
        double holdAfter, countdownAfter;
        // Same order as the buttons array. In the fade-in row, 0.05 s of 0.2 s have passed at
        // countdown 1.95, so alpha is 0.5 x 0.25 = 0.125.
        std::array<double, 6> alphas;  // after the step
    };
    // One fade-out step takes off 0.1 per second and then scales by 1 - 3 x the step: (0.5 -
    // 0.005) x 0.85 = 0.42075. The subtraction lets the alpha reach 0, which scaling alone would
    // only approach.
    const double out = (0.5 - 0.1 * 0.05) * (1 - 3 * 0.05);
    const Case cases[] = {
        {"a menu transition hides them", 2, 1, 0, true, false, 0.5, 4, 4, {0, 0, 0, 0, 0, 0}},
        {"a tap's fade-in starts", 2, 2, 0, false, false, 0, 2, 1.95, {0, 0, 0, 0, 0, 0}},
        {"a quarter of the fade-in",
         2,
         1.95,
         5,
         false,
         false,
         0,
         2,
         1.9,
         {0.125, 0.125, 0.125, 0.125, 0.125, 0.125}},
        {"the load hold waits for the tiles", 4, 4, 5, false, false, 0, 4, 4, {0, 0, 0, 0, 0, 0}},
        {"the load hold once they are in", 4, 4, 0, false, false, 0, 4, 3.95, {0, 0, 0, 0, 0, 0}},
        {"the hold, cut to 1.8 s", 4, 3.8, 0, false, false, 0.3, 2, 1.75, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
        {"the fade-out", 2, 0, 0, false, false, 0.5, 2, 0, {out, out, out, out, out, out}},
        {"the goggle button stays in VR", 2, 0, 0, false, true, 0.5, 2, 0, {out, out, out, out, 0.5, out}},
    };
    for (const Case& c : cases) {
        // When the fade-in of a load is over, the hold time drops from 4 to 2 and the countdown to
        // 1.8, less this step: 1.75. From then on a load runs like a tap.
        v.toolbarHoldTime = c.hold;
        v.toolbarCountdown = c.countdown;
        GpuRenderer::missingTiles = c.missing;
        GpuRenderer::transitionSnapshot = c.snapshot ? std::make_shared<GpuSprite>() : nullptr;
        GpuRenderer::vrMode = c.vr;
        SetAlphas(c.alpha);
        v.UpdateToolbarFade(false);
        EXPECT_DOUBLE_EQ(v.toolbarHoldTime, c.holdAfter) << c.what;
        EXPECT_NEAR(v.toolbarCountdown, c.countdownAfter, 1e-12) << c.what;
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_NEAR(buttons[i]->alpha, c.alphas[i], 1e-12) << c.what << " " << i;
    }
    // These are static as well and would otherwise carry the last row's values on to later tests.
    GpuRenderer::missingTiles = 0;
    GpuRenderer::vrMode = false;
}

TEST_F(ToolbarTest, RowSlidesUpWithTheBackButtonAndNothingIsBrighter) {
    auto& v = Viewer();
    v.toolbarCountdown = 0;
    // The back button at 0.25 of its level 0.5: the row half its height above the top.
    SetAlphas(0.6);
    // Runs the fade-out step backwards: 0.25 / 0.85 + 0.005 = 0.2991, which the step turns into
    // exactly 0.25. This must come after SetAlphas, which would overwrite it.
    buttons[0]->alpha = 0.25 / ((1 - 3 * 0.05)) + 0.1 * 0.05;
    v.UpdateToolbarFade(false);
    EXPECT_NEAR(buttons[0]->alpha, 0.25, 1e-12);
    for (GpuSprite* button : buttons) {
        // The other buttons would fade from 0.6 to 0.50575 by themselves; they are held down to
        // the back button's 0.25.
        EXPECT_LE(button->alpha, 0.25 + 1e-12);
        EXPECT_EQ(button->y, -20);
    }
    // At alpha 0 the row is a whole height up; a back button that fades below 0 stops there.
    SetAlphas(0.001);
    v.UpdateToolbarFade(false);
    EXPECT_EQ(buttons[0]->alpha, 0);
    for (GpuSprite* button : buttons) EXPECT_EQ(button->y, -40);
    // A level of 0 or a height that gives no number leaves the row where it is.
    v.backButtonLevel = 0;
    SetAlphas(0.5);
    v.UpdateToolbarFade(false);
    for (GpuSprite* button : buttons) EXPECT_EQ(button->y, -40);
    v.backButtonLevel = 0.5;
}

TEST_F(ToolbarTest, HoldKeepsTheIdleAutoPanBack) {
    auto& v = Viewer();
    // The last activity lies 49000 back, well past the idle delay of 10000. While the buttons are
    // held, the step moves it up to now - idleDelay = 40000, so the long idle time before does not
    // count.
    FrameClock::state.now = 50000;
    v.lastActivityTime = 1000;
    v.idleDelay = 10000;
    v.toolbarHoldTime = 2;
    v.toolbarCountdown = 1;
    v.UpdateToolbarFade(false);
    EXPECT_EQ(v.lastActivityTime, 40000);
}

TEST_F(ToolbarTest, SlowLoadShowsTheButtonsOnceTheLevelIsCompleteForAboutTwoSeconds) {
    auto& v = Viewer();
    FrameClock::state.frameStep = 1.0 / 60;
    // Equal hold and countdown mark the start of a load: the countdown stands still there until no
    // tile is missing.
    v.toolbarHoldTime = v.toolbarCountdown = PanoramaViewer::maxBackButtonWait_Load;
    GpuRenderer::missingTiles = 12;
    int frame = 0;
    int firstShown = -1;
    int lastFull = -1;
    for (; frame < 60 * 8; ++frame) {
        // The tiles come in after one second. Frame 60 is the first to count down but still draws
        // alpha 0, because the alpha comes from the countdown before the step; frame 61 is the
        // first with something to see.
        if (frame == 60) GpuRenderer::missingTiles = 0;
        v.UpdateToolbarFade(false);
        if (frame < 60) {
            ASSERT_EQ(buttons[0]->alpha, 0) << frame;
        }
        if (firstShown < 0 && buttons[0]->alpha > 0) firstShown = frame;
        // The exact comparison works because the hold sets the level itself, while the fade-in and
        // fade-out give other values. The last such frame marks the end of the hold.
        if (buttons[0]->alpha == 0.5) lastFull = frame;
    }
    EXPECT_EQ(firstShown, 61);
    // 0.2 s of fade-in and 1.8 s of hold: about two seconds in all.
    EXPECT_NEAR((lastFull - 60) / 60.0, 2.0, 0.05);
    // Eight seconds leave about five for the fade-out after one of loading and two of showing.
    EXPECT_LT(buttons[0]->alpha, 0.01);
}

TEST_F(ToolbarTest, LayoutOnResizeAndWhenNoToolbarWasBuiltForTheSite) {
    auto& v = Viewer();
    // A forced layout must work out the menu area before the toolbar is rebuilt, and the
    // comparison of the whole list checks that order.
    v.UpdateToolbarFade(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"UpdateMenuArea", "RebuildToolbar"}));
    calls.clear();
    // A built level of -1 stands for no toolbar made yet: it is rebuilt without a forced layout,
    // and the menu area is left alone.
    v.toolbarBuiltLevel = -1;
    v.UpdateToolbarFade(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"RebuildToolbar"}));
    calls.clear();
    // Without the back and the goggle button there is no toolbar to fade.
    MenuScreen::state.backButton = nullptr;
    MenuScreen::state.vrButton = nullptr;
    v.UpdateToolbarFade(true);
    EXPECT_TRUE(calls.empty());
}

// ---- Opening a site from the menu
// --------------------------------------------------------------------------

TEST_F(ToolbarTest, OpeningASiteFromTheMenu) {
    auto& v = Viewer();
    auto& visit = PanoramaViewer::visit;
    MenuItem plain(MenuItem::Creation{.siteId = "A1", .itemId = "A1"});
    MenuItem test(MenuItem::Creation{.siteId = "TEST", .itemId = "TEST"});
    MenuItem test2(MenuItem::Creation{.siteId = "TEST-2", .itemId = "TEST-2"});
    const MenuList items = {&plain, &test, &test2};
    // The selected item decides just the test site flags; the address comes from the argument.
    // That is why an index of 3 in a list of three, or -1, still opens the site.
    struct Case {
        const char* what;
        bool vr;
        std::string adjusted;
        int selected;
        int bytes;
        bool opens, testSite, buttonsHidden;
        std::string_view camera;
    };
    const Case cases[] = {
        {"a site", false, "", 0, 0, true, false, false, PanoramaViewer::CAMERA_MODE_NONE},
        {"after a download", false, "", 0, 9, true, false, false, PanoramaViewer::CAMERA_MODE_NONE},
        {"in VR", true, "", 0, 0, true, false, false, PanoramaViewer::CAMERA_MODE_HEAD},
        {"in VR while a viewer value is adjusted", true, "VIEWER_DISTORT", 0, 0, false, false, false,
         PanoramaViewer::CAMERA_MODE_NONE},
        {"the test site", true, "", 1, 0, true, true, false, PanoramaViewer::CAMERA_MODE_HEAD},
        {"the second test site", true, "", 2, 0, true, false, true, PanoramaViewer::CAMERA_MODE_HEAD},
        {"a selection outside the list", false, "", 3, 0, true, false, false,
         PanoramaViewer::CAMERA_MODE_NONE},
        {"no selection", false, "", -1, 0, true, false, false, PanoramaViewer::CAMERA_MODE_NONE},
    };
    int round = 0;
    for (const Case& c : cases) {
        // The address alternates between two panoramas, so a case does not ask for the one the
        // case before it opened.
        const std::string url = PanoramaUrl(++round % 2 == 0 ? "T1" : "T2");
        // From here to the call, most values are set to the opposite of what is expected
        // afterwards, so a step that was left out shows up as a failure rather than passing on an
        // old value.
        v.siteUrl = "elsewhere";
        Shell().inMenu = true;
        Shell().gpuActive = true;
        Shell().uiRotation = 90;
        Shell().roll = 0;
        Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_NONE);
        GpuRenderer::vrMode = c.vr;
        GpuRenderer::hidePanorama = true;
        GpuRenderer::testSiteMode = true;
        ViewerConfig::adjustedParameter = c.adjusted;
        MenuScreen::state.items = &items;
        MenuScreen::state.selectedIndex = c.selected;
        visit.pendingArrivalFov = 40;
        visit.bytesDownloaded = c.bytes;
        visit.vrSiteButtonsHidden = false;
        v.backButtonLevel = v.menuButtonLevel = 1;
        Shell().vrButtonLevel = 0;
        v.forceLayout = false;
        calls.clear();
        // While a viewer value is being adjusted in VR, the menu still closes and the toolbar is
        // rebuilt, but the address and the camera mode stay as they were.
        v.OpenSiteFromMenu(url);
        EXPECT_TRUE(v.forceLayout) << c.what;
        EXPECT_FALSE(Shell().inMenu) << c.what;
        std::vector<std::string> expected = {"Hide", "RebuildToolbar"};
        // Statistics are sent last, and only when something was downloaded: 9 bytes in the second
        // case, 0 in the others.
        if (c.bytes > 0) expected.push_back("SendUsageStatistics");
        EXPECT_EQ(calls, expected) << c.what;
        EXPECT_EQ(v.backButtonLevel, 0.5) << c.what;
        EXPECT_EQ(v.menuButtonLevel, 0.5) << c.what;
        // In VR the goggle button gets the full level 1, as it does not fade there; elsewhere it
        // shares the 0.5 of the others.
        EXPECT_EQ(Shell().vrButtonLevel, c.vr ? 1 : 0.5) << c.what;
        EXPECT_EQ(Shell().roll, 90) << c.what;
        EXPECT_FALSE(GpuRenderer::hidePanorama) << c.what;
        EXPECT_EQ(visit.pendingArrivalFov, 0) << c.what;
        EXPECT_EQ(v.siteUrl == url, c.opens) << c.what;
        EXPECT_EQ(GpuRenderer::testSiteMode, c.testSite) << c.what;
        EXPECT_EQ(visit.vrSiteButtonsHidden, c.buttonsHidden) << c.what;
        EXPECT_EQ(Shell().cameraMode, c.camera) << c.what;
    }
    ViewerConfig::adjustedParameter.clear();
    GpuRenderer::vrMode = false;
    // The list and its items are locals of this test, so the static state must let go of them
    // before they are destroyed.
    MenuScreen::state.items = nullptr;
}

TEST_F(ToolbarTest, WithoutAMenuTheSiteStillOpens) {
    auto& v = Viewer();
    // Buttons and state from SetUp are still there, but without a menu object the hiding and the
    // rebuild are skipped while the address is still opened.
    Shell().menu.reset();
    v.OpenSiteFromMenu(PanoramaUrl("T2"));
    EXPECT_EQ(v.siteUrl, PanoramaUrl("T2"));
    EXPECT_TRUE(calls.empty());
}

// ---- VR sleep
// ----------------------------------------------------------------------------------------------

class VrSleepTest : public ToolbarTest {
protected:
    void SetUp() override {
        ToolbarTest::SetUp();
        GpuRenderer::vrMode = true;
        FrameClock::state.targetFrameRate = 60;
        Viewer().nominalFrameRate = 60;
        ViewerConfig::vrBrightness = 70;
        // Setup may itself reach the extension; clearing the list makes Brightness() start with
        // the test's own calls.
        Extension().calls.clear();
    }

    static platform::ScriptableDeviceExtension& Extension() {
        return *platform::ScriptableDeviceExtension::Current();
    }

    // The brightness calls the extension got, in order.
    static std::vector<std::string> Brightness() {
        std::vector<std::string> values;
        for (const auto& call : Extension().calls) {
            if (call.name == "SetScreenBrightness") values.push_back(call.args.at(0));
        }
        return values;
    }

    // Degrees turned since the last frame, not per second. The check multiplies them by the target
    // frame rate.
    static void Head(double pitchDelta, double headingDelta, double rollDelta) {
        auto& head = HeadTracker::state;
        head.pitchDelta = pitchDelta;
        head.headingDelta = headingDelta;
        head.rollDelta = rollDelta;
    }

    void CheckAt(int now) {
        FrameClock::state.now = now;
        Viewer().CheckVrActivity();
    }
};

// Heading and roll are added with their signs before the comparison: 1 and -1 cancel out and count
// as rest, while 0.1 and 0.1 give 0.2 x 60 = 12 degrees per second. Pitch is compared by its size,
// so -10 counts like 10.
TEST_F(VrSleepTest, HeadMovementIsTenDegreesPerSecondOrMore) {
    struct Case {
        double pitch, heading, roll;
        int rate;
        bool moving;
    };
    const Case cases[] = {
        {10.0 / 60, 0, 0, 60, true}, {9.9 / 60, 0, 0, 60, false}, {-10.0 / 60, 0, 0, 60, true},
        {0, 0.2, 0, 60, true},       {0, 1, -1, 60, false},       {0, 0.1, 0.1, 60, true},
        {0, 5, 0, 2, true},          {0, 4.9, 0, 2, false},       {0, 0, 0, 60, false},
    };
    for (const Case& c : cases) {
        Head(c.pitch, c.heading, c.roll);
        FrameClock::state.targetFrameRate = c.rate;
        EXPECT_EQ(PanoramaViewer::IsHeadMoving(), c.moving) << c.pitch << " " << c.heading << " " << c.roll;
    }
}

TEST_F(VrSleepTest, AMinuteWithoutHeadMovementSleepsAndANodWakes) {
    Head(0, 0, 0);
    // With a stored time of 0 the first check just starts the minute. The limit is exclusive:
    // 61000 - 1000 = 60000 stays awake, and one millisecond more sleeps.
    CheckAt(1000);
    EXPECT_EQ(Shell().lastHeadMoveTime, 1000);
    CheckAt(61000);
    EXPECT_FALSE(Shell().sleepMode);
    CheckAt(61001);
    EXPECT_TRUE(Shell().sleepMode);
    EXPECT_EQ(platform::Stage::FrameRate(), 2);
    EXPECT_EQ(FrameClock::state.targetFrameRate, 2);
    EXPECT_EQ(Brightness(), std::vector<std::string>{"1"});
    // Asleep, the check does not put it to sleep again.
    CheckAt(70000);
    EXPECT_EQ(Brightness().size(), 1u);
    // A nod of 10 degrees per second at the sleeping rate wakes it.
    Head(5, 0, 0);
    CheckAt(70500);
    EXPECT_FALSE(Shell().sleepMode);
    // Back to 0 rather than to the current time, so the next check starts a fresh minute.
    EXPECT_EQ(Shell().lastHeadMoveTime, 0);
    EXPECT_EQ(platform::Stage::FrameRate(), 60);
    EXPECT_EQ(FrameClock::state.targetFrameRate, 60);
    EXPECT_EQ(Brightness(), (std::vector<std::string>{"1", "70"}));
}

TEST_F(VrSleepTest, APressDuringSleepWakesOnlyOnItsRelease) {
    // Any time but 0 will do here, since 0 would start the minute instead of ending it.
    Shell().lastHeadMoveTime = 1;
    CheckAt(70000);
    ASSERT_TRUE(Shell().sleepMode);
    Shell().pressDuringSleep = true;
    // 20 degrees at 2 frames per second is 40 per second, far over the limit, so only the press
    // can be what keeps it asleep.
    Head(20, 0, 0);
    CheckAt(70500);
    EXPECT_TRUE(Shell().sleepMode);
    // The release leaves sleep, and the brightness is the system's when the setting is not positive.
    ViewerConfig::vrBrightness = 0;
    Viewer().LeaveSleep();
    EXPECT_FALSE(Shell().sleepMode);
    EXPECT_FALSE(Shell().pressDuringSleep);
    EXPECT_EQ(Brightness(), (std::vector<std::string>{"1", "-100"}));
}

TEST_F(VrSleepTest, TestSiteAndTheDesktopBuildStayAwake) {
    struct Case {
        const char* what;
        bool testSite;
        const char* os;
        bool sleeps;
    };
    const Case cases[] = {
        {"the test site", true, "Linux", false},
        {"Windows 10", false, "Microsoft Windows 10 Pro", false},
        {"Windows 8", false, "Windows 8", true},
    };
    for (const Case& c : cases) {
        // Sleep from an earlier row would hide whether this row's check enters it.
        Shell().sleepMode = false;
        GpuRenderer::testSiteMode = c.testSite;
        platform::SystemInfo::Override(std::nullopt, std::string(c.os), std::nullopt);
        Head(0, 0, 0);
        Shell().lastHeadMoveTime = 1;
        // 60002 - 1 = 60001, just past the minute, so a case that stays awake does so because of
        // the site or the system name.
        CheckAt(60002);
        EXPECT_EQ(Shell().sleepMode, c.sleeps) << c.what;
    }
    GpuRenderer::testSiteMode = false;
}

TEST_F(VrSleepTest, FrameLoopChecksEachVrFrame) {
    Shell().lastHeadMoveTime = 0;
    FrameClock::state.now = 500;
    Viewer().ProcessInput();
    // The stored time going from 0 to the current one is the trace that ProcessInput ran the
    // check.
    EXPECT_EQ(Shell().lastHeadMoveTime, 500);
    // Outside VR the check is idle.
    GpuRenderer::vrMode = false;
    Shell().lastHeadMoveTime = 0;
    Viewer().ProcessInput();
    EXPECT_EQ(Shell().lastHeadMoveTime, 0);
}

}  // namespace
