/*
 * Answers questions about the system and the process, mostly from one shared state. For the
 * language, the OS name and the density an override comes first, then what the system or the
 * window stage reported, then a fixed fallback. Until SetDisplay has run, the resolution is
 * answered with the stage's size.
 */
#include "platform/system_info.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <unistd.h>
#include <sys/utsname.h>

#include "platform/stage.h"
#include "platform/strings.h"

namespace platform {

SystemInfo::State SystemInfo::state;

std::string SystemInfo::LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* value = nullptr;
    // An empty variable counts as not set, so the search goes on past it to the next one.
    for (const char* candidate : {lcAll, lcMessages, lang}) {
        if (candidate != nullptr && candidate[0] != '\0') {
            value = candidate;
            break;
        }
    }
    if (value == nullptr) return "en";
    const std::string_view text(value);
    // pt_BR.UTF-8 is cut at the underscore to pt; without a separator the whole value stays.
    // C.UTF-8 becomes C and so ends as en.
    const std::string_view code = text.substr(0, text.find_first_of("_.@"));
    if (code.empty() || code == "C" || code == "POSIX") return "en";
    return ToLowerAscii(code);
}

std::string SystemInfo::LanguageCode() {
    if (state.languageOverride) return *state.languageOverride;
    return LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string SystemInfo::OsName() {
    if (state.osNameOverride) return *state.osNameOverride;
    struct utsname name {};
    if (::uname(&name) != 0) return "Linux";
    return std::string(Trim(name.sysname));
}

double SystemInfo::ScreenDpi() {
    if (state.dpiOverride) return *state.dpiOverride;
    return state.hasDisplay ? state.displayDpi : HEADLESS_DPI;
}

int SystemInfo::ScreenResolutionX() {
    return state.hasDisplay ? state.displayWidth : Stage::Width();
}

int SystemInfo::ScreenResolutionY() {
    return state.hasDisplay ? state.displayHeight : Stage::Height();
}

std::string SystemInfo::AppVersion() {
    return TESSARIC_VERSION;
}

ProcessMemory SystemInfo::Memory() {
    ProcessMemory memory;
    if (std::FILE* file = std::fopen("/proc/self/statm", "r")) {
        long long pages = 0, resident = 0;
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        // The numbers count pages, and the second is the resident part: 2000 pages of 4096 bytes
        // give 8192000. If the read fails, totalBytes stays 0.
        if (std::fscanf(file, "%lld %lld", &pages, &resident) == 2 && resident > 0 && pageSize > 0)
            memory.totalBytes = resident * pageSize;
        std::fclose(file);
    }
    const struct mallinfo2 info = ::mallinfo2();
    memory.freeBytes = static_cast<long long>(info.fordblks);
    return memory;
}

void SystemInfo::Override(std::optional<std::string> language, std::optional<std::string> osName,
                          std::optional<double> dpi) {
    // An absent value leaves an earlier override in place.
    if (language) state.languageOverride = std::string(Trim(*language));
    if (osName) state.osNameOverride = std::string(Trim(*osName));
    if (dpi && std::isfinite(*dpi) && *dpi > 0) state.dpiOverride = *dpi;
}

void SystemInfo::SetDisplay(double dpi, int width, int height) {
    state.hasDisplay = true;
    state.displayDpi = std::isfinite(dpi) && dpi > 0 ? dpi : HEADLESS_DPI;
    state.displayWidth = width;
    state.displayHeight = height;
}

}  // namespace platform
