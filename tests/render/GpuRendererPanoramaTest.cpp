// The panorama pass on the recording GPU: the missing count, one draw per whole group, one per run of a
// partial group, one per tile taken from another level, the placeholders and their timing, the eye's copy,
// and the placeholder picture.
#include "render/TileFixture.h"

namespace {

struct Draw {
    uint32_t texture;
    int firstIndex;
    int triangles;
    bool operator==(const Draw&) const = default;
};

class GpuRendererPanoramaTest : public TileFixture {
protected:
    // Composes the tiles of a level and uploads their group as it stands.
    static void UploadTiles(int level, std::initializer_list<int> slots, bool stereo = false) {
        for (int slot : slots) GpuRenderer::SetTileBitmap(level, slot, Picture(level, slot, stereo), true);
        GpuRenderer::UploadAtlas(level, GpuRenderer::GroupStart(*slots.begin()), true);
    }
    static uint32_t GroupTexture(int level, int slot) {
        return TileOf(level, GpuRenderer::GroupStart(slot)).gpuTexture.Id();
    }
    static Draw At(int copy, int level, int slot, int tiles, uint32_t texture) {
        return {texture, GpuRenderer::FirstTileIndex(copy, level, slot), 2 * tiles};
    }
    // The draws of one pass of the drawn level.
    std::vector<Draw> Pass(int level, int eyePass = 0) {
        GpuRenderer::drawLevel = level;
        GpuRenderer::CountMissingTiles();
        gpu->lastContext->ClearRecords();
        GpuRenderer::DrawPanoramaPass(eyePass);
        std::vector<Draw> draws;
        for (const auto& d : gpu->lastContext->draws) draws.push_back({d.texture, d.firstIndex, d.triangles});
        return draws;
    }
    static uint32_t ErrorTexture() { return GpuRenderer::errorTextures.back().texture.Id(); }
    static uint32_t LoadingTexture() { return GpuRenderer::loadingTextures.back().texture.Id(); }
};

TEST_F(GpuRendererPanoramaTest, ACompleteLevelIsOneDrawPerGroupAndNothingElse) {
    // VR uploads every complete group at once.
    GpuRenderer::vrMode = true;
    Open(24, 3, 8);
    ComposeLevel(1);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    ASSERT_TRUE(LevelOnGpu(1));
    GpuRenderer::SetTileState(1, 3, -1);
    const auto draws = Pass(1);
    EXPECT_EQ(GpuRenderer::missingTiles, 0);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0], At(0, 1, 0, 64, GroupTexture(1, 0)));
    EXPECT_EQ(draws[3], At(0, 1, 192, 18, GroupTexture(1, 192)));
    EXPECT_FALSE(GpuRenderer::atlasPending);
}

TEST_F(GpuRendererPanoramaTest, AFailedDecodeShowsItsErrorOverACompleteLevel) {
    GpuRenderer::vrMode = true;
    Open(24, 3, 8);
    GiveBytes(1);
    GpuRenderer::SetTileBytes(1, 70, "not a picture");
    GpuRenderer::Render(1, 72, 0, 0, 0);
    CompleteDecodes();
    GpuRenderer::Render(1, 72, 0, 0, 0);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    ASSERT_TRUE(LevelOnGpu(1));
    const auto draws = Pass(1);
    EXPECT_EQ(GpuRenderer::missingTiles, 0);
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[4], At(0, 1, 70, 1, ErrorTexture()));
}

TEST_F(GpuRendererPanoramaTest, APartialGroupDrawsEachRunOfItsTiles) {
    Open(24, 4, 8);
    UploadTiles(1, {0, 1, 2, 5, 6, 9});
    const uint32_t texture = GroupTexture(1, 0);
    const auto draws = Pass(1);
    EXPECT_EQ(GpuRenderer::missingTiles, 210 - 6);
    EXPECT_EQ(draws,
              (std::vector<Draw>{At(0, 1, 0, 3, texture), At(0, 1, 5, 2, texture), At(0, 1, 9, 1, texture)}));
    // A tile composed after the upload makes the pass report a pending atlas.
    GpuRenderer::SetTileBitmap(1, 3, Picture(1, 3), true);
    (void)Pass(1);
    EXPECT_TRUE(GpuRenderer::atlasPending);
}

TEST_F(GpuRendererPanoramaTest, AMissingTileComesFromTheHighestOtherLevelThatHasIt) {
    Open(24, 4, 8);
    UploadTiles(0, {7});
    UploadTiles(2, {7});
    UploadTiles(3, {7});
    EXPECT_EQ(Pass(1), std::vector<Draw>{At(0, 3, 7, 1, GroupTexture(3, 7))});
    GpuRenderer::DisposeAtlasTexture(3, 0, true);
    EXPECT_EQ(Pass(1), std::vector<Draw>{At(0, 2, 7, 1, GroupTexture(2, 7))});
    GpuRenderer::DisposeAtlasTexture(2, 0, true);
    EXPECT_EQ(Pass(1), std::vector<Draw>{At(0, 0, 7, 1, GroupTexture(0, 7))});
}

TEST_F(GpuRendererPanoramaTest, SubstitutesFromOneLevelDrawAsRuns) {
    Open(24, 4, 8);
    UploadTiles(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    UploadTiles(2, {3, 4, 5, 9});
    UploadTiles(1, {1, 6});
    // Level 1 lacks 0, 2 to 5 and 7 to 9: runs of one source level each, level 2 before level 0.
    const uint32_t zero = GroupTexture(0, 0), two = GroupTexture(2, 0), one = GroupTexture(1, 0);
    const std::vector<Draw> expected = {At(0, 0, 0, 1, zero), At(0, 0, 2, 1, zero), At(0, 2, 3, 3, two),
                                        At(0, 0, 7, 2, zero), At(0, 2, 9, 1, two),  At(0, 1, 1, 1, one),
                                        At(0, 1, 6, 1, one)};
    EXPECT_EQ(Pass(1), expected);
}

TEST_F(GpuRendererPanoramaTest, PlaceholdersCoverFailedTilesAndSlowOnesAfterTwoSeconds) {
    Open(24, 3, 8);
    UploadTiles(0, {4});
    FrameClock::state.now = 10000;
    GpuRenderer::SetTileState(1, 4, -1);
    GpuRenderer::SetTileState(1, 5, -1);
    GpuRenderer::SetTileState(1, 8, 1);
    GpuRenderer::SetTileState(1, 9, 1);
    GpuRenderer::SetTileState(1, 11, 1);
    FrameClock::state.now = 12000;
    auto draws = Pass(1);
    // The substitute first, then the error picture over it and its neighbour in one run.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0], At(0, 0, 4, 1, GroupTexture(0, 4)));
    EXPECT_EQ(draws[1], At(0, 1, 4, 2, ErrorTexture()));
    EXPECT_EQ(gpu->lastContext->draws[1].source, platform::GpuBlend::One);
    EXPECT_EQ(gpu->lastContext->draws[1].destination, platform::GpuBlend::OneMinusSourceAlpha);
    FrameClock::state.now = 12001;
    draws = Pass(1);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[2], At(0, 1, 8, 2, LoadingTexture()));
    EXPECT_EQ(draws[3], At(0, 1, 11, 1, LoadingTexture()));
    // The placeholder atlases belong to the highest level: 8 x 8 cells of its 32-pixel tiles, 4-4-4-4.
    const auto* info = gpu->lastContext->TextureInfo(LoadingTexture());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 256);
    EXPECT_EQ(info->format, platform::GpuTextureFormat::Rgba4444);
    const int64_t atlases = TileOf(0, 0).atlasPixels * 2;
    EXPECT_EQ(GpuRenderer::textureBytes, atlases + 2 * 256 * 256 * 2);
    GpuRenderer::ReleaseGpuTextures(true);
    EXPECT_EQ(GpuRenderer::textureBytes, 0);
    EXPECT_FALSE(GpuRenderer::loadingTextures.back().texture);
}

TEST_F(GpuRendererPanoramaTest, EachEyeDrawsItsOwnCopyOfEveryKindOfDraw) {
    GpuRenderer::vrMode = true;
    Open(24, 4, 8, true);
    ASSERT_TRUE(GpuRenderer::stereoRendering);
    ASSERT_EQ(GpuRenderer::tilesPerAtlas, 8);
    UploadTiles(1, {0, 1, 2, 3, 4, 5, 6, 7}, true);
    UploadTiles(1, {8, 9, 12}, true);
    UploadTiles(2, {16}, true);
    GpuRenderer::SetTileState(1, 20, -1);
    const int second = GpuRenderer::FirstTileIndex(1, 0, 0);
    const auto first = Pass(1, 0);
    ASSERT_EQ(first.size(), 5u);
    for (const Draw& d : first) EXPECT_LT(d.firstIndex, second);
    const auto other = Pass(1, 1);
    ASSERT_EQ(other.size(), 5u);
    for (size_t i = 0; i < other.size(); ++i) {
        EXPECT_EQ(other[i].firstIndex, first[i].firstIndex + second);
        EXPECT_EQ(other[i].texture, first[i].texture);
    }
    // The phone upside down in the viewer: pass 1 is the first eye's.
    ViewerConfig::landscapeFlipped = true;
    EXPECT_EQ(Pass(1, 1), first);
    EXPECT_EQ(Pass(1, 0), other);
}

TEST_F(GpuRendererPanoramaTest, AFlatScreenDrawsItsOneCopyWhateverTheViewerSays) {
    Open(24, 3, 8, true);
    UploadTiles(0, {2});
    ViewerConfig::landscapeFlipped = true;
    EXPECT_EQ(Pass(1, 0), std::vector<Draw>{At(0, 0, 2, 1, GroupTexture(0, 2))});
}

TEST_F(GpuRendererPanoramaTest, TilesOfAHalfHeightGroupSampleTwoPlaceholderPicturesEach) {
    Open(24, 3, 8);
    ASSERT_EQ(GpuRenderer::GroupRows(192), 4);
    const auto* coords = gpu->lastContext->VertexData(GpuRenderer::uvBuffer.Id());
    const size_t at = static_cast<size_t>(GpuRenderer::FirstTileIndex(0, 1, 200)) * 2;
    // Bottom-left minus top-left v, against the eighth of the atlas one picture takes (less the insets).
    const double span = (*coords)[at + 1] - (*coords)[at + 3];
    const GpuTile& t = TileOf(1, 200);
    EXPECT_NEAR(span * GpuRenderer::atlasRows, 2 * (1 - t.uvInset / t.width), 1e-6);
}

TEST_F(GpuRendererPanoramaTest, ThePlaceholderPictureIsTheTextCentredInWhite) {
    Start();
    const platform::Bitmap tile = GpuRenderer::MakePlaceholderTile(256, true);
    ASSERT_EQ(tile.Width(), 256);
    ASSERT_EQ(tile.Height(), 256);
    EXPECT_EQ(tile.GetPixel(2, 2), 0u);
    int top = 256, bottom = -1, left = 256, right = -1;
    std::vector<int> inkRows(256, 0);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const uint32_t p = platform::Unpremultiply(tile.GetPixel(x, y));
            if ((p >> 24) < 200 || (p & 0xFF) < 230 || ((p >> 8) & 0xFF) < 230 || ((p >> 16) & 0xFF) < 230)
                continue;
            top = std::min(top, y), bottom = std::max(bottom, y);
            left = std::min(left, x), right = std::max(right, x);
            ++inkRows[static_cast<size_t>(y)];
        }
    }
    ASSERT_GE(bottom, top);
    EXPECT_NEAR((top + bottom) / 2.0, 128, 8);
    EXPECT_NEAR((left + right) / 2.0, 128, 8);
    // Two lines of about a 20-pixel font: two bands of ink with a gap between them.
    int bands = 0;
    for (int y = top; y <= bottom; ++y) {
        if (inkRows[static_cast<size_t>(y)] > 0 && (y == top || inkRows[static_cast<size_t>(y) - 1] == 0))
            ++bands;
    }
    EXPECT_EQ(bands, 2);
    EXPECT_LT(bottom - top, 60);
    EXPECT_GT(bottom - top, 25);
}

}  // namespace
