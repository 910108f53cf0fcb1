// The in-VR calibration on the recording GPU: the head pitch moving each parameter between its bounds and
// restoring it, the operations each row calls, the screen halves, and the test pictures on CPU bitmaps.
#include <cmath>
#include <functional>
#include <numbers>

#include "render/VrFixture.h"
#include "ui/Localizer.h"

namespace {

using V = ViewerConfig;

// Feeds a head pitch to StepCalibration and reads what it leaves in the static fields of
// ViewerConfig and GpuRenderer. SetUp enters VR, Adjust then picks the parameter and builds its
// eye views, and the step comes after both. A test's own snapshot values must be in place before
// the step, since a restore copies them back.
class CalibrationTest : public VrFixture {
protected:
    static constexpr int W = 1920;
    static constexpr int H = 1080;

    void SetUp() override {
        VrFixture::SetUp();
        PanoramaViewer::shell.cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
        context = EnterVr(V::VIEWER_CARDBOARD_V2, W, H);
        ASSERT_NE(context, nullptr);
    }

    // Starts adjusting the parameter as the viewer page does; the first frame builds the eye views.
    void Adjust(std::string_view key) {
        V::adjustedParameter = std::string(key);
        // Views from an earlier call would satisfy the check below, so they are dropped first; the
        // frame then has to build new ones for this key.
        GpuRenderer::DropEyeViews();
        VrFrame();
        ASSERT_TRUE(GpuRenderer::HasEyeViews());
    }

    static uint32_t Rgb(const platform::Bitmap& picture, double x, double y) {
        return platform::Unpremultiply(picture.GetPixel(static_cast<int>(x), static_cast<int>(y))) & 0xFFFFFF;
    }

    platform::RecordingGpuContext* context = nullptr;
};

TEST_F(CalibrationTest, ThePitchMovesEachParameterBetweenItsBoundsAndLookingFarDownRestoresIt) {
    struct Case {
        std::string_view key;
        double pitch;
        std::function<double()> value;
        double expected;  // NaN: the snapshot
        std::function<double()> snapshot;
    };
    const auto eye = [] { return V::eyeSeparation; };
    const auto eyeSnap = [] { return V::snapEyeSeparation; };
    const auto blue = [] { return V::chromaBlueScale; };
    const auto red = [] { return V::chromaRedScale; };
    const auto k1 = [] { return V::distortionK1; };
    const auto lens = [] { return V::lensSeparation; };
    const auto distance = [] { return V::screenToLensDistance; };
    // The bounds belong to pitches 0 and -75, with a straight run between them: eye separation at
    // -37.5 is 0.075 - 0.02 * 0.5 = 0.065. Outside that range the nearer bound holds, as at 30 and
    // -78, until the head is so far down, here -81, that the snapshot returns.
    const Case cases[] = {
        {V::VIEWER_EYE_SEPARATION, 0, eye, 0.075, eyeSnap},
        {V::VIEWER_EYE_SEPARATION, -37.5, eye, 0.065, eyeSnap},
        {V::VIEWER_EYE_SEPARATION, -75, eye, 0.055, eyeSnap},
        {V::VIEWER_EYE_SEPARATION, -78, eye, 0.055, eyeSnap},
        {V::VIEWER_EYE_SEPARATION, -81, eye, NAN, eyeSnap},
        {V::VIEWER_EYE_SEPARATION, 30, eye, 0.075, eyeSnap},
        {V::VIEWER_EYE_SEPARATION, 85, eye, 0.075, eyeSnap},  // only two parameters restore looking up
        {V::VIEWER_LENS_SEPARATION, -37.5, lens, 0.0575, [] { return V::snapLensSeparation; }},
        {V::VIEWER_CHROMA_BLUE, -75, blue, 1.02, [] { return V::snapChromaBlue; }},
        {V::VIEWER_CHROMA_BLUE, -75, red, 0.99, [] { return V::snapChromaRed; }},  // red follows blue
        {V::VIEWER_CHROMA_BLUE, -90, red, NAN, [] { return V::snapChromaRed; }},
        {V::VIEWER_CHROMA_RED, -37.5, red, 0.99, [] { return V::snapChromaRed; }},
        {V::VIEWER_DISTORT, -37.5, k1, 0.5, [] { return V::snapK1; }},
        {V::VIEWER_DISTORT, 20, k1, 0, [] { return V::snapK1; }},
        {V::VIEWER_SCREEN_TO_LENS, -75, distance, 0.07, [] { return V::snapScreenToLens; }},
        {V::VIEWER_SCREEN_TO_LENS, 0, distance, 0.035, [] { return V::snapScreenToLens; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " at " << c.pitch);
        Adjust(c.key);
        GpuRenderer::StepCalibration(c.pitch);
        const double expected = std::isnan(c.expected) ? c.snapshot() : c.expected;
        EXPECT_NEAR(c.value(), expected, 1e-9);
        V::RestoreParams();
    }
}

TEST_F(CalibrationTest, WithoutHeadTrackingEveryFrameRestoresTheStartingValue) {
    Adjust(V::VIEWER_EYE_SEPARATION);
    // The mode changes after the views are built, so the step has to look at it on every call. In
    // head mode a pitch of -40 would give about 0.0643 instead of the snapshot.
    PanoramaViewer::shell.cameraMode = std::string(PanoramaViewer::CAMERA_MODE_NONE);
    for (const double pitch : {0.0, -40.0, 30.0}) {
        GpuRenderer::StepCalibration(pitch);
        EXPECT_EQ(V::eyeSeparation, V::snapEyeSeparation);
    }
}

TEST_F(CalibrationTest, TheLensRadiusRunsFromTheFortyFiveDegreeFieldAndRestoresBothWays) {
    V::lensRadiusMin = 0;
    Adjust(V::VIEWER_RADIUS);
    GpuRenderer::StepCalibration(0);
    ASSERT_GT(V::lensRadiusMin, 0);
    EXPECT_NEAR(V::lensRadius, V::lensRadiusMin, 1e-12);
    // Half of 45 degrees is 22.5, and its tangent times the distance is a radius in metres: about
    // 0.0166 at 0.04 m. Scaled and turned into distortion units, it goes through UndistortRadius,
    // which finds the radius the lens maps there; the last two factors lead back to metres.
    const double expectedMin =
        V::UndistortRadius(std::tan(22.5 * std::numbers::pi / 180) * V::screenToLensDistance /
                           V::DistortionScale() * V::pixelsPerMetre / V::distortionUnit) *
        V::distortionUnit / V::pixelsPerMetre;
    EXPECT_NEAR(V::lensRadiusMin, expectedMin, 1e-12);
    EXPECT_NEAR(V::lensRadiusDistortedPx,
                V::DistortRadius(V::lensRadius * V::pixelsPerMetre / V::distortionUnit) * V::distortionUnit, 1e-9);
    GpuRenderer::StepCalibration(-75);
    EXPECT_NEAR(V::lensRadius, V::lensRadiusMax, 1e-12);
    GpuRenderer::StepCalibration(85);
    EXPECT_EQ(V::lensRadius, V::snapLensRadius);
    // The picture stays for the next rebuild.
    EXPECT_TRUE(GpuRenderer::calibrationBitmapData);
}

TEST_F(CalibrationTest, TheVerticalCentreKeepsItsUpperBound) {
    Adjust(V::VIEWER_VERT_CENTER);
    const double snapshot = V::snapTrayToLens;
    for (const auto& [pitch, expected] : {std::pair{0.0, 0.039}, {-80.0, 0.01}, {80.0, 0.064}, {85.0, NAN}}) {
        SCOPED_TRACE(pitch);
        V::layoutHeightM = 0.07;
        GpuRenderer::StepCalibration(pitch);
        EXPECT_NEAR(V::verticalCenter, std::isnan(expected) ? snapshot : expected, 1e-12);
        if (!std::isnan(expected)) {
            EXPECT_EQ(V::verticalAlignment, V::POSITION_BOTTOM);
        }
    }
    // Relies on 85 being the last row: that step restores, and the alignment it leaves is read
    // here. The rows before it leave the bottom alignment.
    EXPECT_EQ(V::verticalAlignment, V::snapAlignment);
}

TEST_F(CalibrationTest, AFirstCoefficientIsJudgedAloneAndItsRestoreBringsTheOthersBack) {
    V::distortionK1 = V::snapK1 = 0.3;
    V::distortionK2 = V::snapK2 = 0.2;
    V::distortionK3 = V::snapK3 = 0.1;
    Adjust(V::VIEWER_DISTORT);
    GpuRenderer::StepCalibration(-75);
    EXPECT_EQ(V::distortionK1, 1);
    EXPECT_EQ(V::distortionK2, 0);
    EXPECT_EQ(V::distortionK3, 0);
    GpuRenderer::StepCalibration(-85);
    EXPECT_EQ(V::distortionK1, 0.3);
    EXPECT_EQ(V::distortionK2, 0.2);
    EXPECT_EQ(V::distortionK3, 0.1);
}

TEST_F(CalibrationTest, TheScreenToLensDistanceRescalesTheCoefficients) {
    V::snapK1 = 0.2;
    V::snapK2 = 0.1;
    Adjust(V::VIEWER_SCREEN_TO_LENS);
    // The first coefficient goes with the square of the radius and the second with its fourth
    // power, so a distance ratio q enters as q^2 and q^4. With a snapshot distance of 0.035, q is
    // 2 and the coefficients become 0.2 * 4 = 0.8 and 0.1 * 16 = 1.6.
    const double q = 0.07 / V::snapScreenToLens;
    GpuRenderer::StepCalibration(-75);
    EXPECT_NEAR(V::distortionK1, 0.2 * q * q, 1e-12);
    EXPECT_NEAR(V::distortionK2, 0.1 * std::pow(q, 4), 1e-12);
    // The picture was drawn for the distance in screenToLensForOverlay, so its scale is the ratio
    // of the present distance to that one. Drawn for 0.035 and shown at 0.07, it would be twice as
    // large.
    const GpuSprite& picture = *GpuRenderer::stereoTexture[3];
    EXPECT_NEAR(picture.scaleX, 0.07 / V::screenToLensForOverlay, 1e-12);
}

TEST_F(CalibrationTest, TheEyeHalvesSplitTheScreenAroundAQuarterMillimetre) {
    Adjust(V::VIEWER_EYE_SEPARATION);
    // Both halves give up an equal share of the gap. For q = 4 the left one is 958 wide and the
    // right one runs from 962 to 1920.
    const double q = V::quarterMillimetrePx;
    EXPECT_NEAR(V::leftEyeRect.width, (W - q) / 2, 1e-9);
    EXPECT_EQ(V::leftEyeRect.height, H);
    EXPECT_NEAR(V::rightEyeRect.x, (W + q) / 2, 1e-9);
    EXPECT_NEAR(V::rightEyeRect.x + V::rightEyeRect.width, W, 1e-9);
    GpuRenderer::viewRotated = true;
    // Refreshes the rectangles after the flag has changed. The split now runs along the height:
    // for q = 4 the first half is 538 high and the second starts at 542.
    GpuRenderer::SetEyeHalves();
    EXPECT_EQ(V::leftEyeRect.width, W);
    EXPECT_NEAR(V::leftEyeRect.height, (H - q) / 2, 1e-9);
    EXPECT_NEAR(V::rightEyeRect.y, (H + q) / 2, 1e-9);
}

TEST_F(CalibrationTest, ThePictureIsASceneViewCentredInTheEyeAndKeptOnlyForTheRadius) {
    Adjust(V::VIEWER_EYE_SEPARATION);
    const GpuSpritePtr view = GpuRenderer::stereoTexture[3];
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->inOverlayList);
    EXPECT_EQ(view->texture->debugName, "calibrationBitmapData");
    EXPECT_EQ(view->x, (GpuRenderer::GetViewportWidth() - view->width) / 2.0);
    EXPECT_EQ(view->y, (V::eyeViewportHeight - view->height) / 2);
    EXPECT_EQ(view->pivotX, view->width / 2.0);
    EXPECT_EQ(V::previousViewportOffset, V::leftViewportOffset);
    EXPECT_FALSE(GpuRenderer::calibrationBitmapData);
}

class CalibrationPictureTest : public CalibrationTest {
protected:
    // The band of the target pattern a distance d from the centre lies in, and whether it is lit.
    static bool LitAt(double d, double t, int n) {
        // Bands are t / 2 wide. For n = 10 and t = 20, a distance of 35 gives floor(10 - 3.5) = 6,
        // and 6 % 4 equals 10 % 4, so it is lit; 45 gives band 5, which is dark.
        const int i = static_cast<int>(std::floor(n - 2 * d / t));
        return i % 4 == n % 4;
    }
    // Works out the band step from the field of view in degrees and the capped side. At 100
    // degrees and a side of 1000 it is 16 * 1000 / 1000 = 16 pixels; a wider field gives narrower
    // bands.
    static double Step() {
        const double fov = 2 * std::atan(0.5 * V::viewportSpanPx * V::DistortionScale() / V::pixelsPerMetre /
                                         V::screenToLensDistance) *
                           180 / std::numbers::pi;
        const int side = std::min(static_cast<int>(V::viewportSpanPx), GpuTexture::maxTextureSize);
        return 16 * side / std::pow(fov, 1.5);
    }
};

TEST_F(CalibrationPictureTest, TargetSquaresAreLitEveryFourthBandFromTheOutside) {
    V::verticalAsymmetry = 0;
    const platform::Bitmap picture = GpuRenderer::CalibrationPicture(V::VIEWER_EYE_SEPARATION);
    const int side = picture.Width();
    ASSERT_EQ(side, std::min(static_cast<int>(V::viewportSpanPx), GpuTexture::maxTextureSize));
    const double t = Step();
    const int n = static_cast<int>(std::ceil(side / t));
    // More than four bands make sure that the loop meets both lit and dark ones.
    ASSERT_GT(n, 4);
    for (int band = 0; band < n; ++band) {
        const double d = (n - band - 0.5) * t / 2;  // the middle of band i = band
        // n is rounded up, so the middle of the outermost band can miss the bitmap: with side 100
        // and t 16, n is 7 and band 0 has its middle at 52, beyond the half side of 50.
        if (d >= side / 2.0 - 1) continue;
        SCOPED_TRACE(band);
        EXPECT_EQ(Rgb(picture, side / 2.0 + d, side / 2.0), LitAt(d, t, n) ? 0xFFFFFFu : 0u);
    }
}

TEST_F(CalibrationPictureTest, DistortionPatternsShadeTheirBands) {
    V::verticalAsymmetry = 0;
    const double t = Step();
    for (const std::string_view key : {V::VIEWER_DISTORT, V::VIEWER_DISTORT_2}) {
        SCOPED_TRACE(key);
        const platform::Bitmap picture = GpuRenderer::CalibrationPicture(key);
        const int side = picture.Width();
        const int n = static_cast<int>(std::ceil(side / t));
        for (int i = n % 4; i < n; i += 4) {
            const double d = (n - i - 0.5) * t / 2;
            if (d >= side / 2.0 - 1) continue;
            // Whole-number division sets the grey. With n = 10, bands 2 and 6 get 60 and 180 for
            // the first key, 199 and 85 for the second, so one pattern brightens towards the
            // centre and the other darkens.
            const int level = key == V::VIEWER_DISTORT ? std::min(255, 300 * i / n) : 255 - 255 * i / (n - 1);
            EXPECT_EQ(Rgb(picture, side / 2.0 + d, side / 2.0), static_cast<uint32_t>(level) * 0x010101u) << i;
        }
    }
}

TEST_F(CalibrationPictureTest, TheGridAndTheVerticalCentreBand) {
    V::verticalAsymmetry = 0;
    const platform::Bitmap grid = GpuRenderer::CalibrationPicture(V::VIEWER_DISTORT_LIST);
    const double t = Step();
    // Grid lines lie at whole multiples of t, so half-step offsets hit the middle of a cell.
    EXPECT_EQ(Rgb(grid, t / 2, 2.5 * t), 0xFFFFFFu);
    const int n = static_cast<int>(std::ceil(grid.Width() / t));
    EXPECT_EQ(Rgb(grid, n * t - 2 * t, 5), 0u);  // a line at x = z
    EXPECT_EQ(Rgb(grid, 5, n * t - 3 * t), 0u);
    const platform::Bitmap band = GpuRenderer::CalibrationPicture(V::VIEWER_VERT_CENTER);
    const double c = band.Height() / 2.0;
    const double step = 0.06 * GpuRenderer::screenDpi;
    EXPECT_EQ(Rgb(band, 2, c), 0xFFFFFFu);          // the band across
    EXPECT_EQ(Rgb(band, band.Width() / 2.0, c), 0u);  // the black disc
    EXPECT_EQ(Rgb(band, band.Width() / 2.0 + 1.4 * step, c), 0u);
}

TEST_F(CalibrationPictureTest, RingsKeepTheirAnglesWhenThePictureIsCut) {
    V::verticalAsymmetry = 0;
    ASSERT_GT(V::viewportSpanPx, 512);
    GpuTexture::maxTextureSize = 512;
    const platform::Bitmap rings = GpuRenderer::CalibrationPicture(V::VIEWER_RADIUS);
    EXPECT_EQ(rings.Width(), 512);
    // The cut shrinks the picture by g, and the distance it stands for shrinks with it, so tangent
    // times distance still finds the ring. For a span of 1024, g is 0.5 and a distance of 0.04
    // becomes 0.02.
    const double g = 512 / V::viewportSpanPx;
    EXPECT_NEAR(V::screenToLensForOverlay, V::screenToLensDistance * g, 1e-12);
    // Taken before the next CalibrationPicture call, which overwrites screenToLensForOverlay.
    const double r = V::pixelsPerMetre * std::tan(30 * std::numbers::pi / 180 / 2) * V::screenToLensForOverlay;
    EXPECT_EQ(Rgb(rings, 256 + r, 256), 0x2020A0u);  // the thick 30-degree ring, right of the centre
    const platform::Bitmap wide = GpuRenderer::CalibrationPicture(V::VIEWER_SCREEN_TO_LENS);
    EXPECT_NEAR(V::screenToLensForOverlay, 0.03 * 512 / (V::viewportSpanPx), 1e-12);
    EXPECT_EQ(wide.Width(), 512);
}

TEST_F(CalibrationPictureTest, BadLayoutValuesGivePlainPictures) {
    V::verticalAsymmetry = 0;
    GpuRenderer::screenDpi = 0;
    const platform::Bitmap plain = GpuRenderer::CalibrationPicture(V::VIEWER_VERT_CENTER);
    EXPECT_EQ(Rgb(plain, plain.Width() / 2.0, plain.Height() / 2.0), 0u);
    // With a usable density this pixel is white; without one the band is left out.
    EXPECT_EQ(Rgb(plain, 2, plain.Height() / 2.0), 0u);
    V::pixelsPerMetre = 0;
    const platform::Bitmap noRings = GpuRenderer::CalibrationPicture(V::VIEWER_RADIUS);
    EXPECT_EQ(Rgb(noRings, noRings.Width() / 2.0 + 10, noRings.Height() / 2.0), 0u);
    V::viewportSpanPx = NAN;  // no layout yet
    EXPECT_EQ(GpuRenderer::CalibrationPicture(V::VIEWER_DISTORT).Width(), 1);
    EXPECT_EQ(GpuRenderer::CalibrationPicture(V::VIEWER_SCREEN_TO_LENS).Width(), 1);
}

}  // namespace
