// Opening a site, the tile table and grid through the viewer, the tile request state, the hotspot choice and
// the renderer choice.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "app/AppTestFixture.h"
#include "platform/gpu.h"
#include "platform/gpu_recording.h"
#include "render/GpuSprite.h"
#include "render/PanoramaTile.h"
#include "streaming/TileGrid.h"

namespace {

// Most tests put the viewer's public fields into a known state, call one of its methods and
// compare the fields afterwards. LayOut supplies a tile table without any site header being read.
// An installed GPU stage is global to the process, so it is taken away after every test.
class OpenSiteTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SITE = PanoramaUrl("T1");
        OTHER = PanoramaUrl("T2");
    }
    void TearDown() override {
        // The app is torn down while a stage that the test installed is still there, because its
        // renderer may be attached to it.
        AppTest::TearDown();
        platform::RemoveGpuStages();
    }

    // A grid laid out the way the site header's parser asks for it.
    void LayOut(int segments, int level0Width, int levels, int startWidth, int firstFullLevel = 0) {
        auto& v = Viewer();
        GpuRenderer::segmentCount = segments;
        v.levelCount = levels;
        v.level0Width = level0Width;
        v.startWidth = startWidth;
        // Each level doubles the width of the one below: 1536 with 3 levels gives 6144. The shift
        // needs at least one level.
        v.maxWidth = level0Width << (levels - 1);
        // Comes before the grid is built, as it makes the empty per-level tables that
        // BuildTileGrid fills from the fields set above.
        v.ResetLevels(firstFullLevel);
        v.BuildTileGrid();
    }

    // Neither number is checked, so the level and the index must lie inside the table.
    const PanoramaTile& TileAt(int level, int index) {
        return *(*Viewer().levels[static_cast<size_t>(level)])[static_cast<size_t>(index)];
    }

    std::string SITE;
    std::string OTHER;
};

TEST_F(OpenSiteTest, OpeningTheOpenSiteAgainGoesOnOnceItHasBytes) {
    StartPanorama();
    auto& v = Viewer();
    EXPECT_EQ(v.siteUrl, SITE);
    EXPECT_EQ(v.sessionId, 1);
    // Nothing loaded yet: a restart with a new generation.
    v.OpenSite(SITE);
    EXPECT_EQ(v.sessionId, 2);
    v.bytesLocal = 100;
    // A marker: a restart would set it back to 0, so finding 2 afterwards shows that the visit
    // went on.
    v.currentLevel = 2;
    // Cleared even when the open site just goes on, unlike the level and the session.
    PanoramaViewer::visit.vrSiteButtonsHidden = true;
    v.OpenSite(SITE);
    EXPECT_EQ(v.sessionId, 2);
    EXPECT_EQ(v.currentLevel, 2);
    EXPECT_FALSE(PanoramaViewer::visit.vrSiteButtonsHidden);
    // Bytes from a server count too; another site always opens.
    v.bytesLocal = 0;
    PanoramaViewer::visit.bytesDownloaded = 5;
    v.OpenSite(SITE);
    EXPECT_EQ(v.sessionId, 2);
    v.OpenSite(OTHER);
    EXPECT_EQ(v.sessionId, 3);
    EXPECT_EQ(v.siteUrl, OTHER);
}

TEST_F(OpenSiteTest, OpeningResetsTheVisitAndMarksTheFirstMapEntry) {
    StartPanorama();
    auto& v = Viewer();
    auto& visit = PanoramaViewer::visit;
    v.siteLocalDir = "/somewhere";
    // Every field from here on gets a value that differs from its reset value, so that a forgotten
    // reset shows up below.
    v.shownLevel = v.fileStartLevel = v.currentLevel = v.targetLevel = 3;
    v.requestsInFlight = v.levelFilesInFlight = 2;
    v.holdLevelRequest = true;
    v.siteStreamState = "ERROR_SERVER";
    v.bytesLocal = v.filesLocal = v.filesDownloaded = 7;
    visit.bytesCopied = 7;
    v.missingVisibleTiles = 9;
    v.viewMask = platform::Bitmap(4, 4);
    v.deleteOnBack = true;
    visit.hoveredHotspot = 2;
    v.toolbarBuiltLevel = 1;
    v.drawnIndicatorState = LoadIndicatorState{};
    v.drawnIndicatorState->indicatorColor = 0xFF0000;
    Shell().vrZoom = 1;
    // The shorter or longer wait after input must not carry over: the new visit starts with 3000
    // again.
    v.idleDelay = v.inputIdleDelay;
    FrameClock::state.now = 4321;
    visit.mapSites.resize(3);
    // Begins with the opened address but is not equal to it, so only a comparison of the whole
    // address leaves it unmarked. The two entries after it both match, and just the first of them
    // may be marked.
    visit.mapSites[0].panoramaFolder = OTHER + "x/";
    visit.mapSites[1].panoramaFolder = OTHER;
    visit.mapSites[2].panoramaFolder = OTHER;
    const int session = v.sessionId;

    v.OpenSite(OTHER);
    EXPECT_EQ(v.sessionId, session + 1);
    EXPECT_FALSE(v.siteLocalDir);
    EXPECT_EQ(v.firstStartTime, 4321);
    EXPECT_EQ(v.lastActivityTime, 4321);
    EXPECT_EQ(v.idleDelay, 3000);
    for (const int level : {v.shownLevel, v.fileStartLevel, v.currentLevel, v.targetLevel})
        EXPECT_EQ(level, 0);
    // Cleared, and then the level-0 file is asked for: one request, one level file, one file from a server.
    EXPECT_EQ(v.requestsInFlight, 1);
    EXPECT_EQ(v.levelFilesInFlight, 1);
    EXPECT_FALSE(v.holdLevelRequest);
    EXPECT_EQ(v.siteStreamState, DownloadState::IDLE);
    EXPECT_EQ(v.filesDownloaded, 1);
    EXPECT_EQ(v.bytesLocal + v.filesLocal + visit.bytesCopied + visit.bytesDownloaded, 0);
    EXPECT_EQ(v.missingVisibleTiles, -1);
    EXPECT_FALSE(v.viewMask);
    EXPECT_FALSE(v.deleteOnBack);
    EXPECT_EQ(visit.hoveredHotspot, -1);
    EXPECT_EQ(v.toolbarBuiltLevel, -1);
    // The banner of the new visit was built from scratch by the level file's request.
    EXPECT_TRUE(!v.drawnIndicatorState || v.drawnIndicatorState->indicatorColor == 0);
    EXPECT_EQ(Shell().vrZoom, 0);
    EXPECT_FALSE(visit.mapSites[0].visited);
    EXPECT_TRUE(visit.mapSites[1].visited);
    EXPECT_FALSE(visit.mapSites[2].visited);
}

TEST_F(OpenSiteTest, OpeningASiteGivesAnExistingTableFreshLevels) {
    StartPanorama();
    auto& v = Viewer();
    LayOut(24, 1536, 3, 1536);
    v.levelStats[1].tilesDone = 40;
    // Shares the table of level 1. If opening left this pointer set, the old site's tiles would
    // stay reachable through it after the levels are replaced.
    v.currentLevelTiles = v.levels[1];
    v.OpenSite(OTHER);
    // The number of levels survives the opening, while each level's tiles, counts and built mark
    // start afresh.
    ASSERT_EQ(v.levels.size(), 3u);
    for (size_t level = 0; level < 3; ++level) {
        EXPECT_TRUE(v.levels[level]->empty());
        EXPECT_EQ(v.levelStats[level].tilesDone, 0);
        EXPECT_FALSE(v.levelBuilt[level]);
    }
    EXPECT_FALSE(v.currentLevelTiles);
}

TEST_F(OpenSiteTest, ResetLevelsSkipsTheLevelsBelowTheFirstFullOne) {
    StartPanorama();
    auto& v = Viewer();
    v.levelCount = 5;
    v.ResetLevels(3);
    // With 3 as the first full level, levels 1 and 2 are skipped. Level 0 is kept although it lies
    // below 3.
    EXPECT_EQ(v.levelSkipped, (std::vector<bool>{false, true, true, false, false}));
    EXPECT_EQ(v.levelBuilt, std::vector<bool>(5, false));
    EXPECT_EQ(v.levelStats.size(), 5u);
    // Every level needs a table of its own; one shared table would put the tiles of all levels
    // together.
    EXPECT_NE(v.levels[0], v.levels[1]);
    // A level count that no grid can hold leaves no table rather than a huge one.
    v.levelCount = -4;
    v.ResetLevels(0);
    EXPECT_FALSE(v.HasTileTable());
    v.levelCount = 1 << 30;
    v.ResetLevels(0);
    EXPECT_EQ(v.levels.size(), static_cast<size_t>(PanoramaViewer::MAX_LEVEL_COUNT));
}

TEST_F(OpenSiteTest, TheGridHasItsRingsInIndexOrderOnEveryLevel) {
    StartPanorama();
    struct Case {
        int segments;
        // The pitches are multiples of 15 or 7.5, which a double holds exactly, so they can serve
        // as map keys and be compared without a tolerance.
        std::map<double, int> ring;  // tiles in the ring at each pitch above the horizon
        int perLevel;
    };
    // The rings above the horizon count twice, once for each hemisphere: 24 + 2 * (24 + 23 + 20 +
    // 15 + 10 + 1) = 210 tiles, and in the same way 48 + 2 * 372 = 792.
    const std::vector<Case> cases = {
        {24, {{0, 24}, {15, 24}, {30, 23}, {45, 20}, {60, 15}, {75, 10}, {90, 1}}, 210},
        // The 60-degree rings hold 28: their yaw steps add up to just under 360.
        {48,
         {{0, 48},
          {7.5, 48},
          {15, 48},
          {22.5, 46},
          {30, 44},
          {37.5, 40},
          {45, 37},
          {52.5, 32},
          {60, 28},
          {67.5, 22},
          {75, 16},
          {82.5, 10},
          {90, 1}},
         792},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        // A width of 64 pixels per segment gives 64-pixel tiles on level 0 for both segment
        // counts.
        LayOut(c.segments, c.segments * 64, 2, c.segments * 64);
        auto& v = Viewer();
        EXPECT_EQ(v.segmentAngle, 360.0 / c.segments);
        for (size_t level = 0; level < 2; ++level) ASSERT_EQ(v.levels[level]->size(), c.perLevel);
        std::map<double, int> upper;
        std::map<double, int> lower;
        // The horizon falls to the upper map, which is why the lower one is compared only for
        // pitches above 0.
        for (const auto& tile : *v.levels[0]) (tile->pitch >= 0 ? upper : lower)[std::fabs(tile->pitch)]++;
        EXPECT_EQ(upper, c.ring);
        for (const auto& [pitch, count] : c.ring) {
            if (pitch > 0) {
                EXPECT_EQ(lower[pitch], count) << pitch;
            }
        }
        // The horizon first, then upper and lower tile alternating from yaw 0, the poles last.
        const int n = c.segments;
        // For 24 segments, index 23 ends the horizon, 24 and 25 are the tiles at pitch 15 and -15
        // with yaw 0, 26 is the next upper tile at yaw 15, and 208 and 209 are the poles.
        EXPECT_EQ(TileAt(0, n - 1).pitch, 0);
        EXPECT_EQ(TileAt(0, n).pitch, 360.0 / n);
        EXPECT_EQ(TileAt(0, n + 1).pitch, -360.0 / n);
        EXPECT_EQ(TileAt(0, n + 1).yaw, 0);
        EXPECT_EQ(TileAt(0, n + 2).yaw, 360.0 / n);
        EXPECT_EQ(TileAt(0, c.perLevel - 2).pitch, 90);
        EXPECT_EQ(TileAt(0, c.perLevel - 1).pitch, -90);
        // Every level covers the same directions with twice the pixels.
        EXPECT_EQ(TileAt(1, 100).yaw, TileAt(0, 100).yaw);
        EXPECT_EQ(TileAt(1, 100).width, 2 * TileAt(0, 100).width);
    }
}

TEST_F(OpenSiteTest, TheGridsMarginsInsetsAndPlacementsComeFromTheGridFunction) {
    StartPanorama();
    auto& v = Viewer();
    v.decodeImmediately = true;
    // 12288 over 24 segments gives tiles of 512 pixels, and the third level is 49152 wide.
    LayOut(24, 12288, 3, 12288);
    // Margins by ring at 512-pixel tiles, doubled a level up.
    const int firstOfRing[] = {0, 24, 72, 118, 158, 188, 208};
    const double margins[] = {3, 3, 10, 8, 15, 16, 9};
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(TileAt(0, firstOfRing[r]).borderPixels, margins[r]) << r;
        EXPECT_EQ(TileAt(1, firstOfRing[r]).borderPixels, 2 * margins[r]) << r;
    }
    EXPECT_EQ(TileAt(0, 0).width, 512);
    // The start level is not the top level: the inset doubles from 1.
    EXPECT_EQ(TileAt(0, 0).uvInset, 1);
    EXPECT_EQ(TileAt(2, 0).uvInset, 4);

    // Each record carries the grid function's placement.
    TileGrid::Pyramid pyramid;
    // These must be the numbers given to LayOut above, or the two grids would differ for that
    // reason alone.
    pyramid.segmentCount = 24;
    pyramid.level0Width = 12288;
    pyramid.levelCount = 3;
    pyramid.startWidth = 12288;
    pyramid.maxWidth = 12288 << 2;
    const auto placements = TileGrid::Build(pyramid);
    // One tile from each level: the first on the horizon, one from the lower 30-degree ring, and
    // the bottom pole as the last index.
    for (const auto& [level, index] : {std::pair{0, 0}, std::pair{1, 77}, std::pair{2, 209}}) {
        const TilePlacement& p = placements[level][index];
        const PanoramaTile& t = TileAt(level, index);
        EXPECT_EQ(t.pointX, p.pointX);
        EXPECT_EQ(t.pointY, p.pointY);
        EXPECT_EQ(t.pointZ, p.pointZ);
        EXPECT_EQ(t.projectionScale, p.projectionScale);
        EXPECT_EQ(t.axisX, p.axisX);
        EXPECT_EQ(t.axisZ, p.axisZ);
        EXPECT_EQ(t.tilePitch, p.pitch);
        EXPECT_EQ(t.tileYaw, p.yaw);
        EXPECT_EQ(t.vertexPositions, p.vertexPositions);
        EXPECT_TRUE(t.wanted);
    }
    // The viewer holds a single depth for all its tiles, and it is the one of the top level.
    EXPECT_EQ(v.tileDepth, placements[2][0].tileDepth);

    // One level that is the top level: inset 2 at level 0.
    LayOut(24, 1536, 1, 1536);
    EXPECT_EQ(TileAt(0, 0).uvInset, 2);
    // Sizes no grid can lay out leave the levels empty, and say so.
    platform::SetLogKeep(true);
    LayOut(36, 1536, 2, 1536);
    EXPECT_TRUE(v.levels[0]->empty());
    ASSERT_FALSE(platform::LogEntries().empty());
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves the rest open.
    EXPECT_EQ(platform::LogEntries().front().rfind("Unable to lay out the tile grid; ", 0), 0u);
}

TEST_F(OpenSiteTest, MinFovIsThreeEighthsOfTheViewAtOneTexelPerPixel) {
    StartPanorama();
    auto& v = Viewer();
    GpuRenderer::viewWidth = 1920;
    GpuRenderer::viewHeight = 1080;
    struct Case {
        int maxWidth;
        double minFov;
    };
    // For a top width of 24576, a 15-degree segment is 1024 texels wide, which puts the eye 512 /
    // tan(7.5) = 3889 pixels away. A 1920-pixel view then spans 2 * atan(960 / 3889) = 27.73
    // degrees, and three eighths of that is 10.40.
    for (const Case& c : {Case{24576, 10.3996}, Case{12288, 19.7066}}) {
        GpuRenderer::segmentCount = 24;
        v.segmentAngle = 15;
        v.maxWidth = c.maxWidth;
        v.ComputeMinFov();
        EXPECT_NEAR(v.minFov, c.minFov, 1e-4) << c.maxWidth;
    }
    // Without a GPU viewport the stage is the view; without a top width the value stays.
    GpuRenderer::viewWidth = GpuRenderer::viewHeight = 0;
    // Upright, with the same longer side of 1920, so the result must match the second case above:
    // the longer side counts, not the width.
    platform::HeadlessStage::Current()->Resize(1080, 1920);
    v.ComputeMinFov();
    EXPECT_NEAR(v.minFov, 19.7066, 1e-4);
    v.maxWidth = 0;
    v.ComputeMinFov();
    EXPECT_NEAR(v.minFov, 19.7066, 1e-4);
}

TEST_F(OpenSiteTest, TileStateSetsTheRequestFlagsInsideTheTableOnly) {
    StartPanorama();
    auto& v = Viewer();
    LayOut(24, 1536, 2, 1536);
    PanoramaTile& tile = *(*v.levels[1])[5];
    // A marker for the three calls below: state 1 leaves it alone, while -1 and 0 both clear it.
    tile.downloadState = 1000;
    v.SetTileState(1, 5, 1);
    EXPECT_TRUE(tile.busy);
    EXPECT_FALSE(tile.requestFailed);
    EXPECT_EQ(tile.downloadState, 1000);
    v.SetTileState(1, 5, -1);
    // A failed tile stays busy as well as failed; only state 0 takes both flags back.
    EXPECT_TRUE(tile.busy);
    EXPECT_TRUE(tile.requestFailed);
    EXPECT_EQ(tile.downloadState, 0);
    tile.downloadState = 50;
    v.SetTileState(1, 5, 0);
    EXPECT_FALSE(tile.busy);
    EXPECT_FALSE(tile.requestFailed);
    EXPECT_EQ(tile.downloadState, 0);
    // Each pair lies one step outside the table of two levels with 210 tiles. The checks after the
    // loop look at the tiles nearest to the bad indices, where a clamped index would leave its
    // mark.
    for (const auto& [level, index] :
         {std::pair{-1, 0}, std::pair{2, 0}, std::pair{0, -1}, std::pair{0, 210}})
        v.SetTileState(level, index, 1);
    EXPECT_FALSE(TileAt(0, 0).busy);
    EXPECT_FALSE(TileAt(0, 209).busy);
}

TEST_F(OpenSiteTest, HotspotsOfThePanoramaGetSphereViewsWithTheGpu) {
    StartPanorama();
    auto& v = Viewer();
    auto& visit = PanoramaViewer::visit;
    const auto hotspot = [](const char* source, double yaw, double pitch) {
        Hotspot h;
        h.sourcePanoramaId = source;
        h.hotspotYaw = yaw;
        h.hotspotPitch = pitch;
        return h;
    };
    // "B" stands between the two "A" entries, so the filtered list shows both that it was dropped
    // and that the order was kept: index 1 is the entry with yaw -30.
    visit.mapHotspots =
        std::vector<Hotspot>{hotspot("A", 10, 5), hotspot("B", 20, 0), hotspot("A", -30, -10)};
    visit.panoId = "A";

    // Without the GPU: the list, but no views.
    v.SelectHotspots();
    ASSERT_TRUE(visit.siteHotspots);
    EXPECT_EQ(visit.hotspotCount, 2);
    EXPECT_EQ((*visit.siteHotspots)[1].hotspotYaw, -30);
    EXPECT_TRUE(visit.hotspotSprites.empty());

    // Only the flag is set and no GPU stage is installed, which is enough to have the views made.
    Shell().gpuActive = true;
    v.RemoveLoadIndicator();  // only the hotspots' views are counted
    // Nothing is removed between the two rounds, so the second call must replace the first one's
    // views and not add to them.
    for (const bool vr : {false, true}) {
        GpuRenderer::vrMode = vr;
        v.SelectHotspots();
        ASSERT_EQ(visit.hotspotSprites.size(), 2u);
        EXPECT_EQ(GpuRenderer::sceneViews.size(), 2u);  // the views of the call before are gone
        const GpuSprite& view = *visit.hotspotSprites[0];
        EXPECT_TRUE(view.onSphere);
        EXPECT_FALSE(view.rotateWithScreen);
        EXPECT_FALSE(view.useViewCenter);
        EXPECT_EQ(view.scaleX, 0.5);
        EXPECT_EQ(view.scaleY, 0.5);
        EXPECT_EQ(view.yaw, 10);
        EXPECT_EQ(view.pitch, 5);
        // The same picture is set to cover 20 degrees in VR and 17.1 on the flat screen.
        EXPECT_NEAR(view.angularWidth, vr ? 20 : 17.1, 1e-9);
        EXPECT_NEAR(view.angularHeight, vr ? 20 : 17.1, 1e-9);
    }

    // False only hides the views and keeps the list and the count; true removes the views from the
    // scene and clears both.
    v.RemoveOrHideHotspots(false);
    EXPECT_FALSE(visit.hotspotSprites[0]->visible);
    EXPECT_FALSE(visit.hotspotSprites[1]->visible);
    EXPECT_EQ(visit.hotspotCount, 2);
    v.RemoveOrHideHotspots(true);
    EXPECT_TRUE(visit.hotspotSprites.empty());
    EXPECT_TRUE(GpuRenderer::sceneViews.empty());
    EXPECT_FALSE(visit.siteHotspots);
    EXPECT_EQ(visit.hotspotCount, 0);
}

TEST_F(OpenSiteTest, WithoutAGpuInterfaceTheDisplayListDrawsForTheRestOfTheRun) {
    StartPanorama();
    auto& v = Viewer();
    EXPECT_FALSE(v.gpuInterfacePresent);
    EXPECT_FALSE(v.wantGpu);
    EXPECT_FALSE(Shell().gpuActive);
    EXPECT_TRUE(platform::Stage::DisplayListShown());
    // Asks for the GPU again after the start has given it up. Setting up the renderer must turn
    // the wish off once more and attach nothing.
    v.wantGpu = true;
    v.SetUpRenderer();
    EXPECT_FALSE(v.wantGpu);
    EXPECT_FALSE(GpuRenderer::stage.attached);

    // An interface without a GPU stage behind it gives up at the request as well.
    v.gpuInterfacePresent = true;
    v.wantGpu = true;
    v.InitGpuRenderer();
    EXPECT_FALSE(v.wantGpu);
    EXPECT_FALSE(Shell().gpuActive);
}

TEST_F(OpenSiteTest, WithAGpuTheRendererIsAttachedAndAskedForAContextOnce) {
    auto made = std::make_unique<platform::RecordingGpuStage>();
    // Taken before the pointer is handed over. The move passes on ownership but leaves the object
    // in place, so the reference holds until TearDown removes the stage.
    platform::RecordingGpuStage& gpu = *made;
    platform::InstallGpuStage(std::move(made));
    StartPanorama();
    auto& v = Viewer();
    EXPECT_TRUE(v.gpuInterfacePresent);
    EXPECT_TRUE(v.wantGpu);
    EXPECT_TRUE(Shell().gpuActive);
    EXPECT_TRUE(GpuRenderer::stage.attached);
    EXPECT_EQ(gpu.requests.size(), 1u);
    EXPECT_FALSE(platform::Stage::DisplayListShown());
    LayOut(24, 1536, 1, 1536);
    // Goes through the set-up a second time with a grid in place; the context must not be
    // requested again.
    v.SetUpRenderer();
    EXPECT_EQ(gpu.requests.size(), 1u);
    EXPECT_FALSE(v.displayListRoot);
}

TEST_F(OpenSiteTest, TheDisplayListLayersHoldOneHiddenSpritePerTileBehindTheViewersOtherItems) {
    StartPanorama();
    auto& v = Viewer();
    auto other = std::make_shared<platform::DisplayObject>();
    // Added before the set-up, so finding the display list's root at index 0 proves that it was
    // put behind an item already there.
    v.viewerSprite->AddChild(other);
    LayOut(24, 1536, 2, 1536);
    v.SetUpRenderer();
    ASSERT_TRUE(v.displayListRoot);
    EXPECT_EQ(v.viewerSprite->ChildAt(0), v.displayListRoot);
    EXPECT_EQ(v.displayListRoot->ChildAt(0), v.displayListCamera);
    EXPECT_EQ(v.displayListCamera->ChildAt(0), v.tileSpriteLayer);
    EXPECT_EQ(v.displayListCamera->ChildAt(1), v.placeholderSpriteLayer);
    for (const auto* layer : {v.tileSpriteLayer.get(), v.placeholderSpriteLayer.get()}) {
        // There are two levels of 210 tiles but only 210 sprites, so a sprite belongs to a place
        // in the grid and the levels share it.
        ASSERT_EQ(layer->NumChildren(), 210);
        EXPECT_FALSE(layer->ChildAt(7)->visible);
        EXPECT_FALSE(layer->ChildAt(7)->bitmap);
    }
    EXPECT_EQ(v.loadingPlaceholderBitmaps.size(), 210u);
    EXPECT_EQ(v.errorPlaceholderBitmaps.size(), 210u);
    // Centred on the stage, at the eye of a 72-degree view across the longer side.
    ASSERT_TRUE(v.displayListRoot->perspective);
    const auto& projection = *v.displayListRoot->perspective;
    EXPECT_EQ(projection.centerX, 320);
    EXPECT_EQ(projection.centerY, 240);
    // Half the longer side over the tangent of half the view angle: 320 / 0.7265 = 440.4.
    EXPECT_NEAR(projection.focalLength, 320 / std::tan(36 * std::numbers::pi / 180), 1e-9);
    EXPECT_EQ(v.displayListRoot->x, 320);
    EXPECT_EQ(v.displayListRoot->z, -projection.focalLength);

    // Taken off, it comes back; the same layers serve the next call; another tile count refills them.
    v.viewerSprite->RemoveChild(v.displayListRoot.get());
    const auto layer = v.tileSpriteLayer;
    // Taller than wide, so the focal length must now come from the height: 500 / 0.7265 = 688.2.
    platform::HeadlessStage::Current()->Resize(800, 1000);
    v.SetUpDisplayListRenderer();
    EXPECT_EQ(v.viewerSprite->ChildAt(0), v.displayListRoot);
    // The layer itself must be reused, not replaced by an equal one, as long as the number of
    // tiles stays the same.
    EXPECT_EQ(v.tileSpriteLayer, layer);
    EXPECT_EQ(v.displayListRoot->y, 500);
    EXPECT_NEAR(v.displayListRoot->perspective->focalLength, 500 / std::tan(36 * std::numbers::pi / 180),
                1e-9);
    // 48 segments change the count from 210 to 792, so the layers and the placeholder lists have
    // to be filled again.
    LayOut(48, 3072, 1, 3072);
    v.SetUpRenderer();
    EXPECT_EQ(v.tileSpriteLayer->NumChildren(), 792);
    EXPECT_EQ(v.placeholderSpriteLayer->NumChildren(), 792);
    EXPECT_EQ(v.errorPlaceholderBitmaps.size(), 792u);
}

}  // namespace
