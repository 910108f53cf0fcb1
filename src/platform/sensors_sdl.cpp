// The desktop accelerometer over SDL's sensor API: the first sensor of the accelerometer kind, its readings
// in m/s² turned into g. Without one the source reports no support.
#include "platform/sensors.h"

#include <SDL.h>

namespace platform {
namespace {

class SdlAccelerometer : public AccelerometerSource {
public:
    SdlAccelerometer() {
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
        initialised = true;
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
            sensor = SDL_SensorOpen(i);
            if (sensor != nullptr) break;
        }
    }
    ~SdlAccelerometer() override {
        if (sensor != nullptr) SDL_SensorClose(sensor);
        if (initialised) SDL_QuitSubSystem(SDL_INIT_SENSOR);
        // The last SDL user shuts SDL down, so nothing of it outlives the run.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    SdlAccelerometer(const SdlAccelerometer&) = delete;
    SdlAccelerometer& operator=(const SdlAccelerometer&) = delete;

    bool Supported() override { return sensor != nullptr; }
    // SDL reads the sensor at its own rate; the latest reading is handed over once per loop turn.
    void SetRequestedUpdateInterval(int) override {}

    std::vector<AccelerometerSample> TakeSamples() override {
        if (sensor == nullptr) return {};
        SDL_SensorUpdate();
        float values[3] = {0, 0, 0};
        if (SDL_SensorGetData(sensor, values, 3) != 0) return {};
        return {AccelerometerSample{values[0] / SDL_STANDARD_GRAVITY, values[1] / SDL_STANDARD_GRAVITY,
                                    values[2] / SDL_STANDARD_GRAVITY}};
    }

private:
    bool initialised = false;
    SDL_Sensor* sensor = nullptr;
};

}  // namespace

std::unique_ptr<AccelerometerSource> CreateSdlAccelerometer() {
    return std::make_unique<SdlAccelerometer>();
}

}  // namespace platform
