#pragma once
// System information: the UI language code, the operating system's name, the screen density and resolution,
// and the app version. The language comes from the locale variables, the OS name from uname, the display
// facts from the window stage (a headless run answers 96 dpi and the stage size). `--system-lang`,
// `--os-name` and `--dpi` override them for tests. The process memory comes from /proc/self/statm (the
// resident size) and the allocator's statistics (the bytes it holds free).

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Bytes of the process: its resident size and the part of it that the allocator holds free; 0 when
// unreadable.
struct ProcessMemory {
    long long totalBytes = 0;
    long long freeBytes = 0;
};

class SystemInfo {
public:
    static constexpr double HEADLESS_DPI = 96;

    struct State {
        std::optional<std::string> languageOverride;
        std::optional<std::string> osNameOverride;
        std::optional<double> dpiOverride;
        bool hasDisplay = false;  // set by the window stage once it knows its display
        double displayDpi = HEADLESS_DPI;
        int displayWidth = 0;
        int displayHeight = 0;
        void Reset() { *this = State{}; }
    };
    static State state;

    // Lower-case letters before "_", "." or "@" of the first set variable of LC_ALL, LC_MESSAGES and LANG;
    // "C", "POSIX" or no value give "en".
    [[nodiscard]] static std::string LanguageCode();
    // The same rule over given values (null or "" = not set).
    [[nodiscard]] static std::string LanguageFromLocale(const char* lcAll, const char* lcMessages,
                                                        const char* lang);
    // "Linux" from uname, unless overridden.
    [[nodiscard]] static std::string OsName();
    // Pixels per inch of the display; 96 headless.
    [[nodiscard]] static double ScreenDpi();
    // The display's resolution; headless (or before the display is known) the stage size.
    [[nodiscard]] static int ScreenResolutionX();
    [[nodiscard]] static int ScreenResolutionY();
    [[nodiscard]] static std::string AppVersion();
    [[nodiscard]] static ProcessMemory Memory();

    // The overrides of the command line; values are trimmed, and a density that is not finite and positive is
    // ignored.
    static void Override(std::optional<std::string> language, std::optional<std::string> osName,
                         std::optional<double> dpi);
    // By the window stage.
    static void SetDisplay(double dpi, int width, int height);
    [[nodiscard]] static bool HasDisplay() { return state.hasDisplay; }
    static void Reset() { state.Reset(); }
};

}  // namespace platform
