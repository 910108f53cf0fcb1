#include "platform/graphics2d.h"

#include <cairo.h>

#include <cstring>
#include <utility>

namespace platform {

Bitmap::Bitmap(int w, int h) {
    if (w < 1 || h < 1) return;
    cairo_surface_t* created = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(created) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(created);
        return;
    }
    surface = created;
    width = w;
    height = h;
    stride = cairo_image_surface_get_stride(created);
    cairo_surface_flush(surface);
    std::memset(cairo_image_surface_get_data(surface), 0, static_cast<size_t>(stride) * height);
    cairo_surface_mark_dirty(surface);
}

Bitmap::Bitmap(const Bitmap& other) : Bitmap(other.width, other.height) {
    if (surface == nullptr || other.surface == nullptr) return;
    cairo_surface_flush(other.surface);
    std::memcpy(Data(), other.Data(), static_cast<size_t>(stride) * height);
    cairo_surface_mark_dirty(surface);
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        Bitmap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : surface(std::exchange(other.surface, nullptr)),
      width(std::exchange(other.width, 0)),
      height(std::exchange(other.height, 0)),
      stride(std::exchange(other.stride, 0)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        if (surface != nullptr) cairo_surface_destroy(surface);
        surface = std::exchange(other.surface, nullptr);
        width = std::exchange(other.width, 0);
        height = std::exchange(other.height, 0);
        stride = std::exchange(other.stride, 0);
    }
    return *this;
}

Bitmap::~Bitmap() {
    if (surface != nullptr) cairo_surface_destroy(surface);
}

uint8_t* Bitmap::Data() {
    if (surface == nullptr) return nullptr;
    cairo_surface_flush(surface);
    return cairo_image_surface_get_data(surface);
}

const uint8_t* Bitmap::Data() const {
    if (surface == nullptr) return nullptr;
    cairo_surface_flush(surface);
    return cairo_image_surface_get_data(surface);
}

uint32_t Bitmap::GetPixel(int x, int y) const {
    if (surface == nullptr || x < 0 || y < 0 || x >= width || y >= height) return 0;
    uint32_t value;
    std::memcpy(&value, Data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
    return value;
}

void Bitmap::SetPixel(int x, int y, uint32_t argb) {
    if (surface == nullptr || x < 0 || y < 0 || x >= width || y >= height) return;
    std::memcpy(Data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, &argb, 4);
    cairo_surface_mark_dirty(surface);
}

void Bitmap::Fill(uint32_t argb) {
    if (surface == nullptr) return;
    uint8_t* data = Data();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) row[x] = argb;
    }
    cairo_surface_mark_dirty(surface);
}

void Bitmap::MarkDirty() {
    if (surface != nullptr) cairo_surface_mark_dirty(surface);
}

_cairo_surface* Bitmap::Surface() const {
    if (surface != nullptr) cairo_surface_flush(surface);
    return surface;
}

uint32_t Premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) | scale(argb & 0xFF);
}

}  // namespace platform
