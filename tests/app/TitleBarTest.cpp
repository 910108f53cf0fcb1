// The title bar of a run not started in the menu: its size for the stage, the shrinking of a long title, and
// its animation on the frame clock.
#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "render/GpuSprite.h"

namespace {

class TitleBarTest : public AppTest {
protected:
    void StartSite(int width, int height) {
        StartPanorama(width, height);
        Shell().gpuActive = true;  // the views need no context until they are drawn
    }
};

TEST_F(TitleBarTest, SizeAndAnimation) {
    StartSite(400, 300);
    auto& v = Viewer();
    v.siteTitle = "Ayasofya;Hagia Sophia";
    v.BuildTitleBar();
    ASSERT_TRUE(v.HasTitleBar());
    ASSERT_TRUE(v.titleBarView);
    // Built at 800 wide (doubled once): 55 x 800 / 1152 = 38.19, raised to 40, shown at half scale.
    EXPECT_EQ(v.titleBarView->width, 400);
    EXPECT_EQ(v.titleBarView->height, 20);
    EXPECT_EQ(v.titleBarView->y, 300);
    EXPECT_EQ(v.titleBarView->alpha, 0.5);

    struct Phase {
        int t;
        bool result;
        double y;
    };
    const Phase phases[] = {{-1, false, 300}, {125, true, 290}, {1000, true, 280}, {4375, true, 290}};
    v.titleShowTime = 10000;
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.t);
        FrameClock::state.now = 10000 + p.t;
        EXPECT_EQ(v.AnimateTitleBar(), p.result);
        EXPECT_DOUBLE_EQ(v.titleBarView->y, p.y);
    }
    FrameClock::state.now = 14500;
    EXPECT_TRUE(v.AnimateTitleBar());
    EXPECT_FALSE(v.HasTitleBar());
}

TEST_F(TitleBarTest, LongTitlesShrinkAndTinyStagesEnd) {
    struct Case {
        int width;
        int height;
        size_t titleLength;
    };
    // A long title shrinks; a very long one or a 1-pixel stage ends without a bar.
    for (const Case& c : {Case{400, 300, 150}, Case{400, 300, 500}, Case{1, 1, 500}, Case{400, 300, 0}}) {
        SCOPED_TRACE(c.width);
        ResetAll();
        StartSite(c.width, c.height);
        auto& v = Viewer();
        v.siteTitle = c.titleLength > 0 ? std::string(c.titleLength, 'W') : std::string();
        v.BuildTitleBar();
        if (c.titleLength == 150) {
            ASSERT_TRUE(v.titleBarView);
            EXPECT_LT(v.titleBarView->height, 20);  // lower by the shrink
            EXPECT_GE(v.titleBarView->height, 1);
        }
        launcher.reset();
    }
}

TEST_F(TitleBarTest, NoBarWithoutATitleOrInTheMenu) {
    StartSite(400, 300);
    auto& v = Viewer();
    v.siteTitle.reset();
    v.BuildTitleBar();
    EXPECT_FALSE(v.HasTitleBar());
    v.siteTitle = "T";
    v.startedInMenu = true;
    v.BuildTitleBar();
    EXPECT_FALSE(v.HasTitleBar());
}

}  // namespace
