// The two displays of a panorama show the same view: the same generated tiles drawn by the GPU renderer on
// llvmpipe and by the display list without a GPU, turned toward the same yaw and pitch, agree at the centre
// tile, its orientation and nearly every point of the frame.
#include <cmath>

#include "app/AppTestFixture.h"
#include "fixture/FlatPanorama.h"
#include "fixture/FlatTiles.h"
#include "platform/display_list.h"
#include "platform/gpu.h"
#include "render/PanoramaTile.h"
#include "support/GpuTestSupport.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr int TILE = 64;
// The GPU's atlases are dithered 5-6-5: up to two of their steps below the display list's colours.
constexpr int TOLERANCE = 24;

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            tolerance)
            return false;
    }
    return true;
}

class PanoramaDisplaysAgreeTest : public AppTest {
protected:
    void TearDown() override {
        frames.WriteIfFailed();
        GpuRenderer::DisposeContext();
        AppTest::TearDown();
        platform::RemoveGpuStages();
    }
    testsupport::KeptFrames frames;
};

TEST_F(PanoramaDisplaysAgreeTest, TheGpuFrameAndTheDisplayListFrameShowTheSameView) {
    StartParams params;
    params.pageParams = {"dir=http://127.0.0.1/plume-mobile/360_T1/"};
    params.width = WIDTH;
    params.height = HEIGHT;
    Start(params);
    PanoramaViewer& viewer = Viewer();
    // The panoramas are compared, not the load banner over the GPU frame.
    viewer.RemoveLoadIndicator();
    ASSERT_TRUE(FlatPanorama::Show(viewer, 24, TILE, [](int index) {
        return std::make_shared<const platform::Bitmap>(FlatTiles::Make(0, index, TILE, TILE));
    }));

    // The same level handed to the GPU renderer, each tile's picture composed as the site visit does.
    auto stage = testsupport::MakeHeadlessStage();
    if (!stage) GTEST_SKIP() << "EGL surfaceless is not available";
    platform::InstallGpuStage(std::move(stage));
    GpuRenderer::AttachStage();
    GpuRenderer::RequestContext();
    platform::ResultQueue::Poll(true);
    ASSERT_TRUE(GpuRenderer::contextReady);
    GpuRenderer::Init(viewer.levels, 15, viewer.sessionId, false);
    const int n = GpuRenderer::TilesPerLevel();
    for (int index = 0; index < n; ++index)
        GpuRenderer::SetTileBitmap(0, GpuRenderer::TileSlot(index), FlatTiles::Make(0, index, TILE, TILE),
                                   true);
    for (int g = 0; g < n; g += GpuRenderer::tilesPerAtlas) GpuRenderer::UploadAtlas(0, g, true);

    for (const auto& [yaw, pitch] : {std::pair{0.0, 0.0}, {37.0, 20.0}, {-120.0, -50.0}, {200.0, 70.0}}) {
        SCOPED_TRACE(testing::Message() << yaw << ", " << pitch);
        FlatPanorama::Turn(viewer, yaw, pitch);
        const platform::Bitmap flat = platform::DisplayList::DrawFrame(WIDTH, HEIGHT);
        GpuRenderer::Render(0, PanoramaViewer::FOV_DEFAULT, yaw, pitch, 0);
        auto read = GpuRenderer::theContext3D->ReadBackBuffer();
        ASSERT_TRUE(read);
        frames.Keep("list" + std::to_string(frames.Count()), flat);
        frames.Keep("gpu" + std::to_string(frames.Count()), *read);
        // Points inside flat areas of the picture (no edge within two pixels) have the same colour.
        int agree = 0, points = 0;
        for (int y = 10; y < HEIGHT; y += 10) {
            for (int x = 10; x < WIDTH; x += 10) {
                const uint32_t c = flat.GetPixel(x, y);
                bool inside = true;
                for (const auto& [dx, dy] : {std::pair{-2, 0}, {2, 0}, {0, -2}, {0, 2}})
                    inside = inside && Near(flat.GetPixel(x + dx, y + dy), c, 4);
                if (!inside) continue;
                ++points;
                agree += Near(c, read->GetPixel(x, y), TOLERANCE);
            }
        }
        EXPECT_GE(agree, points * 98 / 100) << agree << " of " << points;
        // Below the centre the tile's own colour, above it its top mark: upright in both.
        for (const int dy : {40, -50}) {
            EXPECT_TRUE(Near(flat.GetPixel(WIDTH / 2, HEIGHT / 2 + dy),
                             read->GetPixel(WIDTH / 2, HEIGHT / 2 + dy), TOLERANCE))
                << std::hex << flat.GetPixel(WIDTH / 2, HEIGHT / 2 + dy) << " "
                << read->GetPixel(WIDTH / 2, HEIGHT / 2 + dy);
        }
    }
}

}  // namespace
