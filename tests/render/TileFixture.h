#pragma once
// A renderer with a panorama's tile table: the site visit's tile records of a grid laid out by TileGrid,
// flat-colour numbered tiles from the fixture generator as pictures or PNG and JPEG bytes, and the decoder in
// its manual mode, so that a test decides when each decode completes.

#include <memory>
#include <string>
#include <vector>

#include "fixture/FlatTiles.h"
#include "fixture/TileTables.h"
#include "platform/image_decoder.h"
#include "platform/image_encoder.h"
#include "render/PanoramaTile.h"
#include "render/RendererFixture.h"
#include "streaming/TileGrid.h"
#include "ui/Localizer.h"

class TileFixture : public RendererFixture {
protected:
    using Levels = TileTables::Levels;

    void SetUp() override {
        RendererFixture::SetUp();
        platform::ImageDecoder::Reset();
        platform::ImageDecoder::SetMode(platform::DecodeMode::MANUAL);
        Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    }
    void TearDown() override {
        platform::ImageDecoder::Reset();
        Localizer::Reset();
        RendererFixture::TearDown();
    }

    static Levels MakeLevels(int segments, int levelCount, int side) {
        return TileTables::Make(segments, levelCount, side);
    }

    // A context on the recording GPU and a table handed over as the site visit hands it.
    platform::RecordingGpuContext* Open(int segments, int levelCount, int side, bool stereo = false,
                                        int width = 640, int height = 360) {
        platform::RecordingGpuContext* context = Start(width, height);
        Hand(segments, levelCount, side, stereo);
        return context;
    }

    void Hand(int segments, int levelCount, int side, bool stereo = false, int visit = 1) {
        GpuRenderer::segmentCount = segments;
        levels = MakeLevels(segments, levelCount, side);
        GpuRenderer::Init(levels, TileGrid::SegmentAngle(segments), visit, stereo);
    }

    static int Side(int level) { return GpuRenderer::gpuTiles[static_cast<size_t>(level)].front().width; }

    // The generated picture of a tile at a level (a pair twice as wide with stereo).
    static platform::Bitmap Picture(int level, int slot, bool stereo = false) {
        const int side = Side(level);
        return FlatTiles::Make(level, slot, stereo ? 2 * side : side, side, stereo);
    }

    static std::string Bytes(const std::optional<std::vector<uint8_t>>& encoded) {
        return encoded ? std::string(encoded->begin(), encoded->end()) : std::string();
    }
    static std::string Png(const platform::Bitmap& picture) { return Bytes(platform::EncodePng(picture)); }
    static std::string Jpeg(const platform::Bitmap& picture) {
        return Bytes(platform::EncodeJpeg(picture, 95));
    }

    // Every tile of a level gets the PNG bytes of its picture.
    static void GiveBytes(int level, bool stereo = false) {
        for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot)
            GpuRenderer::SetTileBytes(level, slot, Png(Picture(level, slot, stereo)));
    }

    // Every tile of a level composed at once, as the site visit does with the pictures it decodes itself.
    static void ComposeLevel(int level, bool stereo = false) {
        for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot)
            GpuRenderer::SetTileBitmap(level, slot, Picture(level, slot, stereo), true);
    }

    static int CompleteDecodes() {
        int done = 0;
        while (platform::ImageDecoder::CompleteNext()) ++done;
        platform::ResultQueue::Poll();
        return done;
    }

    static int GroupCount() {
        const int n = GpuRenderer::TilesPerLevel();
        return (n + GpuRenderer::tilesPerAtlas - 1) / GpuRenderer::tilesPerAtlas;
    }

    static bool LevelOnGpu(int level) {
        for (int g = 0; g < GpuRenderer::TilesPerLevel(); g += GpuRenderer::tilesPerAtlas) {
            if (GpuRenderer::gpuTiles[static_cast<size_t>(level)][static_cast<size_t>(g)].uploadedTiles <
                GpuRenderer::GroupSize(g))
                return false;
        }
        return true;
    }

    static GpuTile& TileOf(int level, int slot) { return *GpuRenderer::TileAt(level, slot); }

    // Streams one level whole onto the GPU: composes it and renders until every group is uploaded.
    void StreamLevel(int level, int maxFrames = 400) {
        ComposeLevel(level);
        for (int i = 0; i < maxFrames && !LevelOnGpu(level); ++i) GpuRenderer::Render(level, 72, 0, 0, 0);
    }

    Levels levels;
};
