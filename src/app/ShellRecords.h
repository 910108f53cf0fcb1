#pragma once
// Small records of the viewer: the two record kinds of the panorama map file, the per-level loading counters,
// the inputs of the last drawn load indicator and the states of the hotspot flight. Plain fields, read and
// written directly by the site visit, the input and the frame loop.

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/ScreenProjector.h"
#include "platform/display_list.h"
#include "platform/graphics2d.h"

namespace platform {
class UrlStream;
}

// One panorama line of the map file.
struct PanoramaEntry {
    std::optional<std::string> panoramaId;
    std::optional<std::string> panoramaFolder;
    std::optional<std::string> titles;
    double sunYaw = std::numeric_limits<double>::quiet_NaN();  // NaN: no lens flare
    double sunPitch = std::numeric_limits<double>::quiet_NaN();
    bool isStereo = false;
    bool visited = false;
    std::shared_ptr<platform::UrlStream> thumbnailLoader;      // the thumbnail's fetch, once started
    std::optional<platform::Bitmap> thumbnailPicture;          // the thumbnail as it arrived
    std::optional<platform::Bitmap> thumbnailData;             // the thumbnail with its title drawn in
    std::shared_ptr<platform::DisplayObject> thumbnailBitmap;  // thumbnailData placed on the map page
    std::shared_ptr<platform::DisplayObject> tourButton;       // shown while the pointer is over it
    bool hovered = false;
};

// One hotspot line of the map file (nine ","-separated fields).
struct Hotspot {
    std::optional<std::string> sourcePanoramaId;
    std::optional<std::string> targetPanoramaId;
    double hotspotYaw = 0;
    double hotspotPitch = 0;
    double approachZoom = 0;
    double arrivalYaw = 0;  // stored negated
    double arrivalPitch = 0;
    double arrivalZoom = 0;
    double keepZoom = 0;
    std::optional<ScreenPoint> lastScreenPoint;
};

// One resolution level's loading counters.
struct LevelLoadStats {
    int tilesDone = 0;    // tiles shown so far; only ever raised
    int tilesFailed = 0;  // failed tiles at the last count
    int bytesLocal = 0;
    int bytesDownloaded = 0;
};

// The inputs with which the load indicator was last drawn.
struct LoadIndicatorState {
    bool downloading = false;
    bool waitingNetwork = false;
    bool errorShown = false;
    bool allIdle = false;
    int indicatorColor = 0;  // 0xFF0000 while offline or in error
    double progressValue = 0;
    bool vrSceneReady = false;
};

// The states of the hotspot flight.
struct TransitionState {
    static constexpr std::string_view IDLE = "IDLE";
    static constexpr std::string_view FADE_IN = "FADE_IN";
    static constexpr std::string_view START_LOAD = "START_LOAD";
    static constexpr std::string_view FREEZE = "FREEZE";
    static constexpr std::string_view FADE_OUT = "FADE_OUT";
};
