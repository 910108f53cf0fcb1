// Tile atlases and streaming: decoding tile bytes, drawing the pictures into their group's atlas bitmap
// (dithered for 16-bit textures, pairs side by side or as an anaglyph), uploading groups a few per frame,
// freeing lower levels once a higher one covers a group, and giving it all back on a reset.
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "render/GpuRenderer.h"
#include "render/GpuTexture.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::Bitmap;
using platform::PixelDraw;

std::vector<GpuTile>& Level(int level) {
    return GpuRenderer::gpuTiles[static_cast<size_t>(level)];
}

GpuTile& Tile(int level, int slot) {
    return Level(level)[static_cast<size_t>(slot)];
}

void StartDecode(int level, int slot) {
    GpuTile& tile = Tile(level, slot);
    const TileBytes bytes = tile.imageBytes;
    if (!bytes) return;
    auto decoder = std::make_unique<TileDecoder>(level, slot, GpuRenderer::sessionId);
    decoder->onComplete = [](TileDecoder& d, Bitmap& picture) {
        GpuRenderer::OnAtlasTileDecoded(d, picture);
    };
    decoder->onError = [](TileDecoder& d, const std::string& reason) {
        GpuRenderer::OnAtlasTileFailed(d, reason);
    };
    tile.decoding = true;
    TileDecoder* started = decoder.get();
    GpuRenderer::tileDecoders[started] = std::move(decoder);
    started->DecodeBytes(*bytes);
}

// Every group of the level holds all its tiles on the GPU.
bool LevelUploaded(int level) {
    const int n = GpuRenderer::TilesPerLevel();
    for (int g = 0; g < n; g += GpuRenderer::tilesPerAtlas) {
        if (Tile(level, g).uploadedTiles < GpuRenderer::GroupSize(g)) return false;
    }
    return true;
}

// The part of a source, in source pixels, that covers `cell` target pixels at the scale.
int SourceSpan(int cell, double scale, int available) {
    return std::clamp(static_cast<int>(std::floor(cell / scale + 1e-6)), 0, std::max(0, available));
}

// Draws the picture into its cell of the atlas as the compose mode asks.
void DrawCell(Bitmap& atlas, const Bitmap& picture, int left, int top, int w) {
    const double scale = picture.Height() != w ? static_cast<double>(w) / picture.Height() : 1.0;
    PixelDraw how;
    how.x = left;
    how.y = top;
    how.scaleX = how.scaleY = scale;
    how.sourceHeight = SourceSpan(w, scale, picture.Height());
    const int mode = GpuRenderer::composeMode;
    if (mode == 1 || !ViewerConfig::stereoPanorama) {
        how.sourceWidth = SourceSpan(mode == 1 ? 2 * w : w, scale, picture.Width());
        platform::DrawPixels(atlas, picture, how);
        return;
    }
    // A pair on a screen that shows one picture: the right half, or red from the left and the rest from it.
    const int half = static_cast<int>(std::lround(w / scale));
    PixelDraw right = how;
    right.sourceX = half;
    right.sourceWidth = SourceSpan(w, scale, picture.Width() - half);
    if (mode == 2) {
        PixelDraw leftHalf = how;
        leftHalf.sourceWidth = SourceSpan(w, scale, std::min(half, picture.Width()));
        leftHalf.multipliers = {1, 0, 0, 1};
        platform::DrawPixels(atlas, picture, leftHalf);
        right.multipliers = {0, 1, 1, 1};
        right.blend = platform::BlendMode::ADD;
    }
    platform::DrawPixels(atlas, picture, right);
}

void Dither(int level, Bitmap& picture) {
    auto& noise = GpuRenderer::ditherNoise;
    if (static_cast<int>(noise.size()) <= level) noise.resize(static_cast<size_t>(level) + 1);
    auto& levelNoise = noise[static_cast<size_t>(level)];
    if (!levelNoise) {
        levelNoise.emplace(picture.Width(), picture.Height());
        platform::FillNoise(*levelNoise, GpuRenderer::DITHER_SEED);
    }
    // Less than one step of each channel's 5 or 6 bits, so truncation to 5-6-5 does not band.
    PixelDraw how;
    how.blend = platform::BlendMode::SUBTRACT;
    how.multipliers = {1.0 / 32, 1.0 / 64, 1.0 / 32, 1};
    platform::DrawPixels(picture, *levelNoise, how);
}

// Frees a group on a level: its texture, its atlas and the composed state of its tiles.
void FreeGroup(int level, int g) {
    GpuRenderer::DisposeAtlasTexture(level, g, false);
    GpuTile& first = Tile(level, g);
    first.uploadedTiles = first.composedTiles = 0;
    const int z = GpuRenderer::GroupSize(g);
    for (int j = g; j < g + z; ++j) {
        GpuTile& tile = Tile(level, j);
        tile.composed = tile.onGpu = false;
        tile.decodedBitmap.reset();
    }
    first.atlasBitmap.reset();
}

// Composes a picture waiting on the tile, if any.
void ComposeWaiting(int level, int slot) {
    GpuTile& tile = Tile(level, slot);
    if (!tile.decodedBitmap) return;
    std::optional<Bitmap> picture = std::move(tile.decodedBitmap);
    tile.decodedBitmap.reset();
    GpuRenderer::ComposeTile(level, slot, std::move(picture));
}

}  // namespace

int GpuRenderer::ComposeMode() {
    if (ViewerConfig::stereoPanorama && !ViewerConfig::monoscopicVr && vrMode) return 1;
    return ViewerConfig::stereoPanorama && anaglyphMode && !vrMode ? 2 : 0;
}

platform::GpuTextureFormat GpuRenderer::AtlasFormat() {
    return ViewerConfig::forceFullColorTextures ? platform::GpuTextureFormat::Bgra
                                                : platform::GpuTextureFormat::Rgb565;
}

platform::GpuTextureFormat GpuRenderer::PlaceholderFormat() {
    return ViewerConfig::forceFullColorTextures ? platform::GpuTextureFormat::Bgra
                                                : platform::GpuTextureFormat::Rgba4444;
}

void GpuRenderer::CountTextureBytes(int64_t delta) {
    textureBytes += delta;
    // The peak is of the panorama's and the 2D textures together, as GpuTexture counts it.
    peakTextureBytes = std::max(peakTextureBytes, textureBytes + GpuTexture::textureBytes);
}

void GpuRenderer::DecodeLevel(int level) {
    if (!AtlasFits(level)) return;
    for (int slot = 0; slot < static_cast<int>(Level(level).size()); ++slot) {
        const GpuTile& tile = Tile(level, slot);
        if (!tile.composed && !tile.onGpu && !tile.decoding && tile.imageBytes) StartDecode(level, slot);
    }
}

void GpuRenderer::OnAtlasTileDecoded(TileDecoder& decoder, platform::Bitmap& picture) {
    const int level = decoder.level, slot = decoder.index;
    const bool current = decoder.sessionId == sessionId;
    Bitmap taken = std::move(picture);
    tileDecoders.erase(&decoder);
    GpuTile* tile = TileAt(level, slot);
    if (!current || tile == nullptr) return;
    SetTileBitmap(level, slot, std::move(taken));
    tile->decoding = false;
}

void GpuRenderer::OnAtlasTileFailed(TileDecoder& decoder, const std::string& reason) {
    const int level = decoder.level, slot = decoder.index;
    const bool current = decoder.sessionId == sessionId;
    tileDecoders.erase(&decoder);
    GpuTile* tile = TileAt(level, slot);
    if (!current || tile == nullptr) return;
    // The cell keeps the atlas fill and counts as composed, so that its group still completes; the error
    // placeholder shows over it. It is tried again only after a release or with a new table.
    Log("Unable to decode tile; ",
        "level " + std::to_string(level) + ", slot " + std::to_string(slot) + ": " + reason);
    tile->decoding = false;
    tile->downloadState = -1;
    tile->decodeFailed = true;
    tile->decodedBitmap.reset();
    ComposeTile(level, slot, std::nullopt);
}

void GpuRenderer::SetTileBitmap(int level, int slot, platform::Bitmap picture, bool composeNow) {
    GpuTile* tile = TileAt(level, slot);
    if (tile == nullptr) return;
    tile->decodedBitmap.reset();
    if (composeNow && !composingTile && atlasLayoutReady) {
        ComposeTile(level, slot, std::move(picture));
        return;
    }
    tile->decodedBitmap = std::move(picture);
}

void GpuRenderer::ComposeTile(int level, int slot, std::optional<platform::Bitmap> picture) {
    GpuTile* tile = TileAt(level, slot);
    if (tile == nullptr || !atlasLayoutReady || !AtlasFits(level)) return;
    composingTile = true;
    if (!tile->composed) {
        tile->composed = true;
        const int w = Level(level).front().width;
        const int g = GroupStart(slot);
        const int cellWidth = composeMode == 1 ? 2 * w : w;
        GpuTile& first = Tile(level, g);
        if (!first.atlasBitmap) {
            first.atlasBitmap.emplace(cellWidth * atlasColumns, w * GroupRows(g));
            first.atlasBitmap->Fill(ATLAS_FILL);
            first.uploadedTiles = first.composedTiles = 0;
        }
        if (picture && !picture->Empty()) {
            if (!ViewerConfig::forceFullColorTextures) Dither(level, *picture);
            const int m = slot - g;
            DrawCell(*first.atlasBitmap, *picture, (m % atlasColumns) * cellWidth, (m / atlasColumns) * w, w);
        }
        ++first.composedTiles;
        first.atlasChanged = true;
    }
    composingTile = false;
}

void GpuRenderer::UploadAtlas(int level, int g, bool disposeIfNotLevel0) {
    GpuTile* first = TileAt(level, g);
    if (first == nullptr || g != GroupStart(g) || !first->atlasBitmap || !theContext3D ||
        theContext3D->IsLost())
        return;
    const int z = GroupSize(g);
    const int c = first->composedTiles;
    DisposeAtlasTexture(level, g, false);
    const Bitmap& bitmap = *first->atlasBitmap;
    first->atlasPixels = static_cast<int64_t>(bitmap.Width()) * bitmap.Height();
    const platform::GpuTextureFormat format = AtlasFormat();
    auto made = theContext3D->CreateTexture(bitmap.Width(), bitmap.Height(), format, false);
    if (!made.Ok()) {
        Log("theContext3D.createTexture() - ", made.error);
        return;
    }
    if (const platform::GpuStatus uploaded = theContext3D->UploadTexture(made.resource, bitmap);
        !uploaded.Ok()) {
        Log("theContext3D.uploadFromBitmapData() - ", uploaded.error);
        return;
    }
    first->gpuTexture = std::move(made.resource);
    for (int j = g; j < g + z; ++j) Tile(level, j).onGpu = Tile(level, j).composed;
    first->uploadedTiles = c;
    first->atlasTexelBytes = GpuTexture::BytesPerTexel(format);
    CountTextureBytes(first->atlasPixels * first->atlasTexelBytes);
    first->atlasChanged = false;
    needsRedraw = true;
    if (c != z) return;
    // The texture holds the picture now; level 0 keeps its bitmaps to come back quickly after a reset.
    if (level != 0 && disposeIfNotLevel0) first->atlasBitmap.reset();
    // A group lives on one level at a time.
    for (int lower = level - 1; lower >= 0; --lower) FreeGroup(lower, g);
}

void GpuRenderer::StreamTiles() {
    if (!HasTileTable() || hidePanorama || !atlasLayoutReady || drawLevel < 0) return;
    const int n = TilesPerLevel();
    int uploadsLeft = vrMode ? VR_UPLOADS_PER_CALL : FLAT_UPLOADS_PER_CALL;
    drawLevel = std::min(drawLevel, tileLevelCount - 1);

    // The flat screen keeps level 0, and then level 2, complete before it works on higher levels.
    if (!vrMode && drawLevel > 0) {
        if (!LevelUploaded(0)) {
            drawLevel = 0;
        } else if (drawLevel > 2 && !LevelUploaded(2)) {
            drawLevel = 2;
        }
    }
    if (missingTiles <= 0 && !atlasPending) return;

    const int d = drawLevel;
    const bool drawable = AtlasFits(d);
    const auto upload = [&uploadsLeft](int level, int g) {
        UploadAtlas(level, g, true);
        --uploadsLeft;
        lastPartialUploadFrame = frameCounter;
    };
    for (int g = 0; g < n; g += tilesPerAtlas) {
        const int z = GroupSize(g);
        GpuTile& first = Tile(d, g);
        const int c = first.composedTiles;
        if (c < z) {
            for (int j = g; j < g + z; ++j) {
                GpuTile& tile = Tile(d, j);
                if (tile.composed) continue;
                if (drawable) {
                    if (!tile.imageBytes && !(d == 0 && vrMode)) {
                        for (int higher = d + 1; higher < tileLevelCount; ++higher) {
                            if (const TileBytes& bytes = Tile(higher, j).imageBytes) {
                                tile.imageBytes = bytes;
                                break;
                            }
                        }
                    }
                    if (tile.imageBytes) {
                        if (tile.decodedBitmap) {
                            ComposeWaiting(d, j);
                        } else if (!tile.decoding) {
                            StartDecode(d, j);
                        }
                        continue;
                    }
                }
                // No bytes at this level (or a level too large to draw): a substitute from below.
                for (int lower = d - 1; lower >= 0; --lower) {
                    GpuTile& below = Tile(lower, j);
                    if (below.composed) break;
                    if (below.imageBytes) {
                        if (!below.decoding) StartDecode(lower, j);
                        break;
                    }
                }
            }
        }
        if (drawable) {
            const bool stale = !first.gpuTexture || first.uploadedTiles == 0 || first.atlasChanged;
            const bool ready = c == z || (tileLevelCount >= 4 &&
                                          lastPartialUploadFrame < frameCounter - PARTIAL_UPLOAD_FRAMES);
            if (stale && first.atlasBitmap && ready && uploadsLeft > 0) upload(d, g);
        }
        if (first.uploadedTiles >= z) continue;
        // The group is not whole on the GPU: the highest lower level with an atlas stands in for it.
        for (int lower = d - 1; lower >= 0; --lower) {
            for (int j = g; j < g + z; ++j) ComposeWaiting(lower, j);
            GpuTile& below = Tile(lower, g);
            if (!below.atlasBitmap) continue;
            if ((!below.gpuTexture || below.atlasChanged) && below.composedTiles == z && uploadsLeft > 0)
                upload(lower, g);
            break;
        }
    }
}

void GpuRenderer::DisposeAtlasTexture(int level, int slot, bool resetFlags) {
    GpuTile* tile = TileAt(level, slot);
    if (tile == nullptr) return;
    if (tile->gpuTexture) {
        tile->gpuTexture.Release();
        CountTextureBytes(-tile->atlasPixels * tile->atlasTexelBytes);
    }
    if (resetFlags) {
        tile->onGpu = false;
        tile->uploadedTiles = 0;
        tile->decoding = false;
        tile->downloadState = 0;
        tile->decodeFailed = false;
    }
}

void GpuRenderer::ReleaseGpuTextures(bool keep2D, bool skipLevel0) {
    if (!stage.attached || platform::FirstGpuStage() == nullptr) return;
    const int n = TilesPerLevel();
    for (int level = skipLevel0 ? 1 : 0; level < tileLevelCount; ++level) {
        for (int slot = 0; slot < n; ++slot) DisposeAtlasTexture(level, slot, true);
        for (int g = 0; g < n; g += tilesPerAtlas) {
            GpuTile& first = Tile(level, g);
            if (first.atlasBitmap || !first.imageBytes) continue;
            first.composedTiles = 0;
            for (int j = g; j < g + GroupSize(g); ++j) {
                Tile(level, j).composed = false;
                Tile(level, j).decodedBitmap.reset();
            }
        }
    }
    if (!keep2D) {
        for (const auto& texture : allTextures) texture->ReleaseGpu();
    }
    for (auto* list : {&loadingTextures, &errorTextures}) {
        for (PlaceholderTexture& placeholder : *list) {
            CountTextureBytes(-placeholder.bytes);
            placeholder = PlaceholderTexture{};
        }
    }
    for (auto& noise : ditherNoise) noise.reset();
}

void GpuRenderer::Reset(bool keep) {
    // Level 0's atlases stay only while the new mode draws its cells as they were drawn.
    const bool keepLevel0 = keep && ComposeMode() == composeMode;
    for (int level = 0; level < tileLevelCount; ++level) {
        for (GpuTile& tile : Level(level)) {
            if (!keep) tile.imageBytes.reset();
            if (!keepLevel0 || level > 0) {
                tile.atlasBitmap.reset();
                tile.composedTiles = 0;
                tile.composed = false;
                tile.decodedBitmap.reset();
            }
            tile.onGpu = false;
            tile.uploadedTiles = 0;
        }
    }
    ReleaseGpuTextures(true, keepLevel0);
    BuildPanoramaGeometry(false);
}
