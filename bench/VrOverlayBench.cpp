// The VR overlay's per-frame costs: UpdateVrPointer with a growing dwell pie (the dot and the adjustment's pie
// alone) and the calibration ring that is rebuilt on every call, at the largest menu tile size of the presets
// on a 2560 x 1440 screen, with the bytes uploaded per frame; the calibration picture of each parameter at
// 1024, 2048 and 4096 pixels, in ms and in 16.7 ms frames; and one calibration frame on the recording GPU
// per parameter (the pitch step, the lens constants or layout, the mesh rebuild and the value text), in ms of
// the renderer's own CPU time against the 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "fixture/HeadlessRenderer.h"
#include "fixture/VrCard.h"
#include "platform/gpu_recording.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "viewer/ViewerConfig.h"

namespace {

using V = ViewerConfig;

constexpr double FRAME_MS = 1000.0 / 60;
constexpr std::string_view KEYS[] = {
    V::VIEWER_EYE_SEPARATION, V::VIEWER_LENS_SEPARATION, V::VIEWER_DISTORT,        V::VIEWER_DISTORT_2,
    V::VIEWER_DISTORT_3,      V::VIEWER_DISTORT_LIST,    V::VIEWER_CHROMA_BLUE,    V::VIEWER_CHROMA_RED,
    V::VIEWER_SCREEN_TO_LENS, V::VIEWER_RADIUS,          V::VIEWER_VERT_CENTER};

bool PrintOnce(const std::string& key) {
    static std::set<std::string> printed;
    return printed.insert(key).second;
}

// The largest menu tile size of the presets on a 2560 x 1440 screen of 515 dpi.
int LargestTileSize() {
    int largest = 0;
    for (const std::string_view id : V::PRESET_VIEWER_IDS) {
        V::Reset();
        V::rendererFacts.screenDpi = 515;
        V::rendererFacts.screenWidth = 2560;
        V::rendererFacts.screenHeight = 1440;
        V::rendererFacts.viewWidth = 2560;
        V::SelectViewer(id);
        V::ComputeVrLayout(2560, 1440);
        largest = std::max(largest, V::vrMenuTileSize);
    }
    return largest;
}

// The pointer over a site in VR, without a context: its picture is what the frame would upload.
void BM_UpdateVrPointer(benchmark::State& state) {
    HeadlessRenderer::Reset();
    PanoramaViewer::Reset();
    const int tile = LargestTileSize();
    V::vrMenuTileSize = tile;
    GpuRenderer::vrMode = true;
    auto& s = PanoramaViewer::shell;
    const int mode = static_cast<int>(state.range(0));
    if (mode == 1) V::adjustedParameter = std::string(V::VIEWER_DISTORT);
    if (mode == 2) s.gyroCalibrationRequested = true;
    s.dwellPieStart = 500;
    s.dwellTime = 2000;
    platform::Stage::Install(std::make_unique<platform::HeadlessStage>(2560, 1440));
    PanoramaViewer viewer(nullptr);
    int now = 1000;
    s.focusStartTime = now;
    int64_t uploadedBytes = 0;
    int frames = 0;
    for (auto _ : state) {
        now += 17;
        if (now - s.focusStartTime > s.dwellTime) s.focusStartTime = now;  // fired: a new dwell
        FrameClock::state.now = now;
        viewer.UpdateVrPointer();
        // A picture waiting for its upload is what this frame sends to the GPU.
        if (s.gazePointer && s.gazePointer->texture && s.gazePointer->texture->pendingBitmap) {
            const platform::Bitmap& picture = *s.gazePointer->texture->pendingBitmap;
            uploadedBytes += static_cast<int64_t>(picture.Width()) * picture.Height() * 4;
            s.gazePointer->texture->pendingBitmap.reset();
        }
        ++frames;
    }
    const char* names[] = {"dot with pie", "CALB_MODE pie", "calibration ring"};
    state.SetLabel(names[mode]);
    state.counters["bytes/frame"] = frames > 0 ? static_cast<double>(uploadedBytes) / frames : 0;
    state.counters["tile"] = tile;
    if (PrintOnce(std::string("pointer") + names[mode])) {
        std::printf("pointer, %s: tile size %d, picture %d px, %.0f bytes uploaded per frame\n", names[mode], tile,
                    s.gazePointer ? s.gazePointer->width : 0, frames > 0 ? static_cast<double>(uploadedBytes) / frames : 0);
    }
    viewer.RemoveVrPointer();
    viewer.RemoveVrButtons();
    V::Reset();
    PanoramaViewer::Reset();
}
BENCHMARK(BM_UpdateVrPointer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The layout of cardboard2 on a 1920 x 1080 screen of 400 dpi, the eye span set to the picture's side.
void CalibrationLayout(int side) {
    V::Reset();
    V::rendererFacts.screenDpi = 400;
    V::rendererFacts.screenWidth = 1920;
    V::rendererFacts.screenHeight = 1080;
    V::rendererFacts.viewWidth = 1920;
    V::SelectViewer(V::VIEWER_CARDBOARD_V2);
    V::ComputeVrLayout(1920, 1080);
    V::viewportSpanPx = side;
    GpuTexture::maxTextureSize = 4096;
    GpuRenderer::screenDpi = 400;
}

void BM_CalibrationPicture(benchmark::State& state) {
    const std::string_view key = KEYS[state.range(0)];
    const int side = static_cast<int>(state.range(1));
    CalibrationLayout(side);
    double totalMs = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(GpuRenderer::CalibrationPicture(key));
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    const double ms = runs > 0 ? totalMs / runs : 0;
    state.SetLabel(std::string(key) + " at " + std::to_string(side));
    state.counters["frames"] = ms / FRAME_MS;
    if (PrintOnce("picture" + std::string(key) + std::to_string(side)))
        std::printf("calibration picture %s at %d: %.1f ms = %.2f frames of 16.7 ms\n", std::string(key).c_str(),
                    side, ms, ms / FRAME_MS);
    V::Reset();
    GpuTexture::Reset();
}
BENCHMARK(BM_CalibrationPicture)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 10, 1), {1024, 2048, 4096}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One calibration frame on the recording GPU with the head pitch moving: the renderer's own CPU time.
void BM_CalibrationFrame(benchmark::State& state) {
    HeadlessRenderer::Reset();
    PanoramaViewer::Reset();
    const std::string_view key = KEYS[state.range(0)];
    platform::Stage::Install(std::make_unique<platform::HeadlessStage>(1920, 1080));
    platform::InstallGpuStage(std::make_unique<platform::RecordingGpuStage>());
    if (const auto error = VrCard::Start(VrCard::Options{})) {
        state.SkipWithError(error->c_str());
        return;
    }
    PanoramaViewer::shell.cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    V::adjustedParameter = std::string(key);
    GpuRenderer::DropEyeViews();
    VrCard::DrawFrame();
    if (auto* recording = dynamic_cast<platform::RecordingGpuContext*>(GpuRenderer::theContext3D.get()))
        recording->keepRecords = false;
    PanoramaViewer::shell.gpuActive = true;
    PanoramaViewer viewer(nullptr);
    double pitch = 0;
    for (auto _ : state) {
        pitch = pitch <= -75 ? 0 : pitch - 0.5;
        GpuRenderer::Render(1, V::angularHeight, 0, pitch, V::screenRoll);
        viewer.UpdateOverlayText();  // the value text, as the shell's camera step redraws it
    }
    state.SetLabel(std::string(key));
    V::adjustedParameter.clear();
    HeadlessRenderer::Reset();
    PanoramaViewer::Reset();
}
BENCHMARK(BM_CalibrationFrame)->DenseRange(0, 10, 1)->Unit(benchmark::kMillisecond);

}  // namespace
