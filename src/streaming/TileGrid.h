#pragma once
// The tile grid of a panorama pyramid as pure math, with no window, renderer or viewer state: the rows by
// pitch, the tiles per row, the border factors, the yaw steps, the index order and each tile's placement. The
// site visit's BuildTileGrid wraps it into its tile records and the renderer's table, the tile scheduler
// reads the same placements, and the fixture tool lays out and renders tile pictures with it, so tile indices
// (which are file numbers on the content servers) agree everywhere.
//
// Angles are degrees. Every level holds the same tiles in the same order; only the pixel sizes differ.

#include <array>
#include <vector>

// One tile of a level, as MakeTilePlacement makes it.
struct TilePlacement {
    int level = 0;
    int index = 0;
    // Position of the tile's top-left corner in the 3D space of the display-list drawing, and the scale of
    // its sprite there (200 / the usable width).
    double pointX = 0;
    double pointY = 0;
    double pointZ = 0;
    double projectionScale = 0;
    // The centre direction at distance `distance`: (-D cos p sin y, D sin p, -D cos p cos y).
    double axisX = 0;
    double axisY = 0;
    double axisZ = 0;
    double distance = 0;
    // The sprite's turns about x and y, the same as pitch and yaw.
    double tilePitch = 0;
    double tileYaw = 0;
    double pitch = 0;
    double yaw = 0;
    double borderPixels = 0;
    double uvInset = 0;
    int width = 0;
    // The four corner directions (x, y, z each) of the square (+-t, +-t, -1), t = tan(imageAngle / 2), turned
    // by the pitch and then the yaw. Their x runs opposite to the axis's x.
    std::array<double, 12> vertexPositions{};
    // The angle the whole tile picture covers, wider than the segment by the border.
    double imageAngle = 0;
    // Depth of the display-list tile layers: D * s / (s - 1).
    double tileDepth = 0;
};

// One cell of the grid, the same at every level.
struct TileGridCell {
    int index = 0;
    int row = 0;  // 0 on the horizon, counted up to the pole; the lower tile of a pair has the same row
    double yaw = 0;
    double pitch = 0;
};

class TileGrid {
public:
    // 360 / segment count.
    [[nodiscard]] static double SegmentAngle(int segmentCount);
    // Number of rows from the horizon to the pole inclusive: pitch 0, a, 2a, ... while at most 90.
    [[nodiscard]] static int RowCount(int segmentCount);
    [[nodiscard]] static double RowPitch(int segmentCount, int row);
    // Tiles in one ring of the row; a row above the horizon has a ring below it too. Counts the yaw steps
    // exactly as they are taken, so a row whose steps add up to just under 360 gets one tile more.
    [[nodiscard]] static int TilesInRow(int segmentCount, int row);
    // Tiles in a level: 210 with 24 segments, 792 with 48.
    [[nodiscard]] static int TilesPerLevel(int segmentCount);
    // The row factor of the border pixels: W / 12288 times this factor.
    [[nodiscard]] static int BorderFactor(int segmentCount, int row);
    [[nodiscard]] static double BorderPixels(int levelWidth, int segmentCount, int row);
    // Texel inset of a level: 2 / 2^(levelCount - 1 - level) when the start width is the top width, else
    // 2^level.
    [[nodiscard]] static double UvInset(int level, int levelCount, bool startWidthIsTopWidth);

    // The cells in index order: row by row from the horizon up, yaw from 0, upper and lower tile alternating,
    // the two poles last. The yaw is stepped by 360 / n in double precision while it stays below 360.
    [[nodiscard]] static std::vector<TileGridCell> Cells(int segmentCount);

    // Inputs of a whole pyramid.
    struct Pyramid {
        int segmentCount = 24;
        int level0Width = 1536;
        int levelCount = 1;
        int startWidth = 1536;
        int maxWidth = 1536;
    };
    // Every level's placements, level 0 first, each in index order. Sizes that cannot lay out a grid (a
    // segment count other than 24 or 48, a width or level count below 1) give no levels.
    [[nodiscard]] static std::vector<std::vector<TilePlacement>> Build(const Pyramid& pyramid);

    // 2 atan(outer tan(angle / 2) / inner): the angle that outer units cover when inner units cover angle.
    [[nodiscard]] static double WidenAngle(double angle, double inner, double outer);
    // tan(angle / 2) * scale / tan(referenceAngle / 2).
    [[nodiscard]] static double AngleScale(double referenceAngle, double scale, double angle);
    // The placement of one tile of size pixels covering the segment angle at (yaw, pitch).
    [[nodiscard]] static TilePlacement MakeTilePlacement(int level, int index, double size, double angle,
                                                         double yaw, double pitch, double borderPixels,
                                                         double inset);
};
