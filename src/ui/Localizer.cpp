/*
 * Picks one language's part out of a ";"-separated text and converts its digits or letter case,
 * with the shared state.language deciding the result. Translate cuts the part out through PartAt
 * and, for Arabic, hands it to ToArabicDigits. ToUpperCase stands apart: it does not split on ";",
 * so it upper-cases every part it is given.
 */
#include "ui/Localizer.h"

#include "ui/Utf8Text.h"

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
        // An empty part still counts as found: index 1 of "a;;c" gives an empty view, not none.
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

}  // namespace

std::string Localizer::Translate(std::optional<std::string_view> text, bool arabicDigits) {
    if (!text) return {};
    const int language = state.language;
    std::optional<std::string_view> chosen;
    // The sign is tested first because a negative language cast to size_t would become a huge
    // index.
    if (language >= 0 && PartCount(*text) > static_cast<size_t>(language)) {
        chosen = PartAt(*text, static_cast<size_t>(language));
        if (chosen->empty()) chosen = PartAt(*text, LANGUAGE_ENGLISH);
    } else {
        chosen = PartAt(*text, LANGUAGE_ENGLISH);
        // A text without an English part is shown whole, so "OK" stays "OK" in French.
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
    WalkUtf8(
        text,
        [&](size_t at, size_t length) {
            const char32_t code = DecodeUtf8Sequence(text, at, length);
            // The general mapping turns "i" into a plain "I", while Turkish keeps the dot, so this
            // letter is handled before the mapping.
            if (turkish && code == U'i') {
                out += DOTTED_CAPITAL_I;
            } else {
                AppendUtf8(out, platform::ToUpperCodePoint(code));
            }
        },
        // stray bytes are kept as they are
        [&](size_t start, size_t end) { out.append(text.substr(start, end - start)); });
    return out;
}
