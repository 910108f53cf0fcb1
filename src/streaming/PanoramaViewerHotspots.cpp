// The shown panorama's hotspots: the ring animation's frames, the rings' alpha, size and hover (the pointer
// on the flat screen, the gaze in VR), the start of the flight to the tapped hotspot's panorama, and the map
// page's hover and click. Hotspot views exist only with the GPU renderer: without it none are shown and taps
// select nothing.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"

namespace {

constexpr int RINGS = 8;
constexpr int FLAT_RING_LIFE_MS = 4000;
constexpr int VR_RING_LIFE_MS = 8000;
constexpr int TAP_TRAVEL_LIMIT = 64;
constexpr double FLAT_MAX_ALPHA = 0.99;
constexpr double HOVERED_SCALE = 1;
constexpr double RESTING_SCALE = 0.5;
constexpr double LOW_DENSITY = 144;
constexpr double VR_HOVER_SPAN = 0.125;  // of the view's angular width: d = 1 at this distance
constexpr int TOUCH_LIFT_MS = 1500;
constexpr uint32_t GLOW_COLOUR = 0xFFFFA0;
constexpr double ARRIVAL_FALLBACK = 72;

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// An angle brought into [-180, 180].
double Wrapped(double degrees) {
    // The remainder keeps the sign and stays within a full turn, so one correction is enough: 350
    // becomes -10 and -190 becomes 170.
    double d = std::fmod(degrees, 360);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

}  // namespace

// A quarter of the screen's dots per inch, so the rings keep about the same physical size on
// different screens: 96 gives 24 pixels. The minimum of 1 keeps the frame pictures from having no
// area.
int PanoramaViewer::HotspotRingRadius() {
    return std::max(1, static_cast<int>(GpuRenderer::GetScreenDpi() / 4));
}

platform::Bitmap PanoramaViewer::DrawHotspotFrame(int frame, int radius, bool vr) {
    const double life = vr ? VR_RING_LIFE_MS : FLAT_RING_LIFE_MS;
    const double r = radius;
    platform::Bitmap picture(2 * radius, 2 * radius);
    platform::Bitmap rings(2 * radius, 2 * radius);
    {
        platform::Canvas canvas(rings);
        for (int k = 0; k < RINGS; ++k) {
            // Each ring grows from the centre to the edge in one life, the rings a loop apart.
            const double phase =
                std::fmod(frame * life / HOTSPOT_FRAME_COUNT / RINGS + k * life / RINGS, life) / life;
            // The fourth power makes a ring start slowly and speed up outwards: halfway through
            // its life it has a radius of r / 16. The opacity is 0 at the centre and the edge and
            // 1 at r / 2, so rings come and go without a jump.
            const double ringRadius = r * std::pow(phase, 4);
            const double alpha = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * ringRadius / r);
            canvas.Circle(r, r, ringRadius);
            canvas.Stroke(r / 32, 0xFFFFFF, alpha);
        }
    }
    platform::DropShadow glow;
    glow.distance = 0;
    glow.color = GLOW_COLOUR;
    platform::ApplyDropShadow(rings, glow);
    platform::DropShadow shadow;
    shadow.distance = r / 128;
    shadow.strength = 0.5;
    platform::ApplyDropShadow(rings, shadow);
    platform::Canvas(picture).DrawBitmap(rings);
    return picture;
}

// Chooses the animation frame and draws its texture on first use, at most one per call, which
// spreads the cost. A prebuild call steps to the next index and only fills the cache; a normal
// call takes the index from the clock and passes it to UpdateHotspots when it changes.
void PanoramaViewer::AnimateHotspots(bool prebuildOnly) {
    const bool vr = GpuRenderer::vrMode;
    const int radius = HotspotRingRadius();
    // Frames of another density are dropped with the views that show them.
    if (!hotspotFrames.empty()) {
        // The width of one built frame is enough to judge them all, since they are drawn with the
        // same radius.
        const auto built = std::find_if(hotspotFrames.begin(), hotspotFrames.end(),
                                        [](const auto& texture) { return texture != nullptr; });
        const bool stale = hotspotFrames.size() != HOTSPOT_FRAME_COUNT ||
                           (built != hotspotFrames.end() && (*built)->sourceWidth != 2 * radius);
        if (stale) {
            // The views go first, because they still use the textures released next.
            RemoveHotspotSprites();
            for (const auto& texture : hotspotFrames) {
                if (texture) GpuRenderer::ReleaseTexture(texture, true);
            }
            hotspotFrames.clear();
        }
    }
    if (hotspotFrames.empty()) hotspotFrames.resize(HOTSPOT_FRAME_COUNT);

    const int life = vr ? VR_RING_LIFE_MS : FLAT_RING_LIFE_MS;
    // After an eighth of a life each ring has reached the place of the one ahead, so the picture
    // repeats: every 500 ms on the flat screen, every 1000 ms in VR.
    const int loop = life / RINGS;
    int frame = 0;
    if (prebuildOnly) {
        frame = (hotspotFrame + 1) % HOTSPOT_FRAME_COUNT;
        hotspotFrame = frame;
    } else {
        const int now = std::max(0, FrameClock::state.now);
        // Multiplying before dividing keeps the integer fraction; the remainder is below the loop,
        // so the index stays below the frame count. At 250 ms of a 500 ms loop it is half the
        // count.
        frame = HOTSPOT_FRAME_COUNT * (now % loop) / loop;
    }
    auto& texture = hotspotFrames[static_cast<size_t>(frame)];
    if (!texture && !previewMode) {
        // Makes the comparison below differ, so the views get the new texture even when the index
        // is the one shown last.
        if (!prebuildOnly) hotspotFrame = -1;
        const platform::Bitmap picture = DrawHotspotFrame(frame, radius, vr);
        texture = GpuRenderer::CreateTexture2D(&picture);
        texture->debugName = "hotspotsTexture[" + std::to_string(frame) + "]";
    }
    if (prebuildOnly) return;
    if (dragDistance > TAP_TRAVEL_LIMIT || touchTracker.pinching) tapMaySelectHotspot = false;
    if (frame != hotspotFrame) {
        hotspotFrame = frame;
        GpuRenderer::needsRedraw = true;
        UpdateHotspots(frame, false, false);
    }
}

// Works in three steps: the rings' base opacity, the hotspot nearest to the pointer or gaze, then
// the views' opacity and size. A negative ringFrame leaves the textures alone; pick allows a flat
// hover test without a pan cursor or a press.
void PanoramaViewer::UpdateHotspots(int ringFrame, bool pick, bool onRelease) {
    auto& s = shell;
    const bool vr = GpuRenderer::vrMode;
    const int now = FrameClock::state.now;
    double& alpha = visit.hotspotAlpha;
    alpha = FLAT_MAX_ALPHA;
    const bool sceneReady = !vr || VrSceneReadyNow();
    if (vr) {
        if (!s.inMenu && !sceneReady) alpha = 0;
    } else if (now > visit.hotspotRevealTime) {
        // Fades from 0.99 to 0 over the duration: a quarter of the way in it is 0.7425. A reveal
        // time still to come leaves the rings at full strength; a time of 0 hides them once the
        // clock itself has passed the duration.
        const int elapsed = now - visit.hotspotRevealTime;
        if (elapsed < hotspotRevealDuration) {
            alpha = FLAT_MAX_ALPHA * (hotspotRevealDuration - elapsed) / hotspotRevealDuration;
        } else {
            visit.hotspotRevealTime = 0;
            alpha = 0;
        }
    }

    const bool panCursor = HasPanCursor();
    bool hoverTest =
        (!s.pointerDown || tapMaySelectHotspot) && currentPointer && (panCursor || s.pointerDown || pick);
    if (vr) {
        hoverTest = s.showHotspots && !visit.loadIndicator;
        screenProjector.needsSetup = true;
    }
    // Cleared only when a new test runs; otherwise the last hit stays for StartHotspotJump.
    if (hoverTest) visit.hoveredHotspot = -1;
    if (!s.gpuActive) return;
    if (visit.hotspotSprites.empty()) SelectHotspots();
    if (!visit.siteHotspots) return;
    std::vector<Hotspot>& hotspots = *visit.siteHotspots;
    if (vr && s.showHotspots) {
        currentPointer = PointerSample{platform::Stage::Width() / 2.0, platform::Stage::Height() / 2.0, now,
                                       FrameClock::state.frameCount};
    }

    // Read before the loop, because Update may clear the flag at the first hotspot while the
    // others still need a fresh projection instead of their remembered point.
    const bool setUpNow = screenProjector.needsSetup;
    double nearest = std::numeric_limits<double>::infinity();
    int nearestIndex = -1;
    const size_t count = std::min(hotspots.size(), visit.hotspotSprites.size());
    for (size_t k = 0; k < count; ++k) {
        GpuSprite& view = *visit.hotspotSprites[k];
        Hotspot& hotspot = hotspots[k];
        view.visible = alpha > 0;
        if (view.visible && ringFrame >= 0 && ringFrame < static_cast<int>(hotspotFrames.size()) &&
            hotspotFrames[static_cast<size_t>(ringFrame)]) {
            view.SetTexture(hotspotFrames[static_cast<size_t>(ringFrame)], false);
        }
        if (!hoverTest || !view.texture || !currentPointer) continue;
        double d = 0;
        if (vr) {
            // The view's yaw runs opposite to the hotspot's, so the sum is 0 when the gaze is on
            // it, as with -30 and 30.
            const double dyaw = Wrapped(s.viewYaw + hotspot.hotspotYaw);
            const double dpitch = s.viewPitch - hotspot.hotspotPitch;
            // For a view 16 degrees wide the span is 2, so a gaze 3 degrees off gives d = 1.5.
            const double span = VR_HOVER_SPAN * view.angularWidth;
            d = span > 0 ? std::sqrt(dyaw * dyaw + dpitch * dpitch) / span
                         : std::numeric_limits<double>::infinity();
        } else {
            if (screenProjector.needsSetup) {
                screenProjector.Update(platform::Stage::Width(), platform::Stage::Height(), s.viewYaw,
                                       s.viewPitch, s.viewFov + fovBreath, segmentAngle, s.roll);
            }
            const ScreenPoint point =
                setUpNow || !hotspot.lastScreenPoint
                    ? screenProjector.ProjectDirection(-hotspot.hotspotYaw, hotspot.hotspotPitch)
                    : *hotspot.lastScreenPoint;
            hotspot.lastScreenPoint = point;
            d = std::hypot(currentPointer->x - point.pointX, currentPointer->y - point.pointY);
        }
        if (d < nearest) {
            nearest = d;
            nearestIndex = static_cast<int>(k);
        }
    }
    if (nearestIndex >= 0) {
        const GpuSprite& view = *visit.hotspotSprites[static_cast<size_t>(nearestIndex)];
        if (vr ? nearest <= 1 : nearest < view.width / 2.0) visit.hoveredHotspot = nearestIndex;
    }

    // In VR the rings fade in as the gaze comes near, and a touch shows them for a moment.
    if (vr) {
        if (s.inMenu || !sceneReady) {
            alpha = 0;
        } else {
            // Full up to d = 1 and at the minimum from d = 2; d = 1.5 lies halfway between.
            alpha = nearestIndex >= 0
                        ? HOTSPOT_MIN_ALPHA + (1 - HOTSPOT_MIN_ALPHA) * std::clamp(2 - nearest, 0.0, 1.0)
                        : HOTSPOT_MIN_ALPHA;
            // A touch holds the rings at full strength for 1500 ms and the lift fades to nothing
            // by 3000 ms; taking the maximum means it can only brighten them.
            if (s.vrZoom == 0) {
                alpha = std::max(alpha,
                                 std::min(1.0, 2 - static_cast<double>(now - lastTouchTime) / TOUCH_LIFT_MS));
            }
        }
    }
    if (alpha <= 0) return;
    const double density = GpuRenderer::GetScreenDpi();
    const double size = GpuSprite::HotspotSize(s.viewFov);
    for (size_t k = 0; k < count; ++k) {
        GpuSprite& view = *visit.hotspotSprites[k];
        if (!view.texture) continue;
        view.visible = true;
        view.alpha = onRelease && ringFrame == -1 ? 0 : alpha;
        const bool hovered = static_cast<int>(k) == visit.hoveredHotspot &&
                             (vr || (!s.pointerDown && panCursor) || (s.pointerDown && tapMaySelectHotspot));
        double scale = hovered ? HOVERED_SCALE : RESTING_SCALE;
        if (vr) {
            scale *= vrHotspotScale;
            if (scale != view.scaleX) {
                view.scaleX = view.scaleY = scale;
                view.SetAngularSize(view.angularWidth, view.angularHeight);
            }
        } else {
            // At a density of 96 the scale is cut by a third, 0.5 becoming 0.33; a density of 0
            // leaves it alone.
            if (density > 0 && density < LOW_DENSITY) scale *= density / LOW_DENSITY;
            if (scale != view.scaleX || view.angularWidth != size) {
                view.scaleX = view.scaleY = scale;
                view.SetAngularSize(size, size);
            }
        }
    }
}

void PanoramaViewer::StartHotspotJump() {
    if (!visit.siteHotspots || visit.hoveredHotspot < 0 ||
        visit.hoveredHotspot >= static_cast<int>(visit.siteHotspots->size())) {
        return;
    }
    const Hotspot& h = (*visit.siteHotspots)[static_cast<size_t>(visit.hoveredHotspot)];
    // Both modes store the arrival view; the flight below is set up for the flat screen only.
    visit.pendingArrivalYaw = h.arrivalYaw;
    visit.pendingArrivalPitch = h.arrivalPitch;
    visit.pendingArrivalFov = h.arrivalZoom;
    keepFovOnArrival = h.keepZoom != 0;
    if (!GpuRenderer::vrMode) {
        auto& s = shell;
        // Negated to match the direction of the hotspots' yaw, so that start and target can be
        // subtracted.
        jumpFromYaw = -s.viewYaw;
        jumpFromPitch = s.viewPitch;
        jumpFromFov = s.viewFov;
        jumpToYaw = h.hotspotYaw;
        jumpToPitch = h.hotspotPitch;
        jumpTargetPanoId = h.targetPanoramaId;
        jumpProgress = 0;
        // The approach zoom seen through the target's arrival zoom; an arrival zoom of 0 (the stored start
        // view) or out of range counts as 72, which leaves the approach zoom as it is.
        const double arrival = h.arrivalZoom > 0 && h.arrivalZoom < 180 ? h.arrivalZoom : ARRIVAL_FALLBACK;
        // Tangents of the half angles are scaled, not the angles: with a default of 72, an
        // approach zoom of 40 and an arrival zoom of 90 give about 29.6.
        jumpToFov = 2 *
                    std::atan(std::tan(Radians(FOV_DEFAULT / 2)) * std::tan(Radians(h.approachZoom / 2)) /
                              std::tan(Radians(arrival / 2))) *
                    180 / std::numbers::pi;
        // A zoom that is no field of view would reach the renderer: the flight keeps the default then.
        if (!(jumpToFov > 0 && jumpToFov < 180)) jumpToFov = FOV_DEFAULT;
        // Takes the short way round: from 170 to -170 the target becomes 190, a turn of 20
        // degrees. This must precede the duration, which is computed from the difference.
        if (jumpToYaw - jumpFromYaw > 180) jumpToYaw -= 360;
        if (jumpFromYaw - jumpToYaw > 180) jumpToYaw += 360;
        jumpStartTime = FrameClock::state.now;
        jumpDuration = JumpDuration(jumpToYaw - jumpFromYaw, jumpToPitch - jumpFromPitch);
        s.transitionState = std::string(TransitionState::FADE_IN);
    }
    viewDragging = false;
    visit.hotspotRevealTime = 0;
}

void PanoramaViewer::UpdateMapPageHover() {
    if (!currentPointer) return;
    for (PanoramaEntry& entry : visit.mapSites) {
        if (!entry.thumbnailBitmap || !entry.tourButton) continue;
        platform::DisplayObject& button = *entry.tourButton;
        // Without a bitmap the radius is 0 and the check below rejects the entry.
        const double r = button.bitmap ? button.bitmap->Width() * button.scaleX / 2 : 0;
        // The button's centre on the stage: its place plus the page's offset.
        double cx = button.x + r;
        double cy = button.y + r;
        for (const platform::DisplayObject* parent = button.Parent(); parent != nullptr;
             parent = parent->Parent()) {
            cx += parent->x;
            cy += parent->y;
        }
        const bool hovered = std::hypot(currentPointer->x - cx, currentPointer->y - cy) <= r && r > 0;
        entry.hovered = hovered;
        button.visible = hovered;
    }
}

// Acts on the flags left by UpdateMapPageHover and opens the first hovered entry that has a
// folder.
void PanoramaViewer::OnMapEntryClick() {
    for (const PanoramaEntry& entry : visit.mapSites) {
        if (!entry.hovered || !entry.panoramaFolder) continue;
        // A copy, so the folder stays valid if opening the site changes the map's entries.
        const std::string folder = *entry.panoramaFolder;
        showMapPage = false;
        if (mapPage && mapPage->Parent() != nullptr) mapPage->Parent()->RemoveChild(mapPage.get());
        mapPage = nullptr;
        if (IsFullScreen()) {
            if (!previewMode && visit.bytesDownloaded > 0) SendUsageStatistics();
            visit.pendingArrivalFov = 0;
            OpenSite(folder);
        } else {
            // Stored before the switch to full screen, so that it is in place when the switch
            // runs.
            shell.pendingSiteUrl = folder;
            ToggleFullscreen();
        }
        return;
    }
}
