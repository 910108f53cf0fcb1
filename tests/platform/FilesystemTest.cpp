#include "platform/filesystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace fs = platform::fs;

TEST(FilesystemTest, PathGuard) {
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        {"localUrls", true},        {"360_T1/1000.dat", true}, {"360_T1/", true},
        {"", false},                {"/etc/passwd", false},    {"../x", false},
        {"a/../../x", false},       {"a//b", false},           {"..", false},
        {"a/..", false},            {"./a", true},             {"tn/360_A.jpg", true},
    };
    for (const auto& c : cases) EXPECT_EQ(fs::IsSafeRelativePath(c.path), c.safe) << c.path;
    EXPECT_FALSE(fs::IsSafeRelativePath(std::string_view("a\0b", 3)));
}

TEST(FilesystemTest, FailedWriteKeepsOldFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fs-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "keep.txt";
    ASSERT_TRUE(fs::WriteFile(file, "old").Ok());
    // A target that is a folder cannot be replaced: the write fails and leaves no temporary file.
    const auto blocked = dir / "blocked";
    std::filesystem::create_directories(blocked / "inner");
    EXPECT_FALSE(fs::WriteFile(blocked, "new").Ok());
    EXPECT_EQ(fs::ReadFile(file).bytes, "old");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 2);
    std::filesystem::remove_all(dir);
}

}  // namespace
