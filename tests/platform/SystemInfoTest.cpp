/*
 * Checks how the language code is chosen from locale variables, and where the system and display
 * facts come from. The locale test passes its values as arguments, so the real environment plays
 * no part. The other test moves through shared state in order: facts of the headless stage, then
 * overrides, then a reset followed by display values set directly.
 */
#include "PlatformFixture.h"

#include <limits>

namespace {

using namespace platform;

class SystemInfoTest : public PlatformTest {};

TEST_F(SystemInfoTest, LanguageFromTheLocaleVariables) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* code;
    };
    // The code is the part before the first "_", "." or "@", in lower case. With nothing before
    // the separator, as in "_x", the result falls back to "en".
    const Case cases[] = {
        {nullptr, nullptr, "tr_TR.UTF-8", "tr"},
        {"", "", "ar_SA", "ar"},
        {"fr_FR@euro", "de_DE", "es_ES", "fr"},  // LC_ALL first
        {nullptr, "es.UTF-8", "tr_TR", "es"},    // then LC_MESSAGES
        {"C", nullptr, "tr_TR", "en"},           // the first set one counts, even when it is "C"
        {nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "DE_de", "de"},  // lower-cased; not one of the UI languages, still reported
        {nullptr, nullptr, "_x", "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemInfo::LanguageFromLocale(c.lcAll, c.lcMessages, c.lang), c.code)
            << (c.lang ? c.lang : "(null)");
    }
}

TEST_F(SystemInfoTest, OverridesAndHeadlessDisplayFacts) {
    Stage::Install(std::make_unique<HeadlessStage>(1280, 720));
    EXPECT_EQ(SystemInfo::OsName(), "Linux");
    EXPECT_EQ(SystemInfo::ScreenDpi(), 96);
    EXPECT_EQ(SystemInfo::ScreenResolutionX(), 1280);
    EXPECT_EQ(SystemInfo::ScreenResolutionY(), 720);
    EXPECT_EQ(SystemInfo::AppVersion(), TESSARIC_VERSION);
    EXPECT_FALSE(SystemInfo::HasDisplay());

    // Surrounding white space is trimmed from both texts, including the line end after the system
    // name.
    SystemInfo::Override(std::string(" ar "), std::string("Windows 10\n"), 320.0);
    EXPECT_EQ(SystemInfo::LanguageCode(), "ar");
    EXPECT_EQ(SystemInfo::OsName(), "Windows 10");
    EXPECT_EQ(SystemInfo::ScreenDpi(), 320);
    // An infinite value is ignored, so the earlier override of 320 stays.
    SystemInfo::Override(std::nullopt, std::nullopt, std::numeric_limits<double>::infinity());
    EXPECT_EQ(SystemInfo::ScreenDpi(), 320);

    // Clears the override first, so that the 141 set next is what ScreenDpi reports.
    SystemInfo::Reset();
    SystemInfo::SetDisplay(141, 2560, 1440);
    EXPECT_TRUE(SystemInfo::HasDisplay());
    EXPECT_EQ(SystemInfo::ScreenDpi(), 141);
    EXPECT_EQ(SystemInfo::ScreenResolutionX(), 2560);
    EXPECT_EQ(SystemInfo::ScreenResolutionY(), 1440);
}

}  // namespace
