// Pointer and key input of the menu as sequences of events: taps against the tile height and the fling
// speed, the still press, the drag threshold, the VR pan, the back button, the focus keys around the grid
// and the back button, activation, dialogs taking input first, the full stack and the screen's quarter turns.
#include "menu/MenuScreenFixture.h"

#include "ui/MessageDialog.h"

namespace {

// Keeps gestures in the order the shell delivers them. A press and its release also set
// shell.pointerDown, so frames run in between see a held pointer and frames after the release do
// not.
class MenuInputTest : public MenuScreenFixture {
protected:
    // The long category open on a portrait phone: three columns, its visible tiles drawn.
    void OpenLongCategory(int width = 1080, int height = 1920) {
        // At 420 dots per inch a tenth of an inch is 42 pixels, the figure the drag tests count
        // with.
        StartMenu(width, height, 420, LongCategory(40));
        (void)Frame();
        menu->OpenItem(IndexOfKey(Items(), "Uzun"));
        // A failed ASSERT leaves only this helper, so the calling test would still run on with the
        // main menu shown.
        ASSERT_EQ(MenuScreen::shownLevel, 1);
        // The tiles need their pictures before the frames below can draw them.
        GiveThumbnails(Items());
        Frames(8);
    }

    // Adds GetListY rather than scrollY, so the point lands on the tile as drawn even while the
    // list overshoots. The result holds only until the list next moves or is laid out again, so
    // take it just before use.
    MenuScreen::Point Centre(int index) const {
        const MenuItem& item = Entry(index);
        return {MenuScreen::windowX + item.cellX + item.labelOffsetX,
                MenuScreen::windowY + item.cellY + item.labelOffsetY + menu->GetListY()};
    }

    void Press(MenuScreen::Point p) {
        menu->OnPointerDown(p.x, p.y, p.x, p.y);
        PanoramaViewer::shell.pointerDown = true;
    }
    // Clears the flag before the call, so OnPointerUp runs with the pointer already counted as up.
    bool Release(MenuScreen::Point p) {
        PanoramaViewer::shell.pointerDown = false;
        return menu->OnPointerUp(p.x, p.y);
    }
    void Tap(MenuScreen::Point p) {
        Press(p);
        (void)Release(p);
    }
    // The button picture is visible only while the button is pressed or focused; a picture that
    // has not been built counts as not pressed.
    static bool BackPressed() { return MenuScreen::backButton && MenuScreen::backButton->visible; }
    static MenuScreen::Point OnTitleBar() { return {40, 20}; }

    // Sets only the inputs of the VR layout: a 960 by 1080 eye viewport with its centre at 480,
    // 540. The caller must set layoutDirty and run a frame before any position follows from them.
    void VrLayout() {
        GpuRenderer::vrMode = true;
        ViewerConfig::vrMenuSizeLarge = 800;
        ViewerConfig::vrMenuTileSize = ViewerConfig::vrMenuTileSizeWide = 640;
        ViewerConfig::eyeCenterX = 480;
        ViewerConfig::eyeCenterY = 540;
        ViewerConfig::eyeViewportWidth = 960;
        ViewerConfig::eyeViewportHeight = 1080;
    }
};

// The distance limit depends on the speed: 0.3 of a tile opens at 100 but not at 1000, 0.05 opens
// even at 2000, and 0.6 fails with the list at rest.
TEST_F(MenuInputTest, ATapOpensWithinATenthOfATileOrWithinAHalfWhileTheListIsSlow) {
    const struct {
        double offset;  // of the release from the press, in tile heights
        double flingSpeed;
        bool opens;
    } cases[] = {{0.05, 0, true}, {0.05, 2000, true}, {0.3, 100, true}, {0.3, 1000, false}, {0.6, 0, false}};
    for (const auto& c : cases) {
        OpenLongCategory();
        const MenuScreen::Point press = Centre(4);
        Press(press);
        // Set between press and release, so that the release reads the speed of the case whatever
        // the press did to it.
        menu->flingSpeed = c.flingSpeed;
        const MenuScreen::Point release{press.x, press.y + c.offset * MenuScreen::itemHeight};
        // The release returns false even for a tap that opens its tile; the opening is looked for
        // only after the next frames.
        EXPECT_FALSE(Release(release));
        Frames(2);
        EXPECT_EQ(menu->leafOpen, c.opens) << c.offset << " at " << c.flingSpeed;
        if (c.opens) {
            EXPECT_EQ(MenuScreen::selectedIndex, 4);
        }
        // Each case needs a menu without an open leaf. The last SetUp is paired with the TearDown
        // that the test framework runs itself.
        TearDown();
        SetUp();
    }
}

// The waits add up from the press: 150 ms is too short for the highlight, 250 ms is past 200, and
// 550 ms is past 500 and makes a long press. A frame follows each wait, so the menu can act on the
// time passed.
TEST_F(MenuInputTest, AStillPressHighlightsAfterAFifthOfASecondAndAHalfSecondIsALongPress) {
    OpenLongCategory();
    const MenuScreen::Point p = Centre(2);
    Press(p);
    Wait(150);
    (void)Frame();
    EXPECT_EQ(MenuScreen::selectedIndex, -1);
    Wait(100);
    (void)Frame();
    EXPECT_EQ(MenuScreen::selectedIndex, 2);
    EXPECT_EQ(menu->highlightIndex, 2);
    EXPECT_TRUE(menu->pictureHighlight && menu->pictureHighlight->visible);
    Wait(300);
    (void)Frame();
    (void)Release(p);
    // The mark outlives the release, so it can still be read then; the quick tap below clears it.
    EXPECT_TRUE(menu->longPress);

    Tap(Centre(5));
    EXPECT_FALSE(menu->longPress);
}

TEST_F(MenuInputTest, TheListFollowsADragOnlyAfterATenthOfAnInchAndTheMainMenuNeverScrolls) {
    OpenLongCategory();
    const MenuScreen::Point p = Centre(4);
    Press(p);
    // 30 pixels at 420 dots per inch stay within the tenth of an inch: still a tap, and no scroll.
    menu->OnPointerDrag(p.x, p.y - 30, p.x, p.y - 30);
    EXPECT_EQ(MenuScreen::scrollY, 0);
    (void)Frame();
    EXPECT_FALSE(MenuScreen::menuDragging);
    menu->OnPointerDrag(p.x, p.y - 100, p.x, p.y - 100);
    // The threshold is taken off the movement, so the list starts from rest instead of jumping: a
    // drag of 100 upwards scrolls 100 - 42 = 58.
    EXPECT_EQ(MenuScreen::scrollY, -100 + 42);
    EXPECT_EQ(MenuScreen::pointerY, p.y - 58);
    EXPECT_LT(menu->flingSpeed, 0);
    (void)Frame();
    EXPECT_TRUE(MenuScreen::menuDragging);
    // A drag drops the selection, which is why the release further down opens nothing.
    EXPECT_EQ(MenuScreen::selectedIndex, -1);
    menu->OnPointerDrag(p.x, p.y - 120, p.x, p.y - 120);
    EXPECT_FALSE(Release({p.x, p.y - 120}));
    Frames(2);
    EXPECT_FALSE(menu->leafOpen);
    EXPECT_GT(menu->scrollActivityTime, 0);

    ASSERT_TRUE(menu->GoBack());
    (void)Frame();
    const MenuScreen::Point q = Centre(8);
    Press(q);
    // The main menu is held to its scroll at the press, even for a drag of 300 pixels, far past
    // the threshold of 42.
    const double pressed = MenuScreen::scrollY;
    menu->OnPointerDrag(q.x, q.y - 300, q.x, q.y - 300);
    EXPECT_EQ(MenuScreen::scrollY, pressed);
    EXPECT_EQ(menu->flingSpeed, 0);
}

// Runs in both writing directions, because the title bar slides from the other side in Arabic.
TEST_F(MenuInputTest, VrPanFollowsTheFingerWrapsAroundTheStripAndCancelsTheTap) {
    for (const bool arabic : {false, true}) {
        OpenLongCategory(1920, 1080);
        Localizer::state.language = arabic ? Localizer::LANGUAGE_ARABIC : Localizer::LANGUAGE_ENGLISH;
        VrLayout();
        // The language and the VR sizes changed after the first layout, so a new one has to be
        // asked for.
        MenuScreen::layoutDirty = true;
        Frames(2);
        ASSERT_EQ(ViewerConfig::vrStripColumns, 20);
        ASSERT_TRUE(MenuScreen::backButton);
        const double startPan = GpuRenderer::overlayOffsetX;
        // A tenth of an inch (42 pixels) pans without cancelling the tap; past a fifth it is a drag.
        menu->OnPointerDown(500, 500, 500, 500);
        menu->OnPointerDrag(500, 500, 460, 500);
        // The pan runs against the finger: from 500 to 460 gives +40.
        EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetX, startPan + 40) << arabic;
        EXPECT_FALSE(MenuScreen::menuDragging);
        menu->OnPointerDrag(500, 500, 400, 560);
        // Measured from the press and not added to the earlier drag: 500 - 400 = 100, and
        // vertically 500 - 560 = -60.
        EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetX, startPan + 100);
        EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetY, -60);
        EXPECT_TRUE(MenuScreen::menuDragging);
        EXPECT_EQ(MenuScreen::selectedIndex, -1);
        // The vertical pan stays within its bound however far the finger goes.
        menu->OnPointerDrag(500, 500, 400, 60000);
        // Without the bound the pan would be 500 - 60000 = -59500.
        EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetY, -(1080 * 0.6 + MenuScreen::windowHeight / 2.0));
        // The title bar slides with the pan, within the strip.
        const double span = MenuScreen::windowWidth - MenuScreen::backButton->width -
                            2.0 * MenuScreen::sideMargin - 2.0 * MenuScreen::barLineWidth;
        const double pan = GpuRenderer::overlayOffsetX;
        // Both branches keep the bar between titleBarOffsetX and titleBarOffsetX + span -
        // cellPaddingX from the window's left edge. They differ in where it stands for a given
        // pan, as the Arabic one adds the span after limiting the pan.
        const double expectedX =
            arabic
                ? MenuScreen::windowX +
                      std::max(MenuScreen::titleBarOffsetX - span,
                               std::min(pan, MenuScreen::titleBarOffsetX - 1.0 * MenuScreen::cellPaddingX)) +
                      span
                : MenuScreen::windowX + std::max(0.0, std::min(pan, span - MenuScreen::cellPaddingX)) +
                      MenuScreen::titleBarOffsetX;
        EXPECT_DOUBLE_EQ(MenuScreen::backButton->x, expectedX) << arabic;
        EXPECT_DOUBLE_EQ(MenuScreen::titleBar->x, expectedX);
        // Past the last column the pan jumps to the first, and back.
        const double maxPan = MenuScreen::windowX - ViewerConfig::eyeCenterX + MenuScreen::windowWidth + 480;
        // The two ends lie windowWidth + 960 apart.
        const double minPan = MenuScreen::windowX - ViewerConfig::eyeCenterX - 480;
        // One pixel past an end lands exactly on the other end; the excess is not carried over.
        GpuRenderer::overlayOffsetX = maxPan + 1;
        MenuScreen::ClampVrPan();
        EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetX, minPan);
        GpuRenderer::overlayOffsetX = minPan - 1;
        MenuScreen::ClampVrPan();
        EXPECT_DOUBLE_EQ(GpuRenderer::overlayOffsetX, maxPan);
        TearDown();
        SetUp();
    }
}

TEST_F(MenuInputTest, DraggingOffTheBackButtonCancelsIt) {
    OpenLongCategory();
    Press(OnTitleBar());
    EXPECT_TRUE(BackPressed());
    // Leaving the button during the press takes its picture away at once, and the release below
    // the bar then goes nowhere.
    menu->OnPointerDrag(40, 600, 40, 600);
    EXPECT_FALSE(BackPressed());
    EXPECT_FALSE(Release({40, 600}));
    Frames(2);
    EXPECT_EQ(MenuScreen::shownLevel, 1);

    Press(OnTitleBar());
    (void)Release(OnTitleBar());
    // The back button acts in the release itself, without waiting for a frame.
    EXPECT_EQ(MenuScreen::shownLevel, 0);
}

// While the back button has the focus, focusIndex keeps the entry it was reached from as -(index +
// 1): Up from 1 gives -2, and Down returns to 1. Left from 0 gives -1, which also means no focus
// at all, so only the button's visibility tells the two apart.
TEST_F(MenuInputTest, FocusKeysWalkTheGridAndTheBackButtonColumn) {
    OpenLongCategory();
    ASSERT_EQ(MenuScreen::columns, 3);
    const struct {
        void (MenuScreen::*key)();
        int focus;
        bool back;
    } steps[] = {
        {&MenuScreen::FocusRight, 0, false}, {&MenuScreen::FocusRight, 1, false},
        {&MenuScreen::FocusDown, 4, false},  {&MenuScreen::FocusUp, 1, false},
        {&MenuScreen::FocusUp, -2, true},    {&MenuScreen::FocusDown, 1, false},
        {&MenuScreen::FocusLeft, 0, false},  {&MenuScreen::FocusLeft, -1, true},
        {&MenuScreen::FocusRight, 0, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        (menu->*steps[i].key)();
        EXPECT_EQ(MenuScreen::focusIndex, steps[i].focus) << "step " << i;
        EXPECT_EQ(BackPressed(), steps[i].back) << "step " << i;
    }
    EXPECT_TRUE(MenuScreen::keyNavigation);
    EXPECT_TRUE(menu->focusByKey);

    // The main menu has no back button: Up from the first row stays, Down from none goes to the first entry.
    ASSERT_TRUE(menu->GoBack());
    // Going back with keys in use focuses the entry that was opened, so the focus is cleared
    // first.
    menu->SetFocus(-1, true);
    menu->FocusDown();
    EXPECT_EQ(MenuScreen::focusIndex, 0);
    menu->FocusUp();
    EXPECT_EQ(MenuScreen::focusIndex, 0);
    EXPECT_FALSE(BackPressed());
}

// A page is 4 rows of 3, so 0 goes to 12 and 20 to 8. From 30 the target 42 is cut to the last
// entry, 39, and from 5 it is cut to 0. With no entry directly below (38 + 3 = 41) or above (1 -
// 3), the focus stays.
TEST_F(MenuInputTest, PageKeysStopAtBothEnds) {
    OpenLongCategory();
    ASSERT_EQ(menu->rowsPerPage, 4);
    const struct {
        bool down;
        int from;
        int to;
    } cases[] = {{true, 30, 39}, {true, 38, 38}, {true, 0, 12}, {false, 5, 0}, {false, 1, 1}, {false, 20, 8}};
    for (const auto& c : cases) {
        menu->SetFocus(c.from, true);
        if (c.down) {
            menu->FocusPageDown();
        } else {
            menu->FocusPageUp();
        }
        EXPECT_EQ(MenuScreen::focusIndex, c.to) << (c.down ? "down from " : "up from ") << c.from;
    }
}

TEST_F(MenuInputTest, ActivationOpensTheFocusGoesBackFromTheBackButtonAndInVrOpensTheSettings) {
    OpenLongCategory();
    menu->SetFocus(7, true);
    EXPECT_FALSE(menu->ActivateItem());
    // Activation selects the tile and leaves the opening to the next frame, through the countdown.
    EXPECT_EQ(menu->openCountdown, 1);
    EXPECT_EQ(MenuScreen::selectedIndex, 7);
    (void)Frame();
    EXPECT_TRUE(menu->leafOpen);
    ASSERT_TRUE(menu->GoBack());
    Frames(2);

    menu->SetFocus(0, true);
    // Left from the first entry moves the focus to the back button, so the activation below means
    // going back.
    menu->FocusLeft();
    ASSERT_TRUE(BackPressed());
    (void)menu->ActivateItem();
    EXPECT_EQ(MenuScreen::shownLevel, 0);

    // In VR: the highlighted menu button opens the settings page.
    VrLayout();
    MenuScreen::layoutDirty = true;
    (void)Frame();
    menu->menuHighlighted = true;
    EXPECT_FALSE(menu->ActivateItem());
    EXPECT_EQ(MenuScreen::shownLevel, 1);
    // Compares addresses: the level shows the catalogue's own settings list.
    EXPECT_EQ(MenuScreen::items, &MenuScreen::catalogue->settingsItems);
    // And the back button, without a dialog, goes back at once.
    Frames(2);
    MenuScreen::calls.setBackPressed(true);
    EXPECT_FALSE(menu->ActivateItem());
    EXPECT_EQ(MenuScreen::shownLevel, 0);
}

// Down, up and hover all reach the menu, yet none may select, focus or open the tile under the
// pointer.
TEST_F(MenuInputTest, AnOpenDialogOrEditorTakesThePointerFirst) {
    OpenLongCategory();
    SettingsScreen::state.activeDialog = std::make_unique<MessageDialog>(1.0, "?", false);
    const MenuScreen::Point p = Centre(1);
    menu->OnPointerDown(p.x, p.y, p.x, p.y);
    EXPECT_FALSE(menu->OnPointerUp(p.x, p.y));
    menu->OnPointerHover(p.x, p.y, p.x, p.y);
    Frames(3);
    EXPECT_EQ(MenuScreen::selectedIndex, -1);
    EXPECT_EQ(MenuScreen::focusIndex, -1);
    EXPECT_FALSE(menu->leafOpen);
    SettingsScreen::state.activeDialog.reset();

    MenuScreen::screenSizeEditor = std::make_unique<ScreenSizeDialog>();
    // Set by hand as if a drag were under way: the release must end it even though the editor
    // takes the pointer.
    MenuScreen::menuDragging = true;
    EXPECT_FALSE(menu->OnPointerUp(p.x, p.y));
    EXPECT_FALSE(MenuScreen::menuDragging);
    Frames(3);
    EXPECT_FALSE(menu->leafOpen);
}

TEST_F(MenuInputTest, WithSixLevelsInUseATapSelectsNothingButTheBackButtonWorks) {
    OpenLongCategory();
    const MenuList* list = MenuScreen::items;
    // Record 0 stays as it is. The others need a list, because the back button at the end returns
    // to the topmost of them.
    for (int depth = 1; depth < MenuScreen::MAX_DEPTH; ++depth) {
        auto& record = (*MenuScreen::levels)[static_cast<size_t>(depth)];
        record = std::make_shared<MenuLevel>();
        record->items = list;
    }
    MenuScreen::shownLevel = MenuScreen::MAX_DEPTH;
    Tap(Centre(0));
    Frames(3);
    EXPECT_EQ(MenuScreen::selectedIndex, -1);
    EXPECT_FALSE(menu->leafOpen);
    EXPECT_EQ(MenuScreen::shownLevel, MenuScreen::MAX_DEPTH);
    Tap(OnTitleBar());
    EXPECT_EQ(MenuScreen::shownLevel, MenuScreen::MAX_DEPTH - 1);
}

TEST_F(MenuInputTest, ATapWhileTheListOvershootsHitsTheTileWhereItIsDrawn) {
    OpenLongCategory();
    PanoramaViewer::shell.pointerDown = true;  // held: no spring
    // Scrolled past the top by 300, the list is drawn at only half of that, 150.
    MenuScreen::scrollY = 300;
    (void)Frame();
    ASSERT_EQ(MenuScreen::listY, 150);
    // The centre of the drawn tile 3, half a tile above the one scrollY would name.
    const MenuScreen::Point p = Centre(3);
    menu->OnPointerDown(p.x, p.y, p.x, p.y);
    menu->SelectAt(p.x, p.y);
    EXPECT_EQ(MenuScreen::selectedIndex, 3);
}

TEST_F(MenuInputTest, HoverFocusesTheTileUnderThePointerAndStartsTheDwell) {
    OpenLongCategory();
    const MenuScreen::Point p = Centre(4);
    menu->OnPointerHover(p.x, p.y, p.x, p.y);
    EXPECT_EQ(MenuScreen::focusIndex, 4);
    EXPECT_GT(menu->focusStartTime, 0);
    const int started = menu->focusStartTime;
    Wait(500);
    (void)Frame();
    // Moving within the same tile must not restart the dwell, so the start time stays although
    // half a second has passed.
    menu->OnPointerHover(p.x + 2, p.y, p.x + 2, p.y);
    EXPECT_EQ(menu->focusStartTime, started);
    // No tile is found this low on the screen, so both the focus and its start time are dropped.
    menu->OnPointerHover(p.x, 1900, p.x, 1900);
    EXPECT_EQ(MenuScreen::focusIndex, -1);
    EXPECT_EQ(menu->focusStartTime, 0);
}

TEST_F(MenuInputTest, ScreenPointsTurnByTheQuadrantOfTheUiRotation) {
    StartMenu(400, 300);
    const struct {
        double rotation;
        double x, y;
    } cases[] = {{0, 10, 20}, {44, 10, 20}, {90, 20, 390}, {-90, 280, 10}, {180, 390, 280}, {-180, 390, 280}};
    // The view is 400 by 300. At 90 the point 10, 20 becomes y and 400 - 10 = 390, at -90 it
    // becomes 300 - 20 = 280 and x, and a half turn mirrors both. 44 degrees still counts as
    // upright.
    for (const auto& c : cases) {
        PanoramaViewer::shell.uiRotation = c.rotation;
        const MenuScreen::Point p = menu->ScreenToView(10, 20);
        EXPECT_EQ(p.x, c.x) << c.rotation;
        EXPECT_EQ(p.y, c.y) << c.rotation;
    }
}

}  // namespace
