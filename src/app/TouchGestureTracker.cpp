/*
 * Sorts the stage's pointer events into mouse and touch, and keeps up to two fingers in slotA and
 * slotB by their touch id. One occupied slot drives press, move and release; two drive the pinch,
 * measured from the last Snapshot. pointerTouchId links the open press to its finger, which is how
 * a finger left over from a pinch gets a press of its own. Results leave through small wrappers
 * that prefer an entry in calls over the owner. Init must run before events arrive.
 */
#include "app/TouchGestureTracker.h"

#include "app/PanoramaViewer.h"

// The stage's callback holds this object's address, so it has to be removed before the object
// goes. A listener of 0 means none was attached.
TouchGestureTracker::~TouchGestureTracker() {
    if (listener != 0) platform::Stage::Unlisten(listener);
}

bool TouchGestureTracker::Init(PanoramaViewer* viewer) {
    owner = viewer;
    touchInput = platform::Stage::HasTouchInput();
    // A repeated Init changes the owner and reads the touch support again but keeps the one
    // listener; a second would deliver each event twice.
    if (listener == 0) {
        listener =
            platform::Stage::ListenPointer([this](const platform::PointerEvent& event) { OnPointer(event); });
    }
    return touchInput;
}

// Frees the slots without sending a release to the owner; later events of those fingers then find
// no slot in SlotOf.
void TouchGestureTracker::Reset() {
    slotA.touchId = -1;
    slotB.touchId = -1;
    mousePressOpen = false;
}

void TouchGestureTracker::OnPointer(const platform::PointerEvent& event) {
    using platform::PointerPhase;
    if (!event.touch) {
        OnMouse(event);
        return;
    }
    if (!touchInput) return;
    switch (event.phase) {
        case PointerPhase::Down:
            OnTouchBegin(event);
            break;
        case PointerPhase::Move:
            OnTouchMove(event);
            break;
        case PointerPhase::Up:
            OnTouchEnd(event);
            break;
        case PointerPhase::Leave:
            break;
    }
}

TouchPoint* TouchGestureTracker::SlotOf(int64_t touchId) {
    // -1 marks a free slot, so no touch can carry it.
    if (touchId == -1) return nullptr;
    if (slotA.touchId == touchId) return &slotA;
    if (slotB.touchId == touchId) return &slotB;
    return nullptr;
}

// Makes the fingers' present places and the view as drawn now the start from which the pinch is
// measured.
void TouchGestureTracker::Snapshot() {
    for (TouchPoint* slot : {&slotA, &slotB}) {
        slot->startX = slot->currentX;
        slot->startY = slot->currentY;
    }
    const auto& shell = PanoramaViewer::shell;
    pinchStartFov = shell.viewFov;
    pinchStartYaw = shell.viewYaw;
    pinchStartPitch = shell.viewPitch;
    pinchRatio = 0;
}

// A third finger finds both slots taken and is not stored, so its moves and lift are ignored as
// well. A second begin for a tracked id is dropped, which keeps the press from being sent twice.
void TouchGestureTracker::OnTouchBegin(const platform::PointerEvent& event) {
    if (event.touchId == -1 || SlotOf(event.touchId) != nullptr) return;
    const auto take = [&event](TouchPoint& slot) {
        slot.touchId = event.touchId;
        slot.currentX = event.x;
        slot.currentY = event.y;
    };
    // Slots are filled by vacancy, not by age. Fingers 7 and 9 take A and B; when 7 lifts and 12
    // touches, 12 goes into A while 9 still holds B, so it starts a pinch and sends no press.
    if (slotA.touchId == -1) {
        take(slotA);
        // A finger stayed down after the first one lifted: this one is a second finger.
        if (slotB.touchId != -1) {
            Snapshot();
            return;
        }
        pinching = false;
        // Noted at the first finger of a gesture, for Lift to bring back once a pinch has ended.
        modeAtTouchStart = PanoramaViewer::shell.cameraMode;
        PointerDown(event.x, event.y);
        pointerTouchId = slotA.touchId;
        moved = false;
    } else if (slotB.touchId == -1) {
        // The first finger's press stays open during the pinch; Lift releases it when either
        // finger goes up.
        take(slotB);
        Snapshot();
    }
}

void TouchGestureTracker::OnTouchMove(const platform::PointerEvent& event) {
    TouchPoint* slot = SlotOf(event.touchId);
    if (slot == nullptr) return;
    slot->currentX = event.x;
    slot->currentY = event.y;
    const bool aDown = slotA.touchId != -1;
    const bool bDown = slotB.touchId != -1;
    // The moving finger holds a slot, so at least one is taken; equal flags therefore mean two
    // fingers.
    if (aDown != bDown) {
        MoveSingle(aDown ? slotA : slotB);
        return;
    }
    if (calls.pinch) {
        calls.pinch(slotA.startX, slotA.startY, slotB.startX, slotB.startY, slotA.currentX, slotA.currentY,
                    slotB.currentX, slotB.currentY);
    } else if (owner != nullptr) {
        owner->OnPinch(slotA.startX, slotA.startY, slotB.startX, slotB.startY, slotA.currentX, slotA.currentY,
                       slotB.currentX, slotB.currentY);
    }
    // Each change between spreading and closing the fingers starts from the current view.
    const double previous = previousPinchRatio;
    // A previous ratio of 1.4 followed by 1.3, or 0.7 followed by 0.8, is a change of direction
    // and takes a new snapshot; 1.4 followed by 1.5 carries on. A previous ratio of 0 skips the
    // test.
    if (previous != 0 &&
        ((previous > 1 && pinchRatio < previous) || (previous < 1 && pinchRatio > previous))) {
        Snapshot();
    }
    pinching = true;
    pinchHappened = true;
}

void TouchGestureTracker::MoveSingle(const TouchPoint& finger) {
    // After a pinch Lift has set pointerTouchId to -1, so the remaining finger's first move opens
    // a new press where it is now, and the drag does not start from the place of the old press.
    if (pointerTouchId != finger.touchId) {
        PointerDown(finger.currentX, finger.currentY);
        pointerTouchId = finger.touchId;
    } else {
        QueuePointerMove(finger.currentX, finger.currentY);
    }
    moved = true;
}

void TouchGestureTracker::OnTouchEnd(const platform::PointerEvent& event) {
    TouchPoint* slot = SlotOf(event.touchId);
    if (slot == nullptr) return;
    slot->currentX = event.x;
    slot->currentY = event.y;
    const bool first = slot == &slotA;
    // A finger in slotA passes onlyHead as true, one in slotB as false.
    Lift(*slot, (first ? slotB : slotA).touchId == -1, first);
}

void TouchGestureTracker::Lift(TouchPoint& finger, bool otherFree, bool onlyHead) {
    // The first finger to lift ends the open press at its own position, even if the other one
    // opened it. Clearing the id keeps the second lift from sending another release, unless that
    // finger moved in between and opened a new press.
    if (pointerTouchId != -1) {
        PointerUp(finger.currentX, finger.currentY);
        pointerTouchId = -1;
    }
    finger.touchId = -1;
    // The camera mode is restored only after a pinch and once both slots are free. If the gesture
    // began in mode "none", a last lift from slotB sets "none" again, while one from slotA leaves
    // the mode as it is.
    if (!otherFree || !pinchHappened) return;
    // The first slot's last lift brings back only head control; the second slot's the mode of the start.
    if (!onlyHead || modeAtTouchStart == PanoramaViewer::CAMERA_MODE_HEAD) SetCameraMode(modeAtTouchStart);
    pinchHappened = false;
}

// The mouse has its own flag instead of a slot, so it does not touch the fingers' slots or
// pointerTouchId.
void TouchGestureTracker::OnMouse(const platform::PointerEvent& event) {
    using platform::PointerPhase;
    switch (event.phase) {
        case PointerPhase::Down:
            mousePressOpen = true;
            PointerDown(event.x, event.y);
            break;
        case PointerPhase::Move:
            QueuePointerMove(event.x, event.y);
            break;
        case PointerPhase::Up:
            // A release whose press was forgotten (or never seen) counts as nothing, like a lifted finger's.
            if (!mousePressOpen) break;
            mousePressOpen = false;
            PointerUp(event.x, event.y);
            break;
        case PointerPhase::Leave:
            // mousePressOpen stays set on leaving, so a release that arrives later is still passed
            // on.
            if (calls.pointerLeave) {
                calls.pointerLeave();
            } else if (owner != nullptr) {
                owner->OnPointerLeave();
            }
            break;
    }
}

// An entry set in calls replaces the owner's operation and is not run beside it; with neither, the
// press is dropped. The move and release wrappers work the same way.
void TouchGestureTracker::PointerDown(double x, double y) {
    if (calls.pointerDown) {
        calls.pointerDown(x, y);
    } else if (owner != nullptr) {
        owner->OnPointerDown(x, y);
    }
}

void TouchGestureTracker::QueuePointerMove(double x, double y) {
    if (calls.queuePointerMove) {
        calls.queuePointerMove(x, y);
    } else if (owner != nullptr) {
        owner->QueuePointerMove(x, y);
    }
}

void TouchGestureTracker::PointerUp(double x, double y) {
    if (calls.pointerUp) {
        calls.pointerUp(x, y);
    } else if (owner != nullptr) {
        owner->OnPointerUp(x, y);
    }
}

void TouchGestureTracker::SetCameraMode(std::string_view mode) {
    if (calls.setCameraMode) {
        calls.setCameraMode(mode);
    } else {
        // Called on the class, so unlike the pointer calls it takes effect without an owner.
        PanoramaViewer::SetCameraMode(mode);
    }
}
