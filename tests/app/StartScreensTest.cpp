// The start screens and site overlays: the map page's grid with its thumbnails fetched from a server on
// 127.0.0.1, the start overlay's three kinds, the start logo's states and the stereo badge's scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/AppTestFixture.h"
#include "fixture/ContentFiles.h"
#include "platform/log.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "support/NetworkPump.h"

namespace {

using platform::Bitmap;

constexpr uint32_t THUMB_COLOR = 0xFF20A040;

class StartScreensTest : public AppTest {
protected:
    void StartSite(int width, int height) {
        StartPanorama(width, height);
        Shell().gpuActive = true;  // the views need no context until they are drawn
    }

    // Map entries with the given ids; the server holds a thumbnail for each id in served.
    void MapOf(const std::vector<std::string>& ids, const std::vector<std::string>& served) {
        Bitmap thumb(120, 60);
        thumb.Fill(THUMB_COLOR);
        const std::string jpeg = *ContentFiles::Jpeg(thumb, 90);
        for (const std::string& id : served) siteServer->Serve("/plume-mobile/360_" + id + "/tn.jpg", jpeg);
        auto& visit = PanoramaViewer::visit;
        visit.mapSites.clear();
        for (const std::string& id : ids) {
            PanoramaEntry entry;
            entry.panoramaId = id;
            entry.panoramaFolder = PanoramaUrl(id);
            entry.titles = "Salon " + id + ";Hall " + id;
            visit.mapSites.push_back(std::move(entry));
        }
        visit.mapSiteCount = static_cast<int>(ids.size());
    }

    static const PanoramaEntry& Entry(int i) { return PanoramaViewer::visit.mapSites[static_cast<size_t>(i)]; }

    static uint32_t ViewPixel(const GpuSprite& view, int x, int y) {
        return view.texture && view.texture->pendingBitmap ? view.texture->pendingBitmap->GetPixel(x, y) : 0;
    }
    static bool Near(uint32_t argb, uint32_t rgb, int tolerance) {
        for (const int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((argb >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) >
                tolerance)
                return false;
        }
        return true;
    }
};

TEST_F(StartScreensTest, MapPageGridThumbnailsAndTourButtons) {
    StartSite(1000, 600);
    auto& v = Viewer();
    platform::SetLogKeep(true);
    // Ten entries: A0 and A1 served, A2 missing on the server, one id that must not reach a URL.
    MapOf({"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "../x", "A9"}, {"A0", "A1", "A9"});
    PanoramaViewer::visit.mapSites[1].visited = true;
    v.mapTitle = "Harita;Map";
    v.DrawMapPage(true);
    ASSERT_TRUE(v.mapPage);
    EXPECT_EQ(v.mapPage->Parent(), v.viewerSprite.get());
    EXPECT_TRUE(Entry(0).thumbnailLoader);
    EXPECT_FALSE(Entry(8).thumbnailLoader);
    ASSERT_TRUE(PumpUntil([&] {
        v.DrawMapPage(false);
        return Entry(0).thumbnailBitmap && Entry(1).thumbnailBitmap && Entry(9).thumbnailBitmap &&
               Entry(2).thumbnailPicture;
    }));
    // T = 85: X = 115, eight columns from x0 = 38; rows from 10 + 35 + 25 by T + 46.
    EXPECT_EQ(Entry(0).thumbnailBitmap->x, 38);
    EXPECT_EQ(Entry(0).thumbnailBitmap->y, 70);
    EXPECT_EQ(Entry(1).thumbnailBitmap->x, 38 + 115);
    EXPECT_EQ(Entry(9).thumbnailBitmap->x, 38 + 115);
    EXPECT_EQ(Entry(9).thumbnailBitmap->y, 70 + 131);
    // A missing thumbnail and a bad id leave their cells empty, each logged.
    EXPECT_FALSE(Entry(2).thumbnailBitmap);
    EXPECT_FALSE(Entry(8).thumbnailBitmap);
    const auto log = platform::LogEntries();
    const auto logged = [&log](const std::string& line) { return std::count(log.begin(), log.end(), line); };
    EXPECT_EQ(logged("Invalid map entry id; ../x"), 1);
    EXPECT_EQ(logged("Map thumbnail failed; " + siteServer->Url("/plume-mobile/360_A2/tn.jpg")), 1);
    platform::SetLogKeep(false);

    // The cell: the thumbnail's middle inside its circle, transparent beyond it; the title below in its colour.
    const Bitmap& cell = *Entry(0).thumbnailData;
    EXPECT_EQ(cell.Width(), 115);
    EXPECT_EQ(cell.Height(), 131);
    EXPECT_TRUE(Near(cell.GetPixel(17 + 42, 2 + 42), THUMB_COLOR, 12));
    EXPECT_EQ(cell.GetPixel(2, 2) >> 24, 0u);
    const auto bluish = [](const Bitmap& picture) {
        int count = 0;
        for (int y = 85 + 7; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                const uint32_t p = picture.GetPixel(x, y);
                if ((p >> 24) > 200 && (p & 0xFF) > 200 && ((p >> 16) & 0xFF) < 190) ++count;
            }
        }
        return count;
    };
    EXPECT_EQ(bluish(cell), 0);
    EXPECT_GT(bluish(*Entry(1).thumbnailData), 5);  // visited: 0xA8A8F8

    // The tour button: a white disc with its caption on the thumbnail circle, hidden until hovered.
    const auto& button = *Entry(0).tourButton;
    EXPECT_EQ(button.x, 38 + 17);
    EXPECT_EQ(button.y, 70 + 2);
    EXPECT_FALSE(button.visible);
    EXPECT_EQ(button.alpha, 0.5);
    EXPECT_TRUE(button.handCursor);
    ASSERT_TRUE(button.bitmap);
    EXPECT_EQ(button.bitmap->Width(), 85);
    EXPECT_EQ(button.bitmap->GetPixel(42, 4) | 0xFF000000, 0xFFFFFFFF);
    EXPECT_EQ(button.bitmap->GetPixel(1, 1) >> 24, 0u);
    v.currentPointer = PointerSample{38 + 17 + 42, 70 + 2 + 42};
    v.UpdateMapPageHover();
    EXPECT_TRUE(button.visible);
    EXPECT_TRUE(Entry(0).hovered);

    // A resize rebuilds the page in place of the old one, the cells drawn again at the new grid.
    const auto oldPage = v.mapPage;
    platform::HeadlessStage::Current()->Resize(400, 300);
    v.DrawMapPage(true);
    EXPECT_NE(v.mapPage, oldPage);
    EXPECT_EQ(oldPage->Parent(), nullptr);
    ASSERT_TRUE(Entry(9).thumbnailBitmap);
    EXPECT_EQ(Entry(9).thumbnailBitmap->Parent(), v.mapPage.get());
    // Three columns of 115 from x0 = (400 - 345 - 3) / 2 = 26: entry 9 in row 3, column 0.
    EXPECT_EQ(Entry(9).thumbnailBitmap->x, 26);
    EXPECT_EQ(Entry(9).thumbnailBitmap->y, 70 + 3 * 131);
}

TEST_F(StartScreensTest, MapPageWaitsForEntriesAndOneEntryTakesOneColumn) {
    StartSite(1000, 600);
    auto& v = Viewer();
    v.DrawMapPage(true);
    EXPECT_FALSE(v.mapPage);
    v.mapThumbWidth = 200;
    MapOf({"A0"}, {"A0"});
    v.DrawMapPage(true);
    ASSERT_TRUE(v.mapPage);
    ASSERT_TRUE(PumpUntil([&] {
        v.DrawMapPage(false);
        return Entry(0).thumbnailBitmap != nullptr;
    }));
    // One column of 230, centred: (1000 - 230 - 3) / 2 cut to a whole pixel.
    EXPECT_EQ(Entry(0).thumbnailBitmap->x, 383);
    EXPECT_EQ(Entry(0).tourButton->bitmap->Width(), 200);
}

TEST_F(StartScreensTest, StartOverlayKinds) {
    struct Case {
        const char* name;
        bool embedded;
        int width;
        double alpha;
    };
    for (const Case& c : {Case{"maximize sign", false, 480, 0.5}, Case{"spot with caption", true, 480, 1},
                          Case{"narrow", true, 8, 1}}) {
        SCOPED_TRACE(c.name);
        ResetAll();
        StartSite(c.width, 360);
        auto& v = Viewer();
        v.embeddedInPage = c.embedded;
        if (c.embedded && c.width >= 10) {
            // Red left, blue right; the spot is the right half, so it fills the stage.
            Bitmap background(200, 100);
            background.Fill(0xFFFF0000);
            for (int y = 0; y < 100; ++y) {
                for (int x = 100; x < 200; ++x) background.SetPixel(x, y, 0xFF0000FF);
            }
            v.backgroundPicture = background;
            v.spotX = 100;
            v.spotY = 0;
            v.spotWidth = 100;
            v.spotHeight = 100;
        }
        v.DrawStartOverlay();
        ASSERT_TRUE(v.startOverlayView);
        const GpuSprite& view = *v.startOverlayView;
        EXPECT_EQ(view.texture->debugName, "maximizeImage");
        EXPECT_EQ(view.alpha, c.alpha);
        const int w = c.width, h = 360;
        if (!c.embedded) {
            // The sign's middle rectangle is white, outlined in black; the rest black at half alpha.
            EXPECT_EQ(ViewPixel(view, w / 2, h / 2), 0xFFFFFFFFu);
            EXPECT_NEAR(static_cast<int>(ViewPixel(view, 3, 3) >> 24), 0x80, 1);
            EXPECT_EQ(ViewPixel(view, 3, 3) & 0xFFFFFF, 0u);
            // The arrow of the top-left corner: cell (0.7, 0.7) of 20 x 20 pixels from (110, 60).
            EXPECT_EQ(ViewPixel(view, 110 + 14, 60 + 14), 0xFFFFFFFFu);
        } else if (c.width >= 10) {
            EXPECT_TRUE(Near(ViewPixel(view, 3, 3), 0x0000FF, 2));
            EXPECT_TRUE(Near(ViewPixel(view, w - 3, h - 3), 0x0000FF, 2));
            // Inside the light disc, beside the caption: blue lightened towards 0xF5F6F0.
            EXPECT_TRUE(Near(ViewPixel(view, w / 2, h / 2 - 90), 0x7A7BF8, 4));
            int black = 0;
            for (int x = 0; x < w; ++x) black += (ViewPixel(view, x, h / 2) & 0xFFFFFF) < 0x202020 ? 1 : 0;
            EXPECT_GT(black, 10);  // the caption across the middle
        } else {
            EXPECT_EQ(ViewPixel(view, 4, h / 2), 0xFF000060u);
            EXPECT_EQ(ViewPixel(view, 4, 3), 0xFFFFFFFFu);
        }
        // Drawn again: the old view goes with its texture.
        const size_t views = GpuRenderer::uiViews.size();
        v.DrawStartOverlay();
        EXPECT_EQ(GpuRenderer::uiViews.size(), views);
        // Not over the map page.
        const auto shown = v.startOverlayView;
        v.showMapPage = true;
        v.DrawStartOverlay();
        EXPECT_EQ(v.startOverlayView, shown);
        launcher.reset();
    }
}

TEST_F(StartScreensTest, StartLogoWithAndWithoutTheRenderer) {
    StartSite(640, 480);
    auto& v = Viewer();
    Bitmap logo(40, 20);
    logo.Fill(0xFFFF8000);
    // With the renderer: a hidden scene view at x 10, scaled 480 / 800.
    v.logoColor = logo;
    v.SetStartLogo(logo);
    ASSERT_TRUE(v.logoView);
    EXPECT_TRUE(v.HasStartLogo());
    EXPECT_EQ(v.logoView->texture->debugName, "startLogoImage");
    EXPECT_FALSE(v.logoView->inOverlayList);
    EXPECT_EQ(v.logoView->x, 10);
    EXPECT_FALSE(v.logoView->visible);
    EXPECT_DOUBLE_EQ(v.logoView->scaleX, 0.6);
    v.ShowStartLogo();
    EXPECT_TRUE(v.logoView->visible);
    EXPECT_EQ(v.logoView->y, 10);
    // Below the menu's back button while it shows.
    MenuScreen::state.backButton = std::make_shared<GpuSprite>();
    MenuScreen::state.backButton->y = 5;
    MenuScreen::state.backButton->height = 30;
    MenuScreen::state.backButton->alpha = 1;
    v.ShowStartLogo();
    EXPECT_EQ(v.logoView->y, 45);
    v.HideStartLogo();
    EXPECT_FALSE(v.logoView->visible);
    v.RemoveStartLogo();
    EXPECT_FALSE(v.logoView);
    EXPECT_FALSE(v.logoColor);
    EXPECT_FALSE(v.HasStartLogo());
    MenuScreen::state.backButton.reset();

    // The renderer wanted but not running yet: the picture waits, and the view comes once it runs.
    Shell().gpuActive = false;
    v.wantGpu = true;
    v.SetStartLogo(logo);
    EXPECT_FALSE(v.logoView);
    EXPECT_FALSE(v.logoBitmap);
    EXPECT_TRUE(v.HasStartLogo());
    Shell().gpuActive = true;
    v.ShowStartLogo();
    ASSERT_TRUE(v.logoView);
    EXPECT_TRUE(v.logoView->visible);
    v.RemoveStartLogo();

    // No renderer wanted: a hidden 2D bitmap at (10, 10).
    Shell().gpuActive = false;
    v.wantGpu = false;
    v.SetStartLogo(logo);
    ASSERT_TRUE(v.logoBitmap);
    EXPECT_EQ(v.logoBitmap->Parent(), v.viewerSprite.get());
    EXPECT_EQ(v.logoBitmap->x, 10);
    EXPECT_EQ(v.logoBitmap->y, 10);
    EXPECT_FALSE(v.logoBitmap->visible);
    v.ShowStartLogo();
    EXPECT_TRUE(v.logoBitmap->visible);
    const auto bitmap = v.logoBitmap;
    v.RemoveStartLogo();
    EXPECT_EQ(bitmap->Parent(), nullptr);
    EXPECT_FALSE(v.HasStartLogo());
}

TEST_F(StartScreensTest, StartLogoWaitsForTheBackButtonThenShowsForItsTime) {
    StartSite(1000, 900);
    auto& v = Viewer();
    Bitmap logo(40, 20);
    logo.Fill(0xFFFF8000);
    v.SetStartLogo(logo);
    ASSERT_TRUE(v.logoView);
    EXPECT_EQ(v.logoView->scaleX, 1);
    MenuScreen::state.backButton = std::make_shared<GpuSprite>();
    MenuScreen::state.backButton->alpha = 1;
    v.logoShowTime = 1000;
    for (const int now : {1000, 3000, 6000}) {
        FrameClock::state.now = now;
        v.FlatViewStep(false);
        EXPECT_FALSE(v.logoView->visible) << now;
        EXPECT_EQ(v.logoShowTime, now);
    }
    MenuScreen::state.backButton->alpha = 0;
    FrameClock::state.now = 6016;
    v.FlatViewStep(false);
    EXPECT_TRUE(v.logoView->visible);
    FrameClock::state.now = 6000 + 4499;
    v.FlatViewStep(false);
    EXPECT_TRUE(v.logoView->visible);
    FrameClock::state.now = 6000 + 4500;
    v.FlatViewStep(false);
    EXPECT_FALSE(v.logoView->visible);
    MenuScreen::state.backButton.reset();
}

TEST_F(StartScreensTest, StereoBadgeScale) {
    struct Case {
        int width, height;
        double dpi;
        double scale;
    };
    for (const Case& c : {Case{640, 400, 320, std::sqrt(0.5) * 320 / 300}, Case{640, 400, 200, std::sqrt(0.5)},
                          Case{1200, 900, 150, 1}}) {
        SCOPED_TRACE(c.dpi);
        ResetAll();
        StartSite(c.width, c.height);
        GpuRenderer::screenDpi = c.dpi;
        auto& v = Viewer();
        Bitmap badge(32, 16);
        badge.Fill(0xFF2040FF);
        v.SetStereoBadge(badge);
        const auto& view = PanoramaViewer::visit.stereoBadge;
        ASSERT_TRUE(view);
        EXPECT_NEAR(view->scaleX, c.scale, 1e-9);
        EXPECT_NEAR(view->x, 30 * c.scale, 1e-9);
        EXPECT_NEAR(view->y, 30 * c.scale, 1e-9);
        EXPECT_EQ(view->alpha, 0.75);
        EXPECT_FALSE(view->visible);
        EXPECT_FALSE(view->inOverlayList);
        EXPECT_EQ(view->texture->debugName, "stereoLogoImage");
        // A second badge replaces the first.
        const size_t views = GpuRenderer::sceneViews.size();
        v.SetStereoBadge(badge);
        EXPECT_EQ(GpuRenderer::sceneViews.size(), views);
        launcher.reset();
    }
}

TEST_F(StartScreensTest, StereoBadgeWithoutTheRenderer) {
    StartSite(1200, 900);
    auto& v = Viewer();
    Bitmap badge(32, 16);
    badge.Fill(0xFF2040FF);
    // Wanted but not running: the 2D picture waits off the display, and becomes the view once it runs.
    Shell().gpuActive = false;
    v.wantGpu = true;
    v.SetStereoBadge(badge);
    ASSERT_TRUE(v.stereoBadgeBitmap);
    EXPECT_FALSE(PanoramaViewer::visit.stereoBadge);
    EXPECT_EQ(v.stereoBadgeBitmap->Parent(), nullptr);
    EXPECT_EQ(v.stereoBadgeBitmap->alpha, 0.75);
    Shell().gpuActive = true;
    v.UpdateStereoBadge();
    ASSERT_TRUE(PanoramaViewer::visit.stereoBadge);
    EXPECT_EQ(PanoramaViewer::visit.stereoBadge->width, 32);
    // Not wanted: shown on the display at (10, 10).
    Shell().gpuActive = false;
    v.wantGpu = false;
    v.SetStereoBadge(badge);
    EXPECT_EQ(v.stereoBadgeBitmap->Parent(), v.viewerSprite.get());
    EXPECT_EQ(v.stereoBadgeBitmap->x, 10);
    EXPECT_EQ(v.stereoBadgeBitmap->y, 10);
}

}  // namespace
