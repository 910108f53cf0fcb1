// The VR frame: Render of a frame with both eye passes and the lens pass, at 1920 x 1080 landscape and
// 1080 x 1920 portrait, for a weak lens (the 20-cell grid), a strong lens (32 cells) and a viewer whose lens
// is larger than the screen's height (chroma sets and a stereo-vignette band), on the recording GPU (the
// renderer's own CPU time) and on llvmpipe (the time of a frame end to end). Each prints the draw calls per
// frame against the count of the frame's parts, the eye textures, divider and border in bytes against
// maxTextureSize and "MB Gpu-2D". Then the eye views built from scratch and the positions of both eye
// meshes built again, which the calibration does on every change of a parameter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "content/FrameClock.h"
#include "fixture/HeadlessRenderer.h"
#include "fixture/VrCard.h"
#include "platform/gpu.h"
#include "platform/gpu_recording.h"
#include "platform/result_queue.h"
#include "platform/stage.h"
#include "platform/system_info.h"
#include "platform/timers.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "viewer/ViewerConfig.h"

namespace {

struct Viewer {
    const char* id;
    const char* kind;
};
constexpr Viewer VIEWERS[] = {
    {"merge", "weak lens"}, {"cardboard2", "strong lens"}, {"vrbox", "chroma and stereo vignette"}};

// VR with the viewer of the benchmark's first argument, portrait when the second is 1, the eye views built.
bool StartVr(benchmark::State& state, std::unique_ptr<platform::GpuStage> gpu) {
    HeadlessRenderer::Reset();
    if (!gpu) {
        state.SkipWithError("no GPU stage");
        return false;
    }
    VrCard::Options options;
    options.viewer = VIEWERS[state.range(0)].id;
    if (state.range(1) == 1) std::swap(options.width, options.height);
    platform::Stage::Install(std::make_unique<platform::HeadlessStage>(options.width, options.height));
    platform::InstallGpuStage(std::move(gpu));
    if (const auto error = VrCard::Start(options)) {
        state.SkipWithError(error->c_str());
        return false;
    }
    VrCard::AddPattern();
    VrCard::DrawFrame();
    if (auto* recording = dynamic_cast<platform::RecordingGpuContext*>(GpuRenderer::theContext3D.get())) {
        recording->keepRecords = false;
    }
    state.SetLabel(std::string(VIEWERS[state.range(0)].kind) +
                   (state.range(1) == 1 ? ", portrait" : ", landscape"));
    return true;
}

void Report(benchmark::State& state, const char* gpu, int frames) {
    const VrCard::Figures f = VrCard::Measure();
    const double perFrame = frames > 0 ? 1.0 / frames : 0;
    state.counters["draws/frame"] = GpuRenderer::theContext3D->counters.draws * perFrame;
    state.counters["by parts"] = f.eyePassDraws + f.lensPassDraws + f.overScreenDraws;
    state.counters["cells"] = f.meshCells;
    // The runner calls a benchmark several times; its figures are printed once.
    static std::set<std::string> printed;
    if (!printed.insert(std::string(gpu) + std::to_string(state.range(0) * 2 + state.range(1))).second)
        return;
    std::printf(
        "%s, %s %s: draws by part: eye passes %d, lens pass %d, divider and overlays %d; eye textures %d x "
        "%d^2 "
        "= %.2f MB (maxTextureSize %d), divider %lld B, border %lld B, MB Gpu-2D %.2f\n",
        gpu, VIEWERS[state.range(0)].kind, state.range(1) == 1 ? "portrait" : "landscape", f.eyePassDraws,
        f.lensPassDraws, f.overScreenDraws, f.eyeTextures, f.eyeTextureSide,
        static_cast<double>(f.eyeTextureBytes) / (1024.0 * 1024.0), GpuTexture::maxTextureSize,
        static_cast<long long>(f.dividerBytes), static_cast<long long>(f.borderBytes),
        static_cast<double>(GpuTexture::textureBytes) / (1024.0 * 1024.0));
}

void RenderVrFrames(benchmark::State& state, const char* name, std::unique_ptr<platform::GpuStage> gpu) {
    if (!StartVr(state, std::move(gpu))) return;
    GpuRenderer::theContext3D->counters = {};
    int frames = 0;
    for (auto _ : state) {
        VrCard::DrawFrame();
        ++frames;
    }
    Report(state, name, frames);
    HeadlessRenderer::Reset();
}

void BM_VrFrameRecording(benchmark::State& state) {
    RenderVrFrames(state, "recording", std::make_unique<platform::RecordingGpuStage>());
}

void BM_VrFrameLlvmpipe(benchmark::State& state) {
    RenderVrFrames(state, "llvmpipe", platform::CreateHeadlessGpuStage());
}

void BM_SetupStereoViews(benchmark::State& state) {
    if (!StartVr(state, std::make_unique<platform::RecordingGpuStage>())) return;
    for (auto _ : state) {
        GpuRenderer::DropEyeViews();
        GpuRenderer::SetupStereoViews();
    }
    HeadlessRenderer::Reset();
}

void BM_EyeMeshPositions(benchmark::State& state) {
    if (!StartVr(state, std::make_unique<platform::RecordingGpuStage>())) return;
    platform::GpuContext* context = GpuRenderer::theContext3D.get();
    for (auto _ : state) {
        for (const int eye : {0, 1}) {
            GpuSprite& view = *GpuRenderer::stereoTexture[static_cast<size_t>(eye)];
            view.positionBuffer.Release();
            view.BuildGeometry(context, view.texture->drawnWidth, view.texture->drawnHeight);
        }
    }
    state.counters["vertices/eye"] =
        static_cast<double>(GpuRenderer::stereoTexture[0]->texture->uvData.size() / 2);
    HeadlessRenderer::Reset();
}

void Layouts(benchmark::internal::Benchmark* b) {
    for (int viewer = 0; viewer < 3; ++viewer) {
        for (int portrait = 0; portrait < 2; ++portrait) b->Args({viewer, portrait});
    }
}

}  // namespace

BENCHMARK(BM_VrFrameRecording)->Apply(Layouts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VrFrameLlvmpipe)->Apply(Layouts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetupStereoViews)->Apply(Layouts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EyeMeshPositions)->Apply(Layouts)->Unit(benchmark::kMillisecond);
