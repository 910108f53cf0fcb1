/*
 * Runs tables of inputs through Localizer's choice of a language part, its Arabic digits and its
 * upper-casing. The language is read from the global Localizer::state, so the tables that depend
 * on it set it before each call.
 */
#include "ui/Localizer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class LocalizerTest : public ::testing::Test {
protected:
    // Resets before each test as well as after it, so that neither a language left by earlier code
    // nor one set here carries over.
    void SetUp() override { Localizer::Reset(); }
    void TearDown() override { Localizer::Reset(); }
};

TEST_F(LocalizerTest, Translate) {
    struct Case {
        std::optional<std::string> text;
        int language;
        bool arabicDigits;
        std::string expected;
    };
    // The language is the index of the part, counted from 0. In language 2, "Tr 1;En 20;;Fr 3" has
    // an empty third part, so the English "En 20" is taken, and its digits are turned afterwards
    // because the language is still Arabic.
    const Case cases[] = {
        {"Devam;OK;استمرار", 0, true, "Devam"},
        {"Devam;OK;استمرار", 1, true, "OK"},
        {"Devam;OK;استمرار", 2, true, "استمرار"},
        {"Devam;OK;استمرار", 3, true, "OK"},  // fewer parts than the language's index
        {"Devam;OK;استمرار", 4, true, "OK"},
        {"Tr;En;Ar;Fr;Es", 4, true, "Es"},
        {"Tr;En;Ar;Fr;Es", 3, true, "Fr"},
        {"Tr;;Ar", 1, true, ""},              // the empty English part is the English part
        {"Tr;En;;Fr", 0, true, "Tr"},
        {";En", 0, true, "En"},               // empty part: the English one
        {"Tr;;Ar;Fr", 3, true, "Fr"},
        {"Tr;En;", 2, true, "En"},            // a trailing ";" makes an empty last part
        {"Sil 12", 0, true, "Sil 12"},        // no ";": the text in every language
        {"Sil 12", 4, true, "Sil 12"},
        {"Sil 12", 2, true, "Sil \u0661\u0662"},
        {"Tr 1;En 20;;Fr 3", 2, true, "En \u0662\u0660"},  // empty Arabic part, digits turned
        {"Tr 1;En 20;;Fr 3", 2, false, "En 20"},
        {"Tr 1;En 20;Ar 3", 2, false, "Ar 3"},
        {"", 0, true, ""},
        {"", 2, true, ""},
        {";", 0, true, ""},
        {std::nullopt, 0, true, ""},
        {std::nullopt, 2, true, ""},
        {std::nullopt, 4, false, ""},
    };
    for (const auto& c : cases) {
        Localizer::state.language = c.language;
        // The view points into the table's own string, which outlives the call. Null stays
        // distinct from an empty text on the way in, though both give an empty result.
        const std::optional<std::string_view> text =
            c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
        EXPECT_EQ(Localizer::Translate(text, c.arabicDigits), c.expected)
            << (c.text ? *c.text : "null") << " in " << c.language;
    }
}

TEST_F(LocalizerTest, ToArabicDigits) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Each digit becomes U+0660 plus its value, which takes two bytes in UTF-8, so the result can
    // be longer than the input.
    const Case cases[] = {
        {"1.20", "\u0661.\u0662\u0660"},
        {"0123456789", "\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669"},
        {"no digits", "no digits"},
        {"", ""},
        {"كم 45°", "كم \u0664\u0665°"},
    };
    for (const auto& c : cases) EXPECT_EQ(Localizer::ToArabicDigits(c.text), c.expected) << c.text;
}

TEST_F(LocalizerTest, ToUpperCase) {
    struct Case {
        int language;
        std::string text;
        std::string expected;
    };
    // The stray-byte strings carry an explicit length, and the literal is split after \xFF because
    // b is a hexadecimal digit and would be read as part of the escape.
    const Case cases[] = {
        {0, "çşğöüıi", "ÇŞĞÖÜIİ"},  // Turkish: dotted capital I, dotless i to I
        {1, "çşğöüıi", "ÇŞĞÖÜII"},  // elsewhere a plain capital I
        {2, "çşğöüıi", "ÇŞĞÖÜII"},
        {0, "istanbul", "İSTANBUL"},
        {1, "istanbul", "ISTANBUL"},
        {3, "élève à garçon, œuf, hôtel", "ÉLÈVE À GARÇON, ŒUF, HÔTEL"},
        {4, "niño señor árbol pingüino", "NIÑO SEÑOR ÁRBOL PINGÜINO"},
        {2, "جامع 12", "جامع 12"},
        {0, "İÇ", "İÇ"},
        {1, "", ""},
        {1, std::string("a\xFF" "b", 3), std::string("A\xFF" "B", 3)},  // a stray byte stays as it is
        {1, std::string("\xC3", 1), std::string("\xC3", 1)},            // a cut sequence too
    };
    for (const auto& c : cases) {
        Localizer::state.language = c.language;
        EXPECT_EQ(Localizer::ToUpperCase(c.text), c.expected) << c.text << " in " << c.language;
    }
}

}  // namespace
