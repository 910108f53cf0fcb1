// png-probe FILE X Y [X Y ...]: prints "R G B" of each pixel of a PNG (or any picture the decoder reads), one
// line per point, for the end-to-end checks of frame dumps and check cards. Points outside print "none".

#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/filesystem.h"
#include "platform/graphics2d.h"
#include "platform/image_decoder.h"

int main(int argc, char** argv) {
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fputs("usage: png-probe FILE X Y [X Y ...]\n", stderr);
        return 2;
    }
    const platform::fs::ReadResult file = platform::fs::ReadFile(argv[1]);
    if (!file.Ok()) {
        std::fprintf(stderr, "png-probe: cannot read %s\n", argv[1]);
        return 1;
    }
    const platform::DecodedImage image = platform::DecodeImage(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size()));
    if (!image.Ok()) {
        std::fprintf(stderr, "png-probe: %s is no picture: %s\n", argv[1], image.error.c_str());
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
        if (x < 0 || y < 0 || x >= image.bitmap.Width() || y >= image.bitmap.Height()) {
            std::puts("none");
            continue;
        }
        const uint32_t argb = platform::Unpremultiply(image.bitmap.GetPixel(x, y));
        std::printf("%u %u %u\n", argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
    }
    return 0;
}
