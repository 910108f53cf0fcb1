// The view drag and the pinch: the panorama turns so that the direction grabbed under the finger, or under
// the two fingers' midpoint, stays under it. Screen points are turned back by the picture's roll first.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/PanoramaViewer.h"
#include "platform/stage.h"

namespace {

constexpr double DEG = std::numbers::pi / 180;
// Below this distance from the vertical centre line, or this projected depth, the yaw that keeps a point
// is not defined well enough; the previous target yaw stays.
constexpr double DEGENERATE = 0.1;

// An angle difference brought into [-180, 180] by one turn.
double Wrapped(double degrees) {
    if (degrees > 180) return degrees - 360;
    if (degrees < -180) return degrees + 360;
    return degrees;
}

// The focal length in pixels of a field of view across the longer side; none when it is not defined.
std::optional<double> FocalLength(double fov, double width, double height) {
    const double f = std::max(width, height) / (2 * std::tan(fov / 2 * DEG));
    if (!(f > 0) || !std::isfinite(f)) return std::nullopt;
    return f;
}

// A screen point relative to the centre, turned back by the roll.
platform::Point FromCentre(double sx, double sy, double width, double height) {
    double x = sx - width / 2;
    double y = sy - height / 2;
    const double roll = PanoramaViewer::shell.roll;
    if (roll != 0) {
        const double r = -roll * DEG;
        const double turnedX = std::cos(r) * x - std::sin(r) * y;
        y = std::cos(r) * y + std::sin(r) * x;
        x = turnedX;
    }
    return {x, y};
}

bool Finite(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

double StageWidth() {
    return platform::Stage::Width();
}

double StageHeight() {
    return platform::Stage::Height();
}

}  // namespace

PanoramaViewer::Angles PanoramaViewer::ScreenToAngles(double yaw, double pitch, double fov, double width,
                                                      double height, double sx, double sy) {
    // A degenerate projection sees every point at the view's centre.
    const Angles centre{-yaw, -pitch};
    const auto f = FocalLength(fov, width, height);
    if (!f) return centre;
    const double a = -yaw * DEG;
    const double b = pitch * DEG;
    const auto [x, y] = FromCentre(sx, sy, width, height);
    const double X = std::cos(a) * x + std::sin(b) * std::sin(a) * y + std::cos(b) * std::sin(a) * *f;
    const double Y = std::cos(b) * y - std::sin(b) * *f;
    const double Z = std::sin(b) * std::cos(a) * y - std::sin(a) * x + std::cos(b) * std::cos(a) * *f;
    const Angles angles{std::atan2(X, Z) / DEG, std::atan2(Y, std::sqrt(Z * Z + X * X)) / DEG};
    return Finite(angles.yaw, angles.pitch) ? angles : centre;
}

double PanoramaViewer::YawKeepingPoint(double yaw0, double pitch0, double fov, double width, double height,
                                       double px, double py, double qx, double qy, double fallbackYaw,
                                       double pitch1) {
    const auto f = FocalLength(fov, width, height);
    if (!f) return fallbackYaw;
    const double a = -yaw0 * DEG;
    const double b = pitch0 * DEG;
    const double c = pitch1 * DEG;
    const auto [x1, y1] = FromCentre(px, py, width, height);
    const auto [x2, y2] = FromCentre(qx, qy, width, height);
    const double X1 = std::cos(a) * x1 + std::sin(b) * std::sin(a) * y1 + std::cos(b) * std::sin(a) * *f;
    const double Z1 = std::sin(b) * std::cos(a) * y1 - std::sin(a) * x1 + std::cos(b) * std::cos(a) * *f;
    const double w = std::sin(c) * y2 + std::cos(c) * *f;
    if (!(std::fabs(x2) >= DEGENERATE) || !(std::fabs(w) >= DEGENERATE)) return fallbackYaw;
    const double n = x2 * x2 + w * w;
    const double s = (X1 * w - Z1 * x2) / n;
    const double t = (X1 - s * w) / x2;
    const double yaw = -std::atan2(s, t) / DEG;
    return std::isfinite(yaw) ? yaw : fallbackYaw;
}

void PanoramaViewer::StartDrag(double x, double y) {
    auto& s = shell;
    const double offset = ScreenToAngles(0, 0, s.viewFov, StageWidth(), StageHeight(), x, y).pitch;
    pressOffsetPitch = std::isfinite(offset) ? offset : 0;
    pressX = x;
    pressY = y;
    dragSampleTime = FrameClock::state.now;
    dragStartYaw = dragSampleYaw = s.viewYaw;
    dragStartPitch = dragSamplePitch = s.viewPitch;
}

void PanoramaViewer::Drag(double x, double y) {
    auto& s = shell;
    const int t = FrameClock::state.now;
    const double width = StageWidth();
    const double height = StageHeight();
    const double p = ScreenToAngles(0, 0, s.viewFov, width, height, x, y).pitch;
    // The sample measures the movement of earlier frames.
    if (t > dragSampleTime && (s.viewYaw != dragSampleYaw || s.viewPitch != dragSamplePitch)) {
        const double elapsed = t - dragSampleTime;
        const double limit = std::fabs(2 * s.viewFov);
        const double yawSpeed = 1000 * Wrapped(s.viewYaw - dragSampleYaw) / elapsed;
        const double pitchSpeed = 1000 * (s.viewPitch - dragSamplePitch) / elapsed;
        if (Finite(yawSpeed, pitchSpeed) && std::isfinite(limit)) {
            yawVelocity = std::clamp(yawSpeed, -limit, limit);
            pitchVelocity = std::clamp(pitchSpeed, -limit, limit);
        }
        dragSampleTime = t;
        dragSampleYaw = s.viewYaw;
        dragSamplePitch = s.viewPitch;
    }
    const double pitch = dragStartPitch + (p - pressOffsetPitch);
    if (!std::isfinite(pitch)) return;
    pitchTarget = pitchSmoothed = s.viewPitch = pitch;
    const double yaw = YawKeepingPoint(dragStartYaw, dragStartPitch, s.viewFov, width, height, pressX, pressY,
                                       x, y, yawTarget, pitchTarget);
    if (std::isfinite(yaw)) yawTarget = yawSmoothed = s.viewYaw = yaw;
}

void PanoramaViewer::OnPinch(double a0x, double a0y, double b0x, double b0y, double ax, double ay, double bx,
                             double by) {
    auto& s = shell;
    TouchGestureTracker& tracker = touchTracker;
    const double d0 = std::hypot(b0x - a0x, b0y - a0y);
    if (!(d0 > 0) || !std::isfinite(d0)) return;
    const double ratio = std::hypot(bx - ax, by - ay) / d0;
    if (!std::isfinite(ratio) || ratio == 1 || tracker.pinchStartFov == 0) return;
    // The field of view that shows the snapshot's picture scaled by the ratio; fingers that meet ask for
    // the widest.
    const double fov =
        ratio > 0 ? 2 * std::atan(std::tan(tracker.pinchStartFov / 2 * DEG) / ratio) / DEG : maxFov;
    if (!std::isfinite(fov)) return;
    fovTarget = fovSmoothed = s.viewFov = std::min(std::max(fov, minFov), maxFov);
    lastActivityTime = FrameClock::state.now;
    idleDelay = inputIdleDelay;
    tracker.previousPinchRatio = tracker.pinchRatio;
    tracker.pinchRatio = ratio;

    const double width = StageWidth();
    const double height = StageHeight();
    const Angles before =
        ScreenToAngles(0, 0, tracker.pinchStartFov, width, height, (a0x + b0x) / 2, (a0y + b0y) / 2);
    const Angles now = ScreenToAngles(0, 0, fovSmoothed, width, height, (ax + bx) / 2, (ay + by) / 2);
    const double yaw = tracker.pinchStartYaw + Wrapped(now.yaw - before.yaw);
    const double pitch = tracker.pinchStartPitch + Wrapped(now.pitch - before.pitch);
    if (!Finite(yaw, pitch)) return;
    s.viewYaw = yawSmoothed = yawTarget = yaw;
    s.viewPitch = pitchSmoothed = pitchTarget = pitch;
}
