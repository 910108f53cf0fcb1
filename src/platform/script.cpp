/*
 * Turns script text into a list of events, each with its frame, its line and a ready action, by
 * looking up the line's command in one shared registry. Commands have to be registered before
 * parsing, since an unknown name ends the parse. A command's parser runs while the text is read
 * and checks the arguments; the action it returns is only stored here. The first bad line discards
 * the events collected so far and leaves just the error.
 */
#include "platform/script.h"

#include <map>

#include "platform/filesystem.h"
#include "platform/strings.h"

namespace platform {
namespace {

struct Command {
    int minArgs = 0;
    int maxArgs = 0;
    ScriptCommands::Parser parser;
    bool initOnly = false;
};

std::map<std::string, Command, std::less<>>& Registry() {
    static std::map<std::string, Command, std::less<>> commands;
    return commands;
}

std::string ArgumentCount(int minArgs, int maxArgs) {
    if (maxArgs < 0) return "at least " + std::to_string(minArgs);
    if (minArgs == maxArgs) return std::to_string(minArgs);
    return std::to_string(minArgs) + " to " + std::to_string(maxArgs);
}

}  // namespace

void ScriptCommands::Register(std::string name, int minArgs, int maxArgs, Parser parser, bool initOnly) {
    Registry().insert_or_assign(std::move(name), Command{minArgs, maxArgs, std::move(parser), initOnly});
}

bool ScriptCommands::Known(std::string_view name) {
    return Registry().find(name) != Registry().end();
}

void ScriptCommands::Reset() {
    Registry().clear();
}

std::optional<double> ScriptCommands::Number(std::string_view text) {
    return ParseFiniteNumber(text);
}

std::optional<long long> ScriptCommands::Whole(std::string_view text) {
    return ParseWholeNumber(text);
}

ScriptParse ParseScript(std::string_view fileName, std::string_view text) {
    ScriptParse result;
    const std::string where(fileName);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte-order mark
    int lineNumber = 0;
    int lastFrame = SCRIPT_INIT_FRAME;
    size_t start = 0;
    // Equality lets an empty text, or the empty line after a final line break, through once; it
    // has no words and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Captures by reference, so the message carries the line being read at the time of the
        // call.
        const auto fail = [&](const std::string& reason) {
            result.events.clear();
            result.error = where + ":" + std::to_string(lineNumber) + ": " + reason;
            return result;
        };
        // Cuts at the first # wherever it stands, even inside a word, so no argument can contain
        // one.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string> words = SplitWords(Trim(line));
        if (words.empty()) {
            if (end == text.size()) break;
            continue;
        }
        int frame = SCRIPT_INIT_FRAME;
        if (words[0] != "init") {
            const auto number = ParseWholeNumber(words[0]);
            // The upper bound is the largest 32-bit int, so the cast below keeps the value.
            if (!number || *number < 0 || *number > 2147483647LL) {
                return fail("frame must be \"init\" or a whole number from 0, not \"" + words[0] + "\"");
            }
            frame = static_cast<int>(*number);
        }
        // Equal frames pass, so one frame can hold several events in file order. Init counts as -1
        // and must come first: after a line for frame 0, an init line fails because -1 is below 0.
        if (frame < lastFrame) {
            return fail("frame " + words[0] + " comes after frame " +
                        (lastFrame == SCRIPT_INIT_FRAME ? std::string("init") : std::to_string(lastFrame)));
        }
        lastFrame = frame;
        if (words.size() < 2) return fail("missing command after the frame");
        const auto found = Registry().find(words[1]);
        if (found == Registry().end()) return fail("unknown command \"" + words[1] + "\"");
        const Command& command = found->second;
        if (command.initOnly && frame != SCRIPT_INIT_FRAME)
            return fail(words[1] + " is only allowed at init");
        const std::vector<std::string> args(words.begin() + 2, words.end());
        const int count = static_cast<int>(args.size());
        if (count < command.minArgs || (command.maxArgs >= 0 && count > command.maxArgs)) {
            return fail(words[1] + " takes " + ArgumentCount(command.minArgs, command.maxArgs) +
                        " arguments, not " + std::to_string(count));
        }
        // The count is already checked here, so a parser may index its first minArgs arguments
        // without testing.
        ScriptCommands::Parsed parsed = command.parser(args);
        if (!parsed.error.empty()) return fail(parsed.error);
        result.events.push_back(ScriptEvent{frame, lineNumber, std::move(parsed.action)});
        if (end == text.size()) break;
    }
    return result;
}

ScriptParse LoadScript(const std::string& path) {
    const fs::ReadResult read = fs::ReadFile(std::filesystem::path(path));
    if (!read.Ok()) {
        ScriptParse result;
        result.error = path + ":0: cannot read the script: " + read.message;
        return result;
    }
    return ParseScript(path, read.bytes);
}

int EventsPastFrames(const std::vector<ScriptEvent>& events, int frameCount) {
    int count = 0;
    for (const ScriptEvent& event : events) {
        // Frames count from 0: with a frameCount of 10, frame 9 is left out and frame 10 is
        // counted. Init events sit at -1, below any frameCount from 0 up.
        if (event.frame >= frameCount) ++count;
    }
    return count;
}

}  // namespace platform
