// vr-card --viewer ID --size WxH --dpi N [--rotated] [--stereo] --out FILE.png: draws a grid straight ahead
// through the real VR frame (the eye passes, the lens mesh with its chroma sets and vignette, the lens border
// and the divider), headless on EGL surfaceless, and writes the presented frame as a PNG. --rotated turns the
// stage to portrait (H x W), which lays the eyes along its height; --stereo gives each eye its own texture.
// It prints the draw calls of the frame, the eye texture size and bytes, and the vertex and index counts of
// the meshes.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "fixture/VrCard.h"
#include "platform/filesystem.h"
#include "platform/gpu.h"
#include "platform/image_encoder.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/GpuTexture.h"
#include "viewer/ViewerConfig.h"

namespace {

struct Options {
    VrCard::Options card;
    bool rotated = false;
    std::string out;
};

int Usage() {
    std::fputs("usage: vr-card --viewer ID --size WxH --dpi N [--rotated] [--stereo] --out FILE.png\n",
               stderr);
    return 2;
}

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--viewer" && hasValue) {
            options.card.viewer = argv[++i];
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.card.width, &options.card.height) != 2)
                return std::nullopt;
        } else if (arg == "--dpi" && hasValue) {
            options.card.dpi = std::atof(argv[++i]);
        } else if (arg == "--rotated") {
            options.rotated = true;
        } else if (arg == "--stereo") {
            options.card.stereo = true;
        } else if (arg == "--out" && hasValue) {
            options.out = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    const auto& c = options.card;
    if (options.out.empty() || c.width < 64 || c.height < 64 || c.width > 8192 || c.height > 8192 ||
        !(c.dpi >= 50 && c.dpi <= 2000) || !ViewerConfig::ViewerModelName(c.viewer)) {
        return std::nullopt;
    }
    if (options.rotated) std::swap(options.card.width, options.card.height);
    return options;
}

double Megabytes(int64_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) return Usage();
    const VrCard::Options& card = options->card;
    platform::Stage::Install(std::make_unique<platform::HeadlessStage>(card.width, card.height));
    if (!platform::InstallRunGpu(true, false, false)) {
        std::fputs("vr-card: no GPU stage\n", stderr);
        return 1;
    }
    std::optional<platform::Bitmap> presented;
    platform::SetPresentSink([&presented](const platform::Bitmap& frame) { presented = frame; });
    if (const auto error = VrCard::Start(card)) {
        std::fprintf(stderr, "vr-card: %s\n", error->c_str());
        return 1;
    }
    VrCard::AddPattern();
    VrCard::DrawFrame();  // builds the eye views and uploads the pattern
    presented.reset();
    GpuRenderer::theContext3D->counters = {};
    VrCard::DrawFrame();
    const platform::GpuCounters counters = GpuRenderer::theContext3D->counters;
    const VrCard::Figures f = VrCard::Measure();

    int status = 0;
    const auto png = presented ? platform::EncodePng(*presented) : std::nullopt;
    if (!png) {
        std::fputs("vr-card: no frame was presented\n", stderr);
        status = 1;
    } else if (auto written = platform::fs::WriteFile(
                   options->out, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
               !written.Ok()) {
        std::fprintf(stderr, "vr-card: cannot write %s: %s\n", options->out.c_str(), written.message.c_str());
        status = 1;
    }
    std::printf("viewer: %s (%s)\n", card.viewer.c_str(),
                ViewerConfig::ViewerModelName(card.viewer)->c_str());
    std::printf("screen: %dx%d at %g dpi, %s, %s\n", card.width, card.height, card.dpi,
                GpuRenderer::viewRotated ? "rotated" : "unrotated", card.stereo ? "stereo" : "mono");
    std::printf("draw calls: %d\n", counters.draws);
    std::printf("draw calls by part: eye passes %d, lens pass %d, divider and overlays %d\n", f.eyePassDraws,
                f.lensPassDraws, f.overScreenDraws);
    std::printf("eye textures: %d of %dx%d, %lld bytes\n", f.eyeTextures, f.eyeTextureSide, f.eyeTextureSide,
                static_cast<long long>(f.eyeTextureBytes));
    std::printf("maxTextureSize: %d\n", GpuTexture::maxTextureSize);
    std::printf("divider bytes: %lld, border bytes: %lld\n", static_cast<long long>(f.dividerBytes),
                static_cast<long long>(f.borderBytes));
    std::printf("mesh: %d cells per side, %zu vertices\n", f.meshCells, f.meshVertices);
    std::printf("indices: left inner %zu, left border %zu, right inner %zu, right border %zu\n", f.leftInner,
                f.leftBorder, f.rightInner, f.rightBorder);
    std::printf("ring: %zu vertices\n", f.ringVertices);
    std::printf("MB Gpu-2D: %.2f\n", Megabytes(GpuTexture::textureBytes));

    GpuRenderer::DisposeContext();
    GpuRenderer::Reset();
    platform::SetPresentSink(nullptr);
    platform::RemoveGpuStages();
    platform::Stage::Reset();
    return status;
}
