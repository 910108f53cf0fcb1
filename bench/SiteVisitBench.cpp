// The site visit's per-frame and one-off costs, on the headless stage with the renderer's view lists (no GPU
// context): the load banner's frame with nothing changed (flat and VR) and one rebuild, set against the
// 16.7 ms frame; one ring frame drawn into its picture and texture at four densities, which the pre-build
// draws one per frame; the hotspot update with 20 hotspots; a generated map of 1000 entries and 5000 hotspots
// parsed (twice the lines should take twice the time); and the sound's load and start from a stored
// 5-minute WAV through the mixer on the dummy driver (goal: under 5 ms on the frame thread).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "fixture/ContentFiles.h"
#include "platform/image_decoder.h"
#include "platform/sound.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "streaming/MapFileReader.h"

namespace {

// A viewer on a fresh headless stage, with a laid-out pyramid of three levels fetched whole.
struct Visit {
    std::optional<PanoramaViewer> viewer;
    Visit() {
        PanoramaViewer::Reset();
        GpuRenderer::Reset();
        FrameClock::Reset();
        platform::Stage::Install(std::make_unique<platform::HeadlessStage>(1920, 1080));
        platform::ImageDecoder::SetMode(platform::DecodeMode::MANUAL);
        viewer.emplace(nullptr);
        PanoramaViewer& v = *viewer;
        v.siteUrl = "file:///content/plume-mobile/360_BENCH/";
        v.wantGpu = true;
        GpuRenderer::segmentCount = 24;
        v.levelCount = 3;
        v.level0Width = 24 * 64;
        v.startWidth = v.level0Width;
        v.maxWidth = v.level0Width << 2;
        PanoramaViewer::visit.wholeLevelCount = 3;
        PanoramaViewer::visit.firstFullLevel = 0;
        v.ResetLevels(0);
        v.BuildTileGrid();
        v.decodeImmediately = true;
        v.currentLevel = v.shownLevel = 0;
        v.currentLevelTiles = v.levels[0];
        v.levelWidth = v.level0Width;
        v.targetLevel = 0;
        v.filesDownloaded = 1;
        FrameClock::state.now = 1000;
    }
    ~Visit() {
        viewer.reset();
        PanoramaViewer::Reset();
        GpuRenderer::Reset();
        platform::Stage::Reset();
    }
};

void BM_BannerFrameUnchanged(benchmark::State& state) {
    Visit visit;
    GpuRenderer::vrMode = state.range(0) != 0;
    PanoramaViewer::visit.ownerCalls.vrSceneReady = [] { return false; };
    PanoramaViewer& v = *visit.viewer;
    v.UpdateLoadIndicator(false);
    for (auto _ : state) v.UpdateLoadIndicator(false);
    state.SetLabel(GpuRenderer::vrMode ? "VR" : "flat");
    GpuRenderer::vrMode = false;
}
BENCHMARK(BM_BannerFrameUnchanged)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BannerRebuild(benchmark::State& state) {
    Visit visit;
    PanoramaViewer& v = *visit.viewer;
    for (auto _ : state) v.UpdateLoadIndicator(true);
}
BENCHMARK(BM_BannerRebuild)->Unit(benchmark::kMillisecond);

void BM_RingFrame(benchmark::State& state) {
    const int radius = static_cast<int>(state.range(0) / 4);
    int frame = 0;
    for (auto _ : state) {
        const platform::Bitmap picture = PanoramaViewer::DrawHotspotFrame(frame, radius, false);
        auto texture = std::make_shared<GpuTexture>(picture, false);
        benchmark::DoNotOptimize(texture);
        frame = (frame + 1) % PanoramaViewer::HOTSPOT_FRAME_COUNT;
    }
    state.SetLabel("density " + std::to_string(state.range(0)));
}
BENCHMARK(BM_RingFrame)->Arg(96)->Arg(160)->Arg(320)->Arg(480)->Unit(benchmark::kMillisecond);

void BM_UpdateHotspots20(benchmark::State& state) {
    Visit visit;
    PanoramaViewer& v = *visit.viewer;
    PanoramaViewer::shell.gpuActive = true;
    PanoramaViewer::shell.viewFov = 72;
    PanoramaViewer::shell.pointerDown = true;
    GpuRenderer::screenDpi = 160;
    v.tapMaySelectHotspot = true;
    auto& hotspots = PanoramaViewer::visit.siteHotspots.emplace();
    const platform::Bitmap ring(80, 80);
    const auto texture = std::make_shared<GpuTexture>(ring, false);
    for (int k = 0; k < 20; ++k) {
        Hotspot h;
        h.hotspotYaw = k * 18.0;
        h.hotspotPitch = (k % 5) * 10.0 - 20;
        hotspots.push_back(h);
        auto view = std::make_shared<GpuSprite>();
        view->SetTexture(texture, false);
        view->width = view->height = 80;
        PanoramaViewer::visit.hotspotSprites.push_back(view);
    }
    PanoramaViewer::visit.hotspotRevealTime = 900;
    v.currentPointer = PointerSample{700, 400, 1000, 0};
    int frame = 0;
    for (auto _ : state) {
        // A new frame of the view each time: the projector is set up and every hotspot projected.
        v.screenProjector.needsSetup = true;
        PanoramaViewer::shell.viewYaw = frame % 360;
        v.UpdateHotspots(-1, true, false);
        ++frame;
    }
}
BENCHMARK(BM_UpdateHotspots20)->Unit(benchmark::kMicrosecond);

std::string GeneratedMap(int entries, int hotspots) {
    std::string text;
    for (int k = 0; k < entries; ++k)
        text += "P" + std::to_string(k) + ";Salon " + std::to_string(k) + ";Hall;قاعة;[120 20]\n";
    for (int k = 0; k < hotspots; ++k) {
        text += "P" + std::to_string(k % entries) + ",P" + std::to_string((k + 1) % entries) +
                ",60.5,-10,40,30,0,72,0\n";
    }
    return text + "Grup;Group;مجموعة\n90;30\n";
}

void BM_MapParse(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const std::string text = GeneratedMap(1000 * scale, 5000 * scale);
    for (auto _ : state) {
        const MapFileContent map = MapFileReader::Read(text, "file:///content/plume-mobile/");
        benchmark::DoNotOptimize(map.hotspots.size());
    }
    state.SetLabel(std::to_string(1000 * scale) + " entries, " + std::to_string(5000 * scale) + " hotspots");
}
BENCHMARK(BM_MapParse)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SoundOpenWav(benchmark::State& state) {
    namespace stdfs = std::filesystem;
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const stdfs::path file =
        stdfs::temp_directory_path() / ("tessaric-sound-bench-" + std::to_string(getpid()));
    {
        std::ofstream out(file, std::ios::binary);
        out << ContentFiles::ToneWav(440, 5 * 60 * 1000);
    }
    Visit visit;
    PanoramaViewer& v = *visit.viewer;
    for (auto _ : state) {
        v.soundChannel.reset();
        v.PlaySiteSound(file.string());
        benchmark::DoNotOptimize(v.soundChannel);
    }
    if (!v.soundChannel || !v.soundChannel->Playing())
        state.SkipWithError("the mixer did not load and start the sound");
    state.SetLabel("5 minutes, 22050 Hz, 16-bit mono, on " + platform::SoundService::DriverName());
    v.soundChannel.reset();
    v.siteSound.reset();
    platform::SoundService::Reset();
    std::error_code error;
    stdfs::remove(file, error);
}
BENCHMARK(BM_SoundOpenWav)->Unit(benchmark::kMillisecond);

}  // namespace
