/*
 * Runs a table of code points through platform::ToUpperCodePoint and compares each result with a
 * fixed expectation.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(UnicodeTest, UpperCaseIsLocaleIndependent) {
    struct Case {
        char32_t in;
        char32_t out;
    };
    // Both i and ı must give plain I, not the Turkish İ; the last row must come back unchanged.
    const Case cases[] = {
        {U'a', U'A'}, {U'i', U'I'}, {U'ı', U'I'}, {U'ş', U'Ş'}, {U'ğ', U'Ğ'},
        {U'ç', U'Ç'}, {U'ö', U'Ö'}, {U'ü', U'Ü'}, {U'é', U'É'}, {U'ñ', U'Ñ'},
        {U'İ', U'İ'}, {U'ß', U'ß'}, {U'٣', U'٣'}, {U'ب', U'ب'}, {U'7', U'7'},
    };
    // A failure prints the input's code point in decimal, such as 305 for ı.
    for (const Case& c : cases) EXPECT_EQ(platform::ToUpperCodePoint(c.in), c.out) << static_cast<int>(c.in);
}

}  // namespace
