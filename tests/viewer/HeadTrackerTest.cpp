// Head tracking from scripted extension answers and accelerometer samples: the angles and their changes,
// the extension's start-up and bias hand-over, tilt from gravity, head-bend turning, roll damping, the UI
// rotation's snapping and the debug text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "platform/device_extension.h"
#include "platform/sensors.h"
#include "render/GpuRenderer.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::EulerResult;
using Call = platform::ScriptableDeviceExtension::Call;

// Each test installs a scripted sensor source, feeds it an answer or a sample, calls Update() and
// reads the outcome through head. Update() starts whichever source it finds installed, so
// Extension() or Accelerometer() belongs before the first Update().
class HeadTrackerTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    // The tracker is destroyed first, so that it is gone before the sources it may listen to and
    // the static state it writes are reset.
    void TearDown() override {
        tracker.reset();
        ResetAll();
    }

    // The state of these classes is static and would carry over from one test to the next. The
    // tracker object is not touched and still remembers its earlier updates, so a test that resets
    // midway also makes a new tracker.
    static void ResetAll() {
        SensorHeadTracker::Reset();
        platform::Gyroscope::Reset();
        platform::Accelerometer::Reset();
        FrameClock::Reset();
        GpuRenderer::Reset();
        ViewerConfig::Reset();
        PanoramaViewer::Reset();
    }

    // The scriptable extension with orientation, and a gyroscope unless told otherwise.
    platform::ScriptableDeviceExtension& Extension(bool gyroscope = true) {
        // Install() takes the ownership and the fixture keeps a plain pointer for scripting. After
        // a ResetAll() that pointer is not to be used until this method has run again.
        auto made = std::make_unique<platform::ScriptableDeviceExtension>("", false);
        extension = made.get();
        extension->orientationSupported = true;
        extension->gyroSupported = gyroscope;
        platform::Gyroscope::Install(std::move(made));
        return *extension;
    }

    // Installed without an extension, this source sends the tracker down its accelerometer path.
    // The pointer kept here is borrowed in the same way as the extension's.
    platform::ScriptableAccelerometer& Accelerometer() {
        auto made = std::make_unique<platform::ScriptableAccelerometer>();
        accelerometer = made.get();
        platform::Accelerometer::Install(std::move(made));
        return *accelerometer;
    }

    static EulerResult Euler(double yaw, double pitch, double roll) {
        EulerResult e;
        e.e_yaw = yaw;
        e.e_pitch = pitch;
        e.e_roll = roll;
        e.e_fps = 60;
        return e;
    }

    // One update with the extension answering these angles.
    void UpdateWith(double yaw, double pitch, double roll) {
        // The answer stays set until it is replaced, so a plain Update() after this one reads the
        // same angles again.
        extension->euler.Set(Euler(yaw, pitch, roll));
        tracker->Update();
    }

    // One update after an accelerometer sample.
    void UpdateWithSample(double x, double y, double z) {
        // A sample reaches the tracker through the listener that an earlier Update() started, so
        // tests call Update() once before their first sample. Delivery has to come before the
        // Update() that is to work with the sample.
        accelerometer->Push({x, y, z});
        platform::Accelerometer::DeliverSamples();
        tracker->Update();
    }

    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        for (const Call& call : extension->calls) names.push_back(call.name);
        return names;
    }

    // Built together with the fixture, so before SetUp() resets the static state.
    std::unique_ptr<SensorHeadTracker> tracker = std::make_unique<SensorHeadTracker>();
    platform::ScriptableDeviceExtension* extension = nullptr;
    platform::ScriptableAccelerometer* accelerometer = nullptr;
    // Bound to the static state and not to a tracker, so it stays valid when a test replaces the
    // tracker.
    HeadTracker::State& head = HeadTracker::state;
};

TEST_F(HeadTrackerTest, DeltasFromTheSecondUpdateWrappedAcrossTheHalfTurn) {
    Extension();
    // A marker value: if the first update wrote any change at all, even 0, the 7 would be gone.
    head.headingDelta = head.pitchDelta = head.rollDelta = 7;
    UpdateWith(179, 10, -170);
    EXPECT_TRUE(tracker->updatesEachFrame);
    EXPECT_EQ(head.heading, 179);
    EXPECT_EQ(head.pitch, 10);
    EXPECT_EQ(head.roll, -170);
    // The first update computes no changes.
    EXPECT_EQ(head.headingDelta, 7);
    EXPECT_EQ(head.rollDelta, 7);
    // The heading goes from 179 to -179, a difference of -358, which wraps to 2. The roll goes
    // from -170 to 170, a difference of 340, which wraps to -20.
    UpdateWith(-179, 12, 170);
    EXPECT_DOUBLE_EQ(head.headingDelta, 2);
    EXPECT_DOUBLE_EQ(head.pitchDelta, 2);
    EXPECT_DOUBLE_EQ(head.rollDelta, -20);
    EXPECT_EQ(head.heading, -179);  // the heading itself is not wrapped
    // One whole turn below -179: the difference of -360 counts as no change.
    UpdateWith(-539, 12, 170);
    EXPECT_EQ(head.heading, -539);
    EXPECT_DOUBLE_EQ(head.headingDelta, 0);
}

// The sum is wrapped into the half turns, unlike the heading: 100 + 90 = 190 becomes -170, and
// -100 - 90 = -190 becomes 170.
TEST_F(HeadTrackerTest, DeviceTurnAddsToTheRoll) {
    Extension();
    head.deviceTurn = 90;
    UpdateWith(0, 0, 100);
    EXPECT_EQ(head.roll, -170);
    head.deviceTurn = -90;
    UpdateWith(0, 0, -100);
    EXPECT_EQ(head.roll, 170);
}

TEST_F(HeadTrackerTest, HeadBendTurnsTheViewWithoutAGyroscope) {
    struct Case {
        double roll;
        bool flipped;
        double delta;
        int turned;  // 1 left, -1 right, 0 unchanged
    };
    // A bend of 3 degrees lies in the dead zone, 10 gives a quarter and 40 gives 1. With the
    // landscape flipped the bend is measured from the half turn: -170 is 10 degrees past 180 and
    // so turns left by 0.25, while 180 itself is upright.
    const Case cases[] = {{3, false, 0, 0},     {10, false, 0.25, 1},  {40, false, 1, 1},
                          {-40, false, -1, -1}, {-170, true, 0.25, 1}, {170, true, -0.25, -1},
                          {180, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "roll " << c.roll << (c.flipped ? " flipped" : ""));
        ResetAll();
        tracker = std::make_unique<SensorHeadTracker>();
        Extension(false);
        GpuRenderer::vrMode = true;
        ViewerConfig::landscapeFlipped = c.flipped;
        UpdateWith(0, 0, c.roll);
        // Changes are computed from the second update on, so the same angles are sent twice. The
        // sensor's own heading stays 0, which leaves the head bend as the one source of the
        // heading change.
        UpdateWith(0, 0, c.roll);
        EXPECT_NEAR(head.headingDelta, c.delta, 1e-12);
        EXPECT_EQ(head.turnedLeft, c.turned == 1);
        EXPECT_EQ(head.turnedRight, c.turned == -1);
    }
    // The turn slows toward the poles, and needs VR.
    ResetAll();
    tracker = std::make_unique<SensorHeadTracker>();
    Extension(false);
    GpuRenderer::vrMode = true;
    // A roll of 40 gives 1 at pitch 0, as in the table above; at pitch 45 half of it is left.
    UpdateWith(0, 45, 40);
    UpdateWith(0, 45, 40);
    EXPECT_NEAR(head.headingDelta, 0.5, 1e-12);
    GpuRenderer::vrMode = false;
    UpdateWith(0, 45, 40);
    EXPECT_EQ(head.headingDelta, 0);
}

// The sensor's heading moves from 0 to 30 here and still gives no heading change, because without
// gyroscope and compass it is not used for turning.
TEST_F(HeadTrackerTest, WithoutGyroscopeAndCompassTheRollSettlesTowardThePoles) {
    Extension(false);
    UpdateWith(0, 40, 10);
    // The roll reading moves by 8, from 10 to 18, but at pitch 40 a quarter of that counts: the
    // change is 2 and the roll 10 + 2 = 12, not the 18 that was read.
    UpdateWith(30, 40, 18);
    EXPECT_EQ(head.headingDelta, 0);
    EXPECT_DOUBLE_EQ(head.rollDelta, 2);
    EXPECT_DOUBLE_EQ(head.roll, 12);
    // So close to the pole the roll is held: a reading of 40 leaves it at 12.
    UpdateWith(30, 85, 40);
    EXPECT_EQ(head.rollDelta, 0);
    EXPECT_DOUBLE_EQ(head.roll, 12);
}

TEST_F(HeadTrackerTest, UiRotationSnapsWithHysteresisAndKeepsPhonesRightWayUp) {
    struct Case {
        int from;
        double roll, pitch;
        int startTurn;
        double diagonal;
        int expected;
    };
    // A start value of -1 means no rotation chosen yet. From 0 the roll has to pass 45 by a margin
    // before it snaps: 48 stays, 55 gives 90, and back from 90 a roll of 45 stays while 39 gives
    // 0. A 5 inch screen refuses 180 unless it started that way round; an 8 inch screen accepts
    // it. A steep pitch, -70 or 50, keeps the present rotation, but from -1 there is none to keep,
    // so 80 gives 90. The last row stays undecided, as 180 is refused.
    const Case cases[] = {
        {-1, 44, 0, 0, 5, 0},   {0, 48, 0, 0, 5, 0},     {0, 55, 0, 0, 5, 90},     {90, 45, 0, 0, 5, 90},
        {90, 39, 0, 0, 5, 0},   {0, 175, 0, 0, 5, 0},    {0, 175, 0, 0, 8, 180},   {0, -175, 0, 0, 5, 0},
        {0, 100, 0, 90, 5, 0},  {0, -100, 0, -90, 5, 0}, {0, -100, 0, 90, 5, -90}, {0, 175, 0, 180, 5, 180},
        {0, 80, -70, 0, 5, 0},  {0, 80, 50, 0, 5, 0},    {-1, 80, -70, 0, 5, 90},  {-1, -45, 0, 0, 5, 0},
        {-1, 175, 0, 0, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " roll " << c.roll << " pitch " << c.pitch
                                        << " start " << c.startTurn << " diagonal " << c.diagonal);
        // Each case writes its own start rotation, start turn and diagonal, so the rows do not
        // depend on one another without a reset between them.
        head.uiRotation = c.from;
        head.startDeviceTurn = c.startTurn;
        GpuRenderer::screenDiagonal = c.diagonal;
        tracker->UpdateUiRotation(c.roll, c.pitch);
        EXPECT_EQ(head.uiRotation, c.expected);
    }
}

TEST_F(HeadTrackerTest, ExtensionStartsOnceWithTheBiasesWrittenFirst) {
    auto& e = Extension();
    SensorHeadTracker::sensorState.gyroBiasX = 0.1;
    SensorHeadTracker::sensorState.gyroBiasY = 0.2;
    SensorHeadTracker::sensorState.gyroBiasZ = 0.3;
    UpdateWith(0, 0, 0);
    // The biases have to be in place before InitOrientation, which starts the fusion with them.
    // Its second argument is the sleep mode and its third the compass, as the later calls show
    // when each is switched on.
    const std::vector<Call> start = {{"isOrientationSupported", {}},
                                     {"isGyroSupported", {}},
                                     {"isCompassSupported", {}},
                                     {"_gyro_x_bias", {"0.1"}},
                                     {"_gyro_y_bias", {"0.2"}},
                                     {"_gyro_z_bias", {"0.3"}},
                                     {"InitOrientation", {"true", "false", "false"}},
                                     {"GetEuler", {}}};
    // The longer list is accepted because the update goes on to write the biases back after
    // GetEuler. The size check also keeps the iterators below within the list.
    ASSERT_GE(e.calls.size(), start.size());
    EXPECT_EQ(std::vector<Call>(e.calls.begin(), e.calls.begin() + static_cast<long>(start.size())), start);
    EXPECT_TRUE(head.hasOrientationExtension);
    EXPECT_TRUE(tracker->HasOrientation());

    // Later updates start nothing again; a new sleep mode is passed on.
    e.calls.clear();
    UpdateWith(0, 0, 0);
    const std::vector<std::string> names = CallNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "InitOrientation"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "UpdateSpeedOrientation"), 0);
    // The second argument turns true with the sleep mode. The change is passed on once, ahead of
    // the reading; the update after it begins with GetEuler again.
    PanoramaViewer::shell.sleepMode = true;
    e.calls.clear();
    UpdateWith(0, 0, 0);
    EXPECT_EQ(e.calls.front(), (Call{"UpdateSpeedOrientation", {"true", "true", "false"}}));
    e.calls.clear();
    UpdateWith(0, 0, 0);
    EXPECT_EQ(e.calls.front().name, "GetEuler");

    // A bias read from the settings goes to the running extension once.
    SensorHeadTracker::sensorState.gyroBiasX = 0.4;
    SensorHeadTracker::sensorState.gyroBiasY = 0.5;
    SensorHeadTracker::sensorState.gyroBiasZ = 0.6;
    // The flag asks for the hand-over: the three values are written first, then updateGyroBias
    // makes the extension take them, and the speed is set anew. The update clears the flag, so the
    // next one does not repeat this.
    SensorHeadTracker::sensorState.gyroBiasLoaded = true;
    e.calls.clear();
    UpdateWith(0, 0, 0);
    const std::vector<Call> handOver = {{"_gyro_x_bias", {"0.4"}},
                                        {"_gyro_y_bias", {"0.5"}},
                                        {"_gyro_z_bias", {"0.6"}},
                                        {"updateGyroBias", {"true"}},
                                        {"UpdateSpeedOrientation", {"true", "true", "false"}}};
    EXPECT_EQ(std::vector<Call>(e.calls.begin(), e.calls.begin() + 5), handOver);
    EXPECT_FALSE(SensorHeadTracker::sensorState.gyroBiasLoaded);

    // Every reading brings the extension's own estimate back, and hands it straight on.
    EulerResult reading = Euler(0, 0, 0);
    reading.e_gyro_x_bias = 0.01;
    reading.e_gyro_y_bias = -0.02;
    reading.e_gyro_z_bias = 0.03;
    e.euler.Set(reading);
    e.calls.clear();
    tracker->Update();
    EXPECT_EQ(SensorHeadTracker::sensorState.gyroBiasY, -0.02);
    // The whole list is compared, so the estimate goes back as plain values, without
    // updateGyroBias or another speed call.
    const std::vector<Call> back = {{"GetEuler", {}},
                                    {"_gyro_x_bias", {"0.01"}},
                                    {"_gyro_y_bias", {"-0.02"}},
                                    {"_gyro_z_bias", {"0.03"}}};
    EXPECT_EQ(e.calls, back);
}

// The compass is supported from the start but not chosen, so the first update starts the fusion
// without it. Choosing it later makes the third argument true and runs the start-up again from
// isGyroSupported.
TEST_F(HeadTrackerTest, CompassChosenWhileTheFusionDoesNotUseItRestartsTheFusion) {
    auto& e = Extension();
    e.compassSupported = true;
    UpdateWith(0, 0, 0);
    head.useCompass = true;
    e.calls.clear();
    UpdateWith(0, 0, 0);
    ASSERT_GE(e.calls.size(), 3u);
    EXPECT_EQ(e.calls[0].name, "_useCompass");
    EXPECT_EQ(e.calls[1], (Call{"UpdateSpeedOrientation", {"true", "false", "true"}}));
    EXPECT_EQ(e.calls[2].name, "isGyroSupported");
}

TEST_F(HeadTrackerTest, TheExtensionReplacesARunningAccelerometer) {
    Accelerometer();
    Extension();
    // Stands in for an accelerometer that was started before the extension became available. The
    // update has to drop the object as well as clear the active flag.
    tracker->accelerometer = std::make_unique<platform::Accelerometer>();
    tracker->accelerometer->Listen([](const platform::AccelerometerSample&) {});
    head.accelerometerActive = true;
    UpdateWith(0, 0, 0);
    EXPECT_FALSE(tracker->accelerometer);
    EXPECT_FALSE(head.accelerometerActive);
    // Its samples no longer reach the tracker.
    accelerometer->Push({0, 0, 1});
    platform::Accelerometer::DeliverSamples();
    EXPECT_FALSE(tracker->newAccSample);
}

TEST_F(HeadTrackerTest, NullOrNonFiniteAnswersKeepTheAngles) {
    auto& e = Extension();
    UpdateWith(20, -10, 30);
    head.uiRotation = -1;
    // Without an answer the angles of the last good one stay. A roll of 30 with no rotation chosen
    // yet gives a UI rotation of 0.
    e.euler.Set(std::nullopt);
    tracker->Update();
    EXPECT_EQ(head.heading, 20);
    EXPECT_EQ(head.pitch, -10);
    EXPECT_EQ(head.roll, 30);
    EXPECT_EQ(head.uiRotation, 0);  // still recomputed from the kept angles
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The kept heading of 20 is compared with itself, so the change is 0 and no NaN gets into it.
    UpdateWith(nan, inf, -inf);
    EXPECT_EQ(head.heading, 20);
    EXPECT_EQ(head.pitch, -10);
    EXPECT_EQ(head.roll, 30);
    EXPECT_EQ(head.headingDelta, 0);
}

TEST_F(HeadTrackerTest, SensorRateFromTheExtension) {
    auto& e = Extension();
    struct Case {
        double fps, rate, period;
    };
    // The period is 1 / rate for a positive rate, 1 / 50 = 0.02. For 0 and -5 it is 0, not
    // infinite or negative, while the rate itself is stored as it came.
    for (const Case& c : {Case{50, 50, 0.02}, Case{0, 0, 0}, Case{-5, -5, 0}}) {
        EulerResult reading = Euler(0, 0, 0);
        reading.e_fps = c.fps;
        e.euler.Set(reading);
        tracker->Update();
        EXPECT_EQ(FrameClock::state.sensorRate, c.rate) << c.fps;
        EXPECT_DOUBLE_EQ(FrameClock::state.sensorPeriod, c.period) << c.fps;
    }
}

TEST_F(HeadTrackerTest, GyroAnglesIntegrateOverTheFramePeriod) {
    auto& e = Extension();
    FrameClock::state.framePeriod = 0.02;
    EulerResult reading = Euler(0, 0, 0);
    reading.e_gyro_x = 1;
    reading.e_gyro_z = -2;
    e.euler.Set(reading);
    tracker->Update();
    // Both updates add rate times frame period, the first one included: 2 x 1 x 0.02 = 0.04 and 2
    // x -2 x 0.02 = -0.08.
    tracker->Update();
    EXPECT_DOUBLE_EQ(SensorHeadTracker::sensorState.gyroAngleX, 0.04);
    EXPECT_DOUBLE_EQ(SensorHeadTracker::sensorState.gyroAngleZ, -0.08);
}

TEST_F(HeadTrackerTest, TiltFromLowPassedGravity) {
    Accelerometer();
    // This update starts the accelerometer; there is no orientation until a sample has arrived.
    tracker->Update();
    EXPECT_TRUE(head.accelerometerActive);
    EXPECT_EQ(accelerometer->requestedIntervalMs, 5);
    EXPECT_FALSE(tracker->HasOrientation());
    // The first sample is gravity as it stands: upright, level.
    UpdateWithSample(0, 1, 0);
    EXPECT_TRUE(tracker->HasOrientation());
    EXPECT_NEAR(head.roll, 0, 1e-12);
    EXPECT_NEAR(head.pitch, 0, 1e-12);
    EXPECT_EQ(head.uiRotation, 0);
    // Then gravity follows each sample by a tenth.
    UpdateWithSample(1, 0, 0);
    // 0.9 of the old (0, 1, 0) plus 0.1 of the new (1, 0, 0) is (0.1, 0.9, 0), a tilt of some 6.3
    // degrees.
    EXPECT_NEAR(tracker->gravityX, 0.1, 1e-12);
    EXPECT_NEAR(tracker->gravityY, 0.9, 1e-12);
    EXPECT_NEAR(tracker->tiltRoll, std::atan2(0.1, 0.9) * 180 / std::numbers::pi, 1e-9);
    // Without gyroscope the roll change is damped by the pitch, here 0.
    EXPECT_NEAR(head.roll, tracker->tiltRoll, 1e-9);
    // Screen up, flat: looking straight down.
    for (int i = 0; i < 200; ++i) UpdateWithSample(0, 0, 1);
    EXPECT_NEAR(head.pitch, -90, 0.01);
}

TEST_F(HeadTrackerTest, NonFiniteSamplesAreIgnored) {
    Accelerometer();
    tracker->Update();
    UpdateWithSample(0, 1, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One NaN let into the low-pass would stay in gravity for good, since each new value is built
    // on the old one. Such samples are dropped before they are counted or mixed in.
    UpdateWithSample(nan, 0, 0);
    UpdateWithSample(0, std::numeric_limits<double>::infinity(), 0);
    EXPECT_EQ(tracker->accSampleCount, 1);
    EXPECT_EQ(tracker->gravityX, 0);
    EXPECT_EQ(tracker->gravityY, 1);
    // The filter goes on from (0, 1, 0) as if the two bad samples had not come.
    UpdateWithSample(1, 0, 0);
    EXPECT_NEAR(tracker->gravityX, 0.1, 1e-12);
    EXPECT_TRUE(std::isfinite(head.roll) && std::isfinite(head.pitch));
}

TEST_F(HeadTrackerTest, NoSensorsKeepsTryingTheAccelerometer) {
    auto& source = Accelerometer();
    source.supported = false;
    tracker->Update();
    tracker->Update();
    EXPECT_FALSE(head.accelerometerActive);
    EXPECT_FALSE(tracker->HasOrientation());
    // The failed starts leave nothing behind that blocks a later one: the next update finds the
    // source supported and starts it.
    source.supported = true;
    tracker->Update();
    EXPECT_TRUE(head.accelerometerActive);
}

TEST_F(HeadTrackerTest, AccelerometerPeriodWhileRatesAreMeasured) {
    Accelerometer();
    tracker->measureRates = true;
    tracker->Update();
    for (const int ms : {1000, 1010, 1030}) {
        // The period is measured on the frame clock, so the time is set before the sample is
        // delivered. The first sample has no predecessor and gives no period yet.
        FrameClock::state.nowSeconds = ms * 0.001;
        UpdateWithSample(0, 1, 0);
    }
    // 10 ms, then 0.98 of it and 0.02 of the next 20 ms.
    EXPECT_NEAR(tracker->accPeriod, 0.98 * 0.01 + 0.02 * 0.02, 1e-12);
    // A gap of almost 49 seconds would bring the smoothed period to about 0.99; it is held at 0.2.
    FrameClock::state.nowSeconds = 50;
    UpdateWithSample(0, 1, 0);
    EXPECT_EQ(tracker->accPeriod, 0.2);
}

TEST_F(HeadTrackerTest, DebugTextCutTowardZeroWithRatesOfPeriodsMinusOneAndZero) {
    head.accelerometerActive = true;
    head.hasOrientationExtension = true;
    tracker->accPeriod = -1;
    tracker->gyroPeriod = 0;
    tracker->magPeriod = 0.02;
    SensorHeadTracker::sensorState.gyroBiasX = 0.123456;
    SensorHeadTracker::sensorState.gyroBiasY = -0.00004;
    SensorHeadTracker::sensorState.gyroBiasZ = 0;
    head.heading = 12.39;
    head.pitch = -7.89;
    head.roll = 0.04;
    tracker->accX = 0.129;
    tracker->accY = -0.999;
    tracker->accZ = 1;
    SensorHeadTracker::sensorState.gyroX = -0.019;
    // Rates are 1 / period, so a period of 0 prints Infinity and 0.02 prints 50. Biases are
    // rounded to four decimals, 0.123456 to 0.1235, and a tiny negative one prints 0 without a
    // sign. Angles are cut to one decimal and readings to two, so -7.89 gives -7.8 and -0.999
    // gives -0.99.
    EXPECT_EQ(tracker->GetDebugText(),
              "A-RATE: -1\n"
              "Infinity -1 50\n"
              "0.1235\n"
              "0\n"
              "0\n"
              "YAW: 12.3\n"
              "PITCH: -7.8\n"
              "ROLL: 0\n"
              "ACC-X: 0.12\n"
              "ACC-Y: -0.99\n"
              "ACC-Z: 1\n"
              "GYRO-X: -0.01\n"
              "GYRO-Y: 0\n"
              "GYRO-Z: 0\n");
}

}  // namespace
