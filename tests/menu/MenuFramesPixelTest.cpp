// Menu frames drawn by Mesa llvmpipe through EGL surfaceless and read back: the main menu and a long category
// at a portrait and a landscape size (one in Arabic), a list dragged and pulled past its top, and a selection
// made by keys. Every entry has a solid thumbnail of its own colour, as the content side hands it over; the
// checks sample the cells the layout reports, so fonts cannot break them. A failing frame is saved beside the
// log.
#include "menu/MenuScreenFixture.h"
#include "support/GpuTestSupport.h"

namespace {

using testsupport::PixelNear;
using testsupport::PixelText;

class MenuFramesPixelTest : public MenuScreenFixture {
protected:
    void Start(int width, int height) {
        auto stage = testsupport::MakeHeadlessStage();
        if (!stage) GTEST_SKIP() << "EGL surfaceless is not available";
        StartMenu(width, height, 320, LongCategory(40), std::move(stage));
        int index = 0;
        for (MenuItem* item : MenuScreen::catalogue->rootItems) GiveThumbnail(*item, ColourOf(index++));
        for (MenuItem* item : MenuScreen::catalogue->siteItems) GiveThumbnail(*item, ColourOf(index++));
        GpuRenderer::hidePanorama = true;
    }

    void TearDown() override {
        frames.WriteIfFailed();
        MenuScreenFixture::TearDown();
    }

    // A menu frame, drawn and read back.
    platform::Bitmap Drawn(const std::string& name, bool sizeChanged = false) {
        (void)Frame(sizeChanged);
        GpuRenderer::Render(0, 72, 0, 0, 0);
        return frames.ReadBack(name + "-" + std::to_string(frames.Count()), GpuRenderer::theContext3D.get());
    }

    // The centre of an entry's picture on the screen.
    MenuScreen::Point PictureCentre(int index) const {
        const MenuItem& item = Entry(index);
        return {MenuScreen::windowX + item.cellX + MenuScreen::cellPaddingX + menu->pictureWidth / 2.0,
                MenuScreen::windowY + menu->GetListY() + item.cellY + menu->cellPaddingY +
                    menu->pictureHeight / 2.0};
    }

    // Every picture tile whose centre lies in the window shows its own colour there.
    int ExpectVisiblePictures(const platform::Bitmap& frame, const std::string& what) {
        int checked = 0;
        for (int i = menu->firstVisible; i <= menu->lastVisible && i < static_cast<int>(Items().size());
             ++i) {
            const MenuItem& item = Entry(i);
            if (item.textInside) continue;
            const MenuScreen::Point c = PictureCentre(i);
            if (c.y < menu->barHeight + 4 || c.y >= MenuScreen::windowHeight - 4) continue;
            const uint32_t colour = Rgb(*item.thumbnail);
            EXPECT_TRUE(PixelNear(frame, static_cast<int>(c.x), static_cast<int>(c.y), colour, 4))
                << what << " entry " << i << ": "
                << PixelText(frame, static_cast<int>(c.x), static_cast<int>(c.y));
            ++checked;
        }
        return checked;
    }
    static uint32_t Rgb(const platform::Bitmap& picture) { return picture.GetPixel(0, 0) & 0xFFFFFF; }

    testsupport::KeptFrames frames;
};

TEST_F(MenuFramesPixelTest, TheGridsAtAPortraitAndALandscapeSize) {
    int columns[2] = {0, 0};
    const struct {
        int width, height;
        int language;
    } sizes[] = {{720, 1280, Localizer::LANGUAGE_ENGLISH}, {1280, 720, Localizer::LANGUAGE_ARABIC}};
    for (int run = 0; run < 2; ++run) {
        Localizer::state.language = sizes[run].language;
        Start(sizes[run].width, sizes[run].height);
        if (IsSkipped()) return;
        const platform::Bitmap main = Drawn("main");
        ASSERT_FALSE(main.Empty());
        EXPECT_GT(ExpectVisiblePictures(main, "main menu"), 8);
        // The root buttons' outlines stand where the layout put them, light grey over the background.
        for (int i = 0; i < 4; ++i) {
            const MenuItem& button = Entry(i);
            const int x =
                MenuScreen::windowX + button.cellX + MenuScreen::cellPaddingX + menu->outlineWidth / 2;
            const int y =
                static_cast<int>(button.cellY + menu->cellPaddingY + menu->insideButtonHeight / 2.0);
            EXPECT_TRUE(PixelNear(main, x, y, 0xA0A0A0, 12))
                << "button " << i << ": " << PixelText(main, x, y);
            EXPECT_FALSE(PixelNear(main, x - 3 * menu->outlineWidth, y, 0xA0A0A0, 12))
                << "beside button " << i;
        }
        (void)Frame();
        menu->OpenItem(IndexOfKey(Items(), "Uzun"));
        Frames(12);
        const platform::Bitmap category = Drawn("category");
        EXPECT_GT(ExpectVisiblePictures(category, "category"), 5);
        columns[run] = MenuScreen::columns;
        TearDown();
        SetUp();
    }
    EXPECT_NE(columns[0], columns[1]);
}

TEST_F(MenuFramesPixelTest, ADraggedListMovesItsTilesShowsTheBarAndAPullPastTheTopSpringsBack) {
    Start(720, 1280);
    if (IsSkipped()) return;
    (void)Frame();
    menu->OpenItem(IndexOfKey(Items(), "Uzun"));
    Frames(12);
    const MenuScreen::Point press = PictureCentre(4);
    menu->OnPointerDown(press.x, press.y, press.x, press.y);
    PanoramaViewer::shell.pointerDown = true;
    for (int step = 1; step <= 10; ++step) {
        const double y = press.y - 40.0 * step;
        menu->OnPointerDrag(press.x, y, press.x, y);
        (void)Frame();
    }
    Frames(10);  // held still past the bar's fade-in
    const platform::Bitmap held = Drawn("held");
    ASSERT_LT(MenuScreen::listY, -300);
    EXPECT_GT(ExpectVisiblePictures(held, "dragged"), 5);
    // The bar at the right edge while the finger is down.
    const GpuSprite& bar = *menu->scrollBar;
    const int barX = static_cast<int>(bar.x + bar.width / 2.0);
    const int barY = static_cast<int>(bar.y + bar.scaleY / 2);
    EXPECT_EQ(bar.x, MenuScreen::windowWidth - 2 * bar.width);
    EXPECT_TRUE(PixelNear(held, barX, barY, 0xA0A0A0, 6)) << PixelText(held, barX, barY);
    PanoramaViewer::shell.pointerDown = false;
    (void)menu->OnPointerUp(press.x, press.y - 400);
    Frames(90);
    const platform::Bitmap after = Drawn("after");
    EXPECT_FALSE(bar.visible);
    EXPECT_TRUE(PixelNear(after, barX, barY, 0x000000, 4)) << PixelText(after, barX, barY);

    // A pull past the top is drawn at half its length, then springs back to the top.
    MenuScreen::scrollY = 0;
    menu->flingSpeed = 0;
    Frames(2);
    const MenuScreen::Point top = PictureCentre(1);
    menu->OnPointerDown(top.x, top.y, top.x, top.y);
    PanoramaViewer::shell.pointerDown = true;
    // 232 pixels less the tenth of an inch (32 at 320 dots per inch).
    menu->OnPointerDrag(top.x, top.y + 232, top.x, top.y + 232);
    const platform::Bitmap pulled = Drawn("pulled");
    EXPECT_EQ(MenuScreen::scrollY, 200);
    EXPECT_EQ(MenuScreen::listY, 100);
    const MenuScreen::Point shifted = PictureCentre(1);
    EXPECT_TRUE(PixelNear(pulled, static_cast<int>(shifted.x), static_cast<int>(shifted.y),
                          Rgb(*Entry(1).thumbnail), 4))
        << PixelText(pulled, static_cast<int>(shifted.x), static_cast<int>(shifted.y));
    PanoramaViewer::shell.pointerDown = false;
    (void)menu->OnPointerUp(top.x, top.y + 232);
    Frames(60);
    const platform::Bitmap sprung = Drawn("sprung");
    EXPECT_EQ(MenuScreen::scrollY, 0);
    EXPECT_EQ(ExpectVisiblePictures(sprung, "sprung back") > 0, true);
}

TEST_F(MenuFramesPixelTest, KeysPutTheFocusOutlineOnOneTileAndEnterOpensIt) {
    Start(720, 1280);
    if (IsSkipped()) return;
    (void)Frame();
    menu->OpenItem(IndexOfKey(Items(), "Uzun"));
    Frames(12);
    menu->FocusRight();  // from the back button column onto the first entry
    menu->FocusRight();
    menu->FocusDown();
    ASSERT_EQ(MenuScreen::focusIndex, 1 + MenuScreen::columns);
    Frames(2);
    const platform::Bitmap focused = Drawn("focused");
    // The frame lies just outside the picture: on the focused tile and on no other.
    const int line = static_cast<int>(0.05 * menu->pictureHeight);
    for (int i = 0; i < 9; ++i) {
        const MenuItem& item = Entry(i);
        const int x =
            static_cast<int>(MenuScreen::windowX + item.cellX + MenuScreen::cellPaddingX - 0.8 * line);
        const int y = static_cast<int>(PictureCentre(i).y);
        const bool lit = !PixelNear(focused, x, y, 0x000000, 24);
        EXPECT_EQ(lit, i == MenuScreen::focusIndex) << "entry " << i << ": " << PixelText(focused, x, y);
    }
    // Enter: the next frame highlights the tile and opens its site, zooming out of a snapshot of that frame.
    MenuScreen::calls.startTransition = nullptr;
    const int chosen = MenuScreen::focusIndex;
    // Read before the open, which releases the list's pictures.
    const uint32_t colour = Rgb(*Entry(chosen).thumbnail);
    EXPECT_FALSE(menu->ActivateItem());
    const platform::Bitmap highlighted = Drawn("highlighted");
    EXPECT_TRUE(menu->leafOpen);
    const MenuScreen::Point c = PictureCentre(chosen);
    const uint32_t lighter = 0xFFFFFF;
    const auto mix = [&](int shift) {
        return static_cast<uint32_t>(0.4 * (colour >> shift & 0xFF) + 0.6 * (lighter >> shift & 0xFF) + 0.5);
    };
    EXPECT_TRUE(PixelNear(highlighted, static_cast<int>(c.x), static_cast<int>(c.y),
                          mix(16) << 16 | mix(8) << 8 | mix(0), 6))
        << PixelText(highlighted, static_cast<int>(c.x), static_cast<int>(c.y));
    EXPECT_EQ(menu->GetOpenSiteUrl(), *Entry(chosen).items->front()->contentUrl);
}

}  // namespace
