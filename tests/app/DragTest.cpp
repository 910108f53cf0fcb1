/*
 * A stage point becomes a direction through ScreenToAngles, and StartDrag followed by Drag turns
 * the view so that the grabbed direction stays under the pointer. The tests set the drawn view and
 * its target by hand, drag between two points and compare the new view with the tangent geometry.
 * Drag also derives speeds from the view's change since the last sample, so those tests set the
 * clock before each call. The last test feeds sizes, fields of view and points at which that
 * geometry breaks down.
 */
#include "app/InputFixture.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double DEG = std::numbers::pi / 180;

class DragTest : public InputTest {
protected:
    // The focal length of the view's field of view across the stage's longer side.
    double Focal(double fov) const { return WIDTH / 2.0 / std::tan(fov / 2 * DEG); }
    void ExpectFiniteView(const std::string& name) const {
        for (const double v :
             {Shell().viewYaw, Shell().viewPitch, viewer->yawTarget, viewer->pitchTarget, viewer->yawSmoothed,
              viewer->pitchSmoothed, viewer->yawVelocity, viewer->pitchVelocity})
            EXPECT_TRUE(std::isfinite(v)) << name;
    }
};

TEST_F(DragTest, ScreenToAnglesSigns) {
    using P = PanoramaViewer;
    struct Case {
        const char* name;
        double yaw, pitch, roll, x, y;
        double expectYaw, expectPitch;
    };
    const double f = Focal(72);
    // With a focal length of 400 / tan(36) = 550.6 pixels, ten degrees off the axis lie 97.1
    // pixels from the centre.
    const double tenDegrees = f * std::tan(10 * DEG);
    const Case cases[] = {
        {"the centre", 0, 0, 0, 400, 300, 0, 0},
        {"right of the centre", 0, 0, 0, 400 + tenDegrees, 300, 10, 0},
        {"below the centre", 0, 0, 0, 400, 300 + tenDegrees, 0, 10},
        {"a turned camera's centre", 30, -20, 0, 400, 300, -30, 20},
        {"turned by the roll, right becomes above", 0, 0, 90, 400 + tenDegrees, 300, 0, -10},
    };
    for (const Case& c : cases) {
        Shell().roll = c.roll;
        const auto a = P::ScreenToAngles(c.yaw, c.pitch, 72, WIDTH, HEIGHT, c.x, c.y);
        EXPECT_NEAR(a.yaw, c.expectYaw, 1e-9) << c.name;
        EXPECT_NEAR(a.pitch, c.expectPitch, 1e-9) << c.name;
    }
}

TEST_F(DragTest, AVerticalDragOfTenDegreesRaisesThePitchByTen) {
    const double tenDegrees = Focal(72) * std::tan(10 * DEG);
    viewer->StartDrag(400, 300);
    viewer->Drag(400, 300 + tenDegrees);
    EXPECT_NEAR(Shell().viewPitch, 10, 1e-9);
    EXPECT_EQ(viewer->pitchTarget, Shell().viewPitch);
    EXPECT_EQ(viewer->pitchSmoothed, Shell().viewPitch);
    EXPECT_NEAR(Shell().viewYaw, 0, 1e-9);
}

TEST_F(DragTest, AHorizontalDragKeepsTheGrabbedPointAlsoAtAPitchedView) {
    for (const double pitch : {0.0, 25.0, -40.0}) {
        Shell().viewYaw = viewer->yawTarget = 15;
        Shell().viewPitch = pitch;
        // The pointer goes from 150 pixels right of the centre to 150 pixels left of it on the
        // middle row, so the yaw alone has to carry the point.
        const auto grabbed = PanoramaViewer::ScreenToAngles(15, pitch, 72, WIDTH, HEIGHT, 550, 300);
        viewer->StartDrag(550, 300);
        viewer->Drag(250, 300);
        const auto under =
            PanoramaViewer::ScreenToAngles(Shell().viewYaw, Shell().viewPitch, 72, WIDTH, HEIGHT, 250, 300);
        EXPECT_NEAR(under.yaw, grabbed.yaw, 1e-6) << pitch;
        EXPECT_NEAR(Shell().viewPitch, pitch, 1e-9) << pitch;
        EXPECT_EQ(viewer->yawTarget, Shell().viewYaw);
    }
}

TEST_F(DragTest, OnTheCentreLineTheTargetYawStays) {
    Shell().viewYaw = viewer->yawTarget = 5;
    viewer->StartDrag(300, 300);
    viewer->yawTarget = 17;
    viewer->Drag(400.05, 310);
    EXPECT_EQ(Shell().viewYaw, 17);
    // At a pitch of 90 a point on the middle row has a depth of cos(90) = 0, so no yaw can be
    // solved and the passed 9 comes back.
    EXPECT_EQ(PanoramaViewer::YawKeepingPoint(0, 0, 72, WIDTH, HEIGHT, 300, 300, 500, 300, 9, 90), 9)
        << "a pitch that leaves no depth";
}

TEST_F(DragTest, VelocityFromEarlierFramesCutToTwiceTheFieldOfView) {
    SetNow(1000);
    viewer->StartDrag(400, 300);
    // The view moved since the sample: 100 degrees in 100 ms, then 1 degree in 100 ms.
    Shell().viewYaw = 100;
    Shell().viewPitch = -1;
    SetNow(1100);
    viewer->Drag(410, 300);
    // 100 degrees in 0.1 s would be 1000 per second; the limit is 2 * 72 = 144. The pitch's -1
    // degree gives -10, which shows that the speed is taken before this drag moves the view.
    EXPECT_EQ(viewer->yawVelocity, 144);
    EXPECT_NEAR(viewer->pitchVelocity, -10, 1e-9);
    EXPECT_EQ(viewer->dragSampleTime, 1100);
    // The same time again: no new sample.
    viewer->yawVelocity = 0;
    viewer->Drag(420, 300);
    EXPECT_EQ(viewer->yawVelocity, 0);
    // Across the back of the sphere the shorter way counts.
    Shell().viewYaw = 170;
    viewer->StartDrag(400, 300);
    // From 170 to -175 is +15 degrees the short way; the plain difference of -345 would give the
    // speed the wrong sign.
    Shell().viewYaw = -175;
    SetNow(1200);
    viewer->Drag(400, 300);
    EXPECT_NEAR(viewer->yawVelocity, 144, 1e-9);  // 15 degrees in 100 ms is 150, cut
}

TEST_F(DragTest, DegenerateInputsGiveNoNaN) {
    struct Case {
        const char* name;
        int width, height;
        double fov;
        double x, y;
    };
    // A field of view of 0 makes the tangent 0 and the focal length infinite, 180 brings the focal
    // length down to almost 0, and squares of 1e300 overflow.
    const Case cases[] = {
        {"zero stage", 0, 0, 72, 10, 10},
        {"no field of view", 800, 600, 0, 10, 10},
        {"a half turn of field of view", 800, 600, 180, 10, 10},
        {"a point far out", 800, 600, 72, 1e300, -1e300},
    };
    for (const Case& c : cases) {
        SetUp();
        platform::HeadlessStage::Current()->Resize(std::max(c.width, 1), std::max(c.height, 1));
        if (c.width == 0) platform::Stage::DispatchResize(0, 0);
        Shell().viewFov = c.fov;
        SetNow(10);
        viewer->StartDrag(c.x, c.y);
        Shell().viewYaw = 3;
        SetNow(20);
        viewer->Drag(c.y, c.x);
        ExpectFiniteView(c.name);
        const auto a = PanoramaViewer::ScreenToAngles(1, 2, c.fov, c.width, c.height, c.x, c.y);
        EXPECT_TRUE(std::isfinite(a.yaw) && std::isfinite(a.pitch)) << c.name;
        EXPECT_TRUE(std::isfinite(
            PanoramaViewer::YawKeepingPoint(1, 2, c.fov, c.width, c.height, 0, 0, c.x, c.y, 4, 5)))
            << c.name;
        TearDown();
    }
    // The loop ends with a TearDown and the framework runs another one after the body, so the
    // fixture has to be set up again.
    SetUp();
}

}  // namespace
