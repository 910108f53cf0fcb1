// Fuzz target of the page bridge's line reader: any bytes, as one line from the page. Its property: a line
// read as a callback or an answer carries only Booleans, finite numbers and texts, and a callback's
// arguments encode again as a call that reads back as one JSON object.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/page_bridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::PageLine line = platform::ReadPageLine(text);
    for (const platform::PageValue& value : line.args) {
        if (const double* number = std::get_if<double>(&value); number != nullptr && !std::isfinite(*number)) {
            std::abort();
        }
    }
    if (line.kind == platform::PageLine::Kind::Callback) {
        const std::string encoded = platform::EncodePageCall(line.name, line.args);
        if (!platform::IsJsonValue(encoded)) std::abort();
    }
    if (line.kind == platform::PageLine::Kind::Bad && line.error.empty()) std::abort();
    return 0;
}
