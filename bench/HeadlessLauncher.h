// A started launcher on a headless stage with a scripted device extension, for benchmarks that drive the
// viewer directly; its destructor undoes what the run left in class-wide state.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "platform/device_extension.h"
#include "platform/page_params.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"

class HeadlessLauncher {
public:
    HeadlessLauncher(int width, int height, std::initializer_list<std::pair<const char*, const char*>> params) {
        platform::Stage::Install(std::make_unique<platform::HeadlessStage>(width, height));
        platform::Gyroscope::Install(std::make_unique<platform::ScriptableDeviceExtension>("", false));
        for (const auto& [name, value] : params) platform::PageParams::Set(name, value);
        launcher = std::make_unique<Launcher>();
        platform::Stage::Start();
    }
    ~HeadlessLauncher() {
        launcher.reset();
        platform::Stage::Reset();
        platform::Gyroscope::Reset();
        platform::PageParams::Reset();
        PanoramaViewer::Reset();
        GpuRenderer::Reset();
    }
    HeadlessLauncher(const HeadlessLauncher&) = delete;
    HeadlessLauncher& operator=(const HeadlessLauncher&) = delete;

    PanoramaViewer& Get() { return *launcher->viewer; }

private:
    std::unique_ptr<Launcher> launcher;
};
