// Tile bitmaps read on the CPU before their upload: outlines light and dim, the dark card before a picture,
// the stacked cards, the darkened disabled picture, the detail band and the current viewer's outline, the
// title colours sampled in the ink, titles hidden or empty. Then the scroll bar's fade on the virtual clock.
#include "menu/MenuScreenFixture.h"

#include <algorithm>

namespace {

constexpr uint32_t THUMB = 0x2080E0;

// Unpremultiplied 0xRRGGBB of a premultiplied pixel; 0 for a transparent one.
uint32_t Rgb(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 0) return 0;
    const auto channel = [a](uint32_t c) { return std::min(255u, (c * 255 + a / 2) / a); };
    return channel(argb >> 16 & 0xFF) << 16 | channel(argb >> 8 & 0xFF) << 8 | channel(argb & 0xFF);
}

bool Near(uint32_t rgb, uint32_t expected, int tolerance = 3) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>(rgb >> shift & 0xFF);
        const int b = static_cast<int>(expected >> shift & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", value);
    return text;
}

class MenuTilesTest : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    }

    void OpenFromRoot(const std::string& key) {
        (void)Frame();
        menu->OpenItem(IndexOfKey(Items(), key));
        ASSERT_EQ(MenuScreen::shownLevel, 1) << key;
    }
    uint32_t Pixel(const MenuItem& item, double x, double y) const {
        return Rgb(TilePixel(item, static_cast<int>(x), static_cast<int>(y)));
    }
    // The most opaque pixel of the title's area under the picture: the ink of the glyphs.
    uint32_t TitleInk(const MenuItem& item) const {
        uint32_t best = 0;
        uint32_t bestAlpha = 0;
        for (int y = menu->cellPaddingY + menu->pictureHeight + 2; y < MenuScreen::itemHeight; ++y) {
            for (int x = 0; x < MenuScreen::itemWidth; ++x) {
                const uint32_t pixel = TilePixel(item, x, y);
                if ((pixel >> 24) > bestAlpha) {
                    bestAlpha = pixel >> 24;
                    best = pixel;
                }
            }
        }
        return bestAlpha == 0 ? 0 : Rgb(best);
    }
    // Pixels with any ink inside an inside button, away from its outline.
    int InkInsideButton(const MenuItem& item) const {
        int inked = 0;
        const int left = MenuScreen::cellPaddingX + 3 * menu->outlineWidth;
        const int right = MenuScreen::cellPaddingX + menu->pictureWidth - 3 * menu->outlineWidth;
        const int top = menu->cellPaddingY + 3 * menu->outlineWidth;
        const int bottom = menu->cellPaddingY + menu->insideButtonHeight - 3 * menu->outlineWidth;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) inked += (TilePixel(item, x, y) >> 24) > 0 ? 1 : 0;
        }
        return inked;
    }
};

TEST_F(MenuTilesTest, InsideButtonsAreOutlinedLightOrDim) {
    StartMenu(1080, 1920, 420);
    MenuItem& settings = const_cast<MenuItem&>(RootEntry("Settings"));
    settings.disabled = true;
    (void)Frame();
    const MenuItem& countries = RootEntry("Countries");
    const double y = menu->cellPaddingY + menu->insideButtonHeight / 2.0;
    const double x = MenuScreen::cellPaddingX + menu->outlineWidth / 2.0;
    EXPECT_TRUE(Near(Pixel(countries, x, y), 0xA0A0A0)) << Hex(Pixel(countries, x, y));
    EXPECT_TRUE(Near(Pixel(settings, x, y), 0x606060)) << Hex(Pixel(settings, x, y));
    // Inside the outline the button is empty where its text is not.
    EXPECT_EQ(
        TilePixel(countries, MenuScreen::cellPaddingX + 3 * menu->outlineWidth, static_cast<int>(y)) >> 24,
        0u);
    EXPECT_GT(InkInsideButton(countries), 50);
}

TEST_F(MenuTilesTest, TheMainMenuDrawsTheDarkCardOnceSubLevelsWaitForThePictureOrItsFailure) {
    StartMenu(1080, 1920, 420);
    (void)Frame();
    const MenuItem& mosques = RootEntry("Cami");
    ASSERT_TRUE(mosques.tileView);
    const double cx = MenuScreen::cellPaddingX + menu->pictureWidth / 2.0;
    const double cy = menu->cellPaddingY + menu->pictureHeight / 2.0;
    EXPECT_TRUE(Near(Pixel(mosques, cx, cy), 0x606060)) << Hex(Pixel(mosques, cx, cy));

    menu->OpenItem(IndexOfKey(Items(), "Cami"));
    Frames(3);
    EXPECT_EQ(ViewsBuilt(Items()), 0);
    // Loading paused: the load is asked for later.
    MenuItem& blue = Entry(IndexOfKey(Items(), "IST_Blue"));
    EXPECT_FALSE(menu->BuildTileView(IndexOfKey(Items(), "IST_Blue"), true));
    EXPECT_TRUE(blue.thumbnailWanted);
    // A failed load draws the card without a picture, once; a picture arriving later replaces it.
    blue.loadError = "HTTP 404";
    Frames(2);
    ASSERT_TRUE(blue.tileView);
    const GpuSpritePtr card = blue.tileView;
    Frames(2);
    EXPECT_EQ(blue.tileView, card);
    GiveThumbnail(blue, THUMB);
    Frames(2);
    EXPECT_NE(blue.tileView, card);
}

TEST_F(MenuTilesTest, ASiteOfSeveralPanoramasShowsThreeStackedCardsAndItsCount) {
    StartMenu(1080, 1920, 420);
    OpenFromRoot("Cami");
    MenuItem& blue = Entry(IndexOfKey(Items(), "IST_Blue"));
    GiveThumbnails(Items());
    GiveThumbnail(blue, THUMB);
    Frames(2);
    ASSERT_TRUE(blue.tileView);
    EXPECT_EQ(blue.subTitle, "\u00D7 3");
    const int step = menu->stackStep;
    const double cx = MenuScreen::cellPaddingX + menu->pictureWidth / 2.0;
    // The picture sits two steps higher; the cards behind it peek out below.
    EXPECT_TRUE(Near(Pixel(blue, cx, menu->cellPaddingY - 2 * step + 5), THUMB));
    // Between the front card's bottom and the bottom of the narrowest card behind it: a light grey card.
    const double frontBottom = menu->cellPaddingY + menu->pictureHeight - 2 * step - 1;
    const double scale = 1 - 2.0 * step / menu->pictureHeight;
    const double backBottom = scale * (menu->cellPaddingY + menu->pictureHeight + 2 * step);
    const uint32_t peek = Pixel(blue, cx, (frontBottom + backBottom) / 2);
    EXPECT_EQ(TilePixel(blue, static_cast<int>(cx), static_cast<int>((frontBottom + backBottom) / 2)) >> 24,
              255u);
    EXPECT_TRUE(Near(peek, (peek & 0xFF) * 0x010101, 2)) << Hex(peek);
    EXPECT_GT(peek & 0xFF, 0x50u) << Hex(peek);
    // A site of one panorama has a single dark card and its picture where the card is.
    const MenuItem& single = Entry(IndexOfKey(Items(), "ROT_Mevlana"));
    ASSERT_TRUE(single.tileView);
    EXPECT_EQ(TilePixel(single, static_cast<int>(cx), menu->cellPaddingY + menu->pictureHeight + 2) >> 24,
              0u);
}

TEST_F(MenuTilesTest, ADisabledPictureIsDarkenedByHalf) {
    StartMenu(1080, 1920, 420);
    OpenFromRoot("Müze");
    GiveThumbnails(Items());
    Entry(0).disabled = true;
    GiveThumbnail(Entry(0), 0xC06040);
    GiveThumbnail(Entry(1), 0xC06040);
    Frames(2);
    const double cx = MenuScreen::cellPaddingX + menu->pictureWidth / 2.0;
    const double cy = menu->cellPaddingY + menu->pictureHeight / 2.0;
    EXPECT_TRUE(Near(Pixel(Entry(0), cx, cy), 0x603020, 2)) << Hex(Pixel(Entry(0), cx, cy));
    EXPECT_TRUE(Near(Pixel(Entry(1), cx, cy), 0xC06040, 2));
    EXPECT_TRUE(Near(TitleInk(Entry(0)), 0x909090, 8)) << Hex(TitleInk(Entry(0)));
}

TEST_F(MenuTilesTest, TheDetailBandShowsTheCityExceptInThatCitysOwnList) {
    StartMenu(1080, 1920, 420);
    OpenFromRoot("Müze");
    GiveThumbnails(Items());
    for (MenuItem* item : Items()) GiveThumbnail(*item, THUMB);
    Frames(2);
    // In the band, left of its text, away from the picture's rounded corner and its smoothed edge.
    const double x = MenuScreen::cellPaddingX + 0.12 * menu->pictureWidth;
    const double y = menu->cellPaddingY + menu->pictureHeight - 12;
    const uint32_t banded = Pixel(Entry(0), x, y);
    EXPECT_FALSE(Near(banded, THUMB, 8)) << Hex(banded);
    EXPECT_GT(banded & 0xFF, THUMB & 0xFF) << Hex(banded);  // lighter: white at 0.35 over the picture

    ASSERT_TRUE(menu->GoBack());
    OpenFromRoot("Cities");
    Frames(2);
    menu->OpenItem(IndexOfKey(Items(), "Amsterdam"));
    for (MenuItem* item : Items()) GiveThumbnail(*item, THUMB);
    Frames(3);
    ASSERT_TRUE(Entry(0).tileView);
    EXPECT_TRUE(Near(Pixel(Entry(0), x, y), THUMB, 2)) << Hex(Pixel(Entry(0), x, y));
}

TEST_F(MenuTilesTest, TheCurrentViewerIsOutlinedInWhite) {
    StartMenu(1080, 1920, 420);
    Catalogue::ReleaseViewerItems();
    for (const char* id : {"cardboard1", "cardboard2"}) {
        MenuItem* entry = MenuScreen::catalogue->NewItem({.itemId = id, .title = id, .available = true});
        GiveThumbnail(*entry, THUMB);
        Catalogue::state.viewerItems.push_back(entry);
    }
    Catalogue::state.viewerItems[1]->detailText = " ";
    (void)Frame();
    menu->OpenViewerList(false);
    Frames(3);
    const double cy = menu->cellPaddingY + menu->pictureHeight / 2.0;
    // The mask keeps the inner half of a line a fortieth of the picture wide.
    const double edge = MenuScreen::cellPaddingX + 2;
    EXPECT_TRUE(Near(Pixel(Entry(1), edge, cy), 0xFFFFFF, 4)) << Hex(Pixel(Entry(1), edge, cy));
    EXPECT_TRUE(Near(Pixel(Entry(1), edge + menu->pictureWidth / 2.0, cy), THUMB, 2));
    EXPECT_FALSE(Near(Pixel(Entry(0), edge, cy), 0xFFFFFF, 64)) << Hex(Pixel(Entry(0), edge, cy));
}

TEST_F(MenuTilesTest, TitlesAreWhiteWhenStoredGreyToDownloadAndRedOffline) {
    StartMenu(1080, 1920, 420);
    OpenFromRoot("Saray");
    ASSERT_EQ(Items().size(), 1u);
    // Topkapi's two panoramas: the list of a site.
    (void)Frame();
    menu->OpenItem(0);
    ASSERT_EQ(Items().size(), 2u);
    GiveThumbnails(Items());
    Entry(1).available = false;
    Frames(2);
    EXPECT_TRUE(Near(TitleInk(Entry(0)), 0xFFFFFF, 4)) << Hex(TitleInk(Entry(0)));
    EXPECT_TRUE(Near(TitleInk(Entry(1)), 0x909090, 6)) << Hex(TitleInk(Entry(1)));
    Entry(1).unavailableOffline = true;
    Entry(1).needsTileRedraw = true;
    Frames(2);
    EXPECT_TRUE(Near(TitleInk(Entry(1)), 0xFF0000, 6)) << Hex(TitleInk(Entry(1)));
}

TEST_F(MenuTilesTest, AHiddenEnglishTitleAndAnEmptyLabelDrawNoText) {
    StartMenu(1080, 1920, 420);
    OpenFromRoot("Countries");
    Frames(6);
    const MenuItem& palestine = Entry(IndexOfKey(Items(), "Filistin"));
    const MenuItem& turkey = Entry(IndexOfKey(Items(), "Türkiye"));
    ASSERT_TRUE(palestine.hideTitleInEnglish);
    ASSERT_TRUE(palestine.tileView && turkey.tileView);
    EXPECT_EQ(InkInsideButton(palestine), 0);
    EXPECT_GT(InkInsideButton(turkey), 50);

    MenuItem* blank = MenuScreen::catalogue->NewItem({.key = "blank", .itemId = "X", .available = true});
    GiveThumbnail(*blank, THUMB);
    Catalogue::ReleaseViewerItems();
    Catalogue::state.viewerItems.push_back(blank);
    ASSERT_TRUE(menu->GoBack());
    (void)Frame();
    menu->OpenViewerList(false);
    Frames(2);
    ASSERT_TRUE(blank->tileView);
    EXPECT_EQ(TitleInk(*blank), 0u);
}

class MenuScrollBarTest : public MenuScreenFixture {
protected:
    void OpenLong(int sites) {
        StartMenu(1080, 1920, 420, LongCategory(sites));
        (void)Frame();
        menu->OpenItem(IndexOfKey(Items(), "Uzun"));
        GiveThumbnails(Items());
        Frames(2);
    }
    // As a drag sample does.
    void Scrolled() { menu->scrollActivityTime = FrameClock::state.now; }
    double Alpha() const { return menu->scrollBar ? menu->scrollBar->alpha : 0; }
    bool Shown() const { return menu->scrollBar && menu->scrollBar->visible; }
};

TEST_F(MenuScrollBarTest, FadesInHoldsWhilePressedAndAfterThenFadesOut) {
    OpenLong(40);
    Scrolled();
    (void)Frame();
    ASSERT_TRUE(menu->scrollBar);
    Frames(6);  // 100 ms into the fade-in
    EXPECT_NEAR(Alpha(), 0.5, 0.1);
    EXPECT_TRUE(Shown());
    Frames(6);
    EXPECT_EQ(Alpha(), 1);
    PanoramaViewer::shell.pointerDown = true;
    Frames(60);
    EXPECT_EQ(Alpha(), 1);
    PanoramaViewer::shell.pointerDown = false;
    Frames(28);  // within 500 ms of the last activity
    EXPECT_EQ(Alpha(), 1);
    Frames(18);  // 300 ms into the fade-out
    EXPECT_LT(Alpha(), 0.8);
    EXPECT_GT(Alpha(), 0.2);
    // Scrolling again brings it back at once.
    Scrolled();
    (void)Frame();
    EXPECT_EQ(Alpha(), 1);
    Frames(90);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(menu->scrollActivityTime, 0);
    // At the right edge, and as tall as the window's share of the list.
    const int m = menu->scrollBar->width;
    EXPECT_EQ(menu->scrollBar->x, MenuScreen::windowWidth - 2 * m);
    EXPECT_GT(menu->scrollBar->scaleY, 100);
    EXPECT_LT(menu->scrollBar->scaleY, MenuScreen::windowHeight / 2);
}

TEST_F(MenuScrollBarTest, LeftInArabicNoneForAShortListNoneInVr) {
    Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    OpenLong(40);
    Scrolled();
    Frames(20);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(menu->scrollBar->x, menu->scrollBar->width);
    GpuRenderer::vrMode = true;
    Frames(1);
    EXPECT_FALSE(Shown());
    TearDown();
    SetUp();

    OpenLong(3);
    Scrolled();
    Frames(20);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(menu->scrollActivityTime, 0);
}

}  // namespace
