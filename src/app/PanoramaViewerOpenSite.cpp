// Opening a site, the tile table and its grid, the tile request state, the current panorama's hotspots, and
// the choice between the GPU renderer and the display-list renderer (drawing through the stage's 2D list).
#include <algorithm>
#include <cmath>

#include "app/PanoramaViewer.h"
#include "platform/log.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/PanoramaTile.h"
#include "streaming/TileGrid.h"

namespace {

using platform::DisplayObject;

// The tile list of a level, or none outside the table.
PanoramaViewer::TileList* LevelTiles(std::vector<std::shared_ptr<PanoramaViewer::TileList>>& levels,
                                     int level) {
    if (level < 0 || level >= static_cast<int>(levels.size())) return nullptr;
    return levels[static_cast<size_t>(level)].get();
}

// Gives a layer exactly count children, each a hidden empty sprite where one is added.
void FillLayer(DisplayObject& layer, int count) {
    while (layer.NumChildren() > count) layer.RemoveChild(layer.ChildAt(layer.NumChildren() - 1).get());
    while (layer.NumChildren() < count) {
        auto sprite = std::make_shared<DisplayObject>();
        sprite->visible = false;
        layer.AddChild(sprite);
    }
}

}  // namespace

void PanoramaViewer::OpenSite(const std::string& url) {
    // The VR site buttons may show again; the open site goes on once it has bytes.
    visit.vrSiteButtonsHidden = false;
    if (siteUrl == url && bytesLocal + visit.bytesDownloaded > 0) return;

    // The visit's fields. Downloads and decodes of older visits carry an older number and are dropped.
    siteUrl = url;
    reopenSiteUrl = url;
    siteLocalDir.reset();
    startViewApplied = false;
    const int now = FrameClock::state.now;
    firstStartTime = now;
    lastActivityTime = now;
    idleDelay = firstIdleDelay;
    ++sessionId;
    shownLevel = fileStartLevel = currentLevel = targetLevel = 0;
    shell.vrZoom = 0;
    requestsInFlight = 0;
    levelFilesInFlight = 0;
    holdLevelRequest = false;
    siteStreamState = std::string(DownloadState::IDLE);
    bytesLocal = filesLocal = filesDownloaded = 0;
    visit.bytesDownloaded = visit.bytesCopied = 0;
    missingVisibleTiles = -1;
    viewMask.reset();
    deleteOnBack = false;
    visit.hoveredHotspot = -1;
    toolbarBuiltLevel = -1;
    drawnIndicatorState.reset();

    // The VR buttons face the arrival direction.
    RemoveVrPointer();
    HideVrButtons();
    if (GpuRenderer::vrMode) MoveVrButtons(visit.pendingArrivalYaw);

    // Fresh levels, and the first level file, which carries the header.
    if (HasTileTable()) ResetLevels(0);
    RequestLevelFile(0);

    // The map page's entry of the folder, the first one only.
    for (PanoramaEntry& entry : visit.mapSites) {
        if (entry.panoramaFolder == url) {
            entry.visited = true;
            break;
        }
    }
}

void PanoramaViewer::ResetLevels(int firstFullLevel) {
    const auto count = static_cast<size_t>(std::clamp(levelCount, 0, MAX_LEVEL_COUNT));
    levels.resize(count);
    for (auto& list : levels) list = std::make_shared<TileList>();
    levelStats.assign(count, LevelLoadStats{});
    levelBuilt.assign(count, false);
    levelSkipped.assign(count, false);
    for (size_t level = 1; level < count; ++level)
        levelSkipped[level] = static_cast<int>(level) < firstFullLevel;
    currentLevelTiles.reset();
}

void PanoramaViewer::BuildTileGrid() {
    const int segments = GpuRenderer::segmentCount;
    segmentAngle = TileGrid::SegmentAngle(segments);
    if (static_cast<int>(levels.size()) != std::clamp(levelCount, 0, MAX_LEVEL_COUNT)) ResetLevels(0);

    TileGrid::Pyramid pyramid;
    pyramid.segmentCount = segments;
    pyramid.level0Width = level0Width;
    pyramid.levelCount = static_cast<int>(levels.size());
    pyramid.startWidth = startWidth;
    pyramid.maxWidth = maxWidth;
    const std::vector<std::vector<TilePlacement>> placements = TileGrid::Build(pyramid);
    if (placements.size() < levels.size()) {
        Log("Unable to lay out the tile grid; ", "segments " + std::to_string(segments) + ", width " +
                                                     std::to_string(level0Width) + ", levels " +
                                                     std::to_string(levelCount));
    }
    for (size_t level = 0; level < levels.size(); ++level) {
        TileList& tiles = *levels[level];
        tiles.clear();
        if (level >= placements.size()) continue;
        tiles.reserve(placements[level].size());
        for (const TilePlacement& p : placements[level]) {
            tiles.push_back(PanoramaTile::FromPlacement(p, decodeImmediately));
            tileDepth = p.tileDepth;
        }
    }
    ComputeMinFov();
}

void PanoramaViewer::ComputeMinFov() {
    int side = std::max(GpuRenderer::GetViewportWidth(), GpuRenderer::GetViewportHeight());
    // The display without a GPU has the whole stage as its viewport.
    if (side <= 0) side = std::max(platform::Stage::Width(), platform::Stage::Height());
    const int segments = GpuRenderer::segmentCount;
    if (side <= 0 || segments <= 0 || maxWidth <= 0) return;
    const double topTile = static_cast<double>(maxWidth) / segments;
    const double fov = 0.75 * TileGrid::WidenAngle(segmentAngle, topTile, side) * 0.5;
    if (std::isfinite(fov) && fov > 0) minFov = fov;
}

void PanoramaViewer::SetTileState(int level, int index, int state) {
    TileList* tiles = LevelTiles(levels, level);
    if (tiles == nullptr || index < 0 || index >= static_cast<int>(tiles->size())) return;
    PanoramaTile& tile = *(*tiles)[static_cast<size_t>(index)];
    tile.busy = state != 0;
    tile.requestFailed = state < 0;
    if (state != 1) tile.downloadState = 0;
}

void PanoramaViewer::SelectHotspots() {
    RemoveHotspotSprites();
    if (visit.mapHotspots) {
        std::vector<Hotspot> shown;
        for (const Hotspot& hotspot : *visit.mapHotspots) {
            if (hotspot.sourcePanoramaId == visit.panoId) shown.push_back(hotspot);
        }
        visit.hotspotCount = static_cast<int>(shown.size());
        visit.siteHotspots = std::move(shown);
    }
    if (!shell.gpuActive || !visit.siteHotspots) return;
    const double size = GpuRenderer::vrMode ? VR_HOTSPOT_SIZE : GpuSprite::HotspotSize(FOV_DEFAULT);
    for (const Hotspot& hotspot : *visit.siteHotspots) {
        SpritePtr view = GpuRenderer::AddSceneView();
        view->onSphere = true;
        view->SetBillboardDirection(hotspot.hotspotYaw, hotspot.hotspotPitch);
        view->rotateWithScreen = false;
        view->useViewCenter = false;
        view->scaleX = view->scaleY = 0.5;
        view->SetAngularSize(size, size);
        visit.hotspotSprites.push_back(std::move(view));
    }
}

void PanoramaViewer::RemoveOrHideHotspots(bool remove) {
    if (remove) {
        RemoveHotspotSprites();
        return;
    }
    for (const SpritePtr& view : visit.hotspotSprites) view->visible = false;
}

void PanoramaViewer::InitGpuRenderer() {
    if (!gpuInterfacePresent) wantGpu = false;
    if (!wantGpu) return;
    if (!shell.gpuActive) {
        shell.gpuActive = true;
        GpuRenderer::AttachStage();
        GpuRenderer::RequestContext();
    }
    // No GPU stage, or no context possible: the display list draws for the rest of the run.
    if (GpuRenderer::gpuUnavailable) {
        wantGpu = false;
        shell.gpuActive = false;
    }
}

void PanoramaViewer::SetUpRenderer() {
    if (wantGpu) {
        if (!shell.gpuActive) InitGpuRenderer();
        if (shell.gpuActive && HasTileTable()) {
            GpuRenderer::Init(levels, segmentAngle, sessionId, visit.stereoPanorama);
        }
    }
    if (!wantGpu) {
        // The stage's 2D list is the display for the rest of the run.
        platform::Stage::ShowDisplayList(true);
        SetUpDisplayListRenderer();
    }
}

void PanoramaViewer::SetUpDisplayListRenderer() {
    // The layers, with one hidden sprite per tile of the shown level. A later table with another tile
    // count (24 against 48 segments) gets its layers refilled, so that child i is always tile i's.
    const TileList* shown = LevelTiles(levels, shownLevel);
    if (shown != nullptr && !shown->empty()) {
        if (!displayListRoot) {
            displayListRoot = std::make_shared<DisplayObject>();
            displayListCamera = std::make_shared<DisplayObject>();
            tileSpriteLayer = std::make_shared<DisplayObject>();
            placeholderSpriteLayer = std::make_shared<DisplayObject>();
            displayListRoot->AddChild(displayListCamera);
            displayListCamera->AddChild(tileSpriteLayer);
            displayListCamera->AddChild(placeholderSpriteLayer);
        }
        const int count = static_cast<int>(shown->size());
        if (tileSpriteLayer->NumChildren() != count || placeholderSpriteLayer->NumChildren() != count) {
            FillLayer(*tileSpriteLayer, count);
            FillLayer(*placeholderSpriteLayer, count);
            loadingPlaceholderBitmaps.assign(static_cast<size_t>(count), nullptr);
            errorPlaceholderBitmaps.assign(static_cast<size_t>(count), nullptr);
        }
    }
    if (!displayListRoot) return;

    // The projection is centred on the stage, its field of view the default one across the longer side.
    // The root stands at the eye, so that the view turns about the sphere's centre, and behind every other
    // child of the viewer.
    const int width = platform::Stage::Width();
    const int height = platform::Stage::Height();
    const auto projection =
        platform::PerspectiveProjection::Centred(width, height, FOV_DEFAULT, std::max(width, height));
    displayListRoot->perspective = projection;
    displayListRoot->x = projection.centerX;
    displayListRoot->y = projection.centerY;
    displayListRoot->z = -projection.focalLength;
    if (viewerSprite) viewerSprite->AddChildAt(displayListRoot, 0);
}

PanoramaViewer::DisplayObjectPtr PanoramaViewer::MakeTileSprite(const PanoramaTile& tile,
                                                                PicturePtr picture) {
    auto sprite = std::make_shared<DisplayObject>();
    sprite->bitmap = std::move(picture);
    sprite->x = tile.pointX;
    sprite->y = tile.pointY;
    sprite->z = tile.pointZ;
    sprite->scaleX = sprite->scaleY = sprite->scaleZ = tile.projectionScale;
    sprite->rotationX = tile.tilePitch;
    sprite->rotationY = tile.tileYaw;
    sprite->visible = true;
    return sprite;
}
