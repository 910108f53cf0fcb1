// Reads regions of a dumped frame for the rendered-frame tests: for each region, one line with the mean
// colour, the detail (the mean luminance step between horizontal neighbours, 0 to 255), the compass sector of
// the demo pattern whose colour lies nearest with that colour's distance (the largest channel difference),
// and the darkest luminance in the region.
//
//     frame-probe FRAME.png X Y W H [X Y W H ...]
//     -> RRGGBB DETAIL SECTOR DISTANCE DARKEST
//
// Exit status 0, or 2 for a bad command line or a file that is not a picture.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture/CompassPattern.h"
#include "platform/image_decoder.h"

namespace {

int Usage() {
    std::fputs("usage: frame-probe FRAME.png X Y W H [X Y W H ...]\n", stderr);
    return 2;
}

int Channel(uint32_t colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFF);
}

int Distance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (const int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(Channel(a, shift) - Channel(b, shift)));
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || (argc - 2) % 4 != 0) return Usage();
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    const platform::DecodedImage image = platform::DecodeImageQuietly(bytes);
    if (!image.Ok()) {
        std::fprintf(stderr, "frame-probe: %s: %s\n", argv[1], image.error.c_str());
        return 2;
    }
    const platform::Bitmap& frame = image.bitmap;
    for (int arg = 2; arg + 3 < argc; arg += 4) {
        const int x0 = std::clamp(std::atoi(argv[arg]), 0, frame.Width() - 1);
        const int y0 = std::clamp(std::atoi(argv[arg + 1]), 0, frame.Height() - 1);
        const int x1 = std::clamp(x0 + std::max(1, std::atoi(argv[arg + 2])), 1, frame.Width());
        const int y1 = std::clamp(y0 + std::max(1, std::atoi(argv[arg + 3])), 1, frame.Height());
        double sums[3] = {0, 0, 0};
        double steps = 0;
        int stepCount = 0;
        int darkest = 255;
        for (int y = y0; y < y1; ++y) {
            int previous = -1;
            for (int x = x0; x < x1; ++x) {
                const uint32_t pixel = frame.GetPixel(x, y);
                for (int c = 0; c < 3; ++c) sums[c] += Channel(pixel, 16 - 8 * c);
                const int luminance =
                    (2 * Channel(pixel, 16) + 5 * Channel(pixel, 8) + Channel(pixel, 0)) / 8;
                darkest = std::min(darkest, luminance);
                if (previous >= 0) {
                    steps += std::abs(luminance - previous);
                    ++stepCount;
                }
                previous = luminance;
            }
        }
        const double count = static_cast<double>(x1 - x0) * (y1 - y0);
        const uint32_t mean = static_cast<uint32_t>(sums[0] / count) << 16 |
                              static_cast<uint32_t>(sums[1] / count) << 8 |
                              static_cast<uint32_t>(sums[2] / count);
        int sector = 0;
        for (int s = 1; s < 24; ++s) {
            if (Distance(mean, CompassPattern::SectorColor(s)) <
                Distance(mean, CompassPattern::SectorColor(sector)))
                sector = s;
        }
        std::printf("%06X %.2f %d %d %d\n", mean, stepCount > 0 ? steps / stepCount : 0.0, sector,
                    Distance(mean, CompassPattern::SectorColor(sector)), darkest);
    }
    return 0;
}
