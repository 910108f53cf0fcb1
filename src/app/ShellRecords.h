#pragma once
// Small records of the viewer: the two record kinds of the panorama map file, the flat-screen camera model with
// its result type, the per-level loading counters, the inputs of the last drawn load indicator and the states of
// the hotspot flight. Plain fields, read and written directly by the site visit, the input and the frame loop.

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display_list.h"
#include "platform/graphics2d.h"

struct ScreenPoint {
    double pointX = 0;  // pixels from the image's left
    double pointY = 0;  // pixels from the image's top
    double pointZ = 0;  // depth along the view axis, negative in front of the camera
};

// One panorama line of the map file.
struct PanoramaEntry {
    std::optional<std::string> panoramaId;
    std::optional<std::string> panoramaFolder;
    std::optional<std::string> titles;
    double sunYaw = std::numeric_limits<double>::quiet_NaN();  // NaN: no lens flare
    double sunPitch = std::numeric_limits<double>::quiet_NaN();
    bool isStereo = false;
    bool visited = false;
    std::optional<platform::Bitmap> thumbnailData;     // the thumbnail with its title drawn in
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

// A camera looking at the panorama sphere from its centre, for the flat screen's visibility tests and the
// placement of hotspots. A point in the camera's plane (z' = 0) has no image position: it is never visible,
// and ProjectDirection places it off the image like a direction behind the camera.
class ScreenProjector {
public:
    bool needsSetup = true;
    double cameraYaw = 0, cameraPitch = 0;
    double cosYaw = 1, sinYaw = 0, cosPitch = 1, sinPitch = 0;
    double cameraFov = 0;
    int imageWidth = 0, imageHeight = 0;
    double focalX = 0, focalY = 0;
    double wideFocalX = 0, wideFocalY = 0;
    double cameraRoll = 0, cosRoll = 1, sinRoll = 0;
    double pointX = 0, pointY = 0, pointZ = 0;
    double ndcX = 0, ndcY = 0;

    void Update(int width, int height, double yaw, double pitch, double fov, double margin, double roll);
    void TransformPoint(double x, double y, double z);
    [[nodiscard]] ScreenPoint ProjectDirection(double yaw, double pitch, double clamp = 60);
    [[nodiscard]] bool IsVisible(double x, double y, double z, const std::array<double, 12>& quad);
    [[nodiscard]] double DistanceSquaredTo(double z) const;
    [[nodiscard]] bool IsQuadVisible(const std::array<double, 12>& quad);
};
