// The VR frame on Mesa llvmpipe: frames taken inside present (VR clears the back buffer right after it) and
// compared within a tolerance, away from bilinear edges. A failing frame is written next to the test log.
#include <cmath>
#include <numbers>

#include "platform/display_list.h"
#include "render/VrFixture.h"
#include "ui/TooltipButton.h"
#include "support/GpuTestSupport.h"

namespace {

using platform::Bitmap;
using testsupport::PixelNear;
using testsupport::PixelText;

class GpuRendererVrPixelTest : public VrFixture {
protected:
    static constexpr double DPI = 305;  // a divider of 12 pixels with a centre line of 3

    void SetUp() override {
        VrFixture::SetUp();
        if (!Restart()) GTEST_SKIP() << "EGL surfaceless is not available";
    }

    // Everything reset, with a new GL stage waiting to be installed.
    bool Restart() {
        Fresh();
        stage = testsupport::MakeHeadlessStage();
        platform::SetPresentSink([this](const Bitmap& frame) { presented = frame; });
        return stage != nullptr;
    }

    void TearDown() override {
        frames.WriteIfFailed();
        VrFixture::TearDown();
    }

    // VR on the GL stage with the viewer; without distortion, chroma and vignette unless told otherwise.
    void Enter(std::string_view viewer, int width, int height, bool plain = true) {
        platform::SystemInfo::Override(std::nullopt, std::string("Linux"), DPI);
        GpuRenderer::vrMode = true;
        ViewerConfig::SelectViewer(viewer);
        platform::InstallGpuStage(std::move(stage));
        InstallStage(width, height);
        GpuRenderer::AttachStage();
        GpuRenderer::RequestContext();
        platform::ResultQueue::Poll(true);
        ASSERT_TRUE(GpuRenderer::contextReady);
        if (plain) PlainLens();
    }

    Bitmap Frame(const char* name, double roll = 0) {
        presented = Bitmap();
        VrFrame(1, 0, 0, roll);
        return frames.Keep(name, presented);
    }

    // A scene view filling the eye textures.
    static GpuSpritePtr WholeEye(uint32_t argb) {
        GpuSpritePtr view = SceneSquare(4000, argb, 0, 0);
        view->x = view->y = -1500;
        return view;
    }

    // The screen point of a point of the first eye's texture, in texture pixels, and the lens centre.
    static std::pair<double, double> OnScreen(int eye, double tx, double ty) {
        const GpuSprite& view = *GpuRenderer::stereoTexture[static_cast<size_t>(eye)];
        return {view.x + tx, view.y + ty};
    }
    static std::pair<double, double> LensCentre(int eye) {
        const double n = ViewerConfig::renderTextureSize;
        return OnScreen(eye, ViewerConfig::lensShaderConstants[0] * n,
                        ViewerConfig::lensShaderConstants[1] * n);
    }

    static int Channel(const Bitmap& frame, double x, double y, int shift) {
        return static_cast<int>((frame.GetPixel(static_cast<int>(x), static_cast<int>(y)) >> shift) & 0xFF);
    }

    std::unique_ptr<platform::GpuStage> stage;
    Bitmap presented;
    testsupport::KeptFrames frames;
};

#define EXPECT_PIXEL(frame, x, y, rgb)                                              \
    EXPECT_TRUE(PixelNear(frame, static_cast<int>(x), static_cast<int>(y), rgb, 4)) \
        << PixelText(frame, static_cast<int>(x), static_cast<int>(y)) << " at " << (x) << ", " << (y)

TEST_F(GpuRendererVrPixelTest, PlainLensShowsTheEyeTextureWhereTheEyeViewStands) {
    Enter(ViewerConfig::VIEWER_CARDBOARD_V2, 1280, 720);
    VrFrame();  // builds the eye views
    const GpuTexture& texture = EyeTexture(0);
    const double ew = texture.textureWidth, eh = texture.textureHeight;
    // A square whose top-left lands 20 pixels up-left of the lens centre in the texture.
    const double o = (ew - 0.5 * 1280) / 2;
    const double tx = ViewerConfig::lensShaderConstants[0] * ew - 20;
    const double ty = ViewerConfig::lensShaderConstants[1] * eh - 20;
    SceneSquare(40, 0xFFFF0000, tx - o, ty - eh / 2 + ViewerConfig::eyeViewportHeight / 2);
    const Bitmap frame = Frame("plain");
    for (const int eye : {0, 1}) {
        SCOPED_TRACE(eye);
        const auto [x, y] = OnScreen(eye, tx, ty);
        EXPECT_PIXEL(frame, x + 2, y + 2, 0xFF0000);
        EXPECT_PIXEL(frame, x + 37, y + 37, 0xFF0000);
        EXPECT_PIXEL(frame, x - 3, y + 20, 0x000000);
        EXPECT_PIXEL(frame, x + 43, y + 20, 0x000000);
        EXPECT_PIXEL(frame, x + 20, y - 3, 0x000000);
        EXPECT_PIXEL(frame, x + 20, y + 43, 0x000000);
    }
}

TEST_F(GpuRendererVrPixelTest, BlueScaleShowsTheBlueCopyOfALineCloserToTheLensCentre) {
    Enter(ViewerConfig::VIEWER_CARDBOARD_V2, 1280, 720);
    ViewerConfig::chromaBlueScale = 1.02;
    VrFrame();
    const GpuTexture& texture = EyeTexture(0);
    const double ew = texture.textureWidth, eh = texture.textureHeight;
    const double cu = ViewerConfig::lensShaderConstants[0] * ew,
                 cv = ViewerConfig::lensShaderConstants[1] * eh;
    // A white line 16 pixels wide, 300 texture pixels right of the lens centre in the first eye.
    const double o = (ew - 0.5 * 1280) / 2;
    const double lineX = cu + 300;
    const platform::Bitmap line = Solid(16, 200, 0xFFFFFFFF);
    GpuSpritePtr view = GpuRenderer::AddSceneView(&line);
    view->x = lineX - o;
    view->y = cv - 100 - eh / 2 + ViewerConfig::eyeViewportHeight / 2;
    const Bitmap frame = Frame("chroma");
    // Blue samples 1.02 times as far out: its copy of the line sits 6 pixels nearer the centre.
    const auto [x, y] = OnScreen(0, lineX, cv);
    EXPECT_PIXEL(frame, x - 3, y, 0x0000FF);   // blue only, on the side toward the lens centre
    EXPECT_PIXEL(frame, x + 5, y, 0xFFFFFF);   // all three inside
    EXPECT_PIXEL(frame, x + 13, y, 0xFFFF00);  // red and green without blue, on the far side
    EXPECT_PIXEL(frame, x + 20, y, 0x000000);
    EXPECT_PIXEL(frame, x - 9, y, 0x000000);
}

TEST_F(GpuRendererVrPixelTest, StereoVignetteDarkensTheEyeBoundsAndLeavesTheCentre) {
    Enter(ViewerConfig::VIEWER_CARDBOARD_V2, 1280, 720);
    ViewerConfig::stereoVignette = 0.2;
    WholeEye(0xFFFFFFFF);
    const Bitmap frame = Frame("vignette");
    const double n = ViewerConfig::renderTextureSize;
    const auto& k = ViewerConfig::lensShaderConstants;
    for (const int eye : {0, 1}) {
        SCOPED_TRACE(eye);
        const auto [cx, cy] = LensCentre(eye);
        EXPECT_PIXEL(frame, cx, cy, 0xFFFFFF);
        // One and a half texels inside the eye's outer and upper bounds.
        const double left =
            GpuRenderer::stereoTexture[static_cast<size_t>(eye)]->x + k[eye == 0 ? 12 : 16] * n;
        const double top = GpuRenderer::stereoTexture[static_cast<size_t>(eye)]->y + k[14] * n;
        EXPECT_LT(Channel(frame, left + 1.5, cy, 8), 40)
            << PixelText(frame, static_cast<int>(left + 1.5), static_cast<int>(cy));
        EXPECT_LT(Channel(frame, cx, top + 1.5, 8), 40);
        EXPECT_GT(Channel(frame, left + 0.2 * (cx - left), cy, 8), Channel(frame, left + 1.5, cy, 8));
    }
}

TEST_F(GpuRendererVrPixelTest, LensBorderBlacksOutTheScreenBeyondTheLensRadius) {
    Enter(ViewerConfig::VIEWER_CARDBOARD_V2, 1280, 720, false);
    const double radius = ViewerConfig::lensRadius;
    PlainLens();
    ViewerConfig::lensRadius = radius;
    ViewerConfig::ComputeVrLayout(1280, 720);
    WholeEye(0xFFFFFFFF);
    const Bitmap frame = Frame("border");
    ASSERT_TRUE(GpuRenderer::stereoTexture[4]);
    const double r = ViewerConfig::lensRadiusPx;  // on the screen as in the texture without distortion
    const auto [cx, cy] = LensCentre(0);
    const double d = std::sqrt(0.5);  // along the diagonal, inside the eye's rectangle
    EXPECT_PIXEL(frame, cx, cy, 0xFFFFFF);
    EXPECT_PIXEL(frame, cx - 0.9 * r * d, cy - 0.9 * r * d, 0xFFFFFF);
    EXPECT_LT(Channel(frame, cx - 0.985 * r * d, cy - 0.985 * r * d, 8), 200);
    EXPECT_PIXEL(frame, cx - 1.03 * r * d, cy - 1.03 * r * d, 0x000000);
    EXPECT_PIXEL(frame, cx - 1.1 * r * d, cy + 1.1 * r * d, 0x000000);
}

TEST_F(GpuRendererVrPixelTest, DividerWithItsCentreLineAndTriangles) {
    Enter(ViewerConfig::VIEWER_CARDBOARD_V2, 1280, 720);
    WholeEye(0xFFFFFFFF);
    const Bitmap frame = Frame("divider");
    const GpuSprite& divider = *GpuRenderer::stereoTexture[2];
    ASSERT_EQ(divider.width, 12);
    ASSERT_EQ(divider.x, 634);
    EXPECT_PIXEL(frame, 639, 360, 0x202020);  // the centre line
    EXPECT_PIXEL(frame, 635, 360, 0x000000);
    EXPECT_PIXEL(frame, 637, 6, 0x808080);  // the triangles, from the top and bottom edges
    EXPECT_PIXEL(frame, 637, 713, 0x808080);
    EXPECT_PIXEL(frame, 635, 60, 0x000000);  // beside the apex
    // Without the split nothing is drawn there but the eyes' clear.
    ViewerConfig::showSplit = false;
    const Bitmap plain = Frame("no divider");
    EXPECT_FALSE(PixelNear(plain, 637, 6, 0x808080, 4));
}

TEST_F(GpuRendererVrPixelTest, StereoEyesDrawTheirOwnImagesExchangedWhenFlipped) {
    struct Case {
        bool stereo, flipped;
        int leftSide, rightSide;  // where each eye shows the billboard: +1 right of its lens centre
    };
    for (const Case& c : {Case{true, false, 1, -1}, Case{true, true, -1, 1}, Case{false, false, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << (c.stereo ? "stereo" : "mono") << (c.flipped ? " flipped" : ""));
        ASSERT_TRUE(Restart());
        Enter(ViewerConfig::VIEWER_CARDBOARD_V2, 1280, 720);
        GpuRenderer::stereoRendering = c.stereo;
        ViewerConfig::stereoPanorama = true;
        ViewerConfig::landscapeFlipped = c.flipped;
        // A billboard straight ahead whose two eyes' copies lie 20 degrees to either side.
        GpuSpritePtr billboard = SceneSquare(8, 0xFFFF0000, 0, 0);
        billboard->onSphere = true;
        billboard->SetAngularSize(8, 8);
        billboard->stereoDepth = 0.2;
        const Bitmap frame = Frame("stereo");
        EXPECT_EQ(EyeTexture(0).GetTexture().Id() != EyeTexture(1).GetTexture().Id(), c.stereo);
        const double f = 1 / std::tan(ViewerConfig::angularHeight * std::numbers::pi / 360);
        const double offset = ViewerConfig::eyeViewportHeight / 2 * f * std::tan(20 * std::numbers::pi / 180);
        for (const int eye : {0, 1}) {
            SCOPED_TRACE(eye);
            const auto [cx, cy] = LensCentre(eye);
            const int side = eye == 0 ? c.leftSide : c.rightSide;
            EXPECT_PIXEL(frame, cx + side * offset, cy, 0xFF0000);
            EXPECT_PIXEL(frame, cx - side * offset, cy, 0x000000);
        }
    }
}

TEST_F(GpuRendererVrPixelTest, PortraitStacksTheEyesAlongTheScreenHeight) {
    Enter(ViewerConfig::VIEWER_CARDBOARD_V2, 720, 1280);
    WholeEye(0xFFFFFFFF);
    const Bitmap frame = Frame("portrait", ViewerConfig::screenRoll);
    ASSERT_TRUE(GpuRenderer::viewRotated);
    const auto [x0, y0] = LensCentre(0);
    const auto [x1, y1] = LensCentre(1);
    EXPECT_EQ(x0, x1);
    EXPECT_NEAR(y1 - y0, ViewerConfig::lensSeparationPx, 1e-9);
    EXPECT_NEAR((y0 + y1) / 2, 640, 1e-9);
    EXPECT_PIXEL(frame, x0, y0, 0xFFFFFF);
    EXPECT_PIXEL(frame, x1, y1, 0xFFFFFF);
    // The divider runs across the screen between them, its line along the middle.
    EXPECT_PIXEL(frame, x0, 640, 0x202020);
    EXPECT_PIXEL(frame, x0, 635, 0x000000);
    EXPECT_PIXEL(frame, 6, 637, 0x808080);
    EXPECT_PIXEL(frame, 713, 637, 0x808080);
}

// In VR the stage's 2D list lies once over the whole screen, after the lens pass: not in each eye.
TEST_F(GpuRendererVrPixelTest, TheStagesListLiesOnceOverBothEyes) {
    Enter(ViewerConfig::VIEWER_CARDBOARD_V2, 1280, 720);
    VrFrame();
    TooltipButton button;
    auto picture = std::make_shared<platform::DisplayObject>();
    picture->bitmap = std::make_shared<const Bitmap>(Solid(40, 40, 0xFF00FF00));
    button.sprite->AddChild(picture);
    button.sprite->x = 100;
    button.sprite->y = 100;
    platform::DisplayList::Root()->AddChild(button.sprite);
    const Bitmap frame = Frame("overlay-vr");
    EXPECT_PIXEL(frame, 102, 102, 0x00FF00);
    EXPECT_PIXEL(frame, 137, 137, 0x00FF00);
    EXPECT_PIXEL(frame, 97, 120, 0x000000);
    EXPECT_PIXEL(frame, 640 + 120, 120, 0x000000);
}

}  // namespace
