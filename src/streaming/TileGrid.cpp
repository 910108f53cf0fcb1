#include "streaming/TileGrid.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

constexpr double DEGREES = std::numbers::pi / 180.0;

constexpr std::array<int, 7> BORDER_FACTORS_24 = {3, 3, 10, 8, 15, 16, 9};
constexpr std::array<int, 12> BORDER_FACTORS_48 = {0, 0, 1, 2, 3, 3, 4, 5, 5, 6, 6, 7};
constexpr int BORDER_FACTOR_48_OTHER = 5;

bool KnownSegmentCount(int segmentCount) {
    return segmentCount == 24 || segmentCount == 48;
}

// The nominal ring size: the whole circle at the horizon and the row above it, one tile at the pole, else
// enough tiles to cover the circle at the row's lower edge.
int NominalTiles(int segmentCount, int row) {
    const double angle = TileGrid::SegmentAngle(segmentCount);
    const double pitch = TileGrid::RowPitch(segmentCount, row);
    if (row <= 1) return segmentCount;
    if (pitch >= 90.0) return 1;
    return static_cast<int>(std::ceil(std::cos((pitch - angle / 2) * DEGREES) * 360.0 / angle));
}

// Calls visit(yaw) for each yaw step of a ring of n tiles, stepping as the layout does.
template <typename Visit>
void ForEachYaw(int n, Visit visit) {
    if (n < 1) return;
    const double step = 360.0 / n;
    for (double yaw = 0; yaw < 360.0; yaw += step) visit(yaw);
}

}  // namespace

double TileGrid::SegmentAngle(int segmentCount) {
    return 360.0 / segmentCount;
}

int TileGrid::RowCount(int segmentCount) {
    if (segmentCount < 4) return 0;
    int rows = 0;
    while (RowPitch(segmentCount, rows) <= 90.0) ++rows;
    return rows;
}

double TileGrid::RowPitch(int segmentCount, int row) {
    return row * SegmentAngle(segmentCount);
}

int TileGrid::TilesInRow(int segmentCount, int row) {
    if (!KnownSegmentCount(segmentCount) || row < 0 || row >= RowCount(segmentCount)) return 0;
    int count = 0;
    ForEachYaw(NominalTiles(segmentCount, row), [&count](double) { ++count; });
    return count;
}

int TileGrid::TilesPerLevel(int segmentCount) {
    if (!KnownSegmentCount(segmentCount)) return 0;
    int total = 0;
    for (int row = 0; row < RowCount(segmentCount); ++row)
        total += TilesInRow(segmentCount, row) * (row > 0 ? 2 : 1);
    return total;
}

int TileGrid::BorderFactor(int segmentCount, int row) {
    if (row < 0) return 0;
    if (segmentCount == 48) {
        return row < static_cast<int>(BORDER_FACTORS_48.size()) ? BORDER_FACTORS_48[row]
                                                                : BORDER_FACTOR_48_OTHER;
    }
    return row < static_cast<int>(BORDER_FACTORS_24.size()) ? BORDER_FACTORS_24[row] : 0;
}

double TileGrid::BorderPixels(int levelWidth, int segmentCount, int row) {
    return levelWidth / 12288.0 * BorderFactor(segmentCount, row);
}

double TileGrid::UvInset(int level, int levelCount, bool startWidthIsTopWidth) {
    if (startWidthIsTopWidth) return 2.0 / std::exp2(levelCount - 1 - level);
    return std::exp2(level);
}

std::vector<TileGridCell> TileGrid::Cells(int segmentCount) {
    std::vector<TileGridCell> cells;
    if (!KnownSegmentCount(segmentCount)) return cells;
    for (int row = 0; row < RowCount(segmentCount); ++row) {
        const double pitch = RowPitch(segmentCount, row);
        ForEachYaw(NominalTiles(segmentCount, row), [&](double yaw) {
            cells.push_back({static_cast<int>(cells.size()), row, yaw, pitch});
            if (pitch > 0) cells.push_back({static_cast<int>(cells.size()), row, yaw, -pitch});
        });
    }
    return cells;
}

std::vector<std::vector<TilePlacement>> TileGrid::Build(const Pyramid& pyramid) {
    std::vector<std::vector<TilePlacement>> levels;
    if (!KnownSegmentCount(pyramid.segmentCount) || pyramid.level0Width < 1 || pyramid.levelCount < 1)
        return levels;
    const std::vector<TileGridCell> cells = Cells(pyramid.segmentCount);
    const double angle = SegmentAngle(pyramid.segmentCount);
    const bool startIsTop = pyramid.startWidth == pyramid.maxWidth;
    for (int level = 0; level < pyramid.levelCount; ++level) {
        const int64_t width = static_cast<int64_t>(pyramid.level0Width) << level;
        if (level > 30 || width > std::numeric_limits<int>::max()) break;
        const int tileSize = static_cast<int>(width / pyramid.segmentCount);
        const double inset = UvInset(level, pyramid.levelCount, startIsTop);
        std::vector<TilePlacement>& tiles = levels.emplace_back();
        tiles.reserve(cells.size());
        for (const TileGridCell& cell : cells) {
            const double border = BorderPixels(static_cast<int>(width), pyramid.segmentCount, cell.row);
            tiles.push_back(
                MakeTilePlacement(level, cell.index, tileSize, angle, cell.yaw, cell.pitch, border, inset));
        }
    }
    return levels;
}

double TileGrid::WidenAngle(double angle, double inner, double outer) {
    return 2.0 * std::atan(outer * std::tan(angle / 2 * DEGREES) / inner) / DEGREES;
}

double TileGrid::AngleScale(double referenceAngle, double scale, double angle) {
    return std::tan(angle / 2 * DEGREES) * scale / std::tan(referenceAngle / 2 * DEGREES);
}

TilePlacement TileGrid::MakeTilePlacement(int level, int index, double size, double angle, double yaw,
                                          double pitch, double borderPixels, double inset) {
    TilePlacement tile;
    tile.level = level;
    tile.index = index;
    const double usable = size - borderPixels - inset;
    // A tile too small for its border and inset gets no 2D sprite size rather than a negative or infinite
    // one.
    const double k = usable > 0 ? 200.0 / usable : 0.0;
    tile.projectionScale = k;

    const double distance = 100.0 / std::tan(angle / 2 * DEGREES);
    const double cp = std::cos(pitch * DEGREES);
    const double sp = std::sin(pitch * DEGREES);
    const double cy = std::cos(yaw * DEGREES);
    const double sy = std::sin(yaw * DEGREES);
    tile.distance = distance;
    tile.axisX = -distance * cp * sy;
    tile.axisY = distance * sp;
    tile.axisZ = -distance * cp * cy;

    tile.imageAngle = size > borderPixels ? WidenAngle(angle, size - borderPixels, size) : angle;
    const double t = std::tan(tile.imageAngle / 2 * DEGREES);
    const std::array<std::array<double, 2>, 4> corners = {{{-t, -t}, {-t, t}, {t, -t}, {t, t}}};
    for (size_t c = 0; c < corners.size(); ++c) {
        const double x = corners[c][0];
        const double y = corners[c][1];
        const double z = -1.0;
        const double z1 = z * cp + y * sp;
        const double y1 = y * cp - z * sp;
        tile.vertexPositions[c * 3] = x * cy - z1 * sy;
        tile.vertexPositions[c * 3 + 1] = y1;
        tile.vertexPositions[c * 3 + 2] = z1 * cy + x * sy;
    }

    // A one-pixel tile would put the layers at infinite depth; it stays at the sphere's distance instead.
    tile.tileDepth = size > 1 ? distance * size / (size - 1) : distance;
    const double px = -size * k / 2;
    const double py = -size * k / 2;
    const double pz = tile.tileDepth;
    const double pz1 = pz * cp + py * sp;
    tile.pointY = py * cp - pz * sp;
    tile.pointZ = pz1 * cy - px * sy;
    tile.pointX = px * cy + pz1 * sy;

    tile.pitch = pitch;
    tile.tilePitch = pitch;
    tile.yaw = yaw;
    tile.tileYaw = yaw;
    tile.borderPixels = borderPixels;
    tile.uvInset = inset;
    // Sizes come from whole pixel counts; anything else gives no width rather than an undefined conversion.
    tile.width = size >= 0 && size <= std::numeric_limits<int>::max() ? static_cast<int>(size) : 0;
    return tile;
}
