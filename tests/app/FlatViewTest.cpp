// The flat view step on the virtual clock: the view chain's easing, free motion with its automatic pans,
// breathing, limits and view mask, the hotspot flight, and the order of the overlays' calls.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/AppTestFixture.h"
#include "platform/gpu_recording.h"
#include "render/GpuSprite.h"
#include "render/LensFlare.h"

namespace {

using std::numbers::pi;

// Steps at 60 frames per second.
constexpr double DT = 1.0 / 60;

// Runs FlatViewStep at clock times chosen by the test and keeps the calls which the step reports
// in a list of strings, so that both the view's numbers and the order of the overlay calls can be
// compared.
class FlatViewTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        StartPanorama();
        // The site's load banner holds the idle motions; these tests watch the view step alone.
        Viewer().RemoveLoadIndicator();
        // The frame step stays at 1/60 s whatever time StepAt sets. A test can therefore jump the
        // clock by seconds while easing, coasting and breathing still advance by a single frame.
        FrameClock::state.frameStep = FrameClock::state.framePeriod = DT;
        // Twice the frame step, so a motion that is paced by this period can be told from one
        // paced by the frame step: the idle pan's expected steps are multiples of 1/30 s.
        FrameClock::state.minFramePeriod = 1.0 / 30;
        Viewer().viewStepCalls.record = [this](std::string_view operation, double argument) {
            calls.push_back(std::string(operation) + " " + Number(argument));
        };
        SetView(0, 0, 72);
    }

    // std::to_string writes six decimals, and the trailing zeros go: 0.500000 becomes "0.5", and
    // 1.000000 becomes "1." and then "1". The decimal point stops the search, so a zero keeps its
    // first digit.
    static std::string Number(double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    }

    // The whole chain at once: wanted, smoothed and drawn.
    void SetView(double yaw, double pitch, double fov) {
        auto& v = Viewer();
        // With the three stages equal the easing has nothing to do, and a later change of a target
        // is the sole cause of motion. The drag speeds are not touched here; a test that leaves
        // them above 1 would see the view coast on.
        v.yawTarget = v.yawSmoothed = Shell().viewYaw = yaw;
        v.pitchTarget = v.pitchSmoothed = Shell().viewPitch = pitch;
        v.fovTarget = v.fovSmoothed = Shell().viewFov = fov;
    }

    // One flat view step at clock time now.
    void StepAt(int now, bool resized = false) {
        FrameClock::state.now = now;
        Viewer().FlatViewStep(resized);
    }

    // The share of a gap that is left after one frame: 0.001 to the power 1/60 is 0.8913. Sixty
    // frames multiply up to 0.001, so a thousandth of the gap remains after a second.
    static double K() { return std::pow(0.001, DT); }

    // One whole frame of the loop, the flat view step in it.
    void OneFrame() { Viewer().OnEnterFrame(); }

    // A mask of w x h, white but where black(x, y) holds.
    template <class BLACK>
    static platform::Bitmap Mask(int w, int h, BLACK black) {
        platform::Bitmap mask(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) mask.SetPixel(x, y, black(x, y) ? 0xFF000000 : 0xFFFFFFFF);
        }
        return mask;
    }

    // Grows with each reported call, over several steps too; tests clear it before the step whose
    // calls they compare.
    std::vector<std::string> calls;
};

TEST_F(FlatViewTest, SmoothFovClosesItsShareAndAStepWithoutPassingTheTarget) {
    auto& v = Viewer();
    const double k = K();
    EXPECT_NEAR(k, 0.8913, 1e-4);
    v.fovTarget = 60;
    v.SmoothFov(k);
    // The share alone would only creep towards 60, so a further k degrees are taken off. From 72
    // the smoothed stage goes to 64.17 + 6.52 - 0.89 = 69.80, and the drawn one, which follows the
    // stage just computed, to 70.87.
    const double smoothed = k * 72 + (1 - k) * 60 - k;
    EXPECT_NEAR(v.fovSmoothed, smoothed, 1e-12);
    EXPECT_NEAR(Shell().viewFov, k * 72 + (1 - k) * smoothed - k, 1e-12);
    // The fixed part of the step makes both stages arrive exactly, and it has to stop at the
    // target: neither the smoothed value may fall below 60 nor the drawn one below the smoothed.
    for (int i = 0; i < 200; ++i) {
        v.SmoothFov(k);
        ASSERT_GE(v.fovSmoothed, 60);
        ASSERT_GE(Shell().viewFov, v.fovSmoothed);
    }
    EXPECT_EQ(v.fovSmoothed, 60);
    EXPECT_EQ(Shell().viewFov, 60);
    // Without both, the drawn field of view is the smoothed one.
    v.fovTarget = 50;
    v.SmoothFov(k, false);
    EXPECT_EQ(Shell().viewFov, v.fovSmoothed);
    // Nothing once the drawn field of view is the wanted one, whatever the smoothed stage holds.
    v.fovSmoothed = 40;
    Shell().viewFov = v.fovTarget;
    v.SmoothFov(k);
    EXPECT_EQ(v.fovSmoothed, 40);
}

TEST_F(FlatViewTest, ChainEasesTheDrawnViewAfterTheWantedOne) {
    auto& v = Viewer();
    v.yawTarget = 10;
    v.pitchTarget = -20;
    StepAt(16);
    const double k = K();
    EXPECT_NEAR(v.yawSmoothed, (1 - k) * 10, 1e-12);
    // Two easings in a row within one step: the smoothed yaw covers 0.1087 of the 10 degrees,
    // which is 1.087, and the drawn yaw 0.1087 of that, which is 0.118. Had the drawn stage been
    // eased before the smoothed one, it would still be at 0.
    EXPECT_NEAR(Shell().viewYaw, (1 - k) * (1 - k) * 10, 1e-12);
    EXPECT_NEAR(v.pitchSmoothed, (1 - k) * -20, 1e-12);
    EXPECT_NEAR(Shell().viewPitch, (1 - k) * (1 - k) * -20, 1e-12);
    // The wanted view itself stays.
    EXPECT_EQ(v.yawTarget, 10);
    EXPECT_EQ(v.pitchTarget, -20);
}

TEST_F(FlatViewTest, YawWrapsAllThreeStagesAtOnce) {
    auto& v = Viewer();
    for (const double start : {179.5, -179.5}) {
        SetView(start, 0, 72);
        v.yawTarget = start > 0 ? 180.5 : -180.5;
        // Taken before the step, because the wrap shifts the drawn yaw by a whole turn along with
        // the other two stages. If the target alone went from 180.5 to -179.5, the easing would
        // chase it almost a full turn the other way.
        const double drawn = Shell().viewYaw;
        StepAt(16);
        EXPECT_NEAR(v.yawTarget, start > 0 ? -179.5 : 179.5, 1e-12) << start;
        // No visible jump: the drawn view moved by a fraction of a degree, modulo the turn.
        const double moved = std::remainder(Shell().viewYaw - drawn, 360);
        // The drawn yaw covers 0.0118 of the one degree between start and target. The remainder
        // maps a difference near 360 to that small angle, so the wrap itself does not count as
        // motion.
        EXPECT_LT(std::fabs(moved), 0.1) << start;
        EXPECT_LT(std::fabs(v.yawSmoothed - v.yawTarget), 1) << start;
        EXPECT_LT(std::fabs(Shell().viewYaw - v.yawTarget), 1) << start;
    }
}

TEST_F(FlatViewTest, DragLeavesTheViewCoastingUntilBothSpeedsAreDownToOneDegree) {
    auto& v = Viewer();
    v.yawVelocity = 120;
    v.pitchVelocity = -30;
    StepAt(16);
    // The speed keeps 0.7 + 0.3 * 0.8913 = 0.9674 of itself per frame. The view is moved by the
    // speed before this decay, so the first frame covers 120 / 60 = 2 degrees.
    const double keep = 0.7 + 0.3 * K();
    EXPECT_NEAR(Shell().viewYaw, DT * 120, 1e-12);
    // Coasting writes the wanted yaw and the drawn yaw alike. If just the drawn one moved, the
    // easing would pull the view back to the old target.
    EXPECT_NEAR(v.yawTarget, DT * 120, 1e-12);
    EXPECT_NEAR(Shell().viewPitch, DT * -30, 1e-12);
    EXPECT_NEAR(v.yawVelocity, 120 * keep, 1e-12);
    EXPECT_NEAR(v.pitchVelocity, -30 * keep, 1e-12);
    int steps = 1;
    // From 120 down to 1 takes about 145 frames at 0.9674 each; the bound of 300 merely ends the
    // loop should the speed stop falling.
    while (std::fabs(v.yawVelocity) > 1 || std::fabs(v.pitchVelocity) > 1) {
        StepAt(16 * ++steps);
        ASSERT_LT(steps, 300);
    }
    // Coasted about v / (1 - keep) * dt in all, then still.
    EXPECT_NEAR(Shell().viewYaw, 120 * DT / (1 - keep), 1);
    // The sum of the steps is 2 / 0.0326 = 61.3 degrees. The speed of up to 1 that is left over
    // would have added at most 0.51 degrees, which the tolerance of 1 above covers.
    const double yaw = Shell().viewYaw;
    StepAt(16 * ++steps);
    EXPECT_EQ(Shell().viewYaw, yaw);
    // Speeds at 1 degree per second move nothing.
    SetView(0, 0, 72);
    v.yawVelocity = 1;
    v.pitchVelocity = -1;
    StepAt(16 * ++steps);
    EXPECT_EQ(Shell().viewYaw, 0);
    // A speed at the threshold is not decayed either: it stays stored until something else clears
    // it.
    EXPECT_EQ(v.yawVelocity, 1);
}

TEST_F(FlatViewTest, PitchHeldWithinThePolesOnlyWhileNoPointerIsDown) {
    auto& v = Viewer();
    for (const bool down : {false, true}) {
        SetView(0, 0, 72);
        Shell().pointerDown = down;
        v.pitchTarget = 120;
        StepAt(16);
        // The limit acts on the wanted pitch within the same step: 120 becomes 90 and -95 becomes
        // -90. While a pointer is down the value passes through, so code that runs during a drag
        // must cope with pitches beyond the poles.
        EXPECT_EQ(v.pitchTarget, down ? 120 : 90) << down;
        v.pitchTarget = -95;
        StepAt(32);
        EXPECT_EQ(v.pitchTarget, down ? -95 : -90) << down;
    }
}

TEST_F(FlatViewTest, BreathingFollowsItsPhaseAndStopsInHeadControlOrWhenOff) {
    auto& v = Viewer();
    struct Case {
        const char* what;
        bool head;
        bool on;
        double breath;  // after one step from phase 10 - DT: the deepest point, 5 % of 72 narrower
    };
    const Case cases[] = {
        {"touch control", false, true, -0.05 * 72},
        {"head control", true, true, 0},
        {"switched off", false, false, -1},
    };
    for (const Case& c : cases) {
        SetView(0, 0, 72);
        Shell().cameraMode =
            std::string(c.head ? PanoramaViewer::CAMERA_MODE_HEAD : PanoramaViewer::CAMERA_MODE_NONE);
        v.fovBreathingOn = c.on;
        // A marker that tells two ways of not breathing apart: head control resets the offset to
        // 0, while switching breathing off leaves the last offset, here -1, where it was.
        v.fovBreath = -1;
        v.breathBaseFov = 72;
        // One frame before phase 10, so the step lands on it. There the offset is 0.05 * 72 = 3.6
        // degrees, taken off the field of view. The phase runs on in all three cases, even where
        // no offset results.
        v.breathPhase = 10 - DT;
        StepAt(16);
        EXPECT_NEAR(v.fovBreath, c.breath, 1e-9) << c.what;
        EXPECT_NEAR(v.breathPhase, 10, 1e-12) << c.what;
    }
}

TEST_F(FlatViewTest, IdleAutoPanWaitsForItsDelayAndItsConditions) {
    auto& v = Viewer();
    auto& visit = PanoramaViewer::visit;
    struct Case {
        const char* what;
        int activity;  // lastActivityTime
        int idleDelay;
        int now;
        bool indicator, lock, head;
        int missing;
        bool pans;
    };
    // The site opened at 0: the first wait is 3000 ms; after input 10000 ms.
    const Case cases[] = {
        {"3000 ms after the site opened", 0, 3000, 3000, false, false, false, 0, false},
        {"just after", 0, 3000, 3016, false, false, false, 0, true},
        {"10 s after a touch at 5 s", 5000, 10000, 14000, false, false, false, 0, false},
        {"after those 10 s", 5000, 10000, 15100, false, false, false, 0, true},
        {"a load indicator shows", 0, 3000, 9000, true, false, false, 0, false},
        {"the motion is locked", 0, 3000, 9000, false, true, false, 0, false},
        {"the renderer misses tiles", 0, 3000, 9000, false, false, false, 3, false},
        {"head control", 0, 3000, 9000, false, false, true, 0, false},
    };
    // The wait has to be exceeded, not just reached: with a delay of 3000 the step at 3000 stays
    // still and the one at 3016 pans. Each of the later cases is far past the delay and has one
    // condition that holds the pan.
    for (const Case& c : cases) {
        SetView(0, 0, 60);
        calls.clear();
        v.lastActivityTime = c.activity;
        v.idleDelay = c.idleDelay;
        visit.loadIndicator = c.indicator ? std::make_shared<GpuSprite>() : nullptr;
        v.motionLock = c.lock;
        GpuRenderer::missingTiles = c.missing;
        Shell().cameraMode =
            std::string(c.head ? PanoramaViewer::CAMERA_MODE_HEAD : PanoramaViewer::CAMERA_MODE_NONE);
        v.autoPanForward = false;
        // A zero shows whether the step wrote the base: it becomes the wanted 60 while the view
        // rests, and stays 0 when the idle pan or head control steers.
        v.breathBaseFov = 0;
        StepAt(c.now);
        EXPECT_EQ(v.yawTarget != 0, c.pans) << c.what;
        // The idle pan changes the field of view together with the yaw. Head control changes it
        // without a pan, unless a load indicator or the motion lock holds it.
        EXPECT_EQ(v.fovTarget != 60, c.pans || (c.head && !c.indicator && !c.lock)) << c.what;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "HidePanCursor 0"), c.pans ? 1 : 0) << c.what;
        // While the view is steered the breathing scales with the wanted field of view.
        EXPECT_EQ(v.breathBaseFov, c.pans || c.head ? 0 : 60) << c.what;
    }
    visit.loadIndicator = nullptr;
    GpuRenderer::missingTiles = 0;
    // Head control eases the field of view back to the default.
    EXPECT_NEAR(v.fovTarget, 60 + DT * 12, 1e-12);
}

TEST_F(FlatViewTest, IdleAutoPanSpeedsUpOverASecondAndItsPitchWaveWaitsAHundredSeconds) {
    auto& v = Viewer();
    v.lastActivityTime = 0;
    v.idleDelay = 3000;
    // The pan is paced by this period and not by the frame step: at full speed one step is 3.5 /
    // 30 = 0.117 degrees, and 500 ms into the pan half of that.
    const double minPeriod = FrameClock::state.minFramePeriod;
    struct Case {
        int idle;  // ms
        double yawStep;
        bool pitchMoves;
    };
    const Case cases[] = {
        {500, -3.5 * minPeriod * 0.5, false},
        {2000, -3.5 * minPeriod, false},
        {99000, -3.5 * minPeriod, false},
        {150000, -3.5 * minPeriod, true},
    };
    for (const Case& c : cases) {
        SetView(30, 0, 72);
        // The last activity is at 0 and the delay is 3000, so c.idle is the time since the pan
        // began. The speed-up is complete after 1000 ms, and the pitch is still untouched at 99 s.
        StepAt(3000 + c.idle);
        EXPECT_NEAR(v.yawTarget - 30, c.yawStep, 1e-12) << c.idle;
        EXPECT_EQ(v.pitchTarget != 0, c.pitchMoves) << c.idle;
    }
    // At 150 s: u = 1.5, the wave's sign from u modulo 2 above 1.
    const double u = 1.5;
    // At u = 1.5 the cosine is 0.894 and the amplitude 82.9 degrees; one step moves the wanted
    // pitch from 0 by 1.5 * 82.9 / 100, about 1.24 degrees.
    const double amplitude = 90 * std::pow(0.5 + 0.5 * std::cos(1.23456789 * u * pi), 1.5);
    EXPECT_NEAR(v.pitchTarget, u * amplitude / 100, 1e-9);
}

TEST_F(FlatViewTest, MapPagePansOrSwingsOverAMask) {
    auto& v = Viewer();
    v.showMapPage = true;
    v.firstStartTime = 0;
    v.autoPanForward = true;
    SetView(10, 0, 72);
    StepAt(5000);
    // Without a mask the map page pans by one degree per second in the direction of
    // autoPanForward. The wanted field of view follows the time since the first start: 72 - 12 *
    // 0.354 = 67.76 at 5 s.
    EXPECT_NEAR(v.yawTarget, 10 + DT, 1e-12);
    EXPECT_NEAR(v.fovTarget, 72 - 12 * std::pow(0.5, 1.5), 1e-9);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrawMapPage 0"), 1);
    // An all-white mask refuses no view, yet its presence turns the steady pan into a swing. At 16
    // s the swing's cosine is -1 and the yaw 40, whatever the pan had reached before.
    v.viewMask = Mask(36, 18, [](int, int) { return false; });
    StepAt(16000);
    EXPECT_NEAR(v.yawTarget, -40 * std::cos(30000 * pi / 30000), 1e-9);
}

TEST_F(FlatViewTest, ViewMaskSendsTheWantedViewBackFromBlack) {
    auto& v = Viewer();
    struct Case {
        const char* what;
        platform::Bitmap mask;
        bool pointerDown;
        double yaw, pitch;  // wanted, from a smoothed view at (10, 0)
        bool refused;
    };
    // One pixel covers 10 degrees, with yaw -180 at the left edge: yaw 5 falls into column 18, -5
    // into column 17, -179.9 into column 0 and 179.9 into column 35. Pitches at or beyond the
    // poles read the outermost row.
    const auto leftHalf = Mask(36, 18, [](int x, int) { return x < 18; });
    const auto edges = Mask(36, 18, [](int x, int) { return x == 0 || x == 35; });
    const auto poles = Mask(36, 18, [](int, int y) { return y == 0 || y == 17; });
    const Case cases[] = {
        {"right half", leftHalf, false, 5, 0, false},
        {"left half", leftHalf, false, -5, 0, true},
        {"left edge", edges, false, -179.9, 0, true},
        {"right edge", edges, false, 179.9, 0, true},
        {"beside the edges", edges, false, 160, 0, false},
        {"top pole", poles, false, 10, 90, true},
        {"bottom pole, one row past the end", poles, false, 10, -90, true},
        {"above the pole with a pointer down", poles, true, 10, 120, true},
        {"below it", poles, true, 10, -120, true},
        {"the middle", poles, true, 10, 30, false},
        {"a wanted view that is not a number", poles, false, std::nan(""), 0, false},
        {"a mask without pixels", platform::Bitmap(), false, -5, 90, false},
    };
    for (const Case& c : cases) {
        SetView(10, 0, 72);
        v.viewMask = c.mask;
        Shell().pointerDown = c.pointerDown;
        v.yawTarget = c.yaw;
        v.pitchTarget = c.pitch;
        // A refusal turns the idle pan round, so a pan that begins as false and ends as true
        // reports it.
        v.autoPanForward = false;
        StepAt(16);
        EXPECT_EQ(v.autoPanForward, c.refused) << c.what;
        if (c.refused) {
            // The way back leads to the smoothed view of (10, 0), which the chain had reached
            // before the wanted view ran into the black. A wanted pitch is given up together with
            // the yaw, even if one of them alone would have been allowed.
            EXPECT_EQ(v.yawTarget, 10) << c.what;
            EXPECT_EQ(v.pitchTarget, 0) << c.what;
        }
    }
}

TEST_F(FlatViewTest, IdlePanBouncesAtTheBorderOfABlackHalf) {
    auto& v = Viewer();
    v.viewMask = Mask(360, 180, [](int x, int) { return x < 180; });
    SetView(20, 0, 72);
    v.autoPanForward = false;
    int flips = 0;
    bool forward = v.autoPanForward;
    // At 0.117 degrees per frame the pan needs about 170 frames from 20 down to 0 and about 1540
    // more across the white half to 180, so 3600 frames hold at least two turns.
    for (int frame = 0; frame < 60 * 60; ++frame) {
        // Starts 2000 ms after the first wait, when the pan is at full speed, and ends at 62.6 s,
        // before the pitch wave sets in. The yaw is thus the only angle that moves.
        StepAt(3000 + 2000 + 16 * frame);
        // The black half is yaw -180 to 0; past 180 the wrap brings the view round.
        ASSERT_GE(std::remainder(v.yawTarget, 360), -0.1) << frame;
        if (v.autoPanForward != forward) ++flips;
        forward = v.autoPanForward;
    }
    EXPECT_GE(flips, 2);
}

TEST_F(FlatViewTest, EdgePanFollowsThePointerNearTheEdges) {
    auto& v = Viewer();
    // Answers in place of the real cursor, so that the step takes the pointer's position for an
    // edge pan.
    v.viewStepCalls.isPanCursorShown = [] { return true; };
    const int w = platform::Stage::Width();
    const int h = platform::Stage::Height();
    // The speed grows with the root of the field of view. At 72 degrees and half of the way to the
    // edge it is 1.014 * 17.5 = 17.7 degrees per second, or 0.296 degrees per frame.
    const double speed = std::sqrt(72.0 / 70) * 35 * 0.5;  // a quarter of the way from the centre
    struct Case {
        const char* what;
        double x, y;
        bool rotated;
        int activity;
        double yaw, pitch;  // the wanted view's change
        bool forward;
    };
    const Case cases[] = {
        {"right", 0.75 * w, 0.5 * h, false, 0, -DT * speed, 0, false},
        {"left", 0.25 * w, 0.5 * h, false, 0, DT * speed, 0, true},
        {"top", 0.5 * w, 0.25 * h, false, 0, 0, DT * speed, false},
        {"right, content turned", 0.75 * w, 0.5 * h, true, 0, 0, DT * speed, false},
        {"top, content turned", 0.5 * w, 0.25 * h, true, 0, DT * speed, 0, true},
        {"outside the stage", 1.5 * w, 0.5 * h, false, 0, 0, 0, false},
        {"5 s after the last input", 0.75 * w, 0.5 * h, false, -5000, 0, 0, false},
    };
    for (const Case& c : cases) {
        SetView(0, 0, 72);
        calls.clear();
        v.currentPointer = PointerSample{c.x, c.y, 0, 0};
        // With the content turned the stage's axes swap roles: a pointer at the right raises the
        // pitch, and one at the top turns the yaw.
        GpuRenderer::viewRotated = c.rotated;
        v.lastActivityTime = c.activity;
        // Far beyond the clock times used here, so that the idle pan cannot add to the edge pan.
        // The activity time still matters: with -5000 the last input is 5016 ms old and the edge
        // pan rests.
        v.idleDelay = 100000;
        v.autoPanForward = false;
        v.breathBaseFov = 0;
        StepAt(16);
        EXPECT_NEAR(v.yawTarget, c.yaw, 1e-9) << c.what;
        EXPECT_NEAR(v.pitchTarget, c.pitch, 1e-9) << c.what;
        // The edge pan leaves its yaw direction behind in autoPanForward: true where the wanted
        // yaw grew, false where it fell.
        EXPECT_EQ(v.autoPanForward, c.forward) << c.what;
        const bool pans = c.yaw != 0 || c.pitch != 0;
        // The cursor's alpha is the step's first recorded call: 1 while the pointer pans, 0.5
        // while it does not.
        EXPECT_EQ(calls.front(), pans ? "SetPanCursorAlpha 1" : "SetPanCursorAlpha 0.5") << c.what;
        // Unlike the idle pan, the edge pan does not count as steering for the breathing, so the
        // base is written in all cases.
        EXPECT_EQ(v.breathBaseFov, 72) << c.what;
    }
}

TEST_F(FlatViewTest, HeadControlTakesTheTrackersPitchAndHeadingChange) {
    auto& v = Viewer();
    auto& head = HeadTracker::state;
    head.hasOrientationExtension = true;
    // The tracker gives the pitch as an absolute value and the heading as a change: the pitch
    // becomes 20, and the yaw 30 + 5 = 35. Both go into all three stages at once, without easing.
    head.pitch = 20;
    head.headingDelta = 5;
    Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    SetView(30, 0, 72);
    StepAt(16);
    EXPECT_EQ(v.pitchTarget, 20);
    EXPECT_EQ(v.pitchSmoothed, 20);
    EXPECT_EQ(Shell().viewPitch, 20);
    EXPECT_EQ(v.yawTarget, 35);
    EXPECT_EQ(v.yawSmoothed, 35);
    EXPECT_EQ(Shell().viewYaw, 35);
    EXPECT_EQ(v.fovBreath, 0);
}

// ---- The hotspot flight -----------------------------------------------------------------------------------

class FlightTest : public FlatViewTest {
protected:
    // A flight as a tap on a hotspot starts it, from the view (from, 5, 60), by (dyaw, dpitch).
    void StartFlight(double from, double dyaw, double dpitch, bool keepFov, int now) {
        auto& v = Viewer();
        SetView(from, 5, 60);
        // The flight's yaws have the opposite sign of the view's. From a view at 20 with dyaw 90
        // the flight runs from -20 to 70, and the view arrives at -70.
        v.jumpFromYaw = -from;
        v.jumpFromPitch = 5;
        v.jumpFromFov = 60;
        v.jumpToYaw = -from + dyaw;
        v.jumpToPitch = 5 + dpitch;
        v.jumpToFov = 50;
        v.keepFovOnArrival = keepFov;
        v.jumpTargetPanoId = "T2";
        v.jumpStartTime = now;
        v.jumpDuration = v.JumpDuration(dyaw, dpitch);
        // This state is what makes the step run the flight, so the fields above have to be filled
        // before the next step.
        Shell().transitionState = std::string(TransitionState::FADE_IN);
    }

    double WhiteFade() {
        // The fade lives in one of two places: a number in the GPU renderer, or the alpha of a
        // white picture on the display list. No picture yet counts as no white, and an existing
        // one has to be hidden while its alpha is 0.
        if (Shell().gpuActive) return GpuRenderer::whiteFade;
        const auto& white = Viewer().whiteFade;
        if (!white) return 0;
        EXPECT_EQ(white->visible, white->alpha > 0);
        return white->alpha;
    }

    const std::string& State() { return Shell().transitionState; }
};

TEST_F(FlightTest, DurationOfANinetyDegreeTurn) {
    EXPECT_NEAR(Viewer().JumpDuration(90, 0), 1548.68, 0.005);
    // The parts are 400 ms of whitening, a fixed 200 ms and 100 ms times the root of the distance.
    // (-30, 40) is 50 degrees long whatever the signs; 90 degrees give 600 + 948.68 ms.
    EXPECT_NEAR(Viewer().JumpDuration(-30, 40), 400 + 200 + 100 * std::sqrt(50.0), 1e-9);
}

TEST_F(FlightTest, TurnsWhitensOpensTheTargetHoldsWhiteUntilItShowsAndFadesBack) {
    struct Case {
        double dyaw, dpitch;
        bool keepFov, gpu;
    };
    const Case cases[] = {{90, 0, false, true}, {-120, 30, true, false}, {10, -5, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.dyaw << " " << c.dpitch << " keep " << c.keepFov << " gpu " << c.gpu);
        auto& v = Viewer();
        Shell().gpuActive = c.gpu;
        GpuRenderer::whiteFade = 0;
        v.siteUrl = PanoramaUrl("T1");
        // The GPU case starts with 5 downloaded bytes, and its load is expected to report
        // SendUsageStatistics before Reset; the other cases expect Reset first.
        PanoramaViewer::visit.bytesDownloaded = c.gpu ? 5 : 0;
        v.toolbarHoldTime = 4;
        v.toolbarCountdown = 0;
        const int start = 1000;
        StartFlight(20, c.dyaw, c.dpitch, c.keepFov, start);
        const double duration = v.JumpDuration(c.dyaw, c.dpitch);
        // The share of the flight that belongs to the turn, the last 400 ms being the whitening:
        // for 90 degrees 1148.68 / 1548.68 = 0.742.
        const double a = (duration - 400) / duration;
        calls.clear();

        int now = start;
        // The turn, then the whitening, against the formulas; the chain takes the wanted view at once.
        while (now - start < duration) {
            // A drag speed left over at every frame: the flight has to clear it, or the view would
            // coast away from the computed path.
            v.yawVelocity = 30;
            StepAt(now);
            ASSERT_EQ(State(), TransitionState::FADE_IN) << now;
            const double progress = (now - start) / duration;
            EXPECT_NEAR(v.jumpProgress, progress, 1e-12);
            // Progress within the turn. Its power of 0.6 starts fast and ends slowly: half way
            // through, 0.66 of the angle is done, so a 90 degree flight from view yaw 20 is at
            // -39.4. The field of view opens from 60 to 72 meanwhile.
            const double p1 = progress / a;
            if (p1 < 1) {
                const double turn = std::pow(p1, 0.6);
                EXPECT_NEAR(v.yawTarget, -(-20 + turn * c.dyaw), 1e-9) << now;
                EXPECT_NEAR(v.pitchTarget, 5 + turn * c.dpitch, 1e-9) << now;
                EXPECT_NEAR(v.fovTarget, 60 + std::sqrt(p1) * 12, 1e-9) << now;
                EXPECT_EQ(WhiteFade(), 0) << now;
            } else {
                // Progress within the whitening, with the yaw already at its end. Half way the
                // white is 0.5 to the power 4, or 0.0625, and the field of view 72 - 0.25 * 22 =
                // 66.5, so most of the white comes late.
                const double p2 = (progress - a) / (1 - a);
                EXPECT_NEAR(v.yawTarget, 20 - c.dyaw, 1e-9) << now;
                EXPECT_NEAR(WhiteFade(), std::pow(p2, 4), 1e-9) << now;
                EXPECT_NEAR(v.fovTarget, 72 + p2 * p2 * (50 - 72), 1e-9) << now;
            }
            EXPECT_EQ(Shell().viewYaw, v.yawTarget);
            EXPECT_EQ(v.yawSmoothed, v.yawTarget);
            EXPECT_EQ(Shell().viewPitch, v.pitchTarget);
            EXPECT_EQ(Shell().viewFov, v.fovTarget);
            EXPECT_EQ(v.fovSmoothed, v.fovTarget);
            EXPECT_EQ(v.yawVelocity, 0);
            now += 16;
        }
        // The first frame at the full duration starts the load.
        StepAt(now);
        EXPECT_EQ(State(), TransitionState::START_LOAD);
        EXPECT_EQ(v.jumpProgress, 1);
        EXPECT_EQ(WhiteFade(), 1);
        EXPECT_EQ(v.toolbarCountdown, 4);
        // The list was cleared before the first frame of the flight: the step reports no overlay
        // calls while flying, and the target is not opened until the frame after the full white.
        EXPECT_TRUE(calls.empty());

        // The group's folder of the target, from the open site's URL.
        now += 16;
        StepAt(now);
        EXPECT_EQ(State(), TransitionState::FREEZE);
        EXPECT_EQ(v.siteUrl, PanoramaUrl("T2"));
        // Compared as a prefix, as the step may report more calls afterwards. The length is cut to
        // what was recorded, so a shorter list fails the comparison instead of being read past its
        // end.
        const std::vector<std::string> loadCalls =
            c.gpu ? std::vector<std::string>{"SendUsageStatistics 0", "Reset 0"}
                  : std::vector<std::string>{"Reset 0"};
        EXPECT_EQ(
            std::vector<std::string>(calls.begin(), calls.begin() + std::min(calls.size(), loadCalls.size())),
            loadCalls);

        // White while a visible level-0 tile of the new panorama is missing.
        for (int i = 0; i < 5; ++i) {
            now += 16;
            StepAt(now);
            EXPECT_EQ(State(), TransitionState::FREEZE);
            EXPECT_EQ(WhiteFade(), 1);
        }
        // A failed stream misses nothing: the fade-out starts.
        v.siteStreamState = std::string(DownloadState::ERROR_READ);
        // Away from the default of 72, so that an arrival that keeps its field of view differs
        // from one that does not.
        v.fovTarget = 50;
        now += 16;
        StepAt(now);
        EXPECT_EQ(State(), TransitionState::FADE_OUT);
        EXPECT_EQ(v.fadeOutStartTime, now);
        const int fadeStart = now;
        now += 200;
        StepAt(now);
        // Half of the 400 ms fade is over, and the remaining 0.5 to the power 1.5 leaves a white
        // of 0.354.
        EXPECT_NEAR(WhiteFade(), std::pow(0.5, 1.5), 1e-9);
        // The field of view eases back to the default unless the arrival keeps it.
        EXPECT_EQ(v.fovTarget, c.keepFov ? 50 : 72);
        now = fadeStart + 400;
        StepAt(now);
        EXPECT_EQ(State(), TransitionState::IDLE);
        EXPECT_EQ(WhiteFade(), 0);
    }
}

TEST_F(FlightTest, OnASiteWithASunTheStrongerOfGlareAndFlightWhiteShows) {
    auto& v = Viewer();
    Shell().gpuActive = true;
    GpuRenderer::screenWidth = platform::Stage::Width();
    GpuRenderer::screenHeight = platform::Stage::Height();
    GpuRenderer::whiteFade = 0;
    v.siteUrl = PanoramaUrl("T1");
    // The sun straight ahead: the glare's full 0.2 while nothing flies.
    PanoramaViewer::visit.sunFlare = std::make_shared<LensFlare>(0, 5);
    SetView(0, 5, 60);
    StepAt(984);
    ASSERT_NEAR(WhiteFade(), 0.2, 1e-6);
    // A flight over no distance lasts 600 ms and keeps the sun straight ahead, so the glare stays
    // at 0.2 all the way.
    StartFlight(0, 0, 0, false, 1000);
    const double duration = v.JumpDuration(0, 0);
    const double a = (duration - 400) / duration;
    int now = 1000;
    while (now - 1000 < duration) {
        StepAt(now);
        // The turn takes the first 200 ms, during which p2 is held at 0. The fourth power passes
        // 0.2 at p2 = 0.67, about 467 ms into the flight; until then the glare is the stronger
        // white.
        const double p2 = std::max(0.0, ((now - 1000) / duration - a) / (1 - a));
        EXPECT_NEAR(WhiteFade(), std::max(std::pow(p2, 4), 0.2), 1e-6) << now;
        now += 16;
    }
    StepAt(now);
    EXPECT_EQ(State(), TransitionState::START_LOAD);
    EXPECT_EQ(WhiteFade(), 1);
    // A flight cut short, as closing the site does, leaves the glare alone.
    Shell().transitionState = std::string(TransitionState::IDLE);
    PanoramaViewer::visit.sunFlare = std::make_shared<LensFlare>(0, 5);
    SetView(0, 5, 60);
    StepAt(now + 16);
    EXPECT_NEAR(WhiteFade(), 0.2, 1e-6);
}

TEST_F(FlightTest, WhitePictureWithoutTheGpuCoversTheStage) {
    auto& v = Viewer();
    Shell().gpuActive = false;
    StartFlight(0, 90, 0, false, 0);
    StepAt(16);
    ASSERT_TRUE(v.whiteFade);
    ASSERT_TRUE(v.whiteFade->bitmap);
    EXPECT_EQ(v.whiteFade->bitmap->Width(), platform::Stage::Width());
    EXPECT_EQ(v.whiteFade->bitmap->Height(), platform::Stage::Height());
    EXPECT_EQ(v.whiteFade->bitmap->GetPixel(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(v.whiteFade->Parent(), v.viewerSprite.get());
    // After 16 ms the flight is still turning, so the picture exists at full size but its alpha is
    // 0.
    EXPECT_FALSE(v.whiteFade->visible);
    // A flight after a resize covers the new stage.
    const auto first = v.whiteFade;
    platform::HeadlessStage::Current()->Resize(300, 200);
    StartFlight(0, 90, 0, false, 100);
    StepAt(116);
    // The same display object serves the next flight, and its bitmap is replaced by one of the new
    // size.
    EXPECT_EQ(v.whiteFade, first);
    EXPECT_EQ(v.whiteFade->bitmap->Width(), 300);
    EXPECT_EQ(v.whiteFade->bitmap->Height(), 200);
}

TEST_F(FlightTest, ADialogPausesTheFlight) {
    auto& v = Viewer();
    StartFlight(0, 90, 0, false, 0);
    StepAt(500);
    const double progress = v.jumpProgress;
    const double yaw = v.yawTarget;
    Shell().activeDialog = std::make_unique<MessageDialog>(0.5, "wait", true);
    // The dialog stops the progress but not the clock, and the start time is not moved. The first
    // step after the dialog closes finds 2016 ms gone, more than the flight's 1549, and goes
    // straight to the load.
    StepAt(1000);
    StepAt(2000);
    EXPECT_EQ(v.jumpProgress, progress);
    EXPECT_EQ(v.yawTarget, yaw);
    EXPECT_EQ(State(), TransitionState::FADE_IN);
    EXPECT_TRUE(v.indicatorDialogOpen);
    Shell().activeDialog->Dispose();
    Shell().activeDialog.reset();
    StepAt(2016);
    EXPECT_EQ(State(), TransitionState::START_LOAD);
}

TEST_F(FlightTest, RefusedTargetEndsTheFlightWithNothingOpened) {
    auto& v = Viewer();
    platform::SetLogKeep(true);
    struct Case {
        const char* siteUrl;
        const char* id;
    };
    // One case fails by its id, which holds a path; the other by its site address, which has no
    // "/360_" to replace.
    const Case cases[] = {{"http://h/plume-mobile/360_A/", "../x"}, {"http://h/plume-mobile/A/", "B"}};
    for (const Case& c : cases) {
        platform::ClearLog();
        v.siteUrl = c.siteUrl;
        const int session = v.sessionId;
        StartFlight(0, 10, 0, false, 0);
        // Set after StartFlight, which writes its own target id.
        v.jumpTargetPanoId = c.id;
        Shell().gpuActive = true;
        calls.clear();
        // The flight over 10 degrees lasts 600 + 316 ms, so a single step at 1000 completes it.
        // The target is not examined until the step after that.
        StepAt(1000);
        ASSERT_EQ(State(), TransitionState::START_LOAD);
        StepAt(1016);
        EXPECT_EQ(State(), TransitionState::IDLE) << c.id;
        // The flight ended fully white, so a refusal has to clear the fade as well; otherwise the
        // old site would stay hidden behind it.
        EXPECT_EQ(GpuRenderer::whiteFade, 0) << c.id;
        EXPECT_EQ(v.siteUrl, c.siteUrl) << c.id;
        EXPECT_EQ(v.sessionId, session) << c.id;
        EXPECT_TRUE(calls.empty()) << c.id;
        const auto log = platform::LogEntries();
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string("Invalid hotspot target; ") + c.id), 1)
            << c.id;
    }
    platform::SetLogKeep(false);
}

// ---- The order of the step's calls ------------------------------------------------------------------------

TEST_F(FlatViewTest, OverlaysAreCalledInTheirOrder) {
    auto& v = Viewer();
    auto& visit = PanoramaViewer::visit;
    visit.hotspotCount = 2;
    visit.hotspotRevealTime = 1;
    visit.sunFlare = std::make_shared<LensFlare>(10, 5);
    visit.stereoBadge = std::make_shared<GpuSprite>();
    // These hooks answer for a title bar and a logo that the test does not build, so the step
    // reports the calls for them.
    v.viewStepCalls.hasTitleBar = [] { return true; };
    v.viewStepCalls.hasStartLogo = [] { return true; };
    v.titleShowTime = 1;
    v.logoShowTime = 1;
    StepAt(100);
    // The flare's argument is not predicted: it is read back from the third call, after the 17
    // characters of "LensFlare::Update", and formatted again. The comparison thus fixes its place
    // in the order but not its value; without a third call 0 stands in.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "SetPanCursorAlpha 0.5", "AnimateHotspots 0",
                         "LensFlare::Update " + Number(calls.size() > 2 ? std::stod(calls[2].substr(17)) : 0),
                         "AnimateTitleBar 0", "ShowStartLogo 0", "UpdateStereoBadge 0"}));

    // On the map page the hotspots only prepare their animation, the page draws, the title waits and the
    // logo hides; the sun flare goes when switched off.
    calls.clear();
    v.showMapPage = true;
    Shell().showSunflare = false;
    StepAt(116, true);
    // The resized flag reaches the page as DrawMapPage's argument, 1 here and 0 in a plain step.
    // No cursor alpha is reported on the map page, and the flare is disposed of in its old place
    // in the order.
    EXPECT_EQ(calls, (std::vector<std::string>{"AnimateHotspots 1", "LensFlare::Dispose 0", "DrawMapPage 1",
                                               "HideStartLogo 0", "UpdateStereoBadge 0"}));
    // Leaving the map page takes its page off the display.
    v.mapPage = std::make_shared<platform::DisplayObject>();
    v.viewerSprite->AddChild(v.mapPage);
    // Holds the page beyond the step, because the viewer gives up its own pointer and the parent
    // could not be asked afterwards.
    const auto page = v.mapPage;
    v.showMapPage = false;
    StepAt(132);
    EXPECT_FALSE(v.mapPage);
    EXPECT_EQ(page->Parent(), nullptr);
}

TEST_F(FlatViewTest, StartLogoWaitsWhileTheBackButtonShows) {
    auto& v = Viewer();
    v.viewStepCalls.hasStartLogo = [] { return true; };
    Shell().menu = std::make_unique<MenuScreen>();
    MenuScreen::state.backButton = std::make_shared<GpuSprite>();
    // Any visible back button moves the logo's show time along with the clock, so the logo's time
    // does not run while it waits.
    MenuScreen::state.backButton->alpha = 0.3;
    v.logoShowTime = 1000;
    StepAt(2000);
    EXPECT_EQ(v.logoShowTime, 2000);
    MenuScreen::state.backButton->alpha = 0;
    calls.clear();
    StepAt(3000);
    // With the button gone the show time stays at 2000, and the logo's span is counted from there:
    // shown at 3000, hidden at 6500.
    EXPECT_EQ(v.logoShowTime, 2000);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ShowStartLogo 0"), 1);
    calls.clear();
    StepAt(2000 + 4500);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "HideStartLogo 0"), 1);
    Shell().menu.reset();
}

TEST_F(FlatViewTest, RotationChangeLaysTheLoadIndicatorOutOnceAfterTheRenderer) {
    auto& v = Viewer();
    // A context that draws nothing, so that the frame goes past its wait for one.
    GpuRenderer::theContext3D =
        std::make_shared<platform::RecordingGpuContext>(platform::GpuProfile::Baseline);
    Shell().gpuActive = true;
    // A frame before the change, so that the calls compared below come from the rotation and not
    // from the first frame's own setup.
    OneFrame();
    Shell().menu = std::make_unique<MenuScreen>();
    MenuScreen::state.backButton = std::make_shared<GpuSprite>();
    PanoramaViewer::visit.loadIndicator = std::make_shared<GpuSprite>();
    v.shownLevel = 2;
    // The layout is triggered by the difference between these two values.
    Shell().lastUiRotation = 0;
    Shell().uiRotation = 90;
    calls.clear();
    OneFrame();
    // The indicator's ordinary update comes first with 0. The second, with 1, has to follow
    // SetRotation and the rebuilt toolbar, as it lays the indicator out for the turned stage;
    // RebuildToolbar gets the shown level, 2.
    const std::vector<std::string> expected = {"UpdateLoadIndicator 0", "SetRotation 90", "UpdateMenuArea 0",
                                               "RebuildToolbar 2", "UpdateLoadIndicator 1"};
    // Stops the test on a short list, as the range built next would otherwise run past its end.
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expected.size()), expected);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "UpdateLoadIndicator 1"), 1);
    EXPECT_EQ(GpuRenderer::rotation, 90);
    EXPECT_TRUE(GpuRenderer::viewRotated);
    // The next frame has nothing to lay out.
    calls.clear();
    OneFrame();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "UpdateLoadIndicator 1"), 0);
    PanoramaViewer::visit.loadIndicator = nullptr;
    Shell().menu.reset();
}

TEST(HotspotTargetUrlTest, SiblingFolderOfTheGroupOrNone) {
    struct Case {
        const char* siteUrl;
        const char* id;
        std::optional<std::string> url;
    };
    // The text after the last "/360_" is replaced by the id and a slash, so a suffix such as
    // "_STEREO" is dropped with the old name. Letters, digits, "_" and "-" pass in an id; an empty
    // one, or one with a dot, slash, question mark or space, yields no address.
    const Case cases[] = {
        {"http://h/plume-mobile/360_A/", "B", "http://h/plume-mobile/360_B/"},
        {"http://h/plume-mobile/360_A/", "DEMO_B-2", "http://h/plume-mobile/360_DEMO_B-2/"},
        {"file:///data/360_A_STEREO/", "x9", "file:///data/360_x9/"},
        // The last "/360_" names the group's folder.
        {"http://h/360_old/plume-mobile/360_A/", "B", "http://h/360_old/plume-mobile/360_B/"},
        {"http://h/plume-mobile/360_A/", "", std::nullopt},
        {"http://h/plume-mobile/360_A/", "..", std::nullopt},
        {"http://h/plume-mobile/360_A/", "B/../../x", std::nullopt},
        {"http://h/plume-mobile/360_A/", "/etc", std::nullopt},
        {"http://h/plume-mobile/360_A/", "B?x=1", std::nullopt},
        {"http://h/plume-mobile/360_A/", "B C", std::nullopt},
        {"http://h/plume-mobile/A/", "B", std::nullopt},
        {"", "B", std::nullopt},
    };
    for (const Case& c : cases) {
        platform::ClearLog();
        platform::SetLogKeep(true);
        EXPECT_EQ(PanoramaViewer::HotspotTargetUrl(c.siteUrl, c.id), c.url) << c.siteUrl << " " << c.id;
        const auto log = platform::LogEntries();
        const auto refusals =
            std::count(log.begin(), log.end(), std::string("Invalid hotspot target; ") + c.id);
        // A refusal is logged exactly once with the id, also when the site address is the cause,
        // and an accepted target logs none.
        EXPECT_EQ(refusals, c.url ? 0 : 1) << c.siteUrl << " " << c.id;
        platform::SetLogKeep(false);
    }
    platform::ClearLog();
}

}  // namespace
