#pragma once
// The one way numbers become texts and texts become numbers in this system: the settings file, the value
// texts of the viewer settings, the statistics query and the log texts all use it, so a value written by one
// reads back bit for bit in another. The rules are those of browser-script numbers: the shortest text that
// reads back to the same double, plain notation for magnitudes in [1e-6, 1e21) and exponent notation outside;
// texts are read as optionally signed decimal numbers with blanks around them ignored. The int store drops
// the fraction and wraps into 32 bits, without undefined behaviour for any input.

#include <cstdint>
#include <string>
#include <string_view>

class NumberText {
public:
    // "NaN", "Infinity", "-Infinity"; -0 as "0"; "0.06", "1e-7", "1.5e-7", "1e+21".
    [[nodiscard]] static std::string Format(double x);
    // Blanks around the text are ignored; the empty text is 0; a decimal number with optional sign, fraction
    // and exponent (".5" and "5." included) or "Infinity" with an optional sign; anything else is NaN.
    [[nodiscard]] static double Parse(std::string_view text);
    // NaN and infinities give 0; otherwise truncation toward zero, wrapped into 32 bits.
    [[nodiscard]] static std::int32_t ToInt(double x);
    // floor(x * 10^decimals + 0.5) / 10^decimals; non-finite values come back unchanged.
    [[nodiscard]] static double RoundHalfUp(double x, int decimals);
};
