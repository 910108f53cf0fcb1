/*
 * Pins down how NumberText turns doubles into text, reads them back, stores them as 32-bit
 * integers and rounds them. Format and Parse are first checked alone against tables of exact
 * expectations, then chained so that a formatted value must parse back to the same bits. The
 * integer and rounding tests use tables as well. NaN and the sign of zero get separate handling
 * throughout, because ordinary equality cannot check either of them.
 */
#include "ui/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

TEST(NumberTextTest, FormatsAsScriptNumbers) {
    struct Case {
        double value;
        const char* text;
    };
    // The rows bracket the switch of notation: 1e-6 and 1e20 stay plain while 1e-7 and 1e21 take
    // an exponent. Negative zero loses its sign, and 0.1 + 0.2 needs 17 digits because fewer would
    // parse back to a different double.
    const Case cases[] = {
        {0.06, "0.06"},
        {-1, "-1"},
        {0, "0"},
        {-0.0, "0"},
        {0.125, "0.125"},
        {1, "1"},
        {0.4, "0.4"},
        {102.5, "102.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.0001, "0.0001"},
        {1e-6, "0.000001"},
        {1.5e-6, "0.0000015"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {-1.5e-7, "-1.5e-7"},
        {9.99e-7, "9.99e-7"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {-1e21, "-1e+21"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {NOT_A_NUMBER, "NaN"},
        {INF, "Infinity"},
        {-INF, "-Infinity"},
        {3.0, "3"},
        {2147483648.0, "2147483648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText::Format(c.value), c.text) << c.text;
    }
}

TEST(NumberTextTest, ParsesDecimalTexts) {
    struct Case {
        const char* text;
        double value;  // NaN expected where NaN
    };
    // One literal is split before the 5 because a hex escape takes as many hex digits as follow
    // it, so the 5 would become part of the escape. Too large an exponent gives infinity and too
    // small a one gives 0, but a zero mantissa stays 0 whatever its exponent.
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {" 0.06 ", 0.06},
        {"\t-1\n", -1},
        {"\xC2\xA0"
         "5\xE2\x80\xA8",
         5},
        {"+2", 2},
        {"-0", -0.0},
        {".5", 0.5},
        {"5.", 5},
        {"-.5", -0.5},
        {"1e-7", 1e-7},
        {"1E+21", 1e21},
        {"2.5e3", 2500},
        {"1e400", INF},
        {"-1e400", -INF},
        {"1e-400", 0},
        {"0e99999999999999999999", 0},
        {"Infinity", INF},
        {"+Infinity", INF},
        {"-Infinity", -INF},
        {"infinity", NOT_A_NUMBER},
        {"inf", NOT_A_NUMBER},
        {"nan", NOT_A_NUMBER},
        {"NaN", NOT_A_NUMBER},
        {"0x10", NOT_A_NUMBER},
        {"1e", NOT_A_NUMBER},
        {"e5", NOT_A_NUMBER},
        {".", NOT_A_NUMBER},
        {"+", NOT_A_NUMBER},
        {"--1", NOT_A_NUMBER},
        {"1 2", NOT_A_NUMBER},
        {"12abc", NOT_A_NUMBER},
        {"1,5", NOT_A_NUMBER},
        {"true", NOT_A_NUMBER},
    };
    for (const Case& c : cases) {
        const double got = NumberText::Parse(c.text);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(got)) << '"' << c.text << "\" gave " << got;
        } else {
            EXPECT_EQ(got, c.value) << '"' << c.text << '"';
            // EXPECT_EQ treats 0.0 and -0.0 as equal, so only the sign bit shows that "-0" keeps
            // its minus.
            EXPECT_EQ(std::signbit(got), std::signbit(c.value)) << '"' << c.text << '"';
        }
    }
}

TEST(NumberTextTest, RoundTripsEveryDoubleBitForBit) {
    // The fixed seed repeats the same bit patterns on each run, so a failure can be reproduced.
    std::mt19937_64 random(20240601);
    // Range limits, the largest subnormal, and both neighbours of the points where Format changes
    // notation, 1e-6 and 1e21.
    std::vector<double> values = {std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                  1e-6,
                                  std::nextafter(1e-6, 0.0),
                                  1e21,
                                  std::nextafter(1e21, 0.0),
                                  INF,
                                  -INF};
    std::uniform_real_distribution<double> plainExponent(-6, 21);
    for (int i = 0; i < 200000; ++i) {
        values.push_back(std::bit_cast<double>(random()));
        // Random bit patterns are mostly far outside the plain range; cover it as well.
        values.push_back(std::pow(10.0, plainExponent(random)) * (i % 2 ? -1 : 1));
    }
    for (double value : values) {
        // NaN comes first: its text carries no payload, so the bits cannot be expected to return.
        if (std::isnan(value)) {
            EXPECT_TRUE(std::isnan(NumberText::Parse(NumberText::Format(value))));
            continue;
        }
        const std::string text = NumberText::Format(value);
        const double back = NumberText::Parse(text);
        if (value == 0) {
            EXPECT_EQ(back, 0.0) << text;  // -0 is written as "0"
        } else {
            // ASSERT ends the test at the first mismatch instead of reporting up to 400,000 of
            // them.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << text;
        }
    }
}

TEST(NumberTextTest, IntStoreDropsTheFractionAndWraps) {
    struct Case {
        double value;
        std::int32_t expected;
    };
    // The fraction is cut toward zero, then the result wraps modulo 2^32 into the signed range:
    // 6442450944 is 2^32 + 2^31, which leaves 2^31 and reads as -2147483648. 1e300 gives 0 because
    // a double that large is a multiple of 2^32.
    const Case cases[] = {
        {NOT_A_NUMBER, 0},
        {INF, 0},
        {-INF, 0},
        {0, 0},
        {3.7, 3},
        {-3.7, -3},
        {-0.5, 0},
        {2147483647.9, 2147483647},
        {2147483648.0, -2147483648},
        {4294967296.0, 0},
        {4294967297.5, 1},
        {-2147483649.0, 2147483647},
        {-4294967295.0, 1},
        {1e300, 0},
        {std::numeric_limits<double>::max(), 0},
        {6442450944.0, -2147483648},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText::ToInt(c.value), c.expected) << c.value;
    }
}

TEST(NumberTextTest, RoundsHalfUp) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    // Halves go toward positive infinity, not away from zero: 2.5 becomes 3 but -2.5 becomes -2.
    // With two decimals, -0.125 lies halfway between -0.13 and -0.12 and takes the upper one.
    const Case cases[] = {
        {2.5, 0, 3},   {-2.5, 0, -2}, {-2.6, 0, -3},       {0.125, 2, 0.13}, {-0.125, 2, -0.12},
        {0.7, 1, 0.7}, {60.0, 0, 60}, {1.23456, 3, 1.235}, {-7.5, 0, -7},    {1e300, 2, 1e300},
    };
    for (const Case& c : cases) {
        // Results such as 1.235 have no exact double, so a difference of a few units in the last
        // place is accepted.
        EXPECT_DOUBLE_EQ(NumberText::RoundHalfUp(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals;
    }
    EXPECT_TRUE(std::isnan(NumberText::RoundHalfUp(NOT_A_NUMBER, 2)));
    EXPECT_EQ(NumberText::RoundHalfUp(INF, 2), INF);
}

}  // namespace
