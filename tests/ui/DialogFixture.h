#pragma once
// The renderer started headless at 1280 x 720, on the recording GPU or on llvmpipe, with the class-wide state
// of dialogs, the UI language, the asset package, the 2D list and the test clock reset around each test.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "fixture/HeadlessRenderer.h"
#include "platform/display_list.h"
#include "platform/gpu.h"
#include "platform/gpu_recording.h"
#include "platform/graphics2d.h"
#include "platform/timers.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "ui/Assets.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"
#include "ui/TextRenderer.h"
#include "viewer/ViewerConfig.h"

class DialogFixture : public ::testing::Test {
protected:
    static constexpr int W = 1280;
    static constexpr int H = 720;

    void SetUp() override {
        ResetAll();
        Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
        platform::SetTestClock(0);
    }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        HeadlessRenderer::Reset();
        MessageDialog::Reset();
        Localizer::Reset();
        Assets::state.Reset();
        TextRenderer::state.Reset();
        platform::DisplayList::Reset();
        platform::ClearTestClock();
    }

    // The renderer on the recording GPU; its context.
    platform::RecordingGpuContext* StartRecording(int width = W, int height = H) {
        auto stage = std::make_unique<platform::RecordingGpuStage>();
        platform::RecordingGpuStage* recording = stage.get();
        if (!HeadlessRenderer::Start(std::move(stage), width, height)) return nullptr;
        return recording->lastContext.get();
    }

    // The bitmap a view will upload (views upload at their first draw).
    static const platform::Bitmap& PictureOf(const GpuSpritePtr& view) {
        return *view->texture->pendingBitmap;
    }

    // The three forms of the program: a message with Cancel only, a question with both buttons, a hint with
    // OK only.
    enum class Form { INFO, QUESTION, HINT };
    static std::unique_ptr<MessageDialog> Make(Form form, int lines = 1,
                                               std::optional<std::string> picture = std::nullopt) {
        switch (form) {
            case Form::INFO:
                return std::make_unique<MessageDialog>(0.6, "Connecting to the server", true, lines);
            case Form::QUESTION:
                return std::make_unique<MessageDialog>(0.6, "Delete the stored site?", false, lines,
                                                       "Sil;Delete;حذف");
            case Form::HINT:
                return std::make_unique<MessageDialog>(0.6, "Bend your head to go back", false, lines,
                                                       "Tamam;OK", "CHECK", 0x50FF50, 0xFF5050, "left", true,
                                                       picture);
        }
        return nullptr;
    }
};
