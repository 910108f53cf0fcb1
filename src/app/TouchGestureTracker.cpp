#include "app/TouchGestureTracker.h"

void TouchGestureTracker::Reset() {
    slotA.touchId = -1;
    slotB.touchId = -1;
}

// Neutral bodies until touch gestures are built.

bool TouchGestureTracker::Init(PanoramaViewer*) { return false; }

void TouchGestureTracker::OnTouchBegin(const platform::PointerEvent&) {}

void TouchGestureTracker::OnTouchMove(const platform::PointerEvent&) {}

void TouchGestureTracker::OnTouchEnd(const platform::PointerEvent&) {}
