#include "platform/gpu.h"

#include <vector>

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

int ProfileTextureLimit(GpuProfile profile) { return profile == GpuProfile::Extended ? 4096 : 2048; }

const char* ProfileName(GpuProfile profile) {
    switch (profile) {
        case GpuProfile::Extended: return "extended";
        case GpuProfile::Baseline: return "baseline";
        case GpuProfile::Constrained: return "constrained";
    }
    return "constrained";
}

void InstallGpuStage(std::unique_ptr<GpuStage> stage) {
    if (stage) Registry().stages.push_back(std::move(stage));
}
void RemoveGpuStages() { Registry().stages.clear(); }
GpuStage* FirstGpuStage() { return Registry().stages.empty() ? nullptr : Registry().stages.front().get(); }
bool GpuInterfacePresent() { return FirstGpuStage() != nullptr; }

void SetDebugMaxTextureSize(int cap) { Registry().debugMaxTextureSize = cap > 0 ? cap : 0; }
int DebugMaxTextureSize() { return Registry().debugMaxTextureSize; }

void SetPresentSink(std::function<void(const Bitmap&)> sink) { Registry().presentSink = std::move(sink); }
bool HasPresentSink() { return static_cast<bool>(Registry().presentSink); }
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

uint16_t ToRgb565(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

uint16_t ToRgba4444(uint32_t argb) {
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}

std::unique_ptr<GpuStage> CreateHeadlessGpuStage() { return nullptr; }
std::unique_ptr<GpuStage> CreateWindowGpuStage(SDL_Window*) { return nullptr; }
void PrepareWindowGl() {}

}  // namespace platform
