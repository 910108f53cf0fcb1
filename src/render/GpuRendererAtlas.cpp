// Tile atlases and streaming: decoding tile bytes (the one place a tile decode starts), drawing the pictures
// into their group's atlas bitmap (dithered for 16-bit textures, pairs side by side or as an anaglyph: made
// into their cells on the decoding workers, copied here), uploading groups a few per frame, freeing the
// levels between level 0 and a higher one that covers a group, and giving it all back on a reset.
#include <algorithm>
#include <cmath>

#include "platform/image_decoder.h"
#include "platform/log.h"
#include "render/GpuRenderer.h"
#include "render/GpuTexture.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::AtlasCell;
using platform::Bitmap;

std::vector<GpuTile>& Level(int level) {
    return GpuRenderer::gpuTiles[static_cast<size_t>(level)];
}

GpuTile& Tile(int level, int slot) {
    return Level(level)[static_cast<size_t>(slot)];
}

// Every group of the level holds all its tiles on the GPU.
bool LevelUploaded(int level) {
    const int n = GpuRenderer::TilesPerLevel();
    for (int g = 0; g < n; g += GpuRenderer::tilesPerAtlas) {
        if (Tile(level, g).uploadedTiles < GpuRenderer::GroupSize(g)) return false;
    }
    return true;
}

// The level the bytes of a tile came from, which tells the size of their picture: bytes are borrowed
// downwards and shared, so the highest level at the slot that holds the same bytes.
int BytesLevel(int level, int slot, const TileBytes& bytes) {
    for (int k = GpuRenderer::tileLevelCount - 1; k > level; --k) {
        if (Tile(k, slot).imageBytes == bytes) return k;
    }
    return level;
}

// The level's noise picture, made on first use with the size of the first picture it is for.
const Bitmap& LevelNoise(int level, int width, int height) {
    auto& noise = GpuRenderer::ditherNoise;
    if (static_cast<int>(noise.size()) <= level) noise.resize(static_cast<size_t>(level) + 1);
    auto& levelNoise = noise[static_cast<size_t>(level)];
    if (!levelNoise) {
        levelNoise.emplace(width, height);
        platform::FillNoise(*levelNoise, GpuRenderer::DITHER_SEED);
    }
    return *levelNoise;
}

// The most freed atlas bitmaps kept for reuse.
constexpr size_t SPARE_ATLASES = 2;

// Frees an atlas bitmap, keeping it for a later group of its size while there is room.
void SpareAtlas(std::optional<Bitmap>& atlas) {
    if (atlas && GpuRenderer::spareAtlases.size() < SPARE_ATLASES)
        GpuRenderer::spareAtlases.push_back(std::move(*atlas));
    atlas.reset();
}

// An atlas bitmap of the size, a spare one when there is one.
Bitmap NewAtlas(int width, int height) {
    auto& spares = GpuRenderer::spareAtlases;
    const auto spare = std::find_if(spares.begin(), spares.end(), [&](const Bitmap& b) {
        return b.Width() == width && b.Height() == height;
    });
    if (spare == spares.end()) return Bitmap(width, height);
    Bitmap taken = std::move(*spare);
    spares.erase(spare);
    return taken;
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
        tile.decodedCell.reset();
    }
    SpareAtlas(first.atlasBitmap);
}

// Composes a picture waiting on the tile, if any.
void ComposeWaiting(int level, int slot) {
    GpuTile& tile = Tile(level, slot);
    if (!tile.decodedBitmap) return;
    std::optional<Bitmap> picture = std::move(tile.decodedBitmap);
    const std::optional<AtlasCell> cell = tile.decodedCell;
    tile.decodedBitmap.reset();
    tile.decodedCell.reset();
    GpuRenderer::ComposeTile(level, slot, std::move(picture), cell);
}

// Tiles of the group that are not composed because their download failed.
int FailedTiles(int level, int g, int z) {
    int failed = 0;
    for (int j = g; j < g + z; ++j) {
        const GpuTile& tile = Tile(level, j);
        if (!tile.composed && tile.downloadState < 0) ++failed;
    }
    return failed;
}

void StartDecode(int level, int slot) {
    const TileBytes bytes = Tile(level, slot).imageBytes;
    if (!bytes) return;
    GpuRenderer::StartTileDecode(GpuRenderer::tileDecoders, level, slot, slot, GpuRenderer::sessionId, bytes,
                                 GpuRenderer::OnAtlasTileDecoded, GpuRenderer::OnAtlasTileFailed);
}

// The decode of a renderer's tile has ended: the tile is no longer decoding (on the table it was started
// for).
void EndTileDecode(const TileDecoder& decoder) {
    if (decoder.slot < 0 || decoder.sessionId != GpuRenderer::sessionId) return;
    if (GpuTile* tile = GpuRenderer::TileAt(decoder.level, decoder.slot)) tile->decoding = false;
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

platform::AtlasCell GpuRenderer::AtlasCellOf(int level, int pictureWidth, int pictureHeight) {
    AtlasCell cell;
    const int w = Level(level).front().width;
    cell.side = w;
    cell.width = composeMode == 1 ? 2 * w : w;
    if (composeMode == 1 || !ViewerConfig::stereoPanorama) {
        cell.form = AtlasCell::Form::Whole;
    } else {
        // A pair on a screen that shows one picture: the right half, or red from the left and the rest from
        // it.
        cell.form = composeMode == 2 ? AtlasCell::Form::Anaglyph : AtlasCell::Form::RightHalf;
    }
    cell.fill = ATLAS_FILL;
    // Less than one step of each channel's 5 or 6 bits, so truncation to 5-6-5 does not band.
    cell.dither = !ViewerConfig::forceFullColorTextures;
    if (cell.dither) {
        const Bitmap& noise = LevelNoise(level, pictureWidth, pictureHeight);
        cell.noiseSeed = DITHER_SEED;
        cell.noiseWidth = noise.Width();
        cell.noiseHeight = noise.Height();
    }
    return cell;
}

void GpuRenderer::StartTileDecode(TileDecoders& owner, int level, int slot, int index, int session,
                                  TileBytes bytes, TileDecoder::Complete done, TileDecoder::Error failed) {
    auto decoder = std::make_unique<TileDecoder>(level, index, session);
    TileDecoder& started = *decoder;
    std::optional<AtlasCell> cell;
    if (GpuTile* tile = session == sessionId ? TileAt(level, slot) : nullptr) {
        started.slot = slot;
        tile->decoding = true;
        // The picture comes back as its cell, its size told by the level its bytes belong to.
        if (atlasLayoutReady && AtlasFits(level)) {
            const int side = Level(BytesLevel(level, slot, bytes)).front().width;
            cell = AtlasCellOf(level, ViewerConfig::stereoPanorama ? 2 * side : side, side);
        }
    }
    started.onComplete = [done = std::move(done)](TileDecoder& d, Bitmap& picture) {
        EndTileDecode(d);
        if (done) done(d, picture);
    };
    started.onError = [failed = std::move(failed)](TileDecoder& d, const std::string& reason) {
        EndTileDecode(d);
        if (failed) failed(d, reason);
    };
    owner.emplace(&started, std::move(decoder));
    started.DecodeBytes(std::move(bytes), cell);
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
    const std::optional<AtlasCell> cell = decoder.cell;
    Bitmap taken = std::move(picture);
    tileDecoders.erase(&decoder);
    if (!current || TileAt(level, slot) == nullptr) return;
    SetTileBitmap(level, slot, std::move(taken), false, cell);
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
    tile->downloadState = -1;
    tile->decodeFailed = true;
    tile->decodedBitmap.reset();
    tile->decodedCell.reset();
    ComposeTile(level, slot, std::nullopt);
}

void GpuRenderer::SetTileBitmap(int level, int slot, platform::Bitmap picture, bool composeNow,
                                std::optional<platform::AtlasCell> madeInto) {
    GpuTile* tile = TileAt(level, slot);
    if (tile == nullptr) return;
    tile->decodedBitmap.reset();
    tile->decodedCell.reset();
    if (composeNow && !composingTile && atlasLayoutReady) {
        ComposeTile(level, slot, std::move(picture), madeInto);
        return;
    }
    tile->decodedBitmap = std::move(picture);
    tile->decodedCell = madeInto;
}

void GpuRenderer::ComposeTile(int level, int slot, std::optional<platform::Bitmap> picture,
                              std::optional<platform::AtlasCell> madeInto) {
    GpuTile* tile = TileAt(level, slot);
    if (tile == nullptr || !atlasLayoutReady || !AtlasFits(level)) return;
    composingTile = true;
    if (!tile->composed) {
        std::optional<Bitmap> cell;
        bool usable = true;
        if (picture && !picture->Empty()) {
            if (madeInto) {
                // A cell made for another form (the mode changed while it decoded) cannot serve; the tile
                // decodes again.
                usable = AtlasCellOf(level, madeInto->noiseWidth, madeInto->noiseHeight) == *madeInto;
                if (usable) cell = std::move(*picture);
            } else {
                const AtlasCell form = AtlasCellOf(level, picture->Width(), picture->Height());
                const Bitmap* noise =
                    form.dither ? &LevelNoise(level, picture->Width(), picture->Height()) : nullptr;
                cell = platform::DrawAtlasCell(*picture, form, noise);
            }
        }
        if (usable) {
            tile->composed = true;
            const int w = Level(level).front().width;
            const int g = GroupStart(slot);
            const int cellWidth = composeMode == 1 ? 2 * w : w;
            GpuTile& first = Tile(level, g);
            if (!first.atlasBitmap) {
                first.atlasBitmap = NewAtlas(cellWidth * atlasColumns, w * GroupRows(g));
                first.atlasBitmap->Fill(ATLAS_FILL);
                first.uploadedTiles = first.composedTiles = 0;
            }
            const int m = slot - g;
            if (cell)
                platform::CopyPixels(*first.atlasBitmap, *cell, (m % atlasColumns) * cellWidth,
                                     (m / atlasColumns) * w);
            ++first.composedTiles;
            first.atlasChanged = true;
        }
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
    if (level != 0 && disposeIfNotLevel0) SpareAtlas(first->atlasBitmap);
    // A group lives on one level at a time above level 0. Level 0 stays whole: the flat screen falls back
    // to it whenever it is not, and a zoom out shows it at once.
    for (int lower = level - 1; lower >= 1; --lower) FreeGroup(lower, g);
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
    for (int g = 0; g < n; g += tilesPerAtlas) StreamGroup(g, uploadsLeft);
}

void GpuRenderer::StreamGroup(int g, int& uploadsLeft) {
    const int d = drawLevel;
    const bool drawable = AtlasFits(d);
    const int z = GroupSize(g);
    GpuTile& first = Tile(d, g);
    // Counted as the group's turn begins: a group completed by composes of this turn uploads in a later one.
    const int c = first.composedTiles;
    const int failed = FailedTiles(d, g, z);
    if (c < z) FillGroup(d, g, z, drawable);
    const auto upload = [&uploadsLeft](int level, int firstSlot) {
        UploadAtlas(level, firstSlot, true);
        --uploadsLeft;
        lastPartialUploadFrame = frameCounter;
    };
    if (drawable) {
        const bool stale = !first.gpuTexture || first.uploadedTiles == 0 || first.atlasChanged;
        // A group whose tiles are all composed or failed is as complete as it will get.
        const bool ready =
            (c > 0 && c + failed == z) ||
            (tileLevelCount >= 4 && lastPartialUploadFrame < frameCounter - PARTIAL_UPLOAD_FRAMES);
        if (stale && first.atlasBitmap && ready && uploadsLeft > 0) upload(d, g);
    }
    if (first.uploadedTiles >= z) return;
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

void GpuRenderer::FillGroup(int d, int g, int z, bool drawable) {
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
                Tile(level, j).decodedCell.reset();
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
    spareAtlases.clear();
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
                tile.decodedCell.reset();
            }
            tile.onGpu = false;
            tile.uploadedTiles = 0;
        }
    }
    ReleaseGpuTextures(true, keepLevel0);
    BuildPanoramaGeometry(false);
}
