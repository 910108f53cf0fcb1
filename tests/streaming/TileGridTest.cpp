/*
 * Checks the grid of tiles that covers the panorama's sphere, from the number of tiles in a ring
 * to the position of a single tile. The counts come first, because the index order, the border
 * widths and the levels made by TileGrid::Build all rest on them. The angle helpers are then
 * compared with worked numbers, and MakeTilePlacement with formulas written out again in the test.
 * Sizes the grid cannot use must give zero or an empty result.
 */
#include "streaming/TileGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Radians in one degree: the grid's angles are in degrees, while std::tan takes radians.
constexpr double DEG = std::numbers::pi / 180.0;

}  // namespace

TEST(TileGridTest, RingsAndLevelsHoldTheirTileCounts) {
    struct Case {
        int segments;
        std::vector<int> rings;
        int perLevel;
    };
    // Rings run from the horizon to the pole, segments / 4 + 1 of them. The horizon counts once
    // and each other ring twice, above and below: for 24 segments 24 + 2 * (24 + 23 + 20 + 15 + 10
    // + 1) = 210.
    const std::vector<Case> cases = {
        {24, {24, 24, 23, 20, 15, 10, 1}, 210},
        // The ring at 60 degrees steps 360/27 to just under 360 and so holds 28 tiles.
        {48, {48, 48, 48, 46, 44, 40, 37, 32, 28, 22, 16, 10, 1}, 792},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        ASSERT_EQ(TileGrid::RowCount(c.segments), static_cast<int>(c.rings.size()));
        for (size_t row = 0; row < c.rings.size(); ++row) {
            EXPECT_EQ(TileGrid::TilesInRow(c.segments, static_cast<int>(row)), c.rings[row]) << "row " << row;
        }
        EXPECT_EQ(TileGrid::TilesPerLevel(c.segments), c.perLevel);
        EXPECT_EQ(static_cast<int>(TileGrid::Cells(c.segments).size()), c.perLevel);
    }
    EXPECT_EQ(TileGrid::TilesPerLevel(25), 0);
    EXPECT_TRUE(TileGrid::Cells(0).empty());
    EXPECT_EQ(TileGrid::TilesInRow(-24, 0), 0);
    // Rows of the 24-segment grid run from 0 to 6, so 7 is the first one past the pole.
    EXPECT_EQ(TileGrid::TilesInRow(24, 7), 0);
}

TEST(TileGridTest, IndicesRunFromTheHorizonUpWithUpperAndLowerTilesAlternating) {
    const std::vector<TileGridCell> cells = TileGrid::Cells(24);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(cells[i].row, 0);
        EXPECT_DOUBLE_EQ(cells[i].pitch, 0);
        EXPECT_NEAR(cells[i].yaw, 15.0 * i, 1e-9);
    }
    // After the 24 horizon tiles each yaw takes two indices, the upper tile on the even one and
    // the lower on the odd one.
    EXPECT_DOUBLE_EQ(cells[24].yaw, 0);
    EXPECT_DOUBLE_EQ(cells[24].pitch, 15);
    EXPECT_DOUBLE_EQ(cells[25].yaw, 0);
    EXPECT_DOUBLE_EQ(cells[25].pitch, -15);
    EXPECT_NEAR(cells[26].yaw, 15, 1e-9);
    EXPECT_DOUBLE_EQ(cells[26].pitch, 15);
    EXPECT_EQ(cells[72].row, 2);  // 24 + 2 * 24
    // Index 74 is the second upper tile of row 2, which starts at 72. That ring holds 23 tiles, so
    // the step is 360 / 23 and no longer 15 degrees.
    EXPECT_NEAR(cells[74].yaw, 360.0 / 23, 1e-9);
    EXPECT_DOUBLE_EQ(cells[208].pitch, 90);
    EXPECT_DOUBLE_EQ(cells[209].pitch, -90);
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i].index, static_cast<int>(i));

    // With 48 segments the extra tile of the 60-degree ring sits just under 360.
    const std::vector<TileGridCell> cells48 = TileGrid::Cells(48);
    int ring60 = 0;
    double lastYaw = 0;
    for (const TileGridCell& cell : cells48) {
        // An exact comparison works because the rings are 7.5 degrees apart, which a double holds
        // exactly. The lower ring at -60 is left out, so the count is for one ring.
        if (cell.pitch == 60) {
            ++ring60;
            lastYaw = cell.yaw;
        }
    }
    EXPECT_EQ(ring60, 28);
    EXPECT_GT(lastYaw, 359.99);
    EXPECT_LT(lastYaw, 360);
    EXPECT_DOUBLE_EQ(cells48[790].pitch, 90);
    EXPECT_DOUBLE_EQ(cells48[791].pitch, -90);
}

TEST(TileGridTest, BorderPixelsScaleWithTheLevelWidthAndInsetsFollowTheStartLevel) {
    // At a level width of 12288 the border equals the ring's factor, and it grows in proportion:
    // row 5 has factor 16, so a width of 1536 gives 1536 / 12288 * 16 = 2.
    const std::vector<int> factors24 = {3, 3, 10, 8, 15, 16, 9};
    for (int row = 0; row < 7; ++row) {
        EXPECT_DOUBLE_EQ(TileGrid::BorderPixels(12288, 24, row), factors24[row]);
        EXPECT_DOUBLE_EQ(TileGrid::BorderPixels(24576, 24, row), 2.0 * factors24[row]);
    }
    const std::vector<int> factors48 = {0, 0, 1, 2, 3, 3, 4, 5, 5, 6, 6, 7, 5};
    for (int row = 0; row < 13; ++row) EXPECT_EQ(TileGrid::BorderFactor(48, row), factors48[row]);
    EXPECT_DOUBLE_EQ(TileGrid::BorderPixels(1536, 24, 5), 2.0);

    // With true the top level gets 2 and each level below it half as much, so level 0 of three has
    // 0.5. With false the inset is 2 to the power of the level, so level 3 has 8.
    EXPECT_DOUBLE_EQ(TileGrid::UvInset(0, 1, true), 2);  // one level: start level is the top
    EXPECT_DOUBLE_EQ(TileGrid::UvInset(0, 3, true), 0.5);
    EXPECT_DOUBLE_EQ(TileGrid::UvInset(2, 3, true), 2);
    EXPECT_DOUBLE_EQ(TileGrid::UvInset(0, 3, false), 1);
    EXPECT_DOUBLE_EQ(TileGrid::UvInset(3, 4, false), 8);

    const auto levels = TileGrid::Build({24, 1536, 3, 1536, 6144});
    ASSERT_EQ(levels.size(), 3u);
    for (int level = 0; level < 3; ++level) {
        ASSERT_EQ(levels[level].size(), 210u);
        const TilePlacement& tile = levels[level][150];
        // The level width doubles from 1536, and 1536 / 24 segments is 64 pixels for a tile of
        // level 0.
        EXPECT_EQ(tile.width, 64 << level);
        EXPECT_EQ(tile.level, level);
        EXPECT_EQ(tile.index, 150);
        EXPECT_DOUBLE_EQ(tile.uvInset, std::exp2(level));
    }
    EXPECT_DOUBLE_EQ(levels[1][0].borderPixels, 3072 / 12288.0 * 3);
    // Index 209 is the lower pole tile, whose factor is 9, so the border is a fraction of a pixel
    // count: 1.125.
    EXPECT_DOUBLE_EQ(levels[0][209].borderPixels, 1536 / 12288.0 * 9);
    EXPECT_TRUE(TileGrid::Build({25, 1536, 3, 1536, 6144}).empty());
    EXPECT_TRUE(TileGrid::Build({24, 0, 3, 0, 0}).empty());
}

TEST(TileGridTest, AngleHelpersMatchTheWorkedExample) {
    // 15-degree segments, 256-pixel tiles with 16 border pixels.
    const double sfov = TileGrid::WidenAngle(15, 256 - 16, 256);
    // Widening scales the tangent of the half angle, not the angle: tan(7.5°) * 256 / 240 =
    // 0.14043, whose arctangent doubled is 15.987 degrees. Scaling the angle itself would give 16.
    EXPECT_NEAR(sfov, 15.987, 0.001);
    EXPECT_NEAR(TileGrid::AngleScale(90, 1, sfov), 0.14043, 0.00001);
    // The width is 1920 * tan(7.5°) / tan(36°), about 347.9 for one segment, and 24 segments make
    // about 8350.
    EXPECT_NEAR(TileGrid::AngleScale(72, 1920, 15) * 24, 8350, 5);
    EXPECT_DOUBLE_EQ(TileGrid::WidenAngle(30, 100, 100), 30);
}

TEST(TileGridTest, PlacementFollowsItsFormulas) {
    const double angle = 15;
    const double s = 256;
    const double b = 16;
    const double u = 1;
    // The distance at which a tile 200 units wide spans the 15 degrees: 100 / tan(7.5°) = 759.58.
    const double d = 100 / std::tan(angle / 2 * DEG);

    const TilePlacement ahead = TileGrid::MakeTilePlacement(0, 0, s, angle, 0, 0, b, u);
    EXPECT_NEAR(ahead.distance, 759.58, 0.01);
    EXPECT_NEAR(ahead.axisX, 0, 1e-9);
    EXPECT_NEAR(ahead.axisY, 0, 1e-9);
    EXPECT_NEAR(ahead.axisZ, -d, 1e-9);
    EXPECT_DOUBLE_EQ(ahead.projectionScale, 200 / (s - b - u));
    EXPECT_NEAR(ahead.imageAngle, 15.987, 0.001);
    const double t = std::tan(ahead.imageAngle / 2 * DEG);
    // Corners lie on the plane z = -1 and go bottom left, top left, bottom right, top right. They
    // use the widened imageAngle, so the border is part of the picture's area.
    const std::vector<double> corners = {-t, -t, -1, -t, t, -1, t, -t, -1, t, t, -1};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(ahead.vertexPositions[i], corners[i], 1e-12) << i;
    const double depth = d * s / (s - 1);
    EXPECT_DOUBLE_EQ(ahead.tileDepth, depth);
    // Half the full tile in scene units. The scale is 200 / (256 - 16 - 1), so the whole tile,
    // border included, is wider than 200 and half is about 107.1.
    const double half = s * ahead.projectionScale / 2;
    EXPECT_NEAR(ahead.pointX, -half, 1e-9);
    EXPECT_NEAR(ahead.pointY, -half, 1e-9);
    EXPECT_NEAR(ahead.pointZ, depth, 1e-9);
    EXPECT_EQ(ahead.width, 256);

    // Yaw 90: the centre point lies on -x, the corner directions toward +x (their x runs opposite).
    const TilePlacement right = TileGrid::MakeTilePlacement(0, 1, s, angle, 90, 0, b, u);
    EXPECT_NEAR(right.axisX, -d, 1e-9);
    EXPECT_NEAR(right.axisZ, 0, 1e-9);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(right.vertexPositions[c * 3], 1, 1e-12);
    EXPECT_NEAR(right.pointX, depth, 1e-9);
    EXPECT_NEAR(right.pointZ, half, 1e-9);
    EXPECT_DOUBLE_EQ(right.tileYaw, 90);

    // Pitch 90: straight up.
    const TilePlacement up = TileGrid::MakeTilePlacement(0, 208, s, angle, 0, 90, b, u);
    EXPECT_NEAR(up.axisY, d, 1e-9);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(up.vertexPositions[c * 3 + 1], 1, 1e-12);
    EXPECT_DOUBLE_EQ(up.tilePitch, 90);

    // A general tile: the centre direction is the mean of the corners with x mirrored.
    const TilePlacement any = TileGrid::MakeTilePlacement(2, 40, s, angle, 37.5, -22.5, b, u);
    double mx = 0;
    double my = 0;
    double mz = 0;
    for (int c = 0; c < 4; ++c) {
        mx += any.vertexPositions[c * 3];
        my += any.vertexPositions[c * 3 + 1];
        mz += any.vertexPositions[c * 3 + 2];
    }
    // The sum is not divided by four, since scaling it to length d removes any common factor.
    const double scale = d / std::sqrt(mx * mx + my * my + mz * mz);
    EXPECT_NEAR(-mx * scale, any.axisX, 1e-9);
    EXPECT_NEAR(my * scale, any.axisY, 1e-9);
    EXPECT_NEAR(mz * scale, any.axisZ, 1e-9);

    // Degenerate sizes stay finite.
    const TilePlacement tiny = TileGrid::MakeTilePlacement(0, 0, 1, angle, 0, 0, 0.5, 2);
    // A tile size of 1 makes the divisor s - 1 of the depth formula zero, which would give
    // infinity without special handling.
    EXPECT_TRUE(std::isfinite(tiny.tileDepth));
    EXPECT_TRUE(std::isfinite(tiny.pointX));
    // Here s - b - u is 1 - 0.5 - 2 = -1.5; a tile with no usable width must get scale 0, not a
    // negative one.
    EXPECT_DOUBLE_EQ(tiny.projectionScale, 0);
}
