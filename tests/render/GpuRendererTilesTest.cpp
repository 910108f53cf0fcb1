// The renderer's tile table: the distance order, the atlas layout, and the geometry of the tiles in the one
// position, texture-coordinate and index buffer (recording GPU).
#include <cmath>

#include "render/TileFixture.h"

namespace {

class GpuRendererTilesTest : public TileFixture {
protected:
    // The average of a tile's six vertices, normalised.
    std::array<double, 3> Centre(int copy, int level, int slot) {
        const auto* positions = gpu->lastContext->VertexData(GpuRenderer::positionBuffer.Id());
        const size_t first = static_cast<size_t>(GpuRenderer::FirstTileIndex(copy, level, slot)) * 3;
        std::array<double, 3> sum{};
        for (size_t v = 0; v < 6; ++v) {
            for (size_t c = 0; c < 3; ++c) sum[c] += (*positions)[first + v * 3 + c];
        }
        const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        return {sum[0] / length, sum[1] / length, sum[2] / length};
    }
    // The (u, v) of a tile's vertex.
    std::pair<float, float> Coord(int copy, int level, int slot, int vertex) {
        const auto* coords = gpu->lastContext->VertexData(GpuRenderer::uvBuffer.Id());
        const size_t at = (static_cast<size_t>(GpuRenderer::FirstTileIndex(copy, level, slot)) + vertex) * 2;
        return {(*coords)[at], (*coords)[at + 1]};
    }
    static int SlotAt(double yaw, double pitch) {
        for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot) {
            const GpuTile& t = TileOf(0, slot);
            if (std::abs(t.yaw - yaw) < 1e-9 && std::abs(t.pitch - pitch) < 1e-9) return slot;
        }
        return -1;
    }
};

TEST_F(GpuRendererTilesTest, AFreshPyramidKeepsTheCatalogueOrder) {
    Open(24, 3, 16);
    ASSERT_TRUE(GpuRenderer::HasTileTable());
    ASSERT_EQ(GpuRenderer::tilesByDistance.size(), 210u);
    for (int k = 0; k < 210; ++k) {
        EXPECT_EQ(GpuRenderer::tilesByDistance[static_cast<size_t>(k)].index, k);
        EXPECT_EQ(GpuRenderer::tilesByIndex[static_cast<size_t>(k)].sortedIndex, k);
        EXPECT_EQ(GpuRenderer::TileSlot(k), k);
        EXPECT_EQ(GpuRenderer::TileIndex(k), k);
    }
    EXPECT_EQ(GpuRenderer::TileSlot(210), -1);
    EXPECT_EQ(GpuRenderer::TileSlot(-1), -1);
}

TEST_F(GpuRendererTilesTest, TheOrderFollowsDistanceKeysAndOutlivesTablesOfTheSameSize) {
    Start();
    GpuRenderer::segmentCount = 24;
    levels = MakeLevels(24, 2, 16);
    // Odd tiles nearer than even ones; equal keys fall in catalogue order.
    for (size_t k = 0; k < levels[0]->size(); ++k) (*levels[0])[k]->distanceKey = k % 2 == 1 ? 1 : 5;
    GpuRenderer::Init(levels, 15, 1, false);
    EXPECT_EQ(GpuRenderer::tilesByDistance[0].index, 1);
    EXPECT_EQ(GpuRenderer::tilesByDistance[1].index, 3);
    EXPECT_EQ(GpuRenderer::tilesByDistance[105].index, 0);
    EXPECT_EQ(GpuRenderer::TileSlot(3), 1);
    EXPECT_EQ(GpuRenderer::TileSlot(0), 105);
    // Slot p of every level is the tile of catalogue index tilesByDistance[p].
    EXPECT_EQ(TileOf(1, 1).yaw, (*levels[1])[3]->yaw);
    EXPECT_EQ(TileOf(1, 1).pitch, (*levels[1])[3]->pitch);

    // Another panorama with 210 tiles keeps that order whatever its keys; one with 792 gets a new one.
    Hand(24, 3, 16, false, 2);
    EXPECT_EQ(GpuRenderer::tilesByDistance[0].index, 1);
    Hand(48, 3, 16, false, 3);
    ASSERT_EQ(GpuRenderer::tilesByDistance.size(), 792u);
    EXPECT_EQ(GpuRenderer::tilesByDistance[0].index, 0);
    EXPECT_EQ(GpuRenderer::tilesByDistance[791].index, 791);
}

TEST_F(GpuRendererTilesTest, AtlasLayoutPerSegmentsLevelsAndStereo) {
    struct Case {
        int segments, levelCount;
        bool vrStereo;
        int columns, rows;
    };
    for (const Case& c : std::vector<Case>{{24, 3, false, 8, 8},
                                           {24, 3, true, 4, 8},
                                           {24, 4, false, 4, 4},
                                           {24, 4, true, 2, 4},
                                           {48, 3, false, 16, 16},
                                           {48, 3, true, 8, 16},
                                           {48, 4, false, 8, 8},
                                           {48, 4, true, 4, 8}}) {
        ResetAll();
        gpu = nullptr;
        SetUp();
        GpuRenderer::vrMode = c.vrStereo;
        Open(c.segments, c.levelCount, 8, c.vrStereo);
        EXPECT_EQ(GpuRenderer::stereoRendering, c.vrStereo);
        EXPECT_EQ(GpuRenderer::atlasColumns, c.columns) << c.segments << " " << c.levelCount;
        EXPECT_EQ(GpuRenderer::atlasRows, c.rows) << c.segments << " " << c.levelCount;
        EXPECT_EQ(GpuRenderer::tilesPerAtlas, c.columns * c.rows);
        // Two copies of every tile with stereo rendering.
        const int copies = c.vrStereo ? 2 : 1;
        EXPECT_EQ(GpuRenderer::indexCount, 6 * c.levelCount * GpuRenderer::TilesPerLevel() * copies);
    }
    // Stereo in VR but with mono chosen renders one picture.
    ResetAll();
    gpu = nullptr;
    SetUp();
    GpuRenderer::vrMode = true;
    ViewerConfig::monoscopicVr = true;
    Open(24, 3, 8, true);
    EXPECT_FALSE(GpuRenderer::stereoRendering);
    EXPECT_EQ(GpuRenderer::atlasColumns, 8);
}

TEST_F(GpuRendererTilesTest, ThePartialGroupKeepsOnlyTheRowsItNeeds) {
    Open(24, 3, 16);
    ASSERT_EQ(GpuRenderer::tilesPerAtlas, 64);
    EXPECT_EQ(GpuRenderer::GroupSize(0), 64);
    EXPECT_EQ(GpuRenderer::GroupRows(128), 8);
    EXPECT_EQ(GpuRenderer::GroupSize(192), 18);
    EXPECT_EQ(GpuRenderer::GroupRows(192), 4);
    // Its tiles sample rows of a quarter of the atlas height each.
    const GpuTile& t = TileOf(1, 200);
    EXPECT_NEAR(Coord(0, 1, 200, 1).second, 1.0 / 4 + 0.5 * t.uvInset / t.width / 4, 1e-7);

    ResetAll();
    gpu = nullptr;
    SetUp();
    Open(24, 4, 16);
    ASSERT_EQ(GpuRenderer::tilesPerAtlas, 16);
    EXPECT_EQ(GpuRenderer::GroupSize(208), 2);
    EXPECT_EQ(GpuRenderer::GroupRows(208), 1);
    EXPECT_EQ(GpuRenderer::GroupRows(192), 4);
}

TEST_F(GpuRendererTilesTest, TextureCoordinatesOfLevelZeroAreInsetAQuarterTexelMore) {
    Open(24, 3, 16);
    const GpuTile& t0 = TileOf(0, 0);
    const GpuTile& t1 = TileOf(1, 0);
    const double columns = GpuRenderer::atlasColumns;
    // Vertex 1 is the tile's top-left corner: (x1, y1).
    EXPECT_NEAR(Coord(0, 0, 0, 1).first, 0.5 * (t0.uvInset + 0.25) / t0.width / columns, 1e-7);
    EXPECT_NEAR(Coord(0, 1, 0, 1).first, 0.5 * t1.uvInset / t1.width / columns, 1e-7);
    // Vertex 0, the bottom-left corner, samples the bottom of the cell: the image's top at the tile's top.
    EXPECT_GT(Coord(0, 1, 0, 0).second, Coord(0, 1, 0, 1).second);
    // Slot 9 lies in column 1, row 1 of an 8 x 8 group.
    EXPECT_NEAR(Coord(0, 1, 9, 1).first, 1.0 / 8 + 0.5 * t1.uvInset / t1.width / 8, 1e-7);
    EXPECT_NEAR(Coord(0, 1, 9, 1).second, 1.0 / 8 + 0.5 * t1.uvInset / t1.width / 8, 1e-7);
}

TEST_F(GpuRendererTilesTest, TilesPointTheirWayAndTheHalfSizeFollowsTheBorder) {
    Open(24, 3, 16);
    const int east = SlotAt(90, 0);
    ASSERT_GE(east, 0);
    const auto toward = Centre(0, 0, east);
    EXPECT_NEAR(toward[0], 1, 1e-6);
    EXPECT_NEAR(toward[1], 0, 1e-6);
    EXPECT_NEAR(toward[2], 0, 1e-6);
    const int up = SlotAt(0, 90);
    ASSERT_GE(up, 0);
    EXPECT_NEAR(Centre(0, 2, up)[1], 1, 1e-6);
    EXPECT_NEAR(Centre(0, 0, SlotAt(0, 0))[2], -1, 1e-6);

    // 15 degrees, 256 pixels with a border of 16: h = 0.14043.
    Start();
    auto one = std::make_shared<GpuRenderer::PanoramaTileList>();
    one->push_back(std::make_shared<PanoramaTile>(0, 0, 0, 1, 0, 0, -1, 1, 0, 0, 0, 0, 16, 0, 256, true,
                                                  std::array<double, 12>{}));
    GpuRenderer::Init({one}, 15, 1, false);
    const auto* positions = gpu->lastContext->VertexData(GpuRenderer::positionBuffer.Id());
    ASSERT_NE(positions, nullptr);
    EXPECT_NEAR((*positions)[0], -0.14043, 1e-5);
    EXPECT_NEAR((*positions)[1], -0.14043, 1e-5);
    EXPECT_NEAR((*positions)[2], -1, 1e-6);
}

TEST_F(GpuRendererTilesTest, TheSecondCopyStartsAfterAllLevelsOfTheFirst) {
    GpuRenderer::vrMode = true;
    Open(24, 3, 16, true);
    ASSERT_TRUE(GpuRenderer::stereoRendering);
    EXPECT_EQ(GpuRenderer::FirstTileIndex(1, 0, 0), 6 * 3 * 210);
    const auto* indices = gpu->lastContext->IndexData(GpuRenderer::indexBuffer.Id());
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->size(), static_cast<size_t>(2 * 6 * 3 * 210));
    EXPECT_EQ((*indices)[1234], 1234u);
    // The second copy samples the right half of the pair cell, at the same place on the sphere.
    EXPECT_NEAR(Coord(1, 1, 0, 1).first - Coord(0, 1, 0, 1).first, 0.5 / GpuRenderer::atlasColumns, 1e-6);
    EXPECT_NEAR(Centre(1, 1, 5)[0], Centre(0, 1, 5)[0], 1e-9);
    // Eye passes: the flipped phone draws the first copy in pass 1.
    EXPECT_EQ(GpuRenderer::EyeCopy(0), 0);
    EXPECT_EQ(GpuRenderer::EyeCopy(1), 1);
    ViewerConfig::landscapeFlipped = true;
    EXPECT_EQ(GpuRenderer::EyeCopy(0), 1);
    EXPECT_EQ(GpuRenderer::EyeCopy(1), 0);
    GpuRenderer::stereoRendering = false;
    EXPECT_EQ(GpuRenderer::EyeCopy(0), 0);
    EXPECT_EQ(GpuRenderer::EyeCopy(1), 0);
}

TEST_F(GpuRendererTilesTest, AFailingBufferIsLoggedAndAsksForANewContext) {
    platform::RecordingGpuContext* context = Start();
    const size_t requests = gpu->requests.size();
    context->refuseVertexBuffers = true;
    Hand(24, 3, 16);
    EXPECT_TRUE(Logged("theContext3D.createVertexBuffer() - "));
    EXPECT_FALSE(GpuRenderer::HasContext());
    EXPECT_EQ(gpu->requests.size(), requests + 1);
    EXPECT_TRUE(context->disposed);
    // The new context builds the geometry from the kept table.
    platform::ResultQueue::Poll();
    ASSERT_TRUE(GpuRenderer::contextReady);
    EXPECT_TRUE(GpuRenderer::positionBuffer);
    EXPECT_EQ(GpuRenderer::indexCount, 6 * 3 * 210);
}

TEST_F(GpuRendererTilesTest, AFailingIndexBufferDuringAContextSetUpEndsTheSetUp) {
    platform::RecordingGpuContext* context = Open(24, 3, 16);
    context->refuseIndexBuffers = true;
    GpuRenderer::SetupContext(GpuRenderer::theContext3D);
    EXPECT_TRUE(Logged("theContext3D.createIndexBuffer() - "));
    EXPECT_FALSE(GpuRenderer::HasContext());
    EXPECT_FALSE(GpuRenderer::contextReady);
    platform::ResultQueue::Poll();
    EXPECT_TRUE(GpuRenderer::contextReady);
    EXPECT_TRUE(GpuRenderer::indexBuffer);
}

TEST_F(GpuRendererTilesTest, GeometryBeforeAnyTableIsTheLayoutAlone) {
    platform::RecordingGpuContext* context = Start();
    EXPECT_FALSE(GpuRenderer::HasTileTable());
    EXPECT_FALSE(GpuRenderer::positionBuffer);
    EXPECT_EQ(context->LiveBuffers(), 0u);
    EXPECT_EQ(GpuRenderer::atlasColumns, 8);
    EXPECT_EQ(GpuRenderer::atlasRows, 8);
}

TEST_F(GpuRendererTilesTest, ATableWithUnequalLevelsIsRefused) {
    Start();
    levels = MakeLevels(24, 2, 16);
    levels[1]->pop_back();
    GpuRenderer::Init(levels, 15, 1, false);
    EXPECT_FALSE(GpuRenderer::panoramaSet);
    EXPECT_FALSE(GpuRenderer::HasTileTable());
    EXPECT_TRUE(Logged("Unable to take the tile table; "));
}

TEST_F(GpuRendererTilesTest, TileQueriesAndReportsIgnoreWhatLiesOutsideTheTable) {
    Open(24, 2, 16);
    GpuRenderer::SetTileBytes(1, 3, "bytes");
    EXPECT_TRUE(GpuRenderer::HasTileBytes(1, 3));
    EXPECT_FALSE(GpuRenderer::HasTileBytes(0, 3));
    for (const auto& [level, slot] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 210}}) {
        GpuRenderer::SetTileBytes(level, slot, "x");
        GpuRenderer::SetTileState(level, slot, -1);
        EXPECT_FALSE(GpuRenderer::HasTileBytes(level, slot));
        EXPECT_FALSE(GpuRenderer::IsTileComposed(level, slot));
    }
    // Visibility is taken only once a frame has set the drawn level.
    GpuRenderer::SetTileVisible(4, true);
    EXPECT_FALSE(TileOf(0, 4).visible);
    GpuRenderer::Render(0, 72, 0, 0, 0);
    GpuRenderer::SetTileVisible(4, true);
    GpuRenderer::SetTileVisible(500, true);
    EXPECT_TRUE(TileOf(0, 4).visible);
    // The clock time for a running download, the state itself otherwise.
    FrameClock::state.now = 1234;
    GpuRenderer::SetTileState(1, 7, 1);
    EXPECT_EQ(TileOf(1, 7).downloadState, 1234);
    GpuRenderer::SetTileState(1, 7, -1);
    EXPECT_EQ(TileOf(1, 7).downloadState, -1);
    // Without a context there are no answers.
    GpuRenderer::DisposeContext();
    EXPECT_FALSE(GpuRenderer::HasTileBytes(1, 3));
}

TEST_F(GpuRendererTilesTest, TheDrawnLevelStaysWithinTheTable) {
    Open(24, 2, 16);
    // Without streaming, which may lower the level for its own work.
    GpuRenderer::hidePanorama = true;
    GpuRenderer::Render(5, 72, 0, 0, 0);
    EXPECT_EQ(GpuRenderer::drawLevel, 1);
    EXPECT_EQ(GpuRenderer::missingTiles, 210);
}

}  // namespace
