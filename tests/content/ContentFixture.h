#pragma once
// Content tests on freshly reset class-wide state, with every storage root in a temporary folder of the test:
// the application storage, the runtime cache, the documents root and (unless a test drops it) a memory card.
// HTTP goes to scripted servers on 127.0.0.1 only, never through a proxy.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/ContentStorage.h"
#include "content/DownloadEvents.h"
#include "content/FrameClock.h"
#include "menu/MenuScreen.h"
#include "platform/PlatformFixture.h"
#include "support/ScopedEnv.h"

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        dir = std::filesystem::temp_directory_path() /
              ("tessaric-content-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
            env.Set(name, nullptr);
        }
        PlaceRoots(true);
    }
    void TearDown() override {
        ResetAll();
        std::filesystem::remove_all(dir);
    }

    static void ResetAll() {
        ResetPlatform();
        ContentStorage::Reset();
        ContentDownload::Reset();
        MenuScreen::Reset();
        FrameClock::Reset();
        PanoramaViewer::Reset();
    }

    // The roots below the test's folder, with or without a card; the places are found again afterwards.
    void PlaceRoots(bool withCard, const std::string& storageName = "storage") {
        env.Set("HOME", (dir / "home").c_str());
        env.Set("XDG_CACHE_HOME", (dir / "xdg-cache").c_str());
        env.Set("XDG_DOCUMENTS_DIR", (dir / "xdg-documents").c_str());
        platform::fs::RootOptions options;
        options.dataDir = (dir / "app").string();
        options.storageDir = (dir / storageName).string();
        if (withCard) options.cardDir = (dir / "card").string();
        ASSERT_FALSE(platform::fs::ConfigureRoots(options));
        ContentStorage::state.storageDirsReady = false;
    }

    // The six places, in the order of the table of places.
    enum Place { CARD_FILES, CARD_CACHE, DOCUMENTS_FILES, DOCUMENTS_CACHE, APP_STORAGE, RUNTIME_CACHE };
    static constexpr const char* PLACE_NAMES[] = {"card files",      "card cache",          "documents files",
                                                  "documents cache", "application storage", "runtime cache"};

    static std::filesystem::path PlacePath(Place place) {
        using platform::fs::Root;
        using platform::fs::RootPath;
        const std::filesystem::path app = RootPath(Root::Card) / std::string(ContentStorage::APP_FOLDER);
        switch (place) {
            case CARD_FILES:
                return app / "files";
            case CARD_CACHE:
                return app / "cache";
            case DOCUMENTS_FILES:
                return RootPath(Root::Documents) / "files";
            case DOCUMENTS_CACHE:
                return RootPath(Root::Documents) / "cache";
            case APP_STORAGE:
                return RootPath(Root::Storage);
            case RUNTIME_CACHE:
                return RootPath(Root::Cache);
        }
        return {};
    }

    static void Plant(Place place, const std::string& relative, const std::string& bytes = "stored") {
        ASSERT_TRUE(platform::fs::WriteFile(PlacePath(place) / relative, bytes).Ok());
    }

    // Every regular file below the test's folder, as paths relative to it.
    [[nodiscard]] std::vector<std::string> FilesNamed(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file() && entry.path().filename() == name) {
                found.push_back(entry.path().lexically_relative(dir).generic_string());
            }
        }
        return found;
    }

    std::filesystem::path dir;
    ScopedEnv env;
};
