/*
 * Turns points and directions on the panorama sphere into camera axes and then into image
 * positions. Update must run first: it stores the sines, cosines and focal factors that the other
 * methods read. ProjectDirection and IsVisible both go through TransformPoint, which leaves its
 * result in the point and ndc fields, so those fields describe the last point handled until the
 * next one. The camera looks along negative z, so points in front have a negative pointZ.
 */
#include "app/ScreenProjector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double DEGREES = std::numbers::pi / 180;

// NaN fails both comparisons, so a point without a projection counts as out of range.
bool InUnitRange(double v) {
    return v >= -1 && v <= 1;
}

// v * focal / z, or NaN where the point lies in the camera's plane (z = 0), so that it fails every range
// test.
double Project(double v, double focal, double z) {
    // A plain division would give an infinity here, which IsQuadVisible would count as lying past
    // an edge; NaN sets none of its side flags.
    if (z == 0) return std::numeric_limits<double>::quiet_NaN();
    return v * focal / z;
}

}  // namespace

// Angles are in degrees. fov + 2 * margin must stay below 180, because the tangent of the half
// angle turns negative beyond that and would mirror the wide projection.
void ScreenProjector::Update(int width, int height, double yaw, double pitch, double fov, double margin,
                             double roll) {
    cameraYaw = yaw;
    cameraPitch = pitch;
    cosYaw = std::cos(yaw * DEGREES);
    sinYaw = std::sin(yaw * DEGREES);
    cosPitch = std::cos(pitch * DEGREES);
    sinPitch = std::sin(pitch * DEGREES);
    // The field of view spans the longer side.
    const double aspect = height > 0 ? static_cast<double>(width) / height : 1.0;
    // On a 1600 x 800 image with a 90 degree angle, k is 1 and aspect 2, so fx = 1 and fy = 2: the
    // width spans 90 degrees and the height about 53. On 800 x 1600, fx = 2 and fy = 1, and the
    // height spans the 90.
    const auto focals = [aspect](double angle, double& fx, double& fy) {
        const double k = 1 / std::tan(angle / 2 * DEGREES);
        fx = aspect > 1 ? k : k / aspect;
        fy = aspect > 1 ? k * aspect : k;
    };
    focals(fov, focalX, focalY);
    // The margin is added on both sides, so the wide factors are the smaller ones and let points
    // just outside the image pass.
    focals(fov + 2 * margin, wideFocalX, wideFocalY);
    imageWidth = width;
    imageHeight = height;
    cameraFov = fov;
    cameraRoll = roll;
    // cosRoll and sinRoll keep old values at zero roll; ProjectDirection reads them only when
    // cameraRoll is not zero.
    if (roll != 0) {
        cosRoll = std::cos(roll * DEGREES);
        sinRoll = std::sin(roll * DEGREES);
    }
    needsSetup = false;
}

// Turns by yaw about the vertical axis first, then by pitch. Dividing by the negative depth of a
// point in front flips both signs: positive pointX lands in the left half of the image, positive
// pointY in the upper half, since pixel rows count downwards.
void ScreenProjector::TransformPoint(double x, double y, double z) {
    const double t = z * cosYaw - x * sinYaw;
    pointX = x * cosYaw + z * sinYaw;
    pointZ = t * cosPitch - y * sinPitch;
    pointY = y * cosPitch + t * sinPitch;
    ndcX = Project(pointX, focalX, pointZ);
    ndcY = Project(pointY, focalY, pointZ);
}

// With the camera at 0, 0 on a 1600 x 800 image with a 90 degree field, yaw 30 and pitch 0 give
// ndcX = -0.577 and so x = 800 - 462 = 338. A result can still have a positive pointZ, so the
// pixel position alone does not tell front from behind. clamp must not be negative.
ScreenPoint ScreenProjector::ProjectDirection(double yaw, double pitch, double clamp) {
    const auto behind = [this] {
        return ScreenPoint{-static_cast<double>(imageWidth), -static_cast<double>(imageHeight),
                           std::isfinite(pointZ) ? pointZ : 0.0};
    };
    if (std::fabs(pitch - cameraPitch) > 90) return behind();
    // Shifts the stored camera yaw by one turn so that the difference is taken the short way:
    // camera 350 and yaw 10 become -10 and 10. The stored sine and cosine stay valid, as a full
    // turn does not change them.
    if (cameraYaw - yaw > 180) {
        cameraYaw -= 360;
    } else if (yaw - cameraYaw > 180) {
        cameraYaw += 360;
    }
    // At a level view a direction is held within clamp degrees of the view; looking straight up or down not.
    const double held = std::clamp(yaw, cameraYaw - clamp, cameraYaw + clamp);
    // With the camera at yaw 0 and pitch 45, blend is 0.5: yaw 100 is held at 60 and ends at 80.
    const double blend = std::fabs(cameraPitch / 90);
    yaw = blend * yaw + (1 - blend) * held;
    const double cp = std::cos(pitch * DEGREES);
    TransformPoint(cp * std::sin(yaw * DEGREES), std::sin(pitch * DEGREES), -cp * std::cos(yaw * DEGREES));
    double x = ndcX * imageWidth / 2;
    double y = ndcY * imageHeight / 2;
    // The roll turns pixel offsets about the image centre. Turning the ndc values instead would
    // distort the result on an image that is not square.
    if (cameraRoll != 0) {
        const double rolledX = cosRoll * x - sinRoll * y;
        y = cosRoll * y + sinRoll * x;
        x = rolledX;
    }
    const ScreenPoint point{x + imageWidth / 2.0, y + imageHeight / 2.0, pointZ};
    // A direction in the camera's plane, or a camera that was never set up, has no place on the image.
    if (!std::isfinite(point.pointX) || !std::isfinite(point.pointY) || !std::isfinite(point.pointZ))
        return behind();
    return point;
}

// The point settles most of the question cheaply; the corners are tested only when it lies outside
// the image but inside the margin. The margin must therefore cover how far a quad reaches from its
// point, or a tile at the edge is missed.
bool ScreenProjector::IsVisible(double x, double y, double z, const std::array<double, 12>& quad) {
    TransformPoint(x, y, z);
    // Written as a negation so that a NaN depth is rejected too.
    if (!(pointZ < 0)) return false;
    if (InUnitRange(ndcX) && InUnitRange(ndcY)) return true;
    if (InUnitRange(Project(pointX, wideFocalX, pointZ)) && InUnitRange(Project(pointY, wideFocalY, pointZ)))
        return IsQuadVisible(quad);
    return false;
}

// Measures from the last transformed point to the place at depth z on the view axis, so it belongs
// right after the IsVisible or TransformPoint call for that point.
double ScreenProjector::DistanceSquaredTo(double z) const {
    return pointX * pointX + pointY * pointY + (z - pointZ) * (z - pointZ);
}

// Works in local variables, so the point fields that DistanceSquaredTo reads survive the corner
// tests.
bool ScreenProjector::IsQuadVisible(const std::array<double, 12>& quad) {
    bool above = false, below = false, left = false, right = false;
    for (size_t c = 0; c < 4; ++c) {
        // The corner lists are stored mirrored in x.
        const double x = -quad[c * 3];
        const double y = quad[c * 3 + 1];
        const double z = quad[c * 3 + 2];
        const double t = z * cosYaw - x * sinYaw;
        const double cx = x * cosYaw + z * sinYaw;
        const double cz = t * cosPitch - y * sinPitch;
        const double cy = y * cosPitch + t * sinPitch;
        const double sx = Project(cx, focalX, cz);
        const double sy = Project(cy, focalY, cz);
        // The flags gather over the corners. With corners at (0.2, 1.5) and then (0.3, -1.4),
        // neither is inside, but at the second one both above and below are set and its x is in
        // range, so the quad crosses the image.
        above = above || sy > 1;
        below = below || sy < -1;
        left = left || sx < -1;
        right = right || sx > 1;
        const bool inX = InUnitRange(sx);
        const bool inY = InUnitRange(sy);
        if ((inX && inY) || (inX && above && below) || (inY && left && right)) return true;
    }
    return false;
}
