// Vector shapes of the 2D layer: built as plain values, drawn group by group through a canvas.
#include <cmath>
#include <utility>

#include "platform/graphics2d.h"

namespace platform {
namespace {

// Only adds to the canvas's current path and paints nothing, which lets all paths of a group be
// filled and stroked together by DrawShape.
void AddPath(Canvas& canvas, const ShapePath& path) {
    switch (path.kind) {
        case ShapePath::Kind::POLYGON:
            canvas.Polygon(path.points);
            break;
        case ShapePath::Kind::POLYLINE:
            // points[0] below needs at least one point. A single point adds just the MoveTo, and
            // the path stays open, with no segment back to the start.
            if (path.points.empty()) break;
            canvas.MoveTo(path.points[0].x, path.points[0].y);
            for (size_t i = 1; i < path.points.size(); ++i) canvas.LineTo(path.points[i].x, path.points[i].y);
            break;
        case ShapePath::Kind::RECT:
            canvas.Rect(path.x, path.y, path.width, path.height);
            break;
        case ShapePath::Kind::ROUND_RECT:
            canvas.RoundRect(path.x, path.y, path.width, path.height, path.cornerEllipse);
            break;
        case ShapePath::Kind::CIRCLE:
            canvas.Circle(path.x, path.y, path.radius);
            break;
        case ShapePath::Kind::ELLIPSE:
            canvas.Ellipse(path.x, path.y, path.width, path.height);
            break;
    }
}

}  // namespace

ShapePath ShapePath::Polygon(std::vector<Point> points) {
    ShapePath path;
    path.kind = Kind::POLYGON;
    path.points = std::move(points);
    return path;
}

ShapePath ShapePath::Polyline(std::vector<Point> points) {
    ShapePath path;
    path.kind = Kind::POLYLINE;
    path.points = std::move(points);
    return path;
}

ShapePath ShapePath::Rect(double x, double y, double width, double height) {
    ShapePath path;
    path.kind = Kind::RECT;
    path.x = x;
    path.y = y;
    path.width = width;
    path.height = height;
    return path;
}

ShapePath ShapePath::RoundRect(double x, double y, double width, double height, double cornerEllipse) {
    ShapePath path = Rect(x, y, width, height);
    // Rect has already set the kind to RECT, so it must be overwritten after that call.
    path.kind = Kind::ROUND_RECT;
    path.cornerEllipse = cornerEllipse;
    return path;
}

ShapePath ShapePath::Circle(double cx, double cy, double radius) {
    ShapePath path;
    path.kind = Kind::CIRCLE;
    // x and y hold the centre here, while Ellipse stores its arguments through Rect like a box.
    path.x = cx;
    path.y = cy;
    path.radius = radius;
    return path;
}

ShapePath ShapePath::Ellipse(double x, double y, double width, double height) {
    ShapePath path = Rect(x, y, width, height);
    path.kind = Kind::ELLIPSE;
    return path;
}

ShapeOutline ShapeOutline::Line(double width, uint32_t color, double alpha) {
    return ShapeOutline{width, false, color, alpha};
}

ShapeOutline ShapeOutline::Hairline(uint32_t color, double alpha) {
    // The width of 1 is only a filler: DrawShape tests hairline first and then never reads the
    // width.
    return ShapeOutline{1, true, color, alpha};
}

void Canvas::DrawShape(const VectorShape& shape) {
    if (cr == nullptr) return;
    for (const ShapeGroup& group : shape.groups) {
        Save();
        // Under the even-odd rule, overlapping paths of one group cancel: a circle inside a
        // rectangle is crossed twice and leaves a hole.
        SetFillRule(FillRule::EVEN_ODD);
        NewPath();
        for (const ShapePath& path : group.paths) AddPath(*this, path);
        // The fill goes first so that the outline lies over its edge.
        if (group.fill) Fill(group.fill->color, group.fill->alpha, true);
        if (const auto& outline = group.outline) {
            if (outline->hairline) {
                StrokeHairline(outline->color, outline->alpha, true);
            } else {
                Stroke(outline->width, outline->color, outline->alpha, true);
            }
        }
        // Cairo's saved state does not include the current path, so Restore alone would let this
        // group's path run into whatever is drawn next.
        NewPath();
        Restore();
    }
}

void DrawShape(Bitmap& target, const VectorShape& shape, const Matrix& transform) {
    // Cairo needs an invertible matrix. Scales of 2 and 3 give 6 and are drawn; a scale of 0 on
    // one axis gives 0 and draws nothing. An infinite or NaN term among a to d makes the
    // determinant non-finite, so only tx and ty need tests of their own.
    const double determinant = transform.a * transform.d - transform.b * transform.c;
    if (!(std::isfinite(determinant) && determinant != 0 && std::isfinite(transform.tx) &&
          std::isfinite(transform.ty))) {
        return;
    }
    Canvas canvas(target);
    canvas.Transform(transform);
    canvas.DrawShape(shape);
}

}  // namespace platform
