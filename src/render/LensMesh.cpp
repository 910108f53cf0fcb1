/*
 * Turns the lens settings into vertex data in two stages. BuildGrid cuts the area of both eyes
 * into strips and cells in texture coordinates, trims them to the lens circle and sorts their
 * vertex numbers by eye and by vignette band; Positions then moves each vertex through the inverse
 * lens polynomial. The two share a fixed order of six vertices per cell, which must be changed in
 * both together. RingPositions makes the vignette ring with the same triangle pattern. Positions
 * still reads the live ViewerConfig for the texture size and the polynomial, so its result holds
 * only for the settings in force at the call.
 */
#include "render/LensMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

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

// Cells share no vertices, so a cell is just six numbers in a row from `first`.
void AppendCell(std::vector<uint32_t>& list, uint32_t first) {
    for (uint32_t i = 0; i < 6; ++i) list.push_back(first + i);
}

// One eye's extent along the split axis and the thresholds of its stereo-vignette band.
struct EyeBand {
    double begin = 0, end = 0;    // the eye's bounds along the split axis, widened by eps
    double begin2 = 0, end1 = 0;  // the band thresholds one strip inside them
};

// Where the grid lies in texture coordinates. S is the axis across which the eyes are split, C the other one;
// both eyes share the C bounds.
struct GridFrame {
    double leftBegin = 0, leftEnd = 0, rightBegin = 0, rightEnd = 0;
    double c0 = 0, c1 = 0;  // the C bounds
    double cu = 0, cv = 0;  // the lens centre
    double centreS = 0;     // the lens centre along S
    double b1 = 0, e2 = 0;  // the outer bounds along S of both eyes together
    double dS = 0, dC = 0;  // a cell's size along S and C
    double first = 0;       // where the first strip starts
    double eps = 0;         // half a texel along S
};

// The frame of the grid, or why it has no cells.
std::optional<std::string> FrameGrid(const LensMesh::GridInput& in, GridFrame& f) {
    const auto& k = in.constants;
    const int n = in.cells;
    // Entries 12 to 15 hold the left eye's u begin, u end, v begin and v end, and 16 to 19 the
    // same for the right eye. Rotation swaps which pair runs along S.
    f.leftBegin = in.rotated ? k[14] : k[12];
    f.leftEnd = in.rotated ? k[15] : k[13];
    f.rightBegin = in.rotated ? k[18] : k[16];
    f.rightEnd = in.rotated ? k[19] : k[17];
    // Taken from the left eye's entries alone, which is why both eyes must have the same C bounds.
    f.c0 = in.rotated ? k[12] : k[14];
    f.c1 = in.rotated ? k[13] : k[15];
    f.cu = k[0];
    f.cv = k[1];
    f.centreS = in.rotated ? f.cv : f.cu;

    // The cell size is chosen so that whole strips fill the overlap of the two eyes, b2 to e1.
    // With the left eye at 0 to 0.75, the right at 0.25 to 1 and n = 32, the overlap of 0.5 gets
    // floor(32 * 0.5 / 1) = 16 strips of 0.03125.
    f.b1 = std::min(f.leftBegin, f.rightBegin);
    const double b2 = std::max(f.leftBegin, f.rightBegin);
    const double e1 = std::min(f.leftEnd, f.rightEnd);
    f.e2 = std::max(f.leftEnd, f.rightEnd);
    const double whole = f.e2 - f.b1;
    int strips = 1;
    if (whole > 0) strips = std::max(1, static_cast<int>(std::floor(n * (e1 - b2) / whole)));
    f.dS = (e1 - b2) / strips;
    f.dC = (f.c1 - f.c0) / n;
    // Eyes that do not overlap give a dS of 0 or less. The negated tests also refuse a size that
    // is not a number.
    if (!(f.dS > 0) || !(f.dC > 0)) return "the eye bounds leave no cells";

    // The grid reaches back to the outer begin bound by whole strips.
    f.first = b2;
    // The count stops the walk when a sliver of overlap makes the strips tiny. In the example
    // above 8 steps lead from 0.25 to 0; where the distance is no whole multiple, the start falls
    // before b1 and BuildGrid clamps it.
    int added = 0;
    while (f.first > f.b1) {
        f.first -= f.dS;
        if (++added > n) return "the grid would need more than " + std::to_string(n) + " strips";
    }
    // Serves as the rounding tolerance for the bounds along both axes. S is v when rotated, hence
    // the height.
    f.eps = 0.5 / (in.rotated ? in.textureHeight : in.textureWidth);
    return std::nullopt;
}

// The stereo-vignette band of both eyes and of the C sides.
struct VignetteBands {
    EyeBand left, right;
    double cb = 0, ce = 0;  // the band thresholds along C
    double inset = 0;       // 1 when the band is two cells wide
};

VignetteBands BandsOf(const LensMesh::GridInput& in, const GridFrame& f) {
    VignetteBands bands;
    bands.left = {f.leftBegin - f.eps, f.leftEnd + f.eps, 0, 0};
    bands.right = {f.rightBegin - f.eps, f.rightEnd + f.eps, 0, 0};
    // These thresholds stay in force for a side unless the lens-circle test below replaces them.
    bands.left.begin2 = bands.left.begin + f.dS;
    bands.left.end1 = bands.left.end - f.dS;
    bands.right.begin2 = bands.right.begin + f.dS;
    bands.right.end1 = bands.right.end - f.dS;
    bands.cb = f.c0 + f.eps;
    bands.ce = f.c1 - f.eps;

    // Where the screen itself reaches the lens circle, that side needs no vignette band.
    const double radius = in.lensRadiusPx;
    const bool exempt =
        radius > 0 && (in.rotated || in.adjustedParameter != ViewerConfig::VIEWER_SCREEN_TO_LENS);
    if (exempt) {
        const double reach = radius - EDGE_MARGIN_PX;
        // 0 and 1 are the ends of the texture range, so the threshold moves out to there. The eyes
        // mirror each other: the left eye's outer side is at its begin, the right eye's at its
        // end.
        if (in.extentOuterPx >= reach) bands.left.begin2 = 0;
        if (in.extentInnerPx >= reach) bands.left.end1 = 1;
        if (in.extentInnerPx2 >= reach) bands.right.begin2 = 0;
        if (in.extentOuterPx2 >= reach) bands.right.end1 = 1;
        // Tells which screen side lies at the low end of C: the lower one when exactly one of
        // rotated and flipped is set, else the upper one.
        const bool belowFirst = in.rotated != in.flipped;
        const double cbSide = belowFirst ? in.extentBelowPx : in.extentAbovePx;
        const double ceSide = belowFirst ? in.extentAbovePx : in.extentBelowPx;
        if (cbSide >= reach) bands.cb = 0;
        if (ceSide >= reach) bands.ce = 1;
    }
    // A count of cells, not a length: IsInnerCell multiplies it by dC and dS to move each
    // threshold one more cell inwards.
    bands.inset = in.stereoVignette > LensMesh::WIDE_BAND_VIGNETTE ? 1 : 0;
    return bands;
}

bool IsInnerCell(const LensMesh::GridInput& in, const GridFrame& f, const VignetteBands& bands,
                 const EyeBand& eye, double s0, double s1, double t0, double t1) {
    // Without a stereo vignette every cell counts as inner and the border lists stay empty.
    if (!(in.stereoVignette > 0)) return true;
    return t0 > bands.cb + bands.inset * f.dC && t1 < bands.ce - bands.inset * f.dC &&
           s0 > eye.begin2 + bands.inset * f.dS && s1 < eye.end1 - bands.inset * f.dS;
}

// The cells of one strip along C, each clipped to the lens circle where the lens has a radius.
void AppendStrip(LensMeshGrid& grid, uint32_t& vertexCount, const LensMesh::GridInput& in, const GridFrame& f,
                 const VignetteBands& bands, double s0, double s1, double rad, bool clipCells) {
    // A strip belongs to an eye only when it lies wholly within the widened bounds. In the overlap
    // both tests hold, and the cell enters both eyes' lists while its vertices are stored once.
    const bool inLeft = s0 >= bands.left.begin && s1 <= bands.left.end;
    const bool inRight = s0 >= bands.right.begin && s1 <= bands.right.end;
    // Each start is computed from j rather than summed up, so rounding errors do not accumulate.
    for (int j = 0;; ++j) {
        const double t0 = f.c0 + j * f.dC;
        const double t1 = t0 + f.dC;
        // The tolerance keeps the last cell, whose end may come out a trace above c1.
        if (!(t1 < f.c1 + f.eps)) break;
        // Back from S and C to u and v, so that the corner order is the same in both layouts.
        const double lowX = in.rotated ? t0 : s0, highX = in.rotated ? t1 : s1;
        const double lowY = in.rotated ? s0 : t0, highY = in.rotated ? s1 : t1;
        double corners[4][2] = {{lowX, highY}, {lowX, lowY}, {highX, highY}, {highX, lowY}};
        if (clipCells) {
            int outside = 0;
            for (auto& corner : corners) {
                const double d = std::hypot(corner[0] - f.cu, corner[1] - f.cv);
                if (d <= rad) continue;
                ++outside;
                // Pulls the corner straight towards the lens centre onto the circle. With the
                // centre at 0.5, rad 0.4 and a corner at u = 1 on the same v, d is 0.5 and u
                // becomes 0.5 + 0.5 * 0.8 = 0.9.
                corner[0] = f.cu + (corner[0] - f.cu) * rad / d;
                corner[1] = f.cv + (corner[1] - f.cv) * rad / d;
            }
            // With all corners outside the cell is dropped, before any vertex or index is stored
            // for it.
            if (outside == 4) continue;
        }
        // Two triangles that share the edge 1-2. Positions relies on the last two vertices
        // repeating the second and third.
        const int order[6] = {0, 1, 2, 3, 1, 2};
        for (const int c : order) {
            grid.uv.push_back(static_cast<float>(corners[c][0]));
            grid.uv.push_back(static_cast<float>(corners[c][1]));
        }
        if (inLeft) {
            AppendCell(IsInnerCell(in, f, bands, bands.left, s0, s1, t0, t1) ? grid.indices.leftInner
                                                                             : grid.indices.leftBorder,
                       vertexCount);
        }
        if (inRight) {
            AppendCell(IsInnerCell(in, f, bands, bands.right, s0, s1, t0, t1) ? grid.indices.rightInner
                                                                              : grid.indices.rightBorder,
                       vertexCount);
        }
        // Advanced once per cell, after both eyes have used it, so that it stays equal to the
        // number of u, v pairs in the grid.
        vertexCount += 6;
    }
}

}  // namespace

int LensMesh::CellsNow() {
    if (!ViewerConfig::adjustedParameter.empty()) return STRONG_LENS_CELLS;
    // A k1 of exactly 0.09, or any k3 or k4 other than 0, already counts as strong.
    const bool weak =
        ViewerConfig::snapK1 < WEAK_K1_LIMIT && ViewerConfig::snapK3 == 0 && ViewerConfig::snapK4 == 0;
    return weak ? WEAK_LENS_CELLS : STRONG_LENS_CELLS;
}

LensMesh::GridInput LensMesh::GridInputNow(int textureWidth, int textureHeight) {
    GridInput in;
    // The copy does not check sizes: the source may hold no more than the 22 values of
    // `constants`.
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
    // Must come before FrameGrid, which casts a strip count made from these values to int; that
    // cast is undefined for a value that is not a number.
    if (!std::all_of(k.begin(), k.end(), [](double x) { return std::isfinite(x); }))
        return Empty(n, "the lens constants are not finite");
    GridFrame f;
    if (std::optional<std::string> reason = FrameGrid(in, f)) return Empty(n, std::move(*reason));
    const VignetteBands bands = BandsOf(in, f);

    const bool adjusting = !in.adjustedParameter.empty();
    const bool radiusAdjusted = in.adjustedParameter == ViewerConfig::VIEWER_RADIUS;
    // From texture pixels to texture coordinates, the unit of the cell corners and of centreS.
    const double rad = in.lensRadiusDistortedPx / in.textureHeight;
    // While a parameter is being adjusted cells are never clipped, and strips are skipped only for
    // the radius in the rotated layout.
    const bool skipStrips = in.hasLensRadius && (!adjusting || (radiusAdjusted && in.rotated));
    const bool clipCells = in.hasLensRadius && !adjusting;

    LensMeshGrid grid;
    grid.cells = n;
    uint32_t vertexCount = 0;
    for (int i = 0;; ++i) {
        const double start = f.first + i * f.dS;
        if (!(start < f.e2 + f.eps)) break;
        // Trims the strips that overshoot the outer bounds, so the first and last may be narrower
        // than dS.
        const double s0 = std::clamp(start, f.b1, f.e2);
        const double s1 = std::clamp(start + f.dS, f.b1, f.e2);
        // A strip that the clamp leaves without width would only add degenerate cells.
        if (s1 - s0 <= f.eps / 2) continue;
        // Such a strip lies wholly beside the lens circle, so its cells need not be looked at one
        // by one.
        if (skipStrips && (s0 > f.centreS + rad || s1 < f.centreS - rad)) continue;
        AppendStrip(grid, vertexCount, in, f, bands, s0, s1, rad, clipCells);
    }
    if (grid.uv.empty()) grid.emptyReason = "no cell lies inside the lens";
    return grid;
}

std::vector<float> LensMesh::ScaledAbout(const std::vector<float>& uv, double cu, double cv, double k) {
    std::vector<float> scaled(uv.size());
    // Pairs only: an odd last value would stay 0. A u of 0.75 about a centre of 0.5 with k = 1.2
    // becomes 0.8.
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
    // An inch is 0.0254 m, so 508 dots per inch make 20000 pixels per metre.
    const double pixelsPerMetre = GpuRenderer::GetScreenDpi() / 0.0254;
    if (ViewerConfig::eyeSeparation > 0) {
        // Half the difference between the eyes and the lenses, toward the outside of each eye.
        const double shift =
            pixelsPerMetre * (ViewerConfig::eyeSeparation - ViewerConfig::lensSeparation) * 0.5;
        // At 20000 pixels per metre, an eye separation 0.004 m above the lens separation shifts
        // the centre by 40 pixels. Any eye kind other than RIGHT_EYE is shifted like the left one.
        const double towardEye = eye == GpuSprite::RIGHT_EYE ? shift : -shift;
        (GpuRenderer::viewRotated ? in.centreY : in.centreX) += towardEye;
    }
    const std::string& adjusted = ViewerConfig::adjustedParameter;
    if (adjusted == ViewerConfig::VIEWER_DISTORT_2 || adjusted == ViewerConfig::VIEWER_DISTORT_3) {
        // The scale is the ratio of distorted to plain radius at half the larger viewport side; it
        // is 1 where the polynomial leaves that radius as it is, and falls back to 1 when the
        // result is not finite.
        const double q = 0.5 * std::max(ViewerConfig::eyeViewportHeight, ViewerConfig::eyeViewportWidth);
        const double unit = ViewerConfig::distortionUnit;
        if (q > 0 && unit > 0) in.scale = ViewerConfig::DistortRadius(q / unit) * unit / q;
        if (!std::isfinite(in.scale)) in.scale = 1;
    }
    // The texture's width in metres over the lens distance: 2000 pixels at 20000 per metre are 0.1
    // m, and a distance of 0.04 m gives 2.5.
    if (preCorrection && pixelsPerMetre > 0 && ViewerConfig::screenToLensDistance > 0)
        in.preCorrection = cw / pixelsPerMetre / ViewerConfig::screenToLensDistance;
    return in;
}

std::vector<float> LensMesh::Positions(const std::vector<float>& uv, const PositionInput& in) {
    std::vector<float> xyz;
    if (in.textureWidth < 1 || in.textureHeight < 1) return xyz;
    const double cw = ViewerConfig::renderTextureSize;
    // A cell has six u, v pairs, so 12 floats in and 18 out; an incomplete cell at the end is
    // ignored.
    const size_t cells = uv.size() / 12;
    xyz.reserve(cells * 18);
    const auto vertex = [&](double u, double v, float* out) {
        // v grows downward and the output y upward. centreY is kept downward, hence the plus sign
        // in dy.
        double x = cw * u, y = -cw * v;
        double dx = x - in.centreX, dy = y + in.centreY;
        double r = std::hypot(dx / in.textureWidth, dy / in.textureHeight);
        if (in.preCorrection > 0) {
            const double t = r * in.preCorrection;
            // With a factor of 2.5, r = 0.2 gives t = 0.5 and f of about 0.959. At t = 2 the
            // polynomial has fallen to about 0.35 and the floor of 0.5 applies.
            const double f = std::max(0.5, 1 - 0.001733 * t - 0.161356 * t * t);
            r *= f;
            // The offsets shrink together with r, because g is a ratio to r and is applied to
            // them.
            dx *= f;
            dy *= f;
        }
        // A vertex exactly on the centre stays where it is; dividing by its r would fail.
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
        // Only the four distinct corners go through the polynomial; the other two are copies of
        // corners 1 and 2, as BuildGrid laid them out.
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
        // Multiplied by the outer radius this gives the lens radius back: a lens of 900 and a
        // height of 1000 make 0.225, and 0.225 * 4000 = 900.
        in.innerFactor = height > 0 ? 0.25 * lens / height : 0;
        in.outerRadius = 4 * height;
    } else {
        const double scale = ViewerConfig::distortionScale;
        in.outerRadius = scale != 0 ? (distorted + ViewerConfig::VIGNETTE_FEATHER * distorted) / scale : 0;
        // Makes the ring exactly one view height wide: an outer radius of 1500 and a height of
        // 1000 give 1/3, an inner radius of 500.
        in.innerFactor = in.outerRadius != 0 ? 1 - height / in.outerRadius : 0;
    }
    const double a = ViewerConfig::verticalAsymmetry;
    if (GpuRenderer::viewRotated) {
        in.offsetX = -a;
    } else {
        in.offsetY = -a;
    }
    // With no segments RingPositions returns an empty list instead of coordinates that are not
    // finite.
    if (!std::isfinite(in.outerRadius) || !std::isfinite(in.innerFactor)) in.segments = 0;
    return in;
}

std::vector<float> LensMesh::RingPositions(const RingInput& in) {
    std::vector<float> xyz;
    if (in.segments < 1) return xyz;
    xyz.reserve(static_cast<size_t>(in.segments) * 18);
    const double step = 2 * std::numbers::pi / in.segments;
    const auto add = [&](double angle, double factor) {
        // Angle 0 points straight down and a quarter turn points right, as y grows upward.
        const double r = in.outerRadius * factor;
        xyz.push_back(static_cast<float>(r * std::sin(angle) + in.offsetX));
        xyz.push_back(static_cast<float>(-r * std::cos(angle) + in.offsetY));
        xyz.push_back(-1.0F);
    };
    for (int i = 0; i < in.segments; ++i) {
        // Both angles come from the index, so neighbouring segments meet at exactly the same
        // points and leave no gap.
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
