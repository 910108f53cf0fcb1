// Navigation and site choice on the catalogue fixture: groups and leaves, the empty category, going back with
// the list, scroll, title and pan restored, the pushes of the settings page, the viewer list and a parameter
// page, reopening a site after the settings, the full stack, the remembered path, previous and next, and
// placing a site reached from elsewhere in the tree. Transitions are watched through the menu's seam.
#include "menu/MenuScreenFixture.h"

#include "platform/log.h"

namespace {

// A category of three sites: two of one panorama and one of two.
const char* const THREE_SITES =
    "Üçlü;Three;ثلاثة:::TRI_A:Türkiye;Turkey;تركيا:Bursa;Bursa;بورصة:A;A;A::\n"
    "Üçlü;Three;ثلاثة::TRI_A:TRI_A_P:Türkiye;Turkey;تركيا:Bursa;Bursa;بورصة:A;A;A:P;P;P:\n"
    "Üçlü;Three;ثلاثة:::TRI_B:Türkiye;Turkey;تركيا:Bursa;Bursa;بورصة:B;B;B::\n"
    "Üçlü;Three;ثلاثة::TRI_B:TRI_B_P:Türkiye;Turkey;تركيا:Bursa;Bursa;بورصة:B;B;B:P;P;P:\n"
    "Üçlü;Three;ثلاثة:::TRI_C:Türkiye;Turkey;تركيا:Bursa;Bursa;بورصة:C;C;C::\n"
    "Üçlü;Three;ثلاثة::TRI_C:TRI_C_1:Türkiye;Turkey;تركيا:Bursa;Bursa;بورصة:C;C;C:Bir;One;واحد:\n"
    "Üçlü;Three;ثلاثة::TRI_C:TRI_C_2:Türkiye;Turkey;تركيا:Bursa;Bursa;بورصة:C;C;C:İki;Two;اثنان:\n";

// One transition as the menu asked for it, with the point it grows from or shrinks into.
struct Transition {
    std::string type;
    double pivotX = 0;
    double pivotY = 0;
};

// Takes the place of the transition work behind the menu's seam, so each transition leaves a
// snapshot and a kind that the tests can read afterwards. The entries made and types share an
// index.
class MenuNavigationTest : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        StartMenu(1080, 1920, 420, THREE_SITES);
        // The renderer's snapshot, as the transition work makes it.
        MenuScreen::calls.startTransition = [this](std::string_view type) {
            platform::Bitmap frame(GpuRenderer::viewWidth, GpuRenderer::viewHeight);
            // The menu writes the pivot into this snapshot after the call returns, so it has to
            // exist by then.
            GpuRenderer::transitionSnapshot = GpuRenderer::AddUiView(&frame);
            // Holds on to the sprite, so its pivot can still be read once a later transition has
            // replaced the current snapshot.
            made.push_back(GpuRenderer::transitionSnapshot);
            types.emplace_back(type);
        };
        (void)Frame();
    }

    // The pivots the menu gave each snapshot, with its kind.
    std::vector<Transition> Transitions() const {
        // Read from the sprites at each call, since the pivots are not yet set when the snapshot
        // is made.
        std::vector<Transition> list;
        for (size_t i = 0; i < made.size(); ++i) list.push_back({types[i], made[i]->pivotX, made[i]->pivotY});
        return list;
    }

    // Opens the entry with that key in the list shown, after a frame has drawn it.
    void Open(const std::string& key) {
        (void)Frame();
        const int index = IndexOfKey(Items(), key);
        // A missing key ends only this helper, and the test goes on in the list it was in.
        ASSERT_GE(index, 0) << key;
        GiveThumbnails(Items());
        Frames(2);
        menu->OpenItem(index);
    }
    // Gives an empty string both for an unknown id and for a panorama without an address.
    static std::string UrlOf(const std::string& panoramaId) {
        for (const MenuItem* item : Catalogue::state.panoramaItems) {
            if (item->itemId == panoramaId) return item->contentUrl.value_or("");
        }
        return {};
    }
    // The record for that depth must exist, as it is dereferenced unchecked. Record(n) belongs to
    // the list shown at level n, so after a leaf has opened from level 1, Record(1) is the list
    // behind it.
    static MenuLevel& Record(int depth) { return *(*MenuScreen::levels)[static_cast<size_t>(depth)]; }

    std::vector<GpuSpritePtr> made;
    std::vector<std::string> types;
};

TEST_F(MenuNavigationTest, GroupsShowTheirChildrenAndLeavesOpen) {
    Open("Cami");
    EXPECT_EQ(MenuScreen::shownLevel, 1);
    EXPECT_EQ(menu->subTitle, RootEntry("Cami").title);
    EXPECT_FALSE(menu->leafOpen);
    Open("IST_Blue");
    EXPECT_EQ(MenuScreen::shownLevel, 2);
    EXPECT_EQ(Items().size(), 3u);
    EXPECT_EQ(menu->subTitleDetail, std::string("İstanbul;Istanbul;إسطنبول"));
    Open("IST_Blue_Hall");
    // A leaf takes a level of its own, although the list shown stays that of the site.
    EXPECT_EQ(MenuScreen::shownLevel, 3);
    EXPECT_TRUE(menu->leafOpen);
    EXPECT_EQ(MenuScreen::selectedIndex, 1);
    EXPECT_EQ(menu->GetOpenSiteUrl(), UrlOf("IST_Blue_Hall"));
    EXPECT_EQ(menu->subTitleItem, Entry(1).subTitle);
    EXPECT_FALSE(GpuRenderer::freezeTransition);
    // While a leaf is open nothing else opens.
    menu->OpenItem(2);
    EXPECT_EQ(MenuScreen::selectedIndex, 1);
    EXPECT_EQ(MenuScreen::shownLevel, 3);
}

// The level that would list a single panorama is skipped, so the leaf stands at level 2 and not 3,
// with the panorama's address instead of the site's.
TEST_F(MenuNavigationTest, ASiteOfOnePanoramaOpensAsALeafWithThatAddressAndASiteWithoutOneNotAtAll) {
    Open("Üçlü");
    Open("TRI_B");
    EXPECT_TRUE(menu->leafOpen);
    EXPECT_EQ(MenuScreen::shownLevel, 2);
    EXPECT_EQ(menu->GetOpenSiteUrl(), UrlOf("TRI_B_P"));
    // The first step back closes the leaf, the second leaves the category.
    ASSERT_TRUE(menu->GoBack());
    ASSERT_TRUE(menu->GoBack());

    // A site line without panoramas has nothing to open.
    Open("Cami");
    // Cleared so that the message found below can only come from this attempt.
    platform::ClearLog();
    Open("ROT_Mevlana");
    EXPECT_FALSE(menu->leafOpen);
    EXPECT_EQ(MenuScreen::shownLevel, 1);
    EXPECT_EQ(menu->openCountdown, 0);
    EXPECT_TRUE(Logged("Menu: no content for "));
}

TEST_F(MenuNavigationTest, AnEmptyCategoryOpensAnEmptyLevel) {
    Open("Türbe");
    EXPECT_EQ(MenuScreen::shownLevel, 1);
    EXPECT_TRUE(Items().empty());
    Frames(2);
    EXPECT_EQ(menu->firstVisible, 0);
    EXPECT_EQ(menu->lastVisible, 0);
    // With no tile to wait for, the transition must still be let go, or the screen would stay on
    // the snapshot.
    EXPECT_FALSE(GpuRenderer::freezeTransition);
}

TEST_F(MenuNavigationTest, BackFromASiteRestoresTheListAndShrinksIntoItsTile) {
    Open("Üçlü");
    const MenuList* sites = MenuScreen::items;
    Open("TRI_C");
    // Saved when TRI_C was opened; both the restored scroll and the pivot are held against it
    // later.
    const double scrolled = Record(1).scrollY;
    Open("TRI_C_2");
    ASSERT_TRUE(menu->leafOpen);
    // The shell starts the backward transition from the panorama itself when a site was open.
    const size_t before = made.size();
    ASSERT_TRUE(menu->GoBack());
    // Leaving a leaf makes no transition of its own here; only the step from the level to its
    // parent does.
    EXPECT_EQ(made.size(), before);
    EXPECT_FALSE(menu->leafOpen);
    EXPECT_EQ(MenuScreen::shownLevel, 2);
    EXPECT_EQ(Items().size(), 2u);
    // The index within the list returned to: TRI_C_2 is the second of its two panoramas, and after
    // the next step back TRI_C is entry 2 of the three sites.
    EXPECT_EQ(menu->returnedIndex, 1);
    ASSERT_TRUE(menu->GoBack());
    EXPECT_EQ(MenuScreen::items, sites);
    EXPECT_EQ(MenuScreen::scrollY, scrolled);
    EXPECT_EQ(menu->subTitle, RootEntry("Üçlü").title);
    EXPECT_EQ(menu->returnedIndex, 2);
    // The level shrinks into the site's tile, which shows its highlight and lets it fade.
    const MenuItem& tile = Entry(2);
    const Transition back = Transitions().back();
    EXPECT_EQ(back.type, "BACKWARD_ZOOM");
    EXPECT_DOUBLE_EQ(back.pivotX, tile.cellX + tile.labelOffsetX);
    // The saved scroll is part of the pivot, because the tile is drawn moved by it.
    EXPECT_DOUBLE_EQ(back.pivotY, tile.cellY + tile.labelOffsetY + scrolled);
    // The pictures released on leaving the level come back, as the thumbnail loads hand them over.
    GiveThumbnails(Items());
    (void)Frame();
    EXPECT_EQ(menu->highlightIndex, 2);
    // Taken after one drawn frame, as the starting point for the fade: lower after 10 more frames,
    // gone after 120 further ones.
    const double shown = menu->pictureHighlight->alpha;
    Frames(10);
    EXPECT_LT(menu->pictureHighlight->alpha, shown);
    Frames(120);
    EXPECT_FALSE(menu->pictureHighlight->visible);
    EXPECT_EQ(menu->highlightIndex, -1);
}

TEST_F(MenuNavigationTest, TheForwardZoomGrowsOutOfTheTileAndTheOtherPushesFadeFromTheCentre) {
    Open("Üçlü");
    // Looked up in the catalogue's root list, as the list shown is by now that of the category.
    const int index = IndexOfKey(MenuScreen::catalogue->rootItems, "Üçlü");
    const MenuItem& category = *MenuScreen::catalogue->rootItems[static_cast<size_t>(index)];
    ASSERT_EQ(Transitions().size(), 1u);
    EXPECT_EQ(Transitions()[0].type, "FORWARD_ZOOM");
    EXPECT_DOUBLE_EQ(Transitions()[0].pivotX, category.cellX + category.labelOffsetX);
    EXPECT_DOUBLE_EQ(Transitions()[0].pivotY, category.cellY + category.labelOffsetY);
    // Still held directly after the opening, as no frame has drawn the new level yet.
    EXPECT_TRUE(GpuRenderer::freezeTransition);

    (void)Frame();
    menu->OpenSettings();
    EXPECT_EQ(Transitions().back().type, "JUST_FADE");
    EXPECT_DOUBLE_EQ(Transitions().back().pivotX, MenuScreen::windowWidth / 2.0);
    // No tile stands for the settings page, so the middle of the window is the pivot.
    EXPECT_DOUBLE_EQ(Transitions().back().pivotY, MenuScreen::windowHeight / 2.0);
    EXPECT_EQ(menu->subTitle, std::string(MenuScreen::SETTINGS_TITLE));
    ASSERT_TRUE(menu->GoBack());
    EXPECT_EQ(Transitions().back().type, "JUST_FADE");
    // Back from a group opened by a tile zooms out.
    ASSERT_TRUE(menu->GoBack());
    EXPECT_EQ(Transitions().back().type, "BACKWARD_ZOOM");

    // Parameter pages and the viewer list opened as a level fade both ways.
    menu->OpenParameterPage("Lens");
    // A parameter page counts as an open leaf although no site belongs to it.
    EXPECT_TRUE(menu->leafOpen);
    EXPECT_EQ(menu->subTitle, std::string("Lens"));
    ASSERT_TRUE(menu->GoBack());
    EXPECT_EQ(Transitions().back().type, "JUST_FADE");
    // With false the list is pushed as a level of its own; with true it takes the place of the
    // settings page.
    menu->OpenViewerList(false);
    EXPECT_TRUE(MenuScreen::viewerListPushed);
    EXPECT_EQ(MenuScreen::shownLevel, 1);
    ASSERT_TRUE(menu->GoBack());
    EXPECT_EQ(Transitions().back().type, "JUST_FADE");
    EXPECT_FALSE(MenuScreen::viewerListPushed);
    EXPECT_FALSE(MenuScreen::viewerSettingsMode);
}

// The snapshot is turned back by the opposite angle and then shifted so that it covers the screen
// again. With width w and height h it goes to 0, w at 90, to w, h at 180 and to h, 0 at -90.
TEST_F(MenuNavigationTest, TheSnapshotIsPlacedForTheUiRotation) {
    const struct {
        double rotation;
        bool swap;
        int xFactor, yFactor;  // of the snapshot's width or height
    } cases[] = {{90, false, 0, 1}, {180, false, 1, 1}, {-90, true, 1, 0}, {0, false, 0, 0}};
    for (const auto& c : cases) {
        GpuRenderer::rotation = c.rotation;
        menu->StartTransition(false, true);
        const GpuSprite& snapshot = *GpuRenderer::transitionSnapshot;
        const double w = snapshot.width;
        const double h = snapshot.height;
        EXPECT_EQ(snapshot.x, c.swap ? h * c.xFactor : w * c.xFactor) << c.rotation;
        EXPECT_EQ(snapshot.y, c.rotation == 180 ? h : (c.rotation == 90 ? w : 0)) << c.rotation;
        EXPECT_EQ(snapshot.rotation, -c.rotation);
    }
    // The rotation is a static of the renderer and would otherwise carry over.
    GpuRenderer::rotation = 0;
}

TEST_F(MenuNavigationTest, OpeningTheSettingsOverASiteAndGoingBackOpensTheSameSiteAgain) {
    Open("Üçlü");
    Open("TRI_A");
    ASSERT_TRUE(menu->leafOpen);
    // The shell closes the site to show the settings page over it.
    EXPECT_TRUE(menu->GoBack(true, false));
    // Closing the site this way remembers its index, 0 for TRI_A, so that leaving the settings can
    // open it again.
    EXPECT_EQ(menu->reopenIndex, 0);
    (void)Frame();
    menu->OpenSettings();
    EXPECT_EQ(MenuScreen::shownLevel, 2);
    ASSERT_TRUE(menu->GoBack());
    EXPECT_TRUE(menu->leafOpen);
    EXPECT_EQ(MenuScreen::selectedIndex, 0);
    // Used up by the reopening, so a later step back does not open the site once more.
    EXPECT_EQ(menu->reopenIndex, -1);
    EXPECT_EQ(menu->GetOpenSiteUrl(), UrlOf("TRI_A_P"));
}

TEST_F(MenuNavigationTest, TheViewerListInPlaceOfTheSettingsPageGoesBackToItFlatAndPopsInVr) {
    for (const bool vr : {false, true}) {
        Open("Üçlü");
        (void)Frame();
        menu->OpenSettings();
        ASSERT_EQ(MenuScreen::shownLevel, 2);
        menu->OpenViewerList(true);
        // The level stays at 2, since the viewer list replaced the settings page instead of being
        // pushed on it.
        EXPECT_EQ(MenuScreen::shownLevel, 2);
        EXPECT_EQ(MenuScreen::items, &Catalogue::state.viewerItems);
        EXPECT_TRUE(MenuScreen::viewerSettingsMode);
        EXPECT_EQ(menu->subTitle, std::string("Gözlük Seç;Choose Viewer;ااختيار عارض"));
        // Switched only now, so that the opening is the same in both passes and just the way back
        // differs.
        GpuRenderer::vrMode = vr;
        const bool restored = menu->GoBack();
        EXPECT_FALSE(menu->backToSettings);
        EXPECT_FALSE(MenuScreen::viewerSettingsMode && !vr);
        if (!vr) {
            // Flat, going back swaps the settings page in again at the same level. Nothing is
            // popped, and the return value is false.
            EXPECT_FALSE(restored);
            EXPECT_EQ(MenuScreen::shownLevel, 2);
            EXPECT_EQ(MenuScreen::items, &MenuScreen::catalogue->settingsItems);
        } else {
            EXPECT_TRUE(restored);
            EXPECT_EQ(MenuScreen::shownLevel, 1);
            EXPECT_EQ(menu->subTitle, RootEntry("Üçlü").title);
        }
        // Back to flat before unwinding, so that both passes end the same way at the main menu.
        GpuRenderer::vrMode = false;
        while (MenuScreen::shownLevel > 0) ASSERT_TRUE(menu->GoBack());
    }
}

TEST_F(MenuNavigationTest, WithKeysTheFirstEntryOfANewLevelIsFocusedAndBackFocusesTheOneOpened) {
    // Without this mark a new level would not have to focus anything; tests that use only the
    // pointer leave it off.
    MenuScreen::keyNavigation = true;
    Open("Üçlü");
    EXPECT_EQ(MenuScreen::focusIndex, 0);
    const int opened = IndexOfKey(MenuScreen::catalogue->rootItems, "Üçlü");
    ASSERT_TRUE(menu->GoBack());
    // The focus returns to the tile the level was opened from, not to the first entry.
    EXPECT_EQ(MenuScreen::focusIndex, opened);
    EXPECT_EQ(menu->highlightIndex, opened);
}

TEST_F(MenuNavigationTest, BackAtTheMainMenuChangesNothingAndAFullStackTakesNoPush) {
    // A value that going back would have to disturb if it did anything.
    MenuScreen::selectedIndex = 3;
    EXPECT_FALSE(menu->GoBack());
    EXPECT_EQ(MenuScreen::shownLevel, 0);
    EXPECT_EQ(MenuScreen::selectedIndex, 3);
    MenuScreen::selectedIndex = -1;

    Open("Üçlü");
    GiveThumbnails(Items());
    Frames(3);
    const MenuList* list = MenuScreen::items;
    // Set by hand; the list shown stays that of the category, so every push starts from a valid
    // tile.
    MenuScreen::shownLevel = MenuScreen::MAX_DEPTH;
    platform::ClearLog();
    const size_t transitionsBefore = made.size();
    const std::vector<std::string> pushes = {"item", "settings", "parameter", "viewers"};
    for (const std::string& push : pushes) {
        if (push == "item") menu->OpenItem(IndexOfKey(Items(), "TRI_C"));
        if (push == "settings") menu->OpenSettings();
        if (push == "parameter") menu->OpenParameterPage("Lens");
        if (push == "viewers") menu->OpenViewerList(false);
        EXPECT_EQ(MenuScreen::shownLevel, MenuScreen::MAX_DEPTH) << push;
        EXPECT_EQ(MenuScreen::items, list) << push;
        EXPECT_FALSE(menu->leafOpen) << push;
    }
    EXPECT_EQ(made.size(), transitionsBefore);
    // A refused push must not release the pictures of the list that stays on screen.
    EXPECT_EQ(ViewsBuilt(Items()), static_cast<int>(Items().size()));
    EXPECT_TRUE(Logged("Menu: level stack full"));
}

TEST_F(MenuNavigationTest, TheRememberedPathOpensOneKeyPerStepAndStopsAtAnUnknownKey) {
    // Open() is not used here to hand out pictures, so all lists along the path get theirs
    // beforehand.
    GiveThumbnails(Catalogue::state.panoramaItems);
    for (MenuItem* site : MenuScreen::catalogue->siteItems) GiveThumbnail(*site, 0x808080);
    Catalogue::state.lastMenuPath = std::vector<std::string>{"Üçlü", "TRI_C", "TRI_C_2"};
    // The position of the next key to open, counted up as the frames follow the path.
    Catalogue::state.lastMenuPathIndex = 0;
    // Ends as soon as the leaf opens; 12 frames are the limit for the three steps.
    for (int frame = 0; frame < 12 && !menu->leafOpen; ++frame) (void)Frame();
    EXPECT_TRUE(menu->leafOpen);
    EXPECT_EQ(MenuScreen::shownLevel, 3);
    EXPECT_EQ(menu->GetOpenSiteUrl(), UrlOf("TRI_C_2"));
    EXPECT_EQ(Catalogue::GetMenuPath(), "Üçlü|TRI_C|TRI_C_2");

    ASSERT_TRUE(menu->GoBack());
    ASSERT_TRUE(menu->GoBack());
    ASSERT_TRUE(menu->GoBack());
    Catalogue::state.lastMenuPath = std::vector<std::string>{"Üçlü", "NOT_THERE", "TRI_A"};
    Catalogue::state.lastMenuPathIndex = 0;
    Frames(12);
    EXPECT_EQ(MenuScreen::shownLevel, 1);
    EXPECT_FALSE(menu->leafOpen);
    // The unknown key moves the position past the end of the three keys, so TRI_A after it is
    // never tried.
    EXPECT_EQ(Catalogue::state.lastMenuPathIndex, 3);
}

TEST_F(MenuNavigationTest, PreviousAndNextWrapAroundTheListOfTheOpenLeaf) {
    Open("Üçlü");
    Open("TRI_B");
    ASSERT_TRUE(menu->leafOpen);
    EXPECT_EQ(menu->NextSiteUrl(), UrlOf("TRI_C_1"));  // a site of two panoramas: its first
    EXPECT_EQ(menu->subTitle, Entry(2).title);
    // From TRI_C, the last of the three, next wraps to TRI_A, and previous from there wraps back
    // to TRI_C.
    EXPECT_EQ(menu->NextSiteUrl(), UrlOf("TRI_A_P"));
    EXPECT_EQ(menu->PrevSiteUrl(), UrlOf("TRI_C_1"));
    EXPECT_EQ(MenuScreen::selectedIndex, 2);
    // The record below keeps the tile the leaf was opened from.
    EXPECT_EQ(Record(1).selectedIndex, 1);

    // One below the list, one just past its three entries and one further: no address is given,
    // and the selection is not corrected either.
    for (const int bad : {-1, 3, 4}) {
        MenuScreen::selectedIndex = bad;
        EXPECT_FALSE(menu->NextSiteUrl()) << bad;
        EXPECT_FALSE(menu->PrevSiteUrl()) << bad;
        EXPECT_EQ(MenuScreen::selectedIndex, bad);
    }
    MenuScreen::selectedIndex = 0;
    // A valid selection alone is not enough; without an open leaf there is no next site.
    menu->leafOpen = false;
    EXPECT_FALSE(menu->NextSiteUrl());
}

TEST_F(MenuNavigationTest, SelectSiteInTheShownListMovesTheSelectionAndTheRecordBelow) {
    Open("Üçlü");
    Open("TRI_A");
    EXPECT_TRUE(menu->SelectSite(UrlOf("TRI_A_P")));
    EXPECT_EQ(MenuScreen::selectedIndex, 0);
    // Cleared by hand to show that choosing the site already selected does not report a change.
    menu->selectionChanged = false;
    EXPECT_TRUE(menu->SelectSite(UrlOf("TRI_A_P")));
    EXPECT_FALSE(menu->selectionChanged);

    EXPECT_TRUE(menu->SelectSite(UrlOf("TRI_B_P")));
    EXPECT_EQ(MenuScreen::selectedIndex, 1);
    // Unlike previous and next, this moves the record below too, with its title and zoom centre,
    // so that going back lands on the tile of the new site.
    EXPECT_EQ(Record(1).selectedIndex, 1);
    EXPECT_EQ(Record(1).subTitle, Entry(1).title);
    EXPECT_DOUBLE_EQ(Record(1).zoomCenterX, Entry(1).cellX + Entry(1).labelOffsetX);
    // Going back then highlights that tile.
    ASSERT_TRUE(menu->GoBack());
    EXPECT_EQ(menu->returnedIndex, 1);

    EXPECT_FALSE(menu->SelectSite(""));
    EXPECT_EQ(MenuScreen::shownLevel, 1);
}

TEST_F(MenuNavigationTest, ASiteFromAnotherCategoryRebuildsThePathThroughItsCategory) {
    // At the main menu, as after an invocation address: no record is written by the list shown.
    EXPECT_FALSE(menu->SelectSite(UrlOf("TRI_C_2")));
    // Found by key, as the place of the category in the root list depends on the fixture
    // catalogue.
    const int category = IndexOfKey(MenuScreen::catalogue->rootItems, "Üçlü");
    EXPECT_EQ(MenuScreen::shownLevel, 3);
    EXPECT_EQ(Record(0).items, &MenuScreen::catalogue->rootItems);
    EXPECT_EQ(Record(0).selectedIndex, category);
    EXPECT_EQ(IndexOfKey(*Record(1).items, "TRI_C"), Record(1).selectedIndex);
    EXPECT_EQ(Items().size(), 2u);
    // TRI_C has two panoramas, so the path ends in its own list, with the second one selected.
    EXPECT_EQ(MenuScreen::selectedIndex, 1);
    EXPECT_EQ(Record(2).items, MenuScreen::items);
    EXPECT_EQ(Record(2).subTitle, (*Record(1).items)[static_cast<size_t>(Record(1).selectedIndex)]->title);
    EXPECT_EQ(Record(1).subTitle, RootEntry("Üçlü").title);

    // A site of one panorama stands on its site list, as opened by hand: previous and next walk that list.
    menu->leafOpen = true;
    EXPECT_FALSE(menu->SelectSite(UrlOf("TRI_B_P"), true));
    // One level less than for TRI_C_2, since the single panorama gets no list of its own.
    EXPECT_EQ(MenuScreen::shownLevel, 2);
    EXPECT_EQ(IndexOfKey(Items(), "TRI_B"), MenuScreen::selectedIndex);
    EXPECT_EQ(Items().size(), 3u);
    EXPECT_EQ(menu->NextSiteUrl(), UrlOf("TRI_C_1"));

    // Not through the countries or the cities: the path starts at a category.
    EXPECT_FALSE(menu->SelectSite(UrlOf("IST_Topkapi_Harem"), true));
    // The same site also hangs under its country and city, so the index and the key together show
    // that the category was taken.
    EXPECT_GE(Record(0).selectedIndex, 4);
    EXPECT_EQ((*Record(0).items)[static_cast<size_t>(Record(0).selectedIndex)]->key, "Saray");
    // An address found nowhere changes nothing.
    const int level = MenuScreen::shownLevel;
    // False is also the answer after a path was rebuilt, so the unchanged level is what proves
    // that nothing happened.
    EXPECT_FALSE(menu->SelectSite("file:///nowhere/360_X/", true));
    EXPECT_EQ(MenuScreen::shownLevel, level);
}

TEST_F(MenuNavigationTest, CityAndCountryListsAreToldApart) {
    Open("Cities");
    // The list of cities itself does not count; the answer turns true one level further down,
    // inside a city.
    EXPECT_FALSE(menu->IsInCityList());
    Open("Bursa");
    EXPECT_TRUE(menu->IsInCityList());
    EXPECT_FALSE(menu->IsInCountryList());
    ASSERT_TRUE(menu->GoBack());
    ASSERT_TRUE(menu->GoBack());
    Open("Countries");
    Open("Türkiye");
    // Both questions are asked in each place, so that a list of one kind is not taken for the
    // other.
    EXPECT_TRUE(menu->IsInCountryList());
    EXPECT_FALSE(menu->IsInCityList());
}

}  // namespace
