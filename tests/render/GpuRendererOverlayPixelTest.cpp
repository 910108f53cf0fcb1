// The VR overlay on Mesa llvmpipe: the gaze pointer and the exit button over the finished screen in both
// eyes, and calibration frames (the pattern in both eyes clipped to the screen halves, the white back buffer
// and divider of the lens-radius picture, the value text inside each eye). A failing frame is written next to
// the test log.
#include <algorithm>
#include <memory>

#include "render/VrFixture.h"
#include "support/GpuTestSupport.h"

namespace {

using platform::Bitmap;

class OverlayPixelTest : public VrFixture {
protected:
    static constexpr int W = 1280;
    static constexpr int H = 720;

    void SetUp() override {
        VrFixture::SetUp();
        Fresh();
        stage = testsupport::MakeHeadlessStage();
        if (!stage) GTEST_SKIP() << "EGL surfaceless is not available";
        platform::SetPresentSink([this](const Bitmap& frame) { presented = frame; });
    }
    void TearDown() override {
        frames.WriteIfFailed();
        viewer.reset();
        VrFixture::TearDown();
    }

    // VR on the GL stage with cardboard2 and a plain lens; a viewer without start-up for the overlay.
    void Enter() {
        platform::SystemInfo::Override(std::nullopt, std::string("Linux"), 305.0);
        GpuRenderer::vrMode = true;
        ViewerConfig::SelectViewer(ViewerConfig::VIEWER_CARDBOARD_V2);
        platform::InstallGpuStage(std::move(stage));
        InstallStage(W, H);
        GpuRenderer::AttachStage();
        GpuRenderer::RequestContext();
        platform::ResultQueue::Poll(true);
        ASSERT_TRUE(GpuRenderer::contextReady);
        PlainLens();
        viewer = std::make_unique<PanoramaViewer>(nullptr);
        PanoramaViewer::shell.gpuActive = true;
        PanoramaViewer::shell.cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    }

    Bitmap Frame(const char* name, double pitch = 0, double yaw = 0) {
        presented = Bitmap();
        VrFrame(1, yaw, pitch, 0);
        return frames.Keep(name, presented);
    }

    // The brightest r + g + b in a box of the frame.
    static int Brightest(const Bitmap& frame, int x0, int y0, int x1, int y1) {
        int best = 0;
        for (int y = std::max(0, y0); y <= std::min(frame.Height() - 1, y1); ++y) {
            for (int x = std::max(0, x0); x <= std::min(frame.Width() - 1, x1); ++x) {
                const uint32_t p = frame.GetPixel(x, y);
                best = std::max(best, static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)));
            }
        }
        return best;
    }
    static uint32_t Rgb(const Bitmap& frame, double x, double y) {
        return frame.GetPixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF;
    }
    // Whitish: each channel above 140, which the blue pointer dot is not.
    static bool Whitish(uint32_t p) {
        return ((p >> 16) & 0xFF) > 140 && ((p >> 8) & 0xFF) > 140 && (p & 0xFF) > 140;
    }
    // A gazed button centred at (cx, cy): its ring's outer radius along the row (0 without a ring) and the
    // whitish pixels well inside the ring's black disc, where only the icon is white.
    static std::pair<int, int> RingAndIcon(const Bitmap& frame, int cx, int cy, int reach) {
        int outer = 0;
        for (int d = 1; d <= reach; ++d) {
            if (Whitish(frame.GetPixel(cx + d, cy))) outer = d;
        }
        const int inner = outer * 7 / 10;
        int icon = 0;
        for (int y = cy - inner; y <= cy + inner; ++y) {
            for (int x = cx - inner; x <= cx + inner; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < inner * inner &&
                    Whitish(frame.GetPixel(x, y)))
                    ++icon;
            }
        }
        return {outer, icon};
    }
    // The screen x of the pointer's copy for an eye: moved toward its lens by its stereo depth.
    static double PointerCopyX(int eye) {
        const GpuSprite& pointer = *PanoramaViewer::shell.gazePointer;
        const double shift = ViewerConfig::lensSeparationPx * 0.5 * pointer.stereoDepth;
        return pointer.x + pointer.width / 2.0 + (eye == 0 ? -shift : shift);
    }

    std::unique_ptr<platform::GpuStage> stage;
    std::unique_ptr<PanoramaViewer> viewer;
    Bitmap presented;
    testsupport::KeptFrames frames;
};

TEST_F(OverlayPixelTest, ThePointerAndTheExitButtonShowOnEachLens) {
    Enter();
    VrFrame();  // the eye views
    viewer->UpdateVrPointer();
    ASSERT_TRUE(PanoramaViewer::shell.gazePointer && PanoramaViewer::shell.vrExitButton);
    const GpuSprite& pointer = *PanoramaViewer::shell.gazePointer;
    const double y = pointer.y + pointer.height / 2.0;
    const Bitmap ahead = Frame("pointer");
    for (const int eye : {0, 1}) {
        SCOPED_TRACE(eye);
        // The dot's blue at 0.85 over the black eye.
        const uint32_t dot = Rgb(ahead, PointerCopyX(eye), y);
        EXPECT_GT(dot & 0xFF, 150u);
        EXPECT_LT((dot >> 16) & 0xFF, 120u);
        EXPECT_LT(Brightest(ahead, static_cast<int>(PointerCopyX(eye)) - 40, static_cast<int>(y) - 40,
                            static_cast<int>(PointerCopyX(eye)) + 40, static_cast<int>(y) + 40),
                  3 * 240);  // no button ahead
    }
    // Looking at each button: its white ring around the pointer in each eye, and its white icon inside the
    // ring's black disc.
    const int r = pointer.width * 4;
    struct Look {
        const char* name;
        GpuSpritePtr button;
        double yaw, pitch;
    };
    const auto& shell = PanoramaViewer::shell;
    for (const Look& look :
         {Look{"exit", shell.vrExitButton, 0, -70}, Look{"previous", shell.vrPreviousButton, 25, -68},
          Look{"next", shell.vrNextButton, -25, -68}}) {
        SCOPED_TRACE(look.name);
        look.button->alpha = 0.75;
        const Bitmap gazed = Frame(look.name, look.pitch, look.yaw);
        look.button->alpha = 0;
        for (const int eye : {0, 1}) {
            SCOPED_TRACE(eye);
            const int x = static_cast<int>(PointerCopyX(eye));
            EXPECT_GT(Brightest(gazed, x - r, static_cast<int>(y) - r, x + r, static_cast<int>(y) + r), 500);
            const auto [outer, icon] = RingAndIcon(gazed, x, static_cast<int>(y), r);
            EXPECT_GT(outer, 4);
            EXPECT_GT(icon, outer * outer / 20) << "outer radius " << outer;
        }
    }
}

TEST_F(OverlayPixelTest, TheCalibrationPatternShowsInBothEyesClippedToTheScreenHalves) {
    Enter();
    ViewerConfig::adjustedParameter = std::string(ViewerConfig::VIEWER_EYE_SEPARATION);
    const Bitmap frame = Frame("pattern");
    ASSERT_TRUE(GpuRenderer::stereoTexture[3]);
    const double q = ViewerConfig::quarterMillimetrePx;
    const int firstEnd = static_cast<int>((W - q) / 2),
              secondStart = static_cast<int>(std::ceil((W + q) / 2));
    for (const auto& [from, to] : {std::pair{0, firstEnd - 1}, std::pair{secondStart + 1, W - 1}}) {
        SCOPED_TRACE(from);
        EXPECT_GT(Brightest(frame, from, H / 2, to, H / 2), 700);  // white squares of the pattern
    }
    // Between the halves the pattern's squares do not reach; only the divider's dark centre line.
    for (int y = H / 4; y < 3 * H / 4; y += 7) {
        EXPECT_LT(Brightest(frame, firstEnd + 1, y, secondStart - 1, y), 3 * 0x30) << y;
    }
}

TEST_F(OverlayPixelTest, TheLensRadiusPictureShowsOnWhiteWithTheValueInsideEachEye) {
    Enter();
    ViewerConfig::adjustedParameter = std::string(ViewerConfig::VIEWER_RADIUS);
    ViewerConfig::lensRadius = ViewerConfig::lensRadiusMax / 2;
    VrFrame();  // the eye views and the picture
    const Bitmap plain = Frame("radius without text");
    GpuRenderer::screenDpi = 305;
    viewer->UpdateOverlayText();
    ASSERT_TRUE(PanoramaViewer::shell.overlayTextView);
    const Bitmap frame = Frame("radius");
    // The back buffer and the divider are white.
    EXPECT_TRUE(testsupport::PixelNear(frame, 2, 2, 0xFFFFFF, 4)) << testsupport::PixelText(frame, 2, 2);
    const int divider = static_cast<int>(W / 2.0 - ViewerConfig::splitLinePx / 2 + 1);
    EXPECT_TRUE(testsupport::PixelNear(frame, divider, H / 2, 0xFFFFFF, 4))
        << testsupport::PixelText(frame, divider, H / 2);
    // The value's white text near each lens centre, where the picture is black with blue rings.
    const double separation = ViewerConfig::lensSeparationPx;
    const auto whiteNear = [](const Bitmap& picture, double cx) {
        int white = 0;
        for (int y = H / 2 - 60; y < H / 2 + 60; ++y) {
            for (int x = static_cast<int>(cx) - 60; x < static_cast<int>(cx) + 60; ++x) {
                const uint32_t p = picture.GetPixel(x, y);
                if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) ++white;
            }
        }
        return white;
    };
    for (const double cx : {W / 2.0 - separation / 2, W / 2.0 + separation / 2}) {
        SCOPED_TRACE(cx);
        EXPECT_EQ(whiteNear(plain, cx), 0);
        EXPECT_GT(whiteNear(frame, cx), 2);
    }
}

}  // namespace
