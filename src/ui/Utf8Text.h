#pragma once
// Texts from outside (downloaded titles and labels, installed data files) may hold byte sequences that are
// not UTF-8; the text layout needs valid UTF-8. Each such sequence becomes U+FFFD, so a bad byte is visible
// and nothing after it is lost.

#include <string>
#include <string_view>

struct Utf8Repair {
    std::string text;
    int replaced = 0;  // sequences replaced
};

// Overlong forms, surrogates, code points above U+10FFFF and cut sequences count as invalid.
[[nodiscard]] Utf8Repair RepairUtf8(std::string_view text);
// The UTF-16 code units of the text (the order in which titles sort), each invalid sequence as U+FFFD.
[[nodiscard]] std::u16string ToUtf16(std::string_view text);
