// Hotspots in process: the ring radius from the density, the ring animation's frames on the virtual clock and
// its pre-build, a frame's pixels, the reveal's fade, the hover on the flat screen and by the gaze in VR, the
// flight's start, and the map page's hover and click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

#include "SiteVisitFixture.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"

namespace {

// Checks the hotspot code through plain state: a test fills the static visit, shell, renderer and
// clock fields, calls a method of the viewer and reads the fields it wrote. Hotspots and their
// sprites sit in two lists that share an index, and the hovered hotspot is such an index, with -1
// for none. Time moves only when a test sets the clock, so fades and animation frames come out
// exact. The hover tests need a projection pass or a view angle before a hit can be judged, and
// the jump and the map click then act on the hover already stored.
class HotspotsTest : public SiteVisitTest {
protected:
    void SetUp() override {
        SiteVisitTest::SetUp();
        // Many numbers below rest on this density: a quarter of 160 gives a ring radius of 40, so
        // the frames and the ring textures are 80 pixels wide.
        GpuRenderer::screenDpi = 160;
        PanoramaViewer::shell.gpuActive = true;
        PanoramaViewer::shell.viewFov = 72;
    }

    // One hotspot at (yaw, pitch) with a view that has a ring texture.
    GpuSprite& AddHotspot(double yaw, double pitch) {
        Hotspot hotspot;
        hotspot.sourcePanoramaId = "A";
        hotspot.targetPanoramaId = "B";
        hotspot.hotspotYaw = yaw;
        hotspot.hotspotPitch = pitch;
        auto& visit = PanoramaViewer::visit;
        if (!visit.siteHotspots) visit.siteHotspots.emplace();
        // The hotspot goes in here and its sprite at the end of this method. Both lists must grow
        // together, or an index would pair a hotspot with another one's ring.
        visit.siteHotspots->push_back(hotspot);
        auto view = std::make_shared<GpuSprite>();
        const platform::Bitmap ring(80, 80);
        view->SetTexture(GpuRenderer::CreateTexture2D(&ring), true);
        view->width = view->height = 80;
        view->angularWidth = view->angularHeight = PanoramaViewer::VR_HOTSPOT_SIZE;
        visit.hotspotSprites.push_back(view);
        // The list holds shared pointers, so this reference survives the list growing; it ends
        // when the list lets go of the sprite.
        return *view;
    }

    void PointAt(double x, double y) {
        // The sample carries the clock's present time and frame number, so a test that moves the
        // clock has to do so before it points.
        viewer().currentPointer = PointerSample{x, y, FrameClock::state.now, FrameClock::state.frameCount};
    }
};

TEST_F(HotspotsTest, RingRadiusIsAQuarterOfTheDensityAndAtLeastOnePixel) {
    // The last pair is for the lower bound: 3 / 4 = 0.75, which must still give a radius of 1.
    const std::vector<std::pair<double, int>> cases = {{96, 24}, {160, 40}, {320, 80}, {480, 120}, {3, 1}};
    for (const auto& [density, radius] : cases) {
        GpuRenderer::screenDpi = density;
        EXPECT_EQ(PanoramaViewer::HotspotRingRadius(), radius) << density;
    }
}

TEST_F(HotspotsTest, AFrameHoldsRingsBrightInTheMiddleOfTheirLifeInsideItsCircle) {
    const platform::Bitmap frame = PanoramaViewer::DrawHotspotFrame(0, 40, false);
    ASSERT_EQ(frame.Width(), 80);
    ASSERT_EQ(frame.Height(), 80);
    // The top byte is the alpha. The corner lies about 56 pixels from the centre at (40, 40), well
    // beyond the radius of 40.
    EXPECT_EQ(frame.GetPixel(0, 0) >> 24, 0U);  // outside the largest ring
    EXPECT_EQ(frame.GetPixel(79, 79) >> 24, 0U);
    // Along a radius: ring 7 at 40 × (7/8)^4 ≈ 23.4 pixels is nearly opaque, ring 1 near the centre faint.
    uint32_t outer = 0;
    // Takes the strongest alpha over the pixels 21 to 26 to the right of the centre, so the test
    // does not depend on the exact pixel the ring's line falls on.
    for (int x = 40 + 21; x <= 40 + 26; ++x) outer = std::max(outer, frame.GetPixel(x, 40) >> 24);
    EXPECT_GT(outer, 150U);
    // 33 pixels out is past ring 7 and still inside the circle, where the picture must be weaker
    // than on the ring.
    EXPECT_LT(frame.GetPixel(40 + 33, 40) >> 24, outer);
}

TEST_F(HotspotsTest, FramesFollowTheClockAndThePrebuildDrawsOnePerCall) {
    PanoramaViewer& v = viewer();
    struct Case {
        bool vr;
        int now;
        int frame;
    };
    // 16 frames per 500 ms flat (31.25 ms each), per 1000 ms in VR.
    const std::vector<Case> cases = {{false, 31, 0},  {false, 32, 1},  {false, 499, 15},
                                     {false, 500, 0}, {false, 760, 8}, {true, 62, 0},
                                     {true, 63, 1},   {true, 999, 15}, {true, 1500, 8}};
    // The frame is the time within the period divided by the frame's length, rounded down. Flat,
    // 760 ms is 260 ms into the second round, and 260 / 31.25 = 8.32 gives frame 8; in VR, 1500 ms
    // is 500 ms into its round, and 500 / 62.5 = 8.
    for (const Case& c : cases) {
        GpuRenderer::vrMode = c.vr;
        // Emptying the list and setting the index to -1 keeps a picture or an index from the case
        // before from passing for this one's result.
        v.hotspotFrames.clear();
        v.hotspotFrame = -1;
        FrameClock::state.now = c.now;
        v.AnimateHotspots();
        EXPECT_EQ(v.hotspotFrame, c.frame) << c.vr << " " << c.now;
        // The list has all its 16 slots after one call, although a single call need not fill more
        // than the slot of the current frame.
        ASSERT_EQ(v.hotspotFrames.size(), 16U);
        ASSERT_TRUE(v.hotspotFrames[static_cast<size_t>(c.frame)]);
        EXPECT_EQ(v.hotspotFrames[static_cast<size_t>(c.frame)]->debugName,
                  "hotspotsTexture[" + std::to_string(c.frame) + "]");
        EXPECT_EQ(v.hotspotFrames[static_cast<size_t>(c.frame)]->sourceWidth, 80);
    }
    // The last cases left VR on; the pre-build below runs in the flat mode.
    GpuRenderer::vrMode = false;

    v.hotspotFrames.clear();
    // Starting at 14 makes the index wrap early: the first call goes to 15, the second to 0.
    v.hotspotFrame = 14;
    const auto built = [&] {
        return std::count_if(v.hotspotFrames.begin(), v.hotspotFrames.end(), [](const auto& t) { return t; });
    };
    // The clock stands still here, so the index advances by the calls themselves. The 17th call
    // comes back to a frame that exists: the count stays at 16 while the index still moves, to 31
    // % 16 = 15.
    for (int call = 1; call <= 17; ++call) {
        v.AnimateHotspots(true);
        EXPECT_EQ(built(), std::min(call, 16)) << call;
    }
    EXPECT_EQ(v.hotspotFrame, (14 + 17) % 16);

    // Another density drops the frames of the old one.
    GpuRenderer::screenDpi = 96;
    v.AnimateHotspots(true);
    EXPECT_EQ(built(), 1);
    // 96 dpi gives a radius of 24 and so a frame 48 pixels wide. The count of 1 above shows that
    // none of the 80-pixel frames stayed in the list.
    EXPECT_EQ(v.hotspotFrames[static_cast<size_t>(v.hotspotFrame)]->sourceWidth, 48);
}

TEST_F(HotspotsTest, RevealFadesOutOverThreeSeconds) {
    AddHotspot(0, 0);
    PanoramaViewer::visit.hotspotRevealTime = 10000;
    // The alpha starts at 0.99 and loses 0.33 per second: after 1000 ms it is 0.66, after 2000 ms
    // 0.33.
    const std::vector<std::pair<int, double>> cases = {{10000, 0.99}, {11000, 0.66}, {12000, 0.33}};
    for (const auto& [now, alpha] : cases) {
        FrameClock::state.now = now;
        viewer().UpdateHotspots(-1, false, false);
        EXPECT_NEAR(PanoramaViewer::visit.hotspotAlpha, alpha, 1e-9) << now;
        EXPECT_NEAR(PanoramaViewer::visit.hotspotSprites[0]->alpha, alpha, 1e-9) << now;
    }
    FrameClock::state.now = 13000;
    viewer().UpdateHotspots(-1, false, false);
    // At exactly 3000 ms the reveal is over: the alpha is a true 0, the sprite is hidden and the
    // start time goes back to 0, which means that no reveal is running.
    EXPECT_EQ(PanoramaViewer::visit.hotspotAlpha, 0);
    EXPECT_EQ(PanoramaViewer::visit.hotspotRevealTime, 0);
    EXPECT_FALSE(PanoramaViewer::visit.hotspotSprites[0]->visible);
}

TEST_F(HotspotsTest, FlatHoverWithinTheRingRadiusOfTheProjectedCentre) {
    GpuSprite& view = AddHotspot(0, 0);
    FrameClock::state.now = 1000;
    // The reveal began 100 ms ago, so the rings are still showing when the pointer is tested.
    PanoramaViewer::visit.hotspotRevealTime = 900;
    PanoramaViewer::shell.pointerDown = true;
    viewer().tapMaySelectHotspot = true;
    // This first pass is for the projection: it stores the hotspot's place on the screen, from
    // which the pointer positions below are measured.
    PointAt(0, 0);
    viewer().UpdateHotspots(-1, true, false);
    // A reference into the stored hotspot, so it follows what later passes write there. The view
    // does not turn in this test, so the centre stays put.
    const auto& point = (*PanoramaViewer::visit.siteHotspots)[0].lastScreenPoint;
    ASSERT_TRUE(point);
    EXPECT_NEAR(point->pointX, STAGE_WIDTH / 2.0, 0.5);
    EXPECT_NEAR(point->pointY, STAGE_HEIGHT / 2.0, 0.5);
    // Half a pixel on either side of the ring radius of 40.
    for (const auto& [dx, hovered] : std::vector<std::pair<double, bool>>{{39.5, true}, {40.5, false}}) {
        PointAt(point->pointX + dx, point->pointY);
        viewer().UpdateHotspots(-1, true, false);
        EXPECT_EQ(PanoramaViewer::visit.hoveredHotspot, hovered ? 0 : -1) << dx;
        EXPECT_EQ(view.scaleX, hovered ? 1 : 0.5) << dx;  // a pressed tap that may select: hovered grows
    }
    // A release hides the rings at once.
    viewer().UpdateHotspots(-1, true, true);
    EXPECT_EQ(view.alpha, 0);
    // Below 144 dpi the rings shrink with the density.
    GpuRenderer::screenDpi = 72;
    viewer().UpdateHotspots(-1, false, false);
    // The resting scale of 0.5 times 72 / 144 gives 0.25.
    EXPECT_DOUBLE_EQ(view.scaleX, 0.25);

    // Without the GPU renderer nothing is hovered.
    PanoramaViewer::shell.gpuActive = false;
    // The pointer is on the centre itself, which would be a hit at any radius, so the missing
    // hover comes from the renderer being off.
    PointAt(point->pointX, point->pointY);
    viewer().UpdateHotspots(-1, true, false);
    EXPECT_EQ(PanoramaViewer::visit.hoveredHotspot, -1);
}

TEST_F(HotspotsTest, GazeHoversWithinAnEighthOfTheViewAndFadesTheRingsIn) {
    AddHotspot(0, 0);
    GpuRenderer::vrMode = true;
    PanoramaViewer::visit.ownerCalls.vrSceneReady = [] { return true; };
    FrameClock::state.now = 100000;  // long after the last touch
    struct Case {
        double gazeYaw;
        int hovered;
        double alpha;
    };
    // A 20-degree view: d = 1 at 2.5 degrees, the floor at 5.
    const std::vector<Case> cases = {{0, 0, 1}, {2.5, 0, 1}, {3.75, -1, 0.6}, {5, -1, 0.2}, {40, -1, 0.2}};
    for (const Case& c : cases) {
        // The hotspot is at yaw 0, so the view's yaw is also its distance from the gaze.
        PanoramaViewer::shell.viewYaw = c.gazeYaw;
        viewer().UpdateHotspots(-1, false, false);
        EXPECT_EQ(PanoramaViewer::visit.hoveredHotspot, c.hovered) << c.gazeYaw;
        EXPECT_NEAR(PanoramaViewer::visit.hotspotAlpha, c.alpha, 1e-9) << c.gazeYaw;
    }
    // A recent touch lifts the rings to full for 1.5 s, then fades them over the next 1.5 s.
    viewer().lastTouchTime = 100000 - 2250;
    viewer().UpdateHotspots(-1, false, false);
    EXPECT_NEAR(PanoramaViewer::visit.hotspotAlpha, 0.5, 1e-9);
    // Before the scene is ready nothing shows.
    PanoramaViewer::visit.ownerCalls.vrSceneReady = [] { return false; };
    viewer().UpdateHotspots(-1, false, false);
    EXPECT_EQ(PanoramaViewer::visit.hotspotAlpha, 0);
    GpuRenderer::vrMode = false;
}

TEST_F(HotspotsTest, JumpStartsTheFlightTowardsTheHoveredHotspot) {
    PanoramaViewer& v = viewer();
    v.StartHotspotJump();  // no hotspots: nothing
    EXPECT_EQ(PanoramaViewer::shell.transitionState, TransitionState::IDLE);

    AddHotspot(170, 10);
    Hotspot& h = (*PanoramaViewer::visit.siteHotspots)[0];
    h.approachZoom = 30;
    h.arrivalYaw = -20;
    h.arrivalPitch = 5;
    h.keepZoom = 1;
    struct Case {
        double arrivalZoom;
        double jumpToFov;
    };
    // 2·atan(tan 36° · tan(approach/2) / tan(arrival/2)); an arrival zoom of 0 or out of range counts as 72.
    constexpr double pi = std::numbers::pi;
    // The half angles in radians: pi/5 is 36 degrees, pi/12 is half the approach zoom of 30, pi/10
    // half the arrival zoom of 36. The result is about 61.9 degrees. With an arrival zoom of 72
    // the first and last tangents cancel and the approach zoom of 30 is left.
    const double throughThirtySix =
        2 * std::atan(std::tan(pi / 5) * std::tan(pi / 12) / std::tan(pi / 10)) * 180 / pi;
    const std::vector<Case> cases = {{72, 30}, {0, 30}, {180, 30}, {36, throughThirtySix}};
    for (const Case& c : cases) {
        h.arrivalZoom = c.arrivalZoom;
        // A jump leaves the state at FADE_IN and clears the drag and the reveal time, so these are
        // set again for the next case.
        PanoramaViewer::shell.transitionState = std::string(TransitionState::IDLE);
        PanoramaViewer::shell.viewYaw = 170;  // drawn yaw: jumpFromYaw = -170
        PanoramaViewer::shell.viewPitch = -3;
        PanoramaViewer::shell.viewFov = 60;
        PanoramaViewer::visit.hoveredHotspot = 0;
        PanoramaViewer::visit.hotspotRevealTime = 500;
        v.viewDragging = true;
        FrameClock::state.now = 4321;
        v.StartHotspotJump();
        EXPECT_EQ(PanoramaViewer::shell.transitionState, TransitionState::FADE_IN);
        EXPECT_NEAR(v.jumpToFov, c.jumpToFov, 1e-9) << c.arrivalZoom;
        // The stored arrival zoom is the hotspot's raw value, also for 0 and 180, where the
        // formula counts it as 72.
        EXPECT_EQ(PanoramaViewer::visit.pendingArrivalFov, c.arrivalZoom);
        EXPECT_EQ(v.jumpFromYaw, -170);
        EXPECT_EQ(v.jumpToYaw, -190);  // 20 degrees of flight, not 340
        EXPECT_EQ(v.jumpFromPitch, -3);
        EXPECT_EQ(v.jumpToPitch, 10);
        EXPECT_EQ(v.jumpFromFov, 60);
        EXPECT_EQ(v.jumpTargetPanoId, "B");
        EXPECT_EQ(v.jumpStartTime, 4321);
        // The flight covers 20 degrees of yaw and 13 of pitch, from -3 to 10. The fourth root of
        // 569 is the square root of that distance, about 4.88, so some 688 ms come on top of the
        // base.
        EXPECT_DOUBLE_EQ(v.jumpDuration, v.jumpBaseDuration + 200 + 100 * std::pow(20 * 20 + 13 * 13, 0.25));
        EXPECT_EQ(PanoramaViewer::visit.pendingArrivalYaw, -20);
        EXPECT_EQ(PanoramaViewer::visit.pendingArrivalPitch, 5);
        EXPECT_TRUE(v.keepFovOnArrival);
        EXPECT_FALSE(v.viewDragging);
        EXPECT_EQ(PanoramaViewer::visit.hotspotRevealTime, 0);
    }

    // In VR the gaze dwell opens the target: no flight.
    GpuRenderer::vrMode = true;
    PanoramaViewer::shell.transitionState = std::string(TransitionState::IDLE);
    v.StartHotspotJump();
    EXPECT_EQ(PanoramaViewer::shell.transitionState, TransitionState::IDLE);
    EXPECT_EQ(PanoramaViewer::visit.hotspotRevealTime, 0);
    GpuRenderer::vrMode = false;
}

TEST_F(HotspotsTest, MapPageHoverShowsTheTourButtonAndAClickOpensItsFolder) {
    PanoramaViewer& v = viewer();
    auto page = std::make_shared<platform::DisplayObject>();
    page->x = 100;
    page->y = 50;
    // The page hangs on the root, so its own offset of (100, 50) counts in the stage position of
    // its buttons.
    platform::DisplayList::Root()->AddChild(page);
    v.mapPage = page;
    v.showMapPage = true;
    for (int k = 0; k < 2; ++k) {
        PanoramaEntry entry;
        entry.panoramaFolder = "file:///content/plume-mobile/360_M" + std::to_string(k) + "/";
        entry.thumbnailBitmap = std::make_shared<platform::DisplayObject>();
        entry.tourButton = std::make_shared<platform::DisplayObject>();
        entry.tourButton->bitmap = std::make_shared<const platform::Bitmap>(40, 40);
        entry.tourButton->x = 200.0 * k;
        entry.tourButton->visible = false;
        page->AddChild(entry.tourButton);
        // The copy in the list shares its button with the page, so a change of visibility made
        // through the entry is the one seen on the page.
        PanoramaViewer::visit.mapSites.push_back(entry);
    }
    // Button 1's centre on the stage: page (100, 50) + (200, 0) + r 20.
    const std::vector<std::pair<double, bool>> cases = {{320, true}, {339.9, true}, {340.5, false}};
    // The hit area is a circle of radius 20: 339.9 is 19.9 pixels from the centre, 340.5 is 20.5.
    // Button 0 has its centre at (120, 70), too far away to be hovered in any case.
    for (const auto& [x, hovered] : cases) {
        PointAt(x, 70);
        v.UpdateMapPageHover();
        EXPECT_EQ(PanoramaViewer::visit.mapSites[1].hovered, hovered) << x;
        EXPECT_EQ(PanoramaViewer::visit.mapSites[1].tourButton->visible, hovered) << x;
        EXPECT_FALSE(PanoramaViewer::visit.mapSites[0].hovered);
    }

    // Not in full screen: the folder waits for full screen, which opens it.
    PointAt(320, 70);
    // The last case left nothing hovered. The click goes by the stored flag and not by the
    // pointer, so the hover must be worked out again first.
    v.UpdateMapPageHover();
    v.OnMapEntryClick();
    EXPECT_FALSE(v.showMapPage);
    EXPECT_FALSE(v.mapPage);
    // The test's own pointer keeps the page alive, so its removal from the display list can still
    // be checked after the viewer has dropped it.
    EXPECT_EQ(page->Parent(), nullptr);
    EXPECT_FALSE(PanoramaViewer::shell.pendingSiteUrl);
    EXPECT_EQ(v.siteUrl, "file:///content/plume-mobile/360_M1/");

    // Nothing hovered: nothing happens.
    v.showMapPage = true;
    // Clearing the flag is enough to make the click do nothing, although the pointer still lies on
    // the button.
    PanoramaViewer::visit.mapSites[1].hovered = false;
    PanoramaViewer::shell.pendingSiteUrl.reset();
    v.OnMapEntryClick();
    EXPECT_TRUE(v.showMapPage);
    EXPECT_FALSE(PanoramaViewer::shell.pendingSiteUrl);
}

}  // namespace
