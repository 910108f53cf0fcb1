// Usage statistics against a scripted server on 127.0.0.1 as the endpoint: the exact query of a visit, what
// sends nothing, a stalled endpoint that holds up nothing and is closed on the frame clock, and the page
// form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "SiteVisitFixture.h"
#include "support/NetworkPump.h"
#include "support/ScriptedServer.h"
#include "viewer/HeadTracker.h"

namespace {

// Sets every value that goes into a report to a known one, so that the tests can compare the whole
// query as text. A test then changes only the values it is about.
class StatisticsTest : public SiteVisitTest {
protected:
    void SetUp() override {
        SiteVisitTest::SetUp();
        platform::Options::current.statsUrl = server.Url("/cgi-bin/");
        // The query gives a host by its place in this list counted from 1, so b.example, at index
        // 1, is reported as server=2.
        ContentDownload::state.serverHosts = {"a.example", "b.example", "c.example"};
        // The screen is read already: the device name is the test's.
        GpuRenderer::screenInfo = platform::ScreenDimResult{};
        GpuRenderer::deviceName = "Maker Model";
        GpuRenderer::screenWidth = 1080;
        GpuRenderer::screenHeight = 1920;
        // A gyroscope without a compass is what the expected queries show as sens=10.
        HeadTracker::state.hasGyroscope = true;
        HeadTracker::state.hasCompass = false;
        FrameClock::state.framesPerSecond = 58;
    }
    void TearDown() override {
        // These flags are static and outlive the fixture, so they are put back for the tests that
        // follow.
        HeadTracker::state.hasGyroscope = HeadTracker::state.hasCompass = false;
        SiteVisitTest::TearDown();
    }

    // The path and query the endpoint received for one report.
    std::string SendAndReceive() {
        // Read before sending, so that the wait ends on a new request and not on one left from an
        // earlier call.
        const int before = server.RequestCount();
        viewer().SendUsageStatistics();
        // The text returned on a timeout can equal no expected query, so the comparison fails with
        // a readable reason.
        if (!PumpUntil([&] { return server.RequestCount() > before; })) return "(nothing arrived)";
        return server.Requests().back().path;
    }

    ScriptedServer server;
};

TEST_F(StatisticsTest, OneReportWithTheExactQuery) {
    // An empty hosts list keeps the three hosts of SetUp. With groupFiles and groupBytes at 0 the
    // report is about the single site.
    struct Case {
        const char* name;
        const char* folder;
        int serverIndex;
        std::vector<std::string> hosts;
        double groupBytes;
        int groupFiles;
        double userDpi;
        double detectedDpi;
        const char* device;
        const char* expected;
    };
    // The user's density is printed with five decimals and the detected one with two: 2.123456
    // becomes 2.12346 and 401.249 becomes 401.25. In the repeated host case index 2 is a.example,
    // first found at index 0, hence server=1. The batch takes its size and files from the group
    // totals, cutting 7500000.9 to 7500000, and its host c.example is third in serverHosts, hence
    // server=3 although serverIndex is 0. The Ü is escaped as its two UTF-8 bytes.
    const std::vector<Case> cases = {
        {"a single site on the second host",
         "360_ISTANBUL_X",
         1,
         {},
         0,
         0,
         0,
         401.249,
         "Maker Model",
         "/cgi-bin/_fm.pl?name=360_ISTANBUL_X_dl&server=2&size=2500000&files=12&rate=58&sens=10"
         "&dev=Maker%20Model&dpi=0.00000,401.25,1080x1920"},
        {"a stereo site on the first host, a fractional user density",
         "360_ISTANBUL_X_STEREO",
         0,
         {},
         0,
         0,
         2.123456,
         96,
         "Maker Model",
         "/cgi-bin/_fm.pl?name=360_ISTANBUL_X_STEREO_dl&server=1&size=2500000&files=12&rate=58&sens=10"
         "&dev=Maker%20Model&dpi=2.12346,96.00,1080x1920"},
        {"a repeated host counts from its first place",
         "360_A",
         2,
         {"a.example", "b.example", "a.example"},
         0,
         0,
         0,
         0.005,
         "Maker Model",
         "/cgi-bin/_fm.pl?name=360_A_dl&server=1&size=2500000&files=12&rate=58&sens=10"
         "&dev=Maker%20Model&dpi=0.00000,0.01,1080x1920"},
        {"a device name that cannot add keys",
         "360_A",
         0,
         {},
         0,
         0,
         0,
         0,
         "Acme & Co #1 =Ü",
         "/cgi-bin/_fm.pl?name=360_A_dl&server=1&size=2500000&files=12&rate=58&sens=10"
         "&dev=Acme%20%26%20Co%20%231%20%3D%C3%9C&dpi=0.00000,0.00,1080x1920"},
        {"a batch names the group, its totals and the group host",
         "360_A",
         0,
         {},
         7500000.9,
         3,
         0,
         0,
         "Maker Model",
         "/cgi-bin/_fm.pl?name=360_GROUP_dl&server=3&size=7500000&files=3&rate=58&sens=10"
         "&dev=Maker%20Model&dpi=0.00000,0.00,1080x1920"},
    };
    for (const Case& c : cases) {
        PanoramaViewer& v = viewer();
        v.siteUrl = "http://a.example/plume-mobile/" + std::string(c.folder) + "/";
        // Set again for each case, because a report clears the byte count and a report without
        // bytes is not sent.
        PanoramaViewer::visit.bytesDownloaded = 2500000;
        v.filesDownloaded = 12;
        PanoramaViewer::visit.groupBytes = c.groupBytes;
        PanoramaViewer::visit.groupFiles = c.groupFiles;
        auto& hosts = ContentDownload::state;
        if (!c.hosts.empty()) hosts.serverHosts = c.hosts;
        hosts.serverIndex = c.serverIndex;
        hosts.gserverHosts = {"c.example"};
        hosts.gserverIndex = 0;
        GpuRenderer::userDpi = c.userDpi;
        GpuRenderer::detectedDpi = c.detectedDpi;
        GpuRenderer::deviceName = c.device;

        EXPECT_EQ(SendAndReceive(), c.expected) << c.name;
        EXPECT_EQ(PanoramaViewer::visit.bytesDownloaded, 0) << c.name;
        EXPECT_EQ(PanoramaViewer::visit.groupBytes, 0) << c.name;
        EXPECT_EQ(PanoramaViewer::visit.groupFiles, 0) << c.name;
        // Undoes a case's own host list, since the next case may rely on the default one.
        hosts.serverHosts = {"a.example", "b.example", "c.example"};
    }
    // One request for each case: a case that sent two would pass its own comparison but show up
    // here.
    EXPECT_EQ(server.RequestCount(), static_cast<int>(cases.size()));
}

TEST_F(StatisticsTest, ADownloadedVisitClosedByBackSendsExactlyOneReport) {
    PanoramaViewer& v = viewer();
    v.startedInMenu = true;
    PanoramaViewer::shell.inMenu = false;
    MenuScreen::state.shownLevel = 2;
    // Stands in for the owner's menu and answers true, so GoBack can run without a real menu
    // behind it.
    PanoramaViewer::visit.ownerCalls.menuGoBack = [](bool, bool) { return true; };
    v.siteUrl = "http://a.example/plume-mobile/360_ISTANBUL_X/";
    PanoramaViewer::visit.bytesDownloaded = 2500000;
    v.filesDownloaded = 12;
    ContentDownload::state.serverIndex = 1;
    GpuRenderer::detectedDpi = 401.249;
    EXPECT_TRUE(v.GoBack());
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount() >= 1; }));
    EXPECT_EQ(server.Requests()[0].path,
              "/cgi-bin/_fm.pl?name=360_ISTANBUL_X_dl&server=2&size=2500000&files=12&rate=58&sens=10"
              "&dev=Maker%20Model&dpi=0.00000,401.25,1080x1920");
    EXPECT_TRUE(v.GoBack());  // in the menu now: no visit left to report
    // A second report would need time to arrive, so the server is given some before the count is
    // checked.
    PumpFor(200);
    EXPECT_EQ(server.RequestCount(), 1);
}

// Takes away one condition at a time. The cases differ in what happens to the counters: without a
// site they stay, without an endpoint they are cleared.
TEST_F(StatisticsTest, NothingIsSentWithoutBytesASiteOrAnEndpoint) {
    PanoramaViewer& v = viewer();
    v.SendUsageStatistics();  // only stored files were read

    PanoramaViewer::visit.bytesDownloaded = 10;
    v.siteUrl.reset();
    v.SendUsageStatistics();
    EXPECT_EQ(PanoramaViewer::visit.bytesDownloaded, 10);  // no visit: nothing to clear

    v.siteUrl = "http://a.example/plume-mobile/360_A/";
    platform::Options::current.statsUrl.clear();
    PanoramaViewer::visit.groupBytes = 5;
    v.SendUsageStatistics();
    EXPECT_EQ(PanoramaViewer::visit.bytesDownloaded, 0);  // cleared all the same
    EXPECT_EQ(PanoramaViewer::visit.groupBytes, 0);
    EXPECT_FALSE(v.statsLoader);

    // All three calls are checked together here. Held() at 0 also rules out a request that was
    // started but never reached the server.
    PumpFor(200);
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_EQ(platform::UnreadGet::Held(), 0);
}

TEST_F(StatisticsTest, AStalledEndpointHoldsUpNothingAndIsClosedAfterThirtySeconds) {
    // The server stalls this exact path, so the site, the 10 bytes and the one file set below must
    // agree with it.
    server.Stall(
        "/cgi-bin/_fm.pl?name=360_A_dl&server=1&size=10&files=1&rate=58&sens=10&dev=Maker%20Model"
        "&dpi=0.00000,0.00,1080x1920");
    PanoramaViewer& v = viewer();
    v.siteUrl = "http://a.example/plume-mobile/360_A/";
    PanoramaViewer::visit.bytesDownloaded = 10;
    v.filesDownloaded = 1;
    v.SendUsageStatistics();
    ASSERT_TRUE(v.statsLoader);
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount() >= 1; }));

    // A second report replaces the kept request without ending the first.
    const auto first = v.statsLoader;
    // The first report cleared the count, so without this the second call would send nothing. The
    // same value also leads to the same stalled path.
    PanoramaViewer::visit.bytesDownloaded = 10;
    v.SendUsageStatistics();
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount() >= 2; }));
    EXPECT_NE(v.statsLoader, first);
    // The viewer keeps only the latest request, yet both are still held: the open requests do not
    // depend on statsLoader.
    EXPECT_EQ(platform::UnreadGet::Held(), 2);

    // Real time passes here while the test leaves the frame clock alone, so neither request may be
    // closed yet.
    PumpFor(100);
    EXPECT_EQ(platform::UnreadGet::Held(), 2);
    // One second past the limit of thirty. Moving the clock by hand lets both requests run out
    // without a real wait.
    FrameClock::state.nowSeconds += 31;
    ASSERT_TRUE(PumpUntil([] { return platform::UnreadGet::Held() == 0; }));
    EXPECT_TRUE(Logged("Unable to load requested URL; no answer in time"));
}

// A failed report must not disturb the visit: the counters are cleared by the call itself, before
// the outcome is known, and the failure only leaves a log line.
TEST_F(StatisticsTest, RefusedEndpointIsLoggedOnly) {
    platform::Options::current.statsUrl =
        "http://127.0.0.1:" + std::to_string(ScriptedServer::RefusedPort()) + "/cgi-bin/";
    viewer().siteUrl = "http://a.example/plume-mobile/360_A/";
    PanoramaViewer::visit.bytesDownloaded = 10;
    viewer().SendUsageStatistics();
    EXPECT_EQ(PanoramaViewer::visit.bytesDownloaded, 0);
    ASSERT_TRUE(PumpUntil([] { return platform::UnreadGet::Held() == 0; }));
    // The reason after the semicolon is left open, unlike in the stalled case, where the whole
    // text is fixed.
    EXPECT_TRUE(Logged("Unable to load requested URL; "));
}

TEST_F(StatisticsTest, ThePageFormCallsThePageOnceAndSendsNoRequest) {
    PanoramaViewer& v = viewer();
    std::vector<std::pair<std::string, std::vector<PageArgument>>> calls;
    PanoramaViewer::visit.ownerCalls.pageBridgeAvailable = [] { return true; };
    PanoramaViewer::visit.ownerCalls.callPage = [&](const std::string& function,
                                                    const std::vector<PageArgument>& args) {
        calls.emplace_back(function, args);
    };
    // The page form is set up with both the owner's bridge reporting itself available and this
    // permission.
    v.pageBridgeAllowed = true;
    v.siteUrl = "http://a.example/plume-mobile/360_A/";
    PanoramaViewer::visit.bytesDownloaded = 2500;
    PanoramaViewer::visit.groupBytes = 9;
    v.filesDownloaded = 4;
    v.SendUsageStatistics();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].first, "LogPlumeUsage");
    // The arguments are the full site address, the bytes, the files and the frame rate, in that
    // order. The numbers are doubles, so 4 files are expected as 4.0.
    EXPECT_EQ(calls[0].second, (std::vector<PageArgument>{std::string("http://a.example/plume-mobile/360_A/"),
                                                          2500.0, 4.0, 58.0}));
    EXPECT_EQ(PanoramaViewer::visit.bytesDownloaded, 0);
    EXPECT_EQ(PanoramaViewer::visit.groupBytes, 9);  // the page form leaves the batch totals
    // The endpoint from SetUp is still configured, so the absence of a request shows that the page
    // call replaces it.
    PumpFor(100);
    EXPECT_EQ(server.RequestCount(), 0);
}

}  // namespace
