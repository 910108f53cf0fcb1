#pragma once
// For the platform's own GPU layer: the window of the window stage, to make its drawing surface on. For the
// window stage's tests: input put in the window's queue as the system would queue it, and the cursor shown.

#include <cstdint>

struct SDL_Window;

namespace platform {

// The installed window stage's SDL window, or nullptr (headless, or no stage).
[[nodiscard]] SDL_Window* CurrentSdlWindow();

// Test support: events pushed into SDL's queue for the installed window stage (nothing without one).
// Positions are window points; button 1 is the left, 2 the middle, 3 the right; fromTouch marks a mouse event
// that SDL made from a touch. A key is given by its character (SDL's code for printable keys; 27 is Escape).
namespace window_test {
void PushMouseButton(bool down, int x, int y, int button, bool fromTouch);
void PushMouseMotion(int x, int y, bool fromTouch);
void PushMouseWheel(float preciseX, float preciseY, bool flipped);
void PushKey(bool down, int32_t character, bool shift, bool capsLock);
void PushFinger(int phase, int64_t fingerId, float x, float y);  // phase: 0 down, 1 move, 2 up
void PushWindowLeave();
enum class ShownCursor { Arrow, Hand, Other };
[[nodiscard]] ShownCursor CurrentCursor();
[[nodiscard]] bool CursorVisible();
}  // namespace window_test

}  // namespace platform
