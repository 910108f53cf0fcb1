/*
 * Turns a premultiplied 32-bit bitmap into PNG, JPEG or GIF bytes held in memory. Each encoder
 * refuses an empty bitmap, brings the pixels into the layout its library takes and hands back the
 * library's output as a vector. GIF takes the longest path: colours are split from transparency, a
 * palette and indices are built, the transparent entry is added, the palette is padded, and the
 * stream is written. Failures go through one helper that logs the reason, and no state is kept
 * between calls.
 */
#include "platform/image_encoder.h"

#include "platform/log.h"

#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace platform {
namespace {

// GIF stores width and height in 16-bit fields.
constexpr int GIF_MAX_SIDE = 65535;
constexpr int GIF_COLOURS = 256;

// The nullopt_t result lets a caller write `return Fail(...)` whatever its optional holds;
// EncodeJpeg calls it for the log line alone.
std::nullopt_t Fail(const std::string& reason) {
    Log("ImageEncoder: " + reason);
    return std::nullopt;
}

// Stride counts bytes, so the offset is added before the cast to pixels; widening y first keeps
// the product out of int range trouble on tall pictures.
const uint32_t* Row(const Bitmap& bitmap, int y) {
    return reinterpret_cast<const uint32_t*>(bitmap.Data() + static_cast<size_t>(y) * bitmap.Stride());
}

// One pixel with alpha below 255 is enough to make EncodePng write four channels.
bool Opaque(const Bitmap& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* row = Row(bitmap, y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            if ((row[x] >> 24) != 0xFF) return false;
        }
    }
    return true;
}

int TurboSubsampling(JpegSubsampling subsampling) {
    switch (subsampling) {
        case JpegSubsampling::S444:
            return TJSAMP_444;
        case JpegSubsampling::S422:
            return TJSAMP_422;
        case JpegSubsampling::S420:
            return TJSAMP_420;
        case JpegSubsampling::GRAY:
            return TJSAMP_GRAY;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return TJSAMP_420;
}

// giflib's output callback. UserData is the vector passed to EGifOpen, and giflib takes a returned
// count other than length as a write error.
int WriteToVector(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

}  // namespace

// An opaque picture drops its alpha channel and skips Unpremultiply: at 100 x 50 its rows take 100
// * 50 * 3 = 15000 bytes instead of 20000.
std::optional<std::vector<uint8_t>> EncodePng(const Bitmap& bitmap, PngCompression compression) {
    if (bitmap.Empty()) return Fail("PNG: empty bitmap");
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    const bool opaque = Opaque(bitmap);
    const int channels = opaque ? 3 : 4;
    // Straight B, G, R(, A) rows, as libpng's simplified writer takes them.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = Row(bitmap, y);
        uint8_t* out = &pixels[static_cast<size_t>(y) * w * channels];
        for (int x = 0; x < w; ++x) {
            const uint32_t p = opaque ? row[x] : Unpremultiply(row[x]);
            // Blue is the low byte of a pixel, so 0xFF102030 is written as 0x30, 0x20, 0x10.
            out[0] = static_cast<uint8_t>(p);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p >> 16);
            if (!opaque) out[3] = static_cast<uint8_t>(p >> 24);
            out += channels;
        }
    }
    png_image image;
    // libpng's simplified API needs the structure zeroed and its version set before any call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    // The format must agree with `channels`, or libpng would read the rows with the wrong pixel
    // size.
    image.format = opaque ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA;
    if (compression == PngCompression::FAST) image.flags |= PNG_IMAGE_FLAG_FAST;
    const png_int_32 rowStride = w * channels;
    // A buffer of the largest possible size lets libpng encode once instead of measuring first.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<uint8_t> bytes(size);
    // `size` goes in as the buffer's capacity and comes back as the bytes written, to which the
    // vector is cut below.
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), rowStride, nullptr)) {
        const std::string reason = image.message;
        png_image_free(&image);
        return Fail("PNG: " + reason);
    }
    png_image_free(&image);
    bytes.resize(size);
    return bytes;
}

// Quality is clamped, not refused: 0 encodes as 1 and 150 as 100.
std::optional<std::vector<uint8_t>> EncodeJpeg(const Bitmap& bitmap, int quality,
                                               JpegSubsampling subsampling) {
    if (bitmap.Empty()) return Fail("JPEG: empty bitmap");
    tjhandle handle = tjInitCompress();
    if (handle == nullptr) return Fail(std::string("JPEG: ") + tjGetErrorStr2(nullptr));
    // A null buffer makes TurboJPEG allocate the output itself, so it has to be released with
    // tjFree, after a failure too.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Premultiplied colour is the colour over black; the alpha byte is skipped.
    const int status = tjCompress2(handle, bitmap.Data(), bitmap.Width(), bitmap.Stride(), bitmap.Height(),
                                   TJPF_BGRX, &buffer, &size, TurboSubsampling(subsampling),
                                   std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT);
    std::optional<std::vector<uint8_t>> result;
    if (status == 0) {
        // The bytes are copied out because the buffer is freed below.
        result.emplace(buffer, buffer + size);
    } else {
        // The error text is asked of the handle, so this comes before tjDestroy; the result stays
        // empty.
        Fail(std::string("JPEG: ") + tjGetErrorStr2(handle));
    }
    tjFree(buffer);
    tjDestroy(handle);
    return result;
}

namespace {

// A picture's straight colours; transparent pixels get no colour of their own.
struct GifPixels {
    // 0xRRGGBB without alpha, row by row without padding; `clear` uses the same positions.
    std::vector<uint32_t> colours;
    std::vector<bool> clear;
    // Tells EncodeGif to keep one palette entry free for transparency.
    bool anyClear = false;
};

GifPixels GifPixelsOf(const Bitmap& bitmap) {
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    const size_t count = static_cast<size_t>(w) * h;
    GifPixels pixels;
    pixels.colours.resize(count);
    pixels.clear.resize(count);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = Row(bitmap, y);
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            const uint32_t p = Unpremultiply(row[x]);
            // GIF pixels are either solid or transparent: alpha 127 becomes clear, 128 solid.
            pixels.clear[i] = (p >> 24) < 128;
            pixels.anyClear = pixels.anyClear || pixels.clear[i];
            pixels.colours[i] = p & 0xFFFFFF;
        }
    }
    return pixels;
}

// The palette and each pixel's index in it: the exact colours where they fit in room entries, else a
// quantised palette. False when the quantisation failed.
bool IndexGifColours(const GifPixels& pixels, int w, int h, int room, std::vector<GifColorType>& palette,
                     std::vector<GifByteType>& indices) {
    const size_t count = pixels.colours.size();
    std::map<uint32_t, int> exact;
    // Counting stops at the first colour too many: with room for 255, the 256th distinct colour
    // ends the loop and sends the picture to the quantiser.
    for (size_t i = 0; i < count && static_cast<int>(exact.size()) <= room; ++i) {
        if (!pixels.clear[i]) exact.emplace(pixels.colours[i], 0);
    }
    if (static_cast<int>(exact.size()) <= room) {
        // The map runs in ascending colour order, so the palette depends on which colours occur
        // and not on where they lie. A wholly clear picture leaves it empty.
        for (auto& [colour, index] : exact) {
            index = static_cast<int>(palette.size());
            palette.push_back({static_cast<GifByteType>(colour >> 16), static_cast<GifByteType>(colour >> 8),
                               static_cast<GifByteType>(colour)});
        }
        for (size_t i = 0; i < count; ++i) {
            // Clear pixels are passed over because [] would add their colour to the map; EncodeGif
            // sets their index later.
            if (!pixels.clear[i]) indices[i] = static_cast<GifByteType>(exact[pixels.colours[i]]);
        }
        return true;
    }
    std::vector<GifByteType> red(count), green(count), blue(count);
    for (size_t i = 0; i < count; ++i) {
        red[i] = static_cast<GifByteType>(pixels.colours[i] >> 16);
        green[i] = static_cast<GifByteType>(pixels.colours[i] >> 8);
        blue[i] = static_cast<GifByteType>(pixels.colours[i]);
    }
    // Goes in as the number of colours allowed and comes back as the number used.
    int size = room;
    std::vector<GifColorType> quantised(GIF_COLOURS);
    if (GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &size, red.data(), green.data(),
                          blue.data(), indices.data(), quantised.data()) == GIF_ERROR) {
        return false;
    }
    palette.assign(quantised.begin(), quantised.begin() + std::min(size, room));
    return true;
}

// After a failed step `ok` skips the later writes, but the colour map and the file are still
// released at the end.
std::optional<std::vector<uint8_t>> WriteGif(int w, int h, std::vector<GifColorType>& palette, int mapSize,
                                             std::vector<GifByteType>& indices, int transparentIndex) {
    const bool anyClear = transparentIndex != NO_TRANSPARENT_COLOR;
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteToVector, &error);
    if (gif == nullptr) return Fail(std::string("GIF: ") + GifErrorString(error));
    ColorMapObject* map = GifMakeMapObject(mapSize, palette.data());
    bool ok = map != nullptr;
    // The graphics control extension that carries transparency belongs to GIF89a; a picture
    // without it is marked GIF87a.
    EGifSetGifVersion(gif, anyClear);
    ok = ok && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
    if (ok && anyClear) {
        // The control block applies to the image that follows it, so it is written before the
        // image descriptor.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparentIndex};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, &indices[static_cast<size_t>(y) * w], w) == GIF_OK;
    // Closing frees `gif`, so its error is read first; it also takes precedence over the closing
    // error in the log.
    const int writeError = gif->Error;
    // The screen descriptor holds its own copy of the map, so this one can go before the file is
    // closed.
    GifFreeMapObject(map);
    // Closing writes the GIF trailer, so `bytes` is complete only after this call.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    if (!ok) return Fail(std::string("GIF: ") + GifErrorString(writeError != 0 ? writeError : error));
    return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodeGif(const Bitmap& bitmap) {
    if (bitmap.Empty()) return Fail("GIF: empty bitmap");
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (w > GIF_MAX_SIDE || h > GIF_MAX_SIDE) return Fail("GIF: too large");
    const GifPixels pixels = GifPixelsOf(bitmap);
    // With transparency, 255 colours and the clear entry make 256, the most that a one-byte index
    // can address.
    const int room = pixels.anyClear ? GIF_COLOURS - 1 : GIF_COLOURS;
    std::vector<GifByteType> indices(pixels.colours.size());
    std::vector<GifColorType> palette;
    if (!IndexGifColours(pixels, w, h, room, palette, indices)) return Fail("GIF: quantisation failed");
    // Transparent pixels take one more entry, after the colours.
    const int transparentIndex = pixels.anyClear ? static_cast<int>(palette.size()) : NO_TRANSPARENT_COLOR;
    if (pixels.anyClear) {
        palette.push_back({0, 0, 0});
        for (size_t i = 0; i < indices.size(); ++i) {
            if (pixels.clear[i]) indices[i] = static_cast<GifByteType>(transparentIndex);
        }
    }
    // GIF colour tables have a power of two entries, at least 2. Five entries give 2, 4, 8, and
    // the three black ones added are used by no pixel.
    int mapSize = 2;
    while (mapSize < static_cast<int>(palette.size())) mapSize *= 2;
    palette.resize(static_cast<size_t>(mapSize), GifColorType{0, 0, 0});
    return WriteGif(w, h, palette, mapSize, indices, transparentIndex);
}

}  // namespace platform
