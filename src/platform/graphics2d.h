#pragma once
// The 2D drawing layer. It holds the one bitmap type of the tree: a Cairo ARGB32 image surface,
// premultiplied, bytes B, G, R, A in memory (little-endian 0xAARRGGBB words), which the GPU layer uploads as
// they are.
//
// Vector drawing goes through a Canvas over one bitmap (paths, fills, gradients, strokes, clipping,
// transforms, drawing bitmaps). The operations Cairo lacks are our own pixel loops over bitmaps: seeded
// noise, draws with colour multipliers, add and subtract blending and channel masks (the tile atlases), box
// blur, glow and drop shadow (text labels, icons, tooltips), and the projective bitmap draw of the display
// list (a bitmap placed in 3D seen through a perspective). Colours are 0xRRGGBB with a separate alpha in
// 0..1 unless a function says premultiplied 0xAARRGGBB.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct _cairo;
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
// The straight-alpha 0xAARRGGBB colour of a premultiplied one (transparent gives 0).
[[nodiscard]] uint32_t Unpremultiply(uint32_t argb);

// ---- Vector drawing ----

struct Point {
    double x = 0;
    double y = 0;
};

// An affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    [[nodiscard]] static Matrix Translation(double x, double y);
    [[nodiscard]] static Matrix Scaling(double sx, double sy);
    [[nodiscard]] static Matrix Rotation(double degrees);
    // This transform followed by then.
    [[nodiscard]] Matrix Then(const Matrix& then) const;
    [[nodiscard]] Point Apply(Point p) const;
};

enum class FillRule { NON_ZERO, EVEN_ODD };

struct GradientStop {
    double ratio = 0;  // 0..1 along the gradient
    uint32_t color = 0x000000;
    double alpha = 1;
};

// A linear gradient from (x0, y0) to (x1, y1), or a radial one from the circle (x0, y0, r0) to (x1, y1, r1).
struct Gradient {
    bool radial = false;
    double x0 = 0, y0 = 0, r0 = 0;
    double x1 = 0, y1 = 0, r1 = 0;
    std::vector<GradientStop> stops;

    [[nodiscard]] static Gradient Linear(double x0, double y0, double x1, double y1,
                                         std::vector<GradientStop> stops);
    // Centred at (cx, cy): the first stop at the centre, the last at radius.
    [[nodiscard]] static Gradient Radial(double cx, double cy, double radius,
                                         std::vector<GradientStop> stops);
};

struct VectorShape;

// Draws into one bitmap, which must outlive the canvas. A canvas over an empty bitmap draws nothing.
// The state (transform, clip, smoothing, fill rule) is saved and restored with Save and Restore.
class Canvas {
public:
    explicit Canvas(Bitmap& target);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Save();
    void Restore();

    // Transforms apply to what is added or drawn afterwards.
    void Translate(double x, double y);
    void Scale(double sx, double sy);
    void Rotate(double degrees);
    void Transform(const Matrix& m);
    void SetTransform(const Matrix& m);
    [[nodiscard]] Matrix GetTransform() const;

    // Smoothing on (the default): anti-aliased shapes and filtered bitmaps. Off: hard pixel edges and
    // nearest-pixel sampling.
    void SetSmoothing(bool on);
    // The rule of the following fills; within one fill, overlapping subpaths with EVEN_ODD leave holes.
    void SetFillRule(FillRule rule);

    // The current path. Subpaths added by the shapes below are closed.
    void NewPath();
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x, double y);
    void ClosePath();
    void Rect(double x, double y, double w, double h);
    void Circle(double cx, double cy, double radius);
    // An ellipse in the box (x, y, w, h).
    void Ellipse(double x, double y, double w, double h);
    // Corners are circles of radius cornerEllipse / 2, clamped to half the shorter side.
    void RoundRect(double x, double y, double w, double h, double cornerEllipse);
    void Polygon(std::span<const Point> points);

    // Painting the current path, which is then cleared unless keepPath is set.
    void Fill(uint32_t color, double alpha = 1, bool keepPath = false);
    void Fill(const Gradient& gradient, bool keepPath = false);
    // Strokes have round caps and joins; the width is in user units.
    void Stroke(double width, uint32_t color, double alpha = 1, bool keepPath = false);
    // One device pixel wide whatever the transform.
    void StrokeHairline(uint32_t color, double alpha = 1, bool keepPath = false);

    // Intersects the clip with the current path (then cleared), or with a rectangle.
    void Clip();
    void ClipRect(double x, double y, double w, double h);

    // Fills the whole clip with a colour (alpha 0 clears it to transparent).
    void Paint(uint32_t color, double alpha = 1);
    // Draws a bitmap with its top-left corner at (x, y), through the transform, clip and smoothing.
    void DrawBitmap(const Bitmap& source, double x = 0, double y = 0, double alpha = 1);
    // Draws the part (sx, sy, sw, sh) of a bitmap with that part's top-left corner at (x, y).
    void DrawBitmapPart(const Bitmap& source, double sx, double sy, double sw, double sh, double x, double y,
                        double alpha = 1);

    // Draws a vector shape through the transform and clip; the current path is cleared.
    void DrawShape(const VectorShape& shape);

    // The Cairo context, for the platform layer only (the text layer draws through it); nullptr when the
    // target is empty. Call Bitmap::MarkDirty after writing the target's pixels directly.
    [[nodiscard]] _cairo* Context() const { return cr; }

private:
    _cairo* cr = nullptr;
    Bitmap* target = nullptr;
};

// A new transparent bitmap of width x height holding source drawn at its top-left corner, scaled by
// (scaleX, scaleY), smoothed (a filtered, area-averaged scaling) or nearest-pixel.
[[nodiscard]] Bitmap ScaleBitmap(const Bitmap& source, int width, int height, double scaleX, double scaleY,
                                 bool smoothing);

// ---- Vector shapes ----

// A retained vector drawing, as icons are made: an ordered list of groups, each a set of subpaths with one
// fill and one outline. Coordinates are in the shape's own units (pixels when it is drawn untransformed).

// One subpath.
struct ShapePath {
    enum class Kind { POLYGON, RECT, ROUND_RECT, CIRCLE, ELLIPSE, POLYLINE };
    Kind kind = Kind::POLYGON;
    // POLYGON (closed back to its first point) and POLYLINE (open): the points in order.
    std::vector<Point> points;
    // RECT, ROUND_RECT and ELLIPSE: the box (x, y, width, height). CIRCLE: the centre (x, y) and radius.
    double x = 0, y = 0, width = 0, height = 0;
    double radius = 0;
    // ROUND_RECT: the width and height of the corner ellipse, as Canvas::RoundRect takes it.
    double cornerEllipse = 0;

    [[nodiscard]] static ShapePath Polygon(std::vector<Point> points);
    [[nodiscard]] static ShapePath Polyline(std::vector<Point> points);
    [[nodiscard]] static ShapePath Rect(double x, double y, double width, double height);
    [[nodiscard]] static ShapePath RoundRect(double x, double y, double width, double height,
                                             double cornerEllipse);
    [[nodiscard]] static ShapePath Circle(double cx, double cy, double radius);
    [[nodiscard]] static ShapePath Ellipse(double x, double y, double width, double height);
};

struct ShapeFill {
    uint32_t color = 0x000000;
    double alpha = 1;
};

// Strokes have round caps and joins.
struct ShapeOutline {
    double width = 1;       // in the shape's units, scaled with it; ignored by a hairline
    bool hairline = false;  // one device pixel wide whatever the transform
    uint32_t color = 0x000000;
    double alpha = 1;

    [[nodiscard]] static ShapeOutline Line(double width, uint32_t color, double alpha = 1);
    [[nodiscard]] static ShapeOutline Hairline(uint32_t color, double alpha = 1);
};

// Subpaths that share one fill and one outline. Where an even number of them overlap the fill leaves a hole
// (the even-odd rule), so concentric circles make rings. The fill is drawn first, then the outline of every
// subpath over it.
struct ShapeGroup {
    std::vector<ShapePath> paths;
    std::optional<ShapeFill> fill;        // none: not filled
    std::optional<ShapeOutline> outline;  // none: not outlined
};

// Groups are drawn in order, later ones over earlier ones.
struct VectorShape {
    std::vector<ShapeGroup> groups;

    [[nodiscard]] bool Empty() const { return groups.empty(); }
};

// Draws the shape into a bitmap through an affine transform from the shape's units to the bitmap's pixels.
void DrawShape(Bitmap& target, const VectorShape& shape, const Matrix& transform = {});

// ---- Own pixel loops ----

// Opaque noise, uniform 0..255 in each of red, green and blue, the same for the same seed everywhere: it
// takes the raw output of std::mt19937, which the standard defines (its distributions are not portable).
void FillNoise(Bitmap& bitmap, uint32_t seed);

enum class BlendMode { NORMAL, ADD, SUBTRACT, LIGHTEN };

// Channel masks of a pixel draw.
constexpr uint8_t CHANNEL_RED = 1;
constexpr uint8_t CHANNEL_GREEN = 2;
constexpr uint8_t CHANNEL_BLUE = 4;
constexpr uint8_t CHANNEL_ALPHA = 8;
constexpr uint8_t CHANNEL_ALL = 15;

struct ColorMultipliers {
    double red = 1, green = 1, blue = 1, alpha = 1;
};

// How DrawPixels draws: the part (sourceX, sourceY, sourceWidth, sourceHeight) of the source (a width or
// height below 0 means to the source's edge), scaled by (scaleX, scaleY) with nearest-pixel sampling, with
// its top-left corner at (x, y) of the target. The source's colour and alpha are multiplied per channel, then
// blended: NORMAL composites over the target, ADD adds (clamped at 255), SUBTRACT subtracts the source's
// colour from the target's (clamped at 0, the target's alpha kept), LIGHTEN keeps the lighter of the two
// where both are opaque and composites over elsewhere (Cairo's lighten operator). Only the channels in the
// mask are written.
struct PixelDraw {
    int sourceX = 0, sourceY = 0, sourceWidth = -1, sourceHeight = -1;
    int x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    ColorMultipliers multipliers;
    BlendMode blend = BlendMode::NORMAL;
    uint8_t channels = CHANNEL_ALL;
};
void DrawPixels(Bitmap& target, const Bitmap& source, const PixelDraw& how = {});
// The source's pixels in place of the target's, its top-left corner at (x, y), clipped to the target.
void CopyPixels(Bitmap& target, const Bitmap& source, int x, int y);

// A box blur of blurX by blurY pixels (the box widths), repeated quality times; three passes approximate a
// Gaussian. Pixels outside the bitmap count as transparent.
void BoxBlur(Bitmap& bitmap, double blurX, double blurY, int quality = 1);

// A shadow of the bitmap's alpha: blurred, multiplied by strength and clamped, coloured, moved by
// distance x (cos angle, sin angle) (degrees, y downward) and composited under the bitmap's own pixels.
// A glow is a shadow at distance 0. The defaults are the layer's own (blur 4 x 4, strength 1, one pass,
// black, alpha 1).
struct DropShadow {
    double distance = 4;
    double angle = 45;
    uint32_t color = 0x000000;
    double alpha = 1;
    double blurX = 4;
    double blurY = 4;
    double strength = 1;
    int quality = 1;
};
void ApplyDropShadow(Bitmap& bitmap, const DropShadow& shadow);

// A projective map of the plane, the rows of a 3x3 matrix: (x, y) goes to
// ((m0 x + m1 y + m2) / w, (m3 x + m4 y + m5) / w) with w = m6 x + m7 y + m8.
struct Homography {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

    [[nodiscard]] double W(Point p) const { return m[6] * p.x + m[7] * p.y + m[8]; }
    // The image of p; not finite where w is 0.
    [[nodiscard]] Point Apply(Point p) const;
    // None when the matrix is singular or not finite.
    [[nodiscard]] std::optional<Homography> Inverse() const;
    [[nodiscard]] bool Finite() const;
};

// Draws the source through a projective map from source pixels to target pixels, sampled bilinearly (the
// source's edge pixels reach to its border), its colour and alpha multiplied by alpha and composited over
// the target. Cairo has only affine transforms, hence an own loop. Only the part of the source inside
// region is drawn: a convex polygon in source pixels (empty: the whole source). Every vertex of it must map
// with w > 0, so a caller that places the bitmap in 3D clips it at a near plane first; a region that does
// not, a map that is not finite or singular, or an empty bitmap draws nothing.
void DrawProjected(Bitmap& target, const Bitmap& source, const Homography& map, double alpha = 1,
                   std::span<const Point> region = {});

}  // namespace platform
