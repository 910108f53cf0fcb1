// The site stream parser fed with tool-made sites in chosen chunks: the header read again until it is whole,
// records assembled with their level's shared header, complete tile and item files, the level rules, the
// start view, level entry, streams of a visit that has ended, the end of each whole-level file, and the
// broken files that end as read errors with the request counters lowered exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ColorDistance.h"
#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/FrameClock.h"
#include "fixture/ContentFiles.h"
#include "fixture/DemoContent.h"
#include "fixture/FlatTiles.h"
#include "fixture/SiteCheck.h"
#include "fixture/SitePacker.h"
#include "fixture/SiteStreamFeeder.h"
#include "menu/MenuScreen.h"
#include "platform/PlatformFixture.h"
#include "platform/image_decoder.h"
#include "render/GpuRenderer.h"
#include "render/PanoramaTile.h"
#include "streaming/SiteFormat.h"
#include "streaming/TileGrid.h"
#include "ui/Assets.h"
#include "viewer/ViewerConfig.h"

namespace {

namespace stdfs = std::filesystem;

// The visit number carried by current streams. The test of ended visits starts its streams with
// SESSION - 1.
constexpr int SESSION = 7;
// Ends in a slash, because the tests append bare file names such as "1000.dat" to it.
const std::string SITE_URL = "file:///content/plume-mobile/360_FIXTURE/";

// Keeps sites small enough to pack in each test: 24 segments of 8 pixels make level 0 just 192
// pixels wide. The title text holds three titles parted by semicolons, which the header test
// counts as 3.
SiteOptions FlatSite(const std::string& id, int segments, int tilePixels, int levelCount, int startLevel) {
    SiteOptions options;
    options.id = id;
    options.segments = segments;
    options.tilePixels = tilePixels;
    options.levelCount = levelCount;
    options.startLevel = startLevel;
    options.titles = "Düz;Flat;مسطح";
    options.source = TileSource::Flat;
    return options;
}

// Uses EXPECT because ASSERT cannot leave a function that returns a value. After a failed pack the
// test goes on with an empty site, so the packer's error is logged first and a later `files.at`
// then throws.
PackedSite Pack(const SiteOptions& options) {
    PackResult result = SitePacker::Pack(options);
    EXPECT_TRUE(result.site) << result.error;
    return result.site ? std::move(*result.site) : PackedSite{};
}

// The bodies of the records of a level file in file order, by tile index.
std::vector<std::pair<int, std::string>> Records(std::string_view file) {
    // Expects records from the first byte on, so level 0 is passed as `level0Records` and not as
    // "1000.dat", which opens with the site header. The reads are dereferenced unchecked: give it
    // files as the packer made them, not truncated ones. A tail shorter than a record head ends
    // the loop.
    std::vector<std::pair<int, std::string>> records;
    LittleEndianReader reader(file);
    while (reader.Remaining() >= SiteFormat::TILE_RECORD_HEAD) {
        const int32_t index = *reader.ReadInt32();
        const int32_t size = *reader.ReadInt32();
        records.emplace_back(index, std::string(*reader.ReadBytes(size)));
    }
    return records;
}

// Encodes the header again and measures it. The result is also the offset of the first record in
// "1000.dat", which the tests use to place their cuts.
size_t HeaderSize(const PackedSite& site) {
    return SiteFormat::EncodeSiteHeader(site.header).size();
}

// A header with the given geometry and stand-in level headers, with no records after it.
std::string HeaderOnly(SiteFormat::SiteHeader header) {
    // The list must hold one header per declared level. With fewer, the file would end inside the
    // level headers and count as a read error instead of a header without records.
    header.levelHeaders.clear();
    for (int level = 0; level < header.levelCount; ++level)
        header.levelHeaders.push_back("\xFF\xD8 level " + std::to_string(level));
    return SiteFormat::EncodeSiteHeader(header);
}

// Leaves the flags, the stored view and the level headers at their defaults. Callers set what
// their case needs, and HeaderOnly adds the level headers before encoding.
SiteFormat::SiteHeader Geometry(int segments, int tilePixels, int levelCount, int startLevel) {
    SiteFormat::SiteHeader header;
    header.titles = {"Baslik", "Title"};
    header.numSegments = segments;
    header.tilePixels = tilePixels;
    header.levelCount = levelCount;
    header.startLevel = startLevel;
    return header;
}

// Matches the start of a line, so a test can check the fixed part of a message and leave its
// details open. It sees what the platform log has kept, which SetUp turns on.
bool Logged(std::string_view prefix) {
    const std::vector<std::string> entries = platform::LogEntries();
    return std::any_of(entries.begin(), entries.end(),
                       [prefix](const std::string& line) { return line.starts_with(prefix); });
}

// The mean of each colour channel, 0xRRGGBB.
uint32_t MeanColor(const platform::Bitmap& bitmap) {
    // Sums in 64 bits so that large pictures cannot overflow a channel.
    uint64_t sums[3] = {0, 0, 0};
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const uint32_t pixel = bitmap.GetPixel(x, y);
            // Channel 0 is red, shifted by 16, then green by 8 and blue by 0. For 0x12AB34 and c =
            // 1 the shift leaves 0x12AB and the mask 0xAB.
            for (int c = 0; c < 3; ++c) sums[c] += (pixel >> (16 - 8 * c)) & 0xFF;
        }
    }
    // An empty bitmap would divide by zero; with a count of at least 1 it gives black.
    const uint64_t count = std::max<uint64_t>(1, static_cast<uint64_t>(bitmap.Width()) * bitmap.Height());
    return static_cast<uint32_t>((sums[0] / count) << 16 | (sums[1] / count) << 8 | sums[2] / count);
}

// How far a picture's mean colour lies from that of the flat tile the tool drew for it; 255 when it does not
// decode to a tile of that side.
int FlatTileDistance(const std::string& jpeg, int level, int index, int side) {
    // Takes a complete picture, with the level's shared header already in front. A record body
    // alone would not do.
    const platform::DecodedImage image = platform::DecodeImageQuietly(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()));
    // 255 lies far above the 16 the caller accepts, so a picture that fails to decode fails the
    // test as a wrong colour does.
    if (!image.Ok() || image.bitmap.Width() != side) return 255;
    // Means are compared, not pixels, because JPEG compression changes single pixels of even a
    // flat tile.
    return ChannelDistance(MeanColor(image.bitmap), MeanColor(FlatTiles::Make(level, index, side, side)));
}

// The viewer's outgoing calls are replaced by recorders, so a test feeds bytes in and reads off
// which pictures, level files and item files the parser asked for, with nothing decoded or
// fetched. Much of the state is static and outlives a viewer. Table tests therefore call TearDown
// and SetUp by hand between cases, and anything a case changes has to be set after that SetUp.
class SiteStreamTest : public ::testing::Test {
protected:
    // One call of decodeTile. `picture` is a copy of the bytes at the time of the call, while
    // `bytes` keeps the pointer itself, so a test can check both the content and the sharing.
    struct Decode {
        int level;
        int index;
        std::string picture;
        TileBytes bytes;  // as handed over, shared with the tile's record
    };

    // A fresh visit on a fresh viewer: the table tests start each case here.
    void SetUp() override {
        // Runs before the new viewer is built and before the recorders go in, so both start from
        // cleared shared state.
        ResetAll();
        holder.emplace(nullptr);  // `viewer` and the feeder refer to the new one
        feeder.Clear();
        // Cleared by hand because the fixture object itself lives on when a table test calls SetUp
        // again; otherwise the counts of one case would add to the next.
        decodes.clear();
        levelRequests.clear();
        itemRequests.clear();
        schedulePasses = 0;
        platform::SetLogKeep(true);
        viewer.siteUrl = SITE_URL;
        // Streams started with SESSION now belong to the running visit and are read; others are
        // treated as left over.
        viewer.sessionId = SESSION;
        // Keeps the title of a directly opened site out of the way. The title test turns this off
        // again.
        viewer.startedInMenu = true;
        PanoramaViewer::SiteStreamCalls& calls = PanoramaViewer::visit.calls;
        calls.decodeTile = [this](int level, int index, const TileBytes& picture) {
            decodes.push_back({level, index, *picture, picture});
        };
        // Counts the passes and starts nothing, so tiles change state through the fed files and
        // not through a scheduler.
        calls.scheduleTiles = [this](const std::shared_ptr<PanoramaViewer::TileList>&) {
            ++schedulePasses;
            return false;
        };
        // A request is noted but not answered. A test that wants the file to arrive starts and
        // feeds it itself.
        calls.requestLevelFile = [this](int level) { levelRequests.push_back(level); };
        calls.requestItemFile = [this](int item) { itemRequests.push_back(item); };
    }
    void TearDown() override {
        // The menu objects are released first, while the platform and menu state they were made
        // with still stand; ResetAll then clears that state.
        viewer.desktopContextMenu.reset();
        PanoramaViewer::shell.menu.reset();
        ResetAll();
    }
    // Called from both SetUp and TearDown, so a test neither inherits static state nor leaves its
    // own to tests outside this fixture.
    static void ResetAll() {
        ResetPlatform();
        PanoramaViewer::Reset();
        GpuRenderer::Reset();
        ViewerConfig::Reset();
        FrameClock::Reset();
        MenuScreen::Reset();
        Assets::state.Reset();
    }

    // A whole-level file of this visit, counted as in flight by the visit's requests.
    ContentDownload& LevelFile(int level, const std::string& name, bool isLocal = true) {
        // The feeder does not count requests, so the counters are raised here, as a real request
        // would have done. The parser lowers them when the file ends: a lone file takes both from
        // 0 to 1 and back to 0. `isLocal` decides whether the bytes are counted as local or as
        // downloaded.
        ++viewer.requestsInFlight;
        ++viewer.levelFilesInFlight;
        return feeder.Start(SESSION, level, PanoramaViewer::LEVEL_FILE_STREAM, SITE_URL + name, isLocal);
    }
    // File 1000 of the site, fed whole.
    void ReadHeader(const std::string& file) { feeder.FeedAt(LevelFile(0, "1000.dat"), file, {}); }

    // Needs a header to have been read: before that `levels` is empty and `at` throws.
    PanoramaTile& Tile(int level, int index) { return *(*viewer.levels.at(level)).at(index); }

    // Must stay declared ahead of `viewer` and `feeder`, since members are initialised in this
    // order and both bind to its content. Because emplace builds the next viewer in the optional's
    // own storage, the references survive SetUp; a viewer on the heap would leave them dangling.
    std::optional<PanoramaViewer> holder{std::in_place, nullptr};
    PanoramaViewer& viewer = *holder;
    SiteStreamFeeder feeder{viewer};
    std::vector<Decode> decodes;
    std::vector<int> levelRequests;
    std::vector<int> itemRequests;
    int schedulePasses = 0;
};

// Feeds one file under several sets of cuts and expects the same calls in the same order each
// time. An event may end anywhere, so the parser has to take up a half-received header or record
// where it stood.
TEST_F(SiteStreamTest, AnyChunkingOfTheLevelZeroFileGivesTheSamePictures) {
    const PackedSite site = Pack(FlatSite("CHUNKS", 24, 8, 2, 0));
    const std::string& file = site.files.at("1000.dat");
    const size_t header = HeaderSize(site);
    const std::vector<std::pair<int, std::string>> records = Records(site.level0Records);
    const std::string& shared = site.header.levelHeaders[0];
    // 24 segments give 210 tiles per level. It is an ASSERT because `records[0]` is used just
    // below.
    ASSERT_EQ(records.size(), 210u);

    std::vector<size_t> everyByte;
    // Runs from 1 to size - 1, so each cut lies inside the file and each event brings one byte.
    for (size_t at = 1; at < file.size(); ++at) everyByte.push_back(at);
    // The offset where the first record ends: the header, then 8 bytes for its index and size,
    // then its body.
    const size_t secondRecord = header + SiteFormat::TILE_RECORD_HEAD + records[0].second.size();
    // Each entry lists the offsets at which an event stops; the rest of the file follows in the
    // last event.
    const std::vector<std::vector<size_t>> chunkings = {
        {},                                   // the file in one event
        everyByte,                            // byte by byte
        {7, header - 1, header, header + 5},  // header cut in its titles and at its end
        {header + 20, secondRecord, secondRecord + 36, secondRecord + 37},  // records partly there
        {file.size() - 1},  // the last record completes with the file
    };
    for (size_t c = 0; c < chunkings.size(); ++c) {
        SCOPED_TRACE("chunking " + std::to_string(c));
        TearDown();
        SetUp();
        // With one file already counted, LevelFile raises the counters to 2 and the end of this
        // file must bring them back to 1. Lowering twice would show as 0 and not lowering as 2.
        viewer.requestsInFlight = viewer.levelFilesInFlight = 1;  // another file is in flight too
        ContentDownload& download = LevelFile(0, "1000.dat");
        feeder.FeedAt(download, file, chunkings[c]);
        EXPECT_EQ(download.bytesConsumed, file.size());
        // `ended` marks a stream closed early, as broken and outdated ones are. A file read to its
        // last byte leaves it false.
        EXPECT_FALSE(download.ended);
        EXPECT_EQ(viewer.requestsInFlight, 1);
        EXPECT_EQ(viewer.levelFilesInFlight, 1);
        EXPECT_EQ(viewer.siteStreamState, DownloadState::IDLE);
        EXPECT_FALSE(Logged("Unable to"));
        ASSERT_EQ(decodes.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(decodes[i].level, 0);
            EXPECT_EQ(decodes[i].index, records[i].first);
            // Records leave out the JPEG header their level has in common. The parser has to join
            // the two, shared part first, to get a picture that decodes.
            EXPECT_EQ(decodes[i].picture, shared + records[i].second);
            // The record's own bytes are handed on, not a copy of them.
            EXPECT_EQ(decodes[i].bytes, Tile(0, records[i].first).imageBytes);
            // Counts what the record took up in the file: the 8 bytes of its head and its body.
            // The shared header is not counted again for each tile.
            EXPECT_EQ(Tile(0, records[i].first).localBytes, static_cast<int>(8 + records[i].second.size()));
        }
        // The visit's own count holds the site header alone; the bytes of the records were counted
        // at their tiles.
        EXPECT_EQ(viewer.bytesLocal, static_cast<int>(header));
    }
    // The pictures are the tiles the tool drew.
    for (const Decode& decode : decodes)
        EXPECT_LE(FlatTileDistance(decode.picture, 0, decode.index, 8), 16) << decode.index;
}

// The header has no partial state. Until it is whole nothing is consumed and nothing shows in the
// viewer, so the next event can start again at byte 0 without undoing anything.
TEST_F(SiteStreamTest, HeaderIsReadAgainFromItsFirstByteUntilItIsWhole) {
    const PackedSite site = Pack(FlatSite("PROGRESSIVE", 24, 8, 2, 0));
    const std::string& file = site.files.at("1000.dat");
    ContentDownload& download = LevelFile(0, "1000.dat");
    // The last argument is the total that has arrived so far, not the size of this event.
    feeder.Arrive(download, file, 9);  // inside the first title
    EXPECT_EQ(download.bytesConsumed, 0u);
    EXPECT_TRUE(viewer.levels.empty());
    EXPECT_FALSE(viewer.siteTitle);
    feeder.Arrive(download, file, HeaderSize(site) - 1);  // all but the last byte of level 1's header
    EXPECT_EQ(download.bytesConsumed, 0u);
    EXPECT_TRUE(viewer.levels.empty());
    // Three bytes beyond the header are too few for a record head of 8, so consumption stops
    // exactly at the header's end.
    feeder.Arrive(download, file, HeaderSize(site) + 3);
    EXPECT_EQ(download.bytesConsumed, HeaderSize(site));
    EXPECT_EQ(viewer.siteTitle, "Düz;Flat;مسطح");
    EXPECT_EQ(viewer.titleCount, 3);
    ASSERT_EQ(viewer.levels.size(), 2u);
    EXPECT_EQ(viewer.levels[0]->size(), 210u);
    EXPECT_EQ(viewer.levelJpegHeaders[1], site.header.levelHeaders[1]);
    EXPECT_TRUE(decodes.empty());
    EXPECT_EQ(viewer.currentLevelTiles, viewer.levels[0]);
    EXPECT_TRUE(viewer.decodeImmediately);
    EXPECT_EQ(schedulePasses, 1);  // level 0 was entered
    // The file has not reached its end, so its request still counts even though the header is
    // done.
    EXPECT_EQ(viewer.requestsInFlight, 1);
}

// Each row feeds one header without records and checks what was derived from it. Rows are filled
// by position, so a new field in Case has to be added to all of them in the same place.
TEST_F(SiteStreamTest, HeaderSetsTheViewTheFlagsAndTheLevelRules) {
    struct Case {
        const char* name;
        int segments, tilePixels, levelCount, startLevel;
        int32_t flags = 0;
        double fileYaw = 0, filePitch = 0, fileFov = 0;
        bool limitToLevel1 = false;
        double arrivalFov = 0;  // a hotspot jump's
        // Expected.
        int levels, firstFull, whole;
        std::vector<int> skipped;
        double yaw, pitch, fov;
    };
    const int32_t view = SiteFormat::FLAG_START_POS_SAVED;
    // A stored view is taken with its yaw turned back by 2 degrees: 92 becomes 90 and 0 becomes
    // -2. A stored field of view of 0 gives the default 72. The whole-level count is not capped by
    // the number of levels: the site of 24 segments of 8 pixels has 3 levels and a count of 6.
    const std::vector<Case> cases = {
        {"no stored view", 24, 64, 5, 0, 0, 0, 0, 0, false, 0, 5, 2, 3, {1}, 0, 0, 72},
        {"stored view", 24, 64, 2, 0, view, 92, 10, 60, false, 0, 2, 0, 3, {}, 90, 10, 60},
        {"fov 0 is the default", 24, 64, 3, 2, view, 0, -5, 0, false, 0, 3, 2, 3, {1}, -2, -5, 72},
        {"48 segments of 256", 48, 256, 5, 2, 0, 0, 0, 0, false, 0, 5, 2, 3, {1}, 0, 0, 72},
        {"level-1 limit", 24, 64, 5, 0, 0, 0, 0, 0, true, 0, 2, 1, 3, {}, 0, 0, 72},
        {"start level 1 of 3", 24, 8, 3, 1, 0, 0, 0, 0, false, 0, 3, 2, 6, {1}, 0, 0, 72},
        {"hotspot arrival", 24, 64, 2, 0, view, 92, 10, 60, false, 50, 2, 0, 3, {}, 33, -4, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PanoramaViewer::shell.limitToLevel1 = c.limitToLevel1;
        // A field of view other than 0 is what marks a hotspot arrival. The yaw and pitch below
        // are set for each row, but just the last row uses them; the others prove that they are
        // ignored without the mark. An arrival's yaw is taken as it is, without the 2 degrees.
        PanoramaViewer::visit.pendingArrivalFov = c.arrivalFov;
        PanoramaViewer::visit.pendingArrivalYaw = 33;
        PanoramaViewer::visit.pendingArrivalPitch = -4;
        SiteFormat::SiteHeader header = Geometry(c.segments, c.tilePixels, c.levelCount, c.startLevel);
        header.flags = c.flags;
        header.fileYaw = c.fileYaw;
        header.filePitch = c.filePitch;
        header.fileFov = c.fileFov;
        ReadHeader(HeaderOnly(header));
        // Compared with the levels left after the level-1 limit, which cuts 5 down to 2, while the
        // file's start level is kept as stored.
        EXPECT_EQ(viewer.levelCount, c.levels);
        EXPECT_EQ(viewer.fileStartLevel, c.startLevel);
        EXPECT_EQ(PanoramaViewer::visit.firstFullLevel, c.firstFull);
        EXPECT_EQ(PanoramaViewer::visit.wholeLevelCount, c.whole);
        EXPECT_EQ(viewer.level0Width, c.segments * c.tilePixels);
        // The product is formed before the shift, and each level doubles the width: 48 segments of
        // 256 are 12288 pixels at level 0 and 49152 at start level 2.
        EXPECT_EQ(viewer.startWidth, c.segments * c.tilePixels << c.startLevel);
        // Uses the levels in use, not those in the file. Under the level-1 limit 1536 doubles once
        // to 3072, although the file has five levels.
        EXPECT_EQ(viewer.maxWidth, c.segments * c.tilePixels << (c.levels - 1));
        EXPECT_EQ(GpuRenderer::segmentCount, c.segments);
        ASSERT_EQ(viewer.levelSkipped.size(), static_cast<size_t>(c.levels));
        for (int level = 0; level < c.levels; ++level) {
            const bool skipped = std::find(c.skipped.begin(), c.skipped.end(), level) != c.skipped.end();
            EXPECT_EQ(viewer.levelSkipped[level], skipped) << level;
            // A skipped level still gets its full tile table, so code that indexes `levels` by
            // level needs no special case.
            EXPECT_EQ(viewer.levels[level]->size(), static_cast<size_t>(TileGrid::TilesPerLevel(c.segments)));
        }
        // Target and smoothed value are set alike, so the smoothing has no distance to cover when
        // the site opens. The same holds for pitch and field of view below.
        for (const double value :
             {viewer.yawTarget, viewer.yawSmoothed, PanoramaViewer::shell.viewYaw, viewer.savedYaw})
            EXPECT_EQ(value, c.yaw);
        for (const double value :
             {viewer.pitchTarget, viewer.pitchSmoothed, PanoramaViewer::shell.viewPitch, viewer.savedPitch})
            EXPECT_EQ(value, c.pitch);
        for (const double value :
             {viewer.fovTarget, viewer.fovSmoothed, PanoramaViewer::shell.viewFov, viewer.savedFov})
            EXPECT_EQ(value, c.fov);
        EXPECT_EQ(viewer.requestsInFlight, 0);  // a header with no records ends the file at once
    }
}

// The arrival's own 40 just marks the jump; it is the result in neither half. With
// `keepFovOnArrival` false the view takes `jumpToFov`, here 50.
TEST_F(SiteStreamTest, HotspotArrivalKeepsTheJumpFieldOfView) {
    PanoramaViewer::visit.pendingArrivalFov = 40;
    viewer.jumpToFov = 50;
    ReadHeader(HeaderOnly(Geometry(24, 8, 2, 0)));
    EXPECT_EQ(viewer.fovTarget, 50);
    TearDown();
    SetUp();
    PanoramaViewer::visit.pendingArrivalFov = 40;
    viewer.jumpToFov = 50;
    // With this set, `jumpToFov` is passed over and the view gets the default 72.
    viewer.keepFovOnArrival = true;
    ReadHeader(HeaderOnly(Geometry(24, 8, 2, 0)));
    EXPECT_EQ(viewer.fovTarget, 72);
}

// The brightness setting follows the file whether or not VR is on. The screen itself is touched
// just when VR is on and the value really changes, which the row starting at 50 shows.
TEST_F(SiteStreamTest, FlagsReachTheViewerConfiguration) {
    struct Case {
        int32_t flags;
        bool vr;
        int before;  // the VR brightness the user had
        int brightness;
        bool screenSet;  // the screen's brightness was set
        bool lens, fullColor, loop, stereo;
        double shift;
    };
    const int32_t dim = SiteFormat::FLAG_DIM_VR_BRIGHTNESS;
    const int normal = ViewerConfig::VR_BRIGHTNESS_NORMAL;
    const std::vector<Case> cases = {
        {0, false, normal, ViewerConfig::VR_BRIGHTNESS_HIGH, false, false, false, false, false, 0},
        {dim, false, normal, ViewerConfig::VR_BRIGHTNESS_DIM, false, false, false, false, false, 0},
        {dim | SiteFormat::FLAG_LENS_PRE_CORRECTION, true, normal, 25, true, true, false, false, false, 0},
        {SiteFormat::FLAG_FULL_COLOR_TEXTURES | SiteFormat::FLAG_LOOP_SOUND, true, normal, 50, true, false,
         true, true, false, 0},
        {0, true, 50, 50, false, false, false, false, false, 0},  // already at the site's brightness
        {SiteFormat::FLAG_STEREO_PAIR, false, normal, 50, false, false, false, false, true, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TearDown();
        SetUp();
        // A new extension for each case, so its list of calls starts empty. It is in place before
        // the header is read because that is when brightness may be set.
        platform::Gyroscope::Install(std::make_unique<platform::ScriptableDeviceExtension>("", false));
        ViewerConfig::vrBrightness = c.before;
        // Cleared so that a shift found afterwards must come from this header.
        ViewerConfig::stereoShift = 0;
        GpuRenderer::vrMode = c.vr;
        SiteFormat::SiteHeader header = Geometry(24, 8, 2, 0);
        header.flags = c.flags;
        // Present in each row, but it counts only together with the stereo flag, where 250 in the
        // file becomes 2.5. Without the flag the shift stays 0.
        header.stereoShift = 250;
        ReadHeader(HeaderOnly(header));
        EXPECT_EQ(ViewerConfig::vrBrightness, c.brightness);
        std::vector<platform::ScriptableDeviceExtension::Call> brightnessCalls;
        // Filtered by name, so other calls to the extension do not disturb the count.
        for (const auto& call : platform::ScriptableDeviceExtension::Current()->calls) {
            if (call.name == "SetScreenBrightness") brightnessCalls.push_back(call);
        }
        if (c.screenSet) {
            // Stops here if the call did not happen, since the next line reads the first entry.
            ASSERT_EQ(brightnessCalls.size(), 1u);
            EXPECT_EQ(brightnessCalls[0].args, std::vector<std::string>{std::to_string(c.brightness)});
        } else {
            EXPECT_TRUE(brightnessCalls.empty());
        }
        EXPECT_EQ(ViewerConfig::lensPreCorrection, c.lens);
        EXPECT_EQ(ViewerConfig::forceFullColorTextures, c.fullColor);
        EXPECT_EQ(viewer.loopSound, c.loop);
        EXPECT_EQ(PanoramaViewer::visit.stereoPanorama, c.stereo);
        EXPECT_EQ(ViewerConfig::stereoShift, c.shift);
        EXPECT_TRUE(viewer.localSource);
    }
}

// A bad title must cost no more than itself: the titles after it, their order and the rest of the
// header still have to come out right.
TEST_F(SiteStreamTest, TitlesDecodeInTheirCodePages) {
    SiteFormat::SiteHeader header = Geometry(24, 8, 2, 0);
    std::string turkish = *SiteFormat::EncodeText(SiteFormat::CodePage::Windows1254, "Ağaç");
    // Added after encoding because no character encodes to this byte. It decodes to the
    // replacement character and logs an error, and the title is kept.
    turkish += '\x81';  // undefined in Windows-1254
    header.titles = {turkish, *SiteFormat::EncodeText(SiteFormat::CodePage::Windows1254, "İznik"),
                     *SiteFormat::EncodeText(SiteFormat::CodePage::Windows1256, "إزنيق")};
    ReadHeader(HeaderOnly(header));
    EXPECT_EQ(viewer.siteTitle, "Ağaç\uFFFD;İznik;إزنيق");
    EXPECT_TRUE(Logged("Error reading titles; title 1"));

    // A length byte of 128 or more reads no title; the next byte is the next title's length.
    TearDown();
    SetUp();
    header.titles = {"Bir", "One"};
    // Edits the encoded file directly, as the encoder writes a length that matches its title. 0xC8
    // is 200, which a signed byte holds as 200 - 256 = -56.
    std::string file = HeaderOnly(header);
    file[6] = static_cast<char>(0xC8);  // the first title's length byte: -56
    file.erase(7, 3);                   // its bytes are gone; "One" follows at once
    ReadHeader(file);
    EXPECT_EQ(viewer.titleCount, 2);
    EXPECT_EQ(viewer.siteTitle, ";One");  // the English title keeps its place
    EXPECT_TRUE(Logged("Error reading titles; title 1"));
    // Shows that reading was still in step after the bad title; one byte too many or too few would
    // have garbled the level count.
    EXPECT_EQ(viewer.levelCount, 2);
}

// The map name goes into names of files and asset blocks, so path parts and overlong names are
// refused. The panorama id comes from the folder in the URL instead: the text after "360_", with
// "_STEREO" dropped for the stereo site. It is empty for a folder without that prefix, and a
// refused map name does not affect it.
TEST_F(SiteStreamTest, MapNameAndPanoramaId) {
    struct Case {
        std::string url;
        std::string mapName;
        bool stereo;
        std::optional<std::string> acceptedName;
        std::string panoId;
    };
    const std::vector<Case> cases = {
        {"file:///c/360_ROOM_A/", "DEMO_GROUP", false, "DEMO_GROUP", "ROOM_A"},
        {"http://<SERVER>/plume-mobile/360_ROOM_A_STEREO/", "G-1", true, "G-1", "ROOM_A"},
        {"file:///c/rooms/ROOM_A/", "G", false, "G", ""},
        {"file:///c/360_X/", "../x", false, std::nullopt, "X"},
        {"file:///c/360_X/", "a/b", false, std::nullopt, "X"},
        {"file:///c/360_X/", std::string(65, 'A'), false, std::nullopt, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapName);
        TearDown();
        SetUp();
        // Replaces the URL from SetUp before the header is read, because the id is derived during
        // that read.
        viewer.siteUrl = c.url;
        SiteFormat::SiteHeader header = Geometry(24, 8, 2, 0);
        header.flags = SiteFormat::FLAG_USE_HOTSPOTS | (c.stereo ? SiteFormat::FLAG_STEREO_PAIR : 0);
        header.mapName = c.mapName;
        ReadHeader(HeaderOnly(header));
        EXPECT_EQ(viewer.mapName, c.acceptedName);
        EXPECT_EQ(PanoramaViewer::visit.panoId, c.panoId);
        // Checks both directions at once: the message appears for a refused name and is absent for
        // an accepted one.
        EXPECT_EQ(Logged("Unable to load requested URL; the map name"), !c.acceptedName);
        EXPECT_EQ(viewer.levelCount, 2);  // the rest of the header is read as usual
    }
}

// The blocks are named after "x", the last part of "../x". A parser that merely stripped the path
// would find them, and the logo pair would turn up in `decodes`.
TEST_F(SiteStreamTest, ARefusedMapNameNamesNoMapFileAndNoAssetBlock) {
    // The asset package holds blocks under the refused name; none of them may be used.
    std::optional<std::string> package = Assets::WritePackage({
        {"x_LOGO_DAT", Assets::Kind::BYTES, SiteFormat::EncodeImagePair("colour", "alpha")},
        {"x_MASK", Assets::Kind::BYTES, "mask"},
    });
    ASSERT_TRUE(package);
    ASSERT_TRUE(Assets::LoadFromBytes(*package));
    // The package is loaded and a menu exists, the same conditions under which the next test does
    // get its pictures from the package. That the blocks stay unused is thus due to the name.
    PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
    SiteFormat::SiteHeader header = Geometry(24, 8, 2, 0);
    header.flags = SiteFormat::FLAG_USE_HOTSPOTS | SiteFormat::FLAG_LOGO_SAVED | SiteFormat::FLAG_MASK_SAVED;
    header.mapName = "../x";
    ReadHeader(HeaderOnly(header));
    EXPECT_FALSE(viewer.mapName);
    EXPECT_TRUE(decodes.empty());  // no logo pair from the package
    // Logo and mask come from the site folder instead.
    EXPECT_EQ(itemRequests,
              (std::vector<int>{PanoramaViewer::LOGO_PAIR_STREAM, PanoramaViewer::VIEW_MASK_STREAM}));
    EXPECT_FALSE(Logged("AppResources: refused"));  // the map file was never asked for
}

// Each item is looked up on its own: a block in the package spares the request, and an item
// without one is still fetched from the folder. The requests come in the order logo, badge, mask.
TEST_F(SiteStreamTest, ItemsComeFromTheAssetPackageOrTheSiteFolder) {
    SiteFormat::SiteHeader header = Geometry(24, 8, 2, 0);
    header.flags = SiteFormat::FLAG_USE_HOTSPOTS | SiteFormat::FLAG_LOGO_SAVED | SiteFormat::FLAG_MASK_SAVED |
                   SiteFormat::FLAG_STEREO_BADGE;
    header.mapName = "GROUP";
    ReadHeader(HeaderOnly(header));
    EXPECT_EQ(itemRequests,
              (std::vector<int>{PanoramaViewer::LOGO_PAIR_STREAM, PanoramaViewer::STEREO_BADGE_STREAM,
                                PanoramaViewer::VIEW_MASK_STREAM}));
    EXPECT_TRUE(viewer.stereoBadgeFlag);

    // With the menu's package loaded, its blocks stand in for the files.
    TearDown();
    SetUp();
    // The logo block carries the map name in front; the badge block does not, so it does not
    // depend on the site's map.
    std::optional<std::string> package = Assets::WritePackage({
        {"GROUP_LOGO_DAT", Assets::Kind::BYTES, SiteFormat::EncodeImagePair("logo colour", "logo alpha")},
        {"STEREO_LOGO_DAT", Assets::Kind::BYTES, SiteFormat::EncodeImagePair("badge colour", "badge alpha")},
    });
    ASSERT_TRUE(package && Assets::LoadFromBytes(*package));
    PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
    ReadHeader(HeaderOnly(header));
    // Two pairs of two pictures, each with its colour picture before its alpha. Their indexes are
    // constants of the format that take the place of a tile index.
    ASSERT_EQ(decodes.size(), 4u);
    EXPECT_EQ(decodes[0].index, SiteFormat::LOGO_COLOR_PICTURE);
    EXPECT_EQ(decodes[0].picture, "logo colour");
    EXPECT_EQ(decodes[1].index, SiteFormat::LOGO_ALPHA_PICTURE);
    EXPECT_EQ(decodes[1].picture, "logo alpha");
    EXPECT_EQ(decodes[2].index, SiteFormat::BADGE_COLOR_PICTURE);
    EXPECT_EQ(decodes[3].index, SiteFormat::BADGE_ALPHA_PICTURE);
    EXPECT_EQ(decodes[3].picture, "badge alpha");
    EXPECT_EQ(itemRequests, std::vector<int>{PanoramaViewer::VIEW_MASK_STREAM});  // no GROUP_MASK block

    // In VR no start logo is asked for.
    TearDown();
    SetUp();
    // Set after SetUp, which resets the renderer. The reset has also dropped the package and the
    // menu, so the badge is asked for as a file again.
    GpuRenderer::vrMode = true;
    ReadHeader(HeaderOnly(header));
    EXPECT_EQ(itemRequests,
              (std::vector<int>{PanoramaViewer::STEREO_BADGE_STREAM, PanoramaViewer::VIEW_MASK_STREAM}));
}

// Unlike a level file, a pair is not used piece by piece: until its last byte has arrived nothing
// is decoded.
TEST_F(SiteStreamTest, ItemFilesAreReadOnceTheyAreWhole) {
    SiteOptions options = FlatSite("ITEMS", 24, 8, 2, 0);
    options.logo = true;
    const PackedSite site = Pack(options);
    ReadHeader(site.files.at("1000.dat"));
    decodes.clear();
    const std::string& pair = site.files.at("2999.dat");
    // Started directly and not through LevelFile, because that would count a request which the
    // parser does not lower for items.
    ContentDownload& logo =
        feeder.Start(SESSION, 0, PanoramaViewer::LOGO_PAIR_STREAM, SITE_URL + "2999.dat", false);
    feeder.Arrive(logo, pair, pair.size() - 1);
    EXPECT_TRUE(decodes.empty());
    feeder.Arrive(logo, pair, pair.size());
    const SiteFormat::ImagePair pictures = SiteFormat::DecodeImagePair(pair);
    ASSERT_EQ(decodes.size(), 2u);
    EXPECT_EQ(decodes[0].index, SiteFormat::LOGO_COLOR_PICTURE);
    EXPECT_EQ(decodes[0].picture, pictures.pictures[0]);
    EXPECT_EQ(decodes[1].index, SiteFormat::LOGO_ALPHA_PICTURE);
    EXPECT_EQ(decodes[1].picture, pictures.pictures[1]);
    // The two events reported totals of size - 1 and size. Adding just the increase each time
    // gives the file's size once. File 1000 was local and does not show up here.
    EXPECT_EQ(PanoramaViewer::visit.bytesDownloaded, static_cast<int>(pair.size()));
    EXPECT_EQ(viewer.requestsInFlight, 0);  // items are not counted as requests

    // A pair cut inside its second picture: the first is still decoded, and the cut is logged.
    decodes.clear();
    // Ten bytes short at the end, so the cut falls in the second picture while the first is
    // intact.
    const std::string cut = pair.substr(0, pair.size() - 10);
    feeder.FeedAt(feeder.Start(SESSION, 0, PanoramaViewer::STEREO_BADGE_STREAM, SITE_URL + "5999.dat"), cut,
                  {});
    ASSERT_EQ(decodes.size(), 1u);
    EXPECT_EQ(decodes[0].index, SiteFormat::BADGE_COLOR_PICTURE);
    EXPECT_TRUE(Logged("Unable to read index 5999 from level 0: "));
}

// The caller sets `currentLevel` and then passes the level's width to EnterLevel. The widths
// double from 1536: 6144 at level 2, 12288 at level 3 and 24576 at level 4.
TEST_F(SiteStreamTest, LevelsAreEnteredAndTheirWholeFilesAskedFor) {
    SiteFormat::SiteHeader header = Geometry(24, 64, 5, 0);  // first full level 2, whole levels below 3
    header.flags = SiteFormat::FLAG_START_POS_SAVED;
    // Gives a start yaw of 10. At yaw 0 the exception for a view straight ahead would apply and
    // hide the rule tested for level 3.
    header.fileYaw = 12;
    ReadHeader(HeaderOnly(header));
    EXPECT_EQ(schedulePasses, 1);
    EXPECT_TRUE(levelRequests.empty());  // level 0 comes with file 1000
    EXPECT_EQ(viewer.levelWidth, 1536);
    EXPECT_EQ(viewer.tilePixels, 64);

    // Tile 3 is wanted but not started, tile 4 is wanted and already under way. Leaving the level
    // must drop the first and keep the second.
    Tile(0, 3).wanted = true;
    Tile(0, 4).wanted = true;
    Tile(0, 4).busy = true;
    viewer.currentLevel = 2;
    viewer.EnterLevel(6144);
    EXPECT_FALSE(Tile(0, 3).wanted);  // the level left keeps only the wanted tiles under way
    EXPECT_TRUE(Tile(0, 4).wanted);
    EXPECT_EQ(viewer.currentLevelTiles, viewer.levels[2]);
    EXPECT_TRUE(viewer.decodeImmediately);
    // The tile size follows from the width: 6144 pixels over 24 segments is 256.
    EXPECT_EQ(viewer.tilePixels, 256);
    EXPECT_EQ(levelRequests, std::vector<int>{2});
    EXPECT_EQ(schedulePasses, 2);
    viewer.EnterLevel(6144);  // entered before: no new pass, no new request
    EXPECT_EQ(levelRequests, std::vector<int>{2});
    EXPECT_EQ(schedulePasses, 2);

    // Level 3 comes tile by tile from a program that runs from files.
    viewer.currentLevel = 3;
    viewer.EnterLevel(12288);
    // The whole-level count is 3, so levels 0 to 2 are decoded as they arrive and level 3 is not.
    EXPECT_FALSE(viewer.decodeImmediately);
    EXPECT_EQ(levelRequests, std::vector<int>{2});
    // Unless the view lies exactly straight ahead.
    viewer.currentLevel = 4;
    // Level 4 also lies beyond the whole levels, yet with a yaw of exactly 0 its whole file is
    // requested. The comparison is exact, so the 10 from the header would not do.
    PanoramaViewer::shell.viewYaw = 0;
    viewer.EnterLevel(24576);
    EXPECT_EQ(levelRequests, (std::vector<int>{2, 4}));
}

// The bytes of such a level are put together and kept at the tile, ready for a later decode.
// Decoding on arrival would unpack the entire level, whether or not it is in view.
TEST_F(SiteStreamTest, RecordsOfALevelFetchedByTilesAreStoredNotDecoded) {
    const PackedSite site = Pack(FlatSite("BYTILES", 24, 48, 4, 0));  // 1152 px: level 3 comes by tiles
    ReadHeader(site.files.at("1000.dat"));
    // Checks the premise: with a count above 3, level 3 would be decoded on arrival and the rest
    // of the test would mean nothing.
    ASSERT_EQ(PanoramaViewer::visit.wholeLevelCount, 3);
    decodes.clear();
    viewer.currentLevel = 3;
    viewer.EnterLevel(9216);
    ASSERT_FALSE(viewer.decodeImmediately);
    const std::string& file = site.files.at("4000.dat");
    // Marked as not local, so the sizes are expected in `downloadedBytes` and not in `localBytes`.
    feeder.FeedInChunks(LevelFile(3, "4000.dat", false), file, 4096);
    EXPECT_TRUE(decodes.empty());
    for (const auto& [index, body] : Records(file)) {
        const PanoramaTile& tile = Tile(3, index);
        EXPECT_TRUE(tile.bytesReceived);
        EXPECT_FALSE(tile.wanted);
        EXPECT_EQ(*tile.imageBytes, site.header.levelHeaders[3] + body);
        EXPECT_EQ(tile.downloadedBytes, static_cast<int>(8 + body.size()));
        // Storing the bytes finishes the tile's download, so it must not stay marked as under way.
        EXPECT_FALSE(tile.busy);
    }
    EXPECT_EQ(viewer.requestsInFlight, 0);
    EXPECT_EQ(viewer.levelFilesInFlight, 0);
}

TEST_F(SiteStreamTest, TileFilesAndTheStoredLevelTwoFile) {
    const PackedSite site = Pack(FlatSite("TILEFILE", 24, 8, 4, 0));
    ReadHeader(site.files.at("1000.dat"));
    decodes.clear();

    // Tile 0 of level 3 is file 4001: level 3's header and the whole file.
    const std::string& body = site.files.at("4001.dat");
    // Set by hand, as the feeder counts nothing. A tile file is one request but no level file, so
    // just this counter falls, from 2 to 1.
    viewer.requestsInFlight = 2;
    ContentDownload& tile = feeder.Start(SESSION, 3, 0, SITE_URL + "4001.dat");
    feeder.Arrive(tile, body, body.size() / 2);
    EXPECT_TRUE(decodes.empty());  // used only when whole
    feeder.Arrive(tile, body, body.size());
    ASSERT_EQ(decodes.size(), 1u);
    EXPECT_EQ(decodes[0].level, 3);
    EXPECT_EQ(decodes[0].index, 0);
    EXPECT_EQ(decodes[0].picture, site.header.levelHeaders[3] + body);
    EXPECT_EQ(Tile(3, 0).imageBytes, decodes[0].bytes);
    // A tile file has no record head, so the count is the plain file size without the 8 bytes a
    // record adds.
    EXPECT_EQ(Tile(3, 0).localBytes, static_cast<int>(body.size()));
    EXPECT_EQ(viewer.requestsInFlight, 1);

    // A stored "3000.dat" that serves the level-1 request: its records carry level 2's pictures.
    decodes.clear();
    const std::string& level2 = site.files.at("3000.dat");
    // Level and file name disagree on purpose. The tiles are filed under the requested level 1,
    // but the shared header has to be the one of level 2, since that is what the pictures were cut
    // from. Level 1's header would give wrong pictures.
    feeder.FeedInChunks(LevelFile(1, "3000.dat"), level2, 1000);
    const std::vector<std::pair<int, std::string>> records = Records(level2);
    ASSERT_EQ(decodes.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(decodes[i].level, 1);
        EXPECT_EQ(decodes[i].picture, site.header.levelHeaders[2] + records[i].second);
    }
}

// After a visit ends its streams may still deliver events. Their bytes and the open request have
// to be accounted for once, but nothing may reach the tiles of the visit now running.
TEST_F(SiteStreamTest, StreamsOfAVisitThatEndedAreClosedAndOnlyCounted) {
    const PackedSite site = Pack(FlatSite("STALE", 24, 8, 2, 0));
    ReadHeader(site.files.at("1000.dat"));
    decodes.clear();
    const int downloadedBefore = PanoramaViewer::visit.bytesDownloaded;
    viewer.requestsInFlight = 2;
    const std::string& file = site.files.at("2000.dat");
    // Not made with LevelFile, which uses the current session. The counter was set by hand above.
    ContentDownload& old =
        feeder.Start(SESSION - 1, 1, PanoramaViewer::LEVEL_FILE_STREAM, SITE_URL + "2000.dat", false);
    // The first event does it all: 5000 bytes are counted, the stream is closed and the request
    // count drops from 2 to 1.
    feeder.Arrive(old, file, 5000);
    EXPECT_TRUE(old.ended);
    EXPECT_EQ(viewer.requestsInFlight, 1);
    EXPECT_EQ(PanoramaViewer::visit.bytesDownloaded, downloadedBefore + 5000);
    feeder.Arrive(old, file, file.size());  // an event that was already on its way
    EXPECT_EQ(viewer.requestsInFlight, 1);
    EXPECT_EQ(PanoramaViewer::visit.bytesDownloaded, downloadedBefore + 5000);
    EXPECT_TRUE(decodes.empty());
    // The session is what keeps these bytes out: level 1 exists in the current visit and would
    // have accepted them.
    for (const std::shared_ptr<PanoramaTile>& tile : *viewer.levels[1]) EXPECT_FALSE(tile->imageBytes);

    // An old item stream counts its bytes but no request.
    ContentDownload& item =
        feeder.Start(SESSION - 1, 0, PanoramaViewer::VIEW_MASK_STREAM, SITE_URL + "4999.dat");
    feeder.Arrive(item, "mask", 4);
    EXPECT_EQ(viewer.requestsInFlight, 1);
    EXPECT_TRUE(item.ended);

    // While the menu is shown nothing is read.
    PanoramaViewer::shell.inMenu = true;
    // This stream belongs to the current session, so the menu alone is what keeps it from being
    // read.
    ContentDownload& shown = LevelFile(1, "2000.dat");
    feeder.Arrive(shown, file, file.size());
    EXPECT_EQ(shown.bytesConsumed, 0u);
    EXPECT_TRUE(decodes.empty());
}

// The title is timed when file 1000 ends, 500 after the clock's present value: 1000 gives 1500. In
// preview mode no time is set.
TEST_F(SiteStreamTest, TheEndOfFileOneThousandShowsTheTitleOfADirectlyOpenedSite) {
    const std::string file = HeaderOnly(Geometry(24, 8, 2, 0));
    viewer.startedInMenu = false;
    // Set before feeding, because the time is taken from the clock while the file is read.
    FrameClock::state.now = 1000;
    ReadHeader(file);
    EXPECT_EQ(viewer.titleShowTime, 1500);
    TearDown();
    SetUp();
    viewer.startedInMenu = false;
    viewer.previewMode = true;
    ReadHeader(file);
    EXPECT_EQ(viewer.titleShowTime, 0);
}

// Covers damage in each part of a file. However an error is found, the request must be given back
// once: a count left too high would make a load look unfinished, and one lowered twice would hide
// another file still in flight.
TEST_F(SiteStreamTest, BrokenFilesEndAsReadErrorsWithTheCountersLoweredOnce) {
    // The defaults describe the common case, a variant of file 1000 that ends as a read error, so
    // most rows need just the variant's name.
    struct Case {
        const char* variant;
        std::string file = "1000.dat";
        size_t at = 0;  // truncate
        bool readError = true;
        const char* log = "Unable to load requested URL; ";
    };
    const PackedSite good = Pack(FlatSite("BROKEN", 24, 8, 3, 0));
    const size_t header = HeaderSize(good);
    const size_t file1000 = good.files.at("1000.dat").size();
    const std::vector<Case> cases = {
        {"truncate", "1000.dat", 3},             // in the flags
        {"truncate", "1000.dat", 12},            // in the titles
        {"truncate", "1000.dat", header - 40},   // in a level header
        {"truncate", "1000.dat", header + 30},   // in the first record
        {"truncate", "1000.dat", file1000 - 3},  // in the last record
        {"truncate", "2000.dat", 5},             // fewer bytes than a record head
        {"truncate", "2000.dat", 200},
        {"negative-jpeg-size"},
        {"oversized-jpeg-size"},
        {"negative-header-size"},
        {"level-count-0"},
        {"level-count-1000"},
        {"segments-0"},
        {"segments-25"},
        {"tile-pixels-0"},
        {"not-found-page"},
        {"title-length-200"},
        {"map-name-dotdot", "1000.dat", 0, false, "Unable to load requested URL; the map name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " " + c.file + " " + std::to_string(c.at));
        TearDown();
        SetUp();
        // Break changes the site in place, so each case damages its own copy.
        PackedSite site = good;
        ASSERT_FALSE(SitePacker::Break(site, *SitePacker::VariantByName(c.variant), c.file, c.at));
        const std::string& file = site.files.at(c.file);
        const int level = c.file == "1000.dat" ? 0 : 1;
        // A level-1 file needs the tile table and the level header from an intact file 1000. This
        // comes before the counters are set, since reading it moves them too.
        if (level == 1) ReadHeader(good.files.at("1000.dat"));
        viewer.requestsInFlight = viewer.levelFilesInFlight = 1;  // another file in flight
        ContentDownload& download = LevelFile(level, c.file);
        feeder.FeedInChunks(download, file, 64);
        // The stream has already ended by now. A parser that handled its end again would lower the
        // counters to 0.
        feeder.Arrive(download, file, file.size());  // a further event changes nothing
        EXPECT_EQ(viewer.requestsInFlight, 1);
        EXPECT_EQ(viewer.levelFilesInFlight, 1);
        EXPECT_TRUE(Logged(c.log));
        // The refused map name is the exception: it is logged, but the rest of the header is used
        // and the file does not count as a read error.
        if (c.readError) {
            EXPECT_EQ(viewer.siteStreamState, DownloadState::ERROR_READ);
            EXPECT_EQ(viewer.loadErrorTime, FrameClock::state.now);
            EXPECT_TRUE(download.ended);
        }
        // Tiles that got their picture before the break keep it. Those left without one are marked
        // as failed, so they do not wait for a file that has ended.
        if (level == 1 && c.readError) {
            for (const std::shared_ptr<PanoramaTile>& tile : *viewer.levels[1]) {
                if (!tile->imageBytes) {
                    EXPECT_TRUE(tile->requestFailed);
                }
            }
        }
        // Wrapped in a string because comparing two char pointers would compare addresses.
        if (c.variant == std::string("negative-header-size") || c.variant == std::string("segments-25")) {
            EXPECT_TRUE(viewer.levels.empty());  // a refused header makes no tile table
        }
    }
}

// Level headers are stored one after another, so a cut loses the later ones and keeps those before
// it. The affected levels hold an empty entry, and the table still has one entry per level.
TEST_F(SiteStreamTest, AFileEndingInTheLevelHeadersLeavesTheRestWithoutPictures) {
    const PackedSite site = Pack(FlatSite("CUTHEADERS", 24, 8, 3, 0));
    SiteFormat::SiteHeader noLevels = site.header;
    // The header still declares three levels; just the list of their JPEG headers is shortened.
    noLevels.levelHeaders.resize(1);
    const std::string file = SiteFormat::EncodeSiteHeader(noLevels);  // only level 0's header
    ReadHeader(file);
    ASSERT_EQ(viewer.levelJpegHeaders.size(), 3u);
    EXPECT_TRUE(viewer.levelJpegHeaders[0]);
    EXPECT_FALSE(viewer.levelJpegHeaders[1]);
    EXPECT_FALSE(viewer.levelJpegHeaders[2]);
    EXPECT_TRUE(Logged("Unable to load requested URL; "));
    EXPECT_EQ(viewer.requestsInFlight, 0);
    EXPECT_EQ(viewer.siteStreamState, DownloadState::ERROR_READ);
    EXPECT_TRUE(Tile(0, 0).requestFailed);  // level 0 got no records
    // The level-2 file's records are not assembled.
    feeder.FeedAt(LevelFile(2, "3000.dat"), site.files.at("3000.dat"), {});
    EXPECT_TRUE(decodes.empty());
    EXPECT_EQ(viewer.requestsInFlight, 0);
}

// Runs the whole chain on disk: pack, write, then check the folder as a reader would find it. Each
// shape stands for a different way of dividing levels between whole files and tile files.
TEST_F(SiteStreamTest, ToolMadeSitesOfEveryShapeCheckClean) {
    const stdfs::path root =
        stdfs::path(std::getenv("TESSARIC_TEST_TMP") ? std::getenv("TESSARIC_TEST_TMP") : "/tmp") /
        "site_stream_shapes";
    std::vector<SiteOptions> shapes = {
        FlatSite("MONO24", 24, 8, 3, 0),  // all levels whole, level 1 skipped
        FlatSite("MONO48", 48, 8, 2, 1),  // 48 segments
        FlatSite("TILED", 24, 48, 4, 0),  // level 3 tile by tile
        FlatSite("WHOLE", 24, 8, 4, 3),   // the first full level is 3: 4000_.dat
    };
    SiteOptions stereo = FlatSite("PAIR", 48, 8, 2, 0);
    stereo.stereo = true;
    stereo.stereoShift = 120;
    stereo.logo = true;
    shapes.push_back(stereo);
    for (const SiteOptions& options : shapes) {
        SCOPED_TRACE(options.id);
        const PackedSite site = Pack(options);
        // Write and Break return an error when something went wrong, so a false result means
        // success.
        ASSERT_FALSE(SitePacker::Write(site, root));
        const SiteCheckReport report = SiteCheck::Check(root / site.folder);
        EXPECT_EQ(report.errors, 0) << report.text;
        // Asks for the closing verdict as well as the count, since a check that stopped early
        // could also report 0 errors.
        EXPECT_NE(report.text.find("no errors"), std::string::npos) << report.text;
    }
    // Looks at one report in detail to prove that the levels were really walked. 24 segments of 48
    // pixels are 1152 wide, and three doublings give the 9216 of level 3.
    const SiteCheckReport tiled = SiteCheck::Check(root / "360_TILED");
    EXPECT_NE(tiled.text.find("wholeLevelCount: 3"), std::string::npos) << tiled.text;
    EXPECT_NE(tiled.text.find("level 3: 9216 px, 210 tiles, 210 received, 210 decoded"), std::string::npos)
        << tiled.text;
    EXPECT_NE(tiled.text.find("level 1: skipped"), std::string::npos) << tiled.text;

    // A broken site reports its errors.
    PackedSite broken = Pack(FlatSite("BROKENCHECK", 24, 8, 2, 0));
    // Proves that the check can fail; without this, a check that found nothing anywhere would pass
    // the cases above.
    ASSERT_FALSE(SitePacker::Break(broken, BrokenVariant::Truncate, "2000.dat", 100));
    ASSERT_FALSE(SitePacker::Write(broken, root));
    const SiteCheckReport report = SiteCheck::Check(root / broken.folder);
    EXPECT_GT(report.errors, 0) << report.text;
}

TEST_F(SiteStreamTest, TheInstalledDemoContentChecksClean) {
    const stdfs::path demo = stdfs::path(TESSARIC_APP_DIR) / "data" / "demo";
    int sites = 0;
    for (const auto& entry : stdfs::directory_iterator(demo)) {
        // Other folders and loose files beside the sites are passed over.
        if (!entry.is_directory() || !entry.path().filename().string().starts_with("360_")) continue;
        ++sites;
        const SiteCheckReport report = SiteCheck::Check(entry.path());
        EXPECT_EQ(report.errors, 0) << report.text;
    }
    // Compares with the list the program itself uses. Without this, an empty demo folder would
    // pass, as the loop would have checked nothing.
    EXPECT_EQ(sites, static_cast<int>(DemoContent::Sites().size()));
}

}  // namespace
