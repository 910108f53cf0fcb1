#pragma once
// The 2D drawing layer. It holds the one bitmap type of the tree: a Cairo ARGB32 image surface, premultiplied,
// bytes B, G, R, A in memory (little-endian 0xAARRGGBB words), which the GPU layer uploads as they are.
// The drawing operations over bitmaps (shapes, gradients, filters, text fields) join this header.

#include <cstdint>

struct _cairo_surface;

namespace platform {

class Bitmap {
public:
    Bitmap() = default;
    // A transparent bitmap; sizes below 1 give an empty bitmap.
    Bitmap(int width, int height);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap();

    [[nodiscard]] bool Empty() const { return surface == nullptr; }
    [[nodiscard]] int Width() const { return width; }
    [[nodiscard]] int Height() const { return height; }
    // Bytes per row; rows may be padded.
    [[nodiscard]] int Stride() const { return stride; }
    [[nodiscard]] uint8_t* Data();
    [[nodiscard]] const uint8_t* Data() const;
    // Premultiplied 0xAARRGGBB at (x, y); 0 outside the bitmap.
    [[nodiscard]] uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t argb);
    void Fill(uint32_t argb);

    // Call after writing pixels through Data() and before Cairo draws from or into the bitmap again.
    void MarkDirty();
    // The Cairo surface, for the platform layer only (nullptr when empty). Flushes pending drawing.
    [[nodiscard]] _cairo_surface* Surface() const;

private:
    _cairo_surface* surface = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Premultiplies a straight-alpha 0xAARRGGBB colour.
[[nodiscard]] uint32_t Premultiply(uint32_t argb);

}  // namespace platform
