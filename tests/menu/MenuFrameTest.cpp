// The menu's frame step in process, on the recording GPU and the virtual clock: the start-up frames, the
// number of tile views made per frame, the prefetch beside the visible range, the frozen transition, the
// scheduled opens, the scan retry, the viewer list rebuilt under the menu, the column change and the VR
// switch of the scroll position, and windows without a pixel.
#include "menu/MenuScreenFixture.h"

#include <algorithm>

namespace {

class MenuFrameTest : public MenuScreenFixture {
protected:
    // Opens the root category with that key from the main menu and gives its sites their thumbnails.
    void OpenCategory(const std::string& key, bool thumbnails = true) {
        const int index = IndexOfKey(Items(), key);
        ASSERT_GE(index, 0) << key;
        menu->OpenItem(index);
        ASSERT_EQ(MenuScreen::shownLevel, 1);
        if (thumbnails) GiveThumbnails(Items());
    }

    // Views built outside the visible range, before it and after it.
    std::pair<int, int> PrefetchedViews() const {
        int before = 0, after = 0;
        for (int i = 0; i < static_cast<int>(Items().size()); ++i) {
            if (!Entry(i).tileView) continue;
            if (i < menu->firstVisible) ++before;
            if (i > menu->lastVisible) ++after;
        }
        return {before, after};
    }

    // The renderer's snapshot, as the transition work makes it, for each transition the menu asks for.
    void RecordTransitions() {
        MenuScreen::calls.startTransition = [this](std::string_view type) {
            transitions.emplace_back(type);
            platform::Bitmap frame(GpuRenderer::viewWidth, GpuRenderer::viewHeight);
            GpuRenderer::transitionSnapshot = GpuRenderer::AddUiView(&frame);
        };
    }

    std::vector<std::string> transitions;
};

TEST_F(MenuFrameTest, SettingsAndCatalogueLoadOnceInTheSecondFrameAndTheLanguageLaysOutTheMenu) {
    WriteSettings("LANGUAGE = 2\n");
    StartMenu(1080, 1920, 420, {}, nullptr, false);
    int loads = 0, probes = 0;
    MenuScreen::calls.reloadCatalogue = [&] {
        ++loads;
        MenuScreen::catalogue->Load(nullptr, Catalogue::CATALOGUE_FILE, Localizer::state.language,
                                    Catalogue::InstalledContentBase());
    };
    MenuScreen::calls.probeNetwork = [&] { ++probes; };
    (void)Frame();
    // The content side builds the main-menu background in the first frame.
    menu->backgroundView = GpuRenderer::AddSceneView();
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_TURKISH);
    const int firstX = Entry(0).cellX;
    // The installed catalogue is read at once: its addresses resolve in the same frame, which lays the menu
    // out again in the language just read.
    (void)Frame();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ARABIC);
    EXPECT_FALSE(Catalogue::state.panoramaItems.empty());
    EXPECT_EQ(MenuScreen::catalogue->resolveIndex, static_cast<int>(Catalogue::state.panoramaItems.size()));
    EXPECT_EQ(Entry(0).cellX, MenuScreen::windowWidth - firstX - MenuScreen::itemWidth);
    // The settings file is not read again: a changed file has no effect.
    WriteSettings("LANGUAGE = 0\n");
    Frames(3);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ARABIC);
}

TEST_F(MenuFrameTest, ACatalogueArrivingAfterTheSecondFrameLaysOutTheThird) {
    WriteSettings("LANGUAGE = 2\n");
    StartMenu(1080, 1920, 420, {}, nullptr, false);
    MenuScreen::calls.reloadCatalogue = [] { MenuScreen::catalogue->loadStarted = true; };
    MenuScreen::calls.probeNetwork = [] {};
    (void)Frame();
    menu->backgroundView = GpuRenderer::AddSceneView();
    const int firstX = Entry(0).cellX;
    (void)Frame();
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ARABIC);
    EXPECT_EQ(Entry(0).cellX, firstX);
    // The fetched file is parsed between frames.
    MenuScreen::catalogue->ReadLines(
        "Cami:::X_1:Türkiye;Turkey;تركيا:Bursa;Bursa;بورصة:X;X;X::\n"
        "Cami::X_1:X_1_P:Türkiye;Turkey;تركيا:Bursa;Bursa;بورصة:X;X;X::\n");
    (void)Frame();
    EXPECT_EQ(Entry(0).cellX, MenuScreen::windowWidth - firstX - MenuScreen::itemWidth);
}

TEST_F(MenuFrameTest, WhileTheCatalogueIsFetchedANewProbeWaitsForTheLastAnswer) {
    StartMenu(720, 1280, 320, {}, nullptr, false);
    int probes = 0;
    MenuScreen::calls.reloadCatalogue = [] { MenuScreen::catalogue->loadStarted = true; };
    MenuScreen::calls.probeNetwork = [&] { ++probes; };
    (void)Frame();
    menu->backgroundView = GpuRenderer::AddSceneView();
    Frames(5);
    EXPECT_EQ(probes, 1);
    MenuScreen::probeAnswers += 1;
    Frames(3);
    EXPECT_EQ(probes, 2);
    // Without the background nothing starts.
    menu->backgroundView = nullptr;
    MenuScreen::probeAnswers += 1;
    Frames(2);
    EXPECT_EQ(probes, 2);
}

TEST_F(MenuFrameTest, TwoNewViewsPerFrameFlatOneInVrAndNoLimitAtStartOrBehindASnapshot) {
    StartMenu(1080, 1920, 420, LongCategory(40));
    (void)Frame();
    // The main menu at start: every visible tile at once.
    EXPECT_EQ(ViewsBuilt(Items()), static_cast<int>(Items().size()));

    OpenCategory("Uzun");
    int last = 0;
    for (int frame = 0; frame < 4; ++frame) {
        (void)Frame();
        const int built = ViewsBuilt(Items());
        EXPECT_LE(built - last, frame == 0 ? 2 : 3) << frame;  // two visible, one prefetched
        last = built;
    }

    // Behind a snapshot the whole visible range is drawn in one frame.
    ASSERT_TRUE(menu->GoBack());
    (void)Frame();
    RecordTransitions();
    OpenCategory("Uzun");
    ASSERT_TRUE(GpuRenderer::transitionSnapshot);
    (void)Frame();
    EXPECT_EQ(ViewsBuilt(Items()), menu->lastVisible - menu->firstVisible + 1);
    EXPECT_GT(ViewsBuilt(Items()), 2);
    EXPECT_FALSE(GpuRenderer::freezeTransition);
}

TEST_F(MenuFrameTest, OneNewViewPerFrameInVr) {
    StartMenu(1920, 1080, 400, LongCategory(40));
    GpuRenderer::vrMode = true;
    ViewerConfig::vrMenuSizeLarge = 800;
    ViewerConfig::vrMenuTileSize = ViewerConfig::vrMenuTileSizeWide = 640;
    ViewerConfig::eyeCenterX = 480;
    ViewerConfig::eyeCenterY = 540;
    ViewerConfig::eyeViewportWidth = 960;
    ViewerConfig::eyeViewportHeight = 1080;
    (void)Frame();
    OpenCategory("Uzun");
    for (int frame = 1; frame <= 5; ++frame) {
        (void)Frame();
        EXPECT_EQ(ViewsBuilt(Items()), frame);
    }
    EXPECT_TRUE(menu->vrWindowFrame);
    EXPECT_EQ(ViewerConfig::vrStripColumns, 20);
}

// The VR main menu's toolbar holds only the VR button: it is built while that button is missing and offered,
// not on every frame in which it is not offered.
TEST_F(MenuFrameTest, TheVrMainMenuBuildsItsToolbarOnlyForAMissingOfferedButton) {
    StartMenu(1920, 1080, 400);
    GpuRenderer::vrMode = true;
    ViewerConfig::vrMenuSizeLarge = 800;
    ViewerConfig::eyeViewportWidth = 960;
    ViewerConfig::eyeViewportHeight = 1080;
    MenuScreen::showTwin = false;
    int builds = 0;
    MenuScreen::calls.buildMenuToolbar = [this, &builds] {
        ++builds;
        menu->BuildToolbar(-1, -1, -1);
    };
    for (int frame = 0; frame < 3; ++frame) (void)Frame();
    builds = 0;
    for (int frame = 0; frame < 5; ++frame) (void)Frame();
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(MenuScreen::vrButton, nullptr);
    MenuScreen::showTwin = true;
    for (int frame = 0; frame < 5; ++frame) (void)Frame();
    EXPECT_EQ(builds, 1);
    EXPECT_NE(MenuScreen::vrButton, nullptr);
}

TEST_F(MenuFrameTest, PrefetchIsOneStepPerSideAndNoneWhilePressed) {
    StartMenu(1080, 1920, 420, LongCategory(40));
    (void)Frame();
    OpenCategory("Uzun");
    MenuScreen::scrollY = -1000;
    Frames(8);
    const auto [before, after] = PrefetchedViews();
    ASSERT_GT(menu->firstVisible, 1);
    PanoramaViewer::shell.pointerDown = true;
    Frames(3);
    EXPECT_EQ(PrefetchedViews(), std::make_pair(before, after));
    PanoramaViewer::shell.pointerDown = false;
    (void)Frame();
    EXPECT_EQ(PrefetchedViews(), std::make_pair(before + 1, after + 1));
    (void)Frame();
    EXPECT_EQ(PrefetchedViews(), std::make_pair(before + 2, after + 2));
    // Prefetched views wait hidden, uploaded.
    for (int i = 0; i < menu->firstVisible; ++i) {
        if (Entry(i).tileView) {
            EXPECT_FALSE(Entry(i).tileView->visible) << i;
        }
    }
}

TEST_F(MenuFrameTest, TheFreezeEndsOnceTheRangeIsDrawnOrAtOnceForAnEmptyLevel) {
    StartMenu(1080, 1920, 420, LongCategory(40));
    RecordTransitions();
    (void)Frame();
    OpenCategory("Uzun", false);
    ASSERT_TRUE(GpuRenderer::freezeTransition);
    // Thumbnails still on their way: the old level stays frozen.
    Frames(3);
    EXPECT_TRUE(GpuRenderer::freezeTransition);
    EXPECT_EQ(ViewsBuilt(Items()), 0);
    // One failed, the others arrived: settled.
    GiveThumbnails(Items());
    Entry(1).thumbnailLoaded = false;
    Entry(1).thumbnail.reset();
    Entry(1).loadError = "404";
    (void)Frame();
    EXPECT_FALSE(GpuRenderer::freezeTransition);
    EXPECT_TRUE(Entry(1).tileView);

    ASSERT_TRUE(menu->GoBack());
    (void)Frame();
    menu->OpenItem(IndexOfKey(Items(), "Türbe"));
    ASSERT_TRUE(Items().empty());
    ASSERT_TRUE(GpuRenderer::freezeTransition);
    (void)Frame();
    EXPECT_FALSE(GpuRenderer::freezeTransition);
    EXPECT_EQ(transitions, (std::vector<std::string>{"FORWARD_ZOOM", "BACKWARD_ZOOM", "FORWARD_ZOOM"}));
}

TEST_F(MenuFrameTest, ATapOpensTwoFramesAfterTheReleaseAKeyOneFrame) {
    StartMenu(1080, 1920, 420);
    (void)Frame();
    const MenuItem& mosques = RootEntry("Cami");
    const double x = mosques.cellX + mosques.labelOffsetX;
    const double y = mosques.cellY + mosques.labelOffsetY;
    menu->OnPointerDown(x, y, x, y);
    EXPECT_FALSE(menu->OnPointerUp(x, y));
    (void)Frame();
    EXPECT_EQ(MenuScreen::shownLevel, 0);
    EXPECT_EQ(menu->highlightIndex, IndexOfKey(Items(), "Cami"));
    (void)Frame();
    EXPECT_EQ(MenuScreen::shownLevel, 1);
    EXPECT_EQ(MenuScreen::items, mosques.items);

    // Enter on a focused site of that level: the next frame opens its list of panoramas.
    GiveThumbnails(Items());
    Frames(3);
    menu->SetFocus(IndexOfKey(Items(), "IST_Blue"), true);
    EXPECT_FALSE(menu->ActivateItem());
    EXPECT_EQ(MenuScreen::shownLevel, 1);
    (void)Frame();
    EXPECT_EQ(MenuScreen::shownLevel, 2);
    EXPECT_EQ(Items().size(), 3u);
}

TEST_F(MenuFrameTest, ThePendingCameraPermissionRetriesTheScanEveryFrame) {
    StartMenu(720, 1280);
    int scans = 0;
    MenuScreen::calls.startViewerScan = [&] { ++scans; };
    MenuItem* scan = MenuScreen::catalogue->NewItem({.itemId = "SCAN", .title = "Scan"});
    Catalogue::state.viewerItems.push_back(scan);
    Catalogue::state.scanQrItem = scan;
    (void)Frame();
    menu->OpenViewerList(false);
    PanoramaViewer::shell.cameraPermission = -2;
    Frames(3);
    EXPECT_EQ(scans, 3);
    PanoramaViewer::shell.cameraPermission = 1;
    Frames(2);
    EXPECT_EQ(scans, 3);
}

TEST_F(MenuFrameTest, RebuildingTheShownViewerListLeavesNoViewBehind) {
    StartMenu(720, 1280);
    Catalogue::ReleaseViewerItems();
    for (const char* id : {"cardboard1", "cardboard2", "INFO"}) {
        MenuItem* entry = MenuScreen::catalogue->NewItem({.itemId = id, .title = id, .available = true});
        GiveThumbnail(*entry, 0x3060A0);
        Catalogue::state.viewerItems.push_back(entry);
    }
    (void)Frame();
    menu->OpenViewerList(false);
    Frames(2);
    std::vector<GpuSpritePtr> old;
    for (const MenuItem* entry : Items()) old.push_back(entry->tileView);
    ASSERT_EQ(std::count(old.begin(), old.end(), nullptr), 0);
    MenuScreen::RebuildViewerItems(false);
    EXPECT_TRUE(MenuScreen::layoutDirty);
    for (const GpuSpritePtr& view : old) {
        EXPECT_EQ(std::find(GpuRenderer::sceneViews.begin(), GpuRenderer::sceneViews.end(), view),
                  GpuRenderer::sceneViews.end());
    }
    // The rebuilt list is the catalogue's own.
    Frames(2);
    EXPECT_EQ(Items().size(), 39u);
    for (const GpuSpritePtr& view : old) EXPECT_EQ(view.use_count(), 1);
}

TEST_F(MenuFrameTest, TurningThePhoneScalesTheScrollByTheColumnsAndVrKeepsTheEntriesInView) {
    StartMenu(1080, 1920, 420, LongCategory(40));
    (void)Frame();
    OpenCategory("Uzun");
    Frames(2);
    ASSERT_EQ(MenuScreen::columns, 3);
    MenuScreen::scrollY = -600;
    PanoramaViewer::shell.pointerDown = true;  // no spring in the way
    Resize(1920, 1080);
    (void)Frame(true);
    EXPECT_EQ(MenuScreen::columns, 5);
    EXPECT_DOUBLE_EQ(MenuScreen::scrollY, -600.0 * 3 / 5);

    // Into VR: the rows scrolled become the columns panned; back out, the same rows.
    const int flatColumns = MenuScreen::columns;
    const int flatItemHeight = MenuScreen::itemHeight;
    MenuScreen::scrollY = -2.0 * flatItemHeight;
    GpuRenderer::vrMode = true;
    ViewerConfig::vrMenuSizeLarge = 800;
    ViewerConfig::vrMenuTileSize = 640;
    ViewerConfig::eyeViewportWidth = 960;
    ViewerConfig::eyeCenterX = 480;
    MenuScreen::scrollConversionPending = true;
    menu->UpdateMenuArea();
    menu->LayoutItems(MenuScreen::items);
    EXPECT_EQ(MenuScreen::scrollY, 0);
    EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetX, MenuScreen::itemWidth * 2.0 * flatColumns / 2);
    GpuRenderer::vrMode = false;
    MenuScreen::scrollConversionPending = true;
    const int vrItemWidth = MenuScreen::itemWidth;
    menu->UpdateMenuArea();
    menu->LayoutItems(MenuScreen::items);
    EXPECT_NEAR(
        MenuScreen::scrollY,
        -2.0 * GpuRenderer::overlayOffsetX * MenuScreen::itemHeight / vrItemWidth / MenuScreen::columns,
        1e-9);
    EXPECT_NEAR(MenuScreen::scrollY, -2.0 * flatItemHeight, 1e-9);
    EXPECT_FALSE(MenuScreen::scrollConversionPending);
}

TEST_F(MenuFrameTest, AWindowWithoutPixelsIsNotLaidOutAndAsksAgain) {
    StartMenu(720, 1280);
    GpuRenderer::viewWidth = 1;
    GpuRenderer::viewHeight = 0;
    (void)Frame(true);
    EXPECT_TRUE(MenuScreen::layoutDirty);
    EXPECT_EQ(ViewsBuilt(Items()), 0);
    (void)Frame();
    EXPECT_TRUE(MenuScreen::layoutDirty);
    GpuRenderer::UpdateViewSize();
    (void)Frame(true);
    EXPECT_FALSE(MenuScreen::layoutDirty);
    EXPECT_GT(ViewsBuilt(Items()), 0);
}

}  // namespace
