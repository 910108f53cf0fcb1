/*
 * Checks by construction alone, with no renderer or fixture, that a tile stores its placement
 * arguments in the right fields and starts out neither shown, busy, loaded nor visible.
 */
#include "render/PanoramaTile.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

TEST(PanoramaTileTest, ConstructorKeepsPlacementAndStartsWithNothingLoaded) {
    // The corners run 0, 0.5, 1.0 up to 5.5, values a double holds exactly, so the whole array can
    // be compared with plain equality.
    std::array<double, 12> corners{};
    for (size_t i = 0; i < corners.size(); ++i) corners[i] = 0.5 * static_cast<double>(i);
    // Nearly all the numbers differ, so two swapped arguments would fail an expectation below.
    const PanoramaTile tile(1, 2, 3, 0.25, 4, 5, 6, 99, 7, 8, 9, 10, 11, 12, 256, true, corners);

    EXPECT_EQ(tile.pointX, 1);
    EXPECT_EQ(tile.pointY, 2);
    EXPECT_EQ(tile.pointZ, 3);
    EXPECT_EQ(tile.projectionScale, 0.25);
    EXPECT_EQ(tile.axisX, 4);
    EXPECT_EQ(tile.axisY, 5);
    EXPECT_EQ(tile.axisZ, 6);
    EXPECT_EQ(tile.tilePitch, 7);
    EXPECT_EQ(tile.tileYaw, 8);
    EXPECT_EQ(tile.pitch, 9);
    EXPECT_EQ(tile.yaw, 10);
    EXPECT_EQ(tile.borderPixels, 11);
    EXPECT_EQ(tile.uvInset, 12);
    EXPECT_EQ(tile.width, 256);
    EXPECT_TRUE(tile.wanted);
    EXPECT_EQ(tile.vertexPositions, corners);

    EXPECT_FALSE(tile.shown);
    EXPECT_FALSE(tile.busy);
    EXPECT_FALSE(tile.requestFailed);
    EXPECT_FALSE(tile.bytesReceived);
    EXPECT_FALSE(tile.decodePending);
    EXPECT_FALSE(tile.visible);
    EXPECT_EQ(tile.placeholderState, 0);
    EXPECT_EQ(tile.screenDistance, 0);
    EXPECT_EQ(tile.distanceKey, 0);
    EXPECT_EQ(tile.downloadState, 0);
    EXPECT_EQ(tile.localBytes, 0);
    EXPECT_EQ(tile.downloadedBytes, 0);
    EXPECT_FALSE(tile.imageBytes);
    EXPECT_FALSE(tile.tileBitmap.has_value());
    // Asserted rather than expected, because the next two lines dereference the sprite.
    ASSERT_TRUE(tile.sprite);
    EXPECT_FALSE(tile.sprite->bitmap);
    EXPECT_EQ(tile.sprite->NumChildren(), 0);

    const PanoramaTile unwanted(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 128, false, corners);
    EXPECT_FALSE(unwanted.wanted);
}
