// The gaze step: the dwell on the VR buttons, hotspots, menu tiles and the adjustment, the blocks, the
// buttons following the heading, IsGazeOn's distance, the head-bend hint and the pointer's visibility.
#include "app/VrGazeFixture.h"

#include <cmath>

#include "platform/image_encoder.h"
#include "render/GpuSprite.h"
#include "ui/Assets.h"

namespace {

// Each case walks the clock in steps of 100 ms from 1000 ms. The first step on a target starts the
// dwell there, the one at 3000 ms finds exactly 2000 ms passed and still waits, and the one at
// 3100 ms fires. Buttons and hotspots share the length of 2000 ms and differ in where the pie
// starts, 500 ms against 1000 ms into the dwell.
TEST_F(VrGazeTest, EachTargetFiresAfterItsDwellOnTheVirtualClock) {
    struct Case {
        const char* name;
        double yaw, pitch;
        bool hotspot;
        const char* call;
        int pieStart;
    };
    // Buttons sit at pitch -70 (exit) and -68 (previous at yaw 25, next at -25, as stored negated).
    const Case cases[] = {
        {"exit", 0, -70, false, "GoBack", 500},
        {"previous", 25, -68, false, "PrevSiteUrl", 500},
        {"next", -25, -68, false, "NextSiteUrl", 500},
        {"hotspot", 90, 0, true, "OpenSite http://s/360_B/", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock goes back to 1000 ms for every case, so a start time left by the case before
        // must not survive; 0 means that no dwell is running.
        Shell().focusStartTime = 0;
        calls->log.clear();
        Look(c.yaw, c.pitch);
        // The hotspot is gazed through its index, not through the head's direction, so yaw 90 and
        // pitch 0 merely keep the gaze away from the button row.
        if (c.hotspot) GazeHotspot("B");
        // The dwell starts at 1000 ms and fires once more than 2000 ms have passed.
        EXPECT_EQ(FiringTime(1000, 4000, c.call), 3100);
        EXPECT_EQ(Shell().dwellPieStart, c.pieStart);
        EXPECT_EQ(Shell().dwellTime, 2000);
        // With the index back at -1 the next case has no gazed hotspot left over from this one.
        PanoramaViewer::visit.hoveredHotspot = -1;
    }
}

TEST_F(VrGazeTest, AHotspotJumpOpensItsTargetAtOnceWithTheArrivalView) {
    GazeHotspot("B");
    // A value that is not a number stands in for the zoom alone, which shows that yaw and pitch
    // are still handed over when the zoom is unusable.
    PanoramaViewer::visit.siteHotspots->front().arrivalZoom = NAN;
    StepAt(1000);
    // 3001 ms is the first millisecond past the dwell of 2000 ms that began at 1000 ms.
    StepAt(3001);
    // The visit is reset before the new site is opened, and the address is that of the open site
    // with the id B in place of A. The arrival view has to be in place once both calls are done.
    EXPECT_EQ(calls->Actions(), (Lines{"ResetVisit 0", "OpenSite http://s/360_B/"}));
    EXPECT_EQ(PanoramaViewer::visit.pendingArrivalYaw, -30);
    EXPECT_EQ(PanoramaViewer::visit.pendingArrivalPitch, 5);
    EXPECT_EQ(PanoramaViewer::visit.pendingArrivalFov, 0);  // not finite counts as absent
    EXPECT_EQ(viewer->jumpTargetPanoId, "B");
    EXPECT_EQ(Shell().focusStartTime, 0);
}

// A refused target still ends its dwell: the start time drops to 0 and the next step, at 3100 ms,
// starts a new one. The same target is therefore not tried again on every frame, but after another
// full dwell.
TEST_F(VrGazeTest, ARefusedHotspotTargetGivesNoJumpAndAFreshDwell) {
    GazeHotspot("../etc");
    StepAt(1000);
    StepAt(3001);
    EXPECT_TRUE(calls->Actions().empty());
    EXPECT_FALSE(viewer->jumpTargetPanoId);
    EXPECT_EQ(Shell().focusStartTime, 0);
    StepAt(3100);
    EXPECT_EQ(Shell().focusStartTime, 3100);
}

// The dwell belongs to gazing at targets without a break, not to one target. The gaze goes from
// exit to previous between two steps, so the start of 1000 ms stays and the second button fires at
// 3100 ms; a dwell begun afresh at 1100 ms would fire at 3200 ms.
TEST_F(VrGazeTest, MovingStraightToAnotherTargetKeepsTheRunningTime) {
    Look(0, -70);
    StepAt(1000);
    Look(25, -68);
    EXPECT_EQ(FiringTime(1100, 4000, "PrevSiteUrl"), 3100);
}

// FireGazeDwell does not fire by itself. It sets the start time to 1, a mark that the next gaze
// step takes as a finished dwell, and it returns false when no dwell is running.
TEST_F(VrGazeTest, ATapFiresARunningDwellAtTheNextFrameAndNothingWithoutOne) {
    Look(0, -70);
    EXPECT_FALSE(viewer->FireGazeDwell());
    EXPECT_EQ(viewer->lastTouchTime, 0);
    StepAt(20);  // early in a run: the age test alone would wait
    ASSERT_GT(Shell().focusStartTime, 1);
    EXPECT_TRUE(viewer->FireGazeDwell());
    EXPECT_EQ(Shell().focusStartTime, 1);
    // Start and end are equal, so exactly one step runs. By age the dwell would have 36 - 1 = 35
    // ms, far below 2000, so it is the mark that fires.
    EXPECT_EQ(FiringTime(36, 36, "GoBack"), 36);
    Look(60, 0);
    StepAt(500);
    EXPECT_FALSE(viewer->FireGazeDwell());
    EXPECT_EQ(viewer->lastTouchTime, 500);
}

// The block is lifted by a step that finds the gaze off the buttons, not by time: 3 seconds on
// exit change nothing. Pitch -60 is 10 degrees from the exit button, whose radius is 5. After that
// a new dwell starts at 4200 ms and fires at 6300 ms, since 6200 ms is exactly 2000 and not more.
TEST_F(VrGazeTest, BlockedButtonsWaitUntilTheGazeLeavesTheRow) {
    Shell().gazeTargetsBlocked = true;
    Look(0, -70);
    EXPECT_EQ(FiringTime(1000, 4000, "GoBack"), -1);
    EXPECT_TRUE(Shell().gazeTargetsBlocked);
    Look(0, -60);
    StepAt(4100);
    EXPECT_FALSE(Shell().gazeTargetsBlocked);
    Look(0, -70);
    EXPECT_EQ(FiringTime(4200, 7000, "GoBack"), 6300);
}

// Both conditions do more than hold back the current step: they raise gazeTargetsBlocked.
TEST_F(VrGazeTest, TheLoadIndicatorAndAnUnreadySceneBlockEveryTarget) {
    GazeHotspot("B");
    PanoramaViewer::visit.loadIndicator = std::make_shared<GpuSprite>();
    EXPECT_EQ(FiringTime(1000, 4000, "OpenSite"), -1);
    EXPECT_TRUE(Shell().gazeTargetsBlocked);
    PanoramaViewer::visit.loadIndicator = nullptr;
    GpuRenderer::missingTiles = 3;
    // The flag is lowered by hand so that the last check proves that missing tiles raise it on
    // their own, without the load indicator.
    Shell().gazeTargetsBlocked = false;
    EXPECT_EQ(FiringTime(4100, 7000, "OpenSite"), -1);
    EXPECT_TRUE(Shell().gazeTargetsBlocked);
}

TEST_F(VrGazeTest, OnTheTestSiteOnlyHotspotsCanBeGazed) {
    GpuRenderer::testSiteMode = true;
    Look(0, -70);
    EXPECT_EQ(FiringTime(1000, 4000, "GoBack"), -1);
    GazeHotspot("B");
    // The time also shows that the 3 seconds on the exit button started no dwell. One running
    // since 1000 ms would have fired at the first step here, while a fresh one from 4100 ms fires
    // at 6200 ms.
    EXPECT_EQ(FiringTime(4100, 7000, "OpenSite"), 6200);
}

// Button yaws are stored negated. At heading 30 exit gets -30, previous -(30 + 25) = -55 and next
// -(30 - 25) = -5. If the row kept following while the user looks down at it, the side buttons
// would move away with every turn of the head towards them.
TEST_F(VrGazeTest, TheButtonsFollowTheHeadingWhileTheUserLooksUpAndStayWhileLookingDown) {
    Look(30, 0);
    StepAt(100);
    ASSERT_TRUE(Shell().vrExitButton);
    EXPECT_EQ(Shell().vrExitButton->yaw, -30);
    EXPECT_EQ(Shell().vrPreviousButton->yaw, -55);
    EXPECT_EQ(Shell().vrNextButton->yaw, -5);
    // The limit works out as min(-15, -21) = -21, the 40 being the fixture's fovBelow, so pitch
    // -60 lies well below it and the new heading of 80 is ignored.
    Look(80, -60);  // below min(-15, -68 + 7 + 40): looking down at the row
    StepAt(200);
    EXPECT_EQ(Shell().vrExitButton->yaw, -30);
}

TEST_F(VrGazeTest, TheButtonsAreDimmedAndTheGazedOneBrightens) {
    Look(0, -70);
    StepAt(100);
    EXPECT_EQ(Shell().vrExitButton->alpha, 0.75);
    EXPECT_EQ(Shell().vrPreviousButton->alpha, 0.25);
    EXPECT_TRUE(Shell().gazeOnTarget);
    // Hiding works through the visible flag of previous and next, apart from the alpha that dims
    // and brightens the buttons.
    PanoramaViewer::visit.vrSiteButtonsHidden = true;
    StepAt(200);
    EXPECT_FALSE(Shell().vrPreviousButton->visible);
    EXPECT_FALSE(Shell().vrNextButton->visible);
}

// In the menu the dwell is kept in the menu's own focusStartTime, which the step copies to the
// shell for the pie. It lasts 2500 ms: begun at 500 ms it waits at 3000 ms and fires at 3001 ms,
// and then both start times are cleared. The overlay offset falls back to 0 in the case where the
// item does not activate and the shown level is 0.
TEST_F(VrGazeTest, TheMenuOpensTheFocusedItemAfterItsDwell) {
    struct Case {
        bool activates;
        int shownLevel;
        Lines actions;
        double offsetAfter;
    };
    const Case cases[] = {
        {true, 0, {"ActivateItem 1", "OpenSiteFromMenu http://s/360_X/"}, 50},
        {false, 0, {"ActivateItem 1"}, 0},
        {false, 1, {"ActivateItem 1"}, 50},
    };
    MenuScreen& menu = MakeMenu();
    Shell().inMenu = true;
    for (const Case& c : cases) {
        calls->log.clear();
        // The offset is set back to 50 below, which moves the gaze point. Compared with a
        // remembered point it would count as a hover and add a line to the recorded actions.
        viewer->lastGazePoint.reset();
        calls->activates = c.activates;
        MenuScreen::state.shownLevel = c.shownLevel;
        GpuRenderer::overlayOffsetX = 50;
        menu.focusStartTime = 500;
        StepAt(3000);  // 2500 ms: not yet
        EXPECT_EQ(Shell().focusStartTime, 500);
        EXPECT_EQ(Shell().dwellPieStart, 1000);
        StepAt(3001);
        EXPECT_EQ(calls->Actions(), c.actions);
        EXPECT_EQ(GpuRenderer::overlayOffsetX, c.offsetAfter);
        EXPECT_EQ(menu.focusStartTime, 0);
        EXPECT_EQ(Shell().focusStartTime, 0);
    }
    // A key's 1 fires at the next check, early in a run too.
    calls->log.clear();
    menu.focusStartTime = 1;
    StepAt(16);
    EXPECT_EQ(calls->Actions().front(), "ActivateItem 1");
}

// A hover comes from a change between two steps. The first step reports nothing and leaves a point
// to compare with; shifting the overlay by -40 then moves the gaze point although the head is
// still.
TEST_F(VrGazeTest, TheMenuTakesAMovedGazeAsAHover) {
    MakeMenu();
    Shell().inMenu = true;
    StepAt(100);
    EXPECT_TRUE(calls->Actions().empty());
    GpuRenderer::overlayOffsetX = -40;
    StepAt(116);
    const PointerSample gaze = viewer->GetVrGazePoint();
    EXPECT_EQ(calls->Actions(), (Lines{"MenuPointerHover " + platform::ShortestNumber(gaze.x) + " " +
                                       platform::ShortestNumber(gaze.y)}));
}

// While a parameter is adjusted, stillness itself is the target. A turning head sets the start
// time to 0, and the dwell is 4000 ms: started again at 2100 ms, it has exactly 4000 at 6100 ms
// and calls GoBack at 6200 ms.
TEST_F(VrGazeTest, AStillHeadEndsAnAdjustmentAfterFourSecondsAndMovementRestarts) {
    ViewerConfig::adjustedParameter = std::string(ViewerConfig::VIEWER_EYE_SEPARATION);
    StepAt(1000);
    // The speed is the change per frame times the frame rate, here 1 x 60 with the fixture's
    // target rate.
    HeadTracker::state.headingDelta = 1;  // 60 degrees per second
    StepAt(2000);
    EXPECT_EQ(Shell().focusStartTime, 0);
    HeadTracker::state.headingDelta = 0;
    EXPECT_EQ(FiringTime(2100, 7000, "GoBack"), 6200);
    EXPECT_EQ(Shell().dwellPieStart, 1000);
    EXPECT_EQ(Shell().dwellTime, 4000);
    EXPECT_EQ(Shell().pointerMode, PanoramaViewer::CALB_MODE);
}

// IsGazeOn is more than a query: it also sets the button's alpha and brightens the gaze pointer.
// Outside the button the pointer gets 1.25 - 0.5 x distance / radius, so 7.5 degrees at radius 5
// give 0.5 and 12.5 degrees or more give 0. Inside it is 1.
TEST_F(VrGazeTest, IsGazeOnMeasuresTheGreatCircleDistance) {
    struct Case {
        double buttonYaw, buttonPitch, gazeYaw, gazePitch;
        bool on;
        double pointerAlpha;
    };
    // Size 10: on within 5 degrees; the pointer brightens from 2.5 button radii in.
    const Case cases[] = {
        {0, -70, 0, -70, true, 1},
        {0, -70, 0, -65.01, true, 1},
        {0, -70, 0, -64.99, false, 1.25 - 0.5 * 5.01 / 5},
        {0, -70, 0, -55, false, 0},
        {-30, -70, 30, -70, true, 1},      // stored negated, as MoveVrButtons turns it
        {-179, 0, -179 + 358, 0, true, 1},  // the same direction across the seam
        {-178, 0, -178, 0, true, 1},       // 4 degrees apart over the seam
        {0, -89, 180, -89, true, 1},       // 2 degrees over the pole
        {0, 0, 0, 7.5, false, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttonYaw << " " << c.gazeYaw << " " << c.gazePitch);
        GpuSprite button;
        button.yaw = c.buttonYaw;
        button.pitch = c.buttonPitch;
        button.angularWidth = button.angularHeight = 10;
        Shell().gazePointer = std::make_shared<GpuSprite>();
        // Starting from 0 makes the alpha checked below the work of this one call.
        Shell().gazePointer->alpha = 0;
        Look(c.gazeYaw, c.gazePitch);
        EXPECT_EQ(viewer->IsGazeOn(button), c.on);
        EXPECT_EQ(button.alpha, c.on ? 0.75 : 0.25);
        EXPECT_NEAR(Shell().gazePointer->alpha, c.pointerAlpha, 1e-3);
    }
}

// Without VR the pointer exists for the calibration alone: the request creates it, and the first
// step after the request is withdrawn removes it again.
TEST_F(VrGazeTest, OutsideVrOnlyTheRequestedCalibrationRingShows) {
    GpuRenderer::vrMode = false;
    Shell().gyroCalibrationRequested = true;
    StepAt(100);
    ASSERT_TRUE(Shell().gazePointer);
    EXPECT_EQ(Shell().pointerMode, PanoramaViewer::GYRO_CAL_MODE);
    EXPECT_FALSE(Shell().vrExitButton);  // the buttons come with a site in VR
    Shell().gyroCalibrationRequested = false;
    StepAt(200);
    EXPECT_FALSE(Shell().gazePointer);
}

// A parked pointer takes the hotspot's yaw and pitch as they are, 40 and 10, without the sign
// change of the buttons, and pointerHotspot remembers the index, with -1 for none. Once the gaze
// leaves, one step returns the pointer to the centre as a dot and the following one lets it fade
// in with the hotspots' alpha.
TEST_F(VrGazeTest, ThePointerIsParkedOnAGazedHotspotOrFadesWithTheHotspots) {
    GazeHotspot("B");
    StepAt(100);
    ASSERT_TRUE(Shell().gazePointer);
    EXPECT_EQ(Shell().gazePointer->yaw, 40);
    EXPECT_EQ(Shell().gazePointer->pitch, 10);
    EXPECT_EQ(Shell().gazePointer->alpha, 1);
    EXPECT_EQ(Shell().pointerHotspot, 0);
    EXPECT_EQ(Shell().pointerMode, PanoramaViewer::BULLSEYE_MODE);
    PanoramaViewer::visit.hoveredHotspot = -1;
    PanoramaViewer::visit.hotspotAlpha = 0.5;
    Look(60, 0);
    StepAt(200);
    EXPECT_EQ(Shell().gazePointer->yaw, 0);
    EXPECT_EQ(Shell().pointerMode, PanoramaViewer::DOT_MODE);
    EXPECT_EQ(Shell().pointerHotspot, -1);
    StepAt(300);
    // Nothing gazed: the pointer's alpha is 0, then 0.9 x 0 + 0.5 - 0.2.
    EXPECT_NEAR(Shell().gazePointer->alpha, 0.3, 1e-9);
}

TEST_F(VrGazeTest, InTheMenuWithoutHeadControlThePointerHidesUnlessTheSystemAsksForIt) {
    MakeMenu();
    Shell().inMenu = true;
    Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_NONE);
    Shell().gazePointer = GpuRenderer::AddUiView();
    StepAt(100);
    EXPECT_FALSE(Shell().gazePointer->visible);
    platform::SystemInfo::Override(std::nullopt, std::string("Windows 8"), std::nullopt);
    StepAt(200);
    EXPECT_TRUE(Shell().gazePointer->visible);
    EXPECT_EQ(Shell().pointerMode, PanoramaViewer::BULLSEYE_MODE);
}

// Runs the gaze step in a menu with a loaded hint picture. The two colours make a single corner
// pixel enough to tell the picture from its mirror image.
class HeadBendHintTest : public VrGazeTest {
protected:
    void SetUp() override {
        VrGazeTest::SetUp();
        // A hint picture whose left half is red and right half blue.
        platform::Bitmap picture(40, 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) picture.SetPixel(x, y, x < 20 ? 0xFFFF0000 : 0xFF0000FF);
        }
        // PNG keeps the colours exactly, so the pixels can be compared for equality after encoding
        // and decoding.
        const auto png = platform::EncodePng(picture);
        ASSERT_TRUE(png);
        const auto package = Assets::WritePackage(
            {{"HEAD_BEND_JPG", Assets::Kind::PICTURE, std::string(png->begin(), png->end())}});
        ASSERT_TRUE(package && Assets::LoadFromBytes(*package));
        MenuScreen& menu = MakeMenu();
        // The hint is placed below this frame, so its y and height enter the expected position.
        menu.vrWindowFrame = std::make_shared<GpuSprite>();
        menu.vrWindowFrame->y = 100;
        menu.vrWindowFrame->height = 200;
        Shell().inMenu = true;
    }
    void TearDown() override {
        // The loaded package lives in static state and would otherwise reach the tests that
        // follow.
        Assets::state.Reset();
        VrGazeTest::TearDown();
    }
    // The colour of the hint picture's first pixel, or 0 without a hint.
    static uint32_t HintFirstPixel() {
        const auto& hint = Shell().headBendHint;
        // 0 cannot be mistaken for a colour of the picture, since both halves are opaque and have
        // 0xFF in the top byte.
        if (!hint || !hint->texture || !hint->texture->pendingBitmap) return 0;
        return hint->texture->pendingBitmap->GetPixel(0, 0);
    }
};

// The hint follows what the user has already done: left is taught until turnedLeft is set, then
// right with the same picture mirrored, and with both turns made the hint goes.
TEST_F(HeadBendHintTest, TeachesLeftThenRightThenNothing) {
    StepAt(100);  // the gaze pointer comes first
    StepAt(116);
    ASSERT_TRUE(Shell().headBendHint);
    EXPECT_EQ(Shell().headBendHintShown, PanoramaViewer::SHOW_HEAD_BEND_LEFT);
    EXPECT_EQ(HintFirstPixel(), 0xFFFF0000u);
    const GpuSprite& hint = *Shell().headBendHint;
    // The picture, 20 pixels high, is scaled to half a tile: 0.5 x 250 / 20 = 6.25. Its 40 pixels
    // of width then cover 250, centred in the viewport, and its top lies at 100 + 220 = 320.
    EXPECT_EQ(hint.scaleX, 0.5 * TILE / 20);
    EXPECT_EQ(hint.x, GpuRenderer::GetViewportWidth() / 2.0 - 40 * hint.scaleX / 2);
    EXPECT_EQ(hint.y, 100 + 1.1 * 200);
    HeadTracker::state.turnedLeft = true;
    StepAt(200);
    EXPECT_EQ(Shell().headBendHintShown, PanoramaViewer::SHOW_HEAD_BEND_RIGHT);
    EXPECT_EQ(HintFirstPixel(), 0xFF0000FFu);  // mirrored
    HeadTracker::state.turnedRight = true;
    StepAt(300);
    EXPECT_FALSE(Shell().headBendHint);
}

TEST_F(HeadBendHintTest, IsRebuiltForANewTileSizeAndAbsentWithAGyroscopeOrTheCompass) {
    StepAt(100);
    StepAt(116);
    // Holding the old hint keeps it alive, so a new one cannot land at the same address and the
    // comparison below means something.
    const auto first = Shell().headBendHint;
    ViewerConfig::vrMenuTileSize = 300;
    StepAt(200);
    StepAt(300);
    ASSERT_TRUE(Shell().headBendHint);
    EXPECT_NE(Shell().headBendHint, first);
    // The hint remembers the tile size it was made for, which is how a changed size is noticed.
    EXPECT_EQ(Shell().headBendHintSize, 300);
    // The compass needs both flags, present and in use, to make the hint unnecessary.
    HeadTracker::state.hasCompass = HeadTracker::state.useCompass = true;
    StepAt(400);
    EXPECT_FALSE(Shell().headBendHint);
    HeadTracker::state.hasCompass = false;
    HeadTracker::state.hasGyroscope = true;
    StepAt(500);
    EXPECT_FALSE(Shell().headBendHint);
}

}  // namespace
