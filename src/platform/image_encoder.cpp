#include "platform/image_encoder.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

namespace {

// Straight-alpha R, G, B, A bytes of one bitmap pixel.
void Unpremultiply(uint32_t argb, uint8_t* out) {
    const uint32_t a = argb >> 24;
    uint32_t r = (argb >> 16) & 0xFF;
    uint32_t g = (argb >> 8) & 0xFF;
    uint32_t b = argb & 0xFF;
    if (a != 0 && a != 255) {
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
    }
    out[0] = static_cast<uint8_t>(r > 255 ? 255 : r);
    out[1] = static_cast<uint8_t>(g > 255 ? 255 : g);
    out[2] = static_cast<uint8_t>(b > 255 ? 255 : b);
    out[3] = static_cast<uint8_t>(a);
}

// Premultiplied pixels are stored over black, which is what JPEG gets; PNG gets them straight.
std::vector<uint8_t> StraightPixels(const Bitmap& bitmap) {
    std::vector<uint8_t> pixels(static_cast<size_t>(bitmap.Width()) * bitmap.Height() * 4);
    const uint8_t* data = bitmap.Data();
    uint8_t rgba[4];
    size_t at = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * bitmap.Stride());
        for (int x = 0; x < bitmap.Width(); ++x) {
            Unpremultiply(row[x], rgba);
            for (uint8_t channel : rgba) pixels[at++] = channel;
        }
    }
    return pixels;
}

void AppendPngData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushPngData(png_structp) {}

int Subsampling(JpegSubsampling subsampling) {
    switch (subsampling) {
        case JpegSubsampling::S444:
            return TJSAMP_444;
        case JpegSubsampling::S422:
            return TJSAMP_422;
        case JpegSubsampling::GRAY:
            return TJSAMP_GRAY;
        case JpegSubsampling::S420:
            break;
    }
    return TJSAMP_420;
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodePng(const Bitmap& bitmap) {
    if (bitmap.Empty()) return std::nullopt;
    std::vector<uint8_t> pixels = StraightPixels(bitmap);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows(static_cast<size_t>(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        rows[y] = pixels.data() + static_cast<size_t>(y) * bitmap.Width() * 4;
    // libpng reports errors by longjmp; nothing with a destructor is created between here and the end.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, AppendPngData, FlushPngData);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()),
                 static_cast<png_uint_32>(bitmap.Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::optional<std::vector<uint8_t>> EncodeJpeg(const Bitmap& bitmap, int quality,
                                               JpegSubsampling subsampling) {
    if (bitmap.Empty()) return std::nullopt;
    quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    tjhandle handle = tjInitCompress();
    if (handle == nullptr) return std::nullopt;
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle, bitmap.Data(), bitmap.Width(), bitmap.Stride(), bitmap.Height(), TJPF_BGRX, &jpeg,
                                   &size, Subsampling(subsampling), quality, TJFLAG_ACCURATEDCT);
    std::optional<std::vector<uint8_t>> out;
    if (status == 0 && jpeg != nullptr) out.emplace(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

}  // namespace platform
