// libFuzzer target of the image decoder's entry: format sniffing, header checks, size limits and decoding of
// JPEG, PNG and GIF bytes. Seeds: tests/fuzz/image_decoder_seeds/. The gcc build replays the seeds through
// this same function (fuzz_replay.image_decoder).
#include "platform/image_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::DecodedImage image = platform::DecodeImageQuietly(std::span<const uint8_t>(data, size));
    // A success is a real picture within the limits.
    if (image.Ok() && (image.bitmap.Width() > platform::IMAGE_MAX_SIDE ||
                       image.bitmap.Height() > platform::IMAGE_MAX_SIDE)) {
        __builtin_trap();
    }
    return 0;
}
