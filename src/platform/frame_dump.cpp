/*
 * Saves frames as numbered PNG files into one folder, with everything kept in a single
 * process-wide state. Two paths lead to Write: the stage's present hook hands it a bitmap
 * directly, and AfterDraw fetches one through the read-back function. Nothing is written until
 * Configure has accepted a folder. The frame number links the two paths, so a frame already
 * written by one is not read back by the other.
 */
#include "platform/frame_dump.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/filesystem.h"
#include "platform/image_encoder.h"
#include "platform/log.h"
#include "platform/stage.h"

namespace platform {
namespace {

struct DumpState {
    std::filesystem::path dir;
    bool configured = false;
    bool warned = false;
    int written = 0;
    int lastWrittenFrame = -1;
    std::function<std::optional<Bitmap>()> readBack;
};

DumpState& State() {
    static DumpState state;
    return state;
}

}  // namespace

std::optional<std::string> FrameDump::Configure(const std::string& dir) {
    auto& state = State();
    std::error_code error;
    const std::filesystem::path path(dir);
    if (dir.empty()) return std::string("--dump needs a folder");
    if (std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error)) {
        return "--dump " + dir + " is not a folder";
    }
    // An existing folder is no error here. The call also sets error afresh, so the test below sees
    // only its outcome.
    std::filesystem::create_directories(path, error);
    if (error) return "cannot create the --dump folder " + dir + ": " + error.message();
    state.dir = path;
    state.configured = true;
    return std::nullopt;
}

void FrameDump::SetReadBack(std::function<std::optional<Bitmap>()> readBack) {
    State().readBack = std::move(readBack);
}

void FrameDump::AttachToStage() {
    Stage::SetAfterDraw(AfterDraw);
    Stage::SetPresentHook(Write);
}

void FrameDump::AfterDraw(int frameIndex) {
    auto& state = State();
    if (!state.configured || state.lastWrittenFrame == frameIndex) return;
    if (!state.readBack) {
        if (!state.warned) {
            state.warned = true;
            std::fputs("tessaric: frames cannot be dumped yet (no GPU read-back); the run goes on\n", stderr);
        }
        return;
    }
    const std::optional<Bitmap> frame = state.readBack();
    if (frame) Write(frameIndex, *frame);
}

void FrameDump::Write(int frameIndex, const Bitmap& frame) {
    auto& state = State();
    if (!state.configured || frame.Empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frameIndex);
    const std::filesystem::path file = state.dir / name;
    const std::optional<std::vector<uint8_t>> png = EncodePng(frame, PngCompression::FAST);
    if (!png) {
        Log("Unable to write frame dump; ", file.string() + " could not be encoded");
        return;
    }
    const fs::WriteResult written =
        fs::WriteFile(file, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    if (!written.Ok()) {
        Log("Unable to write frame dump; ", file.string() + " " + written.message);
        return;
    }
    // Set only after a successful write, so AfterDraw still tries a frame whose write at present
    // time failed.
    state.lastWrittenFrame = frameIndex;
    ++state.written;
}

int FrameDump::FramesWritten() {
    return State().written;
}

// Drops the folder and the read-back function too, so Configure and SetReadBack must run again
// before AfterDraw can dump.
void FrameDump::Reset() {
    State() = DumpState{};
}

}  // namespace platform
