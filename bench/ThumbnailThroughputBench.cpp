// Menu thumbnails end to end: 200 JPEG thumbnails (half 256 x 256, half 512 x 512, which become 200 x 200
// crops), half of them stored and half fetched from a scripted server on 127.0.0.1, each through
// LoadThumbnail, the file read or the download, the decode, the crop and the texture upload on llvmpipe. The
// baseline is the bare decoder on the same bytes on one worker. It reports both rates (thumbnails per
// second), their ratio, and the frame-thread time per thumbnail: the loads, the handed-back results and the
// uploads. Goals: a ratio of at least 0.7, and under 2 ms of frame-thread time per thumbnail, so that two new
// tiles per frame fit a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "content/ContentDownload.h"
#include "content/ContentStorage.h"
#include "fixture/HeadlessRenderer.h"
#include "menu/MenuItem.h"
#include "platform/file_write_async.h"
#include "platform/filesystem.h"
#include "platform/http.h"
#include "platform/image_decoder.h"
#include "platform/image_encoder.h"
#include "platform/log.h"
#include "platform/result_queue.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "support/ScriptedServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int COUNT = 200;
constexpr const char* BASE = "http://<SERVER>/plume-mobile/";

// A picture with some structure, so that the encoder does real work.
std::vector<uint8_t> Jpeg(int side, int seed) {
    platform::Bitmap picture(side, side);
    picture.Fill(0xFF000000 | static_cast<uint32_t>(seed * 2654435761u & 0xFFFFFF));
    {
        platform::Canvas canvas(picture);
        for (int i = 0; i < 12; ++i) {
            canvas.Circle(side * (i % 4 + 0.5) / 4, side * (i / 4 + 0.5) / 3, side / 10.0);
            canvas.Fill(static_cast<uint32_t>((seed + i) * 40503u & 0xFFFFFF));
        }
    }
    return *platform::EncodeJpeg(picture, 85);
}

std::string Id(int i) {
    return (i % 2 == 0 ? "S" : "N") + std::to_string(i);
}

struct Setup {
    std::filesystem::path dir;
    std::vector<std::vector<uint8_t>> bytes;
    std::unique_ptr<ScriptedServer> server;

    bool Start() {
        platform::SetLogToStderr(false);
        dir = std::filesystem::temp_directory_path() /
              ("tessaric-thumbnail-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
        platform::fs::RootOptions roots;
        roots.dataDir = (dir / "data").string();
        roots.storageDir = (dir / "storage").string();
        if (platform::fs::ConfigureRoots(roots)) return false;
        platform::Http::Configure({.noProxy = "*"});
        server = std::make_unique<ScriptedServer>(1 << 20);  // every round fetches again
        ContentDownload::SetContentHosts({server->Host()});
        for (int i = 0; i < COUNT; ++i) {
            bytes.push_back(Jpeg(i < COUNT / 2 ? 256 : 512, i));
            const std::string relative = "tn/360_" + Id(i) + ".jpg";
            const std::string body(bytes.back().begin(), bytes.back().end());
            if (i % 2 == 0) {
                const auto place = ContentStorage::ResolveContentFile(relative, 0, false);
                if (!place || !platform::fs::WriteFile(*place, body).Ok()) return false;
            } else {
                server->Serve("/plume-mobile/" + relative, body);
            }
        }
        return true;
    }
    void Stop() {
        platform::fs::FinishAsyncWrites();
        platform::ResultQueue::Reset();
        server.reset();
        platform::Http::Reset();
        ContentDownload::Reset();
        platform::fs::ResetRoots();
        std::filesystem::remove_all(dir);
    }
    // The fetched copies go, so that every round fetches half of them again.
    void ForgetFetched() {
        platform::fs::FinishAsyncWrites();
        (void)platform::ResultQueue::Poll();
        for (int i = 1; i < COUNT; i += 2) {
            if (const auto place = ContentStorage::ResolveContentFile("tn/360_" + Id(i) + ".jpg", 0, false)) {
                std::filesystem::remove(*place);
            }
        }
    }
};

void BM_ThumbnailsThroughTheMenuPath(benchmark::State& state) {
    HeadlessRenderer::Reset();
    if (!HeadlessRenderer::Start(platform::CreateHeadlessGpuStage(), 1080, 1920)) {
        state.SkipWithError("no GPU context");
        return;
    }
    Setup setup;
    if (!setup.Start()) {
        state.SkipWithError("the storage or the server could not be set up");
        return;
    }
    platform::ImageDecoder::SetMode(platform::DecodeMode::ASYNC);
    double frameThreadMs = 0;
    double wallMs = 0;
    int loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.ForgetFetched();
        std::vector<std::unique_ptr<MenuItem>> items;
        for (int i = 0; i < COUNT; ++i) {
            items.push_back(std::make_unique<MenuItem>(MenuItem::Creation{.itemId = Id(i)}));
            items.back()->tileView = std::make_shared<GpuSprite>();
        }
        std::vector<bool> uploaded(COUNT, false);
        state.ResumeTiming();
        const auto start = Clock::now();
        Ms onFrameThread{0};
        const auto timed = [&onFrameThread](auto&& step) {
            const auto at = Clock::now();
            step();
            onFrameThread += Clock::now() - at;
        };
        timed([&] {
            for (auto& item : items) item->LoadThumbnail(nullptr, std::nullopt, BASE, nullptr);
        });
        int done = 0;
        while (done < COUNT && Clock::now() - start < std::chrono::seconds(60)) {
            // The network and the workers run between the turns, as between frames.
            platform::Http::Poll(1);
            timed([&] {
                (void)platform::ResultQueue::Poll();
                for (int i = 0; i < COUNT; ++i) {
                    MenuItem& item = *items[static_cast<size_t>(i)];
                    if (item.loadStepPending && !item.fileStream && !item.stream) {
                        item.LoadThumbnailFrom(std::nullopt, std::nullopt, std::nullopt, nullptr);
                    }
                    if (uploaded[static_cast<size_t>(i)]) continue;
                    if (item.thumbnailLoaded && item.thumbnail) {
                        auto view = GpuRenderer::AddUiView(&*item.thumbnail);
                        if (view->texture)
                            (void)view->texture->UploadTexture(GpuRenderer::theContext3D.get());
                        GpuRenderer::RemoveView(view, true);
                    } else if (!item.loadError) {
                        continue;
                    }
                    uploaded[static_cast<size_t>(i)] = true;
                    ++done;
                    loaded += item.thumbnailLoaded ? 1 : 0;
                }
            });
        }
        wallMs += Ms(Clock::now() - start).count();
        frameThreadMs += onFrameThread.count();
        state.PauseTiming();
        items.clear();
        state.ResumeTiming();
    }

    // The bare decoder on one worker, on the same bytes.
    platform::ImageDecoder::SetWorkerCount(1);
    const auto bareStart = Clock::now();
    int bareDone = 0;
    for (const auto& bytes : setup.bytes) {
        platform::ImageDecoder::Submit(bytes, [&bareDone](platform::DecodedImage&&) { ++bareDone; });
    }
    while (bareDone < COUNT && Clock::now() - bareStart < std::chrono::seconds(60)) {
        (void)platform::ResultQueue::Poll(true);
    }
    const double bareMs = Ms(Clock::now() - bareStart).count();
    platform::ImageDecoder::SetWorkerCount(0);

    const double rounds = static_cast<double>(state.iterations());
    const double rate = COUNT * rounds / (wallMs / 1000);
    const double bareRate = COUNT / (bareMs / 1000);
    state.counters["thumbnails_per_s"] = rate;
    state.counters["bare_decoder_per_s"] = bareRate;
    state.counters["ratio"] = rate / bareRate;
    state.counters["frame_thread_ms_per_thumbnail"] = frameThreadMs / (COUNT * rounds);
    state.counters["loaded"] = loaded / rounds;
    // Rates over failed loads would flatter the path.
    if (loaded != COUNT * state.iterations()) state.SkipWithError("not every thumbnail loaded");
    setup.Stop();
    platform::ImageDecoder::Reset();
    HeadlessRenderer::Reset();
}
BENCHMARK(BM_ThumbnailsThroughTheMenuPath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
