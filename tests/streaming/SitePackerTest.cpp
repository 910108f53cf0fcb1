// The site fixture tool: shared JPEG headers on real encodes, the files of a packed site, deterministic
// output, the options it refuses, the broken variants, and the pictures it cuts tiles from.
#include "ColorDistance.h"
#include "fixture/CompassPattern.h"
#include "fixture/ContentFiles.h"
#include "fixture/DemoContent.h"
#include "fixture/FlatTiles.h"
#include "fixture/PanoramaSource.h"
#include "fixture/SitePacker.h"
#include "fixture/StrokeFont.h"
#include "streaming/SiteFormat.h"
#include "streaming/TileGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A valid baseline that the tests alter one option at a time. Its 24 segments of 8 pixels make
// level 0 just 192 pixels round, and the three titles come in the order Turkish, English, Arabic,
// each with its own code page. With two levels, the valid start levels are 0 and 1.
SiteOptions SmallSite() {
    SiteOptions options;
    options.id = "SMALL";
    options.segments = 24;
    options.tilePixels = 8;
    options.levelCount = 2;
    options.startLevel = 0;
    options.quality = 80;
    options.titles = "Küçük;Small;صغير";
    return options;
}

// Uses EXPECT because the ASSERT macros need a void function. After a failed pack the caller goes
// on with an empty site, so later lookups with at() throw instead of passing.
PackedSite PackOrFail(const SiteOptions& options) {
    PackResult result = SitePacker::Pack(options);
    EXPECT_TRUE(result.site) << result.error;
    return result.site ? *result.site : PackedSite{};
}

// Offset of the first level header's int16 size in 1000.dat.
size_t LevelHeadersOffset(const SiteFormat::SiteHeader& header) {
    // Relies on the level headers being the last part of the encoded header: without them, the
    // encoded length is the place where the first one's size would start.
    SiteFormat::SiteHeader copy = header;
    copy.levelHeaders.clear();
    return SiteFormat::EncodeSiteHeader(copy).size();
}

}  // namespace

TEST(SitePackerTest, TilesOfALevelShareTheirHeaderThroughTheScanHeader) {
    std::vector<std::string> tiles;
    // Equal size and quality give these encodes the same tables and frame data, so they differ
    // only after the scan header.
    for (int i = 0; i < 5; ++i) tiles.push_back(*ContentFiles::Jpeg(FlatTiles::Make(1, i, 32, 32), 85));
    const SplitLevel split = SitePacker::SplitSharedHeader(tiles);
    ASSERT_TRUE(split.error.empty()) << split.error;
    ASSERT_EQ(split.bodies.size(), tiles.size());
    // The header ends with the scan header: its SOS marker lies within it.
    EXPECT_NE(split.header.rfind("\xFF\xDA"), std::string::npos);
    // The cut must fall exactly where the scan data starts. A plain longest common prefix could
    // run on into the scan data wherever the tiles happen to begin alike.
    EXPECT_EQ(split.header.size(), *SitePacker::ScanDataOffset(tiles[3]));
    // Splitting loses nothing: header plus body gives back the encoded tile byte for byte.
    for (size_t i = 0; i < tiles.size(); ++i) EXPECT_EQ(split.header + split.bodies[i], tiles[i]);

    // Another quality changes the quantization tables, which lie before the scan data, so tile 3
    // can't share the header. The error must name the tile that differs, and no partial bodies are
    // returned.
    std::vector<std::string> otherQuality = tiles;
    otherQuality[3] = *ContentFiles::Jpeg(FlatTiles::Make(1, 3, 32, 32), 60);
    const SplitLevel bad = SitePacker::SplitSharedHeader(otherQuality);
    EXPECT_NE(bad.error.find("tile 3"), std::string::npos) << bad.error;
    EXPECT_TRUE(bad.bodies.empty());

    // Here the tables agree but the dimensions in the frame header do not, which also prevents
    // sharing.
    std::vector<std::string> otherSize = tiles;
    otherSize[1] = *ContentFiles::Jpeg(FlatTiles::Make(1, 1, 16, 16), 85);
    EXPECT_NE(SitePacker::SplitSharedHeader(otherSize).error.find("tile 1"), std::string::npos);

    EXPECT_FALSE(SitePacker::ScanDataOffset("not a jpeg"));
    // One byte short of the full header leaves the scan header incomplete, so there is no offset
    // to return.
    EXPECT_FALSE(SitePacker::ScanDataOffset(tiles[0].substr(0, split.header.size() - 1)));
}

TEST(SitePackerTest, PackedSiteHoldsEveryFileTheHeaderImplies) {
    // Turns on the optional parts together so that one site covers the extra files and the
    // optional header fields. Flat tiles of 4 pixels keep the five levels small.
    SiteOptions options = SmallSite();
    options.levelCount = 5;
    options.startLevel = 3;
    options.tilePixels = 4;
    options.startYaw = 92;
    options.startPitch = 10;
    options.startFov = 60;
    options.mapName = "GROUP";
    options.logo = true;
    options.sound = true;
    options.maskBelowPitch = -70;
    options.extraFlags = SiteFormat::FLAG_SKIPPED_FIELD | SiteFormat::FLAG_LOOP_SOUND;
    options.source = TileSource::Flat;
    const PackedSite site = PackOrFail(options);
    EXPECT_EQ(site.folder, "360_SMALL");
    EXPECT_EQ(site.thumbnailName, "tn/360_SMALL.jpg");

    const int perLevel = TileGrid::TilesPerLevel(24);
    // Level 0 has no tile files of its own here, as its records are inside 1000.dat. The levels
    // from 1 up add one whole-level file and one file per tile.
    std::vector<std::string> expected = {"1000.dat", "2999.dat", "3999.dat", "4999.dat", "4000_.dat"};
    for (int level = 1; level < 5; ++level) {
        expected.push_back(SiteFormat::DataFileName(level, 0));
        for (int i = 0; i < perLevel; ++i) expected.push_back(SiteFormat::TileFileName(level, i));
    }
    // The equal count together with the name checks below rules out extra files as well as absent
    // ones.
    EXPECT_EQ(site.files.size(), expected.size());
    for (const std::string& name : expected) EXPECT_TRUE(site.files.count(name)) << name;
    EXPECT_EQ(site.files.at("4000_.dat"), site.files.at("4000.dat"));
    EXPECT_FALSE(site.files.count("5999.dat"));  // no badge without flag 16 or 256

    // The header as the reader will walk it.
    const std::string& first = site.files.at("1000.dat");
    // The fields have no offsets or tags, so they must be read strictly in the order written. One
    // wrong length would shift everything after it.
    LittleEndianReader r(first);
    ASSERT_TRUE(r.Skip(1));
    const int32_t flags = *r.ReadInt32();
    // Most of these bits are not set by hand: the map name brings the hotspot flag, the start view
    // its position flag, and logo, sound and mask their own. Only the last two named in extraFlags
    // are passed in directly.
    EXPECT_EQ(flags, SiteFormat::FLAG_LOGO_SAVED | SiteFormat::FLAG_SOUND_SAVED |
                         SiteFormat::FLAG_MASK_SAVED | SiteFormat::FLAG_START_POS_SAVED |
                         SiteFormat::FLAG_SKIPPED_FIELD | SiteFormat::FLAG_USE_HOTSPOTS |
                         SiteFormat::FLAG_LOOP_SOUND);
    // This string is present because FLAG_SKIPPED_FIELD is set. Without the flag the next field
    // follows the flags at once, which the fixed offsets in the broken variants test depend on.
    ASSERT_TRUE(r.Skip(*r.ReadInt8()));
    // Copied into a string because descrambling works in place and must not touch the packed file.
    std::string mapName(*r.ReadBytes(*r.ReadInt8()));
    SiteFormat::ScrambleMapName(mapName);
    EXPECT_EQ(mapName, "GROUP");
    ASSERT_EQ(r.ReadUint8(), 3);
    std::vector<std::string> titles;
    for (int i = 0; i < 3; ++i) {
        std::string title(*r.ReadBytes(*r.ReadInt8()));
        SiteFormat::ScrambleTitle(title);
        // The code page depends on the title's position, so the index must be passed along. The
        // bytes have to be descrambled before they are decoded to UTF-8.
        titles.push_back(SiteFormat::DecodeText(SiteFormat::TitleCodePage(i), title).utf8);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Küçük", "Small", "صغير"}));
    // Sphere yaw 92 corresponds to view yaw -92, and adding 2 gives the stored -90. Comparing the
    // optional itself makes a read past the end fail as a mismatch.
    EXPECT_EQ(r.ReadFloat64(),
              -90.0);  // the view yaw facing the sphere's 92, plus the 2 the reader takes off
    EXPECT_EQ(r.ReadFloat64(), 10.0);
    EXPECT_EQ(r.ReadFloat64(), 60.0);
    // Four int32 values in a row: level count, start level, segments and tile pixels. These 16
    // bytes come directly before the level headers.
    EXPECT_EQ(r.ReadInt32(), 5);
    EXPECT_EQ(r.ReadInt32(), 3);
    EXPECT_EQ(r.ReadInt32(), 24);
    EXPECT_EQ(r.ReadInt32(), 4);
    std::vector<std::string> levelHeaders;
    for (int level = 0; level < 5; ++level) {
        // The size is an int16 here, unlike the one-byte lengths of the names and titles above.
        std::string levelHeader(*r.ReadBytes(*r.ReadInt16()));
        SiteFormat::ScrambleLevelHeader(levelHeader);
        EXPECT_EQ(levelHeader, site.header.levelHeaders[level]);
        levelHeaders.push_back(levelHeader);
    }

    // Level-0 records, nearest to the start view (yaw 92, pitch 10) first; every tile once.
    std::vector<int> indices;
    // The records have no count in front of them: they run from the end of the header to the end
    // of the file, each an index, a size and that many bytes.
    while (r.Remaining() > 0) {
        const int32_t index = *r.ReadInt32();
        const int32_t size = *r.ReadInt32();
        ASSERT_TRUE(r.ReadBytes(size));
        indices.push_back(index);
    }
    ASSERT_EQ(static_cast<int>(indices.size()), perLevel);
    const std::vector<TileGridCell> cells = TileGrid::Cells(24);
    // Cells are 15 degrees apart in yaw. From the start view (92, 10), the cell at (90, 15) is 2
    // degrees off in yaw and 5 in pitch, while the one at pitch 0 would be 10 off in pitch.
    EXPECT_DOUBLE_EQ(cells[indices[0]].yaw, 90);
    EXPECT_DOUBLE_EQ(cells[indices[0]].pitch, 15);
    std::vector<int> sorted = indices;
    // The records are in order of distance, so they are sorted first. A result of exactly 0, 1, 2
    // and so on shows that no tile is doubled or left out.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < perLevel; ++i) EXPECT_EQ(sorted[i], i);

    // A tile file is its whole-level record's body; header + body is a JPEG of the level's tile size.
    LittleEndianReader level2(site.files.at("3000.dat"));
    const int32_t index = *level2.ReadInt32();
    const std::string_view body = *level2.ReadBytes(*level2.ReadInt32());
    EXPECT_EQ(body, site.files.at(SiteFormat::TileFileName(2, index)));
    // Finding the scan data exactly at the end of the header proves that the two parts join into
    // one JPEG with nothing between them.
    EXPECT_EQ(SitePacker::ScanDataOffset(levelHeaders[2] + std::string(body)), levelHeaders[2].size());

    const SiteFormat::ImagePair logo = SiteFormat::DecodeImagePair(site.files.at("2999.dat"));
    ASSERT_EQ(logo.pictures.size(), 2u);
    EXPECT_EQ(logo.pictures[0].substr(0, 2), "\xFF\xD8");
    // The check starts at byte 1 because a PNG signature begins with the non-text byte 0x89.
    EXPECT_EQ(logo.pictures[1].substr(1, 3), "PNG");
    EXPECT_EQ(site.files.at("3999.dat").substr(0, 4), "RIFF");
    EXPECT_EQ(site.files.at("4999.dat").substr(1, 3), "PNG");
}

TEST(SitePackerTest, SameOptionsGiveTheSameBytes) {
    // Both sources are packed twice with a stereo shift, so anything that varied between runs,
    // such as unseeded noise or unordered output, would show as differing bytes.
    for (TileSource source : {TileSource::Pattern, TileSource::Flat}) {
        SiteOptions options = SmallSite();
        options.stereo = true;
        options.source = source;
        options.stereoShift = 120;
        const PackedSite a = PackOrFail(options);
        const PackedSite b = PackOrFail(options);
        EXPECT_EQ(a.files, b.files);
        EXPECT_EQ(a.thumbnail, b.thumbnail);
        EXPECT_TRUE(a.files.count("5999.dat"));  // a stereo pair carries the badge
        EXPECT_EQ(a.folder, "360_SMALL_STEREO");
    }
}

TEST(SitePackerTest, BadOptionsAreRefused) {
    // A plain function pointer is enough because the lambdas below capture nothing.
    struct Case {
        const char* what;
        void (*change)(SiteOptions&);
    };
    // Each entry makes one change to the valid baseline, so a refusal can be put down to that
    // change. Titles are tied to a position: ğ has no place in the third title's Arabic code page,
    // nor ب in the first one's Turkish. The 127 byte limit is the largest length a signed byte can
    // hold, and start level 2 is too high because the baseline has levels 0 and 1.
    const std::vector<Case> cases = {
        {"Turkish letter in the Arabic title", [](SiteOptions& o) { o.titles = "a;b;ğ"; }},
        {"Arabic letter in the Turkish title", [](SiteOptions& o) { o.titles = "ب;b"; }},
        {"title over 127 bytes", [](SiteOptions& o) { o.titles = std::string(128, 'x'); }},
        {"map name ../x", [](SiteOptions& o) { o.mapName = "../x"; }},
        {"25 segments", [](SiteOptions& o) { o.segments = 25; }},
        {"tile pixels 0", [](SiteOptions& o) { o.tilePixels = 0; }},
        {"11 levels", [](SiteOptions& o) { o.levelCount = 11; }},
        {"start level past the top", [](SiteOptions& o) { o.startLevel = 2; }},
        {"quality 0", [](SiteOptions& o) { o.quality = 0; }},
        {"id with a slash", [](SiteOptions& o) { o.id = "a/b"; }},
        {"flag 64 by hand", [](SiteOptions& o) { o.extraFlags = 64; }},
        {"flag 256 without a pair", [](SiteOptions& o) { o.extraFlags = 256; }},
        {"pictures missing", [](SiteOptions& o) { o.source = TileSource::Pictures; }},
    };
    // The baseline must pass first, or the refusals below would prove nothing. CheckOptions
    // returns something true when it has an objection.
    EXPECT_FALSE(SitePacker::CheckOptions(SmallSite()));
    for (const Case& c : cases) {
        SiteOptions options = SmallSite();
        c.change(options);
        EXPECT_TRUE(SitePacker::CheckOptions(options)) << c.what;
        // Packing has to refuse the same options by itself, with a message, even if the caller
        // skipped the check.
        const PackResult result = SitePacker::Pack(options);
        EXPECT_FALSE(result.site) << c.what;
        EXPECT_FALSE(result.error.empty()) << c.what;
    }
}

TEST(SitePackerTest, BrokenVariantsChangeWhatTheyName) {
    SiteOptions options = SmallSite();
    options.source = TileSource::Flat;
    options.levelCount = 1;
    const PackedSite good = PackOrFail(options);
    // The first level-0 record starts here: its tile index is at +0, its JPEG size at +4 and its
    // bytes at +8.
    const size_t headerEnd = SiteFormat::EncodeSiteHeader(good.header).size();
    const size_t levelHeaders = LevelHeadersOffset(good.header);
    // Start of the four int32 values, so segments are at +8 and tile pixels at +12. The offsets
    // are measured on the good site and fit the broken ones only where the variant overwrites a
    // value without changing the length before it.
    const size_t geometry = levelHeaders - 16;  // level count, start level, segments, tile pixels

    const auto readInt32 = [](const std::string& bytes, size_t at) {
        LittleEndianReader r(bytes, at);
        return *r.ReadInt32();
    };
    // These checks capture the offsets above, so they need std::function instead of a function
    // pointer.
    struct Case {
        std::string name;
        std::function<void(const std::string&)> check;
    };
    // Byte 6 is the first title's length because this site has neither the skipped field nor a map
    // name: one leading byte, flags in bytes 1 to 4, title count in byte 5. Stored as 200, it
    // reads as -56 when taken as a signed byte. An oversized JPEG size is compared with what
    // remains after the record's index and size, hence the 8.
    const std::vector<Case> cases = {
        {"negative-jpeg-size", [&](const std::string& b) { EXPECT_LT(readInt32(b, headerEnd + 4), 0); }},
        {"oversized-jpeg-size",
         [&](const std::string& b) {
             EXPECT_GT(readInt32(b, headerEnd + 4), static_cast<int32_t>(b.size() - headerEnd - 8));
         }},
        {"negative-header-size",
         [&](const std::string& b) {
             LittleEndianReader r(b, levelHeaders);
             EXPECT_LT(*r.ReadInt16(), 0);
         }},
        {"level-count-0", [&](const std::string& b) { EXPECT_EQ(readInt32(b, geometry), 0); }},
        {"level-count-1000", [&](const std::string& b) { EXPECT_EQ(readInt32(b, geometry), 1000); }},
        {"segments-0", [&](const std::string& b) { EXPECT_EQ(readInt32(b, geometry + 8), 0); }},
        {"segments-25", [&](const std::string& b) { EXPECT_EQ(readInt32(b, geometry + 8), 25); }},
        {"tile-pixels-0", [&](const std::string& b) { EXPECT_EQ(readInt32(b, geometry + 12), 0); }},
        {"title-length-200", [&](const std::string& b) { EXPECT_EQ(static_cast<uint8_t>(b[6]), 200); }},
        {"map-name-dotdot",
         [&](const std::string& b) {
             // A map name is inserted here, which moves all later fields, so this check reads from
             // the front. The flag must be set too, since it announces the name.
             LittleEndianReader r(b, 1);
             EXPECT_TRUE(*r.ReadInt32() & SiteFormat::FLAG_USE_HOTSPOTS);
             std::string name(*r.ReadBytes(*r.ReadInt8()));
             SiteFormat::ScrambleMapName(name);
             EXPECT_EQ(name, "../x");
         }},
        {"not-found-page",
         [&](const std::string& b) { EXPECT_NE(b.find("404 Not Found"), std::string::npos); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<BrokenVariant> variant = SitePacker::VariantByName(c.name);
        ASSERT_TRUE(variant);
        // A fresh copy for each variant keeps the changes from piling up.
        PackedSite broken = good;
        // Break returns an error, so false means that it worked.
        ASSERT_FALSE(SitePacker::Break(broken, *variant));
        EXPECT_NE(broken.files.at("1000.dat"), good.files.at("1000.dat"));
        c.check(broken.files.at("1000.dat"));
    }

    PackedSite cut = good;
    // Truncation needs a file name and a length, which is why it is tested apart from the table. A
    // repeat at 17 bytes is an error because the file already has that length, and so is a file
    // name the site does not contain.
    ASSERT_FALSE(SitePacker::Break(cut, BrokenVariant::Truncate, "1000.dat", 17));
    EXPECT_EQ(cut.files.at("1000.dat"), good.files.at("1000.dat").substr(0, 17));
    EXPECT_TRUE(SitePacker::Break(cut, BrokenVariant::Truncate, "1000.dat", 17));  // not shorter
    EXPECT_TRUE(SitePacker::Break(cut, BrokenVariant::Truncate, "9999.dat", 1));
    EXPECT_FALSE(SitePacker::VariantByName("no-such-variant"));
    // The eleven variants in the table and Truncate make 12, so adding a variant fails here until
    // the count is raised.
    EXPECT_EQ(SitePacker::VariantNames().size(), 12u);
}

TEST(SitePackerTest, TilesAreGnomonicViewsThatReadUnmirrored) {
    // A point to the left of a tile's centre looks to a smaller yaw, one above to a larger pitch.
    EXPECT_LT(TileRenderer::DirectionOf(-0.1, 0, 0, 0).yaw, 0);
    // The first two arguments are offsets from the tile's centre and the last two the centre's yaw
    // and pitch. With zero offsets the centre itself must come back, and -170 must not turn into
    // 190.
    EXPECT_GT(TileRenderer::DirectionOf(0, 0.1, 0, 0).pitch, 0);
    EXPECT_NEAR(TileRenderer::DirectionOf(0, 0, 90, 0).yaw, 90, 1e-4);
    EXPECT_NEAR(TileRenderer::DirectionOf(0, 0, 0, -45).pitch, -45, 1e-4);
    EXPECT_NEAR(TileRenderer::DirectionOf(0, 0, -170, 30).yaw, -170, 1e-4);

    // Tile 1 of 24 segments is centred at yaw 15: its left half lies in the sector from 0, its right half in
    // the one from 15; tile 3 of 48 segments (yaw 22.5) is one sector's colour.
    const CompassPattern pattern("TEST", false);
    // 24 segments of 64 pixels make 1536 pixels round, which is also where the 360.0 / 1536
    // degrees per pixel below come from.
    const auto levels24 = TileGrid::Build({24, 24 * 64, 1, 24 * 64, 24 * 64});
    const platform::Bitmap tile = TileRenderer::RenderTile(pattern, levels24[0][1], false, 360.0 / 1536, 7);
    ASSERT_EQ(tile.Width(), 64);
    const int row = 48;  // below the labels on the horizon
    // Sectors are 15 degrees wide. Column 16 is left of the centre at yaw 15 and so in sector 12;
    // column 48 is right of it, in sector 13. A mirrored tile would swap the two colours. The
    // pattern carries noise, so the comparison allows its amplitude plus one.
    EXPECT_LE(ChannelDistance(tile.GetPixel(16, row), CompassPattern::SectorColor(12)),
              CompassPattern::NOISE_AMPLITUDE + 1);
    EXPECT_LE(ChannelDistance(tile.GetPixel(48, row), CompassPattern::SectorColor(13)),
              CompassPattern::NOISE_AMPLITUDE + 1);

    // A stereo tile is twice as wide; the right eye differs (parallax and its own marks).
    const auto levels48 = TileGrid::Build({48, 48 * 32, 1, 48 * 32, 48 * 32});
    const platform::Bitmap pair =
        TileRenderer::RenderTile(CompassPattern("TEST", true), levels48[0][3], true, 0.2, 7);
    ASSERT_EQ(pair.Width(), 64);
    ASSERT_EQ(pair.Height(), 32);
    EXPECT_LE(ChannelDistance(pair.GetPixel(4, 28), CompassPattern::SectorColor(13)),
              CompassPattern::NOISE_AMPLITUDE + 1);
    // The right eye starts at column 32, so column 36 is the same spot as column 4 in the left
    // eye.
    EXPECT_LE(ChannelDistance(pair.GetPixel(36, 28), CompassPattern::SectorColor(13)),
              CompassPattern::NOISE_AMPLITUDE + 1);

    // Sectors count from yaw -180: (0 + 180) / 15 is 12, and 179.9 gives 23.99, cut to 23. Yaw 180
    // is the same direction as -180 and has to wrap to 0, not become 24.
    EXPECT_EQ(CompassPattern::SectorOf(-180), 0);
    EXPECT_EQ(CompassPattern::SectorOf(0), 12);
    EXPECT_EQ(CompassPattern::SectorOf(179.9), 23);
    EXPECT_EQ(CompassPattern::SectorOf(180), 0);
    // Neighbours, including 23 and 0, must differ clearly, or the colour checks on tiles could not
    // tell one sector from the next.
    for (int s = 0; s < 24; ++s)
        EXPECT_GT(ChannelDistance(CompassPattern::SectorColor(s), CompassPattern::SectorColor((s + 1) % 24)),
                  20);
    EXPECT_EQ(CompassPattern::YawLabel(90), "E");
    EXPECT_EQ(CompassPattern::YawLabel(-90), "W");
    EXPECT_EQ(CompassPattern::YawLabel(-165), "-165");
}

TEST(SitePackerTest, EquirectPicturesAreSampledByDirection) {
    // Column 0 is yaw -180, row 0 pitch +90: paint the quadrant of positive yaw and pitch red.
    platform::Bitmap picture(72, 36);
    for (int y = 0; y < 36; ++y) {
        // One pixel covers 5 degrees, so column 36 is yaw 0 and row 18 is the horizon. Yaw 45,
        // pitch 45 falls on column 45, row 9, which is red.
        for (int x = 0; x < 72; ++x) picture.SetPixel(x, y, (x >= 36 && y < 18) ? 0xFFFF0000 : 0xFF0000FF);
    }
    const platform::Bitmap none;
    const EquirectSource source(picture, none);
    EXPECT_EQ(source.Sample({45, 45, 0.7}, 0, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(source.Sample({-45, 45, 0.7}, 0, 1, 0), 0xFF0000FFu);
    // The second argument is 1 here, yet the colour still comes from the one picture supplied,
    // since the other is empty.
    EXPECT_EQ(source.Sample({45, -45, 0.7}, 1, 1, 0), 0xFF0000FFu);

    // A level coarser than the picture samples it scaled down: one-pixel stripes become their mean grey.
    platform::Bitmap stripes(256, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 256; ++x) stripes.SetPixel(x, y, x % 2 == 1 ? 0xFFFFFFFF : 0xFF000000);
    }
    const EquirectSource striped(stripes, none);
    // The centre of pixel (128, 64).
    const Direction centre{128.5 * 360 / 256 - 180, 90 - 64.5 * 180 / 128, 1};
    EXPECT_EQ(striped.Sample(centre, 0, 360.0 / 256, 0), 0xFF000000u);
    // At 360 / 128 degrees a sample spans two columns, one black and one white: 255 / 2 is 127.5,
    // rounded to 0x80. At 360 / 32 it spans eight, four of each, with the same mean.
    EXPECT_EQ(striped.Sample(centre, 0, 360.0 / 128, 0), 0xFF808080u);
    EXPECT_EQ(striped.Sample(centre, 0, 360.0 / 32, 0), 0xFF808080u);
}

TEST(SitePackerTest, FlatTilesAndStrokeFont) {
    const platform::Bitmap tile = FlatTiles::Make(2, 37, 64, 64);
    EXPECT_EQ(tile.GetPixel(2, 2), FlatTiles::TOP_MARK_COLOR);
    // This point is clear of both the corner mark and the number, so it shows the plain tile
    // colour. That colour depends on level and index together, as the next two checks require.
    EXPECT_EQ(tile.GetPixel(60, 20), FlatTiles::Color(2, 37));
    EXPECT_NE(FlatTiles::Color(2, 37), FlatTiles::Color(2, 38));
    EXPECT_NE(FlatTiles::Color(2, 37), FlatTiles::Color(1, 37));
    // The number is inked in the middle.
    int ink = 0;
    for (int y = 16; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) ink += tile.GetPixel(x, y) == FlatTiles::INK_COLOR;
    }
    // A loose lower bound: it shows that a number was drawn without fixing the shape of the
    // digits.
    EXPECT_GT(ink, 20);

    // The point (2, 3) lies on the stroke of the digit, so the distance is zero; it grows to the
    // side. Blank text has no stroke and must not report a distance near zero, or spaces would be
    // inked.
    EXPECT_DOUBLE_EQ(StrokeFont::Distance("1", 2, 3), 0);
    EXPECT_GT(StrokeFont::Distance("1", 3.5, 3), 1);
    EXPECT_GT(StrokeFont::Distance("  ", 3, 3), 0.9);
    EXPECT_DOUBLE_EQ(StrokeFont::TextWidth("N-45"), 22);
}

TEST(SitePackerTest, CatalogueAndMapLines) {
    CatalogueLine line{"Cami", "", "X", "A;B;C", "D;E;F", "T", "", "S"};
    // Empty fields keep their colons, since a reader can tell fields apart only by position. The
    // eight members give nine columns: one of the two blanks before X is added by the formatter.
    EXPECT_EQ(ContentFiles::FormatCatalogueLine(line), "Cami:::X:A;B;C:D;E;F:T::S");
    // A colon inside a field would shift the columns after it, so the line is refused.
    line.title = "a:b";
    EXPECT_FALSE(ContentFiles::FormatCatalogueLine(line));

    MapFile map;
    // The first entry has all its optional parts and the second has none, which leaves just the
    // name and its semicolon. Whole numbers are written without decimals, 120.0 as 120.
    map.entries.push_back({"A", {"Salon", "Hall"}, std::make_pair(120.0, -5.0), true});
    map.entries.push_back({"B", {}, std::nullopt, false});
    map.hotspots.push_back({"A", "B", 10, -5, 40, 30, 0, 72, 0});
    map.title = "Grup;Group";
    map.thumbWidth = 90;
    map.titleSize = 30;
    EXPECT_EQ(ContentFiles::FormatMapFile(map),
              "A;Salon;Hall;[120 -5];<S>\nB;\nA,B,10,-5,40,30,0,72,0\nGrup;Group\n90;30\n");
    EXPECT_EQ(ContentFiles::FormatNumber(-0.25), "-0.25");

    const std::string wav = ContentFiles::ToneWav(440, 100, 8000);
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
    // 100 ms at 8000 samples per second is 800 samples of 2 bytes, after a 44 byte header: 1644
    // bytes in all.
    EXPECT_EQ(wav.size(), 44u + 800 * 2);
}

TEST(SitePackerTest, DemoSitesHaveTheirShapes) {
    const std::vector<SiteOptions> sites = DemoContent::Sites();
    ASSERT_EQ(sites.size(), 5u);
    for (const SiteOptions& site : sites) EXPECT_FALSE(SitePacker::CheckOptions(site)) << site.id;
    const SiteOptions& mono = sites[0];
    EXPECT_EQ(mono.segments * mono.tilePixels, 1536);
    EXPECT_EQ(SiteFormat::FirstFullLevel(mono.startLevel, mono.levelCount, false), 2);  // level 1 skipped
    // Levels 0 to 2 are loaded whole, so of the four levels just the top one is left to be read
    // tile by tile.
    EXPECT_EQ(SiteFormat::WholeLevelCount(1536, mono.startLevel), 3);                   // level 3 by tiles
    EXPECT_EQ(mono.levelCount, 4);
    EXPECT_TRUE(sites[1].stereo);
    EXPECT_EQ(sites[1].segments, 48);
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(sites[i].mapName, DemoContent::GROUP_MAP_NAME);
        // The mask pitch is tested for being set, not for its value.
        EXPECT_TRUE(sites[i].logo && sites[i].sound && sites[i].maskBelowPitch);
    }
    for (const CatalogueLine& line : DemoContent::Catalogue())
        EXPECT_TRUE(ContentFiles::FormatCatalogueLine(line));
    const MapFile map = DemoContent::GroupMap();
    EXPECT_EQ(map.entries.size(), 3u);
    EXPECT_EQ(map.hotspots.size(), 4u);
}

TEST(SitePackerTest, TheBuildInstallsTheDemoContent) {
    // The directory comes from a compile-time definition, and the content must already be
    // installed there before this test runs.
    const std::filesystem::path data = std::filesystem::path(TESSARIC_APP_DIR) / "data";
    const auto read = [](const std::filesystem::path& path) {
        // Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an
        // empty string and so fails the comparison.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string catalogue;
    for (const CatalogueLine& line : DemoContent::Catalogue())
        catalogue += *ContentFiles::FormatCatalogueLine(line) + "\n";
    EXPECT_EQ(read(data / "all.dat"), catalogue);
    EXPECT_EQ(read(data / "map" / "DEMO_GROUP.dat"), ContentFiles::FormatMapFile(DemoContent::GroupMap()));

    // One of the group's sites, file for file as the tool makes it now.
    const PackedSite site = PackOrFail(DemoContent::Sites()[2]);
    const std::filesystem::path folder = data / "demo" / site.folder;
    // Counting what is in the folder also catches leftovers from an earlier build, which the
    // comparison by name below would miss.
    size_t installed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        installed += entry.is_regular_file();
    // Its files and, for the group's map page, its thumbnail.
    EXPECT_EQ(installed, site.files.size() + 1);
    for (const auto& [name, bytes] : site.files) EXPECT_EQ(read(folder / name), bytes) << name;
    // The thumbnail is installed twice: in the shared folder that its name points to, and inside
    // the site's own folder as tn.jpg.
    EXPECT_EQ(read(data / "demo" / site.thumbnailName), site.thumbnail);
    EXPECT_EQ(read(folder / "tn.jpg"), site.thumbnail);
    // For the other sites this looks only for the header file and does not compare any bytes.
    for (const char* other : {"360_DEMO_MONO", "360_DEMO_PAIR_STEREO", "360_DEMO_B", "360_DEMO_C"}) {
        EXPECT_TRUE(std::filesystem::exists(data / "demo" / other / "1000.dat")) << other;
    }
}
