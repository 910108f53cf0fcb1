// The menu screen on the recording GPU at 1080 x 1920 and 420 dpi (the renderer's own CPU time, no GL):
// the grid layout of 20, 1,000 and 10,000 entries; one tile built, per kind of tile (a text button, a
// picture, the stacked cards, an Arabic title, and a small font drawn three times over on a 320 x 480
// window); and the frame step on a sub-level of 2,000 sites, steady and while a fling scrolls new tiles in:
// CPU time per frame (median and worst), the tile views alive against the visible range plus 100, and the
// bytes of tile pictures held. Goals against the 16.7 ms frame: a steady step under 1 ms, two tile builds
// plus the step under half a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RecordingMenu.h"
#include "menu/Catalogue.h"
#include "menu/MenuItem.h"
#include "menu/MenuScreen.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "ui/Localizer.h"

namespace {

constexpr int WIDTH = 1080;
constexpr int HEIGHT = 1920;

// The menu on the recording GPU with a category of that many one-panorama sites (and one of three), each
// with its thumbnail, as the content side hands them over.
struct MenuWorld : RecordingMenu {
    bool Start(int sites, int width = WIDTH, int height = HEIGHT) {
        if (!StartMenu(width, height, Localizer::LANGUAGE_ENGLISH)) return false;
        MenuScreen::levels.emplace(MenuScreen::MAX_DEPTH);
        // The title bar as the content side builds it, so that sub-levels have one.
        MenuScreen::calls.buildMenuToolbar = [] {
            platform::Bitmap bar(std::max(1, MenuScreen::windowWidth), 200);
            MenuScreen::titleBar = GpuRenderer::AddUiView(&bar);
            MenuScreen::backButton = GpuRenderer::AddUiView(&bar);
            MenuScreen::backButton->visible = false;
        };
        std::string lines;
        const std::string place = ":Türkiye;Turkey;تركيا:Bursa;Bursa;بورصة:";
        for (int i = 0; i < sites; ++i) {
            const std::string id = "S" + std::to_string(i);
            lines += "Uzun;Long;طويل:::" + id + place + "Yer " + std::to_string(i) + ";Site " +
                     std::to_string(i) + ";موقع::\n";
            lines += "Uzun;Long;طويل::" + id + ":" + id + "_P" + place + "Yer;Site;موقع:Bir;One;واحد:\n";
        }
        for (int i = 0; i < 3; ++i) {
            lines += "Cami::TRIO:TRIO_" + std::to_string(i) + place + "Üç;Three;ثلاثة:P;P;P:\n";
        }
        lines = "Cami:::TRIO" + place + "Üç;Three;ثلاثة::\n" + lines;
        MenuScreen::catalogue->ReadLines(lines);
        (void)MenuScreen::catalogue->ResolveRemaining();
        platform::Bitmap picture(200, 200);
        picture.Fill(0xFF3070B0);
        for (MenuItem* site : MenuScreen::catalogue->siteItems) {
            site->thumbnail = picture;
            site->thumbnailLoaded = true;
        }
        return true;
    }

    void OpenRoot(const char* key) {
        const MenuList& root = MenuScreen::catalogue->rootItems;
        for (size_t i = 0; i < root.size(); ++i) {
            if (root[i]->key == key) menu->OpenItem(static_cast<int>(i));
        }
    }

    [[nodiscard]] static int ViewsAlive() {
        int alive = 0;
        for (const MenuItem* item : *MenuScreen::items) alive += item->tileView ? 1 : 0;
        return alive;
    }
    [[nodiscard]] static double PictureMegabytes() {
        double bytes = 0;
        for (const MenuItem* item : *MenuScreen::items) {
            if (item->tileView && item->tileView->texture && item->tileView->texture->pendingBitmap) {
                const platform::Bitmap& b = *item->tileView->texture->pendingBitmap;
                bytes += 4.0 * b.Width() * b.Height();
            }
        }
        return (bytes + GpuRenderer::textureBytes) / (1024.0 * 1024.0);
    }
};

void BM_LayoutItems(benchmark::State& state) {
    MenuWorld world;
    if (!world.Start(0)) {
        state.SkipWithError("no renderer");
        return;
    }
    world.Frame();
    MenuList list;
    for (int64_t i = 0; i < state.range(0); ++i) {
        list.push_back(MenuScreen::catalogue->NewItem({.itemId = "L" + std::to_string(i), .title = "L"}));
    }
    MenuScreen::shownLevel = 1;
    for (auto _ : state) {
        world.menu->LayoutItems(&list);
        benchmark::DoNotOptimize(list.back()->cellY);
    }
    state.SetLabel(std::to_string(state.range(0)) + " entries");
}
BENCHMARK(BM_LayoutItems)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

const char* const TILE_KINDS[] = {"text button", "picture", "stacked cards", "Arabic title",
                                  "small font x3 (320 x 480)"};

void BM_BuildTileView(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    MenuWorld world;
    const bool small = kind == 4;
    if (!world.Start(10, small ? 320 : WIDTH, small ? 480 : HEIGHT)) {
        state.SkipWithError("no renderer");
        return;
    }
    if (kind == 3) Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    world.Frame();
    int index = 0;  // Countries, on the main menu
    if (kind != 0) {
        world.OpenRoot(kind == 2 ? "Cami" : "Uzun");
        world.Frame();
        index = 0;
    }
    MenuItem& item = *(*MenuScreen::items)[static_cast<size_t>(index)];
    for (auto _ : state) {
        item.needsTileRedraw = true;
        benchmark::DoNotOptimize(world.menu->BuildTileView(index, false));
    }
    state.SetLabel(std::string(TILE_KINDS[kind]) + ", font " + std::to_string(world.menu->labelFontSize));
}
BENCHMARK(BM_BuildTileView)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The frame step on a 2,000-site level: 0 steady (every visible tile built), 1 a fling that keeps new tiles
// scrolling in.
void BM_FrameStep(benchmark::State& state) {
    const bool fling = state.range(0) == 1;
    MenuWorld world;
    if (!world.Start(2000)) {
        state.SkipWithError("no renderer");
        return;
    }
    world.Frame();
    world.OpenRoot("Uzun");
    // Steady: the visible range and the prefetch around it are all built.
    for (int i = 0; i < 200; ++i) world.Frame();
    std::vector<double> times;
    int worstViews = 0;
    int worstSpan = 0;
    double megabytes = 0;
    for (auto _ : state) {
        if (fling && std::abs(world.menu->flingSpeed) < 5.0 * MenuScreen::itemHeight) {
            world.menu->flingSpeed = -20.0 * MenuScreen::itemHeight;
            if (MenuScreen::scrollY < -2.0e5) MenuScreen::scrollY = 0;
        }
        const auto start = std::chrono::steady_clock::now();
        world.Frame();
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        const int views = MenuWorld::ViewsAlive();
        if (views > worstViews) {
            worstViews = views;
            worstSpan = world.menu->lastVisible - world.menu->firstVisible + 1;
        }
        megabytes = std::max(megabytes, MenuWorld::PictureMegabytes());
    }
    std::sort(times.begin(), times.end());
    state.counters["median us"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["worst us"] = times.empty() ? 0 : times.back();
    state.counters["views"] = worstViews;
    state.counters["bound"] = worstSpan + 100;
    state.counters["MB pictures"] = megabytes;
    state.SetLabel(fling ? "fling with builds (goal: under 8.3 ms)" : "steady (goal: under 1 ms)");
}
BENCHMARK(BM_FrameStep)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
