#pragma once
// The menu screen in process: the renderer on a headless stage (the recording GPU unless a test brings
// llvmpipe), the committed catalogue fixture loaded into the menu's catalogue, the navigation stack made as
// the base URLs make it, and a virtual frame clock stepped one frame per call. Tests set what the content
// side sets (thumbnails, load failures, the background view) and watch the menu's outgoing calls through its
// seams.

#include "menu/MenuFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "content/FrameClock.h"
#include "fixture/FrameTick.h"
#include "fixture/HeadlessRenderer.h"
#include "menu/MenuScreen.h"
#include "platform/gpu_recording.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "ui/Localizer.h"
#include "viewer/ViewerConfig.h"

class MenuScreenFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        HeadlessRenderer::Reset();
        Catalogue::state.firstStart = false;
    }

    void TearDown() override {
        PanoramaViewer::shell.menu.reset();
        HeadlessRenderer::Reset();
        MenuFixture::TearDown();
    }

    // The renderer at that size and density, and the menu with its stack on the fixture's catalogue plus the
    // given catalogue lines.
    void StartMenu(int width, int height, double dpi = 160, const std::string& extraLines = {},
                   std::unique_ptr<platform::GpuStage> gpu = nullptr, bool loadCatalogue = true) {
        if (!gpu) gpu = std::make_unique<platform::RecordingGpuStage>();
        ASSERT_TRUE(HeadlessRenderer::Start(std::move(gpu), width, height));
        GpuRenderer::screenDpi = dpi;
        PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
        menu = PanoramaViewer::shell.menu.get();
        MenuScreen::levels.emplace(MenuScreen::MAX_DEPTH);
        // Level changes happen at once, as without a GPU context; tests of transitions watch them here.
        MenuScreen::calls.startTransition = [](std::string_view) {};
        // The title bar and its pressed look, as the content side builds them: one bar at the window's top.
        MenuScreen::calls.buildMenuToolbar = [] {
            platform::Bitmap bar(std::max(1, MenuScreen::windowWidth),
                                 std::max(1, static_cast<int>(barHeightNow())));
            MenuScreen::titleBar = GpuRenderer::AddUiView(&bar);
            MenuScreen::backButton = GpuRenderer::AddUiView(&bar);
            MenuScreen::backButton->visible = false;
        };
        MenuScreen::calls.setBackPressed = [](bool on) {
            if (MenuScreen::backButton) MenuScreen::backButton->visible = on;
            if (MenuScreen::titleBar) MenuScreen::titleBar->visible = !on;
        };
        MenuScreen::calls.isBackPressed = [] {
            return MenuScreen::backButton && MenuScreen::backButton->visible;
        };
        if (!loadCatalogue) return;
        Catalogue& catalogue = *MenuScreen::catalogue;
        catalogue.Load(nullptr, Catalogue::CATALOGUE_FILE, Localizer::state.language,
                       Catalogue::InstalledContentBase());
        if (!extraLines.empty()) catalogue.ReadLines(extraLines);
        (void)catalogue.ResolveRemaining();
    }

    // Catalogue lines of a category "Long" with that many sites of one panorama each.
    static std::string LongCategory(int count) {
        std::string lines;
        for (int i = 0; i < count; ++i) {
            const std::string id = "LONG_" + std::to_string(i);
            const std::string place = "Türkiye;Turkey;تركيا:Bursa;Bursa;بورصة:";
            lines += "Uzun;Long;طويل:::" + id + ":" + place + "Yer " + std::to_string(i) + ";Site " +
                     std::to_string(i) + ";موقع::\n";
            lines += "Uzun;Long;طويل::" + id + ":" + id + "_P:" + place + "Yer;Site;موقع:Bir;One;واحد:\n";
        }
        return lines;
    }

    // One frame of the menu, the clock moved on by a 60 Hz frame first.
    bool Frame(bool sizeChanged = false) {
        TickFrameClock(exactMs);
        // As the shell's menu frame: the UI rotation follows the device first.
        if (!sizeChanged) sizeChanged = GpuRenderer::AnimateRotation(PanoramaViewer::shell.uiRotation);
        const bool changed = menu->OnEnterFrame(sizeChanged);
        // The shell's frame has drawn what the renderer was asked for.
        GpuRenderer::needsRedraw = false;
        return changed;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) (void)Frame();
    }
    // The stage and the back buffer take a new size, as the shell's frame sees it.
    static void Resize(int width, int height) {
        platform::HeadlessStage::Current()->Resize(width, height);
        (void)GpuRenderer::EnsureBackBufferSize();
    }
    // Moves the clock on without a frame (a long press, a pause).
    void Wait(int ms) { exactMs += ms; }

    static const MenuList& Items() { return *MenuScreen::items; }
    static MenuItem& Entry(int index) { return *(*MenuScreen::items)[static_cast<size_t>(index)]; }
    static int IndexOfKey(const MenuList& list, const std::string& key) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i]->key == key) return static_cast<int>(i);
        }
        return -1;
    }
    // Opens a main-menu entry wherever it lies, as a replayed menu path does, and lets the level settle.
    void OpenRootEntry(const std::string& key) {
        if (MenuScreen::items == nullptr) (void)Frame();
        const int index = IndexOfKey(MenuScreen::catalogue->rootItems, key);
        ASSERT_GE(index, 0) << key;
        menu->firstVisible = 0;
        menu->lastVisible = static_cast<int>(MenuScreen::catalogue->rootItems.size()) - 1;
        menu->OpenItem(index);
        ASSERT_NE(MenuScreen::items, &MenuScreen::catalogue->rootItems) << key;
        Frames(2);
    }
    static const MenuItem& RootEntry(const std::string& key) {
        const MenuList& root = MenuScreen::catalogue->rootItems;
        return *root[static_cast<size_t>(IndexOfKey(root, key))];
    }

    // A solid picture of that colour as the thumbnail, as the content side hands it over.
    static void GiveThumbnail(MenuItem& item, uint32_t rgb) {
        platform::Bitmap picture(32, 32);
        picture.Fill(0xFF000000 | rgb);
        item.thumbnail = std::move(picture);
        item.thumbnailLoaded = true;
        item.needsTileRedraw = true;
    }
    // Every entry of a list gets its own colour, from the given one on.
    static void GiveThumbnails(const MenuList& list) {
        for (size_t i = 0; i < list.size(); ++i) GiveThumbnail(*list[i], ColourOf(static_cast<int>(i)));
    }
    static uint32_t ColourOf(int index) {
        static const uint32_t palette[] = {0xE02020, 0x20C020, 0x2040E0, 0xE0E020, 0xE020E0, 0x20E0E0,
                                           0xF08020, 0x8020F0, 0x20F080, 0x804020, 0x208040, 0x402080};
        const uint32_t base = palette[static_cast<size_t>(index) % 12];
        // Later rounds of the palette get darker, so that each entry keeps its own colour.
        const int round = index / 12;
        const auto darker = [round](uint32_t channel) { return channel * (8 - round % 4) / 8; };
        return darker(base >> 16 & 0xFF) << 16 | darker(base >> 8 & 0xFF) << 8 | darker(base & 0xFF);
    }

    static int ViewsBuilt(const MenuList& list) {
        int count = 0;
        for (const MenuItem* item : list) count += item->tileView ? 1 : 0;
        return count;
    }

    // A pixel of an entry's tile bitmap (the texture waits for its upload with its transparent border cut).
    static uint32_t TilePixel(const MenuItem& item, int x, int y) {
        const GpuTexture& texture = *item.tileView->texture;
        if (!texture.pendingBitmap) return 0;
        const int cx = x - texture.cropX;
        const int cy = y - texture.cropY;
        const platform::Bitmap& bitmap = *texture.pendingBitmap;
        if (cx < 0 || cy < 0 || cx >= bitmap.Width() || cy >= bitmap.Height()) return 0;
        return bitmap.GetPixel(cx, cy);
    }

    static double barHeightNow() {
        MenuScreen* shown = PanoramaViewer::shell.menu.get();
        return shown != nullptr ? shown->barHeight : 1;
    }

    MenuScreen* menu = nullptr;
    double exactMs = 0;
};
