// A decoded tile picture made into its atlas cell: on a decoding worker, or on the frame thread for a picture
// that came from elsewhere. The cell is drawn exactly as the picture would be drawn into the atlas itself, so
// that copying its rows gives the atlas the same texels.
#include <algorithm>
#include <cmath>

#include "platform/image_decoder.h"

namespace platform {
namespace {

// The part of a source, in source pixels, that covers `cell` target pixels at the scale.
int SourceSpan(int cell, double scale, int available) {
    return std::clamp(static_cast<int>(std::floor(cell / scale + 1e-6)), 0, std::max(0, available));
}

void Dither(Bitmap& picture, const Bitmap& noise) {
    PixelDraw how;
    how.blend = BlendMode::SUBTRACT;
    how.multipliers = {1.0 / 32, 1.0 / 64, 1.0 / 32, 1};
    DrawPixels(picture, noise, how);
}

}  // namespace

Bitmap DrawAtlasCell(Bitmap& picture, const AtlasCell& cell, const Bitmap* noise) {
    Bitmap out(cell.width, cell.side);
    if (out.Empty()) return out;
    out.Fill(cell.fill);
    if (picture.Empty()) return out;
    if (cell.dither) {
        if (noise != nullptr) {
            Dither(picture, *noise);
        } else {
            Bitmap made(cell.noiseWidth, cell.noiseHeight);
            FillNoise(made, cell.noiseSeed);
            Dither(picture, made);
        }
    }
    const int w = cell.side;
    const double scale = picture.Height() != w ? static_cast<double>(w) / picture.Height() : 1.0;
    PixelDraw how;
    how.scaleX = how.scaleY = scale;
    how.sourceHeight = SourceSpan(w, scale, picture.Height());
    if (cell.form == AtlasCell::Form::Whole) {
        how.sourceWidth = SourceSpan(cell.width, scale, picture.Width());
        DrawPixels(out, picture, how);
        return out;
    }
    const int half = static_cast<int>(std::lround(w / scale));
    PixelDraw right = how;
    right.sourceX = half;
    right.sourceWidth = SourceSpan(w, scale, picture.Width() - half);
    if (cell.form == AtlasCell::Form::Anaglyph) {
        PixelDraw left = how;
        left.sourceWidth = SourceSpan(w, scale, std::min(half, picture.Width()));
        left.multipliers = {1, 0, 0, 1};
        DrawPixels(out, picture, left);
        right.multipliers = {0, 1, 1, 1};
        right.blend = BlendMode::ADD;
    }
    DrawPixels(out, picture, right);
    return out;
}

}  // namespace platform
