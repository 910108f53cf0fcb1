// The renderer's tile table: the distance order, the atlas layout, the geometry of every tile of every level
// in one position, one texture-coordinate and one index buffer, and the calls by which the streaming side
// hands tiles over.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/FrameClock.h"
#include "platform/log.h"
#include "render/GpuBuffers.h"
#include "render/GpuRenderer.h"
#include "render/GpuTexture.h"
#include "render/PanoramaTile.h"
#include "streaming/TileGrid.h"
#include "viewer/ViewerConfig.h"

namespace {

// Builds the table of tiles that streaming fills and the panorama pass draws, addressed by level
// and slot. A slot is a tile's place in the distance order, and it names the same tile at every
// level. Init copies the tiles in that order, then BuildPanoramaGeometry fixes the atlas layout
// and writes the buffers by copy, level and slot. FirstTileIndex relies on exactly that nesting to
// find a tile's triangles. Consecutive slots form groups of tilesPerAtlas, each sharing one
// texture.
constexpr double DEGREES = std::numbers::pi / 180.0;

// Every level holds the same number of tiles.
bool LevelsAlike(const std::vector<std::shared_ptr<GpuRenderer::PanoramaTileList>>& levels) {
    // Null levels and tiles fail as well, because Init dereferences each one and the slot
    // arithmetic uses a single tile count for all levels.
    for (const auto& level : levels) {
        if (!level || level->size() != levels.front()->size()) return false;
        for (const auto& tile : *level) {
            if (!tile) return false;
        }
    }
    return true;
}

void MakeDistanceOrder(const GpuRenderer::PanoramaTileList& level0) {
    auto& order = GpuRenderer::tilesByDistance;
    order.clear();
    order.reserve(level0.size());
    for (size_t k = 0; k < level0.size(); ++k) {
        const double key = level0[k]->distanceKey;
        // A key that is not a number would break the sort's ordering; such a tile goes last.
        const double safe = std::isnan(key) ? PanoramaTile::UNWANTED_DISTANCE_KEY : key;
        // The tiny addend settles ties by index: tiles 3 and 7 with the key 10 sort as 10.0000003
        // and 10.0000007.
        order.emplace_back(static_cast<int>(k), safe + static_cast<double>(k) * 0.0000001);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const TileOrder& a, const TileOrder& b) { return a.distanceKey < b.distanceKey; });
    // The slots must be written before the copy, as TileSlot reads them from tilesByIndex. Sorted
    // by index, that list has tile k at position k.
    for (size_t p = 0; p < order.size(); ++p) order[p].sortedIndex = static_cast<int>(p);
    GpuRenderer::tilesByIndex = order;
    std::sort(GpuRenderer::tilesByIndex.begin(), GpuRenderer::tilesByIndex.end(),
              [](const TileOrder& a, const TileOrder& b) { return a.index < b.index; });
}

// The 18 position numbers of a tile: the square (+-h, +-h, -1) turned by the pitch about x, then the yaw
// about y.
void AppendTilePositions(const GpuTile& tile, double segmentAngle, std::vector<float>& out) {
    // The segment angle covers the tile without its border; it is widened so that the square
    // includes the border pixels too.
    const double sfov = TileGrid::WidenAngle(segmentAngle, tile.width - tile.borderPixels, tile.width);
    double h = TileGrid::AngleScale(90, 1, sfov);
    // A size that is not finite shrinks the tile to a point, which draws nothing, instead of
    // putting broken numbers into the shared buffer.
    if (!std::isfinite(h)) h = 0;
    const double cp = std::cos(tile.pitch * DEGREES), sp = std::sin(tile.pitch * DEGREES);
    const double ca = std::cos(tile.yaw * DEGREES), sa = std::sin(tile.yaw * DEGREES);
    // Two triangles, with corners in the same order as the coordinates in AppendTileCoords; a
    // change to one needs the same change to the other.
    const double corners[6][2] = {{-h, -h}, {-h, h}, {h, -h}, {-h, h}, {h, h}, {h, -h}};
    for (const auto& corner : corners) {
        const double x = corner[0], y = corner[1], z = -1;
        // The centre (0, 0, -1) lands at (0, 1, 0) for pitch 90 and at (1, 0, 0) for yaw 90.
        const double y1 = y * cp - z * sp;
        const double z1 = z * cp + y * sp;
        const double x2 = x * ca - z1 * sa;
        const double z2 = z1 * ca + x * sa;
        out.push_back(static_cast<float>(x2));
        out.push_back(static_cast<float>(y1));
        out.push_back(static_cast<float>(z2));
    }
}

void AppendTileCoords(const GpuTile& tile, int copy, int level, int slot, std::vector<float>& out) {
    const int columns = GpuRenderer::atlasColumns;
    // In stereo each column holds both eyes side by side, copy 1 in the right half. With 6
    // columns, slot 1 starts at 1/6 for copy 0 and at 1/4 for copy 1, each 1/12 wide.
    const double cs = GpuRenderer::stereoRendering ? 1.0 / (2 * columns) : 1.0 / columns;
    // The last group may have a texture with fewer rows, so heights are divided by the rows of the
    // tile's own group.
    const int rows = GpuRenderer::GroupRows(GpuRenderer::GroupStart(slot));
    const double inset = tile.uvInset + (level == 0 ? 0.25 : 0);
    // Pulls the edges inwards so that filtering does not pick up the neighbouring tile: an inset
    // of 1 moves each edge by half a texel. A width of 0 gives no inset.
    const double o = tile.width > 0 ? 0.5 * inset / tile.width : 0;
    const int m = slot % GpuRenderer::tilesPerAtlas;
    double xo = static_cast<double>(m % columns) / columns;
    if (copy == 1) xo += 0.5 / columns;
    const double yo = static_cast<double>(m / columns) / rows;
    const auto x1 = static_cast<float>(xo + o * cs), x2 = static_cast<float>(xo + (1 - o) * cs);
    const auto y1 = static_cast<float>(yo + o / rows), y2 = static_cast<float>(yo + (1 - o) / rows);
    const float coords[12] = {x1, y2, x1, y1, x2, y2, x1, y1, x2, y1, x2, y2};
    out.insert(out.end(), std::begin(coords), std::end(coords));
}

void RenewPlaceholderLists() {
    const auto levels = static_cast<size_t>(GpuRenderer::tileLevelCount);
    for (auto* list : {&GpuRenderer::loadingTextures, &GpuRenderer::errorTextures}) {
        // The bytes must leave the count before the list is cleared, since the sizes are lost with
        // it. The fresh records also forget earlier refusals, so each level may try again.
        for (PlaceholderTexture& placeholder : *list) GpuRenderer::CountTextureBytes(-placeholder.bytes);
        list->clear();
        list->resize(levels);
    }
    GpuRenderer::ditherNoise.assign(levels, std::nullopt);
}

}  // namespace

void GpuRenderer::Init(const std::vector<std::shared_ptr<PanoramaTileList>>& tileLevels, double angle,
                       int visit, bool stereo) {
    // A rejected table leaves the previous one in place and untouched.
    if (tileLevels.empty() || !LevelsAlike(tileLevels)) {
        Log("Unable to take the tile table; ", "no levels, or levels of different numbers of tiles");
        return;
    }
    segmentAngle = angle;
    sessionId = visit;
    ViewerConfig::stereoPanorama = stereo;
    // The old table's textures are freed with it; they leave the byte count too.
    for (auto& level : gpuTiles) {
        for (auto& tile : level) {
            if (tile.gpuTexture) CountTextureBytes(-tile.atlasPixels * tile.atlasTexelBytes);
        }
    }
    tileLevelCount = static_cast<int>(tileLevels.size());
    gpuTiles.clear();
    gpuTiles.resize(static_cast<size_t>(tileLevelCount));
    tileDecoders.clear();
    atlasLayoutReady = false;
    atlasMisfitLogged.assign(gpuTiles.size(), false);

    const PanoramaTileList& level0 = *tileLevels.front();
    // The order is rebuilt when the number of tiles changes. A new table of the same size keeps
    // the old order, and with it the slot numbers, whatever its distance keys say.
    if (tilesByDistance.size() != level0.size()) MakeDistanceOrder(level0);
    for (int level = 0; level < tileLevelCount; ++level) {
        const PanoramaTileList& source = *tileLevels[static_cast<size_t>(level)];
        auto& tiles = gpuTiles[static_cast<size_t>(level)];
        tiles.reserve(source.size());
        for (const TileOrder& entry : tilesByDistance) {
            const PanoramaTile& t = *source[static_cast<size_t>(entry.index)];
            GpuTile& tile =
                tiles.emplace_back(t.pitch, t.yaw, t.borderPixels, t.uvInset, t.width, t.imageBytes);
            tile.decoding = t.decodePending;
        }
    }
    // Must be set before the geometry is built, because the layout and HasTileTable both test it.
    panoramaSet = true;
    BuildPanoramaGeometry(false);
}

// Returns null outside the table. The pointer leads into gpuTiles, so it must not be kept across
// Init, which replaces those vectors.
GpuTile* GpuRenderer::TileAt(int level, int slot) {
    if (level < 0 || level >= static_cast<int>(gpuTiles.size())) return nullptr;
    auto& tiles = gpuTiles[static_cast<size_t>(level)];
    if (slot < 0 || slot >= static_cast<int>(tiles.size())) return nullptr;
    return &tiles[static_cast<size_t>(slot)];
}

bool GpuRenderer::AtlasFits(int level) {
    const auto& fits = atlasFits;
    return level >= 0 && level < static_cast<int>(fits.size()) && fits[static_cast<size_t>(level)];
}

bool GpuRenderer::HasTileTable() {
    return panoramaSet && !gpuTiles.empty() && !gpuTiles.front().empty();
}

int GpuRenderer::TilesPerLevel() {
    return gpuTiles.empty() ? 0 : static_cast<int>(gpuTiles.front().size());
}

// The inverse of TileIndex: if tile 40 comes first in the order, TileSlot(40) is 0 and
// TileIndex(0) is 40. Both give -1 outside the table.
int GpuRenderer::TileSlot(int index) {
    if (index < 0 || index >= static_cast<int>(tilesByIndex.size())) return -1;
    return tilesByIndex[static_cast<size_t>(index)].sortedIndex;
}

int GpuRenderer::TileIndex(int slot) {
    if (slot < 0 || slot >= static_cast<int>(tilesByDistance.size())) return -1;
    return tilesByDistance[static_cast<size_t>(slot)].index;
}

int GpuRenderer::GroupStart(int slot) {
    // With 16 tiles to an atlas, slot 20 belongs to the group starting at 16. The lower bound of 1
    // avoids a division by zero before a layout exists.
    return slot - slot % std::max(1, tilesPerAtlas);
}

int GpuRenderer::GroupSize(int firstSlot) {
    return std::clamp(TilesPerLevel() - firstSlot, 0, tilesPerAtlas);
}

int GpuRenderer::GroupRows(int firstSlot) {
    const int n = TilesPerLevel();
    const int partialStart = n - n % std::max(1, tilesPerAtlas);
    // Full groups use all rows; a partial last group halves them while its tiles still fit. With
    // 22 tiles and an atlas of 4 x 4, the group at 16 holds 6 tiles and gets 2 rows.
    int rows = atlasRows;
    if (firstSlot < partialStart || n % std::max(1, tilesPerAtlas) == 0) return rows;
    while (rows > 1 && firstSlot + (rows / 2) * atlasColumns >= n) rows /= 2;
    return rows;
}

int GpuRenderer::FirstTileIndex(int copy, int level, int slot) {
    // Six indices per tile: with 3 levels of 100 tiles, copy 1, level 2, slot 5 starts at 6 * ((3
    // + 2) * 100 + 5) = 3030.
    return 6 * ((copy * tileLevelCount + level) * TilesPerLevel() + slot);
}

int GpuRenderer::EyeCopy(int eyePass) {
    if (!stereoRendering) return 0;
    // With the landscape flipped, the eye passes swap copies.
    const int firstEyePass = ViewerConfig::landscapeFlipped ? 1 : 0;
    return eyePass == firstEyePass ? 0 : 1;
}

void GpuRenderer::ComputeAtlasLayout() {
    stereoRendering = ViewerConfig::stereoPanorama && !ViewerConfig::monoscopicVr && vrMode;
    // Half as many columns in stereo keep the texture square, as each is two tiles wide. With 12
    // segments and fewer than 4 levels c is 2: 4 x 4 tiles in mono, 2 x 4 pairs in stereo.
    const int c = std::max(1, tileLevelCount < 4 ? segmentCount / 6 : segmentCount / 12);
    atlasColumns = stereoRendering ? c : 2 * c;
    atlasRows = 2 * c;
    tilesPerAtlas = atlasColumns * atlasRows;
    composeMode = ComposeMode();
    atlasLayoutReady = HasContext() && panoramaSet;

    // A level whose atlas is larger than a texture may be is never composed; lower levels stand in for it.
    int limit = GpuTexture::maxTextureSize;
    if (theContext3D) limit = std::min(limit, theContext3D->MaxTextureSize());
    atlasFits.assign(gpuTiles.size(), true);
    for (size_t level = 0; level < gpuTiles.size(); ++level) {
        if (gpuTiles[level].empty()) continue;
        const int64_t w = gpuTiles[level].front().width;
        const int64_t side = std::max(w * atlasColumns * (stereoRendering ? 2 : 1), w * atlasRows);
        if (side <= limit && w > 0) continue;
        atlasFits[level] = false;
        atlasMisfitLogged.resize(gpuTiles.size(), false);
        // Each misfit is logged once per table, since this runs again at every rebuild; Init
        // clears the marks.
        if (atlasMisfitLogged[level]) continue;
        atlasMisfitLogged[level] = true;
        Log("Tile atlas too large; ", "level " + std::to_string(level) + ": " + std::to_string(side) +
                                          " pixels, largest texture " + std::to_string(limit));
    }
}

void GpuRenderer::BuildPanoramaGeometry(bool reset2D) {
    if (!theContext3D) return;
    // The texture coordinates depend on the columns, rows and stereo choice, so the layout comes
    // first.
    ComputeAtlasLayout();
    if (panoramaSet && HasTileTable()) {
        const int n = TilesPerLevel();
        const int copies = stereoRendering ? 2 : 1;
        const size_t tiles = static_cast<size_t>(tileLevelCount) * n * copies;
        std::vector<float> positions, coords;
        std::vector<uint32_t> indices(tiles * 6);
        positions.reserve(tiles * 18);
        coords.reserve(tiles * 12);
        for (int copy = 0; copy < copies; ++copy) {
            for (int level = 0; level < tileLevelCount; ++level) {
                for (int slot = 0; slot < n; ++slot) {
                    const GpuTile& tile = gpuTiles[static_cast<size_t>(level)][static_cast<size_t>(slot)];
                    AppendTilePositions(tile, segmentAngle, positions);
                    AppendTileCoords(tile, copy, level, slot, coords);
                }
            }
        }
        // Vertices are not shared between triangles, so the indices simply count up.
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint32_t>(i);
        positionBuffer =
            MakeVertexBuffer(theContext3D.get(), positions, 3, "theContext3D.createVertexBuffer() - ");
        // Any buffer that cannot be made leads to a new context, and the rest of this call,
        // decoding and the 2D reset included, is skipped.
        if (!positionBuffer) {
            RecreateContext();
            return;
        }
        uvBuffer = MakeVertexBuffer(theContext3D.get(), coords, 2, "theContext3D.createVertexBuffer() - ");
        if (!uvBuffer) {
            RecreateContext();
            return;
        }
        theContext3D->SetVertexStream(0, positionBuffer, 0, 3);
        theContext3D->SetVertexStream(1, uvBuffer, 0, 2);
        indexBuffer = MakeIndexBuffer(theContext3D.get(), indices, "theContext3D.createIndexBuffer() - ");
        if (!indexBuffer) {
            RecreateContext();
            return;
        }
        indexCount = static_cast<int>(indices.size());
        RenewPlaceholderLists();
    }
    // Level 0 is decoded at once, unless the panorama is hidden.
    if (HasTileTable() && !hidePanorama) DecodeLevel(0);
    if (reset2D) Reset2D();
}

// Without a context this is false even for a tile that has its bytes.
bool GpuRenderer::HasTileBytes(int level, int slot) {
    const GpuTile* tile = TileAt(level, slot);
    return theContext3D && tile != nullptr && tile->imageBytes != nullptr;
}

bool GpuRenderer::IsTileComposed(int level, int slot) {
    const GpuTile* tile = TileAt(level, slot);
    return theContext3D && tile != nullptr && tile->composed;
}

void GpuRenderer::SetTileBytes(int level, int slot, TileBytes bytes) {
    GpuTile* tile = TileAt(level, slot);
    if (tile == nullptr) return;
    tile->imageBytes = std::move(bytes);
}

void GpuRenderer::SetTileBytes(int level, int slot, std::string bytes) {
    SetTileBytes(level, slot, std::make_shared<const std::string>(std::move(bytes)));
}

void GpuRenderer::SetTileState(int level, int slot, int downloadState) {
    GpuTile* tile = TileAt(level, slot);
    if (tile == nullptr) return;
    // State 1 is replaced by the current time, from which the panorama pass measures how long the
    // download has lasted before it shows the placeholder. Negative values mark an error, and 0
    // shows neither placeholder.
    tile->downloadState = downloadState == 1 ? FrameClock::state.now : downloadState;
}

void GpuRenderer::SetTileVisible(int slot, bool visible) {
    if (drawLevel < 0) return;
    // Visibility is kept on the level 0 tile alone, as a slot means the same tile at every level.
    GpuTile* tile = TileAt(0, slot);
    if (tile != nullptr) tile->visible = visible;
}
