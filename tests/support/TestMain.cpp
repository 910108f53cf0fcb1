// The main of every test binary: pins fontconfig to the tree's font list so that text metrics match on every
// machine, then runs GoogleTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::string fonts = std::string(TESSARIC_TESTS_DIR) + "/support/fonts.conf";
    setenv("FONTCONFIG_FILE", fonts.c_str(), 0);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
