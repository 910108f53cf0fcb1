// The display without a GPU: one 1280 x 720 frame of a 24-segment level of 256-pixel numbered tiles, drawn
// through the stage's 2D list as the app places it, for a level view (range 0), a view up at 60 degrees
// (range 1) and one straight down (range 2). The time per frame is the figure (ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "fixture/FlatPanorama.h"
#include "fixture/FlatTiles.h"
#include "platform/display_list.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"

namespace {

void BM_NoGpuFrame(benchmark::State& state) {
    constexpr int TILE = 256;
    platform::Stage::Install(std::make_unique<platform::HeadlessStage>(1280, 720));
    {
        Launcher launcher;
        PanoramaViewer& viewer = *launcher.viewer;
        viewer.wantGpu = false;
        const bool shown = FlatPanorama::Show(viewer, 24, TILE, [](int index) {
            return std::make_shared<const platform::Bitmap>(FlatTiles::Make(0, index, TILE, TILE));
        });
        if (!shown) state.SkipWithError("no display list");
        const double pitch[] = {0, 60, -90};
        FlatPanorama::Turn(viewer, 37, pitch[state.range(0)]);
        for (auto _ : state) {
            platform::Bitmap frame = platform::DisplayList::DrawFrame(1280, 720);
            benchmark::DoNotOptimize(frame.Data());
        }
    }
    platform::Stage::Reset();
    platform::DisplayList::Reset();
    PanoramaViewer::Reset();
    GpuRenderer::Reset();
}
BENCHMARK(BM_NoGpuFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
