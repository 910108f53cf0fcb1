// The display without a GPU: tile sprites placed as the site visit places them, the view turned as the flat
// view step turns it, drawn through the stage's 2D list; and the display error screen presented the same way.
// The GPU frame of the same view is compared with this one in PanoramaDisplaysAgreeTest.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "app/AppTestFixture.h"
#include "fixture/FlatPanorama.h"
#include "fixture/FlatTiles.h"
#include "platform/display_list.h"
#include "platform/frame_dump.h"
#include "platform/gpu.h"
#include "platform/gpu_recording.h"
#include "platform/image_decoder.h"
#include "render/PanoramaTile.h"
#include "ui/DisplayErrorScreen.h"

namespace {

constexpr int TILE = 64;
constexpr uint32_t TOP_MARK = 0xFFFFFFFF;
constexpr uint32_t LEFT_MARK = 0xFF303030;
constexpr uint32_t BACKGROUND = 0xFF000000;

// A tile picture of the tile's own flat colour, its top eighth white and its left three eighths below that
// dark, so that a frame shows which tile lies where, and whether it stands upright and unmirrored.
std::shared_ptr<const platform::Bitmap> TilePicture(int index) {
    auto picture = std::make_shared<platform::Bitmap>(TILE, TILE);
    for (int y = 0; y < TILE; ++y) {
        for (int x = 0; x < TILE; ++x) {
            const uint32_t color = y < TILE / 8       ? TOP_MARK
                                   : x < TILE * 3 / 8 ? LEFT_MARK
                                                      : FlatTiles::Color(0, index);
            picture->SetPixel(x, y, color);
        }
    }
    return picture;
}

bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            tolerance)
            return false;
    }
    return true;
}

class NoGpuDisplayTest : public AppTest {
protected:
    void TearDown() override {
        AppTest::TearDown();
        platform::RemoveGpuStages();
    }

    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 360;

    // A one-level 24-segment panorama of 64-pixel tiles, every tile's sprite placed in its layer.
    void StartWithTiles() {
        StartParams params;
        params.pageParams = {"dir=" + PanoramaUrl()};
        params.width = WIDTH;
        params.height = HEIGHT;
        Start(params);
        ASSERT_TRUE(FlatPanorama::Show(Viewer(), 24, TILE, TilePicture));
    }

    // The frame of the view toward (yaw, pitch), turned as the flat view step turns it.
    platform::Bitmap FrameToward(double yaw, double pitch) {
        FlatPanorama::Turn(Viewer(), yaw, pitch);
        return platform::DisplayList::DrawFrame(WIDTH, HEIGHT);
    }

    int TileIndexAt(double yaw, double pitch) {
        const auto& tiles = *Viewer().levels[0];
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (std::fabs(tiles[i]->yaw - yaw) < 1e-9 && std::fabs(tiles[i]->pitch - pitch) < 1e-9)
                return static_cast<int>(i);
        }
        ADD_FAILURE() << "no tile at " << yaw << ", " << pitch;
        return 0;
    }

    // Screen pixels per tangent unit away from the centre: 72 degrees across the 640 pixels.
    static double Focal() { return WIDTH / 2.0 / std::tan(36 * std::numbers::pi / 180); }
};

TEST_F(NoGpuDisplayTest, TheTileInTheViewDirectionIsAtTheCentreUprightAndUnmirrored) {
    StartWithTiles();
    const int cx = WIDTH / 2;
    const int cy = HEIGHT / 2;
    struct View {
        double yaw;
        double pitch;
    };
    const double ring30 = 360.0 / 23;
    for (const View& view : {View{0, 0}, View{15, 0}, View{90, 0}, View{345, 0}, View{180, 15},
                             View{3 * ring30, 30}, View{0, -45}, View{0, 90}, View{0, -90}}) {
        SCOPED_TRACE(testing::Message() << view.yaw << ", " << view.pitch);
        const platform::Bitmap frame = FrameToward(view.yaw, view.pitch);
        const uint32_t color = FlatTiles::Color(0, TileIndexAt(view.yaw, view.pitch));
        EXPECT_TRUE(Near(frame.GetPixel(cx, cy + 20), color)) << std::hex << frame.GetPixel(cx, cy + 20);
        if (std::fabs(view.pitch) == 90) continue;  // a pole tile's turn about the view axis is its own
        EXPECT_TRUE(Near(frame.GetPixel(cx, cy - 50), TOP_MARK));
        // Closer to the centre than the neighbours in the ring, which overlap the tile's sides.
        EXPECT_TRUE(Near(frame.GetPixel(cx - 25, cy + 20), LEFT_MARK));
        EXPECT_TRUE(Near(frame.GetPixel(cx + 25, cy + 20), color));
    }

    // 15 degrees to the right of the view lies the next tile to the right, 15 up the one above.
    const platform::Bitmap frame = FrameToward(30, 0);
    const int step = static_cast<int>(std::lround(Focal() * std::tan(15 * std::numbers::pi / 180)));
    EXPECT_TRUE(Near(frame.GetPixel(cx + step, cy + 20), FlatTiles::Color(0, TileIndexAt(45, 0))));
    EXPECT_TRUE(Near(frame.GetPixel(cx - step, cy + 20), FlatTiles::Color(0, TileIndexAt(15, 0))));
    EXPECT_TRUE(Near(frame.GetPixel(cx + 20, cy - step + 20), FlatTiles::Color(0, TileIndexAt(30, 15))));
    EXPECT_TRUE(Near(frame.GetPixel(cx + 20, cy + step + 20), FlatTiles::Color(0, TileIndexAt(30, -15))));
}

TEST_F(NoGpuDisplayTest, TheSphereCoversEveryPixelWhereverTheViewTurns) {
    StartWithTiles();
    for (const auto& [yaw, pitch] : {std::pair{0.0, 0.0}, std::pair{97.0, 41.0}, std::pair{200.0, -63.0},
                                     std::pair{311.0, 88.0}, std::pair{45.0, -90.0}}) {
        const platform::Bitmap frame = FrameToward(yaw, pitch);
        int uncovered = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) uncovered += frame.GetPixel(x, y) == BACKGROUND ? 1 : 0;
        EXPECT_EQ(uncovered, 0) << yaw << ", " << pitch;
    }
}

TEST_F(NoGpuDisplayTest, HiddenTileSpritesAndAnEmptyLayerDrawNothing) {
    StartWithTiles();
    auto& v = Viewer();
    v.tileSpriteLayer->visible = false;
    const platform::Bitmap frame = FrameToward(0, 0);
    EXPECT_EQ(frame.GetPixel(WIDTH / 2, HEIGHT / 2), BACKGROUND);
    // The stage presents the list each turn, through the present hook.
    v.tileSpriteLayer->visible = true;
    int presented = 0;
    uint32_t centre = 0;
    platform::Stage::SetPresentHook([&](int, const platform::Bitmap& shown) {
        ++presented;
        centre = shown.GetPixel(WIDTH / 2, HEIGHT / 2 + 20);
    });
    ASSERT_TRUE(Step());
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(Near(centre, FlatTiles::Color(0, 0)));
}

TEST_F(NoGpuDisplayTest, ARefusedContextDumpsTheMessage) {
    const std::string dir = ::testing::TempDir() + "refused-context-dump";
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(platform::FrameDump::Configure(dir).has_value());
    platform::FrameDump::AttachToStage();
    // The GPU refuses the context: its answer arrives on the first loop turn.
    const std::string error = "Error #3702: Context3D not available.";
    auto gpu = std::make_unique<platform::RecordingGpuStage>();
    gpu->errorAnswers.emplace_back(platform::GPU_ERROR_NO_CONTEXT, error);
    platform::InstallGpuStage(std::move(gpu));
    StartApp();
    EXPECT_TRUE(Shell().gpuActive);
    Steps(2);
    EXPECT_EQ(DrawEvents(), 0);
    EXPECT_EQ(platform::FrameDump::FramesWritten(), 2);

    std::ifstream file(dir + "/frame-000001.png", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    const platform::DecodedImage dumped = platform::DecodeImage(bytes);
    ASSERT_TRUE(dumped.Ok()) << dumped.error;
    const platform::Bitmap expected =
        DisplayErrorScreen::DrawFrame(640, 480, DisplayErrorScreen::Message(error));
    ASSERT_EQ(dumped.bitmap.Width(), 640);
    ASSERT_EQ(dumped.bitmap.Height(), 480);
    int differing = 0;
    int white = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            differing += Near(dumped.bitmap.GetPixel(x, y), expected.GetPixel(x, y), 1) ? 0 : 1;
            white += dumped.bitmap.GetPixel(x, y) == 0xFFFFFFFF ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(white, 100);  // the message's ink

    // A new stage size draws the screen again at that size.
    platform::HeadlessStage::Current()->Resize(320, 200);
    ASSERT_TRUE(Step());
    ASSERT_TRUE(Shell().displayErrorView);
    EXPECT_EQ(Shell().displayErrorView->bitmap->Width(), 320);
    EXPECT_EQ(platform::FrameDump::FramesWritten(), 3);
}

}  // namespace
