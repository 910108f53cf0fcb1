#pragma once
// Frame dumps of a headless run (--dump DIR): after each draw event the stage hands the frame over, and the
// frame read back from the GPU is written as a PNG file "frame-NNNNNN.png". The GPU layer installs the
// read-back; until it does, the dump says once on stderr that it cannot dump frames, and the run goes on.

#include <functional>
#include <optional>
#include <string>

#include "platform/graphics2d.h"

namespace platform {

class FrameDump {
public:
    // Checks and creates the folder; gives the reason when it cannot be used.
    [[nodiscard]] static std::optional<std::string> Configure(const std::string& dir);
    // By the GPU layer: reads the last presented frame back, or none.
    static void SetReadBack(std::function<std::optional<Bitmap>()> readBack);
    // By the stage, after each draw event.
    static void AfterDraw(int frameIndex);
    [[nodiscard]] static int FramesWritten();
    static void Reset();
};

}  // namespace platform
