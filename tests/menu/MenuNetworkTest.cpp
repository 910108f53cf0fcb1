// The reachability monitor against scripted servers and the scripted link, the routing-message parser, the
// menu's probe, its listener and offline marks, and the content servers' status probe.
#include "menu/MenuScreenFixture.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cstring>

#include "content/ContentDownload.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/timers.h"
#include "support/NetworkPump.h"
#include "support/ScriptedServer.h"

namespace {

using platform::NetworkChange;
using platform::NetworkMonitor;

// Runs network code against in-process servers and a scripted link: a test starts an operation,
// pumps the event loop until a flag or counter shows the result, then compares static state. That
// state outlives a single test, so TearDown resets the clock, HTTP, monitor, change and settings
// state before the base class destroys the menu. Two fixtures build on this one: the first opens a
// catalogue level whose entries can be marked offline, the second starts the menu without a
// catalogue and adds three status servers. The message parser is tested on plain byte buffers,
// without a fixture.
class MenuNetworkTest : public MenuScreenFixture {
protected:
    void TearDown() override {
        platform::ClearTestClock();
        platform::Http::Reset();
        NetworkMonitor::Reset();
        NetworkChange::Reset();
        SettingsScreen::Reset();
        MenuScreenFixture::TearDown();
    }

    // One probe of a fresh monitor; none when it never answered within the wall bound.
    static std::optional<bool> Probe(int stallAdvanceMs = 0) {
        NetworkMonitor monitor;
        std::optional<bool> answer;
        monitor.Start([&answer](bool reached) { answer = reached; });
        // For a stalled server, 100 ms of pumping lets the request go out and shows that no answer
        // comes early. The clock then jumps past the timeout, so the test need not sit through it.
        // The test clock stays set after this function returns, until TearDown clears it.
        if (stallAdvanceMs > 0) {
            PumpFor(100);
            EXPECT_FALSE(answer.has_value());
            platform::SetTestClock(platform::Milliseconds() + stallAdvanceMs);
        }
        (void)PumpUntil([&answer] { return answer.has_value(); }, 3000);
        // Checked whether or not an answer came: a probe still running after the wall bound fails
        // here as well.
        EXPECT_FALSE(monitor.Running());
        return answer;
    }
};

TEST_F(MenuNetworkTest, TheMonitorAnswersOncePerProbe) {
    StartMenu(720, 1280, 160, {}, nullptr, false);
    ScriptedServer server;
    server.Serve("/ok", "hello");
    server.Status("/error", 500);
    server.Stall("/stall");
    struct Case {
        std::string url;
        bool reached;
        int stallAdvanceMs;
    };
    // The stall row jumps one millisecond past the timeout, so the probe has to give up by itself;
    // the server never supplies the answer.
    const std::vector<Case> cases = {
        {server.Url("/ok"), true, 0},
        {server.Url("/error"), true, 0},  // any status line means reached
        {"http://127.0.0.1:" + std::to_string(ScriptedServer::RefusedPort()) + "/", false, 0},
        {server.Url("/stall"), false, NetworkMonitor::PROBE_TIMEOUT_MS + 1},
    };
    platform::SetLogKeep(true);
    for (const Case& c : cases) {
        NetworkMonitor::Configure(c.url);
        // Emptied for each case, so that the count of one below covers this probe alone.
        platform::ClearLog();
        // Comparing optionals keeps "no answer" apart from "answered: not reached"; a plain bool
        // would merge the two.
        EXPECT_EQ(Probe(c.stallAdvanceMs), std::optional<bool>(c.reached)) << c.url;
        // The answer is logged without the address.
        const auto lines = platform::LogEntries();
        const std::string expected = c.reached ? "Network probe: reached" : "Network probe: not reached";
        // Entries are compared whole, so a line with the URL appended would not be counted.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1) << c.url;
    }
    platform::SetLogKeep(false);
    // Exactly one request: a retry or a second probe of the same address would raise the count.
    EXPECT_EQ(server.CountFor("/ok"), 1);
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().method, "HEAD");

    // Without a probe URL nothing is sent: the scripted link state answers.
    NetworkMonitor::Configure(std::nullopt);
    // The counter is cumulative, so an unchanged value after both probes shows that no transfer
    // was started.
    const int before = platform::Http::Started();
    NetworkMonitor::SetScriptedLink(false);
    EXPECT_EQ(Probe(), std::optional<bool>(false));
    NetworkMonitor::SetScriptedLink(true);
    EXPECT_EQ(Probe(), std::optional<bool>(true));
    EXPECT_EQ(platform::Http::Started(), before);

    // A stopped monitor never answers.
    NetworkMonitor monitor;
    bool answered = false;
    monitor.Start([&answered](bool) { answered = true; });
    // The link is still scripted as up and no URL is configured, so without this call an answer
    // would be due during the pumping below.
    monitor.Stop();
    PumpFor(50);
    EXPECT_FALSE(answered);
}

// Builds one routing message with a zeroed body. The buffer is padded to netlink alignment while
// the header holds the unpadded length: a payload of 2 gives a length of 16 + 2 = 18 in a buffer
// of 20 bytes. A nonzero lengthField replaces the length in the header only, which makes a header
// that disagrees with its buffer.
std::vector<uint8_t> Message(uint16_t type, size_t payload, uint32_t lengthField = 0) {
    std::vector<uint8_t> bytes(NLMSG_ALIGN(NLMSG_LENGTH(payload)), 0);
    nlmsghdr header{};
    header.nlmsg_len = lengthField != 0 ? lengthField : NLMSG_LENGTH(payload);
    header.nlmsg_type = type;
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

TEST(NetworkChangeParse, OnlyWellFormedLinkAndAddressMessagesCount) {
    // Plain concatenation is enough, because Message pads each part and the next header therefore
    // starts on an aligned offset.
    const auto join = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const auto link = Message(RTM_NEWLINK, sizeof(ifinfomsg));
    const auto address = Message(RTM_DELADDR, sizeof(ifaddrmsg));
    const auto route = Message(RTM_NEWROUTE, sizeof(rtmsg));
    // The header length is truthful here, but 2 bytes cannot hold an ifinfomsg, so the type alone
    // must not count as a change.
    const auto shortLink = Message(RTM_NEWLINK, 2);
    // The header keeps its full length while the buffer loses its last 4 bytes, so the message
    // claims more than is there.
    auto truncated = link;
    truncated.resize(truncated.size() - 4);
    const auto overlong = Message(RTM_NEWLINK, sizeof(ifinfomsg), 4096);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool change;
    };
    const std::vector<Case> cases = {
        {"a new link", link, true},
        {"a removed address", address, true},
        {"a route only", route, false},
        {"a route, then a link", join({route, link}), true},
        {"a link message too short for its body", shortLink, false},
        {"a link cut off", truncated, false},
        {"a length past the buffer", overlong, false},
        {"a header cut off", std::vector<uint8_t>(link.begin(), link.begin() + 6), false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        // The empty case may pass a null pointer with size 0, since data() of an empty vector need
        // not point anywhere.
        EXPECT_EQ(NetworkChange::HoldsChange(c.bytes.data(), c.bytes.size()), c.change) << c.name;
    }
}

TEST_F(MenuNetworkTest, ChangesComeOncePerTurnAndOnlyToListeners) {
    int events = 0;
    // The two raises before the first poll merge into one event, and the second poll finds nothing
    // pending. The id is what Unlisten needs to end the delivery.
    const int id = NetworkChange::Listen([&events] { ++events; });
    NetworkChange::Raise();
    NetworkChange::Raise();
    NetworkChange::Poll();
    NetworkChange::Poll();
    EXPECT_EQ(events, 1);
    NetworkChange::Unlisten(id);
    NetworkChange::Raise();
    NetworkChange::Poll();
    EXPECT_EQ(events, 1);
}

// The level shown is the fixture's first category; nothing of it is stored.
class MenuProbeTest : public MenuNetworkTest {
protected:
    void SetUp() override {
        MenuNetworkTest::SetUp();
        StartMenu(720, 1280);
        PanoramaViewer::shell.inMenu = true;
        OpenRootEntry("Cami");
        // Leaves a single panorama with content, so that an offline answer has entries to mark
        // whatever availability the fixture came with.
        for (MenuItem* item : Catalogue::state.panoramaItems) item->available = false;
        (*Catalogue::state.panoramaItems.front()).available = true;
    }
    // The count is a running total for the test, not an increment: waiting for a second probe
    // means passing 2.
    static bool Answered(int count) {
        return PumpUntil([count] { return MenuScreen::probeAnswers >= count; }, 2000);
    }
};

TEST_F(MenuProbeTest, AnAnswerMarksTheLevelAndStartsTheListener) {
    NetworkMonitor::SetScriptedLink(false);
    menu->ProbeNetwork();
    ASSERT_NE(MenuScreen::netMonitor, nullptr);
    ASSERT_TRUE(Answered(1));
    EXPECT_FALSE(MenuScreen::networkAvailable);
    EXPECT_TRUE(MenuScreen::networkChangeListening);
    for (const MenuItem* item : Items()) {
        EXPECT_EQ(item->unavailableOffline, !item->HasAvailableContent()) << item->key;
    }
    // Keeps the loop above from passing emptily, as it would with no mark expected if every entry
    // had content.
    EXPECT_TRUE(std::any_of(Items().begin(), Items().end(), [](auto* i) { return i->unavailableOffline; }));

    // A change starts a new probe at once; online clears every mark.
    NetworkMonitor::SetScriptedLink(true);
    // There is no explicit Poll here; delivering the change is left to the pumping inside
    // Answered.
    NetworkChange::Raise();
    ASSERT_TRUE(Answered(2));
    EXPECT_TRUE(MenuScreen::networkAvailable);
    for (const MenuItem* item : Items()) EXPECT_FALSE(item->unavailableOffline) << item->key;
}

// A new probe shows as a new monitor object. Holding the first one in a shared pointer keeps its
// address from being reused, so comparing pointers is reliable.
TEST_F(MenuProbeTest, DirectCallsDoNotOverlapAndAreSpaced) {
    menu->ProbeNetwork();
    const auto first = MenuScreen::netMonitor;
    menu->ProbeNetwork();  // in flight
    EXPECT_EQ(MenuScreen::netMonitor, first);
    ASSERT_TRUE(Answered(1));
    // The spacing is measured on the frame clock. This stops one millisecond short of it, and the
    // step of 2 below lands one millisecond past it.
    FrameClock::state.now += MenuScreen::PROBE_SPACING_MS - 1;
    menu->ProbeNetwork();  // answered just now
    EXPECT_EQ(MenuScreen::netMonitor, first);
    FrameClock::state.now += 2;
    menu->ProbeNetwork();
    EXPECT_NE(MenuScreen::netMonitor, first);

    // A change replaces the probe in flight, whose answer never comes.
    const std::weak_ptr<NetworkMonitor> inFlight = MenuScreen::netMonitor;
    NetworkChange::Raise();
    NetworkChange::Poll();
    // Watched through a weak pointer, since a strong one would keep the monitor alive. Expiry
    // shows that the menu dropped its last reference, and the change did so without waiting for
    // the spacing.
    EXPECT_TRUE(inFlight.expired());
    ASSERT_TRUE(Answered(2));
    // Gives the replaced probe time to answer wrongly; Answered accepts any total from 2 up, so
    // the exact check has to follow.
    PumpFor(50);
    EXPECT_EQ(MenuScreen::probeAnswers, 2);
}

TEST_F(MenuProbeTest, TheListenerFollowsMenuMode) {
    // A site opened before the first answer: the answer still starts the listener, the next hide ends it.
    PanoramaViewer::shell.inMenu = false;
    menu->ProbeNetwork();
    ASSERT_TRUE(Answered(1));
    EXPECT_TRUE(MenuScreen::networkChangeListening);
    menu->Hide();
    EXPECT_FALSE(MenuScreen::networkChangeListening);
    // A change while a site is shown starts no probe.
    const auto monitor = MenuScreen::netMonitor;
    NetworkChange::Raise();
    // Polling here also uses up the change, so it cannot be mistaken for the one raised after the
    // return to the menu.
    NetworkChange::Poll();
    EXPECT_EQ(MenuScreen::netMonitor, monitor);
    // Back in the menu.
    PanoramaViewer::shell.inMenu = true;
    // Setting the flag does not restart the listener by itself; this call brings it in line with
    // the menu mode.
    menu->UpdateNetworkListener();
    EXPECT_TRUE(MenuScreen::networkChangeListening);
    NetworkChange::Raise();
    NetworkChange::Poll();
    EXPECT_NE(MenuScreen::netMonitor, monitor);
}

TEST_F(MenuProbeTest, AnAnswerWhileNoPageIsShownLeavesTheStatusProbeReset) {
    // Set by hand, with no status probe running, so only the network answer can have cleared it.
    SettingsScreen::statusProbeStarted = true;
    menu->ProbeNetwork();
    ASSERT_TRUE(Answered(1));
    EXPECT_FALSE(SettingsScreen::statusProbeStarted);
}

// Three status hosts; the probe of each test starts at the first.
class ServerStatusTest : public MenuNetworkTest {
public:
    void SetUp() override {
        MenuNetworkTest::SetUp();
        StartMenu(720, 1280, 160, {}, nullptr, false);
        ContentDownload::state.refererAddress = "http://example.test/page";
    }
    // Public, like the servers below, because the case lambdas reach them through a
    // ServerStatusTest reference, which protected access from the derived test class would not
    // allow.
    void Hosts(std::vector<std::string> hosts) { ContentDownload::state.gserverHosts = std::move(hosts); }
    static std::string Path() { return "/plume-mobile/mobile-status.log"; }
    // Pumps until the probe's requests have settled: no transfer left.
    static void Settle() {
        // The first wait lets a transfer start, as a running count of 0 could otherwise mean "not
        // begun yet"; the last one lets the final result be applied.
        PumpFor(30);
        (void)PumpUntil([] { return platform::Http::Running() == 0; }, 3000);
        PumpFor(30);
    }
    ScriptedServer a, b, c;
    std::string refused = "127.0.0.1:" + std::to_string(ScriptedServer::RefusedPort());
};

// Only a refused connection passes the probe on to the next host. A host that responds ends the
// search even when its answer is unusable, leaving the status unknown and the index unchanged. The
// words map to LIMIT 0, READY 1 and FULL 2.
TEST_F(ServerStatusTest, TheFirstHostWithAWordDecides) {
    struct Case {
        const char* name;
        std::function<void(ServerStatusTest&)> setUp;
        int status;         // serverStatus afterwards (0 before)
        // Needed beside the status, because LIMIT yields 0, the same value as before the probe.
        bool known;
        int hostIndex;      // gserverIndex afterwards
        int requestsToC;
    };
    const std::vector<Case> cases = {
        {"first refused, second LIMIT",
         [](ServerStatusTest& t) {
             t.b.Serve(Path(), "LIMIT");
             t.Hosts({t.refused, t.b.Host(), t.c.Host()});
         },
         0, true, 1, 0},
        {"FULL from the first",
         [](ServerStatusTest& t) {
             t.a.Serve(Path(), "FULL");
             t.Hosts({t.a.Host(), t.b.Host(), t.c.Host()});
         },
         2, true, 0, 0},
        {"a line break after the word",
         [](ServerStatusTest& t) {
             t.a.Serve(Path(), "READY\n");
             t.c.Serve(Path(), "READY");
             t.Hosts({t.a.Host(), t.b.Host(), t.c.Host()});
         },
         0, false, 0, 0},
        {"a 404 whose body reads READY",
         [](ServerStatusTest& t) {
             t.a.Status(Path(), 404);
             t.c.Serve(Path(), "READY");
             t.Hosts({t.a.Host(), t.b.Host(), t.c.Host()});
         },
         0, false, 0, 0},
        {"a body of 65 bytes",
         [](ServerStatusTest& t) {
             // 5 + 60 = 65 bytes. The third server still serves READY from the earlier cases, so
             // falling through to it would show in the status and in its request count.
             t.a.Serve(Path(), "READY" + std::string(60, ' '));
             t.Hosts({t.a.Host(), t.b.Host(), t.c.Host()});
         },
         0, false, 0, 0},
        {"all refused",
         [](ServerStatusTest& t) { t.Hosts({t.refused, t.refused, t.refused}); }, 0, false, 0, 0},
        {"second refused too, third READY",
         [](ServerStatusTest& t) {
             t.c.Serve(Path(), "READY");
             t.Hosts({t.refused, t.refused, t.c.Host()});
         },
         1, true, 2, 1},
    };
    for (const Case& k : cases) {
        // These values outlive a case: the first one leaves the index at 1, which would spoil the
        // next expectation.
        ContentDownload::state.gserverIndex = 0;
        menu->serverStatus = 0;
        SettingsScreen::statusKnown = false;
        // Request counts add up over the cases, so only the difference belongs to this one.
        const int before = c.CountFor(Path());
        k.setUp(*this);
        SettingsScreen::ProbeServerStatus(0);
        EXPECT_TRUE(SettingsScreen::statusProbeStarted) << k.name;
        Settle();
        EXPECT_EQ(menu->serverStatus, k.status) << k.name;
        EXPECT_EQ(SettingsScreen::statusKnown, k.known) << k.name;
        EXPECT_EQ(ContentDownload::state.gserverIndex, k.hostIndex) << k.name;
        EXPECT_EQ(c.CountFor(Path()) - before, k.requestsToC) << k.name;
    }
    const auto requests = a.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().referer, "http://example.test/page");
}

TEST_F(ServerStatusTest, OfflineOrWithoutHostsNothingIsSent) {
    a.Serve(Path(), "READY");
    // One server stands in all three places, so a request to whichever host would show in its
    // count.
    Hosts({a.Host(), a.Host(), a.Host()});
    MenuScreen::networkAvailable = false;
    SettingsScreen::statusProbeStarted = true;
    SettingsScreen::ProbeServerStatus(0);
    EXPECT_FALSE(SettingsScreen::statusProbeStarted);
    // Back online, so that the empty host list is the only reason left for sending nothing.
    MenuScreen::networkAvailable = true;
    Hosts({});
    SettingsScreen::ProbeServerStatus(0);
    Settle();
    EXPECT_EQ(a.RequestCount(), 0);
    EXPECT_FALSE(SettingsScreen::statusKnown);
}

TEST_F(ServerStatusTest, ALateAnswerOfAnEarlierProbeStillApplies) {
    a.Serve(Path(), "FULL", 1, 300);  // dripped: it arrives after the second probe answered
    b.Serve(Path(), "LIMIT");
    Hosts({a.Host(), b.Host(), b.Host()});
    SettingsScreen::ProbeServerStatus(0);
    SettingsScreen::ProbeServerStatus(1);
    // Waits on the flag, since the status of 0 that LIMIT gives would not show that an answer had
    // arrived.
    ASSERT_TRUE(PumpUntil([] { return SettingsScreen::statusKnown; }));
    EXPECT_EQ(menu->serverStatus, 0);
    Settle();
    // The slow FULL replaces the newer LIMIT, and the host index follows it back to 0: whichever
    // answer arrives last wins, not the probe started last.
    ASSERT_TRUE(PumpUntil([this] { return menu->serverStatus == 2; }, 4000));
    EXPECT_EQ(ContentDownload::state.gserverIndex, 0);
}

}  // namespace
