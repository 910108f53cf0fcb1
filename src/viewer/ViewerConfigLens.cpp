// The per-eye VR layout, the radial lens polynomial with its inverse, and the lens constant block.
#include "viewer/ViewerConfig.h"

#include "platform/log.h"
#include "ui/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

using VC = ViewerConfig;

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}
double Degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

// NaN fails the comparison and infinity fails the finiteness test, so one call rules out zero,
// negative, infinite and undefined values.
bool PositiveFinite(double value) {
    return value > 0 && std::isfinite(value);
}

// The layout divides by the density and the screen distance; without both nothing is computed.
bool LayoutInputsUsable(double dpi, const char* operation) {
    if (PositiveFinite(dpi) && PositiveFinite(VC::screenToLensDistance)) {
        return true;
    }
    Log(std::string("ViewerConfig: ") + operation + " skipped; no usable screen density or lens distance",
        "dpi " + NumberText::Format(dpi) + ", screen to lens " +
            NumberText::Format(VC::screenToLensDistance));
    return false;
}

void LowerTo(double& value, double limit) {
    value = std::min(value, limit);
}

}  // namespace

// The order is fixed: LayoutLensView sets the pixel sizes that LayoutEyeExtents reads, the
// polynomial must be ready before any extent is limited, and the viewports are placed from extents
// that are already cut.
void ViewerConfig::ComputeVrLayout(int screenW, int screenH) {
    if (!LayoutInputsUsable(rendererFacts.screenDpi, "layout")) {
        return;
    }
    // Dots per inch become pixels per metre: 254 dpi gives 10000.
    const double ppm = rendererFacts.screenDpi * 100 / 2.54;
    pixelsPerMetre = ppm;
    // This overwrites the live lens values, not a copy; RestoreDistortionSnapshot can bring them
    // back. It has to follow the assignment of pixelsPerMetre, which PreparePolynomial reads.
    if (adjustedParameter == VIEWER_VERT_CENTER) {
        ClearDistortion();
    }

    const bool rotated = rendererFacts.viewRotated;
    layoutWidthPx = rotated ? screenH : screenW;
    layoutHeightPx = rotated ? screenW : screenH;
    layoutHeightM = layoutHeightPx / ppm;

    LayoutLensView(ppm);
    const EyeExtents start = LayoutEyeExtents(ppm);
    // Unit 1 makes DistortRadius and UndistortRadius work in screen pixels, as the extents of the
    // next steps need.
    PreparePolynomial(1);
    // While one of these two is adjusted the eyes keep their full share of the screen, and only
    // the texture size still cuts them.
    if (adjustedParameter != VIEWER_VERT_CENTER && adjustedParameter != VIEWER_SCREEN_TO_LENS) {
        LimitExtentsToFov(ppm);
    }
    const EyeExtents distorted = FitExtentsToTexture();
    PlaceEyeViewports(ppm, start, distorted);
    ComputeViewAngles(ppm, distorted);

    // This prepares the polynomial again for the texture's size, so after a layout with a texture
    // radii are no longer measured in pixels.
    if (renderTextureSize != 0) {
        ComputeShaderConstants();
    }
}

void ViewerConfig::LayoutLensView(double ppm) {
    // The visible lens view in metres; its width spans both lenses.
    const double lensView = LENS_VIEW_FACTOR * screenToLensDistance;
    double viewH = 0;
    double viewW = 0;
    // A known lens radius replaces the two maximum sizes. With radius 0.02, separation 0.06 and a
    // lens view of 0.05, the height is 0.04 and the width 0.10.
    if (lensRadius > 0) {
        viewH = std::min(2 * lensRadius, lensView);
        viewW = std::min(2 * lensRadius + lensSeparation, lensView + lensSeparation);
    } else {
        viewH = lensView;
        viewW = viewH + lensSeparation;
        // Zero stands for no maximum. The width maximum covers both lenses, separation included.
        if (viewHeightMax != 0) {
            LowerTo(viewH, viewHeightMax);
        }
        if (viewWidthMax != 0) {
            LowerTo(viewW, viewWidthMax);
        }
    }
    // While the radius, the separation or the centre is adjusted, the whole of what it may reach shows.
    if (adjustedParameter == VIEWER_RADIUS || adjustedParameter == VIEWER_LENS_SEPARATION) {
        viewH = lensView;
        viewW = viewH + LENS_SEPARATION_MAX;
    } else if (adjustedParameter == VIEWER_VERT_CENTER) {
        viewH = layoutHeightM;
    }

    // LayoutEyeExtents subtracts the same edge offset again, so the uncapped default puts the eye
    // exactly in the middle: 1000 pixels of height give 500 below and 500 above.
    verticalCenterDefault = 0.5 * layoutHeightM + EDGE_OFFSET;
    if (verticalCenterMax > 0 && verticalCenterMax < verticalCenterDefault) {
        verticalCenterDefault = verticalCenterMax;
    }

    lensSeparationPx = std::max(lensSeparation * ppm, MIN_LENS_SEPARATION_PX);
    splitGapPx = SPLIT_GAP * ppm;
    splitLinePx = SPLIT_LINE_WIDTH * ppm;
    edgeOffsetPx = EDGE_OFFSET * ppm;
    // A quarter of a millimetre is 1/4000 metre, so 10000 pixels per metre give 2.5.
    quarterMillimetrePx = ppm / 4000;
    lensViewWidthPx = viewW * ppm;
    lensViewHeightPx = viewH * ppm;
}

// Measures how far each eye's picture may reach from its lens centre before any limit applies. The
// two vertical extents add up to layoutHeightPx in each branch.
ViewerConfig::EyeExtents ViewerConfig::LayoutEyeExtents(double ppm) {
    double below = 0;
    double above = 0;
    // A vertical centre of 0 means none is set, so the default is used whatever the alignment
    // says.
    if (verticalAlignment == POSITION_CENTER || verticalCenter == 0) {
        below = verticalCenterDefault * ppm - edgeOffsetPx;
        above = layoutHeightPx - below;
    } else if (verticalAlignment == POSITION_TOP) {
        above = verticalCenter * ppm - edgeOffsetPx;
        below = layoutHeightPx - above;
    } else {
        below = verticalCenter * ppm - edgeOffsetPx;
        above = layoutHeightPx - below;
    }
    extentBelowPx = below;
    extentAbovePx = above;
    // The outer side runs from the lens centre to the screen's edge, the inner one to the split
    // gap. A width of 2000 with lenses 600 apart gives 700 outside and 300 less half the gap
    // inside.
    extentOuterPx = layoutWidthPx / 2 - lensSeparationPx / 2;
    extentInnerPx = lensSeparationPx / 2 - splitGapPx / 2;
    // The returned copy keeps these values while the fields are cut later; PlaceEyeViewports needs
    // both.
    return {above, below, extentOuterPx, extentInnerPx};
}

void ViewerConfig::LimitExtentsToFov(double ppm) {
    // The angles count only as a full set: a single zero or negative one switches to limits taken
    // from the lens view.
    if (std::all_of(fovAngles.begin(), fovAngles.end(), [](double a) { return a > 0; })) {
        for (std::size_t i = 0; i < fovLimitsPx.size(); ++i) {
            // The tangent gives the radius seen through the lens, and undistorting it gives the
            // screen extent. At 45 degrees, 0.04 m and 10000 pixels per metre the radius is 400
            // pixels before that step.
            fovLimitsPx[i] = UndistortRadius(std::tan(Radians(fovAngles[i])) * screenToLensDistance * ppm);
        }
        // The angles are ordered outer, inner, above, below, and each may only shrink its extent.
        LowerTo(extentOuterPx, fovLimitsPx[0]);
        LowerTo(extentInnerPx, fovLimitsPx[1]);
        LowerTo(extentAbovePx, fovLimitsPx[2]);
        LowerTo(extentBelowPx, fovLimitsPx[3]);
    } else {
        LowerTo(extentBelowPx, lensViewHeightPx / 2);
        LowerTo(extentAbovePx, lensViewHeightPx / 2);
        // Taking off the separation leaves the part beside the lenses. A view as wide as two radii
        // plus the separation therefore allows one radius to each side.
        LowerTo(extentOuterPx, (lensViewWidthPx - lensSeparationPx) / 2);
        LowerTo(extentInnerPx, (lensViewWidthPx - lensSeparationPx) / 2);
    }
}

// The texture holds the distorted picture, so extents are compared with it after distortion. A cut
// is made there and carried back through UndistortRadius, which keeps the fields and the returned
// values in step.
ViewerConfig::EyeExtents ViewerConfig::FitExtentsToTexture() {
    double dA = DistortRadius(extentAbovePx);
    double dB = DistortRadius(extentBelowPx);
    double dO = DistortRadius(extentOuterPx);
    double dI = DistortRadius(extentInnerPx);

    // The larger vertical side is cut first, down to the other, and only then both equally.
    const double texture = rendererFacts.maxTextureSize;
    if (dA + dB > texture) {
        const double excess = dA + dB - texture;
        if (dA >= dB) {
            // With a texture of 2048, sides of 1500 and 900 exceed it by 352, less than their
            // difference of 600, so the larger becomes 1148. Sides of 1500 and 1400 exceed it by
            // 852, more than their difference, and both become 1024.
            if (excess >= dA - dB) {
                dA = dB = texture / 2;
            } else {
                dA = texture - dB;
            }
        } else if (excess >= dB - dA) {
            dA = dB = texture / 2;
        } else {
            dB = texture - dA;
        }
        extentAbovePx = UndistortRadius(dA);
        extentBelowPx = UndistortRadius(dB);
    }
    // The width has no such trade between sides, because the viewport is twice the larger one;
    // each side gets at most half the texture.
    if (dO > texture / 2) {
        dO = texture / 2;
        extentOuterPx = UndistortRadius(dO);
    }
    if (dI > texture / 2) {
        dI = texture / 2;
        extentInnerPx = UndistortRadius(dI);
    }
    return {dA, dB, dO, dI};
}

void ViewerConfig::PlaceEyeViewports(double ppm, const EyeExtents& start, const EyeExtents& distorted) {
    lensRadiusPx = lensRadius * ppm;
    extentInnerPx2 = extentInnerPx;
    extentOuterPx2 = extentOuterPx;
    // Twice the larger side keeps the lens centre in the middle of the viewport's width, even if
    // one side was cut further.
    eyeViewportWidth = 2 * std::max(extentOuterPx, extentInnerPx);
    // The floor of one pixel keeps the height positive when the limits leave nothing.
    eyeViewportHeight = std::max(extentAbovePx + extentBelowPx, 1.0);
    eyeViewportWidthM = eyeViewportWidth / ppm;
    eyeViewportHeightM = eyeViewportHeight / ppm;

    eyeCenterX = 0.25 * rendererFacts.viewWidth;
    // Half the difference is how far the lens centre lies from the middle of the height: 600 above
    // and 400 below give 100.
    const double asymmetry = (distorted.above - distorted.below) / 2;
    eyeCenterY = eyeViewportHeight / 2 + asymmetry;
    verticalAsymmetry = landscapeFlipped ? -asymmetry : asymmetry;

    // The offsets start from the extents before the lens and texture limits cut them.
    const double halfHeight = eyeViewportHeight / 2;
    const double a = verticalAsymmetry;
    // Each offset is a starting extent less half the viewport height, corrected by the asymmetry.
    // Both eyes share one value unless the landscape is flipped; then they start from opposite
    // extents with opposite signs.
    if (rendererFacts.viewRotated && !landscapeFlipped) {
        leftViewportOffset = start.below - halfHeight + a;
        rightViewportOffset = start.below - halfHeight + a;
    } else if (rendererFacts.viewRotated) {
        leftViewportOffset = start.above - halfHeight + a;
        rightViewportOffset = start.below - halfHeight - a;
    } else if (!landscapeFlipped) {
        leftViewportOffset = start.above - halfHeight - a;
        rightViewportOffset = start.above - halfHeight - a;
    } else {
        leftViewportOffset = start.below - halfHeight - a;
        rightViewportOffset = start.above - halfHeight + a;
    }
}

void ViewerConfig::ComputeViewAngles(double ppm, const EyeExtents& distorted) {
    viewportSpanPx =
        std::max(distorted.above + distorted.below, 2 * std::max(distorted.outer, distorted.inner));
    lensRadiusMin = 0;
    // The largest useful radius reaches the corner of a square with the span as its side: a span
    // of 1000 gives about 707 distorted pixels, then undistorted and turned into metres.
    lensRadiusMax = UndistortRadius(std::numbers::sqrt2 * viewportSpanPx / 2) / ppm;

    // A viewport 0.08 m high at a distance of 0.04 m gives 2 * atan(1), which is 90 degrees.
    angularHeight = Degrees(2 * std::atan(0.5 * eyeViewportHeightM / screenToLensDistance));
    angularWidth = Degrees(2 * std::atan(0.5 * eyeViewportWidthM / screenToLensDistance));
    fovBelow = Degrees(std::atan(distorted.below / ppm / screenToLensDistance));

    const double k = 2 * ppm * screenToLensDistance;
    vrMenuTileSize = NumberText::ToInt(std::tan(Radians(VR_MENU_FOV_TILE / 2)) * k);
    // The settings list's window is as tall as a menu tile.
    vrMenuTileSizeWide = vrMenuTileSize;
    vrMenuSizeLarge = NumberText::ToInt(std::tan(Radians(VR_MENU_FOV_LARGE / 2)) * k);
    vrMenuSizeSmall = NumberText::ToInt(std::tan(Radians(VR_MENU_FOV_SMALL / 2)) * k);
}

// The lens coefficients apply to the tangent, the radius divided by the lens distance. Scaling
// them by powers of s lets callers pass radii in their own unit: 1 for pixels, the texture size
// for fractions of the texture.
void ViewerConfig::PreparePolynomial(int unit) {
    const double pixelsPerTangent = pixelsPerMetre * screenToLensDistance;
    // The former coefficients and unit stay in force together, since neither has been touched yet.
    if (!PositiveFinite(pixelsPerTangent)) {
        Log("ViewerConfig: lens polynomial kept; no usable screen density or lens distance",
            "pixels per metre " + NumberText::Format(pixelsPerMetre) + ", screen to lens " +
                NumberText::Format(screenToLensDistance));
        return;
    }
    distortionUnit = unit > 0 ? unit : 1;
    // With 400 pixels per tangent and unit 1, s is 1/160000, so a radius of 400 pixels squares to
    // a factor of 1 on distortionK1. With unit 2000 the same radius is 0.2 and s is 25, again
    // giving 1.
    const double s = (distortionUnit / pixelsPerTangent) * (distortionUnit / pixelsPerTangent);
    polyC0 = distortionK0;
    polyC1 = distortionK1 * s;
    polyC2 = distortionK2 * s * s;
    polyC3 = distortionK3 * s * s * s;
    polyC4 = distortionK4 * s * s * s * s;
    distortionScale = 1;
}

// Takes the squared radius, in the unit of the last PreparePolynomial call, and evaluates the
// polynomial by nesting, which needs no powers.
double ViewerConfig::DistortionFactor(double q) {
    return polyC0 + q * (polyC1 + q * (polyC2 + q * (polyC3 + q * polyC4)));
}

double ViewerConfig::DistortRadius(double r) {
    return r * DistortionFactor(r * r);
}

double ViewerConfig::UndistortRadius(double r) {
    int steps = 0;
    return UndistortRadius(r, steps);
}

// Inverts DistortRadius by the secant method, as the polynomial has no simple inverse. `steps`
// returns the number of estimates made.
double ViewerConfig::UndistortRadius(double r, int& steps) {
    steps = 0;
    // Written as a negation so that NaN leaves here too, along with zero and negative radii.
    if (!(r > 0)) {
        return r;
    }
    // The two starting points lie on either side of r. With a factor of 1 and r = 100, they are
    // 111.1 and 90, and the first step lands on 100.
    double x0 = r / 0.9;
    double x1 = r * 0.9;
    double f0 = r - DistortRadius(x0);
    // Polynomials with a turning point (and any profile's) can flatten or blow up the secant; the last finite
    // estimate is then the answer.
    while (std::fabs(x1 - x0) > 0.0001 && steps < 100) {
        const double f1 = r - DistortRadius(x1);
        // Equal errors would make the secant's divisor zero.
        if (f1 == f0) {
            break;
        }
        const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
        if (!std::isfinite(x2)) {
            break;
        }
        x0 = x1;
        x1 = x2;
        f0 = f1;
        ++steps;
    }
    return x1;
}

// A radius that reaches lensRadiusMax covers the whole viewport and so counts as none.
bool ViewerConfig::HasLensRadius() {
    return lensRadius > 0 && lensRadius < lensRadiusMax;
}

void ViewerConfig::ComputeShaderConstants() {
    const int size = renderTextureSize;
    const bool rotated = rendererFacts.viewRotated;
    const double a = verticalAsymmetry;
    // A chosen list entry replaces the coefficients and the lens distance, so it must be applied
    // before the distance is checked and the polynomial prepared.
    if (distortionListIndex > 0) {
        ApplyDistortionListEntry();
    }
    if (!PositiveFinite(pixelsPerMetre * screenToLensDistance)) {
        Log("ViewerConfig: lens constants kept; no layout with a usable screen density yet");
        return;
    }
    PreparePolynomial(size);
    // Without a render texture the radius is measured in the effective unit, so it stays meaningful.
    lensRadiusDistortedPx = DistortRadius(lensRadius * pixelsPerMetre / distortionUnit) * distortionUnit;
    chromaCorrectionOn = chromaBlueScale != 1 || chromaRedScale != 1;
    if (size <= 0) {
        return;
    }
    const double s = size;
    auto& c = lensShaderConstants;
    // The lens centre as a fraction of the texture. The vertical asymmetry moves it along u in a
    // rotated view and along v otherwise.
    c[0] = 0.5 - (rotated ? a / s : 0);
    c[1] = 0.5 + (rotated ? 0 : a / s);
    c[2] = 0;
    c[4] = polyC0;
    c[5] = polyC1;
    c[6] = polyC2;
    c[7] = polyC3;
    // Before the first layout there is no eye height to fade over.
    c[8] = stereoVignette > 0 && eyeViewportHeight > 0 ? 4 / (eyeViewportHeight / s) / stereoVignette : 0;
    c[9] = chromaRedScale;
    c[10] = chromaBlueScale;

    double p = 0;
    double q = 0;
    // Rotation and flipping each swap the two vertical sides, so together they cancel out.
    if (rotated == landscapeFlipped) {
        p = -extentAbovePx / s;
        q = extentBelowPx / s;
    } else {
        p = -extentBelowPx / s;
        q = extentAbovePx / s;
    }
    // Entries 12, 13, 16, 17 run along u and 14, 15, 18, 19 along v; the rotated view swaps the axes.
    const std::size_t across = rotated ? 12 : 14;
    const std::size_t along = rotated ? 14 : 12;
    // Entries 12 to 15 belong to the left eye and 16 to 19 to the right. Both share the vertical
    // edges, while outer and inner change places.
    c[across] = c[across + 4] = p;
    c[across + 1] = c[across + 5] = q;
    c[along] = -extentOuterPx / s;
    c[along + 1] = extentInnerPx / s;
    c[along + 4] = -extentInnerPx2 / s;
    c[along + 5] = extentOuterPx2 / s;
    // Edges are signed distances from the lens centre up to here. A distance of -0.2 with a factor
    // of 1.25 becomes -0.25, and adding 0.5 makes it the texture coordinate 0.25.
    for (std::size_t i = 12; i <= 19; ++i) {
        if (c[i] != 0) {
            c[i] = std::copysign(DistortRadius(std::fabs(c[i])), c[i]);
        }
        c[i] += 0.5;
    }
    // The same shift as in entries 0 and 1, so the edges move with the lens centre.
    const double shift = rotated ? -a / s : a / s;
    c[across + 4] = c[across] += shift;
    c[across + 5] = c[across + 1] += shift;
    // The order must match entries 12 to 19. Scaled by the size, they become whole texture pixels:
    // 0.25 of 1024 is 256.
    int* bounds[] = {&leftBoundX0,  &leftBoundX1,  &leftBoundY0,  &leftBoundY1,
                     &rightBoundX0, &rightBoundX1, &rightBoundY0, &rightBoundY1};
    for (std::size_t i = 0; i < 8; ++i) {
        *bounds[i] = NumberText::ToInt(c[12 + i] * s);
    }
}

// distortionK0 stays, so a newly prepared polynomial is a constant factor rather than necessarily
// 1.
void ViewerConfig::ClearDistortion() {
    distortionK1 = distortionK2 = distortionK3 = distortionK4 = 0;
    chromaBlueScale = chromaRedScale = 1;
    PreparePolynomial(renderTextureSize);
}

// PreparePolynomial sets this to 1 when it completes; if it returns early, the former value is
// still reported.
double ViewerConfig::DistortionScale() {
    return distortionScale;
}

double ViewerConfig::EffectiveDistortionScale() {
    return distortionScale;
}
