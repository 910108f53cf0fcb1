// Dialogs, icons and the 2D overlay, against the 16.7 ms frame: a layout runs on input (every focus change,
// answer, resize and change of language), so it must be a small part of a frame.
// - BM_DialogLayout: LayoutAt of each form (0 Cancel only; 1 both buttons on two lines; 2 a hint with a
//   picture) at 1280 x 720 (range 0) and 2560 x 1440 (range 1), with the text, the three bitmaps and the
//   views, on the recording GPU; ms per layout.
// - BM_IconDraw: DrawIcon and the shape drawn into a 128-pixel bitmap, for each of the 22 icons in style 0;
//   us per icon.
// - BM_OverlayFrame: one frame of the stage's 2D list over the GPU frame at 1920 x 1080 on llvmpipe: range 1
//   the list changed (drawn and uploaded), range 0 unchanged (the texture drawn again); ms per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixture/HeadlessRenderer.h"
#include "platform/display_list.h"
#include "platform/display_overlay.h"
#include "platform/gpu.h"
#include "platform/gpu_recording.h"
#include "platform/graphics2d.h"
#include "platform/image_encoder.h"
#include "render/GpuRenderer.h"
#include "ui/Assets.h"
#include "ui/IconPainter.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"
#include "ui/TextRenderer.h"
#include "ui/TooltipButton.h"

namespace {

// A hint picture of photographic size in the asset package.
bool LoadHintPicture() {
    platform::Bitmap picture(640, 480);
    platform::FillNoise(picture, 7);
    const auto png = platform::EncodePng(picture);
    if (!png) return false;
    const auto package =
        Assets::WritePackage({{"HINT_JPG", Assets::Kind::PICTURE,
                               std::string(reinterpret_cast<const char*>(png->data()), png->size())}});
    return package && Assets::LoadFromBytes(*package);
}

std::unique_ptr<MessageDialog> MakeForm(int form) {
    switch (form) {
        case 0:
            return std::make_unique<MessageDialog>(0.6, "The server is not responding.", true);
        case 1:
            return std::make_unique<MessageDialog>(
                1, "Delete the stored site? All of its files are removed from the device.", false, 2,
                "Sil;Delete;حذف");
        default:
            return std::make_unique<MessageDialog>(0.8, "Bend your head down to go back.", false, 1,
                                                   "Tamam;OK", "CHECK", 0x50FF50, 0xFF5050, "left", true,
                                                   "HINT_JPG");
    }
}

void BM_DialogLayout(benchmark::State& state) {
    HeadlessRenderer::Reset();
    const bool large = state.range(1) == 1;
    const int width = large ? 2560 : 1280, height = large ? 1440 : 720;
    if (!HeadlessRenderer::Start(std::make_unique<platform::RecordingGpuStage>(), width, height) ||
        !LoadHintPicture()) {
        state.SkipWithError("no recording GPU or asset package");
        return;
    }
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    const std::unique_ptr<MessageDialog> dialog = MakeForm(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        dialog->LayoutAt(width, height);
        benchmark::DoNotOptimize(dialog->panelSprite.get());
    }
    dialog->Dispose();
    const char* forms[] = {"Cancel only", "both buttons, two lines", "hint with a picture"};
    state.SetLabel(std::string(forms[state.range(0)]) + (large ? ", 2560 x 1440" : ", 1280 x 720") +
                   "; goal: a small part of 16.7 ms");
    HeadlessRenderer::Reset();
    Assets::state.Reset();
    TextRenderer::state.Reset();
    Localizer::Reset();
}
BENCHMARK(BM_DialogLayout)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_IconDraw(benchmark::State& state) {
    const std::string_view name = IconPainter::NAMES[state.range(0)];
    platform::Bitmap target(128 * 2, 128);
    for (auto _ : state) {
        std::memset(target.Data(), 0, static_cast<size_t>(target.Stride()) * target.Height());
        target.MarkDirty();
        platform::DrawShape(target, IconPainter::DrawIcon(name, 0, 128));
        benchmark::DoNotOptimize(target.Data());
    }
    state.SetLabel(std::string(name));
}
BENCHMARK(BM_IconDraw)->DenseRange(0, 21)->Unit(benchmark::kMicrosecond);

// Four tooltip buttons with their labels and a page-sized picture, as the 2D list holds them over a site.
std::vector<std::unique_ptr<TooltipButton>> FillList() {
    std::vector<std::unique_ptr<TooltipButton>> buttons;
    auto page = std::make_shared<platform::DisplayObject>();
    auto picture = std::make_shared<platform::Bitmap>(800, 500);
    platform::FillNoise(*picture, 3);
    page->bitmap = picture;
    page->x = 560;
    page->y = 290;
    platform::DisplayList::Root()->AddChild(page);
    for (int i = 0; i < 4; ++i) {
        auto button = std::make_unique<TooltipButton>();
        auto icon = std::make_shared<platform::Bitmap>(48, 48);
        platform::DrawShape(*icon, IconPainter::DrawIcon(IconPainter::PAUSE, 0, 48));
        auto child = std::make_shared<platform::DisplayObject>();
        child->bitmap = icon;
        button->sprite->AddChild(child);
        button->sprite->x = 200 + 400 * i;
        button->sprite->y = 40;
        button->sprite->alpha = 0.8;
        button->SetTooltip("Pause Audio");
        button->ShowTooltip(true);
        platform::DisplayList::Root()->AddChild(button->sprite);
        buttons.push_back(std::move(button));
    }
    return buttons;
}

void BM_OverlayFrame(benchmark::State& state) {
    HeadlessRenderer::Reset();
    if (!HeadlessRenderer::Start(platform::CreateHeadlessGpuStage(), 1920, 1080)) {
        state.SkipWithError("no EGL surfaceless context");
        return;
    }
    const auto buttons = FillList();
    platform::GpuContext& context = *GpuRenderer::theContext3D;
    platform::DisplayOverlay overlay;
    const bool changing = state.range(0) == 1;
    int frame = 0;
    for (auto _ : state) {
        if (changing) buttons[0]->sprite->x = 200 + (++frame % 2);
        benchmark::DoNotOptimize(overlay.DrawOver(context, *platform::DisplayList::Root(), 1920, 1080));
    }
    // The drawing ends before the next benchmark starts.
    (void)context.ReadBackBuffer();
    state.SetLabel(changing ? "changed: drawn and uploaded" : "unchanged: drawn again, goal near zero");
    HeadlessRenderer::Reset();
    TextRenderer::state.Reset();
}
BENCHMARK(BM_OverlayFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
