#pragma once
// The site visit's record of one tile of one level of the panorama pyramid: where it sits (on the sphere and
// on the display-list fallback's 3D plane), whether the scheduler wants it, its request and load state, and
// its bytes and decoded picture. The site visit makes one per tile and level when it lays a level out and
// keeps them in tile-index order; the renderer reads the placement, the scheduler and the visibility test the
// state.

#include "platform/display_list.h"
#include "platform/graphics2d.h"
#include "render/TileBytes.h"

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>

struct TilePlacement;

class PanoramaTile {
public:
    // d is the distance the axis was scaled by; the axis carries it, so it is not kept.
    PanoramaTile(double pointX, double pointY, double pointZ, double projectionScale, double axisX,
                 double axisY, double axisZ, double d, double tilePitch, double tileYaw, double pitch,
                 double yaw, double borderPixels, double uvInset, int width, bool wanted,
                 const std::array<double, 12>& vertexPositions);
    // The record of a tile laid out by the tile grid.
    [[nodiscard]] static std::shared_ptr<PanoramaTile> FromPlacement(const TilePlacement& placement,
                                                                     bool wanted);

    double pointX;
    double pointY;
    double pointZ;
    double projectionScale;
    double tilePitch;
    double tileYaw;
    double axisX;
    double axisY;
    double axisZ;
    double pitch;
    double yaw;
    double borderPixels;
    double uvInset;
    int width;
    bool wanted;
    std::array<double, 12> vertexPositions;

    double distanceKey = 0;
    double screenDistance = 0;
    bool shown = false;
    bool bytesReceived = false;
    bool requestFailed = false;
    int placeholderState = 0;
    bool busy = false;
    bool decodePending = false;
    int downloadState = 0;
    bool visible = false;
    std::optional<platform::Bitmap> tileBitmap;
    TileBytes imageBytes;
    int localBytes = 0;
    int downloadedBytes = 0;
    // The display-list fallback's sprite of the tile: an empty container until the fallback places it.
    std::shared_ptr<platform::DisplayObject> sprite = std::make_shared<platform::DisplayObject>();

    // The key of a tile that is not wanted on screen: it sorts after every wanted one.
    static constexpr double UNWANTED_DISTANCE_KEY = std::numeric_limits<double>::max();
};
