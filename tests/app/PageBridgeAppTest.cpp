// The web embedding through the scriptable page bridge: the page's two callbacks, the calls the viewer makes,
// full screen and its refusal, and the context menu made again on each change of the display state.
#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "app/DesktopContextMenu.h"
#include "platform/context_menu.h"
#include "platform/page_bridge.h"

namespace {

using platform::DisplayState;
using platform::PageBridge;
using platform::ScriptablePageChannel;
using platform::Stage;

// Matches a piece of an entry, so a prefix or a longer tail does no harm. It searches the whole
// kept log, which means a line left by an earlier act of the same test also satisfies it.
bool LogHas(std::string_view text) {
    for (const std::string& line : platform::LogEntries()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// Tests of the bridge call StartEmbedded first, because Page() dereferences the current channel
// without a check; the context menu tests run StartApp and install no page.
class PageBridgeAppTest : public AppTest {
protected:
    // A run embedded in a page that is there from the start.
    void StartEmbedded(std::vector<std::string> pageParams = {}) {
        platform::SetLogKeep(true);
        PageBridge::Install(std::make_unique<ScriptablePageChannel>());
        StartParams params;
        params.pageParams = std::move(pageParams);
        Start(params);
    }

    static ScriptablePageChannel& Page() { return *ScriptablePageChannel::Current(); }

    // The frame step sets the log's keep switch by the debug overlay: it is turned on again before each act.
    static void KeepLog() { platform::SetLogKeep(true); }

    // The pushed call takes effect in the step that follows, so expectations can stand right after
    // PageCalls. A failed step ends just this helper, as ASSERT_TRUE returns from the function it
    // stands in; the test body goes on.
    static void PageCalls(const std::string& line) {
        Page().Push(line);
        KeepLog();
        ASSERT_TRUE(Step());
    }

    // Compares whole lines, so key order, spacing and escapes of the JSON must match. The tests
    // never clear the list: true says the call went out at some point, not in the last step.
    static bool Sent(std::string_view line) {
        const auto& sent = Page().sent;
        return std::find(sent.begin(), sent.end(), line) != sent.end();
    }
};

TEST_F(PageBridgeAppTest, SendToPlumeRemembersOrOpensAValidSiteOnly) {
    StartEmbedded();
    auto& v = Viewer();
    const std::string site = PanoramaUrl("T1");
    // The second argument picks the way: true only stores the address in pendingSiteUrl, false
    // opens the site at once. The address is spliced between JSON quotes as it is, so it must hold
    // no character that needs escaping.
    PageCalls(R"({"callback":"SendToPlume","args":[")" + site + R"(",true]})");
    EXPECT_EQ(Shell().pendingSiteUrl, site);
    EXPECT_FALSE(v.siteUrl.has_value());

    // Each address breaks a different rule: parent folders behind a good name, a scheme other than
    // http, a folder name of another form, and a query behind an otherwise good address.
    for (const std::string& bad : {std::string("http://h/360_T1/../../etc/"), std::string("javascript:alert(1)"),
                                  std::string("http://h/plume/"), std::string("http://h/360_T1/?x=1")}) {
        SCOPED_TRACE(bad);
        PageCalls(R"({"callback":"SendToPlume","args":[")" + bad + R"(",false]})");
        EXPECT_FALSE(v.siteUrl.has_value());
        EXPECT_TRUE(LogHas("Invalid page call SendToPlume; " + bad));
    }

    PageCalls(R"({"callback":"SendToPlume","args":[")" + site + R"(",false]})");
    EXPECT_EQ(v.siteUrl, site);
    const int session = v.sessionId;
    // The open site with bytes already goes on; another one opens.
    v.bytesLocal = 100;
    PageCalls(R"({"callback":"SendToPlume","args":[")" + site + R"(",false]})");
    EXPECT_EQ(v.sessionId, session);
    EXPECT_EQ(v.siteUrl, site);
    const std::string other = PanoramaUrl("T2");
    PageCalls(R"({"callback":"SendToPlume","args":[")" + other + R"(",false]})");
    EXPECT_EQ(v.siteUrl, other);
    EXPECT_GT(v.sessionId, session);
}

TEST_F(PageBridgeAppTest, SpotCoordinatesAndBadArguments) {
    StartEmbedded();
    auto& v = Viewer();
    // The fraction is cut off, not rounded: 20.7 is stored as 20.
    PageCalls(R"({"callback":"SetSpotBackgroundCoord","args":[10,20.7,300,200,false]})");
    EXPECT_EQ(v.spotX, 10);
    EXPECT_EQ(v.spotY, 20);
    EXPECT_EQ(v.spotWidth, 300);
    EXPECT_EQ(v.spotHeight, 200);
    // One call has three arguments instead of five, the other a string where a number belongs.
    // Both are refused as a whole: spotX stays 10 although each call's first argument is a valid
    // 1.
    PageCalls(R"({"callback":"SetSpotBackgroundCoord","args":[1,2,3]})");
    PageCalls(R"({"callback":"SetSpotBackgroundCoord","args":[1,"2",3,4,false]})");
    EXPECT_EQ(v.spotX, 10);
    EXPECT_TRUE(LogHas("Page bridge: wrong arguments for SetSpotBackgroundCoord"));
}

TEST_F(PageBridgeAppTest, NojavaOffersNothing) {
    StartEmbedded({"nojava"});
    PageCalls(R"({"callback":"SendToPlume","args":[")" + PanoramaUrl("T1") + R"(",false]})");
    EXPECT_FALSE(Viewer().siteUrl.has_value());
    EXPECT_TRUE(LogHas("Page bridge: callback not offered; SendToPlume"));
}

TEST_F(PageBridgeAppTest, FullScreenTellsThePageAndARefusalAlertsIt) {
    StartEmbedded();
    auto& v = Viewer();
    Steps(2);
    EXPECT_FALSE(v.IsFullScreen());
    // The reason holds quotes, a backslash and a line break, so that the alert below checks the
    // JSON escaping. In the raw string expected there, \n is two characters, not a line break.
    platform::HeadlessStage::Current()->AllowFullScreen(false, "no \"full\" \\ screen\nhere");
    KeepLog();
    v.EnterFullscreen();
    EXPECT_TRUE(Sent(R"({"call":"PlumeMoveBack","args":[true]})"));
    EXPECT_TRUE(LogHas(R"(Page call; {"call":"PlumeMoveBack","args":[true]})"));
    EXPECT_TRUE(Sent(R"({"call":"alert","args":["no \"full\" \\ screen\nhere"]})"));
    EXPECT_FALSE(v.IsFullScreen());

    platform::HeadlessStage::Current()->AllowFullScreen(true);
    v.ToggleFullscreen();
    Steps(2);
    EXPECT_TRUE(v.IsFullScreen());
    EXPECT_EQ(Stage::GetDisplayState(), DisplayState::FullScreen);
    // Both full screen states count as full screen for the viewer, so a switch between them must
    // not drop the mode.
    ASSERT_TRUE(Stage::SetDisplayState(DisplayState::FullScreenInteractive));
    Steps(2);
    EXPECT_TRUE(v.IsFullScreen());
    v.OnCloseButton();
    Steps(2);
    EXPECT_FALSE(v.IsFullScreen());
}

TEST_F(PageBridgeAppTest, ResizedPanoramaFramesReportTheMode) {
    StartEmbedded({"dir=" + PanoramaUrl("T1")});
    Steps(3);
    EXPECT_TRUE(Sent(R"({"call":"SetPlumeMode","args":[false]})"));
    ASSERT_TRUE(Stage::SetDisplayState(DisplayState::FullScreen));
    platform::HeadlessStage::Current()->Resize(800, 600);  // a window grows as it goes full screen
    Steps(3);
    EXPECT_TRUE(Sent(R"({"call":"SetPlumeMode","args":[true]})"));
}

TEST_F(PageBridgeAppTest, ThePageGoingAwayLeavesTheRunGoing) {
    StartEmbedded({"dir=" + PanoramaUrl("T1")});
    Steps(2);
    // The count is taken before the close and must be the same after a display change and several
    // more steps: a closed bridge sends nothing. The channel itself is still read after the close.
    const size_t sent = Page().sent.size();
    PageBridge::Close();
    KeepLog();
    ASSERT_TRUE(Step());
    EXPECT_TRUE(LogHas("Page bridge: the page is gone"));
    Steps(2);
    ASSERT_TRUE(Stage::SetDisplayState(DisplayState::FullScreen));
    Steps(3);
    EXPECT_EQ(Page().sent.size(), sent);
}

TEST_F(PageBridgeAppTest, ThePageAlertGoesToThePage) {
    StartEmbedded();
    KeepLog();
    // The page gets the text with JSON escapes, the log gets it as it was passed.
    GpuRenderer::PageAlert("GPU \"lost\"");
    EXPECT_TRUE(Sent(R"({"call":"alert","args":["GPU \"lost\""]})"));
    EXPECT_TRUE(LogHas("PageAlert; GPU \"lost\""));
}

TEST_F(PageBridgeAppTest, PreloadIsAskedUntilThePageTakesIt) {
    StartEmbedded();
    ContentDownload::state.preloadHandled = false;
    Page().SetAnswer("PreloadURL", "false");
    const auto preloadCalls = [] {
        // Counts the calls since the start of the test, so the checks below compare totals: at
        // least one while the page answers false, and no further one once it has answered true.
        return std::count_if(Page().sent.begin(), Page().sent.end(),
                             [](const std::string& line) { return line.find("\"PreloadURL\"") != std::string::npos; });
    };
    Viewer().OpenSite(PanoramaUrl("T1"));
    Steps(2);
    const auto first = preloadCalls();
    EXPECT_GE(first, 1);
    EXPECT_FALSE(ContentDownload::state.preloadHandled);
    Page().SetAnswer("PreloadURL", "true");
    Viewer().OpenSite(PanoramaUrl("T2"));
    Steps(2);
    EXPECT_TRUE(ContentDownload::state.preloadHandled);
    const auto handled = preloadCalls();
    Viewer().OpenSite(PanoramaUrl("T1"));
    Steps(2);
    EXPECT_EQ(preloadCalls(), handled);
}

TEST_F(PageBridgeAppTest, AudioItemsOfTheContextMenu) {
    struct Case {
        int language;
        bool hasSound;
        bool paused;
        std::vector<std::string> visible;
    };
    const Case cases[] = {
        {Localizer::LANGUAGE_ENGLISH, true, false, {"Pause Audio"}},
        {Localizer::LANGUAGE_ENGLISH, true, true, {"Resume Audio"}},
        {Localizer::LANGUAGE_TURKISH, true, false, {"Sesi Kapat"}},
        {Localizer::LANGUAGE_TURKISH, true, true, {"Sesi Aç"}},
        {Localizer::LANGUAGE_ENGLISH, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << c.hasSound << c.paused);
        ResetAll();
        // The kind of menu must be chosen before StartApp, and the language set before
        // InstallContextMenu makes the captions. The reference to the menu is taken after that,
        // since the installation puts a new one in place.
        platform::ContextMenus::UseScriptable();
        StartApp();
        Localizer::state.language = c.language;
        Viewer().InstallContextMenu();
        auto& menu = *Viewer().desktopContextMenu;
        EXPECT_TRUE(menu.contextMenu->BuiltInItemsHidden());
        menu.hasSound = c.hasSound;
        Viewer().soundPaused = c.paused;
        // Opening succeeds only when some item shows: with sound exactly one of pause and resume,
        // without sound none.
        EXPECT_EQ(platform::ContextMenus::Open(5, 5), !c.visible.empty());
        std::vector<std::string> visible;
        for (const auto& item : menu.contextMenu->Items()) {
            if (item.visible) visible.push_back(item.caption);
        }
        EXPECT_EQ(visible, c.visible);
        if (!c.visible.empty()) {
            EXPECT_TRUE(platform::ContextMenus::Select(c.visible[0]));
        }
        launcher.reset();
    }
}

TEST_F(PageBridgeAppTest, ANewContextMenuOnEachDisplayChange) {
    platform::ContextMenus::UseScriptable();
    StartApp();
    auto* first = Viewer().desktopContextMenu.get();
    first->hasSound = true;
    EXPECT_EQ(launcher->contextMenu, first);
    ASSERT_TRUE(Stage::SetDisplayState(DisplayState::FullScreen));
    Steps(2);
    // From here on the first pointer is only compared, not followed, as its menu has been
    // replaced. The sound flag set on it shows that nothing is carried over to the new menu.
    auto* second = Viewer().desktopContextMenu.get();
    EXPECT_NE(second, first);
    EXPECT_EQ(launcher->contextMenu, second);
    EXPECT_EQ(platform::ContextMenus::Attached(), second->contextMenu);
    EXPECT_FALSE(second->hasSound);
}

TEST_F(PageBridgeAppTest, AMenuThatTakesNoItemsStaysEmpty) {
    platform::ContextMenus::UseScriptable(false);
    StartApp();
    EXPECT_TRUE(Viewer().desktopContextMenu->contextMenu->Items().empty());
    // Even with sound there is no item to show, so opening fails.
    Viewer().desktopContextMenu->hasSound = true;
    EXPECT_FALSE(platform::ContextMenus::Open(1, 1));
}

}  // namespace
