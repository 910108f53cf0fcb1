/*
 * Gives GPU tests a software-rendered context and ways to inspect what they drew. A static object
 * sets the environment and loads the driver during static initialisation, ahead of the stage a
 * test makes. The test then requests a context, draws, and checks pixels in a Bitmap from the back
 * buffer or the present sink. Frames handed to KeptFrames stay in memory until WriteIfFailed,
 * which empties the list whether or not the test failed.
 */
#include "support/GpuTestSupport.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "platform/image_encoder.h"
#include "platform/result_queue.h"

// In the sanitizer build: the dynamic TLS blocks of Mesa's driver threads can hold ranges that
// LeakSanitizer's tracer cannot walk (it crashes at exit, depending on the binary's layout), so
// __tls_get_addr is not intercepted in the GL test binaries. The leak check itself still runs.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    // The sanitizer runtime finds this function by name at start-up, hence the C linkage and
    // default visibility; "used" keeps it although nothing here calls it.
    return "intercept_tls_get_addr=0";
}
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "intercept_tls_get_addr=0";
}

namespace testsupport {
namespace {

// Mesa's driver stays loaded until the process ends; the XDG runtime folder is a private temporary one.
struct KeepDriverLoaded {
    KeepDriverLoaded() {
        // The last argument 1 replaces an existing value, while the 0 for XDG_RUNTIME_DIR below
        // keeps a folder the environment already names.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        const std::filesystem::path runtime =
            std::filesystem::temp_directory_path() / "tessaric-gpu-test-runtime";
        std::error_code error;
        std::filesystem::create_directories(runtime, error);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, error);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
        const char* paths[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                               "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so",
                               "/usr/lib64/dri/swrast_dri.so"};
        for (const char* path : paths) {
            // RTLD_NODELETE keeps the library mapped whatever happens to its handle, so the handle
            // is dropped. If no path loads, start-up simply goes on.
            if (dlopen(path, RTLD_NOW | RTLD_NODELETE) != nullptr) break;
        }
    }
};
const KeepDriverLoaded keepDriverLoaded;

}  // namespace

std::unique_ptr<platform::GpuStage> MakeHeadlessStage() {
    return platform::CreateHeadlessGpuStage();
}

std::shared_ptr<platform::GpuContext> RequestContextNow(platform::GpuStage& stage,
                                                        platform::GpuProfile profile) {
    bool answered = false;
    stage.onContextCreated = [&answered] { answered = true; };
    stage.onError = [&answered](int, const std::string&) { answered = true; };
    if (stage.RequestContext(profile) == platform::GpuRequest::FailedAtOnce) return nullptr;
    // Either callback ends the wait, even one that fired inside RequestContext (then no poll
    // runs). After 10 polls without an answer, the result is whatever Context() holds.
    for (int turn = 0; turn < 10 && !answered; ++turn) platform::ResultQueue::Poll(true);
    stage.onContextCreated = nullptr;
    stage.onError = nullptr;
    return stage.Context();
}

bool PixelNear(const platform::Bitmap& frame, int x, int y, uint32_t rgb, int tolerance) {
    if (x < 0 || y < 0 || x >= frame.Width() || y >= frame.Height()) return false;
    const uint32_t pixel = frame.GetPixel(x, y);
    // Compares the three colour bytes one by one. With 0x80 wanted and a tolerance of 2, 0x7E to
    // 0x82 pass and 0x83 fails.
    for (int shift : {0, 8, 16}) {
        const int got = static_cast<int>((pixel >> shift) & 0xFF);
        const int want = static_cast<int>((rgb >> shift) & 0xFF);
        if (got - want > tolerance || want - got > tolerance) return false;
    }
    return true;
}

std::string PixelText(const platform::Bitmap& frame, int x, int y) {
    // Two 11-character coordinates give the longest text, 39 characters, so 64 bytes hold it.
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d) = 0x%08X", x, y, frame.GetPixel(x, y));
    return text;
}

platform::Bitmap PresentedFrame(const std::function<void()>& draw) {
    platform::Bitmap presented;
    // Each presented frame overwrites the one before. The sink refers to a local variable, so it
    // is removed before the return.
    platform::SetPresentSink([&presented](const platform::Bitmap& frame) { presented = frame; });
    draw();
    platform::SetPresentSink(nullptr);
    return presented;
}

std::string WriteFailedFrame(const platform::Bitmap& frame, const std::string& name) {
    const std::filesystem::path path = std::filesystem::current_path() / "failed-frames" / (name + ".png");
    const auto png = platform::EncodePng(frame);
    if (!png) return {};
    const auto written = platform::fs::WriteFile(
        path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    if (!written.Ok()) return {};
    std::fprintf(stderr, "frame written to %s\n", path.c_str());
    return path.string();
}

platform::Bitmap KeptFrames::Keep(std::string name, platform::Bitmap frame) {
    // Names are not checked for duplicates: two frames of one name are both kept and go to the
    // same path.
    frames.emplace_back(std::move(name), frame);
    return frame;
}

platform::Bitmap KeptFrames::ReadBack(std::string name, platform::GpuContext* context) {
    std::optional<platform::Bitmap> frame = context ? context->ReadBackBuffer() : std::nullopt;
    if (!frame) return platform::Bitmap();
    return Keep(std::move(name), std::move(*frame));
}

void KeptFrames::WriteIfFailed() {
    if (::testing::Test::HasFailure()) {
        for (const auto& [name, frame] : frames) WriteFailedFrame(frame, name);
    }
    frames.clear();
}

}  // namespace testsupport
