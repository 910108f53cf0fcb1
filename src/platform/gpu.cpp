/*
 * Keeps the process-wide list of GPU stages, the debug texture cap and the present sink, and holds
 * the texture size rules of the profiles. A stage answers a context request through PostCreated or
 * PostError, which queue a callback instead of calling the listener directly. SimulateContextLoss
 * reaches a context through the first installed stage. A presented frame goes to the sink if one
 * is set and is dropped otherwise.
 */
#include "platform/gpu.h"

#include <vector>

#include "platform/result_queue.h"

namespace platform {
namespace {

struct GpuRegistry {
    std::vector<std::unique_ptr<GpuStage>> stages;
    int debugMaxTextureSize = 0;
    std::function<void(const Bitmap&)> presentSink;
};

GpuRegistry& Registry() {
    static GpuRegistry registry;
    return registry;
}

}  // namespace

int ProfileTextureLimit(GpuProfile profile) {
    return profile == GpuProfile::Extended ? 4096 : 2048;
}

int ProfileRequiredSide(GpuProfile profile) {
    switch (profile) {
        case GpuProfile::Extended:
            return 4096;
        case GpuProfile::Baseline:
            return 2048;
        // No side is demanded, so a request for this profile does not fail at once for its texture
        // size.
        case GpuProfile::Constrained:
            return 0;
    }
    return 0;
}

std::string TextureSizeRefusal(int width, int height, GpuProfile profile, int limit) {
    // Tested first, because the bit test below would take 0 for a power of two. There 256 & 255
    // gives 0 and passes, while 300 & 299 gives 296 and is refused.
    if (width < 1 || height < 1 || width > limit || height > limit) {
        return "Texture size " + std::to_string(width) + " x " + std::to_string(height) +
               " is outside 1 to " + std::to_string(limit) + " of the " + ProfileName(profile) + " profile";
    }
    const auto powerOfTwo = [](int n) { return (n & (n - 1)) == 0; };
    if (profile == GpuProfile::Constrained && (!powerOfTwo(width) || !powerOfTwo(height))) {
        return "The constrained profile takes power-of-two textures only";
    }
    return {};
}

void GpuStage::PostCreated(std::shared_ptr<GpuContext> context) {
    // The callback can run after the stage is gone; the expired token then stops it before it
    // touches this.
    std::weak_ptr<bool> token = alive;
    ResultQueue::ExpectResult();
    ResultQueue::Post([this, token, context = std::move(context)] {
        if (token.expired()) return;
        // Set before the event, so that a listener calling Context() already gets the new context.
        current = context;
        if (onContextCreated) onContextCreated();
    });
}

void GpuStage::PostError(int number, std::string text) {
    std::weak_ptr<bool> token = alive;
    ResultQueue::ExpectResult();
    ResultQueue::Post([this, token, number, text = std::move(text)] {
        if (!token.expired() && onError) onError(number, text);
    });
}

const char* ProfileName(GpuProfile profile) {
    switch (profile) {
        case GpuProfile::Extended:
            return "extended";
        case GpuProfile::Baseline:
            return "baseline";
        case GpuProfile::Constrained:
            return "constrained";
    }
    return "constrained";
}

void InstallGpuStage(std::unique_ptr<GpuStage> stage) {
    if (stage) Registry().stages.push_back(std::move(stage));
}
void RemoveGpuStages() {
    Registry().stages.clear();
}
GpuStage* FirstGpuStage() {
    return Registry().stages.empty() ? nullptr : Registry().stages.front().get();
}
bool GpuInterfacePresent() {
    return FirstGpuStage() != nullptr;
}

void SetDebugMaxTextureSize(int cap) {
    Registry().debugMaxTextureSize = cap > 0 ? cap : 0;
}
int DebugMaxTextureSize() {
    return Registry().debugMaxTextureSize;
}
// The cap only ever lowers: cap 1024 with driver side 16384 gives 1024, cap 8192 with driver side
// 4096 gives 4096.
int CappedTextureSide(int driverSide) {
    const int cap = Registry().debugMaxTextureSize;
    return cap > 0 && cap < driverSide ? cap : driverSide;
}

void SetPresentSink(std::function<void(const Bitmap&)> sink) {
    Registry().presentSink = std::move(sink);
}
bool HasPresentSink() {
    return static_cast<bool>(Registry().presentSink);
}
void DeliverPresentedFrame(const Bitmap& frame) {
    if (Registry().presentSink) Registry().presentSink(frame);
}

bool SimulateContextLoss() {
    GpuStage* stage = FirstGpuStage();
    if (stage == nullptr) return false;
    auto context = stage->Context();
    if (!context) return false;
    context->SimulateLoss();
    return true;
}

}  // namespace platform
