/*
 * Sends touch and mouse events through the stage and checks what a TouchGestureTracker makes of
 * them. The first tests replace the tracker's calls into its owner with recorders and compare the
 * written lines, so order and coordinates both count. The later ones use the viewer's own tracker,
 * or call OnPinch directly with a prepared snapshot, and check the field of view and direction
 * that result. In both, Init has to come before the first event, because it attaches the tracker
 * to the stage.
 */
#include "app/InputFixture.h"

#include <cmath>
#include <numbers>

namespace {

using platform::PointerEvent;
using platform::PointerPhase;
using platform::Stage;

// Multiplying by it turns degrees into radians, dividing turns radians back into degrees.
constexpr double DEG = std::numbers::pi / 180;

struct Touch {
    PointerPhase phase;
    int64_t id;
    double x;
    double y;
};

// The fourth field tells touch from mouse; the tracker sends the two down different paths, so the
// same phase can have a different effect.
PointerEvent TouchEvent(const Touch& t) {
    return PointerEvent{t.phase, t.x, t.y, true, t.id};
}
PointerEvent MouseEvent(PointerPhase phase, double x = 0, double y = 0) {
    return PointerEvent{phase, x, y, false, 0};
}

constexpr auto D = PointerPhase::Down;
constexpr auto M = PointerPhase::Move;
constexpr auto U = PointerPhase::Up;

// A tracker attached to the stage whose calls into the owner are written down.
class TrackerTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The recorders replace the owner's calls, so nothing here moves the viewer or changes its
        // camera mode.
        auto& c = tracker.calls;
        c.pointerDown = [this](double x, double y) { Record("down", {x, y}); };
        c.queuePointerMove = [this](double x, double y) { Record("move", {x, y}); };
        c.pointerUp = [this](double x, double y) { Record("up", {x, y}); };
        c.pointerLeave = [this] { seen.push_back("leave"); };
        // The first four numbers are both fingers at the snapshot, the last four are where they
        // are now. The a finger is the one in the first slot, which need not be the one that came
        // down earlier.
        c.pinch = [this](double a0x, double a0y, double b0x, double b0y, double ax, double ay, double bx,
                         double by) {
            Record("pinch", {a0x, a0y, b0x, b0y, ax, ay, bx, by});
        };
        c.setCameraMode = [this](std::string_view mode) { seen.push_back("mode " + std::string(mode)); };
        ASSERT_TRUE(tracker.Init(viewer.get()));
    }
    void Record(std::string name, std::initializer_list<double> values) {
        // The shortest form writes 10 as "10", so the expected lines can be typed as plain text.
        for (const double v : values) name += " " + platform::ShortestNumber(v);
        seen.push_back(std::move(name));
    }
    Lines Run(const std::vector<Touch>& touches) {
        // Lines of an earlier run are dropped, but the tracker keeps its fingers, so a gesture can
        // be spread over several runs.
        seen.clear();
        for (const Touch& t : touches) Stage::DispatchPointer(TouchEvent(t));
        return seen;
    }

    TouchGestureTracker tracker;
    Lines seen;
};

TEST_F(TrackerTest, FingerSequencesGiveThePointerCallsAndPinches) {
    struct Case {
        const char* name;
        std::vector<Touch> touches;
        Lines calls;
    };
    // With two fingers down, a lift ends the press at the lifted finger's place, and the one that
    // stays presses again at its next move, not at once. So after "up 225 100" comes "down 110
    // 100", and the view does not jump from one finger to the other. A second finger coming down
    // makes no call by itself; the pinch starts with its first move.
    const Case cases[] = {
        {"tap", {{D, 1, 10, 20}, {U, 1, 10, 20}}, {"down 10 20", "up 10 20"}},
        {"one finger drags",
         {{D, 1, 10, 20}, {M, 1, 15, 20}, {M, 1, 20, 21}, {U, 1, 21, 21}},
         {"down 10 20", "move 15 20", "move 20 21", "up 21 21"}},
        {"second finger lifts first: the release is at its place, the first finger presses anew",
         {{D, 1, 100, 100},
          {D, 2, 200, 100},
          {M, 2, 220, 100},
          {U, 2, 225, 100},
          {M, 1, 110, 100},
          {U, 1, 110, 100}},
         {"down 100 100", "pinch 100 100 200 100 100 100 220 100", "up 225 100", "down 110 100",
          "up 110 100"}},
        {"first finger lifts, the second moves on",
         {{D, 1, 100, 100},
          {D, 2, 200, 100},
          {U, 1, 100, 100},
          {M, 2, 210, 100},
          {M, 2, 220, 100},
          {U, 2, 220, 100}},
         {"down 100 100", "up 100 100", "down 210 100", "move 220 100", "up 220 100"}},
        {"a finger down again beside one that stayed is a second finger",
         {{D, 1, 100, 100}, {D, 2, 200, 100}, {U, 1, 100, 100}, {D, 3, 50, 100}, {M, 3, 40, 100}},
         {"down 100 100", "up 100 100", "pinch 50 100 200 100 40 100 200 100"}},
        {"a third finger does nothing",
         {{D, 1, 100, 100}, {D, 2, 200, 100}, {D, 3, 300, 300}, {M, 3, 310, 300}, {U, 3, 310, 300}},
         {"down 100 100"}},
        {"touches in no slot are ignored", {{M, 9, 1, 1}, {U, 9, 1, 1}, {D, -1, 5, 5}, {M, -1, 6, 6}}, {}},
        {"a finger already down does not come down twice",
         {{D, 1, 10, 10}, {D, 1, 20, 20}, {M, 1, 30, 30}},
         {"down 10 10", "move 30 30"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.touches), c.calls) << c.name;
        // Some rows end with fingers still down. Both lines are needed so that the next row starts
        // with empty slots and no finger holding the pointer.
        tracker.Reset();
        tracker.pointerTouchId = -1;
    }
}

TEST_F(TrackerTest, CameraModeAfterAPinchByTheSlotThatLiftsLast) {
    struct Case {
        std::string_view modeAtStart;
        bool firstLiftsLast;
        // With touch control at the start, the outcome depends on the slot: nothing is called if
        // the first finger lifts last, but the starting mode is set again if the second does.
        Lines restored;
    };
    const std::string head(PanoramaViewer::CAMERA_MODE_HEAD);
    const Case cases[] = {
        {PanoramaViewer::CAMERA_MODE_HEAD, true, {"mode " + head}},
        {PanoramaViewer::CAMERA_MODE_HEAD, false, {"mode " + head}},
        // Head control came on during a gesture that began in touch control.
        {PanoramaViewer::CAMERA_MODE_NONE, true, {}},
        {PanoramaViewer::CAMERA_MODE_NONE, false, {"mode none"}},
    };
    for (const Case& c : cases) {
        Shell().cameraMode = std::string(c.modeAtStart);
        Run({{D, 1, 100, 100}, {D, 2, 200, 100}, {M, 2, 250, 100}});
        // Set by hand between pinch and lifts, as the recorder does not touch the Shell. The lifts
        // then have to choose between the mode at the start and the one in force now.
        Shell().cameraMode = head;
        const Lines lifts = c.firstLiftsLast ? Run({{U, 2, 250, 100}, {U, 1, 100, 100}})
                                             : Run({{U, 1, 100, 100}, {U, 2, 250, 100}});
        Lines modes;
        for (const auto& line : lifts)
            if (line.starts_with("mode")) modes.push_back(line);
        EXPECT_EQ(modes, c.restored) << c.modeAtStart << (c.firstLiftsLast ? " first" : " second");
        // The lift of the last finger clears this flag, so a later tap does not restore a mode
        // again.
        EXPECT_FALSE(tracker.pinchHappened);
        EXPECT_TRUE(tracker.pinching);  // until the next first finger
    }
    // Without a pinch nothing is restored.
    EXPECT_EQ(Run({{D, 1, 1, 1}, {U, 1, 1, 1}}), (Lines{"down 1 1", "up 1 1"}));
}

TEST_F(TrackerTest, ResetForgetsFingersAndTheMousePress) {
    Run({{D, 1, 100, 100}, {D, 2, 200, 100}});
    Stage::DispatchPointer(MouseEvent(D, 5, 5));
    tracker.Reset();
    // Reset made no "up" calls of its own that a test could miss here, since Run starts with an
    // empty list; what counts is that moves and lifts of the forgotten fingers stay silent.
    EXPECT_EQ(Run({{M, 1, 110, 100}, {M, 2, 210, 100}, {U, 1, 110, 100}, {U, 2, 210, 100}}), Lines{});
    Stage::DispatchPointer(MouseEvent(U, 6, 6));
    EXPECT_EQ(seen, Lines{});
    // A new finger starts a new gesture.
    EXPECT_EQ(Run({{D, 3, 7, 7}}), Lines{"down 7 7"});
}

TEST_F(TrackerTest, MouseAdapter) {
    seen.clear();
    for (const PointerEvent& e :
         {MouseEvent(M, 1, 2), MouseEvent(U, 1, 2), MouseEvent(D, 3, 4), MouseEvent(M, 5, 6),
          MouseEvent(U, 7, 8), MouseEvent(PointerPhase::Leave)}) {
        Stage::DispatchPointer(e);
    }
    // Every move is queued, with or without the button; a release without its press is dropped.
    EXPECT_EQ(seen, (Lines{"move 1 2", "down 3 4", "move 5 6", "up 7 8", "leave"}));
}

TEST_F(TrackerTest, WithoutTouchInputOnlyTheMouseCounts) {
    TouchGestureTracker noTouch;
    // The copied recorders still write to this fixture's list. They have to be copied before the
    // first tracker's calls are emptied below.
    noTouch.calls = tracker.calls;
    if (auto* stage = platform::HeadlessStage::Current()) stage->SetTouchInput(false);
    // False means no touch input, not a failed start: the mouse is attached all the same, as the
    // last line shows.
    EXPECT_FALSE(noTouch.Init(viewer.get()));
    tracker.Reset();
    tracker.calls = {};  // the first tracker's calls now go to a viewer nobody looks at
    seen.clear();
    Stage::DispatchPointer(TouchEvent({D, 1, 1, 1}));
    Stage::DispatchPointer(MouseEvent(D, 2, 2));
    EXPECT_EQ(seen, Lines{"down 2 2"});
}

// The pinch of the viewer, driven through the tracker.
TEST_F(InputTest, PinchSpreadThenCloseStartsFromTheCurrentView) {
    TouchGestureTracker& tracker = viewer->touchTracker;
    ASSERT_TRUE(tracker.Init(viewer.get()));
    const auto touch = [](PointerPhase phase, int64_t id, double x, double y) {
        Stage::DispatchPointer(PointerEvent{phase, x, y, true, id});
    };
    // The tangent of half the field of view shrinks as the finger distance grows, so the picture
    // keeps pace with the fingers. For 72 degrees and twice the distance: tan 36 = 0.727, halved
    // 0.363, which gives 39.9 degrees.
    const auto fovFor = [](double start, double ratio) {
        return 2 * std::atan(std::tan(start / 2 * DEG) / ratio) / DEG;
    };
    touch(D, 1, 300, 300);
    touch(D, 2, 400, 300);
    touch(M, 2, 500, 300);
    const double spread = fovFor(72, 2);
    EXPECT_NEAR(Shell().viewFov, spread, 1e-9);
    EXPECT_NEAR(spread, 39.9, 0.05);
    touch(M, 2, 450, 300);  // the fingers close: a new snapshot after this step
    // This step is still measured from the old snapshot, 150 / 100 = 1.5, giving about 51.7
    // degrees. Only then does that become the new starting value.
    const double turned = fovFor(72, 1.5);
    EXPECT_NEAR(Shell().viewFov, turned, 1e-9);
    EXPECT_DOUBLE_EQ(tracker.pinchStartFov, turned);
    EXPECT_EQ(tracker.pinchRatio, 0);
    touch(M, 2, 400, 300);
    // From the new snapshot the ratio is 100 / 150, which leads back to 72 degrees, the view that
    // belonged to this finger distance at the start.
    EXPECT_NEAR(Shell().viewFov, fovFor(turned, 100.0 / 150), 1e-9);
    EXPECT_TRUE(tracker.pinching);
}

TEST_F(InputTest, PinchZoomAndItsLimits) {
    struct Case {
        const char* name;
        double startFov;
        double fromDistance;
        double toDistance;
        std::optional<double> fov;  // none: the view stays
    };
    const auto fovFor = [](double start, double ratio) {
        return 2 * std::atan(std::tan(start / 2 * DEG) / ratio) / DEG;
    };
    // Ratio 4 would give 20.6 degrees and ratio 0.25 about 142, so both end at a limit. Fingers
    // that meet have ratio 0 and get the widest view; a start distance of 0 gives no ratio, and
    // the view stays.
    const Case cases[] = {
        {"spread to twice", 72, 100, 200, fovFor(72, 2)},
        {"close to half", 40, 200, 100, fovFor(40, 0.5)},
        {"spread past the closest view", 72, 100, 400, 26.99},
        {"close past the widest view", 72, 200, 50, 93.27},
        {"fingers meet", 72, 100, 0, 93.27},
        {"same distance", 72, 100, 100, std::nullopt},
        {"no snapshot field of view", 0, 100, 200, std::nullopt},
        {"both fingers at one point at the snapshot", 72, 0, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        viewer->touchTracker.pinchStartFov = c.startFov;
        // 50 is none of the expected results, so a view that was left alone can be told from one
        // that was set.
        Shell().viewFov = viewer->fovTarget = viewer->fovSmoothed = 50;
        Shell().viewYaw = Shell().viewPitch = 0;
        viewer->OnPinch(400, 300, 400 + c.fromDistance, 300, 400, 300, 400 + c.toDistance, 300);
        const double expected = c.fov.value_or(50);
        EXPECT_NEAR(Shell().viewFov, expected, 1e-9) << c.name;
        // Target and smoothed value must land on the same number as the view, or the smoothing
        // would go on zooming after the pinch.
        EXPECT_NEAR(viewer->fovTarget, expected, 1e-9) << c.name;
        EXPECT_NEAR(viewer->fovSmoothed, expected, 1e-9) << c.name;
        EXPECT_FALSE(std::isnan(Shell().viewYaw) || std::isnan(Shell().viewPitch)) << c.name;
    }
}

TEST_F(InputTest, PinchKeepsTheDirectionUnderTheMidpoint) {
    auto& tracker = viewer->touchTracker;
    struct Case {
        double yaw;
        double startMidX, startMidY, midX, midY;
        double tolerance;  // exact while the midpoint stays on the horizon of a level view
    };
    const Case cases[] = {
        {10, 300, 300, 200, 300, 1e-9}, {-170, 600, 300, 700, 300, 1e-9}, {0, 300, 200, 350, 250, 0.5}};
    for (const Case& c : cases) {
        tracker.pinchStartFov = 72;
        tracker.pinchStartYaw = c.yaw;
        tracker.pinchStartPitch = 0;
        // The direction under the first midpoint as seen from the snapshot. After zooming by 160 /
        // 100 = 1.6, the same direction should lie under the second midpoint.
        const auto before =
            PanoramaViewer::ScreenToAngles(c.yaw, 0, 72, WIDTH, HEIGHT, c.startMidX, c.startMidY);
        // Fingers 100 pixels apart around the first midpoint, 160 around the second.
        viewer->OnPinch(c.startMidX - 50, c.startMidY, c.startMidX + 50, c.startMidY, c.midX - 80, c.midY,
                        c.midX + 80, c.midY);
        const auto after = PanoramaViewer::ScreenToAngles(Shell().viewYaw, Shell().viewPitch, Shell().viewFov,
                                                          WIDTH, HEIGHT, c.midX, c.midY);
        double dyaw = after.yaw - before.yaw;
        // Yaw wraps at 180 degrees: 179 before and -179 after differ by -358, which is really a
        // turn of 2.
        if (dyaw > 180) dyaw -= 360;
        if (dyaw < -180) dyaw += 360;
        EXPECT_NEAR(dyaw, 0, c.tolerance) << c.yaw;
        EXPECT_NEAR(after.pitch, before.pitch, c.tolerance) << c.yaw;
        EXPECT_LT(Shell().viewFov, 72);
        EXPECT_EQ(viewer->yawTarget, Shell().viewYaw);
        EXPECT_EQ(viewer->pitchSmoothed, Shell().viewPitch);
    }
}

}  // namespace
