/*
 * Checks the two outputs of the log: the entries kept in memory, which hold the line without its
 * detail, and stderr, which gets both. Each has its own switch, and the fixture turns both off
 * around each test.
 */
#include "PlatformFixture.h"

#include <string>
#include <vector>

namespace {

using namespace platform;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class LogTest : public PlatformTest {};

TEST_F(LogTest, KeepsEntriesOnlyWhileTheSwitchIsOn) {
    Log("Unable to load requested URL; ", "http://127.0.0.1/x");
    EXPECT_TRUE(LogEntries().empty());
    SetLogKeep(true);
    for (int i = 0; i < 25; ++i) Log("line " + std::to_string(i));
    const auto entries = LogEntries();
    ASSERT_EQ(entries.size(), static_cast<size_t>(LOG_KEPT_ENTRIES));
    EXPECT_EQ(entries.front(), "line 5");
    EXPECT_EQ(entries.back(), "line 24");
    SetLogKeep(false);
    Log("not kept");
    // Turning the switch off stops new entries but leaves the earlier ones readable.
    EXPECT_EQ(LogEntries().back(), "line 24");
}

TEST_F(LogTest, LongLinesGetASecondEntryWithTheirLastThirtyCodePoints) {
    SetLogKeep(true);
    struct Case {
        std::string line;
        std::vector<std::string> entries;
    };
    const std::string thirtyThree(33, 'a');
    const std::string turkish = "İnternet bağlantısı yok! Şu anda sunucu cevap vermiyor";  // 54 code points
    // 33 code points still fit in one entry; the 34th brings the second one, made of "..." and the
    // last 30. In the Turkish line those 30 begin with a space.
    const Case cases[] = {
        {thirtyThree, {thirtyThree}},
        {thirtyThree + "b", {thirtyThree + "b", "..." + std::string(29, 'a') + "b"}},
        {turkish, {turkish, "... Şu anda sunucu cevap vermiyor"}},
        // 34 two-byte letters: never split inside a letter.
        {[] {
             std::string s;
             for (int i = 0; i < 34; ++i) s += "ş";
             return s;
         }(),
         {[] {
              std::string s;
              for (int i = 0; i < 34; ++i) s += "ş";
              return s;
          }(),
          [] {
              std::string s = "...";
              for (int i = 0; i < 30; ++i) s += "ş";
              return s;
          }()}},
    };
    for (const Case& c : cases) {
        ClearLog();
        Log(c.line, "detail is not kept");
        EXPECT_EQ(LogEntries(), c.entries) << c.line;
    }
}

TEST_F(LogTest, StderrGetsLineAndDetailEscaped) {
    SetLogToStderr(true);
    CaptureStderr();
    Log("Refused path outside storage; ", "a\nb\tc\x01\\ é \xff");
    Log("no detail");
    Log("Unable to read index", "3");
    // A space is put between line and detail only if the line does not end with one. Valid UTF-8
    // passes unescaped, while the lone byte 0xFF is written as hex.
    EXPECT_EQ(GetCapturedStderr(),
              "Refused path outside storage; a\\nb\\tc\\x01\\\\ é \\xFF\n"
              "no detail\n"
              "Unable to read index 3\n");
    SetLogToStderr(false);
    CaptureStderr();
    Log("quiet");
    EXPECT_EQ(GetCapturedStderr(), "");
}

}  // namespace
