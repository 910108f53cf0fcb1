// The site stream parser on a large whole-level file of tool-made records, handed over in 64 KiB chunks as a
// download reports them, next to a plain copy of the same bytes in the same chunks. Both report bytes per
// second; the sizes 16, 32 and 64 MiB show whether the parser's cost grows faster than the file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "fixture/SitePacker.h"
#include "fixture/SiteStreamFeeder.h"

namespace {

constexpr size_t CHUNK = 64 * 1024;
constexpr int SESSION = 1;
const std::string SITE = "file:///bench/360_BENCH/";

struct Site {
    std::string header;        // file 1000
    std::string levelRecords;  // the records of level 2
};

const Site& ToolSite() {
    static const Site site = [] {
        SiteOptions options;
        options.id = "BENCH";
        options.tilePixels = 64;
        options.levelCount = 3;
        options.quality = 90;  // the compass pattern with its fine noise: JPEGs of realistic size
        PackResult packed = SitePacker::Pack(options);
        return Site{packed.site->files.at("1000.dat"), packed.site->files.at("3000.dat")};
    }();
    return site;
}

// The level's records repeated up to about `bytes`.
std::string LargeLevelFile(size_t bytes) {
    const std::string& records = ToolSite().levelRecords;
    std::string file;
    file.reserve(bytes + records.size());
    while (file.size() < bytes) file += records;
    return file;
}

void BM_ParseWholeLevelFile(benchmark::State& state) {
    const std::string file = LargeLevelFile(static_cast<size_t>(state.range(0)) << 20);
    SiteStreamFeeder::ResetVisitState();
    {
        PanoramaViewer viewer(nullptr);
        viewer.siteUrl = SITE;
        viewer.sessionId = SESSION;
        PanoramaViewer::SiteStreamCalls& calls = PanoramaViewer::visit.calls;
        calls.decodeTile = [](int, int, const TileBytes& picture) {
            benchmark::DoNotOptimize(picture->data());
        };
        calls.scheduleTiles = [](const std::shared_ptr<PanoramaViewer::TileList>&) { return false; };
        calls.requestLevelFile = [](int) {};
        calls.requestItemFile = [](int) {};
        SiteStreamFeeder feeder(viewer);
        feeder.FeedInChunks(feeder.Start(SESSION, 0, PanoramaViewer::LEVEL_FILE_STREAM, SITE + "1000.dat"),
                            ToolSite().header, CHUNK);
        for (auto _ : state) {
            state.PauseTiming();
            feeder.Clear();
            ContentDownload& download =
                feeder.Start(SESSION, 2, PanoramaViewer::LEVEL_FILE_STREAM, SITE + "3000.dat");
            download.data.assign(file.begin(), file.end());  // the download's own buffer: read in place
            viewer.requestsInFlight = viewer.levelFilesInFlight = 1;
            state.ResumeTiming();
            feeder.FeedInChunks(download, file, CHUNK);
            if (download.bytesConsumed != file.size() || viewer.requestsInFlight != 0)
                state.SkipWithError("not read");
        }
    }
    SiteStreamFeeder::ResetVisitState();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_ParseWholeLevelFile)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
    const std::string file = LargeLevelFile(static_cast<size_t>(state.range(0)) << 20);
    std::string copy(file.size(), '\0');
    for (auto _ : state) {
        for (size_t at = 0; at < file.size(); at += CHUNK)
            std::memcpy(copy.data() + at, file.data() + at, std::min(CHUNK, file.size() - at));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_PlainCopy)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
