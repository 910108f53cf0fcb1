// The VR frame on the recording GPU: the eye views and their textures, where they stand, the camera's VR
// terms, the eye passes, the lens pass with its programs, constants and streams, and the views over the
// finished screen.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/VrFixture.h"

namespace {

using platform::GpuDrawRecord;

// Each test starts in VR on a landscape screen. The renderer and viewer settings are static and
// shared, so a test that needs another screen calls Fresh() and EnterVr() itself and then stores
// the new context.
class GpuRendererVrTest : public VrFixture {
protected:
    static constexpr int W = 1920;
    static constexpr int H = 1080;

    void SetUp() override {
        VrFixture::SetUp();
        // A failed fatal assertion in SetUp keeps the test body from running, so the bodies can
        // dereference context without checking it.
        context = EnterVr(ViewerConfig::VIEWER_CARDBOARD_V2, W, H);
        ASSERT_NE(context, nullptr);
    }

    // The draws into the back buffer with one of the lens programs.
    std::vector<GpuDrawRecord> LensDraws() const {
        // Target 0 is the back buffer. The divider and the overlay views are drawn there too, but
        // with a program outside the lens table, so the slot lookup filters them out.
        std::vector<GpuDrawRecord> draws;
        for (const auto& draw : context->draws) {
            if (draw.target == 0 && SlotOf(draw.program) >= 0) draws.push_back(draw);
        }
        return draws;
    }

    static int SlotOf(uint32_t program) {
        // Slots 0 to 2 are the chroma modes, and slots 3 to 5 are the same modes with the
        // vignette: mode 2 with a vignette is slot 5. The result -1 marks any other program.
        for (int slot = 0; slot < 6; ++slot) {
            if (GpuRenderer::lensPrograms[static_cast<size_t>(slot)].Id() == program) return slot;
        }
        return -1;
    }

    // Where a draw puts a vertex (px, py) of its positions, in screen pixels from the top-left.
    static std::pair<double, double> Place(const GpuDrawRecord& draw, double px, double py) {
        // The constants are read as a row-major matrix applied to a column vector, with z at -1
        // because view positions lie in that plane. Clip y points up and screen y down, hence the
        // flipped sign: clip (0, 0) with w 1 on a 1920 x 1080 screen becomes (960, 540).
        const auto& m = draw.vertexConstants;
        const double v[4] = {px, py, -1, 1};
        double clip[4] = {0, 0, 0, 0};
        for (int row = 0; row < 4; ++row) {
            for (int k = 0; k < 4; ++k) clip[row] += m[static_cast<size_t>(row * 4 + k)] * v[k];
        }
        return {(clip[0] / clip[3] + 1) / 2 * GpuRenderer::screenWidth,
                (1 - clip[1] / clip[3]) / 2 * GpuRenderer::screenHeight};
    }

    // Tests that restart the renderer and go on to read its records must assign this again first.
    platform::RecordingGpuContext* context = nullptr;
};

TEST_F(GpuRendererVrTest, MonoSharesOneTextureWhoseScissorHoldsBothEyes) {
    VrFrame();
    ASSERT_TRUE(GpuRenderer::HasEyeViews());
    const auto& eyes = GpuRenderer::stereoTexture;
    EXPECT_EQ(eyes[0]->eye, GpuSprite::LEFT_EYE);
    EXPECT_EQ(eyes[1]->eye, GpuSprite::RIGHT_EYE);
    EXPECT_EQ(eyes[1]->texture, eyes[0]->texture);
    // Only one of the two views may own the shared texture, so that dropping the views disposes of
    // it once.
    EXPECT_TRUE(eyes[0]->ownsTexture);
    EXPECT_FALSE(eyes[1]->ownsTexture);
    const GpuTexture& texture = EyeTexture(0);
    EXPECT_EQ(texture.shapeKind, GpuTexture::MATRIX);
    EXPECT_TRUE(texture.renderTarget);
    EXPECT_EQ(texture.textureWidth, static_cast<int>(std::ceil(ViewerConfig::viewportSpanPx)));
    EXPECT_EQ(texture.textureWidth, texture.textureHeight);
    EXPECT_EQ(ViewerConfig::renderTextureSize, texture.textureWidth);
    EXPECT_EQ(texture.debugName, "stereoTexture[0]");
    // Both eyes' bounds, cut to one texel inside the texture.
    const auto& s = GpuRenderer::eyeScissor[0];
    // With one texture for both eyes the scissor is the union of their bounds: bounds of 40 to 900
    // and 60 to 930 would give 40 to 930. The limits 1 and width - 1 keep the outermost texels
    // undrawn.
    const int x0 = std::max(1, std::min(ViewerConfig::leftBoundX0, ViewerConfig::rightBoundX0));
    const int x1 =
        std::min(texture.textureWidth - 1, std::max(ViewerConfig::leftBoundX1, ViewerConfig::rightBoundX1));
    EXPECT_EQ(s.x, x0);
    EXPECT_EQ(s.x + s.width, x1);
    EXPECT_GE(s.y, 1);
    EXPECT_LE(s.y + s.height, texture.textureHeight - 1);
    // One eye pass, into the one texture, inside that scissor.
    SceneSquare(20, 0xFFFF0000, 100, 100);
    // The first frame built the views. Clearing the records here leaves only the second frame to
    // count.
    context->ClearRecords();
    VrFrame();
    int eyeDraws = 0;
    for (const auto& draw : context->draws) {
        // Draws into the back buffer belong to the lens pass and what follows it, not to the eye
        // pass counted here.
        if (draw.target == 0) continue;
        ++eyeDraws;
        EXPECT_EQ(draw.target, texture.GetTexture().Id());
        // The scissor is optional in the record, so it has to be present before the lines below
        // read through it.
        ASSERT_TRUE(draw.scissor);
        EXPECT_EQ(draw.scissor->x, s.x);
        EXPECT_EQ(draw.scissor->width, s.width);
    }
    EXPECT_EQ(eyeDraws, 2);  // the square and the lens border
}

TEST_F(GpuRendererVrTest, StereoGetsTwoTexturesAndSwitchingToMonoRebuildsWithOne) {
    GpuRenderer::stereoRendering = true;
    VrFrame();
    // These copies keep hold of the old textures, which are examined after the switch to mono has
    // put another one into the eye views.
    const GpuTexturePtr left = GpuRenderer::stereoTexture[0]->texture;
    const GpuTexturePtr right = GpuRenderer::stereoTexture[1]->texture;
    ASSERT_NE(left, right);
    EXPECT_TRUE(GpuRenderer::stereoTexture[1]->ownsTexture);
    EXPECT_EQ(right->debugName, "stereoTexture[1]");
    // Each eye's area on its own texture.
    EXPECT_EQ(GpuRenderer::eyeScissor[0].x, std::max(1, ViewerConfig::leftBoundX0));
    // In stereo the second eye starts at its own left bound, where mono takes the smaller bound of
    // the two eyes for its single scissor.
    EXPECT_EQ(GpuRenderer::eyeScissor[1].x, std::max(1, ViewerConfig::rightBoundX0));
    SceneSquare(20, 0xFFFF0000, 100, 100);
    context->ClearRecords();
    VrFrame();
    // The list is compared in order, so the left eye must be finished before the right one begins.
    // Interleaved eyes would fail even with the right number of draws.
    std::vector<uint32_t> targets;
    for (const auto& draw : context->draws) {
        if (draw.target != 0) targets.push_back(draw.target);
    }
    const uint32_t l = left->GetTexture().Id(), r = right->GetTexture().Id();
    EXPECT_EQ(targets, (std::vector<uint32_t>{l, l, r, r}));  // the square and the lens border in each

    // Nothing drops the eye views explicitly: the next frame has to notice the changed mode and
    // rebuild them by itself.
    GpuRenderer::stereoRendering = false;
    VrFrame();
    EXPECT_FALSE(left->HasGpuTexture());
    EXPECT_FALSE(right->HasGpuTexture());
    EXPECT_EQ(GpuRenderer::stereoTexture[0]->texture, GpuRenderer::stereoTexture[1]->texture);
    // The mono texture is a new one. The left eye's old texture is released, not taken over.
    EXPECT_NE(GpuRenderer::stereoTexture[0]->texture, left);
}

TEST_F(GpuRendererVrTest, EyeViewsStandOnTheirLensesAndTheImagesShift) {
    struct Case {
        int width, height;
        bool rotated;
    };
    // The portrait screen is the rotated case: there the eyes are split along screen y instead of
    // x, so each check below picks its axis by c.rotated.
    for (const Case& c : {Case{1920, 1080, false}, Case{1080, 1920, true}}) {
        SCOPED_TRACE(c.rotated ? "rotated" : "unrotated");
        Fresh();
        context = EnterVr(ViewerConfig::VIEWER_CARDBOARD_V2, c.width, c.height);
        VrFrame();
        ASSERT_EQ(GpuRenderer::viewRotated, c.rotated);
        const auto& eyes = GpuRenderer::stereoTexture;
        const GpuTexture& texture = EyeTexture(0);
        // The first two lens constants are the lens centre as fractions of the texture side, so
        // multiplying by n gives pixels. A view at 100 with a fraction of 0.5 and a side of 1000
        // has its lens centre at 600.
        const double n = texture.textureWidth;
        const auto& k = ViewerConfig::lensShaderConstants;
        const double separation = ViewerConfig::lensSeparationPx;
        // The lens centre of each texture lands on its lens, half the separation from the screen centre.
        const double leftAlong = c.rotated ? eyes[0]->y + k[1] * n : eyes[0]->x + k[0] * n;
        const double rightAlong = c.rotated ? eyes[1]->y + k[1] * n : eyes[1]->x + k[0] * n;
        // The two lens centres lie symmetrically about the middle of the split axis. With a view
        // width of 1920 and a separation of 700 they would be at 610 and 1310.
        EXPECT_NEAR(leftAlong, GpuRenderer::viewWidth / 2.0 - separation / 2, 1e-6);
        EXPECT_NEAR(rightAlong, GpuRenderer::viewWidth / 2.0 + separation / 2, 1e-6);
        // Across the split axis both eyes must stand at the same place, or the two images would
        // differ in height.
        EXPECT_EQ(c.rotated ? eyes[0]->x : eyes[0]->y, c.rotated ? eyes[1]->x : eyes[1]->y);
        EXPECT_EQ(eyes[0]->scaleX, 1);
        // The divider runs across the split axis through the screen centre.
        const GpuSprite& divider = *eyes[2];
        if (c.rotated) {
            // Turned by 90 degrees, the divider's width runs along screen y, so its centre is y +
            // width / 2 and its x is the full screen width.
            EXPECT_EQ(divider.rotation, 90);
            EXPECT_EQ(divider.x, c.width);
            EXPECT_NEAR(divider.y + divider.width / 2.0, c.height / 2.0, 1e-9);
        } else {
            EXPECT_EQ(divider.rotation, 0);
            EXPECT_NEAR(divider.x + divider.width / 2.0, c.width / 2.0, 1e-9);
        }
        EXPECT_EQ(divider.height, GpuRenderer::viewHeight);
        const double length = c.rotated ? c.height : c.width;
        // Both offsets are measured along the split axis, in spite of the X and Y in their names.
        // With a length of 1920 and a separation of 700 they are 480 - 350 = 130 and 130 + 700 =
        // 830, which add up to half the length.
        EXPECT_NEAR(ViewerConfig::stereoOffsetX, 0.25 * length - separation / 2, 1e-9);
        EXPECT_NEAR(ViewerConfig::stereoOffsetY, ViewerConfig::stereoOffsetX + separation, 1e-9);
    }
}

TEST_F(GpuRendererVrTest, DropEyeViewsRemovesTheCalibrationViewAndDisposesOwnedTexturesOnly) {
    VrFrame();
    // A calibration view in slot 3 and, in slot 1, a texture that another view owns.
    GpuSpritePtr calibration = SceneSquare(8, 0xFFFFFFFF, 0, 0);
    // The calibration view is now held twice, in the scene list and in slot 3, and the drop has to
    // clear both.
    GpuRenderer::stereoTexture[3] = calibration;
    GpuSpritePtr owner = SceneSquare(8, 0xFF00FF00, 0, 0);
    // The borrowed texture is uploaded first, so that its survival after the drop can be seen by
    // its GPU texture.
    GpuRenderer::PrepareForDraw(owner);
    ASSERT_TRUE(owner->texture->HasGpuTexture());
    // Passing false makes the view a borrower. In this slot it replaces the mono texture, which
    // slot 0 still owns.
    GpuRenderer::stereoTexture[1]->SetTexture(owner->texture, false);
    const GpuTexturePtr left = GpuRenderer::stereoTexture[0]->texture;
    const GpuTexturePtr border = GpuRenderer::stereoTexture[4]->texture;
    // The flag is cleared so that finding it set afterwards can only be the work of DropEyeViews.
    GpuRenderer::needsRedraw = false;

    GpuRenderer::DropEyeViews();
    EXPECT_FALSE(GpuRenderer::HasEyeViews());
    EXPECT_TRUE(std::none_of(GpuRenderer::stereoTexture.begin(), GpuRenderer::stereoTexture.end(),
                             [](const auto& view) { return view != nullptr; }));
    EXPECT_EQ(std::count(GpuRenderer::sceneViews.begin(), GpuRenderer::sceneViews.end(), calibration), 0);
    // A texture that has not been uploaded keeps its pixels in pendingBitmap, so it counts as
    // disposed only when both the GPU texture and the bitmap are gone.
    EXPECT_FALSE(calibration->texture->HasGpuTexture() || calibration->texture->pendingBitmap);
    EXPECT_FALSE(left->HasGpuTexture());
    EXPECT_FALSE(border->HasGpuTexture() || border->pendingBitmap);
    // Disposal also takes the texture off the renderer's list of all textures.
    EXPECT_EQ(std::count(GpuRenderer::allTextures.begin(), GpuRenderer::allTextures.end(), left), 0);
    EXPECT_TRUE(owner->texture->HasGpuTexture());
    EXPECT_TRUE(GpuRenderer::needsRedraw);
    // The next camera step builds them again; so does a new screen size after dropping them.
    VrFrame();
    EXPECT_TRUE(GpuRenderer::HasEyeViews());
    // The size is the one already in use, and the call still drops the eye views.
    GpuRenderer::SetScreenSize(W, H);
    EXPECT_FALSE(GpuRenderer::HasEyeViews());
}

TEST_F(GpuRendererVrTest, RefreshEyeChromaUploadsTheColourSetsAgain) {
    VrFrame();
    GpuTexture& texture = EyeTexture(0);
    // The id is copied before the refresh because the handle in the texture is replaced. A new id
    // shows that a new buffer was made.
    const uint32_t oldBlue = texture.blueUvBuffer.Id();
    ViewerConfig::chromaBlueScale = 1.02;
    // The refresh acts at once, with no frame in between, and leaves the grid in uvData as it was.
    GpuRenderer::RefreshEyeChroma();
    ASSERT_NE(texture.blueUvBuffer.Id(), oldBlue);
    const std::vector<float>* blue = context->VertexData(texture.blueUvBuffer.Id());
    const std::vector<float>* plain = context->VertexData(texture.uvBuffer.Id());
    ASSERT_TRUE(blue && plain);
    ASSERT_EQ(blue->size(), texture.uvData.size());
    // The blue set is the plain grid scaled about the lens centre, so the centre itself does not
    // move. With a centre of 0.5, a coordinate of 0.75 becomes 0.25 * 1.02 + 0.5 = 0.755.
    const double cu = ViewerConfig::lensShaderConstants[0], cv = ViewerConfig::lensShaderConstants[1];
    for (size_t i = 0; i < blue->size(); i += 2) {
        EXPECT_NEAR((*blue)[i], (texture.uvData[i] - cu) * 1.02 + cu, 1e-6);
        EXPECT_NEAR((*blue)[i + 1], (texture.uvData[i + 1] - cv) * 1.02 + cv, 1e-6);
        EXPECT_FLOAT_EQ((*plain)[i], texture.uvData[i]);
    }
}

TEST_F(GpuRendererVrTest, TestSiteHoldsTheHeadAnglesOutsideTheMenu) {
    VrFrame(1, 0, 0, 0);
    const auto still = GpuRenderer::viewProjection;
    // The angles change together with the mode, so an unchanged matrix means that they were
    // ignored. The same angles are used again in the menu, where only the inMenu flag differs.
    GpuRenderer::testSiteMode = true;
    VrFrame(1, 30, 20, 10);
    EXPECT_EQ(GpuRenderer::viewProjection, still);
    PanoramaViewer::shell.inMenu = true;
    VrFrame(1, 30, 20, 10);
    EXPECT_NE(GpuRenderer::viewProjection, still);
}

TEST_F(GpuRendererVrTest, LensProgramPerEyeAndListConstantsAndStreams) {
    struct Case {
        double blue, red, vignette;
        int chroma;  // the expected chroma mode
    };
    // The chroma mode follows from the scales: 0 when both are 1, 1 when only blue differs, 2 when
    // red differs as well. The last three rows repeat the modes with a vignette.
    const Case cases[] = {{1, 1, 0, 0},     {1.01, 1, 0, 1},     {1.01, 0.99, 0, 2},
                          {1, 1, 0.125, 0}, {1.01, 1, 0.125, 1}, {1.01, 0.99, 0.2, 2}};
    // A screen lower than the lens: the band runs along its upper and lower edges.
    Fresh();
    context = EnterVr(ViewerConfig::VIEWER_CARDBOARD_V2, 1280, 720);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "blue " << c.blue << " red " << c.red << " vignette " << c.vignette);
        // The meshes and colour sets are built together with the eye views, so the views of the
        // previous case must go before the new settings are used.
        GpuRenderer::DropEyeViews();
        ViewerConfig::chromaBlueScale = c.blue;
        ViewerConfig::chromaRedScale = c.red;
        ViewerConfig::stereoVignette = c.vignette;
        GpuRenderer::stereoRendering = true;
        // This frame builds the views for the case. Only the next one, after the records are
        // cleared, is examined.
        VrFrame();
        context->ClearRecords();
        VrFrame();
        const GpuTexture& left = EyeTexture(0);
        const GpuTexture& right = EyeTexture(1);
        // Each eye draws its inner list and then, with a vignette, its border list with the
        // program three slots higher. The last case therefore expects slots 2, 5, 2, 5, and the
        // third expects just 2, 2.
        std::vector<std::pair<uint32_t, int>> expected = {{left.leftInnerIndices.Id(), c.chroma}};
        if (c.vignette > 0) expected.push_back({left.leftBorderIndices.Id(), c.chroma + 3});
        expected.push_back({right.rightInnerIndices.Id(), c.chroma});
        if (c.vignette > 0) expected.push_back({right.rightBorderIndices.Id(), c.chroma + 3});
        const auto draws = LensDraws();
        ASSERT_EQ(draws.size(), expected.size());
        const auto& k = ViewerConfig::lensShaderConstants;
        for (size_t i = 0; i < draws.size(); ++i) {
            const GpuDrawRecord& draw = draws[i];
            EXPECT_EQ(draw.indexBuffer, expected[i].first) << i;
            EXPECT_EQ(SlotOf(draw.program), expected[i].second) << i;
            const bool second = draw.texture == right.GetTexture().Id();
            // The first half of the draws belongs to the left eye and the second half to the
            // right: of four draws, 0 and 1 sample the left texture, 2 and 3 the right.
            EXPECT_EQ(second, i >= draws.size() / 2);
            const GpuTexture& eye = second ? right : left;
            EXPECT_EQ(draw.streams[1].buffer, eye.uvBuffer.Id());
            // An unbound stream is recorded as buffer 0. Mode 1 binds the blue set only and mode 2
            // both, while the plain set in stream 1 is bound in each mode.
            EXPECT_EQ(draw.streams[2].buffer, c.chroma > 0 ? eye.blueUvBuffer.Id() : 0u);
            EXPECT_EQ(draw.streams[3].buffer, c.chroma == 2 ? eye.redUvBuffer.Id() : 0u);
            // The twelve constants common to both eyes begin at float 4 of the fragment constants.
            for (int j = 0; j < 12; ++j) EXPECT_FLOAT_EQ(draw.fragmentConstants[4 + j], k[j]);
            // The second eye's bounds replace the first eye's for its vignette.
            if (c.vignette > 0) {
                // The eyes' bounds stand at 12 to 15 and 16 to 19 of the lens constants, but both
                // are uploaded to floats 16 to 19. Without a new upload the right eye would be
                // shaded with the left eye's bounds.
                for (int j = 0; j < 4; ++j)
                    EXPECT_FLOAT_EQ(draw.fragmentConstants[16 + j], k[(second ? 16 : 12) + j]);
            }
        }
        // The streams of the colour sets are unbound for what follows.
        const GpuDrawRecord& divider = context->draws.back();
        // The divider is the last draw of the frame and follows the lens pass directly, so a
        // stream left bound by the lens pass would show up in its record.
        EXPECT_EQ(divider.texture, GpuRenderer::stereoTexture[2]->texture->GetTexture().Id());
        EXPECT_EQ(divider.streams[2].buffer, 0u);
        EXPECT_EQ(divider.streams[3].buffer, 0u);
        EXPECT_EQ(divider.program, GpuRenderer::multiplyProgram.Id());
    }
}

TEST_F(GpuRendererVrTest, StereoVignetteOffLeavesTheBorderListsEmpty) {
    // The setting has to be in place before the first frame, which builds the mesh lists from it.
    ViewerConfig::stereoVignette = 0;
    VrFrame();
    const GpuTexture& texture = EyeTexture(0);
    EXPECT_TRUE(texture.meshIndexLists.leftBorder.empty());
    EXPECT_TRUE(texture.meshIndexLists.rightBorder.empty());
    // An empty list gets no index buffer at all. The inner lists of both eyes still exist here on
    // the one mono texture.
    EXPECT_FALSE(texture.leftBorderIndices);
    EXPECT_FALSE(texture.rightBorderIndices);
    EXPECT_TRUE(texture.leftInnerIndices);
    EXPECT_TRUE(texture.rightInnerIndices);
}

TEST_F(GpuRendererVrTest, LevelZeroSleepAndTheClearAfterPresent) {
    GpuSpritePtr scene = SceneSquare(20, 0xFFFF0000, 100, 100);
    // A level of 4 is cut to 2, the highest value kept in drawLevel.
    VrFrame(4);
    EXPECT_EQ(GpuRenderer::drawLevel, 2);
    const uint32_t eye = EyeTexture(0).GetTexture().Id();
    // The lambda reads the current records at each call, so it counts the clears since the last
    // ClearRecords().
    const auto eyeClears = [&] {
        return std::count_if(context->clears.begin(), context->clears.end(),
                             [eye](const auto& clear) { return clear.target == eye; });
    };
    // A new eye texture is cleared once; later frames leave it to the panorama.
    context->ClearRecords();
    VrFrame(1);
    EXPECT_EQ(eyeClears(), 0);
    // Level 0: black eyes every frame, with the views.
    for (int frame = 0; frame < 2; ++frame) {
        context->ClearRecords();
        VrFrame(0);
        // Exactly one clear in both rounds shows that level 0 clears in each frame and not only on
        // the change of level.
        EXPECT_EQ(eyeClears(), 1);
        const uint32_t square = scene->texture->GetTexture().Id();
        EXPECT_EQ(std::count_if(context->draws.begin(), context->draws.end(),
                                [eye, square](const auto& draw) {
                                    return draw.target == eye && draw.texture == square;
                                }),
                  1);
    }
    // After present the back buffer is cleared to the fade level at once.
    GpuRenderer::whiteFade = 0.25;
    // Clearing the records leaves one frame, so the last clear recorded is the one that follows
    // present.
    context->ClearRecords();
    VrFrame(1);
    const auto present = std::find(context->calls.begin(), context->calls.end(), "present");
    ASSERT_NE(present, context->calls.end());
    // Without this check, the next line would read past the end of the list if present were the
    // last call.
    ASSERT_NE(present + 1, context->calls.end());
    EXPECT_EQ(*(present + 1), "clear");
    EXPECT_EQ(context->clears.back().colour, (std::array<float, 4>{0.25F, 0.25F, 0.25F, 1}));

    // Sleep: no eye pass and no lens pass; the views over the screen still draw.
    GpuSpritePtr overlay = UiView(10, 10, 0xFFFFFFFF);
    // This flag places the view on the back buffer, over the finished screen, instead of in the
    // eye textures.
    overlay->hitAtGivenPoint = true;
    PanoramaViewer::shell.sleepMode = true;
    context->ClearRecords();
    VrFrame(1);
    EXPECT_TRUE(std::all_of(context->draws.begin(), context->draws.end(),
                            [](const auto& draw) { return draw.target == 0; }));
    EXPECT_TRUE(LensDraws().empty());
    // The single draw also shows that the divider is left out during sleep, and that the overlay
    // is drawn once, not once for each eye as in an awake VR frame.
    ASSERT_EQ(context->draws.size(), 1u);
    EXPECT_EQ(context->draws[0].texture, overlay->texture->GetTexture().Id());
    EXPECT_EQ(context->draws[0].program, GpuRenderer::multiplyProgram.Id());
}

TEST_F(GpuRendererVrTest, ViewsOverTheScreenDrawTwiceShiftedTowardEachLens) {
    struct Case {
        int width, height;
        bool flipped;
    };
    // The cases cover a landscape screen, the same screen flipped, which swaps the two shifts, and
    // a portrait screen, where the shift runs along y.
    for (const Case& c : {Case{W, H, false}, Case{W, H, true}, Case{H, W, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.flipped ? " flipped" : ""));
        Fresh();
        context = EnterVr(ViewerConfig::VIEWER_CARDBOARD_V2, c.width, c.height);
        ViewerConfig::landscapeFlipped = c.flipped;
        GpuSpritePtr overlay = UiView(10, 10, 0xFFFFFFFF);
        overlay->hitAtGivenPoint = true;
        // With centring and screen rotation off, x and y are plain pixels from the top-left corner
        // of the screen, which is what Place() returns.
        overlay->useViewCenter = false;
        overlay->rotateWithScreen = false;
        overlay->x = 300;
        overlay->y = 200;
        overlay->stereoDepth = 0.5;
        VrFrame();
        context->ClearRecords();
        VrFrame();
        std::vector<GpuDrawRecord> copies;
        for (const auto& draw : context->draws) {
            if (draw.texture == overlay->texture->GetTexture().Id()) copies.push_back(draw);
        }
        ASSERT_EQ(copies.size(), 2u);
        // At this depth each copy moves by a quarter of the lens separation. A separation of 700
        // gives 175, which puts the copies of a view at 300 at 125 and 475, or at 475 and 125 when
        // flipped.
        const double shift = ViewerConfig::lensSeparationPx * 0.5 * 0.5;
        const bool rotated = GpuRenderer::viewRotated;
        const auto [x0, y0] = Place(copies[0], 0, 0);
        const auto [x1, y1] = Place(copies[1], 0, 0);
        const double along0 = rotated ? y0 : x0, along1 = rotated ? y1 : x1;
        const double base = rotated ? 200 : 300;
        const double sign = c.flipped ? -1 : 1;
        EXPECT_NEAR(along0, base - sign * shift, 1e-3);
        EXPECT_NEAR(along1, base + sign * shift, 1e-3);
        // The coordinate across the split axis must stay as it was set: y on a landscape screen, x
        // on a portrait one.
        EXPECT_NEAR(rotated ? x0 : y0, rotated ? 300 : 200, 1e-3);
    }
    // On the flat screen such a view is not drawn at all.
    GpuRenderer::vrMode = false;
    // The context is still the one from the last case, and its overlay is the only view added
    // there, so an empty record means that the view was skipped.
    context->ClearRecords();
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_TRUE(context->draws.empty());
}

TEST_F(GpuRendererVrTest, CameraFitsTheEyeViewportAndTheLensAxis) {
    VrFrame(1, 0, 0, 0);
    // Dividing by 360 instead of 180 turns the full angle in degrees into half of it in radians.
    // At 90 degrees f is 1.
    const double f = 1 / std::tan(ViewerConfig::angularHeight * std::numbers::pi / 360);
    // The field of view spans the eye viewport and not the whole texture, so the scale shrinks or
    // grows by their ratio: a viewport of 900 on a side of 1000 gives 0.9. The texture is square,
    // so both axes share the factor.
    const double k = ViewerConfig::eyeViewportHeight / EyeTexture(0).textureWidth;
    EXPECT_NEAR(GpuRenderer::viewProjection[0], f * k, 1e-5);
    EXPECT_NEAR(GpuRenderer::viewProjection[5], f * k, 1e-5);
    // The lens axis below the texture centre moves the image down (y up: a negative clip offset).
    ViewerConfig::verticalAsymmetry = 12;
    VrFrame(1, 0, 0, 0);
    const double a = 2 * 12.0 / EyeTexture(0).textureHeight;
    // Entry 6 is row 1, column 2 of the matrix, the factor of z in clip y. Points in front have a
    // negative z, so a positive entry lowers them: 12 pixels on a height of 1000 give 0.024.
    EXPECT_NEAR(GpuRenderer::viewProjection[6], a, 1e-6);
    EXPECT_NEAR(GpuRenderer::viewProjection[2], 0, 1e-9);

    // Flat portrait 750 x 1334 at fov 72: fov spans the longer side.
    Fresh();
    Start(750, 1334);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    // Half of 72 degrees gives 1 / tan(36) = 1.376 on the longer, vertical side. The horizontal
    // scale is that times 1334 / 750, which is 2.448.
    EXPECT_NEAR(GpuRenderer::viewProjection[5], 1.376, 1e-3);
    EXPECT_NEAR(GpuRenderer::viewProjection[0], 2.448, 1e-3);
}

TEST_F(GpuRendererVrTest, HeadTurnedCameraSeesWhatLiesAtItsYawAndPitch) {
    // A point placed at (yaw, pitch) on the sphere lies straight ahead of a camera with the same angles.
    const double yaw = 40, pitch = -25;
    const double w = yaw * std::numbers::pi / 180, p = pitch * std::numbers::pi / 180;
    // The camera looks along negative z at yaw 0, with positive yaw to the right and positive
    // pitch up. For 40 and -25 degrees the point is about (0.583, -0.423, -0.694). The roll of 15
    // turns the image about this point and so must not move it.
    const double d[4] = {std::cos(p) * std::sin(w), std::sin(p), -std::cos(p) * std::cos(w), 1};
    VrFrame(1, yaw, pitch, 15);
    const auto& m = GpuRenderer::viewProjection;
    double clip[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; i < 4; ++i) clip[row] += m[static_cast<size_t>(row * 4 + i)] * d[i];
    }
    EXPECT_NEAR(clip[0] / clip[3], 0, 1e-5);
    EXPECT_NEAR(clip[1] / clip[3], 0, 1e-5);
    // A point exactly behind the camera would also project to the centre, but with a negative w.
    // This check rules it out.
    EXPECT_GT(clip[3], 0);
}

TEST_F(GpuRendererVrTest, HeadLockedMenuLeavesSightBeyondSeventyDegrees) {
    PanoramaViewer::shell.cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    GpuRenderer::hidePanorama = true;
    VrFrame(1, 0, -75, 5);
    // Past the limit the menu is moved away by three viewport heights, less the lens axis offset,
    // and the next frame with a level head brings it back to 0.
    EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetY,
                     -3 * ViewerConfig::eyeViewportHeight - ViewerConfig::verticalAsymmetry);
    EXPECT_EQ(GpuRenderer::rotation, 5);
    VrFrame(1, 0, 0, 0);
    EXPECT_EQ(GpuRenderer::overlayOffsetY, 0);
    // Turning the head pans the menu sideways by the turn's share of the eye's field of view.
    VrFrame(1, 10, 0, 0);
    // The frames before had a yaw of 0, so the turn is the full 10 degrees. With a viewport of 900
    // pixels for 90 degrees that is a pan of 100 pixels.
    EXPECT_NEAR(GpuRenderer::overlayOffsetX,
                10 * ViewerConfig::eyeViewportHeight / ViewerConfig::angularHeight, 1e-9);
    EXPECT_EQ(GpuRenderer::previousOverlayYaw, 10);
}

TEST_F(GpuRendererVrTest, DegenerateBoundsGiveAnEmptyMeshLoggedOnceAndNoDraw) {
    VrFrame();
    auto& k = ViewerConfig::lensShaderConstants;
    // Eyes that do not overlap along the split axis leave no common part to divide into strips.
    k[12] = 0.1, k[13] = 0.3, k[16] = 0.6, k[17] = 0.9;
    // The common part would run from the larger start, 0.6, to the smaller end, 0.3, so it is
    // empty. The constants are changed in place, and the mesh follows only when it is rebuilt.
    GpuRenderer::RebuildEyeMeshes();
    // The entries are copied right after the rebuild. Their number is compared at the end to show
    // that drawing frames with the empty mesh logs nothing more.
    const auto entries = platform::LogEntries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const std::string& line) { return line.starts_with("Empty lens mesh; "); }),
              1);
    EXPECT_TRUE(EyeTexture(0).uvData.empty());
    context->ClearRecords();
    // Two frames are drawn, so that a message repeated in each frame, or held back until the
    // second, would be noticed.
    VrFrame();
    VrFrame();
    EXPECT_TRUE(LensDraws().empty());
    EXPECT_EQ(platform::LogEntries().size(), entries.size());
}

TEST_F(GpuRendererVrTest, EyeTexturesAreCutToTheLargestTextureSide) {
    // The limit has to be set before the first frame, which creates the eye texture.
    GpuTexture::maxTextureSize = 512;
    VrFrame();
    const GpuTexture& texture = EyeTexture(0);
    EXPECT_EQ(texture.textureWidth, 512);
    // The texture is created at the cut size, not made larger and scaled down, so its coordinates
    // need no correction.
    EXPECT_EQ(texture.downscaleX, 1);
    EXPECT_EQ(ViewerConfig::renderTextureSize, 512);
    EXPECT_EQ(GpuRenderer::stereoTexture[0]->width, 512);
    const double f = 1 / std::tan(ViewerConfig::angularHeight * std::numbers::pi / 360);
    // The camera has to use the cut side as well. A viewport of 900 on 512 texels gives a factor
    // of about 1.76, so the texture holds only the middle of the view.
    EXPECT_NEAR(GpuRenderer::viewProjection[5], f * ViewerConfig::eyeViewportHeight / 512, 1e-5);
}

TEST_F(GpuRendererVrTest, LensBorderIsARingDrawnInEachEye) {
    GpuRenderer::stereoRendering = true;
    VrFrame();
    const GpuSpritePtr border = GpuRenderer::stereoTexture[4];
    ASSERT_TRUE(border);
    EXPECT_EQ(border->texture->shapeKind, GpuTexture::VIGNETTE);
    EXPECT_EQ(border->texture->debugName, "borderBitmap");
    const double distorted = ViewerConfig::lensRadiusDistortedPx;
    // Adding 0.5 before floor rounds to the nearest pixel. A distorted radius of 990 and a
    // vignette of 0.05 give 9.9 + 49.5 = 59.4, which becomes 59.
    EXPECT_EQ(border->height, static_cast<int>(std::floor(0.01 * distorted +
                                                          ViewerConfig::circularVignette * distorted + 0.5)));
    context->ClearRecords();
    VrFrame();
    std::vector<uint32_t> targets;
    for (const auto& draw : context->draws) {
        if (draw.texture == border->texture->GetTexture().Id()) targets.push_back(draw.target);
    }
    // Both eyes draw the same border texture, the left eye first.
    EXPECT_EQ(targets,
              (std::vector<uint32_t>{EyeTexture(0).GetTexture().Id(), EyeTexture(1).GetTexture().Id()}));
    // Without a lens radius there is no border.
    GpuRenderer::DropEyeViews();
    // The border is built together with the eye views, so they are dropped first. Otherwise the
    // old ring would still be there in the next frame.
    ViewerConfig::lensRadius = 0;
    VrFrame();
    EXPECT_FALSE(GpuRenderer::stereoTexture[4]);
}

}  // namespace

namespace {

// VR is not entered in a SetUp() here, so the test itself decides what happens before the first
// frame.
class GpuRendererEyeMeshTest : public VrFixture {};

TEST_F(GpuRendererEyeMeshTest, InvalidatedEyeViewsDrawWholeWithPositionsBuiltAgain) {
    EnterVr(ViewerConfig::VIEWER_CARDBOARD_V2, 1920, 1080);
    // Nothing to rebuild before the eye views exist.
    GpuRenderer::RebuildEyeMeshes();
    EXPECT_FALSE(GpuRenderer::HasEyeViews());
    VrFrame();
    // The reference stays valid because the calls below reset the view in place. It would not be
    // usable after a drop, which clears the slots.
    GpuSprite& left = *GpuRenderer::stereoTexture[0];
    const uint32_t positions = left.positionBuffer.Id();
    // These values limit the view to a part of its indices: four triangles from index 12 on are
    // indices 12 to 23. The reset puts back 0 and -1, where -1 stands for the whole list.
    left.firstIndex = 12;
    left.triangleCount = 4;
    GpuRenderer::InvalidateEyeViews();
    EXPECT_FALSE(left.positionBuffer);
    EXPECT_EQ(left.firstIndex, 0);
    EXPECT_EQ(left.triangleCount, -1);
    VrFrame();
    EXPECT_TRUE(left.positionBuffer);
    EXPECT_NE(left.positionBuffer.Id(), positions);
    // A rebuild makes the grid of the eye texture again from the lens constants of the moment.
    const uint32_t grid = left.texture->uvBuffer.Id();
    // Unlike plain invalidation, the rebuild replaces the texture's coordinate buffer too. It also
    // releases the positions, which the next frame would build again to match the new grid.
    GpuRenderer::RebuildEyeMeshes();
    EXPECT_NE(left.texture->uvBuffer.Id(), grid);
    EXPECT_TRUE(left.texture->leftInnerIndices);
    EXPECT_FALSE(left.positionBuffer);
    EXPECT_EQ(GpuRenderer::lensMeshMode, "MATRIX");
    EXPECT_EQ(GpuRenderer::defaultLensMeshMode, "MATRIX");
}

}  // namespace
