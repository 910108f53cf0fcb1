#pragma once
// The millisecond clock and the timers of the program. The clock counts whole milliseconds since the run
// began: the steady clock in a window run, the virtual clock of the headless stage in a headless run.
// One-shot and repeating timers are fired by the main loop on the frame thread, between the delivery of input
// events and the per-frame event, in the order they fall due; a repeating timer fires at most once per loop
// turn.

#include <functional>
#include <optional>

namespace platform {

// Milliseconds since the run began, from the installed stage's clock (or the steady clock when none is).
[[nodiscard]] int Milliseconds();
// Tests: pins Milliseconds() to a value until ClearTestClock.
void SetTestClock(int ms);
void ClearTestClock();

using TimerId = int;

class Timers {
public:
    // Fires once, delayMs after now (a negative delay counts as 0). Ids are never 0.
    static TimerId SetTimeout(int delayMs, std::function<void()> callback);
    // Fires every periodMs (at least 1) from now on, until cancelled.
    static TimerId SetInterval(int periodMs, std::function<void()> callback);
    // Cancels a pending timer; unknown or fired ids are ignored. A timer may cancel itself from its callback.
    static void Cancel(TimerId id);
    [[nodiscard]] static bool Pending(TimerId id);
    // By the main loop: fires every timer due at nowMs, earliest due first, ties in the order they were set.
    // Timers set by a callback wait for the next turn. Returns how many fired.
    static int FireDue(int nowMs);
    static void Reset();
};

}  // namespace platform
