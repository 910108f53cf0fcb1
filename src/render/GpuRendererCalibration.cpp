// The in-VR calibration of a viewer parameter inside the eye set-up and the camera: the test picture of the
// eye views (field-of-view rings or a target pattern), the screen halves of the eyes while adjusting, and the
// head pitch that moves the parameter between its bounds, restoring it when the head looks far down.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "platform/graphics2d.h"
#include "platform/text.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "ui/Localizer.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::Bitmap;
using platform::Canvas;
using V = ViewerConfig;

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t RADIUS_RING = 0x2020A0;
constexpr uint32_t RADIUS_LABEL = 0x8080FF;
// Looking down past this pitch puts the parameter back. Most sweeps below reach their bound at 75
// degrees, so about five degrees are left in which the bound is held before the restore takes
// over.
constexpr double RESTORE_PITCH = 80;
constexpr double PITCH_SPAN = 75;

double Degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// Clamped to [lo, hi]; bounds in the wrong order meet at the lower one.
double Bounded(double value, double lo, double hi) {
    // A value that is not a number comes out as lo: min hands it through and max, with lo as its
    // first argument, then keeps lo.
    return std::max(lo, std::min(value, std::max(lo, hi)));
}

// The vertical shift of the picture's centre by the layout's asymmetry.
double Asymmetry() {
    return V::landscapeFlipped ? -V::verticalAsymmetry : V::verticalAsymmetry;
}

bool IsRings(std::string_view key) {
    return key == V::VIEWER_SCREEN_TO_LENS || key == V::VIEWER_RADIUS;
}

// The field of view across the eye span, in degrees.
double SpanFov() {
    // Twice the angle of half the span seen from the lens distance. When half the span, scaled, is
    // as long as that distance, the result is 2 * 45 = 90 degrees.
    return 2 * Degrees(std::atan(0.5 * V::viewportSpanPx * V::DistortionScale() / V::pixelsPerMetre /
                                 V::screenToLensDistance));
}

int PictureSide(double side) {
    const double largest = GpuTexture::maxTextureSize;
    // Tested before the cast, since converting a non-finite double to int is undefined. A missing
    // layout gives a picture of one pixel instead of an empty one.
    if (!std::isfinite(side) || side < 1) return 1;
    return static_cast<int>(std::min(side, largest));
}

PanoramaViewer* Viewer() {
    // Null until the root sprite exists, and null when it holds no viewer, so callers test the
    // result.
    Launcher* root = PanoramaViewer::shell.rootSprite;
    return root != nullptr ? root->viewer.get() : nullptr;
}

void DrawRingLabel(Canvas& canvas, int side, double top, double u, int angle, uint32_t colour) {
    const bool arabic = Localizer::state.language == Localizer::LANGUAGE_ARABIC;
    const std::string number = std::to_string(angle);
    // The degree sign goes before the number in Arabic and after it otherwise.
    const std::string label = arabic ? "°" + Localizer::ToArabicDigits(number) : number + "°";
    platform::TextFormat format;
    format.font = "Arial";
    format.size = 8 * u;
    format.color = colour;
    format.align = platform::TextAlign::CENTER;
    platform::TextField field;
    field.SetFormat(format);
    // The box is as wide as the picture, so centred text lands on its vertical middle line, where
    // the ring centres lie.
    field.SetBox(side, 0);
    field.SetText(label);
    field.Draw(canvas, 0, top);
}

Bitmap RingPicture(std::string_view key) {
    // The radius rings are drawn at the span's size and the current lens distance. The lens
    // distance rings are drawn twice as large, so that scaling them to distances up to twice the
    // nominal one does not enlarge pixels.
    const bool radius = key == V::VIEWER_RADIUS;
    const double largest = GpuTexture::maxTextureSize;
    double s = V::viewportSpanPx;
    double g = 1;
    if (radius) {
        if (s > largest) {
            // g is how far the picture was shrunk to fit the texture limit. A span of 5000 with a
            // limit of 4096 gives 0.8192, and the view's scale of 1 / 0.8192 stretches 4096 back
            // to 5000.
            g = largest / s;
            s = largest;
        }
    } else {
        g = 2;
        s *= 2;
        if (s > largest) {
            // Here g stays relative to the span itself: a span of 3000 doubles to 6000, is cut to
            // 4096, and g becomes about 1.37 instead of 2.
            g = largest / (s / 2);
            s = largest;
        }
    }
    const int side = PictureSide(s);
    Bitmap picture(side, side);
    picture.Fill(0xFF000000);
    // The lens distance for which the rings are true. Ring radii grow in proportion to it, so
    // BuildCalibrationView and StepCalibration fit the picture to another distance by the ratio of
    // the two, without drawing it again.
    V::screenToLensForOverlay = radius ? V::screenToLensDistance * g : 0.03 * g;
    const auto ringRadius = [](double theta) {
        // Theta is the full angle across the ring, hence the half: at 90 degrees the tangent is 1
        // and the radius equals the lens distance in pixels.
        return V::pixelsPerMetre * std::tan(Radians(theta) / 2) * V::screenToLensForOverlay;
    };
    // The radius of a half-degree ring serves as the unit for strokes, label boxes and text, so
    // they keep their proportion to the rings at any density.
    const double u = ringRadius(0.5);
    // Written as a negated comparison so that a unit that is not a number also ends here, with a
    // plain black picture.
    if (!(u > 0) || !std::isfinite(u)) return picture;
    const double cx = side / 2.0, c = side / 2.0 + Asymmetry();
    // Half the diagonal of the square, the distance from its middle to a corner.
    const double largestRing = std::sqrt(2.0) * side / 2;
    const uint32_t ring = radius ? RADIUS_RING : WHITE;
    Canvas canvas(picture);
    canvas.SetSmoothing(true);
    for (int theta = 25; theta <= 175; theta += 5) {
        const double r = ringRadius(theta);
        if (r > largestRing) continue;
        // Multiples of ten get a thick ring and a label; the fives between them, such as 25 and
        // 35, get a thin ring alone.
        const bool thick = theta % 10 == 0;
        canvas.NewPath();
        canvas.Circle(cx, c, r);
        canvas.Stroke(thick ? 2 * u : u / 8, ring);
        if (!thick) continue;
        canvas.NewPath();
        // A black box over the lowest point of the ring breaks the line, so that the label drawn
        // there can be read.
        canvas.Rect(cx - 10 * u, c + r - 6 * u, 20 * u, 12 * u);
        canvas.Fill(BLACK);
        DrawRingLabel(canvas, side, c + r - 6 * u, u, theta, radius ? RADIUS_LABEL : WHITE);
    }
    return picture;
}

Bitmap TargetPicture(std::string_view key) {
    const int side = PictureSide(V::viewportSpanPx);
    const double s = side;
    const bool grid = key == V::VIEWER_DISTORT_LIST;
    const bool vertical = key == V::VIEWER_VERT_CENTER;
    Bitmap picture(side, side);
    picture.Fill(grid ? 0xFFFFFFFF : 0xFF000000);
    // The step between shapes, in pixels. A side of 1000 seen across 100 degrees gives 16 * 1000 /
    // 1000 = 16. The vertical centre pattern has a physical step instead, 0.06 inch, or 24 pixels
    // at 400 dots per inch.
    const double t = vertical ? 0.06 * GpuRenderer::screenDpi : 16 * s / std::pow(SpanFov(), 1.5);
    // A step below a pixel (no density, no layout) draws nothing that could be seen, and would not end.
    if (!std::isfinite(t) || t < 1) return picture;
    // Rounded up so that the largest shape is at least as wide as the picture.
    const int n = static_cast<int>(std::ceil(s / t));
    const double cx = s / 2, c = vertical ? s / 2 : s / 2 + Asymmetry();
    Canvas canvas(picture);
    canvas.SetSmoothing(true);
    const bool discs = key == V::VIEWER_LENS_SEPARATION || vertical;
    for (int i = 0;; ++i) {
        // Shapes run from the largest to the smallest, each painted over the one before, which
        // leaves rings. At i equal to n the size is exactly 0, and that ends the loop.
        const double z = n * t - i * t;
        if (z <= 0) break;
        canvas.NewPath();
        if (grid) {
            canvas.Rect(z - 1, 0, 2, s);
            canvas.Rect(0, z - 1, s, 2);
            canvas.Fill(BLACK);
            continue;
        }
        // Lit shapes are those whose size is a multiple of 4t, so the pattern is counted from the
        // centre whatever n is. With n = 10 they are i = 2 and i = 6, of sizes 8t and 4t.
        const bool lit = i % 4 == n % 4;
        uint32_t colour = WHITE;
        if (key == V::VIEWER_DISTORT) {
            // Dark at the rim and brighter inwards, reaching full white before the centre: with n
            // = 60, i = 30 gives 150 and i = 51 gives 255.
            const int level = std::min(255, 300 * i / n);
            colour = static_cast<uint32_t>(level) * 0x010101;
        } else if (key == V::VIEWER_DISTORT_2 || key == V::VIEWER_DISTORT_3) {
            // The opposite ramp, from white at the rim to black at the innermost shape. A single
            // shape would divide by zero, so it is plain white.
            const int level = n > 1 ? 255 - 255 * i / (n - 1) : 255;
            colour = static_cast<uint32_t>(level) * 0x010101;
        }
        if (discs) {
            canvas.Circle(cx, c, z / 2);
        } else {
            canvas.Rect(cx - z / 2, c - z / 2, z, z);
        }
        canvas.Fill(lit ? colour : BLACK);
    }
    // A white bar marks the height of the centre. The black disc, 3t across, then cuts its middle
    // out and ends where the smallest lit ring begins.
    if (vertical) {
        canvas.NewPath();
        canvas.Rect(0, c - t / 4, s, t / 2);
        canvas.Fill(WHITE);
        canvas.NewPath();
        canvas.Circle(cx, c, 1.5 * t);
        canvas.Fill(BLACK);
    }
    return picture;
}

// The picture's y before the layout moved: its centre on the eye's centre.
double PictureY(const GpuSprite& view) {
    return (V::eyeViewportHeight - view.height) / 2;
}

// A remainder that keeps the dividend's sign.
double Remainder(double value, double by) {
    // fmod with a zero divisor or an infinite value gives no number, which would end up in the
    // picture's position. The sign is kept: -50 by 16 gives -2.
    return by > 0 && std::isfinite(value) ? std::fmod(value, by) : 0;
}

void StepDistortion(double p, bool restore, bool second) {
    double& own = second ? V::distortionK2 : V::distortionK1;
    double& other = second ? V::distortionK1 : V::distortionK2;
    if (restore) {
        own = second ? V::snapK2 : V::snapK1;
        // While adjusting, the companion coefficient is zeroed along with the higher terms, so
        // when the snapshot has higher terms all of them come back together.
        if (V::snapK3 != 0 || V::snapK4 != 0) {
            other = second ? V::snapK1 : V::snapK2;
            V::distortionK3 = V::snapK3;
            V::distortionK4 = V::snapK4;
        }
        return;
    }
    // Level or upward pitch gives 0, and looking down raises the coefficient to its maximum at -75
    // degrees, with 1 as the ceiling.
    own = Bounded((second ? V::K2_MAX : V::K1_MAX) * p / -PITCH_SPAN, 0, 1);
    // The coefficient is judged alone while higher terms would hide it.
    if (V::distortionK3 != 0 || V::distortionK4 != 0) other = V::distortionK3 = V::distortionK4 = 0;
}

}  // namespace

// Drawing rings also sets screenToLensForOverlay, which the scaling of the view depends on.
Bitmap GpuRenderer::CalibrationPicture(std::string_view key) {
    return IsRings(key) ? RingPicture(key) : TargetPicture(key);
}

void GpuRenderer::BuildCalibrationView() {
    const std::string key = V::adjustedParameter;
    if (!calibrationBitmapData) calibrationBitmapData = CalibrationPicture(key);
    RemoveView(stereoTexture[3], true);
    GpuSpritePtr view = AddSceneView(&*calibrationBitmapData);
    if (view->texture) view->texture->debugName = "calibrationBitmapData";
    view->x = (GetViewportWidth() - view->width) / 2.0;
    view->y = PictureY(*view);
    // The pivot is the drawn centre, asymmetry included, so scaling spreads the rings around it.
    // Pictures are square, so the width serves for both axes. The vertical centre pattern is drawn
    // without the asymmetry; StepCalibration adds it to its position.
    if (key != V::VIEWER_VERT_CENTER) {
        view->pivotX = view->width / 2.0;
        view->pivotY = view->width / 2.0 + Asymmetry();
    }
    // The reference from which StepCalibration measures how far the layout has moved the viewport
    // since this view was built.
    V::previousViewportOffset = V::leftViewportOffset;
    if (IsRings(key) && V::screenToLensForOverlay > 0)
        view->scaleX = view->scaleY = V::screenToLensDistance / V::screenToLensForOverlay;
    // The radius picture is kept for the next build, which then skips the drawing; other pictures
    // are dropped once the view has been made.
    if (key != V::VIEWER_RADIUS) calibrationBitmapData.reset();
    stereoTexture[3] = view;
    if (PanoramaViewer* viewer = Viewer()) viewer->UpdateOverlayText();
}

void GpuRenderer::SetEyeHalves() {
    const double length = viewRotated ? screenHeight : screenWidth;
    const double q = V::quarterMillimetrePx;
    // The gap of q is centred on the middle of the longer run: a length of 2000 with q = 4 ends
    // the first half at 998 and starts the second at 1002, so both are 998 long.
    const double firstEnd = (length - q) / 2, secondStart = (length + q) / 2;
    if (viewRotated) {
        V::leftEyeRect = {0, 0, static_cast<double>(screenWidth), firstEnd};
        V::rightEyeRect = {0, secondStart, static_cast<double>(screenWidth), length - secondStart};
    } else {
        V::leftEyeRect = {0, 0, firstEnd, static_cast<double>(screenHeight)};
        V::rightEyeRect = {secondStart, 0, length - secondStart, static_cast<double>(screenHeight)};
    }
}

void GpuRenderer::StepCalibration(double headPitch) {
    const std::string key = V::adjustedParameter;
    const bool head = PanoramaViewer::shell.cameraMode == PanoramaViewer::CAMERA_MODE_HEAD;
    // Without head control, or with an unusable pitch, -90 stands in. That is below the restore
    // limit, so the snapshot value returns instead of a random one.
    const double p = head && std::isfinite(headPitch) ? headPitch : -90;
    // These two parameters are also restored by looking far up.
    const bool farUp = (key == V::VIEWER_RADIUS || key == V::VIEWER_VERT_CENTER) && p > RESTORE_PITCH;
    const bool restore = p < -RESTORE_PITCH || farUp;
    const GpuSpritePtr picture = stereoTexture[3];
    if (picture) picture->positionBuffer.Release();

    if (key == V::VIEWER_EYE_SEPARATION) {
        // A level head gives the maximum and -75 degrees the minimum. Between 50 and 70, a pitch
        // of -37.5 gives 60.
        V::eyeSeparation = restore ? V::snapEyeSeparation
                                   : Bounded(V::EYE_SEPARATION_MAX +
                                                 (V::EYE_SEPARATION_MAX - V::EYE_SEPARATION_MIN) * p / PITCH_SPAN,
                                             V::EYE_SEPARATION_MIN, V::EYE_SEPARATION_MAX);
        V::ComputeShaderConstants();
        InvalidateEyeViews();
    } else if (key == V::VIEWER_LENS_SEPARATION) {
        V::lensSeparation =
            restore ? V::snapLensSeparation
                    : Bounded(V::LENS_SEPARATION_MAX +
                                  (V::LENS_SEPARATION_MAX - V::LENS_SEPARATION_MIN) * p / PITCH_SPAN,
                              V::LENS_SEPARATION_MIN, V::LENS_SEPARATION_MAX);
        // The lens separation changes the layout, so that is computed before the eye views are
        // placed by it.
        V::ComputeVrLayout(screenWidth, screenHeight);
        PlaceEyeViews();
    } else if (key == V::VIEWER_DISTORT || key == V::VIEWER_DISTORT_2) {
        StepDistortion(p, restore, key == V::VIEWER_DISTORT_2);
        V::ComputeShaderConstants();
        InvalidateEyeViews();
    } else if (key == V::VIEWER_DISTORT_3) {
        V::distortionK3 = restore ? V::snapK3 : Bounded(V::K3_MAX * p / -PITCH_SPAN, 0, 1);
        // The fourth coefficient is held at zero while the third is tried, and returns with it on
        // a restore.
        V::distortionK4 = restore ? V::snapK4 : 0;
        V::ComputeShaderConstants();
        InvalidateEyeViews();
    } else if (key == V::VIEWER_DISTORT_LIST) {
        const double lo = V::distortionListMin, hi = V::distortionListMax;
        // Truncation makes each entry cover a stretch of pitch: with entries 0 to 10, -30 degrees
        // picks entry 4.
        V::distortionListIndex =
            restore ? V::snapDistortionListIndex
                    : static_cast<int>(Bounded(std::trunc(lo + (hi - lo) * p / -PITCH_SPAN), lo, hi));
        if (restore) {
            V::RestoreDistortionSnapshot();
            V::screenToLensDistance = V::snapScreenToLens;
        } else {
            V::ApplyDistortionListEntry();
        }
        // The grid seems fixed in the world while the head turns.
        if (picture) {
            const double span = V::viewportSpanPx, fov = SpanFov();
            // The same step as in TargetPicture. The grid repeats after t pixels, so the shift
            // needs just its remainder: at 10 pixels per degree and t = 16, a yaw of 5 degrees
            // asks for 50 pixels and 2 look the same. The picture thus stays within one step of
            // its place.
            const double t = 16 * span / std::pow(fov, 1.5);
            const double perDegree = fov > 0 ? span / fov : 0;
            picture->x = (GetViewportWidth() - picture->width) / 2.0 -
                         Remainder(PanoramaViewer::shell.viewYaw * perDegree, t);
            picture->y = PictureY(*picture) + Remainder(p * perDegree, t);
        }
        V::ComputeShaderConstants();
        InvalidateEyeViews();
    } else if (key == V::VIEWER_CHROMA_BLUE) {
        if (restore) {
            V::chromaBlueScale = V::snapChromaBlue;
            V::chromaRedScale = V::snapChromaRed;
        } else {
            V::chromaBlueScale = Bounded(1 + (V::CHROMA_BLUE_MAX - 1) * p / -PITCH_SPAN, 1, V::CHROMA_BLUE_MAX);
            // Red shrinks by half of what blue grows: a blue scale of 1.02 gives a red scale of
            // 0.99.
            V::chromaRedScale = 1 - 0.5 * (V::chromaBlueScale - 1);
        }
        V::ComputeShaderConstants();
        RefreshEyeChroma();
    } else if (key == V::VIEWER_CHROMA_RED) {
        V::chromaRedScale = restore ? V::snapChromaRed
                                    : Bounded(1 - (1 - V::CHROMA_RED_MIN) * p / -PITCH_SPAN, V::CHROMA_RED_MIN, 1);
        V::ComputeShaderConstants();
        RefreshEyeChroma();
    } else if (key == V::VIEWER_SCREEN_TO_LENS) {
        const double lo = V::screenToLensDistance_min, hi = V::screenToLensDistance_max;
        V::screenToLensDistance = restore ? V::snapScreenToLens : Bounded(lo + (hi - lo) * p / -PITCH_SPAN, lo, hi);
        // The coefficients are worked out from the snapshot, not from the last step, so the
        // scaling does not build up over frames. With q = 1.1, K1 grows by 1.21 and K2 by about
        // 1.46; on a restore q is 1 and the snapshot values return.
        const double q = V::snapScreenToLens > 0 ? V::screenToLensDistance / V::snapScreenToLens : 1;
        V::distortionK1 = V::snapK1 * q * q;
        V::distortionK2 = V::snapK2 * std::pow(q, 4);
        V::distortionK3 = V::snapK3 * std::pow(q, 6);
        V::distortionK4 = V::snapK4 * std::pow(q, 8);
        if (picture && V::screenToLensForOverlay > 0)
            picture->scaleX = picture->scaleY = V::screenToLensDistance / V::screenToLensForOverlay;
    } else if (key == V::VIEWER_RADIUS) {
        if (!HasEyeViews()) return;
        const double ppm = V::pixelsPerMetre, unit = V::distortionUnit;
        // Zero means the lower bound is not known yet. It is the lens radius that shows a field of
        // 45 degrees, 22.5 to each side, converted from metres to distortion units and back. A
        // non-finite result leaves the zero, so the next step tries again.
        if (V::lensRadiusMin == 0 && V::renderTextureSize > 0 && ppm > 0 && unit > 0) {
            const double field = std::tan(Radians(22.5)) * V::screenToLensDistance / V::DistortionScale();
            const double undistorted = V::UndistortRadius(field * ppm / unit) * unit / ppm;
            if (std::isfinite(undistorted)) V::lensRadiusMin = undistorted;
        }
        V::lensRadius =
            restore ? V::snapLensRadius
                    : Bounded(V::lensRadiusMin - (V::lensRadiusMax - V::lensRadiusMin) * p / PITCH_SPAN,
                              V::lensRadiusMin, V::lensRadiusMax);
        // Metres become pixels and then distortion units for the distortion, and the result is
        // turned back into pixels.
        if (ppm > 0 && unit > 0) V::lensRadiusDistortedPx = V::DistortRadius(V::lensRadius * ppm / unit) * unit;
        if (stereoTexture[4]) stereoTexture[4]->positionBuffer.Release();
    } else if (key == V::VIEWER_VERT_CENTER) {
        if (restore) {
            V::verticalCenter = V::snapTrayToLens;
            V::verticalCenterMax = V::snapVerticalCenterMax;
            V::verticalAlignment = V::snapAlignment;
        } else {
            const double h = V::layoutHeightM;
            // The centre stays 0.01 below the layout's top edge. Where that falls under 0.05, the
            // limit rises to 0.05 but not past the edge: an edge at 0.055 gives 0.045, which
            // becomes 0.05.
            double upper = V::EDGE_OFFSET + h - 0.01;
            if (upper < 0.05) upper = std::min(0.05, V::EDGE_OFFSET + h);
            // This sweep is divided by the restore pitch instead of the usual span: level is the
            // middle of the layout, and its edges would be met just where the restore begins.
            V::verticalCenter = Bounded(V::EDGE_OFFSET + h / 2 + (h / 2) * p / RESTORE_PITCH, 0.01, upper);
            V::verticalCenterMax = 0;
            V::verticalAlignment = V::POSITION_BOTTOM;
        }
        V::ComputeVrLayout(screenWidth, screenHeight);
        InvalidateEyeViews();
        if (picture) {
            // Taken after the new layout, and measured from the offset at build time. The position
            // is set from scratch each step, so shifts do not add up; a rotated view moves the
            // other way.
            const double shift = V::leftViewportOffset - V::previousViewportOffset;
            picture->y = PictureY(*picture) + Asymmetry() + (viewRotated ? -shift : shift);
        }
        if (PanoramaViewer* viewer = Viewer()) viewer->PlaceVrPointer();
    }
}
