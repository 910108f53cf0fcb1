// The VR overlay's operations on CPU pictures: the pointer's modes and sizes, the dwell pie, the calibration
// ring, the VR buttons, the scene-ready test, the per-panorama extras and the overlay text.
#include "app/VrGazeFixture.h"

#include <cmath>
#include <numbers>

#include "render/LensFlare.h"
#include "ui/MessageDialog.h"

namespace {

// Runs the overlay's methods directly, without the gaze step around them. The tests therefore set
// what the step would have left behind, such as focusStartTime and gazeOnTarget, and read the
// result from the pointer's picture in memory.
class VrOverlayTest : public VrGazeTest {
protected:
    // Needs a pointer that has already been drawn, as the bitmap is dereferenced without a check.
    static const platform::Bitmap& Picture() { return *Shell().gazePointerBitmap; }
    // Whether the picture is white at angle (degrees clockwise from twelve o'clock) and fraction of the
    // pie's radius.
    static bool PieWhiteAt(double degrees, double fraction = 0.6) {
        const platform::Bitmap& picture = Picture();
        // The pie's radius is 0.4 of the picture's width, 80 pixels for a picture of 200. At the
        // default fraction of 0.6 the sample lies 48 pixels from the centre, between the dot and
        // the rim; 90 degrees gives about (148, 100).
        const double h = picture.Width() / 2.0, r = std::floor(0.4 * picture.Width()) * fraction;
        const double a = degrees * std::numbers::pi / 180;
        // Sine goes with x and minus cosine with y, because angles start at the top and rows are
        // counted downward.
        const uint32_t pixel = picture.GetPixel(static_cast<int>(h + r * std::sin(a)),
                                                static_cast<int>(h - r * std::cos(a)));
        // The opacity alone decides: the top byte has to reach 0xC0, or 192 of 255, so a faint
        // smoothed edge does not count as part of the pie.
        return pixel >> 24 >= 0xC0;
    }
    // The large picture lets angles a few degrees apart fall on different pixels. The pie covers
    // the time from start + 500 to start + 2000, a span of 1500 ms.
    static void StartDwell(int start) {
        ViewerConfig::vrMenuTileSize = 2500;  // a pointer of 200 pixels
        Shell().focusStartTime = start;
        Shell().dwellPieStart = 500;
        Shell().dwellTime = 2000;
    }
    // Sets the clock before the call, since the pie is drawn from the time passed since
    // focusStartTime.
    void PointerAt(int ms) {
        SetNow(ms);
        viewer->UpdateVrPointer();
    }
};

// An adjustment comes before a gazed target, and looking up in the menu turns to the calibration
// ring if there is a gyroscope. The plain pointer is 0.08 of U, 20 for 250, and the ring 0.16,
// which makes 40 in the VR menu and 64 on the flat screen.
TEST_F(VrOverlayTest, ModeAndSizeFollowTheSituation) {
    struct Case {
        const char* name;
        bool vr, inMenu, gyroscope;
        double pitch;
        bool adjusting, onTarget, requested;
        std::string_view mode;
        int side;
    };
    // U is the tile size (250) in VR, half the larger view side (400) on the flat screen.
    const Case cases[] = {
        {"menu", true, true, false, 0, false, false, false, PanoramaViewer::BULLSEYE_MODE, 20},
        {"menu looking up, gyroscope", true, true, true, 41, false, false, false, PanoramaViewer::GYRO_CAL_MODE, 40},
        {"menu looking up, no gyroscope", true, true, false, 60, false, false, false, PanoramaViewer::BULLSEYE_MODE,
         20},
        {"site", true, false, false, 0, false, false, false, PanoramaViewer::DOT_MODE, 20},
        {"site, gazed", true, false, false, 0, false, true, false, PanoramaViewer::BULLSEYE_MODE, 20},
        {"adjusting", true, false, false, 0, true, true, false, PanoramaViewer::CALB_MODE, 64},
        {"flat, requested", false, false, false, 0, false, false, true, PanoramaViewer::GYRO_CAL_MODE, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has to build its pointer anew, or a picture from the previous mode or size
        // could be what is measured.
        viewer->RemoveVrPointer();
        GpuRenderer::vrMode = c.vr;
        Shell().inMenu = c.inMenu;
        HeadTracker::state.hasGyroscope = c.gyroscope;
        Look(0, c.pitch);
        ViewerConfig::adjustedParameter = c.adjusting ? "VIEWER_DISTORT" : "";
        Shell().gazeOnTarget = c.onTarget;
        Shell().gyroCalibrationRequested = c.requested;
        PointerAt(100);
        EXPECT_EQ(Shell().pointerMode, c.mode);
        ASSERT_TRUE(Shell().gazePointer);
        EXPECT_EQ(Shell().gazePointer->width, c.side);
        // A dot at the centre, except for the pie alone.
        const uint32_t centre = Picture().GetPixel(c.side / 2, c.side / 2);
        // Compares two truth values, so the check works both ways: the dot must be there in the
        // other modes and must be missing in CALB_MODE. The colour is brought back from its
        // premultiplied form first and the alpha byte is left out.
        EXPECT_EQ(c.mode != PanoramaViewer::CALB_MODE, (platform::Unpremultiply(centre) & 0xFFFFFF) == 0x60C0F0)
            << std::hex << centre;
    }
}

// The pie's angle is 360 x 1.01 x (time - 1500) / 1500. At 1891 ms that is about 95 degrees, so 85
// is white and 100 is not; at 2970 ms it is about 356, just short of 358; from 2986 ms on it is
// full. The factor lets the user see a closed pie before the target fires at 3000 ms.
TEST_F(VrOverlayTest, ThePieGrowsClockwiseOnTheKeptPictureAndClosesJustBeforeTheDwellEnds) {
    StartDwell(1000);
    PointerAt(1000);
    PointerAt(1490);  // nothing for 0.5 s
    EXPECT_FALSE(PieWhiteAt(2));
    // Kept to show at the end that the pie was drawn into one pointer, not into a new one for each
    // frame.
    const auto view = Shell().gazePointer;
    PointerAt(1500 + 1500 / 4 / 1.01 + 20);  // a quarter turn and a little
    EXPECT_TRUE(PieWhiteAt(10));
    EXPECT_TRUE(PieWhiteAt(85));
    EXPECT_FALSE(PieWhiteAt(100));
    EXPECT_FALSE(PieWhiteAt(350));
    PointerAt(2970);
    EXPECT_TRUE(PieWhiteAt(10));  // the early wedges stay
    EXPECT_FALSE(PieWhiteAt(358));
    PointerAt(2986);  // full at 1/1.01 of the span
    EXPECT_TRUE(PieWhiteAt(358));
    EXPECT_EQ(Shell().gazePointer, view);
}

// Wedges are added to a kept picture, so the old pie has to be wiped when the start time changes
// or becomes 0. Otherwise a new dwell would begin with the previous pie still showing.
TEST_F(VrOverlayTest, ANewOrEndedDwellStartsThePictureAfresh) {
    StartDwell(1000);
    PointerAt(1000);
    PointerAt(2500);
    ASSERT_TRUE(PieWhiteAt(90));
    StartDwell(2600);
    PointerAt(2600);
    EXPECT_FALSE(PieWhiteAt(90));
    // 900 ms into the new dwell the pie has run for 400 ms, about 97 degrees, enough to cover the
    // sample at 90.
    PointerAt(3500);
    ASSERT_TRUE(PieWhiteAt(90));
    Shell().focusStartTime = 0;
    PointerAt(3600);
    EXPECT_FALSE(PieWhiteAt(90));
    // The mark of how far the pie is drawn goes back to 0 together with the picture, so the next
    // pie starts at the top.
    EXPECT_EQ(Shell().pieDrawnUntil, 0);
}

// The elapsed time is far beyond the span. The pie must stop at one full turn and be completed
// within this single call, which four angles around the circle confirm.
TEST_F(VrOverlayTest, AClockJumpFillsThePieAtOnce) {
    StartDwell(1000);
    PointerAt(1000);
    PointerAt(1000000000);
    for (const double degrees : {5.0, 120.0, 240.0, 355.0}) EXPECT_TRUE(PieWhiteAt(degrees)) << degrees;
}

// The motion level works as a counter with a floor: a moving call adds 0.01, a resting one takes
// 0.01 away, and the dialog turns green at 0. Three moving calls give 0.03, two resting ones leave
// 0.01 and no green yet, and two more bring it to 0 and hold it there.
TEST_F(VrOverlayTest, TheCalibrationRingIsRebuiltEachCallAndTurnsTheDialogGreenOnceThePhoneRests) {
    GpuRenderer::vrMode = false;
    Shell().gyroCalibrationRequested = true;
    auto& sensors = SensorHeadTracker::sensorState;
    // An arbitrary angle that the call has to overwrite: the three angles are set to 0, 1/3 and
    // 2/3.
    sensors.gyroAngleX = 5;
    SettingsScreen::state.activeDialog = std::make_unique<MessageDialog>(1, "rest the phone", false);
    MessageDialog& dialog = *SettingsScreen::state.activeDialog;
    dialog.okColor = 0x808080;
    PointerAt(100);
    EXPECT_EQ(sensors.gyroAngleX, 0);
    EXPECT_EQ(sensors.gyroAngleY, 1.0 / 3);
    EXPECT_EQ(sensors.gyroAngleZ, 2.0 / 3);
    EXPECT_EQ(dialog.okColor, 0x50FF50u);  // at rest from the start
    // The colour is reset by hand so that a later green can come from nothing but a new call.
    dialog.okColor = 0x808080;
    sensors.gyroX = 0.5;
    // The ring is replaced on each call, unlike the pie's pointer. The copy keeps the first one
    // alive, so that the comparison cannot be fooled by a reused address.
    const auto first = Shell().gazePointer;
    for (int i = 0; i < 3; ++i) PointerAt(200 + i);
    EXPECT_NE(Shell().gazePointer, first);
    EXPECT_NEAR(Shell().gyroMotionLevel, 0.03, 1e-9);
    sensors.gyroX = NAN;  // no motion
    for (int i = 0; i < 2; ++i) PointerAt(300 + i);
    EXPECT_NEAR(Shell().gyroMotionLevel, 0.01, 1e-9);
    EXPECT_EQ(dialog.okColor, 0x808080u);
    PointerAt(400);
    PointerAt(401);
    EXPECT_EQ(Shell().gyroMotionLevel, 0);
    EXPECT_EQ(dialog.okColor, 0x50FF50u);
    // The ring's pointer sits a little below the screen centre.
    const GpuSprite& ring = *Shell().gazePointer;
    EXPECT_EQ(ring.x, (WIDTH - 64) / 2.0);
    EXPECT_EQ(ring.y, (HEIGHT - 64) * 0.52);
}

// The buttons are made by the first pointer update over a site and turned to the arrival's
// heading, stored negated: for 30 degrees exit has -30, previous -(30 + 25) and next -(30 - 25).
// Later updates keep the same objects.
TEST_F(VrOverlayTest, TheButtonsAreMadeOnceOverASiteFacingTheArrival) {
    PanoramaViewer::visit.pendingArrivalYaw = 30;
    // Set together with the yaw because a field of view of 0 stands for an absent one.
    PanoramaViewer::visit.pendingArrivalFov = 60;
    PointerAt(100);
    const auto exit = Shell().vrExitButton;
    ASSERT_TRUE(exit && Shell().vrPreviousButton && Shell().vrNextButton);
    EXPECT_EQ(exit->yaw, -30);
    EXPECT_EQ(Shell().vrPreviousButton->yaw, -55);
    EXPECT_EQ(Shell().vrNextButton->yaw, -5);
    EXPECT_EQ(exit->pitch, -70);
    EXPECT_EQ(exit->angularWidth, 10);
    EXPECT_EQ(exit->rotation, 90);
    EXPECT_EQ(Shell().vrPreviousButton->pitch, -68);
    EXPECT_EQ(Shell().vrPreviousButton->angularWidth, 7);
    EXPECT_TRUE(exit->onSphere);
    EXPECT_EQ(exit->alpha, 0.1);
    EXPECT_EQ(exit->stereoDepth, 0.95);
    EXPECT_EQ(exit->texture->debugName, "vr_exit_bitmap");
    EXPECT_EQ(Shell().vrNextButton->texture->debugName, "vr_next_bitmap");
    EXPECT_NE(exit->texture, Shell().vrPreviousButton->texture);
    // The picture side: the first of 20, 40, 80 ... of at least twice the pointer (20).
    EXPECT_EQ(exit->width, 40);
    PointerAt(200);
    EXPECT_EQ(Shell().vrExitButton, exit);
    viewer->MoveVrButtons(30);
    EXPECT_EQ(exit->yaw, -30);
    // Hiding and dimming change the alpha of buttons that stay in place, while removing also takes
    // them out of the renderer's list of views.
    viewer->HideVrButtons();
    EXPECT_EQ(exit->alpha, 0);
    viewer->DimVrButtons();
    EXPECT_EQ(Shell().vrNextButton->alpha, 0.25);
    viewer->RemoveVrButtons();
    EXPECT_FALSE(Shell().vrExitButton || Shell().vrPreviousButton || Shell().vrNextButton);
    EXPECT_TRUE(GpuRenderer::uiViews.size() == 1);  // the pointer alone
}

// Absent and hidden are different states. In the menu or during an adjustment no button is created
// at all; on a site that hides them the previous and next buttons exist with visible off, and exit
// stays visible so the user can still leave.
TEST_F(VrOverlayTest, NoButtonsInTheMenuWhileAdjustingOrWhenTheSiteHidesThem) {
    Shell().inMenu = true;
    PointerAt(100);
    EXPECT_FALSE(Shell().vrExitButton);
    Shell().inMenu = false;
    ViewerConfig::adjustedParameter = "VIEWER_RADIUS";
    PointerAt(200);
    EXPECT_FALSE(Shell().vrExitButton);
    ViewerConfig::adjustedParameter.clear();
    PanoramaViewer::visit.vrSiteButtonsHidden = true;
    PointerAt(300);
    ASSERT_TRUE(Shell().vrExitButton);
    EXPECT_FALSE(Shell().vrPreviousButton->visible);
    EXPECT_TRUE(Shell().vrExitButton->visible);
}

// The dwell belongs to the hotspot when the pointer is parked on one, so removing such a pointer
// sets the start time to 0 and the index to -1. A pointer at the centre is removed without
// touching the running dwell of 500.
TEST_F(VrOverlayTest, RemovingTheParkedPointerEndsItsDwell) {
    PointerAt(100);
    Shell().focusStartTime = 500;
    viewer->RemoveVrPointer();
    EXPECT_EQ(Shell().focusStartTime, 500);
    PointerAt(200);
    Shell().pointerHotspot = 2;
    viewer->RemoveVrPointer();
    EXPECT_FALSE(Shell().gazePointer);
    EXPECT_FALSE(Shell().gazePointerBitmap);
    EXPECT_EQ(Shell().focusStartTime, 0);
    EXPECT_EQ(Shell().pointerHotspot, -1);
}

TEST_F(VrOverlayTest, PlaceVrPointerPutsItAtTheFirstEyesCentre) {
    ViewerConfig::eyeViewportHeight = 500;
    ViewerConfig::leftViewportOffset = 30;
    ViewerConfig::verticalAsymmetry = 12;
    PointerAt(100);
    const GpuSprite& pointer = *Shell().gazePointer;
    EXPECT_EQ(pointer.x, (WIDTH - 20) / 2.0);
    // Half the eye's height plus the viewport offset, less half the pointer's size, plus the
    // asymmetry: 250 + 30 - 10 + 12 = 282.
    EXPECT_EQ(pointer.y, 250 + 30 - 10 + 12);
    EXPECT_TRUE(pointer.hitAtGivenPoint);
    EXPECT_EQ(pointer.stereoDepth, 0.99);
    // The pointer is slightly transparent here, whereas a gazed target raises it to 1.
    EXPECT_EQ(pointer.alpha, 0.85);
    GpuRenderer::viewRotated = true;
    viewer->PlaceVrPointer();
    // In a rotated view the two axes change places, and half the size and the asymmetry change
    // sign: 250 + 30 + 10 - 12 = 278.
    EXPECT_EQ(pointer.x, 250 + 30 + 10 - 12);
    EXPECT_EQ(pointer.y, (WIDTH - 20) / 2.0);
}

// In VR a scene with no tile missing still needs level 1, and with 5 missing it is ready at level
// 3 but not at 2. On the flat screen level 0 is enough if nothing is missing, while a single
// missing tile at that level makes it unready.
TEST_F(VrOverlayTest, TheSceneIsReadyByItsMissingTilesAndLevel) {
    struct Case {
        bool vr;
        int missing, level;
        bool ready;
    };
    const Case cases[] = {{true, 0, 1, true},  {true, 0, 0, false}, {false, 0, 0, true}, {true, 5, 2, false},
                          {true, 5, 3, true},  {false, 1, 0, false}};
    for (const Case& c : cases) {
        GpuRenderer::vrMode = c.vr;
        GpuRenderer::missingTiles = c.missing;
        GpuRenderer::drawLevel = c.level;
        EXPECT_EQ(PanoramaViewer::IsVrSceneReady(), c.ready) << c.vr << " " << c.missing << " " << c.level;
    }
}

TEST_F(VrOverlayTest, TheSunFlareIsMadeOutsideVrFromTheCurrentPanoramasEntry) {
    auto& visit = PanoramaViewer::visit;
    const auto entry = [](const char* id, double yaw) {
        PanoramaEntry e;
        e.panoramaId = id;
        e.sunYaw = yaw;
        e.sunPitch = 20;
        return e;
    };
    visit.mapSites = {entry("P1", 10), entry("P2", NAN), entry("P3", 30)};
    // The list holds three entries but the count says two. P3 has a valid sun position and must
    // still be passed over, which shows that the count is the limit and not the size of the list.
    visit.mapSiteCount = 2;
    GpuRenderer::vrMode = false;
    visit.panoId = "P1";
    viewer->UpdateSunFlare();
    ASSERT_TRUE(visit.sunFlare);
    EXPECT_EQ(visit.sunFlare->yaw, 10);
    EXPECT_EQ(visit.sunFlare->pitch, 20);
    const auto old = visit.sunFlare;
    visit.panoId = "P2";  // no number: no flare
    viewer->UpdateSunFlare();
    EXPECT_FALSE(visit.sunFlare);
    visit.panoId = "P3";  // beyond the map's count
    viewer->UpdateSunFlare();
    EXPECT_FALSE(visit.sunFlare);
    // P1 had a flare on the flat screen, so the missing flare now is due to VR mode.
    visit.panoId = "P1";
    GpuRenderer::vrMode = true;
    viewer->UpdateSunFlare();
    EXPECT_FALSE(visit.sunFlare);
}

// A badge that was not visible leaves the screen unchanged when it goes, so no redraw is asked
// for. Its two pictures and its entry in the list of views are released in both cases.
TEST_F(VrOverlayTest, TheStereoBadgeGoesWithItsPicturesAndARedrawOnlyWhenShown) {
    for (const bool visible : {true, false}) {
        // Cleared in each round, as the request from the visible badge would otherwise still stand
        // in the second one.
        GpuRenderer::needsRedraw = false;
        PanoramaViewer::visit.stereoBadge = GpuRenderer::AddUiView();
        PanoramaViewer::visit.stereoBadge->visible = visible;
        viewer->stereoBadgeColor = platform::Bitmap(2, 2);
        viewer->stereoBadgeAlpha = platform::Bitmap(2, 2);
        viewer->RemoveStereoBadge();
        EXPECT_EQ(GpuRenderer::needsRedraw, visible);
        EXPECT_FALSE(PanoramaViewer::visit.stereoBadge);
        EXPECT_FALSE(viewer->stereoBadgeColor || viewer->stereoBadgeAlpha);
        EXPECT_TRUE(GpuRenderer::uiViews.empty());
    }
    viewer->ToggleInfoOverlay();
    EXPECT_TRUE(Shell().showDebugOverlay);
    viewer->ToggleInfoOverlay();
    EXPECT_FALSE(Shell().showDebugOverlay);
}

// Lengths in metres appear as whole millimetres, 0.063 as 63, and the chroma scales as their
// distance from 1 in percent, so 1.015 gives 1.5 and 0.99 gives 1.0 without a sign. A value that
// cannot be shown, or that does not apply in the current setting, becomes dashes. The width factor
// grows with the text: one per digit for whole numbers, 0.74 or 0.78 per character where there is
// a decimal point.
TEST_F(VrOverlayTest, TheEditorShowsEachParametersValue) {
    using V = ViewerConfig;
    struct Case {
        std::string_view key;
        std::function<void()> set;
        std::string text;
        double factor;
    };
    const Case cases[] = {
        {V::VIEWER_DISTORT, [] { V::distortionK1 = 0.25; }, "0.25", 0.74 * 4},
        {V::VIEWER_DISTORT, [] { V::distortionK1 = 0.25, V::distortionK3 = 0.1; }, " - - -", 3},
        {V::VIEWER_DISTORT_2, [] { V::distortionK2 = 1; }, "1.00", 0.74 * 4},
        {V::VIEWER_DISTORT_3, [] { V::distortionK3 = 0.304; }, "0.30", 0.74 * 4},
        {V::VIEWER_DISTORT_LIST, [] { V::distortionListIndex = 9; }, "2", 1},
        {V::VIEWER_LENS_SEPARATION, [] { V::lensSeparation = 0.063; }, "63", 2},
        {V::VIEWER_EYE_SEPARATION, [] { V::eyeSeparation = 0.0625; }, "63", 2},  // halves upward
        {V::VIEWER_CHROMA_BLUE, [] { V::chromaBlueScale = 1.015; }, "1.5", 0.78 * 3},
        {V::VIEWER_CHROMA_RED, [] { V::chromaRedScale = 0.99; }, "1.0", 0.78 * 3},
        {V::VIEWER_SCREEN_TO_LENS, [] { V::screenToLensDistance = 0.042; }, "42", 2},
        {V::VIEWER_VERT_CENTER, [] { V::verticalCenter = 0.035, V::verticalAlignment = V::POSITION_BOTTOM; },
         "35", 2},
        {V::VIEWER_VERT_CENTER, [] { V::verticalCenter = 0.035, V::verticalAlignment = V::POSITION_CENTER; },
         " - - -", 3},
        {V::VIEWER_RADIUS,
         [] {
             V::lensRadius = 0.02, V::lensRadiusMax = 0.05;
             // The radius is shown as a full angle of view: 400 pixels at 20000 per metre are 0.02
             // m, seen from 0.04 m away. Twice the arctangent of 0.5 is 53.13 degrees, shown as
             // 53.
             V::lensRadiusDistortedPx = 400, V::pixelsPerMetre = 20000, V::screenToLensDistance = 0.04;
         },
         "53", 2},
        {V::VIEWER_RADIUS, [] { V::lensRadius = 0; }, " - - -", 3},
        {V::VIEWER_SCREEN_TO_LENS, [] { V::screenToLensDistance = NAN; }, " - - -", 3},
        {V::VIEWER_EYE_SEPARATION, [] { V::eyeSeparation = 0.2; }, "200", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + std::string(c.key));
        // Each case sets just the fields it needs. Without the reset, the distortionK3 of the
        // second case, for one, would carry over into the cases after it.
        ViewerConfig::Reset();
        c.set();
        const EditorText text = PanoramaViewer::EditorTextFor(c.key);
        EXPECT_EQ(text.text, c.text);
        EXPECT_NEAR(text.widthFactor, c.factor, 1e-9);
    }
}

TEST_F(VrOverlayTest, TheEditorTextSitsInTheEyeAndLowersTheClocksFlag) {
    Shell().gpuActive = false;
    ViewerConfig::adjustedParameter = std::string(ViewerConfig::VIEWER_LENS_SEPARATION);
    viewer->UpdateOverlayText();
    EXPECT_FALSE(Shell().overlayTextView);  // nothing without the GPU renderer
    Shell().gpuActive = true;
    GpuRenderer::screenDpi = 400;
    ViewerConfig::lensSeparation = 0.063;
    ViewerConfig::eyeViewportHeight = 500;
    ViewerConfig::verticalAsymmetry = 10;
    ViewerConfig::leftViewportOffset = 40;
    ViewerConfig::previousViewportOffset = 30;
    // Raised here so that the check below can show that updating the text consumes it.
    FrameClock::state.changed = true;
    viewer->UpdateOverlayText();
    ASSERT_TRUE(Shell().overlayTextView);
    const GpuSprite& view = *Shell().overlayTextView;
    EXPECT_EQ(view.text, "63");
    EXPECT_EQ(view.width, 48);
    // The text takes up 1.05 x 48 x 2 / 3 = 33.6 of the view's 48, the 2 being the width factor of
    // a two-digit number, and it is this part that is centred.
    EXPECT_NEAR(view.x, 0.5 * (GpuRenderer::GetViewportWidth() - 1.05 * 48 * 2 / 3), 1e-9);
    // The first 10 is the asymmetry, the second the difference of the two viewport offsets, 40 -
    // 30.
    EXPECT_NEAR(view.y, 0.5 * (500 - 1.3 * view.height) + 10 + 10, 1e-9);
    EXPECT_FALSE(FrameClock::state.changed);
    ViewerConfig::landscapeFlipped = true;
    GpuRenderer::viewRotated = true;
    viewer->UpdateOverlayText();
    // With the view rotated and the landscape flipped both shifts change sign, while the centring
    // stays as it was.
    EXPECT_NEAR(view.y, 0.5 * (500 - 1.3 * view.height) - 10 - 10, 1e-9);
}

// Resolution and rate come first, then memory, the densities, the device name and the frame
// clock's own text. The four density values differ from each other so that a mix-up between lines
// would show.
TEST_F(VrOverlayTest, TheDebugOverlayListsTheFactsInOrder) {
    Shell().gpuActive = true;
    GpuRenderer::screenWidth = 800;
    GpuRenderer::screenHeight = 600;
    FrameClock::state.framesPerSecond = 59;
    // 3 MB and a tenth, with 5 bytes on top to stay clear of the rounding edge, so the text reads
    // 3.1.
    GpuTexture::textureBytes = 3 * 1024 * 1024 + 1024 * 1024 / 10 + 5;
    GpuRenderer::textureBytes = 1024 * 1024 / 2;
    GpuRenderer::screenXDpi = 401;
    GpuRenderer::screenYDpi = 402;
    GpuRenderer::detectedDpi = 403;
    GpuRenderer::screenDpi = 404;
    GpuRenderer::deviceName = "Phone X";
    const std::string text = viewer->DebugOverlayText();
    std::vector<std::string> lines;
    // Each line is cut at its newline, so text after the last newline would not be collected; the
    // check that the text ends in one covers this.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // Stops the test before the indexing below could run past the end.
    ASSERT_GE(lines.size(), 12u);
    EXPECT_TRUE(text.ends_with('\n'));
    EXPECT_EQ(lines[0], "800x600 59 Hz");
    // The amount of memory depends on the machine, so only the label is compared.
    EXPECT_TRUE(lines[1].ends_with(" MB Total"));
    EXPECT_TRUE(lines[2].ends_with(" MB Free"));
    EXPECT_EQ(lines[3], "3.1 MB Gpu-2D");
    EXPECT_EQ(lines[4], "0.5 MB Gpu-3D");
    EXPECT_EQ(lines[5], "DPI: 96");
    EXPECT_EQ(lines[6], "Xdpi: 401");
    EXPECT_EQ(lines[7], "Ydpi: 402");
    EXPECT_EQ(lines[8], "def: 403");
    EXPECT_EQ(lines[9], "PPI: 404");
    EXPECT_EQ(lines[10], "NAME: Phone X");
    EXPECT_TRUE(text.ends_with(FrameClock::GetDebugText()));
    // The process is resident: its size is above 0.
    EXPECT_GT(platform::SystemInfo::Memory().totalBytes, 0);
}

// The same view is moved on each call, which is why one reference serves for all three places: a
// share of the view's size in VR, and fixed offsets on the flat screen.
TEST_F(VrOverlayTest, TheDebugOverlayHasThreePlaces) {
    Shell().gpuActive = true;
    GpuRenderer::vrMode = true;
    viewer->UpdateOverlayText();
    ASSERT_TRUE(Shell().overlayTextView);
    GpuSprite& view = *Shell().overlayTextView;
    EXPECT_EQ(view.texture->debugName, "frameRateTextureBitmap");
    EXPECT_EQ(view.x, 0.2 * WIDTH);
    EXPECT_EQ(view.y, 0.5 * HEIGHT);
    GpuRenderer::vrMode = false;
    Shell().uiRotation = 90;
    viewer->UpdateOverlayText();
    EXPECT_EQ(view.x, 35);
    EXPECT_EQ(view.y, 25);
    Shell().uiRotation = 0;
    // The fixed offsets of 35 and 25 are multiplied by the view's scale, so a scale of 2 gives 70
    // and 50.
    view.scaleX = view.scaleY = 2;
    viewer->UpdateOverlayText();
    EXPECT_EQ(view.x, 70);
    EXPECT_EQ(view.y, 50);
}

}  // namespace
