// Pointer input: the recording calls of the touch tracker and the mouse, the replay once per frame, and the
// dispatch of press, move and release to the dialog, the menu screen, the toolbar, the stereo badge, the
// hotspots or a drag of the panorama; the pan cursor and the delete confirmation.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/InputCalls.h"
#include "app/PanoramaViewer.h"
#include "menu/QrScanner.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "ui/Localizer.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::CursorShape;
using platform::Stage;
using Button = InputCalls::Button;

// After a release the idle auto-pan may resume this much sooner than after other input.
constexpr int RELEASE_IDLE_CREDIT_MS = 5000;
// A drag sample younger than this keeps the pan cursor away.
constexpr int RECENT_DRAG_MS = 100;
// The pan cursor's picture: two open corners pointing to the upper left.
constexpr platform::Point CURSOR_CORNERS[2][3] = {{{34, 10}, {2, 2}, {10, 34}},
                                                  {{50, 26}, {18, 18}, {26, 50}}};
// PanCursorPicture uses this width both for drawing and for the picture's size, so a wider stroke
// is not cut off at the edge.
constexpr double CURSOR_STROKE = 4;

bool IsHead(std::string_view mode) {
    return mode == PanoramaViewer::CAMERA_MODE_HEAD;
}

// The system cursor in a shape, shown (the pan cursor hides it only while it shows itself).
void ShowSystemCursor(CursorShape shape) {
    Stage::SetCursor(shape);
    Stage::ShowCursor(true);
}

// In milliseconds, as the idle and drag times need it; pressTime and touchDuration are in seconds
// and come from nowSeconds instead. The two must not be mixed.
int Now() {
    return FrameClock::state.now;
}

}  // namespace

// The back and VR sprites live in MenuScreen::state and do not depend on a menu object; the others
// belong to the menu and come back null without one. Callers take null to mean that the button is
// not there.
PanoramaViewer::SpritePtr PanoramaViewer::ButtonSprite(InputCalls::Button button) const {
    MenuScreen* menu = shell.menu.get();
    switch (button) {
        case Button::Back:
            return MenuScreen::state.backButton;
        case Button::Vr:
            return MenuScreen::state.vrButton;
        case Button::Pause:
            return menu != nullptr ? menu->pauseButton : nullptr;
        case Button::Camera:
            return menu != nullptr ? menu->cameraButton : nullptr;
        case Button::Trash:
            return menu != nullptr ? menu->trashButton : nullptr;
        case Button::Menu:
            return menu != nullptr ? menu->menuButton : nullptr;
        case Button::Download:
            return menu != nullptr ? menu->downloadButton : nullptr;
    }
    return nullptr;
}

// A missing button counts as alpha 0, so a test for alpha above 0 covers both "exists" and "can be
// seen".
double PanoramaViewer::ButtonAlpha(InputCalls::Button button) const {
    const SpritePtr sprite = ButtonSprite(button);
    return sprite ? sprite->alpha : 0;
}

// An unchanged alpha returns before needsRedraw is set, so hover code may call this for every move
// without forcing a redraw.
void PanoramaViewer::SetButtonAlpha(InputCalls::Button button, double alpha) {
    const SpritePtr sprite = ButtonSprite(button);
    if (!sprite || sprite->alpha == alpha) return;
    sprite->alpha = alpha;
    GpuRenderer::needsRedraw = true;
}

// Nothing is dispatched here: the point waits in pendingPress until ProcessInput replays it. A
// second press before that replaces the first.
void PanoramaViewer::OnPointerDown(double x, double y) {
    if (QrScanner::state.qrScanning) return;
    // A release not yet replayed and a new press cancel each other.
    if (pendingRelease) {
        // If the first press was already replayed, pointerDown stays true and the touch goes on as
        // though it had never been lifted. A pressTime of -1 fails the pressTime > 0 test in
        // ProcessInput, so the long-touch check does not run for the cancelled press.
        pendingPress.reset();
        pendingRelease.reset();
        touchDuration = pressTime = -1;
        return;
    }
    pendingPress = platform::Point{x, y};
    pressTime = FrameClock::state.nowSeconds;
}

void PanoramaViewer::OnPointerUp(double x, double y) {
    if (QrScanner::state.qrScanning) return;
    pendingRelease = platform::Point{x, y};
    touchDuration = FrameClock::state.nowSeconds - pressTime;
}

void PanoramaViewer::QueuePointerMove(double x, double y) {
    // Before the menu's first network probe nothing is replayed; without a menu everything is.
    if (MenuScreen::state.levels && !MenuScreen::state.netMonitor) return;
    // Only the newest move is replayed, so a long stall keeps a bounded queue.
    if (moveQueueX.size() >= MOVE_QUEUE_LIMIT) {
        // The two queues are parallel: the same index in both gives one point. Whatever is pushed,
        // erased or cleared in one must be done in the other as well.
        moveQueueX.erase(moveQueueX.begin());
        moveQueueY.erase(moveQueueY.begin());
    }
    moveQueueX.push_back(x);
    moveQueueY.push_back(y);
}

// Replays the recorded input in a fixed order: press, newest move, VR steps, release. A quick tap
// that falls within one frame thus still reaches OnPress before OnRelease. Each pending value is
// copied and cleared before its handler is called, so it is not replayed twice.
void PanoramaViewer::ProcessInput() {
    auto& s = shell;
    if (pendingPress) {
        const platform::Point press = *pendingPress;
        pendingPress.reset();
        // A press during sleep is just noted, and a release during sleep calls LeaveSleep. The tap
        // that wakes the viewer therefore does not also press a button or start a drag.
        if (s.sleepMode) {
            s.pressDuringSleep = true;
        } else {
            const auto view = GpuRenderer::MapTouchToView(press.x, press.y, false);
            OnPress(view.x, view.y, press.x, press.y);
        }
        s.lastHeadMoveTime = 0;
    }
    // In VR with head control a touch held too long is no tap: its lift is forgotten.
    if (GpuRenderer::vrMode && IsHead(s.cameraMode) && pressTime > 0) {
        touchDuration = FrameClock::state.nowSeconds - pressTime;
        if (touchDuration > maxTouchDur) {
            s.pointerDown = false;
            touchTracker.Reset();
        }
    }
    if (!moveQueueX.empty()) {
        const double x = moveQueueX.back();
        const double y = moveQueueY.back();
        moveQueueX.clear();
        moveQueueY.clear();
        const auto view = GpuRenderer::MapTouchToView(x, y, s.pointerDown);
        OnPointerMoveFrame(view.x, view.y, x, y);
    }
    if (GpuRenderer::vrMode) inputCalls->CheckVrActivity();
    // This runs before the release is replayed. When OnRelease shortens a gaze dwell by setting
    // focusStartTime to 1, this step meets the new value in the next frame.
    inputCalls->VrGazeStep();
    if (pendingRelease) {
        const platform::Point release = *pendingRelease;
        pendingRelease.reset();
        if (s.sleepMode) {
            inputCalls->LeaveSleep();
        } else {
            const auto view = GpuRenderer::MapTouchToView(release.x, release.y, true);
            OnRelease(view.x, view.y, release.x, release.y);
        }
    }
}

// x and y are in view coordinates, rawX and rawY are the untouched screen position; the hit tests
// need both pairs. With head control in VR the press is merely recorded, and the tap acts on
// release.
void PanoramaViewer::OnPress(double x, double y, double rawX, double rawY) {
    auto& s = shell;
    const bool vr = GpuRenderer::vrMode;
    s.pointerDown = true;
    if (vr) s.lastHeadMoveTime = 0;
    // Both samples start at the same point, so the travel measured in OnPointerMoveFrame counts
    // from this press and begins at 0.
    currentPointer = pressPointer = PointerSample{x, y, Now(), FrameClock::state.frameCount};
    dragDistance = 0;
    if (vr && IsHead(s.cameraMode)) return;
    // PressTarget must stand first in this test because it also hands the press to the dialog or
    // menu and lights the toolbar button. Behind showMapPage or vr it would be skipped, and the
    // button would miss its press.
    if (PressTarget(x, y, rawX, rawY) || showMapPage || vr || pointerOverOverlay) return;

    // From here on the press has hit nothing else and starts a drag, so head control ends before
    // the drag takes over the view.
    SetCameraMode(CAMERA_MODE_NONE, true);
    inputCalls->HideSoundButton();
    viewDragging = true;
    inputCalls->HidePanCursor();
    StartDrag(x, y);
    if (visit.hotspotCount > 0 && s.transitionState == TransitionState::IDLE && s.showHotspots) {
        // A tap may pick a hotspot only when the hotspots were revealed before this press.
        tapMaySelectHotspot = visit.hotspotRevealTime != 0 && !touchTracker.pinching;
        // This must come after the test above, which needs the old value. With a reveal time of 0
        // the first press just shows the hotspots; a second press while the time is still nonzero
        // allows OnRelease to jump.
        visit.hotspotRevealTime = Now();
        inputCalls->UpdateHotspots(-1, true, false);
    }
}

// Offers the press to the dialog, then the menu, then the toolbar, and returns true for the first
// that takes it. The levels and highlight flags set here are what ReleaseTarget checks later, so a
// button acts on release after it was pressed.
bool PanoramaViewer::PressTarget(double x, double y, double rawX, double rawY) {
    auto& s = shell;
    if (s.activeDialog) {
        inputCalls->DialogPointerDown(x, y);
        return true;
    }
    if (s.inMenu) {
        inputCalls->MenuPointerDown(x, y, rawX, rawY);
        return true;
    }
    if (!s.menu) return false;
    // The hit tests ignore the alpha: a press on a faded-out button brings it back.
    const auto take = [&](Button button, double& level) {
        if (!inputCalls->HitButton(button, x, y, rawX, rawY)) return false;
        // Outside the menu, ReleaseTarget acts on a level of exactly 1; this is what marks the
        // button as pressed.
        level = 1;
        SetButtonAlpha(button, 1);
        return true;
    };
    // The short-circuit stops at the first hit, so one press never lights two overlapping buttons.
    // These three have no highlight flag; their level alone carries the press to the release.
    if (take(Button::Back, backButtonLevel) || take(Button::Pause, pauseButtonLevel) ||
        take(Button::Camera, cameraButtonLevel)) {
        return true;
    }
    if (take(Button::Trash, trashButtonLevel)) {
        s.menu->trashHighlighted = true;
        return true;
    }
    if (take(Button::Vr, s.vrButtonLevel)) {
        MenuScreen::state.vrButtonHighlighted = true;
        return true;
    }
    if (take(Button::Menu, menuButtonLevel)) {
        s.menu->menuHighlighted = true;
        return true;
    }
    // The download button has no level of its own, so it cannot go through take; its highlight
    // flag is the sole mark of the press.
    if (inputCalls->HitButton(Button::Download, x, y, rawX, rawY)) {
        s.menu->downloadHighlighted = true;
        return true;
    }
    return false;
}

// Receives at most one move per frame, the newest. The early returns are ordered by priority:
// dialog, toolbar button under a drag, menu, map page, and last the panorama itself.
void PanoramaViewer::OnPointerMoveFrame(double x, double y, double rawX, double rawY) {
    auto& s = shell;
    const int now = Now();
    const int frame = FrameClock::state.frameCount;
    if (s.activeDialog) {
        inputCalls->HidePanCursor();
        ShowSystemCursor(inputCalls->DialogHover(x, y) ? CursorShape::Hand : CursorShape::Automatic);
        return;
    }
    // A drag that slides onto a visible toolbar button stops moving the view.
    if (s.menu && !s.inMenu && s.pointerDown && OnVisibleButton(x, y, rawX, rawY)) {
        // The return comes before currentPointer is renewed, so the drag keeps its last sample
        // from the panorama until the pointer leaves the button.
        inputCalls->HidePanCursor();
        ShowSystemCursor(CursorShape::Hand);
        return;
    }

    // The old sample moves to previousPointer when both frame and time have advanced. After a
    // press at 100 ms, a move still at 100 ms leaves previousPointer as it was, while one at 116
    // ms in a later frame stores the sample from 100 there.
    if (s.pointerDown && (!currentPointer || (currentPointer->frame != frame && currentPointer->ms != now))) {
        previousPointer = currentPointer;
    }
    // Without a current sample, as after OnPointerLeave, the move counts as older activity: at
    // 20000 ms it is entered as 15000, so the idle time is reached 5 seconds sooner.
    lastActivityTime = currentPointer ? now : now - RELEASE_IDLE_CREDIT_MS;
    idleDelay = inputIdleDelay;
    currentPointer = PointerSample{x, y, now, frame};
    if (s.pointerDown) {
        // The larger of the two axis distances counts: from (100, 100) to (130, 90) it is 30, not
        // 40. dragDistance keeps the greatest value of the touch, so moving back to the press
        // point does not turn a drag into a tap.
        const double travel = std::max(std::fabs(pressPointer.x - x), std::fabs(pressPointer.y - y));
        // Converting a NaN or a value beyond int's range is undefined in C++, so such a travel is
        // dropped before the cast.
        if (std::isfinite(travel) && travel < std::numeric_limits<int>::max())
            dragDistance = std::max(dragDistance, static_cast<int>(travel));
    } else {
        dragDistance = 0;
    }

    if (s.inMenu) {
        if (s.pointerDown && !IsHead(s.cameraMode)) {
            inputCalls->MenuPointerDrag(x, y, rawX, rawY);
        } else {
            inputCalls->MenuPointerHover(x, y, rawX, rawY);
        }
        return;
    }
    HoverToolbar(x, y, rawX, rawY);
    if (!HasTileTable()) return;
    if (showMapPage) {
        inputCalls->UpdateMapPageHover();
        ShowSystemCursor(CursorShape::Automatic);
        inputCalls->HidePanCursor();
        return;
    }
    // Cleared for every move and set again by HoverPanorama when the pointer is on the sound
    // button. OnPress and OnRelease read this last result to leave the panorama alone.
    pointerOverOverlay = false;
    if (s.pointerDown && s.transitionState == TransitionState::IDLE) {
        // The hotspots stay revealed while the view is dragged.
        if (!GpuRenderer::vrMode && visit.hotspotCount > 0 && s.showHotspots) visit.hotspotRevealTime = now;
        viewDragging = true;
        s.headRefPitch = s.headRefRoll = s.headRefHeading = std::numeric_limits<double>::quiet_NaN();
        SetCameraMode(CAMERA_MODE_NONE);
        ShowSystemCursor(CursorShape::Button);
        return;
    }
    HoverPanorama(x, y);
    // The bounds are half open: on a stage 800 wide, x from 0 up to just below 800 is inside, and
    // 800 itself counts as having left.
    if (previousPointer && !inputCalls->IsFullScreen() &&
        (x < 0 || x >= Stage::Width() || y < 0 || y >= Stage::Height())) {
        OnPointerLeave();
    }
}

// Unlike PressTarget this asks for an alpha above 0, so a drag that passes over a faded-out button
// is not interrupted.
bool PanoramaViewer::OnVisibleButton(double x, double y, double rawX, double rawY) {
    for (const Button button :
         {Button::Back, Button::Pause, Button::Camera, Button::Trash, Button::Vr, Button::Menu}) {
        if (ButtonAlpha(button) > 0 && inputCalls->HitButton(button, x, y, rawX, rawY)) return true;
    }
    return false;
}

void PanoramaViewer::HoverToolbar(double x, double y, double rawX, double rawY) {
    auto& s = shell;
    if (!s.menu) return;
    const Button buttons[] = {Button::Back,  Button::Pause, Button::Camera,
                              Button::Trash, Button::Vr,    Button::Menu};
    // If no button is at least as visible as the idle level, hovering changes nothing, so a
    // toolbar that has faded out is not brought back by mere pointer motion. One button at that
    // level is enough for the whole row to be updated.
    if (std::none_of(std::begin(buttons), std::end(buttons),
                     [&](Button b) { return ButtonSprite(b) && ButtonAlpha(b) >= s.toolbarIdleLevel; })) {
        return;
    }
    // The pairs hold pointers to the level members, so the loop writes to the members themselves.
    // The VR button is left out because it has its own hit test and its own rules in VR.
    const std::pair<Button, double*> buttonLevels[] = {{Button::Back, &backButtonLevel},
                                                       {Button::Pause, &pauseButtonLevel},
                                                       {Button::Camera, &cameraButtonLevel},
                                                       {Button::Trash, &trashButtonLevel},
                                                       {Button::Menu, &menuButtonLevel}};
    for (const auto& [button, level] : buttonLevels) {
        const SpritePtr sprite = ButtonSprite(button);
        if (!sprite) continue;
        *level = sprite->HitTest(x, y) ? 1 : s.toolbarIdleLevel;
        SetButtonAlpha(button, *level);
    }
    // In VR the level stays 1 with or without a hit, and the highlight follows the pointer.
    // Outside VR a miss lowers the level to toolbarIdleLevel and leaves the highlight as it is.
    if (const SpritePtr vrButton = MenuScreen::state.vrButton) {
        const bool vr = GpuRenderer::vrMode;
        const auto turned = GpuRenderer::ScreenToView(x, y);
        if (vrButton->HitTest(turned.x, turned.y, rawX, rawY)) {
            s.vrButtonLevel = 1;
            MenuScreen::state.vrButtonHighlighted = true;
        } else {
            if (vr) MenuScreen::state.vrButtonHighlighted = false;
            s.vrButtonLevel = vr ? 1 : s.toolbarIdleLevel;
        }
    }
}

void PanoramaViewer::HoverPanorama(double x, double y) {
    const int now = Now();
    // With a drag sample at 1000 ms, a hover at 1060 is still within the 100 ms: no cursor is
    // built and the activity time is set back. At 1100 the other branch may run.
    if (now - dragSampleTime < RECENT_DRAG_MS) {
        lastActivityTime = now - RELEASE_IDLE_CREDIT_MS;
        idleDelay = inputIdleDelay;
    } else if (!inputCalls->HasPanCursor() && Stage::HasPointerCursor()) {
        // The cursor is built on the first hover that needs it and hidden at once; the code below
        // shows it when neither VR nor an overlay rules it out.
        MakePanCursor();
        inputCalls->HidePanCursor();
    }
    if (inputCalls->HasSoundChannel() && inputCalls->IsPointerOnSoundButton()) pointerOverOverlay = true;

    if (GpuRenderer::vrMode) {
        ShowSystemCursor(CursorShape::Automatic);
        return;
    }
    if (pointerOverOverlay) {
        inputCalls->HidePanCursor();
        ShowSystemCursor(CursorShape::Button);
        return;
    }
    if (inputCalls->HasPanCursor() && !inputCalls->IsPanCursorShown()) inputCalls->ShowPanCursor();
    // The system cursor may be hidden only after this test, or a platform without a pan cursor
    // would be left with no cursor at all.
    if (!inputCalls->IsPanCursorShown()) return;
    Stage::ShowCursor(false);
    inputCalls->MovePanCursor(x, y);
    // It points away from the view centre and grows toward the edges.
    const double w = GpuRenderer::GetEyeWidth();
    const double h = GpuRenderer::GetEyeHeight();
    const double dx = x - w / 2;
    const double dy = y - h / 2;
    const double angle = std::atan2(dy, dx) * 180 / std::numbers::pi;
    // u and v run from -1 to 1 across the view; the test for a positive side avoids a division by
    // zero while the view has no size.
    const double u = w > 0 ? 2 * dx / w : 0;
    const double v = h > 0 ? 2 * dy / h : 0;
    // The picture points to the upper left, which atan2 gives as -135 degrees, the same direction
    // as 225. There the result is -360, a full turn that leaves the picture as drawn; straight to
    // the right it is -225.
    inputCalls->RotatePanCursor(angle - 225);
    // The scale is 0.5 at the middle of a side and about 0.71 in a corner. Near the centre the
    // floor of 0.4 holds it at 0.2, so the cursor does not shrink to nothing.
    inputCalls->ScalePanCursor(0.5 * std::max(0.4, std::sqrt(u * u + v * v)));
}

// Forgets the samples and the queued moves, so the next move is treated as a new entry of the
// pointer and not as a jump from the old place.
void PanoramaViewer::OnPointerLeave() {
    currentPointer.reset();
    previousPointer.reset();
    moveQueueX.clear();
    moveQueueY.clear();
    if (inputCalls->IsPanCursorShown()) {
        inputCalls->HidePanCursor();
        ShowSystemCursor(CursorShape::Automatic);
    }
}

// The touch state is cleared first, because several branches below return early and must not leave
// a drag running. Then the stereo badge, the VR cases, the dialog, menu or toolbar and last the
// hotspots get their turn.
void PanoramaViewer::OnRelease(double x, double y, double rawX, double rawY) {
    auto& s = shell;
    const int now = Now();
    s.pointerDown = false;
    viewDragging = false;
    previousPointer.reset();
    lastActivityTime = now - RELEASE_IDLE_CREDIT_MS;
    idleDelay = inputIdleDelay;
    toolbarHoldTime = maxBackButtonWait_Touch;
    lastTouchTime = now;

    if (ReleaseOnStereoBadge(x, y)) return;
    if (GpuRenderer::vrMode) {
        s.lastHeadMoveTime = 0;
        if (s.inMenu && IsHead(s.cameraMode)) {
            ReleaseInVrMenu(rawX, rawY);
            return;
        }
        // A false result lets the release go on to the dialog, the toolbar and the hotspots below.
        if (!s.inMenu && ReleaseInVrSite(rawX, rawY)) return;
    }
    const bool consumed = ReleaseTarget(x, y, rawX, rawY);
    if (!consumed && !showMapPage && !pointerOverOverlay && visit.hotspotRevealTime != 0 &&
        !visit.hotspotSprites.empty() && tapMaySelectHotspot && s.transitionState == TransitionState::IDLE) {
        // This has to run before hoveredHotspot is read, so that the jump does not rest on an
        // older index; a negative index means no hotspot.
        inputCalls->UpdateHotspots(-1, true, true);
        if (visit.hoveredHotspot >= 0) inputCalls->StartHotspotJump();
    }
    AfterRelease(x, y);
}

// Switches between the anaglyph picture and the plain one. True ends the whole release in
// OnRelease, so a tap on the badge neither presses a button nor picks a hotspot.
bool PanoramaViewer::ReleaseOnStereoBadge(double x, double y) {
    const SpritePtr& badge = visit.stereoBadge;
    if (!badge || !badge->visible || !visit.stereoPanorama || GpuRenderer::vrMode) return false;
    const auto turned = GpuRenderer::ScreenToView(x, y);
    if (!badge->HitTest(turned.x, turned.y)) return false;
    GpuRenderer::anaglyphMode = !GpuRenderer::anaglyphMode;
    GpuRenderer::Reset(true);
    return true;
}

// With head control the place of the tap matters for the VR button alone. Otherwise the tap
// confirms a running dwell or, when none runs, brings up the VR button.
void PanoramaViewer::ReleaseInVrMenu(double rawX, double rawY) {
    auto& s = shell;
    if (inputCalls->HitButton(Button::Vr, rawX, rawY, rawX, rawY)) {
        if (ButtonAlpha(Button::Vr) > 0) {
            // While a viewer parameter is being adjusted, the button gives up the adjustment and
            // goes back, and VR stays on; in other cases it leaves VR.
            if (!ViewerConfig::adjustedParameter.empty()) {
                inputCalls->RestoreParams();
                (void)inputCalls->GoBack();
            } else {
                (void)inputCalls->SetVrMode(false);
            }
        }
        return;
    }
    // A tap confirms the gazed item at once.
    if (s.menu && s.menu->focusStartTime > 0) {
        // 0 stands for no dwell, so 1 is the earliest start time that still counts as running; the
        // elapsed time is then as long as it can be.
        s.menu->focusStartTime = 1;
        return;
    }
    MenuScreen::state.vrButtonHold = 4;
    SetButtonAlpha(Button::Vr, 1);
    inputCalls->SetHighlight(Button::Vr, false, true);
    // Looking steeply down also ends head control: a pitch of -75 does so, -70 does not.
    if (HeadTracker::state.pitch < -70) {
        GpuRenderer::ResetOverlayOffset();
        SetCameraMode(CAMERA_MODE_NONE, true);
    }
    MenuScreen::state.focusIndex = -1;
}

// Returns true when the tap was used up by the VR button. The button is hit-tested after a
// possible rebuild of the toolbar, since there may be no sprite before it.
bool PanoramaViewer::ReleaseInVrSite(double rawX, double rawY) {
    auto& s = shell;
    if (!MenuScreen::state.vrButton) inputCalls->RebuildToolbar(shownLevel);
    if (MenuScreen::state.vrButton) toolbarCountdown = toolbarHoldTime;
    if (!inputCalls->HitButton(Button::Vr, rawX, rawY, rawX, rawY)) {
        // A running gaze dwell fires at the next frame.
        if (s.focusStartTime > 0) s.focusStartTime = 1;
        return false;
    }
    // A tap on the faded-out button just makes it visible; the next tap finds an alpha of 1 and
    // acts.
    if (ButtonAlpha(Button::Vr) <= 0) {
        inputCalls->SetHighlight(Button::Vr, false);
        s.vrButtonLevel = 1;
        SetButtonAlpha(Button::Vr, 1);
        return true;
    }
    // For this site an open parameter adjustment does not divert the tap: VR is left first, and
    // GoBack follows at the end.
    const bool testSite = SelectedSiteId() == "TEST-2";
    if (!testSite && !ViewerConfig::adjustedParameter.empty()) {
        inputCalls->RestoreParams();
        (void)inputCalls->GoBack();
        return true;
    }
    (void)inputCalls->SetVrMode(false);
    inputCalls->Relayout();
    SetCameraMode(CAMERA_MODE_NONE, true);
    inputCalls->RebuildToolbar(shownLevel);
    inputCalls->RemoveLoadIndicator();
    if (testSite) (void)inputCalls->GoBack();
    return true;
}

// Gives an empty string when there is no list, the index is outside it or the entry is null. The
// size is cast to int because -1 compared with an unsigned size would turn into a huge number.
std::string PanoramaViewer::SelectedSiteId() const {
    const auto& menu = MenuScreen::state;
    if (!menu.items || menu.selectedIndex < 0 || menu.selectedIndex >= static_cast<int>(menu.items->size()))
        return {};
    const MenuItem* item = (*menu.items)[static_cast<size_t>(menu.selectedIndex)];
    return item != nullptr ? item->siteId : std::string();
}

// Returns true when the release is used up, which keeps OnRelease from trying the hotspots. The
// first button that is hit decides.
bool PanoramaViewer::ReleaseTarget(double x, double y, double rawX, double rawY) {
    auto& s = shell;
    if (s.activeDialog) {
        (void)inputCalls->DialogPointerUp(x, y);
        return true;
    }
    MenuScreen* menu = s.menu.get();
    if (menu == nullptr) return false;
    // The sprite, highlight and alpha are tested before HitButton. The menu, trash, VR and
    // download buttons need the highlight from their press; back, pause and camera pass true and
    // rely on their level.
    const auto hit = [&](Button button, bool highlighted, bool needsAlpha) {
        return ButtonSprite(button) && highlighted && (!needsAlpha || ButtonAlpha(button) > 0) &&
               inputCalls->HitButton(button, x, y, rawX, rawY);
    };
    const auto highlightsOff = [&](std::initializer_list<Button> buttons) {
        for (const Button button : buttons) inputCalls->SetHighlight(button, false);
    };
    // A level below 1 outside the menu: the button was not pressed, and the release does nothing.
    const auto pressed = [&](double level) { return level == 1 || s.inMenu; };

    if (hit(Button::Menu, menu->menuHighlighted, true)) {
        highlightsOff({Button::Trash, Button::Download, Button::Vr});
        if (pressed(menuButtonLevel)) ReleaseOnMenuButton();
        return true;
    }
    if (hit(Button::Trash, menu->trashHighlighted, true)) {
        highlightsOff({Button::Menu, Button::Download, Button::Vr});
        // With nothing downloaded there is nothing to delete, and false reports the release as not
        // used.
        if (!inputCalls->HasDownloaded()) return false;
        if (pressed(trashButtonLevel)) {
            SetButtonAlpha(Button::Trash, 1);
            OpenDeleteConfirmation();
            // Taken down from the pressed level, so outside the menu a later release acts only
            // after a press or hover has raised it to 1 again.
            trashButtonLevel = s.toolbarIdleLevel;
        }
        return true;
    }
    if (hit(Button::Vr, MenuScreen::state.vrButtonHighlighted, true)) {
        highlightsOff({Button::Menu, Button::Download, Button::Trash});
        if (pressed(s.vrButtonLevel)) ReleaseOnVrButton();
        return true;
    }
    if (hit(Button::Download, menu->downloadHighlighted, false)) {
        if (!inputCalls->HasMissing()) return false;
        highlightsOff({Button::Menu, Button::Trash, Button::Vr});
        if (s.inMenu) inputCalls->StartBatchDownload();
        return true;
    }
    // In the menu the release ends here in every case, even during a rotation when MenuPointerUp
    // is skipped. The back, pause and camera buttons below are thus reached only outside the menu.
    if (s.inMenu) {
        highlightsOff({Button::Menu, Button::Trash, Button::Download, Button::Vr});
        if (!inputCalls->IsRotating()) (void)inputCalls->MenuPointerUp(x, y);
        return true;
    }
    // A hit with a level below 1 does nothing but still returns true, so the tap does not fall
    // through to a hotspot behind the button.
    if (hit(Button::Back, true, true)) {
        if (backButtonLevel == 1) {
            SetButtonAlpha(Button::Back, 1);
            if (!inputCalls->IsRotating()) (void)inputCalls->GoBack();
        }
        return true;
    }
    if (hit(Button::Pause, true, true)) {
        if (pauseButtonLevel == 1) {
            SetButtonAlpha(Button::Pause, 1);
            inputCalls->ToggleSound();
            pauseButtonLevel = s.toolbarIdleLevel;
        }
        return true;
    }
    if (hit(Button::Camera, true, true)) {
        if (cameraButtonLevel == 1) ReleaseOnCameraButton();
        return true;
    }
    return false;
}

// When the settings are already shown or the menu is rotating, nothing opens, yet the level and
// highlight are still reset. An open leaf is closed before the settings open.
void PanoramaViewer::ReleaseOnMenuButton() {
    SetButtonAlpha(Button::Menu, 1);
    if (!inputCalls->IsSettingsPageShown() && !inputCalls->IsRotating()) {
        if (shell.menu->leafOpen) (void)inputCalls->GoBack(true);
        inputCalls->OpenSettings();
    }
    menuButtonLevel = shell.toolbarIdleLevel;
    inputCalls->SetHighlight(Button::Menu, false);
}

// The camera button locks the view against head motion, or frees it.
void PanoramaViewer::ReleaseOnCameraButton() {
    SetButtonAlpha(Button::Camera, 1);
    motionLock = !motionLock;
    if (motionLock) {
        SetCameraMode(CAMERA_MODE_NONE, true);
        GpuRenderer::ResetOverlayOffset();
    } else {
        SetCameraMode(CAMERA_MODE_HEAD);
    }
    inputCalls->RebuildToolbar(shownLevel);
    cameraButtonLevel = shell.toolbarIdleLevel;
}

void PanoramaViewer::ReleaseOnVrButton() {
    auto& s = shell;
    SetButtonAlpha(Button::Vr, 1);
    if (!GpuRenderer::vrMode) {
        if (ViewerConfig::currentViewer == ViewerConfig::VIEWER_NONE) {
            // The user first picks a viewer.
            if (s.menu->leafOpen) (void)inputCalls->GoBack(true);
            inputCalls->OpenViewerList(false);
        } else {
            (void)inputCalls->SetVrMode(true);
            inputCalls->RemoveStartLogo();
            inputCalls->RebuildToolbar(shownLevel);
            if (!s.inMenu) {
                SetCameraMode(CAMERA_MODE_HEAD);
                if (stereoBadgeFlag) inputCalls->ReopenSite();
            }
        }
    } else {
        if (!s.inMenu) (void)inputCalls->GoBack();
        (void)inputCalls->SetVrMode(false);
    }
    // The mode is read afresh because the branches above may have changed it and the result of
    // SetVrMode is ignored.
    s.vrButtonLevel = GpuRenderer::vrMode ? 1 : s.toolbarIdleLevel;
    inputCalls->SetHighlight(Button::Vr, false);
}

// Runs after the hotspot step of OnRelease. A release that ends during a pinch withdraws the
// permission to pick a hotspot and does not bring up the toolbar.
void PanoramaViewer::AfterRelease(double x, double y) {
    auto& s = shell;
    if (touchTracker.pinching) {
        tapMaySelectHotspot = false;
        return;
    }
    if (showMapPage || s.inMenu || s.transitionState == TransitionState::FADE_IN) return;
    // A tap near the press point brings the toolbar back.
    const double near = 0.1 * GpuRenderer::GetScreenDpi();
    if (s.menu && (MenuScreen::state.backButton || MenuScreen::state.vrButton) &&
        std::fabs(x - pressX) < near && std::fabs(y - pressY) < near) {
        toolbarCountdown = toolbarHoldTime;
    }
    if (!s.menu) {
        if (inputCalls->HasSoundChannel() && !soundPaused) {
            // The button is shown before the hit test, so a single tap can both bring it up and
            // switch the sound.
            inputCalls->ShowSoundButton();
            if (inputCalls->IsPointerOnSoundButton()) inputCalls->ToggleSound();
        }
        (void)inputCalls->CloseButtonRelease(x, y);
    }
}

// The question depends on where the user is, and the lists are tested before the level: in a city
// list the city text wins at any depth. Without a special list, level 2 asks about a site and
// levels 0 and 1 about a category.
void PanoramaViewer::OpenDeleteConfirmation() {
    auto& s = shell;
    std::string_view text = CONFIRM_DELETE_SITE_2;
    bool viewerTrash = false;
    if (s.inMenu) {
        if (inputCalls->IsViewerListWithTrash()) {
            text = CONFIRM_DELETE_VIEWER;
            viewerTrash = true;
        } else if (inputCalls->IsInCityList()) {
            text = CONFIRM_DELETE_CITY;
        } else if (inputCalls->IsInCountryList()) {
            text = CONFIRM_DELETE_COUNTRY;
        } else if (MenuScreen::state.shownLevel > 1) {
            text = CONFIRM_DELETE_SITE;
        } else {
            text = CONFIRM_DELETE_CATEGORY;
        }
    } else {
        SetCameraMode(CAMERA_MODE_NONE);
    }
    DisposeActiveDialog();
    s.activeDialog =
        std::make_unique<MessageDialog>(s.inMenu ? 1 : 0.6, Localizer::Translate(text), false, 2,
                                        std::string(CONFIRM_DELETE), "TRASH", 0x50FF50, 0xFF5050, "center");
    // Set on the new dialog, after the old one has been disposed of; the other questions leave the
    // purpose at its default.
    if (viewerTrash) s.activeDialog->purpose = std::string(MessageDialog::BEFORE_VIEWER_TRASH);
}

platform::Bitmap PanoramaViewer::PanCursorPicture() {
    // The strokes reach 2 pixels past their points; the sides are rounded up to even numbers.
    double right = 0;
    double bottom = 0;
    for (const auto& corner : CURSOR_CORNERS) {
        for (const platform::Point& p : corner) {
            right = std::max(right, p.x + CURSOR_STROKE / 2);
            bottom = std::max(bottom, p.y + CURSOR_STROKE / 2);
        }
    }
    // Halving, rounding up and doubling gives the next even number: 53 becomes 54, while 52, the
    // side that the present corners yield, stays 52.
    const auto even = [](double side) { return 2 * static_cast<int>(std::ceil(side / 2)); };
    platform::Bitmap picture(even(right), even(bottom));
    {
        // The inner block ends the canvas's life before the shadow is applied to the same bitmap.
        platform::Canvas canvas(picture);
        for (const auto& corner : CURSOR_CORNERS) {
            // A new path for each corner keeps a line from being drawn between the two.
            canvas.NewPath();
            canvas.MoveTo(corner[0].x, corner[0].y);
            canvas.LineTo(corner[1].x, corner[1].y);
            canvas.LineTo(corner[2].x, corner[2].y);
            canvas.Stroke(CURSOR_STROKE, 0xFFFFFF);
        }
    }
    platform::DropShadow shadow;
    // With no distance the shadow lies evenly around the strokes as a blurred rim, which sets the
    // white off from a bright picture.
    shadow.distance = 0;
    shadow.angle = 25;
    shadow.blurX = 2;
    shadow.blurY = 2;
    shadow.quality = 3;
    platform::ApplyDropShadow(picture, shadow);
    return picture;
}

// Builds the cursor as a GPU view or as a display object, whichever is in use, and returns early
// if that form exists. Both start invisible, so making the cursor never makes it appear.
void PanoramaViewer::MakePanCursor() {
    const bool gpu = shell.gpuActive && wantGpu;
    if (gpu ? panCursorView != nullptr : panCursorBitmap != nullptr) return;
    const platform::Bitmap picture = PanCursorPicture();
    if (gpu) {
        panCursorView = GpuRenderer::AddUiView(&picture);
        if (panCursorView->texture) panCursorView->texture->debugName = "pointer";
        panCursorView->rotateWithScreen = false;
        panCursorView->useViewCenter = false;
        panCursorView->visible = false;
    } else {
        panCursorBitmap = std::make_shared<platform::DisplayObject>();
        panCursorBitmap->bitmap = std::make_shared<const platform::Bitmap>(picture);
        panCursorBitmap->visible = false;
        platform::DisplayList::Root()->AddChild(panCursorBitmap);
    }
}

// Clears both forms, whichever was built, and does nothing when there is none. The display object
// is taken from its parent before the pointer is dropped, because RemoveChild needs the address of
// a living object.
void PanoramaViewer::RemovePanCursor() {
    if (panCursorView) {
        GpuRenderer::RemoveView(panCursorView, true);
        panCursorView = nullptr;
    }
    if (panCursorBitmap) {
        if (platform::DisplayObject* parent = panCursorBitmap->Parent())
            parent->RemoveChild(panCursorBitmap.get());
        panCursorBitmap = nullptr;
    }
}
