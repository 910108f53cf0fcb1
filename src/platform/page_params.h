#pragma once
// Page parameters: the named texts that an embedding page or a test start hands the program. On this platform
// they come from `--param NAME=VALUE` (repeatable); `--param NAME` is present with an empty value, and when a
// name repeats the last value wins. Whether a parameter is present is asked apart from its value.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class PageParams {
public:
    struct State {
        std::map<std::string, std::string, std::less<>> values;
        void Reset() { *this = State{}; }
    };
    static State state;

    // Takes one "NAME=VALUE" or "NAME" argument; false (nothing stored) for an empty name.
    [[nodiscard]] static bool Add(std::string_view argument);
    static void Set(std::string_view name, std::string_view value);
    [[nodiscard]] static bool Has(std::string_view name);
    // The value, or none when the parameter is absent.
    [[nodiscard]] static std::optional<std::string> Get(std::string_view name);
    // Whether any parameter is given at all (the app has none).
    [[nodiscard]] static bool Any();
    static void Reset() { state.Reset(); }
};

}  // namespace platform
