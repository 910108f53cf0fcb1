/*
 * Checks, repairs and converts UTF-8. RepairUtf8, ToUtf16 and DecodeUtf8 each hand WalkUtf8 two
 * callbacks: one takes a valid sequence by position and length, the other a bad stretch by start
 * and end. Each reported bad stretch becomes a single replacement character, so bad input does not
 * stop a conversion.
 */
#include "ui/Utf8Text.h"

#include <cstdint>

// Returns 0 when no valid sequence starts at the position, which must lie inside the text. Stray
// continuation bytes and the leads C0, C1 and F5 upward fall through to 0.
size_t ValidUtf8SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // This must precede the reads below, which would otherwise run past the end of a cut-off
    // sequence.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

Utf8Repair RepairUtf8(std::string_view text) {
    Utf8Repair result;
    result.text.reserve(text.size());
    size_t copied = 0;  // valid runs are copied whole
    WalkUtf8(
        text, [](size_t, size_t) {},
        [&](size_t start, size_t end) {
            // Copies the valid run since the last bad stretch. For "ab", one bad byte and "cd", a
            // stretch from 2 to 3 adds "ab" and the replacement, then the tail from 3 adds "cd".
            result.text.append(text.substr(copied, start - copied));
            result.text.append("\xEF\xBF\xBD");
            ++result.replaced;
            copied = end;
        });
    result.text.append(text.substr(copied));
    return result;
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    WalkUtf8(
        text,
        [&](size_t at, size_t length) {
            char32_t code = DecodeUtf8Sequence(text, at, length);
            if (code < 0x10000) {
                units.push_back(static_cast<char16_t>(code));
            } else {
                // A surrogate pair carries 20 bits: U+1F600 leaves 0xF600, which splits into D83D
                // and DE00.
                code -= 0x10000;
                units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
                units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
            }
        },
        [&](size_t, size_t) { units.push_back(u'\uFFFD'); });
    return units;
}

// Does no checking, so the sequence must already be valid and its length 1 to 4, which indexes the
// mask. E2 82 AC gives 2, then 0x82, then 0x20AC.
char32_t DecodeUtf8Sequence(std::string_view text, size_t at, size_t length) {
    static constexpr uint8_t LEAD_MASK[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = static_cast<uint8_t>(text[at]) & LEAD_MASK[length];
    for (size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<uint8_t>(text[at + i]) & 0x3F);
    return code;
}

// Each continuation byte holds six bits and the lead the rest, so U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> codes;
    codes.reserve(text.size());
    WalkUtf8(
        text, [&](size_t at, size_t length) { codes.push_back(DecodeUtf8Sequence(text, at, length)); },
        [&](size_t, size_t) { codes.push_back(UTF8_REPLACEMENT); });
    return codes;
}
