// The load banner in process, on the virtual clock with the views listed by the renderer (no GPU context):
// its text and delete mark, the progress it shows, when it ends, when it is rebuilt, its colour, the restart
// when the network returns, and its place on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiteVisitFixture.h"
#include "app/UserTexts.h"
#include "platform/gpu_recording.h"
#include "render/GpuSprite.h"
#include "ui/Localizer.h"

namespace {

class LoadIndicatorTest : public SiteVisitTest {
protected:
    void SetUp() override {
        SiteVisitTest::SetUp();
        Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
        MakePyramid(24, 64, 3, 0, 3);  // levels 0 to 2 fetched whole
        viewer().targetLevel = 0;
        FrameClock::state.now = 1000;
    }
    void TearDown() override {
        Localizer::Reset();
        SiteVisitTest::TearDown();
    }
    void Update(bool relayout = false) { viewer().UpdateLoadIndicator(relayout); }
    static PanoramaViewer::SpritePtr& Banner() { return PanoramaViewer::visit.loadIndicator; }
    void GiveBytes(int level, int count) {
        for (int i = 0; i < count; ++i) Tile(level, i).bytesReceived = true;
    }
};

TEST_F(LoadIndicatorTest, TextAndDeleteMarkFirstMatchWins) {
    struct Case {
        const char* name;
        int filesDownloaded;
        bool withMenu;
        bool online;
        std::string_view state;
        int bytesLocal;
        std::string text;
        bool deleteOnBack;
    };
    const std::string noInternet = "No internet connection!";
    const std::vector<Case> cases = {
        {"offline while downloading", 1, true, false, DownloadState::ERROR_SERVER, 0, noInternet, false},
        {"server error while downloading", 1, false, true, DownloadState::ERROR_SERVER, 0,
         "Can't load the data file!", true},
        {"read error while downloading", 1, false, true, DownloadState::ERROR_READ, 10, "Download error!",
         true},
        {"connecting", 1, false, true, DownloadState::IDLE, 0, "Connecting...", false},
        {"downloading", 1, false, true, DownloadState::IDLE, 10, "Downloading...", false},
        // Without a menu there is no network flag.
        {"downloading without a menu", 1, false, false, DownloadState::IDLE, 10, "Downloading...", false},
        {"stored files with an error", 0, true, false, DownloadState::ERROR_READ, 10, "Load error!", true},
        {"stored files", 0, false, true, DownloadState::IDLE, 10, "Loading...", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanoramaViewer& v = viewer();
        v.RemoveLoadIndicator();
        v.drawnIndicatorState.reset();
        v.filesDownloaded = c.filesDownloaded;
        v.siteStreamState = std::string(c.state);
        v.bytesLocal = c.bytesLocal;
        v.deleteOnBack = !c.deleteOnBack;
        if (c.withMenu) PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
        MenuScreen::state.networkAvailable = c.online;
        Update();
        ASSERT_TRUE(Banner());
        EXPECT_EQ(v.loadIndicatorText, c.text);
        EXPECT_EQ(v.deleteOnBack, c.deleteOnBack);
        PanoramaViewer::shell.menu.reset();
    }
}

TEST_F(LoadIndicatorTest, ProgressWeighsALowerLevelAQuarter) {
    PanoramaViewer& v = viewer();
    EXPECT_EQ(v.LoadProgress(), 0);
    GiveBytes(0, 105);  // half of the current level 0
    EXPECT_DOUBLE_EQ(v.LoadProgress(), 0.5);

    // Levels 0 to 2 fetched whole, level 1 skipped, target 2, level 0 complete and nothing of level 2 yet.
    MakePyramid(24, 64, 3, 2, 3);
    ShowLevel(0);
    v.targetLevel = 2;
    v.currentLevel = 2;
    v.currentLevelTiles = v.levels[2];
    EXPECT_NEAR(v.LoadProgress(), (210.0 / 16) / (210.0 / 16 + 210), 1e-12);
    EXPECT_NEAR(v.LoadProgress(), 0.059, 0.001);

    // In VR, outside a value adjustment and before any download: the composed tiles of the drawn level, none
    // while nothing is drawn.
    GpuRenderer::vrMode = true;
    v.filesDownloaded = 0;
    EXPECT_EQ(v.LoadProgress(), 0);
}

TEST_F(LoadIndicatorTest, EndsAMomentAfterTheLastTileFlatAndAfterTheTitleInVr) {
    PanoramaViewer& v = viewer();
    v.bytesLocal = 100;
    Update();
    ASSERT_TRUE(Banner());
    GiveBytes(0, TileCount());
    Update();
    EXPECT_EQ(PanoramaViewer::visit.loadIndicatorHideTime, 1100);
    FrameClock::state.now = 1100;
    Update();
    EXPECT_TRUE(Banner());
    FrameClock::state.now = 1117;
    v.filesDownloaded = 2;
    Update();
    EXPECT_FALSE(Banner());
    EXPECT_EQ(PanoramaViewer::visit.loadIndicatorHideTime, 0);
    EXPECT_EQ(v.filesDownloaded, 0);  // counted as local once loading ended
    EXPECT_EQ(v.filesLocal, 2);

    // VR, all files stored: the progress follows the composed tiles of the drawn level; nothing ends until
    // the scene is ready, then the site's title shows for 3000 ms.
    platform::InstallGpuStage(std::make_unique<platform::RecordingGpuStage>());
    GpuRenderer::AttachStage();
    GpuRenderer::RequestContext();
    platform::ResultQueue::Poll();
    ASSERT_TRUE(GpuRenderer::HasContext());
    GpuRenderer::Init(v.levels, v.segmentAngle, v.sessionId, false);
    GpuRenderer::drawLevel = 0;
    for (int slot = 0; slot < TileCount(); ++slot) GpuRenderer::TileAt(0, slot)->composed = slot < 105;
    GpuRenderer::vrMode = true;
    ViewerConfig::vrMenuSizeSmall = 400;
    EXPECT_DOUBLE_EQ(v.LoadProgress(), 0.5);
    for (int slot = 0; slot < TileCount(); ++slot) GpuRenderer::TileAt(0, slot)->composed = true;
    bool ready = false;
    PanoramaViewer::visit.ownerCalls.vrSceneReady = [&ready] { return ready; };
    PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
    // Under a city the title shows it first; the empty item the navigation leaves adds no line.
    PanoramaViewer::shell.menu->subTitle = "Salon;Hall;قاعة";
    PanoramaViewer::shell.menu->subTitleDetail = "Bursa;Bursa;بورصة";
    PanoramaViewer::shell.menu->subTitleItem = "";
    Update();
    ASSERT_TRUE(Banner());
    FrameClock::state.now = 9000;
    Update();
    EXPECT_EQ(PanoramaViewer::visit.loadIndicatorHideTime, 0);
    ready = true;
    Update();
    EXPECT_EQ(PanoramaViewer::visit.loadIndicatorHideTime, 12000);
    EXPECT_EQ(v.loadIndicatorText, "BURSA\nHall");
    EXPECT_TRUE(Banner()->onSphere);
    FrameClock::state.now = 12000;
    Update();
    EXPECT_TRUE(Banner());
    FrameClock::state.now = 12001;
    Update();
    EXPECT_FALSE(Banner());
    PanoramaViewer::shell.menu.reset();
}

TEST_F(LoadIndicatorTest, RebuiltOnlyWhenAnInputChangesAndProgressMovesTheBar) {
    PanoramaViewer& v = viewer();
    v.filesDownloaded = 1;
    v.bytesLocal = 5;
    PanoramaViewer::visit.bytesDownloaded = 3000;
    Update();
    const auto first = Banner();
    ASSERT_TRUE(first);
    ASSERT_TRUE(v.loadIndicatorBar);
    ASSERT_TRUE(v.loadIndicatorKbText);
    EXPECT_EQ(v.loadIndicatorKbText->text, "3 kB");
    for (int i = 0; i < 5; ++i) {
        GiveBytes(0, 20 * (i + 1));
        Update();
        EXPECT_EQ(Banner(), first);  // the same banner, the bar rescaled
    }
    const auto* bar = v.loadIndicatorBar.get();
    EXPECT_NEAR(bar->scaleX, 100.0 / 210 * bar->progressFullWidth / 2, 1e-9);
    // The kB text: 1023 and 1024 bytes show 1 kB, 1536 bytes 2 kB.
    for (const auto& [bytes, text] : std::vector<std::pair<int, std::string>>{
             {1023, "1 kB"}, {1024, "1 kB"}, {1536, "2 kB"}, {1, "1 kB"}}) {
        PanoramaViewer::visit.bytesDownloaded = bytes;
        Update();
        EXPECT_EQ(v.loadIndicatorKbText->text, text) << bytes;
    }
    EXPECT_EQ(Banner(), first);
    v.siteStreamState = std::string(DownloadState::ERROR_READ);
    Update();
    EXPECT_NE(Banner(), first);
    EXPECT_EQ(v.drawnIndicatorState->indicatorColor, 0xFF0000);
    EXPECT_FALSE(v.loadIndicatorBar);  // an error banner has no bar
    const auto red = Banner();
    Update(true);  // a relayout rebuilds
    EXPECT_NE(Banner(), red);
}

TEST_F(LoadIndicatorTest, AnErrorWaitsForTheDialogAndTurnsBlackOnlyWithTheVisibleTilesShown) {
    PanoramaViewer& v = viewer();
    std::vector<int> toolbarLevels;
    PanoramaViewer::visit.ownerCalls.buildToolbar = [&](int level, int, int) {
        toolbarLevels.push_back(level);
    };
    v.filesDownloaded = 1;
    v.siteStreamState = std::string(DownloadState::ERROR_SERVER);
    PanoramaViewer::shell.activeDialog = std::make_unique<MessageDialog>(0.6, "x", true, 2);
    Update();
    EXPECT_FALSE(Banner());
    PanoramaViewer::shell.activeDialog.reset();
    Update();
    ASSERT_TRUE(Banner());
    EXPECT_EQ(v.drawnIndicatorState->indicatorColor, 0xFF0000);

    // The error clears, but the red stays while a visible tile is missing.
    v.siteStreamState = std::string(DownloadState::IDLE);
    GiveBytes(0, 10);
    v.missingVisibleTiles = 3;
    PanoramaViewer::visit.calls.scheduleTiles = [](const auto&) { return false; };
    Update();
    EXPECT_EQ(v.drawnIndicatorState->indicatorColor, 0xFF0000);
    EXPECT_TRUE(toolbarLevels.empty());
    v.missingVisibleTiles = 0;
    Update();
    EXPECT_EQ(v.drawnIndicatorState->indicatorColor, 0);
    EXPECT_EQ(toolbarLevels, std::vector<int>{1});
    EXPECT_FALSE(v.deleteOnBack);
}

TEST_F(LoadIndicatorTest, TheNetworksReturnRestartsTheFetch) {
    PanoramaViewer& v = viewer();
    std::vector<int> levelRequests;
    PanoramaViewer::visit.calls.requestLevelFile = [&](int level) { levelRequests.push_back(level); };
    PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
    v.filesDownloaded = 1;
    MenuScreen::state.networkAvailable = false;
    Tile(0, 4).requestFailed = true;
    Update();
    EXPECT_EQ(v.loadIndicatorText, "No internet connection!");
    MenuScreen::state.networkAvailable = true;
    Update();
    EXPECT_FALSE(Tile(0, 4).requestFailed);
    EXPECT_EQ(levelRequests, std::vector<int>{0});

    // Without a tile list the site opens again, also after a level-0 failure forgot its URL.
    levelRequests.clear();
    v.currentLevelTiles.reset();
    v.reopenSiteUrl = "file:///content/plume-mobile/360_FIXTURE/";
    v.siteUrl.reset();
    const int session = v.sessionId;
    MenuScreen::state.networkAvailable = false;
    Update();
    MenuScreen::state.networkAvailable = true;
    Update();
    EXPECT_EQ(v.sessionId, session + 1);
    EXPECT_EQ(v.siteUrl, "file:///content/plume-mobile/360_FIXTURE/");
    PanoramaViewer::shell.menu.reset();
}

TEST_F(LoadIndicatorTest, PlaceWithAndWithoutMenuAndInArabic) {
    PanoramaViewer& v = viewer();
    v.filesDownloaded = 1;
    v.bytesLocal = 1;
    Update();
    ASSERT_TRUE(Banner());
    // 1920 x 1080: margin 1080 / 16, height 1080 / 7, the whole width less the margins.
    EXPECT_NEAR(Banner()->x, 1080.0 / 16, 1);
    EXPECT_NEAR(Banner()->y, 1080 - 1080.0 / 7 - 1080.0 / 16, 1);
    EXPECT_EQ(Banner()->width, static_cast<int>(1920 - 2 * 1080.0 / 16));
    const double leftBar = v.loadIndicatorBar->x;
    EXPECT_GT(leftBar, Banner()->x);

    PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
    MenuScreen::state.sideMargin = 20;
    PanoramaViewer::shell.menu->barHeight = 100;
    Update(true);
    EXPECT_EQ(Banner()->x, 20);
    EXPECT_EQ(Banner()->height, 80);
    EXPECT_EQ(Banner()->y, 1080 - 80 - 20);

    // Arabic: the bar starts at its right end and grows leftwards.
    Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    Update(true);
    const auto& bar = *v.loadIndicatorBar;
    EXPECT_EQ(bar.x, bar.progressAnchorX);
    GiveBytes(0, 105);
    Update();
    EXPECT_NEAR(bar.x, bar.progressAnchorX - 0.5 * bar.progressFullWidth, 1e-6);
    EXPECT_LT(v.loadIndicatorBar->x + 2 * bar.scaleX, Banner()->x + Banner()->width);
    PanoramaViewer::shell.menu.reset();
}

}  // namespace
