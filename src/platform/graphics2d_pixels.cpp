// The 2D layer's own pixel loops: what Cairo has no operation for (seeded noise, multiplied and add/subtract
// draws, channel masks, box blur, shadows). Pixels are premultiplied 0xAARRGGBB words.
#include "platform/graphics2d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The widest box of a blur. BoxWidth clamps to it, so a table from DivideTable has at most 255 *
// 255 + 1 = 65026 entries.
constexpr int MAX_BOX = 255;
// Caps the quality of BoxBlur and ApplyDropShadow, and so the time a large value can cost.
constexpr int MAX_PASSES = 15;

// The caller keeps y within the bitmap; nothing is checked here. The cast to size_t comes before
// the multiplication, so the byte offset is not computed in int.
uint32_t* Row(Bitmap& bitmap, int y) {
    return reinterpret_cast<uint32_t*>(bitmap.Data() + static_cast<size_t>(y) * bitmap.Stride());
}

const uint32_t* Row(const Bitmap& bitmap, int y) {
    return reinterpret_cast<const uint32_t*>(bitmap.Data() + static_cast<size_t>(y) * bitmap.Stride());
}

// The shift picks the channel: 24 alpha, 16 red, 8 green, 0 blue.
uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// Multiplying by a factor, rounded down, so that a multiplier below 1 never gives a whole step back.
std::array<uint8_t, 256> MultiplyTable(double factor) {
    std::array<uint8_t, 256> table{};
    // A negative, infinite or NaN factor counts as 0, so the channel becomes 0 instead of reaching
    // the cast below.
    factor = std::isfinite(factor) ? std::max(0.0, factor) : 0.0;
    for (int c = 0; c < 256; ++c) {
        // The 1e-9 rescues products that land just under a whole number: 100 * 0.29 is
        // 28.999999999999996 in doubles and must give 29. The cap comes before the cast, because
        // converting a double above 255 to a byte is undefined; with factor 2, 200 gives 255.
        table[c] = static_cast<uint8_t>(std::min(255.0, std::floor(c * factor + 1e-9)));
    }
    return table;
}

// Rounds to whole pixels, halves upward: 2.5 gives 3. Anything that rounds below 1, and a value
// that is not finite, gives 1, a box that BlurPlane skips.
int BoxWidth(double blur) {
    if (!std::isfinite(blur)) return 1;
    return std::clamp(static_cast<int>(std::lround(blur)), 1, MAX_BOX);
}

// How many pixels the box reaches left of (or above) its centre pixel; the caller gives the
// remaining box - 1 - left to the other side. A box of 4 reaches 2 left and 1 right on pass 0,
// then 1 left and 2 right on pass 1. A box of 5 reaches 2 each way on every pass.
int BoxLeft(int box, int pass) {
    return pass % 2 == 0 ? box / 2 : (box - 1) / 2;
}

// sum / box, rounded, for every sum a box of bytes can reach.
std::vector<uint8_t> DivideTable(int box) {
    // The extra entry is for the largest sum, a box full of 255: box 3 has sums 0..765, hence 766
    // entries.
    std::vector<uint8_t> table(static_cast<size_t>(255 * box + 1));
    for (size_t sum = 0; sum < table.size(); ++sum) {
        // Adding half the box first turns the truncating division into rounding: for box 4, sum 5
        // gives 7 / 4 = 1 and sum 6 gives 8 / 4 = 2.
        table[sum] = static_cast<uint8_t>((sum + static_cast<size_t>(box) / 2) / static_cast<size_t>(box));
    }
    return table;
}

// One horizontal box pass over a row of n pixels of C channels, with zeros outside. For even widths the box
// leans left on even passes and right on odd ones, so repeated passes stay centred.
template <int C>
void BoxRow(uint8_t* __restrict row, int n, int box, int pass, std::vector<uint8_t>& scratch,
            const uint8_t* __restrict divide) {
    // The row is overwritten from left to right while the sliding box still has to subtract the
    // original values behind it, so all reads come from this copy. The vector belongs to the
    // caller, which lets its memory serve every row.
    scratch.assign(row, row + static_cast<size_t>(n) * C);
    const uint8_t* __restrict in = scratch.data();
    const int left = BoxLeft(box, pass);
    const int right = box - 1 - left;
    uint32_t sums[C] = {};
    // The sums start as the box around pixel 0: only pixels 0..right exist, and fewer if the row
    // is shorter than that.
    for (int j = 0; j <= std::min(right, n - 1); ++j) {
        for (int c = 0; c < C; ++c) sums[c] += in[j * C + c];
    }
    for (int i = 0; i < n; ++i) {
        // The divisor is the whole box even at the ends, which is what makes outside pixels count
        // as transparent. In a row of 255s with box 3, pixel 0 has the sum 510 and becomes 170.
        for (int c = 0; c < C; ++c) row[i * C + c] = divide[sums[c]];
        // The box of pixel i covers i - left to i + right, so moving to i + 1 takes in one pixel
        // on the right and drops one on the left.
        const int enter = i + right + 1;
        const int leave = i - left;
        if (enter < n) {
            for (int c = 0; c < C; ++c) sums[c] += in[enter * C + c];
        }
        // Pixels before the row were never added, so they must not be subtracted; the unsigned
        // sums therefore stay at or above 0.
        if (leave >= 0) {
            for (int c = 0; c < C; ++c) sums[c] -= in[leave * C + c];
        }
    }
}

// One vertical box pass over whole rows at once, which keeps the reads in row order.
void BoxColumns(uint8_t* data, int h, int stride, int rowBytes, int box, int pass, std::vector<uint8_t>& copy,
                std::vector<uint32_t>& sumsStore, const uint8_t* __restrict divide) {
    // The copy is packed, without the padding of the rows, so it is indexed by rowBytes and the
    // data by stride. Resizing need not clear it, as every byte is overwritten below.
    copy.resize(static_cast<size_t>(h) * rowBytes);
    for (int y = 0; y < h; ++y) {
        std::memcpy(&copy[static_cast<size_t>(y) * rowBytes], data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(rowBytes));
    }
    const uint8_t* __restrict rows = copy.data();
    // One running sum for each byte column, reset for every pass. Channels need no special care,
    // since each byte is only ever summed with the bytes above and below it.
    sumsStore.assign(static_cast<size_t>(rowBytes), 0);
    uint32_t* __restrict sums = sumsStore.data();
    const int left = BoxLeft(box, pass);
    const int right = box - 1 - left;
    for (int y = 0; y <= std::min(right, h - 1); ++y) {
        const uint8_t* __restrict row = rows + static_cast<size_t>(y) * rowBytes;
        for (int i = 0; i < rowBytes; ++i) sums[i] += row[i];
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* __restrict out = data + static_cast<size_t>(y) * stride;
        for (int i = 0; i < rowBytes; ++i) out[i] = divide[sums[i]];
        // The same sliding step as in BoxRow, with whole rows entering at the bottom and leaving
        // at the top.
        if (y + right + 1 < h) {
            const uint8_t* __restrict row = rows + static_cast<size_t>(y + right + 1) * rowBytes;
            for (int i = 0; i < rowBytes; ++i) sums[i] += row[i];
        }
        if (y - left >= 0) {
            const uint8_t* __restrict row = rows + static_cast<size_t>(y - left) * rowBytes;
            for (int i = 0; i < rowBytes; ++i) sums[i] -= row[i];
        }
    }
}

// Blurs a plane of w x h pixels of C bytes each, rows `stride` bytes apart.
template <int C>
void BlurPlane(uint8_t* data, int w, int h, int stride, int boxX, int boxY, int passes) {
    // Both work buffers live across all passes. Each pass blurs the rows first and then the
    // columns of that result, with the pass number deciding the lean of even boxes in both
    // directions.
    std::vector<uint8_t> scratch;
    std::vector<uint32_t> sums;
    const std::vector<uint8_t> divideX = DivideTable(boxX);
    const std::vector<uint8_t> divideY = DivideTable(boxY);
    for (int pass = 0; pass < passes; ++pass) {
        // A box of 1 would reproduce its input, so that direction is skipped.
        if (boxX > 1) {
            for (int y = 0; y < h; ++y) {
                BoxRow<C>(data + static_cast<size_t>(y) * stride, w, boxX, pass, scratch, divideX.data());
            }
        }
        if (boxY > 1) BoxColumns(data, h, stride, w * C, boxY, pass, scratch, sums, divideY.data());
    }
}

// The multiplier tables of a pixel draw and the bits of the target it keeps.
struct PixelTables {
    // The tables belong to the caller and must outlive the draw. The colour tables already include
    // the alpha multiplier.
    const uint8_t* red;
    const uint8_t* green;
    const uint8_t* blue;
    const uint8_t* alpha;
    // Set bits are taken from the old target pixel, clear bits from the blended one.
    uint32_t keep;
};

// n target pixels of a row of a pixel draw, target pixel i from source pixel in[column[i]]. A plain draw (no
// multipliers, every channel) copies opaque source pixels as they are.
template <BlendMode MODE, bool PLAIN>
void BlendRow(const uint32_t* __restrict in, uint32_t* __restrict out, const int* __restrict column, int n,
              const PixelTables& t) {
    for (int x = 0; x < n; ++x) {
        const uint32_t s = in[column[x]];
        const uint32_t d = out[x];
        if constexpr (PLAIN) {
            // For an opaque source the NORMAL formula below gives exactly the source pixel, as the
            // target's weight is 0. That holds for no other mode, so PLAIN is only paired with
            // NORMAL.
            if ((s >> 24) == 0xFF) {
                out[x] = s;
                continue;
            }
        }
        const uint32_t sa = t.alpha[s >> 24];
        const uint32_t sr = t.red[(s >> 16) & 0xFF], sg = t.green[(s >> 8) & 0xFF], sb = t.blue[s & 0xFF];
        uint32_t oa = d >> 24;
        uint32_t r = (d >> 16) & 0xFF, g = (d >> 8) & 0xFF, b = d & 0xFF;
        if constexpr (MODE == BlendMode::NORMAL) {
            const uint32_t keep = 255 - sa;
            // Adding 127 before dividing by 255 rounds to nearest. Half-transparent white (128)
            // over opaque white gives 128 + (255 * 127 + 127) / 255 = 255. The clamp is for
            // multipliers above 1, which can push a colour past its alpha; the alpha sum below
            // cannot pass 255.
            r = std::min(255u, sr + (r * keep + 127) / 255);
            g = std::min(255u, sg + (g * keep + 127) / 255);
            b = std::min(255u, sb + (b * keep + 127) / 255);
            oa = sa + (oa * keep + 127) / 255;
        } else if constexpr (MODE == BlendMode::LIGHTEN) {
            // On premultiplied channels: max(s * da, d * sa) + s * (1 - da) + d * (1 - sa).
            const uint32_t da = oa;
            const auto lighten = [sa, da](uint32_t sc, uint32_t dc) {
                // The products keep a scale of 255 * 255 and are divided only once, so there is a
                // single rounding. With both pixels opaque the other terms vanish: 200 over 100
                // gives (51000 + 127) / 255 = 200.
                const uint32_t both = std::max(sc * da, dc * sa);
                return std::min(255u, (both + sc * (255 - da) + dc * (255 - sa) + 127) / 255);
            };
            r = lighten(sr, r);
            g = lighten(sg, g);
            b = lighten(sb, b);
            oa = sa + (da * (255 - sa) + 127) / 255;
        } else if constexpr (MODE == BlendMode::ADD) {
            r = std::min(255u, r + sr);
            g = std::min(255u, g + sg);
            b = std::min(255u, b + sb);
            oa = std::min(255u, oa + sa);
        } else {
            // Colours only fall and alpha stays: the pixel stays premultiplied.
            r = r > sr ? r - sr : 0;
            // The source colour is premultiplied, so a fainter source takes away less: white at
            // alpha 128 subtracts 128.
            g = g > sg ? g - sg : 0;
            b = b > sb ? b - sb : 0;
            const uint32_t result = (oa << 24) | (r << 16) | (g << 8) | b;
            out[x] = (result & ~t.keep) | (d & t.keep);
            continue;
        }
        uint32_t result = (oa << 24) | (r << 16) | (g << 8) | b;
        // The mask is applied before the clamp below, so colours are limited by the alpha that is
        // really stored. With alpha masked out, drawing red onto a fully transparent pixel
        // therefore leaves it 0.
        result = (result & ~t.keep) | (d & t.keep);
        // Colour never exceeds alpha in premultiplied pixels.
        const uint32_t ra = result >> 24;
        out[x] = (ra << 24) | (std::min(ra, (result >> 16) & 0xFF) << 16) |
                 (std::min(ra, (result >> 8) & 0xFF) << 8) | std::min(ra, result & 0xFF);
    }
}

}  // namespace

void FillNoise(Bitmap& bitmap, uint32_t seed) {
    if (bitmap.Empty()) return;
    // One generator value is used per pixel, row by row, and its low 24 bits become the colour.
    // Row padding uses up none, but the width decides where each value lands.
    std::mt19937 generator(seed);
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint32_t* row = Row(bitmap, y);
        for (int x = 0; x < bitmap.Width(); ++x)
            row[x] = 0xFF000000u | (static_cast<uint32_t>(generator()) & 0xFFFFFFu);
    }
    bitmap.MarkDirty();
}

void DrawPixels(Bitmap& target, const Bitmap& source, const PixelDraw& how) {
    if (target.Empty() || source.Empty()) return;
    // Written as a negated comparison so that NaN is refused too.
    if (!(how.scaleX > 0) || !(how.scaleY > 0) || !std::isfinite(how.scaleX) || !std::isfinite(how.scaleY))
        return;
    // Drawing a bitmap onto itself reads from a copy: rows already written could otherwise be read
    // again as source, and BlendRow requires its input and output not to overlap.
    const Bitmap copy = &source == &target ? source : Bitmap();
    const Bitmap& from = &source == &target ? copy : source;

    // The part is clipped to the source without moving the target position: sourceX -5 with width
    // 10 leaves columns 0..4, and column 0 is drawn at how.x.
    const int left = std::clamp(how.sourceX, 0, from.Width());
    const int top = std::clamp(how.sourceY, 0, from.Height());
    const int right =
        how.sourceWidth < 0 ? from.Width() : std::clamp(how.sourceX + how.sourceWidth, left, from.Width());
    const int bottom =
        how.sourceHeight < 0 ? from.Height() : std::clamp(how.sourceY + how.sourceHeight, top, from.Height());
    const int partW = right - left;
    const int partH = bottom - top;
    if (partW == 0 || partH == 0) return;
    // The drawn size is rounded to whole pixels. It stays a double, as do the sums with the
    // position below, so a huge scale cannot overflow an int before the target's size limits it.
    const double drawnW = std::min(1e9, std::round(partW * how.scaleX));
    const double drawnH = std::min(1e9, std::round(partH * how.scaleY));
    const int x0 = std::max(0, how.x);
    const int y0 = std::max(0, how.y);
    const int x1 = static_cast<int>(std::min<double>(target.Width(), how.x + drawnW));
    const int y1 = static_cast<int>(std::min<double>(target.Height(), how.y + drawnH));
    if (x0 >= x1 || y0 >= y1) return;

    // Premultiplied colour scales by both its own multiplier and alpha's.
    const auto& m = how.multipliers;
    const auto red = MultiplyTable(m.red * m.alpha);
    const auto green = MultiplyTable(m.green * m.alpha);
    const auto blue = MultiplyTable(m.blue * m.alpha);
    const auto alpha = MultiplyTable(m.alpha);

    std::vector<int> columns(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        // Samples at the centre of the target pixel: at scale 2, offsets 0 and 1 give source 0,
        // and offset 2 gives 1. The offset counts from how.x and not from x0, so clipping at the
        // target's left edge does not shift the picture.
        const int sx = static_cast<int>(std::floor((x - how.x + 0.5) / how.scaleX));
        // The clamp is needed because the drawn size was rounded. Three pixels at scale 0.5 are
        // drawn as 2, and offset 1 gives 1.5 / 0.5 = 3, one past the last column.
        columns[static_cast<size_t>(x - x0)] = left + std::clamp(sx, 0, partW - 1);
    }
    const uint32_t keep =
        (how.channels & CHANNEL_ALPHA ? 0u : 0xFF000000u) | (how.channels & CHANNEL_RED ? 0u : 0xFF0000u) |
        (how.channels & CHANNEL_GREEN ? 0u : 0xFF00u) | (how.channels & CHANNEL_BLUE ? 0u : 0xFFu);
    const bool plain = m.red == 1 && m.green == 1 && m.blue == 1 && m.alpha == 1 && keep == 0;
    const PixelTables tables{red.data(), green.data(), blue.data(), alpha.data(), keep};
    // The surfaces are flushed once, not for every row.
    const uint8_t* fromData = from.Data();
    uint8_t* targetData = target.Data();
    for (int y = y0; y < y1; ++y) {
        const int sy =
            top + std::clamp(static_cast<int>(std::floor((y - how.y + 0.5) / how.scaleY)), 0, partH - 1);
        const auto* in =
            reinterpret_cast<const uint32_t*>(fromData + static_cast<size_t>(sy) * from.Stride());
        uint32_t* out =
            reinterpret_cast<uint32_t*>(targetData + static_cast<size_t>(y) * target.Stride()) + x0;
        const int* column = columns.data();
        const int n = x1 - x0;
        switch (how.blend) {
            case BlendMode::NORMAL:
                if (plain) {
                    BlendRow<BlendMode::NORMAL, true>(in, out, column, n, tables);
                } else {
                    BlendRow<BlendMode::NORMAL, false>(in, out, column, n, tables);
                }
                break;
            case BlendMode::ADD:
                BlendRow<BlendMode::ADD, false>(in, out, column, n, tables);
                break;
            case BlendMode::SUBTRACT:
                BlendRow<BlendMode::SUBTRACT, false>(in, out, column, n, tables);
                break;
            case BlendMode::LIGHTEN:
                BlendRow<BlendMode::LIGHTEN, false>(in, out, column, n, tables);
                break;
        }
    }
    target.MarkDirty();
}

void CopyPixels(Bitmap& target, const Bitmap& source, int x, int y) {
    if (target.Empty() || source.Empty()) return;
    // With a negative position the copy starts at target 0 and skips the source's first pixels: x
    // = -3 reads from source column 3.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(target.Width(), x + source.Width());
    const int y1 = std::min(target.Height(), y + source.Height());
    if (x0 >= x1 || y0 >= y1) return;
    const uint8_t* from = source.Data();
    uint8_t* to = target.Data();
    for (int row = y0; row < y1; ++row) {
        std::memcpy(to + static_cast<size_t>(row) * target.Stride() + static_cast<size_t>(x0) * 4,
                    from + static_cast<size_t>(row - y) * source.Stride() + static_cast<size_t>(x0 - x) * 4,
                    static_cast<size_t>(x1 - x0) * 4);
    }
    target.MarkDirty();
}

// A quality of 0 or less leaves the pixels unchanged. All four channels go through the same sums
// and rounding, so colours that do not exceed alpha still do not after the blur.
void BoxBlur(Bitmap& bitmap, double blurX, double blurY, int quality) {
    if (bitmap.Empty()) return;
    const int passes = std::clamp(quality, 0, MAX_PASSES);
    BlurPlane<4>(bitmap.Data(), bitmap.Width(), bitmap.Height(), bitmap.Stride(), BoxWidth(blurX),
                 BoxWidth(blurY), passes);
    bitmap.MarkDirty();
}

void ApplyDropShadow(Bitmap& bitmap, const DropShadow& shadow) {
    if (bitmap.Empty()) return;
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    // The alpha is taken out into its own plane before any pixel changes, so the compositing below
    // can work in place without feeding on its own output.
    std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = Row(std::as_const(bitmap), y);
        for (int x = 0; x < w; ++x)
            plane[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(row[x] >> 24);
    }
    BlurPlane<1>(plane.data(), w, h, w, BoxWidth(shadow.blurX), BoxWidth(shadow.blurY),
                 std::clamp(shadow.quality, 0, MAX_PASSES));

    const double strength = std::isfinite(shadow.strength) ? std::max(0.0, shadow.strength) : 0.0;
    const double opacity = std::isfinite(shadow.alpha) ? std::clamp(shadow.alpha, 0.0, 1.0) : 0.0;
    std::array<uint32_t, 256> coloured{};  // shadow pixel by blurred alpha
    for (int a = 0; a < 256; ++a) {
        // The clamp comes before the opacity: strength 2 turns 200 into 255, and opacity 0.5 then
        // gives 128. Opacity thus caps the shadow however strong it is.
        const double strong = std::min(255.0, a * strength);
        const uint32_t sa = static_cast<uint32_t>(std::lround(strong * opacity));
        // Premultiplies the shadow's colour by its final alpha.
        auto channel = [sa](uint32_t c) { return (c * sa + 127) / 255; };
        coloured[a] = (sa << 24) | (channel((shadow.color >> 16) & 0xFF) << 16) |
                      (channel((shadow.color >> 8) & 0xFF) << 8) | channel(shadow.color & 0xFF);
    }
    const double radians = shadow.angle * std::numbers::pi / 180;
    if (!std::isfinite(shadow.distance) || !std::isfinite(radians)) return;
    // A shift by the longer side already moves the shadow out entirely, so the clamp loses nothing
    // and keeps the casts to int in range.
    const double limit = static_cast<double>(std::max(w, h));
    // The shift is in whole pixels: the default distance 4 at 45 degrees gives 2.83 on each axis,
    // rounded to 3.
    const int dx =
        static_cast<int>(std::clamp(std::round(shadow.distance * std::cos(radians)), -limit, limit));
    const int dy =
        static_cast<int>(std::clamp(std::round(shadow.distance * std::sin(radians)), -limit, limit));

    for (int y = 0; y < h; ++y) {
        uint32_t* row = Row(bitmap, y);
        const int sy = y - dy;
        for (int x = 0; x < w; ++x) {
            const int sx = x - dx;
            // The shadow is cut off at the bitmap's edges, as the bitmap does not grow; a full
            // shadow needs a transparent margin around the content.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            const uint32_t under = coloured[plane[static_cast<size_t>(sy) * w + sx]];
            const uint32_t over = row[x];
            const uint32_t rest = 255 - (over >> 24);
            // Nothing shows under an opaque pixel, and an empty shadow pixel adds nothing.
            if (rest == 0 || under == 0) continue;
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // With premultiplied pixels the sum stays within 255, since the pixel's channel is
                // at most its alpha and the shadow adds at most the rest. No channel can carry
                // into the next.
                result |= (Channel(over, shift) + (Channel(under, shift) * rest + 127) / 255) << shift;
            }
            row[x] = result;
        }
    }
    bitmap.MarkDirty();
}

}  // namespace platform
