#pragma once
// The one log function of every component. It never throws and never shows the user anything.
// While the keep switch is on (it follows the debug overlay) it keeps the last entries for the overlay;
// with stderr output on (--log), every line also goes to stderr with control characters escaped.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int LOG_KEPT_ENTRIES = 20;

void SetLogKeep(bool on) noexcept;
void SetLogToStderr(bool on) noexcept;
[[nodiscard]] bool LogToStderr() noexcept;
// The entries kept for the debug overlay, oldest first.
[[nodiscard]] std::vector<std::string> LogEntries();
void ClearLog() noexcept;
// Escapes control characters and bytes that are not UTF-8, so a log line stays one readable line.
[[nodiscard]] std::string EscapeForLog(std::string_view text);

}  // namespace platform

// The system's log call: a fixed-prefix line and an optional detail.
void Log(std::string_view line, std::string_view detail = {}) noexcept;
