// The menu screen on the recording GPU at 420 dpi (the renderer's own CPU time, no GL), for the menu
// benchmarks: every class-wide state the menu touches starts fresh and ends reset, and each frame moves a
// 60 Hz virtual clock on.
#pragma once

#include <memory>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/FrameClock.h"
#include "fixture/FrameTick.h"
#include "fixture/HeadlessRenderer.h"
#include "menu/Catalogue.h"
#include "menu/MenuItem.h"
#include "menu/MenuScreen.h"
#include "platform/gpu_recording.h"
#include "platform/log.h"
#include "render/GpuRenderer.h"
#include "ui/Localizer.h"

struct RecordingMenu {
    MenuScreen* menu = nullptr;
    double exactMs = 0;

    RecordingMenu() = default;
    RecordingMenu(const RecordingMenu&) = delete;
    RecordingMenu& operator=(const RecordingMenu&) = delete;

    // False when the renderer could not start.
    bool StartMenu(int width, int height, int language) {
        platform::SetLogToStderr(false);
        PanoramaViewer::Reset();
        MenuScreen::Reset();
        Catalogue::Reset();
        MenuItem::Reset();
        Localizer::Reset();
        ContentDownload::Reset();
        HeadlessRenderer::Reset();
        Localizer::state.language = language;
        if (!HeadlessRenderer::Start(std::make_unique<platform::RecordingGpuStage>(), width, height))
            return false;
        if (auto* recording = dynamic_cast<platform::RecordingGpuContext*>(GpuRenderer::theContext3D.get())) {
            recording->keepRecords = false;
        }
        GpuRenderer::screenDpi = 420;
        PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
        menu = PanoramaViewer::shell.menu.get();
        MenuScreen::calls.startTransition = [](std::string_view) {};
        Catalogue::state.firstStart = false;
        return true;
    }

    void Frame() {
        TickFrameClock(exactMs);
        (void)GpuRenderer::AnimateRotation(0);
        (void)menu->OnEnterFrame(false);
        GpuRenderer::needsRedraw = false;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    ~RecordingMenu() {
        PanoramaViewer::shell.menu.reset();
        MenuScreen::Reset();
        Catalogue::Reset();
        ContentDownload::Reset();
        HeadlessRenderer::Reset();
    }
};
