// The panorama drawn on Mesa llvmpipe: generated flat-colour numbered tiles, read back and compared within
// 9/255 (the atlases are 5-6-5 with dithering). A failing frame is written next to the test log.
#include <cmath>
#include <numbers>

#include "render/TileFixture.h"
#include "fixture/HeadlessRenderer.h"
#include "support/GpuTestSupport.h"

namespace {

using testsupport::PixelNear;
using testsupport::PixelText;

// Yaw and pitch are kept in degrees here, while std::sin and std::cos take radians.
constexpr double DEGREES = std::numbers::pi / 180;
// A five-bit channel moves in steps of 255 / 31, about 8.2, so a colour dithered to the
// neighbouring level still lies within 9.
constexpr int TOLERANCE = 9;

// Each test lays out a tile grid with Hand, composes and uploads tiles, draws one camera direction
// through Frame and samples the pixels read back. Sample points off the centre are computed:
// TilePoint turns a point of a tile's picture into a direction, and ScreenOf projects it with the
// renderer's current matrix. A TilePoint or ScreenOf call therefore belongs after its own Frame
// and before the next one. SlotAt finds a tile by its direction, so the tests need not spell out
// slot numbers.
class GpuRendererPanoramaPixelTest : public TileFixture {
protected:
    void SetUp() override {
        TileFixture::SetUp();
        auto stage = testsupport::MakeHeadlessStage();
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without
        // surfaceless EGL reports a skip and not a failure.
        if (!stage) GTEST_SKIP() << "EGL surfaceless is not available";
        ASSERT_TRUE(HeadlessRenderer::Start(std::move(stage), W, H));
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a fatal assertion, so frames read before the
        // failure still reach this call.
        frames.WriteIfFailed();
        TileFixture::TearDown();
    }

    platform::Bitmap Frame(const std::string& name, int level, double fov, double yaw, double pitch) {
        GpuRenderer::Render(level, fov, yaw, pitch, 0);
        return frames.ReadBack(name, GpuRenderer::theContext3D.get());
    }

    // Composes a level's tiles (but those skipped) and uploads each group as it stands.
    static void UploadLevel(int level, std::initializer_list<int> skip = {}, bool stereo = false) {
        for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot) {
            // A skipped slot is never composed, yet its group is uploaded below with the rest,
            // which leaves a hole at this level for the missing-tile test.
            if (std::find(skip.begin(), skip.end(), slot) != skip.end()) continue;
            GpuRenderer::SetTileBitmap(level, slot, Picture(level, slot, stereo), true);
        }
        // Groups start at multiples of tilesPerAtlas. With 210 tiles and 64 per atlas the starts
        // are 0, 64, 128 and 192, the last group holding 18 tiles.
        for (int g = 0; g < GpuRenderer::TilesPerLevel(); g += GpuRenderer::tilesPerAtlas)
            GpuRenderer::UploadAtlas(level, g, true);
    }
    // The upload works on whole groups, so the slot is first taken back to the start of its group;
    // slots not composed at this level stay missing.
    static void UploadOne(int level, int slot, const platform::Bitmap& picture) {
        GpuRenderer::SetTileBitmap(level, slot, picture, true);
        GpuRenderer::UploadAtlas(level, GpuRenderer::GroupStart(slot), true);
    }

    // Level 0 is searched, but the result serves the other levels too, since a slot number stands
    // for the same direction in each. The result is -1 if no tile is centred there, so callers
    // that index with it assert first.
    static int SlotAt(double yaw, double pitch) {
        for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot) {
            const GpuTile& t = TileOf(0, slot);
            if (std::abs(t.yaw - yaw) < 1e-9 && std::abs(t.pitch - pitch) < 1e-9) return slot;
        }
        return -1;
    }

    // The screen pixel of a direction, through the frame's camera.
    static std::pair<int, int> ScreenOf(const std::array<double, 3>& d) {
        // The matrix is stored row by row and the direction is taken as a point with w = 1, so the
        // fourth column is added as it is. The direction must lie in front of the camera: behind
        // it the division by clip[3] would mirror the point into the picture.
        const auto& m = GpuRenderer::viewProjection;
        double clip[4] = {};
        for (int row = 0; row < 4; ++row) {
            clip[row] = m[static_cast<size_t>(row * 4)] * d[0] + m[static_cast<size_t>(row * 4 + 1)] * d[1] +
                        m[static_cast<size_t>(row * 4 + 2)] * d[2] + m[static_cast<size_t>(row * 4 + 3)];
        }
        // Clip x from -1 to 1 becomes column 0 to W, and y is flipped because row 0 is at the top:
        // the clip centre (0, 0) gives pixel (160, 100). Rounding with floor keeps a point just
        // outside the left edge at -1, where a plain cast would give 0.
        return {static_cast<int>(std::floor((clip[0] / clip[3] + 1) / 2 * W)),
                static_cast<int>(std::floor((1 - clip[1] / clip[3]) / 2 * H))};
    }
    // The screen pixel of a point of a tile's picture, (0, 0) its top-left corner and (1, 1) its
    // bottom-right.
    static std::pair<int, int> TilePoint(int level, int slot, double fx, double fy) {
        const GpuTile& t = TileOf(level, slot);
        // The segment angle belongs to the picture without its border pixels. It is widened to the
        // full width, so that fractions 0 and 1 fall on the picture's outer edges, border
        // included.
        const double sfov =
            TileGrid::WidenAngle(GpuRenderer::segmentAngle, t.width - t.borderPixels, t.width);
        const double h = TileGrid::AngleScale(90, 1, sfov);
        // The picture stands one unit ahead on the -z axis and h is half its side: fx = 0 gives x
        // = -h, and fy = 0 gives y = +h, as picture rows run downward.
        const double x = (2 * fx - 1) * h, y = (1 - 2 * fy) * h, z = -1;
        const double cp = std::cos(t.pitch * DEGREES), sp = std::sin(t.pitch * DEGREES);
        const double ca = std::cos(t.yaw * DEGREES), sa = std::sin(t.yaw * DEGREES);
        // Pitch is applied before yaw; the other order would tilt tiles away from the horizon. The
        // centre (0, 0, -1) at pitch 90 becomes (0, 1, 0), straight up, and at yaw 90 with pitch 0
        // it becomes (1, 0, 0), to the right.
        const double y1 = y * cp - z * sp, z1 = z * cp + y * sp;
        return ScreenOf({x * ca - z1 * sa, y1, z1 * ca + x * sa});
    }
    static bool Near(const platform::Bitmap& frame, std::pair<int, int> at, uint32_t rgb) {
        // The mask drops a top alpha byte, so colours can be passed with or without one.
        return PixelNear(frame, at.first, at.second, rgb & 0xFFFFFF, TOLERANCE);
    }
    // Opaque near-white pixels inside a rectangle around a screen point.
    static int WhiteAround(const platform::Bitmap& frame, std::pair<int, int> at, int radius) {
        // The square has a side of 2 x radius + 1, so radius 30 looks at 61 x 61 = 3721 pixels.
        // Callers ask for more than 20 hits, which thin lettering can reach without its exact
        // shape being fixed.
        int count = 0;
        for (int y = at.second - radius; y <= at.second + radius; ++y) {
            for (int x = at.first - radius; x <= at.first + radius; ++x)
                count += PixelNear(frame, x, y, 0xFFFFFF, 40);
        }
        return count;
    }
    // A side-by-side stereo picture: for side 32, columns 0 to 31 get the left colour and columns
    // 32 to 63 the right.
    static platform::Bitmap Pair(int side, uint32_t left, uint32_t right) {
        platform::Bitmap pair(2 * side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < 2 * side; ++x) pair.SetPixel(x, y, x < side ? left : right);
        }
        return pair;
    }

    static constexpr int W = 320;
    static constexpr int H = 200;
    testsupport::KeptFrames frames;
};

// As a macro it reports the failing line of the test itself. Its arguments are written out more
// than once, so they must have no side effects, and a comma in them needs round parentheses, as in
// std::pair(a, b).
#define EXPECT_AT(frame, at, rgb)     \
    EXPECT_TRUE(Near(frame, at, rgb)) \
        << PixelText(frame, (at).first, (at).second) << " want " << std::hex << (rgb)

TEST_F(GpuRendererPanoramaPixelTest, TheViewDirectionShowsItsTileUprightAndTurnsAsTheCameraTurns) {
    Hand(24, 3, 32);
    UploadLevel(1);
    const int ahead = SlotAt(0, 0), right = SlotAt(15, 0), above = SlotAt(0, 15);
    ASSERT_GE(ahead, 0);
    ASSERT_GE(right, 0);
    ASSERT_GE(above, 0);
    const auto frame = Frame("ahead", 1, 72, 0, 0);
    // The centre column, below the number, is the tile straight ahead; its marked top half is at the top.
    EXPECT_AT(frame, std::pair(W / 2, H / 2 + 12), FlatTiles::Color(1, ahead));
    EXPECT_AT(frame, TilePoint(1, ahead, 0.5, 0.04), FlatTiles::TOP_MARK_COLOR);
    // A quarter across and four fifths down lies clear of both the number and the top mark, so
    // plain tile colour is expected there.
    EXPECT_AT(frame, TilePoint(1, ahead, 0.25, 0.8), FlatTiles::Color(1, ahead));
    // The tile at yaw 15 lies right of the centre, the one at pitch 15 above it.
    EXPECT_GT(TilePoint(1, right, 0.5, 0.5).first, W / 2 + 40);
    EXPECT_AT(frame, TilePoint(1, right, 0.25, 0.8), FlatTiles::Color(1, right));
    // Screen rows grow downward, so the higher tile has the smaller row.
    EXPECT_LT(TilePoint(1, above, 0.5, 0.5).second, H / 2 - 40);
    EXPECT_AT(frame, TilePoint(1, above, 0.75, 0.8), FlatTiles::Color(1, above));

    // Turned by +15 in yaw, then in pitch: the neighbour comes to the centre.
    const auto turned = Frame("yaw15", 1, 72, 15, 0);
    // The sign of the turn matters: a camera turning the wrong way would bring the tile at yaw -15
    // here.
    EXPECT_AT(turned, std::pair(W / 2, H / 2 + 12), FlatTiles::Color(1, right));
    const auto raised = Frame("pitch15", 1, 72, 0, 15);
    EXPECT_AT(raised, std::pair(W / 2, H / 2 + 12), FlatTiles::Color(1, above));
    EXPECT_AT(raised, TilePoint(1, above, 0.5, 0.04), FlatTiles::TOP_MARK_COLOR);
}

TEST_F(GpuRendererPanoramaPixelTest, NoForeignColourAtTileBordersAndThePartialGroupInItsRows) {
    Hand(24, 3, 32);
    UploadLevel(2);
    // At (7.5, 7.5) the view centre falls on a corner between tiles, which are 15 degrees apart;
    // the other directions add odd angles, a steep view and the nadir.
    for (const auto& [yaw, pitch] :
         {std::pair{0.0, 0.0}, {7.5, 7.5}, {100.0, 37.0}, {-60.0, -52.0}, {30.0, 80.0}, {0.0, -90.0}}) {
        const auto frame = Frame("borders", 2, 72, yaw, pitch);
        int fill = 0;
        for (int y = 0; y < H; ++y) {
            // The wide tolerance makes this stricter, not looser: pixels merely close to the fill
            // colour count as well, and one among the 320 x 200 is enough to fail.
            for (int x = 0; x < W; ++x)
                fill += PixelNear(frame, x, y, GpuRenderer::ATLAS_FILL & 0xFFFFFF, 40);
        }
        EXPECT_EQ(fill, 0) << yaw << " " << pitch;
    }
    // The last group keeps half the rows; its tiles (the ring at 75 degrees and the poles) read right.
    ASSERT_EQ(GpuRenderer::GroupRows(192), 4);
    const int pole = SlotAt(0, 90), ring = SlotAt(72, 75);
    // The sampled tile has to come from the half-height group, as a texture row computed for a
    // full-height atlas would show another tile.
    ASSERT_GE(ring, 192);
    const auto up = Frame("ring-up", 2, 72, 72, 75);
    EXPECT_AT(up, TilePoint(2, ring, 0.25, 0.8), FlatTiles::Color(2, ring));
    // Below the horizon the pole tile does not overlap the ring's top.
    const int lower = SlotAt(72, -75);
    ASSERT_GE(lower, 192);
    const auto down = Frame("ring-down", 2, 72, 72, -75);
    // Here the tile's top edge faces the horizon, away from the pole, so its top mark can be
    // sampled; the ring above the horizon is sampled near its bottom for the same reason.
    EXPECT_AT(down, TilePoint(2, lower, 0.5, 0.04), FlatTiles::TOP_MARK_COLOR);
    EXPECT_AT(down, TilePoint(2, lower, 0.12, 0.5), FlatTiles::Color(2, lower));
    const auto top = Frame("zenith", 2, 72, 0, 90);
    EXPECT_AT(top, TilePoint(2, pole, 0.25, 0.8), FlatTiles::Color(2, pole));
}

TEST_F(GpuRendererPanoramaPixelTest, AMissingTileIsDrawnFromTheHighestOtherLevel) {
    Hand(24, 4, 16);
    const int slot = SlotAt(0, 0);
    UploadLevel(1, {slot});
    UploadOne(0, slot, Picture(0, slot));
    const auto sample = [&](const std::string& name) {
        const auto frame = Frame(name, 1, 72, 0, 0);
        return frame;
    };
    // The sample point is that of the level 1 tile, but the colour tells which level filled the
    // hole. Levels are added in the order 0, 2, 3, so each step must displace the substitute
    // before it.
    auto frame = sample("from0");
    EXPECT_AT(frame, TilePoint(1, slot, 0.25, 0.8), FlatTiles::Color(0, slot));
    UploadOne(2, slot, Picture(2, slot));
    frame = sample("from2");
    EXPECT_AT(frame, TilePoint(1, slot, 0.25, 0.8), FlatTiles::Color(2, slot));
    UploadOne(3, slot, Picture(3, slot));
    frame = sample("from3");
    EXPECT_AT(frame, TilePoint(1, slot, 0.25, 0.8), FlatTiles::Color(3, slot));
    // The neighbours are level 1's own.
    EXPECT_AT(frame, TilePoint(1, SlotAt(15, 0), 0.25, 0.8), FlatTiles::Color(1, SlotAt(15, 0)));
}

TEST_F(GpuRendererPanoramaPixelTest, PlaceholdersOverAFailedTileAndASlowOneAfterTwoSeconds) {
    Hand(24, 1, 128);
    // The slow tile lies in the last group, which stays incomplete without it.
    const int failed = SlotAt(0, 0), slow = SlotAt(72, 75);
    ASSERT_GE(slow, 192);
    for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot) {
        // The failed tile gets bytes that cannot be decoded, while the slow one gets none at all
        // and so remains open after CompleteDecodes.
        if (slot == failed) GpuRenderer::SetTileBytes(0, slot, "not a picture");
        if (slot != failed && slot != slow) GpuRenderer::SetTileBytes(0, slot, Png(Picture(0, slot)));
    }
    GpuRenderer::DecodeLevel(0);
    CompleteDecodes();
    ASSERT_EQ(TileOf(0, failed).downloadState, -1);
    // Several frames are drawn to let the finished groups reach the GPU. The failed tile counts as
    // uploaded with its group although it has no picture of its own.
    for (int i = 0; i < 6; ++i) GpuRenderer::Render(0, 20, 0, 0, 0);
    ASSERT_TRUE(TileOf(0, failed).onGpu);
    platform::SetTestClock(50000);
    FrameClock::state.now = 50000;
    // The wait is counted from this change of state at 50000. At 52000 exactly 2000 have passed
    // and nothing may show yet; at 52001 the placeholder must appear.
    GpuRenderer::SetTileState(0, slow, 1);
    FrameClock::state.now = 52000;
    // The failed tile holds the atlas fill under its error picture.
    auto frame = Frame("error", 0, 20, 0, 0);
    EXPECT_GT(WhiteAround(frame, TilePoint(0, failed, 0.5, 0.5), 30), 20);
    // Off the lettering the error picture is transparent, so the fill beneath stays visible.
    EXPECT_AT(frame, TilePoint(0, failed, 0.2, 0.75), GpuRenderer::ATLAS_FILL);
    // In the half-height last group each tile shows two placeholder pictures, one above the other.
    FrameClock::state.now = 52000;
    frame = Frame("slow-early", 0, 20, 72, 75);
    EXPECT_EQ(WhiteAround(frame, TilePoint(0, slow, 0.5, 0.75), 25), 0);
    FrameClock::state.now = 52001;
    frame = Frame("slow-late", 0, 20, 72, 75);
    EXPECT_GT(WhiteAround(frame, TilePoint(0, slow, 0.5, 0.75), 25), 20);
    EXPECT_GT(WhiteAround(frame, TilePoint(0, slow, 0.5, 0.25), 25), 20);
}

TEST_F(GpuRendererPanoramaPixelTest, AStereoPairShowsItsRightPictureOrTheAnaglyph) {
    Hand(24, 1, 32, true);
    const int ahead = SlotAt(0, 0);
    for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot)
        GpuRenderer::SetTileBitmap(0, slot, Pair(32, 0xFFC82828, 0xFF28B478), true);
    for (int g = 0; g < GpuRenderer::TilesPerLevel(); g += GpuRenderer::tilesPerAtlas)
        GpuRenderer::UploadAtlas(0, g, true);
    auto frame = Frame("right", 0, 72, 0, 0);
    EXPECT_AT(frame, TilePoint(0, ahead, 0.5, 0.5), 0x28B478u);
    // The tiles are composed and uploaded again after the switch, so the second frame shows
    // pictures made in anaglyph mode.
    GpuRenderer::anaglyphMode = true;
    GpuRenderer::Reset(true);
    for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot)
        GpuRenderer::SetTileBitmap(0, slot, Pair(32, 0xFFC82828, 0xFF28B478), true);
    for (int g = 0; g < GpuRenderer::TilesPerLevel(); g += GpuRenderer::tilesPerAtlas)
        GpuRenderer::UploadAtlas(0, g, true);
    frame = Frame("anaglyph", 0, 72, 0, 0);
    // Red comes from the left picture (C8), green and blue from the right one (B4 and 78).
    EXPECT_AT(frame, TilePoint(0, ahead, 0.5, 0.5), 0xC8B478u);
}

TEST_F(GpuRendererPanoramaPixelTest, WhiteFadeAddsItsLevelToEveryTexel) {
    ViewerConfig::forceFullColorTextures = true;
    Hand(24, 1, 32);
    for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot)
        GpuRenderer::SetTileBitmap(0, slot, Solid(32, 32, 0xFF808080), true);
    for (int g = 0; g < GpuRenderer::TilesPerLevel(); g += GpuRenderer::tilesPerAtlas)
        GpuRenderer::UploadAtlas(0, g, true);
    auto frame = Frame("grey", 0, 72, 0, 0);
    EXPECT_AT(frame, std::pair(W / 2, H / 2), 0x808080u);
    GpuRenderer::whiteFade = 0.25;
    frame = Frame("faded", 0, 72, 0, 0);
    // The fade is added, not mixed: 128 + 0.25 x 255 is about 192, or C0. Mixing towards white
    // would give only about 160.
    EXPECT_AT(frame, std::pair(W / 2, H / 2), 0xC0C0C0u);
}

TEST_F(GpuRendererPanoramaPixelTest, AHotspotBillboardAppearsAtItsYawAndPitch) {
    Hand(24, 1, 32);
    UploadLevel(0);
    const platform::Bitmap red = Solid(16, 16, 0xFFFF0000);
    GpuSpritePtr hotspot = GpuRenderer::AddSceneView(&red);
    hotspot->onSphere = true;
    hotspot->rotateWithScreen = false;
    hotspot->useViewCenter = false;
    hotspot->SetBillboardDirection(25, 12);
    hotspot->SetAngularSize(8, 8);
    auto frame = Frame("hotspot-ahead", 0, 72, 25, 12);
    EXPECT_AT(frame, std::pair(W / 2, H / 2), 0xFF0000u);
    frame = Frame("hotspot-aside", 0, 72, 0, 0);
    const double c = std::cos(12 * DEGREES);
    // The same convention as for tile centres, y up and -z ahead: yaw 25 and pitch 12 give about
    // (0.413, 0.208, -0.887).
    const auto at =
        ScreenOf({c * std::sin(25 * DEGREES), std::sin(12 * DEGREES), -c * std::cos(25 * DEGREES)});
    EXPECT_GT(at.first, W / 2 + 60);
    EXPECT_LT(at.second, H / 2 - 10);
    EXPECT_AT(frame, at, 0xFF0000u);
}

TEST_F(GpuRendererPanoramaPixelTest, AJpegLevelStreamsThroughItsBytesAndTheDecoder) {
    Hand(24, 1, 32);
    for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot)
        GpuRenderer::SetTileBytes(0, slot, Jpeg(Picture(0, slot)));
    platform::Bitmap frame;
    // Drawing and finishing decodes take turns until the level is uploaded. The limit of 12 rounds
    // turns a stalled stream into a failed assertion instead of an endless loop.
    for (int i = 0; i < 12 && !LevelOnGpu(0); ++i) {
        frame = Frame("jpeg", 0, 72, 0, 0);
        CompleteDecodes();
    }
    ASSERT_TRUE(LevelOnGpu(0));
    frame = Frame("jpeg", 0, 72, 0, 0);
    const int ahead = SlotAt(0, 0), right = SlotAt(15, 0);
    EXPECT_AT(frame, TilePoint(0, ahead, 0.25, 0.8), FlatTiles::Color(0, ahead));
    EXPECT_AT(frame, TilePoint(0, right, 0.75, 0.8), FlatTiles::Color(0, right));
}

}  // namespace
