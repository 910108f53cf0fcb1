// The settings page on the recording GPU (the drawing and the renderer's own CPU time, no GL): one build of
// the general page at 1080 x 1920 and 1920 x 1080 in Turkish, English and Arabic, every label and button
// drawn into its bitmap; and one scroll step, which moves the views and draws nothing. Goal: both within the
// 16.7 ms frame, a scroll step far below it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/PanoramaViewer.h"
#include "fixture/HeadlessRenderer.h"
#include "menu/Catalogue.h"
#include "menu/MenuItem.h"
#include "menu/MenuScreen.h"
#include "menu/SettingsScreen.h"
#include "platform/gpu_recording.h"
#include "render/GpuRenderer.h"
#include "ui/Localizer.h"

namespace {

const char* const LANGUAGES[] = {"Turkish", "English", "Arabic"};

// The menu on the recording GPU at that size, its window the whole screen, with no title bar.
struct PageWorld {
    bool Start(int width, int height, int language) {
        PanoramaViewer::Reset();
        MenuScreen::Reset();
        SettingsScreen::Reset();
        Catalogue::Reset();
        MenuItem::Reset();
        Localizer::Reset();
        HeadlessRenderer::Reset();
        Localizer::state.language = language;
        if (!HeadlessRenderer::Start(std::make_unique<platform::RecordingGpuStage>(), width, height)) return false;
        if (auto* recording = dynamic_cast<platform::RecordingGpuContext*>(GpuRenderer::theContext3D.get())) {
            recording->keepRecords = false;
        }
        GpuRenderer::screenDpi = 420;
        PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
        MenuScreen::calls.startTransition = [](std::string_view) {};
        MenuScreen::windowX = 0;
        MenuScreen::windowY = 0;
        MenuScreen::windowWidth = width;
        MenuScreen::windowHeight = height;
        MenuScreen::listY = 0;
        // The screen size and viewer rows too.
        MenuScreen::showTwin = true;
        return true;
    }
    ~PageWorld() {
        SettingsScreen::CloseSettingsPage();
        PanoramaViewer::shell.menu.reset();
        SettingsScreen::Reset();
        MenuScreen::Reset();
        Catalogue::Reset();
        HeadlessRenderer::Reset();
    }
};

void BM_BuildSettingsPage(benchmark::State& state) {
    const bool portrait = state.range(0) == 0;
    const int language = static_cast<int>(state.range(1));
    PageWorld world;
    if (!world.Start(portrait ? 1080 : 1920, portrait ? 1920 : 1080, language)) {
        state.SkipWithError("no renderer");
        return;
    }
    for (auto _ : state) {
        SettingsScreen::BuildSettingsPage();
        benchmark::DoNotOptimize(SettingsScreen::state.pageHeight);
    }
    state.SetLabel(std::string(portrait ? "1080 x 1920 " : "1920 x 1080 ") + LANGUAGES[language] + ", " +
                   std::to_string(SettingsScreen::state.settingsButtons.size()) + " buttons");
}
BENCHMARK(BM_BuildSettingsPage)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

void BM_ScrollSettingsItems(benchmark::State& state) {
    PageWorld world;
    if (!world.Start(1080, 1920, Localizer::LANGUAGE_ENGLISH)) {
        state.SkipWithError("no renderer");
        return;
    }
    SettingsScreen::BuildSettingsPage();
    double offset = 0;
    for (auto _ : state) {
        offset = offset < -1000 ? 0 : offset - 7;
        MenuScreen::listY = offset;
        SettingsScreen::ScrollSettingsItems();
        benchmark::DoNotOptimize(SettingsScreen::state.pageScrollY);
    }
}
BENCHMARK(BM_ScrollSettingsItems)->Unit(benchmark::kMicrosecond);

}  // namespace
