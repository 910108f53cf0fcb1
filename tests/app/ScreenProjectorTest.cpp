#include "app/ScreenProjector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "streaming/TileGrid.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The axis and corners of the 24-segment tile at (yaw, pitch), as the grid places them.
TilePlacement Tile(double yaw, double pitch) {
    return TileGrid::MakeTilePlacement(0, 0, 256, 15, yaw, pitch, 0, 0);
}

void ExpectSamePoint(const ScreenPoint& a, const ScreenPoint& b) {
    EXPECT_NEAR(a.pointX, b.pointX, 1e-9);
    EXPECT_NEAR(a.pointY, b.pointY, 1e-9);
    EXPECT_NEAR(a.pointZ, b.pointZ, 1e-9);
}

TEST(ScreenProjectorTest, TheFieldOfViewSpansTheLongerSide) {
    ScreenProjector landscape;
    landscape.Update(800, 400, 0, 0, 72, 15, 0);
    EXPECT_FALSE(landscape.needsSetup);
    EXPECT_NEAR(landscape.focalX, 1.37638, 1e-5);
    EXPECT_NEAR(landscape.focalY, 2.75276, 1e-5);
    EXPECT_NEAR(landscape.wideFocalX, 1 / std::tan(51 * std::numbers::pi / 180), 1e-9);
    ScreenProjector portrait;
    portrait.Update(400, 800, 0, 0, 72, 15, 0);
    EXPECT_NEAR(portrait.focalX, 2.75276, 1e-5);
    EXPECT_NEAR(portrait.focalY, 1.37638, 1e-5);
    EXPECT_EQ(portrait.imageWidth, 400);
    EXPECT_EQ(portrait.cameraFov, 72);
}

TEST(ScreenProjectorTest, DirectionsAreHeldNearALevelViewButNotLookingStraightDown) {
    ScreenProjector level;
    level.Update(800, 600, 0, 0, 72, 15, 0);
    // 100 degrees to the side is placed as if it were 60; a wide clamp leaves it where it is.
    ExpectSamePoint(level.ProjectDirection(100, 10), level.ProjectDirection(60, 10));
    const ScreenPoint front = level.ProjectDirection(0, 0);
    EXPECT_NEAR(front.pointX, 400, 1e-9);
    EXPECT_NEAR(front.pointY, 300, 1e-9);
    EXPECT_LT(front.pointZ, 0);
    // Half-way down, half of the clamp applies: 0.5 x 100 + 0.5 x 60.
    ScreenProjector halfDown;
    halfDown.Update(800, 600, 0, -45, 72, 15, 0);
    ExpectSamePoint(halfDown.ProjectDirection(100, -60), halfDown.ProjectDirection(80, -60, 360));
    ScreenProjector down;
    down.Update(800, 600, 0, -90, 72, 15, 0);
    ExpectSamePoint(down.ProjectDirection(100, -80), down.ProjectDirection(100, -80, 360));
    // The camera's yaw moves by 360 toward the direction first.
    ScreenProjector wrapped;
    wrapped.Update(800, 600, 170, 0, 72, 15, 0);
    const ScreenPoint across = wrapped.ProjectDirection(-175, 0);
    EXPECT_EQ(wrapped.cameraYaw, -190);
    ScreenProjector plain;
    plain.Update(800, 600, -190, 0, 72, 15, 0);
    ExpectSamePoint(across, plain.ProjectDirection(-175, 0));
}

TEST(ScreenProjectorTest, ADirectionFarFromTheCameraPitchIsOffTheImage) {
    ScreenProjector p;
    p.Update(800, 600, 0, 30, 72, 15, 0);
    (void)p.ProjectDirection(0, 30);
    const double lastDepth = p.pointZ;
    const ScreenPoint behind = p.ProjectDirection(0, -61);
    EXPECT_EQ(behind.pointX, -800);
    EXPECT_EQ(behind.pointY, -600);
    EXPECT_EQ(behind.pointZ, lastDepth);
}

TEST(ScreenProjectorTest, RollTurnsTheImagePositionAboutTheCentre) {
    ScreenProjector flat;
    flat.Update(800, 600, 0, 0, 72, 15, 0);
    const ScreenPoint unrolled = flat.ProjectDirection(20, 10);
    ScreenProjector rolled;
    rolled.Update(800, 600, 0, 0, 72, 15, 90);
    const ScreenPoint turned = rolled.ProjectDirection(20, 10);
    EXPECT_NEAR(turned.pointX - 400, -(unrolled.pointY - 300), 1e-6);
    EXPECT_NEAR(turned.pointY - 300, unrolled.pointX - 400, 1e-6);
}

TEST(ScreenProjectorTest, APointInTheCameraPlaneHasNoPositionAndIsNeverVisible) {
    ScreenProjector p;
    p.Update(640, 480, 0, 0, 72, 15, 0);
    p.TransformPoint(1, 0, 0);  // straight to the side: z' is exactly 0
    EXPECT_EQ(p.pointZ, 0);
    EXPECT_TRUE(std::isnan(p.ndcX));
    const std::array<double, 12> corners{};
    EXPECT_FALSE(p.IsVisible(1, 0, 0, corners));

    // A camera looking straight up sees the horizon direction in its plane; a bad yaw is no number at all.
    ScreenProjector up;
    up.cosPitch = 0;
    up.sinPitch = 1;
    up.cameraPitch = 90;
    up.imageWidth = 640;
    up.imageHeight = 480;
    up.focalX = up.focalY = 1;
    for (const ScreenPoint& point : {up.ProjectDirection(0, 0), up.ProjectDirection(NaN, 10)}) {
        EXPECT_EQ(point.pointX, -640);
        EXPECT_EQ(point.pointY, -480);
        EXPECT_TRUE(std::isfinite(point.pointZ));
    }
    ScreenProjector never;
    const ScreenPoint unset = never.ProjectDirection(10, 10);
    EXPECT_TRUE(std::isfinite(unset.pointX) && std::isfinite(unset.pointY));
}

TEST(ScreenProjectorTest, TilesAreVisibleByTheirCentreOrByTheirCornersInTheWidenedView) {
    ScreenProjector p;
    // The viewer's yaw counts the other way: the tile at yaw 30 is ahead of a view at -30.
    p.Update(640, 480, -30, 15, 72, 15, 0);
    const TilePlacement ahead = Tile(30, 15);
    EXPECT_TRUE(p.IsVisible(ahead.axisX, ahead.axisY, ahead.axisZ, ahead.vertexPositions));
    EXPECT_NEAR(p.DistanceSquaredTo(-ahead.distance), 0, 1e-6);
    // The corner lists are stored mirrored: read unmirrored they would lie 60 degrees away.
    std::array<double, 12> unmirrored = ahead.vertexPositions;
    for (size_t c = 0; c < 4; ++c) unmirrored[c * 3] = -unmirrored[c * 3];
    EXPECT_TRUE(p.IsQuadVisible(ahead.vertexPositions));
    EXPECT_FALSE(p.IsQuadVisible(unmirrored));

    struct Case {
        double tileYaw;
        bool visible;
    };
    ScreenProjector level;
    level.Update(640, 480, 0, 0, 72, 15, 0);
    // Half the view spans 36 degrees; a tile's half is 7.5: at 40 its inner corners are in view, at 45 the
    // corners are not, at 55 the centre is beyond the widened view (51) and the corners are not asked.
    for (const Case& c : {Case{20, true}, Case{-40, true}, Case{40, true}, Case{45, false}, Case{55, false},
                          Case{180, false}}) {
        const TilePlacement tile = Tile(c.tileYaw, 0);
        EXPECT_EQ(level.IsVisible(tile.axisX, tile.axisY, tile.axisZ, tile.vertexPositions), c.visible)
            << c.tileYaw;
    }
    // The corner test leaves the centre's transformed point for the distance.
    const TilePlacement side = Tile(40, 0);
    (void)level.IsVisible(side.axisX, side.axisY, side.axisZ, side.vertexPositions);
    const double expected = side.distance * std::sin(40 * std::numbers::pi / 180);
    EXPECT_NEAR(
        level.DistanceSquaredTo(-side.distance),
        expected * expected + std::pow(side.distance * (1 - std::cos(40 * std::numbers::pi / 180)), 2), 1e-6);
}

TEST(ScreenProjectorTest, ATileLargerThanTheViewWithCornersOnOppositeSidesIsVisible) {
    ScreenProjector p;
    p.Update(100, 100, 0, 0, 90, 0, 0);  // focal 1: a corner (x, y, -1) projects to (-x, -y)
    // Corners below and above the view, in it across: visible at the second corner.
    EXPECT_TRUE(p.IsQuadVisible({0, 2, -1, 0, -2, -1, 5, 5, -1, 5, 5, -1}));
    // Left and right of it, in it up and down.
    EXPECT_TRUE(p.IsQuadVisible({3, 0, -1, -3, 0, -1, 5, 5, -1, 5, 5, -1}));
    // All four beyond the same side.
    EXPECT_FALSE(p.IsQuadVisible({3, 0, -1, 3, 2, -1, 4, -2, -1, 5, 0.5, -1}));
    // Beyond opposite corners of the view, nothing within either range.
    EXPECT_FALSE(p.IsQuadVisible({3, 3, -1, -3, -3, -1, 3, -3, -1, -3, 3, -1}));
}

}  // namespace
