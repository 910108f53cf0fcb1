// Screen metrics and density: detection, the bounds of the screen-size setting, view sizes and touch mapping.
#include <cmath>

#include "render/RendererFixture.h"

namespace {

// Drives the renderer's static screen state with made-up sizes, system values and display facts,
// and checks the densities, bounds, view sizes and touch points it derives from them. A test sets
// the pixel size first, then the system or the display facts, and only then queries the renderer,
// because detection combines all three. Renderer, viewer and lens settings are shared statics, so
// a step inside a test sees what earlier steps left unless ResetAll runs between them. Expected
// values are worked out by hand or from the same geometry, with tolerances where they are rounded.
class GpuRendererScreenTest : public RendererFixture {
protected:
    // Writes the size fields directly instead of calling SetScreenSize, so a test can choose a
    // size first and trigger detection later.
    void Screen(int width, int height) {
        InstallStage(width, height);
        GpuRenderer::screenWidth = width;
        GpuRenderer::screenHeight = height;
    }
    void System(const char* os, double dpi) {
        platform::SystemInfo::Override(std::nullopt, std::string(os), dpi);
    }
    // Takes the pixel sizes from the renderer's current fields, so Screen must run before it;
    // otherwise the facts would describe the previous size.
    void Facts(double xdpi, double ydpi, const char* name = "maker model") {
        platform::ScreenDimResult facts;
        facts.xdpi = xdpi;
        facts.ydpi = ydpi;
        facts.widthPixels = GpuRenderer::screenWidth;
        facts.heightPixels = GpuRenderer::screenHeight;
        facts.theDeviceName = name;
        InstallExtension().screenDim.Set(facts);
    }
};

TEST_F(GpuRendererScreenTest, DetectedDensity) {
    struct Case {
        const char* what;
        int width, height;
        bool extension;
        double xdpi, ydpi;
        const char* name;
        const char* os;
        double system;
        double expected;
    };
    // The rows trace the rules. 420 / 400 = 1.05 is close enough to take the larger value, while
    // 450 / 300 = 1.5 gives sqrt(135000) = 367.42. 1000 pixels at 600 ppi would be only 42.3 mm
    // long, so the density drops to 390.77. The desktop row for 960 x 540 keeps 451.5555 although
    // that makes the long side 54 mm, so the 65 mm minimum does not touch it.
    const Case cases[] = {
        {"within 10 %", 1920, 1080, true, 400, 420, "a b", "Linux", 96, 420},
        {"geometric mean", 1920, 1080, true, 300, 450, "a b", "Linux", 96, std::sqrt(300.0 * 450.0)},
        {"65 mm minimum", 1000, 600, true, 600, 600, "a b", "Linux", 96, 25.4 * 1000 / 65},
        {"system above 230 wins", 800, 480, true, 160, 160, "a b", "Linux", 320, 320},
        {"system of 230 does not", 800, 480, true, 160, 160, "a b", "Linux", 230, 160},
        {"Note 4", 2560, 1440, true, 515, 518, "samsung SM-N910F", "Linux", 96, 518.5},
        {"Note 8 at 2960", 1440, 2960, true, 500, 500, "samsung SM-N950F", "Linux", 96, 520.836},
        {"Note 8 other height", 1080, 2220, true, 500, 500, "samsung SM-N950F", "Linux", 96, 500},
        {"no extension", 1280, 720, false, 0, 0, "", "Linux", 120, 120},
        {"no facts in the description", 1280, 720, true, 0, 0, "a b", "Linux", 120, 120},
        {"desktop 960 x 540", 960, 540, false, 0, 0, "", "Windows 10", 96, 451.5555},
        {"desktop 540 x 960", 540, 960, false, 0, 0, "", "Windows", 96, 451.5555},
        {"desktop 960 x 640", 960, 640, false, 0, 0, "", "Windows", 96, 326},
        {"desktop without a row", 1280, 800, false, 0, 0, "", "Windows", 96, 96},
        {"iPhone 1334", 750, 1334, false, 0, 0, "", "iPhone", 96, 326},
        {"iPhone 960 has no row", 960, 640, false, 0, 0, "", "iPhone", 96, 96},
    };
    for (const Case& c : cases) {
        // Without this, a row that has no extension would still see the facts installed by the row
        // before it.
        ResetAll();
        Screen(c.width, c.height);
        System(c.os, c.system);
        if (c.extension) Facts(c.xdpi, c.ydpi, c.name);
        EXPECT_NEAR(GpuRenderer::DetectScreenDpi(), c.expected, 1e-3) << c.what;
    }
}

// The detected 451.5555 ppi would make the 1101.45 pixel diagonal 2.44 inches, so the density in
// use is lowered to 1101.45 / 3.5 = 314.70. detectedDpi keeps the unbounded value, and the facts
// handed to the viewer carry the bounded one.
TEST_F(GpuRendererScreenTest, ScreenDpiKeepsTheDiagonalAboveThreeAndAHalfInches) {
    Screen(960, 540);
    System("Windows", 96);
    EXPECT_NEAR(GpuRenderer::GetScreenDpi(), std::hypot(960.0, 540.0) / 3.5, 1e-3);
    EXPECT_NEAR(GpuRenderer::GetScreenDpi(), 314.70, 0.01);
    EXPECT_DOUBLE_EQ(GpuRenderer::screenDiagonal, 3.5);
    EXPECT_NEAR(GpuRenderer::detectedDpi, 451.5555, 1e-4);
    EXPECT_NEAR(ViewerConfig::rendererFacts.screenDpi, GpuRenderer::screenDpi, 1e-9);
}

TEST_F(GpuRendererScreenTest, BoundsOfTheScreenSizeSetting) {
    Screen(1334, 750);
    System("iPhone", 96);
    EXPECT_NEAR(GpuRenderer::GetMaxDpi(), std::hypot(1334.0, 750.0) / 3.5, 1e-6);
    EXPECT_NEAR(GpuRenderer::GetMaxDpi(), 437.25, 0.01);
    // The diagonal is 1530.38 pixels, so this lower bound corresponds to a 10 inch screen, as the
    // upper one does to 3.5 inches.
    EXPECT_NEAR(GpuRenderer::GetMinDpi(), 153.04, 0.01);
    // Computed once.
    GpuRenderer::detectedDpi = 200;
    EXPECT_NEAR(GpuRenderer::GetMinDpi(), 153.04, 0.01);
}

TEST_F(GpuRendererScreenTest, NewSizeRescalesTheUserDensity) {
    Screen(2000, 1200);
    Facts(400, 400);
    // Detection has to run at the old size first: the later rescaling needs this 400 as its base.
    EXPECT_DOUBLE_EQ(GpuRenderer::GetScreenDpi(), 400);
    GpuRenderer::userDpi = 420;
    GpuRenderer::SetScreenSize(2000, 1000);  // the long side stays: detection gives the same
    EXPECT_DOUBLE_EQ(GpuRenderer::userDpi, 420);
    // A long side of 1000 pixels at 400 ppi is 63.5 mm: the 65 mm rule gives 390.77.
    GpuRenderer::SetScreenSize(1000, 600);
    EXPECT_NEAR(GpuRenderer::detectedDpi, 390.77, 0.01);
    // The user's density keeps its ratio to the detected one: 420 * 390.77 / 400 = 410.31.
    EXPECT_NEAR(GpuRenderer::userDpi, 410.31, 0.01);
    EXPECT_NEAR(GpuRenderer::screenDpi, 390.77, 0.01);
}

TEST_F(GpuRendererScreenTest, NoDensityAndNoPixelsGiveNoNaN) {
    // A system that reports 0 ppi counts as 96.
    platform::SystemInfo::Reset();
    platform::SystemInfo::SetDisplay(0, 0, 0);
    Screen(1280, 720);
    EXPECT_DOUBLE_EQ(GpuRenderer::DetectScreenDpi(), 96);
    // A 0 x 0 screen keeps the last density and computes no bounds.
    ResetAll();
    Screen(0, 0);
    EXPECT_DOUBLE_EQ(GpuRenderer::GetScreenDpi(), 96);
    // Zero stands for a bound that could not be computed, since there is no diagonal to divide.
    EXPECT_DOUBLE_EQ(GpuRenderer::GetMaxDpi(), 0);
    EXPECT_DOUBLE_EQ(GpuRenderer::GetMinDpi(), 0);
    EXPECT_FALSE(std::isnan(GpuRenderer::GetScreenDiagonal()));
    Screen(1280, 720);
    const double dpi = GpuRenderer::GetScreenDpi();
    GpuRenderer::SetScreenSize(0, 0);
    EXPECT_DOUBLE_EQ(GpuRenderer::GetScreenDpi(), dpi);
    GpuRenderer::UpdateViewSize();
    // The factor is 2 divided by a pixel size, so a zero size would make it infinite.
    EXPECT_TRUE(std::isfinite(GpuRenderer::pixelToClipX));
    GpuRenderer::SetScreenDpi(std::nan(""));
    EXPECT_DOUBLE_EQ(GpuRenderer::screenDpi, dpi);
}

TEST_F(GpuRendererScreenTest, ScreenDescriptionIsReadOnce) {
    Screen(1080, 1920);
    Facts(401, 402, "maker phone");
    GpuRenderer::ReadScreenInfo();
    EXPECT_DOUBLE_EQ(GpuRenderer::screenXDpi, 401);
    EXPECT_DOUBLE_EQ(CardboardParams::screenXdpi, 402);  // portrait: the long side is y
    EXPECT_EQ(GpuRenderer::deviceName, "maker phone");
    EXPECT_EQ(HeadTracker::state.deviceTurn, 0);
    // Emptying the source shows that the second read uses what was kept: reading again would lose
    // the 401.
    extension->screenDim.Set(std::nullopt);
    GpuRenderer::ReadScreenInfo();
    EXPECT_DOUBLE_EQ(GpuRenderer::screenXDpi, 401);
}

TEST_F(GpuRendererScreenTest, ViewSizesAndRotation) {
    Screen(800, 400);
    GpuRenderer::SetRotation(90);
    EXPECT_TRUE(GpuRenderer::viewRotated);
    EXPECT_EQ(GpuRenderer::viewWidth, 400);
    EXPECT_EQ(GpuRenderer::viewHeight, 800);
    // The factor follows the screen's own width of 800, not the view width, which is 400 after the
    // quarter turn.
    EXPECT_DOUBLE_EQ(GpuRenderer::pixelToClipX, 2.0 / 800);
    // The sideways ranges include their lower end and exclude their upper one: -135 up to but not
    // including -45, and 45 up to but not including 135.
    for (const double angle : {-135.0, -90.0, 45.0, 134.0}) {
        GpuRenderer::SetRotation(angle);
        EXPECT_TRUE(GpuRenderer::viewRotated) << angle;
    }
    for (const double angle : {-136.0, -45.0, 0.0, 44.0, 135.0, 180.0}) {
        GpuRenderer::SetRotation(angle);
        EXPECT_FALSE(GpuRenderer::viewRotated) << angle;
    }
    // Only a screen wider than it is high gets roll 0 here; the 0 x 0 screen falls on the portrait
    // side.
    EXPECT_EQ(GpuRenderer::DefaultScreenRoll(0, 0), 90);
    EXPECT_EQ(GpuRenderer::DefaultScreenRoll(400, 800), 90);
    EXPECT_EQ(GpuRenderer::DefaultScreenRoll(800, 400), 0);
    GpuRenderer::vrMode = true;
    GpuRenderer::SetRotation(0);
    EXPECT_EQ(GpuRenderer::GetEyeWidth(), 400);
    EXPECT_EQ(GpuRenderer::GetViewportWidth(), 400);
    GpuRenderer::SetRotation(90);
    // Eye sizes are in unrotated screen pixels. At 90 degrees the 400 pixel height is halved and
    // each eye keeps the full 800 width.
    EXPECT_EQ(GpuRenderer::GetEyeHeight(), 200);
    EXPECT_EQ(GpuRenderer::GetEyeWidth(), 800);
}

TEST_F(GpuRendererScreenTest, ScreenToViewByQuadrant) {
    Screen(300, 200);
    struct Case {
        double rotation;
        double x, y;
    };
    for (const Case c : {Case{0, 10, 20}, Case{-45, 10, 20}, Case{90, 20, 290}, Case{45, 20, 290},
                         Case{-90, 180, 10}, Case{180, 290, 180}, Case{-136, 290, 180}}) {
        // Set directly, so viewRotated and the view size are not refreshed; the mapping has to
        // come from the angle and the screen size. At 90 degrees the point (10, 20) becomes (y,
        // width - x) = (20, 290), at -90 (height - y, x) = (180, 10).
        GpuRenderer::rotation = c.rotation;
        const auto point = GpuRenderer::ScreenToView(10, 20);
        EXPECT_DOUBLE_EQ(point.x, c.x) << c.rotation;
        EXPECT_DOUBLE_EQ(point.y, c.y) << c.rotation;
    }
}

TEST_F(GpuRendererScreenTest, TouchThroughTheLens) {
    // Flat: unchanged.
    Screen(1000, 500);
    GpuRenderer::UpdateViewSize();
    auto flat = GpuRenderer::MapTouchToView(123, 45, false);
    EXPECT_DOUBLE_EQ(flat.x, 123);
    EXPECT_DOUBLE_EQ(flat.y, 45);
    // Landscape VR with a neutral lens: the eye's offset comes off, and the eye is chosen by the split axis.
    GpuRenderer::vrMode = true;
    // Both offsets apply along the split axis: X is taken off in the first eye and Y in the
    // second, which is why y stays 200 below.
    ViewerConfig::stereoOffsetX = 10;
    ViewerConfig::stereoOffsetY = 30;
    ViewerConfig::eyeViewportHeight = 500;
    auto left = GpuRenderer::MapTouchToView(100, 200, false);
    EXPECT_TRUE(GpuRenderer::lastTouchLeftEye);
    EXPECT_DOUBLE_EQ(left.x, 90);
    EXPECT_DOUBLE_EQ(left.y, 200);
    auto right = GpuRenderer::MapTouchToView(600, 200, false);
    EXPECT_FALSE(GpuRenderer::lastTouchLeftEye);
    // 600 lies 100 into the right half; less its offset of 30 that is 70, and adding the half's
    // start of 500 gives 570.
    EXPECT_DOUBLE_EQ(right.x, 570);
    // keepEye stays with the previous eye across the middle.
    auto kept = GpuRenderer::MapTouchToView(100, 200, true);
    EXPECT_FALSE(GpuRenderer::lastTouchLeftEye);
    // 100 - 30 = 70: the right eye's offset applies although the point lies in the left half,
    // where a fresh choice would give 90.
    EXPECT_DOUBLE_EQ(kept.x, 70);
    // Portrait VR: the split runs along y; the upper half is the left eye.
    Screen(500, 1000);
    GpuRenderer::SetRotation(90);
    ViewerConfig::eyeViewportHeight = 500;
    auto upper = GpuRenderer::MapTouchToView(200, 100, false);
    EXPECT_TRUE(GpuRenderer::lastTouchLeftEye);
    EXPECT_DOUBLE_EQ(upper.x, 200);
    EXPECT_DOUBLE_EQ(upper.y, 90);  // s = y - stereoOffsetX
    auto lowerKept = GpuRenderer::MapTouchToView(200, 900, true);
    EXPECT_TRUE(GpuRenderer::lastTouchLeftEye);
    // 900 - 10 = 890 with the kept left eye; choosing again would take the right eye and give 870.
    EXPECT_DOUBLE_EQ(lowerKept.y, 890);
    // While the head drives the camera, touches are taken as they are.
    PanoramaViewer::shell.cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    const auto head = GpuRenderer::MapTouchToView(200, 100, false);
    EXPECT_DOUBLE_EQ(head.x, 200);
    EXPECT_DOUBLE_EQ(head.y, 100);
    // The mode is shared state, and left set it would bypass the lens mapping checked next.
    PanoramaViewer::shell.cameraMode.clear();
    // Upside down in the viewer: the screen point is mirrored first.
    ViewerConfig::landscapeFlipped = true;
    auto flipped = GpuRenderer::MapTouchToView(200, 100, false);
    EXPECT_FALSE(GpuRenderer::lastTouchLeftEye);
    // On the 500 x 1000 screen (200, 100) mirrors to (300, 900). That is in the lower half, so the
    // right eye is chosen and y becomes 900 - 30 = 870.
    EXPECT_DOUBLE_EQ(flipped.x, 300);
    EXPECT_DOUBLE_EQ(flipped.y, 870);
}

}  // namespace
