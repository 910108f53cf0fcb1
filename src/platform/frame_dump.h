#pragma once
// Frame dumps of a headless run (--dump DIR): each presented frame is written as a PNG file
// "frame-NNNNNN.png", numbered by frame. A frame drawn without the GPU comes from the stage's present call;
// otherwise, after each draw event, the frame read back from the GPU is written. Without either, the dump
// says once on stderr that it cannot dump frames, and the run goes on.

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
    // Hooks the dump to the stage: the 2D present call and the end of each draw event.
    static void AttachToStage();
    // By the stage, after each draw event: the GPU's frame, unless a 2D frame of this number was written.
    static void AfterDraw(int frameIndex);
    // Writes one frame (when a folder is configured).
    static void Write(int frameIndex, const Bitmap& frame);
    [[nodiscard]] static int FramesWritten();
    static void Reset();
};

}  // namespace platform
