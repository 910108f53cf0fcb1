// Fuzz target of the site stream parser. The first byte tells how many chunk-size bytes follow (1 to 4); they
// give the sizes of the "progress" chunks, in turn. The rest is one data file, fed to a fresh site visit as
// file 1000, then, on a tile table (its own, or that of a fixed header when its own header was refused), as a
// whole-level file of a higher level and as a tile file. Every level or tile file must lower the request
// counters exactly once when it is whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "fixture/SiteStreamFeeder.h"
#include "streaming/SiteFormat.h"

namespace {

constexpr int SESSION = 3;
const std::string SITE = "file:///fuzz/360_FUZZ_STEREO/";

// A level-0 file of 4 levels of 24 segments with stand-in shared headers and no records.
std::string FixedHeader() {
    SiteFormat::SiteHeader header;
    header.flags = SiteFormat::FLAG_STEREO_PAIR;
    header.titles = {"Fuzz"};
    header.levelCount = 4;
    header.numSegments = 24;
    header.tilePixels = 8;
    for (int level = 0; level < 4; ++level)
        header.levelHeaders.push_back("\xFF\xD8\xFF\xDB shared " + std::to_string(level));
    return SiteFormat::EncodeSiteHeader(header);
}

// Feeds the file in the chosen chunks.
void Feed(SiteStreamFeeder& feeder, ContentDownload& download, std::string_view file,
          const std::vector<size_t>& chunks) {
    size_t at = 0;
    for (size_t turn = 0; at < file.size(); ++turn) {
        at += chunks[turn % chunks.size()];
        feeder.Arrive(download, file, at);
    }
}

// One whole-level or tile file with another request in flight: it must lower the counters exactly once.
void FeedCounted(PanoramaViewer& viewer, SiteStreamFeeder& feeder, int level, int index,
                 const std::string& name, std::string_view file, const std::vector<size_t>& chunks) {
    const bool levelFile = index == PanoramaViewer::LEVEL_FILE_STREAM;
    viewer.requestsInFlight = 2;
    viewer.levelFilesInFlight = levelFile ? 2 : 0;
    ContentDownload& download = feeder.Start(SESSION, level, index, SITE + name);
    Feed(feeder, download, file, chunks);
    if (download.bytesConsumed > download.bytesReported) __builtin_trap();
    if (file.empty()) return;  // no event says that an empty file is whole
    if (viewer.requestsInFlight != 1 || viewer.levelFilesInFlight != (levelFile ? 1 : 0)) __builtin_trap();
    feeder.Arrive(download, file, file.size());  // a repeated event changes nothing
    if (viewer.requestsInFlight != 1 || viewer.levelFilesInFlight != (levelFile ? 1 : 0)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t chunkBytes = 1 + data[0] % 4;
    if (size < 1 + chunkBytes) return 0;
    std::vector<size_t> chunks;
    for (size_t i = 0; i < chunkBytes; ++i) chunks.push_back(1 + static_cast<size_t>(data[1 + i]) * 4);
    const std::string_view file(reinterpret_cast<const char*>(data) + 1 + chunkBytes, size - 1 - chunkBytes);

    SiteStreamFeeder::ResetVisitState();
    {
        PanoramaViewer viewer(nullptr);
        viewer.siteUrl = SITE;
        viewer.sessionId = SESSION;
        PanoramaViewer::SiteStreamCalls& calls = PanoramaViewer::visit.calls;
        calls.decodeTile = [](int, int, const TileBytes&) {};
        calls.scheduleTiles = [](const std::shared_ptr<PanoramaViewer::TileList>&) { return false; };
        calls.requestLevelFile = [](int) {};
        calls.requestItemFile = [](int) {};
        SiteStreamFeeder feeder(viewer);

        FeedCounted(viewer, feeder, 0, PanoramaViewer::LEVEL_FILE_STREAM, "1000.dat", file, chunks);
        if (viewer.levels.empty())
            FeedCounted(viewer, feeder, 0, PanoramaViewer::LEVEL_FILE_STREAM, "1000.dat", FixedHeader(),
                        chunks);

        // A higher level, decoded at once or stored, or the stored level-2 file serving level 1.
        const int level = 1 + data[0] / 4 % 3;
        const bool servedByLevel2 = level == 1 && (data[0] & 0x80) != 0;
        viewer.currentLevel = level;
        viewer.EnterLevel(static_cast<double>(viewer.level0Width) * (1 << level));
        FeedCounted(viewer, feeder, level, PanoramaViewer::LEVEL_FILE_STREAM,
                    servedByLevel2 ? "3000.dat" : "2000.dat", file, chunks);
        FeedCounted(viewer, feeder, level, data[1] % 220, "tile.dat", file, chunks);
        // Item streams are read whole.
        for (const int item : {PanoramaViewer::LOGO_PAIR_STREAM, PanoramaViewer::STEREO_BADGE_STREAM}) {
            Feed(feeder, feeder.Start(SESSION, 0, item, SITE + "item.dat"), file, chunks);
        }
        // And a stream of a visit that has ended.
        Feed(feeder, feeder.Start(SESSION - 1, 1, PanoramaViewer::LEVEL_FILE_STREAM, SITE + "2000.dat"), file,
             chunks);
    }
    SiteStreamFeeder::ResetVisitState();
    return 0;
}
