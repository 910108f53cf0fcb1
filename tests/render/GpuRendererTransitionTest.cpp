// Transitions and the UI rotation on the recording GPU: the snapshot's render target, its steps per kind, the
// cases without a snapshot, and the rotation's easing, timing and turning snapshot.
#include <cmath>
#include <numbers>

#include "render/RendererFixture.h"

namespace {

// Drives the renderer's static transition and rotation state on a recording context, which keeps
// draws and calls as data that can be counted. A test sets the clock and the frame period in
// FrameClock::state, starts a snapshot or a turn, steps it, and compares scale, alpha, angle and
// texture bytes with worked values. Where a position matters, Place runs a point through the
// renderer's own quad matrix, so layout and rotation are checked together. Because that state is
// static and carries over within a test, the order of the calls is part of each case.
struct Spot {
    double x, y;
};

class GpuRendererTransitionTest : public RendererFixture {
protected:
    // The base set-up comes first, then the context of 320 by 200. Its records are cleared so that
    // the draws and calls counted later come from the test itself.
    void SetUp() override {
        RendererFixture::SetUp();
        context = Start(W, H);
        context->ClearRecords();
        FrameClock::state.framePeriod = 1.0 / 60;
    }

    void Frame() { GpuRenderer::Render(1, 72, 0, 0, 0); }

    // One step of the snapshot at clock time now.
    static void StepAt(int now) {
        // Only the clock moves here. How far a step goes follows framePeriod, not the time between
        // calls: at 0.0625 s a fade step takes a quarter of alpha even when the calls are 16 ms
        // apart.
        FrameClock::state.now = now;
        GpuRenderer::StepTransition();
    }

    // Where the view puts its local pixel (lx, ly), in screen pixels from the top-left.
    static Spot Place(const GpuSprite& view, double lx, double ly) {
        std::array<float, 16> m{};
        GpuRenderer::BuildQuadMatrix(view, GpuRenderer::FrameOf(view, false, false), 0, 0, m);
        // Positions run 0..width across and 0..-height down.
        const double v[4] = {lx, -ly, -1, 1};
        double clip[4] = {0, 0, 0, 0};
        // The matrix is stored row by row and multiplies a column vector, so entry row * 4 + k
        // belongs to component k.
        for (int row = 0; row < 4; ++row) {
            for (int k = 0; k < 4; ++k) clip[row] += m[static_cast<size_t>(row * 4 + k)] * v[k];
        }
        // The divide by w gives -1..1 with y pointing up, while screen pixels count downward,
        // hence the opposite sign for y. A clip point of (0, 0) lands at (160, 100).
        return {(clip[0] / clip[3] + 1) / 2 * W, (1 - clip[1] / clip[3]) / 2 * H};
    }

    static int64_t TextureBytes() { return GpuTexture::textureBytes; }

    static constexpr int W = 320;
    static constexpr int H = 200;
    platform::RecordingGpuContext* context = nullptr;
};

TEST_F(GpuRendererTransitionTest, SnapshotIsTheSceneInAScreenSizedTargetDrawnLast) {
    GpuSpritePtr view = UiView(8, 8, 0xFFFF0000);
    Frame();
    context->ClearRecords();
    // Measured after a frame with the view in place, so the later difference of 320 * 200 * 4 =
    // 256000 bytes is the snapshot's alone.
    const int64_t before = TextureBytes();
    platform::SetTestClock(500);
    FrameClock::state.now = 500;
    GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
    const GpuSpritePtr snapshot = GpuRenderer::transitionSnapshot;
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(GpuRenderer::transitionType, GpuRenderer::JUST_FADE);
    EXPECT_EQ(GpuRenderer::transitionStartTime, 500);
    const platform::GpuTextureRecord* target = context->TextureInfo(snapshot->texture->GetTexture().Id());
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->renderTarget);
    EXPECT_EQ(target->width, W);
    EXPECT_EQ(target->height, H);
    EXPECT_EQ(TextureBytes(), before + int64_t{W} * H * 4);
    // Not a registered texture: nobody else releases it.
    EXPECT_EQ(std::count(GpuRenderer::allTextures.begin(), GpuRenderer::allTextures.end(), snapshot->texture),
              0);
    // The scene went into the target, the back buffer is current again.
    ASSERT_EQ(context->draws.size(), 1u);
    EXPECT_EQ(context->draws[0].target, snapshot->texture->GetTexture().Id());
    // The last recorded call must restore the back buffer, otherwise later draws would land in the
    // snapshot's texture.
    EXPECT_EQ(context->calls.back(), "setRenderToBackBuffer");
    EXPECT_EQ(snapshot->scaleX, 1);
    EXPECT_EQ(snapshot->alpha, 1);

    context->ClearRecords();
    Frame();
    // The view comes first and the snapshot second, so the old picture covers the scene while it
    // fades.
    ASSERT_EQ(context->draws.size(), 2u);
    EXPECT_EQ(context->draws[1].texture, snapshot->texture->GetTexture().Id());
    EXPECT_EQ(context->draws[1].target, 0u);

    // The fade's steps end it; no texture is left behind.
    for (int now = 516; GpuRenderer::transitionSnapshot && now < 2000; now += 16) StepAt(now);
    EXPECT_FALSE(GpuRenderer::transitionSnapshot);
    EXPECT_EQ(TextureBytes(), before);
    // The peak is a high-water mark: it still includes the snapshot's bytes after they have been
    // released.
    EXPECT_GE(GpuRenderer::peakTextureBytes, before + int64_t{W} * H * 4);
}

TEST_F(GpuRendererTransitionTest, StepsOfEachKind) {
    struct Case {
        const char* what;
        std::string_view type;
        // Decides whether a forward zoom starts at once (true) or first holds the picture still
        // (false).
        bool hidePanorama;
        double framePeriod;
        std::vector<int> times;  // clock of each step, from the snapshot's 0
        std::vector<double> scales;
        std::vector<double> alphas;  // after each step; the last step ends it
    };
    // Each expected list is a fixed rate times framePeriod. Alpha falls by 4.5 per second in the
    // zooms and by 4 in the plain fade; scale falls by 3 per second going backward and grows by 9
    // going forward. So a backward step of 0.1 s takes 0.3 from the scale and 0.45 from alpha. The
    // snapshot lives while alpha is above 0: 0.1 goes on, 0 and -0.35 end it, and the value is not
    // clamped. Over a site the forward zoom still stands at 400 ms and has made its first step at
    // 500 ms.
    const Case cases[] = {
        {"backward at 0.1 s",
         GpuRenderer::BACKWARD_ZOOM,
         false,
         0.1,
         {0, 100, 200, 300},
         {1, 0.7, 0.4, 0.1},
         {1, 0.55, 0.1, -0.35}},
        {"fade at 0.0625 s",
         GpuRenderer::JUST_FADE,
         false,
         0.0625,
         {0, 62, 125, 187, 250},
         {1, 1, 1, 1, 1},
         {1, 0.75, 0.5, 0.25, 0}},
        {"forward in the menu",
         GpuRenderer::FORWARD_ZOOM,
         true,
         0.05,
         {0, 50, 100, 150, 200, 250},
         {1, 1.45, 1.9, 2.35, 2.8, 3.25},
         {1, 0.775, 0.55, 0.325, 0.1, -0.125}},
        {"forward over a site",
         GpuRenderer::FORWARD_ZOOM,
         false,
         0.1,
         {0, 200, 400, 500, 600, 700},
         {1, 1, 1, 1.9, 2.8, 3.7},
         {1, 1, 1, 0.55, 0.1, -0.35}},
    };
    for (const Case& c : cases) {
        GpuRenderer::hidePanorama = c.hidePanorama;
        // The times in the table are offsets from this value, set before the start so that the
        // hold of the forward zoom is counted from it.
        FrameClock::state.now = 1000;
        FrameClock::state.framePeriod = c.framePeriod;
        GpuRenderer::StartTransition(c.type);
        // This pointer keeps the sprite readable after the last step, when transitionSnapshot is
        // already null but scale and alpha are still compared.
        const GpuSpritePtr snapshot = GpuRenderer::transitionSnapshot;
        ASSERT_TRUE(snapshot) << c.what;
        for (size_t i = 0; i < c.times.size(); ++i) {
            StepAt(1000 + c.times[i]);
            EXPECT_NEAR(snapshot->scaleX, c.scales[i], 1e-9) << c.what << " step " << i;
            EXPECT_EQ(snapshot->scaleY, snapshot->scaleX) << c.what;
            EXPECT_NEAR(snapshot->alpha, c.alphas[i], 1e-9) << c.what << " step " << i;
            const bool last = i + 1 == c.times.size();
            // Checked in both directions: the snapshot must be there after every earlier step and
            // gone after the last one.
            EXPECT_EQ(GpuRenderer::transitionSnapshot == nullptr, last) << c.what << " step " << i;
        }
    }
}

TEST_F(GpuRendererTransitionTest, FrozenSnapshotStandsStill) {
    GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
    GpuRenderer::freezeTransition = true;
    StepAt(100);
    ASSERT_TRUE(GpuRenderer::transitionSnapshot);
    EXPECT_EQ(GpuRenderer::transitionSnapshot->alpha, 1);
    // The first step after the thaw moves the fade again by one period, 4 / 60 or about 0.067 of
    // alpha, so the snapshot still exists for the check below.
    GpuRenderer::freezeTransition = false;
    StepAt(116);
    EXPECT_LT(GpuRenderer::transitionSnapshot->alpha, 1);
}

TEST_F(GpuRendererTransitionTest, NoSnapshotWithoutPixels) {
    // A refused render target is logged, and no snapshot exists.
    context->refuseTextures = true;
    GpuRenderer::StartTransition(GpuRenderer::FORWARD_ZOOM);
    EXPECT_FALSE(GpuRenderer::transitionSnapshot);
    const auto log = platform::LogEntries();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.starts_with("context3D.createTexture() - ");
    }));
    context->refuseTextures = false;

    // At screen size 0 nothing is drawn into nothing; an older snapshot is gone all the same.
    GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
    // A working snapshot has to exist first, so that the start at width 0 has something to drop.
    ASSERT_TRUE(GpuRenderer::transitionSnapshot);
    const int64_t withSnapshot = TextureBytes();
    GpuRenderer::screenWidth = 0;
    GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
    EXPECT_FALSE(GpuRenderer::transitionSnapshot);
    // The bytes fall by exactly one full-screen target: the old one is freed and no new one is
    // counted.
    EXPECT_EQ(TextureBytes(), withSnapshot - int64_t{W} * H * 4);
    // The width is restored before the next case; otherwise the missing snapshot there could come
    // from the zero size instead of the missing context.
    GpuRenderer::screenWidth = W;

    // Without a context.
    GpuRenderer::DisposeContext();
    GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
    EXPECT_FALSE(GpuRenderer::transitionSnapshot);
}

TEST_F(GpuRendererTransitionTest, VrLeavesARunningSnapshotForItsNextStepToDrop) {
    GpuRenderer::StartTransition(GpuRenderer::BACKWARD_ZOOM);
    const GpuSpritePtr running = GpuRenderer::transitionSnapshot;
    ASSERT_TRUE(running);
    GpuRenderer::vrMode = true;
    // In VR a start returns with both the running sprite and its type untouched, so the fade asked
    // for here never takes effect.
    GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
    EXPECT_EQ(GpuRenderer::transitionSnapshot, running);
    EXPECT_EQ(GpuRenderer::transitionType, GpuRenderer::BACKWARD_ZOOM);
    // No time has passed at clock 0, where a backward zoom would still be at full alpha, so it is
    // VR mode that ends the snapshot here.
    StepAt(0);
    EXPECT_FALSE(GpuRenderer::transitionSnapshot);
    // The held pointer shows that the texture was released too, not just the renderer's reference
    // to the sprite.
    EXPECT_FALSE(running->texture->HasGpuTexture());
}

TEST_F(GpuRendererTransitionTest, NewTransitionNeitherStepsNorDrawsTheOldSnapshot) {
    UiView(8, 8, 0xFF00FF00);
    GpuRenderer::StartTransition(GpuRenderer::FORWARD_ZOOM);
    const GpuSpritePtr old = GpuRenderer::transitionSnapshot;
    ASSERT_TRUE(old);
    // The id is read now because the second start releases this texture, and the draws can then
    // only be compared by number.
    const uint32_t oldTexture = old->texture->GetTexture().Id();
    context->ClearRecords();
    GpuRenderer::StartTransition(GpuRenderer::BACKWARD_ZOOM);
    ASSERT_TRUE(GpuRenderer::transitionSnapshot);
    EXPECT_NE(GpuRenderer::transitionSnapshot, old);
    EXPECT_FALSE(old->texture->HasGpuTexture());
    EXPECT_EQ(old->scaleX, 1);
    for (const auto& draw : context->draws) EXPECT_NE(draw.texture, oldTexture);
    // The one draw is the green view going into the new target.
    EXPECT_EQ(context->draws.size(), 1u);
}

TEST_F(GpuRendererTransitionTest, ReleasedSnapshotIsInvisibleAndEndsOnTime) {
    FrameClock::state.framePeriod = 0.0625;
    GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
    GpuRenderer::DropTransientViews();
    // The sprite stays as the transition's timer even though it is no longer drawn, so code that
    // waits for the transition to end still sees it end.
    ASSERT_TRUE(GpuRenderer::transitionSnapshot);
    EXPECT_TRUE(GpuRenderer::needsRedraw);
    context->ClearRecords();
    platform::SetTestClock(16);
    Frame();
    // The scene holds no other view, so an empty list means that the snapshot was not drawn.
    EXPECT_TRUE(context->draws.empty());
    // Four steps of a quarter, as a shown snapshot takes.
    for (int now = 32; now < 32 + 3 * 16; now += 16) StepAt(now);
    EXPECT_TRUE(GpuRenderer::transitionSnapshot);
    // The loop's steps at 32, 48 and 64 were not enough; this one takes the last quarter.
    StepAt(100);
    EXPECT_FALSE(GpuRenderer::transitionSnapshot);
}

TEST_F(GpuRendererTransitionTest, SnapshotCoversTheScreenUprightWhateverTheRotation) {
    for (const double rotation : {0.0, 90.0, -90.0, 180.0}) {
        GpuRenderer::SetRotation(rotation);
        GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
        ASSERT_TRUE(GpuRenderer::transitionSnapshot);
        const GpuSprite& snapshot = *GpuRenderer::transitionSnapshot;
        // The top-left corner, the top-right corner and an inner point must each map to
        // themselves, which rules out a turned, mirrored or shifted picture.
        for (const auto& [lx, ly] : {std::pair{0.0, 0.0}, {W * 1.0, 0.0}, {30.0, 170.0}}) {
            const Spot at = Place(snapshot, lx, ly);
            EXPECT_NEAR(at.x, lx, 1e-3) << rotation;
            EXPECT_NEAR(at.y, ly, 1e-3) << rotation;
        }
        // A pivot given in the UI's coordinates, as the menu gives a tapped tile's centre, stays in place.
        GpuSpritePtr tile = UiView(10, 10, 0xFFFFFFFF);
        tile->x = 40;
        tile->y = 20;
        const Spot centre = Place(*tile, 5, 5);
        GpuSprite& zoomed = *GpuRenderer::transitionSnapshot;
        // The tile's centre is (40 + 5, 20 + 5) = (45, 25) in UI coordinates. Subtracting the
        // sprite's own position makes it a pivot in the snapshot's local coordinates.
        zoomed.pivotX = 45 - zoomed.x;
        zoomed.pivotY = 25 - zoomed.y;
        zoomed.scaleX = zoomed.scaleY = 2;
        // The snapshot's pixel under the tile's centre before the zoom.
        const Spot under = {centre.x, centre.y};
        // Unzoomed, a local pixel of the snapshot is the same screen pixel, so the tile's screen
        // position can be passed in as a local one. At double scale only the pivot keeps its
        // place, so a wrong pivot would move this point.
        const Spot after = Place(zoomed, under.x, under.y);
        EXPECT_NEAR(after.x, centre.x, 1e-3) << rotation;
        EXPECT_NEAR(after.y, centre.y, 1e-3) << rotation;
        GpuRenderer::RemoveView(tile, true);
    }
}

TEST_F(GpuRendererTransitionTest, IsAnimatingWhileASnapshotExistsOrARedrawIsDue) {
    GpuRenderer::needsRedraw = false;
    EXPECT_FALSE(GpuRenderer::IsAnimating());
    GpuRenderer::needsRedraw = true;
    EXPECT_TRUE(GpuRenderer::IsAnimating());
    GpuRenderer::needsRedraw = false;
    GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
    EXPECT_TRUE(GpuRenderer::IsAnimating());
}

// ---- The UI rotation
// ---------------------------------------------------------------------------------------

// Calls AnimateRotation at 60 frames per second until the animation ends; the number of calls it took.
int CallsUntilIdle(double angle, int limit = 200) {
    for (int calls = 1; calls <= limit; ++calls) {
        (void)GpuRenderer::AnimateRotation(angle);
        // Tested after the call, so the call that ends the animation is counted as well.
        if (!GpuRenderer::IsRotating()) return calls;
    }
    // Gives up after limit calls, so an animation that never ends fails the comparison instead of
    // hanging the test.
    return -1;
}

double Eased(double p) {
    const double c = 1 - std::cos(std::numbers::pi * p);
    return c < 1 ? c * c / 2 : 1 - (2 - c) * (2 - c) / 2;
}

TEST_F(GpuRendererTransitionTest, QuarterTurnThatSwapsTakesHalfASecondWithATurningSnapshot) {
    // 64 frames per second: 32 steps of exactly 1/32 make the half second.
    FrameClock::state.framePeriod = 1.0 / 64;
    GpuRenderer::SetRotation(0);
    EXPECT_FALSE(GpuRenderer::AnimateRotation(0));
    // True is returned only by the call that swaps the layout; the later calls of the same turn
    // return false. This call also makes the first step, so the angle is already at progress 1/32.
    EXPECT_TRUE(GpuRenderer::AnimateRotation(90));
    EXPECT_TRUE(GpuRenderer::viewRotated);
    ASSERT_TRUE(GpuRenderer::transitionSnapshot);
    EXPECT_EQ(GpuRenderer::transitionType, GpuRenderer::TURN);
    EXPECT_FALSE(GpuRenderer::transitionSnapshot->useViewCenter);
    EXPECT_NEAR(GpuRenderer::rotation, 90 * Eased(1.0 / 32), 1e-9);
    for (int call = 2; call <= 32; ++call) {
        EXPECT_FALSE(GpuRenderer::AnimateRotation(90));
        // Progress is 16/32 here, the middle of the curve, so angle and alpha are both halfway.
        if (call == 16) {
            EXPECT_NEAR(GpuRenderer::rotation, 45, 1e-9);
            EXPECT_NEAR(GpuRenderer::transitionSnapshot->alpha, 0.5, 1e-9);
        }
        if (call == 8) {
            EXPECT_NEAR(GpuRenderer::rotation, 90 * Eased(0.25), 1e-9);
        }
        // Alpha runs against the same eased progress as the angle: 1 - 0.957 leaves about 0.043.
        if (call == 24) {
            EXPECT_NEAR(GpuRenderer::transitionSnapshot->alpha, 1 - Eased(0.75), 1e-9);
        }
    }
    // After 32 calls progress is exactly 1 and the turn still counts as running. It ends only when
    // a step goes past 1, which takes the 33rd call.
    EXPECT_TRUE(GpuRenderer::IsRotating());
    EXPECT_FALSE(GpuRenderer::AnimateRotation(90));
    EXPECT_FALSE(GpuRenderer::IsRotating());
    EXPECT_FALSE(GpuRenderer::transitionSnapshot);
    EXPECT_EQ(GpuRenderer::rotation, 90);
    EXPECT_EQ(GpuRenderer::viewCenterY, GpuRenderer::viewHeight / 2.0);
}

TEST_F(GpuRendererTransitionTest, RotationCases) {
    // Steps of 3/64 s: the half second's turn ends at the 11th call (33/32), the 0.75 s one at the 17th.
    FrameClock::state.framePeriod = 3.0 / 64;
    struct Case {
        const char* what;
        double from;
        double to;
        // What the first AnimateRotation call towards the new angle returns.
        bool swaps;
        bool snapshot;
        int calls;      // until idle, the first one included
        // May differ from the requested angle by a full turn, so that the rotation takes the short
        // way round.
        double target;  // the animation's target
    };
    // From -90 to 180 would be 270 degrees, so the target becomes 180 - 360 = -180 and the turn is
    // 90. A call advances 3/32 of the half second or 1/16 of the 0.75 s, and the end needs more
    // than 1: 10 calls give 30/32 and 11 end it, 16 calls give exactly 1 and 17 end it. The short
    // time goes with a snapshot; without a context the same quarter turn takes the long one.
    const Case cases[] = {
        {"0 to 90", 0, 90, true, true, 11, 90},
        {"90 to -90", 90, -90, false, false, 17, -90},
        {"-90 to 180: a quarter turn", -90, 180, true, true, 11, -180},
        {"90 to -180: a quarter turn", 90, -180, true, true, 11, 180},
        {"0 to 180", 0, 180, false, false, 17, 180},
        {"0 to 90 without a context", 0, 90, true, false, 17, 90},
    };
    for (const Case& c : cases) {
        // This compares pointers, which match only for the last element. The context is not
        // started again, so the case without one has to stay last in the table.
        if (c.what == cases[std::size(cases) - 1].what) GpuRenderer::DisposeContext();
        GpuRenderer::SetRotation(c.from);
        GpuRenderer::SetRotationNow(c.from);
        // The renderer still reports a rotation after the angle is set; the call with the same
        // angle settles it, so each case starts from rest.
        EXPECT_TRUE(GpuRenderer::IsRotating()) << c.what;
        EXPECT_FALSE(GpuRenderer::AnimateRotation(c.from)) << c.what;
        EXPECT_FALSE(GpuRenderer::IsRotating()) << c.what;
        EXPECT_EQ(GpuRenderer::AnimateRotation(c.to), c.swaps) << c.what;
        EXPECT_EQ(GpuRenderer::transitionSnapshot != nullptr, c.snapshot) << c.what;
        EXPECT_EQ(*GpuRenderer::rotationTarget, c.target) << c.what;
        EXPECT_LE(std::fabs(*GpuRenderer::rotationTarget - *GpuRenderer::rotationStart), 180) << c.what;
        // The added 1 is the call above that started the animation.
        EXPECT_EQ(CallsUntilIdle(c.to) + 1, c.calls) << c.what;
        // The end is the angle asked for, not the target: a turn to -180 must finish as 180 when
        // 180 was requested.
        EXPECT_EQ(GpuRenderer::rotation, c.to) << c.what;
        EXPECT_FALSE(GpuRenderer::transitionSnapshot) << c.what;
    }
}

TEST_F(GpuRendererTransitionTest, AngleThatArrivesDuringAnAnimationWaitsForItsEnd) {
    GpuRenderer::SetRotationNow(0);
    (void)GpuRenderer::AnimateRotation(0);
    (void)GpuRenderer::AnimateRotation(90);
    // With the call above this makes 11 steps of 1/60 s, about 0.18 of the half second, so the
    // first turn is still running when the target is checked.
    for (int i = 0; i < 10; ++i) (void)GpuRenderer::AnimateRotation(180);
    EXPECT_EQ(*GpuRenderer::rotationTarget, 90);
    // Jumps to the end of the running turn, 90, and not to the 180 that was asked for meanwhile.
    // That angle takes effect only with the next AnimateRotation call.
    GpuRenderer::FinishRotation();
    EXPECT_EQ(GpuRenderer::rotation, 90);
    EXPECT_FALSE(GpuRenderer::IsRotating());
    (void)GpuRenderer::AnimateRotation(180);
    EXPECT_EQ(*GpuRenderer::rotationTarget, 180);
    EXPECT_TRUE(GpuRenderer::IsRotating());
}

TEST_F(GpuRendererTransitionTest, FinishRotationEndsASnapshotOfAnyKind) {
    for (const std::string_view type :
         {GpuRenderer::FORWARD_ZOOM, GpuRenderer::BACKWARD_ZOOM, GpuRenderer::JUST_FADE, GpuRenderer::TURN}) {
        GpuRenderer::StartTransition(type);
        ASSERT_TRUE(GpuRenderer::transitionSnapshot) << type;
        // An off-centre value, so that the reset to half the view height can be seen.
        GpuRenderer::viewCenterY = 3;
        GpuRenderer::FinishRotation();
        EXPECT_FALSE(GpuRenderer::transitionSnapshot) << type;
        EXPECT_EQ(GpuRenderer::viewCenterY, GpuRenderer::viewHeight / 2.0) << type;
    }
    // Without an animation's angles the rotation stays.
    GpuRenderer::SetRotationNow(-90);
    GpuRenderer::FinishRotation();
    EXPECT_EQ(GpuRenderer::rotation, -90);
    EXPECT_FALSE(GpuRenderer::rotationTarget);
}

TEST_F(GpuRendererTransitionTest, TurningSnapshotStaysGluedToTheNewLayout) {
    // For every turn that swaps, the old layout's top-left corner and the new layout's, centred across it,
    // keep one place relative to each other while both turn.
    const std::pair<double, double> turns[] = {{0, 90},  {0, -90},   {90, 0},   {90, 180},
                                               {-90, 0}, {-90, 180}, {180, 90}, {180, -90}};
    for (const auto& [from, to] : turns) {
        GpuRenderer::SetRotation(from);
        GpuRenderer::SetRotationNow(from);
        (void)GpuRenderer::AnimateRotation(from);
        // The old layout's marker at its top-left, as drawn before the turn.
        GpuSpritePtr marker = UiView(10, 10, 0xFFFFFFFF);
        // The snapshot shows the screen pixel for pixel, so this screen position is also the
        // marker's local position in the snapshot's picture.
        const Spot before = Place(*marker, 0, 0);
        ASSERT_TRUE(GpuRenderer::AnimateRotation(to)) << from << " to " << to;
        ASSERT_TRUE(GpuRenderer::transitionSnapshot);
        // A reference does not keep the sprite alive, which is why the loop below tests
        // transitionSnapshot before each use.
        const GpuSprite& snapshot = *GpuRenderer::transitionSnapshot;
        // Where the old marker lies in the snapshot's picture: the screen as it was.
        const double shift = (GpuRenderer::viewWidth - (GpuRenderer::viewRotated ? W : H)) / 2.0;
        // The turn takes 30 steps of 1/60 s. One was made above and at most 25 follow, so the
        // comparison stays within the running animation and FinishRotation ends the rest.
        for (int call = 0; call < 25 && GpuRenderer::transitionSnapshot; ++call) {
            const Spot old = Place(snapshot, before.x, before.y);
            // The marker now sits at the new layout's corner. The shift is half the difference
            // between the new width and the old, and viewRotated already describes the new layout:
            // the old width was 320 if the view is rotated now and 200 if not.
            const Spot now = Place(*marker, shift, 0);
            EXPECT_NEAR(old.x, now.x, 1e-3) << from << " to " << to << " call " << call;
            EXPECT_NEAR(old.y, now.y, 1e-3) << from << " to " << to << " call " << call;
            (void)GpuRenderer::AnimateRotation(to);
        }
        // Ends the unfinished turn, so the next pair does not start in the middle of an animation.
        GpuRenderer::FinishRotation();
        GpuRenderer::RemoveView(marker, true);
    }
}

}  // namespace
