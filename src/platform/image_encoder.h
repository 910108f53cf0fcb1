#pragma once
// Encoding the bitmap type into picture files: PNG (libpng) and JPEG (TurboJPEG). Output depends only on the
// pixels and the parameters, so builds are reproducible. Premultiplied pixels are written straight (PNG) or
// over black (JPEG, which has no alpha).

#include "platform/graphics2d.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

enum class JpegSubsampling { S444, S422, S420, GRAY };

[[nodiscard]] std::optional<std::vector<uint8_t>> EncodePng(const Bitmap& bitmap);

// Baseline JPEG with the standard quantisation tables scaled by quality (1..100) and the standard Huffman
// tables, no restart markers and no metadata beyond the JFIF header, so that every picture of one size
// encoded with the same quality and subsampling carries the same header bytes up to its scan data.
[[nodiscard]] std::optional<std::vector<uint8_t>> EncodeJpeg(
    const Bitmap& bitmap, int quality, JpegSubsampling subsampling = JpegSubsampling::S420);

}  // namespace platform
