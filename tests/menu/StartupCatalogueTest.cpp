// The menu's frame step loads the catalogue once its background exists, with the settings file read first and,
// without content hosts, the installed demo sites as the local content base; the exiting event writes the
// settings file.
#include "app/AppTestFixture.h"
#include "platform/gpu_recording.h"

#include "platform/filesystem.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

class StartupCatalogueTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        platform::RemoveGpuStages();
        const char* tmp = std::getenv("TESSARIC_TEST_TMP");
        storage =
            std::filesystem::path(tmp ? tmp : "/tmp") / ("startup-catalogue-" + std::to_string(::getpid()));
        std::filesystem::remove_all(storage);
        platform::fs::RootOptions roots;
        roots.dataDir = TESSARIC_APP_DIR;
        roots.storageDir = storage.string();
        ASSERT_FALSE(platform::fs::ConfigureRoots(roots).has_value());
    }
    void TearDown() override {
        AppTest::TearDown();
        platform::RemoveGpuStages();
        std::filesystem::remove_all(storage);
    }
    std::filesystem::path storage;
};

TEST_F(StartupCatalogueTest, TheMenuLoadsTheCatalogueAndExitWritesTheSettings) {
    ASSERT_TRUE(
        platform::fs::WriteFile(storage / "localUrls", "360_DEMO_MONO\nLANGUAGE = 0\nSHOW_TWIN = false")
            .Ok());
    platform::InstallGpuStage(std::make_unique<platform::RecordingGpuStage>());
    StartApp();
    ASSERT_NE(MenuScreen::catalogue, nullptr);
    const Catalogue& catalogue = *MenuScreen::catalogue;
    EXPECT_FALSE(catalogue.loadStarted);  // the frame step loads it, not the start
    ASSERT_TRUE(MenuScreen::levels.has_value());
    EXPECT_EQ(MenuScreen::levels->size(), 6u);
    EXPECT_TRUE(ContentDownload::state.baseUrl.empty());  // no content hosts: no content base
    Steps(3);
    EXPECT_TRUE(catalogue.loadStarted);
    EXPECT_NE(MenuScreen::netMonitor, nullptr);
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_TURKISH);  // the file's, over the system's
    EXPECT_FALSE(MenuScreen::showTwin);
    const auto& panoramas = Catalogue::state.panoramaItems;
    ASSERT_GE(panoramas.size(), 2u);
    EXPECT_EQ(panoramas.back(), Catalogue::state.testRoomItem);
    EXPECT_EQ(catalogue.resolveIndex, static_cast<int>(panoramas.size()));
    const std::string base =
        "file://" + (std::filesystem::path(TESSARIC_APP_DIR) / "data" / "demo").generic_string() + "/360_";
    for (const MenuItem* item : panoramas) {
        ASSERT_TRUE(item->contentUrl.has_value());
        EXPECT_TRUE(item->contentUrl->starts_with(base)) << *item->contentUrl;
        EXPECT_TRUE(item->available);
    }
    EXPECT_EQ(*Catalogue::state.downloadedSites, std::vector<std::string>{"360_DEMO_MONO"});

    platform::Stage::DispatchExiting();
    auto read = platform::fs::ReadFile(storage / "localUrls");
    ASSERT_TRUE(read.Ok());
    EXPECT_TRUE(read.bytes.starts_with("360_DEMO_MONO\nLANGUAGE = 0\nSHOW_MENU = true\nSHOW_TWIN = false\n"));
    EXPECT_NE(read.bytes.find("\nVIEWER = cardboard2\n"), std::string::npos);  // no VIEWER line was read
}

TEST_F(StartupCatalogueTest, TheDirectStartReadsAndWritesNoSettings) {
    StartPanorama();
    EXPECT_EQ(MenuScreen::catalogue, nullptr);
    platform::Stage::DispatchExiting();
    EXPECT_FALSE(std::filesystem::exists(storage / "localUrls"));
}

}  // namespace
