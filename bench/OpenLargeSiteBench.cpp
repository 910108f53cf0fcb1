// Opening a panorama of the size people shoot today, from local storage, on the flat screen: an 8192 x 4096
// picture with photographic detail packed like `tessaric-site pack --segments 24 --tile-pixels 64 --levels 4
// --quality 80` (about 16 KB per 256-pixel tile), opened by the direct start at 1280 x 720, yaw 0, pitch 0,
// in the deterministic headless mode on llvmpipe. Run with the horizontal field of view in degrees: 60 (level
// 2 is chosen, fetched as one file) and 45 (the top level, fetched tile by tile).
//
// It prints, by frame number (frame 0 is the first one run):
// - visible_frame: the first frame that draws every tile in view at the chosen level;
// - whole_frame: the first frame that draws the whole chosen level;
// - longest_step_ms: the longest frame-thread step while tiles stream (each step is timed once the workers'
//   results of the frames before it are in, so that waiting for them does not count), and its frame;
//   longest_cpu_ms the most processor time the frame thread spent in one step, which a machine shared with
//   other work does not inflate as it does the wall time (llvmpipe's own threads are not counted in it);
// - draws_max and draws_end: draw calls per frame, the most and at the end, with groups_end (2 x groups
//   plus placeholder runs bounds them);
// - uploads_max, uploads and upload_mpx: group uploads per frame (most), in all, and their megapixels;
// - bytes_read: the bytes the visit read from its files.
// Goals at 60 degrees: visible_frame at most 24, whole_frame at most 34, longest_step_ms at most 16.7.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "app/ShellRecords.h"
#include "fixture/HeadlessRenderer.h"
#include "fixture/PhotoPanorama.h"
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
#include "render/PanoramaTile.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int W = 1280;
constexpr int H = 720;
constexpr int SOURCE_WIDTH = 8192;
constexpr int SOURCE_HEIGHT = 4096;
constexpr int MAX_FRAMES = 900;
constexpr const char* SITE = "demo/360_PHOTO/";

// The packed site in a folder of its own, made once per run of the program and removed at exit.
struct PhotoSite {
    stdfs::path root = stdfs::temp_directory_path() / ("tessaric-large-site-" + std::to_string(getpid()));
    std::string error;
    PhotoSite() {
        SiteOptions options;
        options.id = "PHOTO";
        options.segments = 24;
        options.tilePixels = 64;
        options.levelCount = 4;
        options.quality = 80;
        options.source = TileSource::Pictures;
        options.leftPicture = PhotoPanorama::Make(SOURCE_WIDTH, SOURCE_HEIGHT);
        const PackResult packed = SitePacker::Pack(options);
        if (!packed.site) {
            error = packed.error;
            return;
        }
        if (auto failed = SitePacker::Write(*packed.site, root / "data" / "demo")) error = *failed;
    }
    ~PhotoSite() {
        std::error_code ignored;
        stdfs::remove_all(root, ignored);
    }
};

// Every tile of the level is in an uploaded texture.
bool LevelOnGpu(int level) {
    const int tiles = GpuRenderer::TilesPerLevel();
    for (int slot = 0; slot < tiles; ++slot) {
        const GpuTile* tile = GpuRenderer::TileAt(level, slot);
        if (tile == nullptr || !tile->onGpu) return false;
    }
    return tiles > 0;
}

// Every tile of the level that the view shows is in an uploaded texture.
bool VisibleOnGpu(const PanoramaViewer& viewer, int level) {
    if (level < 0 || level >= static_cast<int>(viewer.levels.size())) return false;
    const PanoramaViewer::TileList* tiles = viewer.levels[static_cast<size_t>(level)].get();
    if (tiles == nullptr || tiles->empty()) return false;
    ScreenProjector projector;
    projector.Update(W, H, PanoramaViewer::shell.viewYaw, PanoramaViewer::shell.viewPitch,
                     PanoramaViewer::shell.viewFov, 0, PanoramaViewer::shell.roll);
    for (size_t i = 0; i < tiles->size(); ++i) {
        const PanoramaTile& tile = *(*tiles)[i];
        if (!projector.IsVisible(tile.axisX, tile.axisY, tile.axisZ, tile.vertexPositions)) continue;
        const GpuTile* gpu = GpuRenderer::TileAt(level, GpuRenderer::TileSlot(static_cast<int>(i)));
        if (gpu == nullptr || !gpu->onGpu) return false;
    }
    return true;
}

// Group textures made since the last call, and their pixels: a texture handle that was not there before is
// an upload.
struct UploadWatch {
    std::map<std::pair<int, int>, uint32_t> seen;
    int Count(double& megapixels) {
        int uploads = 0;
        for (int level = 0; level < GpuRenderer::tileLevelCount; ++level) {
            for (int g = 0; g < GpuRenderer::TilesPerLevel(); g += GpuRenderer::tilesPerAtlas) {
                const GpuTile* first = GpuRenderer::TileAt(level, g);
                const uint32_t id = first != nullptr && first->gpuTexture ? first->gpuTexture.Id() : 0;
                uint32_t& known = seen[{level, g}];
                if (id != 0 && id != known) {
                    ++uploads;
                    megapixels += static_cast<double>(first->atlasPixels) / 1e6;
                }
                known = id;
            }
        }
        return uploads;
    }
};

// The site header and the tile records read, from storage or a server.
int64_t BytesRead(const PanoramaViewer& viewer) {
    int64_t bytes = static_cast<uint32_t>(viewer.bytesLocal) +
                    static_cast<int64_t>(static_cast<uint32_t>(PanoramaViewer::visit.bytesDownloaded));
    for (const auto& level : viewer.levels) {
        if (!level) continue;
        for (const auto& tile : *level) bytes += tile->localBytes + tile->downloadedBytes;
    }
    return bytes;
}

// Processor time of the calling thread, in milliseconds.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void AwaitWorkers() {
    while (platform::ResultQueue::Outstanding() > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void BM_OpenLargeSite(benchmark::State& state) {
    static PhotoSite site;
    if (!site.error.empty()) {
        state.SkipWithError(("the site could not be packed: " + site.error).c_str());
        return;
    }
    const double hfov = static_cast<double>(state.range(0));
    platform::fs::RootOptions roots;
    roots.dataDir = site.root.string();
    roots.storageDir = (site.root / "storage").string();
    if (platform::fs::ConfigureRoots(roots)) {
        state.SkipWithError("no storage roots");
        return;
    }
    struct Frame {
        int shownLevel = 0;
        bool visibleDone = false;
        bool wholeDone = false;
        double stepMs = 0;
        double cpuMs = 0;
        int draws = 0;
        int uploads = 0;
    };
    std::vector<Frame> frames;
    double uploadMpx = 0;
    int chosen = -1;
    int64_t bytesRead = 0;
    int groups = 0;
    for (auto _ : state) {
        frames.clear();
        uploadMpx = 0;
        platform::ImageDecoder::SetMode(platform::DecodeMode::DETERMINISTIC);
        platform::Stage::Install(std::make_unique<platform::HeadlessStage>(W, H));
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
            platform::Stage::Start();
            PanoramaViewer& viewer = *launcher.viewer;
            UploadWatch watch;
            bool viewSet = false;
            for (int frame = 0; frame < MAX_FRAMES; ++frame) {
                // The script's "look 0 0" and "fov" once the site header has set its start view.
                if (!viewSet && !viewer.levels.empty()) {
                    viewSet = true;
                    viewer.yawTarget = viewer.yawSmoothed = PanoramaViewer::shell.viewYaw = 0;
                    viewer.pitchTarget = viewer.pitchSmoothed = PanoramaViewer::shell.viewPitch = 0;
                    viewer.fovTarget = viewer.fovSmoothed = PanoramaViewer::shell.viewFov = hfov;
                }
                AwaitWorkers();
                if (GpuRenderer::theContext3D) GpuRenderer::theContext3D->counters = {};
                const auto start = Clock::now();
                const double cpuStart = ThreadCpuMs();
                if (!platform::Stage::Step()) break;
                Frame f;
                f.stepMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                f.cpuMs = ThreadCpuMs() - cpuStart;
                if (GpuRenderer::theContext3D) f.draws = GpuRenderer::theContext3D->counters.draws;
                f.uploads = watch.Count(uploadMpx);
                f.shownLevel = viewer.shownLevel;
                const bool table = !viewer.levels.empty() && GpuRenderer::HasTileTable();
                f.visibleDone = table && VisibleOnGpu(viewer, viewer.shownLevel);
                f.wholeDone = table && LevelOnGpu(viewer.shownLevel);
                frames.push_back(f);
                // Done once the level aimed at is drawn whole.
                if (table && viewer.shownLevel == viewer.targetLevel && f.wholeDone &&
                    viewer.shownLevel > 0) {
                    chosen = viewer.shownLevel;
                    break;
                }
            }
            bytesRead = BytesRead(viewer);
            const int n = GpuRenderer::TilesPerLevel();
            groups = GpuRenderer::tilesPerAtlas > 0
                         ? (n + GpuRenderer::tilesPerAtlas - 1) / GpuRenderer::tilesPerAtlas
                         : 0;
        }
        platform::ImageDecoder::Shutdown();
        platform::fs::FinishAsyncReads();
        HeadlessRenderer::Reset();
        platform::Gyroscope::Reset();
        platform::PageParams::Reset();
        PanoramaViewer::Reset();
        platform::ImageDecoder::Reset();
    }
    if (chosen < 0) {
        state.SkipWithError("the chosen level did not complete");
        return;
    }
    // Frame k's state after its step is what frame k + 1 draws.
    int visibleFrame = -1, wholeFrame = -1, longestFrame = 0, drawsMax = 0, uploadsMax = 0, uploads = 0;
    double longest = 0, longestCpu = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
        const Frame& f = frames[k];
        if (visibleFrame < 0 && f.shownLevel == chosen && f.visibleDone)
            visibleFrame = static_cast<int>(k) + 1;
        if (wholeFrame < 0 && f.shownLevel == chosen && f.wholeDone) wholeFrame = static_cast<int>(k) + 1;
        // Frame 0 starts the renderer and its programs; streaming starts with the site's first bytes.
        if (k > 0 && f.stepMs > longest) {
            longest = f.stepMs;
            longestFrame = static_cast<int>(k);
        }
        if (k > 0) longestCpu = std::max(longestCpu, f.cpuMs);
        drawsMax = std::max(drawsMax, f.draws);
        uploadsMax = std::max(uploadsMax, f.uploads);
        uploads += f.uploads;
    }
    state.counters["level"] = chosen;
    state.counters["visible_frame"] = visibleFrame;
    state.counters["whole_frame"] = wholeFrame;
    state.counters["longest_step_ms"] = longest;
    state.counters["longest_at"] = longestFrame;
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["draws_max"] = drawsMax;
    state.counters["draws_end"] = frames.back().draws;
    state.counters["groups_end"] = groups;
    state.counters["uploads_max"] = uploadsMax;
    state.counters["uploads"] = uploads;
    state.counters["upload_mpx"] = uploadMpx;
    state.counters["bytes_read"] = static_cast<double>(bytesRead);
}

}  // namespace

BENCHMARK(BM_OpenLargeSite)->ArgName("hfov")->Arg(60)->Arg(45)->Iterations(1)->Unit(benchmark::kMillisecond);
