// The site sound in process on the scriptable sound service: starting it from a stored file, the same sound
// of a second header, what makes it wait paused, pause, resume and restart with the toolbar's state, the end
// of the sound, a file that cannot be loaded, and the flat screen's speaker button.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SiteVisitFixture.h"
#include "platform/sound.h"
#include "streaming/SiteFormat.h"
#include "ui/Localizer.h"
#include "ui/TooltipButton.h"

namespace {

using Lines = std::vector<std::string>;

class SiteSoundTest : public SiteVisitTest {
protected:
    void SetUp() override {
        SiteVisitTest::SetUp();
        Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
        auto owned = std::make_unique<platform::ScriptableSound>();
        sound = owned.get();
        platform::SoundService::Install(std::move(owned));
        auto& calls = PanoramaViewer::visit.ownerCalls;
        calls.selectSite = [](const std::string&, bool) { return true; };
        calls.buildToolbar = [this](int, int pauseState, int) { toolbarStates.push_back(pauseState); };
    }
    void TearDown() override {
        PanoramaViewer::shell.menu.reset();
        Localizer::Reset();
        SiteVisitTest::TearDown();
    }

    std::string SoundUrl() { return viewer().DataFileUrl(0, SiteFormat::SOUND_ITEM); }
    // The stored file the sound service is given.
    std::string SoundPath() { return SoundUrl().substr(std::string_view("file://").size()); }
    // The calls of the sound service since the last look.
    Lines Calls() {
        Lines lines = sound->calls;
        sound->calls.clear();
        return lines;
    }
    void WithMenu() {
        PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
        PanoramaViewer::shell.menu->animateTransitions = false;
    }

    platform::ScriptableSound* sound = nullptr;
    std::vector<int> toolbarStates;
};

TEST_F(SiteSoundTest, ASecondHeaderOfTheSameSoundGoesOnAndAnotherSoundStopsIt) {
    PanoramaViewer& v = viewer();
    WithMenu();
    v.loopSound = true;
    v.StartSiteSound();
    const std::string first = SoundPath();
    EXPECT_EQ(Calls(), (Lines{"load " + first, "play " + first + " 0 100000000"}));
    EXPECT_EQ(v.filesLocal, 1);
    EXPECT_EQ(toolbarStates, std::vector<int>{0});
    v.StartSiteSound();
    EXPECT_EQ(Calls(), Lines{});

    v.siteUrl = "file:///content/plume-mobile/360_OTHER/";
    v.loopSound = false;
    v.StartSiteSound();
    EXPECT_EQ(Calls(), (Lines{"stop " + first, "load " + SoundPath(), "play " + SoundPath() + " 0 0"}));
}

TEST_F(SiteSoundTest, ADialogThePreviewOrAUsersPauseMakeTheSoundWaitAtItsStart) {
    PanoramaViewer& v = viewer();
    WithMenu();
    struct Case {
        const char* name;
        bool dialog;
        bool preview;
        bool paused;
    };
    const std::vector<Case> cases = {
        {"a dialog is open", true, false, false},
        {"the preview is shown", false, true, false},
        {"the user paused the last site's sound", false, false, true},
    };
    for (const Case& c : cases) {
        if (c.dialog) PanoramaViewer::shell.activeDialog = std::make_unique<MessageDialog>(0.6, "x", true);
        v.previewMode = c.preview;
        v.soundPaused = c.paused;
        v.soundChannel.reset();
        toolbarStates.clear();
        v.PlaySiteSound(SoundUrl());
        EXPECT_EQ(Calls(), Lines{"load " + SoundPath()}) << c.name;
        ASSERT_TRUE(v.soundChannel) << c.name;  // a sound exists, paused
        EXPECT_FALSE(v.soundChannel->Playing()) << c.name;
        EXPECT_EQ(v.soundPaused, c.preview || c.paused) << c.name;
        EXPECT_EQ(toolbarStates, std::vector<int>{c.preview || c.paused ? 1 : 0}) << c.name;
        PanoramaViewer::shell.activeDialog.reset();
    }
}

TEST_F(SiteSoundTest, PauseResumeAndRestartWithTheToolbarsState) {
    PanoramaViewer& v = viewer();
    WithMenu();
    // Without a sound nothing happens, and the toolbar shows none.
    v.ToggleSound();
    v.RestartSound();
    v.RebuildToolbar(0);
    EXPECT_EQ(Calls(), Lines{});
    EXPECT_EQ(toolbarStates, std::vector<int>{-1});

    v.PlaySiteSound(SoundUrl());
    (void)Calls();
    toolbarStates.clear();
    sound->positionMs = 1234;
    v.ToggleSound();
    EXPECT_EQ(Calls(), Lines{"stop " + SoundPath()});
    EXPECT_TRUE(v.soundPaused);
    EXPECT_EQ(v.soundPosition, 1234);
    v.ToggleSound();
    EXPECT_EQ(Calls(), Lines{"play " + SoundPath() + " 1234 0"});
    EXPECT_FALSE(v.soundPaused);
    v.ToggleSound();
    v.RestartSound();
    EXPECT_EQ(Calls(), (Lines{"stop " + SoundPath(), "play " + SoundPath() + " 0 0"}));
    EXPECT_FALSE(v.soundPaused);
    EXPECT_EQ(toolbarStates, (std::vector<int>{1, 0, 1}));  // the restart rebuilds no toolbar

    // In the menu nothing plays.
    PanoramaViewer::shell.inMenu = true;
    v.PlaySound(0);
    EXPECT_EQ(Calls(), Lines{"stop " + SoundPath()});
}

TEST_F(SiteSoundTest, AtItsEndTheSoundWaitsPausedAtItsStartFromTheStoredCopy) {
    PanoramaViewer& v = viewer();
    WithMenu();
    v.StartSiteSound();
    (void)Calls();
    toolbarStates.clear();
    ContentDownload::state.noSpaceLeft = true;
    sound->Finish();
    platform::SoundService::Poll();
    EXPECT_EQ(Calls(), Lines{"load " + SoundPath()});  // loaded again from storage
    EXPECT_TRUE(v.soundPaused);
    EXPECT_TRUE(v.soundPausedAtEnd);
    EXPECT_EQ(v.soundPosition, 0);
    ASSERT_TRUE(v.soundChannel);
    EXPECT_FALSE(v.soundChannel->Playing());
    EXPECT_EQ(toolbarStates, std::vector<int>{1});
    EXPECT_TRUE(ContentDownload::state.noSpaceLeft);  // the lookup made no download

    v.ToggleSound();
    EXPECT_EQ(Calls(), Lines{"play " + SoundPath() + " 0 0"});
    EXPECT_FALSE(v.soundPausedAtEnd);

    // A sound from a server without a stored copy: nothing changes at its end.
    v.siteSoundUrl = "http://127.0.0.1:1/plume-mobile/360_FIXTURE/3999.dat";
    sound->Finish();
    platform::SoundService::Poll();
    EXPECT_FALSE(v.soundPaused);
    EXPECT_EQ(Calls(), Lines{});
}

TEST_F(SiteSoundTest, AFileThatCannotBeLoadedIsLoggedAndTheVisitGoesOnSilently) {
    sound->failingPaths = {SoundPath()};
    viewer().StartSiteSound();
    EXPECT_FALSE(viewer().soundChannel);
    const auto lines = platform::LogEntries();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("Unable to load requested URL; unsupported file");
    }));
}

TEST_F(SiteSoundTest, SpeakerButtonWithoutAMenu) {
    PanoramaViewer& v = viewer();
    v.PlaySiteSound(SoundUrl());
    ASSERT_TRUE(v.soundButton);
    TooltipButton& button = *v.soundButton;
    platform::DisplayObject& node = *button.sprite;
    EXPECT_EQ(node.Parent(), platform::DisplayList::Root().get());
    ASSERT_TRUE(v.soundButtonView);
    EXPECT_EQ(v.soundButtonView->Parent(), &node);
    EXPECT_TRUE(node.visible);
    EXPECT_TRUE(node.handCursor);
    // u = 4 × 1920 / 2800: the loudspeaker and the cross fit 12u + 2 wide; the cross reaches 8 + 11u down.
    EXPECT_EQ(button.itemWidth, 35);
    EXPECT_EQ(button.itemHeight, 41);
    EXPECT_DOUBLE_EQ(node.x, 14);
    EXPECT_EQ(node.y, 0);
    EXPECT_DOUBLE_EQ(node.alpha, 0.7);
    EXPECT_EQ(button.tooltipText, "Pause Audio");
    EXPECT_EQ(button.tooltipAltText, "Resume Audio");
    EXPECT_TRUE(button.showFirstText);

    const auto playingPicture = v.soundButtonView->bitmap;
    const auto playingLabel = button.tooltipBitmap;
    v.ToggleSound();
    EXPECT_FALSE(button.showFirstText);
    EXPECT_EQ(v.soundButton.get(), &button);  // the picture and the label are replaced, the button kept
    EXPECT_NE(v.soundButtonView->bitmap, playingPicture);
    EXPECT_NE(button.tooltipBitmap, playingLabel);

    struct Case {
        double x;
        double y;
        bool on;
    };
    // The label shows below the button while the pointer is on it; past the button's height it is off again.
    const std::vector<Case> cases = {
        {20, 20, true}, {14.5, 0.5, true}, {14, 20, false}, {49, 20, false}, {20, 41, false}};
    for (const Case& c : cases) {
        v.currentPointer = PointerSample{c.x, c.y, 0, 0};
        EXPECT_EQ(v.IsPointerOnSoundButton(), c.on) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(node.alpha, c.on ? 0.8 : 0.4) << c.x << "," << c.y;
        EXPECT_EQ(button.hovered, c.on);
        EXPECT_EQ(button.TooltipShown(), c.on);
    }
    v.HideSoundButton();
    EXPECT_FALSE(node.visible);
    v.currentPointer = PointerSample{20, 20, 0, 0};
    EXPECT_FALSE(v.IsPointerOnSoundButton());
}

// A resize drops the button; its node leaves the list with it, and the next show makes a new one.
TEST_F(SiteSoundTest, SpeakerButtonMadeAgainTakesTheOldOnesPlace) {
    PanoramaViewer& v = viewer();
    const auto& root = *platform::DisplayList::Root();
    const int before = root.NumChildren();
    v.PlaySiteSound(SoundUrl());
    ASSERT_EQ(root.NumChildren(), before + 1);
    v.soundButton.reset();
    EXPECT_EQ(root.NumChildren(), before);
    v.ShowSoundButton();
    ASSERT_EQ(root.NumChildren(), before + 1);
    EXPECT_EQ(root.ChildAt(before), v.soundButton->sprite);
}

}  // namespace
