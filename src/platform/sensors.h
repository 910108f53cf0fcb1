#pragma once
// The accelerometer, as the head tracker uses it: whether there is one, create it, ask for an update
// interval, listen to its samples and stop listening. Samples give x, y, z in g along the device axes (x
// toward the right edge, y toward the top edge, z out of the screen; +1 on the axis that points up at rest)
// and arrive on the frame thread between frames, in the loop's event phase.
//
// Sources: SDL's sensor API on the desktop when it finds an accelerometer (m/s² turned into g), else none;
// the scriptable source, fed by tests and the script's "acc" command. With nothing installed there is none.

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

struct AccelerometerSample {
    double x = 0;
    double y = 0;
    double z = 0;
};

class AccelerometerSource {
public:
    virtual ~AccelerometerSource() = default;
    [[nodiscard]] virtual bool Supported() = 0;
    virtual void SetRequestedUpdateInterval(int ms) = 0;
    // The samples that arrived since the last call, oldest first.
    [[nodiscard]] virtual std::vector<AccelerometerSample> TakeSamples() = 0;
};

// One accelerometer object of the system. Creating it when none is supported gives one that never reports.
class Accelerometer {
public:
    Accelerometer();
    ~Accelerometer();
    Accelerometer(const Accelerometer&) = delete;
    Accelerometer& operator=(const Accelerometer&) = delete;

    [[nodiscard]] static bool isSupported();
    void SetRequestedUpdateInterval(int ms);
    // One listener per object; listening again replaces it.
    void Listen(std::function<void(const AccelerometerSample&)> listener);
    void StopListening();

    static void Install(std::unique_ptr<AccelerometerSource> source);
    [[nodiscard]] static AccelerometerSource* Installed();
    // By the main loop: hands the new samples to every listening accelerometer.
    static void DeliverSamples();
    static void Reset();

private:
    std::function<void(const AccelerometerSample&)> listener;
};

// Samples from a test or the script.
class ScriptableAccelerometer : public AccelerometerSource {
public:
    bool supported = true;
    int requestedIntervalMs = 0;

    void Push(const AccelerometerSample& sample) { pending.push_back(sample); }
    bool Supported() override { return supported; }
    void SetRequestedUpdateInterval(int ms) override { requestedIntervalMs = ms; }
    std::vector<AccelerometerSample> TakeSamples() override;

    // The installed source when it is the scriptable one, else none.
    [[nodiscard]] static ScriptableAccelerometer* Current();

private:
    std::deque<AccelerometerSample> pending;
};

// SDL's first accelerometer, or none (the source then reports no support).
[[nodiscard]] std::unique_ptr<AccelerometerSource> CreateSdlAccelerometer();

// Registers the script command "acc X Y Z".
void RegisterSensorScriptCommands();

}  // namespace platform
