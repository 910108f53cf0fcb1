// The renderer's screen metrics: screen and view sizes, the eye viewports, touches mapped through the lens,
// and the screen density with its device exceptions, desktop tables and the bounds of the screen-size
// setting.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/PanoramaViewer.h"
#include "platform/device_extension.h"
#include "platform/system_info.h"
#include "render/GpuRenderer.h"
#include "render/GpuTexture.h"
#include "viewer/CardboardParams.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

namespace {

// Works out how large the screen is in pixels, in view units and in inches, and keeps the results
// as shared renderer state. SetScreenSize stores the pixels, UpdateViewSize derives the view from
// them and from viewRotated, and GetScreenDpi finds the density on first use and keeps it. The
// bounds of the density setting start from that detected value. UpdateRendererFacts then copies
// the results to ViewerConfig, whose copies do not follow by themselves. MapTouchToView uses the
// same sizes to undo the lens for a touch in VR.
constexpr double FALLBACK_DPI = 96;
constexpr double MIN_LONG_SIDE_MM = 65;
constexpr double MIN_DIAGONAL_INCHES = 3.5;

struct SizeDensity {
    int size;
    double density;
};

// Rows are tried from the top and the first match wins, so the order matters: a 2560 x 720 screen
// gets 518.5, not the 259.25 of the row for 720.
constexpr SizeDensity DESKTOP_TABLE[] = {{2560, 518.5}, {2048, 264}, {1024, 132},
                                         {720, 259.25}, {1136, 326}, {540, 451.5555},
                                         {960, 326},    {1334, 326}, {2208, 401}};
constexpr SizeDensity IPHONE_TABLE[] = {{1334, 326}, {2208, 401}};

// The density the system reports; a report that is not positive counts as the desktop's 96.
double SystemDensity() {
    const double reported = platform::SystemInfo::ScreenDpi();
    return reported > 0 && std::isfinite(reported) ? reported : FALLBACK_DPI;
}

template <size_t N>
double FromTable(const SizeDensity (&table)[N], int width, int height, double density) {
    // Either side may match, so a screen held upright or sideways finds the same row. Without a
    // match the density passed in stands.
    for (const auto& row : table) {
        if (row.size == width || row.size == height) return row.density;
    }
    return density;
}

// Guards the divisions below: a screen without pixels has a diagonal of 0 and would give a density
// of 0.
bool ScreenHasPixels() {
    return GpuRenderer::screenWidth > 0 && GpuRenderer::screenHeight > 0;
}

double DiagonalPixels() {
    return std::hypot(GpuRenderer::screenWidth, GpuRenderer::screenHeight);
}

void UpdateRendererFacts() {
    auto& facts = ViewerConfig::rendererFacts;
    facts.screenWidth = GpuRenderer::screenWidth;
    facts.screenHeight = GpuRenderer::screenHeight;
    facts.viewWidth = GpuRenderer::viewWidth;
    facts.viewRotated = GpuRenderer::viewRotated;
    facts.screenDpi = GpuRenderer::screenDpi;
    facts.screenDiagonal = GpuRenderer::screenDiagonal;
}

bool HeadDrivesCamera() {
    return PanoramaViewer::shell.cameraMode == PanoramaViewer::CAMERA_MODE_HEAD;
}

}  // namespace

void GpuRenderer::SetStageSize(int width, int height) {
    ViewerConfig::screenRoll = DefaultScreenRoll(width, height);
    if (vrMode) {
        PanoramaViewer::shell.uiRotation = ViewerConfig::screenRoll;
        SetRotation(ViewerConfig::screenRoll);
    }
}

void GpuRenderer::SetScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
    // A new size can change the detected density. The user's and the current density are then
    // scaled by the same ratio, so the user's choice keeps its proportion: with 200 detected and
    // 220 chosen, a new detection of 300 makes the choice 330.
    if (detectedDpi > 0 && ScreenHasPixels()) {
        const double density = DetectScreenDpi();
        if (density > 0 && density != detectedDpi) {
            const double ratio = density / detectedDpi;
            userDpi *= ratio;
            screenDpi *= ratio;
            detectedDpi = density;
        }
    }
    UpdateRendererFacts();
    if (vrMode) ViewerConfig::ApplyViewer();
    ViewerConfig::screenRoll = DefaultScreenRoll(width, height);
    DropTransientViews();
}

void GpuRenderer::UpdateViewSize() {
    // Clip space runs from -1 to 1, so the whole width spans 2. An empty screen gets 1 in place of
    // a division by zero.
    pixelToClipX = screenWidth > 0 ? 2.0 / screenWidth : 1;
    pixelToClipY = screenHeight > 0 ? 2.0 / screenHeight : 1;
    viewWidth = viewRotated ? screenHeight : screenWidth;
    viewHeight = viewRotated ? screenWidth : screenHeight;
    viewCenterX = viewWidth / 2.0;
    viewCenterY = viewHeight / 2.0;
    UpdateRendererFacts();
}

void GpuRenderer::SetViewRotated(bool rotated) {
    viewRotated = rotated;
    UpdateViewSize();
}

void GpuRenderer::SetRotation(double angle) {
    // These ranges match those of TurnByQuadrant, so the view swaps its sides at the angle where
    // points start to be turned. 45 counts as turned, -45 does not.
    SetViewRotated((angle >= 45 && angle < 135) || (angle >= -135 && angle < -45));
    rotation = angle;
}

// A width of 0 counts as upright and gives 90; a square screen gives 0.
int GpuRenderer::DefaultScreenRoll(int width, int height) {
    return width == 0 || width < height ? 90 : 0;
}

// The eyes share the view's width. In a turned view that width runs along the screen's height, so
// the fraction is taken in GetEyeHeight and the screen's width stays whole here.
int GpuRenderer::GetEyeWidth() {
    if (!vrMode || viewRotated) return screenWidth;
    return static_cast<int>(screenWidth * ViewerConfig::eyeWidthFraction);
}

int GpuRenderer::GetEyeHeight() {
    if (vrMode && viewRotated) return static_cast<int>(screenHeight * ViewerConfig::eyeWidthFraction);
    return screenHeight;
}

int GpuRenderer::GetViewportWidth() {
    return vrMode ? static_cast<int>(viewWidth * ViewerConfig::eyeWidthFraction) : viewWidth;
}

int GpuRenderer::GetViewportHeight() {
    return viewHeight;
}

GpuRenderer::Point GpuRenderer::ScreenToView(double x, double y) { return TurnByQuadrant(x, y, rotation); }

// Snaps to the nearest quarter turn. On a 1920 x 1080 screen the point (100, 200) becomes (200,
// 1820) at 90, (880, 100) at -90 and (1820, 880) at 180. An angle outside the three tested ranges
// counts as a half turn.
GpuRenderer::Point GpuRenderer::TurnByQuadrant(double x, double y, double angle) {
    if (angle >= -45 && angle < 45) return {x, y};
    if (angle >= 45 && angle < 135) return {y, screenWidth - x};
    if (angle >= -135 && angle < -45) return {screenHeight - y, x};
    return {screenWidth - x, screenHeight - y};
}

GpuRenderer::Point GpuRenderer::MapTouchToView(double x, double y, bool keepEye) {
    if (!vrMode || HeadDrivesCamera()) return {x, y};
    const bool flipped = ViewerConfig::landscapeFlipped;
    if (flipped) {
        x = screenWidth - x;
        y = screenHeight - y;
    }
    // s runs across both eyes and a along the other axis. Both are references, so the steps below
    // change x and y in place whichever way the view is turned.
    double& s = viewRotated ? y : x;
    double& a = viewRotated ? x : y;
    // With keepEye a drag that crosses the middle stays with the eye it started in, instead of
    // jumping by the offset between the two.
    const bool leftEye = keepEye ? lastTouchLeftEye : s < viewWidth / 2.0;
    lastTouchLeftEye = leftEye;
    s -= leftEye ? ViewerConfig::stereoOffsetX : ViewerConfig::stereoOffsetY;
    const double asymmetry = ViewerConfig::verticalAsymmetry;
    a -= ViewerConfig::rightViewportOffset;
    if (viewRotated) {
        a += flipped ? -asymmetry : asymmetry;
    } else {
        a += flipped ? asymmetry : -asymmetry;
    }
    const double halfViewport = GetViewportWidth() / 2.0;
    const double eyeHeight = ViewerConfig::eyeViewportHeight;
    // The lens factor is radial, so the point must be measured from the middle of the eye's
    // viewport before it is scaled.
    s -= halfViewport;
    a -= eyeHeight / 2;
    const double scale = ViewerConfig::EffectiveDistortionScale();
    if (scale > 0 && ViewerConfig::distortionUnit > 0) {
        const double k = ViewerConfig::distortionUnit / scale;
        // Dividing by k brings pixels to the scale the factor expects; the argument is the squared
        // radius. A factor that is not finite leaves the point as it is.
        const double factor = ViewerConfig::DistortionFactor((s / k) * (s / k) + (a / k) * (a / k));
        if (std::isfinite(factor)) {
            s *= factor;
            a *= factor;
        }
    }
    s += halfViewport + overlayOffsetX;
    if (viewRotated) {
        a += GetViewportHeight() / 2.0 + (GetViewportHeight() - eyeHeight) / 2 - overlayOffsetY;
        // The asymmetry comes back with the sign opposite to the one used before the lens step, so
        // with a factor of 1 it cancels out.
        a += flipped ? asymmetry : -asymmetry;
    } else {
        a += eyeHeight / 2 + overlayOffsetY;
        a += flipped ? -asymmetry : asymmetry;
    }
    return viewRotated ? Point{a, s} : Point{s, a};
}

void GpuRenderer::ReadScreenInfo() {
    // One successful read is kept for good; a failed one leaves screenInfo empty, so the next call
    // tries again.
    if (screenInfo) return;
    platform::DeviceExtension* extension = platform::Gyroscope::Installed();
    if (extension == nullptr) return;
    screenInfo = extension->GetScreenDim();
    if (!screenInfo) return;
    if (screenInfo->xdpi > 0) screenXDpi = screenInfo->xdpi;
    if (screenInfo->ydpi > 0) {
        screenYDpi = screenInfo->ydpi;
        // Takes the density along the longer side of the reported screen.
        CardboardParams::screenXdpi =
            screenInfo->heightPixels > screenInfo->widthPixels ? screenInfo->ydpi : screenInfo->xdpi;
    }
    deviceName = screenInfo->theDeviceName;
    if (HeadTracker::state.deviceTurn == -1) HeadTracker::state.deviceTurn = screenInfo->rotation;
}

double GpuRenderer::DetectScreenDpi() {
    double d = 0;
    ReadScreenInfo();
    const double system = SystemDensity();
    const int longSide = std::max(screenWidth, screenHeight);
    if (screenInfo) {
        if (deviceName == "samsung SM-N910F") {
            d = 518.5;
        } else if (deviceName == "samsung SM-N950F" && screenHeight == 2960) {
            d = 520.836;
        } else {
            // Densities within 10 % of each other count as equal and the vertical one is used: 400
            // and 420 give 420. Otherwise the geometric mean is taken: 300 and 400 give about 346.
            if (screenXDpi >= 0.9 * screenYDpi && screenXDpi <= 1.1 * screenYDpi) {
                d = screenYDpi;
            } else {
                d = std::sqrt(screenXDpi * screenYDpi);
            }
            if (!(d > 0)) d = system;
            // No screen is taken to be shorter than 65 mm on its long side: 1280 pixels at 600 dpi
            // would be 54 mm, so the density drops to about 500.
            if (longSide * 25.4 / d < MIN_LONG_SIDE_MM) d = 25.4 * longSide / MIN_LONG_SIDE_MM;
            if (system > 230 && d < 170) d = system;
        }
    }
    if (!(d > 0)) d = system;
    const std::string os = platform::SystemInfo::OsName();
    // The tables come last, so a matching size overrides both the device's report and the
    // system's.
    if (os.find("Windows") != std::string::npos) d = FromTable(DESKTOP_TABLE, screenWidth, screenHeight, d);
    if (os.find("iPhone") != std::string::npos) d = FromTable(IPHONE_TABLE, screenWidth, screenHeight, d);
    return d;
}

double GpuRenderer::GetScreenDpi() {
    // Without pixels there is no diagonal to keep within bounds: the last density stands.
    if (!ScreenHasPixels()) return screenDpi > 0 ? screenDpi : SystemDensity();
    if (!(detectedDpi > 0)) detectedDpi = DetectScreenDpi();
    if (!(screenDpi > 0)) screenDpi = detectedDpi;
    screenDiagonal = DiagonalPixels() / screenDpi;
    // Keeps the diagonal at 3.5 inches or more by lowering the density: 1280 x 720 at 500 dpi
    // would be 2.9 inches, so screenDpi becomes about 420.
    if (screenDiagonal < MIN_DIAGONAL_INCHES) {
        screenDiagonal = MIN_DIAGONAL_INCHES;
        screenDpi = DiagonalPixels() / MIN_DIAGONAL_INCHES;
    }
    UpdateRendererFacts();
    return screenDpi;
}

double GpuRenderer::GetScreenDiagonal(bool recompute) {
    if (!recompute && screenDiagonal > 0) return screenDiagonal;
    if (!ScreenHasPixels()) return screenDiagonal;
    screenDiagonal = DiagonalPixels() / GetScreenDpi();
    UpdateRendererFacts();
    return screenDiagonal;
}

double GpuRenderer::GetMaxDpi() {
    if (maxDpi > 0) return maxDpi;
    if (!ScreenHasPixels()) return 0;
    if (!(detectedDpi > 0)) (void)GetScreenDpi();
    const double diagonal = DiagonalPixels() / detectedDpi;
    // The highest density stands for the smallest diagonal allowed: half the real one in whole
    // inches, but at least 3.5, or the real one if that is smaller. A 24 inch screen may go down
    // to 12, a 5.5 inch one to 3.5.
    double inches = std::floor(diagonal / 2);
    if (inches < MIN_DIAGONAL_INCHES)
        inches = diagonal < MIN_DIAGONAL_INCHES ? diagonal : MIN_DIAGONAL_INCHES;
    maxDpi = DiagonalPixels() / inches;
    return maxDpi;
}

double GpuRenderer::GetMinDpi() {
    if (minDpi > 0) return minDpi;
    if (!ScreenHasPixels()) return 0;
    if (!(detectedDpi > 0)) (void)GetScreenDpi();
    // The lowest density stands for twice the real diagonal, rounded up to whole inches: 5.3
    // inches become 11.
    minDpi = DiagonalPixels() / std::ceil(2 * DiagonalPixels() / detectedDpi);
    return minDpi;
}

void GpuRenderer::SetScreenDpi(double density) {
    if (!(density > 0) || !std::isfinite(density)) return;
    screenDpi = density;
    UpdateRendererFacts();
    // Crossing the threshold may call for a new context; once extendedProfileFailed is set, a
    // change of density no longer recreates it.
    if (GpuTexture::maxTextureSize == 2048 && density >= highScreenPPI && !extendedProfileFailed)
        RecreateContext();
}

void GpuRenderer::SetScreenBrightness(int level) {
    if (platform::DeviceExtension* extension = platform::Gyroscope::Installed())
        extension->SetScreenBrightness(level);
}
