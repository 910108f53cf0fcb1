#pragma once
// The lens-distortion mesh of the VR lens pass and the ring of the lens-edge vignette, as plain numbers: the
// grid of texture coordinates that both eyes draw from (each eye only its own cells, sorted into the cells
// inside the stereo-vignette band and the cells of the band), the screen positions of the grid through the
// inverse lens polynomial, the three colour sets of the chroma correction and the ring's positions. The eye
// textures (GpuTexture, kind MATRIX) keep the grid and upload it; the eye views and the vignette view
// (GpuSprite) build the positions. The inputs are read from ViewerConfig and the renderer by the *Now
// functions, so that the builders themselves can be fed any layout.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The four index lists of a lens mesh, six vertex numbers per cell.
struct LensMeshIndices {
    std::vector<uint32_t> leftInner;
    std::vector<uint32_t> leftBorder;
    std::vector<uint32_t> rightInner;
    std::vector<uint32_t> rightBorder;
};

struct LensMeshGrid {
    int cells = 0;          // cells per side of the grid that was used
    std::vector<float> uv;  // u, v per vertex, six vertices per kept cell
    LensMeshIndices indices;
    std::string emptyReason;  // why no cell was made; empty when the grid has cells
};

class LensMesh {
public:
    static constexpr int WEAK_LENS_CELLS = 20;
    static constexpr int STRONG_LENS_CELLS = 32;
    // Above this stereo vignette the border band is two cells wide.
    static constexpr double WIDE_BAND_VIGNETTE = 0.15;

    struct GridInput {
        std::array<double, 22> constants{};  // the lens constant block
        bool rotated = false;                // eyes stacked: the split axis is v
        bool flipped = false;                // landscapeFlipped
        int textureWidth = 0;
        int textureHeight = 0;
        int cells = STRONG_LENS_CELLS;
        double stereoVignette = 0;
        std::string adjustedParameter;
        bool hasLensRadius = false;
        double lensRadiusDistortedPx = 0;  // texture pixels
        double lensRadiusPx = 0;           // screen pixels
        double extentAbovePx = 0;
        double extentBelowPx = 0;
        double extentOuterPx = 0;
        double extentInnerPx = 0;
        double extentOuterPx2 = 0;
        double extentInnerPx2 = 0;
    };

    struct PositionInput {
        double centreX = 0;  // distortion centre in texture pixels, y downward
        double centreY = 0;
        int textureWidth = 0;
        int textureHeight = 0;
        double scale = 1;          // k: the radius scale while an outer coefficient is adjusted
        double preCorrection = 0;  // m: texture units to view tangent; 0 without the pre-correction
    };

    struct RingInput {
        int segments = 0;
        double outerRadius = 0;  // texture pixels
        double innerFactor = 0;  // inner radius / outer radius
        double offsetX = 0;      // centre offset, y upward
        double offsetY = 0;
    };

    // The grid's cells per side for the selected viewer: 20 for a weak lens, else 32; 32 while adjusting.
    [[nodiscard]] static int CellsNow();
    [[nodiscard]] static GridInput GridInputNow(int textureWidth, int textureHeight);
    [[nodiscard]] static LensMeshGrid BuildGrid(const GridInput& input);

    // The texture coordinates scaled by k about the lens centre (c_u, c_v).
    [[nodiscard]] static std::vector<float> ScaledAbout(const std::vector<float>& uv, double cu, double cv,
                                                        double k);

    // The distortion centre and the scales of an eye view (eye: the view's eye kind).
    [[nodiscard]] static PositionInput PositionInputNow(std::string_view eye, bool preCorrection,
                                                        int textureWidth, int textureHeight);
    // x, y, z per vertex in pixels of the eye texture, y upward, through the current UndistortRadius.
    [[nodiscard]] static std::vector<float> Positions(const std::vector<float>& uv,
                                                      const PositionInput& input);

    // The vignette ring of a view of the given height whose texture coordinates hold `coordinateCount`
    // floats.
    [[nodiscard]] static RingInput RingInputNow(size_t coordinateCount, int viewHeight);
    [[nodiscard]] static std::vector<float> RingPositions(const RingInput& input);
};
