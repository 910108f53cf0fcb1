#pragma once
// The 2D layer's retained display list: containers with children, each placed in 3D (x, y, z, turns about
// the x, y and z axes, scales on three axes) with an alpha, a visibility and an optional bitmap, seen through
// a perspective projection with a centre. The stage has one list (DisplayList::Root); without a GPU it is the
// whole display (the panorama's tile sprites among its items), and every frame is drawn from it into one
// bitmap that the stage presents.
//
// Space: x to the right, y down, z away from the viewer, in stage pixels. An object's bitmap lies in its own
// plane z = 0 from (0, 0) to (width, height). A point of an object goes through its scales, then its turns
// about x, y and z in that order, then its position, then the same for each parent up to the root. The eye
// stands at the projection's focal length in front of the plane z = 0, over the projection's centre, so an
// object at z = 0 without turns is drawn at its 2D place and size. Bitmaps are clipped at a near plane in
// front of the eye and drawn through the projective map with bilinear sampling, in child order (no depth
// sort). Turns are positive from y toward z about x, from z toward x about y, and from x toward y about z.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics2d.h"

namespace platform {

struct PerspectiveProjection {
    double focalLength = 0;  // the eye's distance in front of the plane z = 0, stage pixels
    double centerX = 0;      // the point of the stage straight ahead of the eye
    double centerY = 0;

    // The projection whose field of view spans the given stage side, centred on the stage.
    [[nodiscard]] static PerspectiveProjection Centred(int width, int height, double fieldOfView,
                                                       double acrossSide);
};

// An affine map of 3D space: p' = linear * p + translation, the linear part given by its three columns.
struct Transform3D {
    std::array<double, 3> columnX{1, 0, 0};
    std::array<double, 3> columnY{0, 1, 0};
    std::array<double, 3> columnZ{0, 0, 1};
    std::array<double, 3> translation{0, 0, 0};

    [[nodiscard]] std::array<double, 3> Apply(const std::array<double, 3>& p) const;
    // This map after parent: parent(this(p)).
    [[nodiscard]] Transform3D Under(const Transform3D& parent) const;
};

// A box in a plane: its top-left corner and size.
struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

class DisplayObject {
public:
    DisplayObject() = default;
    ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    double x = 0, y = 0, z = 0;
    double rotationX = 0, rotationY = 0, rotationZ = 0;  // degrees
    double scaleX = 1, scaleY = 1, scaleZ = 1;
    double alpha = 1;
    bool visible = true;
    // While the mouse lies over this object's picture or its children's, the system cursor's automatic shape
    // is the hand (Stage::SetCursor).
    bool handCursor = false;
    // Drawn in the object's own plane, below its children. Shared, so that one picture can serve many
    // objects.
    std::shared_ptr<const Bitmap> bitmap;
    // Projects this object and everything below it; the nearest one up the chain applies, else the one the
    // list is drawn with.
    std::optional<PerspectiveProjection> perspective;

    // The object's own placement: scales, turns about x, y and z, then the position.
    [[nodiscard]] Transform3D LocalTransform() const;
    // The box in the object's own plane around its bitmap and its visible children's boxes, each child's
    // corners placed by its own placement with the depth dropped (as a 2D layer measures a container's size);
    // none when it holds nothing to draw. The object's own visibility does not matter.
    [[nodiscard]] std::optional<Rectangle> Bounds() const;

    // Children, drawn in this order. Adding a child takes it from its former parent first.
    [[nodiscard]] const std::vector<std::shared_ptr<DisplayObject>>& Children() const { return children; }
    [[nodiscard]] int NumChildren() const { return static_cast<int>(children.size()); }
    // None for an index out of range.
    [[nodiscard]] std::shared_ptr<DisplayObject> ChildAt(int index) const;
    // -1 when child is not a child of this object.
    [[nodiscard]] int ChildIndex(const DisplayObject* child) const;
    [[nodiscard]] DisplayObject* Parent() const { return parent; }
    void AddChild(const std::shared_ptr<DisplayObject>& child);
    // index is clamped to 0..NumChildren().
    void AddChildAt(const std::shared_ptr<DisplayObject>& child, int index);
    // Puts child in the place of the child at index (out of range: nothing); the one there leaves.
    void SetChildAt(int index, const std::shared_ptr<DisplayObject>& child);
    void RemoveChild(const DisplayObject* child);
    void RemoveChildren();

private:
    void Detach(const std::shared_ptr<DisplayObject>& child);

    std::vector<std::shared_ptr<DisplayObject>> children;
    DisplayObject* parent = nullptr;
};

class DisplayList {
public:
    // The field of view of the projection a list is drawn with unless an object says otherwise, across the
    // frame's width.
    static constexpr double DEFAULT_FIELD_OF_VIEW = 55;
    // The near plane's distance in front of the eye, as a part of the focal length.
    static constexpr double NEAR_PLANE = 0.01;

    // The stage's list.
    [[nodiscard]] static const std::shared_ptr<DisplayObject>& Root();
    // Empties the stage's list (tests).
    static void Reset();

    // The projection the stage's list is drawn with on a stage of that size, unless an object brings its own.
    [[nodiscard]] static PerspectiveProjection StageProjection(int width, int height);
    // A new opaque frame of the given size, black where nothing is drawn, holding the stage's list.
    [[nodiscard]] static Bitmap DrawFrame(int width, int height);
    // Draws root and everything below it into frame, with projection where no object brings its own.
    static void Draw(const DisplayObject& root, Bitmap& frame, const PerspectiveProjection& projection);
    // Whether the stage point (x, y) lies on a drawn picture of a visible object that asks for the hand
    // cursor (or of one below it), in the stage's list drawn as DrawFrame draws it at the given size.
    [[nodiscard]] static bool HandCursorAt(double x, double y, int width, int height);
    // The projective map from a bitmap's pixels to the frame, for a bitmap whose plane the transform places
    // in stage space, under the projection.
    [[nodiscard]] static Homography PlaneToFrame(const Transform3D& placement,
                                                 const PerspectiveProjection& projection);
};

}  // namespace platform
