// Headless script commands that hand a profile URL to the codec before the menu and the QR scanner exist:
// "profile parse URL..." as the settings reader does, "profile resolve URL..." as the scanner does. The words
// after the kind are joined by single blanks, so a scanned text may hold blanks.
#include "viewer/CardboardParams.h"

#include "platform/script.h"

namespace {

using platform::ScriptCommands;

std::string Joined(const std::vector<std::string>& args) {
    std::string text = args[1];
    for (size_t i = 2; i < args.size(); ++i) text += " " + args[i];
    return text;
}

}  // namespace

void CardboardParams::RegisterScriptCommands() {
    ScriptCommands::Register("profile", 2, -1, [](const std::vector<std::string>& args) {
        const std::string url = Joined(args);
        if (args[0] == "parse") {
            return ScriptCommands::Parsed{[url] { (void)ParseProfileUrl(url); }, {}};
        }
        if (args[0] == "resolve") {
            return ScriptCommands::Parsed{[url] { ResolveShortUrl(url); }, {}};
        }
        return ScriptCommands::Error("profile takes parse or resolve, then a URL");
    });
}
