// The lens flare's views: their sizes for the viewport, their places on the sun-centre line, the fade towards
// the screen's edge, the glare, the guards and the rebuild when the viewport's larger side changes.
#include "render/LensFlare.h"

#include <cmath>
#include <limits>

#include "RendererFixture.h"

namespace {

// Sets the viewport through the renderer's static size, moves the flare with Update and then reads
// the views it made. The helpers turn a view's scaled box back into its centre, so that tests can
// compare places whatever the view's size.
class LensFlareTest : public RendererFixture {
protected:
    static void Screen(int width, int height) {
        GpuRenderer::screenWidth = width;
        GpuRenderer::screenHeight = height;
    }
    // x is the left edge and the scale grows the view to the right of it: 160 wide at scale 3 has
    // its centre 240 past x.
    static double CentreX(const GpuSprite& view) { return view.x + view.width * 0.5 * view.scaleX; }
    static double CentreY(const GpuSprite& view) { return view.y + view.height * 0.5 * view.scaleY; }
    static bool AllHidden(const LensFlare& flare) {
        // Also true when there are no views, so callers check the count first.
        return std::none_of(flare.flareViews.begin(), flare.flareViews.end(), [](const auto& v) { return v->visible; });
    }
};

TEST_F(LensFlareTest, ViewsForTheLargerSide) {
    Screen(1920, 1080);
    LensFlare flare(10, 20);
    // The constructor makes no views; the first Update does, once it knows the viewport.
    EXPECT_TRUE(flare.flareViews.empty());
    flare.Update(960, 540, -1);
    ASSERT_EQ(flare.flareViews.size(), 8u);
    // 3.84 is truncated to 3.
    EXPECT_EQ(flare.flareViews[0]->width, 3);  // 1920 x 2 / 1000, no inset
    EXPECT_EQ(flare.flareViews[0]->scaleX, 1);
    EXPECT_EQ(flare.flareViews[7]->width, 160);
    EXPECT_EQ(flare.flareViews[7]->height, 160);
    // Drawn at 160 x 3 = 480, a quarter of the larger side, from a texture a third as wide.
    EXPECT_EQ(flare.flareViews[7]->scaleX, 3);
    for (const auto& view : flare.flareViews) {
        EXPECT_TRUE(view->additive);
        EXPECT_FALSE(view->rotateWithScreen);
        EXPECT_FALSE(view->useViewCenter);
    }
    // The larger side changes: made again.
    const auto first = flare.flareViews[7];
    // Turning the screen keeps 1920 as the larger side, so the same view objects must remain.
    Screen(1080, 1920);
    flare.Update(540, 960, -1);
    EXPECT_EQ(flare.flareViews[7], first);
    Screen(1280, 720);
    flare.Update(640, 360, -1);
    EXPECT_NE(flare.flareViews[7], first);
    // 160 x 1280 / 1920 is 106.67, cut to 106.
    EXPECT_EQ(flare.flareViews[7]->width, 106);
}

TEST_F(LensFlareTest, PlacesFadeAndGlare) {
    Screen(1000, 500);
    LensFlare flare(0, 0);
    struct Case {
        const char* name;
        double x;
        double y;
        double depth;
        bool shown;
        double fade;
        double whiteFade;
    };
    const double keep = 0.77;  // a hidden flare leaves the glare as it was
    // With e as the sun's distance from the centre over the larger side (1000), the fades fit (0.8
    // - e) x 2.5, capped at 1: 0.75 at 0.5, 0.5 at 0.6 and nothing at 0.8. A negative depth is in
    // front.
    const Case cases[] = {
        {"centre", 500, 250, -1, true, 1, 0.2},
        {"half the larger side from the centre", 0, 250, -1, true, 0.75, 0},
        {"e 0.6", 500 - 600, 250, -1, true, 0.5, 0},
        {"e 0.8", 500 - 800, 250, -1, false, 0, keep},
        {"behind", 500, 250, 0.5, false, 0, keep},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 250, -1, false, 0, keep},
        {"infinite depth", 500, 250, std::numeric_limits<double>::infinity(), false, 0, keep},
    };
    const double alphas[] = {1, 1, 0.5, 0.3, 0.35, 0.5, 0.1, 0.2};
    // Fractions of the way from the sun to the screen centre; those above 1 lie past it. With the
    // sun at x = 0, the first view is centred at about 370 and the last at about 882.
    const double positions[] = {458.0 / 619, 543.0 / 619, 597.0 / 619, 640.0 / 619,
                                684.0 / 619, 830.0 / 619, 943.0 / 619, 1092.0 / 619};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The glare is static, so each case resets it; otherwise the value left by the case before
        // could pass for an untouched one.
        GpuRenderer::whiteFade = keep;
        flare.Update(c.x, c.y, c.depth);
        ASSERT_EQ(flare.flareViews.size(), 8u);
        if (!c.shown) {
            EXPECT_TRUE(AllHidden(flare));
            EXPECT_EQ(GpuRenderer::whiteFade, keep);
            continue;
        }
        EXPECT_NEAR(GpuRenderer::whiteFade, c.whiteFade, 1e-9);
        for (size_t i = 0; i < 8; ++i) {
            const GpuSprite& view = *flare.flareViews[i];
            EXPECT_TRUE(view.visible);
            // Each view's own alpha is multiplied by the common fade: the third view at e 0.6 has
            // 0.5 x 0.5 = 0.25.
            EXPECT_NEAR(view.alpha, alphas[i] * c.fade, 1e-9);
            EXPECT_NEAR(CentreX(view), c.x + (500 - c.x) * positions[i], 1e-9);
            EXPECT_NEAR(CentreY(view), c.y + (250 - c.y) * positions[i], 1e-9);
        }
    }
}

TEST_F(LensFlareTest, AnEmptyViewportBuildsNothing) {
    Screen(0, 0);
    LensFlare flare(0, 0);
    GpuRenderer::whiteFade = 0.5;
    flare.Update(0, 0, -1);
    // With no larger side there is no size to build from, and the glare must stay untouched too.
    EXPECT_TRUE(flare.flareViews.empty());
    EXPECT_EQ(GpuRenderer::whiteFade, 0.5);
}

TEST_F(LensFlareTest, DisposeRemovesEveryViewAndTexture) {
    Screen(640, 480);
    // Both lists are static and may hold entries from the fixture, so the test compares with the
    // counts before the flare and not with zero.
    const size_t views = GpuRenderer::uiViews.size();
    const size_t textures = GpuRenderer::allTextures.size();
    LensFlare flare(0, 0);
    flare.Update(320, 240, -1);
    EXPECT_EQ(GpuRenderer::uiViews.size(), views + 8);
    flare.Dispose();
    EXPECT_TRUE(flare.flareViews.empty());
    EXPECT_EQ(GpuRenderer::uiViews.size(), views);
    EXPECT_EQ(GpuRenderer::allTextures.size(), textures);
}

}  // namespace
