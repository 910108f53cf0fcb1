/*
 * Sends each log line to a short in-memory list, to stderr, or to both, as two switches ask. The
 * switches and the list live in one state object guarded by one mutex, which the public functions
 * that touch them take before calling the helpers. Kept lines are stored raw and without their
 * detail, while stderr gets both parts escaped.
 */
#include "platform/log.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>

namespace platform {
namespace {

// Both switches start off, and until one is set Log drops its lines.
struct LogState {
    bool keep = false;
    bool toStderr = false;
    std::deque<std::string> entries;
};

// Built on first use, so lines logged during static initialisation find it ready. Callers hold
// Lock().
LogState& State() {
    static LogState state;
    return state;
}

// Log lines come from the frame thread, but a worker's failure may be logged too.
std::mutex& Lock() {
    // Not recursive: calling LogEntries or another locking function while holding it would
    // deadlock.
    static std::mutex mutex;
    return mutex;
}

// Byte offsets of UTF-8 code point starts in text.
std::vector<size_t> CodePointStarts(std::string_view text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a code point, so C3 A9 counts once, at C3.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    return starts;
}

// The length of the well-formed multi-byte UTF-8 sequence at text[i] that is not a C1 control, else 1.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    // C0 and C1 could only begin overlong forms, and F5 upwards lies beyond U+10FFFF, so these
    // leads count as single bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 1;
    }
    if (i + length > text.size()) return 1;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 1;
        code = (code << 6) | (next & 0x3F);
    }
    const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Refuses overlong forms, surrogates and C1 controls: E0 80 80 decodes to 0, below 0x800, and
    // C2 85 to 0x85, below 0xA0.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code < 0xA0) return 1;
    return length;
}

// The caller holds Lock(). The oldest entries make way once the list is over its limit.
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

// Backslashes are doubled too, so a real line break and the two characters \n in the text stay
// distinguishable.
std::string EscapeForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8SequenceLength(text, i);
        if (length > 1) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                // Other control characters and bytes that are not UTF-8 are shown by their value.
                if (c < 0x20 || c >= 0x7F) {
                    // Holds the four characters of an escape such as \x07 and the closing zero.
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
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
            // A long line gets a second entry with its end: for 40 code points, "..." and the text
            // from the 11th on. Up to 33, the dots and 30 code points would save nothing. Cutting
            // at a start keeps characters whole.
            if (starts.size() > 33)
                platform::Keep("..." + std::string(line.substr(starts[starts.size() - 30])));
        }
        if (state.toStderr) {
            std::string text = platform::EscapeForLog(line);
            // A line that ends in its prefix's blank ("...; ") takes the detail right after it.
            if (!detail.empty()) text += (line.ends_with(' ') ? "" : " ") + platform::EscapeForLog(detail);
            text += "\n";
            // Written in one call under the lock, so lines from different threads do not mix.
            std::fwrite(text.data(), 1, text.size(), stderr);
        }
    } catch (...) {
        // Logging must never fail its caller.
    }
}
