// Transitions and the UI rotation drawn on Mesa llvmpipe through EGL surfaceless: frames read back and
// compared within 2/255 away from edges. A failing frame is written next to the test log.
#include <cmath>

#include "fixture/HeadlessRenderer.h"
#include "render/RendererFixture.h"
#include "support/GpuTestSupport.h"

namespace {

using testsupport::PixelNear;
using testsupport::PixelText;

#define EXPECT_PIXEL(frame, x, y, rgb) EXPECT_TRUE(PixelNear(frame, x, y, rgb)) << PixelText(frame, x, y)

class GpuRendererTransitionPixelTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        auto stage = testsupport::MakeHeadlessStage();
        if (!stage) GTEST_SKIP() << "EGL surfaceless is not available";
        ASSERT_TRUE(HeadlessRenderer::Start(std::move(stage), W, H));
        FrameClock::state.now = 0;
    }

    void TearDown() override {
        frames.WriteIfFailed();
        RendererFixture::TearDown();
    }

    // A frame drawn at clock time now (the snapshot steps with it), read back.
    platform::Bitmap FrameAt(const std::string& name, int now) {
        FrameClock::state.now = now;
        platform::SetTestClock(now);
        GpuRenderer::Render(1, 72, 0, 0, 0);
        return frames.ReadBack(name, GpuRenderer::theContext3D.get());
    }

    static GpuSpritePtr Square(double x, double y, int side, uint32_t argb) {
        GpuSpritePtr view = UiView(side, side, argb);
        view->x = x;
        view->y = y;
        return view;
    }

    static constexpr int W = 160;
    static constexpr int H = 100;
    testsupport::KeptFrames frames;
};

TEST_F(GpuRendererTransitionPixelTest, FadeMixesTheOldAndTheNewFrameByTheSnapshotsAlpha) {
    GpuSpritePtr old = UiView(W, H, 0xFFFF0000);
    (void)FrameAt("old", 0);
    GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
    GpuRenderer::RemoveView(old, true);
    UiView(W, H, 0xFF00FF00);
    FrameClock::state.framePeriod = 0.125;
    const auto first = FrameAt("first", 0);
    EXPECT_PIXEL(first, 80, 50, 0xFF0000);
    const auto half = FrameAt("half", 100);
    for (const auto& [x, y] : {std::pair{5, 5}, {80, 50}, {150, 90}}) EXPECT_PIXEL(half, x, y, 0x808000);
    (void)FrameAt("quarter", 200);
    const auto after = FrameAt("after", 300);
    EXPECT_FALSE(GpuRenderer::transitionSnapshot);
    EXPECT_PIXEL(after, 80, 50, 0x00FF00);
}

TEST_F(GpuRendererTransitionPixelTest, ZoomsShrinkAndGrowAboutTheirPivot) {
    struct Case {
        const char* what;
        std::string_view type;
        double scale;  // after the one step
    };
    const Case cases[] = {{"backward", GpuRenderer::BACKWARD_ZOOM, 0.7},
                          {"forward", GpuRenderer::FORWARD_ZOOM, 1.9}};
    for (const Case& c : cases) {
        // The pivot's mark, and a mark beside it.
        GpuSpritePtr pivot = Square(40, 30, 10, 0xFF0000FF);
        GpuSpritePtr beside = Square(70, 45, 6, 0xFFFF0000);
        (void)FrameAt("old", 0);
        GpuRenderer::hidePanorama = true;
        GpuRenderer::StartTransition(c.type);
        ASSERT_TRUE(GpuRenderer::transitionSnapshot) << c.what;
        GpuSprite& snapshot = *GpuRenderer::transitionSnapshot;
        snapshot.pivotX = 45 - snapshot.x;
        snapshot.pivotY = 35 - snapshot.y;
        GpuRenderer::RemoveView(pivot, true);
        GpuRenderer::RemoveView(beside, true);
        FrameClock::state.framePeriod = 0.1;
        const auto frame = FrameAt(c.what, 100);
        const double alpha = snapshot.alpha;
        ASSERT_NEAR(snapshot.scaleX, c.scale, 1e-9) << c.what;
        const auto level = [alpha](uint32_t rgb) {
            uint32_t out = 0;
            for (int shift : {16, 8, 0}) {
                const auto v = static_cast<uint32_t>(std::lround(((rgb >> shift) & 0xFF) * alpha));
                out |= v << shift;
            }
            return out;
        };
        // The pivot's pixel stays; the other mark's centre moved by the scale about it.
        EXPECT_PIXEL(frame, 45, 35, level(0x0000FF));
        const int x = static_cast<int>(std::lround(45 + c.scale * (73 - 45)));
        const int y = static_cast<int>(std::lround(35 + c.scale * (48 - 35)));
        EXPECT_PIXEL(frame, x, y, level(0xFF0000));
        EXPECT_PIXEL(frame, 73, 48, 0x000000);
        GpuRenderer::FinishRotation();
    }
}

TEST_F(GpuRendererTransitionPixelTest, SnapshotStandsUprightOverTheUiAndDoesNotWhiten) {
    for (const double rotation : {0.0, 90.0}) {
        SCOPED_TRACE(rotation);
        GpuRenderer::SetRotation(rotation);
        GpuSpritePtr mark = Square(0, 0, 20, 0xFFFF0000);
        const auto old = FrameAt("old", 0);
        GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
        GpuRenderer::RemoveView(mark, true);
        // The snapshot shows the old frame as it stood, pixel for pixel away from edges.
        const auto showsTheOldFrame = [&old](const platform::Bitmap& frame) {
            int compared = 0;
            for (int y = 2; y < H; y += 4) {
                for (int x = 2; x < W; x += 4) {
                    const uint32_t want = old.GetPixel(x, y) & 0xFFFFFF;
                    if (!PixelNear(old, x + 1, y + 1, want, 0) || !PixelNear(old, x - 1, y - 1, want, 0))
                        continue;
                    EXPECT_PIXEL(frame, x, y, want);
                    ++compared;
                }
            }
            EXPECT_GT(compared, 500);
        };
        // Over a view drawn after it was taken.
        GpuSpritePtr later = UiView(W, H, 0xFF00FF00);
        showsTheOldFrame(FrameAt("over the ui", 0));
        // With a white fade, and the add program current when it is drawn.
        GpuRenderer::RemoveView(later, true);
        GpuRenderer::whiteFade = 0.5;
        GpuRenderer::SelectProgram(GpuRenderer::addProgram);
        showsTheOldFrame(FrameAt("white fade", 0));
        EXPECT_TRUE(PixelNear(old, 5, 5, 0xFF0000) || rotation != 0);
        GpuRenderer::whiteFade = 0;
        GpuRenderer::FinishRotation();
    }
}

TEST_F(GpuRendererTransitionPixelTest, QuarterTurnFadesTheOldLayoutAndLeavesTheNewOneUpright) {
    FrameClock::state.framePeriod = 1.0 / 60;
    GpuSpritePtr oldLayout = UiView(W, H, 0xFFFF0000);
    (void)GpuRenderer::AnimateRotation(0);
    const auto old = FrameAt("old", 0);
    ASSERT_TRUE(GpuRenderer::AnimateRotation(90));
    ASSERT_TRUE(GpuRenderer::transitionSnapshot);
    // The new layout, as the menu lays it out for the turned screen: green, with a blue mark at its top-left.
    GpuRenderer::RemoveView(oldLayout, true);
    UiView(GpuRenderer::viewWidth, GpuRenderer::viewHeight, 0xFF00FF00);
    Square(0, 0, 12, 0xFF0000FF);
    const auto first = FrameAt("first", 16);
    for (int y = 1; y < H; y += 7) {
        for (int x = 1; x < W; x += 7) EXPECT_PIXEL(first, x, y, old.GetPixel(x, y) & 0xFFFFFF);
    }
    // Half way the old picture shows at half its alpha over the new one at the centre.
    for (int call = 2; call <= 15; ++call) (void)GpuRenderer::AnimateRotation(90);
    ASSERT_NEAR(GpuRenderer::transitionSnapshot->alpha, 0.5, 1e-9);
    const auto half = FrameAt("half", 240);
    EXPECT_PIXEL(half, W / 2, H / 2, 0x808000);
    for (int call = 16; call <= 31; ++call) (void)GpuRenderer::AnimateRotation(90);
    EXPECT_FALSE(GpuRenderer::transitionSnapshot);
    const auto after = FrameAt("after", 500);
    int marked = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const auto v = GpuRenderer::ScreenToView(x + 0.5, y + 0.5);
            if (v.x > 1 && v.x < 11 && v.y > 1 && v.y < 11) {
                EXPECT_PIXEL(after, x, y, 0x0000FF);
                ++marked;
            } else if (v.x > 13 && v.x < GpuRenderer::viewWidth - 1 && v.y > 13 &&
                       v.y < GpuRenderer::viewHeight - 1) {
                EXPECT_TRUE(PixelNear(after, x, y, 0x00FF00))
                    << x << "," << y << " " << PixelText(after, x, y);
            }
        }
    }
    EXPECT_GT(marked, 50);
}

}  // namespace
