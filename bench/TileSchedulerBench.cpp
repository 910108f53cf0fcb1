// The tile scheduler's CPU time in one frame: UpdateLevelForFov and PumpTiles on a site of 48 segments (792
// tiles per level) at a level fetched tile by tile, in microseconds per frame. The worst case turns the view
// every frame (priorities dirty) while the tiles in view are shown and every other tile holds bytes waiting
// to be decoded ahead, so each pass visits every tile, starts one prefetch decode and the pump runs its 48
// passes; the still case keeps the view. Goal: under 1000 us per frame on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "fixture/HeadlessRenderer.h"
#include "platform/image_decoder.h"
#include "platform/result_queue.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/PanoramaTile.h"

namespace {

constexpr int SEGMENTS = 48;
constexpr int TILE_PIXELS = 64;
constexpr int LEVELS = 4;
constexpr int TOP = LEVELS - 1;

// A viewer filling the top level of the site, every level below shown, every top tile holding bytes.
struct Site {
    std::optional<PanoramaViewer> viewer;

    Site() {
        platform::Stage::Install(std::make_unique<platform::HeadlessStage>(1920, 1080));
        platform::ImageDecoder::SetMode(platform::DecodeMode::MANUAL);
        viewer.emplace(nullptr);
        PanoramaViewer& v = *viewer;
        GpuRenderer::segmentCount = SEGMENTS;
        v.levelCount = LEVELS;
        v.level0Width = SEGMENTS * TILE_PIXELS;
        v.startWidth = v.level0Width;
        v.maxWidth = v.level0Width << TOP;
        PanoramaViewer::visit.wholeLevelCount = 2;
        v.ResetLevels(0);
        v.BuildTileGrid();
        for (int level = 0; level < TOP; ++level) {
            for (const auto& tile : *v.levels[static_cast<size_t>(level)]) tile->shown = true;
            v.levelStats[static_cast<size_t>(level)].tilesDone = static_cast<int>(v.levels[0]->size());
        }
        v.siteUrl = "file:///nonexistent/plume-mobile/360_BENCH/";
        v.shownLevel = v.currentLevel = v.targetLevel = TOP;
        v.currentLevelTiles = v.levels[TOP];
        v.levelWidth = v.neededLevelWidth = v.maxWidth;
        v.decodeImmediately = false;
        PanoramaViewer::shell.viewFov = v.fovTarget = 30;
        // Requests stay out of the measure: one in flight holds them back.
        v.requestsInFlight = 1;
        v.tilePrioritiesDirty = true;
        (void)v.ScheduleTiles(v.currentLevelTiles);  // finds what lies in view
        Refill();
    }
    ~Site() {
        viewer.reset();
        platform::ImageDecoder::Reset();
        HeadlessRenderer::Reset();
        PanoramaViewer::Reset();
    }
    // The tiles in view are shown; every other top tile holds bytes that wait for a decode.
    void Refill() {
        for (const auto& tile : *viewer->levels[TOP]) {
            tile->imageBytes = std::make_shared<const std::string>("bytes");
            tile->bytesReceived = true;
            tile->decodePending = tile->busy = false;
            tile->shown = tile->visible;
        }
        viewer->levelStats[TOP] = LevelLoadStats{};
        platform::ImageDecoder::Reset();
        platform::ImageDecoder::SetMode(platform::DecodeMode::MANUAL);
        platform::ResultQueue::Reset();
    }
};

void BM_SchedulerFrame(benchmark::State& state) {
    const bool moving = state.range(0) == 1;
    Site site;
    PanoramaViewer& v = *site.viewer;
    double yaw = 0;
    int frame = 0;
    int64_t decodes = 0;
    for (auto _ : state) {
        if (moving) {
            yaw += 0.5;
            PanoramaViewer::shell.viewYaw = yaw;
            v.tilePrioritiesDirty = true;
            v.screenProjector.needsSetup = true;
        } else {
            v.tilePrioritiesDirty = false;
        }
        FrameClock::state.now = 16 * ++frame;
        const int waiting = platform::ImageDecoder::Pending();
        v.UpdateLevelForFov(PanoramaViewer::shell.viewFov, 0, v.fovTarget);
        v.PumpTiles();
        decodes += platform::ImageDecoder::Pending() - waiting;
        // Decodes started in the frame are dropped unmeasured, so every frame finds the same work.
        if (moving && frame % 8 == 0) {
            state.PauseTiming();
            site.Refill();
            state.ResumeTiming();
        }
    }
    // Each pass that runs on starts one decode.
    state.counters["decodes_per_frame"] =
        static_cast<double>(decodes) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.SetLabel(moving ? "view turning, goal under 1000 us" : "view still");
}

}  // namespace

BENCHMARK(BM_SchedulerFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
