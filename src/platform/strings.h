#pragma once
// Small text helpers of the platform layer: trimming outside facts, splitting script lines, and printing
// numbers in their shortest form.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Without leading and trailing blanks (spaces, tabs, line ends).
[[nodiscard]] std::string_view Trim(std::string_view text);
// The blank-separated words of a line.
[[nodiscard]] std::vector<std::string> SplitWords(std::string_view line);
// A finite number that takes the whole text, or none.
[[nodiscard]] std::optional<double> ParseFiniteNumber(std::string_view text);
// A whole decimal number (optional sign) that takes the whole text and fits a long long, or none.
[[nodiscard]] std::optional<long long> ParseWholeNumber(std::string_view text);
// The shortest decimal form that reads back as the same number ("2", "0.5", "-1e-07").
[[nodiscard]] std::string ShortestNumber(double value);
[[nodiscard]] std::string ToLowerAscii(std::string_view text);

}  // namespace platform
