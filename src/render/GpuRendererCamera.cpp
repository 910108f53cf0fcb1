// The camera of each frame: the projection from the field of view and the eye's size, and the view rotation
// from yaw, pitch and roll, handed to the vertex programs as one matrix. A thing placed at (yaw, pitch) on
// the panorama sphere lies straight ahead for a camera with the same yaw and pitch; positive yaw turns the
// view to the right and positive pitch upward.
#include <cmath>
#include <numbers>

#include "render/GpuRenderer.h"

namespace {

using Matrix4 = std::array<double, 16>;

constexpr double DEGREES = std::numbers::pi / 180.0;

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 out{};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[row * 4 + k] * b[k * 4 + col];
            out[row * 4 + col] = sum;
        }
    }
    return out;
}

Matrix4 RotationX(double degrees) {
    const double c = std::cos(degrees * DEGREES), s = std::sin(degrees * DEGREES);
    return {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
}

Matrix4 RotationY(double degrees) {
    const double c = std::cos(degrees * DEGREES), s = std::sin(degrees * DEGREES);
    return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
}

Matrix4 RotationZ(double degrees) {
    const double c = std::cos(degrees * DEGREES), s = std::sin(degrees * DEGREES);
    return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

constexpr std::array<float, 16> IDENTITY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

void GpuRenderer::UpdateCamera(double fov, double yaw, double pitch, double roll) {
    UpdateVrCamera(yaw, pitch, roll);
    CameraSetup setup = FlatCameraSetup();
    ApplyVrCameraTerms(setup);
    viewProjection = ComputeViewProjection(setup, fov, yaw, pitch, roll);
}

GpuRenderer::CameraSetup GpuRenderer::FlatCameraSetup() {
    CameraSetup setup;
    setup.width = screenWidth;
    setup.height = screenHeight;
    // On the flat screen the field of view spans the longer side.
    setup.verticalFit = screenHeight > 0 && screenWidth < screenHeight;
    return setup;
}

std::array<float, 16> GpuRenderer::ComputeViewProjection(const CameraSetup& setup, double fov, double yaw,
                                                         double pitch, double roll) {
    if (!(setup.height > 0) || !(setup.width > 0)) return IDENTITY;
    const double aspect = setup.width / setup.height;
    const double f = 1 / std::tan(fov / 2 * DEGREES);
    double sx = setup.verticalFit ? f / aspect : f;
    double sy = setup.verticalFit ? f : f * aspect;
    sx *= setup.scale;
    sy *= setup.scale;
    const double n = CAMERA_NEAR, r = CAMERA_FAR;
    const Matrix4 projection = {
        sx, 0, setup.offsetX, 0, 0, sy, setup.offsetY, 0, 0, 0, (r + n) / (n - r), 2 * r * n / (n - r), 0, 0,
        -1, 0};
    const Matrix4 view = Multiply(RotationZ(-roll), Multiply(RotationX(-pitch), RotationY(yaw)));
    const Matrix4 matrix = Multiply(projection, view);
    std::array<float, 16> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<float>(matrix[i]);
        if (!std::isfinite(out[i])) return IDENTITY;
    }
    return out;
}
