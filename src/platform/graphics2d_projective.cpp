// The projective bitmap draw of the 2D layer: a bitmap seen through a perspective is a homography of the
// plane, which Cairo's affine transforms cannot express. The target is walked row by row over the projected
// region; every covered pixel centre is mapped back into the source and sampled bilinearly.
#include "platform/graphics2d.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {
namespace {

constexpr uint32_t LANES = 0x00FF00FF;

// a + (b - a) * w / 256 in each channel, rounded, w in 0..256. Two channels share a 32-bit word with room to
// spare.
uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    constexpr uint32_t HALF = 0x00800080;
    const uint32_t rb = (((a & LANES) * (256 - w) + (b & LANES) * w + HALF) >> 8) & LANES;
    const uint32_t ag = ((((a >> 8) & LANES) * (256 - w) + ((b >> 8) & LANES) * w + HALF) >> 8) & LANES;
    return rb | (ag << 8);
}

// Each channel times f / 255, rounded, f in 0..255.
uint32_t Scale255(uint32_t pixel, uint32_t f) {
    auto lanes = [f](uint32_t v) {
        const uint32_t t = v * f + 0x00800080;
        return ((t + ((t >> 8) & LANES)) >> 8) & LANES;
    };
    return lanes(pixel & LANES) | (lanes((pixel >> 8) & LANES) << 8);
}

// The row range whose pixel centres lie in [low, high), within 0..limit.
void CentreRange(double low, double high, int limit, int& first, int& end) {
    first = static_cast<int>(std::ceil(std::clamp(low - 0.5, -1.0, limit + 1.0)));
    end = static_cast<int>(std::ceil(std::clamp(high - 0.5, -1.0, limit + 1.0)));
    first = std::max(first, 0);
    end = std::min(end, limit);
}

}  // namespace

Point Homography::Apply(Point p) const {
    const double w = W(p);
    return {(m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w};
}

bool Homography::Finite() const {
    return std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); });
}

std::optional<Homography> Homography::Inverse() const {
    if (!Finite()) return std::nullopt;
    const auto& a = m;
    Homography inverse;
    auto& r = inverse.m;
    r[0] = a[4] * a[8] - a[5] * a[7];
    r[1] = a[2] * a[7] - a[1] * a[8];
    r[2] = a[1] * a[5] - a[2] * a[4];
    r[3] = a[5] * a[6] - a[3] * a[8];
    r[4] = a[0] * a[8] - a[2] * a[6];
    r[5] = a[2] * a[3] - a[0] * a[5];
    r[6] = a[3] * a[7] - a[4] * a[6];
    r[7] = a[1] * a[6] - a[0] * a[7];
    r[8] = a[0] * a[4] - a[1] * a[3];
    const double det = a[0] * r[0] + a[1] * r[3] + a[2] * r[6];
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    for (double& v : r) v /= det;
    if (!inverse.Finite()) return std::nullopt;
    return inverse;
}

namespace {

// The source as the per-pixel loop reads it.
struct SourceView {
    const uint8_t* data;
    size_t stride;
    int maxX;
    int maxY;
};

// Where one target row crosses the polygon, at the row's centre; empty when it does not.
bool RowSpan(std::span<const Point> polygon, double cy, double& left, double& right) {
    left = INFINITY;
    right = -INFINITY;
    for (size_t e = 0; e < polygon.size(); ++e) {
        const Point& a = polygon[e];
        const Point& b = polygon[(e + 1) % polygon.size()];
        if ((a.y <= cy) == (b.y <= cy)) continue;
        const double x = a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y);
        left = std::min(left, x);
        right = std::max(right, x);
    }
    return left < right;
}

// Blends pixels xFirst..xEnd of one target row, each sampled bilinearly through the inverse map; the map's
// terms step by one column at a time.
void BlendRow(uint32_t* out, int xFirst, int xEnd, double cy, const std::array<double, 9>& i,
              const SourceView& source, uint32_t alpha256) {
    const double cx0 = xFirst + 0.5;
    double u = i[0] * cx0 + i[1] * cy + i[2];
    double v = i[3] * cx0 + i[4] * cy + i[5];
    double w = i[6] * cx0 + i[7] * cy + i[8];
    for (int x = xFirst; x < xEnd; ++x, u += i[0], v += i[3], w += i[6]) {
        const double perW = 1 / w;
        const double su = u * perW - 0.5;
        const double sv = v * perW - 0.5;
        if (!std::isfinite(su) || !std::isfinite(sv)) continue;
        const double fu = std::clamp(su, 0.0, static_cast<double>(source.maxX));
        const double fv = std::clamp(sv, 0.0, static_cast<double>(source.maxY));
        const int x0 = static_cast<int>(fu);
        const int y0 = static_cast<int>(fv);
        const int x1 = std::min(x0 + 1, source.maxX);
        const int y1 = std::min(y0 + 1, source.maxY);
        const auto wx = static_cast<uint32_t>((fu - x0) * 256);
        const auto wy = static_cast<uint32_t>((fv - y0) * 256);
        const auto* row0 =
            reinterpret_cast<const uint32_t*>(source.data + static_cast<size_t>(y0) * source.stride);
        const auto* row1 =
            reinterpret_cast<const uint32_t*>(source.data + static_cast<size_t>(y1) * source.stride);
        uint32_t s = Lerp(Lerp(row0[x0], row0[x1], wx), Lerp(row1[x0], row1[x1], wx), wy);
        if (alpha256 < 256) s = Lerp(0, s, alpha256);
        const uint32_t sa = s >> 24;
        if (sa == 255) {
            out[x] = s;
        } else if (s != 0) {
            out[x] = s + Scale255(out[x], 255 - sa);
        }
    }
}

}  // namespace

void DrawProjected(Bitmap& target, const Bitmap& source, const Homography& map, double alpha,
                   std::span<const Point> region) {
    if (target.Empty() || source.Empty() || !map.Finite()) return;
    if (!std::isfinite(alpha) || alpha <= 0) return;
    const double sw = source.Width();
    const double sh = source.Height();
    const std::array<Point, 4> whole = {{{0, 0}, {sw, 0}, {sw, sh}, {0, sh}}};
    if (region.empty()) region = whole;
    if (region.size() < 3) return;

    std::vector<Point> polygon;
    polygon.reserve(region.size());
    double top = INFINITY;
    double bottom = -INFINITY;
    for (const Point& p : region) {
        if (!(map.W(p) > 0)) return;
        const Point q = map.Apply(p);
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return;
        polygon.push_back(q);
        top = std::min(top, q.y);
        bottom = std::max(bottom, q.y);
    }
    const std::optional<Homography> back = map.Inverse();
    if (!back) return;

    int rowFirst = 0;
    int rowEnd = 0;
    CentreRange(top, bottom, target.Height(), rowFirst, rowEnd);
    const uint32_t alpha256 = static_cast<uint32_t>(std::lround(std::min(alpha, 1.0) * 256));
    const SourceView view{source.Data(), static_cast<size_t>(source.Stride()), source.Width() - 1,
                          source.Height() - 1};
    for (int y = rowFirst; y < rowEnd; ++y) {
        const double cy = y + 0.5;
        double left = 0;
        double right = 0;
        if (!RowSpan(polygon, cy, left, right)) continue;
        int xFirst = 0;
        int xEnd = 0;
        CentreRange(left, right, target.Width(), xFirst, xEnd);
        auto* out = reinterpret_cast<uint32_t*>(target.Data() + static_cast<size_t>(y) * target.Stride());
        BlendRow(out, xFirst, xEnd, cy, back->m, view, alpha256);
    }
    target.MarkDirty();
}

}  // namespace platform
