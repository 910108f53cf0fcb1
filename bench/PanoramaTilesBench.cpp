// The panorama's tiles:
// - Compose: ComposeTile of one 256- or 512-pixel tile into a 2048 x 2048 atlas, 16-bit with its noise
//   (range 1 = 0) or 32-bit (range 1 = 1); the figure is the time per tile.
// - Upload: UploadAtlas of a whole 2048 x 2048 group on llvmpipe, the 5-6-5 conversion included (range 0 =
//   0) or 32-bit; the figure is the time per upload, against the 16.7 ms of a frame.
// - Render: Render of a complete level of 24 segments (210 tiles) or 48 (792), with 3 or 4 levels, on the
//   recording GPU (the renderer's own CPU time) and on llvmpipe (the time end to end); "mixed" draws a level
//   with a partial group, substitutes and an error placeholder. Each prints its draw calls per frame against
//   the count the layout predicts.
// - Texture bytes: "MB Gpu-3D" after levels 0 to 2 of the demo geometry (24 segments, 64-pixel tiles, 4
//   levels) have streamed, against the layout's own figure.
// - Visibility: one IsVisible pass of the screen projector over the 792 tiles of a 48-segment level.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "app/ScreenProjector.h"
#include "content/FrameClock.h"
#include "fixture/FlatTiles.h"
#include "fixture/HeadlessRenderer.h"
#include "fixture/TileTables.h"
#include "platform/gpu.h"
#include "platform/gpu_recording.h"
#include "platform/image_decoder.h"
#include "platform/result_queue.h"
#include "platform/stage.h"
#include "platform/timers.h"
#include "render/GpuRenderer.h"
#include "render/GpuTexture.h"
#include "render/PanoramaTile.h"
#include "viewer/ViewerConfig.h"

namespace {

constexpr int W = 1280;
constexpr int H = 720;

std::unique_ptr<platform::GpuStage> RecordingStage() {
    return std::make_unique<platform::RecordingGpuStage>();
}

// The renderer on a fresh headless stage; the recording GPU keeps only its counters.
bool StartRenderer(std::unique_ptr<platform::GpuStage> gpu) {
    HeadlessRenderer::Reset();
    if (!HeadlessRenderer::Start(std::move(gpu), W, H)) return false;
    if (auto* recording = dynamic_cast<platform::RecordingGpuContext*>(GpuRenderer::theContext3D.get()))
        recording->keepRecords = false;
    return true;
}

TileTables::Levels OpenTable(int segments, int levels, int side) {
    GpuRenderer::segmentCount = segments;
    TileTables::Levels table = TileTables::Make(segments, levels, side);
    GpuRenderer::Init(table, 360.0 / segments, 1, false);
    return table;
}

int Side(int level) {
    return GpuRenderer::gpuTiles[static_cast<size_t>(level)].front().width;
}

void ComposeAndUpload(int level, int firstSlot, int lastSlot) {
    for (int slot = firstSlot; slot < lastSlot; ++slot)
        GpuRenderer::SetTileBitmap(level, slot, FlatTiles::Make(level, slot, Side(level), Side(level)), true);
    for (int g = GpuRenderer::GroupStart(firstSlot); g < lastSlot; g += GpuRenderer::tilesPerAtlas)
        GpuRenderer::UploadAtlas(level, g, true);
}

int Groups() {
    return (GpuRenderer::TilesPerLevel() + GpuRenderer::tilesPerAtlas - 1) / GpuRenderer::tilesPerAtlas;
}

double Mib(int64_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void BM_ComposeTile(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    if (!StartRenderer(RecordingStage())) return state.SkipWithError("no context");
    ViewerConfig::forceFullColorTextures = state.range(1) == 1;
    // 2048-pixel atlases: 8 columns of 256-pixel tiles (3 levels) or 4 of 512 (4 levels).
    const int levels = side == 256 ? 3 : 4;
    OpenTable(24, levels, side >> (levels - 1));
    const int level = levels - 1;
    const platform::Bitmap picture = FlatTiles::Make(level, 7, side, side);
    int slot = 0;
    for (auto _ : state) {
        GpuTile& tile = *GpuRenderer::TileAt(level, slot);
        if (tile.composed) {
            tile.composed = false;
            --GpuRenderer::TileAt(level, 0)->composedTiles;
        }
        state.PauseTiming();
        platform::Bitmap copy = picture;
        state.ResumeTiming();
        GpuRenderer::ComposeTile(level, slot, std::move(copy));
        slot = (slot + 1) % GpuRenderer::tilesPerAtlas;
    }
    const platform::Bitmap& atlas = *GpuRenderer::TileAt(level, 0)->atlasBitmap;
    state.counters["atlas"] = atlas.Width();
    HeadlessRenderer::Reset();
}
BENCHMARK(BM_ComposeTile)
    ->ArgsProduct({{256, 512}, {0, 1}})
    ->ArgNames({"tile", "fullColor"})
    ->Unit(benchmark::kMicrosecond);

void BM_UploadAtlas(benchmark::State& state) {
    if (!StartRenderer(platform::CreateHeadlessGpuStage())) return state.SkipWithError("no GPU context");
    ViewerConfig::forceFullColorTextures = state.range(0) == 1;
    OpenTable(24, 3, 64);
    for (int slot = 0; slot < GpuRenderer::tilesPerAtlas; ++slot)
        GpuRenderer::SetTileBitmap(2, slot, FlatTiles::Make(2, slot, 256, 256), true);
    // The driver copies the texels before the upload call returns.
    for (auto _ : state) GpuRenderer::UploadAtlas(2, 0, false);
    const platform::Bitmap& atlas = *GpuRenderer::TileAt(2, 0)->atlasBitmap;
    state.counters["side"] = atlas.Width();
    state.counters["MB"] = Mib(GpuRenderer::textureBytes);
    GpuRenderer::DisposeContext();
    HeadlessRenderer::Reset();
}
BENCHMARK(BM_UploadAtlas)->Arg(0)->Arg(1)->ArgName("fullColor")->Unit(benchmark::kMillisecond);

// A complete level, or (mixed) one whose first group lacks three tiles drawn from level 0, two of them with
// failed downloads under one error placeholder.
void RenderLevel(benchmark::State& state, std::unique_ptr<platform::GpuStage> gpu, const char* name) {
    const int segments = static_cast<int>(state.range(0));
    const int levels = static_cast<int>(state.range(1));
    const bool mixed = state.range(2) == 1;
    if (!StartRenderer(std::move(gpu))) return state.SkipWithError("no GPU context");
    OpenTable(segments, levels, 16);
    const int level = 1;
    const int n = GpuRenderer::TilesPerLevel();
    int predicted = Groups();
    if (mixed) {
        ComposeAndUpload(0, 0, n);
        for (int slot = 0; slot < n; ++slot) {
            if (slot != 3 && slot != 10 && slot != 11)
                GpuRenderer::SetTileBitmap(level, slot,
                                           FlatTiles::Make(level, slot, Side(level), Side(level)), true);
        }
        for (int g = 0; g < n; g += GpuRenderer::tilesPerAtlas) GpuRenderer::UploadAtlas(level, g, true);
        GpuRenderer::SetTileState(level, 10, -1);
        GpuRenderer::SetTileState(level, 11, -1);
        // The partial group's three runs instead of one draw, three tiles from level 0, one placeholder run.
        predicted += 2 + 3 + 1;
    } else {
        ComposeAndUpload(level, 0, n);
    }
    GpuRenderer::Render(level, 72, 30, 10, 0);
    GpuRenderer::theContext3D->counters = {};
    int frames = 0;
    for (auto _ : state) {
        GpuRenderer::Render(level, 72, 30, 10, 0);
        ++frames;
    }
    const double draws =
        frames > 0 ? static_cast<double>(GpuRenderer::theContext3D->counters.draws) / frames : 0;
    state.counters["draws/frame"] = draws;
    state.counters["predicted"] = predicted;
    // Printed once per case: the library runs a case more than once to find its iteration count.
    static std::set<std::string> printed;
    const std::string line = std::string(name) + " " + std::to_string(segments) + " segments, " +
                             std::to_string(levels) + " levels" + (mixed ? ", mixed" : "") + ": " +
                             std::to_string(static_cast<int>(draws)) +
                             " draw calls per frame, the layout predicts " + std::to_string(predicted) +
                             "; missingTiles " + std::to_string(GpuRenderer::missingTiles);
    if (printed.insert(line).second) std::printf("%s\n", line.c_str());
    GpuRenderer::DisposeContext();
    HeadlessRenderer::Reset();
}

void BM_RenderRecording(benchmark::State& state) {
    RenderLevel(state, RecordingStage(), "recording");
}
void BM_RenderLlvmpipe(benchmark::State& state) {
    RenderLevel(state, platform::CreateHeadlessGpuStage(), "llvmpipe");
}
BENCHMARK(BM_RenderRecording)
    ->ArgsProduct({{24, 48}, {3, 4}, {0}})
    ->Args({48, 4, 1})
    ->ArgNames({"segments", "levels", "mixed"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderLlvmpipe)
    ->ArgsProduct({{24, 48}, {3, 4}, {0}})
    ->Args({48, 4, 1})
    ->ArgNames({"segments", "levels", "mixed"})
    ->Unit(benchmark::kMillisecond);

// Levels 0 to 2 of the demo geometry streamed as VR streams them (every complete group at once); each
// complete group frees the same group below, so only level 2's atlases stay.
void BM_TextureBytes(benchmark::State& state) {
    if (!StartRenderer(RecordingStage())) return state.SkipWithError("no context");
    OpenTable(24, 4, 64);
    GpuRenderer::vrMode = true;
    GpuRenderer::Reset(true);
    for (auto _ : state) {
        for (int level = 0; level <= 2; ++level) {
            ComposeAndUpload(level, 0, GpuRenderer::TilesPerLevel());
            GpuRenderer::Render(level, 72, 0, 0, 0);
        }
    }
    const int n = GpuRenderer::TilesPerLevel();
    const int64_t w = Side(2);
    int64_t layout = 0, lower = 0;
    for (int g = 0; g < n; g += GpuRenderer::tilesPerAtlas) {
        layout += w * GpuRenderer::atlasColumns * w * GpuRenderer::GroupRows(g) * 2;
        for (int level : {0, 1}) lower += GpuRenderer::TileAt(level, g)->gpuTexture ? 1 : 0;
    }
    std::printf(
        "MB Gpu-3D %.2f after levels 0-2 (%d groups of level 2, the layout's figure %.2f MB); lower "
        "levels hold %lld textures; peak %.2f MB\n",
        Mib(GpuRenderer::textureBytes), Groups(), Mib(layout), static_cast<long long>(lower),
        Mib(GpuRenderer::peakTextureBytes));
    state.counters["MB Gpu-3D"] = Mib(GpuRenderer::textureBytes);
    state.counters["layout MB"] = Mib(layout);
    HeadlessRenderer::Reset();
}
BENCHMARK(BM_TextureBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_VisibilityPass(benchmark::State& state) {
    const TileTables::Levels table = TileTables::Make(48, 1, 32);
    const auto& tiles = *table.front();
    ScreenProjector projector;
    projector.Update(W, H, 30, 10, 72, 0, 0);
    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (const auto& tile : tiles)
            visible +=
                projector.IsVisible(tile->axisX, tile->axisY, tile->axisZ, tile->vertexPositions) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.counters["tiles"] = static_cast<double>(tiles.size());
    state.counters["visible"] = visible;
}
BENCHMARK(BM_VisibilityPass)->Unit(benchmark::kMicrosecond);

}  // namespace
