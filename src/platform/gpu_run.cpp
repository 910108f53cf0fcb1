// The GPU of one run of the program: which stage it gets, frame dumps read inside each present, and the
// headless script's command that loses the context.
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/frame_dump.h"
#include "platform/gpu.h"
#include "platform/log.h"
#include "platform/script.h"
#include "platform/stage_sdl.h"

namespace platform {
namespace {

// The last presented frame, read inside Present so that a clear right after it never blanks a dump.
std::optional<Bitmap>& LastPresented() {
    static std::optional<Bitmap> frame;
    return frame;
}

}  // namespace

bool InstallRunGpu(bool headless, bool noGpu, bool dumpFrames) {
    if (noGpu) return false;
    // The debug cap of the texture side, so that the profile chain can be walked on this machine.
    if (const char* cap = std::getenv("TESSARIC_MAX_TEXTURE_SIZE"); cap != nullptr && cap[0] != '\0') {
        char* end = nullptr;
        const long side = std::strtol(cap, &end, 10);
        if (*end == '\0' && side > 0 && side <= 1 << 16) {
            SetDebugMaxTextureSize(static_cast<int>(side));
        } else {
            Log("Ignored TESSARIC_MAX_TEXTURE_SIZE; ", cap);
        }
    }
    std::unique_ptr<GpuStage> stage =
        headless ? CreateHeadlessGpuStage() : CreateWindowGpuStage(CurrentSdlWindow());
    if (!stage) {
        Log("No GPU stage; drawing without the GPU");
        return false;
    }
    InstallGpuStage(std::move(stage));
    if (dumpFrames) {
        SetPresentSink([](const Bitmap& frame) { LastPresented() = frame; });
        FrameDump::SetReadBack(
            []() -> std::optional<Bitmap> { return std::exchange(LastPresented(), std::nullopt); });
    }
    return true;
}

void RegisterGpuScriptCommands() {
    ScriptCommands::Register("lose-context", 0, 0, [](const std::vector<std::string>&) {
        return ScriptCommands::Parsed{[] {
                                          if (!SimulateContextLoss())
                                              Log("lose-context: there is no GPU context");
                                      },
                                      {}};
    });
}

}  // namespace platform
