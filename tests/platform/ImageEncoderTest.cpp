/*
 * Draws small bitmaps in memory, encodes them as PNG, JPEG or GIF, decodes the bytes again and
 * compares the pixels. Where a format can keep the colours the comparison is exact; where it loses
 * some, MeanError has to stay under a limit. ScanStart walks the segments of a JPEG, so the bytes
 * before the picture data can be compared between two files. Encoding the same pixels twice checks
 * that PNG and GIF output is repeatable.
 */
#include "platform/image_encoder.h"

#include "platform/image_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::Bitmap;
using platform::JpegSubsampling;

// A picture with soft gradients, as tiles have them, plus a sharp disc.
Bitmap Picture(int w, int h, uint32_t tint) {
    Bitmap b(w, h);
    platform::Canvas c(b);
    c.Rect(0, 0, w, h);
    c.Fill(platform::Gradient::Linear(0, 0, w, h, {{0, tint, 1}, {1, 0x204060, 1}}));
    c.Circle(w / 2.0, h / 2.0, h / 4.0);
    c.Fill(0xF0E0D0);
    return b;
}

// Averages the absolute difference over the four 8-bit channels of each pixel, so the result is on
// a 0 to 255 scale: one channel off by 4 everywhere gives 1. The size comes from a, so b must have
// the same size, and neither may be empty.
double MeanError(const Bitmap& a, const Bitmap& b) {
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            for (int shift = 0; shift < 32; shift += 8) {
                // The casts to int come before the subtraction, as unsigned channel values would
                // wrap instead of going negative.
                sum += std::abs(static_cast<int>((a.GetPixel(x, y) >> shift) & 0xFF) -
                                static_cast<int>((b.GetPixel(x, y) >> shift) & 0xFF));
            }
        }
    }
    return sum / (4.0 * a.Width() * a.Height());
}

// The bytes from the start up to the end of the start-of-scan segment; markers before it are listed.
size_t ScanStart(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>* markers = nullptr) {
    // Skips the two-byte start-of-image marker, which has no length field.
    size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        // The big-endian length counts its own two bytes but not the marker's two, hence the steps
        // of 2 + length. A segment at 2 with length 16 puts the next one at 20.
        const size_t length = static_cast<size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
        if (markers != nullptr) markers->push_back(jpeg[i + 1]);
        if (jpeg[i + 1] == 0xDA) return i + 2 + length;
        i += 2 + length;
    }
    // Zero stands for no scan found; a real offset cannot be zero, since the walk starts at 2.
    return 0;
}

TEST(ImageEncoderTest, PngRoundTripKeepsPremultipliedPixels) {
    Bitmap b = Picture(33, 17, 0x80FF00);
    b.SetPixel(0, 0, 0x80400000);  // half-transparent red
    // With alpha zero the colour cannot be won back by dividing by alpha, as PNG's unpremultiplied
    // storage otherwise requires.
    b.SetPixel(1, 0, 0);
    const auto png = platform::EncodePng(b);
    ASSERT_TRUE(png.has_value());
    const auto back = platform::DecodeImage(*png);
    ASSERT_TRUE(back.Ok());
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x)
            ASSERT_EQ(back.bitmap.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
    }
    // Opaque pictures round-trip too, and the output is the same for the same pixels.
    const Bitmap opaque = Picture(20, 20, 0x112233);
    EXPECT_EQ(platform::EncodePng(opaque), platform::EncodePng(opaque));
    EXPECT_EQ(MeanError(platform::DecodeImage(*platform::EncodePng(opaque)).bitmap, opaque), 0);
}

TEST(ImageEncoderTest, JpegRoundTripIsClose) {
    for (auto subsampling : {JpegSubsampling::S420, JpegSubsampling::S422, JpegSubsampling::S444}) {
        const Bitmap b = Picture(64, 48, 0xC08040);
        const auto jpeg = platform::EncodeJpeg(b, 90, subsampling);
        ASSERT_TRUE(jpeg.has_value());
        const auto back = platform::DecodeImage(*jpeg);
        ASSERT_TRUE(back.Ok());
        EXPECT_LT(MeanError(back.bitmap, b), 3) << static_cast<int>(subsampling);
    }
    const auto grey =
        platform::DecodeImage(*platform::EncodeJpeg(Picture(16, 16, 0xFF0000), 90, JpegSubsampling::GRAY));
    ASSERT_TRUE(grey.Ok());
    // This pixel lies outside the disc (radius 4 around 8,8), where the source is strongly red, so
    // equal channels show that the colour was dropped.
    const uint32_t p = grey.bitmap.GetPixel(3, 3);
    EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
    EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
}

TEST(ImageEncoderTest, JpegTilesOfOneSizeShareTheirHeader) {
    const auto a = *platform::EncodeJpeg(Picture(256, 256, 0xFF0000), 85);
    const auto b = *platform::EncodeJpeg(Picture(256, 256, 0x00FF00), 85);
    ASSERT_NE(a, b);
    std::vector<uint8_t> markers;
    const size_t end = ScanStart(a, &markers);
    // Must hold before the comparison below, as an end of 0 would compare an empty range and pass.
    ASSERT_GT(end, 0u);
    EXPECT_EQ(ScanStart(b), end);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + static_cast<long>(end), b.begin()));
    // Baseline, the JFIF header, tables, no restart interval, no other metadata.
    EXPECT_EQ(markers, (std::vector<uint8_t>{0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
    // A different quality gives other tables.
    const auto c = *platform::EncodeJpeg(Picture(256, 256, 0xFF0000), 60);
    EXPECT_FALSE(std::equal(a.begin(), a.begin() + static_cast<long>(end), c.begin()));
}

TEST(ImageEncoderTest, GifExactColoursAndTransparency) {
    Bitmap b(8, 4);
    b.Fill(0xFF102030);
    b.SetPixel(1, 1, 0xFFFF0000);
    b.SetPixel(2, 1, 0);           // transparent
    b.SetPixel(3, 1, 0x40101010);  // alpha below a half: transparent
    b.SetPixel(4, 1, 0xC0C00000);  // alpha above a half: opaque red
    const auto gif = platform::EncodeGif(b);
    ASSERT_TRUE(gif.has_value());
    const auto back = platform::DecodeImage(*gif);
    ASSERT_TRUE(back.Ok());
    EXPECT_EQ(back.bitmap.GetPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(back.bitmap.GetPixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(back.bitmap.GetPixel(2, 1), 0u);
    EXPECT_EQ(back.bitmap.GetPixel(3, 1), 0u);
    // Premultiplied red 192 at alpha 192 is full red once divided, and the alpha is raised to 255.
    EXPECT_EQ(back.bitmap.GetPixel(4, 1), 0xFFFF0000u);
    // More colours than a palette holds are quantised.
    Bitmap noise(64, 64);
    // 64 by 64 gives 4096 pixels, far above the 256 entries a GIF palette can have.
    platform::FillNoise(noise, 3);
    const auto many = platform::DecodeImage(*platform::EncodeGif(noise));
    ASSERT_TRUE(many.Ok());
    EXPECT_LT(MeanError(many.bitmap, noise), 40);
    EXPECT_EQ(platform::EncodeGif(noise), platform::EncodeGif(noise));
}

TEST(ImageEncoderTest, EmptyBitmapGivesNone) {
    const Bitmap empty;
    EXPECT_FALSE(platform::EncodePng(empty).has_value());
    EXPECT_FALSE(platform::EncodeJpeg(empty, 80).has_value());
    EXPECT_FALSE(platform::EncodeGif(empty).has_value());
}

}  // namespace
