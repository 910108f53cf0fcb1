#pragma once
// The colour distance that the streaming tests compare tool-made pictures with.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The largest difference of the red, green and blue channels of two 0xRRGGBB colours (alpha ignored).
inline int ChannelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        worst = std::max(
            worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}
