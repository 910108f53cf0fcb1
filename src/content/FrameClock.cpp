#include "content/FrameClock.h"

#include <cmath>
#include <limits>

#include "platform/timers.h"

FrameClock::State FrameClock::state;

namespace {

// Cuts toward zero; a value that is not finite or lies outside int gives 0 or the nearest int bound.
int CutToInt(double value) {
    if (!std::isfinite(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Milliseconds between a present and a mark, as a share of the frame period, folded into the smoothed figure.
double SmoothedLoad(double load, int markTime) {
    auto& s = FrameClock::state;
    if (!(s.framePeriod > 0)) return load;
    return 0.99 * load + 0.001 * (static_cast<double>(markTime) - s.presentTime) / s.framePeriod;
}

}  // namespace

FrameClock::FrameClock(double displayFrameRate) {
    if (!std::isfinite(displayFrameRate) || displayFrameRate < 1) return;
    state.targetFrameRate = CutToInt(displayFrameRate);
    state.frameStep = 1.0 / state.targetFrameRate;
}

void FrameClock::MarkFrameStart() {
    state.frameStartTime = platform::Milliseconds();
    state.frameStartLoad = SmoothedLoad(state.frameStartLoad, state.frameStartTime);
}

void FrameClock::MarkClear() {
    state.clearTime = platform::Milliseconds();
    state.clearLoad = SmoothedLoad(state.clearLoad, state.clearTime);
}

void FrameClock::Update() {
    auto& s = state;
    s.now = platform::Milliseconds();
    s.nowSeconds = s.now * 0.001;
    if (s.nextSecond == 0) s.nextSecond = s.now + WINDOW_MS;
    if (s.now > s.nextSecond) {
        s.framesPerSecond = s.framesThisSecond;
        s.nextSecond = s.now + WINDOW_MS;
        s.framesThisSecond = 0;
        if (s.sensorPeriod > 0) {
            s.framePeriod = s.minFramePeriod = s.frameStep = s.sensorPeriod;
        } else {
            // A window without a tick counts as the slowest frame the animations allow.
            s.framePeriod = s.framesPerSecond > 0 ? 1.0 / s.framesPerSecond : MAX_FRAME_PERIOD;
            if (s.framePeriod > MAX_FRAME_PERIOD) s.framePeriod = MAX_FRAME_PERIOD;
            if (s.framePeriod < s.minFramePeriod) s.minFramePeriod = s.framePeriod;
        }
        s.framePeriodMs = s.framePeriod * 1000;
        s.changed = true;
    }
    s.frameCount += 1;
    s.framesThisSecond += 1;
}

std::string FrameClock::GetDebugText() {
    return std::to_string(CutToInt(state.clearLoad)) + " %, " +
           std::to_string(CutToInt(state.frameStartLoad)) + " %\n";
}
