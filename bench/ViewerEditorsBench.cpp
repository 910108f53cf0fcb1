// The viewer editors and the viewer list on the recording GPU (the drawing and the renderer's CPU time, no
// GL), against the 16.7 ms frame:
// - BM_ScreenSizeLayout: the screen-size dialog at 1080 x 1920 in centimetres, inches and the card; range 1
//   0 the whole layout (every view built), 1 one drag step (the rulers or card rescaled, the diagonal
//   rewritten); us per call and the bytes of texture it gives the GPU.
// - BM_SaveViewerLayout: the save-viewer dialog's layout at 1080 x 1920 and 1920 x 1080, and one keystroke
//   into the company field, which draws and uploads that field only.
// - BM_RebuildViewerItems: the viewer list rebuilt with 20 saved and 20 scanned profiles, not shown (range
//   0) and shown on the menu (range 1, its views laid out again).
#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>

#include "app/PanoramaViewer.h"
#include "fixture/HeadlessRenderer.h"
#include "menu/Catalogue.h"
#include "menu/MenuItem.h"
#include "menu/MenuScreen.h"
#include "menu/SaveViewerDialog.h"
#include "menu/ScreenSizeDialog.h"
#include "platform/gpu_recording.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/GpuTexture.h"
#include "ui/Localizer.h"
#include "viewer/CardboardParams.h"
#include "viewer/ViewerConfig.h"

namespace {

// The menu on the recording GPU at that size, its window the whole screen.
struct MenuWorld {
    bool Start(int width, int height) {
        PanoramaViewer::Reset();
        MenuScreen::Reset();
        Catalogue::Reset();
        MenuItem::Reset();
        Localizer::Reset();
        HeadlessRenderer::Reset();
        Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
        if (!HeadlessRenderer::Start(std::make_unique<platform::RecordingGpuStage>(), width, height)) return false;
        if (auto* recording = dynamic_cast<platform::RecordingGpuContext*>(GpuRenderer::theContext3D.get())) {
            recording->keepRecords = false;
        }
        GpuRenderer::screenDpi = 420;
        GpuRenderer::detectedDpi = 420;
        GpuRenderer::userDpi = 0;
        PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
        MenuScreen::levels.emplace(MenuScreen::MAX_DEPTH);
        MenuScreen::calls.startTransition = [](std::string_view) {};
        MenuScreen::calls.exportToProfile = [](bool, bool) {};
        Catalogue::viewerBuildCalls.syncWithPhoneProfile = [] {};
        Catalogue::viewerBuildCalls.updateHeadTracker = [] {};
        MenuScreen::windowX = 0;
        MenuScreen::windowY = 0;
        MenuScreen::windowWidth = width;
        MenuScreen::windowHeight = height;
        MenuScreen::listY = 0;
        return true;
    }
    ~MenuWorld() {
        PanoramaViewer::shell.menu.reset();
        MenuScreen::Reset();
        Catalogue::Reset();
        CardboardParams::scannedViewers.clear();
        CardboardParams::savedViewers.clear();
        HeadlessRenderer::Reset();
        Localizer::Reset();
    }
};

// The bytes of texture the call gives the GPU: every texture it made, at its texture size.
template <class CALL>
int64_t NewTextureBytes(CALL&& call) {
    // Held, so that no new texture takes a freed one's address.
    const auto held = GpuRenderer::allTextures;
    std::set<const GpuTexture*> before;
    for (const auto& texture : held) before.insert(texture.get());
    call();
    int64_t bytes = 0;
    for (const auto& texture : GpuRenderer::allTextures) {
        if (before.contains(texture.get())) continue;
        // Uploads wait for the next frame; until then the texture holds its bitmap.
        if (texture->pendingBitmap) {
            bytes += static_cast<int64_t>(texture->pendingBitmap->Width()) * texture->pendingBitmap->Height() * 4;
        } else {
            bytes += static_cast<int64_t>(texture->textureWidth) * texture->textureHeight * 4;
        }
    }
    return bytes;
}

const char* const UNITS[] = {"CM", "INCH", "CARD"};

void BM_ScreenSizeLayout(benchmark::State& state) {
    MenuWorld world;
    if (!world.Start(1080, 1920)) {
        state.SkipWithError("no renderer");
        return;
    }
    const bool drag = state.range(1) == 1;
    auto dialog = std::make_unique<ScreenSizeDialog>();
    dialog->rulerUnit = UNITS[state.range(0)];
    dialog->Layout();
    // A drag step changes the density a little each time, as a finger does.
    int step = 0;
    const auto once = [&] {
        if (drag) {
            GpuRenderer::screenDpi = 420 + (++step % 2 == 0 ? 0.5 : -0.5);
            dialog->Layout(true);
        } else {
            dialog->Layout();
        }
    };
    const int64_t bytes = NewTextureBytes(once);
    for (auto _ : state) {
        once();
        benchmark::DoNotOptimize(dialog->rulerView.get());
    }
    state.counters["upload_bytes"] = static_cast<double>(bytes);
    dialog->Dispose();
    state.SetLabel(std::string(UNITS[state.range(0)]) + (drag ? ", drag step" : ", whole layout") +
                   ", 1080 x 1920; goal within 16.7 ms");
}
BENCHMARK(BM_ScreenSizeLayout)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_SaveViewerLayout(benchmark::State& state) {
    const bool portrait = state.range(0) == 0;
    MenuWorld world;
    if (!world.Start(portrait ? 1080 : 1920, portrait ? 1920 : 1080)) {
        state.SkipWithError("no renderer");
        return;
    }
    ViewerConfig::currentViewer = "othervr";
    auto dialog = std::make_unique<SaveViewerDialog>();
    const bool keystroke = state.range(1) == 1;
    dialog->companyInput->SetText("Acme");
    dialog->companyInput->Focus();
    // A letter typed and taken back, so that the text stays within the limit.
    int typed = 0;
    const auto once = [&] {
        if (!keystroke) {
            dialog->Layout();
        } else if (++typed % 2 == 1) {
            dialog->companyInput->Type("b");
        } else {
            (void)dialog->companyInput->KeyDown({platform::KEY_BACKSPACE, 0});
        }
    };
    const int64_t bytes = NewTextureBytes(once);
    for (auto _ : state) {
        once();
        benchmark::DoNotOptimize(dialog->companyView.get());
    }
    state.counters["upload_bytes"] = static_cast<double>(bytes);
    dialog->Dispose(false);
    state.SetLabel(std::string(portrait ? "1080 x 1920" : "1920 x 1080") +
                   (keystroke ? ", one keystroke" : ", whole layout") + "; goal within 16.7 ms");
}
BENCHMARK(BM_SaveViewerLayout)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_RebuildViewerItems(benchmark::State& state) {
    MenuWorld world;
    if (!world.Start(1080, 1920)) {
        state.SkipWithError("no renderer");
        return;
    }
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i);
        CardboardParams::savedViewers.push_back({"Saved " + n, "Maker " + n, "s" + n});
        CardboardParams::scannedViewers.push_back({"Scanned " + n, "Vendor " + n, "q" + n});
    }
    Catalogue::BuildViewerItems();
    const bool shown = state.range(0) == 1;
    MenuScreen* menu = PanoramaViewer::shell.menu.get();
    if (shown) {
        MenuScreen::items = &Catalogue::state.viewerItems;
        menu->LayoutItems(MenuScreen::items);
    }
    for (auto _ : state) {
        MenuScreen::RebuildViewerItems(false);
        benchmark::DoNotOptimize(Catalogue::state.viewerItems.data());
    }
    state.SetLabel(std::to_string(Catalogue::state.viewerItems.size()) + " entries" +
                   (shown ? ", shown" : ", not shown") + "; goal within 16.7 ms");
    MenuScreen::items = nullptr;
}
BENCHMARK(BM_RebuildViewerItems)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
