#pragma once
// The flat screen's camera model: a camera at the panorama sphere's centre that projects directions and tile
// quads onto the image, for the visibility tests of the tile scheduler and the placement of hotspots.

#include <array>

// A projected point.
struct ScreenPoint {
    double pointX = 0;  // pixels from the image's left
    double pointY = 0;  // pixels from the image's top
    double pointZ = 0;  // depth along the view axis, negative in front of the camera
};

// A camera looking at the panorama sphere from its centre, for the flat screen's visibility tests and the
// placement of hotspots. A point in the camera's plane (z' = 0) has no image position: it is never visible,
// and ProjectDirection places it off the image like a direction behind the camera.
class ScreenProjector {
public:
    bool needsSetup = true;
    double cameraYaw = 0, cameraPitch = 0;
    double cosYaw = 1, sinYaw = 0, cosPitch = 1, sinPitch = 0;
    double cameraFov = 0;
    int imageWidth = 0, imageHeight = 0;
    double focalX = 0, focalY = 0;
    double wideFocalX = 0, wideFocalY = 0;
    double cameraRoll = 0, cosRoll = 1, sinRoll = 0;
    double pointX = 0, pointY = 0, pointZ = 0;
    double ndcX = 0, ndcY = 0;

    void Update(int width, int height, double yaw, double pitch, double fov, double margin, double roll);
    void TransformPoint(double x, double y, double z);
    [[nodiscard]] ScreenPoint ProjectDirection(double yaw, double pitch, double clamp = 60);
    [[nodiscard]] bool IsVisible(double x, double y, double z, const std::array<double, 12>& quad);
    [[nodiscard]] double DistanceSquaredTo(double z) const;
    [[nodiscard]] bool IsQuadVisible(const std::array<double, 12>& quad);
};
