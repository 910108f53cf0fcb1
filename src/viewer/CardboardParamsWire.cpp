// The protocol-buffers wire primitives of the profile message and the base64url text of profile URLs. Every
// read checks the bytes left before it takes any, so no input reads out of bounds or loops.
#include "viewer/CardboardParams.h"

#include "ui/Utf8Text.h"

namespace {

using CP = CardboardParams;

// Varints of more than ten bytes are malformed.
constexpr int VARINT_MAX_BYTES = 10;
// Five bytes of seven bits give 35, enough to fill the 32 bits that are kept.
constexpr int VARINT_VALUE_BYTES = 5;

constexpr std::string_view BASE64URL_ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of BASE64URL_ALPHABET, 0 to 63. Everything else gives -1, also '+', '/' and the
// padding sign '='.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// Moves on without looking at the bytes. The size is compared with what is left before it is
// added, so a huge length cannot carry the position past the end; on failure the position stays.
bool Skip(ProtoReader& reader, size_t bytes) {
    if (bytes > reader.Left()) {
        reader.error = CP::TRUNCATED_MESSAGE;
        return false;
    }
    reader.position += bytes;
    return true;
}

}  // namespace

// Collects seven bits per byte, lowest group first, until a byte has its high bit clear: AC 02
// gives 0x2C + (2 << 7) = 300. A reader that has already failed stays as it is, so the first error
// is the one reported.
std::optional<int32_t> CardboardParams::ProtoReadVarint32(ProtoReader& reader) {
    if (reader.Failed()) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < VARINT_MAX_BYTES; ++i) {
        if (reader.Left() == 0) {
            reader.error = TRUNCATED_MESSAGE;
            return std::nullopt;
        }
        const uint8_t byte = reader.bytes[reader.position++];
        // Only the low 32 bits are kept; the bytes past the fifth carry nothing of them.
        if (i < VARINT_VALUE_BYTES) value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
        // The cast restores negative numbers: nine bytes FF and one 01 fill all 32 bits and come
        // back as -1.
        if ((byte & 0x80) == 0) return static_cast<int32_t>(value);
    }
    reader.error = MALFORMED_VARINT;
    return std::nullopt;
}

std::optional<int32_t> CardboardParams::ProtoReadInt32(ProtoReader& reader) {
    return ProtoReadVarint32(reader);
}

std::optional<std::string> CardboardParams::ProtoReadString(ProtoReader& reader) {
    const std::optional<int32_t> length = ProtoReadVarint32(reader);
    if (!length) return std::nullopt;
    // Must come before the cast to size_t, which would turn a negative length into a huge one.
    if (*length < 0) {
        reader.error = NEGATIVE_SIZE;
        return std::nullopt;
    }
    const auto size = static_cast<size_t>(*length);
    if (size > reader.Left()) {
        reader.error = TRUNCATED_MESSAGE;
        return std::nullopt;
    }
    const std::string_view raw(reinterpret_cast<const char*>(reader.bytes.data() + reader.position), size);
    // Advances by the length in the message, not by that of the repaired text, which may differ.
    reader.position += size;
    return RepairUtf8(raw).text;
}

// Puts the bytes together lowest first, whatever the byte order of the machine: 00 00 80 3F gives
// 0x3F800000.
std::optional<uint32_t> CardboardParams::ProtoReadFixed32(ProtoReader& reader) {
    if (reader.Failed()) return std::nullopt;
    // Kept before Skip, which checks that four bytes are left and moves the position past them.
    const size_t at = reader.position;
    if (!Skip(reader, 4)) return std::nullopt;
    const auto& b = reader.bytes;
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// False means an end-group tag and nothing else. Errors also return true, so a caller's loop has
// to ask reader.Failed() as well.
bool CardboardParams::ProtoSkipField(ProtoReader& reader, int32_t tag) {
    if (reader.Failed()) return true;
    switch (tag & TAG_TYPE_MASK) {
        case WIRETYPE_VARINT:
            (void)ProtoReadVarint32(reader);
            return true;
        case WIRETYPE_FIXED64:
            (void)Skip(reader, 8);
            return true;
        case WIRETYPE_LENGTH_DELIMITED: {
            const std::optional<int32_t> length = ProtoReadVarint32(reader);
            if (!length) return true;
            if (*length < 0) {
                reader.error = NEGATIVE_SIZE;
            } else {
                (void)Skip(reader, static_cast<size_t>(*length));
            }
            return true;
        }
        case WIRETYPE_START_GROUP:
            ProtoSkipGroup(reader);
            return true;
        case WIRETYPE_END_GROUP:
            return false;
        case WIRETYPE_FIXED32:
            (void)Skip(reader, 4);
            return true;
        default:
            reader.error = INVALID_WIRE_TYPE;
            return true;
    }
}

// Expects the start-group tag to be consumed already and reads through the matching end-group tag.
// The field number of the end tag is not compared, and a zero tag or the end of the input closes
// the group without an error.
void CardboardParams::ProtoSkipGroup(ProtoReader& reader) {
    if (reader.Failed()) return;
    // Groups nest by recursion; a bound keeps a run of start-group bytes from exhausting the stack.
    if (reader.groupDepth >= MAX_GROUP_DEPTH) {
        reader.error = GROUPS_TOO_DEEP;
        return;
    }
    ++reader.groupDepth;
    while (!reader.Failed() && reader.Left() > 0) {
        const std::optional<int32_t> tag = ProtoReadInt32(reader);
        if (!tag || *tag == 0 || (*tag & TAG_TYPE_MASK) == WIRETYPE_END_GROUP) break;
        (void)ProtoSkipField(reader, *tag);
    }
    --reader.groupDepth;
}

// The reverse of ProtoReadVarint32: 300 is written as AC 02, and 0 still takes one byte.
void CardboardParams::ProtoWriteVarint32(std::vector<uint8_t>& out, uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

void CardboardParams::ProtoWriteTag(std::vector<uint8_t>& out, uint32_t tag) {
    ProtoWriteVarint32(out, tag);
}

void CardboardParams::ProtoWriteString(std::vector<uint8_t>& out, std::string_view text) {
    // The prefix counts bytes, not characters, as ProtoReadString expects.
    ProtoWriteVarint32(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

std::optional<std::vector<uint8_t>> CardboardParams::DecodeBase64Url(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve((6 * text.size() + 7) / 8);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int sextet = Sextet(c);
        if (sextet < 0) return std::nullopt;
        bits = (bits << 6 | static_cast<uint32_t>(sextet)) & 0x3FFF;  // at most 14 bits are pending
        count += 6;
        // Six new bits join at most seven waiting ones, so one character never completes more than
        // one byte.
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    // Leftover bits go to the top of one more byte: three characters, 18 bits, give two full bytes
    // and a third that holds the last two bits.
    if (count > 0) bytes.push_back(static_cast<uint8_t>(bits << (8 - count)));
    return bytes;
}

// Writes no '=' padding; a last incomplete group is filled with zero bits. The single byte FF
// becomes "_w": 63 from its upper six bits, then the remaining 11 widened to 110000, which is 48.
std::string CardboardParams::EncodeBase64Url(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() * 8 + 5) / 6);
    uint32_t bits = 0;
    int count = 0;
    for (uint8_t byte : bytes) {
        bits = (bits << 8 | byte) & 0x3FFF;
        count += 8;
        // A loop, because up to four waiting bits and eight new ones can complete two characters.
        while (count >= 6) {
            count -= 6;
            text += BASE64URL_ALPHABET[(bits >> count) & 0x3F];
        }
    }
    if (count > 0) text += BASE64URL_ALPHABET[(bits << (6 - count)) & 0x3F];
    return text;
}
