#pragma once
// The byte format of a site folder, shared by the site stream parser, the asset packer and the fixture tool:
// file names and numbers, the header flags, the four scrambling operations with their keys, a bounds-checked
// little-endian reader, the three code pages of the titles and map name, and the writers the tools need.
// Reader and writers use this one implementation, so a change here changes every file written and read.
//
// Byte buffers are std::string (as the file layer gives them); a scrambling operation works in place on a
// span.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class SiteFormat {
public:
    // --- File names and numbers ---

    // Level L owns the numbers (L + 1) * 1000 to (L + 1) * 1000 + 999.
    static constexpr int LEVEL_BLOCK = 1000;
    // The n of DataFileName for the items of level 0: they name the files 2999 .. 5999.
    static constexpr int LOGO_PAIR_ITEM = 1999;
    static constexpr int SOUND_ITEM = 2999;
    static constexpr int VIEW_MASK_ITEM = 3999;
    static constexpr int STEREO_BADGE_ITEM = 4999;
    // The item files themselves.
    static constexpr int LOGO_PAIR_FILE = 2999;
    static constexpr int SOUND_FILE = 3999;
    static constexpr int VIEW_MASK_FILE = 4999;
    static constexpr int STEREO_BADGE_FILE = 5999;
    // Decode labels of the pictures of the two image pairs (colour, then alpha).
    static constexpr int LOGO_COLOR_PICTURE = 1999;
    static constexpr int LOGO_ALPHA_PICTURE = 2999;
    static constexpr int BADGE_COLOR_PICTURE = 5998;
    static constexpr int BADGE_ALPHA_PICTURE = 5999;

    // level * 1000 + 1000 + n: n = 0 is the whole-level file, n = tile index + 1 a tile file.
    [[nodiscard]] static int DataFileNumber(int level, int n);
    // DataFileNumber + ".dat".
    [[nodiscard]] static std::string DataFileName(int level, int n);
    // The whole-level file of a level: "4000_.dat" in place of "4000.dat" when the first full level is 3.
    [[nodiscard]] static std::string WholeLevelFileName(int level, int firstFullLevel);
    [[nodiscard]] static std::string TileFileName(int level, int index);
    // "360_" + id, plus "_STEREO" for a stereo pair.
    [[nodiscard]] static std::string SiteFolderName(std::string_view panoramaId, bool stereo);

    // Installed map file, relative to the application's "data/" folder: "map/" + name + ".dat".
    [[nodiscard]] static std::string MapFileName(std::string_view mapName);
    // Byte blocks of the asset package that stand in for a site's items.
    static constexpr std::string_view STEREO_LOGO_BLOCK = "STEREO_LOGO_DAT";
    [[nodiscard]] static std::string LogoBlockName(std::string_view mapName);
    [[nodiscard]] static std::string MaskBlockName(std::string_view mapName);
    // A map name becomes part of a path and of block names: only [A-Za-z0-9_-]{1,64} is accepted.
    static constexpr size_t MAP_NAME_MAX = 64;
    [[nodiscard]] static bool IsSafeMapName(std::string_view name);
    // A site or panorama id, as folder names, invocation URLs and map files carry it: [A-Za-z0-9_-]+.
    [[nodiscard]] static bool IsSiteId(std::string_view id);

    // --- Header flags ---

    static constexpr int32_t FLAG_LOGO_SAVED = 1;
    static constexpr int32_t FLAG_SOUND_SAVED = 2;
    static constexpr int32_t FLAG_MASK_SAVED = 4;
    static constexpr int32_t FLAG_START_POS_SAVED = 8;
    static constexpr int32_t FLAG_STEREO_BADGE = 16;
    static constexpr int32_t FLAG_SKIPPED_FIELD = 32;
    static constexpr int32_t FLAG_USE_HOTSPOTS = 64;
    static constexpr int32_t FLAG_STEREO_PAIR = 256;
    static constexpr int32_t FLAG_DIM_VR_BRIGHTNESS = 512;
    static constexpr int32_t FLAG_LENS_PRE_CORRECTION = 1024;
    static constexpr int32_t FLAG_FULL_COLOR_TEXTURES = 2048;
    static constexpr int32_t FLAG_LOOP_SOUND = 4096;

    // --- Geometry ---

    static constexpr int MAX_LEVEL_COUNT = 10;
    static constexpr int MAX_TILE_PIXELS = 4096;
    // The guards every header passes before its values are used: numSegments 24 or 48, 1 <= tile pixels <=
    // 4096, 1 <= level count <= 10, 0 <= start level < level count. Gives the reason of the first failure, or
    // none.
    [[nodiscard]] static std::optional<std::string> CheckGeometry(int levelCount, int startLevel,
                                                                  int numSegments, int tilePixels);
    // The first level filled after level 0: the start level, raised to 2 when it is below 2 and there are
    // more than 2 levels; 1 under the level-1 limit.
    [[nodiscard]] static int FirstFullLevel(int startLevel, int levelCount, bool limitToLevel1);
    // The levels below it come as whole-level files: start level + 1, raised while level0Width * 2^n < 9000.
    [[nodiscard]] static int WholeLevelCount(int level0Width, int fileStartLevel);

    // --- Scrambling ---
    // Format constants, not secrets: changing one breaks every file written for the program.

    static constexpr uint32_t LEVEL_HEADER_KEY = 0x5A3C96E1;
    static constexpr uint8_t TITLE_KEY = 0xA7;
    static constexpr uint8_t MAP_NAME_KEY = 0x3D;
    static constexpr uint8_t IMAGE_PAIR_KEY = 0x6B;
    static constexpr size_t LEVEL_HEADER_SCRAMBLED = 30;
    static constexpr size_t IMAGE_PAIR_SCRAMBLED = 100;

    // Each operation is its own inverse: the writer scrambles and the reader descrambles with the same call.
    // The first min(30, size) bytes: byte j ^= (LEVEL_HEADER_KEY >> (j % 3)) & 0xFF.
    static void ScrambleLevelHeader(std::span<char> bytes);
    // Every byte: (TITLE_KEY - byte) mod 256.
    static void ScrambleTitle(std::span<char> bytes);
    // Every byte: (MAP_NAME_KEY - byte) mod 256.
    static void ScrambleMapName(std::span<char> bytes);
    // The first min(100, size) bytes: byte ^= IMAGE_PAIR_KEY.
    static void ScrambleImagePairPicture(std::span<char> bytes);

    // --- Image pairs (logo and stereo badge: colour picture, then the alpha picture whose green is alpha)
    // ---

    // Two records of an int32 size and that many bytes, each picture scrambled.
    [[nodiscard]] static std::string EncodeImagePair(std::string_view colorPicture,
                                                     std::string_view alphaPicture);
    struct ImagePair {
        // The pictures read whole, descrambled, colour first; a picture read before a failure is kept.
        std::vector<std::string> pictures;
        // Why the pair could not be read whole; empty when both pictures were read.
        std::string error;
    };
    [[nodiscard]] static ImagePair DecodeImagePair(std::string_view bytes);

    // --- Code pages of the titles (1254 for titles 1 and 2, 1256 for the rest) and the map name (1252) ---

    enum class CodePage { Windows1252, Windows1254, Windows1256 };
    static constexpr char16_t UNDEFINED_CHARACTER = 0xFFFD;
    // The code point of a byte; bytes below 0x80 are ASCII, undefined ones give U+FFFD.
    [[nodiscard]] static char16_t DecodeByte(CodePage page, uint8_t byte);
    struct DecodedText {
        std::string utf8;
        // Bytes that the code page leaves undefined; they decode as U+FFFD.
        int undefinedBytes = 0;
    };
    [[nodiscard]] static DecodedText DecodeText(CodePage page, std::string_view bytes);
    // UTF-8 into the code page; none when the text is not valid UTF-8 or holds a character the page lacks.
    [[nodiscard]] static std::optional<std::string> EncodeText(CodePage page, std::string_view utf8);
    // The page of title number k (0-based).
    [[nodiscard]] static CodePage TitleCodePage(int titleIndex);

    // --- Writers ---

    static void AppendInt8(std::string& out, int8_t value);
    static void AppendInt16(std::string& out, int16_t value);
    static void AppendInt32(std::string& out, int32_t value);
    static void AppendFloat64(std::string& out, double value);

    // The numbers of a site header, as written and as read.
    struct HeaderNumbers {
        int32_t flags = 0;
        double fileYaw = 0;  // flag 8, else 0
        double filePitch = 0;
        double fileFov = 0;
        int32_t levelCount = 0;
        int32_t startLevel = 0;
        int32_t numSegments = 0;
        int32_t tilePixels = 0;
        int32_t stereoShift = 0;  // flag 256, else 0
    };
    // The fields of a site header as written. Values are written as given (the tool refuses bad ones before);
    // texts are already in their code page and not yet scrambled.
    struct SiteHeader : HeaderNumbers {
        std::string skippedField;  // flag 32
        std::string mapName;       // flag 64, Windows-1252
        std::vector<std::string> titles;
        // One shared JPEG header per level, unscrambled; written with its int16 size.
        std::vector<std::string> levelHeaders;
    };
    // A text longer than 255 bytes is cut to 255 (its length byte holds the low 8 bits otherwise).
    [[nodiscard]] static std::string EncodeSiteHeader(const SiteHeader& header);

    // A site header as read from the start of a level-0 file.
    enum class HeaderStatus {
        Incomplete,  // more bytes are needed; read again from the first byte when they have arrived
        Refused,  // the header cannot be used: its geometry fails the guards, or a complete file ends in it
        Complete,
    };
    struct DecodedHeader : HeaderNumbers {
        HeaderStatus status = HeaderStatus::Incomplete;
        std::string error;  // why it was refused
        // Flag 64: the descrambled name bytes (Windows-1252); none when its length byte is negative.
        std::optional<std::string> mapName;
        // The descrambled bytes of each title in its code page; none for a title whose length byte is
        // negative (the next byte is then the next title's length).
        std::vector<std::optional<std::string>> titles;
        // One per level, descrambled; none for a level whose header a complete file does not hold.
        std::vector<std::optional<std::string>> levelHeaders;
        size_t size = 0;  // the header's bytes: the tile records start here
    };
    // Reads the header from the first byte of bytes; complete tells that bytes is the whole file. The
    // geometry block must pass CheckGeometry, and no level header may have a negative size. A negative length
    // byte of the skipped field or the map name reads no bytes.
    [[nodiscard]] static DecodedHeader DecodeSiteHeader(std::string_view bytes, bool complete);
    // An int32 index, an int32 size and the body.
    static void AppendTileRecord(std::string& out, int32_t index, std::string_view body);
    static constexpr size_t TILE_RECORD_HEAD = 8;
};

// Reads little-endian fields from a byte range without ever reading past its end. A read that does not fit
// gives none and leaves the position where it was, so a caller can stop and read again when more bytes
// arrive.
class LittleEndianReader {
public:
    explicit LittleEndianReader(std::string_view bytes, size_t position = 0)
        : data(bytes), offset(position) {}

    [[nodiscard]] size_t Position() const { return offset; }
    [[nodiscard]] size_t Size() const { return data.size(); }
    [[nodiscard]] size_t Remaining() const { return offset <= data.size() ? data.size() - offset : 0; }

    [[nodiscard]] std::optional<uint8_t> ReadUint8();
    // A length byte: signed, so only 0 to 127 are lengths; a negative value is for the caller to refuse.
    [[nodiscard]] std::optional<int8_t> ReadInt8();
    [[nodiscard]] std::optional<int16_t> ReadInt16();
    [[nodiscard]] std::optional<int32_t> ReadInt32();
    [[nodiscard]] std::optional<double> ReadFloat64();
    // count bytes as a view into the range; none for a negative count or one past the end.
    [[nodiscard]] std::optional<std::string_view> ReadBytes(int64_t count);
    [[nodiscard]] bool Skip(int64_t count);

private:
    [[nodiscard]] bool Fits(int64_t count) const;

    std::string_view data;
    size_t offset;
};
