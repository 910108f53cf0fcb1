// Translate and ToUpperCase over the shared user texts, in each of the five UI languages.
#include <benchmark/benchmark.h>

#include <string_view>

#include "app/UserTexts.h"
#include "ui/Localizer.h"

namespace {

// Both benchmarks walk this whole table in each iteration, so a text added here lengthens the time
// per iteration, while the items rate stays per text.
constexpr std::string_view TEXTS[] = {
    CONFIRM_NO_INTERNET,    CONFIRM_CANT_LOAD_THE_DATA, CONFIRM_DOWNLOAD_ERROR,  CONFIRM_DOWNLOAD_ERROR_2,
    CONFIRM_CONNECTING,     CONFIRM_DOWNLOADING,        CONFIRM_DOWNLOADING_2,   CONFIRM_LOAD_ERROR,
    CONFIRM_LOADING,        CONFIRM_LOW_STORAGE,        CONFIRM_NOT_RESPONDING,  CONFIRM_FILE_NOT_FOUND,
    CONFIRM_DELETE_CITY,    CONFIRM_DELETE_COUNTRY,     CONFIRM_DELETE_SITE,     CONFIRM_DELETE_VIEWER,
    CONFIRM_DELETE_CATEGORY, CONFIRM_DELETE_SITE_2,     CONFIRM_REMAINING,       CONFIRM_SIZE,
    CONFIRM_EMPTY_SPACE,    CONFIRM_NO_SPACE,           CONFIRM_DELETE,          TITLE_STEREOSCOPIC,
    TITLE_VR_CHOICE,
};

void BM_Translate(benchmark::State& state) {
    Localizer::state.language = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (const std::string_view text : TEXTS) benchmark::DoNotOptimize(Localizer::Translate(text));
    }
    // Counts texts rather than passes: with 25 texts, 1000 iterations report 25,000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(TEXTS)));
    // The language is static state that outlives this function, so it is reset before another
    // benchmark runs.
    Localizer::Reset();
}
// DenseRange includes both ends, which gives five runs, with language 0, 1, 2, 3 and 4.
BENCHMARK(BM_Translate)->DenseRange(0, 4);

void BM_ToUpperCase(benchmark::State& state) {
    Localizer::state.language = static_cast<int>(state.range(0));
    // Translated ahead of the timed loop, once the language is set, so that only ToUpperCase is
    // measured.
    std::string translated[std::size(TEXTS)];
    for (size_t i = 0; i < std::size(TEXTS); ++i) translated[i] = Localizer::Translate(TEXTS[i]);
    for (auto _ : state) {
        for (const std::string& text : translated) benchmark::DoNotOptimize(Localizer::ToUpperCase(text));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(TEXTS)));
    Localizer::Reset();
}
BENCHMARK(BM_ToUpperCase)->DenseRange(0, 4);

}  // namespace
