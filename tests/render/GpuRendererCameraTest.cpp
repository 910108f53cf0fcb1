// The flat-screen camera: the projection's scales for portrait and landscape screens, the convention that a
// point placed at (yaw, pitch) lies at the screen centre for a camera at (yaw, pitch), the turn directions,
// roll, and no NaN in the matrix.
#include <cmath>
#include <numbers>

#include "render/RendererFixture.h"

namespace {

constexpr double DEGREES = std::numbers::pi / 180;

class GpuRendererCameraTest : public RendererFixture {
protected:
    static void Screen(int width, int height) {
        GpuRenderer::screenWidth = width;
        GpuRenderer::screenHeight = height;
    }
    // Where a direction on the sphere lands in normalised device coordinates, and its w.
    static std::array<double, 3> Project(double yaw, double pitch) {
        const double d[4] = {std::cos(pitch * DEGREES) * std::sin(yaw * DEGREES), std::sin(pitch * DEGREES),
                             -std::cos(pitch * DEGREES) * std::cos(yaw * DEGREES), 1};
        double clip[4] = {};
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col)
                clip[row] += GpuRenderer::viewProjection[static_cast<size_t>(row * 4 + col)] * d[col];
        }
        return {clip[0] / clip[3], clip[1] / clip[3], clip[3]};
    }
    static float M(int row, int col) {
        return GpuRenderer::viewProjection[static_cast<size_t>(row * 4 + col)];
    }
};

TEST_F(GpuRendererCameraTest, TheFieldOfViewSpansTheLongerSide) {
    // Portrait 750 x 1334: sy = 1 / tan 36 degrees, sx = sy x 1334 / 750.
    Screen(750, 1334);
    GpuRenderer::UpdateCamera(72, 0, 0, 0);
    EXPECT_NEAR(M(1, 1), 1.376, 0.001);
    EXPECT_NEAR(M(0, 0), 2.448, 0.001);
    // Landscape 1280 x 720: sx = 1 / tan 36 degrees, sy = sx x 1280 / 720.
    Screen(1280, 720);
    GpuRenderer::UpdateCamera(72, 0, 0, 0);
    EXPECT_NEAR(M(0, 0), 1.376, 0.001);
    EXPECT_NEAR(M(1, 1), 2.447, 0.001);
    // A right-handed camera looking along -z, near 0.00001, far 100.
    const double n = 0.00001, f = 100;
    EXPECT_FLOAT_EQ(M(2, 2), static_cast<float>((f + n) / (n - f)));
    EXPECT_FLOAT_EQ(M(2, 3), static_cast<float>(2 * f * n / (n - f)));
    EXPECT_FLOAT_EQ(M(3, 2), -1);
    EXPECT_FLOAT_EQ(M(3, 3), 0);
}

TEST_F(GpuRendererCameraTest, APointAtTheCamerasAnglesLiesAtTheScreenCentre) {
    Screen(1280, 720);
    for (const auto& [yaw, pitch] :
         {std::pair{0.0, 0.0}, {30.0, 0.0}, {-135.0, 20.0}, {90.0, -45.0}, {170.0, 80.0}, {10.0, 89.0}}) {
        GpuRenderer::UpdateCamera(72, yaw, pitch, 0);
        const auto p = Project(yaw, pitch);
        EXPECT_NEAR(p[0], 0, 1e-5) << yaw << " " << pitch;
        EXPECT_NEAR(p[1], 0, 1e-5) << yaw << " " << pitch;
        EXPECT_GT(p[2], 0) << yaw << " " << pitch;
    }
}

TEST_F(GpuRendererCameraTest, PositiveYawTurnsRightAndPositivePitchUp) {
    Screen(1280, 720);
    GpuRenderer::UpdateCamera(72, 15, 0, 0);
    // The point straight ahead of a camera at yaw 0 is now to the left, one at yaw 30 to the right.
    EXPECT_LT(Project(0, 0)[0], -0.1);
    EXPECT_GT(Project(30, 0)[0], 0.1);
    EXPECT_NEAR(Project(0, 0)[1], 0, 1e-6);
    GpuRenderer::UpdateCamera(72, 0, 15, 0);
    EXPECT_LT(Project(0, 0)[1], -0.1);
    EXPECT_GT(Project(0, 30)[1], 0.1);
    // 15 degrees of a 72-degree horizontal field: tan 15 / tan 36 of the half width.
    GpuRenderer::UpdateCamera(72, -15, 0, 0);
    EXPECT_NEAR(Project(0, 0)[0], std::tan(15 * DEGREES) / std::tan(36 * DEGREES), 1e-5);
}

TEST_F(GpuRendererCameraTest, RollTurnsTheViewAboutItsAxis) {
    Screen(1000, 1000);
    GpuRenderer::UpdateCamera(90, 0, 0, 90);
    // Rz(-90) takes a point on the right of the screen to the bottom.
    const auto p = Project(20, 0);
    EXPECT_NEAR(p[0], 0, 1e-6);
    EXPECT_NEAR(p[1], -std::tan(20 * DEGREES), 1e-5);
}

TEST_F(GpuRendererCameraTest, InputsWithoutAPictureGiveTheIdentityNeverNaN) {
    const std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Screen(1280, 720);
    for (const auto& [fov, yaw] : {std::pair{0.0, 0.0},
                                   {72.0, std::nan("")},
                                   {std::nan(""), 0.0},
                                   {72.0, std::numeric_limits<double>::infinity()}}) {
        GpuRenderer::UpdateCamera(fov, yaw, 0, 0);
        EXPECT_EQ(GpuRenderer::viewProjection, identity) << fov << " " << yaw;
    }
}

}  // namespace
