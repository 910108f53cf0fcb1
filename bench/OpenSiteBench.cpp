// Opening the mono demo site from local storage, headless on the GPU (EGL surfaceless), frames not throttled:
// the wall time and the frame count from the site's opening to level 0 complete on the GPU (no level-0 tile
// missing while level 0 is drawn), and to the first whole level above 0 complete on the GPU (every tile of it
// in a texture). Beside them the
// decode-bound limit: the single-worker decode time of those levels' tiles divided by the worker count, plus
// the time to read their files. Goal: no more than twice the limit ("vs_limit" at most 2).
// What stands between the figure and its limit is the frame count, not work left undone: the flat screen
// uploads one atlas group per frame, so the demo's level-0 groups and then those of the level above take about
// 32 frames of about 20 ms each on llvmpipe, while the limit counts only decoding and reading.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "fixture/DemoContent.h"
#include "fixture/HeadlessRenderer.h"
#include "fixture/SitePacker.h"
#include "platform/device_extension.h"
#include "platform/file_read_async.h"
#include "platform/filesystem.h"
#include "platform/gpu.h"
#include "platform/image_decoder.h"
#include "platform/page_params.h"
#include "platform/result_queue.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int MAX_FRAMES = 2000;
constexpr const char* SITE = "demo/360_DEMO_MONO/";

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A folder with the demo content, removed at exit.
struct DemoFolder {
    stdfs::path root = stdfs::temp_directory_path() / ("tessaric-open-bench-" + std::to_string(getpid()));
    bool ok = false;
    DemoFolder() { ok = !DemoContent::Write(root / "data"); }
    ~DemoFolder() {
        std::error_code error;
        stdfs::remove_all(root, error);
    }
};

std::string ReadWhole(const stdfs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The single-worker decode time of the pictures of the levels given, in ms, and the time to read their files.
struct Limit {
    double decodeMs = 0;
    double readMs = 0;
};

Limit MeasureLimit(const stdfs::path& siteFolder, const std::vector<int>& levels) {
    Limit limit;
    const auto read = Clock::now();
    for (const int level : levels) (void)ReadWhole(siteFolder / SiteFormat::DataFileName(level, 0));
    limit.readMs = Since(read);
    const PackResult packed = SitePacker::Pack(DemoContent::Sites().front());
    if (!packed.site) return limit;
    const PackedSite& site = *packed.site;
    std::vector<std::string> pictures;
    for (const int level : levels) {
        const std::string& file = site.files.at(SiteFormat::DataFileName(level, 0));
        // Level 0's file starts with the site header; the records follow it.
        LittleEndianReader reader(level == 0 ? std::string_view(site.level0Records) : std::string_view(file));
        while (reader.Remaining() >= SiteFormat::TILE_RECORD_HEAD) {
            (void)reader.ReadInt32();
            const auto size = reader.ReadInt32();
            const auto body = size ? reader.ReadBytes(*size) : std::nullopt;
            if (!body) break;
            pictures.push_back(site.header.levelHeaders.at(static_cast<size_t>(level)) + std::string(*body));
        }
    }
    const auto decode = Clock::now();
    for (const std::string& picture : pictures) {
        auto image = platform::DecodeImageQuietly(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(picture.data()), picture.size()));
        benchmark::DoNotOptimize(image);
    }
    limit.decodeMs = Since(decode);
    return limit;
}

bool LevelOnGpu(int level) {
    const int tiles = GpuRenderer::TilesPerLevel();
    for (int slot = 0; slot < tiles; ++slot) {
        const GpuTile* tile = GpuRenderer::TileAt(level, slot);
        if (tile == nullptr || !tile->onGpu) return false;
    }
    return tiles > 0;
}

void BM_OpenToCompleteLevels(benchmark::State& state) {
    static DemoFolder demo;
    if (!demo.ok) {
        state.SkipWithError("the demo content could not be written");
        return;
    }
    platform::fs::RootOptions roots;
    roots.dataDir = demo.root.string();
    roots.storageDir = (demo.root / "storage").string();
    if (platform::fs::ConfigureRoots(roots)) {
        state.SkipWithError("no storage roots");
        return;
    }
    double level0Ms = 0, wholeMs = 0;
    int level0Frames = 0, wholeFrames = 0, wholeLevel = 0;
    for (auto _ : state) {
        platform::Stage::Install(std::make_unique<platform::HeadlessStage>(1280, 720));
        platform::Gyroscope::Install(std::make_unique<platform::ScriptableDeviceExtension>("", false));
        auto gpu = platform::CreateHeadlessGpuStage();
        if (!gpu) {
            state.SkipWithError("no headless GPU");
            platform::Stage::Reset();
            return;
        }
        platform::InstallGpuStage(std::move(gpu));
        platform::PageParams::Set("dir", SITE);
        {
            Launcher launcher;
            const auto start = Clock::now();
            platform::Stage::Start();  // start-up opens the site
            PanoramaViewer& viewer = *launcher.viewer;
            level0Ms = wholeMs = 0;
            for (int frame = 1; frame <= MAX_FRAMES && wholeMs == 0; ++frame) {
                if (!platform::Stage::Step()) break;
                const bool table = !viewer.levels.empty() && GpuRenderer::HasTileTable();
                if (level0Ms == 0 && table && GpuRenderer::drawLevel == 0 && GpuRenderer::missingTiles == 0) {
                    level0Ms = Since(start);
                    level0Frames = frame;
                }
                // The first level above 0 fetched whole, every tile of it in a texture on the GPU.
                if (level0Ms > 0 && LevelOnGpu(viewer.currentLevel) && viewer.currentLevel > 0 &&
                    viewer.currentLevel < PanoramaViewer::visit.wholeLevelCount) {
                    wholeMs = Since(start);
                    wholeFrames = frame;
                    wholeLevel = viewer.currentLevel;
                }
            }
        }
        // The workers first: they post results until they stop.
        platform::ImageDecoder::Shutdown();
        platform::fs::FinishAsyncReads();
        HeadlessRenderer::Reset();
        platform::Gyroscope::Reset();
        platform::PageParams::Reset();
        PanoramaViewer::Reset();
        state.SetIterationTime(wholeMs / 1000);
    }
    if (level0Ms == 0 || wholeMs == 0) {
        state.SkipWithError("the site did not complete its levels");
        return;
    }
    const Limit limit = MeasureLimit(demo.root / "data" / SITE, {0, wholeLevel});
    const double limitMs = limit.decodeMs / platform::ImageDecoder::DefaultWorkerCount() + limit.readMs;
    state.counters["level0_ms"] = level0Ms;
    state.counters["level0_frames"] = level0Frames;
    state.counters["whole_level"] = wholeLevel;
    state.counters["whole_ms"] = wholeMs;
    state.counters["whole_frames"] = wholeFrames;
    state.counters["limit_ms"] = limitMs;
    state.counters["workers"] = platform::ImageDecoder::DefaultWorkerCount();
    state.counters["vs_limit"] = wholeMs / limitMs;
}

}  // namespace

BENCHMARK(BM_OpenToCompleteLevels)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
