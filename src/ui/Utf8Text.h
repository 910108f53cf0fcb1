#pragma once
// Texts from outside (downloaded titles and labels, installed data files) may hold byte sequences that are
// not UTF-8; the text layout needs valid UTF-8. Each such sequence becomes U+FFFD, so a bad byte is visible
// and nothing after it is lost.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Utf8Repair {
    std::string text;
    int replaced = 0;  // sequences replaced
};

// Overlong forms, surrogates, code points above U+10FFFF and cut sequences count as invalid.
[[nodiscard]] Utf8Repair RepairUtf8(std::string_view text);
// The UTF-16 code units of the text (the order in which titles sort), each invalid sequence as U+FFFD.
[[nodiscard]] std::u16string ToUtf16(std::string_view text);

// U+FFFD, which stands for every invalid sequence.
constexpr char32_t UTF8_REPLACEMENT = 0xFFFD;

// Length of the valid UTF-8 sequence that starts at text[at], or 0.
[[nodiscard]] size_t ValidUtf8SequenceLength(std::string_view text, size_t at);
// The code point of the valid sequence of that length at text[at].
[[nodiscard]] char32_t DecodeUtf8Sequence(std::string_view text, size_t at, size_t length);
void AppendUtf8(std::string& out, char32_t codePoint);

// Calls valid(position, length) for each valid sequence and invalid(start, end) for each broken one, which
// covers the lead byte and the continuation bytes that belong to it.
template <class Valid, class Invalid>
void WalkUtf8(std::string_view text, Valid valid, Invalid invalid) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t length = static_cast<uint8_t>(text[at]) < 0x80 ? 1 : ValidUtf8SequenceLength(text, at);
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

// The code points of the text, each invalid sequence as U+FFFD.
[[nodiscard]] std::vector<char32_t> DecodeUtf8(std::string_view text);
