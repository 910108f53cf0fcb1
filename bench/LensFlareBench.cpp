// The lens flare: its eight views made for a viewport whose larger side is 1920 (ms; this runs at the first
// frame of a panorama with a sun and on every change of that side), and one Update once they are made (µs;
// every flat frame), which must allocate nothing.
#include <benchmark/benchmark.h>

#include "render/GpuRenderer.h"
#include "render/LensFlare.h"

namespace {

void BM_BuildFlareSprites(benchmark::State& state) {
    GpuRenderer::Reset();
    GpuRenderer::screenWidth = 1920;
    GpuRenderer::screenHeight = 1080;
    LensFlare flare(0, 0);
    for (auto _ : state) {
        flare.BuildFlareSprites();
        benchmark::DoNotOptimize(flare.flareViews.data());
    }
    flare.Dispose();
    GpuRenderer::Reset();
}
BENCHMARK(BM_BuildFlareSprites)->Unit(benchmark::kMillisecond);

void BM_FlareUpdate(benchmark::State& state) {
    GpuRenderer::Reset();
    GpuRenderer::screenWidth = 1920;
    GpuRenderer::screenHeight = 1080;
    LensFlare flare(0, 0);
    flare.Update(700, 400, -1);
    double x = 700;
    for (auto _ : state) {
        x = x > 1200 ? 700 : x + 1;
        flare.Update(x, 400, -1);
        benchmark::DoNotOptimize(GpuRenderer::whiteFade);
    }
    flare.Dispose();
    GpuRenderer::Reset();
}
BENCHMARK(BM_FlareUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
