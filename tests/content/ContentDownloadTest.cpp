/*
 * Drives ContentDownload against three scripted local servers that act as the content hosts. A
 * test scripts the answers, attaches an Owner to record events and read bytes, calls Load and
 * pumps until "complete" or "error" arrives. It then compares the event order, the order in which
 * hosts were asked, and the files left in storage. The host lists, fail-over indices, marker lists
 * and network flag are shared static state, so a test that runs several cases sets them again for
 * each one. Time-outs and retries are steered through the frame clock and the test clock.
 */
#include "ContentFixture.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/http.h"
#include "support/NetworkPump.h"
#include "support/ScriptedServer.h"

namespace {

namespace stdfs = std::filesystem;
using D = ContentDownload;

// The owner's view of a download: every event in order, and the bytes read the way the parser reads them.
struct Owner {
    // A snapshot taken inside the listener, because the download's own counters move on before a
    // test looks at them.
    struct Seen {
        std::string type;
        size_t reported;
        size_t total;
        size_t dataSize;
        size_t consumedBefore;  // the read position when the event came
    };
    std::vector<Seen> events;
    std::string read;  // data read from bytesConsumed to bytesReported at each "progress"
    bool ended = false;

    // The listeners keep a pointer to this Owner, so it has to stay alive and in place for as long
    // as the download can send events. Attach it once per download, before Load.
    void Attach(ContentDownload& download) {
        for (const std::string_view type :
             {D::EVENT_PROGRESS, D::EVENT_COMPLETE, D::EVENT_COPIED, D::EVENT_ERROR}) {
            download.events->AddEventListener(std::string(type), [this, type](const DownloadEvent& event) {
                ContentDownload& d = *event.source->download;
                events.push_back(
                    {std::string(type), d.bytesReported, d.bytesTotal, d.data.size(), d.bytesConsumed});
                if (type == D::EVENT_PROGRESS) {
                    read.append(d.data.begin() + static_cast<std::ptrdiff_t>(d.bytesConsumed),
                                d.data.begin() + static_cast<std::ptrdiff_t>(d.bytesReported));
                    // Moves the read position, so the next progress event appends only the new
                    // bytes. If 4000 bytes are reported and then 9000, the second event reads
                    // bytes 4000 to 8999.
                    d.bytesConsumed = d.bytesReported;
                }
                if (type == D::EVENT_COMPLETE || type == D::EVENT_ERROR) ended = true;
            });
        }
    }
    // Folds a run of "progress" into one entry, since the number of reports depends on how the
    // bytes arrive. Progress, progress, copied, complete becomes progress, copied, complete. Other
    // types are not folded, so a doubled "error" or "complete" still shows up.
    [[nodiscard]] std::vector<std::string> Types() const {
        std::vector<std::string> types;
        for (const Seen& seen : events) {
            if (types.empty() || types.back() != seen.type || seen.type != "progress")
                types.push_back(seen.type);
        }
        return types;
    }
    [[nodiscard]] int Count(std::string_view type) const {
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [type](const Seen& s) { return s.type == type; }));
    }
};

class ContentDownloadTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // The servers must exist before SetContentHosts, which takes the addresses they report.
        for (auto& server : servers) server = std::make_unique<ScriptedServer>();
        D::SetContentHosts({servers[0]->Host(), servers[1]->Host(), servers[2]->Host()});
        D::state.refererAddress = "http://127.0.0.1/referer-page.html";
    }
    void TearDown() override {
        // Stopped before the base class tears down the rest, so no server is still answering by
        // then.
        for (auto& server : servers) server->Stop();
        ContentTest::TearDown();
    }

    // Repeatable text of 23 letters from the seed on: with 'a' it begins a, n, d (offsets 0, 13
    // and 26 % 23 = 3). The i / 97 term shifts the sequence every 97 bytes, so a lost or doubled
    // block is less likely to go unnoticed. Seeds 'a' and 'A' give texts with no letter in common.
    static std::string Pattern(size_t size, char seed = 'a') {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(seed + (i * 13 + i / 97) % 23);
        return text;
    }
    // The host is a placeholder that the download fills in from serverHosts at the shared
    // serverIndex.
    static std::string ServerUrl(const std::string& relative) {
        return "http://<SERVER>/plume-mobile/" + relative;
    }
    // The same path through gserverHosts and gserverIndex, which fail over separately from the
    // other list.
    static std::string GserverUrl(const std::string& relative) {
        return "http://<GSERVER>/plume-mobile/" + relative;
    }
    static std::string Path(const std::string& relative) { return "/plume-mobile/" + relative; }

    // Makes, watches and loads a download, and pumps until it ended.
    std::unique_ptr<ContentDownload> Run(const std::string& url, Owner& owner, int index = -1) {
        auto download = std::make_unique<ContentDownload>(url, 7, 0, index);
        // Listens before Load, because Load can report an error before it returns, as it does when
        // no host is configured.
        owner.Attach(*download);
        download->Load();
        // EXPECT, since ASSERT cannot be used in a function that returns a value. After a failed
        // wait the caller still gets the download, and its own checks fail as well.
        EXPECT_TRUE(PumpUntil([&] { return owner.ended; })) << url;
        return download;
    }

    // The servers that received requests, in arrival order.
    [[nodiscard]] std::vector<int> HostOrder() const {
        std::vector<std::pair<ScriptedServer::Request, int>> all;
        for (int i = 0; i < 3; ++i) {
            for (const auto& request : servers[i]->Requests()) all.emplace_back(request, i);
        }
        // Each server logs only its own requests, so the three logs are merged by arrival to show
        // the order of fail-over.
        std::stable_sort(all.begin(), all.end(),
                         [](const auto& a, const auto& b) { return a.first.arrival < b.first.arrival; });
        std::vector<int> order;
        for (const auto& [request, server] : all) order.push_back(server);
        return order;
    }
    [[nodiscard]] int Requests() const {
        return servers[0]->RequestCount() + servers[1]->RequestCount() + servers[2]->RequestCount();
    }

    // The index is the position in the host list given to SetContentHosts. Held by pointer so that
    // a test can swap in fresh servers with empty request logs.
    std::unique_ptr<ScriptedServer> servers[3];
};

TEST_F(ContentDownloadTest, HostListsFollowTheConfiguration) {
    struct Case {
        std::vector<std::string> hosts;
        std::vector<std::string> server;
        std::vector<std::string> gserver;
    };
    // A list that is not empty is filled up to three entries by wrapping round, and the second
    // list is the first one turned by one place. From a, b comes a, b, a, and with its last entry
    // moved to the front a, a, b. No hosts give two empty lists, not lists of empty names.
    const Case cases[] = {
        {{"a", "b", "c"}, {"a", "b", "c"}, {"c", "a", "b"}},
        {{"a", "b"}, {"a", "b", "a"}, {"a", "a", "b"}},
        {{"a:8080"}, {"a:8080", "a:8080", "a:8080"}, {"a:8080", "a:8080", "a:8080"}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        D::SetContentHosts(c.hosts);
        EXPECT_EQ(D::state.serverHosts, c.server);
        EXPECT_EQ(D::state.gserverHosts, c.gserver);
    }
}

TEST_F(ContentDownloadTest, AFetchedFileIsStoredAndTheNextDownloadReadsItWithoutARequest) {
    const std::string body = Pattern(70000);
    servers[0]->Serve(Path("360_A/1000.dat"), body);
    const stdfs::path stored = PlacePath(DOCUMENTS_CACHE) / "360_A/1000.dat";
    Owner first;
    auto download = std::make_unique<ContentDownload>(ServerUrl("360_A/1000.dat"), 7, 0, -1);
    first.Attach(*download);
    // "complete" comes once the bytes are stored, and the download holds them again.
    bool storedAtComplete = false;
    // Added after the Owner's listener and before Load. It looks at the disk from inside the
    // event, because a check after the wait could not tell whether the file was there at that
    // moment.
    download->events->AddEventListener(DownloadEvents::COMPLETE, [&](const DownloadEvent& event) {
        storedAtComplete = platform::fs::ReadFile(stored).bytes == body &&
                           event.source->download->data.size() == body.size();
    });
    download->Load();
    ASSERT_TRUE(PumpUntil([&] { return first.ended; }));
    EXPECT_TRUE(storedAtComplete);
    EXPECT_EQ(first.Types(), (std::vector<std::string>{"progress", "copied", "complete"}));
    EXPECT_EQ(first.read, body);
    EXPECT_EQ(platform::fs::ReadFile(stored).bytes, body);
    // Storing turns the download into a local one: its url now names the stored file instead of
    // the server.
    EXPECT_TRUE(download->isLocal);
    EXPECT_EQ(download->url, "file://" + stored.generic_string());
    EXPECT_EQ(download->storedBytes, static_cast<int64_t>(body.size()));
    EXPECT_EQ(download->errorText, "");
    const auto requests = servers[0]->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].referer, "http://127.0.0.1/referer-page.html");
    EXPECT_EQ(requests[0].host, servers[0]->Host());

    Owner second;
    auto again = std::make_unique<ContentDownload>(ServerUrl("360_A/1000.dat"), 7, 0, -1);
    // The stored copy is found in the constructor, before Load. With no relative path left there
    // is nothing to store again, which is why "copied" is missing from the events below.
    EXPECT_TRUE(again->isLocal);
    EXPECT_FALSE(again->relativePath);
    EXPECT_EQ(again->url, "file://" + stored.generic_string());
    second.Attach(*again);
    again->Load();
    ASSERT_TRUE(PumpUntil([&] { return second.ended; }));
    EXPECT_EQ(second.Types(), (std::vector<std::string>{"progress", "complete"}));
    EXPECT_EQ(second.read, body);
    EXPECT_EQ(second.events.front().total, body.size());  // known from the first report
    EXPECT_EQ(Requests(), 1);
    // Reading the stored file does not count as an HTTP transfer either.
    EXPECT_EQ(platform::Http::Started(), 1);
}

TEST_F(ContentDownloadTest, TheDemoTreeIsServedStoredAndReadBack) {
    const stdfs::path demo = stdfs::path(TESSARIC_APP_DIR) / "data" / "demo";
    ASSERT_TRUE(stdfs::exists(demo / "360_DEMO_MONO" / "1000.dat")) << "the build lays out the demo content";
    servers[0]->Tree("/plume-mobile/", demo);
    const std::string url = ServerUrl("360_DEMO_MONO/1000.dat");
    // Asked for before the first run, so the checks below compare the place chosen in advance with
    // the place where the file really landed.
    const stdfs::path chosen = *ContentStorage::ResolveContentFile("360_DEMO_MONO/1000.dat", 1, true);
    Owner first;
    auto download = Run(url, first);
    EXPECT_EQ(first.Count("copied"), 1);
    const std::string original = platform::fs::ReadFile(demo / "360_DEMO_MONO" / "1000.dat").bytes;
    EXPECT_EQ(platform::fs::ReadFile(chosen).bytes, original);
    EXPECT_EQ(first.read, original);
    Owner second;
    auto again = Run(url, second);
    EXPECT_TRUE(again->isLocal);
    EXPECT_EQ(again->url, "file://" + chosen.generic_string());
    EXPECT_EQ(second.read, original);
    EXPECT_EQ(servers[0]->RequestCount(), 1);
}

TEST_F(ContentDownloadTest, FailOverVisitsTheHostsInTurnAndMovesTheSharedIndex) {
    struct Case {
        const char* name;
        bool gserver;
        bool online;
        int startIndex;
        std::vector<int> order;
        int endIndex;
    };
    // An online <SERVER> download makes two rounds of the three hosts and an online <GSERVER>
    // download one. Each failure moves the index on by one, modulo three: starting at 1, six
    // failures end at (1 + 6) % 3 = 1. Offline, the first failure ends the download and the index
    // stays where it was.
    const Case cases[] = {
        {"<SERVER> online", false, true, 1, {1, 2, 0, 1, 2, 0}, 1},
        {"<SERVER> offline", false, false, 2, {2}, 2},
        // gserverHosts are the third, the first and the second server.
        {"<GSERVER> online", true, true, 0, {2, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        // New servers for each case, because HostOrder reads whole request logs. Their addresses
        // have to be passed to SetContentHosts again.
        for (auto& server : servers) server = std::make_unique<ScriptedServer>();  // each answers 404
        D::SetContentHosts({servers[0]->Host(), servers[1]->Host(), servers[2]->Host()});
        MenuScreen::networkAvailable = c.online;
        (c.gserver ? D::state.gserverIndex : D::state.serverIndex) = c.startIndex;
        Owner owner;
        auto download = Run(c.gserver ? GserverUrl("360_A/1000.dat") : ServerUrl("360_A/1000.dat"), owner);
        EXPECT_EQ(owner.Types(), (std::vector<std::string>{"error"})) << c.name;
        EXPECT_EQ(download->errorText, "HTTP 404") << c.name;
        EXPECT_EQ(HostOrder(), c.order) << c.name;
        EXPECT_EQ(c.gserver ? D::state.gserverIndex : D::state.serverIndex, c.endIndex) << c.name;
        // Offline the counter stays 0 although one request was sent: it counts failures that led
        // to fail-over, not requests.
        EXPECT_EQ(c.gserver ? download->gserverAttempts : download->serverAttempts,
                  c.online ? static_cast<int>(c.order.size()) : 0)
            << c.name;
        EXPECT_EQ(download->stream, nullptr) << c.name;
    }
}

TEST_F(ContentDownloadTest, AFailureMovesTheIndexForLaterDownloads) {
    servers[0]->Status(Path("360_A/1000.dat"), 500);
    servers[1]->Serve(Path("360_A/1000.dat"), "level");
    servers[1]->Serve(Path("360_A/2000.dat"), "level 1");
    Owner first;
    auto a = Run(ServerUrl("360_A/1000.dat"), first);
    EXPECT_EQ(first.Types(), (std::vector<std::string>{"progress", "copied", "complete"}));
    // The index stays on the host that worked, so the next download begins there. Were it to begin
    // at host 0 again, the order below would be 0, 1, 0, 1, as host 0 has no such file.
    EXPECT_EQ(D::state.serverIndex, 1);
    Owner second;
    auto b = Run(ServerUrl("360_A/2000.dat"), second);
    EXPECT_EQ(second.read, "level 1");
    EXPECT_EQ(HostOrder(), (std::vector<int>{0, 1, 1}));
}

TEST_F(ContentDownloadTest, ErrorStatusesAreNeverContent) {
    for (auto& server : servers) server->Status(Path("360_A/1000.dat"), 404);
    Owner owner;
    auto download = Run(ServerUrl("360_A/1000.dat"), owner);
    EXPECT_EQ(owner.Types(), (std::vector<std::string>{"error"}));
    EXPECT_EQ(owner.read, "");
    // The error page does get into the data buffer, but it is never reported, so the owner reads
    // nothing of it.
    EXPECT_EQ(download->bytesReported, 0u);
    EXPECT_EQ(download->errorText, "HTTP 404");
    // Two rounds of the three hosts.
    EXPECT_EQ(Requests(), 6);
    // The last short page stays readable past the read position; nothing reached any place.
    const std::string rest(download->data.begin() + static_cast<std::ptrdiff_t>(download->bytesConsumed),
                           download->data.end());
    EXPECT_LT(rest.size(), 1000u);
    EXPECT_NE(rest.find("Not Found"), std::string::npos);
    EXPECT_TRUE(FilesNamed("1000.dat").empty());
}

TEST_F(ContentDownloadTest, ACutOffTransferStartsAgainFromTheFirstByteOnTheNextHost) {
    const std::string body = Pattern(200000);
    // Capital letters from the first host and small ones from the second: one byte kept from the
    // broken attempt would make the comparison of the data fail.
    servers[0]->CutOff(Path("360_A/3000.dat"), Pattern(200000, 'A'), 90000);
    servers[1]->Serve(Path("360_A/3000.dat"), body);
    Owner owner;
    auto download = Run(ServerUrl("360_A/3000.dat"), owner);
    EXPECT_EQ(owner.Types(), (std::vector<std::string>{"progress", "copied", "complete"}));
    // The second attempt's first report starts over: an empty buffer and the read position at 0.
    const auto restart = std::find_if(owner.events.begin() + 1, owner.events.end(),
                                      [](const Owner::Seen& s) { return s.consumedBefore == 0; });
    ASSERT_NE(restart, owner.events.end());
    // The buffer holds just what the new attempt has reported, so nothing of the first attempt is
    // left in front of it.
    EXPECT_EQ(restart->dataSize, restart->reported);
    // Compares the download's buffer and not owner.read, which has also collected the bytes read
    // during the first attempt.
    EXPECT_EQ(std::string(download->data.begin(), download->data.end()), body);
    EXPECT_EQ(HostOrder(), (std::vector<int>{0, 1}));
    const auto stored = FilesNamed("3000.dat");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(platform::fs::ReadFile(dir / stored[0]).bytes, body);
    // A stored 3000.dat is also listed as a new site marker, under the URL of the stored file.
    EXPECT_EQ(D::state.newSiteMarkers, (std::vector<std::string>{download->url}));
}

TEST_F(ContentDownloadTest, ShortAndEmptyAnswersAreFailuresNotCompletions) {
    // Three ways to fail without an HTTP error status: a body that breaks off before its first
    // byte, a connection closed without an answer, and a refused connection.
    servers[0]->CutOff(Path("360_A/1000.dat"), Pattern(5000), 0);
    servers[1]->EmptyReply(Path("360_A/1000.dat"));
    servers[2]->Stop();  // refuses
    Owner owner;
    auto download = Run(ServerUrl("360_A/1000.dat"), owner);
    EXPECT_EQ(owner.Types(), (std::vector<std::string>{"error"}));
    EXPECT_FALSE(download->errorText.empty());
    // Six attempts over three hosts make two for each. The third server is stopped and so logs
    // none, but its turns are still used up.
    EXPECT_EQ(servers[0]->RequestCount(), 2);
    EXPECT_EQ(servers[1]->RequestCount(), 2);
    EXPECT_TRUE(FilesNamed("1000.dat").empty());
}

TEST_F(ContentDownloadTest, AnAnswerOfUnknownLengthTellsItsSizeBeforeCompleting) {
    const std::string body = Pattern(30000);
    servers[0]->Chunked(Path("360_A/1000.dat"), body, 4000, 5);
    Owner owner;
    auto download = Run(ServerUrl("360_A/1000.dat"), owner);
    EXPECT_EQ(owner.read, body);
    ASSERT_GE(owner.events.size(), 3u);
    // The third event from the end, because "copied" and "complete" follow it. The total is 0
    // while the length is unknown, and this last report sets it to 30000, so the owner learns the
    // size before "complete".
    const Owner::Seen& last = owner.events[owner.events.size() - 3];
    EXPECT_EQ(last.type, "progress");
    EXPECT_EQ(last.total, body.size());
    EXPECT_EQ(last.reported, body.size());
    EXPECT_EQ(owner.events.front().total, 0u);
    EXPECT_EQ(owner.events[owner.events.size() - 2].type, "copied");
}

TEST_F(ContentDownloadTest, ADripFedFileArrivesAsGrowingProgress) {
    const std::string body = Pattern(6000);
    // Six pieces of 1000 bytes with a pause of 25 ms between them. Pieces can arrive together, so
    // the test asks for at least three reports and not for six.
    servers[0]->Serve(Path("360_A/4001.dat"), body, 1000, 25);
    Owner owner;
    auto download = Run(ServerUrl("360_A/4001.dat"), owner, 0);
    EXPECT_GE(owner.Count("progress"), 3);
    for (size_t i = 1; i < owner.events.size(); ++i) {
        // Only reports are compared, as "copied" and "complete" bring no new bytes. Each report
        // must be larger than the one before, so a repeated report without new data fails here.
        if (owner.events[i].type != "progress") continue;
        EXPECT_GT(owner.events[i].reported, owner.events[i - 1].reported);
        EXPECT_EQ(owner.events[i].total, body.size());
    }
    EXPECT_EQ(owner.read, body);
}

TEST_F(ContentDownloadTest, TheRefererGoesWithEveryRequestAlsoAfterARedirect) {
    servers[0]->Redirect(Path("360_A/1000.dat"), servers[1]->Url("/moved/1000.dat"));
    servers[1]->Serve("/moved/1000.dat", "level");
    Owner owner;
    auto download = Run(ServerUrl("360_A/1000.dat"), owner);
    EXPECT_EQ(owner.read, "level");
    const auto first = servers[0]->Requests();
    const auto second = servers[1]->Requests();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].referer, D::state.refererAddress);
    // The redirect leads to a different host, and the referer has to survive that change too.
    EXPECT_EQ(second[0].referer, D::state.refererAddress);
    // Stored under the path asked for, not the one that answered.
    EXPECT_EQ(FilesNamed("1000.dat"),
              (std::vector<std::string>{"xdg-documents/tessaric/cache/360_A/1000.dat"}));
}

TEST_F(ContentDownloadTest, SecurityErrorsEndTheDownloadWithoutFailOver) {
    servers[0]->Redirect(Path("360_A/1000.dat"), "file:///etc/hostname");
    for (const std::string& url :
         {ServerUrl("360_A/1000.dat"), std::string("https://<SERVER>/plume-mobile/360_A/1000.dat")}) {
        for (auto& server : servers) server->Serve(Path("360_B/1000.dat"), "never");
        // The request logs go on growing through both passes, so each pass counts from here.
        const int before = Requests();
        Owner owner;
        auto download = Run(url, owner);
        EXPECT_EQ(owner.Types(), (std::vector<std::string>{"error"})) << url;
        EXPECT_FALSE(download->errorText.empty()) << url;
        EXPECT_EQ(Requests() - before, 1) << url;
        // No fail-over: a refusal of this kind would be the same on each host, so the first one
        // ends the download with the counter and the shared index untouched.
        EXPECT_EQ(download->serverAttempts, 0) << url;
        EXPECT_EQ(D::state.serverIndex, 0) << url;
    }
    EXPECT_TRUE(FilesNamed("1000.dat").empty());
}

TEST_F(ContentDownloadTest, AUrlWithoutAPathOrWithARefusedPathIsFetchedButNeverStored) {
    servers[0]->Serve("/", "front page");
    servers[0]->Serve("/escape.dat", "escaped");  // where the dot segments lead
    // Switched on before the downloads run, since the log line checked at the end is written while
    // they do.
    platform::SetLogKeep(true);
    struct Case {
        std::string url;
        std::string body;
    };
    const Case cases[] = {{"http://<SERVER>", "front page"},
                          {"http://<SERVER>/plume-mobile/../escape.dat", "escaped"}};
    for (const Case& c : cases) {
        // Only the first server has these pages, so each case must begin there.
        D::state.serverIndex = 0;
        Owner owner;
        auto download = Run(c.url, owner);
        // Without a relative path there is no place to store the file. The download still delivers
        // its bytes, but sends no "copied" and stays remote.
        EXPECT_FALSE(download->relativePath) << c.url;
        EXPECT_FALSE(download->isLocal) << c.url;
        EXPECT_EQ(owner.Types(), (std::vector<std::string>{"progress", "complete"})) << c.url;
        EXPECT_EQ(owner.read, c.body) << c.url;
    }
    EXPECT_TRUE(FilesNamed("escape.dat").empty());
    const auto log = platform::LogEntries();
    EXPECT_NE(std::find(log.begin(), log.end(), "Refused path outside storage; ../escape.dat"), log.end());
}

TEST_F(ContentDownloadTest, WithoutAContentHostAServerUrlFailsAtLoad) {
    D::SetContentHosts({});
    Owner owner;
    auto download = std::make_unique<ContentDownload>(ServerUrl("360_A/1000.dat"), 1, 0, -1);
    owner.Attach(*download);
    download->Load();
    // Checked without pumping: the error comes from inside Load. The pumping further down shows
    // that no second event follows.
    EXPECT_EQ(owner.Types(), (std::vector<std::string>{"error"}));
    EXPECT_EQ(download->errorText, "Unable to load requested URL; no content host configured");
    EXPECT_EQ(download->stream, nullptr);
    PumpFor(20);
    EXPECT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(platform::Http::Started(), 0);
}

TEST_F(ContentDownloadTest, CloseEndsEveryEvent) {
    servers[0]->Serve(Path("360_A/1000.dat"), Pattern(50000), 5000, 20);
    Owner owner;
    auto download = std::make_unique<ContentDownload>(ServerUrl("360_A/1000.dat"), 1, 0, -1);
    owner.Attach(*download);
    download->Load();
    // Waits for the first bytes so that Close falls in the middle of the transfer. Ten pieces 20
    // ms apart take about 200 ms, and the 300 ms pumped after Close cover the rest.
    ASSERT_TRUE(PumpUntil([&] { return owner.Count("progress") > 0; }));
    download->Close();
    const size_t seen = owner.events.size();
    PumpFor(300);
    EXPECT_EQ(owner.events.size(), seen);
    EXPECT_EQ(download->stream, nullptr);
    EXPECT_EQ(download->GetWaitProgress(), 0);
    EXPECT_TRUE(FilesNamed("1000.dat").empty());
}

TEST_F(ContentDownloadTest, AListenerMayDestroyItsDownload) {
    servers[0]->Serve(Path("360_A/1000.dat"), "level");
    for (auto& server : servers) server->Status(Path("360_A/2000.dat"), 404);
    // The first URL ends in the progress listener, the second in the error listener, after all
    // hosts have answered 404.
    for (const std::string& url : {ServerUrl("360_A/1000.dat"), ServerUrl("360_A/2000.dat")}) {
        auto download = std::make_unique<ContentDownload>(url, 1, 0, -1);
        int events = 0;
        for (const std::string_view type : {D::EVENT_PROGRESS, D::EVENT_ERROR}) {
            download->events->AddEventListener(std::string(type), [&](const DownloadEvent&) {
                ++events;
                // Has to stay the last statement: it destroys the download whose event is being
                // sent, and possibly this closure with it, so no capture may be used afterwards.
                download.reset();
            });
        }
        download->Load();
        ASSERT_TRUE(PumpUntil([&] { return download == nullptr; })) << url;
        // Gives leftover network callbacks time to arrive. One that still reached the listener
        // would raise the count above 1.
        PumpFor(50);
        EXPECT_EQ(events, 1) << url;
    }
}

TEST_F(ContentDownloadTest, ThePolledTimeOutFailsOverOnlyWhenItIsDue) {
    servers[0]->Stall(Path("360_A/1000.dat"));
    servers[1]->Serve(Path("360_A/1000.dat"), "level");
    FrameClock::state.nowSeconds = 100;
    Owner owner;
    auto download = std::make_unique<ContentDownload>(ServerUrl("360_A/1000.dat"), 1, 0, -1);
    owner.Attach(*download);
    download->Load();
    ASSERT_TRUE(PumpUntil([&] { return servers[0]->RequestCount() == 1; }));
    // The frame clock stands still while the test waits: no fail-over.
    for (int i = 0; i < 20; ++i) {
        // Polling alone must not bring the time-out closer. Only the frame clock counts, and it
        // still stands at 100.
        EXPECT_NEAR(download->GetWaitProgress(), 0, 1e-9);
        PumpFor(5);
    }
    EXPECT_EQ(servers[1]->RequestCount(), 0);
    FrameClock::state.nowSeconds = 105;
    // Half of the 10 s time-out of the first of six attempts: 5 / 10 / 6, or about 0.083.
    EXPECT_NEAR(download->GetWaitProgress(), 5.0 / 10 / 6, 1e-9);
    FrameClock::state.nowSeconds = 110.5;
    // This call does more than report: 10.5 s have passed, so it fails the stalled attempt and
    // starts the next one. Without the poll the download would go on waiting.
    const double progress = download->GetWaitProgress();
    EXPECT_NEAR(progress, 1.0 / 6, 1e-9);  // one attempt failed, the next one just started
    ASSERT_TRUE(PumpUntil([&] { return owner.ended; }));
    EXPECT_EQ(owner.read, "level");
    EXPECT_EQ(HostOrder(), (std::vector<int>{0, 1}));
    EXPECT_EQ(download->serverAttempts, 1);
}

TEST_F(ContentDownloadTest, TheBackStopFailsOverADownloadNobodyPolls) {
    servers[0]->Stall(Path("360_A/4001.dat"), true, 5000);
    servers[1]->Serve(Path("360_A/4001.dat"), "tile");
    FrameClock::state.nowSeconds = 10;
    Owner owner;
    auto download = std::make_unique<ContentDownload>(ServerUrl("360_A/4001.dat"), 1, 3, 0);
    owner.Attach(*download);
    download->Load();
    ASSERT_TRUE(PumpUntil([&] { return servers[0]->RequestCount() == 1; }));
    // 59 s after the start and still no fail-over, as GetWaitProgress is never called here and its
    // 10 s limit does not apply. At 71 the wait is 61 s long and the back-stop has to act, so its
    // limit lies between the two.
    FrameClock::state.nowSeconds = 69;
    PumpFor(100);
    EXPECT_EQ(servers[1]->RequestCount(), 0);
    EXPECT_FALSE(owner.ended);
    FrameClock::state.nowSeconds = 71;
    ASSERT_TRUE(PumpUntil([&] { return owner.ended; }));
    EXPECT_EQ(owner.read, "tile");
    EXPECT_EQ(HostOrder(), (std::vector<int>{0, 1}));
}

TEST_F(ContentDownloadTest, OfflineBatchRetriesStayOnOneHostSpacedOnTheFrameClock) {
    for (auto& server : servers) server->Stop();
    MenuScreen::networkAvailable = false;
    // Set before Load, so that the first attempt and the timers for the retries start from the
    // same zero as the frames below.
    platform::SetTestClock(0);
    Owner owner;
    auto download = std::make_unique<ContentDownload>(GserverUrl("360_A/1000.dat"), 1, 0, -1);
    owner.Attach(*download);
    download->Load();
    // 3.5 s of frames at 20 ms, the clock of the timers and the frame clock together.
    for (int ms = 0; ms <= 3500; ms += 20) {
        platform::SetTestClock(ms);
        FrameClock::state.nowSeconds = ms * 0.001;
        PumpFor(2);
    }
    EXPECT_FALSE(owner.ended);
    // Offline failures use up no attempts and do not move the index, so the retries can go on
    // without ending in an error.
    EXPECT_EQ(download->gserverAttempts, 0);
    EXPECT_EQ(D::state.gserverIndex, 0);
    // One attempt at the start and at most one per second after it, never a tight loop.
    const int attempts = platform::Http::Started();
    // Attempts at about 0, 1, 2 and 3 s make four at most within 3.5 s. The lower bound shows that
    // there is a retry at all.
    EXPECT_GE(attempts, 2);
    EXPECT_LE(attempts, 4);
    download->Close();
    // The test clock is shared by the process and would otherwise stay frozen for the tests that
    // follow.
    platform::ClearTestClock();
}

TEST_F(ContentDownloadTest, BytesFromAContentServerProveTheNetwork) {
    servers[0]->Serve(Path("360_A/1000.dat"), "level");
    // Starts out offline. The answer has to come at the first attempt, as an offline <SERVER>
    // download does not fail over.
    MenuScreen::networkAvailable = false;
    Owner owner;
    auto download = Run(ServerUrl("360_A/1000.dat"), owner);
    EXPECT_TRUE(MenuScreen::networkAvailable);
}

// Copies, with write failures and free space injected as a full or failing disk would give them.
TEST_F(ContentDownloadTest, CopiesNeverLeaveATruncatedFile) {
    using platform::fs::Fault;
    using platform::fs::IoError;
    const std::string body = Pattern(20000);
    for (const char* name : {"1000.dat", "2000.dat", "3000.dat"})
        servers[0]->Serve(Path(std::string("360_A/") + name), body);
    struct Case {
        const char* name;
        std::vector<IoError> writeFaults;
        std::optional<uint64_t> freeSpace;
        bool noSpaceLeft;
        std::vector<Place> storedIn;
        bool errorText;
    };
    // One write fault that is not about space sends the copy on to APP_STORAGE, and the error text
    // stays although the file is stored. With 19999 bytes free for a body of 20000 the copy is
    // given up without an error text, only with noSpaceLeft set.
    const Case cases[] = {
        {"fits", {}, std::nullopt, false, {DOCUMENTS_CACHE}, false},
        {"disk full", {IoError::NoSpace, IoError::NoSpace}, std::nullopt, true, {}, true},
        {"failing place", {IoError::Other}, std::nullopt, false, {APP_STORAGE}, true},
        {"larger than the free space", {}, 19999, true, {}, false},
    };
    for (const Case& c : cases) {
        // Clears faults and free space left from the case before, which would otherwise hit this
        // case's writes.
        platform::fs::ResetTestHooks();
        for (const IoError fault : c.writeFaults) platform::fs::InjectFault(Fault::Write, fault);
        if (c.freeSpace) platform::fs::SetFreeSpaceForTests(platform::fs::Root::Documents, c.freeSpace);
        D::state.noSpaceLeft = true;  // every new download clears it
        Owner owner;
        auto download = Run(ServerUrl("360_A/1000.dat"), owner);
        // A failed copy is not a failed download: the owner has the bytes and still gets
        // "complete".
        EXPECT_EQ(owner.events.back().type, "complete") << c.name;
        EXPECT_EQ(owner.Count("copied"), c.storedIn.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(D::state.noSpaceLeft, c.noSpaceLeft) << c.name;
        EXPECT_EQ(download->errorText.rfind("Unable to copy; ", 0) == 0, c.errorText)
            << c.name << download->errorText;
        std::vector<std::string> expected;
        for (const Place place : c.storedIn) {
            expected.push_back(
                (PlacePath(place) / "360_A/1000.dat").lexically_relative(dir).generic_string());
        }
        // The full list, so a partial file left in a place that failed is caught as well as a
        // missing copy.
        EXPECT_EQ(FilesNamed("1000.dat"), expected) << c.name;
        // No temporary file either.
        for (const auto& entry : stdfs::recursive_directory_iterator(dir)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        }
        EXPECT_EQ(download->isLocal, !c.storedIn.empty()) << c.name;
        // Without this the next case would find the file stored, read it locally and never try to
        // copy.
        stdfs::remove_all(PlacePath(DOCUMENTS_CACHE) / "360_A");
        stdfs::remove_all(PlacePath(APP_STORAGE) / "360_A");
    }
}

TEST_F(ContentDownloadTest, MarkerFilesAreReportedWrittenOrFound) {
    // Each step has a site of its own, so a file stored by one step cannot turn up as already
    // present in another.
    for (const char* site : {"360_A", "360_B", "360_C", "360_D"}) {
        for (const char* name : {"2000.dat", "3000.dat"}) {
            servers[0]->Serve(Path(std::string(site) + "/" + name), "marker");
        }
    }
    // Written by this download.
    Owner written;
    auto first = Run(ServerUrl("360_A/3000.dat"), written);
    EXPECT_EQ(D::state.newSiteMarkers, (std::vector<std::string>{first->url}));
    EXPECT_TRUE(D::state.presentSiteMarkers.empty());
    // Found stored at construction: the stored file's URL.
    Owner found;
    auto second = Run(ServerUrl("360_A/3000.dat"), found);
    EXPECT_EQ(D::state.presentSiteMarkers, (std::vector<std::string>{first->url}));
    EXPECT_EQ(second->url, first->url);
    // Stored by someone else while this one was fetched: the server form of the URL, and no copy.
    D::state.presentSiteMarkers.clear();
    // Constructed before the file is planted, so the constructor finds nothing and the download
    // goes to the server. In the other order this would repeat the case above.
    auto third = std::make_unique<ContentDownload>(ServerUrl("360_B/3000.dat"), 1, 2, -1);
    Plant(DOCUMENTS_CACHE, "360_B/3000.dat", "already");
    Owner raced;
    raced.Attach(*third);
    third->Load();
    ASSERT_TRUE(PumpUntil([&] { return raced.ended; }));
    EXPECT_EQ(D::state.presentSiteMarkers, (std::vector<std::string>{ServerUrl("360_B/3000.dat")}));
    EXPECT_EQ(raced.Count("copied"), 0);
    // The file that got there first is kept: the fetched bytes, "marker", do not overwrite it.
    EXPECT_EQ(platform::fs::ReadFile(PlacePath(DOCUMENTS_CACHE) / "360_B/3000.dat").bytes, "already");
    // A finished level-1 file is a marker under LIMIT_TO_LEVEL1 only.
    D::state.newSiteMarkers.clear();
    PanoramaViewer::shell.limitToLevel1 = true;
    Owner limited;
    auto c = Run(ServerUrl("360_C/2000.dat"), limited);
    EXPECT_EQ(D::state.newSiteMarkers, (std::vector<std::string>{c->url}));
    // Switched off again for the next step, where the same kind of file is stored but adds no
    // marker, so the list keeps its single entry.
    PanoramaViewer::shell.limitToLevel1 = false;
    Owner plain;
    auto d = Run(ServerUrl("360_D/2000.dat"), plain);
    EXPECT_EQ(plain.Count("copied"), 1);
    EXPECT_EQ(D::state.newSiteMarkers, (std::vector<std::string>{c->url}));
}

}  // namespace
