/*
 * Keeps one installed source and a list of listening accelerometers in shared state, and passes
 * samples from the one to the others. Listen puts an object on the list, StopListening and the
 * destructor take it off, and DeliverSamples serves them in the order they joined. The acc script
 * command feeds the same path by pushing a sample into the scriptable source, which holds it until
 * the next delivery that has a listener.
 */
#include "platform/sensors.h"

#include <algorithm>

#include "platform/script.h"

namespace platform {
namespace {

struct SensorState {
    std::unique_ptr<AccelerometerSource> source;
    // Not owned: an object has to leave the list before it dies, which its destructor sees to.
    std::vector<Accelerometer*> listening;
};

SensorState& State() {
    static SensorState state;
    return state;
}

}  // namespace

Accelerometer::Accelerometer() = default;

Accelerometer::~Accelerometer() {
    StopListening();
}

bool Accelerometer::isSupported() {
    return State().source && State().source->Supported();
}

void Accelerometer::SetRequestedUpdateInterval(int ms) {
    if (State().source) State().source->SetRequestedUpdateInterval(ms);
}

void Accelerometer::Listen(std::function<void(const AccelerometerSample&)> handler) {
    listener = std::move(handler);
    auto& listening = State().listening;
    // Listening again swaps the handler but keeps a single entry, so a sample does not reach the
    // object twice.
    if (std::find(listening.begin(), listening.end(), this) == listening.end()) listening.push_back(this);
}

void Accelerometer::StopListening() {
    listener = nullptr;
    std::erase(State().listening, this);
}

void Accelerometer::Install(std::unique_ptr<AccelerometerSource> source) {
    State().source = std::move(source);
}

AccelerometerSource* Accelerometer::Installed() {
    return State().source.get();
}

void Accelerometer::DeliverSamples() {
    auto& state = State();
    // Samples wait until someone listens, so a scripted sample is not lost before the tracker starts.
    if (!state.source || state.listening.empty()) return;
    const auto samples = state.source->TakeSamples();
    for (const AccelerometerSample& sample : samples) {
        // A listener may stop listening (or stop another) while the samples go out.
        const auto listening = state.listening;
        for (Accelerometer* accelerometer : listening) {
            // Searches the live list before touching the pointer: an object destroyed by an
            // earlier handler is gone from it, though still in the copy. One that joins during a
            // sample starts with the next.
            if (std::find(state.listening.begin(), state.listening.end(), accelerometer) ==
                state.listening.end()) {
                continue;
            }
            if (accelerometer->listener) accelerometer->listener(sample);
        }
    }
}

void Accelerometer::Reset() {
    auto& state = State();
    for (Accelerometer* accelerometer : state.listening) accelerometer->listener = nullptr;
    state.listening.clear();
    state.source.reset();
}

std::vector<AccelerometerSample> ScriptableAccelerometer::TakeSamples() {
    std::vector<AccelerometerSample> samples(pending.begin(), pending.end());
    // Cleared even when unsupported, so old samples do not turn up once support is switched on.
    pending.clear();
    return supported ? samples : std::vector<AccelerometerSample>{};
}

ScriptableAccelerometer* ScriptableAccelerometer::Current() {
    return dynamic_cast<ScriptableAccelerometer*>(Accelerometer::Installed());
}

void RegisterSensorScriptCommands() {
    ScriptCommands::Register("acc", 3, 3, [](const std::vector<std::string>& args) -> ScriptCommands::Parsed {
        const auto x = ScriptCommands::Number(args[0]);
        const auto y = ScriptCommands::Number(args[1]);
        const auto z = ScriptCommands::Number(args[2]);
        if (!x || !y || !z) return ScriptCommands::Error("acc needs three finite numbers X Y Z (in g)");
        const AccelerometerSample sample{*x, *y, *z};
        return {[sample] {
                    // The source is looked up when the action runs, not when the script is parsed;
                    // if it is not the scriptable one, the sample is dropped.
                    if (auto* source = ScriptableAccelerometer::Current()) {
                        source->supported = true;
                        source->Push(sample);
                    }
                },
                {}};
    });
}

}  // namespace platform
