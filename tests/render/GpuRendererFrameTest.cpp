// One frame and the view lists on the recording GPU: what is drawn, with which state, in which order.
#include <cmath>

#include "render/RendererFixture.h"

namespace {

using platform::GpuBlend;

// A position in back-buffer pixels with y growing downward, kept in doubles so that tests can
// compare fractions of a pixel.
struct ScreenPoint {
    double x, y;
};

// Starts the renderer on a 400 by 200 recording context and wipes the start-up records, so
// draws[0] and clears[0] belong to the test's own first frame. Records pile up from frame to
// frame, so a test that draws again must call ClearRecords first or read the last entry.
class GpuRendererFrameTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        context = Start(W, H);
        context->ClearRecords();
    }

    void Frame() { GpuRenderer::Render(1, 72, 0, 0, 0); }

    // Where a draw puts a vertex of the view's positions (px, py), in screen pixels from the top-left.
    static ScreenPoint Place(const platform::GpuDrawRecord& draw, double px, double py) {
        // The matrix is stored row by row from the first vertex constant, so clip[row] is the dot
        // product of that row with the vertex. View y points up, which is why callers pass a
        // bottom edge as a negative py.
        const auto& m = draw.vertexConstants;
        const double v[4] = {px, py, -1, 1};
        double clip[4] = {0, 0, 0, 0};
        for (int row = 0; row < 4; ++row) {
            for (int k = 0; k < 4; ++k) clip[row] += m[static_cast<size_t>(row * 4 + k)] * v[k];
        }
        // Perspective divide, then -1..1 is mapped to pixels with y flipped. For example, -0.9
        // across gives 0.1 / 2 * 400 = 20, and 0.7 up gives 0.3 / 2 * 200 = 30.
        return {(clip[0] / clip[3] + 1) / 2 * W, (1 - clip[1] / clip[3]) / 2 * H};
    }

    // Place maps into this size, so it must stay the size passed to Start; the test that resizes
    // the stage does not use Place.
    static constexpr int W = 400;
    static constexpr int H = 200;
    // Not owned here. The tests that dispose of or recreate the context do not touch this pointer
    // afterwards.
    platform::RecordingGpuContext* context = nullptr;
};

TEST_F(GpuRendererFrameTest, PresentTicksTheClockAndLowersTheFlag) {
    UiView(4, 4, 0xFFFFFFFF);
    platform::SetTestClock(1234);
    GpuRenderer::needsRedraw = true;
    // A non-zero start value, so that the reset to 0 by the present can be seen.
    FrameClock::state.frameCallCount = 5;
    Frame();
    EXPECT_EQ(context->presents, 1);
    EXPECT_EQ(FrameClock::state.presentTime, 1234);
    EXPECT_EQ(FrameClock::state.frameCallCount, 0);
    EXPECT_FALSE(GpuRenderer::needsRedraw);
    EXPECT_EQ(GpuRenderer::frameCounter, 1);
    EXPECT_EQ(GpuRenderer::drawLevel, 1);
    ASSERT_EQ(context->clears.size(), 1u);
    EXPECT_EQ(context->clears[0].colour, (std::array<float, 4>{0, 0, 0, 1}));
    // The fade becomes the grey level of the clear colour while its alpha stays 1. The records
    // were not wiped, so back() is the second frame's clear.
    GpuRenderer::whiteFade = 0.5;
    Frame();
    EXPECT_EQ(context->clears.back().colour, (std::array<float, 4>{0.5F, 0.5F, 0.5F, 1}));
}

TEST_F(GpuRendererFrameTest, FreezeDrawsAndPresentsNothing) {
    UiView(4, 4, 0xFFFFFFFF);
    GpuRenderer::freezeTransition = true;
    GpuRenderer::needsRedraw = true;
    Frame();
    EXPECT_EQ(context->presents, 0);
    EXPECT_TRUE(context->draws.empty());
    // The flag stays raised because nothing was presented, so the requested redraw is still
    // pending when the freeze ends.
    EXPECT_TRUE(GpuRenderer::needsRedraw);
}

TEST_F(GpuRendererFrameTest, WithoutContextNothingHappens) {
    GpuRenderer::DisposeContext();
    Frame();
    // Render leaves before it counts the frame.
    EXPECT_EQ(GpuRenderer::frameCounter, 0);
    // No expectation follows: the call merely has to return without a context.
    GpuRenderer::ClearScreen();
}

// Alpha reaches the GPU in two ways: as the fourth constant for normal views, or multiplied into
// the colour constants for additive views and the glow pass.
TEST_F(GpuRendererFrameTest, BlendAndConstantPerKindOfView) {
    struct Case {
        const char* what;
        double alpha;
        bool additive, glow, hover;
        GpuBlend source, destination;
        std::array<float, 4> constant;
        size_t draws;
    };
    // An opaque view uses One as its source factor, a faded one SourceAlpha. Hovering adds the
    // boost to alpha, 1 + 0.25 = 1.25, and the blend stays that of the opaque view. The additive
    // case is hovered too, yet keeps 0.6: the boost does not apply there.
    const Case cases[] = {
        {"opaque", 1, false, false, false, GpuBlend::One, GpuBlend::OneMinusSourceAlpha, {1, 1, 1, 1}, 1},
        {"faded",
         0.5,
         false,
         false,
         false,
         GpuBlend::SourceAlpha,
         GpuBlend::OneMinusSourceAlpha,
         {1, 1, 1, 0.5F},
         1},
        {"hovered", 1, false, false, true, GpuBlend::One, GpuBlend::OneMinusSourceAlpha, {1, 1, 1, 1.25F}, 1},
        {"additive",
         0.6,
         true,
         false,
         true,
         GpuBlend::One,
         GpuBlend::OneMinusSourceColor,
         {0.6F, 0.6F, 0.6F, 1},
         1},
        {"glow",
         0.8,
         false,
         true,
         false,
         GpuBlend::SourceAlpha,
         GpuBlend::OneMinusSourceAlpha,
         {1, 1, 1, 0.8F},
         2},
    };
    for (const Case& c : cases) {
        GpuSpritePtr view = UiView(4, 4, 0xFFFFFFFF);
        view->alpha = c.alpha;
        view->additive = c.additive;
        view->glowPass = c.glow;
        view->pointerOver = c.hover;
        view->hoverAlphaBoost = 0.25;
        context->ClearRecords();
        Frame();
        // An assertion rather than an expectation, because the indexing of draws below relies on
        // the count.
        ASSERT_EQ(context->draws.size(), c.draws) << c.what;
        const auto& draw = context->draws[0];
        EXPECT_EQ(draw.source, c.source) << c.what;
        EXPECT_EQ(draw.destination, c.destination) << c.what;
        // The arrays are compared exactly, so the constants must be the very floats of the table.
        EXPECT_EQ((std::array<float, 4>{draw.fragmentConstants[0], draw.fragmentConstants[1],
                                        draw.fragmentConstants[2], draw.fragmentConstants[3]}),
                  c.constant)
            << c.what;
        EXPECT_EQ(draw.program, GpuRenderer::multiplyProgram.Id()) << c.what;
        // The glow is a second draw of the same view that adds to the target, One and One, with
        // the alpha of 0.8 moved into the colour and the fourth constant left at 1.
        if (c.glow) {
            const auto& glow = context->draws[1];
            EXPECT_EQ(glow.source, GpuBlend::One);
            EXPECT_EQ(glow.destination, GpuBlend::One);
            EXPECT_FLOAT_EQ(glow.fragmentConstants[0], 0.8F);
            EXPECT_FLOAT_EQ(glow.fragmentConstants[3], 1);
        }
        // Takes the view out again so that the next case's frame holds just its own view.
        GpuRenderer::RemoveView(view, true);
    }
}

// Four views are each left out for a different reason, and the fifth, added last, proves that
// skipping them does not end the pass.
TEST_F(GpuRendererFrameTest, WhatIsNotDrawn) {
    GpuSpritePtr hidden = UiView(4, 4, 0xFFFFFFFF);
    hidden->visible = false;
    GpuSpritePtr clear = UiView(4, 4, 0xFFFFFFFF);
    clear->alpha = 0;
    GpuSpritePtr overlay = UiView(4, 4, 0xFFFFFFFF);
    overlay->hitAtGivenPoint = true;  // drawn only over the lens pass in VR
    GpuRenderer::AddUiView();         // no texture
    GpuSpritePtr shown = UiView(4, 4, 0xFFFFFFFF);
    Frame();
    EXPECT_EQ(context->draws.size(), 1u);
    EXPECT_EQ(GpuRenderer::viewsDrawn, 1);
    // The position buffer identifies the view behind a draw, so this shows that the one draw
    // belongs to the right view.
    EXPECT_EQ(context->draws[0].streams[0].buffer, shown->positionBuffer.Id());
}

TEST_F(GpuRendererFrameTest, DrawCountsAndOneProgramSelectionPerPass) {
    for (int i = 0; i < 5; ++i) UiView(4, 4, 0xFFFFFFFF);
    const platform::Bitmap scene = Solid(4, 4, 0xFFFFFFFF);
    GpuSpritePtr glowing = GpuRenderer::AddSceneView(&scene);
    glowing->glowPass = true;
    Frame();
    // Five UI views and one scene view make 6 views; the scene view's glow pass adds a draw,
    // giving 7. The viewsDrawn counter counts views, not draws.
    EXPECT_EQ(context->draws.size(), 7u);
    EXPECT_EQ(GpuRenderer::viewsDrawn, 6);
    // Scene views come before UI views.
    EXPECT_EQ(context->draws[0].streams[0].buffer, glowing->positionBuffer.Id());
    // Counted over the whole frame: scene views, glow pass and UI views share one program, so a
    // second selection would be redundant.
    const auto selections = std::count(context->calls.begin(), context->calls.end(), "setProgram");
    EXPECT_EQ(selections, 1);
}

TEST_F(GpuRendererFrameTest, PlacementPivotAndScale) {
    GpuSpritePtr view = UiView(10, 10, 0xFFFFFFFF);
    view->x = 20;
    view->y = 30;
    Frame();
    ScreenPoint topLeft = Place(context->draws[0], 0, 0);
    // The view is 10 by 10 and extends downward from its origin, so its bottom-right corner is
    // (10, -10).
    ScreenPoint bottomRight = Place(context->draws[0], 10, -10);
    EXPECT_NEAR(topLeft.x, 20, 1e-4);
    EXPECT_NEAR(topLeft.y, 30, 1e-4);
    EXPECT_NEAR(bottomRight.x, 30, 1e-4);
    EXPECT_NEAR(bottomRight.y, 40, 1e-4);
    // Scaled by 2 about the pivot (5, 5): shifted by pivot x (1 - scale).
    view->scaleX = view->scaleY = 2;
    // The corner moves to 20 + 5 * (1 - 2) = 15 and 30 - 5 = 25; the doubled size of 20 then puts
    // the opposite corner at (35, 45).
    view->pivotX = view->pivotY = 5;
    context->ClearRecords();
    Frame();
    topLeft = Place(context->draws[0], 0, 0);
    bottomRight = Place(context->draws[0], 10, -10);
    EXPECT_NEAR(topLeft.x, 15, 1e-4);
    EXPECT_NEAR(topLeft.y, 25, 1e-4);
    EXPECT_NEAR(bottomRight.x, 35, 1e-4);
    EXPECT_NEAR(bottomRight.y, 45, 1e-4);
}

TEST_F(GpuRendererFrameTest, RotationTurnsClockwiseAsScreenToViewUndoes) {
    GpuSpritePtr view = UiView(10, 10, 0xFFFFFFFF);
    view->x = 20;
    view->y = 30;
    // The view's own rotation turns it about its top-left corner, clockwise on screen.
    view->rotation = 90;
    view->rotateWithScreen = false;
    Frame();
    // The corner lies 10 to the right of the origin; a clockwise quarter turn points that offset
    // down, from (20, 30) to (20, 40).
    const ScreenPoint right = Place(context->draws[0], 10, 0);  // the top-right corner goes below
    EXPECT_NEAR(right.x, 20, 1e-4);
    EXPECT_NEAR(right.y, 40, 1e-4);
    // The screen rotation: a view drawn in the turned frame sits where ScreenToView finds it.
    view->rotation = 0;
    view->rotateWithScreen = true;
    GpuRenderer::SetRotation(90);
    context->ClearRecords();
    Frame();
    const ScreenPoint drawn = Place(context->draws[0], 0, 0);
    // A round trip: whatever pixel the corner is drawn at, ScreenToView must return the view's own
    // x and y. Changing the drawing transform without its inverse breaks this, and with it the
    // match between drawn and found positions.
    const auto back = GpuRenderer::ScreenToView(drawn.x, drawn.y);
    EXPECT_NEAR(back.x, 20, 1e-3);
    EXPECT_NEAR(back.y, 30, 1e-3);
    // The remaining quarter turn and the half turn, since a sign error could pass at one angle and
    // fail at another.
    for (const double angle : {-90.0, 180.0}) {
        GpuRenderer::SetRotation(angle);
        context->ClearRecords();
        Frame();
        const ScreenPoint at = Place(context->draws[0], 0, 0);
        const auto found = GpuRenderer::ScreenToView(at.x, at.y);
        EXPECT_NEAR(found.x, 20, 1e-3) << angle;
        EXPECT_NEAR(found.y, 30, 1e-3) << angle;
    }
}

TEST_F(GpuRendererFrameTest, CropOffsetAndDownscaleKeepTheFullSize) {
    platform::Bitmap bitmap(40, 30);
    bitmap.SetPixel(12, 7, 0xFFFFFFFF);
    // The pixel set at (12, 7) is where the cropped view begins, so its corner is drawn at 100 +
    // 12 and 50 + 7 although x and y still refer to the uncropped bitmap.
    GpuSpritePtr cropped = GpuRenderer::AddUiView(&bitmap, true);
    cropped->x = 100;
    cropped->y = 50;
    Frame();
    ScreenPoint at = Place(context->draws[0], 0, 0);
    EXPECT_NEAR(at.x, 112, 1e-4);
    EXPECT_NEAR(at.y, 57, 1e-4);
    GpuRenderer::RemoveView(cropped, true);
    // A 3000-pixel bitmap drawn from a 2048-pixel texture still spans 3000 pixels.
    GpuSpritePtr wide = UiView(3000, 10, 0xFFFFFFFF);
    context->ClearRecords();
    Frame();
    const ScreenPoint left = Place(context->draws[0], 0, 0);
    // The vertex at drawnWidth is the right edge in the view's own coordinates; the matrix must
    // stretch it back to the bitmap's width. That it lies far outside the 400-pixel screen does
    // not matter to Place.
    const ScreenPoint right = Place(context->draws[0], wide->texture->drawnWidth, 0);
    EXPECT_NEAR(right.x - left.x, 3000, 1e-2);
}

TEST_F(GpuRendererFrameTest, GlyphStringWithLineFeed) {
    // The atlas is 16 by 16 cells of 10 by 12 pixels, indexed by character code.
    GpuSpritePtr view = UiView(16 * 10, 16 * 12, 0xFFFFFFFF);
    std::vector<int> advances(256, 0);
    advances['1'] = 6;
    advances['2'] = 7;
    advances['3'] = 8;
    view->SetGlyphGrid(10, 12, advances);
    view->x = 5;
    view->y = 6;
    // '1' starts at x = 5 and '2' at 5 + 6 = 11. The line feed returns to x = 5 and goes down one
    // cell, 6 + 12 = 18. '3' advances by 8, so the control code lands at 13. Code 256 is past the
    // 256 advances and draws nothing, which leaves 4 draws.
    view->text = "12\n3\x01\xC4\x80";  // a control code draws an empty cell; U+0100 is outside the table
    Frame();
    ASSERT_EQ(context->draws.size(), 4u);
    const ScreenPoint one = Place(context->draws[0], 0, 0);
    const ScreenPoint two = Place(context->draws[1], 0, 0);
    const ScreenPoint three = Place(context->draws[2], 0, 0);
    const ScreenPoint control = Place(context->draws[3], 0, 0);
    EXPECT_NEAR(one.x, 5, 1e-4);
    EXPECT_NEAR(one.y, 6, 1e-4);
    EXPECT_NEAR(two.x, 11, 1e-4);
    EXPECT_NEAR(three.x, 5, 1e-4);
    EXPECT_NEAR(three.y, 18, 1e-4);
    EXPECT_NEAR(control.x, 13, 1e-4);
    // The last glyph's cell: column 1, row 0 of the atlas.
    const auto& coords = *context->VertexData(view->texture->uvBuffer.Id());
    // Code 1 is in column 1, whose left edge is 1/16; row 0 runs from 0 to 1/16, the values
    // checked in coords[3] and coords[1].
    EXPECT_FLOAT_EQ(coords[0], 1.0F / 16);
    EXPECT_FLOAT_EQ(coords[1], 1.0F / 16);
    EXPECT_FLOAT_EQ(coords[3], 0);
}

TEST_F(GpuRendererFrameTest, RenderTargetViewSelectsTheMultiplyProgram) {
    GpuSpritePtr view = UiView(4, 4, 0xFFFFFFFF);
    Frame();
    GpuSpritePtr snapshot = std::make_shared<GpuSprite>();
    auto target = std::make_shared<GpuTexture>(32, 32);
    target->renderTarget = true;
    ASSERT_TRUE(target->UploadTexture(context));  // render targets are made at once by their owner
    snapshot->SetTexture(target, true);
    GpuRenderer::transitionSnapshot = snapshot;
    // Another program is selected on purpose, so that the draw below passes only if DrawScene
    // switches back.
    GpuRenderer::SelectProgram(GpuRenderer::addProgram);
    // Without this the ordinary view would be drawn as well and the snapshot would not be the
    // single draw.
    GpuRenderer::RemoveView(view, true);
    context->ClearRecords();
    GpuRenderer::DrawScene();
    ASSERT_EQ(context->draws.size(), 1u);
    EXPECT_EQ(context->draws[0].program, GpuRenderer::multiplyProgram.Id());
    EXPECT_EQ(context->draws[0].source, GpuBlend::One);
    // One and Zero replace what is in the target instead of blending with it.
    EXPECT_EQ(context->draws[0].destination, GpuBlend::Zero);
}

TEST_F(GpuRendererFrameTest, MovingViews) {
    GpuSpritePtr a = UiView(4, 4, 0xFFFFFFFF);
    GpuSpritePtr b = UiView(4, 4, 0xFFFFFFFF);
    GpuSpritePtr c = UiView(4, 4, 0xFFFFFFFF);
    // False means that nothing moved: b is already at index 1, and c is already last, which is the
    // front.
    EXPECT_FALSE(GpuRenderer::MoveView(b, 1));
    EXPECT_FALSE(GpuRenderer::BringViewToFront(c));
    EXPECT_TRUE(GpuRenderer::MoveView(c, 0));
    EXPECT_EQ(GpuRenderer::uiViews, (std::vector<GpuSpritePtr>{c, a, b}));
    EXPECT_TRUE(GpuRenderer::BringViewToFront(c));
    EXPECT_EQ(GpuRenderer::uiViews, (std::vector<GpuSpritePtr>{a, b, c}));
    GpuSpritePtr stray = std::make_shared<GpuSprite>();
    // A view that is not in a list must not be inserted by a move; the unchanged size below
    // confirms it.
    EXPECT_FALSE(GpuRenderer::MoveView(stray, 0));
    EXPECT_FALSE(GpuRenderer::BringViewToFront(stray));
    EXPECT_EQ(GpuRenderer::uiViews.size(), 3u);
}

TEST_F(GpuRendererFrameTest, RemovingViews) {
    GpuSpritePtr kept = UiView(4, 4, 0xFFFFFFFF);
    // With false the view leaves the list and its texture is unregistered, but the texture keeps
    // its content. No frame has run, so the bitmap is still waiting for upload and serves as the
    // sign of disposal.
    GpuRenderer::RemoveView(kept, false);
    EXPECT_TRUE(GpuRenderer::uiViews.empty());
    EXPECT_TRUE(GpuRenderer::allTextures.empty());
    EXPECT_TRUE(kept->texture->pendingBitmap.has_value());  // not disposed
    // A view in no list still disposes the texture it owns.
    EXPECT_TRUE(kept->texture->pendingBitmap.has_value());
    GpuRenderer::RemoveView(kept, true);
    EXPECT_FALSE(kept->texture->pendingBitmap.has_value());
    // A null view is accepted and ignored.
    GpuRenderer::RemoveView(nullptr, true);
    // A texture made for swapping stays registered until released.
    const platform::Bitmap bitmap = Solid(2, 2, 0xFFFFFFFF);
    GpuTexturePtr texture = GpuRenderer::CreateTexture2D(&bitmap);
    EXPECT_EQ(GpuRenderer::allTextures.size(), 1u);
    EXPECT_EQ(texture->drawnWidth, 2);
    GpuRenderer::ReleaseTexture(texture, true);
    EXPECT_TRUE(GpuRenderer::allTextures.empty());
}

TEST_F(GpuRendererFrameTest, NewContextResetsThe2DSide) {
    GpuSpritePtr view = UiView(4, 4, 0xFFFFFFFF);
    Frame();
    // The first frame must have made the buffer, otherwise its absence after the new context would
    // prove nothing.
    ASSERT_TRUE(view->positionBuffer);
    GpuRenderer::needsRedraw = false;
    GpuRenderer::RecreateContext();
    // The new context is delivered through the result queue, so the checks have to come after the
    // poll.
    platform::ResultQueue::Poll();
    EXPECT_FALSE(view->positionBuffer);
    EXPECT_FALSE(view->texture->HasGpuTexture());
    EXPECT_TRUE(GpuRenderer::needsRedraw);
    EXPECT_TRUE(GpuRenderer::contextCreated);
}

TEST_F(GpuRendererFrameTest, BackBufferFollowsTheStage) {
    EXPECT_TRUE(GpuRenderer::EnsureBackBufferSize());
    platform::HeadlessStage::Current()->Resize(300, 100);
    EXPECT_TRUE(GpuRenderer::EnsureBackBufferSize());
    EXPECT_EQ(GpuRenderer::screenWidth, 300);
    EXPECT_EQ(GpuRenderer::viewHeight, 100);
    EXPECT_EQ(GpuRenderer::theContext3D->BackBufferWidth(), 300);
    // The back buffer counts toward the texture memory at 4 bytes a pixel; with no textures made
    // here it is the whole sum, 120000.
    EXPECT_EQ(GpuTexture::textureBytes, 300 * 100 * 4);
    // Without a context the size is only taken.
    GpuRenderer::DisposeContext();
    platform::HeadlessStage::Current()->Resize(200, 100);
    // False reports that there is no back buffer to draw to, although the screen and view sizes
    // below have followed the stage.
    EXPECT_FALSE(GpuRenderer::EnsureBackBufferSize());
    EXPECT_EQ(GpuRenderer::screenWidth, 200);
    EXPECT_EQ(GpuRenderer::viewWidth, 200);
}

TEST_F(GpuRendererFrameTest, OverlayOffsetReset) {
    GpuRenderer::overlayOffsetX = 12;
    GpuRenderer::overlayOffsetY = 7;
    GpuRenderer::ResetOverlayOffset();
    EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetX, 0);
    EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetY, 0);
    // A menu level below the main one with more than five strip columns keeps its pan unless forced.
    PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
    MenuScreen::shownLevel = 1;
    ViewerConfig::vrStripColumns = 6;
    GpuRenderer::overlayOffsetX = 12;
    GpuRenderer::ResetOverlayOffset();
    EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetX, 12);
    // Five is not more than five, so the boundary value still resets the pan.
    ViewerConfig::vrStripColumns = 5;
    GpuRenderer::ResetOverlayOffset();
    EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetX, 0);
    ViewerConfig::vrStripColumns = 6;
    GpuRenderer::overlayOffsetX = 12;
    GpuRenderer::ResetOverlayOffset(true);
    EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetX, 0);
    // The shell is shared static state, so the menu is removed before another test can see it.
    PanoramaViewer::shell.menu.reset();
}

TEST_F(GpuRendererFrameTest, FailedDrawIsLoggedAndCounted) {
    UiView(4, 4, 0xFFFFFFFF);
    context->failDraws = true;
    context->failClears = true;
    Frame();
    EXPECT_TRUE(Logged("theContext3D.drawTriangles() - "));
    EXPECT_TRUE(Logged("theContext3D.clear() - "));
    // A failed draw still counts as a drawn view, and the frame goes on to its present instead of
    // stopping at the error.
    EXPECT_EQ(GpuRenderer::viewsDrawn, 1);
    EXPECT_EQ(context->presents, 1);
}

}  // namespace
