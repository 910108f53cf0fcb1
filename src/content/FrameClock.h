#pragma once
// The time base of the program. It stamps every presented frame with the millisecond clock, measures the
// frame rate over windows of 995 ms, keeps the seconds-per-frame figures by which animations scale their
// steps, counts frames and keeps two smoothed load percentages for the debug overlay. Every animation, dwell,
// fade and time-out reads `state.now` rather than the clock itself, so time-based rules advance with
// presented frames.
//
// All state is class-wide; an object carries nothing. The shell makes one at start-up and on every
// activation, which only resets the target rate and the frame step.

#include <string>

class FrameClock {
public:
    static constexpr int WINDOW_MS = 995;  // a window of 1000 - 5 ms
    static constexpr double MAX_FRAME_PERIOD = 0.1;

    struct State {
        int now = 0;                // the millisecond clock at the last tick
        double nowSeconds = 0;      // now * 0.001
        int presentTime = 0;        // written by the renderer right after each present
        int frameStartTime = 0;     // when the last draw event began
        int clearTime = 0;          // when the clear after a VR present ended
        double frameStartLoad = 0;  // smoothed percentage, present to next draw event
        double clearLoad = 0;       // smoothed percentage, present to end of the clear after it
        int framesThisSecond = 0;
        int nextSecond = 0;             // end of the current window; 0 = none started
        int framesPerSecond = 0;        // ticks of the last complete window
        double framePeriod = 1.0 / 60;  // seconds per frame, at most 0.1, or the sensor period
        double framePeriodMs = 1000.0 / 60;
        double minFramePeriod = 1.0 / 30;
        double frameStep = 1.0 / 60;  // seconds per frame for per-frame animation steps
        int targetFrameRate = 0;      // the display rate in use, frames per second
        double sensorPeriod = 0;      // written by the head tracker; 0 = none reported
        double sensorRate = 0;
        int frameCount = 0;      // ticks since the start
        int frameCallCount = 0;  // set to 0 by the renderer after each present
        bool changed = false;    // raised at each window end, lowered by its reader
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() { state.Reset(); }

    // targetFrameRate = the display's rate, whole frames; frameStep = 1 / targetFrameRate. A rate below 1 (or
    // not a number) leaves both as they were.
    explicit FrameClock(double displayFrameRate);

    // First thing in every draw event.
    static void MarkFrameStart();
    // By the renderer in VR, right after the clear that follows a present.
    static void MarkClear();
    // The tick, right after each present.
    static void Update();
    // The load line of the debug overlay: "<clearLoad> %, <frameStartLoad> %\n", fractions cut.
    [[nodiscard]] static std::string GetDebugText();
};
