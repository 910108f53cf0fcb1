// Replays the decoder's fuzz seeds through the fuzz target's own entry, in the ordinary (and sanitizer)
// builds.
#include "fuzz/ImageDecoderFuzz.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

TEST(ImageDecoderSeedsTest, EverySeedRunsThroughTheFuzzEntry) {
    const std::filesystem::path folder =
        std::filesystem::path(TESSARIC_TESTS_DIR) / "fuzz/seeds/image_decoder";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

}  // namespace
