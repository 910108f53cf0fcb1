// The lens mesh and the vignette ring: the grid over presets and layouts, its bands, exemptions, circle and
// empty cases, the colour sets, the positions through the inverse polynomial, and the ring.
#include <algorithm>
#include <cmath>
#include <set>

#include "render/LensMesh.h"
#include "render/VrFixture.h"

namespace {

using Grid = LensMeshGrid;
using Input = LensMesh::GridInput;

// Checks grids built from hand-made input as well as the buffers that whole VR frames upload.
// Coordinates are stored as u, v pairs with six vertices in a row per cell, and the index lists
// sort those cells by eye and by inner or border. A cell is therefore identified by its first
// vertex, which CellAt, Cells and Joined rely on.
class LensMeshTest : public VrFixture {
protected:
    // Cell c of a grid: its corners' extents along u and v.
    struct Cell {
        double u0, u1, v0, v1;
    };
    static Cell CellAt(const Grid& grid, uint32_t firstVertex) {
        // Starts inside out, so that the first vertex sets all four extents. firstVertex must be a
        // cell's first, a multiple of six, or the extents would mix two cells.
        Cell cell{1e9, -1e9, 1e9, -1e9};
        for (uint32_t i = firstVertex; i < firstVertex + 6; ++i) {
            const double u = grid.uv[2 * i], v = grid.uv[2 * i + 1];
            cell = {std::min(cell.u0, u), std::max(cell.u1, u), std::min(cell.v0, v), std::max(cell.v1, v)};
        }
        return cell;
    }
    static std::set<uint32_t> Cells(const std::vector<uint32_t>& list) {
        std::set<uint32_t> cells;
        // Takes the first index of every six as the cell's name: a list 0 to 5, 12 to 17 gives {0,
        // 12}.
        for (size_t i = 0; i < list.size(); i += 6) cells.insert(list[i]);
        return cells;
    }
    // A cell found in both lists appears once in the result.
    static std::set<uint32_t> Joined(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        std::set<uint32_t> cells = Cells(a);
        const std::set<uint32_t> more = Cells(b);
        cells.insert(more.begin(), more.end());
        return cells;
    }

    // Two overlapping eyes side by side over a square texture, the lens centre in the middle.
    static Input SideBySide() {
        Input in;
        in.constants[0] = in.constants[1] = 0.5;
        // Indices 12 to 15 hold the left eye's u from, u to, v from, v to, and 16 to 19 the same
        // for the right eye. Here the eyes overlap from u 0.4 to 0.6.
        in.constants[12] = 0.1, in.constants[13] = 0.6, in.constants[14] = 0.2, in.constants[15] = 0.8;
        in.constants[16] = 0.4, in.constants[17] = 0.9, in.constants[18] = 0.2, in.constants[19] = 0.8;
        in.textureWidth = in.textureHeight = 1000;
        in.cells = 32;
        return in;
    }
};

TEST_F(LensMeshTest, GridOverPresetsLayoutsAndStereoVignettes) {
    struct Layout {
        int width, height;
    };
    const std::string_view viewers[] = {ViewerConfig::VIEWER_FOCALMAX, ViewerConfig::VIEWER_CARDBOARD_V2,
                                        ViewerConfig::VIEWER_VRONE_PLUS, ViewerConfig::VIEWER_HOMIDO};
    for (const std::string_view viewer : viewers) {
        for (const Layout layout : {Layout{1920, 1080}, Layout{1080, 1920}, Layout{1280, 720}}) {
            SCOPED_TRACE(testing::Message() << viewer << " " << layout.width << "x" << layout.height);
            Fresh();
            EnterVr(viewer, layout.width, layout.height);
            VrFrame();
            const GpuTexture& texture = EyeTexture(0);
            const Input base = LensMesh::GridInputNow(texture.textureWidth, texture.textureHeight);
            EXPECT_EQ(base.cells, viewer == ViewerConfig::VIEWER_FOCALMAX ? 20 : 32);
            EXPECT_EQ(GpuTexture::meshCells, base.cells);
            const bool rotated = base.rotated;
            const auto& k = base.constants;
            // Half a texel, the tolerance for where strips may begin and end.
            const double eps = 0.5 / texture.textureWidth;
            // The lens radius as a fraction of the texture, the unit of the coordinates.
            const double rad = base.lensRadiusDistortedPx / texture.textureHeight;
            std::set<uint32_t> leftCells, rightCells;
            size_t narrowBorder = 0;
            // The order matters: the pass with 0 records the cells that the later passes compare
            // with, and the pass with 0.1 records the border size that 0.2 must exceed.
            for (const double vignette : {0.0, 0.1, 0.2}) {
                SCOPED_TRACE(testing::Message() << "stereo vignette " << vignette);
                Input in = base;
                in.stereoVignette = vignette;
                const Grid grid = LensMesh::BuildGrid(in);
                ASSERT_TRUE(grid.emptyReason.empty()) << grid.emptyReason;
                const auto& lists = grid.indices;
                EXPECT_FALSE(lists.leftInner.empty());
                EXPECT_FALSE(lists.rightInner.empty());
                if (vignette == 0) {
                    EXPECT_TRUE(lists.leftBorder.empty());
                    EXPECT_TRUE(lists.rightBorder.empty());
                    leftCells = Cells(lists.leftInner);
                    rightCells = Cells(lists.rightInner);
                } else {
                    // The same cells per eye, only sorted differently; a wider band holds more of them.
                    EXPECT_EQ(Joined(lists.leftInner, lists.leftBorder), leftCells);
                    EXPECT_EQ(Joined(lists.rightInner, lists.rightBorder), rightCells);
                    if (vignette == 0.1) narrowBorder = lists.leftBorder.size();
                    if (vignette == 0.2) {
                        EXPECT_GT(lists.leftBorder.size(), narrowBorder);
                    }
                }
                for (const float x : grid.uv) {
                    ASSERT_TRUE(std::isfinite(x));
                    ASSERT_GE(x, -1e-6);
                    ASSERT_LE(x, 1 + 1e-6);
                }
                for (size_t i = 0; i * 2 < grid.uv.size(); ++i) {
                    if (base.hasLensRadius) {
                        // Corners of cells that straddle the circle are pulled onto it, so no
                        // vertex may lie outside; the slack covers storage as float.
                        ASSERT_LE(std::hypot(grid.uv[2 * i] - k[0], grid.uv[2 * i + 1] - k[1]), rad + 1e-5);
                    }
                }
                // Checks that an eye's cells stay between its bounds along the axis on which the
                // eyes lie side by side.
                const auto within = [&](const std::set<uint32_t>& cells, double begin, double end) {
                    for (const uint32_t first : cells) {
                        const Cell cell = CellAt(grid, first);
                        // On a rotated screen the eyes are stacked along v, so strips are measured
                        // there and the v bounds are passed in below.
                        const double s0 = rotated ? cell.v0 : cell.u0, s1 = rotated ? cell.v1 : cell.u1;
                        EXPECT_GE(s0, begin - eps - 1e-6);
                        EXPECT_LE(s1, end + eps + 1e-6);
                        // No strip without width.
                        if (!base.hasLensRadius) {
                            // Pulling corners onto the circle can make a cell narrower than its
                            // strip, so the width is tested just for uncut grids.
                            EXPECT_GT(s1 - s0, eps / 2);
                        }
                    }
                };
                within(Joined(lists.leftInner, lists.leftBorder), rotated ? k[14] : k[12],
                       rotated ? k[15] : k[13]);
                within(Joined(lists.rightInner, lists.rightBorder), rotated ? k[18] : k[16],
                       rotated ? k[19] : k[17]);
            }
        }
    }
}

TEST_F(LensMeshTest, SidesWhereTheScreenReachesTheLensNeedNoBand) {
    Input base = SideBySide();
    base.stereoVignette = 0.1;
    base.lensRadiusPx = 100;
    // 99.95 against a lens radius of 100 must still count as reaching the lens; 50 clearly falls
    // short.
    const double reaches = 99.95, short_ = 50;
    base.extentOuterPx = base.extentInnerPx = base.extentOuterPx2 = base.extentInnerPx2 = reaches;
    base.extentAbovePx = base.extentBelowPx = reaches;
    // The distances of each of the left eye's border cells to the eye's four edges (u begin, u end, v begin,
    // v end).
    const auto borderCells = [](const Input& in) {
        const Grid grid = LensMesh::BuildGrid(in);
        std::vector<std::array<double, 4>> cells;
        for (const uint32_t first : Cells(grid.indices.leftBorder)) {
            const Cell c = CellAt(grid, first);
            // The numbers are the left eye's bounds from SideBySide, so each entry is zero where a
            // cell touches that edge.
            cells.push_back({c.u0 - 0.1, 0.6 - c.u1, c.v0 - 0.2, 0.8 - c.v1});
        }
        return cells;
    };
    const double band = 0.05;  // more than one cell
    // Where the screen reaches the lens everywhere, there is no band.
    EXPECT_TRUE(borderCells(base).empty());
    struct Case {
        const char* side;
        // A member pointer lets each row name the one extent to shorten, while the other sides
        // stay exempt.
        double Input::*extent;
        bool flipped;
        int edge;
    };
    // Flipping swaps the vertical edges: a screen too short above puts its band at v begin (edge
    // 2), and flipped at v end (edge 3).
    const Case cases[] = {
        {"outer", &Input::extentOuterPx, false, 0},        {"inner", &Input::extentInnerPx, false, 1},
        {"above", &Input::extentAbovePx, false, 2},        {"below", &Input::extentBelowPx, false, 3},
        {"above flipped", &Input::extentAbovePx, true, 3}, {"below flipped", &Input::extentBelowPx, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Input in = base;
        in.*c.extent = short_;
        in.flipped = c.flipped;
        const auto cells = borderCells(in);
        EXPECT_FALSE(cells.empty());
        // Each border cell must lie at the expected edge; one elsewhere would mean that an exempt
        // side got a band.
        for (const auto& d : cells) EXPECT_LT(d[static_cast<size_t>(c.edge)], band);
    }
    // While the screen-to-lens distance is adjusted flat, no side is exempt: a band along each edge.
    Input adjusting = base;
    // The extents still reach the lens here, so any band comes from the adjustment alone.
    adjusting.adjustedParameter = ViewerConfig::VIEWER_SCREEN_TO_LENS;
    const auto cells = borderCells(adjusting);
    for (size_t edge = 0; edge < 4; ++edge) {
        // For edge 0 or 1 this picks the two v distances, for edge 2 or 3 the two u distances.
        const size_t across = edge < 2 ? 2 : 0;  // the two edges perpendicular to this one
        EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [&](const auto& d) {
            // Asks for a cell at the edge but more than 0.1 from both perpendicular edges. A
            // corner cell would not do, as it may belong to the neighbouring band.
            return d[edge] < band && d[across] > 2 * band && d[across + 1] > 2 * band;
        })) << edge;
    }
}

TEST_F(LensMeshTest, SymmetricBoundsGiveNoStripWithoutWidth) {
    // Bounds mirrored about the centre: the grid steps land on the outer end bound.
    for (const double inner : {0.4, 0.375, 0.45}) {
        SCOPED_TRACE(inner);
        Input in = SideBySide();
        // With 0.375 the left eye ends at 0.625 and the right begins at 0.375, mirrored about 0.5.
        // A step that lands on the end bound, give or take rounding, must not leave a sliver
        // behind.
        in.constants[13] = 1 - inner, in.constants[16] = inner;
        const Grid grid = LensMesh::BuildGrid(in);
        const double eps = 0.5 / in.textureWidth;
        // Cells in one column share their u extents, so the set reduces the rows to one entry per
        // strip, ordered from left to right.
        std::set<std::pair<float, float>> strips;
        for (size_t first = 0; first * 2 < grid.uv.size(); first += 6) {
            const Cell c = CellAt(grid, static_cast<uint32_t>(first));
            EXPECT_GT(c.u1 - c.u0, eps / 2);
            strips.insert({static_cast<float>(c.u0), static_cast<float>(c.u1)});
        }
        // The strips tile the grid from the outer begin bound to the outer end bound.
        ASSERT_FALSE(strips.empty());
        EXPECT_FLOAT_EQ(strips.begin()->first, 0.1F);
        EXPECT_FLOAT_EQ(strips.rbegin()->second, 0.9F);
        float end = strips.begin()->first;
        for (const auto& [s0, s1] : strips) {
            // Each strip must begin where the one before ended, which rules out both gaps and
            // overlaps.
            EXPECT_FLOAT_EQ(s0, end);
            end = s1;
        }
    }
}

TEST_F(LensMeshTest, DegenerateBoundsGiveAnEmptyMesh) {
    struct Case {
        const char* name;
        std::array<double, 4> left;  // u from, u to of each eye; v from 0.2 to 0.8 unless c1 <= c0
        std::array<double, 4> right;
    };
    // The third case has an overlap of just 0.01, from 0.495 to 0.505, against 0.2 in SideBySide.
    // In the last case the bound needs its own handling, because comparisons with NaN such as to
    // <= from are false.
    const Case cases[] = {
        {"eyes apart", {0.1, 0.3, 0.2, 0.8}, {0.6, 0.9, 0.2, 0.8}},
        {"no height", {0.1, 0.6, 0.5, 0.5}, {0.4, 0.9, 0.5, 0.5}},
        {"too many strips", {0.0, 0.505, 0.2, 0.8}, {0.495, 1.0, 0.2, 0.8}},
        {"not a number", {0.1, std::nan(""), 0.2, 0.8}, {0.4, 0.9, 0.2, 0.8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input in = SideBySide();
        // Each row replaces one eye's four bounds and keeps the rest of the valid input, so the
        // bounds alone cause the empty mesh.
        std::copy(c.left.begin(), c.left.end(), in.constants.begin() + 12);
        std::copy(c.right.begin(), c.right.end(), in.constants.begin() + 16);
        const Grid grid = LensMesh::BuildGrid(in);
        EXPECT_TRUE(grid.uv.empty());
        // An empty mesh must say why, and no index may be left that points to missing vertices.
        EXPECT_FALSE(grid.emptyReason.empty());
        EXPECT_TRUE(grid.indices.leftInner.empty() && grid.indices.rightInner.empty());
    }
}

TEST_F(LensMeshTest, CellsOutsideTheLensCircleAreCutAway) {
    Input in = SideBySide();
    // Together the eyes now cover the whole texture, so many cells lie wholly outside the circle.
    in.constants[12] = 0, in.constants[17] = 1, in.constants[14] = in.constants[18] = 0;
    in.constants[15] = in.constants[19] = 1;
    in.hasLensRadius = true;
    in.lensRadiusDistortedPx = 300;  // 0.3 of the texture
    const auto radii = [](const Grid& grid) {
        std::vector<double> r;
        for (size_t i = 0; i * 2 < grid.uv.size(); ++i)
            r.push_back(std::hypot(grid.uv[2 * i] - 0.5, grid.uv[2 * i + 1] - 0.5));
        return r;
    };
    const Grid cut = LensMesh::BuildGrid(in);
    const auto cutRadii = radii(cut);
    EXPECT_LE(*std::max_element(cutRadii.begin(), cutRadii.end()), 0.3 + 1e-6);
    // Corners outside a kept cell lie on the circle.
    EXPECT_GT(
        std::count_if(cutRadii.begin(), cutRadii.end(), [](double r) { return std::fabs(r - 0.3) < 1e-6; }),
        0);
    // While another parameter is adjusted, nothing is cut.
    Input uncut = in;
    uncut.hasLensRadius = false;
    const Grid whole = LensMesh::BuildGrid(uncut);
    // Moving corners onto the circle keeps the vertex count; the smaller size shows that whole
    // cells were dropped.
    EXPECT_LT(cut.uv.size(), whole.uv.size());
    // The lens radius is still set here; the adjusted parameter alone must switch the cutting off
    // and give the same coordinates as without a radius.
    in.adjustedParameter = ViewerConfig::VIEWER_DISTORT;
    EXPECT_EQ(LensMesh::BuildGrid(in).uv, whole.uv);
    // While the radius is adjusted: flat nothing is cut; rotated the strips beyond the circle go, uncut.
    in.adjustedParameter = ViewerConfig::VIEWER_RADIUS;
    EXPECT_EQ(LensMesh::BuildGrid(in).uv.size(), whole.uv.size());
    in.rotated = true;
    // Exchanges the u and v bounds of both eyes, so that they lie side by side along v as a
    // rotated screen needs: the left eye now spans v 0 to 0.6.
    std::swap(in.constants[12], in.constants[14]);
    std::swap(in.constants[13], in.constants[15]);
    std::swap(in.constants[16], in.constants[18]);
    std::swap(in.constants[17], in.constants[19]);
    const Grid rotated = LensMesh::BuildGrid(in);
    EXPECT_LT(rotated.uv.size(), whole.uv.size());
    const auto rotatedRadii = radii(rotated);
    // Vertices clearly beyond the circle show that the remaining cells kept their corners.
    EXPECT_GT(*std::max_element(rotatedRadii.begin(), rotatedRadii.end()), 0.3 + 0.01);
    for (size_t first = 0; first * 2 < rotated.uv.size(); first += 6) {
        const Cell c = CellAt(rotated, static_cast<uint32_t>(first));
        // The circle spans v from 0.5 - 0.3 to 0.5 + 0.3. A strip that straddles 0.2 or 0.8 may
        // stay.
        EXPECT_FALSE(c.v0 > 0.8 + 1e-6 || c.v1 < 0.2 - 1e-6);  // no strip wholly outside along v
    }
}

TEST_F(LensMeshTest, GridSizeFollowsTheViewersSavedCoefficients) {
    struct Case {
        double k1, k3, k4;
        const char* adjusted;
        int cells;
    };
    // The small grid of 20 needs a low k1 and no higher terms; a negative k4 counts as well.
    // Adjusting the distortion gives 32 even with the coefficients that otherwise give 20.
    for (const Case& c : {Case{0.05, 0, 0, "", 20}, Case{0.09, 0, 0, "", 32}, Case{0.05, 0.1, 0, "", 32},
                          Case{0.05, 0, -0.1, "", 32}, Case{0.05, 0, 0, "VIEWER_DISTORT", 32}}) {
        ViewerConfig::snapK1 = c.k1;
        ViewerConfig::snapK3 = c.k3;
        ViewerConfig::snapK4 = c.k4;
        ViewerConfig::adjustedParameter = c.adjusted;
        EXPECT_EQ(LensMesh::CellsNow(), c.cells) << c.k1 << " " << c.k3 << " " << c.k4 << " " << c.adjusted;
    }
}

TEST_F(LensMeshTest, ColourSetsScaleAboutTheLensCentre) {
    const std::vector<float> uv = {0.5F, 0.5F, 0.7F, 0.4F, 0.2F, 0.9F};
    // Each coordinate moves away from the centre by the scale: 0.45 + (0.9 - 0.45) x 1.02 = 0.909,
    // while a u of 0.5 lies on the centre and stays.
    const auto scaled = LensMesh::ScaledAbout(uv, 0.5, 0.45, 1.02);
    EXPECT_FLOAT_EQ(scaled[0], 0.5F);
    EXPECT_FLOAT_EQ(scaled[1], 0.501F);
    EXPECT_FLOAT_EQ(scaled[2], 0.704F);
    EXPECT_FLOAT_EQ(scaled[5], 0.909F);
    // Through the eye texture: both scales 1 give three equal sets.
    EnterVr(ViewerConfig::VIEWER_CARDBOARD_V2, 1920, 1080);
    // Set before the frame is drawn, so that the buffers are built with these scales.
    ViewerConfig::chromaBlueScale = ViewerConfig::chromaRedScale = 1;
    VrFrame();
    const GpuTexture& texture = EyeTexture(0);
    const auto* plain = gpu->lastContext->VertexData(texture.uvBuffer.Id());
    const auto* blue = gpu->lastContext->VertexData(texture.blueUvBuffer.Id());
    const auto* red = gpu->lastContext->VertexData(texture.redUvBuffer.Id());
    ASSERT_TRUE(plain && blue && red);
    EXPECT_EQ(*plain, *blue);
    EXPECT_EQ(*plain, *red);
    EXPECT_EQ(plain->size(), texture.uvData.size());
}

TEST_F(LensMeshTest, TextureRadiusDistortRhoShowsAtScreenRadiusRhoForEveryPreset) {
    for (const std::string_view viewer : ViewerConfig::PRESET_VIEWER_IDS) {
        SCOPED_TRACE(viewer);
        Fresh();
        EnterVr(viewer, 1920, 1080);
        VrFrame();
        const GpuSprite& eye = *GpuRenderer::stereoTexture[0];
        const GpuTexture& texture = *eye.texture;
        const auto* xyz = gpu->lastContext->VertexData(eye.positionBuffer.Id());
        ASSERT_TRUE(xyz);
        // Each vertex has two texture coordinates and three position values; index i must mean the
        // same vertex in both arrays below.
        ASSERT_EQ(xyz->size(), texture.uvData.size() / 2 * 3);
        const double cw = ViewerConfig::renderTextureSize;
        const double cx = ViewerConfig::lensShaderConstants[0] * cw,
                     cy = ViewerConfig::lensShaderConstants[1] * cw;
        double worst = 0;
        for (size_t i = 0; i * 2 < texture.uvData.size(); ++i) {
            const double textureRadius =
                std::hypot(texture.uvData[2 * i] - cx / cw, texture.uvData[2 * i + 1] - cy / cw);
            // Positions have y pointing up while the lens centre is measured downwards, so cy is
            // added. Dividing by the texture size gives the same unit as textureRadius.
            const double rho = std::hypot((*xyz)[3 * i] - cx, (*xyz)[3 * i + 1] + cy) / cw;
            // The mesh places a vertex by the inverse polynomial; putting its screen radius
            // through the forward one must return the texture radius it started from. Keeping the
            // largest error lets one limit cover the whole mesh.
            worst = std::max(worst, std::fabs(ViewerConfig::DistortRadius(rho) - textureRadius));
            ASSERT_EQ((*xyz)[3 * i + 2], -1.0F);
        }
        EXPECT_LT(worst, 2e-5);
    }
}

TEST_F(LensMeshTest, PreCorrectionRebuildsThePositionsInward) {
    EnterVr(ViewerConfig::VIEWER_CARDBOARD_V2, 1920, 1080);
    VrFrame();
    GpuSprite& eye = *GpuRenderer::stereoTexture[0];
    // A copy, because the next frame rebuilds the buffer that this is compared with.
    const std::vector<float> before = *gpu->lastContext->VertexData(eye.positionBuffer.Id());
    // Changed without entering VR again: the next frame must notice the flag and rebuild the
    // positions by itself.
    ViewerConfig::lensPreCorrection = true;
    VrFrame();
    EXPECT_TRUE(eye.lensPreCorrection);
    const std::vector<float> after = *gpu->lastContext->VertexData(eye.positionBuffer.Id());
    ASSERT_EQ(after.size(), before.size());
    const double cw = ViewerConfig::renderTextureSize;
    const double cx = ViewerConfig::lensShaderConstants[0] * cw,
                 cy = ViewerConfig::lensShaderConstants[1] * cw;
    int inward = 0;
    for (size_t i = 0; i < before.size(); i += 3) {
        const double r0 = std::hypot(before[i] - cx, before[i + 1] + cy);
        const double r1 = std::hypot(after[i] - cx, after[i + 1] + cy);
        EXPECT_LE(r1, r0 + 1e-3);
        // Counts vertices that moved by more than one unit. Without this, positions that did not
        // change at all would also pass the check above.
        if (r1 < r0 - 1) ++inward;
    }
    EXPECT_GT(inward, 0);
}

TEST_F(LensMeshTest, CustomEyeSeparationMovesEachEyesCentreOutward) {
    for (const bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "rotated" : "unrotated");
        Fresh();
        EnterVr(ViewerConfig::VIEWER_CARDBOARD_V2, portrait ? 1080 : 1920, portrait ? 1920 : 1080);
        VrFrame();
        const int n = ViewerConfig::renderTextureSize;
        // Taken before the separation changes. It serves as the reference for both eyes, since
        // they share one centre until then.
        const auto plain = LensMesh::PositionInputNow(GpuSprite::LEFT_EYE, false, n, n);
        ViewerConfig::eyeSeparation = ViewerConfig::lensSeparation + 0.004;
        // Each eye takes half of the extra 0.004 m, and dpi / 0.0254 is pixels per metre: at 254
        // dpi the shift would be 20 pixels.
        const double shift = GpuRenderer::GetScreenDpi() / 0.0254 * 0.002;
        const auto left = LensMesh::PositionInputNow(GpuSprite::LEFT_EYE, false, n, n);
        const auto right = LensMesh::PositionInputNow(GpuSprite::RIGHT_EYE, false, n, n);
        // The left eye moves towards smaller values and the right towards larger ones, along y
        // when the screen is rotated.
        EXPECT_NEAR(portrait ? left.centreY - plain.centreY : left.centreX - plain.centreX, -shift, 1e-9);
        EXPECT_NEAR(portrait ? right.centreY - plain.centreY : right.centreX - plain.centreX, shift, 1e-9);
        // The other axis must not move at all, hence the exact comparison.
        EXPECT_EQ(portrait ? left.centreX : left.centreY, portrait ? plain.centreX : plain.centreY);
    }
}

TEST_F(LensMeshTest, RingOfAHundredSegmentsFromStraightDown) {
    EnterVr(ViewerConfig::VIEWER_CARDBOARD_V2, 1920, 1080);
    // Puts the ring's centre at the origin, so that the radii below can be measured from zero.
    ViewerConfig::verticalAsymmetry = 0;
    VrFrame();
    const GpuSprite& border = *GpuRenderer::stereoTexture[4];
    const auto* xyz = gpu->lastContext->VertexData(border.positionBuffer.Id());
    ASSERT_TRUE(xyz);
    // 100 segments of two triangles, six vertices each, with three floats per vertex.
    ASSERT_EQ(xyz->size(), 600u * 3);
    const double outer = 1.01 * ViewerConfig::lensRadiusDistortedPx;
    // The border view's height is the ring's thickness.
    const double inner = outer - border.height;
    EXPECT_NEAR((*xyz)[3], 0, 1e-3);
    // Floats 3 and 4 are x and y of vertex 1, the first one on the outer circle.
    EXPECT_NEAR((*xyz)[4], -outer, 1e-3);  // the first outer point, straight down
    for (size_t v = 0; v < 600; ++v) {
        const double r = std::hypot((*xyz)[3 * v], (*xyz)[3 * v + 1]);
        // Within a segment, vertices 1, 3 and 4 lie on the outer circle and 0, 2 and 5 on the
        // inner one.
        const bool isOuter = v % 6 == 1 || v % 6 == 3 || v % 6 == 4;
        EXPECT_NEAR(r, isOuter ? outer : inner, 1e-3) << v;
    }
    // While the lens radius is adjusted the ring runs from the lens radius out to four view heights.
    ViewerConfig::adjustedParameter = ViewerConfig::VIEWER_RADIUS;
    const auto ring = LensMesh::RingInputNow(1200, 50);
    EXPECT_EQ(ring.segments, 100);
    // Four times the view height of 50.
    EXPECT_DOUBLE_EQ(ring.outerRadius, 200);
    // The inner edge is given as a factor of the outer radius, so the product must return the lens
    // radius.
    EXPECT_NEAR(ring.outerRadius * ring.innerFactor, ViewerConfig::lensRadiusDistortedPx, 1e-9);
    ViewerConfig::lensRadiusDistortedPx = 0;
    // With a lens radius of zero the factor would be zero and the ring a full disc; half the outer
    // radius, 100 of 200, is used instead.
    EXPECT_NEAR(LensMesh::RingInputNow(1200, 50).innerFactor * 200, 100, 1e-9);
    // The centre follows the lens axis: down by the asymmetry flat, left of it rotated.
    ViewerConfig::adjustedParameter.clear();
    ViewerConfig::verticalAsymmetry = 7;
    // y points up, so an asymmetry of 7 moves the centre to -7; on a rotated screen the same
    // amount goes to x.
    EXPECT_EQ(LensMesh::RingInputNow(1200, 50).offsetY, -7);
    GpuRenderer::viewRotated = true;
    EXPECT_EQ(LensMesh::RingInputNow(1200, 50).offsetX, -7);
}

}  // namespace
