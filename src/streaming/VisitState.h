#pragma once
// The site visit's class-wide fields: the download counters, the load indicator, the site's and the map's
// hotspots, the stereo flag and badge, the whole-level count, the pending arrival view, and the calls of the
// site stream parser and of the visit into other owners that tests and the site check tool watch. One record,
// reached as `PanoramaViewer::visit.x` and reset whole between tests.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/ShellRecords.h"
#include "render/TileBytes.h"

class GpuSprite;
class LensFlare;
class PanoramaTile;

// The tiles of one resolution level, in the order of the tile table.
using TileList = std::vector<std::shared_ptr<PanoramaTile>>;

// Calls of the site stream parser into the visit's request, decode and scheduling operations. An empty
// entry calls the operation; tests and the site check tool set them to watch the calls.
struct SiteStreamCalls {
    std::function<void(int level, int index, const TileBytes& picture)> decodeTile;
    std::function<bool(const std::shared_ptr<TileList>& tiles)> scheduleTiles;
    std::function<void(int level)> requestLevelFile;
    std::function<void(int item)> requestItemFile;  // LOGO_PAIR_STREAM, VIEW_MASK_STREAM, ...
};

// An argument of a page function call: a text or a number.
using PageArgument = std::variant<std::string, double>;

// Calls of the site visit into operations that the shell's other parts, the menu and the page bridge own. An
// empty entry calls the operation; tests set them to watch the calls and script their answers.
struct VisitCalls {
    std::function<void()> deleteDownloadedFiles;
    std::function<void()> leaveFullscreen;
    std::function<bool(bool reopenAfter, bool finishRotation)> menuGoBack;
    std::function<void(bool forward, bool fade)> menuStartTransition;
    std::function<bool(const std::string& url, bool reselect)> selectSite;
    std::function<void(int level, int pauseState, int cameraState)> buildToolbar;
    std::function<bool()> pageBridgeAvailable;
    std::function<void(const std::string& function, const std::vector<PageArgument>& args)> callPage;
    std::function<bool()> vrSceneReady;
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
    VisitCalls ownerCalls;
    void Reset();
};
