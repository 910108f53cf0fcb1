// The site screen's controls in process: the toolbar hand-off, the stereo badge's slide and hold, and the pan
// cursor in both its forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "SiteVisitFixture.h"
#include "platform/sound.h"
#include "render/GpuSprite.h"

namespace {

class ControlsTest : public SiteVisitTest {};

TEST_F(ControlsTest, ToolbarGetsTheLevelSoundAndCameraStatesAndAnUnknownSiteDropsTheMap) {
    PanoramaViewer& v = viewer();
    std::vector<std::tuple<std::string, bool>> selected;
    std::vector<std::tuple<int, int, int>> built;
    bool known = true;
    auto& calls = PanoramaViewer::visit.ownerCalls;
    calls.selectSite = [&](const std::string& url, bool reselect) {
        selected.emplace_back(url, reselect);
        return known;
    };
    calls.buildToolbar = [&](int level, int sound, int camera) { built.emplace_back(level, sound, camera); };
    PanoramaViewer::visit.mapHotspots = std::vector<Hotspot>(1);

    v.RebuildToolbar(2, true);
    v.soundChannel = platform::SoundChannel::Empty();
    v.motionLock = true;
    v.RebuildToolbar(1);
    v.soundPaused = true;
    v.RebuildToolbar(0);
    EXPECT_EQ(built, (std::vector<std::tuple<int, int, int>>{{2, -1, 0}, {1, 0, 1}, {0, 1, 1}}));
    EXPECT_EQ(selected.front(), std::make_tuple(*v.siteUrl, true));
    EXPECT_EQ(std::get<1>(selected.back()), false);
    EXPECT_EQ(v.toolbarBuiltLevel, 0);
    EXPECT_TRUE(PanoramaViewer::visit.mapHotspots);

    known = false;
    v.RebuildToolbar(1);
    EXPECT_FALSE(PanoramaViewer::visit.mapHotspots);  // read again with the next header
    EXPECT_EQ(v.toolbarBuiltLevel, 1);

    // No open site: nothing to select.
    v.siteUrl.reset();
    selected.clear();
    v.RebuildToolbar(0);
    EXPECT_TRUE(selected.empty());
}

TEST_F(ControlsTest, StereoBadgeSlidesUpHoldsBelowTheBackButtonAndHidesWithoutIt) {
    auto badge = std::make_shared<GpuSprite>();
    badge->scaleY = 1;
    badge->y = 100;
    PanoramaViewer::visit.stereoBadge = badge;
    auto back = std::make_shared<GpuSprite>();
    back->alpha = 1;
    back->y = 0;
    back->height = 40;
    MenuScreen::state.backButton = back;
    FrameClock::state.framePeriod = 0.1;

    // Each frame closes a fifth of the way to 30 (the rate of 2 per second over 0.1 s).
    viewer().UpdateStereoBadge();
    EXPECT_DOUBLE_EQ(badge->y, 86);
    EXPECT_TRUE(badge->visible);
    for (int k = 0; k < 100; ++k) viewer().UpdateStereoBadge();
    EXPECT_NEAR(badge->y, 50, 1e-9);  // held 10 pixels below the back button
    back->y = -100;
    for (int k = 0; k < 100; ++k) viewer().UpdateStereoBadge();
    EXPECT_NEAR(badge->y, 30, 1e-6);

    // Without a visible back button the badge shows only in anaglyph.
    back->alpha = 0;
    GpuRenderer::needsRedraw = false;
    viewer().UpdateStereoBadge();
    EXPECT_FALSE(badge->visible);
    EXPECT_TRUE(GpuRenderer::needsRedraw);
    GpuRenderer::anaglyphMode = true;
    viewer().UpdateStereoBadge();
    EXPECT_TRUE(badge->visible);
    MenuScreen::state.backButton = nullptr;
}

TEST_F(ControlsTest, PanCursorInEitherFormFollowsTheRenderer) {
    PanoramaViewer& v = viewer();
    struct Case {
        const char* name;
        bool bitmapForm;  // a picture on the 2D list; else a UI view of the GPU renderer
        bool gpuActive;
        bool has;
    };
    const std::vector<Case> cases = {
        {"picture, no GPU", true, false, true},
        {"picture while the GPU runs", true, true, false},
        {"view, GPU", false, true, true},
        {"view without the GPU", false, false, false},
    };
    for (const Case& c : cases) {
        PanoramaViewer::shell.gpuActive = c.gpuActive;
        v.panCursorBitmap = nullptr;
        v.panCursorView = nullptr;
        EXPECT_FALSE(v.HasPanCursor()) << c.name;  // until the cursor exists
        EXPECT_FALSE(v.IsPanCursorShown()) << c.name;
        std::shared_ptr<platform::DisplayObject> picture;
        if (c.bitmapForm) {
            picture = std::make_shared<platform::DisplayObject>();
            platform::DisplayList::Root()->AddChild(picture);
            v.panCursorBitmap = picture;
        } else {
            v.panCursorView = std::make_shared<GpuSprite>();
        }
        EXPECT_EQ(v.HasPanCursor(), c.has) << c.name;
        v.ShowPanCursor();
        EXPECT_EQ(v.IsPanCursorShown(), c.has) << c.name;
        v.MovePanCursor(10, 20);
        v.RotatePanCursor(45);
        v.ScalePanCursor(0.5);
        v.SetPanCursorAlpha(0.3);
        if (c.bitmapForm) {
            EXPECT_EQ(
                std::make_tuple(picture->x, picture->y, picture->rotationZ, picture->scaleX, picture->scaleY),
                std::make_tuple(10.0, 20.0, 45.0, 0.5, 0.5))
                << c.name;
        } else {
            const GpuSprite& view = *v.panCursorView;
            EXPECT_EQ(std::make_tuple(view.x, view.y, view.rotation, view.scaleX, view.scaleY, view.alpha),
                      std::make_tuple(10.0, 20.0, 45.0, 0.5, 0.5, 0.3))
                << c.name;
        }
        v.HidePanCursor();
        EXPECT_FALSE(v.IsPanCursorShown()) << c.name;
        // The picture is given up once the GPU runs: the view takes its place.
        if (c.bitmapForm) {
            EXPECT_EQ(v.panCursorBitmap == nullptr, c.gpuActive) << c.name;
            EXPECT_EQ(picture->Parent() == nullptr, c.gpuActive) << c.name;
            if (picture->Parent() != nullptr) picture->Parent()->RemoveChild(picture.get());
        }
    }
    v.panCursorBitmap = nullptr;
    v.panCursorView = nullptr;
}

}  // namespace
