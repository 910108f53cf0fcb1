// The flat main menu's tiled background and its glowing title logo.
#include <algorithm>
#include <cmath>

#include "menu/MenuScreen.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/AppResources.h"
#include "ui/Localizer.h"
#include "ui/NumberText.h"

namespace {

// The background picture scaled to half the short side and repeated across the window's width.
std::optional<platform::Bitmap> BackgroundBitmap(int shortSide, int windowWidth) {
    auto picture = AppResources::GetPicture(shortSide >= 1000 ? AppResources::BGR_BIG_JPG : AppResources::BGR_JPG);
    if (!picture || picture->Width() < 1) return std::nullopt;
    const double scale = shortSide * 0.5 / picture->Width();
    const int w = std::max(1, NumberText::ToInt(picture->Width() * scale));
    const int h = std::max(1, NumberText::ToInt(picture->Height() * scale));
    const platform::Bitmap scaled = platform::ScaleBitmap(*picture, w, h, scale, scale, true);
    platform::Bitmap row(std::max(1, windowWidth), h);
    row.Fill(0xFF000000);
    {
        platform::Canvas canvas(row);
        for (int x = 0; x < windowWidth; x += w) canvas.DrawBitmap(scaled, x, 0);
    }
    return row;
}

}  // namespace

int MenuScreen::GlowQuality(double k) {
    const int passes = std::max(1, NumberText::ToInt(std::sqrt(16 * k)));
    return k < 0.25 ? std::max(3, passes) : passes;
}

platform::Bitmap MenuScreen::TitleLogoBitmap(const platform::Bitmap& picture, double k) {
    // Black lettering whose opacity is the picture's green channel.
    platform::Bitmap lettering(picture.Width(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t green = platform::Unpremultiply(picture.GetPixel(x, y)) >> 8 & 0xFF;
            lettering.SetPixel(x, y, green << 24);
        }
    }
    lettering.MarkDirty();
    const int w = std::max(1, NumberText::ToInt(picture.Width() * k));
    const int h = std::max(1, NumberText::ToInt(picture.Height() * k));
    platform::Bitmap logo = platform::ScaleBitmap(lettering, w, h, k, k, true);
    platform::DropShadow glow;
    glow.distance = 0;
    glow.color = 0xFFFFFF;
    glow.alpha = 0.7;
    glow.strength = 2;
    glow.blurX = glow.blurY = 16 * k;
    glow.quality = GlowQuality(k);
    platform::ApplyDropShadow(logo, glow);
    return logo;
}

bool MenuScreen::BuildBackground() {
    const int s = std::min(windowWidth, windowHeight);
    if (!backgroundView) {
        if (auto row = BackgroundBitmap(s, windowWidth)) {
            backgroundView = GpuRenderer::AddSceneView(&*row);
            NameView(backgroundView, "mainBgrTextureBitmap");
            (void)GpuRenderer::MoveView(backgroundView, 1);
            backgroundView->x = windowX;
            backgroundView->y = windowY + GetListY();
            needsRedraw = true;
        }
    }
    if (!titleLogoView) {
        const bool big = s >= 1000;
        const double refWidth = big ? 768 : 360;
        const double refHeight = big ? 640 : 300;
        const double k = s * 0.5 / refWidth;
        const int language = Localizer::state.language;
        const char* name = language == Localizer::LANGUAGE_TURKISH  ? AppResources::TITLE_TR_GIF
                           : language == Localizer::LANGUAGE_ARABIC ? AppResources::TITLE_AR_GIF
                                                                    : AppResources::TITLE_EN_GIF;
        if (auto picture = AppResources::GetPicture(name); picture && picture->Width() > 0 && k > 0) {
            const platform::Bitmap logo = TitleLogoBitmap(*picture, k);
            titleLogoView = GpuRenderer::AddSceneView(&logo);
            NameView(titleLogoView, "mainTitleTextureBitmap");
            if (backgroundView) {
                (void)GpuRenderer::BringViewToFront(backgroundView);
                (void)GpuRenderer::BringViewToFront(titleLogoView);
            }
            const double m = s * 0.5 / logo.Width();
            titleLogoView->scaleX = titleLogoView->scaleY = m;
            titleLogoView->x = windowX + (windowWidth - m * logo.Width()) / 2;
            titleLogoView->y = windowY + GetListY() + refHeight * k * 0.04;
            needsRedraw = true;
        }
    }
    backgroundReady = backgroundView && titleLogoView;
    return needsRedraw;
}
