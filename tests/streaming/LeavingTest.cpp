// Leaving a site in process: the back action's table of situations, what closing a visit leaves, reopening a
// site from its start, and the VR button's feedback while the back key is held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiteVisitFixture.h"
#include "platform/sound.h"
#include "render/GpuSprite.h"

namespace {

// Follows what happens when a visit ends or starts again. The calls the viewer makes to its owner
// are replaced by recorders that write into one list, so a test can compare what was called, with
// which arguments and in what order. The back action is run through a table of situations, each on
// a new stage and a new menu; closing, reopening and the button's zoom are then checked on the
// viewer's own fields. The recorders point back to the test object, so they may run only while it
// lives.
class LeavingTest : public SiteVisitTest {
protected:
    void SetUp() override {
        SiteVisitTest::SetUp();
        auto& calls = PanoramaViewer::visit.ownerCalls;
        calls.deleteDownloadedFiles = [this] {
            // The text notes whether the site's URL was still set at the moment of the call, which
            // proves that the files are deleted before the site is closed.
            events.push_back("delete" + std::string(viewer().siteUrl ? " while open" : ""));
        };
        calls.leaveFullscreen = [this] { events.push_back("leave full screen"); };
        calls.menuGoBack = [this](bool reopenAfter, bool finishRotation) {
            // The two flags are written as digits: "menu back 01" means no reopening afterwards,
            // but finishing the rotation.
            events.push_back("menu back " + std::to_string(reopenAfter) + std::to_string(finishRotation));
            // The menu reports that it went back, and the back action returns true in the cases
            // that reach this call.
            return true;
        };
        calls.menuStartTransition = [this](bool forward, bool fade) {
            events.push_back("transition " + std::to_string(forward) + std::to_string(fade));
        };
    }
    std::vector<std::string> events;
};

TEST_F(LeavingTest, BackInEachSituation) {
    struct Case {
        const char* name;
        bool startedInMenu;
        bool siteOpen;
        bool preview;
        int menuDepth;
        bool afterBatch;
        bool vr;
        bool deleteOnBack;
        // Expected:
        std::vector<std::string> events;
        bool result;
        bool leafOpen;
        bool layoutDirty;
        bool exits;
    };
    // The deciding values are where the viewer started, the menu depth and the mode. At depth 0
    // the flat viewer exits, but in VR it stays; a start outside the menu leaves full screen and
    // does not touch the menu; a preview does no more than the pending delete. After a batch, the
    // menu is not sent back: its leaf closes and its layout is marked for a rebuild.
    const std::vector<Case> cases = {
        {"site from a city list",
         true,
         true,
         false,
         2,
         false,
         false,
         false,
         {"transition 00", "menu back 00"},
         true,
         true,
         false,
         false},
        {"menu below its top",
         true,
         false,
         false,
         1,
         false,
         false,
         false,
         {"menu back 01"},
         true,
         true,
         false,
         false},
        {"after a batch",
         true,
         true,
         false,
         2,
         true,
         false,
         false,
         {"transition 01"},
         true,
         false,
         true,
         false},
        {"error banner first deletes",
         true,
         true,
         false,
         1,
         false,
         false,
         true,
         {"delete while open", "transition 00", "menu back 00"},
         true,
         true,
         false,
         false},
        {"main menu, flat", true, false, false, 0, false, false, false, {}, false, true, false, true},
        {"main menu, site open, flat",
         true,
         true,
         false,
         0,
         false,
         false,
         false,
         {"transition 00"},
         false,
         true,
         false,
         true},
        {"main menu in VR",
         true,
         true,
         false,
         0,
         false,
         true,
         false,
         {"transition 00"},
         false,
         true,
         false,
         false},
        {"web embedding",
         false,
         true,
         false,
         2,
         false,
         false,
         false,
         {"leave full screen"},
         false,
         true,
         false,
         false},
        {"preview",
         false,
         true,
         true,
         2,
         false,
         false,
         true,
         {"delete while open"},
         false,
         true,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        platform::Stage::Reset();
        // A stage of its own for each case, so that an exit in one case is not counted in the
        // next.
        platform::Stage::Install(std::make_unique<platform::HeadlessStage>(STAGE_WIDTH, STAGE_HEIGHT));
        PanoramaViewer& v = viewer();
        v.startedInMenu = c.startedInMenu;
        v.previewMode = c.preview;
        v.deleteOnBack = c.deleteOnBack;
        // The viewer is either in the menu or in a site, so the two values are set as opposites.
        PanoramaViewer::shell.inMenu = !c.siteOpen;
        v.siteUrl = c.siteOpen ? std::optional<std::string>("file:///c/360_A/") : std::nullopt;
        PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
        // The leaf starts open and the layout clean, so that a change made by the back action
        // shows in either.
        PanoramaViewer::shell.menu->leafOpen = true;
        MenuScreen::state.shownLevel = c.menuDepth;
        MenuScreen::state.layoutDirty = false;
        GpuRenderer::vrMode = c.vr;

        EXPECT_EQ(v.GoBack(false, c.afterBatch), c.result);
        EXPECT_EQ(events, c.events);
        // The request to delete is used up by the back action and must not carry over to the next
        // one.
        EXPECT_FALSE(v.deleteOnBack);
        EXPECT_EQ(PanoramaViewer::shell.menu->leafOpen, c.leafOpen);
        EXPECT_EQ(MenuScreen::state.layoutDirty, c.layoutDirty);
        // The web embedding and the preview have no menu to return to, so nothing is asked of them
        // here.
        if (c.startedInMenu && !c.preview) {
            EXPECT_TRUE(PanoramaViewer::shell.inMenu);
        }
        (void)platform::Stage::Step();
        // The exit is looked for after one step of the stage, not right after the back action.
        EXPECT_EQ(platform::Stage::Ended(), c.exits);
        PanoramaViewer::shell.menu.reset();
        GpuRenderer::vrMode = false;
    }
}

TEST_F(LeavingTest, CloseSiteLeavesNoVisitBehind) {
    PanoramaViewer& v = viewer();
    auto owned = std::make_unique<platform::ScriptableSound>();
    // The reference is taken before ownership moves to the sound service; it is good for as long
    // as the service keeps this sound object.
    platform::ScriptableSound& sound = *owned;
    platform::SoundService::Install(std::move(owned));
    v.siteSound = platform::SoundService::Load("/s/3999.dat").sound;
    v.soundChannel = v.siteSound->Play(0, 0);
    // The second flag says that the end of the visit set the pause, not the user. With both set,
    // closing lifts the pause; with the first alone, as further down, it stays.
    v.soundPaused = v.soundPausedAtEnd = true;
    PanoramaViewer::visit.mapHotspots = std::vector<Hotspot>(2);
    PanoramaViewer::shell.transitionState = std::string(TransitionState::FREEZE);
    PanoramaViewer::shell.gpuActive = true;
    PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
    // With the animation off, closing must not ask for a transition, which the empty event list
    // confirms at the end.
    PanoramaViewer::shell.menu->animateTransitions = false;
    // Closing on purpose forgets this URL too, so a later reopening has nothing to go back to.
    v.reopenSiteUrl = v.siteUrl;
    ViewerConfig::lensPreCorrection = ViewerConfig::forceFullColorTextures = true;
    v.CloseSite();
    EXPECT_TRUE(PanoramaViewer::shell.inMenu);
    EXPECT_FALSE(v.siteUrl);
    EXPECT_FALSE(v.reopenSiteUrl);
    EXPECT_FALSE(v.soundChannel);
    EXPECT_EQ(sound.calls.back(), "stop /s/3999.dat");
    EXPECT_FALSE(v.soundPaused);  // the pause the end had set is undone
    EXPECT_FALSE(PanoramaViewer::visit.mapHotspots);
    EXPECT_EQ(PanoramaViewer::shell.transitionState, TransitionState::IDLE);
    EXPECT_TRUE(GpuRenderer::hidePanorama);
    EXPECT_FALSE(ViewerConfig::lensPreCorrection || ViewerConfig::forceFullColorTextures);
    EXPECT_TRUE(events.empty());  // the menu does not animate: no transition

    // A pause of the user's own carries over.
    v.soundPaused = true;
    v.CloseSite();
    EXPECT_TRUE(v.soundPaused);
    PanoramaViewer::shell.menu.reset();
}

TEST_F(LeavingTest, ReopenStartsAFreshVisitAlsoAfterTheUrlWasForgotten) {
    PanoramaViewer& v = viewer();
    std::vector<int> levels;
    // Takes the place of the real request, so that opening a site here fetches no level file. It
    // writes to a local list and must not be called after the test.
    PanoramaViewer::visit.calls.requestLevelFile = [&](int level) { levels.push_back(level); };
    const std::string url = "file:///content/plume-mobile/360_B/";
    v.OpenSite(url);
    EXPECT_EQ(v.reopenSiteUrl, url);
    v.bytesLocal = 100;
    v.OpenSite(url);  // the same site with bytes counted goes on
    // Read after the second opening, which kept the visit, so the sums below count the reopenings
    // alone.
    const int session = v.sessionId;
    // Left over from the old visit on purpose: its return to 0 shows that the reopened visit
    // starts fresh.
    PanoramaViewer::visit.pendingArrivalFov = 40;
    v.ReopenSite();
    EXPECT_EQ(v.sessionId, session + 1);
    EXPECT_EQ(v.siteUrl, url);
    EXPECT_EQ(PanoramaViewer::visit.pendingArrivalFov, 0);

    // A level-0 failure forgot siteUrl; the kept URL opens it again.
    v.siteUrl.reset();
    v.ReopenSite();
    EXPECT_EQ(v.sessionId, session + 2);
    EXPECT_EQ(v.siteUrl, url);

    // Nothing known: nothing opens.
    v.siteUrl.reset();
    // Both URLs have to be gone, since either one is enough to reopen the site. The session number
    // then stays as it was.
    v.reopenSiteUrl.reset();
    v.ReopenSite();
    EXPECT_EQ(v.sessionId, session + 2);
}

TEST_F(LeavingTest, VrButtonGrowsAboutItsCentreAndBack) {
    PanoramaViewer& v = viewer();
    v.ZoomVrButton(true);  // without the button nothing happens
    auto button = std::make_shared<GpuSprite>();
    button->x = 100;
    button->y = 50;
    button->width = 80;
    button->height = 40;
    MenuScreen::state.vrButton = button;
    // Each pass ends with the button back at (100, 50), which the next one starts from.
    for (const bool rotated : {false, true}) {
        GpuRenderer::viewRotated = rotated;
        v.ZoomVrButton(false);  // not enlarged: no change
        EXPECT_EQ(button->x, 100);
        v.ZoomVrButton(true);
        // A second call while enlarged must change nothing; the scale stays 1.3 and does not
        // become 1.69.
        v.ZoomVrButton(true);
        EXPECT_DOUBLE_EQ(button->scaleX, 1.3);
        EXPECT_DOUBLE_EQ(button->scaleY, 1.3);
        // The width grows by 0.3 × 80 = 24, so half of it, 12, keeps the centre in place: 100 - 12
        // = 88. In the rotated view x moves the other way, to 112. The height grows by 12, so y
        // goes to 50 - 6 = 44 in both.
        EXPECT_DOUBLE_EQ(button->x, rotated ? 112 : 88);
        EXPECT_DOUBLE_EQ(button->y, 44);
        v.ZoomVrButton(false);
        EXPECT_DOUBLE_EQ(button->scaleX, 1);
        EXPECT_DOUBLE_EQ(button->x, 100);
        EXPECT_DOUBLE_EQ(button->y, 50);
    }
}

}  // namespace
