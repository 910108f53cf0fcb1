// The UI rotation: the 2D interface turned in quarter turns after the device, eased over 0.75 s, or over 0.5
// s with a turning snapshot of the old layout when the turn swaps the layout's width and height.
#include <cmath>
#include <numbers>

#include "content/FrameClock.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"

namespace {

constexpr double TURN_SECONDS = 0.5;
constexpr double ROTATION_SECONDS = 0.75;

bool IsQuarterTurned(double angle) {
    return (angle >= 45 && angle < 135) || (angle >= -135 && angle < -45);
}

// Eased progress: slow at both ends.
double Ease(double progress) {
    const double c = 1 - std::cos(std::numbers::pi * progress);
    return c < 1 ? c * c / 2 : 1 - (2 - c) * (2 - c) / 2;
}

// The turning snapshot and the new layout stay glued together, top-aligned and centred across, while both
// turn: the snapshot moves down as the layout's centre moves up, each by its share of the turn so far.
void PlaceTurningSnapshot(GpuSprite& snapshot, double e, double start, double target) {
    const double w = snapshot.width;
    const double h = snapshot.height;
    double y = e * (h - w) / 2;
    double centerY = (1 - e) * (h - w) / 2;
    // Landscape and portrait targets mirror each other; 180 and -180 are the same layout.
    if (target == 0 || std::fabs(target) == 180) {
        y = -y;
        centerY = -centerY;
    }
    if (start == 90 || start == -270) {
        y += (h + w) / 2;
        snapshot.x = (w - h) / 2;
    } else if (start == 180 || start == -180) {
        y += h;
        snapshot.x = w;
    } else if (start == -90 || start == 270) {
        y += (h - w) / 2;
        snapshot.x = (h + w) / 2;
    }
    snapshot.y = y;
    GpuRenderer::viewCenterY = centerY + GpuRenderer::viewHeight / 2.0;
    snapshot.alpha = 1 - e;
}

// A new animation from rotationStart to t; true when it swaps the layout's width and height.
bool StartRotation(double t, double deviceAngle) {
    GpuRenderer::rotationTarget = t;
    double& start = *GpuRenderer::rotationStart;
    // The shorter way round.
    if (t - start > 180) {
        start += 360;
    } else if (t - start < -180) {
        start -= 360;
    }
    GpuRenderer::rotationProgress = 0;
    const bool rotated = IsQuarterTurned(deviceAngle);
    const bool swaps = rotated != GpuRenderer::viewRotated;
    if (swaps) {
        GpuRenderer::StartTransition(GpuRenderer::TURN);
        if (const GpuSpritePtr& snapshot = GpuRenderer::transitionSnapshot) {
            // Turned with the screen from the old angle, the old layout first stands as it stood.
            snapshot->useViewCenter = false;
            const bool quarter = start == 90 || start == -90 || start == 270 || start == -270;
            snapshot->rotation = quarter ? -start : start;
        }
    }
    GpuRenderer::SetViewRotated(rotated);
    GpuRenderer::needsRedraw = true;
    return swaps;
}

}  // namespace

bool GpuRenderer::AnimateRotation(double deviceAngle) {
    if (!rotationTarget || !rotationStart) rotationStart = rotationTarget = rotation;
    double t = deviceAngle;
    if (deviceAngle == 180) {
        t = 180 - *rotationStart > 180 ? -180 : 180;
    } else if (deviceAngle == -180) {
        t = -180 - *rotationStart < -180 ? 180 : -180;
    }
    bool swapped = false;
    if (*rotationStart == *rotationTarget && t != *rotationTarget) swapped = StartRotation(t, deviceAngle);
    if (*rotationStart != *rotationTarget) {
        const bool turning = transitionSnapshot && transitionType == TURN;
        rotationProgress += FrameClock::state.framePeriod / (turning ? TURN_SECONDS : ROTATION_SECONDS);
        if (rotationProgress > 1) {
            FinishRotation();
        } else {
            const double e = Ease(rotationProgress);
            rotation = *rotationStart + e * (*rotationTarget - *rotationStart);
            if (turning) PlaceTurningSnapshot(*transitionSnapshot, e, *rotationStart, *rotationTarget);
            needsRedraw = true;
        }
    }
    // Without an animation the device angle holds as it is, so 180 and -180 may alternate.
    if (*rotationStart == *rotationTarget) rotation = deviceAngle;
    return swapped;
}

void GpuRenderer::FinishRotation() {
    if (rotationTarget) {
        rotation = *rotationTarget;
        rotationStart = rotationTarget;
    }
    if (transitionSnapshot) {
        viewCenterY = viewHeight / 2.0;
        transitionSnapshot->DisposeTexture();
        transitionSnapshot = nullptr;
    }
}

void GpuRenderer::SetRotationNow(double angle) {
    rotation = angle;
    rotationStart.reset();
    rotationTarget.reset();
}

bool GpuRenderer::IsRotating() {
    if (!rotationStart && !rotationTarget) return true;
    return rotationStart != rotationTarget;
}
