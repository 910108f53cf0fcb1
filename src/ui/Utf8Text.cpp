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

}  // namespace

Utf8Repair RepairUtf8(std::string_view text) {
    Utf8Repair result;
    result.text.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t length = ValidSequenceLength(text, at);
        if (length > 0) {
            result.text.append(text.substr(at, length));
            at += length;
            continue;
        }
        result.text.append("\xEF\xBF\xBD");
        ++result.replaced;
        // Skip the lead byte and the continuation bytes that belong to the broken sequence.
        ++at;
        while (at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return result;
}
