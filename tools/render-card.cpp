// render-card --size WxH --out FILE.png [--max-texture N] [--window]: draws a fixed card of views through the
// real renderer and writes the presented frame as a PNG. Headless by default (EGL surfaceless); --window
// draws on an SDL window instead (the frame is read back before the swap). --max-texture caps the texture
// side the driver reports, so that the profile chain can be walked on a machine whose driver allows far more.
//
// The card, left to right and top to bottom: a quad, a 9-slice frame, a view at alpha 0.5, an additive view
// over a bar, a view with a glow pass, a glyph string on two lines, a rotated view, a cropped view and a
// bitmap wider than the texture limit shown downscaled. It prints the profile obtained, maxTextureSize, the
// draw calls of the frame and "MB Gpu-2D".

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/gpu.h"
#include "platform/graphics2d.h"
#include "platform/image_encoder.h"
#include "platform/result_queue.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"

namespace {

using platform::Bitmap;

struct Options {
    int width = 480;
    int height = 320;
    std::string out;
    int maxTexture = 0;
    bool window = false;
};

int Usage() {
    std::fputs("usage: render-card --size WxH --out FILE.png [--max-texture N] [--window]\n", stderr);
    return 2;
}

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) return std::nullopt;
        } else if (arg == "--out" && hasValue) {
            options.out = argv[++i];
        } else if (arg == "--max-texture" && hasValue) {
            options.maxTexture = std::atoi(argv[++i]);
            if (options.maxTexture < 1) return std::nullopt;
        } else if (arg == "--window") {
            options.window = true;
        } else {
            return std::nullopt;
        }
    }
    if (options.out.empty() || options.width < 64 || options.height < 64 || options.width > 8192 ||
        options.height > 8192) {
        return std::nullopt;
    }
    return options;
}

Bitmap Solid(int width, int height, uint32_t argb) {
    Bitmap bitmap(width, height);
    bitmap.Fill(argb);
    return bitmap;
}

// A frame picture: a light border, a darker inside and a marked top-left corner, cut into thirds by 9-slice.
Bitmap FramePicture() {
    Bitmap bitmap(30, 30);
    bitmap.Fill(0xFFE0E0E0);
    for (int y = 3; y < 27; ++y) {
        for (int x = 3; x < 27; ++x) bitmap.SetPixel(x, y, 0xFF2050A0);
    }
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) bitmap.SetPixel(x, y, 0xFFFF4040);
    }
    return bitmap;
}

// A disc in the middle of a transparent square, so that cropping keeps the disc alone.
Bitmap DiscPicture() {
    Bitmap bitmap(80, 80);
    platform::Canvas canvas(bitmap);
    canvas.NewPath();
    canvas.Circle(40, 40, 18);
    canvas.Fill(0x40D080);
    return bitmap;
}

// Wider than any texture limit: a horizontal ramp from black to white.
Bitmap WidePicture() {
    Bitmap bitmap(5000, 24);
    for (int x = 0; x < bitmap.Width(); ++x) {
        const uint32_t level = static_cast<uint32_t>(x * 255 / (bitmap.Width() - 1));
        for (int y = 0; y < bitmap.Height(); ++y)
            bitmap.SetPixel(x, y, 0xFF000000 | level << 16 | level << 8 | level);
    }
    return bitmap;
}

void BuildCard(int width, int height) {
    const double unit = width / 480.0;
    auto place = [unit](const GpuSpritePtr& view, double x, double y) {
        view->x = x * unit;
        view->y = y * unit;
        view->scaleX *= unit;
        view->scaleY *= unit;
    };
    GpuRenderer::whiteFade = 0.12;

    const Bitmap red = Solid(40, 40, 0xFFE03030);
    place(GpuRenderer::AddUiView(&red), 10, 10);

    const Bitmap frame = FramePicture();
    GpuSpritePtr border = GpuRenderer::AddUiView(&frame);
    border->texture->shapeKind = GpuTexture::BORDER;
    border->width = 120;
    border->height = 60;
    place(border, 60, 10);

    const Bitmap white = Solid(40, 40, 0xFFFFFFFF);
    GpuSpritePtr faded = GpuRenderer::AddUiView(&white);
    faded->alpha = 0.5;
    place(faded, 190, 10);

    const Bitmap bar = Solid(60, 12, 0xFF20A040);
    place(GpuRenderer::AddUiView(&bar), 240, 24);
    const Bitmap orange = Solid(40, 40, 0xFFC06010);
    GpuSpritePtr additive = GpuRenderer::AddUiView(&orange);
    additive->additive = true;
    place(additive, 250, 10);

    const Bitmap grey = Solid(40, 40, 0xFF505050);
    GpuSpritePtr glowing = GpuRenderer::AddUiView(&grey);
    glowing->glowPass = true;
    place(glowing, 310, 10);

    GpuSpritePtr text = GpuRenderer::CreateTextView(true, "Arial", 16 * unit, static_cast<int>(200 * unit),
                                                    static_cast<int>(50 * unit), 0xFFFFFF);
    text->text = "Tessaric 12.5 km\nline two: 0123";
    text->x = 10 * unit;
    text->y = 90 * unit;

    const Bitmap yellow = Solid(80, 20, 0xFFE0D020);
    GpuSpritePtr turned = GpuRenderer::AddUiView(&yellow);
    turned->rotation = 30;
    place(turned, 270, 90);

    const Bitmap disc = DiscPicture();
    place(GpuRenderer::AddUiView(&disc, true), 380, 80);

    const Bitmap wide = WidePicture();
    GpuSpritePtr downscaled = GpuRenderer::AddUiView(&wide);
    downscaled->scaleX = 0.09;
    place(downscaled, 10, 200);
    (void)height;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) return Usage();
    if (options->maxTexture > 0) platform::SetDebugMaxTextureSize(options->maxTexture);
    if (options->window) {
        platform::WindowStageResult window = platform::CreateWindowStage(options->width, options->height);
        if (!window.stage) {
            std::fprintf(stderr, "render-card: cannot open a window: %s\n", window.error.c_str());
            return 1;
        }
        platform::Stage::Install(std::move(window.stage));
    } else {
        platform::Stage::Install(std::make_unique<platform::HeadlessStage>(options->width, options->height));
    }
    if (!platform::InstallRunGpu(!options->window, false, false)) {
        std::fputs("render-card: no GPU stage\n", stderr);
        return 1;
    }
    std::optional<Bitmap> presented;
    platform::SetPresentSink([&presented](const Bitmap& frame) { presented = frame; });

    GpuRenderer::AttachStage();
    GpuRenderer::RequestContext();
    for (int turn = 0; turn < 10 && !GpuRenderer::contextReady && !GpuRenderer::contextErrorText; ++turn) {
        platform::ResultQueue::Poll(true);
    }
    if (!GpuRenderer::contextReady) {
        std::fprintf(stderr, "render-card: no GPU context: %s\n",
                     GpuRenderer::contextErrorText.value_or("").c_str());
        return 1;
    }
    BuildCard(options->width, options->height);
    GpuRenderer::theContext3D->counters = {};
    GpuRenderer::Render(1, 72, 0, 0, 0);
    const platform::GpuCounters counters = GpuRenderer::theContext3D->counters;

    int status = 0;
    const auto png = presented ? platform::EncodePng(*presented) : std::nullopt;
    if (!png) {
        std::fputs("render-card: no frame was presented\n", stderr);
        status = 1;
    } else if (auto written = platform::fs::WriteFile(
                   options->out, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
               !written.Ok()) {
        std::fprintf(stderr, "render-card: cannot write %s: %s\n", options->out.c_str(),
                     written.message.c_str());
        status = 1;
    }
    std::printf("profile: %s\n", platform::ProfileName(GpuRenderer::theContext3D->Profile()));
    std::printf("maxTextureSize: %d\n", GpuTexture::maxTextureSize);
    std::printf("draw calls: %d\n", counters.draws);
    std::printf("MB Gpu-2D: %.2f\n", static_cast<double>(GpuTexture::textureBytes) / (1024.0 * 1024.0));

    GpuRenderer::DisposeContext();
    GpuRenderer::Reset();
    platform::SetPresentSink(nullptr);
    platform::RemoveGpuStages();
    platform::Stage::Reset();
    return status;
}
