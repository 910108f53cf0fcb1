// The flat view step, one call per iteration, on the recording GPU: free motion over a 1024 x 512 view mask
// with the idle auto-pan and the breathing, and a frame of each state of the hotspot flight. It prints the
// microseconds per step, and the allocations counted over 600 frames of free motion and a whole flight (the
// frame that opens the target counted apart: it starts a site visit).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "HeadlessLauncher.h"
#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "fixture/CountingNew.h"

namespace {

constexpr int FRAME_MS = 16;

// The direct start of a site folder, the viewer drawing with the GPU, on a still head.
class Viewer {
public:
    Viewer() : run(1280, 720, {{"dir", "http://127.0.0.1/plume-mobile/360_T1/"}}) {
        PanoramaViewer::shell.gpuActive = true;
        FrameClock::state.frameStep = FrameClock::state.framePeriod = 1.0 / 60;
        auto& v = Get();
        // A mask black on its left quarter and at the poles, so that the pan bounces now and then.
        platform::Bitmap mask(1024, 512);
        mask.Fill(0xFFFFFFFF);
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 1024; ++x) {
                if (x < 256 || y < 16 || y >= 496) mask.SetPixel(x, y, 0xFF000000);
            }
        }
        v.viewMask = std::move(mask);
        v.lastActivityTime = 0;
        v.idleDelay = 3000;
        v.yawTarget = v.yawSmoothed = PanoramaViewer::shell.viewYaw = 30;
    }
    PanoramaViewer& Get() { return run.Get(); }

    void Step() {
        now += FRAME_MS;
        FrameClock::state.now = now;
        Get().FlatViewStep(false);
    }

    // A flight of 90 degrees that starts now.
    void StartFlight() {
        auto& v = Get();
        v.jumpFromYaw = -PanoramaViewer::shell.viewYaw;
        v.jumpFromPitch = 0;
        v.jumpFromFov = 72;
        v.jumpToYaw = v.jumpFromYaw + 90;
        v.jumpToPitch = 10;
        v.jumpToFov = 60;
        v.jumpTargetPanoId = "T2";
        v.jumpStartTime = now;
        v.jumpDuration = v.JumpDuration(90, 10);
        PanoramaViewer::shell.transitionState = std::string(TransitionState::FADE_IN);
    }

    int now = 5000;

private:
    HeadlessLauncher run;
};

void BM_FlatViewFreeMotion(benchmark::State& state) {
    Viewer viewer;
    for (auto _ : state) viewer.Step();
}

// A frame of the flight held in one state: 0 the turn, 1 the whitening, 2 the white while the target's
// tiles are missing, 3 the fade back.
void BM_FlatViewFlight(benchmark::State& state) {
    Viewer viewer;
    auto& v = viewer.Get();
    auto& s = PanoramaViewer::shell;
    const int phase = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        viewer.StartFlight();
        if (phase == 1) v.jumpStartTime -= static_cast<int>(v.jumpDuration - 200);
        if (phase == 2) s.transitionState = std::string(TransitionState::FREEZE);
        if (phase == 3) {
            s.transitionState = std::string(TransitionState::FADE_OUT);
            v.fadeOutStartTime = viewer.now - 100;
        }
        state.ResumeTiming();
        viewer.Step();
    }
}

void BM_FlatViewAllocations(benchmark::State& state) {
    long freeMotion = 0, flight = 0, load = 0;
    for (auto _ : state) {
        Viewer viewer;
        auto& s = PanoramaViewer::shell;
        viewer.Step();
        long before = countingnew::allocations;
        for (int i = 0; i < 600; ++i) viewer.Step();
        freeMotion = countingnew::allocations - before;
        viewer.StartFlight();
        flight = load = 0;
        for (int i = 0; i < 600 && s.transitionState != TransitionState::IDLE; ++i) {
            const bool loading = s.transitionState == TransitionState::START_LOAD;
            before = countingnew::allocations;
            viewer.Step();
            (loading ? load : flight) += countingnew::allocations - before;
            // The target's tiles never come from a server that is not there: its stream counts as failed.
            if (s.transitionState == TransitionState::FREEZE)
                viewer.Get().siteStreamState = std::string(DownloadState::ERROR_READ);
        }
    }
    state.counters["free motion, 600 frames"] = static_cast<double>(freeMotion);
    state.counters["flight frames"] = static_cast<double>(flight);
    state.counters["target opened"] = static_cast<double>(load);
    std::printf(
        "allocations: %ld over 600 frames of free motion, %ld over a flight's frames, %ld in the frame "
        "that opens the target\n",
        freeMotion, flight, load);
}

}  // namespace

BENCHMARK(BM_FlatViewFreeMotion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatViewFlight)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatViewAllocations)->Iterations(1);
