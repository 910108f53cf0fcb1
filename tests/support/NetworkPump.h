#pragma once
// Drives the loop's hand-over points the way a loop turn does (timers, worker results, HTTP) without a stage
// and without touching the frame clock, until a condition holds or a wall-time bound passes. Tests of servers
// on 127.0.0.1 wait with it, so no time-out of the frame clock fires by accident.

#include <functional>

// True when done() held before the bound.
bool PumpUntil(const std::function<bool()>& done, int wallMs = 5000);
// Pumps for a stretch of wall time (to see that nothing more happens).
void PumpFor(int wallMs);
