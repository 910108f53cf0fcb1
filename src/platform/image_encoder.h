#pragma once
// Encoding the bitmap type into picture files: PNG (libpng) for frame dumps and masks, JPEG (TurboJPEG) for
// tiles, logos and hint pictures, GIF (giflib) for the title pictures. Output depends only on the pixels and
// the parameters, so builds are reproducible. Premultiplied pixels are written straight (PNG, GIF) or over
// black (JPEG, which has no alpha). A failure gives none and is logged as "ImageEncoder: " + reason.

#include "platform/graphics2d.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

enum class JpegSubsampling { S444, S422, S420, GRAY };

// FAST trades size for speed (frame dumps); either way the bytes depend only on the pixels.
enum class PngCompression { DEFAULT, FAST };
[[nodiscard]] std::optional<std::vector<uint8_t>> EncodePng(
    const Bitmap& bitmap, PngCompression compression = PngCompression::DEFAULT);

// Baseline JPEG with the standard quantisation tables scaled by quality (1..100) and the standard Huffman
// tables, no restart markers and no metadata beyond the JFIF header, so that every picture of one size
// encoded with the same quality and subsampling carries the same header bytes up to its scan data.
[[nodiscard]] std::optional<std::vector<uint8_t>> EncodeJpeg(
    const Bitmap& bitmap, int quality, JpegSubsampling subsampling = JpegSubsampling::S420);

// A GIF of the picture: exact colours when 255 or fewer occur, else a quantised palette; pixels with alpha
// below one half become the transparent index.
[[nodiscard]] std::optional<std::vector<uint8_t>> EncodeGif(const Bitmap& bitmap);

}  // namespace platform
