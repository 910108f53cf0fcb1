/*
 * Builds and parses the binary layout of a site's files, forms their names and checks the geometry
 * values the layout carries. The writers append little-endian values to a string;
 * LittleEndianReader takes them back and returns none, without moving, when the bytes run short.
 * DecodeSiteHeader depends on a fixed order: names and titles, then view and geometry, then the
 * geometry check, then the level headers, with the flags at the front deciding which optional
 * fields follow. Each scrambling function is its own inverse, so encoding and decoding call the
 * same one. The reader's offset is the only state carried from step to step.
 */
#include "streaming/SiteFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Bytes 0x80 to 0xFF of each code page, eight to a row; U+FFFD where the page defines no character.
// clang-format off
constexpr std::array<char16_t, 128> WINDOWS_1252 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

constexpr std::array<char16_t, 128> WINDOWS_1254 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0xFFFD, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0xFFFD, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,
};

// This page fills all 128 slots, so decoding with it never counts an undefined byte, unlike the
// two pages above.
constexpr std::array<char16_t, 128> WINDOWS_1256 = {
    0x20AC, 0x067E, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0679, 0x2039, 0x0152, 0x0686, 0x0698, 0x0688,
    0x06AF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x06A9, 0x2122, 0x0691, 0x203A, 0x0153, 0x200C, 0x200D, 0x06BA,
    0x00A0, 0x060C, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x06BE, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x061B, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x061F,
    0x06C1, 0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627,
    0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F,
    0x0630, 0x0631, 0x0632, 0x0633, 0x0634, 0x0635, 0x0636, 0x00D7,
    0x0637, 0x0638, 0x0639, 0x063A, 0x0640, 0x0641, 0x0642, 0x0643,
    0x00E0, 0x0644, 0x00E2, 0x0645, 0x0646, 0x0647, 0x0648, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0649, 0x064A, 0x00EE, 0x00EF,
    0x064B, 0x064C, 0x064D, 0x064E, 0x00F4, 0x064F, 0x0650, 0x00F7,
    0x0651, 0x00F9, 0x0652, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x06D2,
};

// clang-format on

const std::array<char16_t, 128>& Table(SiteFormat::CodePage page) {
    // Windows1252 leaves the switch and shares the final return, which also catches a value
    // outside the enumeration, so a table is returned in every case.
    switch (page) {
        case SiteFormat::CodePage::Windows1254:
            return WINDOWS_1254;
        case SiteFormat::CodePage::Windows1256:
            return WINDOWS_1256;
        case SiteFormat::CodePage::Windows1252:
            break;
    }
    return WINDOWS_1252;
}

// Writes one to three bytes, which covers everything up to 0xFFFF and so any char16_t a table
// holds. For 0x011E the two-byte branch gives 0xC0 | 4 = 0xC4 and 0x80 | 0x1E = 0x9E; 0x20AC takes
// the last branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The next code point of a UTF-8 text, or none for a malformed sequence. Only the Basic Multilingual Plane is
// needed: the code pages hold nothing above it.
std::optional<char32_t> NextUtf8(std::string_view text, size_t& at) {
    // The caller must pass a position inside the text, as this byte is read unchecked. The
    // position moves only on success, so after a malformed sequence it still points at the lead
    // byte.
    const auto lead = static_cast<uint8_t>(text[at]);
    int extra = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        code = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        code = lead & 0x0F;
        extra = 2;
    } else {
        // Reached by a stray continuation byte (0x80 to 0xBF) and by the lead of a four-byte
        // sequence (0xF0 and up).
        return std::nullopt;
    }
    // The last continuation byte sits at the lead's position plus extra and must be inside the
    // text: a 0xC4 as the final byte has extra 1 and is refused here, before the loop reads past
    // the end.
    if (at + extra >= text.size() && extra > 0) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, in which a small code is spread over more bytes than it needs: C0 80
    // would otherwise decode to 0, giving one character two spellings.
    if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800)) return std::nullopt;
    at += 1 + extra;
    return code;
}

template <typename T>
void AppendLittleEndian(std::string& out, T value) {
    using Unsigned = std::make_unsigned_t<T>;
    // Shifting is done on the unsigned type so that zeros come in from the top. An int16_t of -2
    // becomes 0xFFFE and is written as FE FF.
    auto bits = static_cast<Unsigned>(value);
    for (size_t i = 0; i < sizeof(T); ++i) {
        out += static_cast<char>(bits & 0xFF);
        // Types narrower than int are promoted by the shift, so the result is cast back to its own
        // width.
        bits = static_cast<Unsigned>(bits >> 8);
    }
}

// The length has a single byte, so a longer text is cut to its first 255 bytes. The cut counts
// bytes, not characters.
void AppendLengthText(std::string& out, std::string_view text) {
    const size_t length = text.size() > 255 ? 255 : text.size();
    out += static_cast<char>(static_cast<uint8_t>(length));
    out.append(text.substr(0, length));
}

}  // namespace

// --- File names and numbers ---

int SiteFormat::DataFileNumber(int level, int n) {
    // Level 0 starts at one LEVEL_BLOCK, level 1 at two, and so on; n must stay below LEVEL_BLOCK,
    // because level 1 with n equal to LEVEL_BLOCK gives the same number as level 2 with n 0.
    return level * LEVEL_BLOCK + LEVEL_BLOCK + n;
}

std::string SiteFormat::DataFileName(int level, int n) {
    return std::to_string(DataFileNumber(level, n)) + ".dat";
}

std::string SiteFormat::WholeLevelFileName(int level, int firstFullLevel) {
    // One combination has a fixed name with an underscore, outside the numbering scheme. With any
    // other first full level, level 3 gets its ordinary number.
    if (level == 3 && firstFullLevel == 3) return "4000_.dat";
    return DataFileName(level, 0);
}

// Tiles are shifted by one because n 0 of each level is the name of the whole-level file: tile 0
// takes n 1.
std::string SiteFormat::TileFileName(int level, int index) {
    return DataFileName(level, index + 1);
}

std::string SiteFormat::SiteFolderName(std::string_view panoramaId, bool stereo) {
    std::string name = "360_";
    name += panoramaId;
    if (stereo) name += "_STEREO";
    return name;
}

std::string SiteFormat::MapFileName(std::string_view mapName) {
    std::string name = "map/";
    name += mapName;
    name += ".dat";
    return name;
}

std::string SiteFormat::LogoBlockName(std::string_view mapName) {
    return std::string(mapName) + "_LOGO_DAT";
}

std::string SiteFormat::MaskBlockName(std::string_view mapName) {
    return std::string(mapName) + "_MASK";
}

// Explicit ranges keep the answer independent of the locale and refuse bytes above 0x7F. Dots and
// slashes are outside the set, so an accepted text holds neither a path separator nor a "..". An
// empty text is refused.
bool SiteFormat::IsSiteId(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

// MapFileName puts the name into a path, so the limited character set matters there as well as the
// length, which is counted in bytes. The empty name fails in IsSiteId.
bool SiteFormat::IsSafeMapName(std::string_view name) {
    return name.size() <= MAP_NAME_MAX && IsSiteId(name);
}

// --- Geometry ---

std::optional<std::string> SiteFormat::CheckGeometry(int levelCount, int startLevel, int numSegments,
                                                     int tilePixels) {
    // The first value out of range decides the message, and none means that all four are accepted.
    // The start level is tested last because its range depends on a level count already known to
    // be at least 1.
    if (numSegments != 24 && numSegments != 48) {
        return "segment count " + std::to_string(numSegments) + " is not 24 or 48";
    }
    if (tilePixels < 1 || tilePixels > MAX_TILE_PIXELS) {
        return "tile size " + std::to_string(tilePixels) + " is outside 1 to " +
               std::to_string(MAX_TILE_PIXELS);
    }
    if (levelCount < 1 || levelCount > MAX_LEVEL_COUNT) {
        return "level count " + std::to_string(levelCount) + " is outside 1 to " +
               std::to_string(MAX_LEVEL_COUNT);
    }
    if (startLevel < 0 || startLevel >= levelCount) {
        return "start level " + std::to_string(startLevel) + " is outside 0 to " +
               std::to_string(levelCount - 1);
    }
    return std::nullopt;
}

// The limit to level 1 overrides everything else. Otherwise a start level of 0 or 1 is raised to 2
// when that level exists: start 0 of 5 levels gives 2, start 0 of 2 levels stays 0, and start 3
// stays 3.
int SiteFormat::FirstFullLevel(int startLevel, int levelCount, bool limitToLevel1) {
    if (limitToLevel1) return 1;
    if (startLevel < 2 && levelCount > 2) return 2;
    return startLevel;
}

int SiteFormat::WholeLevelCount(int level0Width, int fileStartLevel) {
    // Counts in 64 bits so that adding 1 to the largest int cannot overflow; the return clamps the
    // result back to the int range.
    int64_t count = static_cast<int64_t>(fileStartLevel) + 1;
    // A width below 1 would never reach the bound; the header guards keep it positive, this keeps the loop
    // finite.
    if (level0Width >= 1) {
        // The width doubles with each level, and levels are added while the next one is narrower
        // than 9000. Width 1000 with start level 0 begins at 1 and passes 2000, 4000 and 8000,
        // then stops at 16000 with a count of 4. The count never falls below the start level plus
        // 1, however wide that level is.
        while (count < 64 &&
               static_cast<double>(level0Width) * std::exp2(static_cast<double>(count)) < 9000.0) {
            ++count;
        }
    }
    return static_cast<int>(std::min<int64_t>(count, std::numeric_limits<int>::max()));
}

// --- Scrambling ---

void SiteFormat::ScrambleLevelHeader(std::span<char> bytes) {
    // Only the first LEVEL_HEADER_SCRAMBLED bytes are changed, or all of them when there are
    // fewer; the rest stays as it is.
    const size_t n = bytes.size() < LEVEL_HEADER_SCRAMBLED ? bytes.size() : LEVEL_HEADER_SCRAMBLED;
    for (size_t j = 0; j < n; ++j) {
        // The key moves by 0, 1 or 2 bits, not by whole bytes, so the pattern repeats every three
        // bytes. It depends on the position counted from the start of the span, so the span must
        // begin at the header's first byte.
        const auto key = static_cast<uint8_t>((LEVEL_HEADER_KEY >> (j % 3)) & 0xFF);
        bytes[j] = static_cast<char>(static_cast<uint8_t>(bytes[j]) ^ key);
    }
}

// Subtracting from the key modulo 256 undoes itself: a byte 5 becomes K - 5, and K - (K - 5) is 5
// again. This holds for any key, and the cast to uint8_t supplies the wrap-around when the byte is
// larger than the key.
void SiteFormat::ScrambleTitle(std::span<char> bytes) {
    for (char& b : bytes) b = static_cast<char>(static_cast<uint8_t>(TITLE_KEY - static_cast<uint8_t>(b)));
}

// Works like ScrambleTitle but with a key of its own, so the two are not interchangeable.
void SiteFormat::ScrambleMapName(std::span<char> bytes) {
    for (char& b : bytes) b = static_cast<char>(static_cast<uint8_t>(MAP_NAME_KEY - static_cast<uint8_t>(b)));
}

void SiteFormat::ScrambleImagePairPicture(std::span<char> bytes) {
    // One key byte is applied to the start of the picture only; anything past IMAGE_PAIR_SCRAMBLED
    // bytes is stored as it came.
    const size_t n = bytes.size() < IMAGE_PAIR_SCRAMBLED ? bytes.size() : IMAGE_PAIR_SCRAMBLED;
    for (size_t j = 0; j < n; ++j)
        bytes[j] = static_cast<char>(static_cast<uint8_t>(bytes[j]) ^ IMAGE_PAIR_KEY);
}

// --- Image pairs ---

std::string SiteFormat::EncodeImagePair(std::string_view colorPicture, std::string_view alphaPicture) {
    std::string out;
    // The 8 is for the two four-byte sizes: pictures of 10 and 4 bytes make 22 bytes in all.
    out.reserve(8 + colorPicture.size() + alphaPicture.size());
    for (std::string_view picture : {colorPicture, alphaPicture}) {
        AppendInt32(out, static_cast<int32_t>(picture.size()));
        const size_t start = out.size();
        out.append(picture);
        // The span is taken after the append, since growing the string may move its storage, and
        // it starts behind the size so that the size stays readable.
        ScrambleImagePairPicture(std::span<char>(out).subspan(start));
    }
    return out;
}

// Expects the colour picture first and the alpha picture second, as EncodeImagePair writes them. A
// failure in the alpha part still leaves the decoded colour picture in the result, so the error
// has to be looked at before the pictures are used. Bytes after the second picture are ignored,
// and a size of 0 gives an empty picture rather than an error.
SiteFormat::ImagePair SiteFormat::DecodeImagePair(std::string_view bytes) {
    ImagePair pair;
    LittleEndianReader reader(bytes);
    for (const char* which : {"colour", "alpha"}) {
        const std::optional<int32_t> size = reader.ReadInt32();
        if (!size) {
            pair.error = std::string("the size of the ") + which + " picture is missing";
            return pair;
        }
        if (*size < 0) {
            pair.error =
                std::string("the ") + which + " picture has the negative size " + std::to_string(*size);
            return pair;
        }
        const std::optional<std::string_view> picture = reader.ReadBytes(*size);
        if (!picture) {
            pair.error =
                std::string("the ") + which + " picture of " + std::to_string(*size) + " bytes is cut off";
            return pair;
        }
        // The reader hands out a view of the caller's bytes, and unscrambling writes in place, so
        // it works on a copy.
        std::string copy(*picture);
        ScrambleImagePairPicture(copy);
        pair.pictures.push_back(std::move(copy));
    }
    return pair;
}

// --- Code pages ---

char16_t SiteFormat::DecodeByte(CodePage page, uint8_t byte) {
    // The three pages agree with ASCII below 0x80, so the tables hold only the upper half. In
    // Windows-1254, byte 0xD0 looks up slot 0x50 and gives 0x011E.
    if (byte < 0x80) return byte;
    return Table(page)[byte - 0x80];
}

SiteFormat::DecodedText SiteFormat::DecodeText(CodePage page, std::string_view bytes) {
    DecodedText text;
    // A lower bound only: a byte from the upper half grows to two or three bytes of UTF-8.
    text.utf8.reserve(bytes.size());
    for (char b : bytes) {
        const char16_t code = DecodeByte(page, static_cast<uint8_t>(b));
        // An undefined byte is counted and its replacement is still written, so the text keeps one
        // character per input byte.
        if (code == UNDEFINED_CHARACTER) ++text.undefinedBytes;
        AppendUtf8(text.utf8, code);
    }
    return text;
}

// The reverse of DecodeText, all or nothing: a malformed sequence or a character the page lacks
// refuses the whole text. U+015E sits in slot 94 of Windows-1254 and becomes 0x80 + 94 = 0xDE,
// while in Windows-1252 it gives none.
std::optional<std::string> SiteFormat::EncodeText(CodePage page, std::string_view utf8) {
    const std::array<char16_t, 128>& table = Table(page);
    std::string out;
    size_t at = 0;
    while (at < utf8.size()) {
        const std::optional<char32_t> code = NextUtf8(utf8, at);
        if (!code) return std::nullopt;
        if (*code < 0x80) {
            out += static_cast<char>(*code);
            continue;
        }
        size_t found = table.size();
        for (size_t i = 0; i < table.size(); ++i) {
            // Without the first test, an UNDEFINED_CHARACTER in the text would match the first
            // undefined slot and be written as a byte that stands for nothing.
            if (table[i] != UNDEFINED_CHARACTER && table[i] == *code) {
                found = i;
                break;
            }
        }
        if (found == table.size()) return std::nullopt;
        out += static_cast<char>(0x80 + found);
    }
    return out;
}

// The page follows from the title's position alone: titles 0 and 1 use Windows-1254 and those from
// 2 on use Windows-1256.
SiteFormat::CodePage SiteFormat::TitleCodePage(int titleIndex) {
    return titleIndex < 2 ? CodePage::Windows1254 : CodePage::Windows1256;
}

// --- Writers ---

void SiteFormat::AppendInt8(std::string& out, int8_t value) {
    AppendLittleEndian(out, value);
}
void SiteFormat::AppendInt16(std::string& out, int16_t value) {
    AppendLittleEndian(out, value);
}
void SiteFormat::AppendInt32(std::string& out, int32_t value) {
    AppendLittleEndian(out, value);
}
void SiteFormat::AppendFloat64(std::string& out, double value) {
    // The bit pattern is written as an integer, so ReadFloat64 gets back exactly the same double.
    AppendLittleEndian(out, std::bit_cast<int64_t>(value));
}

// Writes the fields in the order in which DecodeSiteHeader reads them. The flags are taken as
// given, so a field whose flag is not set is left out even when it has a value. The decoder looks
// for one shared header per level, so levelHeaders needs levelCount entries.
std::string SiteFormat::EncodeSiteHeader(const SiteHeader& header) {
    std::string out;
    out += '\0';  // reserved
    AppendInt32(out, header.flags);
    if (header.flags & FLAG_SKIPPED_FIELD) AppendLengthText(out, header.skippedField);
    if (header.flags & FLAG_USE_HOTSPOTS) {
        // One past the current end skips the length byte, which AppendLengthText writes first and
        // which must stay unscrambled for the reader.
        const size_t start = out.size() + 1;
        AppendLengthText(out, header.mapName);
        ScrambleMapName(std::span<char>(out).subspan(start));
    }
    out += static_cast<char>(static_cast<uint8_t>(header.titles.size()));
    for (const std::string& title : header.titles) {
        const size_t start = out.size() + 1;
        AppendLengthText(out, title);
        ScrambleTitle(std::span<char>(out).subspan(start));
    }
    if (header.flags & FLAG_START_POS_SAVED) {
        AppendFloat64(out, header.fileYaw);
        AppendFloat64(out, header.filePitch);
        AppendFloat64(out, header.fileFov);
    }
    AppendInt32(out, header.levelCount);
    AppendInt32(out, header.startLevel);
    AppendInt32(out, header.numSegments);
    AppendInt32(out, header.tilePixels);
    if (header.flags & FLAG_STEREO_PAIR) AppendInt32(out, header.stereoShift);
    for (const std::string& levelHeader : header.levelHeaders) {
        // The size is a signed 16-bit value and the decoder refuses a negative one, so a shared
        // header can have at most 32767 bytes.
        AppendInt16(out, static_cast<int16_t>(levelHeader.size()));
        // No extra 1 here, unlike the texts above: the size is already written, so the current end
        // is the header's first byte.
        const size_t start = out.size();
        out.append(levelHeader);
        ScrambleLevelHeader(std::span<char>(out).subspan(start));
    }
    return out;
}

namespace {

// A length byte and that many bytes; a negative length reads nothing. False when the bytes are not there.
bool ReadLengthText(LittleEndianReader& reader, std::optional<std::string>& text) {
    const std::optional<int8_t> length = reader.ReadInt8();
    if (!length) return false;
    // A negative length means no text at all, which differs from length 0, an empty text. Both let
    // the reading go on.
    if (*length < 0) {
        text.reset();
        return true;
    }
    const std::optional<std::string_view> read = reader.ReadBytes(*length);
    if (!read) return false;
    text = std::string(*read);
    return true;
}

// The flags, the map name and the titles; the part in which the bytes ran out, or none.
const char* ReadNamesAndTitles(LittleEndianReader& reader, SiteFormat::DecodedHeader& header) {
    if (!reader.Skip(1)) return "flags";
    const std::optional<int32_t> flags = reader.ReadInt32();
    if (!flags) return "flags";
    header.flags = *flags;
    if (header.flags & SiteFormat::FLAG_SKIPPED_FIELD) {
        std::optional<std::string> skipped;
        // The text is thrown away; it is read only to bring the reader to the next field.
        if (!ReadLengthText(reader, skipped)) return "skipped field";
    }
    if (header.flags & SiteFormat::FLAG_USE_HOTSPOTS) {
        if (!ReadLengthText(reader, header.mapName)) return "map name";
        if (header.mapName) SiteFormat::ScrambleMapName(*header.mapName);
    }
    const std::optional<uint8_t> titleCount = reader.ReadUint8();
    if (!titleCount) return "titles";
    header.titles.reserve(*titleCount);
    for (int i = 0; i < *titleCount; ++i) {
        std::optional<std::string> title;
        if (!ReadLengthText(reader, title)) return "titles";
        if (title) SiteFormat::ScrambleTitle(*title);
        // A title without text still takes its place in the list, because TitleCodePage goes by
        // the index and later titles would otherwise shift to another page.
        header.titles.push_back(std::move(title));
    }
    return nullptr;
}

// Keeps the four values apart from the header until CheckGeometry has accepted them, so a refused
// header does not carry them.
struct HeaderGeometry {
    int32_t levelCount = 0;
    int32_t startLevel = 0;
    int32_t numSegments = 0;
    int32_t tilePixels = 0;
};

// The start view, the geometry and the stereo shift, read as one block: the reader moves past them only when
// the whole block is there. The part in which the bytes ran out, or none.
const char* ReadViewAndGeometry(LittleEndianReader& reader, SiteFormat::DecodedHeader& header,
                                HeaderGeometry& geometry) {
    // All reads go through this copy, and the caller's reader catches up only at the end. Fields
    // of the header may already be set when a later part is found missing.
    LittleEndianReader block = reader;
    if (header.flags & SiteFormat::FLAG_START_POS_SAVED) {
        const std::optional<double> yaw = block.ReadFloat64();
        const std::optional<double> pitch = block.ReadFloat64();
        const std::optional<double> fov = block.ReadFloat64();
        if (!yaw || !pitch || !fov) return "start view";
        header.fileYaw = *yaw;
        header.filePitch = *pitch;
        header.fileFov = *fov;
    }
    const std::optional<int32_t> levelCount = block.ReadInt32();
    const std::optional<int32_t> startLevel = block.ReadInt32();
    const std::optional<int32_t> numSegments = block.ReadInt32();
    const std::optional<int32_t> tilePixels = block.ReadInt32();
    // Testing after the four reads is enough: a failed read does not move the block, so the reads
    // of the same width after it fail too.
    if (!levelCount || !startLevel || !numSegments || !tilePixels) return "geometry";
    if (header.flags & SiteFormat::FLAG_STEREO_PAIR) {
        const std::optional<int32_t> shift = block.ReadInt32();
        if (!shift) return "stereo shift";
        header.stereoShift = *shift;
    }
    reader = block;
    geometry = {*levelCount, *startLevel, *numSegments, *tilePixels};
    return nullptr;
}

// The shared JPEG header of each level. False while a file still arriving lacks some of them; a complete file
// that ends early leaves the rest of its levels without one. A negative size refuses the header.
bool ReadLevelHeaders(LittleEndianReader& reader, SiteFormat::DecodedHeader& header, bool complete) {
    // The level count must have passed CheckGeometry by now, since it sets the size of this list.
    header.levelHeaders.resize(static_cast<size_t>(header.levelCount));
    for (int level = 0; level < header.levelCount; ++level) {
        // The size is read only when more than its two bytes have arrived.
        if (reader.Remaining() <= 2) {
            if (!complete) return false;
            continue;
        }
        // Size and header are read through a copy, so a header that has only partly arrived leaves
        // the reader in front of its size.
        LittleEndianReader sized = reader;
        // Dereferenced without a test because more than two bytes are known to remain.
        const int16_t size = *sized.ReadInt16();
        // Refused even while the file is still arriving, as further bytes cannot change a size
        // already read.
        if (size < 0) {
            header.status = SiteFormat::HeaderStatus::Refused;
            header.error = "the shared header of level " + std::to_string(level) + " has the negative size " +
                           std::to_string(size);
            return false;
        }
        const std::optional<std::string_view> shared = sized.ReadBytes(size);
        if (!shared) {
            if (!complete) return false;
            // Cut off inside this level's header: it and the levels after it have none.
            (void)reader.Skip(static_cast<int64_t>(reader.Remaining()));
            break;
        }
        std::string copy(*shared);
        SiteFormat::ScrambleLevelHeader(copy);
        header.levelHeaders[static_cast<size_t>(level)] = std::move(copy);
        reader = sized;
    }
    return true;
}

}  // namespace

// A refused header carries the reason in its error. With complete false, a header that is merely
// short comes back partly filled with the status it started with, and the caller decodes again
// from the first byte once more has arrived.
SiteFormat::DecodedHeader SiteFormat::DecodeSiteHeader(std::string_view bytes, bool complete) {
    DecodedHeader header;
    LittleEndianReader reader(bytes);
    // A file still arriving is read again later; a complete one that ends inside the header is refused.
    const auto incomplete = [&header, complete, &reader](const char* part) {
        if (complete) {
            header.status = HeaderStatus::Refused;
            header.error = std::string("the file ends in the site header's ") + part + " at byte " +
                           std::to_string(reader.Size());
        }
        return header;
    };
    if (const char* part = ReadNamesAndTitles(reader, header)) return incomplete(part);
    HeaderGeometry geometry;
    if (const char* part = ReadViewAndGeometry(reader, header, geometry)) return incomplete(part);
    // Checked before the level headers, which use the level count to size their list and bound
    // their loop. Bad geometry is refused whether or not the file is complete.
    if (std::optional<std::string> bad = CheckGeometry(geometry.levelCount, geometry.startLevel,
                                                       geometry.numSegments, geometry.tilePixels)) {
        header.status = HeaderStatus::Refused;
        header.error = *bad;
        return header;
    }
    header.levelCount = geometry.levelCount;
    header.startLevel = geometry.startLevel;
    header.numSegments = geometry.numSegments;
    header.tilePixels = geometry.tilePixels;
    // The status is already right in both cases: Refused for a negative size, or unchanged while
    // bytes are awaited.
    if (!ReadLevelHeaders(reader, header, complete)) return header;
    // The offset of the first byte after the header.
    header.size = reader.Position();
    header.status = HeaderStatus::Complete;
    return header;
}

// A record is the index, the body's size and the body, so it takes 8 bytes more than the body,
// which is stored unscrambled.
void SiteFormat::AppendTileRecord(std::string& out, int32_t index, std::string_view body) {
    AppendInt32(out, index);
    AppendInt32(out, static_cast<int32_t>(body.size()));
    out.append(body);
}

// --- LittleEndianReader ---

bool LittleEndianReader::Fits(int64_t count) const {
    // Compares with the bytes left instead of adding to the offset, so a huge count cannot
    // overflow; the test of the offset keeps the subtraction from wrapping. With 10 bytes and
    // offset 8, a count of 2 fits and 3 does not. A negative count never fits.
    return count >= 0 && offset <= data.size() && static_cast<uint64_t>(count) <= data.size() - offset;
}

std::optional<uint8_t> LittleEndianReader::ReadUint8() {
    if (!Fits(1)) return std::nullopt;
    return static_cast<uint8_t>(data[offset++]);
}

// The same byte as ReadUint8, read as signed: 0xFF gives -1.
std::optional<int8_t> LittleEndianReader::ReadInt8() {
    const std::optional<uint8_t> byte = ReadUint8();
    if (!byte) return std::nullopt;
    return static_cast<int8_t>(*byte);
}

std::optional<int16_t> LittleEndianReader::ReadInt16() {
    if (!Fits(2)) return std::nullopt;
    // Each char goes through uint8_t first, because a signed char of 0x80 or more would spread its
    // sign into the upper bits. The bytes FE FF give 0xFFFE, which is -2.
    const auto lo = static_cast<uint16_t>(static_cast<uint8_t>(data[offset]));
    const auto hi = static_cast<uint16_t>(static_cast<uint8_t>(data[offset + 1]));
    offset += 2;
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

std::optional<int32_t> LittleEndianReader::ReadInt32() {
    if (!Fits(4)) return std::nullopt;
    uint32_t value = 0;
    // Starts at the last byte, the most significant one, and shifts it up as the lower ones join:
    // 10 27 00 00 gives 0x2710, or 10000.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(data[offset + i]);
    offset += 4;
    return static_cast<int32_t>(value);
}

std::optional<double> LittleEndianReader::ReadFloat64() {
    if (!Fits(8)) return std::nullopt;
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(data[offset + i]);
    offset += 8;
    return std::bit_cast<double>(value);
}

// Returns a view into the reader's own data, not a copy, so it is valid only as long as those
// bytes are. A count of 0 gives an empty view, which is not the same as none.
std::optional<std::string_view> LittleEndianReader::ReadBytes(int64_t count) {
    if (!Fits(count)) return std::nullopt;
    std::string_view bytes = data.substr(offset, static_cast<size_t>(count));
    offset += static_cast<size_t>(count);
    return bytes;
}

// Moves by the full count or not at all; skipping exactly the bytes that remain is allowed and
// ends at the end of the data.
bool LittleEndianReader::Skip(int64_t count) {
    if (!Fits(count)) return false;
    offset += static_cast<size_t>(count);
    return true;
}
