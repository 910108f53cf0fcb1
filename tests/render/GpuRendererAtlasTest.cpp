// Tile atlases and streaming on the recording GPU with the decoder in its manual mode: decoding, composing,
// the upload budgets, the level fall-backs and borrowed bytes, failed decodes, atlases too large for the
// context, the byte count and the resets.
#include <map>
#include <span>

#include "render/TileFixture.h"

namespace {

class GpuRendererAtlasTest : public TileFixture {
protected:
    static uint32_t AtlasPixel(int level, int slot, int x, int y) {
        const int g = GpuRenderer::GroupStart(slot);
        const GpuTile& first = TileOf(level, g);
        if (!first.atlasBitmap) return 0;
        const int w = Side(level);
        const int cell = GpuRenderer::stereoRendering ? 2 * w : w;
        const int m = slot - g;
        return first.atlasBitmap->GetPixel((m % GpuRenderer::atlasColumns) * cell + x,
                                           (m / GpuRenderer::atlasColumns) * w + y) &
               0xFFFFFF;
    }
    // A pair picture: the left half one colour, the right half another.
    static platform::Bitmap Pair(int side, uint32_t left, uint32_t right) {
        platform::Bitmap pair(2 * side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < 2 * side; ++x) pair.SetPixel(x, y, x < side ? left : right);
        }
        return pair;
    }
    static int64_t AtlasBytesOnGpu() {
        int64_t bytes = 0;
        for (int level = 0; level < GpuRenderer::tileLevelCount; ++level) {
            for (int g = 0; g < GpuRenderer::TilesPerLevel(); g += GpuRenderer::tilesPerAtlas) {
                const GpuTile& first = TileOf(level, g);
                if (first.gpuTexture) bytes += first.atlasPixels * first.atlasTexelBytes;
            }
        }
        return bytes;
    }
};

TEST_F(GpuRendererAtlasTest, LevelZeroDecodesFromTheTableAndUploadsOneGroupPerFlatFrame) {
    Start();
    GpuRenderer::segmentCount = 24;
    levels = MakeLevels(24, 3, 16);
    for (size_t k = 0; k < levels[0]->size(); ++k)
        (*levels[0])[k]->imageBytes =
            std::make_shared<const std::string>(Png(FlatTiles::Make(0, static_cast<int>(k), 16, 16)));
    GpuRenderer::Init(levels, 15, 1, false);
    EXPECT_EQ(platform::ImageDecoder::Pending(), 210);
    EXPECT_TRUE(TileOf(0, 0).decoding);
    EXPECT_EQ(CompleteDecodes(), 210);
    EXPECT_FALSE(TileOf(0, 0).decoding);
    ASSERT_TRUE(TileOf(0, 0).decodedBitmap);

    // The first frame composes every waiting picture; groups completed in it upload in later frames, one
    // per frame on the flat screen.
    GpuRenderer::Render(0, 72, 0, 0, 0);
    EXPECT_TRUE(TileOf(0, 209).composed);
    EXPECT_FALSE(TileOf(0, 0).gpuTexture);
    EXPECT_EQ(GpuRenderer::textureBytes, 0);
    for (int frame = 1; frame <= 4; ++frame) {
        GpuRenderer::Render(0, 72, 0, 0, 0);
        int uploaded = 0;
        for (int g = 0; g < 210; g += 64) uploaded += TileOf(0, g).gpuTexture ? 1 : 0;
        EXPECT_EQ(uploaded, frame);
    }
    EXPECT_TRUE(LevelOnGpu(0));
    EXPECT_TRUE(TileOf(0, 209).onGpu);
    // Three 128 x 128 atlases and the partial group's 128 x 64, two bytes a texel.
    EXPECT_EQ(GpuRenderer::textureBytes, (3 * 128 * 128 + 128 * 64) * 2);
    EXPECT_EQ(gpu->lastContext->TextureInfo(TileOf(0, 192).gpuTexture.Id())->height, 64);
    EXPECT_EQ(gpu->lastContext->TextureInfo(TileOf(0, 0).gpuTexture.Id())->format,
              platform::GpuTextureFormat::Rgb565);
    // Level 0 keeps its atlases; the picture is in the cell, dithered by less than one 5-6-5 step.
    ASSERT_TRUE(TileOf(0, 0).atlasBitmap);
    const uint32_t want = FlatTiles::Color(0, 9) & 0xFFFFFF;
    const uint32_t got = AtlasPixel(0, 9, 4, 12);
    for (int shift : {16, 8, 0}) {
        const int w = (want >> shift) & 0xFF, g = (got >> shift) & 0xFF;
        EXPECT_LE(g, w);
        EXPECT_GE(g, w - (shift == 8 ? 3 : 7));
    }
    // The next frame has nothing to do.
    platform::ResultQueue::Poll();
    GpuRenderer::Render(0, 72, 0, 0, 0);
    EXPECT_EQ(GpuRenderer::missingTiles, 0);
}

TEST_F(GpuRendererAtlasTest, TheFlatScreenFallsBackToLevelZeroThenToLevelTwo) {
    Open(24, 4, 8);
    GpuRenderer::Render(3, 72, 0, 0, 0);
    EXPECT_EQ(GpuRenderer::drawLevel, 0);
    StreamLevel(0);
    ASSERT_TRUE(LevelOnGpu(0));
    GpuRenderer::Render(3, 72, 0, 0, 0);
    EXPECT_EQ(GpuRenderer::drawLevel, 2);
    // In VR there is no fall-back.
    GpuRenderer::vrMode = true;
    GpuRenderer::Render(2, 72, 0, 0, 0);
    EXPECT_EQ(GpuRenderer::drawLevel, 2);
}

TEST_F(GpuRendererAtlasTest, VrBorrowsBytesFromTheFirstHigherLevelButNeverForLevelZero) {
    ViewerConfig::forceFullColorTextures = true;
    Open(24, 4, 8);
    GpuRenderer::vrMode = true;
    GpuRenderer::SetTileBytes(2, 5, Png(Picture(2, 5)));
    GpuRenderer::SetTileBytes(3, 5, Png(Picture(3, 5)));
    GpuRenderer::SetTileBytes(3, 6, Png(Picture(3, 6)));
    GpuRenderer::SetTileBytes(1, 7, Png(Picture(1, 7)));
    GpuRenderer::Render(0, 72, 0, 0, 0);
    EXPECT_FALSE(TileOf(0, 7).imageBytes);
    EXPECT_FALSE(TileOf(0, 7).decoding);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_EQ(TileOf(1, 5).imageBytes, TileOf(2, 5).imageBytes);
    EXPECT_EQ(TileOf(1, 6).imageBytes, TileOf(3, 6).imageBytes);
    EXPECT_TRUE(TileOf(1, 5).decoding);
    // The borrowed picture is four times the level's side; it is scaled into the cell without smoothing.
    CompleteDecodes();
    GpuRenderer::Render(1, 72, 0, 0, 0);
    ASSERT_TRUE(TileOf(1, 6).composed);
    EXPECT_EQ(AtlasPixel(1, 6, 2, 12), FlatTiles::Color(3, 6) & 0xFFFFFF);
    EXPECT_EQ(AtlasPixel(1, 6, 2, 0), FlatTiles::TOP_MARK_COLOR & 0xFFFFFF);
}

TEST_F(GpuRendererAtlasTest, ATileWithoutBytesAnywhereAboveDecodesTheNextLowerTileInstead) {
    Open(24, 3, 8);
    StreamLevel(0);
    GpuRenderer::SetTileBytes(1, 3, Png(Picture(1, 3)));
    GpuRenderer::Render(2, 72, 0, 0, 0);
    EXPECT_EQ(GpuRenderer::drawLevel, 2);
    EXPECT_TRUE(TileOf(1, 3).decoding);
    // Where the level below has no bytes either, the composed level-0 tile ends the search.
    EXPECT_FALSE(TileOf(0, 4).decoding);
    EXPECT_EQ(platform::ImageDecoder::Pending(), 1);
    // The substitute is composed into its level's atlas although it is not the group's first tile.
    CompleteDecodes();
    GpuRenderer::Render(2, 72, 0, 0, 0);
    EXPECT_TRUE(TileOf(1, 3).composed);
    EXPECT_EQ(TileOf(1, 0).composedTiles, 1);
}

TEST_F(GpuRendererAtlasTest, WithFourLevelsAPartialGroupUploadsAfterFourFrames) {
    Open(24, 4, 8);
    StreamLevel(0);
    ASSERT_TRUE(LevelOnGpu(0));
    for (int slot = 0; slot < 5; ++slot) GpuRenderer::SetTileBitmap(1, slot, Picture(1, slot), true);
    const int last = GpuRenderer::lastPartialUploadFrame;
    int uploadedAt = -1;
    for (int i = 0; i < 10 && uploadedAt < 0; ++i) {
        GpuRenderer::Render(1, 72, 0, 0, 0);
        if (TileOf(1, 0).gpuTexture) uploadedAt = GpuRenderer::frameCounter;
    }
    EXPECT_EQ(uploadedAt, last + 5);
    EXPECT_EQ(TileOf(1, 0).uploadedTiles, 5);
    EXPECT_TRUE(TileOf(1, 4).onGpu);
    EXPECT_FALSE(TileOf(1, 5).onGpu);
    // A partial upload leaves the lower level's group in place.
    EXPECT_TRUE(TileOf(0, 0).gpuTexture);
}

TEST_F(GpuRendererAtlasTest, DecodesOfAnEarlierVisitAreDropped) {
    Open(24, 3, 8);
    GiveBytes(0);
    GpuRenderer::DecodeLevel(0);
    ASSERT_EQ(platform::ImageDecoder::Pending(), 210);
    Hand(24, 3, 8, false, 2);
    CompleteDecodes();
    EXPECT_FALSE(TileOf(0, 0).decodedBitmap);
    // A result that names the older visit finds nothing to change either.
    TileDecoder old(0, 1, 1);
    platform::Bitmap picture = Picture(0, 1);
    GpuRenderer::OnAtlasTileDecoded(old, picture);
    EXPECT_FALSE(TileOf(0, 1).decodedBitmap);
}

TEST_F(GpuRendererAtlasTest, ComposingATileTwiceChangesNothing) {
    ViewerConfig::forceFullColorTextures = true;
    Open(24, 3, 16);
    GpuRenderer::SetTileBitmap(0, 2, Picture(0, 2), true);
    EXPECT_EQ(TileOf(0, 0).composedTiles, 1);
    GpuRenderer::ComposeTile(0, 2, Solid(16, 16, 0xFFFF0000));
    EXPECT_EQ(TileOf(0, 0).composedTiles, 1);
    EXPECT_EQ(AtlasPixel(0, 2, 2, 12), FlatTiles::Color(0, 2) & 0xFFFFFF);
    EXPECT_FALSE(TileOf(0, 2).decodedBitmap);
    // Cells outside the composed tiles keep the fill.
    EXPECT_EQ(AtlasPixel(0, 3, 2, 12), GpuRenderer::ATLAS_FILL & 0xFFFFFF);
    // While a compose runs, a picture to compose at once waits.
    GpuRenderer::composingTile = true;
    GpuRenderer::SetTileBitmap(0, 4, Picture(0, 4), true);
    GpuRenderer::composingTile = false;
    EXPECT_TRUE(TileOf(0, 4).decodedBitmap);
    EXPECT_FALSE(TileOf(0, 4).composed);
}

TEST_F(GpuRendererAtlasTest, StereoPairsShowTheRightPictureOrAnAnaglyphOnTheFlatScreen) {
    ViewerConfig::forceFullColorTextures = true;
    Open(24, 3, 8, true);
    ASSERT_FALSE(GpuRenderer::stereoRendering);
    GpuRenderer::SetTileBitmap(0, 0, Pair(8, 0xFFFF0000, 0xFF00FF00), true);
    EXPECT_EQ(AtlasPixel(0, 0, 0, 3), 0x00FF00u);
    EXPECT_EQ(AtlasPixel(0, 0, 7, 3), 0x00FF00u);
    EXPECT_EQ(AtlasPixel(0, 1, 0, 3), GpuRenderer::ATLAS_FILL & 0xFFFFFF);

    GpuRenderer::anaglyphMode = true;
    GpuRenderer::Reset(true);
    GpuRenderer::SetTileBitmap(0, 0, Pair(8, 0xFF804020, 0xFF2080C0), true);
    EXPECT_EQ(AtlasPixel(0, 0, 3, 3), 0x8080C0u);

    // In VR a pair fills its double-wide cell.
    GpuRenderer::vrMode = true;
    GpuRenderer::Reset(true);
    ASSERT_TRUE(GpuRenderer::stereoRendering);
    GpuRenderer::SetTileBitmap(0, 1, Pair(8, 0xFFFF0000, 0xFF00FF00), true);
    EXPECT_EQ(AtlasPixel(0, 1, 3, 3), 0xFF0000u);
    EXPECT_EQ(AtlasPixel(0, 1, 11, 3), 0x00FF00u);
}

TEST_F(GpuRendererAtlasTest, ResetDropsBytesOrKeepsThemWithLevelZerosAtlases) {
    Open(24, 3, 8);
    GiveBytes(0);
    GiveBytes(1);
    StreamLevel(0);
    ComposeLevel(1);
    ASSERT_GT(GpuRenderer::textureBytes, 0);

    GpuRenderer::Reset(true);
    EXPECT_TRUE(GpuRenderer::HasTileBytes(0, 0));
    EXPECT_TRUE(GpuRenderer::HasTileBytes(1, 209));
    EXPECT_TRUE(TileOf(0, 0).atlasBitmap);
    EXPECT_TRUE(TileOf(0, 5).composed);
    EXPECT_FALSE(TileOf(0, 5).onGpu);
    EXPECT_FALSE(TileOf(1, 5).composed);
    EXPECT_FALSE(TileOf(1, 0).atlasBitmap);
    // They come back from their bitmaps, without decoding.
    for (int i = 0; i < 6; ++i) GpuRenderer::Render(0, 72, 0, 0, 0);
    EXPECT_TRUE(LevelOnGpu(0));
    EXPECT_EQ(platform::ImageDecoder::Pending(), 0);
    EXPECT_EQ(GpuRenderer::textureBytes, AtlasBytesOnGpu());

    GpuRenderer::Reset(false);
    for (int level = 0; level < 3; ++level) {
        for (int slot = 0; slot < 210; ++slot) {
            EXPECT_FALSE(GpuRenderer::HasTileBytes(level, slot));
            EXPECT_FALSE(GpuRenderer::IsTileComposed(level, slot));
        }
    }
    EXPECT_EQ(GpuRenderer::textureBytes, 0);
}

TEST_F(GpuRendererAtlasTest, AResetIntoAModeThatDrawsCellsOtherwiseRecomposesLevelZero) {
    Open(24, 3, 8, true);
    GiveBytes(0, true);
    StreamLevel(0);
    ASSERT_TRUE(TileOf(0, 0).atlasBitmap);
    // VR draws the pairs side by side in cells twice as wide: the flat atlases cannot serve.
    GpuRenderer::vrMode = true;
    GpuRenderer::Reset(true);
    EXPECT_TRUE(GpuRenderer::stereoRendering);
    EXPECT_FALSE(TileOf(0, 0).atlasBitmap);
    EXPECT_FALSE(TileOf(0, 0).composed);
    EXPECT_TRUE(GpuRenderer::HasTileBytes(0, 0));
    EXPECT_EQ(GpuRenderer::textureBytes, 0);
    // The level decodes again from its bytes.
    EXPECT_EQ(platform::ImageDecoder::Pending(), 210);
}

TEST_F(GpuRendererAtlasTest, ACompleteHigherGroupFreesTheSameGroupAboveLevelZero) {
    GpuRenderer::vrMode = true;
    Open(24, 3, 8);
    ComposeLevel(0);
    GpuRenderer::Render(0, 72, 0, 0, 0);
    ASSERT_TRUE(LevelOnGpu(0));
    ComposeLevel(1);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    // VR uploads every complete group in one call; level 0 stays whole under level 1.
    EXPECT_TRUE(LevelOnGpu(1));
    EXPECT_TRUE(LevelOnGpu(0));
    ComposeLevel(2);
    GpuRenderer::Render(2, 72, 0, 0, 0);
    ASSERT_TRUE(LevelOnGpu(2));
    // Level 2 frees level 1; level 0 keeps its textures, atlases and composed tiles.
    EXPECT_FALSE(TileOf(1, 0).gpuTexture);
    EXPECT_FALSE(TileOf(1, 0).atlasBitmap);
    EXPECT_FALSE(GpuRenderer::IsTileComposed(1, 7));
    EXPECT_TRUE(LevelOnGpu(0));
    EXPECT_TRUE(TileOf(0, 0).atlasBitmap);
    EXPECT_TRUE(GpuRenderer::IsTileComposed(0, 7));
    // Above level 0 the texture holds the picture; the bitmap goes.
    EXPECT_FALSE(TileOf(2, 0).atlasBitmap);
    EXPECT_EQ(GpuRenderer::textureBytes, AtlasBytesOnGpu());
    EXPECT_EQ(GpuRenderer::textureBytes, (3 * 256 * 256 + 256 * 128) * 2 + (3 * 64 * 64 + 64 * 32) * 2);
    EXPECT_GE(GpuRenderer::peakTextureBytes, GpuRenderer::textureBytes);
}

// On the flat screen a higher level's complete groups leave level 0 whole: once a level-2 group is whole on
// the GPU the drawn level never falls back to 0, level 0 is not uploaded again, and a zoom out draws level 0
// at once, one draw per group, with no placeholder or hole.
TEST_F(GpuRendererAtlasTest, TheFlatScreenKeepsLevelZeroUnderAHigherLevel) {
    platform::RecordingGpuContext* context = Open(24, 4, 8);
    StreamLevel(0);
    ASSERT_TRUE(LevelOnGpu(0));
    std::vector<uint32_t> levelZero;
    for (int g = 0; g < GpuRenderer::TilesPerLevel(); g += GpuRenderer::tilesPerAtlas)
        levelZero.push_back(TileOf(0, g).gpuTexture.Id());
    ComposeLevel(2);
    bool higherGroupWhole = false;
    for (int frame = 0; frame < 400 && !LevelOnGpu(2); ++frame) {
        GpuRenderer::Render(2, 72, 0, 0, 0);
        if (higherGroupWhole) {
            EXPECT_NE(GpuRenderer::drawLevel, 0) << frame;
        }
        higherGroupWhole = higherGroupWhole || TileOf(2, 0).uploadedTiles == GpuRenderer::GroupSize(0);
    }
    ASSERT_TRUE(LevelOnGpu(2));
    EXPECT_TRUE(higherGroupWhole);
    ASSERT_TRUE(LevelOnGpu(0));
    for (int g = 0, k = 0; g < GpuRenderer::TilesPerLevel(); g += GpuRenderer::tilesPerAtlas, ++k)
        EXPECT_EQ(TileOf(0, g).gpuTexture.Id(), levelZero[static_cast<size_t>(k)]) << g;
    context->ClearRecords();
    GpuRenderer::Render(0, 72, 0, 0, 0);
    EXPECT_EQ(GpuRenderer::drawLevel, 0);
    EXPECT_EQ(GpuRenderer::missingTiles, 0);
    ASSERT_EQ(context->draws.size(), levelZero.size());
    for (size_t k = 0; k < levelZero.size(); ++k) EXPECT_EQ(context->draws[k].texture, levelZero[k]) << k;
}

TEST_F(GpuRendererAtlasTest, AFailedDecodeShowsAsAnErrorAndBlocksNothing) {
    Open(24, 3, 8);
    GiveBytes(0);
    GpuRenderer::SetTileBytes(0, 5, "not a picture");
    GpuRenderer::DecodeLevel(0);
    CompleteDecodes();
    const GpuTile& failed = TileOf(0, 5);
    EXPECT_FALSE(failed.decoding);
    EXPECT_EQ(failed.downloadState, -1);
    EXPECT_TRUE(failed.composed);
    EXPECT_TRUE(Logged("Unable to decode tile; "));
    EXPECT_EQ(AtlasPixel(0, 5, 3, 3), GpuRenderer::ATLAS_FILL & 0xFFFFFF);
    for (int i = 0; i < 8; ++i) GpuRenderer::Render(0, 72, 0, 0, 0);
    EXPECT_TRUE(LevelOnGpu(0));
    EXPECT_EQ(GpuRenderer::missingTiles, 0);
    // Not tried again.
    EXPECT_EQ(platform::ImageDecoder::Pending(), 0);
}

TEST_F(GpuRendererAtlasTest, ALevelWhoseAtlasIsTooLargeIsDrawnFromBelow) {
    platform::SetDebugMaxTextureSize(256);
    Open(24, 3, 16);
    EXPECT_TRUE(GpuRenderer::AtlasFits(1));
    EXPECT_FALSE(GpuRenderer::AtlasFits(2));
    EXPECT_TRUE(Logged("Tile atlas too large; "));
    StreamLevel(0);
    GiveBytes(2);
    platform::ClearLog();
    const int last = GpuRenderer::lastPartialUploadFrame;
    for (int i = 0; i < 3; ++i) GpuRenderer::Render(2, 72, 0, 0, 0);
    EXPECT_FALSE(TileOf(2, 0).decoding);
    EXPECT_FALSE(TileOf(2, 0).composed);
    EXPECT_EQ(GpuRenderer::lastPartialUploadFrame, last);
    // Every tile comes from level 0, a group's run of them in one draw.
    gpu->lastContext->ClearRecords();
    GpuRenderer::Render(2, 72, 0, 0, 0);
    EXPECT_EQ(gpu->lastContext->draws.size(), static_cast<size_t>(GroupCount()));
    // Logged once for the table.
    GpuRenderer::Reset(true);
    EXPECT_FALSE(Logged("Tile atlas too large; "));
}

TEST_F(GpuRendererAtlasTest, ATextureThatCannotBeMadeIsTriedAgainLater) {
    platform::RecordingGpuContext* context = Open(24, 3, 8);
    ComposeLevel(0);
    context->refuseTextures = true;
    GpuRenderer::Render(0, 72, 0, 0, 0);
    EXPECT_TRUE(Logged("theContext3D.createTexture() - "));
    EXPECT_FALSE(TileOf(0, 0).gpuTexture);
    EXPECT_EQ(GpuRenderer::textureBytes, 0);
    context->refuseTextures = false;
    for (int i = 0; i < 4; ++i) GpuRenderer::Render(0, 72, 0, 0, 0);
    EXPECT_TRUE(LevelOnGpu(0));
    // A lost context uploads nothing.
    GpuRenderer::Reset(true);
    const uint32_t kept = TileOf(0, 0).gpuTexture.Id();
    gpu->lastContext->MarkDisposed();
    GpuRenderer::UploadAtlas(0, 0, true);
    EXPECT_EQ(TileOf(0, 0).gpuTexture.Id(), kept);
    EXPECT_EQ(TileOf(0, 0).uploadedTiles, 0);
}

TEST_F(GpuRendererAtlasTest, AJpegTileGoesThroughItsBytesAndTheDecoder) {
    Open(24, 3, 16);
    GpuRenderer::SetTileBytes(0, 9, Jpeg(Picture(0, 9)));
    GpuRenderer::DecodeLevel(0);
    EXPECT_TRUE(TileOf(0, 9).decoding);
    EXPECT_EQ(CompleteDecodes(), 1);
    GpuRenderer::Render(0, 72, 0, 0, 0);
    ASSERT_TRUE(GpuRenderer::IsTileComposed(0, 9));
    const uint32_t want = FlatTiles::Color(0, 9), got = AtlasPixel(0, 9, 3, 12);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 12);
}

}  // namespace

// The texels every group upload puts on the GPU, for each way a picture reaches its cell: decoded by the
// renderer from its bytes, composed at once from a picture decoded elsewhere, borrowed from a finer level and
// scaled down, and for each cell form (16-bit with its dither, 32-bit, the right picture of a pair, the
// anaglyph, pairs side by side in VR). The figures were taken from the pictures this renderer drew before
// its compose work moved off the frame thread; any change to a texel changes them.
TEST_F(GpuRendererAtlasTest, UploadedTexelsAreThoseOfTheReferencePictures) {
    enum class Path { Decoded, ComposedAtOnce, Borrowed };
    struct Case {
        const char* name;
        Path path;
        bool stereo;
        bool fullColor;
        bool anaglyph;
        bool vr;
        uint64_t texels;
    };
    const Case cases[] = {
        {"16-bit", Path::Decoded, false, false, false, false, 0x6f7c63c62cb7695dull},
        {"32-bit", Path::Decoded, false, true, false, false, 0xfc140d1a4ea51dd8ull},
        {"composed at once", Path::ComposedAtOnce, false, false, false, false, 0x6f7c63c62cb7695dull},
        {"borrowed", Path::Borrowed, false, false, false, false, 0x55dae7f5abb573baull},
        {"pair, right picture", Path::Decoded, true, false, false, false, 0xd46ba787c9d2131cull},
        {"pair, anaglyph", Path::Decoded, true, false, true, false, 0x8687eab1108c540cull},
        {"pairs side by side", Path::Decoded, true, false, false, true, 0xce280c59ad74f85bull},
        {"pair, borrowed, 32-bit", Path::Borrowed, true, true, false, false, 0xa9e43fd30bb3e9cull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAll();
        platform::ImageDecoder::Reset();
        platform::ImageDecoder::SetMode(platform::DecodeMode::MANUAL);
        gpu = nullptr;
        ViewerConfig::forceFullColorTextures = c.fullColor;
        GpuRenderer::anaglyphMode = c.anaglyph;
        GpuRenderer::vrMode = c.vr;
        platform::RecordingGpuContext* context = Open(24, 3, 16, c.stereo);
        ASSERT_NE(context, nullptr);
        const int drawn = 0;
        const int source = c.path == Path::Borrowed ? 1 : 0;
        for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot) {
            const platform::Bitmap picture = Picture(source, slot, c.stereo);
            if (c.path == Path::ComposedAtOnce) {
                const std::string jpeg = Jpeg(picture);
                platform::DecodedImage decoded = platform::DecodeImage(
                    std::span(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()));
                ASSERT_TRUE(decoded.Ok());
                GpuRenderer::SetTileBitmap(drawn, slot, std::move(decoded.bitmap), true);
            } else {
                GpuRenderer::SetTileBytes(source, slot, Jpeg(picture));
            }
        }
        if (c.path == Path::Decoded) GpuRenderer::DecodeLevel(0);
        std::map<uint32_t, bool> seen;
        uint64_t texels = 0xCBF29CE484222325ull;
        GpuRenderer::drawLevel = drawn;
        for (int frame = 0; frame < 100 && !LevelOnGpu(drawn); ++frame) {
            GpuRenderer::CountMissingTiles();
            GpuRenderer::StreamTiles();
            CompleteDecodes();
            ++GpuRenderer::frameCounter;
            for (int g = 0; g < GpuRenderer::TilesPerLevel(); g += GpuRenderer::tilesPerAtlas) {
                const GpuTile& first = TileOf(drawn, g);
                if (!first.gpuTexture || seen[first.gpuTexture.Id()]) continue;
                seen[first.gpuTexture.Id()] = true;
                texels = (texels ^ context->TextureInfo(first.gpuTexture.Id())->texelHash) * 0x100000001B3ull;
            }
        }
        EXPECT_TRUE(LevelOnGpu(drawn));
        EXPECT_EQ(texels, c.texels) << std::hex << "0x" << texels;
    }
}
