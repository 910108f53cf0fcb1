// The menu's content side on the recording GPU at 1080 x 1920 and 420 dpi (the renderer's own CPU time, no
// GL): the toolbar and title bar rebuilt on a sub-level, in English and in Arabic (it runs on every highlight
// change, so it must stay well under the 16.7 ms frame), and on the main menu of the generated 10,000-record
// catalogue the stored-site marks taken over from 100 markers, the two queries of the toolbar and the batch
// download, and the offline marks.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "GeneratedCatalogue.h"
#include "RecordingMenu.h"
#include "content/ContentDownload.h"
#include "menu/Catalogue.h"
#include "menu/MenuItem.h"
#include "menu/MenuScreen.h"
#include "ui/Localizer.h"

namespace {

constexpr int WIDTH = 1080;
constexpr int HEIGHT = 1920;

// The menu on the generated catalogue, laid out on the recording GPU, the main menu shown.
struct ContentWorld : RecordingMenu {
    bool Start(int language) {
        if (!StartMenu(WIDTH, HEIGHT, language)) return false;
        ContentDownload::state.baseUrl = "http://<SERVER>/plume-mobile/";
        menu->SetBaseUrls("file:///card/Tessaric/", "http://<SERVER>/plume-mobile/",
                          "http://<GSERVER>/plume-mobile/");
        MenuScreen::calls.reloadCatalogue = [] {};
        MenuScreen::calls.probeNetwork = [] {};
        MenuScreen::catalogue->ReadLines(GeneratedCatalogueText());
        (void)MenuScreen::catalogue->ResolveRemaining();
        Frames(3);
        return MenuScreen::items != nullptr;
    }

    // The first category's level, with its title bar.
    bool OpenCategory() {
        const MenuList& root = MenuScreen::catalogue->rootItems;
        for (size_t i = 0; i < root.size(); ++i) {
            if (root[i]->textInside || root[i]->items->empty()) continue;
            menu->firstVisible = 0;
            menu->lastVisible = static_cast<int>(root.size()) - 1;
            menu->OpenItem(static_cast<int>(i));
            Frames(3);
            return MenuScreen::shownLevel > 0 && MenuScreen::titleBar != nullptr;
        }
        return false;
    }
};

void BM_BuildToolbar(benchmark::State& state) {
    ContentWorld world;
    const int language = static_cast<int>(state.range(0));
    if (!world.Start(language) || !world.OpenCategory()) {
        state.SkipWithError("the menu could not be laid out");
        return;
    }
    MenuScreen::trashShown = true;
    world.menu->batchDownload = true;
    world.menu->serverStatus = 1;
    for (auto _ : state) world.menu->BuildToolbar(-1, -1, -1);
    state.SetLabel(language == Localizer::LANGUAGE_ARABIC ? "Arabic, 1080 x 1920 sub-level"
                                                          : "English, 1080 x 1920 sub-level");
}
BENCHMARK(BM_BuildToolbar)
    ->Arg(Localizer::LANGUAGE_ENGLISH)
    ->Arg(Localizer::LANGUAGE_ARABIC)
    ->Unit(benchmark::kMillisecond);

// The marks and queries on the main menu, whose walk reaches every panorama through its category, its
// country and its city.
enum MarksCase { SYNC_100_MARKERS, HAS_MISSING, LIST_MISSING, MARK_OFFLINE };

void BM_MarksOnTheMainMenu(benchmark::State& state) {
    ContentWorld world;
    if (!world.Start(Localizer::LANGUAGE_ENGLISH)) {
        state.SkipWithError("the menu could not be laid out");
        return;
    }
    const auto which = static_cast<MarksCase>(state.range(0));
    MenuScreen& menu = *world.menu;
    for (MenuItem* item : Catalogue::state.panoramaItems) item->available = false;
    bool online = false;
    for (auto _ : state) {
        switch (which) {
            case SYNC_100_MARKERS: {
                state.PauseTiming();
                for (MenuItem* item : Catalogue::state.panoramaItems) item->available = false;
                Catalogue::state.downloadedSites.reset();
                auto& markers = ContentDownload::state.newSiteMarkers;
                markers.clear();
                for (int i = 0; i < 100; ++i) {
                    markers.push_back("file:///card/Tessaric/cache/360_SITE_" + std::to_string(i * 37) +
                                      "_0_STEREO/3000.dat");
                }
                state.ResumeTiming();
                menu.SyncDownloadMarks();
                break;
            }
            case HAS_MISSING:
                benchmark::DoNotOptimize(menu.HasMissing());
                break;
            case LIST_MISSING:
                benchmark::DoNotOptimize(menu.ListMissingUrls());
                break;
            case MARK_OFFLINE:
                menu.MarkOfflineItems(online);
                online = !online;
                break;
        }
    }
    static const char* const names[] = {"SyncDownloadMarks, 100 markers", "HasMissing", "ListMissingUrls",
                                        "MarkOfflineItems, alternating"};
    state.SetLabel(names[which]);
}
BENCHMARK(BM_MarksOnTheMainMenu)
    ->Arg(SYNC_100_MARKERS)
    ->Arg(HAS_MISSING)
    ->Arg(LIST_MISSING)
    ->Arg(MARK_OFFLINE)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
