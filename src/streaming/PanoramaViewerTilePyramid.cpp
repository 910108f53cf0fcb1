// The tile pyramid and its level of detail: which level is drawn and which is being filled, each frame's
// scheduling passes (visibility, decodes, wanted tiles, placeholders), showing decoded tiles on the GPU
// renderer or on the display list, and the pyramid's reset.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/PanoramaTile.h"
#include "streaming/TileGrid.h"
#include "viewer/ViewerConfig.h"

namespace {

// A tile wanted this long shows the "downloading" placeholder.
constexpr int PLACEHOLDER_DELAY_MS = 2000;
// The view counts as still widening while the drawn field of view is this much below the target.
constexpr double WIDENING_TOLERANCE = 1.0005;
// From the last level fetched whole upwards, a climb needs this much more width than the level has.
constexpr double UPPER_CLIMB_FACTOR = 1.45;
// In VR the climb stops at this level; at full VR zoom one more is shown on sites of more levels.
constexpr int VR_TOP_LEVEL = 2;
constexpr int VR_ZOOM_TOP_LEVEL = 3;

}  // namespace

// ---- Tile records ---------------------------------------------------------------------------------------

const PanoramaViewer::TileList* PanoramaViewer::LevelList(int level) const {
    // A level outside the table gives null instead of an out-of-range read, so callers can pass a
    // level such as -1 and need only one null test.
    if (level < 0 || level >= static_cast<int>(levels.size())) return nullptr;
    return levels[static_cast<size_t>(level)].get();
}

// Null stands for a level or an index that does not exist. The pointer is borrowed: the record
// belongs to the table in levels and must not be deleted or kept past it.
PanoramaTile* PanoramaViewer::TileRecord(int level, int index) const {
    const TileList* tiles = LevelList(level);
    if (tiles == nullptr || index < 0 || index >= static_cast<int>(tiles->size())) return nullptr;
    return (*tiles)[static_cast<size_t>(index)].get();
}

// A level beyond the end of levelSkipped counts as not skipped.
bool PanoramaViewer::IsLevelSkipped(int level) const {
    return level >= 0 && level < static_cast<int>(levelSkipped.size()) &&
           levelSkipped[static_cast<size_t>(level)];
}

// Failed tiles count as settled, so a level with gaps cannot hold back the climb for good: of 64
// tiles, 60 done and 4 failed make it complete. A level without a list or without statistics is
// never complete.
bool PanoramaViewer::IsLevelComplete(int level) const {
    const TileList* tiles = LevelList(level);
    if (tiles == nullptr || level >= static_cast<int>(levelStats.size())) return false;
    const LevelLoadStats& stats = levelStats[static_cast<size_t>(level)];
    return stats.tilesDone + stats.tilesFailed >= static_cast<int>(tiles->size());
}

GpuTile* PanoramaViewer::RendererTile(int level, int index) {
    // Only while the renderer holds a table (the GPU renderer in use).
    return shell.gpuActive ? GpuRenderer::TileAt(level, GpuRenderer::TileSlot(index)) : nullptr;
}

// Gives the first level at or above the given one that is not skipped, but at least 1. Level 0
// therefore yields 1, or 2 if level 1 is skipped, while level 2 yields 2 itself when it is not
// skipped.
int PanoramaViewer::LevelAbove(int level) const {
    int target = std::max(1, level);
    while (IsLevelSkipped(target) && target + 1 < levelCount) ++target;
    // A site of one level has nothing above it.
    return std::min(target, std::max(0, static_cast<int>(levels.size()) - 1));
}

// ---- Level choice -------------------------------------------------------------------------------------

bool PanoramaViewer::LevelZeroDoneWithFailures() const {
    // True only when every level-0 tile has settled and at least one of them failed. A level 0
    // that loaded without failures gives false here; UpdateLevelForFov recognises that case by the
    // renderer's count of missing tiles.
    const TileList* tiles = LevelList(0);
    if (tiles == nullptr || tiles->empty() || !siteUrl) return false;
    // A header cut inside the shared picture headers leaves nothing above that could be decoded.
    if (std::any_of(levelJpegHeaders.begin(), levelJpegHeaders.end(), [](const auto& h) { return !h; }))
        return false;
    bool failed = false;
    for (const auto& tile : *tiles) {
        // One tile still on its way is enough to keep the climb waiting.
        if (!tile->shown && !tile->requestFailed) return false;
        failed = failed || tile->requestFailed;
    }
    return failed;
}

// Decides which level is drawn and filled for the target field of view, then either enters the
// level of the new width or just switches the working tile list.
void PanoramaViewer::UpdateLevelForFov(double fov, double breath, double fovTarget_) {
    (void)breath;
    // Written as a negated comparison so that a NaN field of view is turned away along with zero
    // and negative ones.
    if (!(fov > 0) || !currentLevelTiles) return;
    // The level stays as it is during every transition state other than idle and freeze.
    const std::string& flight = shell.transitionState;
    if (flight != TransitionState::IDLE && flight != TransitionState::FREEZE) return;
    // Nothing climbs before every level-0 tile is on the GPU, or shown or failed: tiles that failed will not
    // come, and the levels above may still show their part of the sphere.
    if (shownLevel > 0 || GpuRenderer::missingTiles == 0 || LevelZeroDoneWithFailures()) {
        const int previous = currentLevel;
        ChooseLevel(fovTarget_, fov);
        const bool changed = currentLevel != previous;
        // A new width is entered only once no level files are in flight. It also needs a changed
        // level, unless the width now in use is above the needed one. If any of this fails, the
        // list is merely swapped below, and the test is repeated on the next call.
        if (levelWidth != neededLevelWidth && levelFilesInFlight == 0 &&
            (changed || levelWidth >= neededLevelWidth)) {
            EnterLevel(neededLevelWidth);
        } else if (const TileList* tiles = LevelList(currentLevel);
                   tiles != nullptr && tiles != currentLevelTiles.get()) {
            currentLevelTiles = levels[static_cast<size_t>(currentLevel)];
        }
        return;
    }
    // Level 0 is still filling: only the target is set, and the drawn and current levels stay
    // untouched.
    targetLevel = LevelAbove(shownLevel);
}

// Climbs from level 0 until a level is wide enough for the target view. It sets shownLevel
// (drawn), currentLevel (being filled), targetLevel (where the climb leads) and neededLevelWidth,
// which must agree when it returns.
void PanoramaViewer::ChooseLevel(double fovTarget_, double drawn) {
    const bool vrMode = GpuRenderer::vrMode;
    // While the view is still widening at level 0 the choice waits. With 60 degrees drawn and 90
    // wanted, 60.03 is below 90 and nothing changes; at 89.99 drawn, 90.03 is not, and the climb
    // may run.
    if (!vrMode && shownLevel == 0 && drawn * WIDENING_TOLERANCE < fovTarget_) return;
    shownLevel = 0;
    neededLevelWidth = level0Width;
    // With a menu, preview or map page open the loop is skipped, so the result is level 0 at its
    // own width.
    const bool menuShown = shell.inMenu || previewMode || showMapPage;
    int notedLevel = -1;
    int notedWidth = 0;
    if (!menuShown) {
        const double screen = vrMode
                                  ? std::max(ViewerConfig::eyeViewportWidth, ViewerConfig::eyeViewportHeight)
                                  : std::max(platform::Stage::Width(), platform::Stage::Height());
        const int segments = GpuRenderer::segmentCount;
        double needed = TileGrid::AngleScale(fovTarget_, screen, segmentAngle) * segments;
        // In VR the need is raised just past level 0, so the climb takes at least one step
        // wherever the site has a wider level. The negated test catches NaN too.
        if (vrMode && !(needed > level0Width)) needed = level0Width + 1;
        double factor = 1;
        // Take level 0 as 1000 wide, maxWidth 6000, wholeLevelCount 3 and five levels. A need of
        // 3000 climbs past 1000 and 2000 and stops at level 2, 4000 wide, since the factor is then
        // 1.45 and 3000 is below 5800. A need of 5900 exceeds 5800 and goes on to level 3, whose
        // doubled width of 8000 is cut to 6000.
        while (shownLevel + 1 < levelCount && needed > factor * neededLevelWidth &&
               neededLevelWidth < maxWidth && !(vrMode && shownLevel == VR_TOP_LEVEL)) {
            // The pyramid fills from the bottom: the first incomplete level the climb leaves is shown.
            if (notedLevel < 0 && !IsLevelSkipped(shownLevel) && !IsLevelComplete(shownLevel)) {
                // Only the lowest such level is noted, with its width, because both are
                // overwritten as the climb goes on. The level on which the climb ends is not
                // tested here.
                notedLevel = shownLevel;
                notedWidth = neededLevelWidth;
            }
            neededLevelWidth *= 2;
            ++shownLevel;
            if (neededLevelWidth > maxWidth) {
                neededLevelWidth = maxWidth;
                break;
            }
            if (shownLevel >= visit.wholeLevelCount - 1) factor = UPPER_CLIMB_FACTOR;
        }
    }
    // Must be taken before shownLevel falls back to the noted level, so that the target still
    // tells how far the climb would go.
    targetLevel = LevelAbove(shownLevel);
    if (notedLevel < 0) {
        // Nothing below is incomplete, so the drawn and filled levels may differ: a climb that
        // ends on level 0 draws 0 and fills 1.
        currentLevel = targetLevel;
    } else {
        // The fill has to catch up first. If the climb reached level 2 with level 1 incomplete,
        // level 1 is both drawn and filled, and only targetLevel stays 2.
        shownLevel = currentLevel = notedLevel;
        neededLevelWidth = notedWidth;
    }
    if (vrMode && shell.vrZoom == 1 && shownLevel < VR_ZOOM_TOP_LEVEL && levelCount > VR_ZOOM_TOP_LEVEL) {
        ++shownLevel;
        currentLevel = targetLevel = shownLevel;
    }
    visit.vrViewChanged = false;
}

// ---- Scheduling ---------------------------------------------------------------------------------------

bool PanoramaViewer::UsesDisplayList() const {
    return !wantGpu;
}

// Both layers are required, since a tile's picture and its placeholder sit at the same child index
// in separate layers.
bool PanoramaViewer::HasDisplayListLayers() const {
    return tileSpriteLayer && placeholderSpriteLayer;
}

// Refreshes one tile's visibility and distance and returns whether it is in view. The projector
// must be set up for the current view before the call.
bool PanoramaViewer::UpdateTileVisibility(const TileList& tiles, size_t index) {
    PanoramaTile& tile = *tiles[index];
    // The view does not change within a frame: what one pass found after the projector's last set-up holds
    // for the frame's later passes too.
    if (visibilityMemo.list != &tiles) {
        visibilityMemo.list = &tiles;
        visibilityMemo.stamps.assign(tiles.size(), 0);
    }
    // A stamp equal to the set-up count means the tile was already measured for this view. A
    // distance of 0 stands for not yet measured and forces the test even when the priorities are
    // not dirty.
    const bool stale = tilePrioritiesDirty && visibilityMemo.stamps[index] != visibilityMemo.setups;
    if (stale || tile.screenDistance == 0) {
        const bool visible =
            screenProjector.IsVisible(tile.axisX, tile.axisY, tile.axisZ, tile.vertexPositions);
        tile.screenDistance = screenProjector.DistanceSquaredTo(tiles.front()->axisZ);
        visibilityMemo.stamps[index] = visibilityMemo.setups;
        // The renderer is told only when the answer changes.
        if (visible != tile.visible) {
            tile.visible = visible;
            if (shell.gpuActive)
                GpuRenderer::SetTileVisible(GpuRenderer::TileSlot(static_cast<int>(index)), visible);
        }
    }
    // Restored on each call because ScheduleTiles overwrites the key of tiles it does not want,
    // while screenDistance keeps the measured value.
    tile.distanceKey = tile.screenDistance;
    return tile.visible;
}

// The level's counts of shown and failed tiles, for the load indicator.
void PanoramaViewer::CountLevelTiles(const TileList& tiles, int level) {
    int shownCount = 0;
    int failedCount = 0;
    int shownBytes = 0;
    for (const auto& tile : tiles) {
        if (tile->shown) {
            ++shownCount;
            shownBytes += tile->localBytes;
        }
        if (tile->requestFailed) ++failedCount;
    }
    if (level >= 0 && level < static_cast<int>(levelStats.size())) {
        LevelLoadStats& stats = levelStats[static_cast<size_t>(level)];
        // The done count never falls here, whereas the failed count and the bytes are replaced by
        // each recount.
        stats.tilesDone = std::max(stats.tilesDone, shownCount);
        stats.tilesFailed = failedCount;
        stats.bytesLocal = shownBytes;
    }
}

// One pass over the level being filled: it decodes bytes at hand for the drawn level, marks tiles
// to download and updates placeholders. At the end it may decode one tile ahead, and only that
// makes it return true; a decode for the drawn level does not.
bool PanoramaViewer::ScheduleTiles(const std::shared_ptr<TileList>& tiles) {
    const int s = shownLevel;
    const int c = currentLevel;
    if (!tiles || tiles->empty()) return false;
    if (UsesDisplayList() && !HasDisplayListLayers()) return false;
    // A complete level leaves nothing to fetch or to decode ahead, so the whole pass is skipped.
    if (IsLevelComplete(c)) return false;
    const TileList* shownTiles = LevelList(s);
    const TileList* levelZero = LevelList(0);
    if (shownTiles == nullptr || levelZero == nullptr) return false;

    if (screenProjector.needsSetup) {
        screenProjector.Update(platform::Stage::Width(), platform::Stage::Height(), shell.viewYaw,
                               shell.viewPitch, shell.viewFov + fovBreath, segmentAngle, shell.roll);
        // Counting the set-up makes earlier stamps stale, so UpdateTileVisibility measures each
        // tile again for the new view.
        ++visibilityMemo.setups;
    }
    tilesWanted = 0;
    missingVisibleTiles = 0;
    CountLevelTiles(*tiles, c);

    // With decodeImmediately every tile counts as visible, except at full VR zoom, where tiles are
    // culled all the same.
    const bool cull = !decodeImmediately || (GpuRenderer::vrMode && shell.vrZoom == 1);
    // The renderer's order is usable only if it covers as many tiles as this level; otherwise the
    // tiles are taken by index.
    const bool byDistance = GpuRenderer::tilesByDistance.size() == tiles->size();
    const int now = FrameClock::state.now;
    // The hold on downloads applies only to levels from wholeLevelCount upwards; those below it
    // are fetched regardless.
    const bool holdOver = now > prefetchHoldUntil || c < visit.wholeLevelCount;
    // A tile is looked up by the same index in three lists, so the shortest one sets the limit.
    const size_t count = std::min({tiles->size(), shownTiles->size(), levelZero->size()});
    int choice = -1;
    double choiceKey = std::numeric_limits<double>::infinity();
    // An invisible tile, or a scheduled one whose current-level record holds bytes, may be decoded ahead.
    const auto offerPrefetch = [&](int i, const PanoramaTile& current) {
        if (!current.decodePending && current.imageBytes && current.distanceKey < choiceKey) {
            choice = i;
            choiceKey = current.distanceKey;
        }
    };

    for (size_t k = 0; k < tiles->size(); ++k) {
        const size_t slot = byDistance ? static_cast<size_t>(GpuRenderer::tilesByDistance[k].index) : k;
        if (slot >= count) continue;
        const int i = static_cast<int>(slot);
        PanoramaTile& current = *(*tiles)[slot];
        PanoramaTile& shown = *(*shownTiles)[slot];
        const bool visible = cull ? UpdateTileVisibility(*tiles, slot) : true;
        // Measured against level 0, not the level being filled: a tile counts as missing only
        // while even its coarsest picture is not shown.
        if (visible && !(*levelZero)[slot]->shown) ++missingVisibleTiles;

        bool scheduled = visible;
        if (!visible) {
            // An unseen tile with bytes waiting at the drawn level can only be a candidate for
            // decoding ahead. Its distance is read here, before the branch below overwrites the
            // key.
            if (!shown.shown && !shown.busy && shown.imageBytes) {
                offerPrefetch(i, current);
            } else {
                // Other unseen tiles still go through the pass when the drawn level is one of
                // those fetched whole.
                scheduled = s < visit.wholeLevelCount;
            }
        }
        if (!scheduled) {
            current.distanceKey = PanoramaTile::UNWANTED_DISTANCE_KEY;
            // A busy tile keeps its wanted mark until its work has ended.
            if (!current.busy) current.wanted = false;
            continue;
        }

        if (shown.shown) {
            ShowTilePlaceholder(s, i, 0);
        } else if (shown.busy) {
            ShowTilePlaceholder(s, i, shown.requestFailed ? -1 : 1);
        } else if (shown.imageBytes) {
            // At level 0 the loop goes on and can decode several tiles in one pass. Above it the
            // loop stops here, and the remaining tiles wait for a later pass.
            DecodeTile(s, i, shown.imageBytes);
            // One visible decode per pass above level 0.
            if (s > 0) break;
        } else if (siteUrl) {
            if (current.imageBytes) {
                offerPrefetch(i, current);
            } else if (levelFilesInFlight == 0 && !current.busy && !current.requestFailed && holdOver &&
                       !HeldAbove(c, i)) {
                if (!current.wanted) {
                    // The waiting time starts on the drawn level's record, because that is the
                    // record ShowTilePlaceholder checks. A tile first wanted at 5000 can show its
                    // placeholder from 7001 on.
                    shown.downloadState = now;
                    current.wanted = true;
                } else {
                    ShowTilePlaceholder(s, i, 1);
                }
                ++tilesWanted;
            }
        }
    }

    // The candidate is the nearest one met before the loop ended, so a visible decode that broke
    // off the loop does not cancel it.
    if (choice < 0) return false;
    PanoramaTile& chosen = *(*tiles)[static_cast<size_t>(choice)];
    DecodeTile(c, choice, chosen.imageBytes);
    return true;
}

// A finer picture already shown or under way covers the same patch, so downloading this coarser
// tile would bring nothing.
bool PanoramaViewer::HeldAbove(int level, int index) const {
    for (int above = level + 1; above < static_cast<int>(levels.size()); ++above) {
        const PanoramaTile* tile = TileRecord(above, index);
        if (tile != nullptr && (tile->shown || tile->busy)) return true;
    }
    return false;
}

// ---- Placeholders and shown tiles -----------------------------------------------------------------------

void PanoramaViewer::ShowTilePlaceholder(int level, int index, int state) {
    // State 0 clears the placeholder, 1 shows the loading picture and -1 the failed one. A state
    // already shown returns at once, so calling this every pass costs little.
    PanoramaTile* tile = TileRecord(level, index);
    if (tile == nullptr || tile->placeholderState == state) return;
    if (state == 1 &&
        !(tile->downloadState > 0 && FrameClock::state.now - tile->downloadState > PLACEHOLDER_DELAY_MS))
        return;
    if (shell.gpuActive) {
        GpuRenderer::SetTileState(level, GpuRenderer::TileSlot(index), state);
    } else if (HasDisplayListLayers() && index < placeholderSpriteLayer->NumChildren()) {
        // Clearing puts an empty object in place of the child instead of removing it, which keeps
        // child index and tile index equal.
        DisplayObjectPtr sprite = std::make_shared<platform::DisplayObject>();
        if (state != 0) sprite = MakeTileSprite(*tile, PlaceholderPicture(level, state < 0));
        placeholderSpriteLayer->SetChildAt(index, sprite);
    }
    tile->placeholderState = state;
}

PanoramaViewer::PicturePtr PanoramaViewer::PlaceholderPicture(int level, bool failed) {
    auto& pictures = failed ? errorPlaceholderBitmaps : loadingPlaceholderBitmaps;
    if (level < 0) return nullptr;
    if (static_cast<int>(pictures.size()) <= level) pictures.resize(static_cast<size_t>(level) + 1);
    // The reference is taken after the resize, which may move the elements.
    PicturePtr& picture = pictures[static_cast<size_t>(level)];
    // One picture per level, shared by all of its tiles.
    if (!picture) {
        const PanoramaTile* first = TileRecord(level, 0);
        const int side = first != nullptr ? first->width : 0;
        picture = std::make_shared<const platform::Bitmap>(GpuRenderer::MakePlaceholderTile(side, failed));
    }
    return picture;
}

void PanoramaViewer::ShowTileBitmap(int level, int index, platform::Bitmap picture,
                                    std::optional<platform::AtlasCell> madeInto) {
    PanoramaTile* tile = TileRecord(level, index);
    // A picture that arrives for a tile already shown, or marked as failed, is dropped.
    if (tile == nullptr || tile->shown || tile->requestFailed) return;
    if (shell.gpuActive) {
        if (GpuTile* gpuTile = RendererTile(level, index)) {
            // The renderer's tile shares the record's bytes, to decode them again after a release.
            if (tile->imageBytes) gpuTile->imageBytes = tile->imageBytes;
            GpuRenderer::SetTileBitmap(level, GpuRenderer::TileSlot(index), std::move(picture), true,
                                       madeInto);
        }
    } else {
        tile->sprite = MakeTileSprite(*tile, std::make_shared<const platform::Bitmap>(std::move(picture)));
        PlaceTileSprite(level, index, tile->sprite);
    }
    tile->shown = true;
    SetTileState(level, index, 0);
    // Keeps the count current between passes; ScheduleTiles starts it again from 0.
    --tilesWanted;
}

void PanoramaViewer::PlaceTileSprite(int level, int index, const DisplayObjectPtr& sprite) {
    if (!HasDisplayListLayers() || index < 0 || index >= tileSpriteLayer->NumChildren()) return;
    // Every level covers the same patches, so child i shows the finest picture of tile i that has come in.
    if (static_cast<int>(tileSpriteLevels.size()) != tileSpriteLayer->NumChildren())
        tileSpriteLevels.assign(static_cast<size_t>(tileSpriteLayer->NumChildren()), -1);
    int& placed = tileSpriteLevels[static_cast<size_t>(index)];
    // A coarser picture that comes in late does not cover a finer one: with level 2 placed, level
    // 1 is ignored. The same level may replace itself.
    if (level < placed) return;
    placed = level;
    tileSpriteLayer->SetChildAt(index, sprite);
}

// Summed afresh from the records instead of added up as tiles arrive, so repeated calls do not
// count a tile twice.
void PanoramaViewer::SumLevelBytes(int level) {
    const TileList* tiles = LevelList(level);
    if (tiles == nullptr || level >= static_cast<int>(levelStats.size())) return;
    int sum = 0;
    for (const auto& tile : *tiles) {
        if (tile->shown) sum += tile->downloadedBytes;
    }
    levelStats[static_cast<size_t>(level)].bytesDownloaded = sum;
}

// ---- Waiting, failures and the reset --------------------------------------------------------------------

bool PanoramaViewer::HasMissingVisibleTile(double fov) {
    // A failing site will not bring its tiles; waiting for them would keep the view covered for good.
    if (siteStreamState == DownloadState::ERROR_READ || siteStreamState == DownloadState::ERROR_SERVER)
        return false;
    // Without a tile list or layers nothing can be on screen yet, so the answer is that tiles are
    // missing.
    if (!currentLevelTiles || (UsesDisplayList() && !HasDisplayListLayers())) return true;
    const TileList* levelZero = LevelList(0);
    if (levelZero == nullptr) return true;
    // A projector of its own lets the caller ask about any field of view without disturbing
    // screenProjector and the visibility stamps that depend on it.
    ScreenProjector projector;
    projector.Update(platform::Stage::Width(), platform::Stage::Height(), shell.viewYaw, shell.viewPitch,
                     fov + fovBreath, segmentAngle, shell.roll);
    const TileList& tiles = *currentLevelTiles;
    for (size_t i = 0; i < tiles.size() && i < levelZero->size(); ++i) {
        const PanoramaTile& base = *(*levelZero)[i];
        // Failed tiles are not waited for. This cheap test also spares settled tiles the
        // projection below.
        if (base.shown || base.requestFailed) continue;
        const PanoramaTile& tile = *tiles[i];
        if (projector.IsVisible(tile.axisX, tile.axisY, tile.axisZ, tile.vertexPositions)) return true;
    }
    return false;
}

void PanoramaViewer::ClearFailedTiles() {
    for (int level = static_cast<int>(levels.size()) - 1; level >= 0; --level) {
        const TileList& tiles = *levels[static_cast<size_t>(level)];
        for (size_t i = 0; i < tiles.size(); ++i) {
            PanoramaTile& tile = *tiles[i];
            if (!tile.requestFailed) continue;
            // ScheduleTiles asks only for tiles that are neither failed nor busy, so both flags
            // must go before the tile can be fetched again.
            tile.requestFailed = false;
            tile.busy = false;
            // Entering level 0 again then runs a pass for it.
            if (i == 0 && !levelBuilt.empty()) levelBuilt[0] = false;
        }
        // With the failures taken out, IsLevelComplete turns false for a level with gaps (60 of 64
        // done), and scheduling takes it up again.
        if (level < static_cast<int>(levelStats.size()))
            levelStats[static_cast<size_t>(level)].tilesFailed = 0;
    }
}

// Takes every tile off the screen. With keepTiles the downloaded bytes and the site stay, so tiles
// can be decoded again without a download; otherwise both are dropped.
void PanoramaViewer::Reset(bool keepTiles) {
    RemoveLoadIndicator();
    visit.loadIndicatorHideTime = 0;
    if (!HasTileTable()) return;
    const bool displayList = UsesDisplayList();
    if (displayList && HasDisplayListLayers()) {
        const int children = tileSpriteLayer->NumChildren();
        if (static_cast<int>(tileSpriteLevels.size()) != children)
            tileSpriteLevels.assign(static_cast<size_t>(children), -1);
        // The layers have to be handled before the records: the loop over the levels gives each
        // record a new sprite, and level 0's pictures could no longer be put back from there.
        for (int i = 0; i < children; ++i) {
            if (keepTiles) {
                // Level 0's pictures come back at once; the finer ones are decoded again.
                const PanoramaTile* base = TileRecord(0, i);
                if (base != nullptr && base->sprite && base->sprite->bitmap &&
                    tileSpriteLayer->ChildAt(i) != base->sprite) {
                    tileSpriteLayer->SetChildAt(i, base->sprite);
                    tileSpriteLevels[static_cast<size_t>(i)] = 0;
                }
            } else {
                tileSpriteLayer->SetChildAt(i, std::make_shared<platform::DisplayObject>());
                tileSpriteLevels[static_cast<size_t>(i)] = -1;
            }
        }
        for (int i = 0; i < placeholderSpriteLayer->NumChildren(); ++i)
            placeholderSpriteLayer->SetChildAt(i, std::make_shared<platform::DisplayObject>());
    }
    for (int level = 0; level < static_cast<int>(levels.size()); ++level) {
        const TileList& tiles = *levels[static_cast<size_t>(level)];
        for (size_t i = 0; i < tiles.size(); ++i) {
            PanoramaTile& tile = *tiles[i];
            if (!keepTiles) tile.imageBytes.reset();
            tile.shown = false;
            tile.bytesReceived = false;
            if (displayList) tile.sprite = std::make_shared<platform::DisplayObject>();
            tile.wanted = false;
            // The placeholders went with the layers and the renderer's reset.
            tile.placeholderState = 0;
            SetTileState(level, static_cast<int>(i), 0);
        }
    }
    if (shell.gpuActive) GpuRenderer::Reset(keepTiles);
    if (!keepTiles) {
        siteUrl.reset();
        reopenSiteUrl.reset();
        siteLocalDir.reset();
        siteTitle.reset();
        RemoveTitleBar();
        RemoveStereoBadge();
    }
    // The flag is inverted: hotspots are passed true when the site is dropped and false when its
    // tiles are kept.
    RemoveOrHideHotspots(!keepTiles);
    RemovePanCursor();
    drawnBreath = drawnFov = drawnYaw = drawnPitch = drawnRoll = 0;
}
