#pragma once
// The site visit's class-wide fields: the download counters, the load indicator, the site's and the map's
// hotspots, the stereo flag and badge, the whole-level count, the pending arrival view, and the calls of the
// site stream parser that tests and the site check tool watch. One record, reached as
// `PanoramaViewer::visit.x` and reset whole between tests.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ShellRecords.h"

class GpuSprite;
class LensFlare;
class PanoramaTile;

// The tiles of one resolution level, in the order of the tile table.
using TileList = std::vector<std::shared_ptr<PanoramaTile>>;

// Calls of the site stream parser into the visit's request, decode and scheduling operations. An empty
// entry calls the operation; tests and the site check tool set them to watch the calls.
struct SiteStreamCalls {
    std::function<void(int level, int index, const std::string& picture)> decodeTile;
    std::function<bool(const std::shared_ptr<TileList>& tiles)> scheduleTiles;
    std::function<void(int level)> requestLevelFile;
    std::function<void(int item)> requestItemFile;  // LOGO_PAIR_STREAM, VIEW_MASK_STREAM, ...
};

struct VisitState {
    using SpritePtr = std::shared_ptr<GpuSprite>;

    int bytesDownloaded = 0;
    int bytesCopied = 0;
    double groupBytes = 0;  // bytes and sites of a whole batch download
    int groupFiles = 0;
    SpritePtr loadIndicator;
    bool loadIndicatorRebuild = false;
    int loadIndicatorHideTime = 0;
    int hotspotCount = 0;
    std::vector<SpritePtr> hotspotSprites;
    std::optional<std::vector<Hotspot>> siteHotspots;
    std::optional<std::vector<Hotspot>> mapHotspots;
    std::vector<PanoramaEntry> mapSites;
    int mapSiteCount = 0;
    int hoveredHotspot = -1;
    int hotspotRevealTime = 0;  // ms; 0 none
    double hotspotAlpha = 0;
    bool vrViewChanged = false;
    bool vrSiteButtonsHidden = false;
    bool stereoPanorama = false;
    SpritePtr stereoBadge;
    std::shared_ptr<LensFlare> sunFlare;
    int wholeLevelCount = 3;  // levels fetched as whole-level files
    int firstFullLevel = 0;   // the first level filled after level 0
    std::optional<std::string> panoId;
    double pendingArrivalYaw = 0;
    double pendingArrivalPitch = 0;
    double pendingArrivalFov = 0;
    SiteStreamCalls calls;
    void Reset();
};
