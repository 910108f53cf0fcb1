// The catalogue's work inside one frame of the menu start: parsing a generated "all.dat" of 10,000 records
// (4,000 sites and 6,000 panoramas in 100 countries and 1,000 cities), sorting it in Turkish and in English,
// and resolving every panorama's content URL. The frame budget is 16.7 ms; each step reports its share of it
// (the parse includes the sort that ends it; the catalogue's destruction is not timed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>

#include "content/ContentDownload.h"
#include "menu/Catalogue.h"
#include "platform/log.h"
#include "ui/Localizer.h"

namespace {

constexpr double FRAME_MS = 1000.0 / 60;
constexpr int SITES = 4000;
constexpr int PANORAMAS = 6000;

// A localized name whose parts use the Turkish letters, so the collation works on realistic text.
std::string Name(std::mt19937& random, const char* kind, int number) {
    static const char* const syllables[] = {"Ça", "ğı", "İs", "şe", "Ö",  "ün",
                                            "ka", "le", "Ba", "dı", "Ir", "mo"};
    std::string turkish;
    for (int i = 0; i < 3; ++i) turkish += syllables[random() % std::size(syllables)];
    const std::string n = std::to_string(number);
    return turkish + " " + n + ";" + kind + " " + n + ";" + "مدينة " + n;
}

const std::string& Text() {
    static const std::string text = [] {
        std::mt19937 random(11);
        std::vector<std::string> countries, cities;
        for (int i = 0; i < 100; ++i) countries.push_back(Name(random, "Country", i));
        for (int i = 0; i < 1000; ++i) cities.push_back(Name(random, "City", i));
        std::string all;
        int panoramas = 0;
        for (int s = 0; s < SITES; ++s) {
            const std::string id = "SITE_" + std::to_string(s);
            const std::string& city = cities[static_cast<size_t>(s) % cities.size()];
            const std::string& country = countries[static_cast<size_t>(s) % countries.size()];
            const std::string common = ":" + country + ":" + city + ":" + Name(random, "Site", s);
            all += "Cami:::" + id + common + "::\n";
            const int count = s % 2 == 0 ? 2 : 1;
            for (int p = 0; p < count && panoramas < PANORAMAS; ++p, ++panoramas) {
                all += "Cami::" + id + ":" + id + "_" + std::to_string(p) + common +
                       ":;;:" + (p == 0 ? "S" : "") + "\n";
            }
        }
        return all;
    }();
    return text;
}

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
            catalogue->ReadLines(Text());
            benchmark::DoNotOptimize(Catalogue::state.panoramaItems.size());
        },
        [&] { catalogue.reset(); });
    Catalogue::Reset();
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) {
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    Catalogue catalogue;
    catalogue.ReadLines(Text());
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
    catalogue.ReadLines(Text());
    ContentDownload::state.baseUrl = "http://<SERVER>/plume-mobile/";
    std::vector<std::string> stored;
    for (int s = 0; s < SITES; s += 7) stored.push_back("360_SITE_" + std::to_string(s) + "_0_STEREO");
    Catalogue::SetDownloadedSites(stored);
    RunStep(state, [&] {
        catalogue.resolveIndex = 0;
        benchmark::DoNotOptimize(catalogue.ResolveRemaining());
    });
    ContentDownload::Reset();
}
BENCHMARK(BM_ResolveAll)->Unit(benchmark::kMillisecond);

}  // namespace
