// The catalogue's work inside one frame of the menu start: parsing a generated "all.dat" of 10,000 records
// (4,000 sites and 6,000 panoramas in 100 countries and 1,000 cities), sorting it in Turkish and in English,
// and resolving every panorama's content URL. The frame budget is 16.7 ms; each step reports its share of it
// (the parse includes the sort that ends it; the catalogue's destruction is not timed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "GeneratedCatalogue.h"
#include "content/ContentDownload.h"
#include "menu/Catalogue.h"
#include "platform/log.h"
#include "ui/Localizer.h"

namespace {

constexpr double FRAME_MS = 1000.0 / 60;

// Runs the step in the benchmark loop and reports its share of one frame (above 1 it alone misses the frame).
// `prepare` runs untimed before each run.
template <class Step, class Prepare>
void RunStep(benchmark::State& state, Step step, Prepare prepare) {
    std::chrono::duration<double, std::milli> total{0};
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        step();
        total += std::chrono::steady_clock::now() - start;
    }
    state.counters["frame_share"] = total.count() / static_cast<double>(state.iterations()) / FRAME_MS;
}

template <class Step>
void RunStep(benchmark::State& state, Step step) {
    RunStep(state, step, [] {});
}

void BM_Parse(benchmark::State& state) {
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    std::optional<Catalogue> catalogue;
    RunStep(
        state,
        [&] {
            catalogue.emplace();
            catalogue->ReadLines(GeneratedCatalogueText());
            benchmark::DoNotOptimize(Catalogue::state.panoramaItems.size());
        },
        [&] { catalogue.reset(); });
    Catalogue::Reset();
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) {
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    Catalogue catalogue;
    catalogue.ReadLines(GeneratedCatalogueText());
    Localizer::state.language = static_cast<int>(state.range(0));
    RunStep(state, [] { Catalogue::SortCatalogue(); });
    state.SetLabel(state.range(0) == Localizer::LANGUAGE_TURKISH ? "Turkish" : "English");
}
BENCHMARK(BM_Sort)
    ->Arg(Localizer::LANGUAGE_TURKISH)
    ->Arg(Localizer::LANGUAGE_ENGLISH)
    ->Unit(benchmark::kMillisecond);

void BM_ResolveAll(benchmark::State& state) {
    Catalogue catalogue;
    catalogue.ReadLines(GeneratedCatalogueText());
    ContentDownload::state.baseUrl = "http://<SERVER>/plume-mobile/";
    std::vector<std::string> stored;
    for (int s = 0; s < generated_catalogue::SITES; s += 7) {
        stored.push_back("360_SITE_" + std::to_string(s) + "_0_STEREO");
    }
    Catalogue::SetDownloadedSites(stored);
    RunStep(state, [&] {
        catalogue.resolveIndex = 0;
        benchmark::DoNotOptimize(catalogue.ResolveRemaining());
    });
    ContentDownload::Reset();
}
BENCHMARK(BM_ResolveAll)->Unit(benchmark::kMillisecond);

}  // namespace
