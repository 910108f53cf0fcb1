#include "ui/Localizer.h"

#include "platform/unicode.h"

Localizer::State Localizer::state;

namespace {

constexpr char PART_SEPARATOR = ';';
constexpr std::string_view DOTTED_CAPITAL_I = "\xC4\xB0";  // U+0130

// The part at index of a ";"-separated text, or none when the text has fewer parts.
std::optional<std::string_view> PartAt(std::string_view text, size_t index) {
    size_t start = 0;
    for (size_t part = 0;; ++part) {
        const size_t end = text.find(PART_SEPARATOR, start);
        if (part == index) return text.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos) return std::nullopt;
        start = end + 1;
    }
}

size_t PartCount(std::string_view text) {
    size_t count = 1;
    for (const char c : text) count += (c == PART_SEPARATOR) ? 1 : 0;
    return count;
}

// Decodes one UTF-8 sequence at text[i]; an invalid byte comes back as itself with length 1 and valid false.
struct Decoded {
    char32_t codePoint = 0;
    size_t length = 1;
    bool valid = false;
};

Decoded DecodeAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return {lead, 1, true};
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return {lead, 1, false};
    }
    if (i + length > text.size()) return {lead, 1, false};
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {lead, 1, false};
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {lead, 1, false};
    return {value, length, true};
}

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

}  // namespace

std::string Localizer::Translate(std::optional<std::string_view> text, bool arabicDigits) {
    if (!text) return {};
    const int language = state.language;
    std::optional<std::string_view> chosen;
    if (language >= 0 && PartCount(*text) > static_cast<size_t>(language)) {
        chosen = PartAt(*text, static_cast<size_t>(language));
        if (chosen->empty()) chosen = PartAt(*text, LANGUAGE_ENGLISH);
    } else {
        chosen = PartAt(*text, LANGUAGE_ENGLISH);
        if (!chosen) chosen = text;
    }
    if (!chosen) return {};
    if (language == LANGUAGE_ARABIC && arabicDigits) return ToArabicDigits(*chosen);
    return std::string(*chosen);
}

std::string Localizer::ToArabicDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            // U+0660 + digit: D9 A0 .. D9 A9
            out += '\xD9';
            out += static_cast<char>(0xA0 + (c - '0'));
        } else {
            out += c;
        }
    }
    return out;
}

std::string Localizer::ToUpperCase(std::string_view text) {
    const bool turkish = state.language == LANGUAGE_TURKISH;
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        const Decoded d = DecodeAt(text, i);
        if (!d.valid) {
            out += text[i];  // a stray byte is kept as it is
        } else if (turkish && d.codePoint == U'i') {
            out += DOTTED_CAPITAL_I;
        } else {
            AppendUtf8(out, platform::ToUpperCodePoint(d.codePoint));
        }
        i += d.length;
    }
    return out;
}
