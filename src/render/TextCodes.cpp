/*
 * Turns UTF-8 bytes into code points in one forward pass; malformed input never stops it but
 * yields REPLACEMENT codes.
 */
#include "render/TextCodes.h"

std::vector<uint32_t> TextCodes::Decode(std::string_view text) {
    std::vector<uint32_t> codes;
    // Enough for any input, as each step uses at least one byte and adds one code.
    codes.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        int extra = 0;
        uint32_t code = 0;
        uint32_t smallest = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, smallest = 0x10000;
        } else {
            codes.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        size_t next = i + 1;
        bool good = true;
        for (int k = 0; k < extra; ++k, ++next) {
            if (next >= text.size() || (static_cast<uint8_t>(text[next]) & 0xC0) != 0x80) {
                good = false;
                break;
            }
            code = (code << 6) | (static_cast<uint8_t>(text[next]) & 0x3F);
        }
        // `smallest` refuses forms longer than needed: C0 80 decodes to 0, below 0x80.
        if (!good || code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            codes.push_back(REPLACEMENT);
            // A complete but forbidden sequence is skipped whole; a broken one loses only its lead
            // byte. E2 82 41 thus gives two replacements and then 0x41.
            i = good ? next : i + 1;
            continue;
        }
        codes.push_back(code);
        i = next;
    }
    return codes;
}
