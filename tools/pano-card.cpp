// pano-card --segments 24|48 --levels N [--level L] [--tile PX] [--stereo] [--anaglyph] [--no-gpu]
//           [--yaw Y] [--pitch P] [--fov F] [--size WxH] --out FILE.png
//
// Lays out a panorama's tile grid as the site visit does (BuildTileGrid), feeds generated flat-colour
// numbered tiles through the calls the site visit makes (each tile's bytes, then its picture composed at
// once) and renders the view headless: through the GPU renderer on EGL surfaceless, streaming until the drawn
// level is complete, or with --no-gpu through the stage's 2D display list. Writes the frame as a PNG and
// prints the draw calls of the last frame against the count the layout predicts, "MB Gpu-3D" against the
// layout's own figure, and missingTiles.
//
// The drawn level L defaults to the highest; level-0 tiles are PX pixels (by default the largest side whose
// atlases at the highest level fit a 2048-pixel texture). Yaw and pitch are the renderer's: positive yaw
// turns right, positive pitch up. The display without a GPU always spans 72 degrees.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "fixture/FlatPanorama.h"
#include "fixture/FlatTiles.h"
#include "platform/display_list.h"
#include "platform/filesystem.h"
#include "platform/gpu.h"
#include "platform/image_decoder.h"
#include "platform/image_encoder.h"
#include "platform/result_queue.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/GpuTexture.h"
#include "render/PanoramaTile.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::Bitmap;

struct Options {
    int segments = 24;
    int levels = 3;
    int level = -1;
    int tile = 0;
    bool stereo = false;
    bool anaglyph = false;
    bool noGpu = false;
    double yaw = 0;
    double pitch = 0;
    double fov = PanoramaViewer::FOV_DEFAULT;
    int width = 640;
    int height = 400;
    std::string out;
};

int Usage() {
    std::fputs(
        "usage: pano-card --segments 24|48 --levels N [--level L] [--tile PX] [--stereo] [--anaglyph]\n"
        "                 [--no-gpu] [--yaw Y] [--pitch P] [--fov F] [--size WxH] --out FILE.png\n",
        stderr);
    return 2;
}

bool Number(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        double number = 0;
        const bool numeric = value != nullptr && Number(value, number);
        if (arg == "--stereo") {
            o.stereo = true;
        } else if (arg == "--anaglyph") {
            o.anaglyph = o.stereo = true;
        } else if (arg == "--no-gpu") {
            o.noGpu = true;
        } else if (arg == "--out" && value != nullptr) {
            o.out = argv[++i];
        } else if (arg == "--size" && value != nullptr) {
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2) return std::nullopt;
        } else if (numeric &&
                   (arg == "--segments" || arg == "--levels" || arg == "--level" || arg == "--tile")) {
            ++i;
            const int whole = static_cast<int>(number);
            if (whole != number) return std::nullopt;
            (arg == "--segments" ? o.segments
             : arg == "--levels" ? o.levels
             : arg == "--level"  ? o.level
                                 : o.tile) = whole;
        } else if (numeric && (arg == "--yaw" || arg == "--pitch" || arg == "--fov")) {
            ++i;
            (arg == "--yaw" ? o.yaw : arg == "--pitch" ? o.pitch : o.fov) = number;
        } else {
            return std::nullopt;
        }
    }
    if (o.level < 0) o.level = o.levels - 1;
    const bool sized = o.width >= 64 && o.height >= 64 && o.width <= 8192 && o.height <= 8192;
    if (o.out.empty() || !sized || (o.segments != 24 && o.segments != 48) || o.levels < 1 || o.levels > 6 ||
        o.level >= o.levels || o.tile < 0 || o.tile > 1024 || !(o.fov > 1 && o.fov < 179))
        return std::nullopt;
    if (o.anaglyph && o.noGpu) {
        std::fputs("pano-card: the anaglyph is drawn by the GPU renderer only\n", stderr);
        return std::nullopt;
    }
    return o;
}

// Columns of the mono atlas layout, as the renderer lays it out.
int MonoColumns(const Options& o) {
    return 2 * (o.levels < 4 ? o.segments / 6 : o.segments / 12);
}

int TileSide(const Options& o) {
    if (o.tile > 0) return o.tile;
    const int top = 2048 / MonoColumns(o);
    return std::max(8, top >> (o.levels - 1));
}

std::string Jpeg(const Bitmap& picture) {
    const auto encoded = platform::EncodeJpeg(picture, 90);
    return encoded ? std::string(encoded->begin(), encoded->end()) : std::string();
}

bool WritePng(const Bitmap& frame, const std::string& path) {
    const auto png = platform::EncodePng(frame);
    if (!png) return false;
    const auto written = platform::fs::WriteFile(
        path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    if (!written.Ok())
        std::fprintf(stderr, "pano-card: cannot write %s: %s\n", path.c_str(), written.message.c_str());
    return written.Ok();
}

// The grid as the site visit lays it out after reading a header.
void LayOut(PanoramaViewer& viewer, const Options& o) {
    GpuRenderer::segmentCount = o.segments;
    viewer.levelCount = o.levels;
    viewer.level0Width = o.segments * TileSide(o);
    viewer.startWidth = viewer.maxWidth = viewer.level0Width << (o.levels - 1);
    viewer.visit.stereoPanorama = o.stereo;
    viewer.shownLevel = o.level;
    viewer.ResetLevels(0);
    viewer.BuildTileGrid();
}

Bitmap TilePicture(const PanoramaTile& tile, int level, int index, bool stereo) {
    return FlatTiles::Make(level, index, stereo ? 2 * tile.width : tile.width, tile.width, stereo);
}

// The GPU renderer: every level's tiles handed over, frames drawn until the drawn level is on the GPU.
int RenderGpu(PanoramaViewer& viewer, const Options& o) {
    std::optional<Bitmap> presented;
    platform::SetPresentSink([&presented](const Bitmap& frame) { presented = frame; });
    GpuRenderer::anaglyphMode = o.anaglyph;
    viewer.gpuInterfacePresent = true;
    viewer.SetUpRenderer();
    for (int turn = 0; turn < 10 && !GpuRenderer::contextReady && !GpuRenderer::contextErrorText; ++turn)
        platform::ResultQueue::Poll(true);
    if (!GpuRenderer::contextReady || !GpuRenderer::HasTileTable()) {
        std::fprintf(stderr, "pano-card: no GPU context: %s\n",
                     GpuRenderer::contextErrorText.value_or("").c_str());
        return 1;
    }
    for (int level = 0; level < o.levels; ++level) {
        const auto& tiles = *viewer.levels[static_cast<size_t>(level)];
        for (int index = 0; index < static_cast<int>(tiles.size()); ++index) {
            const int slot = GpuRenderer::TileSlot(index);
            const Bitmap picture = TilePicture(*tiles[static_cast<size_t>(index)], level, index, o.stereo);
            GpuRenderer::SetTileBytes(level, slot, Jpeg(picture));
            GpuRenderer::SetTileBitmap(level, slot, picture, true);
        }
    }
    int frames = 0;
    for (int quiet = 0; frames < 5000 && quiet < 3; ++frames) {
        GpuRenderer::Render(o.level, o.fov, o.yaw, o.pitch, 0);
        platform::ResultQueue::Poll(true);
        const bool done = GpuRenderer::missingTiles == 0 && platform::ImageDecoder::Pending() == 0;
        quiet = done ? quiet + 1 : 0;
    }
    GpuRenderer::theContext3D->counters = {};
    GpuRenderer::Render(o.level, o.fov, o.yaw, o.pitch, 0);
    const int draws = GpuRenderer::theContext3D->counters.draws;

    // What the layout predicts once the level is whole: one draw per group, and for the drawn level's
    // atlases columns x rows cells of its tiles per group (fewer rows for the partial one). Lower levels keep
    // what the flat screen streamed back while the drawn level was incomplete.
    const int n = GpuRenderer::TilesPerLevel();
    const int groups = (n + GpuRenderer::tilesPerAtlas - 1) / GpuRenderer::tilesPerAtlas;
    const int bytesPerTexel = ViewerConfig::forceFullColorTextures ? 4 : 2;
    const int64_t w = GpuRenderer::gpuTiles[static_cast<size_t>(o.level)].front().width;
    int64_t layout = 0, drawn = 0;
    for (int g = 0; g < n; g += GpuRenderer::tilesPerAtlas) {
        layout += w * GpuRenderer::atlasColumns * w * GpuRenderer::GroupRows(g) * bytesPerTexel;
        const GpuTile& first = *GpuRenderer::TileAt(o.level, g);
        if (first.gpuTexture) drawn += first.atlasPixels * first.atlasTexelBytes;
    }
    const double mib = 1024.0 * 1024.0;
    std::printf("renderer: GPU, %s profile, largest texture %d\n",
                platform::ProfileName(GpuRenderer::theContext3D->Profile()), GpuTexture::maxTextureSize);
    std::printf("tiles: %d per level, %d levels, level-0 tile %d px, drawn level %d (tile %d px)\n", n,
                o.levels, TileSide(o), o.level,
                GpuRenderer::gpuTiles[static_cast<size_t>(o.level)].front().width);
    std::printf("atlas: %d x %d cells, %d groups\n", GpuRenderer::atlasColumns, GpuRenderer::atlasRows,
                groups);
    std::printf("frames streamed: %d\n", frames);
    std::printf("draw calls: %d (one per group: %d)\n", draws, groups);
    std::printf("MB Gpu-3D: %.2f (drawn level %.2f, its layout %.2f; lower levels %.2f)\n",
                static_cast<double>(GpuRenderer::textureBytes) / mib, static_cast<double>(drawn) / mib,
                static_cast<double>(layout) / mib,
                static_cast<double>(GpuRenderer::textureBytes - drawn) / mib);
    std::printf("missingTiles: %d\n", GpuRenderer::missingTiles);
    const int status = presented && WritePng(*presented, o.out) ? 0 : 1;
    GpuRenderer::DisposeContext();
    platform::SetPresentSink(nullptr);
    return status;
}

// The display without a GPU: the drawn level's sprites placed as the site visit places decoded tiles.
int RenderDisplayList(PanoramaViewer& viewer, const Options& o) {
    viewer.wantGpu = false;
    viewer.SetUpRenderer();
    if (!viewer.tileSpriteLayer) {
        std::fputs("pano-card: the display list has no tile layer\n", stderr);
        return 1;
    }
    const auto& tiles = *viewer.levels[static_cast<size_t>(o.level)];
    for (int index = 0; index < static_cast<int>(tiles.size()); ++index) {
        const PanoramaTile& tile = *tiles[static_cast<size_t>(index)];
        Bitmap picture = TilePicture(tile, o.level, index, o.stereo);
        // A pair on a screen that shows one picture shows its right half, as the GPU renderer does.
        if (o.stereo) {
            Bitmap right(tile.width, tile.width);
            platform::PixelDraw how;
            how.sourceX = tile.width;
            platform::DrawPixels(right, picture, how);
            picture = std::move(right);
        }
        viewer.tileSpriteLayer->SetChildAt(
            index, PanoramaViewer::MakeTileSprite(tile, std::make_shared<const Bitmap>(std::move(picture))));
    }
    FlatPanorama::Turn(viewer, o.yaw, o.pitch);
    if (o.fov != PanoramaViewer::FOV_DEFAULT)
        std::fputs("pano-card: the display list spans 72 degrees\n", stderr);
    const Bitmap frame = platform::DisplayList::DrawFrame(o.width, o.height);
    std::printf("renderer: display list\n");
    std::printf("tiles: %d per level, drawn level %d (tile %d px)\n", static_cast<int>(tiles.size()), o.level,
                tiles.front()->width);
    std::printf("draw calls: 0\nMB Gpu-3D: 0.00\nmissingTiles: 0\n");
    return WritePng(frame, o.out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) return Usage();
    platform::Stage::Install(std::make_unique<platform::HeadlessStage>(options->width, options->height));
    platform::ImageDecoder::SetMode(platform::DecodeMode::DETERMINISTIC);
    if (!options->noGpu && !platform::InstallRunGpu(true, false, false)) {
        std::fputs("pano-card: no GPU stage (try --no-gpu)\n", stderr);
        return 1;
    }
    int status = 1;
    {
        Launcher launcher;
        PanoramaViewer& viewer = *launcher.viewer;
        LayOut(viewer, *options);
        status = options->noGpu ? RenderDisplayList(viewer, *options) : RenderGpu(viewer, *options);
    }
    platform::ImageDecoder::Shutdown();
    GpuRenderer::Reset();
    PanoramaViewer::Reset();
    platform::DisplayList::Reset();
    platform::RemoveGpuStages();
    platform::Stage::Reset();
    return status;
}
