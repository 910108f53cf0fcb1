// Headless script commands of the menu, test support for driving and watching it by script:
//   FRAME menu-path K1|K2|...   the remembered menu path becomes these keys, replayed from the first one by
//   the
//                               menu's frame steps (one key a frame at most, through the usual checks);
//   FRAME menu-state            the menu step of that frame prints one line on stdout at its end:
//     menu-state level=L items=N selected=S focus=F scrollY=Y listY=Y visible=A..B leafOpen=0|1 columns=C
//     subTitle=TEXT
//   (numbers as the settings file writes them; TEXT is the title's stored text, empty when there is none).
#include "menu/MenuScreen.h"

#include <cstdio>

#include "platform/script.h"
#include "ui/NumberText.h"

namespace {

using platform::ScriptCommands;

std::vector<std::string> SplitKeys(const std::string& text) {
    std::vector<std::string> keys;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        keys.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return keys;
        start = bar + 1;
    }
}

}  // namespace

void MenuScreen::RegisterScriptCommands() {
    ScriptCommands::Register("menu-path", 1, 1, [](const std::vector<std::string>& args) {
        return ScriptCommands::Parsed{[keys = SplitKeys(args[0])] {
                                          Catalogue::state.lastMenuPath = keys;
                                          Catalogue::state.lastMenuPathIndex = 0;
                                      },
                                      {}};
    });
    ScriptCommands::Register("menu-state", 0, 0, [](const std::vector<std::string>&) {
        return ScriptCommands::Parsed{[] { stateRequests += 1; }, {}};
    });
}

void MenuScreen::AnswerStateRequests() {
    SettingsScreen::AnswerStateRequests();
    for (; stateRequests > 0; --stateRequests) {
        const int count = items != nullptr ? static_cast<int>(items->size()) : 0;
        const std::string line =
            "menu-state level=" + std::to_string(shownLevel) + " items=" + std::to_string(count) +
            " selected=" + std::to_string(selectedIndex) + " focus=" + std::to_string(focusIndex) +
            " scrollY=" + NumberText::Format(scrollY) + " listY=" + NumberText::Format(listY) +
            " visible=" + std::to_string(firstVisible) + ".." + std::to_string(lastVisible) +
            " leafOpen=" + (leafOpen ? "1" : "0") + " columns=" + std::to_string(columns) +
            " subTitle=" + subTitle.value_or("");
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}
