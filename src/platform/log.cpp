#include "platform/log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace platform {
namespace {

struct LogState {
    bool keep = false;
    bool toStderr = false;
    std::deque<std::string> entries;
};

LogState& State() {
    static LogState state;
    return state;
}

// Log lines come from the frame thread, but a worker's failure may be logged too.
std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

// Byte offsets of UTF-8 code point starts in text.
std::vector<size_t> CodePointStarts(std::string_view text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    return starts;
}

void Keep(std::string entry) {
    auto& entries = State().entries;
    entries.push_back(std::move(entry));
    while (entries.size() > static_cast<size_t>(LOG_KEPT_ENTRIES)) entries.pop_front();
}

}  // namespace

void SetLogKeep(bool on) noexcept {
    std::lock_guard<std::mutex> guard(Lock());
    State().keep = on;
}

void SetLogToStderr(bool on) noexcept {
    std::lock_guard<std::mutex> guard(Lock());
    State().toStderr = on;
}

bool LogToStderr() noexcept {
    std::lock_guard<std::mutex> guard(Lock());
    return State().toStderr;
}

std::vector<std::string> LogEntries() {
    std::lock_guard<std::mutex> guard(Lock());
    return {State().entries.begin(), State().entries.end()};
}

void ClearLog() noexcept {
    std::lock_guard<std::mutex> guard(Lock());
    State().entries.clear();
}

std::string EscapeForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

}  // namespace platform

void Log(std::string_view line, std::string_view detail) noexcept {
    try {
        std::lock_guard<std::mutex> guard(platform::Lock());
        auto& state = platform::State();
        if (state.keep) {
            platform::Keep(std::string(line));
            const auto starts = platform::CodePointStarts(line);
            if (starts.size() > 33) platform::Keep("..." + std::string(line.substr(starts[starts.size() - 30])));
        }
        if (state.toStderr) {
            std::string text = platform::EscapeForLog(line);
            if (!detail.empty()) text += " " + platform::EscapeForLog(detail);
            text += "\n";
            std::fwrite(text.data(), 1, text.size(), stderr);
        }
    } catch (...) {
        // Logging must never fail its caller.
    }
}
