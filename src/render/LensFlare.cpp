// The lens flare: eight additive views on the line from the sun through the screen centre, made for the eye
// viewport's larger side and made again when it changes.
#include "render/LensFlare.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics2d.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"

namespace {

// The views are additive, so black adds no light: RadialToBlack fades out towards its rim.
enum class Fill { Solid, RadialToBlack, Ring };

// Solid and RadialToBlack read only the first colour; Ring uses all three, from the middle
// outwards.
struct FlareRow {
    double position;  // from the sun (0) to the screen centre (1) and beyond
    int size;         // diameter in thousandths of the larger viewport side
    std::array<uint32_t, 3> colors;
    double alpha;
    Fill fill;
    // The picture is drawn smaller by this factor and the view enlarges it again, so `size` still
    // gives the size on screen: with a larger side of 1000, size 90 and scale 4 make a 22-pixel
    // picture shown 88 pixels wide.
    double scale;
};

// Update matches views to rows by index, so this order is also the order of flareViews.
constexpr std::array<FlareRow, 8> ROWS = {{
    {458.0 / 619, 2, {0xFFFFFF, 0, 0}, 1, Fill::Solid, 1},
    {543.0 / 619, 5, {0xFFFFFF, 0, 0}, 1, Fill::Solid, 1},
    {597.0 / 619, 25, {0xFFAAAA, 0, 0}, 0.5, Fill::Solid, 1.5},
    {640.0 / 619, 90, {0x1010FF, 0, 0}, 0.3, Fill::Solid, 4},
    {684.0 / 619, 50, {0x00C0C0, 0x00C0C0, 0xAFFFFF}, 0.35, Fill::Ring, 2},
    {830.0 / 619, 10, {0xFFFFA0, 0, 0}, 0.5, Fill::RadialToBlack, 2},
    {943.0 / 619, 160, {0x303040, 0x303040, 0x8080E0}, 0.1, Fill::Ring, 2},
    {1092.0 / 619, 250, {0x101030, 0x101030, 0x4040FF}, 0.2, Fill::Ring, 3},
}};

// The ring rows repeat their first colour at this share of the radius, so the disc is even up to
// about 0.86 and changes only near the rim.
constexpr double RING_MIDDLE_RATIO = 220.0 / 255;
constexpr double GLARE_WHITE_FADE = 0.2;
constexpr double FADE_START = 0.4;
constexpr double FADE_END = 0.8;
constexpr double BLUR = 2;
constexpr int BLUR_QUALITY = 3;

platform::Bitmap RowPicture(const FlareRow& row, int side) {
    platform::Bitmap picture(side, side);
    // The disc stops short of the picture's edge to leave the blur some room; a row below size 3
    // is neither inset nor blurred.
    const int inset = row.size < 3 ? 0 : row.size < 10 ? 1 : 2;
    const double centre = side / 2.0;
    // A one-pixel picture with inset 2 would otherwise get a radius of -1.5.
    const double radius = std::max(0.0, centre - inset);
    platform::Canvas canvas(picture);
    canvas.Circle(centre, centre, radius);
    switch (row.fill) {
        case Fill::Solid:
            canvas.Fill(row.colors[0]);
            break;
        case Fill::RadialToBlack:
            canvas.Fill(platform::Gradient::Radial(centre, centre, radius, {{0, row.colors[0], 1}, {1, 0x000000, 1}}));
            break;
        case Fill::Ring:
            canvas.Fill(platform::Gradient::Radial(
                centre, centre, radius,
                {{0, row.colors[0], 1}, {RING_MIDDLE_RATIO, row.colors[1], 1}, {1, row.colors[2], 1}}));
            break;
    }
    if (inset > 0) platform::BoxBlur(picture, BLUR, BLUR, BLUR_QUALITY);
    return picture;
}

int LargerSide() {
    return std::max(GpuRenderer::GetEyeWidth(), GpuRenderer::GetEyeHeight());
}

}  // namespace

LensFlare::LensFlare(double sunYaw, double sunPitch) : yaw(sunYaw), pitch(sunPitch) {}

void LensFlare::BuildFlareSprites() {
    // The old views go first, so that a rebuild does not add a second set. When the size is 0 the
    // list stays empty, which makes the next Update try again.
    Dispose();
    const int larger = LargerSide();
    builtSize = larger;
    if (larger <= 0) return;
    for (const FlareRow& row : ROWS) {
        const int side = std::max(1, static_cast<int>(larger * row.size / 1000.0 / row.scale));
        const platform::Bitmap picture = RowPicture(row, side);
        auto view = GpuRenderer::AddUiView(&picture);
        if (!view) continue;
        view->alpha = row.alpha;
        view->additive = true;
        view->rotateWithScreen = false;
        view->useViewCenter = false;
        view->scaleX = view->scaleY = row.scale;
        flareViews.push_back(std::move(view));
    }
}

void LensFlare::Hide() {
    for (const auto& view : flareViews) view->visible = false;
}

void LensFlare::Update(double x, double y, double depth) {
    // A sun behind the viewer, or a position that is not a number, shows nothing.
    if (!(depth <= 0) || !std::isfinite(x) || !std::isfinite(y)) {
        Hide();
        return;
    }
    const double w = GpuRenderer::GetEyeWidth();
    const double h = GpuRenderer::GetEyeHeight();
    const int larger = LargerSide();
    if (larger != builtSize || flareViews.empty()) BuildFlareSprites();
    if (w <= 0 || h <= 0 || flareViews.empty()) {
        Hide();
        return;
    }
    const double dx = w / 2 - x;
    const double dy = h / 2 - y;
    // The sun's offset as a share of the viewport, on the axis where it is larger: 0 in the
    // middle, 0.5 at the border. At 0.6 the fade is (0.8 - 0.6) / 0.4 = 0.5, so the flare outlasts
    // the sun's leaving the viewport.
    const double edge = std::max(std::fabs(dx) / w, std::fabs(dy) / h);
    const double fade = edge < FADE_START ? 1 : edge < FADE_END ? (FADE_END - edge) / (FADE_END - FADE_START) : 0;
    if (fade <= 0) {
        Hide();
        return;
    }
    const double m = larger;
    // The glare ends about 0.22 of the larger side from the centre. At 0.1 it is 20 * 0.01 = 0.2,
    // which gives a white fade of 0.8 * 0.2 = 0.16.
    const double glare = 20 * (dx * dx + dy * dy) / (m * m);
    GpuRenderer::whiteFade = glare < 1 ? (1 - glare) * GLARE_WHITE_FADE : 0;
    for (size_t i = 0; i < flareViews.size() && i < ROWS.size(); ++i) {
        GpuSprite& view = *flareViews[i];
        const double t = ROWS[i].position;
        // Half the scaled size is taken off so that the picture's middle lies on the line. With w
        // = 1000 and the sun at x = 200, dx is 300 and the last row lands at about 729, across the
        // centre from the sun.
        view.x = x + dx * t - view.width * 0.5 * view.scaleX;
        view.y = y + dy * t - view.height * 0.5 * view.scaleY;
        view.alpha = ROWS[i].alpha * fade;
        view.visible = true;
    }
}

void LensFlare::Dispose() {
    for (const auto& view : flareViews) GpuRenderer::RemoveView(view, true);
    flareViews.clear();
}
