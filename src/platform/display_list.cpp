/*
 * Keeps a tree of display objects, places their bitmaps in 3D and draws them in perspective into a
 * frame. Drawing and the hand cursor test walk the tree from the root in the same way: placement,
 * projection and alpha are worked out per object and handed down to its children. Both then go
 * through the same plane-to-frame homography, so a point is tested against the picture where it
 * was drawn. Parents own their children through shared pointers, while the link back to the parent
 * is a raw pointer that the child-list methods and the destructor must keep in step.
 */
#include "platform/display_list.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

using Vec = std::array<double, 3>;

constexpr double DEGREES = std::numbers::pi / 180;

Vec TurnX(const Vec& v, double c, double s) {
    return {v[0], v[1] * c - v[2] * s, v[1] * s + v[2] * c};
}
Vec TurnY(const Vec& v, double c, double s) {
    return {v[0] * c + v[2] * s, v[1], -v[0] * s + v[2] * c};
}
Vec TurnZ(const Vec& v, double c, double s) {
    return {v[0] * c - v[1] * s, v[0] * s + v[1] * c, v[2]};
}

// Turns and scales without moving, as needed for directions such as a transform's columns;
// `Transform3D::Apply` adds the translation for points.
Vec Linear(const Transform3D& t, const Vec& v) {
    Vec r{};
    for (int i = 0; i < 3; ++i) r[i] = t.columnX[i] * v[0] + t.columnY[i] * v[1] + t.columnZ[i] * v[2];
    return r;
}

// The part of the bitmap's rectangle that lies at least `near` in front of the eye (w >= near), as a polygon.
std::vector<Point> ClipAtNearPlane(const Homography& map, double width, double height, double near) {
    const std::array<Point, 4> corners = {{{0, 0}, {width, 0}, {width, height}, {0, height}}};
    std::vector<Point> kept;
    // Walks the four edges, keeping corners in front and adding the point where an edge crosses
    // the limit. One cut gives at most five distinct points; with every corner behind, the result
    // is empty.
    for (size_t i = 0; i < corners.size(); ++i) {
        const Point& p = corners[i];
        const Point& q = corners[(i + 1) % corners.size()];
        const double wp = map.W(p);
        const double wq = map.W(q);
        if (wp >= near) kept.push_back(p);
        if ((wp >= near) != (wq >= near)) {
            // w changes linearly along an edge, so the crossing is exact: from w 10 to w -10 with
            // near 1, t is (1 - 10) / (-10 - 10) = 0.45. The ends lie on different sides here, so
            // the divisor is not zero.
            const double t = (near - wp) / (wq - wp);
            kept.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
        }
    }
    return kept;
}

// Depth first: an object's own bitmap goes down before its children, and later children cover
// earlier ones. Order in the list decides this, not z.
void DrawObject(const DisplayObject& object, const Transform3D& parentPlacement,
                const PerspectiveProjection& inherited, double parentAlpha, Bitmap& frame) {
    if (!object.visible) return;
    const double alpha = parentAlpha * object.alpha;
    // Written as a negation so that a NaN alpha also drops the object and its whole subtree.
    if (!(alpha > 0)) return;
    const Transform3D placement = object.LocalTransform().Under(parentPlacement);
    // An object's own perspective replaces the inherited one for itself and everything below it,
    // until a descendant sets another.
    const PerspectiveProjection& projection = object.perspective ? *object.perspective : inherited;
    const double f = projection.focalLength;
    // An unusable focal length skips only this bitmap; the children are still visited, as one of
    // them may bring its own perspective.
    if (object.bitmap && !object.bitmap->Empty() && f > 0 && std::isfinite(f)) {
        const Homography map = DisplayList::PlaneToFrame(placement, projection);
        const std::vector<Point> region = ClipAtNearPlane(
            map, object.bitmap->Width(), object.bitmap->Height(), f * DisplayList::NEAR_PLANE);
        if (region.size() >= 3) DrawProjected(frame, *object.bitmap, map, alpha, region);
    }
    for (const auto& child : object.Children()) DrawObject(*child, placement, projection, alpha, frame);
}

// Whether p lies on the drawn picture of object, or of one below it, where a hand object asks for it.
bool HandAt(const DisplayObject& object, const Transform3D& parentPlacement,
            const PerspectiveProjection& inherited, double parentAlpha, bool handAbove, Point p) {
    if (!object.visible) return false;
    const double alpha = parentAlpha * object.alpha;
    if (!(alpha > 0)) return false;
    const Transform3D placement = object.LocalTransform().Under(parentPlacement);
    const PerspectiveProjection& projection = object.perspective ? *object.perspective : inherited;
    // The wish for a hand passes down, so a child's picture counts when only an ancestor asks for
    // it.
    const bool hand = handAbove || object.handCursor;
    const double f = projection.focalLength;
    if (hand && object.bitmap && !object.bitmap->Empty() && f > 0 && std::isfinite(f)) {
        const Homography map = DisplayList::PlaneToFrame(placement, projection);
        // Goes from the frame back to the bitmap's own pixels, where the test is a plain rectangle
        // check. A map without an inverse, such as a plane seen edge-on, cannot be hit.
        if (const auto back = map.Inverse()) {
            const Point q = back->Apply(p);
            // The inverse also finds points on the part of the plane behind the eye; the w check
            // rejects what `ClipAtNearPlane` would have cut away. The right and bottom edges are
            // outside.
            if (std::isfinite(q.x) && std::isfinite(q.y) && map.W(q) >= f * DisplayList::NEAR_PLANE &&
                q.x >= 0 && q.y >= 0 && q.x < object.bitmap->Width() && q.y < object.bitmap->Height()) {
                return true;
            }
        }
    }
    for (const auto& child : object.Children()) {
        if (HandAt(*child, placement, projection, alpha, hand, p)) return true;
    }
    return false;
}

}  // namespace

PerspectiveProjection PerspectiveProjection::Centred(int width, int height, double fieldOfView,
                                                     double acrossSide) {
    PerspectiveProjection projection;
    // Half the side over the tangent of half the angle: a side of 800 at 90 degrees gives 400 /
    // tan(45°) = 400.
    projection.focalLength = acrossSide / 2 / std::tan(fieldOfView / 2 * DEGREES);
    projection.centerX = width / 2.0;
    projection.centerY = height / 2.0;
    return projection;
}

Vec Transform3D::Apply(const Vec& p) const {
    Vec r = Linear(*this, p);
    for (int i = 0; i < 3; ++i) r[i] += translation[i];
    return r;
}

// The result applies this transform first and the parent's second, so the order matters. Columns
// are directions and skip the parent's translation; the origin is a point and takes it.
Transform3D Transform3D::Under(const Transform3D& parent) const {
    Transform3D result;
    result.columnX = Linear(parent, columnX);
    result.columnY = Linear(parent, columnY);
    result.columnZ = Linear(parent, columnZ);
    result.translation = parent.Apply(translation);
    return result;
}

DisplayObject::~DisplayObject() {
    // Children held elsewhere outlive this object, and their raw parent pointer would dangle.
    for (const auto& child : children) child->parent = nullptr;
}

// Scales first, then turns about x, y and z in that order, then moves. The columns are the images
// of the scaled axes: scaleX 2 with rotationZ 90 gives a columnX of about (0, 2, 0).
Transform3D DisplayObject::LocalTransform() const {
    const double cx = std::cos(rotationX * DEGREES), sx = std::sin(rotationX * DEGREES);
    const double cy = std::cos(rotationY * DEGREES), sy = std::sin(rotationY * DEGREES);
    const double cz = std::cos(rotationZ * DEGREES), sz = std::sin(rotationZ * DEGREES);
    const auto turn = [&](const Vec& v) { return TurnZ(TurnY(TurnX(v, cx, sx), cy, sy), cz, sz); };
    Transform3D t;
    t.columnX = turn({scaleX, 0, 0});
    t.columnY = turn({0, scaleY, 0});
    t.columnZ = turn({0, 0, scaleZ});
    t.translation = {x, y, z};
    return t;
}

// The box is in the object's own coordinates, before its own transform, and ignores perspective.
// Invisible children do not count, but fully transparent ones do; with nothing to measure the
// answer is empty, not a zero-sized box.
std::optional<Rectangle> DisplayObject::Bounds() const {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    const auto take = [&](double x0, double y0, double x1, double y1) {
        // The first box is taken as it is, otherwise the initial zeros would pull the origin into
        // the result.
        left = any ? std::min(left, x0) : x0;
        top = any ? std::min(top, y0) : y0;
        right = any ? std::max(right, x1) : x1;
        bottom = any ? std::max(bottom, y1) : y1;
        any = true;
    };
    if (bitmap && !bitmap->Empty()) take(0, 0, bitmap->Width(), bitmap->Height());
    for (const auto& child : children) {
        if (!child->visible) continue;
        const std::optional<Rectangle> inner = child->Bounds();
        if (!inner) continue;
        const Transform3D placement = child->LocalTransform();
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Bit 0 of the number picks the right side, bit 1 the bottom. A turned child needs all
        // four corners: 10 by 20 turned by 90 degrees about z spans x from -20 to 0 and y from 0
        // to 10.
        for (int corner = 0; corner < 4; ++corner) {
            const Vec p = placement.Apply({inner->x + (corner % 2 != 0 ? inner->width : 0),
                                           inner->y + (corner / 2 != 0 ? inner->height : 0), 0});
            x0 = corner == 0 ? p[0] : std::min(x0, p[0]);
            y0 = corner == 0 ? p[1] : std::min(y0, p[1]);
            x1 = corner == 0 ? p[0] : std::max(x1, p[0]);
            y1 = corner == 0 ? p[1] : std::max(y1, p[1]);
        }
        take(x0, y0, x1, y1);
    }
    if (!any) return std::nullopt;
    return Rectangle{left, top, right - left, bottom - top};
}

std::shared_ptr<DisplayObject> DisplayObject::ChildAt(int index) const {
    if (index < 0 || index >= NumChildren()) return nullptr;
    return children[static_cast<size_t>(index)];
}

int DisplayObject::ChildIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].get() == child) return static_cast<int>(i);
    }
    return -1;
}

void DisplayObject::Detach(const std::shared_ptr<DisplayObject>& child) {
    if (child->parent != nullptr) child->parent->RemoveChild(child.get());
}

void DisplayObject::AddChild(const std::shared_ptr<DisplayObject>& child) {
    AddChildAt(child, NumChildren());
}

void DisplayObject::AddChildAt(const std::shared_ptr<DisplayObject>& child, int index) {
    if (!child) return;
    // An object cannot hold itself or one of its own parents.
    for (const DisplayObject* p = this; p != nullptr; p = p->parent) {
        if (p == child.get()) return;
    }
    // The argument may refer to the very list entry that `Detach` erases, and that entry may be
    // the last owner, so a copy holds the object through the move.
    const std::shared_ptr<DisplayObject> keep = child;
    Detach(keep);
    // Clamped only after detaching, since that may shorten this list: adding A again to A, B, C
    // asks for index 3, finds two children left and puts A at 2, the end.
    index = std::clamp(index, 0, NumChildren());
    children.insert(children.begin() + index, keep);
    keep->parent = this;
}

void DisplayObject::SetChildAt(int index, const std::shared_ptr<DisplayObject>& child) {
    if (!child || index < 0 || index >= NumChildren() || children[static_cast<size_t>(index)] == child)
        return;
    for (const DisplayObject* p = this; p != nullptr; p = p->parent) {
        if (p == child.get()) return;
    }
    const std::shared_ptr<DisplayObject> keep = child;
    // A child already in this list leaves its old place first, which shifts later entries down.
    // Putting A at index 2 of A, B, C leaves B, C, lowers the index to 1 and replaces C, giving B,
    // A.
    if (keep->parent == this) {
        const int from = ChildIndex(keep.get());
        RemoveChild(keep.get());
        if (from < index) --index;
    } else {
        Detach(keep);
    }
    auto& slot = children[static_cast<size_t>(index)];
    // Cleared before the assignment, which may destroy the replaced child.
    slot->parent = nullptr;
    slot = keep;
    keep->parent = this;
}

// The pointer is only compared by address, and one that is not in the list changes nothing. The
// parent link is cleared before the erase, which may free the child.
void DisplayObject::RemoveChild(const DisplayObject* child) {
    const int index = ChildIndex(child);
    if (index < 0) return;
    children[static_cast<size_t>(index)]->parent = nullptr;
    children.erase(children.begin() + index);
}

void DisplayObject::RemoveChildren() {
    for (const auto& child : children) child->parent = nullptr;
    children.clear();
}

namespace {

std::shared_ptr<DisplayObject>& StageRoot() {
    static std::shared_ptr<DisplayObject> root = std::make_shared<DisplayObject>();
    return root;
}

}  // namespace

const std::shared_ptr<DisplayObject>& DisplayList::Root() {
    return StageRoot();
}

void DisplayList::Reset() {
    // Replaces the object inside the same static pointer, so a reference from `Root` sees the new
    // root, while a copied pointer keeps the old tree alive.
    StageRoot() = std::make_shared<DisplayObject>();
}

PerspectiveProjection DisplayList::StageProjection(int width, int height) {
    // The field of view spans the width, so the height does not affect the focal length.
    return PerspectiveProjection::Centred(width, height, DEFAULT_FIELD_OF_VIEW, width);
}

Bitmap DisplayList::DrawFrame(int width, int height) {
    Bitmap frame(width, height);
    if (frame.Empty()) return frame;
    frame.Fill(0xFF000000);
    Draw(*Root(), frame, StageProjection(width, height));
    return frame;
}

void DisplayList::Draw(const DisplayObject& root, Bitmap& frame, const PerspectiveProjection& projection) {
    if (frame.Empty()) return;
    DrawObject(root, Transform3D{}, projection, 1, frame);
}

// The size must be the one the frame was drawn with, as the projection is rebuilt from it.
bool DisplayList::HandCursorAt(double x, double y, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    return HandAt(*Root(), Transform3D{}, StageProjection(width, height), 1, false, Point{x, y});
}

Homography DisplayList::PlaneToFrame(const Transform3D& placement, const PerspectiveProjection& projection) {
    // Screen x = cx + (X - cx) f / (f + Z): times w = f + Z it is linear in the plane's (u, v).
    const double f = projection.focalLength;
    const double cx = projection.centerX;
    const double cy = projection.centerY;
    const Vec& a = placement.columnX;
    const Vec& b = placement.columnY;
    const Vec& t = placement.translation;
    Homography map;
    // Rows are x times w, y times w, and w. The bitmap lies at local z 0, so columnZ plays no
    // part, and the cx f terms cancel. With f 400, cx 400 and an origin at X 100, Z 400, x is
    // (40000 + 160000) / 800 = 250; at Z 0 a point keeps its own x and y.
    map.m = {f * a[0] + cx * a[2],
             f * b[0] + cx * b[2],
             f * t[0] + cx * t[2],
             f * a[1] + cy * a[2],
             f * b[1] + cy * b[2],
             f * t[1] + cy * t[2],
             a[2],
             b[2],
             t[2] + f};
    return map;
}

}  // namespace platform
