// The panorama pass of one eye: the uploaded groups of the drawn level, tiles of other levels where the drawn
// level lacks them (a run of them from one level in one call), and the downloading and error placeholders
// over slow and failed tiles; before it, the count of tiles still missing at the drawn level.
#include <algorithm>

#include "app/UserTexts.h"
#include "content/FrameClock.h"
#include "platform/log.h"
#include "render/GpuRenderer.h"
#include "render/GpuTexture.h"
#include "ui/Localizer.h"
#include "ui/TextRenderer.h"

namespace {

using platform::GpuBlend;

GpuTile& Tile(int level, int slot) {
    return GpuRenderer::gpuTiles[static_cast<size_t>(level)][static_cast<size_t>(slot)];
}

// The level drawn this frame, within the table.
int DrawnLevel() {
    return std::clamp(GpuRenderer::drawLevel, 0, GpuRenderer::tileLevelCount - 1);
}

// Binds a texture unless it is bound already.
class TextureBinder {
public:
    explicit TextureBinder(platform::GpuContext& gpu) : context(gpu) {}
    void Bind(const platform::TextureHandle& texture) {
        if (bound == texture.Id()) return;
        context.SetTexture(&texture);
        bound = texture.Id();
    }

private:
    platform::GpuContext& context;
    uint32_t bound = 0;
};

void DrawTiles(platform::GpuContext& context, int copy, int level, int slot, int tiles) {
    (void)context.DrawTriangles(GpuRenderer::indexBuffer, GpuRenderer::FirstTileIndex(copy, level, slot),
                                2 * tiles);
}

// Draws each run of consecutive tiles of the group for which `take` holds, binding the texture that
// `texture` makes or finds first.
template <typename Take, typename Texture>
void DrawRuns(platform::GpuContext& context, TextureBinder& binder, int copy, int level, int g, int z,
              Take take, Texture texture) {
    for (int j = g; j < g + z;) {
        if (!take(Tile(level, j))) {
            ++j;
            continue;
        }
        int end = j + 1;
        while (end < g + z && take(Tile(level, end))) ++end;
        const platform::TextureHandle* bound = texture();
        if (bound == nullptr || !*bound) return;
        binder.Bind(*bound);
        DrawTiles(context, copy, level, j, end - j);
        j = end;
    }
}

// The highest level other than the drawn one whose group texture holds the tile; -1 for none.
int SubstituteLevel(int drawn, int g, int slot) {
    for (int level = GpuRenderer::tileLevelCount - 1; level >= 0; --level) {
        if (level != drawn && Tile(level, g).gpuTexture && Tile(level, slot).onGpu) return level;
    }
    return -1;
}

// Tiles the drawn level lacks, from the highest other level that holds them: each run of consecutive tiles
// taken from the same level in one call, as the group's texture there holds them all.
void DrawSubstitutes(platform::GpuContext& context, TextureBinder& binder, int copy, int drawn, int g,
                     int z) {
    for (int j = g; j < g + z;) {
        const int level = Tile(drawn, j).onGpu ? -1 : SubstituteLevel(drawn, g, j);
        if (level < 0) {
            ++j;
            continue;
        }
        int end = j + 1;
        while (end < g + z && !Tile(drawn, end).onGpu && SubstituteLevel(drawn, g, end) == level) ++end;
        binder.Bind(Tile(level, g).gpuTexture);
        DrawTiles(context, copy, level, j, end - j);
        j = end;
    }
}

// The highest level whose placeholder atlas may be made.
int PlaceholderLevel(int drawn) {
    for (int level = std::max(GpuRenderer::tileLevelCount - 1, drawn); level >= 0; --level) {
        if (GpuRenderer::AtlasFits(level)) return level;
    }
    return -1;
}

void BuildPlaceholderTexture(std::vector<PlaceholderTexture>& list, int level, bool error) {
    if (level < 0 || level >= static_cast<int>(list.size()) || !GpuRenderer::theContext3D) return;
    PlaceholderTexture& slot = list[static_cast<size_t>(level)];
    if (slot.texture || slot.refused) return;
    const int w = Tile(level, 0).width;
    const int rows = GpuRenderer::atlasRows;
    const platform::Bitmap picture = GpuRenderer::MakePlaceholderTile(w, error);
    platform::Bitmap atlas((GpuRenderer::stereoRendering ? 2 : 1) * w * GpuRenderer::atlasColumns, w * rows);
    for (int i = 0; i < rows * rows; ++i) {
        platform::PixelDraw how;
        how.x = (i % rows) * w;
        how.y = (i / rows) * w;
        platform::DrawPixels(atlas, picture, how);
    }
    const platform::GpuTextureFormat format = GpuRenderer::PlaceholderFormat();
    auto made = GpuRenderer::theContext3D->CreateTexture(atlas.Width(), atlas.Height(), format, false);
    platform::GpuStatus status{made.error};
    if (made.Ok()) status = GpuRenderer::theContext3D->UploadTexture(made.resource, atlas);
    if (!status.Ok()) {
        // Asked again only after the next release, not in every frame.
        Log("theContext3D.createTexture() - ", status.error);
        slot.refused = true;
        return;
    }
    slot.texture = std::move(made.resource);
    slot.bytes = static_cast<int64_t>(atlas.Width()) * atlas.Height() * GpuTexture::BytesPerTexel(format);
    GpuRenderer::CountTextureBytes(slot.bytes);
}

}  // namespace

void GpuRenderer::CountMissingTiles() {
    if (!HasTileTable()) {
        missingTiles = 0;
        return;
    }
    const int d = DrawnLevel();
    const int n = TilesPerLevel();
    int missing = n;
    for (int g = 0; g < n; g += tilesPerAtlas) missing -= Tile(d, g).uploadedTiles;
    missingTiles = std::max(0, missing);
}

void GpuRenderer::DrawPanoramaPass(int eyePass) {
    if (!theContext3D || !HasTileTable() || !positionBuffer || !uvBuffer || !indexBuffer) return;
    platform::GpuContext& context = *theContext3D;
    // Each eye pass starts as the frame set it up: the tiles replace what is below them.
    context.SetBlend(GpuBlend::One, GpuBlend::Zero);
    context.SetVertexStream(0, positionBuffer, 0, 3);
    context.SetVertexStream(1, uvBuffer, 0, 2);
    TextureBinder binder(context);
    const int copy = EyeCopy(eyePass);
    const int d = DrawnLevel();
    const int n = TilesPerLevel();
    atlasPending = false;
    bool failed = false;
    for (int g = 0; g < n; g += tilesPerAtlas) {
        const int z = GroupSize(g);
        const GpuTile& first = Tile(d, g);
        const int uploaded = first.uploadedTiles;
        if (uploaded < z || !first.gpuTexture) DrawSubstitutes(context, binder, copy, d, g, z);
        if (first.gpuTexture) {
            if (uploaded == z) {
                binder.Bind(first.gpuTexture);
                DrawTiles(context, copy, d, g, z);
            } else {
                DrawRuns(
                    context, binder, copy, d, g, z, [](const GpuTile& t) { return t.onGpu; },
                    [&first] { return &first.gpuTexture; });
            }
        }
        atlasPending = atlasPending || first.atlasChanged;
        for (int j = g; j < g + z && !failed; ++j) failed = Tile(d, j).decodeFailed;
    }

    // A tile whose decode failed counts as composed, so that its group completes; its error still shows.
    if ((missingTiles <= 0 && !failed) || loadingTextures.empty() || errorTextures.empty()) return;
    const int l = PlaceholderLevel(d);
    if (l < 0) return;
    // The atlases are premultiplied, so this is the source-alpha blend of straight colours.
    context.SetBlend(GpuBlend::One, GpuBlend::OneMinusSourceAlpha);
    const int now = FrameClock::state.now;
    const auto error = [l] {
        BuildErrorTexture(l);
        return &errorTextures[static_cast<size_t>(l)].texture;
    };
    const auto loading = [l] {
        BuildLoadingTexture(l);
        return &loadingTextures[static_cast<size_t>(l)].texture;
    };
    for (int g = 0; g < n; g += tilesPerAtlas) {
        const int z = GroupSize(g);
        DrawRuns(
            context, binder, copy, d, g, z, [](const GpuTile& t) { return t.downloadState < 0; }, error);
        DrawRuns(
            context, binder, copy, d, g, z,
            [now](const GpuTile& t) {
                return t.downloadState > 0 && now - t.downloadState > LOADING_DELAY_MS;
            },
            loading);
    }
}

void GpuRenderer::BuildLoadingTexture(int level) {
    BuildPlaceholderTexture(loadingTextures, level, false);
}

void GpuRenderer::BuildErrorTexture(int level) {
    BuildPlaceholderTexture(errorTextures, level, true);
}

platform::Bitmap GpuRenderer::MakePlaceholderTile(int size, bool error) {
    platform::Bitmap tile(size, size);
    if (tile.Empty()) return tile;
    DrawTextArgs args;
    args.target = &tile;
    args.text = Localizer::Translate(error ? CONFIRM_DOWNLOAD_ERROR_2 : CONFIRM_DOWNLOADING_2);
    args.size = size / 13.0;
    args.color = 0xFFFFFF;
    args.width = size;
    args.height = size;
    args.bold = true;
    args.multiline = true;
    args.align = "center";
    args.valign = "center";
    args.shadow = true;
    (void)TextRenderer::DrawText(args);
    return tile;
}
