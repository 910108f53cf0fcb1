/*
 * Both pumps repeat one shared turn on the calling thread, bounded by the steady clock.
 */
#include "support/NetworkPump.h"

#include <chrono>
#include <thread>

#include "platform/http.h"
#include "platform/result_queue.h"
#include "platform/timers.h"

namespace {

void Turn() {
    platform::Timers::FireDue(platform::Milliseconds());
    platform::ResultQueue::Poll();
    platform::Http::Poll(5);
    platform::NetworkChange::Poll();
    // When Running() is 0, this sleep keeps the loop from spinning.
    if (platform::Http::Running() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int wallMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // bound of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Turn();
    }
    return true;
}

void PumpFor(int wallMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
    while (std::chrono::steady_clock::now() < deadline) Turn();
}
