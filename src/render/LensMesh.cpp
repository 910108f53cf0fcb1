#include "render/LensMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "viewer/ViewerConfig.h"

namespace {

constexpr double WEAK_K1_LIMIT = 0.09;
// The screen reaches the lens circle on a side when it extends this close to the lens radius.
constexpr double EDGE_MARGIN_PX = 0.1;

LensMeshGrid Empty(int cells, std::string reason) {
    LensMeshGrid grid;
    grid.cells = cells;
    grid.emptyReason = std::move(reason);
    return grid;
}

void AppendCell(std::vector<uint32_t>& list, uint32_t first) {
    for (uint32_t i = 0; i < 6; ++i) list.push_back(first + i);
}

// One eye's extent along the split axis and the thresholds of its stereo-vignette band.
struct EyeBand {
    double begin = 0, end = 0;    // the eye's bounds along the split axis, widened by eps
    double begin2 = 0, end1 = 0;  // the band thresholds one strip inside them
};

}  // namespace

int LensMesh::CellsNow() {
    if (!ViewerConfig::adjustedParameter.empty()) return STRONG_LENS_CELLS;
    const bool weak =
        ViewerConfig::snapK1 < WEAK_K1_LIMIT && ViewerConfig::snapK3 == 0 && ViewerConfig::snapK4 == 0;
    return weak ? WEAK_LENS_CELLS : STRONG_LENS_CELLS;
}

LensMesh::GridInput LensMesh::GridInputNow(int textureWidth, int textureHeight) {
    GridInput in;
    std::copy(ViewerConfig::lensShaderConstants.begin(), ViewerConfig::lensShaderConstants.end(),
              in.constants.begin());
    in.rotated = GpuRenderer::viewRotated;
    in.flipped = ViewerConfig::landscapeFlipped;
    in.textureWidth = textureWidth;
    in.textureHeight = textureHeight;
    in.cells = CellsNow();
    in.stereoVignette = ViewerConfig::stereoVignette;
    in.adjustedParameter = ViewerConfig::adjustedParameter;
    in.hasLensRadius = ViewerConfig::HasLensRadius();
    in.lensRadiusDistortedPx = ViewerConfig::lensRadiusDistortedPx;
    in.lensRadiusPx = ViewerConfig::lensRadiusPx;
    in.extentAbovePx = ViewerConfig::extentAbovePx;
    in.extentBelowPx = ViewerConfig::extentBelowPx;
    in.extentOuterPx = ViewerConfig::extentOuterPx;
    in.extentInnerPx = ViewerConfig::extentInnerPx;
    in.extentOuterPx2 = ViewerConfig::extentOuterPx2;
    in.extentInnerPx2 = ViewerConfig::extentInnerPx2;
    return in;
}

LensMeshGrid LensMesh::BuildGrid(const GridInput& in) {
    const auto& k = in.constants;
    const int n = in.cells;
    if (n < 1 || in.textureWidth < 1 || in.textureHeight < 1) return Empty(n, "no texture or no cells");
    if (!std::all_of(k.begin(), k.end(), [](double x) { return std::isfinite(x); }))
        return Empty(n, "the lens constants are not finite");

    // S is the axis across which the eyes are split, C the other one; both eyes share the C bounds.
    const double leftBegin = in.rotated ? k[14] : k[12], leftEnd = in.rotated ? k[15] : k[13];
    const double rightBegin = in.rotated ? k[18] : k[16], rightEnd = in.rotated ? k[19] : k[17];
    const double c0 = in.rotated ? k[12] : k[14], c1 = in.rotated ? k[13] : k[15];
    const double cu = k[0], cv = k[1];
    const double centreS = in.rotated ? cv : cu;

    const double b1 = std::min(leftBegin, rightBegin), b2 = std::max(leftBegin, rightBegin);
    const double e1 = std::min(leftEnd, rightEnd), e2 = std::max(leftEnd, rightEnd);
    const double whole = e2 - b1;
    int strips = 1;
    if (whole > 0) strips = std::max(1, static_cast<int>(std::floor(n * (e1 - b2) / whole)));
    const double dS = (e1 - b2) / strips;
    const double dC = (c1 - c0) / n;
    if (!(dS > 0) || !(dC > 0)) return Empty(n, "the eye bounds leave no cells");

    // The grid reaches back to the outer begin bound by whole strips.
    double first = b2;
    int added = 0;
    while (first > b1) {
        first -= dS;
        if (++added > n) return Empty(n, "the grid would need more than " + std::to_string(n) + " strips");
    }

    const double eps = 0.5 / (in.rotated ? in.textureHeight : in.textureWidth);
    EyeBand left{leftBegin - eps, leftEnd + eps, 0, 0};
    EyeBand right{rightBegin - eps, rightEnd + eps, 0, 0};
    left.begin2 = left.begin + dS;
    left.end1 = left.end - dS;
    right.begin2 = right.begin + dS;
    right.end1 = right.end - dS;
    double cb = c0 + eps, ce = c1 - eps;

    // Where the screen itself reaches the lens circle, that side needs no vignette band.
    const double radius = in.lensRadiusPx;
    const bool exempt =
        radius > 0 && (in.rotated || in.adjustedParameter != ViewerConfig::VIEWER_SCREEN_TO_LENS);
    if (exempt) {
        const double reach = radius - EDGE_MARGIN_PX;
        if (in.extentOuterPx >= reach) left.begin2 = 0;
        if (in.extentInnerPx >= reach) left.end1 = 1;
        if (in.extentInnerPx2 >= reach) right.begin2 = 0;
        if (in.extentOuterPx2 >= reach) right.end1 = 1;
        const bool belowFirst = in.rotated != in.flipped;
        const double cbSide = belowFirst ? in.extentBelowPx : in.extentAbovePx;
        const double ceSide = belowFirst ? in.extentAbovePx : in.extentBelowPx;
        if (cbSide >= reach) cb = 0;
        if (ceSide >= reach) ce = 1;
    }

    const bool adjusting = !in.adjustedParameter.empty();
    const bool radiusAdjusted = in.adjustedParameter == ViewerConfig::VIEWER_RADIUS;
    const double rad = in.lensRadiusDistortedPx / in.textureHeight;
    const bool skipStrips = in.hasLensRadius && (!adjusting || (radiusAdjusted && in.rotated));
    const bool clipCells = in.hasLensRadius && !adjusting;
    const bool wideBand = in.stereoVignette > WIDE_BAND_VIGNETTE;
    const double inset = wideBand ? 1 : 0;

    const auto isInner = [&](const EyeBand& eye, double s0, double s1, double t0, double t1) {
        if (!(in.stereoVignette > 0)) return true;
        return t0 > cb + inset * dC && t1 < ce - inset * dC && s0 > eye.begin2 + inset * dS &&
               s1 < eye.end1 - inset * dS;
    };

    LensMeshGrid grid;
    grid.cells = n;
    uint32_t vertexCount = 0;
    for (int i = 0;; ++i) {
        const double start = first + i * dS;
        if (!(start < e2 + eps)) break;
        const double s0 = std::clamp(start, b1, e2);
        const double s1 = std::clamp(start + dS, b1, e2);
        // A strip that the clamp leaves without width would only add degenerate cells.
        if (s1 - s0 <= eps / 2) continue;
        if (skipStrips && (s0 > centreS + rad || s1 < centreS - rad)) continue;
        const bool inLeft = s0 >= left.begin && s1 <= left.end;
        const bool inRight = s0 >= right.begin && s1 <= right.end;
        for (int j = 0;; ++j) {
            const double t0 = c0 + j * dC;
            const double t1 = t0 + dC;
            if (!(t1 < c1 + eps)) break;
            const double lowX = in.rotated ? t0 : s0, highX = in.rotated ? t1 : s1;
            const double lowY = in.rotated ? s0 : t0, highY = in.rotated ? s1 : t1;
            double corners[4][2] = {{lowX, highY}, {lowX, lowY}, {highX, highY}, {highX, lowY}};
            if (clipCells) {
                int outside = 0;
                for (auto& corner : corners) {
                    const double d = std::hypot(corner[0] - cu, corner[1] - cv);
                    if (d <= rad) continue;
                    ++outside;
                    corner[0] = cu + (corner[0] - cu) * rad / d;
                    corner[1] = cv + (corner[1] - cv) * rad / d;
                }
                if (outside == 4) continue;
            }
            const int order[6] = {0, 1, 2, 3, 1, 2};
            for (const int c : order) {
                grid.uv.push_back(static_cast<float>(corners[c][0]));
                grid.uv.push_back(static_cast<float>(corners[c][1]));
            }
            if (inLeft) {
                AppendCell(isInner(left, s0, s1, t0, t1) ? grid.indices.leftInner : grid.indices.leftBorder,
                           vertexCount);
            }
            if (inRight) {
                AppendCell(
                    isInner(right, s0, s1, t0, t1) ? grid.indices.rightInner : grid.indices.rightBorder,
                    vertexCount);
            }
            vertexCount += 6;
        }
    }
    if (grid.uv.empty()) grid.emptyReason = "no cell lies inside the lens";
    return grid;
}

std::vector<float> LensMesh::ScaledAbout(const std::vector<float>& uv, double cu, double cv, double k) {
    std::vector<float> scaled(uv.size());
    for (size_t i = 0; i + 1 < uv.size(); i += 2) {
        scaled[i] = static_cast<float>((uv[i] - cu) * k + cu);
        scaled[i + 1] = static_cast<float>((uv[i + 1] - cv) * k + cv);
    }
    return scaled;
}

LensMesh::PositionInput LensMesh::PositionInputNow(std::string_view eye, bool preCorrection, int textureWidth,
                                                   int textureHeight) {
    PositionInput in;
    const double cw = ViewerConfig::renderTextureSize;
    in.textureWidth = textureWidth;
    in.textureHeight = textureHeight;
    in.centreX = ViewerConfig::lensShaderConstants[0] * cw;
    in.centreY = ViewerConfig::lensShaderConstants[1] * cw;
    const double pixelsPerMetre = GpuRenderer::GetScreenDpi() / 0.0254;
    if (ViewerConfig::eyeSeparation > 0) {
        // Half the difference between the eyes and the lenses, toward the outside of each eye.
        const double shift =
            pixelsPerMetre * (ViewerConfig::eyeSeparation - ViewerConfig::lensSeparation) * 0.5;
        const double towardEye = eye == GpuSprite::RIGHT_EYE ? shift : -shift;
        (GpuRenderer::viewRotated ? in.centreY : in.centreX) += towardEye;
    }
    const std::string& adjusted = ViewerConfig::adjustedParameter;
    if (adjusted == ViewerConfig::VIEWER_DISTORT_2 || adjusted == ViewerConfig::VIEWER_DISTORT_3) {
        const double q = 0.5 * std::max(ViewerConfig::eyeViewportHeight, ViewerConfig::eyeViewportWidth);
        const double unit = ViewerConfig::distortionUnit;
        if (q > 0 && unit > 0) in.scale = ViewerConfig::DistortRadius(q / unit) * unit / q;
        if (!std::isfinite(in.scale)) in.scale = 1;
    }
    if (preCorrection && pixelsPerMetre > 0 && ViewerConfig::screenToLensDistance > 0)
        in.preCorrection = cw / pixelsPerMetre / ViewerConfig::screenToLensDistance;
    return in;
}

std::vector<float> LensMesh::Positions(const std::vector<float>& uv, const PositionInput& in) {
    std::vector<float> xyz;
    if (in.textureWidth < 1 || in.textureHeight < 1) return xyz;
    const double cw = ViewerConfig::renderTextureSize;
    const size_t cells = uv.size() / 12;
    xyz.reserve(cells * 18);
    const auto vertex = [&](double u, double v, float* out) {
        double x = cw * u, y = -cw * v;
        double dx = x - in.centreX, dy = y + in.centreY;
        double r = std::hypot(dx / in.textureWidth, dy / in.textureHeight);
        if (in.preCorrection > 0) {
            const double t = r * in.preCorrection;
            const double f = std::max(0.5, 1 - 0.001733 * t - 0.161356 * t * t);
            r *= f;
            dx *= f;
            dy *= f;
        }
        if (r > 0) {
            double g = ViewerConfig::UndistortRadius(in.scale * r) / r;
            if (!std::isfinite(g)) g = 1;
            x = g * dx + in.centreX;
            y = g * dy - in.centreY;
        }
        out[0] = static_cast<float>(x);
        out[1] = static_cast<float>(y);
        out[2] = -1.0F;
    };
    for (size_t cell = 0; cell < cells; ++cell) {
        const float* c = uv.data() + cell * 12;
        float v[6][3];
        for (int i = 0; i < 4; ++i) vertex(c[2 * i], c[2 * i + 1], v[i]);
        std::copy_n(v[1], 3, v[4]);
        std::copy_n(v[2], 3, v[5]);
        for (const auto& p : v) xyz.insert(xyz.end(), p, p + 3);
    }
    return xyz;
}

LensMesh::RingInput LensMesh::RingInputNow(size_t coordinateCount, int viewHeight) {
    RingInput in;
    in.segments = static_cast<int>(coordinateCount / 12);
    const double distorted = ViewerConfig::lensRadiusDistortedPx;
    const double height = viewHeight;
    if (ViewerConfig::adjustedParameter == ViewerConfig::VIEWER_RADIUS) {
        // From the lens radius out to four view heights.
        const double lens = distorted != 0 ? distorted : 2 * height;
        in.innerFactor = height > 0 ? 0.25 * lens / height : 0;
        in.outerRadius = 4 * height;
    } else {
        const double scale = ViewerConfig::distortionScale;
        in.outerRadius = scale != 0 ? (distorted + ViewerConfig::VIGNETTE_FEATHER * distorted) / scale : 0;
        in.innerFactor = in.outerRadius != 0 ? 1 - height / in.outerRadius : 0;
    }
    const double a = ViewerConfig::verticalAsymmetry;
    if (GpuRenderer::viewRotated) {
        in.offsetX = -a;
    } else {
        in.offsetY = -a;
    }
    if (!std::isfinite(in.outerRadius) || !std::isfinite(in.innerFactor)) in.segments = 0;
    return in;
}

std::vector<float> LensMesh::RingPositions(const RingInput& in) {
    std::vector<float> xyz;
    if (in.segments < 1) return xyz;
    xyz.reserve(static_cast<size_t>(in.segments) * 18);
    const double step = 2 * std::numbers::pi / in.segments;
    const auto add = [&](double angle, double factor) {
        const double r = in.outerRadius * factor;
        xyz.push_back(static_cast<float>(r * std::sin(angle) + in.offsetX));
        xyz.push_back(static_cast<float>(-r * std::cos(angle) + in.offsetY));
        xyz.push_back(-1.0F);
    };
    for (int i = 0; i < in.segments; ++i) {
        const double a0 = i * step, a1 = (i + 1) * step;
        add(a0, in.innerFactor);
        add(a0, 1);
        add(a1, in.innerFactor);
        add(a1, 1);
        add(a0, 1);
        add(a1, in.innerFactor);
    }
    return xyz;
}
