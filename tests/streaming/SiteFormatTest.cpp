/*
 * Pins the byte layout of a site's files and the names they carry. The writing functions of
 * SiteFormat produce bytes, which the tests compare with fixed values, take apart field by field
 * with LittleEndianReader, or hand back to the matching decoders. Reading a layout without its
 * decoder matters because a writer and a decoder that share a mistake would still agree with each
 * other. The tests work in memory and share no state, only the small helpers that build the sample
 * bytes and a full sample header.
 */
#include "streaming/SiteFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The step of 7 has no common factor with 256, so any 256 neighbouring bytes all differ and a
// shifted or swapped byte shows. The cast wraps the value: index 36 gives 255, index 37 gives 262,
// stored as 6.
std::string Counting(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

// Plain char may be signed. Without the cast a byte of 0xC8 could compare as -56 instead of 200.
uint8_t At(const std::string& bytes, size_t i) {
    return static_cast<uint8_t>(bytes[i]);
}

// A header with every optional field.
SiteFormat::SiteHeader FullHeader() {
    SiteFormat::SiteHeader header;
    // The flags decide which optional fields are written. A field filled in below without its flag
    // would not reach the stream.
    header.flags = SiteFormat::FLAG_SKIPPED_FIELD | SiteFormat::FLAG_USE_HOTSPOTS |
                   SiteFormat::FLAG_START_POS_SAVED | SiteFormat::FLAG_STEREO_PAIR;
    header.skippedField = "12345";
    header.mapName = "GROUP";
    // Three different titles of equal length: a wrong order shows in the text, not in the sizes.
    header.titles = {"Tr", "En", "Ar"};
    header.fileYaw = 92;
    header.filePitch = -5;
    header.fileFov = 60;
    header.levelCount = 3;
    header.startLevel = 0;
    header.numSegments = 24;
    header.tilePixels = 64;
    header.stereoShift = 150;
    // One entry for each of the three levels. The sizes 40 and 600 exceed the 30 bytes that
    // scrambling covers and 20 stays below it; each level has its own letter, so mixed-up levels
    // are noticed.
    header.levelHeaders = {std::string(40, 'a'), std::string(20, 'b'), std::string(600, 'c')};
    return header;
}

}  // namespace

// Works out each expected byte from the key constants, then applies the same operation again. Both
// kinds undo themselves: a second XOR with the same key cancels the first, and key - (key - b) is
// b again modulo 256.
TEST(SiteFormatTest, ScramblingTouchesExactlyTheBoundaryBytesAndUndoesItself) {
    using Op = void (*)(std::span<char>);
    struct Case {
        const char* name;
        // The function pointer also selects the formula for the expected bytes in the loop below.
        Op op;
        size_t length;
        size_t scrambled;  // how many leading bytes must change
    };
    // Lengths just below, at and just above the limits of 30 and 100 bytes catch an off-by-one.
    // Length 0 checks that an empty span is accepted. Titles and map names are scrambled over
    // their whole length.
    const std::vector<Case> cases = {
        {"level header 0", SiteFormat::ScrambleLevelHeader, 0, 0},
        {"level header 20", SiteFormat::ScrambleLevelHeader, 20, 20},
        {"level header 29", SiteFormat::ScrambleLevelHeader, 29, 29},
        {"level header 30", SiteFormat::ScrambleLevelHeader, 30, 30},
        {"level header 31", SiteFormat::ScrambleLevelHeader, 31, 30},
        {"level header 600", SiteFormat::ScrambleLevelHeader, 600, 30},
        {"pair picture 99", SiteFormat::ScrambleImagePairPicture, 99, 99},
        {"pair picture 100", SiteFormat::ScrambleImagePairPicture, 100, 100},
        {"pair picture 101", SiteFormat::ScrambleImagePairPicture, 101, 100},
        {"title 5", SiteFormat::ScrambleTitle, 5, 5},
        {"title 127", SiteFormat::ScrambleTitle, 127, 127},
        {"map name 10", SiteFormat::ScrambleMapName, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = Counting(c.length);
        std::string bytes = original;
        c.op(bytes);
        for (size_t j = 0; j < c.length; ++j) {
            // Starts as the original byte, so every position from c.scrambled on must come out
            // unchanged.
            uint8_t expected = At(original, j);
            if (j < c.scrambled) {
                if (c.op == SiteFormat::ScrambleLevelHeader) {
                    // The key is shifted by the position modulo 3 before its low byte is taken:
                    // byte 4 uses a shift of 1, byte 5 a shift of 2, byte 6 none.
                    expected ^= static_cast<uint8_t>((SiteFormat::LEVEL_HEADER_KEY >> (j % 3)) & 0xFF);
                } else if (c.op == SiteFormat::ScrambleImagePairPicture) {
                    expected ^= SiteFormat::IMAGE_PAIR_KEY;
                } else if (c.op == SiteFormat::ScrambleTitle) {
                    // The subtraction runs in int and may go below zero; the cast brings it back
                    // modulo 256.
                    expected = static_cast<uint8_t>(SiteFormat::TITLE_KEY - expected);
                } else {
                    // The last branch stands for ScrambleMapName, the one operation left in the
                    // table. Another operation added there needs its own branch.
                    expected = static_cast<uint8_t>(SiteFormat::MAP_NAME_KEY - expected);
                }
            }
            ASSERT_EQ(At(bytes, j), expected) << "byte " << j;
        }
        c.op(bytes);
        EXPECT_EQ(bytes, original);
    }
}

// The scrambling test takes its expected bytes from the same constant, so it would still pass with
// a degenerate key. This test checks the key itself.
TEST(SiteFormatTest, LevelHeaderKeyUsesMoreThanItsLowByte) {
    // The three shifted keys differ, so the operation really depends on j mod 3.
    const auto k0 = SiteFormat::LEVEL_HEADER_KEY & 0xFF;
    // Shifting before masking brings bit 8 of the key down into bit 7, so a key cut to one byte
    // gives another result wherever that bit is set.
    const auto k1 = (SiteFormat::LEVEL_HEADER_KEY >> 1) & 0xFF;
    const auto k2 = (SiteFormat::LEVEL_HEADER_KEY >> 2) & 0xFF;
    EXPECT_NE(k0, k1);
    EXPECT_NE(k1, k2);
    // XOR with a zero byte changes nothing and would leave every third byte readable.
    EXPECT_NE(k0, 0u);
    EXPECT_NE(k1, 0u);
    EXPECT_NE(k2, 0u);
}

// The number in a name is (level + 1) * 1000 plus the item. Tiles are counted from 1 within the
// block: level 1, tile 791 gives 2000 + 791 + 1 = 2792.
TEST(SiteFormatTest, FileNamesFollowTheLevelBlocks) {
    EXPECT_EQ(SiteFormat::DataFileName(0, 0), "1000.dat");
    EXPECT_EQ(SiteFormat::DataFileName(2, 0), "3000.dat");
    EXPECT_EQ(SiteFormat::TileFileName(3, 0), "4001.dat");
    EXPECT_EQ(SiteFormat::TileFileName(1, 791), "2792.dat");
    // The underscore appears here with equal arguments, and not with 3 and 2 or 2 and 3.
    EXPECT_EQ(SiteFormat::WholeLevelFileName(3, 3), "4000_.dat");
    EXPECT_EQ(SiteFormat::WholeLevelFileName(3, 2), "4000.dat");
    EXPECT_EQ(SiteFormat::WholeLevelFileName(2, 3), "3000.dat");
    // These items belong to level 0 but reach past its block: 2999 is 1000 + 1999. They end up as
    // the last number of the following blocks, far from the low numbers where tiles start.
    EXPECT_EQ(SiteFormat::DataFileName(0, SiteFormat::LOGO_PAIR_ITEM), "2999.dat");
    EXPECT_EQ(SiteFormat::DataFileName(0, SiteFormat::SOUND_ITEM), "3999.dat");
    EXPECT_EQ(SiteFormat::DataFileName(0, SiteFormat::VIEW_MASK_ITEM), "4999.dat");
    EXPECT_EQ(SiteFormat::DataFileName(0, SiteFormat::STEREO_BADGE_ITEM), "5999.dat");
    EXPECT_EQ(SiteFormat::SiteFolderName("ISTANBUL_X", false), "360_ISTANBUL_X");
    EXPECT_EQ(SiteFormat::SiteFolderName("ISTANBUL_X", true), "360_ISTANBUL_X_STEREO");
    EXPECT_EQ(SiteFormat::MapFileName("DEMO_GROUP"), "map/DEMO_GROUP.dat");
    EXPECT_EQ(SiteFormat::LogoBlockName("DEMO_GROUP"), "DEMO_GROUP_LOGO_DAT");
    EXPECT_EQ(SiteFormat::MaskBlockName("DEMO_GROUP"), "DEMO_GROUP_MASK");
}

// Accepted names have 1 to 64 characters; the samples use ASCII letters, digits, underscore and
// hyphen. A map name becomes part of a path, as in map/DEMO_GROUP.dat, so separators and dots must
// not get through.
TEST(SiteFormatTest, MapNamesOutsideTheSafeSetAreRefused) {
    EXPECT_TRUE(SiteFormat::IsSafeMapName("DEMO_GROUP"));
    EXPECT_TRUE(SiteFormat::IsSafeMapName("a-b_9"));
    EXPECT_TRUE(SiteFormat::IsSafeMapName(std::string(64, 'x')));
    for (const std::string& bad :
         std::vector<std::string>{"", "../x", "a/b", "a.b", "a b", "\xC3\xA7", std::string(65, 'x')}) {
        EXPECT_FALSE(SiteFormat::IsSafeMapName(bad)) << bad;
    }
    // The explicit length keeps the zero byte in the string. Built from the literal alone, it
    // would end after the first letter.
    EXPECT_FALSE(SiteFormat::IsSafeMapName(std::string("a\0b", 3)));
}

TEST(SiteFormatTest, CodePagesDecodeTheirOwnLettersAndMarkUndefinedBytes) {
    using CP = SiteFormat::CodePage;
    // A Turkish-only letter: 0xF0 is g-breve in 1254 and eth in 1252.
    EXPECT_EQ(SiteFormat::DecodeText(CP::Windows1254, "\xF0").utf8, "\xC4\x9F");
    // The same byte as above, read with the other page, gives another letter. Text decoded with
    // the wrong page therefore changes without any error.
    EXPECT_EQ(SiteFormat::DecodeText(CP::Windows1252, "\xF0").utf8, "\xC3\xB0");
    EXPECT_EQ(SiteFormat::DecodeText(CP::Windows1254, "\xDD\xFE").utf8,
              "\xC4\xB0\xC5\x9F");  // dotted I, s-cedilla
    // An Arabic letter: 0xC8 is beh in 1256.
    EXPECT_EQ(SiteFormat::DecodeText(CP::Windows1256, "\xC8").utf8, "\xD8\xA8");
    EXPECT_EQ(SiteFormat::DecodeText(CP::Windows1252, "\x80").utf8, "\xE2\x82\xAC");

    // Byte 0x81 has no character in 1252. It becomes U+FFFD, three bytes in UTF-8, and is counted,
    // while the text around it survives. The z also ends the hex escape; a hex digit in its place
    // would be read as part of it.
    const SiteFormat::DecodedText undefined = SiteFormat::DecodeText(CP::Windows1252, "a\x81z");
    EXPECT_EQ(undefined.utf8, "a\xEF\xBF\xBDz");
    EXPECT_EQ(undefined.undefinedBytes, 1);
    EXPECT_EQ(SiteFormat::DecodeText(CP::Windows1254, "\x8E\x9E").undefinedBytes, 2);
    // Page 1256 assigns characters to these bytes, so the set of undefined bytes has to be kept
    // per page.
    EXPECT_EQ(SiteFormat::DecodeText(CP::Windows1256, "\x81\x8D\x8E\x8F\x90\x9D").undefinedBytes, 0);

    // Titles 0 and 1 use the Turkish page; 2 and the later index tried here use the Arabic one.
    EXPECT_EQ(SiteFormat::TitleCodePage(0), CP::Windows1254);
    EXPECT_EQ(SiteFormat::TitleCodePage(1), CP::Windows1254);
    EXPECT_EQ(SiteFormat::TitleCodePage(2), CP::Windows1256);
    EXPECT_EQ(SiteFormat::TitleCodePage(5), CP::Windows1256);
}

TEST(SiteFormatTest, EncodingRoundTripsEveryDefinedByteAndRefusesMissingCharacters) {
    using CP = SiteFormat::CodePage;
    for (CP page : {CP::Windows1252, CP::Windows1254, CP::Windows1256}) {
        // Byte 0 is left out, so the test says nothing about it.
        for (int b = 1; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const SiteFormat::DecodedText text = SiteFormat::DecodeText(page, byte);
            // An undefined byte has become U+FFFD, which cannot be turned back into the byte it
            // came from.
            if (text.undefinedBytes > 0) continue;
            EXPECT_EQ(SiteFormat::EncodeText(page, text.utf8), byte)
                << "page " << static_cast<int>(page) << " " << b;
        }
    }
    EXPECT_EQ(SiteFormat::EncodeText(CP::Windows1254, "Ayasofya Camii"), "Ayasofya Camii");
    EXPECT_FALSE(SiteFormat::EncodeText(CP::Windows1252, "\xC4\x9F"));  // g-breve is not in 1252
    EXPECT_FALSE(SiteFormat::EncodeText(CP::Windows1254, "\xD8\xA8"));  // beh is not in 1254
    // The replacement character is refused, so text that lost a byte in decoding cannot be written
    // back unnoticed.
    EXPECT_FALSE(SiteFormat::EncodeText(CP::Windows1256, "\xEF\xBF\xBD"));
    EXPECT_FALSE(SiteFormat::EncodeText(CP::Windows1252, "\xC3"));      // cut-off sequence
    EXPECT_FALSE(SiteFormat::EncodeText(CP::Windows1252, "\xC0\x80"));  // overlong
}

TEST(SiteFormatTest, ReaderReadsLittleEndianAndSignedLengthBytes) {
    std::string bytes;
    SiteFormat::AppendInt16(bytes, -2);
    SiteFormat::AppendInt32(bytes, 0x12345678);
    SiteFormat::AppendFloat64(bytes, 92.5);
    bytes += "\x7F\x80\xC8";
    // The int16 fills bytes 0 and 1, so byte 2 is the lowest byte of 0x12345678. This fixes the
    // byte order itself; a writer and reader that were both big-endian would pass the reads below.
    EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 0x78u);

    LittleEndianReader reader(bytes);
    EXPECT_EQ(reader.ReadInt16(), -2);
    EXPECT_EQ(reader.ReadInt32(), 0x12345678);
    EXPECT_EQ(reader.ReadFloat64(), 92.5);
    EXPECT_EQ(reader.ReadInt8(), 127);
    EXPECT_EQ(reader.ReadInt8(), -128);
    EXPECT_EQ(reader.ReadInt8(), -56);  // a length byte of 200 is no valid length
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_FALSE(reader.ReadInt8());
}

// A failed read or skip must leave the position alone, so that a caller can try again from the
// same place.
TEST(SiteFormatTest, ReaderRefusesReadsPastTheEndAndKeepsItsPosition) {
    const std::string bytes = "abc";
    LittleEndianReader reader(bytes);
    EXPECT_FALSE(reader.ReadInt32());
    EXPECT_FALSE(reader.ReadFloat64());
    EXPECT_EQ(reader.Position(), 0u);
    EXPECT_FALSE(reader.ReadBytes(-1));
    EXPECT_FALSE(reader.ReadBytes(4));
    EXPECT_FALSE(reader.Skip(-5));
    // Adding this count to the position would overflow, so it has to be compared with the bytes
    // that remain.
    EXPECT_FALSE(reader.Skip(INT64_MAX));
    EXPECT_EQ(reader.ReadBytes(2), "ab");
    // One byte is left and two are needed; the position stays at 2.
    EXPECT_FALSE(reader.ReadInt16());
    EXPECT_EQ(reader.Position(), 2u);
    EXPECT_TRUE(reader.Skip(1));
    // Reading zero bytes at the very end succeeds with an empty result, which differs from a
    // refusal.
    EXPECT_TRUE(reader.ReadBytes(0));
    // The start offset 10 lies beyond the 3 bytes. An unsigned 3 - 10 would wrap to a huge count,
    // so the remainder must be held at 0.
    LittleEndianReader past(bytes, 10);
    EXPECT_EQ(past.Remaining(), 0u);
    EXPECT_FALSE(past.ReadUint8());
}

TEST(SiteFormatTest, ImagePairsRoundTripAndKeepThePictureReadBeforeAFailure) {
    const std::string color = Counting(150);
    const std::string alpha = Counting(40);
    const std::string pair = SiteFormat::EncodeImagePair(color, alpha);
    // Each picture has a 4-byte size before it: 4 + 150 + 4 + 40 = 198.
    ASSERT_EQ(pair.size(), 8 + color.size() + alpha.size());
    EXPECT_NE(pair.substr(4, 100), color.substr(0, 100));
    // The colour picture starts at 4 and its first 100 bytes are scrambled, so from 104 on the
    // last 50 stand as they were.
    EXPECT_EQ(pair.substr(104, 50), color.substr(100));

    const SiteFormat::ImagePair whole = SiteFormat::DecodeImagePair(pair);
    EXPECT_TRUE(whole.error.empty());
    ASSERT_EQ(whole.pictures.size(), 2u);
    EXPECT_EQ(whole.pictures[0], color);
    EXPECT_EQ(whole.pictures[1], alpha);

    // The second size still says 40 but only 39 bytes follow. The colour picture stays usable, and
    // the error names the part that failed.
    const SiteFormat::ImagePair cut = SiteFormat::DecodeImagePair(pair.substr(0, pair.size() - 1));
    ASSERT_EQ(cut.pictures.size(), 1u);
    EXPECT_EQ(cut.pictures[0], color);
    EXPECT_NE(cut.error.find("alpha"), std::string::npos);

    std::string negative;
    SiteFormat::AppendInt32(negative, -4);
    const SiteFormat::ImagePair bad = SiteFormat::DecodeImagePair(negative);
    EXPECT_TRUE(bad.pictures.empty());
    EXPECT_NE(bad.error.find("negative"), std::string::npos);
    // Empty input lacks even the first size and counts as an error, not as a pair without
    // pictures.
    EXPECT_FALSE(SiteFormat::DecodeImagePair("").error.empty());
}

// Walks through the written bytes with the plain reader instead of DecodeSiteHeader, so the order
// and width of each field are fixed independently of the decoder.
TEST(SiteFormatTest, HeaderFieldsStandInTheirOrder) {
    SiteFormat::SiteHeader header = FullHeader();
    const std::string bytes = SiteFormat::EncodeSiteHeader(header);

    LittleEndianReader r(bytes);
    EXPECT_TRUE(r.Skip(1));
    EXPECT_EQ(r.ReadInt32(), header.flags);
    EXPECT_EQ(r.ReadInt8(), 5);
    EXPECT_TRUE(r.Skip(5));
    EXPECT_EQ(r.ReadInt8(), 5);
    // Scrambling works in place, so the bytes are copied out first and the encoded header stays
    // intact.
    std::string mapName(*r.ReadBytes(5));
    SiteFormat::ScrambleMapName(mapName);
    EXPECT_EQ(mapName, "GROUP");
    EXPECT_EQ(r.ReadUint8(), 3);
    for (const char* expected : {"Tr", "En", "Ar"}) {
        EXPECT_EQ(r.ReadInt8(), 2);
        std::string title(*r.ReadBytes(2));
        SiteFormat::ScrambleTitle(title);
        EXPECT_EQ(title, expected);
    }
    EXPECT_EQ(r.ReadFloat64(), 92.0);
    EXPECT_EQ(r.ReadFloat64(), -5.0);
    EXPECT_EQ(r.ReadFloat64(), 60.0);
    EXPECT_EQ(r.ReadInt32(), 3);
    EXPECT_EQ(r.ReadInt32(), 0);
    EXPECT_EQ(r.ReadInt32(), 24);
    EXPECT_EQ(r.ReadInt32(), 64);
    EXPECT_EQ(r.ReadInt32(), 150);
    for (const std::string& levelHeader : header.levelHeaders) {
        EXPECT_EQ(r.ReadInt16(), static_cast<int16_t>(levelHeader.size()));
        std::string copy(*r.ReadBytes(static_cast<int64_t>(levelHeader.size())));
        SiteFormat::ScrambleLevelHeader(copy);
        EXPECT_EQ(copy, levelHeader);
    }
    // Nothing may follow the last level header, because the records begin right there.
    EXPECT_EQ(r.Remaining(), 0u);

    // Without flags 8, 32, 64 and 256 their fields are absent: the title count follows the flags and the
    // level headers follow the tile pixels.
    header.flags = 0;
    header.levelHeaders.clear();
    // 31 bytes: the leading byte, 4 for the flags, the title count, three titles of a length byte
    // and two letters, and four int32 values. The map name, angles and stereo shift are still set
    // in the struct but not written.
    EXPECT_EQ(SiteFormat::EncodeSiteHeader(header).size(), 1u + 4 + 1 + 3 * 3 + 16);
}

TEST(SiteFormatTest, HeaderReaderTakesBackWhatTheWriterWrote) {
    SiteFormat::SiteHeader header = FullHeader();
    // The seven extra bytes stand for the data after a header; the decoder must stop before them
    // and report only its own size.
    const std::string bytes = SiteFormat::EncodeSiteHeader(header) + "records";
    const size_t size = bytes.size() - 7;

    // With false the bytes may be the start of a longer stream; with true they are all there is.
    const SiteFormat::DecodedHeader read = SiteFormat::DecodeSiteHeader(bytes, false);
    ASSERT_EQ(read.status, SiteFormat::HeaderStatus::Complete) << read.error;
    EXPECT_EQ(read.size, size);
    EXPECT_EQ(read.flags, header.flags);
    EXPECT_EQ(read.mapName, "GROUP");
    ASSERT_EQ(read.titles.size(), 3u);
    EXPECT_EQ(read.titles[2], "Ar");
    EXPECT_EQ(read.fileYaw, 92);
    EXPECT_EQ(read.filePitch, -5);
    EXPECT_EQ(read.fileFov, 60);
    EXPECT_EQ(read.levelCount, 3);
    EXPECT_EQ(read.startLevel, 0);
    EXPECT_EQ(read.numSegments, 24);
    EXPECT_EQ(read.tilePixels, 64);
    EXPECT_EQ(read.stereoShift, 150);
    ASSERT_EQ(read.levelHeaders.size(), 3u);
    for (size_t level = 0; level < 3; ++level)
        EXPECT_EQ(read.levelHeaders[level], header.levelHeaders[level]);

    // Every shorter stream waits for more bytes; as a whole file it is refused, except where only level
    // headers are missing: then the levels after the cut have none.
    const size_t levelHeadersAt = size - (2 + 40) - (2 + 20) - (2 + 600);
    for (size_t cut = 0; cut < size; ++cut) {
        SCOPED_TRACE(cut);
        const std::string_view part(bytes.data(), cut);
        EXPECT_EQ(SiteFormat::DecodeSiteHeader(part, false).status, SiteFormat::HeaderStatus::Incomplete);
        const SiteFormat::DecodedHeader whole = SiteFormat::DecodeSiteHeader(part, true);
        if (cut < levelHeadersAt) {
            EXPECT_EQ(whole.status, SiteFormat::HeaderStatus::Refused);
            EXPECT_FALSE(whole.error.empty());
        } else {
            ASSERT_EQ(whole.status, SiteFormat::HeaderStatus::Complete);
            // Each cut is shorter than the header, so the last level header is never whole. Its
            // entry still exists, but empty.
            EXPECT_FALSE(whole.levelHeaders[2]);
            // Level 0 takes 2 + 40 = 42 bytes. At 41 bytes past the start of the level headers it
            // is still one byte short and counts as absent.
            EXPECT_EQ(whole.levelHeaders[0].has_value(), cut >= levelHeadersAt + 42);
        }
    }

    // The guards, and a negative shared-header size.
    header.numSegments = 25;
    // Refused although more bytes could follow: waiting cannot mend a wrong value, so this must
    // not come back as Incomplete.
    EXPECT_EQ(SiteFormat::DecodeSiteHeader(SiteFormat::EncodeSiteHeader(header), false).status,
              SiteFormat::HeaderStatus::Refused);
    // Back to a valid value, so that the next refusal can only come from the size.
    header.numSegments = 24;
    // 40000 does not fit into an int16 and reads back as 40000 - 65536 = -25536.
    header.levelHeaders[1] = std::string(40000, 'x');  // its int16 size is negative
    const SiteFormat::DecodedHeader negative =
        SiteFormat::DecodeSiteHeader(SiteFormat::EncodeSiteHeader(header), false);
    EXPECT_EQ(negative.status, SiteFormat::HeaderStatus::Refused);
    EXPECT_NE(negative.error.find("level 1"), std::string::npos) << negative.error;
}

TEST(SiteFormatTest, TileRecordsHoldIndexSizeAndBody) {
    std::string out;
    SiteFormat::AppendTileRecord(out, 209, "body");
    LittleEndianReader r(out);
    EXPECT_EQ(r.ReadInt32(), 209);
    // The size counts the body alone, not the 8 bytes of index and size before it.
    EXPECT_EQ(r.ReadInt32(), 4);
    EXPECT_EQ(r.ReadBytes(4), "body");
    EXPECT_EQ(out.size(), SiteFormat::TILE_RECORD_HEAD + 4);
}

// CheckGeometry returns something only when it objects, so a false result means the values are
// accepted.
TEST(SiteFormatTest, GeometryGuardsAndLevelRules) {
    EXPECT_FALSE(SiteFormat::CheckGeometry(4, 0, 24, 64));
    // The largest tile size, 4096, together with the last valid start level, 9 of 10.
    EXPECT_FALSE(SiteFormat::CheckGeometry(10, 9, 48, 4096));
    EXPECT_FALSE(SiteFormat::CheckGeometry(1, 0, 48, 1));
    struct Bad {
        int levels, start, segments, pixels;
    };
    // Each row spoils one value of the valid set 4, 0, 24, 64. Levels count from 0, so start level
    // 4 of 4 is already outside.
    for (const Bad& b : std::vector<Bad>{{0, 0, 24, 64},
                                         {1000, 0, 24, 64},
                                         {4, 0, 0, 64},
                                         {4, 0, 25, 64},
                                         {4, 0, 24, 0},
                                         {4, 0, 24, 4097},
                                         {4, 4, 24, 64},
                                         {4, -1, 24, 64}}) {
        EXPECT_TRUE(SiteFormat::CheckGeometry(b.levels, b.start, b.segments, b.pixels))
            << b.levels << " " << b.start << " " << b.segments << " " << b.pixels;
    }

    // With 5 as second argument a first argument of 0 is raised to 2, or to 1 when the last is
    // true. A 3 stays 3, so a higher value is not lowered.
    EXPECT_EQ(SiteFormat::FirstFullLevel(0, 5, false), 2);
    EXPECT_EQ(SiteFormat::FirstFullLevel(0, 2, false), 0);
    EXPECT_EQ(SiteFormat::FirstFullLevel(3, 5, false), 3);
    EXPECT_EQ(SiteFormat::FirstFullLevel(0, 5, true), 1);

    EXPECT_EQ(SiteFormat::WholeLevelCount(1536, 0), 3);  // 1536 * 8 = 12288 is the first not below 9000
    // 12288 is already past 9000 and needs no doubling, yet the result is 2 + 1: at least one is
    // added.
    EXPECT_EQ(SiteFormat::WholeLevelCount(12288, 2), 3);
    // 768 needs four doublings to pass 9000: 1536, 3072, 6144, 12288.
    EXPECT_EQ(SiteFormat::WholeLevelCount(768, 0), 4);
    // Zero stays zero however often it is doubled, so the count must not wait for it to reach
    // 9000.
    EXPECT_EQ(SiteFormat::WholeLevelCount(0, 0), 1);
    // The sum stops at INT32_MAX instead of overflowing.
    EXPECT_EQ(SiteFormat::WholeLevelCount(1536, INT32_MAX), INT32_MAX);
}
