// Replays the asset package fuzz target's seeds, every prefix of one seed and the built package through the
// target's own input function, so that the gcc and sanitizer builds check what the fuzzer starts from.
#include "fuzz/AssetsFuzzInput.h"

#include "platform/filesystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace stdfs = std::filesystem;

std::string Read(const stdfs::path& path) {
    auto read = platform::fs::ReadFile(path);
    EXPECT_TRUE(read.Ok()) << path;
    return read.bytes;
}

TEST(AssetsFuzzSeedsTest, SeedsTheirPrefixesAndTheBuiltPackageLoadWithoutHarm) {
    const stdfs::path seeds = stdfs::path(TESSARIC_TESTS_DIR) / "fuzz" / "assets_seeds";
    int count = 0;
    for (const auto& entry : stdfs::directory_iterator(seeds)) {
        RunAssetsFuzzInput(Read(entry.path()));
        ++count;
    }
    EXPECT_GE(count, 3);

    const std::string small = Read(seeds / "small.pak");
    EXPECT_TRUE(Assets::LoadFromBytes(small));
    EXPECT_TRUE(Assets::GetBitmap("PICTURE_JPG").has_value());
    for (size_t length = 0; length < small.size(); ++length) {
        RunAssetsFuzzInput(std::string_view(small).substr(0, length));
    }
    RunAssetsFuzzInput(Read(stdfs::path(TESSARIC_APP_DIR) / Assets::PACKAGE_FILE));
    Assets::state.Reset();
}

}  // namespace
