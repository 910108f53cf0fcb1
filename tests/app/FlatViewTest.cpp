// The flat view step on the virtual clock: the view chain's easing, free motion with its automatic pans,
// breathing, limits and view mask, the hotspot flight, and the order of the overlays' calls.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/AppTestFixture.h"
#include "render/GpuSprite.h"
#include "render/LensFlare.h"

namespace {

TEST(HotspotTargetUrlTest, SiblingFolderOfTheGroupOrNone) {
    struct Case {
        const char* siteUrl;
        const char* id;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {"http://h/plume-mobile/360_A/", "B", "http://h/plume-mobile/360_B/"},
        {"http://h/plume-mobile/360_A/", "DEMO_B-2", "http://h/plume-mobile/360_DEMO_B-2/"},
        {"file:///data/360_A_STEREO/", "x9", "file:///data/360_x9/"},
        // The last "/360_" names the group's folder.
        {"http://h/360_old/plume-mobile/360_A/", "B", "http://h/360_old/plume-mobile/360_B/"},
        {"http://h/plume-mobile/360_A/", "", std::nullopt},
        {"http://h/plume-mobile/360_A/", "..", std::nullopt},
        {"http://h/plume-mobile/360_A/", "B/../../x", std::nullopt},
        {"http://h/plume-mobile/360_A/", "/etc", std::nullopt},
        {"http://h/plume-mobile/360_A/", "B?x=1", std::nullopt},
        {"http://h/plume-mobile/360_A/", "B C", std::nullopt},
        {"http://h/plume-mobile/A/", "B", std::nullopt},
        {"", "B", std::nullopt},
    };
    for (const Case& c : cases) {
        platform::ClearLog();
        platform::SetLogKeep(true);
        EXPECT_EQ(PanoramaViewer::HotspotTargetUrl(c.siteUrl, c.id), c.url) << c.siteUrl << " " << c.id;
        const auto log = platform::LogEntries();
        const auto refusals =
            std::count(log.begin(), log.end(), std::string("Invalid hotspot target; ") + c.id);
        EXPECT_EQ(refusals, c.url ? 0 : 1) << c.siteUrl << " " << c.id;
        platform::SetLogKeep(false);
    }
    platform::ClearLog();
}

}  // namespace
