#pragma once
// Turns raw touch points into the viewer's pointer calls: the first finger becomes the pointer (press, queued
// moves, release), a second finger turns the gesture into a two-finger pinch that zooms and turns the panorama.
// The viewer owns one for the whole run and attaches it at start-up. The touch handling comes with the
// touch-gesture work; until then Init reports no touch input.

#include <cstdint>
#include <string>

#include "platform/stage.h"

class PanoramaViewer;

struct TouchPoint {
    int64_t touchId = -1;  // -1: the slot is free
    double currentX = 0;
    double currentY = 0;
    double startX = 0;  // at the last pinch snapshot
    double startY = 0;
};

class TouchGestureTracker {
public:
    TouchPoint slotA;
    TouchPoint slotB;
    int64_t pointerTouchId = -1;  // the finger that drives the viewer's pointer; -1 no press open
    bool pinching = false;        // a two-finger step ran since the first finger touched
    bool pinchHappened = false;   // a two-finger step ran since all fingers were last up
    std::string modeAtTouchStart = "none";
    bool moved = false;  // the single finger moved since it touched
    double pinchStartFov = 0;
    double pinchStartYaw = 0;
    double pinchStartPitch = 0;
    double previousPinchRatio = 0;
    double pinchRatio = 0;
    PanoramaViewer* owner = nullptr;

    // True when the device has touch input and the tracker listens to it.
    bool Init(PanoramaViewer* viewer);
    // Frees both finger slots.
    void Reset();
    void OnTouchBegin(const platform::PointerEvent& event);
    void OnTouchMove(const platform::PointerEvent& event);
    void OnTouchEnd(const platform::PointerEvent& event);
};
