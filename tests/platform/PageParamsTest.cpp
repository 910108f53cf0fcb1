/*
 * Adds page parameters as "name=value" texts and reads them back by name. A bare name counts as
 * present with an empty value, a repeated name gives its last value, and names are case-sensitive.
 */
#include "PlatformFixture.h"

namespace {

using namespace platform;

class PageParamsTest : public PlatformTest {};

TEST_F(PageParamsTest, PresenceValuesAndRepeats) {
    EXPECT_FALSE(PageParams::Any());
    ASSERT_TRUE(PageParams::Add("dir=demo/360_T1/"));
    ASSERT_TRUE(PageParams::Add("deb"));
    ASSERT_TRUE(PageParams::Add("lang=tr"));
    ASSERT_TRUE(PageParams::Add("lang=ar"));
    // Only the first "=" separates, so the value keeps the later one.
    ASSERT_TRUE(PageParams::Add("bgr=http://127.0.0.1/a=b.png"));
    // Without a name the parameter is refused.
    EXPECT_FALSE(PageParams::Add("=x"));
    EXPECT_FALSE(PageParams::Add(""));

    struct Case {
        const char* name;
        bool present;
        // Null for absent names; the loop compares it only when Get returned a value.
        const char* value;
    };
    const Case cases[] = {
        {"dir", true, "demo/360_T1/"}, {"deb", true, ""},
        {"lang", true, "ar"},          {"bgr", true, "http://127.0.0.1/a=b.png"},
        {"map", false, nullptr},       {"DIR", false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageParams::Has(c.name), c.present) << c.name;
        const auto value = PageParams::Get(c.name);
        EXPECT_EQ(value.has_value(), c.present) << c.name;
        if (value) {
            EXPECT_EQ(*value, c.value) << c.name;
        }
    }
    EXPECT_TRUE(PageParams::Any());
}

}  // namespace
