/*
 * Checks how a viewer's lens data and the screen's density become the VR layout, the radius
 * mapping and the constants for the lens shader. The path is the same in most tests: set the
 * screen, select a viewer, which loads its parameters, then run ComputeVrLayout() and read the
 * results. All of this lives in the static state of ViewerConfig, so the order matters: a value
 * changed after a step counts once that step or a later one has run again. Radii are in pixels as
 * long as there is no render texture and in fractions of its size once there is one. Expected
 * numbers are worked out from metres and pixels per metre, often at 254 dpi, where a metre is
 * 10000 pixels.
 */
#include "ViewerFixture.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

using VC = ViewerConfig;
using CP = CardboardParams;

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

constexpr const auto& PRESET_IDS = VC::PRESET_VIEWER_IDS;

// Helpers for tests that need a lens with known, simple numbers in place of a preset's.
class LensModelTest : public ViewerFixture {
protected:
    // A custom viewer without distortion, lens radius or caps, with its lens axis at the given height.
    static void PlainCustomViewer(double screenToLens, double verticalCenter) {
        VC::customK1 = VC::customK2 = VC::customK3 = 0;
        VC::customScreenToLens = VC::customDistortionScaler = screenToLens;
        VC::customRadius = 0;
        VC::customViewWidthMax = VC::customViewHeightMax = 0;
        VC::customVerticalCenter = verticalCenter;
        // Heights of the lens axis are measured from the bottom edge, which lets a test place the
        // axis off centre.
        VC::customPositioning = VC::POSITION_BOTTOM;
        VC::customChromaBlue = VC::customChromaRed = 1;
        // Selecting copies the custom values into the active parameters. A test that changes a
        // custom value after this helper has to select the viewer again.
        VC::SelectViewer(VC::VIEWER_CUSTOM);
    }

    static double Radians(double degrees) { return degrees * std::numbers::pi / 180; }
};

TEST_F(LensModelTest, WithoutCoefficientsTheLensChangesNothing) {
    SetScreen(1920, 1080, 400);
    PlainCustomViewer(0.04, 0);
    VC::ComputeVrLayout(1920, 1080);
    for (double r : {0.5, 1.0, 100.0, 1234.5, 1e6}) {
        // With all coefficients 0 the factor is exactly 1, so this compares without a tolerance;
        // the inverse is allowed a relative error.
        EXPECT_EQ(VC::DistortRadius(r), r);
        EXPECT_NEAR(VC::UndistortRadius(r), r, 1e-9 * r);
    }
    // Without a positive radius there is nothing to invert, and the value comes back as it was.
    EXPECT_EQ(VC::UndistortRadius(0), 0);
    EXPECT_EQ(VC::UndistortRadius(-3), -3);
}

TEST_F(LensModelTest, UndistortInvertsDistortForEveryPreset) {
    for (std::string_view id : PRESET_IDS) {
        // The second half of the loop leaves a texture size behind, which would turn the next
        // preset's pixels into fractions.
        ResetAll();
        SetScreen(2560, 1440, 530);
        VC::SelectViewer(id);
        VC::ComputeVrLayout(2560, 1440);
        SCOPED_TRACE(std::string(id));
        // Screen pixels, up to the radius that reaches the texture's corner.
        const double largest = VC::lensRadiusMax * VC::pixelsPerMetre;
        for (int i = 1; i <= 200; ++i) {
            const double r = largest * i / 200;
            ASSERT_NEAR(VC::UndistortRadius(VC::DistortRadius(r)), r, 0.0001) << r;
        }
        // Fractions of the render texture.
        VC::renderTextureSize = 1024;
        VC::ComputeShaderConstants();
        for (int i = 1; i <= 200; ++i) {
            const double r = largest / 1024 * i / 200;
            ASSERT_NEAR(VC::UndistortRadius(VC::DistortRadius(r)), r, 0.0001) << r;
        }
    }
}

TEST_F(LensModelTest, UndistortStaysFiniteOnPolynomialsWithATurningPoint) {
    for (std::string_view id : {VC::VIEWER_SHINECON, VC::VIEWER_RITECH_3D, VC::VIEWER_VRONE_PLUS}) {
        ResetAll();
        SetScreen(2560, 1440, 530);
        VC::SelectViewer(id);
        VC::ComputeVrLayout(2560, 1440);
        // The square of 1e300 already overflows a double, so the largest radii test inputs on
        // which the polynomial cannot simply be evaluated. What is checked is that the result is
        // finite, not its value.
        for (double r : {1e3, 1e4, 1e5, 1e9, 1e150, 1e300, std::numeric_limits<double>::max()}) {
            EXPECT_TRUE(std::isfinite(VC::UndistortRadius(r))) << id << " " << r;
        }
    }
    // Coefficients a profile could carry.
    VC::distortionK1 = -50;
    VC::distortionK2 = 1e6;
    VC::ComputeVrLayout(2560, 1440);
    for (double r : {1.0, 300.0, 1e5, 1e300}) {
        EXPECT_TRUE(std::isfinite(VC::UndistortRadius(r))) << r;
    }
}

TEST_F(LensModelTest, FieldOfViewAnglesLimitEachExtent) {
    const double dpi = 530;
    SetScreen(2560, 1440, dpi);
    CP::interLensDistance = 0.06;
    // An angle reaches tan(angle) x distance from the lens axis. At 530 dpi the distance of 0.015
    // m is about 313 pixels, so 40 degrees give some 263 pixels. That is the distorted radius, and
    // the extent on the screen is the radius that DistortRadius() maps to it.
    CP::screenToLensDistance = 0.015;
    CP::distortionCoefficients = {0.2, 0.1};
    // Four different angles, in the order outer, inner, above, below, so that a mixed-up side
    // would show.
    CP::leftEyeFovAngles = {40, 50, 60, 30};
    CP::verticalAlignment = CP::POSITION_CENTER;
    // The parameters have to be complete and marked valid before the default viewer is selected,
    // which takes its lens data from them.
    CP::paramsValid = true;
    VC::SelectViewer(VC::VIEWER_DEFAULT);
    VC::ComputeVrLayout(2560, 1440);
    const double k = 0.015 * PixelsPerMetre(dpi);
    EXPECT_NEAR(VC::DistortRadius(VC::extentOuterPx), std::tan(Radians(40)) * k, 1e-3);
    EXPECT_NEAR(VC::DistortRadius(VC::extentInnerPx), std::tan(Radians(50)) * k, 1e-3);
    EXPECT_NEAR(VC::DistortRadius(VC::extentAbovePx), std::tan(Radians(60)) * k, 1e-3);
    EXPECT_NEAR(VC::DistortRadius(VC::extentBelowPx), std::tan(Radians(30)) * k, 1e-3);
    // Each extent equals its angle's limit, so here the angles decide and not the edges of the
    // screen.
    EXPECT_EQ(VC::fovLimitsPx[0], VC::extentOuterPx);
    EXPECT_EQ(VC::fovLimitsPx[3], VC::extentBelowPx);
}

TEST_F(LensModelTest, ViewHeightCapLimitsTheEyeView) {
    SetScreen(1920, 1440, 254);  // 10000 pixels per metre
    PlainCustomViewer(0.04, 0);
    // The helper sets the caps to 0, so the cap is written after it and the viewer selected once
    // more. 0.06 m x 10000 = 600 pixels, well under the screen's 1440.
    VC::customViewHeightMax = 0.06;
    VC::SelectViewer(VC::VIEWER_CUSTOM);
    VC::ComputeVrLayout(1920, 1440);
    EXPECT_NEAR(VC::lensViewHeightPx, 600, 1e-9);
    EXPECT_NEAR(VC::eyeViewportHeight, 600, 1e-9);
}

TEST_F(LensModelTest, LensSeparationOnScreenIsAtLeastOneHundredPixels) {
    SetScreen(1000, 600, 100);
    PlainCustomViewer(0.04, 0);
    // 0.02 m at 100 dpi is about 79 pixels, which is raised to 100.
    VC::customLensSeparation = 0.02;
    VC::SelectViewer(VC::VIEWER_CUSTOM);
    VC::ComputeVrLayout(1000, 600);
    EXPECT_EQ(VC::lensSeparationPx, 100);
}

TEST_F(LensModelTest, TextureLimitCutsTheLargerSideFirst) {
    struct Case {
        int screenHeight;
        double verticalCenter;  // metres above the bottom edge
        double above, below;    // expected, in pixels
    };
    // 10000 pixels per metre, the texture limit 1000: 750 above and 450 below, then 750 and 700.
    const Case cases[] = {{1200, 0.049, 550, 450}, {1450, 0.074, 500, 500}};
    // The extent below is 4 mm, here 40 pixels, less than the given height of the axis: 490 gives
    // 450 and 740 gives 700. In the first case the sum of 1200 is 200 too much, all taken from the
    // larger side: 750 - 200 = 550. In the second, cutting 750 to half the texture still leaves
    // 500 + 700, so the other side is cut to 500 as well.
    for (const Case& c : cases) {
        ResetAll();
        SetScreen(2000, c.screenHeight, 254);
        VC::rendererFacts.maxTextureSize = 1000;
        PlainCustomViewer(0.09, c.verticalCenter);
        VC::ComputeVrLayout(2000, c.screenHeight);
        EXPECT_NEAR(VC::extentAbovePx, c.above, 1e-6);
        EXPECT_NEAR(VC::extentBelowPx, c.below, 1e-6);
        // Along the other axis the outer extent is 700 before the cut, and the inner 295 already
        // fits.
        EXPECT_NEAR(VC::extentOuterPx, 500, 1e-6) << "the outer extent is cut to half the texture";
        EXPECT_NEAR(VC::extentInnerPx, 295, 1e-6);
        EXPECT_NEAR(VC::viewportSpanPx, 1000, 1e-6);
    }
}

TEST_F(LensModelTest, AdjustingTheVerticalCentreLaysOutUndistorted) {
    SetScreen(1920, 1080, 400);
    VC::renderTextureSize = 1024;
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    // The name of the parameter being adjusted switches the layout into a mode of its own, in
    // which the picture is drawn without distortion and over the full height of the screen.
    VC::adjustedParameter = std::string(VC::VIEWER_VERT_CENTER);
    VC::ComputeVrLayout(1920, 1080);
    EXPECT_EQ(VC::distortionK1, 0);
    EXPECT_EQ(VC::distortionK2, 0);
    EXPECT_EQ(VC::chromaBlueScale, 1);
    EXPECT_FALSE(VC::chromaCorrectionOn);
    EXPECT_NEAR(VC::lensViewHeightPx, 1080, 1e-9);
    EXPECT_EQ(VC::lensShaderConstants[5], 0);

    VC::adjustedParameter.clear();
    // The snapshot brings the preset's coefficients and chroma scale back without a new layout. It
    // also prepares the polynomial again, in units of the 1024 texture.
    VC::RestoreDistortionSnapshot();
    EXPECT_EQ(VC::distortionK1, 0.30841);
    EXPECT_EQ(VC::distortionK2, 0.21991);
    EXPECT_EQ(VC::chromaBlueScale, 1.01);
    EXPECT_EQ(VC::distortionUnit, 1024);
    EXPECT_GT(VC::polyC1, 0);
}

TEST_F(LensModelTest, AdjustingRadiusOrSeparationShowsTheWholeLensView) {
    SetScreen(1920, 1080, 400);
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    for (std::string_view key : {VC::VIEWER_RADIUS, VC::VIEWER_LENS_SEPARATION}) {
        VC::adjustedParameter = std::string(key);
        VC::ComputeVrLayout(1920, 1080);
        // 1.84 x 0.0419241 m is about 1215 pixels, more than the screen's 1080, so the view is not
        // cut to the screen in this mode. The width is the same length plus 0.075 m.
        EXPECT_NEAR(VC::lensViewHeightPx, 1.84 * 0.0419241 * PixelsPerMetre(400), 1e-9) << key;
        EXPECT_NEAR(VC::lensViewWidthPx, (1.84 * 0.0419241 + 0.075) * PixelsPerMetre(400), 1e-9) << key;
    }
}

TEST_F(LensModelTest, EyeViewIsAtLeastOnePixelHigh) {
    // A screen without height leaves nothing above or below the axis. The extents stay 0, and the
    // viewport alone is raised to 1.
    SetScreen(1000, 0, 400);
    VC::SelectViewer(VC::VIEWER_GEAR_VR);
    VC::ComputeVrLayout(1000, 0);
    EXPECT_EQ(VC::extentAbovePx + VC::extentBelowPx, 0);
    EXPECT_EQ(VC::eyeViewportHeight, 1);
}

// With the axis in the middle the extents above and below are equal, so flipping the landscape has
// nothing to exchange.
TEST_F(LensModelTest, CentredLensAxisHasNoAsymmetry) {
    for (bool flipped : {false, true}) {
        SetScreen(1920, 1080, 400);
        VC::landscapeFlipped = flipped;
        VC::SelectViewer(VC::VIEWER_GEAR_VR);
        VC::ComputeVrLayout(1920, 1080);
        EXPECT_NEAR(VC::verticalAsymmetry, 0, 1e-9);
        EXPECT_NEAR(VC::leftViewportOffset, VC::rightViewportOffset, 1e-9);
    }
}

// An off-centre viewer whose lower extent is cut by the lens view, at 10000 pixels per metre: before the
// limits 660 below and 340 above, after them 600 below, so the asymmetry is (340 - 600) / 2.
class OffCentreTest : public LensModelTest {
protected:
    // Lays out the same lens on a screen of 1000 x 2000 or 2000 x 1000. The long side is the one
    // split between the eyes either way, so the extents are equal in all four orientations and
    // only the signs and axes of the results differ.
    void LayOut(bool rotated, bool flipped) {
        SetScreen(rotated ? 1000 : 2000, rotated ? 2000 : 1000, 254, rotated);
        VC::landscapeFlipped = flipped;
        // A texture of 1000 makes each constant the pixel value divided by 1000.
        VC::renderTextureSize = 1000;
        // Large enough that the texture limit cuts nothing and the view height cap is the limit at
        // work.
        VC::rendererFacts.maxTextureSize = 4096;
        PlainCustomViewer(0.09, 0.07);
        // 0.12 m is 1200 pixels, 600 to each side of the axis: the 660 below are cut to 600 and
        // the 340 above stay.
        VC::customViewHeightMax = 0.12;
        VC::SelectViewer(VC::VIEWER_CUSTOM);
        VC::ComputeVrLayout(VC::rendererFacts.screenWidth, VC::rendererFacts.screenHeight);
    }
};

TEST_F(OffCentreTest, ViewportOffsetsForEachOrientation) {
    struct Case {
        bool rotated, flipped;
        double asymmetry, left, right;
    };
    // The view is 340 + 600 = 940 pixels high on a side of 1000, which leaves 60. The offsets show
    // at which end each eye has this gap. Flipping changes the sign of the asymmetry, while its
    // size stays 130.
    const Case cases[] = {
        {true, false, -130, 60, 60},
        {true, true, 130, 0, 60},
        {false, false, -130, 0, 0},
        {false, true, 130, 60, 0},
    };
    for (const Case& c : cases) {
        LayOut(c.rotated, c.flipped);
        SCOPED_TRACE(testing::Message() << "rotated " << c.rotated << " flipped " << c.flipped);
        EXPECT_NEAR(VC::extentBelowPx, 600, 1e-9);
        EXPECT_NEAR(VC::extentAbovePx, 340, 1e-9);
        EXPECT_NEAR(VC::eyeViewportHeight, 940, 1e-9);
        // Half the view's height less the asymmetry is 340, the extent above the lens centre.
        EXPECT_NEAR(VC::eyeCenterY, 470 - 130, 1e-9);
        EXPECT_NEAR(VC::verticalAsymmetry, c.asymmetry, 1e-9);
        EXPECT_NEAR(VC::leftViewportOffset, c.left, 1e-9);
        EXPECT_NEAR(VC::rightViewportOffset, c.right, 1e-9);
    }
}

TEST_F(OffCentreTest, EyeBoundsForEachOrientation) {
    struct Case {
        bool rotated, flipped;
        std::array<double, 10> constants;  // [0], [1], then [12]..[19]
        std::array<int, 8> bounds;
    };
    // Across the split axis: 340 above and 600 below the lens centre; along it: 700 outer and 295 inner.
    const Case cases[] = {
        {true,
         false,
         {0.63, 0.5, 0.03, 0.97, -0.2, 0.795, 0.03, 0.97, 0.205, 1.2},
         {30, 970, -200, 795, 30, 970, 205, 1200}},
        {true,
         true,
         {0.37, 0.5, 0.03, 0.97, -0.2, 0.795, 0.03, 0.97, 0.205, 1.2},
         {30, 970, -200, 795, 30, 970, 205, 1200}},
        {false,
         false,
         {0.5, 0.37, -0.2, 0.795, 0.03, 0.97, 0.205, 1.2, 0.03, 0.97},
         {-200, 795, 30, 970, 205, 1200, 30, 970}},
        {false,
         true,
         {0.5, 0.63, -0.2, 0.795, 0.03, 0.97, 0.205, 1.2, 0.03, 0.97},
         {-200, 795, 30, 970, 205, 1200, 30, 970}},
    };
    for (const Case& c : cases) {
        LayOut(c.rotated, c.flipped);
        SCOPED_TRACE(testing::Message() << "rotated " << c.rotated << " flipped " << c.flipped);
        const auto& k = VC::lensShaderConstants;
        EXPECT_NEAR(k[0], c.constants[0], 1e-12);
        EXPECT_NEAR(k[1], c.constants[1], 1e-12);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_NEAR(k[12 + i], c.constants[2 + i], 1e-12) << "constant " << 12 + i;
        }
        const int bounds[] = {VC::leftBoundX0,  VC::leftBoundX1,  VC::leftBoundY0,  VC::leftBoundY1,
                              VC::rightBoundX0, VC::rightBoundX1, VC::rightBoundY0, VC::rightBoundY1};
        for (std::size_t i = 0; i < 8; ++i) {
            // The bounds are whole numbers cut from the constants times 1000, and rounding errors
            // can put such a product just below the whole number; hence the tolerance of 1.
            EXPECT_NEAR(bounds[i], c.bounds[i], 1) << "bound " << i;
        }
    }
}

TEST_F(LensModelTest, WithoutRenderTextureTheBlockStaysAsItWas) {
    SetScreen(1920, 1080, 400);
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    VC::renderTextureSize = 1024;
    VC::ComputeVrLayout(1920, 1080);
    const auto block = VC::lensShaderConstants;
    const int bound = VC::rightBoundX1;
    // Makes sure that the block was really filled, as two blocks of zeros would also compare equal
    // below.
    EXPECT_NE(block[5], 0);

    // Another viewer is laid out without a texture. Its radii are still computed, now in pixels
    // with a unit of 1, but the block and the bounds need a texture size to be expressed in and
    // keep the earlier viewer's values.
    VC::renderTextureSize = 0;
    VC::SelectViewer(VC::VIEWER_SHINECON);
    VC::ComputeVrLayout(1920, 1080);
    VC::ComputeShaderConstants();
    EXPECT_EQ(VC::lensShaderConstants, block);
    EXPECT_EQ(VC::rightBoundX1, bound);
    EXPECT_TRUE(std::isfinite(VC::lensRadiusDistortedPx));
    EXPECT_GT(VC::lensRadiusDistortedPx, VC::lensRadius * VC::pixelsPerMetre);
    EXPECT_EQ(VC::distortionUnit, 1);
    EXPECT_FALSE(VC::chromaCorrectionOn) << "shinecon has no chroma scale";
}

TEST_F(LensModelTest, UnusableDensityOrDistanceLeavesEveryOutput) {
    SetScreen(1920, 1080, 400);
    VC::renderTextureSize = 1024;
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    VC::ComputeVrLayout(1920, 1080);
    // Reads the static values anew at each call. A NaN in any of them would make the comparison
    // fail, since NaN is not equal to itself.
    const auto snapshot = [] {
        return std::vector<double>{VC::pixelsPerMetre,
                                   VC::eyeViewportHeight,
                                   VC::eyeViewportWidth,
                                   VC::extentAbovePx,
                                   VC::lensRadiusMax,
                                   VC::angularHeight,
                                   VC::polyC1,
                                   VC::distortionUnit,
                                   VC::lensRadiusDistortedPx,
                                   static_cast<double>(VC::vrMenuTileSize),
                                   VC::verticalCenterDefault};
    };
    const auto before = snapshot();
    const auto block = VC::lensShaderConstants;
    for (double dpi : {0.0, -100.0, NOT_A_NUMBER, std::numeric_limits<double>::infinity()}) {
        // Cleared for each density, so that every unusable value has to log a message of its own.
        platform::ClearLog();
        VC::rendererFacts.screenDpi = dpi;
        VC::ComputeVrLayout(1920, 1080);
        EXPECT_EQ(snapshot(), before) << dpi;
        EXPECT_EQ(VC::lensShaderConstants, block) << dpi;
        EXPECT_TRUE(LogContains("ViewerConfig: ")) << dpi;
    }
    VC::rendererFacts.screenDpi = 400;
    // The density is usable again, so now the distance of 0 alone has to stop all three functions.
    // PreparePolynomial(1) would otherwise show in the unit, which is 1024 in the snapshot.
    VC::screenToLensDistance = 0;
    VC::ComputeVrLayout(1920, 1080);
    VC::PreparePolynomial(1);
    VC::ComputeShaderConstants();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(VC::lensShaderConstants, block);
}

// One preset on one screen, against values worked out by hand from the layout's definition.
TEST_F(LensModelTest, WorkedLayoutOfOnePreset) {
    SetScreen(1920, 1080, 400);
    VC::landscapeFlipped = true;
    VC::renderTextureSize = 1024;
    VC::SelectViewer(VC::VIEWER_VR_BOX);
    VC::ComputeVrLayout(1920, 1080);

    struct Value {
        const char* name;
        double actual;
        double expected;
    };
    // 400 dpi / 0.0254 is 15748.03 pixels per metre, and a separation of 0.063 m gives 992.13
    // pixels. The outer extent is (1920 - 992.13) / 2 = 463.94. The inner is half the separation
    // less 0.5 mm, 496.06 - 7.87 = 488.19. Above and below add up to the screen's 1080. The centre
    // at 504.24 is 540 less the asymmetry of 35.76.
    const Value values[] = {
        {"pixelsPerMetre", VC::pixelsPerMetre, 15748.031496062991},
        {"verticalCenterDefault", VC::verticalCenterDefault, 0.03829},
        {"lensSeparationPx", VC::lensSeparationPx, 992.1259842519685},
        {"lensViewWidthPx", VC::lensViewWidthPx, 2623.9779527559053},
        {"lensViewHeightPx", VC::lensViewHeightPx, 1631.8519685039369},
        {"extentAbovePx", VC::extentAbovePx, 513.0708661417323},
        {"extentBelowPx", VC::extentBelowPx, 566.9291338582677},
        {"extentOuterPx", VC::extentOuterPx, 463.93700787401576},
        {"extentInnerPx", VC::extentInnerPx, 488.18897637795277},
        {"eyeViewportWidth", VC::eyeViewportWidth, 976.3779527559055},
        {"eyeViewportHeight", VC::eyeViewportHeight, 1080},
        {"eyeCenterX", VC::eyeCenterX, 480},
        {"eyeCenterY", VC::eyeCenterY, 504.2371622247838},
        {"verticalAsymmetry", VC::verticalAsymmetry, 35.76283777521621},
        {"leftViewportOffset", VC::leftViewportOffset, -8.83370391694848},
        {"rightViewportOffset", VC::rightViewportOffset, 8.83370391694848},
        {"viewportSpanPx", VC::viewportSpanPx, 1181.9320039586169},
        {"lensRadiusMax", VC::lensRadiusMax, 0.04471460600483913},
        {"angularHeight", VC::angularHeight, 54.33187772973479},
        {"angularWidth", VC::angularWidth, 49.77706391842261},
        {"fovBelow", VC::fovBelow, 30.778030510874462},
        {"lensRadiusDistortedPx", VC::lensRadiusDistortedPx, 1046.383778044287},
    };
    // The tolerance is relative for large values and absolute for those below 1.
    for (const Value& v : values) {
        EXPECT_NEAR(v.actual, v.expected, 1e-6 * std::max(1.0, std::fabs(v.expected))) << v.name;
    }
    EXPECT_EQ(VC::vrMenuTileSize, 939);
    EXPECT_EQ(VC::vrMenuTileSizeWide, 939);
    EXPECT_EQ(VC::vrMenuSizeLarge, 1215);
    EXPECT_EQ(VC::vrMenuSizeSmall, 765);
    EXPECT_FALSE(VC::HasLensRadius()) << "the preset's lens radius is beyond the texture's corner here";

    // The second value is 0.5 + 35.76 / 1024, the lens centre moved by the asymmetry. 0.9965 is 1
    // - 0.007 / 2, the red scale that goes with a blue scale of 1.007. The right eye's bounds
    // mirror the left's: 1 - 1.0114 = -0.0114.
    const std::array<double, 22> expected = {0.5,
                                             0.5349246462648596,
                                             0,
                                             0,
                                             1,
                                             0.2500743136778561,
                                             0.30682532127245243,
                                             0,
                                             30.340740740740742,
                                             0.9965,
                                             1.007,
                                             0,
                                             0.01782276131422178,
                                             1.0114014742759936,
                                             -0.07711523630791839,
                                             1.0771152363079184,
                                             -0.011401474275993584,
                                             0.9821772386857782,
                                             -0.07711523630791839,
                                             1.0771152363079184,
                                             0,
                                             0};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(VC::lensShaderConstants[i], expected[i], 1e-7) << "constant " << i;
    }
    const int bounds[] = {VC::leftBoundX0,  VC::leftBoundX1,  VC::leftBoundY0,  VC::leftBoundY1,
                          VC::rightBoundX0, VC::rightBoundX1, VC::rightBoundY0, VC::rightBoundY1};
    // The constants times 1024, cut toward zero: 1035.67 gives 1035 and -78.97 gives -78.
    const int expectedBounds[] = {18, 1035, -78, 1102, -11, 1005, -78, 1102};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(bounds[i], expectedBounds[i]) << "bound " << i;
    }
    EXPECT_TRUE(VC::chromaCorrectionOn);
    EXPECT_EQ(VC::distortionUnit, 1024);
    EXPECT_EQ(VC::DistortionScale(), 1);
    EXPECT_EQ(VC::EffectiveDistortionScale(), 1);
}

TEST_F(LensModelTest, DistortionListRowReplacesDistanceAndCoefficients) {
    VC::SelectViewer(VC::VIEWER_CARDBOARD);
    VC::distortionList = {{5, 0.045, {0.1, 0.2}}, {8, 0.05, {0.3, 0.2, 0.1, 0.05}}};
    // The index is matched with the number at the start of a row, not with the row's position in
    // the list.
    VC::distortionListIndex = 8;
    VC::ApplyDistortionListEntry();
    EXPECT_EQ(VC::screenToLensDistance, 0.05);
    EXPECT_EQ(VC::distortionK4, 0.05);
    // The row has two coefficients. The other two are set to 0, so nothing of row 8 is left in
    // them.
    VC::distortionListIndex = 5;
    VC::ApplyDistortionListEntry();
    EXPECT_EQ(VC::screenToLensDistance, 0.045);
    EXPECT_EQ(VC::distortionK2, 0.2);
    EXPECT_EQ(VC::distortionK3, 0) << "a missing coefficient is 0";
    // A number between two rows picks neither the nearest nor a mixture of both.
    VC::distortionListIndex = 6;
    VC::ApplyDistortionListEntry();
    EXPECT_EQ(VC::screenToLensDistance, 0.045) << "no such row: nothing changes";

    // The constant block takes the row as well.
    SetScreen(1920, 1080, 400);
    VC::renderTextureSize = 1024;
    VC::ComputeVrLayout(1920, 1080);
    // Chosen after the layout has run, so it is ComputeShaderConstants() that applies the row
    // here.
    VC::distortionListIndex = 8;
    VC::ComputeShaderConstants();
    EXPECT_EQ(VC::screenToLensDistance, 0.05);
}

TEST_F(LensModelTest, ClearAndRestoreDistortion) {
    SetScreen(1920, 1080, 400);
    VC::SelectViewer(VC::VIEWER_VRONE_PLUS);
    VC::ComputeVrLayout(1920, 1080);
    // Set after the layout, so the unit of 512 checked at the end shows that restoring uses the
    // texture size of that moment.
    VC::renderTextureSize = 512;
    VC::ClearDistortion();
    EXPECT_EQ(VC::distortionK4, 0);
    EXPECT_EQ(VC::chromaBlueScale, 1);
    EXPECT_EQ(VC::chromaRedScale, 1);
    // With the coefficients at 0 the factor no longer depends on the radius.
    EXPECT_EQ(VC::DistortionFactor(0.25), 1);
    VC::RestoreDistortionSnapshot();
    EXPECT_EQ(VC::distortionK1, 0.23029);
    EXPECT_EQ(VC::distortionK4, 8.18696);
    EXPECT_EQ(VC::chromaBlueScale, 1.015);
    // The red scale moves half as far from 1 as the blue one, and in the other direction.
    EXPECT_EQ(VC::chromaRedScale, 1 - 0.015 / 2);
    EXPECT_EQ(VC::distortionUnit, 512);
}

}  // namespace
