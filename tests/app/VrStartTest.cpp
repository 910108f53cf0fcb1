// The start option --vr [--viewer ID] in process: VR from start-up on the recording GPU, the eye views built
// by the first frames, and the scripted extension turning the head and with it the camera.
#include "app/AppTestFixture.h"

#include <algorithm>

#include "menu/SettingsScreen.h"
#include "platform/gpu_recording.h"
#include "platform/options.h"
#include "render/GpuSprite.h"

namespace {

class VrStartTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        platform::RemoveGpuStages();
    }
    void TearDown() override {
        AppTest::TearDown();
        platform::RemoveGpuStages();
    }

    // Start-up with the options, a GPU and an extension that reports the fused orientation from the start.
    void StartVr(const std::string& viewer, int width = 1280, int height = 720, bool gpu = true) {
        platform::Options::current.vr = true;
        platform::Options::current.viewer = viewer;
        if (gpu) platform::InstallGpuStage(std::make_unique<platform::RecordingGpuStage>());
        platform::Stage::Install(std::make_unique<platform::HeadlessStage>(width, height));
        auto made = std::make_unique<platform::ScriptableDeviceExtension>("", false);
        extension = made.get();
        extension->orientationSupported = extension->gyroSupported = true;
        extension->euler.Set(Euler(0));
        platform::Gyroscope::Install(std::move(made));
        platform::SystemInfo::Override(std::string("en"), std::nullopt, 400.0);
        ASSERT_TRUE(platform::PageParams::Add("dir=http://127.0.0.1/plume-mobile/360_T1/"));
        ASSERT_TRUE(platform::PageParams::Add("deb"));  // the debug overlay keeps the log lines
        launcher = std::make_unique<Launcher>();
        platform::Stage::Start();
    }

    static platform::EulerResult Euler(double yaw) {
        platform::EulerResult e;
        e.e_yaw = yaw;
        e.e_fps = 60;
        return e;
    }

    static bool Logged(const std::string& start) {
        for (const std::string& line : platform::LogEntries()) {
            if (line.starts_with(start)) return true;
        }
        return false;
    }

    platform::ScriptableDeviceExtension* extension = nullptr;
};

TEST_F(VrStartTest, StartsInVrWithTheViewerAndTheHeadTurnsTheCamera) {
    StartVr("cardboard2");
    EXPECT_TRUE(GpuRenderer::vrMode);
    EXPECT_EQ(ViewerConfig::currentViewer, "cardboard2");
    EXPECT_FALSE(GpuRenderer::viewRotated);
    EXPECT_EQ(Shell().cameraMode, PanoramaViewer::CAMERA_MODE_HEAD);
    EXPECT_EQ(FrameClock::state.frameCount, 0);
    // Through the one VR switch, with no sensor hint in the way: the option is the user's choice.
    const auto& calls = extension->calls;
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const auto& call) { return call.name == "StartFullscreenMode"; }),
              1);
    EXPECT_FALSE(SettingsScreen::state.activeDialog);
    EXPECT_FALSE(ViewerConfig::noViewerChosen);
    Steps(3);
    ASSERT_TRUE(GpuRenderer::HasEyeViews());
    EXPECT_GT(ViewerConfig::renderTextureSize, 0);
    EXPECT_EQ(Shell().viewFov, ViewerConfig::angularHeight);
    const auto ahead = GpuRenderer::viewProjection;
    extension->euler.Set(Euler(30));
    Steps(2);
    EXPECT_EQ(HeadTracker::state.heading, 30);
    EXPECT_NE(GpuRenderer::viewProjection, ahead);
    // Turning back brings the same camera again.
    extension->euler.Set(Euler(0));
    Steps(2);
    for (size_t i = 0; i < ahead.size(); ++i) EXPECT_NEAR(GpuRenderer::viewProjection[i], ahead[i], 1e-5) << i;
}

TEST_F(VrStartTest, PortraitLaysTheEyesAlongTheHeight) {
    StartVr("cardboard2", 720, 1280);
    EXPECT_TRUE(GpuRenderer::viewRotated);
    EXPECT_EQ(Shell().uiRotation, 90);
    Steps(2);
    ASSERT_TRUE(GpuRenderer::HasEyeViews());
    EXPECT_LT(GpuRenderer::stereoTexture[0]->y, GpuRenderer::stereoTexture[1]->y);
    EXPECT_EQ(GpuRenderer::stereoTexture[0]->x, GpuRenderer::stereoTexture[1]->x);
}

TEST_F(VrStartTest, AnUnknownViewerIsLoggedAndTheViewerInUseStays) {
    StartVr("no-such-viewer");
    EXPECT_TRUE(Logged("Unknown viewer id; "));
    EXPECT_TRUE(GpuRenderer::vrMode);
    EXPECT_NE(ViewerConfig::currentViewer, "no-such-viewer");
}

TEST_F(VrStartTest, WithoutAViewerTheViewerInUseIsTaken) {
    StartVr("");
    EXPECT_TRUE(GpuRenderer::vrMode);
    EXPECT_FALSE(ViewerConfig::currentViewer.empty());
    EXPECT_FALSE(SettingsScreen::state.activeDialog);
}

TEST_F(VrStartTest, WithoutTheGpuTheOptionIsIgnored) {
    StartVr("cardboard2", 640, 480, false);
    EXPECT_FALSE(GpuRenderer::vrMode);
    EXPECT_TRUE(Logged("VR start without the GPU; "));
}

}  // namespace
