// The VR overlay of the viewer: the gaze pointer in its modes with the dwell pie and the gyroscope
// calibration ring, the three VR buttons on the sphere below the view, the overlay text view (the viewer-value
// editor or the debug overlay) and the per-panorama extras (sun flare, stereo badge). SetCameraMode lives with
// start-up; the gaze logic that drives the pointer is in PanoramaViewerGaze.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "menu/SettingsScreen.h"
#include "platform/strings.h"
#include "platform/system_info.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "render/LensFlare.h"
#include "ui/IconPainter.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::Bitmap;
using platform::Canvas;

// Draws and places what floats over the panorama: the gaze pointer, the VR buttons, the text view,
// the sun flare and the badge. UpdateVrPointer is the hub: it picks a mode, drops the picture when
// mode, size or focus no longer fit, redraws it, adds the pie wedges due since the last call and
// passes the result to a sprite. It also creates the VR buttons once they are first needed. The
// state lives in shell and visit, so the removing methods reset linked fields together, and later
// calls rebuild from what they find empty. UpdateOverlayText chooses between two writers that
// share one text view.
constexpr uint32_t POINTER_COLOR = 0x60C0F0;
constexpr uint32_t POINTER_GLOW = 0x008080;
// Indexed like the angles in DrawCalibrationRing: X, Y, Z.
constexpr uint32_t NEEDLE_COLORS[] = {0xFF6078, 0x30FF78, 0x3060FF};
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t RESTED_OK_COLOR = 0x50FF50;
constexpr double GYRO_MOTION_RATE = 0.02;  // rad/s above which the phone counts as turning
// Four degrees, so a full pie takes about 90 wedges.
constexpr double PIE_WEDGE = std::numbers::pi / 45;
constexpr double FULL_TURN = 2 * std::numbers::pi;
constexpr const char* NO_VALUE = " - - -";

// The sign is dropped because only the speed of the turn matters, and a reading that is not finite
// counts as rest.
double SensorRate(double rate) {
    return std::isfinite(rate) ? std::fabs(rate) : 0;
}

// The calibration ring: a fading disc, the ring and the three needles of the integrated gyroscope angles.
void DrawCalibrationRing(Canvas& canvas, double size, double a) {
    // The strength a runs from 0 to 1 and fades two things against each other: at 0 the centre
    // disc is solid and the needles are invisible, at 1 it is the reverse. The ring itself does
    // not fade.
    const double h = size / 2;
    canvas.NewPath();
    canvas.Circle(h, h, 0.1 * h);
    canvas.Fill(POINTER_COLOR, 1 - a, true);
    canvas.StrokeHairline(BLACK, 1 - a);
    canvas.NewPath();
    canvas.Circle(h, h, 0.4 * h);
    canvas.Stroke(size / 25, POINTER_COLOR);
    const auto& sensors = SensorHeadTracker::sensorState;
    const double angles[] = {sensors.gyroAngleX, sensors.gyroAngleY, sensors.gyroAngleZ};
    for (size_t k = 0; k < 3; ++k) {
        if (!std::isfinite(angles[k])) continue;
        // One unit of angle is 450 degrees, and 0 points to twelve o'clock. The starting values 0,
        // 1/3 and 2/3 set by UpdateVrPointer turn the needles clockwise by 0, 150 and 300 degrees,
        // to twelve, five and ten o'clock.
        const double theta = -2.5 * std::numbers::pi * angles[k];
        const double sn = std::sin(theta), cs = std::cos(theta);
        // A triangle whose tip touches the ring at 0.4 h and whose base, 0.2 h wide, lies just
        // inside the picture's edge.
        const platform::Point needle[] = {{h - 0.4 * h * sn, h - 0.4 * h * cs},
                                          {h - 0.99 * h * sn - 0.1 * h * cs, h - 0.99 * h * cs + 0.1 * h * sn},
                                          {h - 0.99 * h * sn + 0.1 * h * cs, h - 0.99 * h * cs - 0.1 * h * sn}};
        canvas.NewPath();
        canvas.Polygon(needle);
        canvas.Fill(NEEDLE_COLORS[k], a);
    }
}

// The motion level rises while the phone turns and runs down while it rests; once it has run down the
// settings dialog's button turns green.
void StepGyroMotionLevel() {
    auto& s = PanoramaViewer::shell;
    const auto& sensors = SensorHeadTracker::sensorState;
    // One axis above the limit is enough to count as turning.
    const bool turning = SensorRate(sensors.gyroX) > GYRO_MOTION_RATE ||
                         SensorRate(sensors.gyroY) > GYRO_MOTION_RATE ||
                         SensorRate(sensors.gyroZ) > GYRO_MOTION_RATE;
    if (turning) {
        s.gyroMotionLevel = std::min(1.0, s.gyroMotionLevel + 0.01);
        return;
    }
    // Each step moves the level by 0.01, so a full level needs about 100 resting steps to run
    // down. Only a step that finds too little left to subtract goes on to the button.
    if (s.gyroMotionLevel - 0.01 >= 0) {
        s.gyroMotionLevel -= 0.01;
        return;
    }
    s.gyroMotionLevel = 0;
    if (MessageDialog* dialog = SettingsScreen::state.activeDialog.get();
        dialog != nullptr && dialog->okColor != RESTED_OK_COLOR) {
        // The colour test above limits the new layout to the one step in which the colour changes.
        dialog->okColor = RESTED_OK_COLOR;
        dialog->Layout();
    }
}

// A wedge of the pie from the centre (h, h) between two angles clockwise from twelve o'clock.
void AddWedge(Canvas& canvas, double h, double r, double from, double to) {
    // Angle 0 gives the point (h, h - r), straight up, and growing angles go clockwise because y
    // runs downward. The outer edge is a straight chord, which is why the pie is built from narrow
    // wedges.
    const platform::Point wedge[] = {
        {h, h}, {h + r * std::sin(from), h - r * std::cos(from)}, {h + r * std::sin(to), h - r * std::cos(to)}};
    canvas.NewPath();
    canvas.Polygon(wedge);
    canvas.Fill(WHITE, 1, true);
    canvas.Stroke(0.025, WHITE);
}

// The pie's angle at clock ms t, at least 0 and capped at a full turn so that a clock jump adds few wedges.
double PieAngle(double t) {
    const auto& s = PanoramaViewer::shell;
    const double span = s.dwellTime - s.dwellPieStart;
    const double elapsed = t - s.focusStartTime - s.dwellPieStart;
    if (elapsed <= 0) return 0;
    // Without a positive span there is nothing to divide by, so the pie is full as soon as its
    // start has passed. The negated test also catches NaN.
    if (!(span > 0)) return FULL_TURN;
    // The factor 1.01 closes the pie slightly before the dwell ends. With a dwell time of 2000 and
    // a pie start of 500, 750 ms into the pie give 0.505 of a turn, and it is full after about
    // 1485 of the 1500 ms.
    return std::min(FULL_TURN, 1.01 * FULL_TURN * elapsed / span);
}

// A VR button's picture, cleared first: a white ring on black with the named white icon, whose size and
// corner are fractions of the picture's side, turned by turn degrees about the centre.
void DrawButton(Bitmap& picture, std::string_view icon, int style, double size, double x, double y, double turn) {
    const double q = picture.Width();
    Canvas canvas(picture);
    canvas.Paint(BLACK, 0);
    canvas.NewPath();
    canvas.Circle(q / 2, q / 2, q / 2 - 2);
    canvas.Fill(WHITE);
    canvas.NewPath();
    // The black disc leaves a white ring: in a picture 160 wide the outer radius is 78 and the
    // inner one 66.4.
    canvas.Circle(q / 2, q / 2, 0.83 * q / 2);
    canvas.Fill(BLACK);
    canvas.SetSmoothing(true);
    // The two translations put the centre of the rotation in the middle of the picture; without
    // them the icon would turn about the corner.
    canvas.Translate(q / 2, q / 2);
    canvas.Rotate(turn);
    canvas.Translate(-q / 2, -q / 2);
    canvas.DrawShape(IconPainter::DrawIcon(icon, style, size * q, BLACK, x * q, y * q, 0, WHITE));
}

// Places the view on the sphere by yaw and pitch with a size given as an angle, and starts it
// almost transparent at alpha 0.1. DimVrButtons and HideVrButtons change that alpha later.
PanoramaViewer::SpritePtr MakeButtonView(const Bitmap& picture, const char* name, double yaw, double pitch,
                                         double angularSize) {
    PanoramaViewer::SpritePtr view = GpuRenderer::AddUiView(&picture);
    if (view->texture) view->texture->debugName = name;
    view->useViewCenter = false;
    view->rotateWithScreen = false;
    view->onSphere = true;
    view->yaw = yaw;
    view->pitch = pitch;
    view->SetAngularSize(angularSize, angularSize);
    view->alpha = 0.1;
    view->stereoDepth = 0.95;
    return view;
}

// Megabytes cut to one decimal.
std::string Megabytes(double bytes) {
    // The cut comes before formatting because %.1f alone would round: 1990000 bytes are about
    // 1.898 MB and give 1.8, not 1.9.
    const double mb = std::floor(bytes / 1024 / 1024 * 10) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", mb);
    return text;
}

// The buffer is ample for the editor's values, since EditorTextFor turns away magnitudes above
// 1e9; longer output would be truncated, not overrun.
std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Rounded to the nearest whole number, halves upward.
double RoundHalfUp(double v) {
    // Negative halves go up too: -2.5 becomes -2, where std::round would give -3.
    return std::floor(v + 0.5);
}

// The editor's value of the adjusted parameter, before rounding; none where the parameter shows no value.
std::optional<double> EditorValue(std::string_view key) {
    using V = ViewerConfig;
    // The first two coefficients have a value to show only while the third and fourth are both
    // zero.
    const bool higherTerms = V::distortionK3 != 0 || V::distortionK4 != 0;
    if (key == V::VIEWER_DISTORT) return higherTerms ? std::nullopt : std::optional(V::distortionK1 * 100);
    if (key == V::VIEWER_DISTORT_2) return higherTerms ? std::nullopt : std::optional(V::distortionK2 * 100);
    if (key == V::VIEWER_DISTORT_3) return V::distortionK3 * 100;
    // The middle of the scale is index 7, which is shown as 0; index 0 is shown as -7.
    if (key == V::VIEWER_DISTORT_LIST) return V::distortionListIndex - 7.0;
    if (key == V::VIEWER_LENS_SEPARATION) return V::lensSeparation * 1000;
    if (key == V::VIEWER_EYE_SEPARATION) return V::eyeSeparation * 1000;
    // The two chroma scales are measured in opposite directions, so a blue scale of 1.005 and a
    // red scale of 0.995 both give 5, shown as 0.5.
    if (key == V::VIEWER_CHROMA_BLUE) return (V::chromaBlueScale - 1) * 1000;
    if (key == V::VIEWER_CHROMA_RED) return (1 - V::chromaRedScale) * 1000;
    if (key == V::VIEWER_SCREEN_TO_LENS) return V::screenToLensDistance * 1000;
    if (key == V::VIEWER_VERT_CENTER) {
        // A centre within 0.001 of its default counts as not adjusted and shows no value.
        if (V::verticalAlignment == V::POSITION_CENTER ||
            std::fabs(V::verticalCenter - V::verticalCenterDefault) <= 0.001)
            return std::nullopt;
        return V::verticalCenter * 1000;
    }
    if (key == V::VIEWER_RADIUS) {
        if (!V::HasLensRadius()) return std::nullopt;
        // Twice the arctangent in degrees, the full angle across the lens: a radius equal to the
        // lens distance gives 90. The radius is first turned from pixels into metres to match the
        // distance.
        return std::atan(V::lensRadiusDistortedPx / V::pixelsPerMetre / V::screenToLensDistance) * 360 /
               std::numbers::pi;
    }
    return std::nullopt;
}

}  // namespace

// The editor's text of the adjusted parameter and its width factor (in thirds of the view's width).
EditorText PanoramaViewer::EditorTextFor(std::string_view key) {
    using V = ViewerConfig;
    const std::optional<double> raw = EditorValue(key);
    // The bound also keeps the text short. Parameters without a value get the dashes at the full
    // width of three thirds.
    if (!raw || !std::isfinite(*raw) || std::fabs(*raw) > 1e9) return {NO_VALUE, 3};
    // Rounding happens on the scaled value: a coefficient of 0.456 arrives as 45.6, becomes 46 and
    // is printed as 0.46.
    const double v = RoundHalfUp(*raw);
    EditorText result;
    if (key == V::VIEWER_DISTORT || key == V::VIEWER_DISTORT_2 || key == V::VIEWER_DISTORT_3) {
        result.text = Fixed(v / 100, 2);
        result.widthFactor = 0.74 * static_cast<double>(result.text.size());
    } else if (key == V::VIEWER_CHROMA_BLUE || key == V::VIEWER_CHROMA_RED) {
        result.text = Fixed(v / 10, 1);
        result.widthFactor = 0.78 * static_cast<double>(result.text.size());
    } else {
        result.text = Fixed(v, 0);
        const double magnitude = std::fabs(v);
        // Only the digits count here, not a minus sign: 7 and -7 both take one third.
        result.widthFactor = magnitude < 10 ? 1 : magnitude < 100 ? 2 : 3;
    }
    return result;
}

// Works from what is left of the last call: an empty picture is redrawn, a missing sprite is
// created, and otherwise only new pie wedges are added.
void PanoramaViewer::UpdateVrPointer() {
    auto& s = shell;
    const bool vr = GpuRenderer::vrMode;
    const bool adjusting = !ViewerConfig::adjustedParameter.empty();
    // Besides an explicit request, looking more than 40 degrees up or down in the menu starts
    // calibration on a device with a gyroscope.
    const bool calibrating = s.gyroCalibrationRequested ||
                             (s.inMenu && HeadTracker::state.hasGyroscope && (s.viewPitch < -40 || s.viewPitch > 40));
    // The order is the priority: calibration wins over the menu, the menu over the value editor,
    // and the editor over a gaze target.
    const std::string_view mode = calibrating  ? GYRO_CAL_MODE
                                  : s.inMenu   ? BULLSEYE_MODE
                                  : adjusting  ? CALB_MODE
                                  : s.gazeOnTarget ? BULLSEYE_MODE
                                                   : DOT_MODE;
    const double n = mode == GYRO_CAL_MODE ? 80 : mode == CALB_MODE ? 128 : 40;
    const double unit = vr ? ViewerConfig::vrMenuTileSize
                           : 0.5 * std::max(GpuRenderer::viewWidth, GpuRenderer::viewHeight);
    const double size = std::isfinite(unit) ? n * unit / 500 : 0;
    // A side of 0 means no picture is made. Outside VR with a view 1920 wide, the dot gets 40 *
    // 960 / 500 = 76.8 and so a side of 76.
    const int side = size >= 1 && size < 1 << 14 ? static_cast<int>(size) : 0;
    const double h = side / 2.0;

    if (calibrating) {
        // Dropping the pointer makes each calibrating call draw the ring anew, and that redraw is
        // also what steps the motion level.
        RemoveVrPointer();
    } else if (s.pieDrawnUntil != s.focusStartTime &&
               (s.pieDrawnUntil < s.focusStartTime || s.focusStartTime == 0)) {
        // Reached when a new focus has begun or the focus was cleared. Wedges can only be added to
        // a picture, so the old pie disappears by discarding the picture; the sprite stays and
        // gets the new one.
        s.pieDrawnUntil = s.focusStartTime;
        s.gazePointerBitmap.reset();
    }
    if (s.gazePointerBitmap && s.gazePointerBitmap->Width() != side) RemoveVrPointer();
    if (s.pointerMode != mode) {
        RemoveVrPointer();
        if (calibrating) {
            // Runs on entering the calibration mode and not on each redraw, because pointerMode
            // keeps its value when the pointer is removed.
            auto& sensors = SensorHeadTracker::sensorState;
            sensors.gyroAngleX = 0;
            sensors.gyroAngleY = 1.0 / 3;
            sensors.gyroAngleZ = 2.0 / 3;
            s.gyroMotionLevel = 0;
            s.pieDrawnUntil = 0;
        }
    }

    bool redrawn = false;
    if (!s.gazePointerBitmap && side > 0) {
        Bitmap picture(side, side);
        {
            // The inner block ends the canvas's life before the glow is applied and the picture is
            // moved into shell.
            Canvas canvas(picture);
            canvas.SetSmoothing(true);
            if (mode == GYRO_CAL_MODE) {
                StepGyroMotionLevel();
                // Under menu calibration the needles fade in between 40 and 60 degrees of pitch:
                // at 50 the factor is 0.5, so a motion level of 0.8 gives 0.4.
                const double tilt = s.gyroCalibrationRequested ? 1 : (std::fabs(s.viewPitch) - 40) / 20;
                DrawCalibrationRing(canvas, side, std::clamp(s.gyroMotionLevel * tilt, 0.0, 1.0));
            } else if (mode == BULLSEYE_MODE || mode == DOT_MODE) {
                canvas.NewPath();
                canvas.Circle(h, h, 0.2 * h);
                canvas.Fill(POINTER_COLOR);
                if (mode == BULLSEYE_MODE) {
                    canvas.NewPath();
                    canvas.Circle(h, h, 0.8 * h);
                    canvas.Stroke(side / 16.0, POINTER_COLOR);
                }
            }
        }
        // The ring gets no glow, and in CALB_MODE nothing has been drawn that could have one.
        if (mode != GYRO_CAL_MODE && mode != CALB_MODE) {
            platform::DropShadow glow;
            glow.distance = 0;
            glow.color = POINTER_GLOW;
            glow.blurX = glow.blurY = side / 14.0;
            glow.quality = 1;
            platform::ApplyDropShadow(picture, glow);
        }
        s.gazePointerBitmap = std::move(picture);
        redrawn = true;
    }

    // Only the part between the last drawn time and now is added. If the pointer was removed in
    // this call, pieDrawnUntil is 0 and the pie is skipped; the next call sets it back to the
    // focus start, if there still is one, and the pie so far is drawn in one go.
    if (s.pieDrawnUntil > 0 && s.gazePointerBitmap) {
        const double r = std::floor(0.4 * side);
        const double a0 = PieAngle(s.pieDrawnUntil);
        s.pieDrawnUntil = FrameClock::state.now;
        const double a1 = PieAngle(s.pieDrawnUntil);
        if (a0 < a1) {
            Canvas canvas(*s.gazePointerBitmap);
            canvas.SetSmoothing(true);
            // From 0 to 0.2 rad this adds three wedges, the last one cut off at 0.2.
            for (double from = a0; from < a1; from += PIE_WEDGE) AddWedge(canvas, h, r, from, std::min(a1, from + PIE_WEDGE));
            redrawn = true;
        }
    }

    if (s.gazePointer) {
        // The texture is refreshed only if the picture changed in this call.
        if (redrawn && s.gazePointer->texture) s.gazePointer->texture->SetBitmap(*s.gazePointerBitmap);
    } else if (s.gazePointerBitmap) {
        s.gazePointer = GpuRenderer::AddUiView(&*s.gazePointerBitmap);
        GpuSprite& pointer = *s.gazePointer;
        if (pointer.texture) pointer.texture->debugName = "vrPointerBitmap";
        if (vr) {
            pointer.hitAtGivenPoint = true;
            PlaceVrPointer();
            pointer.stereoDepth = adjusting ? 1 : 0.99;
            pointer.rotation = GpuRenderer::viewRotated ? 90 : 0;
            pointer.useViewCenter = false;
            pointer.rotateWithScreen = false;
            pointer.alpha = 0.85;
        } else {
            PlaceVrPointer();
        }
    }
    if (s.gazePointer) {
        // The mode is recorded only once a sprite exists, so until then each call treats it as
        // changed.
        s.pointerMode = std::string(mode);
        s.gazePointer->visible = true;
    }

    // The exit button stands for all three, since MakeVrButtons and RemoveVrButtons treat them
    // together.
    if (vr && !s.inMenu && !adjusting && !s.vrExitButton) MakeVrButtons(size);
}

void PanoramaViewer::MakeVrButtons(double size) {
    auto& s = shell;
    // Doubles from 20 until the side reaches twice the pointer size: 76.8 asks for 153.6 and gets
    // 160. A size of 0 leaves 20, and the limit stops the doubling at 10240 at the latest.
    int q = 20;
    while (q < 2 * size && q < 1 << 13) q *= 2;
    // One picture serves all three buttons in turn, so each view must be made before the next
    // DrawButton clears it.
    Bitmap picture(q, q);
    DrawButton(picture, IconPainter::EXIT, 0, 0.625, 0.25, (1 - 0.625) / 2, 90);
    // Sphere yaw is the negated arrival yaw, as in MoveVrButtons. Without a pending arrival the
    // buttons are centred on 0.
    const double yaw = visit.pendingArrivalFov != 0 && std::isfinite(visit.pendingArrivalYaw)
                           ? -visit.pendingArrivalYaw
                           : 0;
    s.vrExitButton = MakeButtonView(picture, "vr_exit_bitmap", yaw, -70, 10);
    s.vrExitButton->rotation = 90;
    DrawButton(picture, IconPainter::BACK, 1, 0.8, 0.1, 0.1, 25);
    s.vrPreviousButton = MakeButtonView(picture, "vr_prev_bitmap", yaw - s.vrSiteButtonYawOffset, -68, 7);
    s.vrPreviousButton->visible = !visit.vrSiteButtonsHidden;
    DrawButton(picture, IconPainter::FORWARD, 1, 0.8, 0.1, 0.1, -25);
    s.vrNextButton = MakeButtonView(picture, "vr_next_bitmap", yaw + s.vrSiteButtonYawOffset, -68, 7);
    s.vrNextButton->visible = !visit.vrSiteButtonsHidden;
}

void PanoramaViewer::PlaceVrPointer() {
    const SpritePtr& pointer = shell.gazePointer;
    if (!pointer) return;
    // Needs the sprite's final width and height, so it has to run after the view is created.
    const double w = pointer->width, h = pointer->height;
    const double viewWidth = GpuRenderer::viewWidth, viewHeight = GpuRenderer::viewHeight;
    const double viewport = ViewerConfig::eyeViewportHeight;
    const double offset = ViewerConfig::leftViewportOffset;
    const double asymmetry = ViewerConfig::verticalAsymmetry;
    if (!GpuRenderer::vrMode) {
        pointer->x = (viewWidth - w) / 2;
        pointer->y = (viewHeight - h) * (Localizer::state.language == Localizer::LANGUAGE_ARABIC ? 0.5 : 0.52);
    } else if (GpuRenderer::viewRotated) {
        // In the rotated view the eye viewport lies along x, and the half size and the asymmetry
        // change sign. With a viewport of 1000, an offset of 20, a pointer of 80 and an asymmetry
        // of 5, x is 555 here, while y in the branch below would be 485.
        pointer->x = viewport / 2 + offset + w / 2 - asymmetry;
        pointer->y = (viewWidth - h) / 2;
    } else {
        pointer->x = (viewWidth - w) / 2;
        pointer->y = viewport / 2 + offset - h / 2 + asymmetry;
    }
}

void PanoramaViewer::RemoveVrPointer() {
    auto& s = shell;
    if (s.gazePointer) {
        GpuRenderer::RemoveView(s.gazePointer, true);
        s.gazePointer = nullptr;
        s.gazePointerBitmap.reset();
        s.pieDrawnUntil = 0;
    }
    // A pointer that rested on a hotspot loses its focus time, so the dwell begins again;
    // otherwise the focus time is kept.
    if (s.pointerHotspot != -1) s.focusStartTime = 0;
    s.pointerHotspot = -1;
}

void PanoramaViewer::RemoveVrButtons() {
    // Loops over pointers to the members, because setting copies to null would leave shell holding
    // the removed views.
    for (SpritePtr* button : {&shell.vrExitButton, &shell.vrPreviousButton, &shell.vrNextButton}) {
        if (*button) GpuRenderer::RemoveView(*button, true);
        *button = nullptr;
    }
}

// Works through alpha and leaves the visible flag alone, which for the two site buttons carries
// vrSiteButtonsHidden.
void PanoramaViewer::HideVrButtons() {
    for (const SpritePtr& button : {shell.vrExitButton, shell.vrPreviousButton, shell.vrNextButton}) {
        if (button) button->alpha = 0;
    }
}

void PanoramaViewer::DimVrButtons() {
    for (const SpritePtr& button : {shell.vrExitButton, shell.vrPreviousButton, shell.vrNextButton}) {
        if (button) button->alpha = 0.25;
    }
}

// Turns the group without changing its pitch. For a yaw of 30 and an offset of 20, the exit goes
// to -30, previous to -50 and next to -10. A yaw that is not finite leaves the buttons where they
// are.
void PanoramaViewer::MoveVrButtons(double yaw) {
    if (!std::isfinite(yaw)) return;
    const double offset = shell.vrSiteButtonYawOffset;
    const std::pair<const SpritePtr*, double> turns[] = {
        {&shell.vrExitButton, -yaw}, {&shell.vrPreviousButton, -yaw - offset}, {&shell.vrNextButton, -yaw + offset}};
    for (const auto& [button, to] : turns) {
        if (*button && (*button)->yaw != to) (*button)->SetBillboardDirection(to, (*button)->pitch);
    }
}

void PanoramaViewer::UpdateSunFlare() {
    // The old flare goes first, so that entering VR or moving to a panorama without sun data
    // leaves none behind.
    if (visit.sunFlare) {
        visit.sunFlare->Dispose();
        visit.sunFlare.reset();
    }
    if (GpuRenderer::vrMode) return;
    const int count = std::clamp(visit.mapSiteCount, 0, static_cast<int>(visit.mapSites.size()));
    for (int i = 0; i < count; ++i) {
        const PanoramaEntry& entry = visit.mapSites[static_cast<size_t>(i)];
        // An entry without an id is skipped, so it cannot match a current panorama that has no id
        // either.
        if (!entry.panoramaId || entry.panoramaId != visit.panoId) continue;
        if (std::isfinite(entry.sunYaw) && std::isfinite(entry.sunPitch))
            visit.sunFlare = std::make_shared<LensFlare>(entry.sunYaw, entry.sunPitch);
        // The first entry with the id decides, even if it has no usable sun position.
        return;
    }
}

void PanoramaViewer::RemoveHotspotSprites() {
    // The views' textures are the ring animation's frames, which outlive them.
    for (const SpritePtr& view : visit.hotspotSprites) GpuRenderer::RemoveView(view, false);
    // The hotspot list and count go with the sprites. SelectHotspots calls this first and then
    // rebuilds them from visit.mapHotspots, which stays untouched here.
    visit.hotspotSprites.clear();
    visit.siteHotspots.reset();
    visit.hotspotCount = 0;
}

// Ready when no tile is missing, which in VR also needs a level above 0, or when the drawn level
// has reached wholeLevelCount, whatever is still missing.
bool PanoramaViewer::IsVrSceneReady() {
    const int level = GpuRenderer::drawLevel;
    return (GpuRenderer::missingTiles == 0 && (!GpuRenderer::vrMode || level > 0)) ||
           level >= visit.wholeLevelCount;
}

void PanoramaViewer::RemoveStereoBadge() {
    if (visit.stereoBadge) {
        // Removing a badge that was hidden changes nothing on screen, so only a visible one asks
        // for a redraw.
        if (visit.stereoBadge->visible) GpuRenderer::needsRedraw = true;
        GpuRenderer::RemoveView(visit.stereoBadge, true);
    }
    visit.stereoBadge = nullptr;
    stereoBadgeColor.reset();
    stereoBadgeAlpha.reset();
}

void PanoramaViewer::ToggleInfoOverlay() {
    shell.showDebugOverlay = !shell.showDebugOverlay;
}

// Does not look at showDebugOverlay, so the caller decides whether the debug text is wanted. Both
// writers use shell.overlayTextView, and the first to run creates it.
void PanoramaViewer::UpdateOverlayText() {
    if (!shell.gpuActive) return;
    if (GpuRenderer::vrMode && !ViewerConfig::adjustedParameter.empty()) {
        UpdateEditorText();
    } else {
        UpdateDebugText();
    }
}

void PanoramaViewer::UpdateEditorText() {
    auto& s = shell;
    const double fs = 0.06 * GpuRenderer::screenDpi;
    // Checked and clamped before the cast, because converting a double that is not finite or too
    // large to int is undefined. At 400 dpi the font size is 24 and the width 48.
    const int width = std::isfinite(fs) ? static_cast<int>(std::clamp(2 * fs, 0.0, 1e5)) : 0;
    if (!s.overlayTextView) {
        const int height = std::isfinite(fs) ? static_cast<int>(std::clamp(fs, 0.0, 1e5)) : 0;
        s.overlayTextView = GpuRenderer::CreateTextView(true, "Arial", std::max(1.0, fs), width, height, WHITE);
    } else {
        s.overlayTextView->width = width;
    }
    GpuSprite& view = *s.overlayTextView;
    const EditorText value = EditorTextFor(ViewerConfig::adjustedParameter);
    view.text = value.text;
    // Centres the text's estimated width and not the whole view: a width factor of 3 counts the
    // full width, 1 only a third of it.
    view.x = 0.5 * (GpuRenderer::GetViewportWidth() - 1.05 * view.width * view.scaleX * value.widthFactor / 3);
    double y = 0.5 * (ViewerConfig::eyeViewportHeight - 1.3 * view.height * view.scaleY);
    // The vertical correction follows the viewport: the asymmetry changes sign when landscape is
    // flipped, and the viewport shift when the view is rotated.
    y += ViewerConfig::landscapeFlipped ? -ViewerConfig::verticalAsymmetry : ViewerConfig::verticalAsymmetry;
    const double shift = ViewerConfig::leftViewportOffset - ViewerConfig::previousViewportOffset;
    y += GpuRenderer::viewRotated ? -shift : shift;
    view.y = y;
    FrameClock::state.changed = false;
}

void PanoramaViewer::UpdateDebugText() {
    auto& s = shell;
    if (!s.overlayTextView) {
        const double fs = std::max(1.0, 0.1 * GpuRenderer::GetScreenDpi());
        s.overlayTextView = GpuRenderer::CreateTextView(true, "Arial", fs, static_cast<int>(7 * fs),
                                                        static_cast<int>(fs), WHITE);
        if (s.overlayTextView->texture) s.overlayTextView->texture->debugName = "frameRateTextureBitmap";
    }
    GpuSprite& view = *s.overlayTextView;
    view.text = DebugOverlayText();
    if (GpuRenderer::vrMode) {
        view.x = 0.2 * GpuRenderer::viewWidth;
        view.y = 0.5 * GpuRenderer::viewHeight;
    } else if (s.uiRotation == 90 || s.uiRotation == -90) {
        view.x = 35;
        view.y = 25;
    } else {
        view.x = 35 * view.scaleX;
        view.y = 25 * view.scaleY;
    }
}

std::string PanoramaViewer::DebugOverlayText() {
    using platform::ShortestNumber;
    const platform::ProcessMemory memory = platform::SystemInfo::Memory();
    std::string text = std::to_string(GpuRenderer::screenWidth) + "x" + std::to_string(GpuRenderer::screenHeight) +
                       " " + std::to_string(FrameClock::state.framesPerSecond) + " Hz\n";
    text += Megabytes(static_cast<double>(memory.totalBytes)) + " MB Total\n";
    text += Megabytes(static_cast<double>(memory.freeBytes)) + " MB Free\n";
    text += Megabytes(static_cast<double>(GpuTexture::textureBytes)) + " MB Gpu-2D\n";
    text += Megabytes(static_cast<double>(GpuRenderer::textureBytes)) + " MB Gpu-3D\n";
    text += "DPI: " + ShortestNumber(platform::SystemInfo::ScreenDpi()) + "\n";
    text += "Xdpi: " + ShortestNumber(GpuRenderer::screenXDpi) + "\n";
    text += "Ydpi: " + ShortestNumber(GpuRenderer::screenYDpi) + "\n";
    text += "def: " + ShortestNumber(GpuRenderer::detectedDpi) + "\n";
    text += "PPI: " + ShortestNumber(GpuRenderer::screenDpi) + "\n";
    text += "NAME: " + GpuRenderer::deviceName + "\n";
    // Ends each part with exactly one added line break if it lacks one; an empty part therefore
    // gives a blank line.
    const auto line = [&text](std::string part) {
        text += part;
        if (!part.ends_with('\n')) text += '\n';
    };
    if (shell.headTracker) line(shell.headTracker->GetDebugText());
    line(FrameClock::GetDebugText());
    return text;
}
