// The start screens of the web embedding (map page, start overlay) and the site overlays (title bar, start
// logo, stereo badge). The title bar is built; the others are neutral bodies until they are.
#include <cmath>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "platform/display_list.h"
#include "platform/graphics2d.h"
#include "platform/stage.h"
#include "platform/text.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Localizer.h"

namespace {

constexpr double TITLE_BAR_ALPHA = 0.5;
constexpr int MAX_TEXTURE_SIDE = 2048;
constexpr double TITLE_SHRINK = 0.9;

}  // namespace

void PanoramaViewer::DrawMapPage(bool) {}

void PanoramaViewer::DrawStartOverlay() {}

void PanoramaViewer::BuildTitleBar() {
    RemoveTitleBar();
    if (startedInMenu || !siteTitle || siteTitle->empty()) return;
    const int stageWidth = platform::Stage::Width();
    const int stageHeight = platform::Stage::Height();
    double w = stageWidth;
    if (w < 1) return;
    while (w < 500) w *= 2;
    double barHeight = 55 * w / 1152;
    double fontSize = 45 * w / 1152;
    if (barHeight < 1) return;
    platform::TextField field;
    platform::TextFormat format;
    format.font = "Times New Roman";
    format.bold = true;
    format.align = platform::TextAlign::CENTER;
    const auto layOut = [&] {
        format.size = fontSize;
        field.SetFormat(format);
        field.SetBox(w, barHeight);
    };
    layOut();
    field.SetText(Localizer::Translate(*siteTitle));
    // A long title shrinks with its bar; the bound keeps a 1-pixel font from looping for ever.
    while (field.TextWidth() > w && fontSize > 1 && barHeight >= 1) {
        fontSize *= TITLE_SHRINK;
        barHeight *= TITLE_SHRINK;
        layOut();
    }
    int height = std::max(2, static_cast<int>(std::ceil(barHeight)));
    if (height % 2 != 0) ++height;
    platform::Bitmap bar(static_cast<int>(w), height);
    bar.Fill(0xFFFFFFFF);
    {
        platform::Canvas canvas(bar);
        field.Draw(canvas, 0, (height - field.TextHeight()) / 2 - platform::TEXT_FIELD_GUTTER);
    }
    const double s = stageWidth / w;
    if (!(w * s > 1 && height * s > 1)) return;
    if (shell.gpuActive) {
        const double k = w * s < MAX_TEXTURE_SIDE ? 1 : MAX_TEXTURE_SIDE / (w * s);
        const int scaledWidth = std::max(1, static_cast<int>(std::lround(w * s * k)));
        const int scaledHeight = std::max(1, static_cast<int>(std::lround(height * s * k)));
        platform::Bitmap scaled(scaledWidth, scaledHeight);
        scaled.Fill(0xFFFFFFFF);
        {
            platform::Canvas canvas(scaled);
            canvas.Scale(s * k, s * k);
            canvas.DrawBitmap(bar);
        }
        titleBarView = GpuRenderer::AddUiView(&scaled);
        titleBarView->alpha = TITLE_BAR_ALPHA;
        titleBarView->scaleX = titleBarView->scaleY = 1 / k;
        titleBarView->x = 0;
        titleBarView->y = stageHeight;
    } else if (!wantGpu) {
        titleBarBitmap = std::make_shared<platform::DisplayObject>();
        titleBarBitmap->bitmap = std::make_shared<const platform::Bitmap>(std::move(bar));
        titleBarBitmap->scaleX = titleBarBitmap->scaleY = s;
        titleBarBitmap->alpha = TITLE_BAR_ALPHA;
        titleBarBitmap->x = 0;
        titleBarBitmap->y = stageHeight;
        viewerSprite->AddChild(titleBarBitmap);
    }
}

bool PanoramaViewer::HasTitleBar() { return titleBarView != nullptr || titleBarBitmap != nullptr; }

bool PanoramaViewer::AnimateTitleBar() {
    const double t = FrameClock::state.now - titleShowTime;
    if (t < 0) return false;
    const double stageHeight = platform::Stage::Height();
    double h = 0;
    if (titleBarView) h = titleBarView->height * titleBarView->scaleY;
    if (titleBarBitmap && titleBarBitmap->bitmap) h = titleBarBitmap->bitmap->Height() * titleBarBitmap->scaleY;
    double y = stageHeight - h;
    if (t < TITLE_UP_TIME) {
        y = stageHeight - h * t / TITLE_UP_TIME;
    } else if (t >= SHOW_TITLE_TIME_OUT - TITLE_UP_TIME && t < SHOW_TITLE_TIME_OUT) {
        y = stageHeight - h * (SHOW_TITLE_TIME_OUT - t) / TITLE_UP_TIME;
    } else if (t >= SHOW_TITLE_TIME_OUT) {
        RemoveTitleBar();
        return true;
    }
    if (titleBarView) titleBarView->y = y;
    if (titleBarBitmap) titleBarBitmap->y = y;
    return true;
}

void PanoramaViewer::RemoveTitleBar() {
    if (titleBarView) GpuRenderer::RemoveView(titleBarView, true);
    titleBarView.reset();
    if (titleBarBitmap && titleBarBitmap->Parent() != nullptr) titleBarBitmap->Parent()->RemoveChild(titleBarBitmap.get());
    titleBarBitmap.reset();
}

void PanoramaViewer::SetStartLogo(const platform::Bitmap&) {}

void PanoramaViewer::ScaleStartLogo() {}

void PanoramaViewer::ShowStartLogo() {}

void PanoramaViewer::HideStartLogo() {}

void PanoramaViewer::RemoveStartLogo() {}

void PanoramaViewer::RemoveLogo() {}

bool PanoramaViewer::HasStartLogo() { return false; }

void PanoramaViewer::SetStereoBadge(const platform::Bitmap&) {}
