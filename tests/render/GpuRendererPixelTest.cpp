// The renderer on Mesa llvmpipe through EGL surfaceless: frames read back and compared within 2/255, away
// from bilinear edges. A failing frame is written next to the test log.
#include "render/RendererFixture.h"
#include "fixture/HeadlessRenderer.h"
#include "platform/display_list.h"
#include "ui/TooltipButton.h"
#include "support/GpuTestSupport.h"

namespace {

using testsupport::PixelNear;
using testsupport::PixelText;

// Each test places a few views in screen pixels, draws one frame with a fixed camera and checks
// single pixels of the picture read back. The positions are worked out by hand from the view's
// corner, size and scale, mostly with one sample just inside an edge and one just outside. Views
// have to be fully set up before Frame, which renders and reads back in one go. The small 160 x
// 100 frame bounds the coordinates that can be used.
class GpuRendererPixelTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        auto stage = testsupport::MakeHeadlessStage();
        // The skip leaves SetUp before the renderer is started, and GoogleTest then passes over
        // the test body.
        if (!stage) GTEST_SKIP() << "EGL surfaceless is not available";
        ASSERT_TRUE(HeadlessRenderer::Start(std::move(stage), W, H));
    }

    platform::Bitmap Frame(const char* name) {
        // The camera arguments stay the same throughout, so differences between frames come from
        // the views and the renderer's state.
        GpuRenderer::Render(1, 72, 0, 0, 0);
        return frames.ReadBack(name, GpuRenderer::theContext3D.get());
    }

    void TearDown() override {
        // Reached after fatal assertions too, so a frame read before one can still be written.
        frames.WriteIfFailed();
        RendererFixture::TearDown();
    }

    static constexpr int W = 160;
    static constexpr int H = 100;
    testsupport::KeptFrames frames;
};

#define EXPECT_PIXEL(frame, x, y, rgb) EXPECT_TRUE(PixelNear(frame, x, y, rgb)) << PixelText(frame, x, y)

TEST_F(GpuRendererPixelTest, OpaqueViewCoversExactlyItsPixels) {
    GpuSpritePtr view = UiView(10, 10, 0xFFFF0000);
    view->x = 20;
    view->y = 30;
    const auto frame = Frame("exact");
    // A view of 10 pixels at (20, 30) covers columns 20 to 29 and rows 30 to 39. Its four corner
    // pixels must be filled, and the pixels one step beyond each side must not.
    for (const auto& [x, y] : {std::pair{20, 30}, {29, 39}, {29, 30}, {20, 39}, {25, 35}}) {
        EXPECT_PIXEL(frame, x, y, 0xFF0000);
    }
    for (const auto& [x, y] : {std::pair{19, 30}, {30, 30}, {20, 29}, {20, 40}})
        EXPECT_PIXEL(frame, x, y, 0x000000);
}

TEST_F(GpuRendererPixelTest, PivotAndScale) {
    GpuSpritePtr view = UiView(10, 10, 0xFF00FF00);
    view->x = 20;
    view->y = 30;
    view->scaleX = view->scaleY = 2;
    // The pivot point stays where it was, at 20 + 5 = 25 across. Doubling around it gives columns
    // 15 to 34 and rows 25 to 44. Scaling from the corner would give columns 20 to 39 instead,
    // leaving 16 empty and filling 36.
    view->pivotX = view->pivotY = 5;
    const auto frame = Frame("pivot");
    EXPECT_PIXEL(frame, 16, 26, 0x00FF00);
    EXPECT_PIXEL(frame, 33, 43, 0x00FF00);
    EXPECT_PIXEL(frame, 13, 30, 0x000000);
    EXPECT_PIXEL(frame, 36, 30, 0x000000);
}

TEST_F(GpuRendererPixelTest, RotatedWithTheScreenWhereScreenToViewFindsIt) {
    GpuRenderer::SetRotation(90);
    GpuSpritePtr view = UiView(10, 10, 0xFF0000FF);
    view->x = 20;
    view->y = 30;
    const auto frame = Frame("rotated");
    // Screen points whose view coordinates lie inside and outside the view.
    int inside = 0, outside = 0;
    for (int y = 0; y < H; y += 3) {
        for (int x = 0; x < W; x += 3) {
            // The half added to x and y takes the pixel's centre. Since the expectation comes from
            // ScreenToView, this checks that hit testing and drawing use the same rotation.
            const auto v = GpuRenderer::ScreenToView(x + 0.5, y + 0.5);
            // The view spans 20 to 30 by 30 to 40 in view coordinates. A margin of one unit on
            // either side leaves out blended edge pixels, which are counted neither as inside nor
            // as outside.
            const bool in = v.x > 21 && v.x < 29 && v.y > 31 && v.y < 39;
            const bool out = v.x < 19 || v.x > 31 || v.y < 29 || v.y > 41;
            if (in) {
                EXPECT_PIXEL(frame, x, y, 0x0000FF);
                ++inside;
            }
            if (out && PixelNear(frame, x, y, 0x0000FF)) ++outside;
        }
    }
    // Guards against a loop that checked nothing: with steps of 3, an inner square of 8 units
    // catches at least 2 x 2 samples.
    EXPECT_GT(inside, 3);
    EXPECT_EQ(outside, 0);
}

TEST_F(GpuRendererPixelTest, CropOffsetAndLargeBitmap) {
    platform::Bitmap bitmap(40, 30);
    for (int y = 7; y < 11; ++y) {
        for (int x = 12; x < 16; ++x) bitmap.SetPixel(x, y, 0xFFFF0000);
    }
    // Cropping the transparent margin must not move the picture: the red block at (12, 7) still
    // appears at 100 + 12 = 112 and 50 + 7 = 57, four pixels each way.
    GpuSpritePtr cropped = GpuRenderer::AddUiView(&bitmap, true);
    cropped->x = 100;
    cropped->y = 50;
    // A bitmap wider than the texture limit, shown at a tenth of its full size.
    GpuSpritePtr wide = UiView(3000, 20, 0xFF00FF00);
    wide->scaleX = 0.05;
    wide->y = 80;
    const auto frame = Frame("crop");
    EXPECT_PIXEL(frame, 113, 58, 0xFF0000);
    EXPECT_PIXEL(frame, 110, 58, 0x000000);
    EXPECT_PIXEL(frame, 113, 55, 0x000000);
    // The texture is reduced to 2048, but the view keeps its width of 3000, so it is 3000 x 0.05 =
    // 150 pixels wide on screen. Measured by the texture it would end near column 102 and miss the
    // sample at 145.
    EXPECT_EQ(wide->texture->textureWidth, 2048);
    EXPECT_PIXEL(frame, 145, 90, 0x00FF00);
    EXPECT_PIXEL(frame, 152, 90, 0x000000);
}

TEST_F(GpuRendererPixelTest, NineSliceCornersAreNotStretched) {
    platform::Bitmap frameBitmap(30, 30);
    frameBitmap.Fill(0xFF0000FF);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) frameBitmap.SetPixel(x, y, 0xFF00FF00);
    }
    GpuSpritePtr view = GpuRenderer::AddUiView(&frameBitmap);
    // With this shape the green corner keeps its 10 pixels and ends at column 19. Plain stretching
    // from 30 to 120 would carry it to column 49 and turn the sample at (35, 12) green.
    view->texture->shapeKind = GpuTexture::BORDER;
    view->width = 120;
    view->height = 80;
    view->x = 10;
    view->y = 10;
    const auto frame = Frame("nine-slice");
    EXPECT_PIXEL(frame, 12, 12, 0x00FF00);
    EXPECT_PIXEL(frame, 17, 17, 0x00FF00);
    EXPECT_PIXEL(frame, 35, 12, 0x0000FF);
    EXPECT_PIXEL(frame, 12, 35, 0x0000FF);
    EXPECT_PIXEL(frame, 125, 85, 0x0000FF);
}

TEST_F(GpuRendererPixelTest, BlendsOverAKnownBackground) {
    GpuRenderer::whiteFade = 0.2;  // the clear: 51 in each channel
    GpuSpritePtr faded = UiView(20, 20, 0xFFFFFFFF);
    faded->alpha = 0.5;
    GpuSpritePtr hovered = UiView(20, 20, 0xFFFFFFFF);
    hovered->x = 30;
    hovered->alpha = 0.5;
    hovered->pointerOver = true;
    hovered->hoverAlphaBoost = 0.5;
    GpuSpritePtr additive = UiView(20, 20, 0xFF800000);
    additive->x = 60;
    additive->additive = true;
    GpuSpritePtr glowing = UiView(20, 20, 0xFF404040);
    glowing->x = 90;
    glowing->glowPass = true;
    platform::Bitmap half(20, 20);
    // The blend expects premultiplied colour, so the red is stored as 80, not FF; otherwise the
    // red channel would saturate.
    half.Fill(platform::Premultiply(0x80FF0000));
    GpuSpritePtr halfRed = GpuRenderer::AddUiView(&half);
    halfRed->x = 120;
    const auto frame = Frame("blends");
    EXPECT_PIXEL(frame, 10, 10, 0x999999);  // 0.5 x 255 + 0.5 x 51
    EXPECT_PIXEL(frame, 40, 10, 0xFFFFFF);  // alpha 0.5 + boost 0.5
    // Screen blend: 0.502 + 0.2 x (1 - 0.502) in red, the background alone elsewhere.
    EXPECT_PIXEL(frame, 70, 10, 0x993333);
    // Glowing adds the opaque 40 to itself, giving 80; the grey background is already covered by
    // the first drawing.
    EXPECT_PIXEL(frame, 100, 10, 0x808080);  // drawn, then added once more
    EXPECT_PIXEL(frame, 130, 10, 0x991919);  // premultiplied 0x80 red over the grey: 128 + 51 x 0.498
}

TEST_F(GpuRendererPixelTest, GlyphStringWithALineFeed) {
    constexpr int CELL = 8;
    platform::Bitmap atlas(16 * CELL, 16 * CELL);
    const std::pair<int, uint32_t> glyphs[] = {{'1', 0xFFFF0000}, {'2', 0xFF00FF00}, {'3', 0xFF0000FF}};
    for (const auto& [code, colour] : glyphs) {
        for (int y = 0; y < CELL; ++y) {
            for (int x = 0; x < CELL; ++x)
                atlas.SetPixel((code % 16) * CELL + x, (code / 16) * CELL + y, colour);
        }
    }
    GpuSpritePtr view = GpuRenderer::AddUiView(&atlas);
    // The table is indexed by character code; codes left at 0 do not move the pen.
    std::vector<int> advances(256, 0);
    advances['1'] = advances['2'] = advances['3'] = CELL;
    view->SetGlyphGrid(CELL, CELL, advances);
    view->x = 40;
    view->y = 40;
    view->text = "12\n3";
    const auto frame = Frame("glyphs");
    EXPECT_PIXEL(frame, 44, 44, 0xFF0000);
    EXPECT_PIXEL(frame, 52, 44, 0x00FF00);
    // The line feed returns to the view's left edge and goes down one cell, so '3' starts at (40,
    // 48), below '1'. The cell beside it stays empty.
    EXPECT_PIXEL(frame, 44, 52, 0x0000FF);
    EXPECT_PIXEL(frame, 52, 52, 0x000000);
}

TEST_F(GpuRendererPixelTest, LostContextRebuildsAndPendingViewsReturn) {
    GpuSpritePtr uploaded = UiView(10, 10, 0xFFFF0000);
    auto frame = Frame("before-loss");
    EXPECT_PIXEL(frame, 5, 5, 0xFF0000);
    // Created after the first frame, this view has not been uploaded when the context is lost, so
    // its bitmap is still there for the new context.
    GpuSpritePtr pending = UiView(10, 10, 0xFF00FF00);
    pending->x = 20;
    ASSERT_TRUE(platform::SimulateContextLoss());
    int presented = 0;
    // Installed after the first frame, so the count covers just the frames since the loss.
    platform::SetPresentSink([&presented](const platform::Bitmap&) { ++presented; });
    GpuRenderer::Render(1, 72, 0, 0, 0);  // skipped: the context is asked for anew
    EXPECT_EQ(presented, 0);
    EXPECT_FALSE(GpuRenderer::HasContext());
    // The new context arrives as a queued result; until the queue is polled, the renderer has none
    // to draw with.
    platform::ResultQueue::Poll(true);
    ASSERT_TRUE(GpuRenderer::contextReady);
    frame = Frame("after-loss");
    EXPECT_EQ(presented, 1);
    EXPECT_PIXEL(frame, 25, 5, 0x00FF00);
    EXPECT_PIXEL(frame, 5, 5, 0x000000);  // its bitmap was freed at upload: its owner must make it again
}

// The stage's 2D list lies over the GPU frame: a tooltip button at half alpha over a blue view.
TEST_F(GpuRendererPixelTest, TheStagesListLiesOverTheFrameWithItsAlpha) {
    UiView(W, H, 0xFF0000FF);
    TooltipButton button;
    auto picture = std::make_shared<platform::DisplayObject>();
    picture->bitmap = std::make_shared<const platform::Bitmap>(Solid(40, 30, 0xFFFF0000));
    button.sprite->AddChild(picture);
    button.sprite->x = 50;
    button.sprite->y = 20;
    // The alpha is set on the button's sprite, not on the picture, so it must carry down to the
    // child: half red over blue gives 80 and 7F.
    button.sprite->alpha = 0.5;
    platform::DisplayList::Root()->AddChild(button.sprite);
    const auto frame = Frame("overlay");
    EXPECT_PIXEL(frame, 51, 21, 0x80007F);
    EXPECT_PIXEL(frame, 89, 49, 0x80007F);
    // The picture covers columns 50 to 89 and rows 20 to 49, so this sample and the two after it
    // lie one pixel beyond its left, right and bottom edges.
    EXPECT_PIXEL(frame, 49, 35, 0x0000FF);
    EXPECT_PIXEL(frame, 90, 35, 0x0000FF);
    EXPECT_PIXEL(frame, 70, 50, 0x0000FF);
}

}  // namespace
