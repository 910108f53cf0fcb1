// The toolbar on the fixture catalogue: which buttons each state offers, the title bar's text, hit tests,
// the highlight rules, the VR button's fade, and the main menu's background and logo.
#include "menu/MenuScreenFixture.h"

#include "app/UserTexts.h"

namespace {

// Sets the menu's state by hand, has BuildToolbar make the buttons and title bar from it, and then
// reads the resulting sprites, texts and hit tests; no pixel is compared. Much of that state is
// static, in MenuScreen, Localizer, GpuRenderer and ViewerConfig, and the rest sits in the menu
// object. A change to the offered buttons shows up after a rebuild, so the tests set the state
// first, call BuildToolbar next and look last. Tests of a sub-level's bar open a catalogue entry
// beforehand, because the main menu has no title bar.
class MenuToolbarTest : public MenuScreenFixture {
protected:
    // The base class has to be set up before StartMenu. The three hooks are cleared ahead of the
    // two frames, so these already run without them.
    void SetUp() override {
        MenuScreenFixture::SetUp();
        StartMenu(1080, 1920, 420);
        MenuScreen::calls.buildMenuToolbar = nullptr;
        MenuScreen::calls.setBackPressed = nullptr;
        MenuScreen::calls.isBackPressed = nullptr;
        Frames(2);
    }
    void Open(const std::string& key) { OpenRootEntry(key); }
    // Joins the names in the order of the table, not by place on the screen, and counts a button
    // as built when its pointer is set, visible or not. Each name brings its own trailing space,
    // so a menu and a VR button give "menu vr ", and no button at all gives an empty string.
    std::string Built() const {
        std::string names;
        const std::pair<const char*, const std::shared_ptr<GpuSprite>*> buttons[] = {
            {"menu ", &menu->menuButton},   {"pause ", &menu->pauseButton},       {"camera ", &menu->cameraButton},
            {"trash ", &menu->trashButton}, {"download ", &menu->downloadButton}, {"vr ", &MenuScreen::vrButton}};
        for (const auto& [name, view] : buttons) {
            if (*view) names += name;
        }
        return names;
    }
};

TEST_F(MenuToolbarTest, TheButtonsEachStateOffers) {
    EXPECT_EQ(MenuScreen::titleBar, nullptr);  // none on the main menu
    // With no title bar built, the hit test must report a miss.
    EXPECT_FALSE(menu->HitBackButton(10, 10));
    Open("Saray");
    // The level goes to BuildToolbar as its first argument: -1 for a list, 0 or more over a site.
    struct Case {
        const char* name;
        std::function<void(MenuScreen&)> set;
        int level;
        std::string built;
    };
    const std::vector<Case> cases = {
        {"a category", [](MenuScreen&) {}, -1, "menu vr "},
        {"the trash offered", [](MenuScreen&) { MenuScreen::trashShown = true; }, -1, "menu trash vr "},
        {"batch download with a known status",
         [](MenuScreen& m) {
             m.batchDownload = true;
             m.serverStatus = 1;
         },
         -1, "menu download vr "},
        {"batch download, status unknown, the category's empty detail",
         [](MenuScreen& m) { m.batchDownload = true; }, -1, "menu vr "},
        {"no menu, no twin",
         [](MenuScreen&) {
             MenuScreen::showMenu = false;
             MenuScreen::showTwin = false;
         },
         -1, ""},
        {"the viewer settings", [](MenuScreen&) { MenuScreen::viewerSettingsMode = true; }, -1, ""},
        {"over a site with sound and the camera",
         [](MenuScreen& m) { m.leafOpen = true; }, 0, "menu pause camera vr "},
    };
    for (const Case& c : cases) {
        // Undoes what the previous case set. Without this, trashShown from the second case would
        // still be true in the third, which expects no trash.
        MenuScreen::showMenu = MenuScreen::showTwin = true;
        MenuScreen::trashShown = MenuScreen::viewerSettingsMode = false;
        menu->batchDownload = menu->leafOpen = false;
        menu->serverStatus = 0;
        c.set(*menu);
        menu->BuildToolbar(c.level, c.level >= 0 ? 0 : -1, 0);
        EXPECT_EQ(Built(), c.built) << c.name;
        ASSERT_NE(MenuScreen::titleBar, nullptr) << c.name;
        // The title bar and the back button take turns: below level 0 the bar shows, from level 0
        // on the back button does. The hidden one still exists, so both can be read in each case.
        EXPECT_EQ(MenuScreen::titleBar->visible, c.level < 0) << c.name;
        EXPECT_EQ(MenuScreen::backButton->visible, c.level >= 0) << c.name;
    }
    // Over a site a rebuild keeps the faded alpha for every button.
    MenuScreen::backButton->alpha = 0.3;
    // Relies on the site case being the last in the table, as leafOpen is still true here. The
    // alpha was set on the back button alone, so the menu button's 0.3 shows that the rebuild
    // carries it over.
    menu->BuildToolbar(0, 0, 0);
    EXPECT_DOUBLE_EQ(menu->menuButton->alpha, 0.3);
    EXPECT_DOUBLE_EQ(MenuScreen::backButton->alpha, 0.3);
}

TEST_F(MenuToolbarTest, InACityListTheTrashIsNotOfferedAndDownloadOnlyWhenFull) {
    Open("Cities");
    menu->OpenItem(0);  // the first city
    Frames(2);
    ASSERT_TRUE(menu->IsInCityList());
    MenuScreen::trashShown = true;
    menu->batchDownload = true;
    menu->serverStatus = 1;
    // Status 1 is enough for the download button in a category, but not here; it takes status 2.
    // The trash stays requested through both builds and appears in neither.
    menu->BuildToolbar(-1, -1, -1);
    EXPECT_EQ(Built(), "menu vr ");
    menu->serverStatus = 2;
    menu->BuildToolbar(-1, -1, -1);
    EXPECT_EQ(Built(), "menu download vr ");
}

TEST_F(MenuToolbarTest, TheTitleText) {
    struct Case {
        int language;
        std::optional<std::string> title, detail, item;
        std::string text;
        std::optional<std::string> twoLines;
    };
    // The table calls Translate while it is being built, so the language must be set before it and
    // not just in the loop.
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    // In the first case the detail "Town" is taken out of the title's brackets and put in front in
    // capitals, and the item follows; twoLines breaks before the item. In the second, " of Town"
    // is dropped and the item equals the title, so it is not repeated and there is no two-line
    // form. Texts with semicolons hold Turkish, English and Arabic in that order.
    const std::vector<Case> cases = {
        {Localizer::LANGUAGE_ENGLISH, "Great Mosque (Town)", "Town", "North", "TOWN • Great Mosque • North",
         "TOWN • Great Mosque\nNorth"},
        {Localizer::LANGUAGE_ENGLISH, "Mosques of Town", "Town", "Mosques of Town", "TOWN • Mosques", std::nullopt},
        {Localizer::LANGUAGE_TURKISH, "Cami;Mosque;مسجد", "izmir;Izmir;إزمير", std::nullopt, "İZMİR • Cami",
         std::nullopt},
        {Localizer::LANGUAGE_ENGLISH, "Filistin;Palestine;فلسطين", std::nullopt, std::nullopt, "", std::nullopt},
        {Localizer::LANGUAGE_ENGLISH, "Stereo;Stereo;مجسم", std::nullopt, std::nullopt,
         Localizer::Translate(TITLE_VR_CHOICE), std::nullopt},
        {Localizer::LANGUAGE_ENGLISH, "Kale;Castle;قلعة", std::nullopt, std::nullopt, "Castle", std::nullopt},
        // An opened category leaves the detail and the item as empty texts.
        {Localizer::LANGUAGE_ENGLISH, "Kale;Castle;قلعة", "", "", "Castle", std::nullopt},
        {Localizer::LANGUAGE_ENGLISH, "Great Mosque (Town)", "Town", "", "TOWN • Great Mosque", std::nullopt},
        {Localizer::LANGUAGE_ENGLISH, std::nullopt, std::nullopt, std::nullopt, "", std::nullopt},
    };
    for (const Case& c : cases) {
        Localizer::state.language = c.language;
        menu->subTitle = c.title;
        menu->subTitleDetail = c.detail;
        menu->subTitleItem = c.item;
        const MenuScreen::TitleText title = menu->ToolbarTitle();
        EXPECT_EQ(title.text, c.text) << c.title.value_or("(none)");
        EXPECT_EQ(title.twoLines, c.twoLines) << c.title.value_or("(none)");
    }
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    menu->subTitle = std::string(MenuScreen::VIEWER_SETTINGS_TITLE);
    menu->subTitleDetail.reset();
    // Just the start is compared, which leaves the text after the dash open.
    EXPECT_TRUE(menu->ToolbarTitle().text.starts_with("Viewer Settings — "));
}

TEST_F(MenuToolbarTest, HitTestsAndHighlights) {
    Open("Saray");
    // With no item available there is nothing to delete, the condition under which the trash
    // highlight is refused further down.
    for (MenuItem* item : Catalogue::state.panoramaItems) item->available = false;
    menu->BuildToolbar(-1, -1, -1);
    // Refers to the sprite of this build. A later build may replace it, so it is read only before
    // the next one.
    const GpuSprite& button = *menu->menuButton;
    const double cx = button.x + button.width / 2.0;
    const double cy = button.y + button.height / 2.0;
    EXPECT_TRUE(menu->HitMenuButton(cx, cy));
    EXPECT_FALSE(menu->HitTrashButton(cx, cy));  // not offered
    // The title bar shares the buttons' row, so the same cy serves for it.
    EXPECT_TRUE(menu->HitBackButton(MenuScreen::titleBar->x + 5, cy));
    EXPECT_FALSE(menu->HitMenuButton(cx, button.y + button.height + 5));

    // Nothing of the level stored: the trash highlight stays off.
    MenuScreen::trashShown = true;
    menu->BuildToolbar(-1, -1, -1);
    menu->SetTrashHighlight(true);
    EXPECT_FALSE(menu->trashHighlighted);
    menu->SetMenuHighlight(true);
    EXPECT_TRUE(menu->menuHighlighted);
    ASSERT_NE(menu->menuButton, nullptr);  // rebuilt with the highlight
    menu->SetBackPressed(true);
    EXPECT_TRUE(menu->IsBackPressed());
    EXPECT_FALSE(MenuScreen::titleBar->visible);
}

TEST_F(MenuToolbarTest, TheVrButtonFadesWhileTheHeadLooksAround) {
    GpuRenderer::vrMode = true;
    ViewerConfig::screenRoll = 0;
    Open("Saray");
    menu->BuildToolbar(-1, -1, -1);
    EXPECT_EQ(Built(), "vr ");
    ASSERT_NE(MenuScreen::vrButton, nullptr);
    EXPECT_TRUE(MenuScreen::vrButton->hitAtGivenPoint);
    const GpuSprite& vr = *MenuScreen::vrButton;
    EXPECT_GT(vr.y, GpuRenderer::GetViewportHeight() / 2.0);  // near the lower edge
    EXPECT_TRUE(menu->HitVrButton(0, 0, vr.x + vr.width / 2.0, vr.y + vr.height / 2.0));

    PanoramaViewer::shell.cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    MenuScreen::vrButtonHold = 4;
    // Eight steps of 0.25 make two seconds with alpha still 1; two more, half a second, take it to
    // 0.
    FrameClock::state.framePeriod = 0.25;
    for (int i = 0; i < 8; ++i) menu->FadeVrButton();  // two seconds of hold
    EXPECT_DOUBLE_EQ(MenuScreen::vrButton->alpha, 1);
    menu->FadeVrButton();
    menu->FadeVrButton();
    EXPECT_DOUBLE_EQ(MenuScreen::vrButton->alpha, 0);
    MenuScreen::vrButtonHighlighted = true;  // the gaze on it
    // One call brings the alpha from 0 straight back to 1, with no gradual fade in.
    menu->FadeVrButton();
    EXPECT_DOUBLE_EQ(MenuScreen::vrButton->alpha, 1);

    // Flipped in the viewer it sits at the top.
    ViewerConfig::landscapeFlipped = true;
    // The place is chosen during the build, so the flip is set first, and the new position is read
    // through vrButton rather than the earlier reference.
    menu->BuildToolbar(-1, -1, -1);
    EXPECT_LT(MenuScreen::vrButton->y, GpuRenderer::GetViewportHeight() / 2.0);
}

TEST_F(MenuToolbarTest, TheMainMenuBackgroundAndLogo) {
    ASSERT_NE(menu->backgroundView, nullptr);
    ASSERT_NE(menu->titleLogoView, nullptr);
    EXPECT_TRUE(menu->backgroundReady);
    EXPECT_EQ(menu->backgroundView->width, MenuScreen::windowWidth);
    const GpuSprite& logo = *menu->titleLogoView;
    // The sprite's width is unscaled, so it is multiplied by scaleX: min(1080, 1920) / 2 = 540.
    EXPECT_NEAR(logo.width * logo.scaleX, 540, 1);  // half the short side
    EXPECT_NEAR(logo.x + logo.width * logo.scaleX / 2, MenuScreen::windowX + MenuScreen::windowWidth / 2.0, 1);
    // The quality stops falling at 3: 0.2 gives the same as 0.7.
    EXPECT_EQ(MenuScreen::GlowQuality(0.2), 3);
    EXPECT_EQ(MenuScreen::GlowQuality(0.7), 3);
    EXPECT_EQ(MenuScreen::GlowQuality(1.0), 4);
}

}  // namespace
