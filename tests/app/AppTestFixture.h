#pragma once
// A viewer started in process on the headless stage, on freshly reset class-wide state: the system language,
// the page parameters and the sensor extension's answer are set before start-up runs. The panoramas it opens
// lie on a scripted server of the test, whose level-0 files are empty: a visit starts, asks for its first
// file and gets no picture, and nothing else is contacted.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/ContentStorage.h"
#include "content/FrameClock.h"
#include "menu/Catalogue.h"
#include "menu/MenuScreen.h"
#include "menu/QrScanner.h"
#include "menu/SettingsScreen.h"
#include "platform/PlatformFixture.h"
#include "render/GpuRenderer.h"
#include "support/ScriptedServer.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"
#include "viewer/CardboardParams.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

class AppTest : public ::testing::Test {
public:
    // What the run starts with.
    struct StartParams {
        std::string systemLanguage = "en";
        std::vector<std::string> pageParams;  // "NAME=VALUE" or "NAME"
        std::optional<platform::SystemInfoResult> systemInfo = platform::SystemInfoResult{};  // none: null
        double stageFrameRate = 60;
        int width = 640;
        int height = 480;
    };

protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override {
        launcher.reset();
        ResetAll();
        siteServer.reset();
    }

    static void ResetAll() {
        ResetPlatform();
        platform::ClearTestClock();
        PanoramaViewer::Reset();
        GpuRenderer::Reset();
        ViewerConfig::Reset();
        CardboardParams::Reset();
        FrameClock::Reset();
        Localizer::Reset();
        SensorHeadTracker::Reset();
        MenuScreen::Reset();
        Catalogue::Reset();
        SettingsScreen::Reset();
        QrScanner::Reset();
        MessageDialog::Reset();
        ContentDownload::Reset();
        ContentStorage::Reset();
    }

    // Installs the headless stage and the scriptable extension, makes the launcher and runs start-up.
    void Start(const StartParams& params) {
        auto stage = std::make_unique<platform::HeadlessStage>(params.width, params.height);
        platform::Stage::Install(std::move(stage));
        platform::Stage::SetFrameRate(params.stageFrameRate);
        auto extension = std::make_unique<platform::ScriptableDeviceExtension>("", false);
        extension->systemInfo.Set(params.systemInfo);
        platform::Gyroscope::Install(std::move(extension));
        platform::SystemInfo::Override(params.systemLanguage, std::nullopt, std::nullopt);
        for (const auto& param : params.pageParams) ASSERT_TRUE(platform::PageParams::Add(param)) << param;
        launcher = std::make_unique<Launcher>();
        platform::Stage::Start();
    }

    // The folder URL of a panorama on the test's server ("T1" or "T2").
    std::string PanoramaUrl(const std::string& id = "T1") {
        if (!siteServer) {
            siteServer = std::make_unique<ScriptedServer>();
            for (const char* served : {"T1", "T2"})
                siteServer->Serve(std::string("/plume-mobile/360_") + served + "/1000.dat", "");
        }
        return siteServer->Url("/plume-mobile/360_" + id + "/");
    }

    // The direct start of a site folder: panorama mode from the first frame.
    void StartPanorama(int width = 640, int height = 480) {
        StartParams params;
        params.width = width;
        params.height = height;
        params.pageParams = {"dir=" + PanoramaUrl()};
        Start(params);
    }

    void StartApp() { Start(StartParams{}); }

    static bool Step() { return platform::Stage::Step(); }
    static void Steps(int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(Step());
    }
    static int DrawEvents() { return platform::Stage::Summary().drawEvents; }

    PanoramaViewer& Viewer() { return *launcher->viewer; }
    static PanoramaViewer::ShellState& Shell() { return PanoramaViewer::shell; }

    std::unique_ptr<Launcher> launcher;
    std::unique_ptr<ScriptedServer> siteServer;
};
