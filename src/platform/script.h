#pragma once
// The headless script: a UTF-8 file with one event per line, "FRAME COMMAND ARGS...". FRAME is a frame
// number, never decreasing through the file, or "init" (applied before start-up). "#" starts a comment; blank
// lines are ignored. Each platform service registers its own commands here, so a new service adds commands
// without touching the parser. A bad line is reported as "FILE:LINE: reason" and nothing runs.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ScriptCommands {
public:
    using Action = std::function<void()>;
    // Turns a command's arguments into the action it will run at its frame, or gives the reason it is bad.
    struct Parsed {
        Action action;
        std::string error;
    };
    using Parser = std::function<Parsed(const std::vector<std::string>& args)>;

    // A command with between minArgs and maxArgs arguments (maxArgs -1: no limit), refused at any frame but
    // "init" when initOnly. A later registration of the same name replaces the earlier one.
    static void Register(std::string name, int minArgs, int maxArgs, Parser parser, bool initOnly = false);
    [[nodiscard]] static bool Known(std::string_view name);
    static void Reset();

    // Helpers for parsers: a finite number, or a whole number, or none.
    [[nodiscard]] static std::optional<double> Number(std::string_view text);
    [[nodiscard]] static std::optional<long long> Whole(std::string_view text);
    [[nodiscard]] static Parsed Error(std::string reason) { return Parsed{{}, std::move(reason)}; }
};

constexpr int SCRIPT_INIT_FRAME = -1;

struct ScriptEvent {
    int frame = 0;  // SCRIPT_INIT_FRAME for "init"
    int line = 0;
    ScriptCommands::Action action;
};

struct ScriptParse {
    std::vector<ScriptEvent> events;
    std::string error;  // "FILE:LINE: reason"; empty when the script is good
    [[nodiscard]] bool Ok() const { return error.empty(); }
};

// Parses a script's text; fileName names it in errors.
[[nodiscard]] ScriptParse ParseScript(std::string_view fileName, std::string_view text);
// Reads and parses a script file; an unreadable file gives "FILE:0: cannot read: reason".
[[nodiscard]] ScriptParse LoadScript(const std::string& path);
// The number of events for frames at or past frameCount (they never run).
[[nodiscard]] int EventsPastFrames(const std::vector<ScriptEvent>& events, int frameCount);

}  // namespace platform
