#pragma once
// Shared set-up of the catalogue and settings tests: every class-wide state the reader and the writer touch
// starts fresh, the application folder is the committed fixture (its "data/all.dat"), the application storage
// a fresh folder of the test's own, the log is kept and the profile codec is scripted.

#include "fuzz/SettingsOwners.h"
#include "platform/filesystem.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        const char* tmp = std::getenv("TESSARIC_TEST_TMP");
        work = std::filesystem::path(tmp ? tmp : "/tmp") /
               ("menu-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        FreshRun();
    }

    // Everything back to its start, on the same storage: the next run of the app. The profile codec records
    // what it is asked to parse and the menu's viewer-list rebuilds are counted.
    void FreshRun() {
        ResetAll();
        UseStorage(work / "storage");
        platform::SetLogKeep(true);
        parsedUrls.clear();
        viewerRebuilds = 0;
        CardboardParams::codecCalls.parseProfileUrl = [this](const std::string& url) {
            parsedUrls.push_back(url);
            return true;
        };
        ViewerConfig::calls.rebuildViewerItems = [this](bool) { ++viewerRebuilds; };
    }

    void TearDown() override {
        ResetAll();
        std::filesystem::remove_all(work);
    }

    static void ResetAll() {
        ResetSettingsOwners();
        platform::fs::ResetRoots();
        platform::SetLogKeep(false);
        platform::SetLogToStderr(false);
        platform::ClearLog();
    }

    // The application folder is the committed fixture; the storage is the given folder.
    static void UseStorage(const std::filesystem::path& storage) {
        platform::fs::RootOptions roots;
        roots.dataDir = std::string(TESSARIC_TESTS_DIR) + "/menu/fixture";
        roots.storageDir = storage.string();
        ASSERT_FALSE(platform::fs::ConfigureRoots(roots).has_value());
    }

    static std::filesystem::path SettingsPath() { return Catalogue::SettingsFilePath().value(); }

    static void WriteSettings(const std::string& text) {
        ASSERT_TRUE(platform::fs::WriteFile(SettingsPath(), text).Ok());
    }

    static std::string ReadSettings() {
        auto read = platform::fs::ReadFile(SettingsPath());
        EXPECT_TRUE(read.Ok()) << read.message;
        return read.bytes;
    }

    static bool Logged(const std::string& part) {
        for (const std::string& entry : platform::LogEntries()) {
            if (entry.find(part) != std::string::npos) return true;
        }
        return false;
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        for (;;) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) return lines;
            start = end + 1;
        }
    }

    std::filesystem::path work;
    std::vector<std::string> parsedUrls;
    int viewerRebuilds = 0;
};

// With a catalogue made after the class-wide state was reset, so that it is the current one.
class CatalogueFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        catalogue = std::make_unique<Catalogue>();
    }
    void TearDown() override {
        catalogue.reset();
        MenuFixture::TearDown();
    }

    std::unique_ptr<Catalogue> catalogue;
};
