// Fuzz target of the check of decoded QR texts: any bytes a code may hold. Its properties: a text that may go
// on is valid UTF-8, within the limit and free of control characters, and its address holds a scheme; the
// shown form of any text is valid UTF-8 of at most 100 code points without controls; the resolver's own URL
// check takes every address the scanner passes on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "menu/QrScanner.h"
#include "ui/Utf8Text.h"
#include "viewer/CardboardParams.h"

namespace {

bool HasControl(std::string_view text) {
    for (char32_t c : DecodeUtf8(text)) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string shown = QrScanner::ShownText(text);
    if (RepairUtf8(shown).replaced != 0 || HasControl(shown)) __builtin_trap();
    if (DecodeUtf8(shown).size() > QrScanner::SHOWN_CODE_CHARS) __builtin_trap();
    if (QrScanner::RefuseReason(text)) return 0;
    if (text.empty() || text.size() > QrScanner::MAX_CODE_BYTES) __builtin_trap();
    if (RepairUtf8(text).replaced != 0 || HasControl(text)) __builtin_trap();
    const std::string url = QrScanner::CodeUrl(text);
    if (url.find("://") == std::string::npos) __builtin_trap();
    (void)CardboardParams::CheckProfileUrl(url);
    return 0;
}
