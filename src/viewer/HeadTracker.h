#pragma once
// The one head orientation of the program: heading, pitch and roll in degrees from the sensor extension's
// fusion or the accelerometer's gravity, their changes over the last update, the UI rotation snapped to
// quarter turns and the flags of which sensors exist. The shell, the menu, the settings screen and the VR
// overlay read the class-wide fields directly. The start-up makes one SensorHeadTracker; the draw step
// updates it once a frame. Besides mirroring the sensors it turns the view by bending the head sideways where
// there is no gyroscope, damps the roll where there is neither gyroscope nor compass, and hands the gyroscope
// bias between the settings file and the extension. Readings that are not finite numbers are dropped where
// they enter.

#include <memory>
#include <string>

#include "platform/device_extension.h"
#include "platform/sensors.h"

class HeadTracker {
public:
    struct State {
        double heading = 0;  // not wrapped; grows when the head turns left
        double pitch = 0;    // 0 level, negative looking down
        double roll = 0;     // within -180..180
        double headingDelta = 0;
        double pitchDelta = 0;
        double rollDelta = 0;
        double lastPitch = 0;
        double lastRoll = 0;
        int uiRotation = -1;       // -180, -90, 0, 90 or 180; -1 while not yet determined
        int deviceTurn = -1;       // display turn against the device's natural orientation; -1 undetermined
        int startDeviceTurn = -1;  // the display turn found at start
        bool turnedLeft = false;
        bool turnedRight = false;
        bool hasOrientationExtension = false;
        bool hasGyroscope = false;
        bool hasCompass = false;
        bool accelerometerActive = false;
        bool useCompass = false;  // settings key USE_COMPASS
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() { state.Reset(); }

    HeadTracker();
    virtual ~HeadTracker() = default;
    HeadTracker(const HeadTracker&) = delete;
    HeadTracker& operator=(const HeadTracker&) = delete;

    bool updatesEachFrame = false;  // the frame loop updates only a tracker that sets it
    bool measureRates = false;      // set once the shell's debug overlay is on

    [[nodiscard]] virtual std::string GetDebugText();
    virtual void Update();
    virtual void UpdateTilt();
    void UpdateUiRotation(double roll, double pitch);
    [[nodiscard]] virtual bool HasOrientation() const;
};

class SensorHeadTracker : public HeadTracker {
public:
    struct SensorState {
        double gyroBiasX = 0;  // settings keys GYRO_BIAS_X, _Y, _Z
        double gyroBiasY = 0;
        double gyroBiasZ = 0;
        bool gyroBiasLoaded = false;  // the settings reader stored a bias; the next update hands it on
        double gyroX = 0;
        double gyroY = 0;
        double gyroZ = 0;
        double gyroAngleX = 0;
        double gyroAngleY = 0;
        double gyroAngleZ = 0;
        void Reset() { *this = SensorState{}; }
    };
    static SensorState sensorState;
    // Resets the class-wide fields of both classes.
    static void Reset() {
        HeadTracker::Reset();
        sensorState.Reset();
    }

    SensorHeadTracker();

    bool extensionInitTried = false;
    bool lastSleepMode = false;
    std::unique_ptr<platform::Accelerometer> accelerometer;  // none until the accelerometer path starts
    bool newAccSample = false;
    int accSampleCount = 0;
    double accX = 0, accY = 0, accZ = 0;
    double gravityX = 0, gravityY = 0, gravityZ = 0;
    double tiltRoll = 0, tiltPitch = 0;
    double lastAccTime = -1;  // seconds
    double accPeriod = -1;    // seconds between samples
    double gyroPeriod = -1;
    double magPeriod = -1;
    int updateCount = 0;
    double lastHeading = 0;

    [[nodiscard]] std::string GetDebugText() override;
    void Update() override;
    void UpdateTilt() override;
    // The fused orientation, or the accelerometer once one sample has arrived.
    [[nodiscard]] bool HasOrientation() const override;

private:
    // The steps of Update.
    void StepOrientationExtension(bool sleepMode);
    void StartAccelerometer();
    void UpdateAngles();
    void UpdateDeltas();
    void TakeEuler(const platform::EulerResult& euler);
    void TurnByHeadBend();
    void OnAccelerometer(const platform::AccelerometerSample& sample);
};
