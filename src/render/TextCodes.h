#pragma once
// The character codes of a glyph view's text: UTF-8 decoded into code points, so that "°" is one code (176)
// and not two bytes. A malformed sequence gives U+FFFD, which no glyph table holds.

#include <cstdint>
#include <string_view>
#include <vector>

class TextCodes {
public:
    static constexpr uint32_t REPLACEMENT = 0xFFFD;
    [[nodiscard]] static std::vector<uint32_t> Decode(std::string_view text);
};
