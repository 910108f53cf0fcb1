// The renderer's camera: the view rotation of the head and the projection of the eye (the flat screen, or
// the eye texture in VR, where the field of view spans the eye viewport inside the larger texture and the
// lens axis may sit off the texture centre).
#include <cmath>
#include <numbers>

#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "viewer/ViewerConfig.h"

namespace {

constexpr double NEAR_PLANE = 0.00001;
constexpr double FAR_PLANE = 100;

using Matrix4 = std::array<double, 16>;  // rows

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 m{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[row * 4 + k] * b[k * 4 + column];
            m[row * 4 + column] = sum;
        }
    }
    return m;
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

Matrix4 RotationX(double degrees) {
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    return {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
}

Matrix4 RotationY(double degrees) {
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
}

Matrix4 RotationZ(double degrees) {
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

}  // namespace

void GpuRenderer::UpdateCamera(double fov, double yaw, double pitch, double roll) {
    PrepareVrCamera(yaw, pitch, roll);

    // The eye's size and the side that fov spans.
    const bool eyeViews = vrMode && HasEyeViews();
    double w = screenWidth, h = screenHeight;
    if (eyeViews) {
        w = stereoTexture[0]->width;
        h = stereoTexture[0]->height;
    }
    const double aspect = h > 0 ? w / h : 1;
    const double f = 1 / std::tan(Radians(fov) / 2);
    const bool verticalFit = vrMode ? !viewRotated : aspect < 1;
    double sx = verticalFit ? f / aspect : f;
    double sy = verticalFit ? f : f * aspect;

    // In the eye texture fov spans the eye viewport.
    if (eyeViews && ViewerConfig::adjustedParameter.empty() && stereoTexture[0]->texture) {
        const double textureWidth = stereoTexture[0]->texture->textureWidth;
        if (textureWidth > 0) {
            const double k =
                ViewerConfig::eyeViewportHeight / textureWidth * ViewerConfig::EffectiveDistortionScale();
            sx *= k;
            sy *= k;
        }
    }

    // The lens axis off the texture centre.
    double ox = 0, oy = 0;
    if (vrMode && ViewerConfig::verticalAsymmetry != 0 && h > 0) {
        const double a = 2 * ViewerConfig::verticalAsymmetry / h;
        (ViewerConfig::screenRoll == 90 ? ox : oy) = a;
    }

    // A right-handed camera looking along -z, turned by the head.
    const double n = NEAR_PLANE, fa = FAR_PLANE;
    const Matrix4 projection = {sx, 0, ox, 0, 0, sy, oy, 0, 0, 0, (fa + n) / (n - fa), 2 * fa * n / (n - fa),
                                0,  0, -1, 0};
    const Matrix4 view = Multiply(Multiply(RotationZ(-roll), RotationX(-pitch)), RotationY(yaw));
    const Matrix4 camera = Multiply(projection, view);
    std::array<float, 16> matrix{};
    for (size_t i = 0; i < camera.size(); ++i) {
        matrix[i] = static_cast<float>(camera[i]);
        // An angle or a field of view that is not a number gives no picture, and no NaN reaches the GPU.
        if (!std::isfinite(matrix[i])) {
            viewProjection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            return;
        }
    }
    viewProjection = matrix;
}
