#include "ui/Utf8Text.h"

#include <cstdint>

namespace {

// Length of the valid sequence that starts at text[at], or 0.
size_t ValidSequenceLength(std::string_view text, size_t at) {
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
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// Calls valid(position, length) for each valid sequence and invalid(start, end) for each broken one, which
// covers the lead byte and the continuation bytes that belong to it.
template <class Valid, class Invalid>
void WalkSequences(std::string_view text, Valid valid, Invalid invalid) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t length = static_cast<uint8_t>(text[at]) < 0x80 ? 1 : ValidSequenceLength(text, at);
        if (length > 0) {
            valid(at, length);
            at += length;
            continue;
        }
        const size_t start = at++;
        while (at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) ++at;
        invalid(start, at);
    }
}

}  // namespace

Utf8Repair RepairUtf8(std::string_view text) {
    Utf8Repair result;
    result.text.reserve(text.size());
    size_t copied = 0;  // valid runs are copied whole
    WalkSequences(
        text, [](size_t, size_t) {},
        [&](size_t start, size_t end) {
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
    WalkSequences(
        text,
        [&](size_t at, size_t length) {
            const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
            static constexpr uint8_t LEAD_MASK[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
            char32_t code = byte(0) & LEAD_MASK[length];
            for (size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3F);
            if (code < 0x10000) {
                units.push_back(static_cast<char16_t>(code));
            } else {
                code -= 0x10000;
                units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
                units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
            }
        },
        [&](size_t, size_t) { units.push_back(u'\uFFFD'); });
    return units;
}
