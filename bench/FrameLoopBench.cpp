// One turn of the headless loop with the later components neutral: range 0 runs the app in its menu, range 1
// the direct start of a site folder (a panorama frame with its draw event).
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "platform/device_extension.h"
#include "platform/page_params.h"
#include "platform/stage.h"

namespace {

void BM_HeadlessLoopTurn(benchmark::State& state) {
    platform::Stage::Install(std::make_unique<platform::HeadlessStage>(1280, 720));
    platform::Gyroscope::Install(std::make_unique<platform::ScriptableDeviceExtension>("", false));
    if (state.range(0) == 1) platform::PageParams::Set("dir", "http://127.0.0.1/plume-mobile/360_T1/");
    {
        Launcher launcher;
        platform::Stage::Start();
        for (auto _ : state) benchmark::DoNotOptimize(platform::Stage::Step());
    }
    platform::Stage::Reset();
    platform::Gyroscope::Reset();
    platform::PageParams::Reset();
    PanoramaViewer::Reset();
}
BENCHMARK(BM_HeadlessLoopTurn)->Arg(0)->Arg(1);

}  // namespace
