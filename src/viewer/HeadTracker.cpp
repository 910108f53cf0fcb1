/*
 * Turns the phone's motion sensors into heading, pitch and roll, and into their changes from one
 * update to the next, all kept in static state that outlives a tracker object. An update first
 * starts or adjusts the sensor extension, falls back to the accelerometer when there is no
 * extension, then takes the angles, works out the changes and stores the angles as the base for
 * the next update. Accelerometer samples are only filtered when they arrive; the update turns them
 * into a tilt. The quarter turn of the user interface follows the roll, and in VR mode a sideways
 * head bend can turn the view.
 */
#include "viewer/HeadTracker.h"

#include <cmath>
#include <numbers>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "platform/device_extension.h"
#include "render/GpuRenderer.h"
#include "ui/NumberText.h"
#include "viewer/ViewerConfig.h"

HeadTracker::State HeadTracker::state;
SensorHeadTracker::SensorState SensorHeadTracker::sensorState;

namespace {

using platform::Gyroscope;

constexpr int ACCELEROMETER_INTERVAL_MS = 5;
// The share of the old gravity estimate that survives each sample; the new sample gets the
// remaining tenth.
constexpr double GRAVITY_KEEP = 0.9;
constexpr double ACC_PERIOD_KEEP = 0.98;
// In seconds. Keeps one long pause between samples from spoiling the averaged period.
constexpr double ACC_PERIOD_MAX = 0.2;
// UI rotation: the pitch window in which it follows the roll, and the hysteresis.
constexpr double UI_PITCH_LOW = -60;
constexpr double UI_PITCH_HIGH = 45;
// Above the 45 degrees of the midpoint, so the interface does not flicker there: it goes from 0 to
// 90 once the roll passes 50, and back only below 40.
constexpr double UI_HYSTERESIS = 50;
constexpr double PHONE_DIAGONAL_LIMIT = 6.5;
// Head-bend turning: the pitch beyond which nothing turns, the dead zone and the largest bend counted.
constexpr double BEND_PITCH_LIMIT = 80;
constexpr double BEND_DEAD_ZONE = 5;
constexpr double BEND_LIMIT = 20;
// Degrees of heading per update for each degree of counted bend: the full 20 turn the view by 1
// degree.
constexpr double BEND_RATE = 0.05;

double Degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

// A change of angle into -180..180.
double WrappedDelta(double d) {
    // One correction is enough for the difference of two angles within -180..180: from 179 to -179
    // is -358, which becomes 2.
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Keeps the previous value of a reading that is not a finite number.
void Take(double& field, double value) {
    if (std::isfinite(value)) field = value;
}

// The tracker's gyroscope bias into the extension's fusion.
void WriteBiases() {
    const auto& sensors = SensorHeadTracker::sensorState;
    Gyroscope::_gyro_x_bias(sensors.gyroBiasX);
    Gyroscope::_gyro_y_bias(sensors.gyroBiasY);
    Gyroscope::_gyro_z_bias(sensors.gyroBiasZ);
}

std::string Number(double x) {
    return NumberText::Format(x);
}

// Cuts toward zero instead of rounding, so -1.29 with one decimal shows as -1.2. Infinity and NaN
// pass through unchanged.
double CutTo(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::isfinite(x) ? std::trunc(x * scale) / scale : x;
}

}  // namespace

HeadTracker::HeadTracker() {
    state.roll = 0;
}

bool HeadTracker::HasOrientation() const {
    return state.hasOrientationExtension;
}

std::string HeadTracker::GetDebugText() {
    return "YAW: " + Number(CutTo(state.heading, 1)) + "\nPITCH: " + Number(CutTo(state.pitch, 1)) +
           "\nROLL: " + Number(CutTo(state.roll, 1)) + "\n";
}

void HeadTracker::Update() {
    UpdateUiRotation(state.roll, state.pitch);
}

void HeadTracker::UpdateTilt() {}

// Sets uiRotation to the multiple of 90 nearest the roll. While it is still -1, no rotation has
// been chosen, and neither the pitch window nor the hysteresis holds back the first choice.
void HeadTracker::UpdateUiRotation(double roll, double pitch) {
    int& rotation = state.uiRotation;
    if (rotation != -1 && !(pitch > UI_PITCH_LOW && pitch < UI_PITCH_HIGH)) return;
    // The conversion to int below is undefined for a NaN or an infinity.
    if (!std::isfinite(roll)) return;
    const int previous = rotation;
    double d = roll - rotation;
    // Measures the short way round: rotation 180 and roll -170 differ by 10, not by -350.
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    if (rotation != -1 && std::fabs(d) <= UI_HYSTERESIS) return;
    // Rounding yields 180 or -180 for the same position, depending on the sign of the roll, so the
    // check below tests for both.
    rotation = 90 * static_cast<int>(std::floor(roll / 90 + 0.5));
    // Phones are not turned upside down against the way they were started.
    const int start = state.startDeviceTurn;
    if (start != 180 && GpuRenderer::GetScreenDiagonal(false) < PHONE_DIAGONAL_LIMIT) {
        const bool upsideDown = start == 90    ? rotation == 90
                                : start == -90 ? rotation == -90
                                               : rotation == 180 || rotation == -180;
        // Going back may restore -1, in which case the next call chooses afresh.
        if (upsideDown) rotation = previous;
    }
}

SensorHeadTracker::SensorHeadTracker() {
    updatesEachFrame = true;
}

bool SensorHeadTracker::HasOrientation() const {
    if (state.hasOrientationExtension) return true;
    // An active accelerometer alone is not enough: until its first usable sample there is no
    // gravity to take a tilt from.
    return state.accelerometerActive && accSampleCount > 0;
}

void SensorHeadTracker::Update() {
    const bool sleepMode = PanoramaViewer::shell.sleepMode;
    StepOrientationExtension(sleepMode);
    // The accelerometer is tried at every update while there is neither it nor the extension.
    if (!state.hasOrientationExtension && !state.accelerometerActive) StartAccelerometer();
    UpdateAngles();
    // The first update has no earlier angles to compare with.
    if (updateCount > 0) UpdateDeltas();
    ++updateCount;
    // Stored only after UpdateDeltas, which may replace the roll with a damped one; that damped
    // roll is the base for the next update.
    lastHeading = state.heading;
    state.lastPitch = state.pitch;
    state.lastRoll = state.roll;
}

// The sensor extension: started once, told of a new sleep mode or compass choice, given the bias.
void SensorHeadTracker::StepOrientationExtension(bool sleepMode) {
    // At most one of the branches below runs per update, so a freshly loaded bias waits while the
    // extension is being started or switched.
    auto& s = state;
    auto& sensors = sensorState;
    if (!s.hasOrientationExtension && !extensionInitTried) {
        // Set before the outcome is known: an extension that is not supported is not asked for
        // again, and Update turns to the accelerometer.
        extensionInitTried = true;
        s.hasOrientationExtension = Gyroscope::isOrientationSupported();
        s.hasGyroscope = Gyroscope::isGyroSupported();
        s.hasCompass = Gyroscope::isCompassSupported();
        if (s.hasOrientationExtension) {
            // The biases go in before InitOrientation, so they are already in place when the
            // orientation starts.
            WriteBiases();
            Gyroscope::InitOrientation(true, sleepMode, s.useCompass);
            lastSleepMode = sleepMode;
            if (accelerometer) {
                accelerometer->StopListening();
                accelerometer.reset();
                s.accelerometerActive = false;
            }
        }
    } else if (s.hasOrientationExtension && (sleepMode != lastSleepMode ||
                                             (s.hasGyroscope && s.useCompass && !Gyroscope::_useCompass()))) {
        Gyroscope::UpdateSpeedOrientation(true, sleepMode, s.useCompass);
        if (s.hasGyroscope && s.useCompass) {
            // Asked again after the compass was requested, since the flags steer the damping and
            // the head-bend turning.
            s.hasGyroscope = Gyroscope::isGyroSupported();
            s.hasCompass = Gyroscope::isCompassSupported();
        }
        lastSleepMode = sleepMode;
    } else if (s.hasOrientationExtension && sensors.gyroBiasLoaded) {
        WriteBiases();
        Gyroscope::updateGyroBias(true);
        Gyroscope::UpdateSpeedOrientation(true, sleepMode, s.useCompass);
        // Applies a loaded bias once; without this, the extension would be updated again at every
        // step.
        sensors.gyroBiasLoaded = false;
    }
}

void SensorHeadTracker::StartAccelerometer() {
    state.accelerometerActive = platform::Accelerometer::isSupported();
    if (!state.accelerometerActive) return;
    accelerometer = std::make_unique<platform::Accelerometer>();
    accelerometer->SetRequestedUpdateInterval(ACCELEROMETER_INTERVAL_MS);
    // The callback holds this, so listening must not outlast the tracker.
    accelerometer->Listen([this](const platform::AccelerometerSample& sample) { OnAccelerometer(sample); });
    newAccSample = false;
    // A count of zero makes the next sample start the gravity filter anew instead of blending with
    // an old estimate.
    accSampleCount = 0;
}

void SensorHeadTracker::UpdateAngles() {
    auto& s = state;
    if (newAccSample) UpdateTilt();
    if (s.hasOrientationExtension) {
        // Without a result the previous angles stay.
        if (const auto euler = Gyroscope::GetEuler()) TakeEuler(*euler);
        UpdateUiRotation(s.roll, s.pitch);
    } else if (newAccSample) {
        // Only pitch and roll: gravity does not tell which way the phone is heading.
        s.pitch = tiltPitch;
        s.roll = tiltRoll;
    }
    newAccSample = false;
}

// The changes since the last update.
void SensorHeadTracker::UpdateDeltas() {
    auto& s = state;
    s.headingDelta = WrappedDelta(s.heading - lastHeading);
    s.pitchDelta = s.pitch - s.lastPitch;
    s.rollDelta = WrappedDelta(s.roll - s.lastRoll);
    if (!s.hasGyroscope && !s.useCompass) {
        // Without a gyroscope the roll settles the more the head looks up or down.
        s.headingDelta = 0;
        // At pitch 40 the damping is 0.5 and a quarter of the roll change is let through; from 80
        // on, none is.
        const double damping = 1 - std::fabs(s.pitch) / BEND_PITCH_LIMIT;
        s.rollDelta =
            s.pitch > -BEND_PITCH_LIMIT && s.pitch < BEND_PITCH_LIMIT ? s.rollDelta * damping * damping : 0;
        // Rebuilt from the last stored roll, so each update closes only part of the gap to the
        // measured one.
        s.roll = s.lastRoll + s.rollDelta;
        while (s.roll > 180) s.roll -= 360;
        while (s.roll < -180) s.roll += 360;
    }
    // Has to follow the lines above, since it adds to a headingDelta that they set or clear.
    TurnByHeadBend();
}

void SensorHeadTracker::TakeEuler(const platform::EulerResult& euler) {
    auto& s = state;
    auto& sensors = sensorState;
    Take(s.heading, euler.e_yaw);
    Take(s.pitch, euler.e_pitch);
    // The device turn is added only to a fresh roll. Added to a kept one, it would count again at
    // every update. A deviceTurn of -1 means there is none to add.
    if (std::isfinite(euler.e_roll)) {
        s.roll = euler.e_roll;
        if (s.deviceTurn != -1) {
            s.roll += s.deviceTurn;
            if (s.roll > 180) s.roll -= 360;
            if (s.roll < -180) s.roll += 360;
        }
    }
    Take(accPeriod, euler.e_acc_dt);
    Take(gyroPeriod, euler.e_gyro_dt);
    Take(magPeriod, euler.e_mag_dt);
    Take(sensors.gyroBiasX, euler.e_gyro_x_bias);
    Take(sensors.gyroBiasY, euler.e_gyro_y_bias);
    Take(sensors.gyroBiasZ, euler.e_gyro_z_bias);
    // The extension's estimate goes straight back, and the next settings write keeps it.
    WriteBiases();
    Take(accX, euler.e_acc_x);
    Take(accY, euler.e_acc_y);
    Take(accZ, euler.e_acc_z);
    Take(sensors.gyroX, euler.e_gyro_x);
    Take(sensors.gyroY, euler.e_gyro_y);
    Take(sensors.gyroZ, euler.e_gyro_z);
    // Adds up rate times frame time, so the gyro angles are running totals that depend on one call
    // per frame.
    const double period = FrameClock::state.framePeriod;
    sensors.gyroAngleX += sensors.gyroX * period;
    sensors.gyroAngleY += sensors.gyroY * period;
    sensors.gyroAngleZ += sensors.gyroZ * period;
    if (std::isfinite(euler.e_fps)) {
        FrameClock::state.sensorRate = euler.e_fps;
        FrameClock::state.sensorPeriod = euler.e_fps > 0 ? 1 / euler.e_fps : 0;
    }
}

// A substitute for turning the head, used in VR mode when neither a gyroscope nor a compass
// supplies the heading. It changes only headingDelta, not state.heading.
void SensorHeadTracker::TurnByHeadBend() {
    auto& s = state;
    const bool compassHeading = s.hasCompass && s.useCompass;
    if (!GpuRenderer::vrMode || s.hasGyroscope || compassHeading) return;
    if (!(s.pitch > -BEND_PITCH_LIMIT && s.pitch < BEND_PITCH_LIMIT)) return;
    double bend = s.roll - ViewerConfig::screenRoll;
    // Upside down in the viewer the bend counts from the other side.
    if (ViewerConfig::landscapeFlipped) bend += bend < 0 ? 180 : -180;
    // Back into -180..180, so that the sign tells the side of the bend.
    if (bend < -180) bend += 360;
    if (bend > 180) bend -= 360;
    double t = 0;
    if (bend > BEND_LIMIT + BEND_DEAD_ZONE) {
        t = BEND_LIMIT;
    } else if (bend < -(BEND_LIMIT + BEND_DEAD_ZONE)) {
        t = -BEND_LIMIT;
    } else if (bend > BEND_DEAD_ZONE) {
        // Subtracting the dead zone lets the turn start from zero without a jump: a bend of 12
        // counts as 7, and 25 reaches the limit of 20.
        t = bend - BEND_DEAD_ZONE;
    } else if (bend < -BEND_DEAD_ZONE) {
        t = bend + BEND_DEAD_ZONE;
    }
    if (t == 0) return;
    // Weakens as the head looks up or down: a counted bend of 7 turns 0.35 degrees at pitch 0 and
    // half of that at pitch 45.
    s.headingDelta += t * BEND_RATE * (1 - std::fabs(s.pitch) / 90);
    s.turnedLeft = t > 0;
    s.turnedRight = !s.turnedLeft;
}

void SensorHeadTracker::OnAccelerometer(const platform::AccelerometerSample& sample) {
    // A reading that is not finite would stay in the low-pass filter for ever.
    if (!std::isfinite(sample.x) || !std::isfinite(sample.y) || !std::isfinite(sample.z)) return;
    accX = sample.x;
    accY = sample.y;
    accZ = sample.z;
    // The first sample is taken whole; otherwise the estimate would need many samples to climb to
    // the real gravity.
    if (accSampleCount == 0) {
        gravityX = sample.x;
        gravityY = sample.y;
        gravityZ = sample.z;
    } else {
        // Low-pass filter: after a jump from 0 to 1 the estimate goes 0.1, 0.19, 0.271, which
        // smooths out shaking at the price of some lag.
        gravityX = GRAVITY_KEEP * gravityX + (1 - GRAVITY_KEEP) * sample.x;
        gravityY = GRAVITY_KEEP * gravityY + (1 - GRAVITY_KEEP) * sample.y;
        gravityZ = GRAVITY_KEEP * gravityZ + (1 - GRAVITY_KEEP) * sample.z;
    }
    newAccSample = true;
    if (measureRates) {
        const double t = FrameClock::state.nowSeconds;
        if (lastAccTime > 0) {
            const double d = t - lastAccTime;
            // A negative period means none has been measured yet, so the first interval is taken
            // as it is and later ones are averaged in by a fiftieth.
            accPeriod = accPeriod < 0 ? d : ACC_PERIOD_KEEP * accPeriod + (1 - ACC_PERIOD_KEEP) * d;
            if (accPeriod > ACC_PERIOD_MAX) accPeriod = ACC_PERIOD_MAX;
        }
        lastAccTime = t;
    }
    ++accSampleCount;
}

void SensorHeadTracker::UpdateTilt() {
    // Gravity along y gives roll 0, along positive x roll 90.
    tiltRoll = Degrees(std::atan2(gravityX, gravityY));
    // The hypotenuse keeps the pitch independent of the roll and within -90..90.
    tiltPitch = -Degrees(std::atan2(gravityZ, std::hypot(gravityX, gravityY)));
    UpdateUiRotation(tiltRoll, tiltPitch);
}

// The rate lines appear only for the source in use; the biases, angles and raw readings are always
// listed, with their last values if nothing new has come.
std::string SensorHeadTracker::GetDebugText() {
    const auto& s = state;
    const auto& sensors = sensorState;
    std::string text;
    // Rates in double: a period of 0 shows as "Infinity", and none is ever turned into an int.
    if (s.accelerometerActive) text += "A-RATE: " + Number(CutTo(1 / accPeriod, 1)) + "\n";
    if (s.hasOrientationExtension) {
        text += Number(NumberText::RoundHalfUp(1 / gyroPeriod, 0)) + " " +
                Number(NumberText::RoundHalfUp(1 / accPeriod, 0)) + " " +
                Number(NumberText::RoundHalfUp(1 / magPeriod, 0)) + "\n";
    }
    for (const double bias : {sensors.gyroBiasX, sensors.gyroBiasY, sensors.gyroBiasZ})
        text += Number(NumberText::RoundHalfUp(bias, 4)) + "\n";
    text += HeadTracker::GetDebugText();
    text += "ACC-X: " + Number(CutTo(accX, 2)) + "\nACC-Y: " + Number(CutTo(accY, 2)) +
            "\nACC-Z: " + Number(CutTo(accZ, 2)) + "\n";
    text += "GYRO-X: " + Number(CutTo(sensors.gyroX, 2)) + "\nGYRO-Y: " + Number(CutTo(sensors.gyroY, 2)) +
            "\nGYRO-Z: " + Number(CutTo(sensors.gyroZ, 2)) + "\n";
    return text;
}
