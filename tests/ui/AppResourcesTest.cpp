/*
 * Checks the reading of data texts from the data folder and the repair of broken UTF-8. The
 * fixture points the process-wide roots at a temporary folder and keeps the log, so a test writes
 * real files, calls ReadDataText and then looks at both the result and the logged lines. The
 * repair function is also called directly, on a table of inputs with their expected replacement
 * counts.
 */
#include "ui/AppResources.h"
#include "ui/Utf8Text.h"

#include "platform/filesystem.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace stdfs = std::filesystem;

class AppResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TESSARIC_TEST_TMP");
        root = stdfs::path(tmp ? tmp : "/tmp") / ("app-resources-" + std::to_string(::getpid()));
        stdfs::remove_all(root);
        stdfs::create_directories(root / "data" / "map");
        platform::fs::RootOptions options;
        options.dataDir = root.string();
        options.storageDir = (root / "storage").string();
        ASSERT_FALSE(platform::fs::ConfigureRoots(options).has_value());
        // Cleared after the roots are configured, so that a test may demand an empty log for its
        // own reads.
        platform::ClearLog();
        platform::SetLogKeep(true);
    }
    void TearDown() override {
        platform::SetLogKeep(false);
        platform::ClearLog();
        platform::fs::ResetRoots();
        stdfs::remove_all(root);
    }
    // Paths start one level above what ReadDataText takes: "data/all.dat" is written here and read
    // as "all.dat".
    void Write(const std::string& relative, const std::string& bytes) {
        ASSERT_TRUE(platform::fs::WriteFile(root / relative, bytes).Ok());
    }
    static bool Logged(const std::string& part) {
        for (const auto& entry : platform::LogEntries()) {
            if (entry.find(part) != std::string::npos) return true;
        }
        return false;
    }
    stdfs::path root;
};

TEST_F(AppResourcesTest, ReadsDataFilesWholeAndGivesNoneForMissingOnes) {
    EXPECT_FALSE(AppResources::ReadDataText("all.dat").has_value());  // none, not an empty text
    Write("data/all.dat", "");
    EXPECT_EQ(AppResources::ReadDataText("all.dat"), std::optional<std::string>(""));
    Write("data/map/MEKKE_Mina.dat", "line one\r\nİstanbul ı \xD9\xA0\n");
    EXPECT_EQ(AppResources::ReadDataText("map/MEKKE_Mina.dat"), "line one\r\nİstanbul ı \xD9\xA0\n");
    EXPECT_TRUE(platform::LogEntries().empty());
}

TEST_F(AppResourcesTest, RefusesNamesThatLeaveTheDataFolder) {
    // The file exists, so "../secret.txt" giving none cannot be put down to a missing file. In the
    // same way "x//keep.dat" is refused for its empty part although x/keep.dat is there.
    Write("secret.txt", "outside data/");
    Write("data/x/keep.dat", "inside");
    for (const std::string& name :
         std::vector<std::string>{"../secret.txt", "/etc/passwd", "map/../../secret.txt", "", "map/",
                                  std::string("all.dat\0x", 9), "x//keep.dat"}) {
        // Without this, the line logged for an earlier name would satisfy the check for the next
        // one.
        platform::ClearLog();
        EXPECT_FALSE(AppResources::ReadDataText(name).has_value()) << name;
        EXPECT_TRUE(Logged("AppResources: refused data file name")) << name;
    }
    EXPECT_EQ(AppResources::ReadDataText("x/keep.dat"), "inside");
}

TEST_F(AppResourcesTest, ReplacesInvalidUtf8AndLogsIt) {
    // FF can never occur in UTF-8; C3 lacks its continuation byte, and the "(" after it is kept;
    // E2 82 is a three-byte sequence cut by the end. That makes three replacements.
    Write("data/all.dat", "ok\xFF;\xC3(\xE2\x82");
    EXPECT_EQ(AppResources::ReadDataText("all.dat"), "ok\uFFFD;\uFFFD(\uFFFD");
    EXPECT_TRUE(Logged("AppResources: invalid UTF-8 replaced in data/all.dat"));
}

TEST(Utf8RepairTest, KeepsValidTextAndReplacesEachBrokenSequence) {
    struct Case {
        std::string in, out;
        int replaced;
    };
    // A whole broken run counts once, not once per byte: ED A0 80 gives one U+FFFD. Literals are
    // split where a letter such as "b" or "A" follows a \x escape, which would otherwise take it
    // as a further hex digit.
    const std::vector<Case> cases = {
        {"", "", 0},
        {"ASCII İı \xD9\xA3 \xF0\x9F\x98\x80", "ASCII İı \xD9\xA3 \xF0\x9F\x98\x80", 0},
        {"\xC0\xAF", "\uFFFD", 1},          // overlong "/"
        {"\xED\xA0\x80", "\uFFFD", 1},      // a surrogate
        {"\xF4\x90\x80\x80", "\uFFFD", 1},  // above U+10FFFF
        {"a\x80\x80"
         "b",
         "a\uFFFDb", 1},            // stray continuation bytes
        {"\xE2\x82", "\uFFFD", 1},  // cut at the end
        {"\xE2\x82"
         "A"
         "\xFE",
         "\uFFFD"
         "A"
         "\uFFFD",
         2},
    };
    for (const Case& c : cases) {
        const Utf8Repair repaired = RepairUtf8(c.in);
        EXPECT_EQ(repaired.text, c.out) << testing::PrintToString(c.in);
        EXPECT_EQ(repaired.replaced, c.replaced) << testing::PrintToString(c.in);
    }
}

}  // namespace
