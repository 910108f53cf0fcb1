// Fuzz target of the viewer-profile decoder: the input as a stored form (the shared file, the app's copy),
// and read as text, as the base64url text of a profile URL put behind the stored-form header, as parsing does
// (no dialog, no file). Its property: every profile that decodes encodes again and decodes to the same fields
// at float precision; only the magnet flag follows the button when read back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/CardboardParams.h"

namespace {

using CP = CardboardParams;

struct Fields {
    std::string vendor, model;
    std::vector<float> numbers;  // at the precision of the message: absent fields hold built-in doubles
    std::vector<int> ints;

    static Fields Take() {
        Fields f{CP::vendor, CP::model.value_or("none"), {}, {}};  // an unset model is encoded as "none"
        const auto add = [&f](double value) { f.numbers.push_back(static_cast<float>(value)); };
        for (double value : {CP::screenToLensDistance, CP::interLensDistance, CP::trayToLensDistance})
            add(value);
        for (double value : CP::leftEyeFovAngles) add(value);
        add(-1);  // between the two lists
        for (double value : CP::distortionCoefficients) add(value);
        for (double own : {CP::lensRadius, CP::chromaBlueScale, CP::chromaRedScale, CP::verticalCenterMax,
                           CP::viewWidthMax, CP::viewHeightMax, CP::circularVignette, CP::stereoVignette}) {
            add(own);
        }
        f.ints = {CP::verticalAlignment, CP::primaryButton, CP::noVignetteMax,
                  CP::showSplit,         CP::showSplitLine, CP::hasOwnExtensions};
        return f;
    }
    bool operator==(const Fields&) const = default;
};

void Feed(std::span<const uint8_t> stored) {
    CP::Reset();
    if (!CP::DecodeProfile(stored)) return;
    const Fields first = Fields::Take();
    const std::vector<uint8_t> bytes = CP::EncodeProfile();
    if (bytes.empty()) __builtin_trap();  // a decoded profile can always be written again
    if (!CP::DecodeProfile(CP::StoredForm(bytes))) __builtin_trap();
    if (!(Fields::Take() == first)) __builtin_trap();
    if (CP::hasMagnet != (CP::primaryButton == CP::BUTTON_MAGNET)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Feed(std::span<const uint8_t>(data, size));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<std::vector<uint8_t>> payload = CP::DecodeBase64Url(text)) {
        Feed(CP::StoredForm(*payload));
    }
    CP::Reset();
    return 0;
}
