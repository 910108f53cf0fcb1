/*
 * Holds 32-bit images in Cairo image surfaces and draws vector shapes, gradients and other images
 * onto them. A Bitmap owns its surface, whose pixels are premultiplied 0xAARRGGBB words. A Canvas
 * borrows a Bitmap and wraps a Cairo context on it: path calls collect a shape under the current
 * transform, then a fill, stroke or clip uses it up unless asked to keep it. Cairo requires a
 * flush before direct pixel access and a dirty mark after direct writes, so the pixel methods
 * follow that order. Unusable input, such as a failed surface or a singular matrix, mostly turns a
 * call into a no-op, because a Cairo context that enters its error state stops drawing for good.
 */
#include "platform/graphics2d.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <random>
#include <utility>

namespace platform {

// A size below 1 or a failed allocation returns before any member is set, so the bitmap stays
// without a surface. Cairo reports failure through an error surface rather than null, hence the
// status check.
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

// The delegated constructor allocates the same size and format, so both strides agree and one
// memcpy moves all rows. An empty source gives an empty copy.
Bitmap::Bitmap(const Bitmap& other) : Bitmap(other.width, other.height) {
    if (surface == nullptr || other.surface == nullptr) return;
    cairo_surface_flush(other.surface);
    std::memcpy(Data(), other.Data(), static_cast<size_t>(stride) * height);
    cairo_surface_mark_dirty(surface);
}

// The copy is built first and then moved in, which frees the old surface once. If the allocation
// fails, this bitmap ends up empty rather than keeping its old pixels.
Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        Bitmap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Ownership of the surface passes over and the source is left empty, so its destructor has nothing
// to destroy.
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

// The flush completes pending Cairo drawing before the bytes are touched. Whoever writes through
// this pointer must call MarkDirty afterwards, or Cairo may go on using stale content.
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

// Returns the stored premultiplied word without conversion. Outside the image it returns 0, which
// can't be told apart from a transparent pixel.
uint32_t Bitmap::GetPixel(int x, int y) const {
    if (surface == nullptr || x < 0 || y < 0 || x >= width || y >= height) return 0;
    uint32_t value;
    std::memcpy(&value, Data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
    return value;
}

// Stores the word as given, so a straight colour must go through Premultiply first. Writes outside
// the image are dropped.
void Bitmap::SetPixel(int x, int y, uint32_t argb) {
    if (surface == nullptr || x < 0 || y < 0 || x >= width || y >= height) return;
    std::memcpy(Data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, &argb, 4);
    cairo_surface_mark_dirty(surface);
}

void Bitmap::Fill(uint32_t argb) {
    if (surface == nullptr) return;
    uint8_t* data = Data();
    for (int y = 0; y < height; ++y) {
        // Rows are located through the stride, since Cairo decides the row length in bytes.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) row[x] = argb;
    }
    cairo_surface_mark_dirty(surface);
}

void Bitmap::MarkDirty() {
    if (surface != nullptr) cairo_surface_mark_dirty(surface);
}

// The bitmap keeps ownership of the returned surface; a caller that wants to hold it longer must
// take its own Cairo reference.
_cairo_surface* Bitmap::Surface() const {
    if (surface != nullptr) cairo_surface_flush(surface);
    return surface;
}

// Adding 127 before the division rounds to nearest. For 0x80FF0000, red becomes (255 * 128 + 127)
// / 255 = 128, giving 0x80800000.
uint32_t Premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) |
           scale(argb & 0xFF);
}

// Reverses Premultiply as far as rounding allows: 0x80800000 gives red (128 * 255 + 64) / 128 =
// 255 again. At low alpha the detail is already lost.
uint32_t Unpremultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 0) return 0;
    // A channel larger than alpha isn't valid premultiplied data; the cap keeps it from spilling
    // into the next channel. With c = 200 and a = 128 the quotient is 398.
    auto scale = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) |
           scale(argb & 0xFF);
}

}  // namespace platform

// ---- Vector drawing ----

namespace platform {
namespace {

constexpr double PI = std::numbers::pi;

bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Cairo puts a context into its error state when given a singular matrix, so Transform and
// SetTransform ask here first. A NaN or infinite coefficient also shows up in the determinant.
bool Invertible(const Matrix& m) {
    const double det = m.a * m.d - m.b * m.c;
    return std::isfinite(det) && det != 0 && std::isfinite(m.tx) && std::isfinite(m.ty);
}

cairo_matrix_t ToCairo(const Matrix& m) {
    cairo_matrix_t out;
    cairo_matrix_init(&out, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return out;
}

// The top byte of color is ignored; opacity comes from alpha alone. Cairo takes straight
// components here and premultiplies them itself.
void SetColor(cairo_t* cr, uint32_t color, double alpha) {
    cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                          (color & 0xFF) / 255.0, std::clamp(alpha, 0.0, 1.0));
}

// Keeps a zero scale factor from putting the context into its error state; such a draw covers nothing.
double NonZero(double scale) {
    constexpr double TINY = 1e-9;
    // A NaN or infinite factor leaves the axis unscaled.
    if (!std::isfinite(scale)) return 1;
    return scale == 0 ? TINY : scale;
}

}  // namespace

Matrix Matrix::Translation(double x, double y) {
    return {1, 0, 0, 1, x, y};
}

Matrix Matrix::Scaling(double sx, double sy) {
    return {sx, 0, 0, sy, 0, 0};
}

Matrix Matrix::Rotation(double degrees) {
    const double r = degrees * PI / 180;
    return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}

// Applies this matrix first and t second, so order matters. Scaling(2, 2).Then(Translation(10, 0))
// takes x = 3 to 16, while the reverse order takes it to 26.
Matrix Matrix::Then(const Matrix& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

Point Matrix::Apply(Point p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Gradient Gradient::Linear(double x0, double y0, double x1, double y1, std::vector<GradientStop> stops) {
    Gradient g;
    g.x0 = x0;
    g.y0 = y0;
    g.x1 = x1;
    g.y1 = y1;
    g.stops = std::move(stops);
    return g;
}

// Both circles share the centre and only the outer radius is set, so the colours run outwards from
// the inner circle.
Gradient Gradient::Radial(double cx, double cy, double radius, std::vector<GradientStop> stops) {
    Gradient g;
    g.radial = true;
    g.x0 = g.x1 = cx;
    g.y0 = g.y1 = cy;
    g.r1 = radius;
    g.stops = std::move(stops);
    return g;
}

// Keeps a pointer to the bitmap, which must outlive the canvas and keep its surface meanwhile. If
// no context can be made, cr stays null and every drawing call does nothing.
Canvas::Canvas(Bitmap& bitmap) : target(&bitmap) {
    if (bitmap.Empty()) return;
    cr = cairo_create(bitmap.Surface());
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cr = nullptr;
        return;
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

Canvas::~Canvas() {
    if (cr == nullptr) return;
    cairo_destroy(cr);
    cairo_surface_flush(target->Surface());
}

void Canvas::Save() {
    if (cr != nullptr) cairo_save(cr);
}

// Needs a matching Save; Cairo treats an unmatched restore as an error that ends drawing on this
// context. The current path is not part of the saved state.
void Canvas::Restore() {
    if (cr != nullptr) cairo_restore(cr);
}

void Canvas::Translate(double x, double y) {
    if (cr != nullptr && std::isfinite(x) && std::isfinite(y)) cairo_translate(cr, x, y);
}

void Canvas::Scale(double sx, double sy) {
    if (cr != nullptr) cairo_scale(cr, NonZero(sx), NonZero(sy));
}

void Canvas::Rotate(double degrees) {
    if (cr != nullptr && std::isfinite(degrees)) cairo_rotate(cr, degrees * PI / 180);
}

// Points pass through m first and then through the transform already in force; SetTransform
// replaces that transform instead.
void Canvas::Transform(const Matrix& m) {
    if (cr == nullptr || !Invertible(m)) return;
    const cairo_matrix_t cm = ToCairo(m);
    cairo_transform(cr, &cm);
}

void Canvas::SetTransform(const Matrix& m) {
    if (cr == nullptr || !Invertible(m)) return;
    const cairo_matrix_t cm = ToCairo(m);
    cairo_set_matrix(cr, &cm);
}

Matrix Canvas::GetTransform() const {
    if (cr == nullptr) return {};
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// Also chooses the sampling of images, since DrawBitmapPart reads this setting back to pick its
// filter.
void Canvas::SetSmoothing(bool on) {
    if (cr != nullptr) cairo_set_antialias(cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void Canvas::SetFillRule(FillRule rule) {
    if (cr == nullptr) return;
    cairo_set_fill_rule(cr, rule == FillRule::EVEN_ODD ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

void Canvas::NewPath() {
    if (cr != nullptr) cairo_new_path(cr);
}

void Canvas::MoveTo(double x, double y) {
    if (cr != nullptr) cairo_move_to(cr, x, y);
}

void Canvas::LineTo(double x, double y) {
    if (cr != nullptr) cairo_line_to(cr, x, y);
}

void Canvas::CurveTo(double x1, double y1, double x2, double y2, double x, double y) {
    if (cr != nullptr) cairo_curve_to(cr, x1, y1, x2, y2, x, y);
}

void Canvas::ClosePath() {
    if (cr != nullptr) cairo_close_path(cr);
}

void Canvas::Rect(double x, double y, double w, double h) {
    if (cr != nullptr) cairo_rectangle(cr, x, y, w, h);
}

// Starting a new subpath prevents a line from the current point to the start of the arc. The
// negated test also rejects a NaN radius.
void Canvas::Circle(double cx, double cy, double radius) {
    if (cr == nullptr || !(radius > 0)) return;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * PI);
    cairo_close_path(cr);
}

// Scales a unit circle to fit the box: (10, 20, 40, 20) gives centre (30, 30) and radii 20 and 10.
// Cairo transforms points as they are added, so the restore leaves the shape intact and keeps a
// later stroke from being stretched with it.
void Canvas::Ellipse(double x, double y, double w, double h) {
    if (cr == nullptr || !(w != 0 && h != 0) || !std::isfinite(w) || !std::isfinite(h)) return;
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void Canvas::RoundRect(double x, double y, double w, double h, double cornerEllipse) {
    if (cr == nullptr) return;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    // The corner size is a diameter, and the radius is limited to half the shorter side. A 100 by
    // 20 box with corner 30 gets min(15, 10) = 10. Negative sizes were flipped above, as they
    // would otherwise always end up with square corners.
    const double r = std::min(cornerEllipse / 2, std::min(w, h) / 2);
    if (!(r > 0)) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // The arcs run from the top right corner round to the top left, and Cairo adds the straight
    // edges between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

void Canvas::Polygon(std::span<const Point> points) {
    if (cr == nullptr || points.empty()) return;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
}

void Canvas::Fill(uint32_t color, double alpha, bool keepPath) {
    if (cr == nullptr) return;
    SetColor(cr, color, alpha);
    keepPath ? cairo_fill_preserve(cr) : cairo_fill(cr);
}

void Canvas::Fill(const Gradient& gradient, bool keepPath) {
    if (cr == nullptr) return;
    const Gradient& g = gradient;
    if (!Finite({g.x0, g.y0, g.r0, g.x1, g.y1, g.r1})) {
        // The path is dropped even though nothing is painted, so that it doesn't join the next
        // shape.
        if (!keepPath) cairo_new_path(cr);
        return;
    }
    cairo_pattern_t* pattern =
        gradient.radial ? cairo_pattern_create_radial(gradient.x0, gradient.y0, std::max(0.0, gradient.r0),
                                                      gradient.x1, gradient.y1, std::max(0.0, gradient.r1))
                        : cairo_pattern_create_linear(gradient.x0, gradient.y0, gradient.x1, gradient.y1);
    for (const auto& stop : gradient.stops) {
        if (!Finite({stop.ratio, stop.alpha})) continue;
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(stop.ratio, 0.0, 1.0),
                                          ((stop.color >> 16) & 0xFF) / 255.0,
                                          ((stop.color >> 8) & 0xFF) / 255.0, (stop.color & 0xFF) / 255.0,
                                          std::clamp(stop.alpha, 0.0, 1.0));
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    keepPath ? cairo_fill_preserve(cr) : cairo_fill(cr);
    // The context holds its own reference to the pattern, so this gives up only the local one.
    cairo_pattern_destroy(pattern);
}

// The width is measured in the units of the current transform, so scaling thickens the line. An
// unusable width still uses up the path.
void Canvas::Stroke(double width, uint32_t color, double alpha, bool keepPath) {
    if (cr == nullptr) return;
    if (!(width > 0) || !std::isfinite(width)) {
        if (!keepPath) cairo_new_path(cr);
        return;
    }
    SetColor(cr, color, alpha);
    cairo_set_line_width(cr, width);
    keepPath ? cairo_stroke_preserve(cr) : cairo_stroke(cr);
}

void Canvas::StrokeHairline(uint32_t color, double alpha, bool keepPath) {
    if (cr == nullptr) return;
    cairo_save(cr);
    // The path is already held in device space, so resetting the matrix leaves it in place and
    // makes the width one pixel at any scale.
    cairo_identity_matrix(cr);
    SetColor(cr, color, alpha);
    cairo_set_line_width(cr, 1);
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
    // Dropped after the restore, because saving and restoring don't cover the path.
    if (!keepPath) cairo_new_path(cr);
}

// Narrows the existing clip and uses up the path. Only Restore, back to an earlier Save, widens it
// again.
void Canvas::Clip() {
    if (cr != nullptr) cairo_clip(cr);
}

void Canvas::ClipRect(double x, double y, double w, double h) {
    if (cr == nullptr) return;
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
}

// Covers the whole clip area and ignores the path. Zero alpha means erase to transparent, because
// blending a fully transparent colour would change nothing.
void Canvas::Paint(uint32_t color, double alpha) {
    if (cr == nullptr) return;
    cairo_save(cr);
    if (alpha <= 0) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    } else {
        SetColor(cr, color, alpha);
    }
    cairo_paint(cr);
    cairo_restore(cr);
}

void Canvas::DrawBitmap(const Bitmap& source, double x, double y, double alpha) {
    DrawBitmapPart(source, 0, 0, source.Width(), source.Height(), x, y, alpha);
}

void Canvas::DrawBitmapPart(const Bitmap& source, double sx, double sy, double sw, double sh, double x,
                            double y, double alpha) {
    if (cr == nullptr || source.Empty() || !(alpha > 0) || !Finite({sx, sy, sw, sh, x, y})) return;
    // Cairo cannot read the surface it draws into.
    const Bitmap copy = &source == target ? source : Bitmap();
    // Pixels are copied only when a bitmap is drawn onto itself. If that copy fails it has no
    // size, and the empty-part test below ends the call.
    const Bitmap& from = &source == target ? copy : source;
    const int left = std::clamp(static_cast<int>(std::lround(sx)), 0, from.Width());
    const int top = std::clamp(static_cast<int>(std::lround(sy)), 0, from.Height());
    // Both edges are rounded, not the width, so neighbouring parts meet without a gap. With sx =
    // 1.4 and sw = 2.2 the part runs from 1 to 4.
    const int right = std::clamp(static_cast<int>(std::lround(sx + sw)), left, from.Width());
    const int bottom = std::clamp(static_cast<int>(std::lround(sy + sh)), top, from.Height());
    if (right == left || bottom == top) return;
    // A subsurface keeps smoothing from sampling pixels outside the part.
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(from.Surface(), left, top, right - left, bottom - top);
    cairo_save(cr);
    cairo_set_source_surface(cr, part, x, y);
    const bool smooth = cairo_get_antialias(cr) != CAIRO_ANTIALIAS_NONE;
    // The filter belongs to the source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Any path under construction is lost here, and the restore below doesn't bring it back.
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, right - left, bottom - top);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, std::min(alpha, 1.0));
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

// The output size and the scale factors are independent: a 100 by 50 source at 0.5 fills 50 by 25
// pixels, a larger output stays transparent beyond that, and a smaller one crops.
Bitmap ScaleBitmap(const Bitmap& source, int width, int height, double scaleX, double scaleY,
                   bool smoothing) {
    Bitmap out(width, height);
    if (out.Empty() || source.Empty()) return out;
    Canvas canvas(out);
    canvas.SetSmoothing(smoothing);
    canvas.Scale(scaleX, scaleY);
    canvas.DrawBitmap(source);
    return out;
}

}  // namespace platform
