#pragma once
// Turns the stage's raw touch points into the viewer's pointer calls: the first finger becomes the pointer
// (press, queued moves, release), a second finger turns the gesture into a two-finger pinch that zooms and
// turns the panorama; further fingers are ignored. Beside it, the desktop mouse: the left button presses and
// releases like one finger, every move is queued, and leaving the stage forgets the pointer (the right
// button never reaches it). The viewer owns one for the whole run and attaches it at start-up.

#include <cstdint>
#include <functional>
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
    // The calls into the owner. An empty entry calls the owner's operation; tests set them to watch.
    struct OwnerCalls {
        std::function<void(double x, double y)> pointerDown;
        std::function<void(double x, double y)> queuePointerMove;
        std::function<void(double x, double y)> pointerUp;
        std::function<void()> pointerLeave;
        std::function<void(double a0x, double a0y, double b0x, double b0y, double ax, double ay, double bx,
                           double by)>
            pinch;
        std::function<void(std::string_view mode)> setCameraMode;
    };

    TouchGestureTracker() = default;
    ~TouchGestureTracker();
    TouchGestureTracker(const TouchGestureTracker&) = delete;
    TouchGestureTracker& operator=(const TouchGestureTracker&) = delete;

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
    bool mousePressOpen = false;  // the left button is down and its release will count
    PanoramaViewer* owner = nullptr;
    OwnerCalls calls;

    // Attaches the mouse, and the touch points when the device has them; true when it has.
    bool Init(PanoramaViewer* viewer);
    // Forgets both fingers and an open mouse press: their later moves and lifts are ignored.
    void Reset();
    void OnTouchBegin(const platform::PointerEvent& event);
    void OnTouchMove(const platform::PointerEvent& event);
    void OnTouchEnd(const platform::PointerEvent& event);
    void OnMouse(const platform::PointerEvent& event);

private:
    void OnPointer(const platform::PointerEvent& event);
    void Snapshot();
    // The slot holding a tracked touch id, or none.
    [[nodiscard]] TouchPoint* SlotOf(int64_t touchId);
    // The one-finger step of a move: a new press, or a queued move of the press that is open.
    void MoveSingle(const TouchPoint& finger);
    void Lift(TouchPoint& finger, bool otherFree, bool onlyHead);
    void PointerDown(double x, double y);
    void QueuePointerMove(double x, double y);
    void PointerUp(double x, double y);
    void SetCameraMode(std::string_view mode);

    bool touchInput = false;
    platform::ListenerId listener = 0;
};
