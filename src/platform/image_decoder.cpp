// Stand-in until the decoder lands: the synchronous decode answers that decoding is not available.
#include "platform/image_decoder.h"

namespace platform {

DecodedImage DecodeImage(std::span<const uint8_t>) {
    DecodedImage image;
    image.error = "image decoding is not available";
    return image;
}

}  // namespace platform
