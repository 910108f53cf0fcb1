/*
 * Converts between doubles and text in the notation of a script language, and reduces doubles to
 * 32-bit integers or to a given number of decimals. Parse trims blanks, takes off the sign, lets
 * ScanDecimal check the form and only then has the library compute the value. Format goes the
 * other way, taking the shortest digits from the library and placing the decimal point itself. The
 * functions share no state and report bad input through their results, such as NaN or 0, not
 * through exceptions of their own.
 */
#include "ui/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

constexpr double TWO_POW_32 = 4294967296.0;

// Length of the script-number blank (white space or line terminator) at the start of text, 0 if none.
std::size_t BlankLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto c = static_cast<unsigned char>(text[0]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
        return 1;
    }
    static constexpr std::string_view WIDE_BLANKS[] = {
        "\xC2\xA0",      // no-break space
        "\xE1\x9A\x80",  // ogham space mark
        "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
        "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
        "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",  // line and paragraph separators
        "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
        "\xEF\xBB\xBF",  // zero-width no-break space
    };
    for (std::string_view blank : WIDE_BLANKS) {
        if (text.starts_with(blank)) {
            return blank.size();
        }
    }
    return 0;
}

std::size_t TrailingBlankLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    // Every blank is at most three bytes long.
    for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
        std::string_view tail = text.substr(text.size() - n);
        // The blank must fill the tail exactly. For "1 a" the two-byte tail " a" starts with a
        // blank of length 1, not 2, so nothing is trimmed.
        if (BlankLength(tail) == n) {
            return n;
        }
    }
    return 0;
}

std::string_view TrimBlanks(std::string_view text) {
    for (std::size_t n = BlankLength(text); n > 0; n = BlankLength(text)) {
        text.remove_prefix(n);
    }
    for (std::size_t n = TrailingBlankLength(text); n > 0; n = TrailingBlankLength(text)) {
        text.remove_suffix(n);
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Checks the unsigned decimal form digits [. digits] [(e|E) [sign] digits], with at least one digit in the
// mantissa, and estimates the decimal magnitude, for telling an overflow from an underflow.
bool ScanDecimal(std::string_view text, long long& magnitude) {
    std::size_t i = 0;
    long long intDigits = 0;
    long long leadingFractionZeros = 0;
    bool seenNonZero = false;
    std::size_t mantissaDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // Leading zeros do not add to the magnitude: "00123" counts three digits.
        if (text[i] != '0' || seenNonZero) {
            seenNonZero = true;
            ++intDigits;
        }
        ++i;
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            if (text[i] != '0') {
                seenNonZero = true;
            } else if (!seenNonZero) {
                ++leadingFractionZeros;
            }
            ++i;
            ++mantissaDigits;
        }
    }
    // Refuses "." and an empty text, while "5." and ".5" pass.
    if (mantissaDigits == 0) {
        return false;
    }
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        if (i == text.size()) {
            return false;
        }
        while (i < text.size() && IsDigit(text[i])) {
            // Stops the exponent from growing before it can overflow, however many digits follow;
            // the remaining digits are still consumed, so the form is checked to the end.
            if (exponent < 1'000'000'000) {
                exponent = exponent * 10 + (text[i] - '0');
            }
            ++i;
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    if (i != text.size()) {
        return false;
    }
    // Only the sign matters to Parse. "123e-400" gives -400 + 3 = -397, an underflow; "0.001e400"
    // gives 400 - 2 = 398, an overflow.
    magnitude = exponent + (intDigits > 0 ? intDigits : -leadingFractionZeros);
    return true;
}

}  // namespace

std::string NumberText::Format(double x) {
    if (std::isnan(x)) {
        return "NaN";
    }
    if (std::isinf(x)) {
        return x > 0 ? "Infinity" : "-Infinity";
    }
    // Negative zero compares equal to 0 as well, so it is written without a sign.
    if (x == 0) {
        return "0";
    }
    // The shortest round-trip digits, then the script's choice of notation.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t ePos = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, ePos)) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    // from_chars does not accept a leading "+", so it is stepped over; a "-" is left for it to
    // read.
    std::from_chars(scientific.data() + ePos + 1 + (scientific[ePos + 1] == '+' ? 1 : 0),
                    scientific.data() + scientific.size(), exponent);
    const int k = static_cast<int>(digits.size());
    // For 1234.5 the digits are "12345" and the exponent is 3, so k is 5 and n is 4, and the
    // second branch below writes "1234.5".
    const int n = exponent + 1;  // position of the decimal point after the first n digits

    std::string text = x < 0 ? "-" : "";
    // Whole numbers are padded with zeros: 1500 has the digits "15" and n = 4. The limit of 21
    // writes 1e20 in full, but 1e21 as "1e+21".
    if (k <= n && n <= 21) {
        text += digits;
        text.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        text += digits.substr(0, static_cast<std::size_t>(n));
        text += '.';
        text += digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-n), '0');
        text += digits;
    } else {
        text += digits[0];
        if (k > 1) {
            text += '.';
            text += digits.substr(1);
        }
        text += n - 1 < 0 ? "e-" : "e+";
        text += std::to_string(std::abs(n - 1));
    }
    return text;
}

double NumberText::Parse(std::string_view text) {
    constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
    text = TrimBlanks(text);
    // Empty or blank text counts as 0, not as NaN.
    if (text.empty()) {
        return 0;
    }
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text == "Infinity") {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    long long magnitude = 0;
    // Needed before from_chars, which would also take "inf", "nan" or a second sign, as in "+-5".
    if (!ScanDecimal(text, magnitude)) {
        return NOT_A_NUMBER;
    }
    double value = 0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars leaves value unchanged when the number is out of range, so the estimated
    // magnitude chooses between infinity and 0.
    if (result.ec == std::errc::result_out_of_range) {
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return NOT_A_NUMBER;
    }
    return negative ? -value : value;
}

std::int32_t NumberText::ToInt(double x) {
    if (!std::isfinite(x)) {
        return 0;
    }
    // fmod keeps the sign of x, so negative results are moved up by 2^32: -1 becomes 4294967295,
    // which the final cast turns back into -1. In the same way 3000000000 comes out as
    // -1294967296.
    double wrapped = std::fmod(std::trunc(x), TWO_POW_32);
    if (wrapped < 0) {
        wrapped += TWO_POW_32;
    }
    // In [0, 2^32) now; the conversion to a signed int wraps by definition.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapped));
}

double NumberText::RoundHalfUp(double x, int decimals) {
    if (!std::isfinite(x)) {
        return x;
    }
    const double scale = std::pow(10.0, decimals);
    const double scaled = x * scale;
    // Beyond 2^52 a double has no fraction left to round, and scaling further could overflow.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) {
        return x;
    }
    // Ties go toward positive infinity: with 0 decimals 2.5 gives 3 and -2.5 gives -2.
    return std::floor(scaled + 0.5) / scale;
}
