// The level of detail: which level is drawn and which one is filled for a field of view and a screen, and the
// scheduling passes over the level being filled (visibility, decodes, wanted tiles, placeholders), with the
// reset and the failure clearing of the pyramid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiteVisitFixture.h"
#include "app/ShellRecords.h"

namespace {

class LevelOfDetailTest : public SiteVisitTest {
protected:
    void SetUp() override {
        SiteVisitTest::SetUp();
        PanoramaViewer::SiteStreamCalls& calls = PanoramaViewer::visit.calls;
        calls.requestLevelFile = [this](int level) { levelRequests.push_back(level); };
        calls.scheduleTiles = [](const std::shared_ptr<PanoramaViewer::TileList>&) { return false; };
        PanoramaViewer::shell.viewFov = 72;
    }

    // 24 segments of 64 pixels, five levels, level 1 skipped, levels 0 to 2 fetched whole.
    void MakeFiveLevels() { MakePyramid(24, 64, 5, 2, 3); }

    // Level L being filled and drawn, fetched tile by tile.
    void FillLevel(int level) {
        PanoramaViewer& v = viewer();
        v.shownLevel = v.currentLevel = level;
        v.currentLevelTiles = v.levels.at(level);
        v.decodeImmediately = level < PanoramaViewer::visit.wholeLevelCount;
        v.screenProjector.needsSetup = true;
        v.tilePrioritiesDirty = true;
    }

    void GiveBytes(int level, int index) {
        Tile(level, index).imageBytes =
            std::make_shared<const std::string>(Jpeg(Tile(level, index).width, Tile(level, index).width));
        Tile(level, index).bytesReceived = true;
    }

    std::vector<int> levelRequests;
};

TEST_F(LevelOfDetailTest, LevelFollowsTheFieldOfViewAndTheScreen) {
    struct Case {
        const char* name;
        double fov;
        bool vr;
        double vrZoom;
        int shown;
        int current;
        int target;
        int width;
    };
    const std::vector<Case> cases = {
        // About 8350 pixels are needed; level 3 would need more than 1.45 x 6144.
        {"72 degrees", 72, false, 0, 2, 2, 2, 6144},
        {"60 degrees", 60, false, 0, 3, 3, 3, 12288},
        {"30 degrees", 30, false, 0, 4, 4, 4, 24576},
        // Wide views keep level 0 while the level being filled is the next one loaded.
        {"160 degrees", 160, false, 0, 0, 2, 2, 1536},
        // In VR the shown level is at least 1, the climb stops at 2, and full zoom shows one more.
        {"VR wide", 120, true, 0, 1, 2, 2, 3072},
        {"VR narrow", 20, true, 0, 2, 2, 2, 6144},
        {"VR full zoom", 20, true, 1, 3, 3, 3, 6144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        MakeFiveLevels();
        for (int level = 0; level < 5; ++level) ShowLevel(level);
        GpuRenderer::vrMode = c.vr;
        PanoramaViewer::shell.vrZoom = c.vrZoom;
        ViewerConfig::eyeViewportWidth = 960;
        ViewerConfig::eyeViewportHeight = 1080;
        PanoramaViewer::visit.vrViewChanged = true;
        viewer().ChooseLevel(c.fov, c.fov);
        EXPECT_EQ(viewer().shownLevel, c.shown);
        EXPECT_EQ(viewer().currentLevel, c.current);
        EXPECT_EQ(viewer().targetLevel, c.target);
        EXPECT_EQ(viewer().neededLevelWidth, c.width);
        EXPECT_FALSE(PanoramaViewer::visit.vrViewChanged);
    }
}

TEST_F(LevelOfDetailTest, DrawnLevelNeverPassesAnIncompleteLowerLevel) {
    MakeFiveLevels();
    ShowLevel(0);
    // Level 2 is incomplete: a demand for level 3 shows and fills level 2 first.
    viewer().ChooseLevel(60, 60);
    EXPECT_EQ(viewer().shownLevel, 2);
    EXPECT_EQ(viewer().currentLevel, 2);
    EXPECT_EQ(viewer().targetLevel, 3);
    EXPECT_EQ(viewer().neededLevelWidth, 6144);

    // Failed tiles count toward completion.
    viewer().levelStats[2].tilesDone = 100;
    viewer().levelStats[2].tilesFailed = TileCount() - 100;
    viewer().ChooseLevel(60, 60);
    EXPECT_EQ(viewer().shownLevel, 3);

    // Level 0 incomplete: it stays shown, whatever is demanded.
    viewer().levelStats[0].tilesDone = TileCount() - 1;
    viewer().ChooseLevel(30, 30);
    EXPECT_EQ(viewer().shownLevel, 0);
    EXPECT_EQ(viewer().currentLevel, 0);
    EXPECT_EQ(viewer().targetLevel, 4);
}

TEST_F(LevelOfDetailTest, LevelHoldsWhileTheViewWidensAndBeforeLevelZeroIsOnTheGpu) {
    MakeFiveLevels();
    for (int level = 0; level < 5; ++level) ShowLevel(level);

    // Widening at level 0: nothing changes.
    viewer().ChooseLevel(72, 60);
    EXPECT_EQ(viewer().shownLevel, 0);
    EXPECT_EQ(viewer().currentLevel, 0);
    viewer().ChooseLevel(72, 72 / 1.0004);
    EXPECT_EQ(viewer().shownLevel, 2);

    // The renderer still misses level-0 tiles: only the aim moves, past the skipped level 1.
    viewer().shownLevel = viewer().currentLevel = viewer().targetLevel = 0;
    GpuRenderer::missingTiles = 3;
    viewer().UpdateLevelForFov(30, 0, 30);
    EXPECT_EQ(viewer().shownLevel, 0);
    EXPECT_EQ(viewer().currentLevel, 0);
    EXPECT_EQ(viewer().targetLevel, 2);
    EXPECT_TRUE(levelRequests.empty());
}

TEST_F(LevelOfDetailTest, LevelChoiceIsFrozenDuringTheFlightExceptWhileItWaits) {
    MakeFiveLevels();
    for (int level = 0; level < 5; ++level) ShowLevel(level);
    for (const std::string_view state : {TransitionState::FADE_IN, TransitionState::START_LOAD,
                                         TransitionState::FADE_OUT, TransitionState::FREEZE}) {
        SCOPED_TRACE(std::string(state));
        viewer().shownLevel = viewer().currentLevel = 0;
        viewer().currentLevelTiles = viewer().levels[0];
        viewer().levelWidth = viewer().level0Width;
        PanoramaViewer::shell.transitionState = std::string(state);
        viewer().UpdateLevelForFov(60, 0, 60);
        const bool frozen = state != TransitionState::FREEZE;
        EXPECT_EQ(viewer().shownLevel, frozen ? 0 : 3);
        EXPECT_EQ(viewer().currentLevel, frozen ? 0 : 3);
        if (!frozen) {
            // Entered at its width.
            EXPECT_EQ(viewer().levelWidth, 12288);
            EXPECT_EQ(viewer().currentLevelTiles, viewer().levels[3]);
        }
    }
}

TEST_F(LevelOfDetailTest, AnotherLevelIsNotEnteredWhileALevelFileIsInFlight) {
    MakeFiveLevels();
    for (int level = 0; level < 5; ++level) ShowLevel(level);
    viewer().levelFilesInFlight = 1;
    viewer().UpdateLevelForFov(60, 0, 60);
    EXPECT_EQ(viewer().currentLevel, 3);
    EXPECT_EQ(viewer().levelWidth, 1536);  // not entered
    EXPECT_EQ(viewer().currentLevelTiles, viewer().levels[3]);
}

TEST_F(LevelOfDetailTest, PlaceholdersFollowTheClock) {
    MakeFiveLevels();
    ShowLevel(0);
    FillLevel(4);
    FrameClock::state.now = 1000;
    // Tile 0 lies straight ahead.
    ASSERT_TRUE(viewer().ScheduleTiles(viewer().currentLevelTiles) == false);
    PanoramaTile& ahead = Tile(4, 0);
    EXPECT_TRUE(ahead.visible);
    EXPECT_TRUE(ahead.wanted);
    EXPECT_EQ(ahead.downloadState, 1000);
    EXPECT_GT(viewer().tilesWanted, 0);

    // Wanted for 2000 ms or less: no placeholder.
    FrameClock::state.now = 3000;
    (void)viewer().ScheduleTiles(viewer().currentLevelTiles);
    EXPECT_EQ(ahead.placeholderState, 0);
    FrameClock::state.now = 3001;
    (void)viewer().ScheduleTiles(viewer().currentLevelTiles);
    EXPECT_EQ(ahead.placeholderState, 1);

    // A failed tile shows "error" at the next pass; a shown tile loses its placeholder at the next pass.
    viewer().SetTileState(4, 0, -1);
    PanoramaTile& next = Tile(4, 1);
    next.shown = true;
    next.placeholderState = 1;
    (void)viewer().ScheduleTiles(viewer().currentLevelTiles);
    EXPECT_EQ(ahead.placeholderState, -1);
    EXPECT_EQ(next.placeholderState, 0);
}

TEST_F(LevelOfDetailTest, NewTilesAreWantedOnlyAfterTheViewWasStillAndWithNoLevelFileInFlight) {
    MakeFiveLevels();
    ShowLevel(0);
    FillLevel(4);
    FrameClock::state.now = 500;
    viewer().prefetchHoldUntil = 600;
    (void)viewer().ScheduleTiles(viewer().currentLevelTiles);
    EXPECT_EQ(viewer().tilesWanted, 0);
    EXPECT_FALSE(Tile(4, 0).wanted);

    FrameClock::state.now = 601;
    viewer().levelFilesInFlight = 1;
    (void)viewer().ScheduleTiles(viewer().currentLevelTiles);
    EXPECT_EQ(viewer().tilesWanted, 0);

    viewer().levelFilesInFlight = 0;
    (void)viewer().ScheduleTiles(viewer().currentLevelTiles);
    EXPECT_GT(viewer().tilesWanted, 0);
    EXPECT_TRUE(Tile(4, 0).wanted);
    // Out of view: not wanted, and last in the order.
    EXPECT_FALSE(Tile(4, 12).visible);
    EXPECT_FALSE(Tile(4, 12).wanted);
    EXPECT_EQ(Tile(4, 12).distanceKey, PanoramaTile::UNWANTED_DISTANCE_KEY);

    // Without an open site nothing is wanted.
    viewer().siteUrl.reset();
    (void)viewer().ScheduleTiles(viewer().currentLevelTiles);
    EXPECT_EQ(viewer().tilesWanted, 0);
}

TEST_F(LevelOfDetailTest, PassDecodesOneVisibleTileAboveLevelZeroAndOnePrefetchChoice) {
    MakeFiveLevels();
    ShowLevel(0);
    FillLevel(3);
    // Tile 12 looks backwards; tiles 24 and 25 lie just above and below the view's centre.
    for (int index : {12, 24, 25}) GiveBytes(3, index);
    EXPECT_TRUE(viewer().ScheduleTiles(viewer().currentLevelTiles));
    EXPECT_TRUE(Tile(3, 12).decodePending);
    EXPECT_TRUE(Tile(3, 24).decodePending);
    EXPECT_FALSE(Tile(3, 25).decodePending);
    EXPECT_EQ(platform::ImageDecoder::Pending(), 2);

    EXPECT_FALSE(viewer().ScheduleTiles(viewer().currentLevelTiles));
    EXPECT_TRUE(Tile(3, 25).decodePending);
    EXPECT_EQ(platform::ImageDecoder::Pending(), 3);
}

TEST_F(LevelOfDetailTest, LevelsFetchedWholeAreNotCulledAndDecodeEveryTileInOnePass) {
    MakeFiveLevels();
    ShowLevel(0);
    FillLevel(2);
    for (int index = 0; index < TileCount(); ++index) GiveBytes(2, index);
    EXPECT_FALSE(viewer().ScheduleTiles(viewer().currentLevelTiles));
    // Shown at level 2 above level 0, so one decode, at the first tile.
    EXPECT_EQ(platform::ImageDecoder::Pending(), 1);
    EXPECT_EQ(viewer().missingVisibleTiles, 0);

    // At level 0 every tile with bytes is decoded in the one pass.
    TearDown();
    SetUp();
    MakeFiveLevels();
    for (int index = 0; index < TileCount(); ++index) GiveBytes(0, index);
    EXPECT_FALSE(viewer().ScheduleTiles(viewer().currentLevelTiles));
    EXPECT_EQ(platform::ImageDecoder::Pending(), TileCount());
    EXPECT_EQ(viewer().missingVisibleTiles, TileCount());
}

TEST_F(LevelOfDetailTest, CompleteLevelEndsThePassAtOnceUntilItsFailuresAreCleared) {
    MakeFiveLevels();
    ShowLevel(0);
    FillLevel(4);
    for (int index = 0; index < TileCount(); ++index) {
        if (index % 2 == 0)
            Tile(4, index).shown = true;
        else
            viewer().SetTileState(4, index, -1);
    }
    // The first pass counts; the level is then complete.
    (void)viewer().ScheduleTiles(viewer().currentLevelTiles);
    EXPECT_EQ(viewer().levelStats[4].tilesDone + viewer().levelStats[4].tilesFailed, TileCount());
    viewer().tilesWanted = 42;
    EXPECT_FALSE(viewer().ScheduleTiles(viewer().currentLevelTiles));
    EXPECT_EQ(viewer().tilesWanted, 42);  // untouched

    viewer().SetTileState(0, 0, -1);
    viewer().levelBuilt.assign(viewer().levelBuilt.size(), true);
    viewer().ClearFailedTiles();
    for (int level : {0, 4}) EXPECT_EQ(viewer().levelStats[level].tilesFailed, 0);
    EXPECT_FALSE(Tile(4, 1).requestFailed);
    EXPECT_FALSE(Tile(4, 1).busy);
    EXPECT_FALSE(Tile(0, 0).requestFailed);
    // Tile 0 of a level was failed: level 0 runs a pass again when it is next entered.
    EXPECT_FALSE(viewer().levelBuilt[0]);
    EXPECT_TRUE(viewer().levelBuilt[4]);
    FrameClock::state.now = 10000;
    (void)viewer().ScheduleTiles(viewer().currentLevelTiles);
    EXPECT_GT(viewer().tilesWanted, 0);
}

TEST_F(LevelOfDetailTest, WaitingForLevelZeroEndsWhenItsVisibleTilesAreShownFailedOrTheSiteFails) {
    EXPECT_TRUE(viewer().HasMissingVisibleTile(72));  // no header yet
    MakeFiveLevels();
    EXPECT_TRUE(viewer().HasMissingVisibleTile(72));
    // Only what lies in view counts.
    for (int index = 0; index < TileCount(); ++index) {
        if (Tile(0, index).tileYaw < 60 || Tile(0, index).tileYaw > 300) Tile(0, index).shown = true;
    }
    EXPECT_FALSE(viewer().HasMissingVisibleTile(72));
    EXPECT_TRUE(viewer().HasMissingVisibleTile(170));

    for (int index = 0; index < TileCount(); ++index) Tile(0, index).shown = false;
    for (int index = 0; index < TileCount(); ++index) viewer().SetTileState(0, index, -1);
    EXPECT_FALSE(viewer().HasMissingVisibleTile(72));

    for (int index = 0; index < TileCount(); ++index) viewer().SetTileState(0, index, 0);
    EXPECT_TRUE(viewer().HasMissingVisibleTile(72));
    viewer().siteStreamState = std::string(DownloadState::ERROR_SERVER);
    EXPECT_FALSE(viewer().HasMissingVisibleTile(72));
    viewer().siteStreamState = std::string(DownloadState::ERROR_READ);
    EXPECT_FALSE(viewer().HasMissingVisibleTile(72));
}

TEST_F(LevelOfDetailTest, ResetClearsTheShownStateAndKeepsOrDropsTheBytes) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep tiles" : "drop tiles");
        TearDown();
        SetUp();
        MakeFiveLevels();
        GiveBytes(3, 5);
        PanoramaTile& tile = Tile(3, 5);
        tile.shown = tile.wanted = true;
        viewer().SetTileState(3, 5, -1);
        tile.placeholderState = -1;
        viewer().drawnFov = viewer().drawnYaw = 5;
        viewer().Reset(keep);
        EXPECT_EQ((tile.imageBytes != nullptr), keep);
        EXPECT_FALSE(tile.shown);
        EXPECT_FALSE(tile.bytesReceived);
        EXPECT_FALSE(tile.wanted);
        EXPECT_FALSE(tile.busy);
        EXPECT_FALSE(tile.requestFailed);
        EXPECT_EQ(tile.placeholderState, 0);
        EXPECT_EQ(viewer().siteUrl.has_value(), keep);
        // The next frame counts as a change.
        EXPECT_EQ(viewer().drawnFov, 0);
        EXPECT_EQ(viewer().drawnYaw, 0);
    }
}

TEST_F(LevelOfDetailTest, DisplayWithoutAGpuShowsTheFinestPictureAndThePlaceholders) {
    MakeFiveLevels();
    viewer().wantGpu = false;
    viewer().SetUpDisplayListRenderer();
    ASSERT_TRUE(viewer().tileSpriteLayer);
    ASSERT_EQ(viewer().tileSpriteLayer->NumChildren(), TileCount());
    const auto picture = [](int side) {
        platform::Bitmap bitmap(side, side);
        bitmap.Fill(0xFF808080);
        return bitmap;
    };
    // Tile 3 shown at level 2, then at level 0: the finer picture stays in the layer.
    viewer().ShowTileBitmap(2, 3, picture(256));
    viewer().ShowTileBitmap(0, 3, picture(64));
    const auto child = viewer().tileSpriteLayer->ChildAt(3);
    ASSERT_TRUE(child->bitmap);
    EXPECT_EQ(child->bitmap->Width(), 256);
    EXPECT_EQ(child, Tile(2, 3).sprite);
    EXPECT_DOUBLE_EQ(child->x, Tile(2, 3).pointX);
    EXPECT_DOUBLE_EQ(child->scaleX, Tile(2, 3).projectionScale);
    EXPECT_TRUE(Tile(0, 3).shown);

    // A failed tile of the shown level gets the level's one "error" picture.
    viewer().SetTileState(0, 5, -1);
    viewer().SetTileState(0, 6, -1);
    (void)viewer().ScheduleTiles(viewer().currentLevelTiles);
    const auto placeholder = viewer().placeholderSpriteLayer->ChildAt(5);
    ASSERT_TRUE(placeholder->bitmap);
    EXPECT_EQ(placeholder->bitmap, viewer().placeholderSpriteLayer->ChildAt(6)->bitmap);
    EXPECT_TRUE(placeholder->visible);
    // Cleared and shown: the placeholder goes.
    viewer().ClearFailedTiles();
    viewer().ShowTileBitmap(0, 5, picture(64));
    (void)viewer().ScheduleTiles(viewer().currentLevelTiles);
    EXPECT_FALSE(viewer().placeholderSpriteLayer->ChildAt(5)->bitmap);

    // A reset keeping the tiles puts level 0's pictures back; one dropping them empties the layers.
    viewer().Reset(true);
    EXPECT_EQ(viewer().tileSpriteLayer->ChildAt(5)->bitmap->Width(), 64);
    EXPECT_FALSE(viewer().placeholderSpriteLayer->ChildAt(6)->bitmap);
    viewer().Reset(false);
    for (int i = 0; i < TileCount(); ++i) ASSERT_FALSE(viewer().tileSpriteLayer->ChildAt(i)->bitmap) << i;
}

}  // namespace
