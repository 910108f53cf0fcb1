/*
 * Maps through GLib one character at a time, so "ß" stays "ß".
 */
#include "platform/unicode.h"

#include <glib.h>

namespace platform {

char32_t ToUpperCodePoint(char32_t codePoint) {
    return static_cast<char32_t>(g_unichar_toupper(static_cast<gunichar>(codePoint)));
}

}  // namespace platform
