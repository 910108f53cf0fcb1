#pragma once
// The UI language and the reading of localized texts. A localized text is one string with one part per language
// in the fixed order Turkish, English, Arabic, French, Spanish, separated by ";" (often only the first three).
// Every text shown to the user passes through Translate when its picture is built; readers test
// `state.language` == 2 wherever Arabic needs right-to-left placement.

#include <optional>
#include <string>
#include <string_view>

class Localizer {
public:
    static constexpr int LANGUAGE_TURKISH = 0;
    static constexpr int LANGUAGE_ENGLISH = 1;
    static constexpr int LANGUAGE_ARABIC = 2;
    static constexpr int LANGUAGE_FRENCH = 3;
    static constexpr int LANGUAGE_SPANISH = 4;

    struct State {
        int language = LANGUAGE_TURKISH;  // also the index of a localized text's part
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() { state.Reset(); }

    // The part of a localized text for the UI language, falling back to the English part when that part is
    // empty or missing; in Arabic with arabicDigits its digits become Arabic-Indic. No text (nullopt) gives "".
    [[nodiscard]] static std::string Translate(std::optional<std::string_view> text, bool arabicDigits = true);
    // "0".."9" become U+0660..U+0669; a text without ASCII digits comes back unchanged.
    [[nodiscard]] static std::string ToArabicDigits(std::string_view text);
    // Locale-independent upper-casing, code point by code point; in Turkish every "i" first becomes "İ".
    [[nodiscard]] static std::string ToUpperCase(std::string_view text);
};
