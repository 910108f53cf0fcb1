// The flat view step's pictures: the hotspot flight's white over a mid-grey panorama, drawn by the GPU
// renderer on llvmpipe (its white fade added to every texel) and by the display without a GPU (a white
// picture at the fade's alpha); the toolbar's buttons fading and sliding; and the start screens over a GPU
// frame (the map page through the 2D overlay, the maximize sign, the start logo and the stereo badge). Frames
// read back within 2/255; a failing frame is written next to the test log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/AppTestFixture.h"
#include "fixture/FlatPanorama.h"
#include "platform/display_list.h"
#include "platform/gpu.h"
#include "render/GpuSprite.h"
#include "render/PanoramaTile.h"
#include "support/GpuTestSupport.h"

namespace {

using testsupport::PixelNear;
using testsupport::PixelText;

constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;
constexpr int TILE = 64;
constexpr uint32_t GREY = 0xFF808080;

class FlatViewPixelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        StartParams params;
        params.pageParams = {"dir=" + PanoramaUrl()};
        params.width = WIDTH;
        params.height = HEIGHT;
        Start(params);
        FrameClock::state.frameStep = FrameClock::state.framePeriod = 1.0 / 60;
    }
    void TearDown() override {
        frames.WriteIfFailed();
        GpuRenderer::DisposeContext();
        AppTest::TearDown();
        platform::RemoveGpuStages();
    }

    // The GPU renderer on llvmpipe, at the stage's size; false when EGL cannot start.
    bool StartGpu() {
        auto stage = testsupport::MakeHeadlessStage();
        if (!stage) return false;
        platform::InstallGpuStage(std::move(stage));
        GpuRenderer::AttachStage();
        GpuRenderer::RequestContext();
        platform::ResultQueue::Poll(true);
        return GpuRenderer::contextReady;
    }

    platform::Bitmap GpuFrame(const std::string& name) {
        auto& s = Shell();
        GpuRenderer::Render(0, s.viewFov + Viewer().fovBreath, -s.viewYaw, s.viewPitch, s.roll);
        return frames.ReadBack(name, GpuRenderer::theContext3D.get());
    }

    platform::Bitmap ListFrame(const std::string& name) {
        return frames.Keep(name, platform::DisplayList::DrawFrame(WIDTH, HEIGHT));
    }

    testsupport::KeptFrames frames;
};

// A flight of 90 degrees from the start view; the white fade at the chosen times, against its formulas.
TEST_F(FlatViewPixelTest, FlightWhitensTheGreyPanoramaOnBothDisplays) {
    PanoramaViewer& v = Viewer();
    ASSERT_TRUE(FlatPanorama::Show(v, 24, TILE, [](int) {
        auto picture = std::make_shared<platform::Bitmap>(TILE, TILE);
        picture->Fill(GREY);
        return picture;
    }));
    // The white alone: the site's load banner would stand over it.
    v.RemoveLoadIndicator();
    bool gpu = false;
    for (const bool withGpu : {false, true}) {
        SCOPED_TRACE(withGpu ? "GPU" : "display list");
        if (withGpu) {
            if (!StartGpu()) GTEST_SKIP() << "EGL surfaceless is not available";
            // The 2D list is laid over GPU frames: the no-GPU panorama of the first pass must not cover it.
            v.tileSpriteLayer->visible = false;
            ViewerConfig::forceFullColorTextures = true;
            GpuRenderer::Init(v.levels, 15, v.sessionId, false);
            const int n = GpuRenderer::TilesPerLevel();
            for (int slot = 0; slot < n; ++slot) {
                platform::Bitmap grey(TILE, TILE);
                grey.Fill(GREY);
                GpuRenderer::SetTileBitmap(0, slot, std::move(grey), true);
            }
            for (int g = 0; g < n; g += GpuRenderer::tilesPerAtlas) GpuRenderer::UploadAtlas(0, g, true);
            gpu = true;
        }
        Shell().gpuActive = gpu;
        const int start = 1000;
        v.jumpFromYaw = v.jumpFromPitch = 0;
        v.jumpFromFov = 72;
        v.jumpToYaw = 90;
        v.jumpToPitch = 0;
        v.jumpToFov = 72;
        v.jumpTargetPanoId = "T2";
        v.jumpStartTime = start;
        v.jumpDuration = v.JumpDuration(90, 0);
        Shell().transitionState = std::string(TransitionState::FADE_IN);
        const double a = (v.jumpDuration - 400) / v.jumpDuration;
        const auto expected = [gpu](double white) {
            // The GPU adds the fade to each texel; the display list lays white over at that alpha.
            const double level = gpu ? std::min(255.0, 0x80 + white * 255) : 0x80 + white * (255 - 0x80);
            const auto c = static_cast<uint32_t>(std::lround(level));
            return c << 16 | c << 8 | c;
        };
        for (const int t : {500, 1349, 1508}) {
            FrameClock::state.now = start + t;
            v.FlatViewStep(false);
            ASSERT_EQ(Shell().transitionState, TransitionState::FADE_IN);
            const double progress = t / v.jumpDuration;
            const double p2 = std::max(0.0, (progress - a) / (1 - a));
            const double white = progress < a ? 0 : std::pow(p2, 4);
            const auto frame =
                gpu ? GpuFrame("flight" + std::to_string(t)) : ListFrame("flight" + std::to_string(t));
            for (const auto& [x, y] : {std::pair{WIDTH / 2, HEIGHT / 2}, {40, 30}, {WIDTH - 30, HEIGHT - 20}})
                EXPECT_TRUE(PixelNear(frame, x, y, expected(white))) << t << ": " << PixelText(frame, x, y);
        }
        // Half way through the fade back.
        Shell().transitionState = std::string(TransitionState::FADE_OUT);
        v.fadeOutStartTime = 5000;
        FrameClock::state.now = 5200;
        v.FlatViewStep(false);
        const auto frame = gpu ? GpuFrame("fade-out") : ListFrame("fade-out");
        EXPECT_TRUE(PixelNear(frame, WIDTH / 2, HEIGHT / 2, expected(std::pow(0.5, 1.5))))
            << PixelText(frame, WIDTH / 2, HEIGHT / 2);
        FrameClock::state.now = 5400;
        v.FlatViewStep(false);
        EXPECT_EQ(Shell().transitionState, TransitionState::IDLE);
    }
}

TEST_F(FlatViewPixelTest, ToolbarButtonsFadeInHoldFadeOutAndSlideUp) {
    if (!StartGpu()) GTEST_SKIP() << "EGL surfaceless is not available";
    PanoramaViewer& v = Viewer();
    Shell().gpuActive = true;
    Shell().menu = std::make_unique<MenuScreen>();
    auto& menu = *Shell().menu;
    // Six generated buttons of 40 pixels in a row.
    std::vector<GpuSpritePtr> row;
    for (int i = 0; i < 6; ++i) {
        platform::Bitmap red(40, 40);
        red.Fill(0xFFFF0000);
        GpuSpritePtr button = GpuRenderer::AddUiView(&red);
        button->x = 10 + 50 * i;
        button->alpha = 0;
        row.push_back(button);
    }
    MenuScreen::state.backButton = row[0];
    menu.pauseButton = row[1];
    menu.cameraButton = row[2];
    menu.trashButton = row[3];
    MenuScreen::state.vrButton = row[4];
    menu.menuButton = row[5];
    v.toolbarBuiltLevel = 0;
    FrameClock::state.frameStep = 0.05;
    // Each button's red at the point (dx, dy) of its place in the row.
    const auto redAt = [this, &row](const std::string& name, int dy, double alpha) {
        const auto frame = GpuFrame(name);
        const auto level = static_cast<uint32_t>(std::lround(255 * alpha));
        for (const GpuSpritePtr& button : row) {
            const int x = static_cast<int>(button->x) + 20;
            EXPECT_TRUE(PixelNear(frame, x, dy, level << 16)) << name << " " << PixelText(frame, x, dy);
        }
    };
    // A tap: the fade-in, a quarter of it after the second step.
    v.toolbarHoldTime = v.toolbarCountdown = 2;
    v.UpdateToolbarFade(false);
    v.UpdateToolbarFade(false);
    // At a quarter of its level the row stands three quarters of its height above the top.
    ASSERT_NEAR(row[0]->y, -30, 1);
    redAt("fade-in", 5, 0.125);
    redAt("fade-in", 15, 0);
    for (int i = 0; i < 4; ++i) v.UpdateToolbarFade(false);
    redAt("hold", 20, 0.5);
    EXPECT_EQ(row[0]->y, 0);
    // The hold's 1.8 s, then the fade-out: the row slides up with the back button's alpha.
    for (int i = 0; i < 40 && v.toolbarCountdown > 0; ++i) v.UpdateToolbarFade(false);
    EXPECT_LE(v.toolbarCountdown, 0);
    row[0]->alpha = 0.25 / (1 - 3 * 0.05) + 0.1 * 0.05;
    v.UpdateToolbarFade(false);
    ASSERT_NEAR(row[0]->alpha, 0.25, 1e-12);
    EXPECT_EQ(row[0]->y, -20);
    // Half a button's height above the top: its lower half shows at the back button's alpha.
    redAt("slid", 10, 0.25);
    redAt("slid", 30, 0);
}

// The map page through the 2D overlay over a GPU frame: the thumbnail inside its circle, the page's light
// background at half alpha and the page title's light text.
TEST_F(FlatViewPixelTest, MapPageShowsOverTheGpuFrame) {
    if (!StartGpu()) GTEST_SKIP() << "EGL surfaceless is not available";
    PanoramaViewer& v = Viewer();
    Shell().gpuActive = true;
    constexpr uint32_t GREEN = 0x20A040;
    platform::Bitmap thumb(100, 60);
    thumb.Fill(0xFF000000 | GREEN);
    auto& visit = PanoramaViewer::visit;
    for (const char* id : {"A", "B"}) {
        PanoramaEntry entry;
        entry.panoramaId = id;
        entry.titles = std::string("Hall ") + id;
        entry.thumbnailPicture = thumb;
        visit.mapSites.push_back(std::move(entry));
    }
    visit.mapSiteCount = 2;
    v.mapThumbWidth = 60;
    v.mapTitleSize = 20;
    v.mapTitle = "Map of the hall";
    v.DrawMapPage(true);
    const auto frame = GpuFrame("map page");
    // T = 60: two cells of 90 from x0 = (320 - 180 - 3) / 2 = 68, their row at 10 + 20 + 25 = 55.
    for (const int x : {68 + 17 + 30, 68 + 90 + 17 + 30}) {
        EXPECT_TRUE(PixelNear(frame, x, 55 + 2 + 30, GREEN, 3)) << PixelText(frame, x, 87);
    }
    EXPECT_TRUE(PixelNear(frame, 5, HEIGHT - 5, 0x7A7B78, 3)) << PixelText(frame, 5, HEIGHT - 5);
    int light = 0;
    for (int y = 10; y < 40; ++y) {
        for (int x = 60; x < WIDTH - 60; ++x) {
            const uint32_t p = frame.GetPixel(x, y);
            if (((p >> 16) & 0xFF) > 0xD0 && ((p >> 8) & 0xFF) > 0xD0 && (p & 0xFF) > 0xD0) ++light;
        }
    }
    EXPECT_GT(light, 10);
}

// The maximize sign over the whole frame at half alpha, then the start logo and the stereo badge at their
// corners.
TEST_F(FlatViewPixelTest, StartOverlayLogoAndBadgeShowOverTheGpuFrame) {
    if (!StartGpu()) GTEST_SKIP() << "EGL surfaceless is not available";
    PanoramaViewer& v = Viewer();
    Shell().gpuActive = true;
    v.DrawStartOverlay();
    ASSERT_TRUE(v.startOverlayView);
    const auto sign = GpuFrame("maximize sign");
    EXPECT_TRUE(PixelNear(sign, WIDTH / 2, HEIGHT / 2, 0x808080, 3))
        << PixelText(sign, WIDTH / 2, HEIGHT / 2);
    EXPECT_TRUE(PixelNear(sign, 3, 3, 0x000000, 2)) << PixelText(sign, 3, 3);
    GpuRenderer::RemoveView(v.startOverlayView, true);
    v.startOverlayView = nullptr;

    platform::Bitmap logo(80, 40);
    logo.Fill(0xFFFF8000);
    v.SetStartLogo(logo);
    v.ShowStartLogo();
    platform::Bitmap badge(80, 40);
    badge.Fill(0xFF2040FF);
    v.SetStereoBadge(badge);
    ASSERT_TRUE(PanoramaViewer::visit.stereoBadge);
    PanoramaViewer::visit.stereoBadge->visible = true;
    // On a 320 x 200 stage the logo is scaled to 0.25 at (10, 10), the badge to 0.5 at (15, 15).
    const auto corner = GpuFrame("logo and badge");
    EXPECT_TRUE(PixelNear(corner, 12, 12, 0xFF8000, 3)) << PixelText(corner, 12, 12);
    EXPECT_TRUE(PixelNear(corner, 50, 30, 0x1830BF, 3)) << PixelText(corner, 50, 30);  // at alpha 0.75
    EXPECT_TRUE(PixelNear(corner, 70, 60, 0x000000, 2)) << PixelText(corner, 70, 60);
}

}  // namespace
