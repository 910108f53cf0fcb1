// The flat view step: each panorama frame outside VR it moves the view (the hotspot flight, the drag, the
// inertia after a drag, the automatic pans, the breathing of the field of view, the limits of pitch, yaw and
// the view mask, and the smoothing from the wanted view to the drawn one), hands the drawn view to the level
// choice, tells the tile scheduler and the screen projector whether it moved, and runs the overlays' frame
// steps. The view is held as a chain: wanted (yawTarget...), smoothed (yawSmoothed...) and drawn
// (viewYaw...).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "platform/log.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/LensFlare.h"

namespace {

using std::numbers::pi;

// A change of the drawn view below this, in degrees, leaves the tile priorities as they were.
constexpr double VIEW_CHANGE = 0.01;
// The prefetch of tiles fetched one by one waits until the view has been still this long.
constexpr int PREFETCH_HOLD_MS = 200;
// The part of a distance left after one second of smoothing.
constexpr double SMOOTHING_LEFT = 0.001;
// A drag's speed, degrees per second, at or below which the view stops coasting.
constexpr double INERTIA_STOP = 1;
// The edge pan follows a pointer this long after the last input.
constexpr int EDGE_PAN_MS = 5000;
constexpr int START_LOGO_TIME_OUT = 4500;
// The flight's white fade at its whitest.
constexpr double WHITE = 1;
constexpr std::string_view SITE_FOLDER_MARK = "/360_";

// v moved a further step toward goal, stopping at it.
double StepToward(double v, double goal, double step) {
    return v < goal ? std::min(v + step, goal) : std::max(v - step, goal);
}

bool IsHead(std::string_view mode) {
    return mode == PanoramaViewer::CAMERA_MODE_HEAD;
}

}  // namespace

void PanoramaViewer::NoteCall(std::string_view operation, double argument) const {
    if (viewStepCalls.record) viewStepCalls.record(operation, argument);
}

void PanoramaViewer::FlatViewStep(bool resized) {
    auto& s = shell;
    const double dt = FrameClock::state.frameStep;
    const double k = std::pow(SMOOTHING_LEFT, dt);
    int width = GpuRenderer::GetEyeWidth();
    int height = GpuRenderer::GetEyeHeight();
    // The display without a GPU has no renderer screen: the stage is the view.
    if (width <= 0 || height <= 0) {
        width = platform::Stage::Width();
        height = platform::Stage::Height();
    }

    const bool rotationChanged = !s.inMenu && s.lastUiRotation != s.uiRotation;
    StepContentRotation(rotationChanged);

    indicatorDialogOpen = s.activeDialog != nullptr;
    if (s.activeDialog && (resized || rotationChanged)) s.activeDialog->Layout();

    // An open dialog holds the view and pauses the flight.
    if (!s.activeDialog) {
        if (s.transitionState != TransitionState::IDLE) {
            StepFlight(k);
        } else if (viewDragging && currentPointer && !touchTracker.pinching) {
            if (!previousPointer || previousPointer->x != currentPointer->x ||
                previousPointer->y != currentPointer->y) {
                Drag(currentPointer->x, currentPointer->y);
            }
        } else {
            StepFreeMotion(dt, k, width, height);
        }
    }

    UpdateLevelForFov(s.viewFov, fovBreath, fovTarget);

    const bool moved =
        std::fabs(drawnFov - s.viewFov) > VIEW_CHANGE || std::fabs(drawnBreath - fovBreath) > VIEW_CHANGE ||
        std::fabs(drawnYaw - s.viewYaw) > VIEW_CHANGE || std::fabs(drawnPitch - s.viewPitch) > VIEW_CHANGE ||
        std::fabs(drawnRoll - s.roll) > VIEW_CHANGE;
    tilePrioritiesDirty = moved;
    drawnFov = s.viewFov;
    drawnBreath = fovBreath;
    drawnYaw = s.viewYaw;
    drawnPitch = s.viewPitch;
    drawnRoll = s.roll;
    if (moved) {
        GpuRenderer::needsRedraw = true;
        prefetchHoldUntil = FrameClock::state.now + PREFETCH_HOLD_MS;
        screenProjector.needsSetup = true;
    }

    StepViewOverlays(resized, width, height);
}

void PanoramaViewer::StepContentRotation(bool rotationChanged) {
    if (!rotationChanged) return;
    auto& s = shell;
    if (s.gpuActive) {
        NoteCall("SetRotation", s.uiRotation);
        GpuRenderer::SetRotation(s.uiRotation);
    }
    if (s.menu && MenuScreen::state.backButton) {
        NoteCall("UpdateMenuArea");
        s.menu->UpdateMenuArea();
        NoteCall("RebuildToolbar", shownLevel);
        RebuildToolbar(shownLevel);
    }
    // Laid out once the renderer has the new rotation.
    if (visit.loadIndicator) {
        NoteCall("UpdateLoadIndicator", 1);
        UpdateLoadIndicator(true);
    }
}

void PanoramaViewer::SmoothFov(double k, bool both) {
    auto& s = shell;
    if (s.viewFov == fovTarget) return;
    fovSmoothed = StepToward(k * fovSmoothed + (1 - k) * fovTarget, fovTarget, k);
    if (both) {
        s.viewFov = StepToward(k * s.viewFov + (1 - k) * fovSmoothed, fovSmoothed, k);
    } else {
        s.viewFov = fovSmoothed;
    }
}

double PanoramaViewer::JumpDuration(double dyaw, double dpitch) const {
    return jumpBaseDuration + 200 + 100 * std::pow(dyaw * dyaw + dpitch * dpitch, 0.25);
}

std::optional<std::string> PanoramaViewer::HotspotTargetUrl(std::string_view siteUrl,
                                                            std::string_view targetId) {
    const size_t mark = siteUrl.rfind(SITE_FOLDER_MARK);
    // The id comes from the site's map file: it may only name a sibling folder of the group.
    if (!IsSiteId(targetId) || mark == std::string_view::npos) {
        Log("Invalid hotspot target; " + std::string(targetId));
        return std::nullopt;
    }
    return std::string(siteUrl.substr(0, mark + SITE_FOLDER_MARK.size())) + std::string(targetId) + "/";
}

// ---- The hotspot flight
// ------------------------------------------------------------------------------------

void PanoramaViewer::SetWhiteFade(double value) {
    if (shell.gpuActive) {
        flightWhiteFade = value;
        GpuRenderer::whiteFade = value;
    } else if (whiteFade) {
        whiteFade->alpha = value;
        whiteFade->visible = value > 0;
    }
}

void PanoramaViewer::MakeWhiteFadePicture() {
    const int width = platform::Stage::Width();
    const int height = platform::Stage::Height();
    if (whiteFade && whiteFade->bitmap && whiteFade->bitmap->Width() == width &&
        whiteFade->bitmap->Height() == height) {
        return;
    }
    platform::Bitmap white(width, height);
    white.Fill(0xFFFFFFFF);
    if (!whiteFade) {
        whiteFade = std::make_shared<platform::DisplayObject>();
        whiteFade->alpha = 0;
        whiteFade->visible = false;
        if (viewerSprite) viewerSprite->AddChild(whiteFade);
    }
    whiteFade->bitmap = std::make_shared<const platform::Bitmap>(std::move(white));
}

void PanoramaViewer::StepFlight(double k) {
    auto& s = shell;
    const int now = FrameClock::state.now;
    if (s.transitionState == TransitionState::FADE_IN) {
        StepFlightFadeIn();
    } else if (s.transitionState == TransitionState::START_LOAD) {
        StartFlightLoad();
    } else if (s.transitionState == TransitionState::FREEZE) {
        // White until the new panorama's visible level-0 tiles are shown.
        const double fov = keepFovOnArrival ? fovTarget : FOV_DEFAULT;
        if (HasMissingVisibleTile(fov)) {
            SetWhiteFade(WHITE);
        } else {
            s.transitionState = std::string(TransitionState::FADE_OUT);
            fadeOutStartTime = now;
        }
    } else if (s.transitionState == TransitionState::FADE_OUT) {
        const double t = (now - fadeOutStartTime) / jumpFadeOutDuration;
        if (t < 1) {
            SetWhiteFade(std::pow(1 - std::max(t, 0.0), 1.5));
        } else {
            SetWhiteFade(0);
            s.transitionState = std::string(TransitionState::IDLE);
        }
        if (!keepFovOnArrival) {
            fovTarget = FOV_DEFAULT;
            SmoothFov(k);
        }
    }
}

void PanoramaViewer::StepFlightFadeIn() {
    auto& s = shell;
    if (!s.gpuActive) MakeWhiteFadePicture();
    const double elapsed = FrameClock::state.now - jumpStartTime;
    jumpProgress = jumpDuration > 0 ? std::clamp(elapsed / jumpDuration, 0.0, 1.0) : 1.0;
    // The turn takes all but the last jumpBaseDuration ms, which whiten.
    const double a = jumpDuration > 0 ? (jumpDuration - jumpBaseDuration) / jumpDuration : 0;
    const double p1 = a > 0 ? jumpProgress / a : 1;
    if (p1 < 1) {
        const double turn = std::pow(p1, 0.6);
        yawTarget = -(jumpFromYaw + turn * (jumpToYaw - jumpFromYaw));
        pitchTarget = jumpFromPitch + turn * (jumpToPitch - jumpFromPitch);
        fovTarget = jumpFromFov + std::pow(p1, 0.5) * (FOV_DEFAULT - jumpFromFov);
    } else {
        const double p2 = a < 1 ? std::clamp((jumpProgress - a) / (1 - a), 0.0, 1.0) : 1.0;
        yawTarget = -jumpToYaw;
        pitchTarget = jumpToPitch;
        SetWhiteFade(std::pow(p2, 4));
        fovTarget = FOV_DEFAULT + p2 * p2 * (jumpToFov - FOV_DEFAULT);
    }
    // The drawn view follows at once, and a drag's coasting stops.
    fovSmoothed = s.viewFov = fovTarget;
    yawSmoothed = s.viewYaw = yawTarget;
    pitchSmoothed = s.viewPitch = pitchTarget;
    yawVelocity = pitchVelocity = 0;
    if (jumpProgress >= 1) {
        s.transitionState = std::string(TransitionState::START_LOAD);
        toolbarCountdown = toolbarHoldTime;
        SetWhiteFade(WHITE);
    }
}

void PanoramaViewer::StartFlightLoad() {
    auto& s = shell;
    // The group folder comes from siteUrl before Reset forgets the site.
    const auto target =
        HotspotTargetUrl(siteUrl.value_or(std::string()), jumpTargetPanoId.value_or(std::string()));
    if (!target) {
        s.transitionState = std::string(TransitionState::IDLE);
        SetWhiteFade(0);
        return;
    }
    if (visit.bytesDownloaded > 0) {
        NoteCall("SendUsageStatistics");
        SendUsageStatistics();
    }
    NoteCall("Reset", 0);
    Reset(false);
    OpenSite(*target);
    s.transitionState = std::string(TransitionState::FREEZE);
}

// ---- Free motion
// -------------------------------------------------------------------------------------------

void PanoramaViewer::StepFreeMotion(double dt, double k, int width, int height) {
    auto& s = shell;
    // A drag leaves the view coasting until both speeds are down to a degree per second.
    if (std::fabs(yawVelocity) > INERTIA_STOP || std::fabs(pitchVelocity) > INERTIA_STOP) {
        const double keep = 0.7 + 0.3 * k;
        yawSmoothed += dt * yawVelocity;
        yawVelocity *= keep;
        pitchSmoothed += dt * pitchVelocity;
        pitchVelocity *= keep;
        yawTarget = s.viewYaw = yawSmoothed;
        pitchTarget = s.viewPitch = pitchSmoothed;
    }

    StepAutomaticMotion(dt, width, height);

    const bool head = IsHead(s.cameraMode);
    if (head) {
        fovBreath = 0;
    } else if (fovBreathingOn) {
        // Up to 5 % narrower, over a period of 20 s of free motion.
        fovBreath = breathDepth * breathBaseFov * (0.5 - 0.5 * std::cos(breathPhase * pi / 10));
    }

    // A pointer that is down may pull the view past the poles.
    if (!s.pointerDown) pitchTarget = std::clamp(pitchTarget, -90.0, 90.0);

    // The three stages wrap together, so the drawn view never jumps.
    if (yawTarget < -180) {
        yawTarget += 360;
        yawSmoothed += 360;
        s.viewYaw += 360;
    } else if (yawTarget >= 180) {
        yawTarget -= 360;
        yawSmoothed -= 360;
        s.viewYaw -= 360;
    }

    StepViewMask();

    if (s.headTracker && s.headTracker->HasOrientation() && head) {
        const auto& tracker = HeadTracker::state;
        pitchTarget = pitchSmoothed = s.viewPitch = tracker.pitch;
        yawTarget += tracker.headingDelta;
        yawSmoothed = s.viewYaw = yawTarget;
    } else {
        yawSmoothed = k * yawSmoothed + (1 - k) * yawTarget;
        s.viewYaw = k * s.viewYaw + (1 - k) * yawSmoothed;
        pitchSmoothed = k * pitchSmoothed + (1 - k) * pitchTarget;
        s.viewPitch = k * s.viewPitch + (1 - k) * pitchSmoothed;
    }
    SmoothFov(k);
}

void PanoramaViewer::StepAutomaticMotion(double dt, int width, int height) {
    auto& s = shell;
    const int now = FrameClock::state.now;
    const double direction = autoPanForward ? 1 : -1;

    if (showMapPage) {
        yawTarget += direction * dt;
        fovTarget = FOV_DEFAULT - 12 * std::pow(0.5 - 0.5 * std::cos(now * pi / 10000), 1.5);
        if (viewMask) yawTarget = -40 * std::cos((now - firstStartTime + 14000) * pi / 30000);
        return;
    }

    const bool panCursor =
        viewStepCalls.isPanCursorShown ? viewStepCalls.isPanCursorShown() : IsPanCursorShown();
    if (currentPointer && panCursor && now - lastActivityTime < EDGE_PAN_MS) {
        const double x = currentPointer->x;
        const double y = currentPointer->y;
        if (x >= 0 && x < width && y >= 0 && y < height) {
            const double fx = x / width - 0.5;
            const double fy = 0.5 - y / height;
            const double speed = std::sqrt(fovTarget / 70) * 35;
            const double sx = std::copysign(speed * (0.5 - 0.5 * std::cos(2 * pi * fx)), fx);
            const double sy = std::copysign(speed * (0.5 - 0.5 * std::cos(2 * pi * fy)), fy);
            if (GpuRenderer::viewRotated) {
                yawTarget += dt * sy;
                pitchTarget += dt * sx;
                autoPanForward = fy > 0;
            } else {
                yawTarget -= dt * sx;
                pitchTarget += dt * sy;
                autoPanForward = fx < 0;
            }
            breathBaseFov = fovTarget;
            NoteCall("SetPanCursorAlpha", 1);
            SetPanCursorAlpha(1);
            return;
        }
    }

    NoteCall("SetPanCursorAlpha", 0.5);
    SetPanCursorAlpha(0.5);
    breathPhase += FrameClock::state.framePeriod;
    const double idle = static_cast<double>(now) - lastActivityTime - idleDelay;
    if (!(idle > 0) || visit.loadIndicator || motionLock || GpuRenderer::missingTiles != 0) {
        breathBaseFov = fovTarget;
        return;
    }
    if (IsHead(s.cameraMode)) {
        fovTarget += dt * (FOV_DEFAULT - fovTarget);
        return;
    }
    // The idle auto-pan: a slow turn that speeds up over its first second, a slow zoom out and in, and after
    // the first 100 s a wave of the pitch.
    yawTarget += 3.5 * direction * FrameClock::state.minFramePeriod * std::min(idle / 1000, 1.0);
    const double g = FOV_DEFAULT + 12 * std::pow(0.5 - 0.5 * std::cos(idle * pi / 10000), 1.5);
    fovTarget += dt * (g - fovTarget);
    const double u = idle / 100000;
    const double amplitude = 90 * std::pow(0.5 + 0.5 * std::cos(1.23456789 * u * pi), 1.5);
    const double sine = std::sin(u * pi);
    double wave = 0;
    if (u > 1) wave = (std::fmod(u, 2) > 1 ? 1 : -1) * amplitude * sine * sine;
    pitchTarget = u < 100 ? (1 - u / 100) * pitchTarget + u * wave / 100 : wave;
    NoteCall("HidePanCursor");
    HidePanCursor();
}

void PanoramaViewer::StepViewMask() {
    // The lookup holds every direction inside the picture; a wanted view that is not a number is allowed.
    if (ViewMaskAllows(yawTarget, pitchTarget)) return;
    // A forbidden direction: the wanted view goes back, and the automatic pans turn round.
    yawTarget = yawSmoothed;
    pitchTarget = pitchSmoothed;
    autoPanForward = !autoPanForward;
}

// ---- The overlays' frame steps
// -----------------------------------------------------------------------------

void PanoramaViewer::StepViewOverlays(bool resized, int width, int height) {
    auto& s = shell;
    if (s.showHotspots) {
        if (visit.hotspotRevealTime != 0 && !showMapPage && !s.inMenu) {
            NoteCall("AnimateHotspots", 0);
            AnimateHotspots(false);
        } else if (visit.hotspotCount > 0) {
            // One more frame of the ring animation is prepared while the hotspots are hidden.
            NoteCall("AnimateHotspots", 1);
            AnimateHotspots(true);
        }
    }

    if (LensFlare* flare = visit.sunFlare.get()) {
        if (s.showSunflare) {
            if (screenProjector.needsSetup) {
                screenProjector.Update(width, height, s.viewYaw, s.viewPitch, s.viewFov + fovBreath,
                                       segmentAngle, s.roll);
            }
            const ScreenPoint sun = screenProjector.ProjectDirection(-flare->yaw, flare->pitch, 180);
            NoteCall("LensFlare::Update", sun.pointX);
            flare->Update(sun.pointX, sun.pointY, sun.pointZ);
            // The glare and a running flight's white both whiten the panorama: the stronger one shows. A flight
            // cut short (the site closed) leaves its last white behind, which must not stay.
            if (s.gpuActive && s.transitionState != TransitionState::IDLE) {
                GpuRenderer::whiteFade = std::max(flightWhiteFade, GpuRenderer::whiteFade);
            }
        } else {
            NoteCall("LensFlare::Dispose");
            flare->Dispose();
        }
    }

    if (displayListRoot && displayListCamera) {
        displayListRoot->rotationX = -s.viewPitch;
        displayListCamera->rotationY = s.viewYaw;
    } else if (s.gpuActive && !s.inMenu && wantGpu) {
        GpuRenderer::SetRotation(s.uiRotation);
        UpdateToolbarFade(resized);
    }

    if (!s.inMenu) {
        if (showMapPage) {
            NoteCall("DrawMapPage", resized ? 1 : 0);
            DrawMapPage(resized);
        } else if (mapPage) {
            if (platform::DisplayObject* parent = mapPage->Parent()) parent->RemoveChild(mapPage.get());
            mapPage = nullptr;
        }
    }

    const bool titleBar = viewStepCalls.hasTitleBar ? viewStepCalls.hasTitleBar() : HasTitleBar();
    if (titleBar && titleShowTime > 0 && !showMapPage && !s.inMenu) {
        NoteCall("AnimateTitleBar");
        if (AnimateTitleBar()) GpuRenderer::needsRedraw = true;
    }

    StepStartLogo();

    if (visit.stereoBadge) {
        NoteCall("UpdateStereoBadge");
        UpdateStereoBadge();
    }
}

void PanoramaViewer::StepStartLogo() {
    const bool logo = viewStepCalls.hasStartLogo ? viewStepCalls.hasStartLogo() : HasStartLogo();
    if (!(logoShowTime > 0) || !logo) return;
    const int now = FrameClock::state.now;
    const double elapsed = now - logoShowTime;
    if (elapsed < 0) return;
    if (elapsed < START_LOGO_TIME_OUT && !showMapPage && !shell.inMenu) {
        const auto& back = MenuScreen::state.backButton;
        // The logo waits while the toolbar shows.
        if (back && back->alpha > 0 && (!logoView || !logoView->visible)) {
            logoShowTime = now;
        } else {
            NoteCall("ShowStartLogo");
            ShowStartLogo();
        }
    } else {
        NoteCall("HideStartLogo");
        HideStartLogo();
    }
}
