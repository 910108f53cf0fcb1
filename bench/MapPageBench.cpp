// The map page of the web embedding: DrawMapPage with rebuild, as a stage resize asks for it, over 30 entries
// whose thumbnails have arrived, on a 1920-wide stage (ms; each entry's cell with its shadows and title is
// composed again), and one frame without rebuild once every cell is made (µs; every frame while the page
// shows). It prints the rebuild as a count of 16.7 ms frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "HeadlessLauncher.h"
#include "app/PanoramaViewer.h"

namespace {

constexpr int ENTRIES = 30;
constexpr double FRAME_MS = 1000.0 / 60;

class MapViewer {
public:
    MapViewer() : run(1920, 1080, {{"lang", "en"}, {"map", ""}}) {
        auto& v = run.Get();
        v.siteUrl = "http://127.0.0.1/plume-mobile/360_A0/";
        v.mapTitle = "Harita;Map of the group";
        // Thumbnails as the fixture tool makes them, already arrived, so that nothing is fetched.
        platform::Bitmap thumb(256, 128);
        thumb.Fill(0xFF3080C0);
        auto& visit = PanoramaViewer::visit;
        visit.mapSites.clear();
        for (int i = 0; i < ENTRIES; ++i) {
            PanoramaEntry entry;
            entry.panoramaId = "A" + std::to_string(i);
            entry.titles = "Salon " + std::to_string(i) + ";Hall number " + std::to_string(i);
            entry.thumbnailPicture = thumb;
            visit.mapSites.push_back(std::move(entry));
        }
        visit.mapSiteCount = ENTRIES;
    }
    PanoramaViewer& Get() { return run.Get(); }

private:
    HeadlessLauncher run;
};

void BM_DrawMapPageRebuild(benchmark::State& state) {
    MapViewer viewer;
    std::chrono::duration<double, std::milli> total{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        viewer.Get().DrawMapPage(true);
        total += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(viewer.Get().mapPage.get());
    }
    state.counters["frames"] = total.count() / static_cast<double>(state.iterations()) / FRAME_MS;
}
BENCHMARK(BM_DrawMapPageRebuild)->Unit(benchmark::kMillisecond);

void BM_DrawMapPageFrame(benchmark::State& state) {
    MapViewer viewer;
    viewer.Get().DrawMapPage(true);
    for (auto _ : state) {
        viewer.Get().DrawMapPage(false);
        benchmark::DoNotOptimize(viewer.Get().mapPage.get());
    }
}
BENCHMARK(BM_DrawMapPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
