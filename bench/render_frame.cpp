// Render of a flat UI frame of about 300 views (quads, 9-slice frames, 20 glyph strings of 20 characters,
// additive views and views with a glow pass): the renderer's own CPU time on the recording GPU, the time end
// to end on llvmpipe through EGL surfaceless (present waits with glFinish), and the rebuild after a lost
// context. Each prints the draw calls, program switches and constant uploads per frame, "MB Gpu-2D" and the
// peak, and checks the 2D byte count against the registered textures plus the back buffer. A transition's
// snapshot of the same scene at 1280 x 720 and 1920 x 1080 on llvmpipe, against the scene drawn into the back
// buffer and the render target's creation; and the 2D bytes before, during and after a transition and a turn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "content/FrameClock.h"
#include "fixture/HeadlessRenderer.h"
#include "platform/gpu.h"
#include "platform/gpu_recording.h"
#include "platform/result_queue.h"
#include "platform/stage.h"
#include "platform/timers.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"

namespace {

constexpr int W = 1280;
constexpr int H = 720;

struct Scene {
    std::vector<platform::Bitmap> pictures;
    std::vector<GpuSpritePtr> views;  // the picture views, in the order of `pictures`
    int glyphStrings = 0;
};

// About 300 views: 200 quads (every tenth additive, every tenth with a glow), 60 9-slice frames, 20 glyph
// strings of 20 characters and 20 large pictures, spread over a screen of width x height.
Scene BuildScene(int width = W, int height = H) {
    Scene scene;
    for (int i = 0; i < 280; ++i) {
        const int side = i < 260 ? 32 + (i % 5) * 8 : 256;
        platform::Bitmap picture(side, side);
        picture.Fill(0xFF000000 | static_cast<uint32_t>(i * 2654435761U & 0xFFFFFF));
        scene.pictures.push_back(std::move(picture));
    }
    for (size_t i = 0; i < scene.pictures.size(); ++i) {
        GpuSpritePtr view = GpuRenderer::AddUiView(&scene.pictures[i]);
        view->x = static_cast<double>((i * 37) % (width - 64));
        view->y = static_cast<double>((i * 53) % (height - 64));
        if (i >= 200 && i < 260) {
            view->texture->shapeKind = GpuTexture::BORDER;
            view->width = 180;
            view->height = 90;
        }
        if (i < 200 && i % 10 == 3) view->additive = true;
        if (i < 200 && i % 10 == 7) view->glowPass = true;
        if (i % 4 == 1) view->alpha = 0.8;
        scene.views.push_back(view);
    }
    for (int i = 0; i < 20; ++i) {
        GpuSpritePtr text = GpuRenderer::CreateTextView(true, "Arial", 14, 300, 20, 0xFFFFFF);
        text->text = "Level 3: 1234 kB 56%";
        text->x = 20;
        text->y = 30.0 * i;
        ++scene.glyphStrings;
    }
    return scene;
}

// The owners' answer to a new context: every view gets its picture again.
void RemakeTextures(Scene& scene) {
    for (size_t i = 0; i < scene.views.size(); ++i) {
        GpuSpritePtr& view = scene.views[i];
        const std::string shape = view->texture->shapeKind;
        const int width = view->width, height = view->height;
        GpuRenderer::ReleaseTexture(view->texture, true);
        view->SetTexture(GpuRenderer::CreateTexture2D(&scene.pictures[i]), true);
        view->texture->shapeKind = shape;
        view->width = width;
        view->height = height;
    }
}

void Report(benchmark::State& state, const char* name, const platform::GpuCounters& counters, int frames) {
    const double perFrame = frames > 0 ? 1.0 / frames : 0;
    state.counters["draws/frame"] = counters.draws * perFrame;
    state.counters["switches/frame"] = counters.programSwitches * perFrame;
    state.counters["uploads/frame"] = counters.constantUploads * perFrame;
    int64_t registered = static_cast<int64_t>(W) * H * 4;
    for (const auto& texture : GpuRenderer::allTextures) {
        if (!texture->HasGpuTexture()) continue;
        registered += static_cast<int64_t>(texture->textureWidth) * texture->textureHeight * 4;
        if (texture->textureWidth > GpuTexture::maxTextureSize ||
            texture->textureHeight > GpuTexture::maxTextureSize) {
            std::printf("texture side above maxTextureSize!\n");
        }
    }
    std::printf("%s: MB Gpu-2D %.2f, peakTextureBytes %.2f MB, registered + back buffer %s\n", name,
                static_cast<double>(GpuTexture::textureBytes) / (1024.0 * 1024.0),
                static_cast<double>(GpuRenderer::peakTextureBytes) / (1024.0 * 1024.0),
                registered == GpuTexture::textureBytes ? "equal" : "DIFFERENT");
}

void RenderFrames(benchmark::State& state, const char* name, std::unique_ptr<platform::GpuStage> gpu) {
    HeadlessRenderer::Reset();
    if (!HeadlessRenderer::Start(std::move(gpu), W, H)) {
        state.SkipWithError("no GPU context");
        return;
    }
    Scene scene = BuildScene();
    GpuRenderer::Render(1, 72, 0, 0, 0);  // uploads
    if (auto* recording = dynamic_cast<platform::RecordingGpuContext*>(GpuRenderer::theContext3D.get())) {
        recording->keepRecords = false;
    }
    GpuRenderer::theContext3D->counters = {};
    int frames = 0;
    for (auto _ : state) {
        GpuRenderer::Render(1, 72, 0, 0, 0);
        ++frames;
    }
    Report(state, name, GpuRenderer::theContext3D->counters, frames);
    state.counters["views"] = static_cast<double>(GpuRenderer::uiViews.size());
    HeadlessRenderer::Reset();
}

void BM_RenderFlatUiRecording(benchmark::State& state) {
    RenderFrames(state, "recording", std::make_unique<platform::RecordingGpuStage>());
}

void BM_RenderFlatUiLlvmpipe(benchmark::State& state) {
    RenderFrames(state, "llvmpipe", platform::CreateHeadlessGpuStage());
}

void BM_ContextRebuildLlvmpipe(benchmark::State& state) {
    HeadlessRenderer::Reset();
    if (!HeadlessRenderer::Start(platform::CreateHeadlessGpuStage(), W, H)) {
        state.SkipWithError("no GPU context");
        return;
    }
    Scene scene = BuildScene();
    GpuRenderer::Render(1, 72, 0, 0, 0);
    for (auto _ : state) {
        platform::SimulateContextLoss();
        GpuRenderer::Render(1, 72, 0, 0, 0);  // skipped: the context is asked for anew
        platform::ResultQueue::Poll(true);    // it arrives and is set up
        RemakeTextures(scene);
        GpuRenderer::contextCreated = false;
        GpuRenderer::Render(1, 72, 0, 0, 0);  // the next drawn frame
    }
    HeadlessRenderer::Reset();
}

// The scene on llvmpipe at the screen size of range (0, 1): 0 drawn into the back buffer, 1 a snapshot taken
// (the scene into a new render target), 2 the render target made and given back alone. Each iteration ends
// with a present, which waits until the GPU is done.
void BM_TransitionSnapshotLlvmpipe(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = width * 9 / 16;
    const int64_t what = state.range(1);
    HeadlessRenderer::Reset();
    if (!HeadlessRenderer::Start(platform::CreateHeadlessGpuStage(), width, height)) {
        state.SkipWithError("no GPU context");
        return;
    }
    Scene scene = BuildScene(width, height);
    GpuRenderer::Render(1, 72, 0, 0, 0);  // uploads
    platform::GpuContext& context = *GpuRenderer::theContext3D;
    for (auto _ : state) {
        if (what == 0) {
            GpuRenderer::DrawScene();
        } else if (what == 1) {
            GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
            GpuRenderer::FinishRotation();
        } else {
            GpuTexture target(width, height);
            target.renderTarget = true;
            (void)target.CreateGpuTexture(&context);
            (void)context.SetRenderToTexture(target.GetTexture());
            (void)context.Clear(0, 0, 0, 1);
            context.SetRenderToBackBuffer();
        }
        (void)context.Present();
    }
    state.SetLabel(what == 0 ? "scene into the back buffer" : what == 1 ? "snapshot" : "render target alone");
    HeadlessRenderer::Reset();
}

void PrintBytes(const char* when) {
    std::printf("  %-28s MB Gpu-2D %7.2f, peakTextureBytes %7.2f MB\n", when,
                static_cast<double>(GpuTexture::textureBytes) / (1024.0 * 1024.0),
                static_cast<double>(GpuRenderer::peakTextureBytes) / (1024.0 * 1024.0));
}

// The 2D texture bytes around a fade and a quarter turn: the snapshot adds the screen's bytes while it lives
// and gives them back when it ends.
void BM_TransitionTextureBytes(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessRenderer::Reset();
        if (!HeadlessRenderer::Start(std::make_unique<platform::RecordingGpuStage>(), W, H)) {
            state.SkipWithError("no GPU context");
            return;
        }
        Scene scene = BuildScene();
        GpuRenderer::Render(1, 72, 0, 0, 0);
        std::printf("texture bytes, snapshot %.2f MB:\n", W * H * 4 / (1024.0 * 1024.0));
        const int64_t before = GpuTexture::textureBytes;
        PrintBytes("before a fade");
        GpuRenderer::StartTransition(GpuRenderer::JUST_FADE);
        PrintBytes("during it");
        for (int now = 16; GpuRenderer::transitionSnapshot && now < 2000; now += 16) {
            FrameClock::state.now = now;
            GpuRenderer::Render(1, 72, 0, 0, 0);
        }
        PrintBytes("after it");
        (void)GpuRenderer::AnimateRotation(0);
        (void)GpuRenderer::AnimateRotation(90);
        PrintBytes("during a quarter turn");
        for (int i = 0; i < 60 && GpuRenderer::IsRotating(); ++i) (void)GpuRenderer::AnimateRotation(90);
        PrintBytes("after it");
        state.counters["bytes left behind"] = static_cast<double>(GpuTexture::textureBytes - before);
        HeadlessRenderer::Reset();
    }
}

}  // namespace

BENCHMARK(BM_RenderFlatUiRecording)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFlatUiLlvmpipe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContextRebuildLlvmpipe)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TransitionSnapshotLlvmpipe)
    ->ArgsProduct({{1280, 1920}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_TransitionTextureBytes)->Iterations(1);
