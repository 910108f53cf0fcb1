#pragma once
// Locale-independent Unicode case mapping, one code point at a time, so that no process locale changes what a
// text turns into ("ı" becomes "I" everywhere; only the caller decides about the Turkish dotted I).

namespace platform {

// The simple upper-case mapping of one code point; a code point without one comes back unchanged.
[[nodiscard]] char32_t ToUpperCodePoint(char32_t codePoint);

}  // namespace platform
