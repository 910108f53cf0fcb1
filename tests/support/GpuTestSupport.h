#pragma once
// GPU test support: headless contexts on Mesa llvmpipe through EGL surfaceless, pixel checks with a
// tolerance, and failing frames written next to the test log. Linking it keeps Mesa's driver loaded for the
// whole run, so that LeakSanitizer does not report the driver's own allocations when it is unloaded.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu.h"
#include "platform/graphics2d.h"

namespace testsupport {

// A headless GPU stage, or none when EGL cannot start (the test then skips).
[[nodiscard]] std::unique_ptr<platform::GpuStage> MakeHeadlessStage();
// Requests a context and runs the result queue until it is answered; none when it fails.
[[nodiscard]] std::shared_ptr<platform::GpuContext> RequestContextNow(platform::GpuStage& stage,
                                                                      platform::GpuProfile profile);
// Whether the pixel at (x, y) of the frame is within tolerance of 0xRRGGBB (alpha ignored), in 1/255 units.
[[nodiscard]] bool PixelNear(const platform::Bitmap& frame, int x, int y, uint32_t rgb, int tolerance = 2);
[[nodiscard]] std::string PixelText(const platform::Bitmap& frame, int x, int y);
// The last frame presented while draw runs (empty when none was): read inside Present, so that it is also
// caught in VR, where the back buffer is cleared right after.
[[nodiscard]] platform::Bitmap PresentedFrame(const std::function<void()>& draw);
// Writes the frame as a PNG in failed-frames/ beside the test log, for a failing check; returns its path.
std::string WriteFailedFrame(const platform::Bitmap& frame, const std::string& name);

// The frames a test drew, kept by name so that a failing test leaves them to look at.
class KeptFrames {
public:
    // Keeps a copy of the frame under the name and hands the frame back.
    platform::Bitmap Keep(std::string name, platform::Bitmap frame);
    // Reads the context's back buffer and keeps it; empty, and nothing kept, without a context or a frame.
    platform::Bitmap ReadBack(std::string name, platform::GpuContext* context);
    // For TearDown: writes every kept frame when the test has failed, then forgets them.
    void WriteIfFailed();
    [[nodiscard]] size_t Count() const { return frames.size(); }

private:
    std::vector<std::pair<std::string, platform::Bitmap>> frames;
};

}  // namespace testsupport
