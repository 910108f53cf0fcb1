#pragma once
// The UI language (stand-in until the localizer lands: only the language the text renderer reads).

class Localizer {
public:
    static constexpr int LANGUAGE_TURKISH = 0;
    static constexpr int LANGUAGE_ENGLISH = 1;
    static constexpr int LANGUAGE_ARABIC = 2;
    static constexpr int LANGUAGE_FRENCH = 3;
    static constexpr int LANGUAGE_SPANISH = 4;

    struct State {
        int language = LANGUAGE_TURKISH;
        void Reset() { *this = State{}; }
    };
    static State state;
};

inline Localizer::State Localizer::state;
