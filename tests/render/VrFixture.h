#pragma once
// The renderer in VR with a viewer on a phone-like screen: the density, the viewer and the VR mode are set
// before the stage attaches, so that the context's arrival lays the viewer out as it does in the app.

#include <cmath>
#include <string_view>

#include "render/RendererFixture.h"

class VrFixture : public RendererFixture {
protected:
    static constexpr double PHONE_DPI = 400;

    // Everything reset, for a second layout within one test.
    void Fresh() {
        ResetAll();
        gpu = nullptr;
        extension = nullptr;
    }

    // Attaches in VR and delivers the context; the eye views are built by the first frame.
    platform::RecordingGpuContext* EnterVr(std::string_view viewer, int width, int height,
                                           double dpi = PHONE_DPI) {
        platform::SystemInfo::Override(std::nullopt, std::string("Linux"), dpi);
        GpuRenderer::vrMode = true;
        ViewerConfig::SelectViewer(viewer);
        return Start(width, height);
    }

    // The viewer's optics without distortion, chroma and vignette: the lens pass then copies the eye texture.
    static void PlainLens() {
        ViewerConfig::distortionK1 = ViewerConfig::distortionK2 = 0;
        ViewerConfig::distortionK3 = ViewerConfig::distortionK4 = 0;
        ViewerConfig::snapK1 = ViewerConfig::snapK3 = ViewerConfig::snapK4 = 0;
        ViewerConfig::chromaBlueScale = ViewerConfig::chromaRedScale = 1;
        ViewerConfig::stereoVignette = 0;
        ViewerConfig::lensRadius = 0;
        ViewerConfig::ComputeVrLayout(GpuRenderer::screenWidth, GpuRenderer::screenHeight);
    }

    static void VrFrame(int level = 1, double yaw = 0, double pitch = 0, double roll = 0) {
        GpuRenderer::Render(level, ViewerConfig::angularHeight, yaw, pitch, roll);
    }

    static GpuTexture& EyeTexture(int eye) {
        return *GpuRenderer::stereoTexture[static_cast<size_t>(eye)]->texture;
    }

    // A scene view filling a square of the given side, its top-left at (x, y) view pixels.
    static GpuSpritePtr SceneSquare(int side, uint32_t argb, double x, double y) {
        const platform::Bitmap bitmap = Solid(side, side, argb);
        GpuSpritePtr view = GpuRenderer::AddSceneView(&bitmap);
        view->x = x;
        view->y = y;
        return view;
    }
};
