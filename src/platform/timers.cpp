/*
 * Keeps one-shot and repeating timers in a list and runs their callbacks only when FireDue is
 * called. Add computes due times from Milliseconds, so the time passed to FireDue has to come from
 * the same clock. The shared state has no lock, so all calls belong on one thread.
 */
#include "platform/timers.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/stage.h"

namespace platform {
namespace {

struct Timer {
    TimerId id = 0;
    long long due = 0;
    int period = 0;  // 0: one-shot
    long long order = 0;
    std::function<void()> callback;
};

struct TimerState {
    std::vector<Timer> timers;
    TimerId nextId = 1;
    long long nextOrder = 0;
    std::optional<int> testClock;
};

TimerState& State() {
    // Never destroyed: objects in other statics cancel their timers while the program exits.
    static TimerState& state = *new TimerState;
    return state;
}

int SteadyMilliseconds() {
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

TimerId Add(int delayMs, int period, std::function<void()> callback) {
    auto& state = State();
    Timer timer;
    timer.id = state.nextId++;
    // Added as long long so that a large delay cannot overflow int; a negative delay counts as 0.
    timer.due = static_cast<long long>(Milliseconds()) + std::max(delayMs, 0);
    timer.period = period;
    timer.order = state.nextOrder++;
    timer.callback = std::move(callback);
    state.timers.push_back(std::move(timer));
    return state.timers.back().id;
}

}  // namespace

// A test clock wins over the installed stage's clock, and the steady clock, counted from its first
// use, serves when neither is there.
int Milliseconds() {
    const auto& state = State();
    if (state.testClock) return *state.testClock;
    if (const StageImpl* stage = Stage::Installed()) return stage->NowMs();
    return SteadyMilliseconds();
}

void SetTestClock(int ms) {
    State().testClock = ms;
}

void ClearTestClock() {
    State().testClock.reset();
}

TimerId Timers::SetTimeout(int delayMs, std::function<void()> callback) {
    return Add(delayMs, 0, std::move(callback));
}

TimerId Timers::SetInterval(int periodMs, std::function<void()> callback) {
    // At least 1, because a period of 0 marks a one-shot timer.
    const int period = std::max(periodMs, 1);
    return Add(period, period, std::move(callback));
}

void Timers::Cancel(TimerId id) {
    auto& timers = State().timers;
    std::erase_if(timers, [id](const Timer& timer) { return timer.id == id; });
}

bool Timers::Pending(TimerId id) {
    const auto& timers = State().timers;
    return std::any_of(timers.begin(), timers.end(), [id](const Timer& timer) { return timer.id == id; });
}

int Timers::FireDue(int nowMs) {
    auto& state = State();
    // Only timers due now and set before this turn fire; each at most once.
    std::vector<Timer> due;
    // Works on copies, since callbacks may add or cancel timers and so move the elements of the
    // list.
    for (const Timer& timer : state.timers) {
        if (timer.due <= nowMs) due.push_back(timer);
    }
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    int fired = 0;
    for (const Timer& timer : due) {
        // An earlier callback of this turn may have cancelled it.
        auto it = std::find_if(state.timers.begin(), state.timers.end(),
                               [&timer](const Timer& t) { return t.id == timer.id; });
        if (it == state.timers.end()) continue;
        // With period 100 and due 200, firing at 250 makes 300 the next due time; firing at 450
        // finds 300 already past and sets 550.
        if (it->period > 0) {
            // Missed periods are dropped rather than fired in a burst.
            it->due += it->period;
            if (it->due <= nowMs) it->due = static_cast<long long>(nowMs) + it->period;
        } else {
            // Removed before its callback runs, so Pending is already false inside it.
            state.timers.erase(it);
        }
        ++fired;
        // Called through the copy, so a callback that cancels its own timer does not destroy the
        // function being run.
        if (timer.callback) timer.callback();
    }
    return fired;
}

void Timers::Reset() {
    auto& state = State();
    state.timers.clear();
    state.nextId = 1;
    state.nextOrder = 0;
    state.testClock.reset();
}

}  // namespace platform
