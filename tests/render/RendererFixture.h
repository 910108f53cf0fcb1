/*
 * Gives renderer tests a simulated platform: a test clock at 0, a kept log, fixed system
 * information, and a GPU stage whose contexts tests can inspect. Start takes the renderer through
 * its startup in the order stage, GPU stage, attach, context request, queue poll. Tests then move
 * time by hand and look at the log or the recorded context. The static state is shared by the
 * whole process, which is why it is cleared on both sides of a test.
 */
#pragma once
// A renderer on the recording GPU over a headless stage, with every class-wide state it touches reset before
// and after each test.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "fixture/HeadlessRenderer.h"
#include "menu/MenuScreen.h"
#include "platform/device_extension.h"
#include "platform/gpu.h"
#include "platform/gpu_recording.h"
#include "platform/log.h"
#include "platform/result_queue.h"
#include "platform/stage.h"
#include "platform/system_info.h"
#include "platform/timers.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "viewer/CardboardParams.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

class RendererFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: ResetAll also turns log keeping off and clears the test clock, which
        // would undo the lines below.
        ResetAll();
        platform::SetLogKeep(true);
        platform::SetTestClock(0);
        platform::SystemInfo::Override(std::nullopt, std::string("Linux"), 96.0);
    }
    void TearDown() override { ResetAll(); }

    // Leaves the members gpu and extension as they are. A test that resets midway and wants a new
    // GPU stage sets gpu to null itself, as Start installs one only while it is null.
    static void ResetAll() {
        HeadlessRenderer::Reset();
        CardboardParams::Reset();
        PanoramaViewer::Reset();
        MenuScreen::Reset();
        HeadTracker::Reset();
        platform::Gyroscope::Reset();
        platform::SetDebugMaxTextureSize(0);
        platform::SetPresentSink(nullptr);
        platform::ClearTestClock();
        platform::ClearLog();
        platform::SetLogKeep(false);
    }

    void InstallStage(int width, int height) {
        platform::Stage::Install(std::make_unique<platform::HeadlessStage>(width, height));
    }

    platform::RecordingGpuStage& InstallGpu() {
        auto made = std::make_unique<platform::RecordingGpuStage>();
        // The raw pointer is taken before the move, since ownership then passes to the platform
        // and made is left empty.
        gpu = made.get();
        platform::InstallGpuStage(std::move(made));
        return *gpu;
    }

    // The extension's screen description, as a phone would report it.
    platform::ScriptableDeviceExtension& InstallExtension() {
        auto made = std::make_unique<platform::ScriptableDeviceExtension>("", false);
        extension = made.get();
        platform::Gyroscope::Install(std::move(made));
        return *extension;
    }

    // Attaches, requests and delivers a context; the context as the recording GPU made it.
    platform::RecordingGpuContext* Start(int width = 640, int height = 360) {
        InstallStage(width, height);
        // A test may call InstallGpu earlier to prepare the stage; that one is then kept.
        if (gpu == nullptr) InstallGpu();
        GpuRenderer::AttachStage();
        GpuRenderer::RequestContext();
        // The requested context arrives through the result queue, so without this poll the
        // renderer would not have it yet.
        platform::ResultQueue::Poll();
        return gpu->lastContext.get();
    }

    // Moves the test clock on and fires the timers that fall due.
    static void AdvanceClock(int toMs) {
        // The clock moves first, so that a timer callback reading it sees the new time. The
        // argument is an absolute time, not a step: 100 and then 150 advances by 50.
        platform::SetTestClock(toMs);
        platform::Timers::FireDue(toMs);
    }

    // Matches a whole entry, not part of one, and relies on the log keeping that SetUp turns on.
    static bool Logged(const std::string& line) {
        const auto entries = platform::LogEntries();
        return std::find(entries.begin(), entries.end(), line) != entries.end();
    }

    static platform::Bitmap Solid(int width, int height, uint32_t argb) {
        platform::Bitmap bitmap(width, height);
        bitmap.Fill(argb);
        return bitmap;
    }

    static GpuSpritePtr UiView(int width, int height, uint32_t argb, bool crop = false) {
        // The bitmap is a local, so the pointer passed on is valid only until this function
        // returns.
        const platform::Bitmap bitmap = Solid(width, height, argb);
        return GpuRenderer::AddUiView(&bitmap, crop);
    }

    platform::RecordingGpuStage* gpu = nullptr;
    platform::ScriptableDeviceExtension* extension = nullptr;
};
