#include "PlatformFixture.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_read_async.h"
#include "platform/http.h"
#include "platform/stage.h"
#include "support/NetworkPump.h"
#include "support/ScriptedServer.h"

namespace {

using platform::HttpRequest;
using platform::UrlStream;

// Everything a stream reported, in order.
struct Recorder {
    struct Progress {
        uint64_t loaded;
        uint64_t total;
        size_t drained;
    };
    std::vector<Progress> progress;
    std::vector<uint8_t> bytes;
    std::string end;  // "complete", "io: ...", "security: ..."
    int ends = 0;

    UrlStream::Handlers Handlers(UrlStream*& stream) {
        UrlStream::Handlers h;
        h.progress = [this, &stream](uint64_t loaded, uint64_t total) {
            stream->ReadBytes(bytes);
            progress.push_back({loaded, total, bytes.size()});
        };
        h.complete = [this] { Finish("complete"); };
        h.ioError = [this](const std::string& text) { Finish("io: " + text); };
        h.securityError = [this](const std::string& text) { Finish("security: " + text); };
        return h;
    }
    void Finish(std::string text) {
        end = std::move(text);
        ++ends;
    }
    [[nodiscard]] std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

class HttpTest : public PlatformTest {
protected:
    // Loads url on a fresh stream and pumps until it ended.
    Recorder Fetch(const std::string& url, std::vector<std::pair<std::string, std::string>> headers = {}) {
        Recorder recorder;
        UrlStream* raw = nullptr;
        UrlStream stream;
        raw = &stream;
        stream.SetHandlers(recorder.Handlers(raw));
        const auto error = stream.Load(HttpRequest{url, std::move(headers)});
        EXPECT_FALSE(error) << *error;
        EXPECT_TRUE(PumpUntil([&] { return recorder.ends > 0; })) << url;
        lastStatus = stream.Status();
        lastFinalUrl = stream.FinalUrl();
        return recorder;
    }

    static std::string Pattern(size_t size) {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
        return text;
    }

    ScriptedServer server;
    int lastStatus = 0;
    std::string lastFinalUrl;
};

TEST_F(HttpTest, AnswersEndAsTheirKindTells) {
    const std::string body = Pattern(300000);
    server.Serve("/whole", body);
    server.Chunked("/chunked", body, 70000);
    server.Status("/missing", 404);
    server.Status("/broken", 500);
    server.CutOff("/cut", body, 120000);
    server.EmptyReply("/empty");
    server.Redirect("/moved", "/whole");
    server.Redirect("/loop", "/loop");
    server.Redirect("/to-file", "file:///etc/hostname");
    struct Case {
        std::string url;
        std::string end;     // the start of the end report
        std::string bytes;   // drained at progress reports (error statuses: left unread)
        uint64_t lastTotal;  // of the last progress report
    };
    const std::string refused = "http://127.0.0.1:" + std::to_string(ScriptedServer::RefusedPort()) + "/x";
    const Case cases[] = {
        {server.Url("/whole"), "complete", body, body.size()},
        {server.Url("/chunked"), "complete", body, 0},
        {server.Url("/moved"), "complete", body, body.size()},
        {server.Url("/missing"), "io: HTTP 404", "", 0},
        {server.Url("/broken"), "io: HTTP 500", "", 0},
        {server.Url("/cut"), "io: ", body.substr(0, 120000), body.size()},
        {server.Url("/empty"), "io: ", "", 0},
        {server.Url("/loop"), "io: ", "", 0},
        {refused, "io: ", "", 0},
        {server.Url("/to-file"), "security: ", "", 0},
        {"https://" + server.Host() + "/whole", "security: ", "", 0},
    };
    for (const Case& c : cases) {
        const Recorder r = Fetch(c.url);
        EXPECT_EQ(r.end.substr(0, c.end.size()), c.end) << c.url << " ended " << r.end;
        EXPECT_EQ(r.ends, 1) << c.url;
        EXPECT_EQ(r.Text(), c.bytes) << c.url;
        if (!c.bytes.empty()) {
            ASSERT_FALSE(r.progress.empty()) << c.url;
            EXPECT_EQ(r.progress.back().loaded, c.bytes.size()) << c.url;
            EXPECT_EQ(r.progress.back().total, c.lastTotal) << c.url;
        } else {
            EXPECT_TRUE(r.progress.empty()) << c.url;
        }
    }
}

TEST_F(HttpTest, ErrorStatusBodyStaysUnreadForItsMessage) {
    server.Status("/missing", 404);
    Recorder recorder;
    UrlStream stream;
    UrlStream* raw = &stream;
    auto handlers = recorder.Handlers(raw);
    std::vector<uint8_t> body;
    handlers.ioError = [&](const std::string& text) {
        stream.ReadBytes(body);
        recorder.Finish(text);
    };
    stream.SetHandlers(handlers);
    ASSERT_FALSE(stream.Load({server.Url("/missing"), {}}));
    ASSERT_TRUE(PumpUntil([&] { return recorder.ends > 0; }));
    EXPECT_EQ(recorder.end, "HTTP 404");
    EXPECT_EQ(stream.Status(), 404);
    EXPECT_TRUE(recorder.progress.empty());
    const std::string text(body.begin(), body.end());
    EXPECT_NE(text.find("Not Found"), std::string::npos) << text;
    EXPECT_LT(text.size(), 1000u);
}

TEST_F(HttpTest, HeadersGoWithEveryRequestAndFinalUrlFollowsRedirects) {
    server.Serve("/target", "abc");
    server.Redirect("/first", "/second");
    server.Redirect("/second", server.Url("/target"));
    const Recorder r = Fetch(server.Url("/first"), {{"Referer", "http://127.0.0.1/page.html"}});
    EXPECT_EQ(r.end, "complete");
    EXPECT_EQ(lastStatus, 200);
    EXPECT_EQ(lastFinalUrl, server.Url("/target"));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.referer, "http://127.0.0.1/page.html") << request.path;
        EXPECT_EQ(request.host, server.Host());
    }
}

TEST_F(HttpTest, FinalUrlIsKnownAtTheFirstProgressReport) {
    // An owner that stops at the first bytes (a short link resolved without its page) learns where it ended.
    server.Serve("/target", std::string(100000, 'x'));
    server.Redirect("/first", server.Url("/target"));
    UrlStream stream;
    std::string seen;
    UrlStream::Handlers handlers;
    handlers.progress = [&](uint64_t, uint64_t) {
        if (seen.empty()) seen = stream.FinalUrl();
        stream.Close();
    };
    stream.SetHandlers(std::move(handlers));
    ASSERT_FALSE(stream.Load(HttpRequest{server.Url("/first"), {}}));
    ASSERT_TRUE(PumpUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, server.Url("/target"));
}

TEST_F(HttpTest, DripArrivesAsGrowingProgress) {
    const std::string body = Pattern(8000);
    server.Serve("/drip", body, 1000, 30);
    const Recorder r = Fetch(server.Url("/drip"));
    EXPECT_EQ(r.end, "complete");
    EXPECT_EQ(r.Text(), body);
    ASSERT_GE(r.progress.size(), 3u);
    for (size_t i = 1; i < r.progress.size(); ++i) {
        EXPECT_GT(r.progress[i].loaded, r.progress[i - 1].loaded);
        EXPECT_EQ(r.progress[i].total, body.size());
        EXPECT_EQ(r.progress[i].drained, r.progress[i].loaded);
    }
}

TEST_F(HttpTest, RequestsThatCannotBeMadeAreRefusedAtLoad) {
    const HttpRequest bad[] = {
        {"http://exa mple/x", {}},
        {"http://127.0.0.1/x\r\nX-Injected: 1", {}},
        {server.Url("/x"), {{"Referer", "a\r\nX-Injected: 1"}}},
        {server.Url("/x"), {{"Bad:Name", "v"}}},
        {"file://host/etc/hostname", {}},
    };
    for (const HttpRequest& request : bad) {
        UrlStream stream;
        bool reported = false;
        UrlStream::Handlers h;
        h.complete = [&] { reported = true; };
        h.ioError = [&](const std::string&) { reported = true; };
        h.securityError = [&](const std::string&) { reported = true; };
        stream.SetHandlers(h);
        EXPECT_TRUE(stream.Load(request)) << request.url;
        PumpFor(20);
        EXPECT_FALSE(reported) << request.url;
    }
    EXPECT_EQ(platform::Http::Started(), 0);
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(HttpTest, CloseEndsReportsAndTheObjectStartsAgain) {
    server.Stall("/stall", true);
    server.Serve("/ok", "fine");
    Recorder recorder;
    UrlStream stream;
    UrlStream* raw = &stream;
    stream.SetHandlers(recorder.Handlers(raw));
    ASSERT_FALSE(stream.Load({server.Url("/stall"), {}}));
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount() == 1; }));
    PumpFor(50);
    EXPECT_TRUE(stream.InProgress());
    stream.Close();
    EXPECT_FALSE(stream.InProgress());
    PumpFor(50);
    EXPECT_EQ(recorder.ends, 0);
    EXPECT_EQ(platform::Http::Running(), 0);
    ASSERT_FALSE(stream.Load({server.Url("/ok"), {}}));
    ASSERT_TRUE(PumpUntil([&] { return recorder.ends > 0; }));
    EXPECT_EQ(recorder.end, "complete");
    EXPECT_EQ(recorder.Text(), "fine");
}

TEST_F(HttpTest, HandlersMayRestartOrDestroyTheirStream) {
    server.Status("/missing", 404);
    server.Serve("/ok", Pattern(5000));
    // Restarting from the error handler, as fail-over does.
    {
        Recorder recorder;
        UrlStream stream;
        UrlStream* raw = &stream;
        auto handlers = recorder.Handlers(raw);
        int errors = 0;
        handlers.ioError = [&](const std::string&) {
            ++errors;
            EXPECT_FALSE(stream.Load({server.Url("/ok"), {}}));
        };
        stream.SetHandlers(handlers);
        ASSERT_FALSE(stream.Load({server.Url("/missing"), {}}));
        ASSERT_TRUE(PumpUntil([&] { return recorder.ends > 0; }));
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(recorder.end, "complete");
        EXPECT_EQ(recorder.Text(), Pattern(5000));
    }
    // Destroying the stream from its progress handler.
    {
        auto stream = std::make_unique<UrlStream>();
        int calls = 0;
        UrlStream::Handlers h;
        h.progress = [&](uint64_t, uint64_t) {
            ++calls;
            stream.reset();
        };
        h.complete = [&] { ++calls; };
        stream->SetHandlers(h);
        ASSERT_FALSE(stream->Load({server.Url("/ok"), {}}));
        ASSERT_TRUE(PumpUntil([&] { return stream == nullptr; }));
        PumpFor(30);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(HttpTest, FilesArriveInChunksInOrderWithTheirSize) {
    const std::string path = ::testing::TempDir() + "tessaric-http-" + std::to_string(::getpid()) + ".bin";
    const std::string body = Pattern(platform::fs::READ_CHUNK_BYTES * 3 + 123);
    {
        std::ofstream out(path, std::ios::binary);
        out << body;
    }
    for (const std::string& url : {"file://" + path, path}) {
        const Recorder r = Fetch(url);
        EXPECT_EQ(r.end, "complete") << url;
        EXPECT_EQ(r.Text(), body) << url;
        ASSERT_EQ(r.progress.size(), 4u) << url;
        for (size_t i = 0; i < r.progress.size(); ++i) {
            EXPECT_EQ(r.progress[i].total, body.size());
            EXPECT_EQ(r.progress[i].loaded, std::min(body.size(), (i + 1) * platform::fs::READ_CHUNK_BYTES));
        }
    }
    std::remove(path.c_str());
    const Recorder missing = Fetch("file://" + path);
    EXPECT_EQ(missing.end.substr(0, 4), "io: ");
    const Recorder folder = Fetch("file://" + ::testing::TempDir());
    EXPECT_EQ(folder.end.substr(0, 4), "io: ");
    EXPECT_EQ(platform::Http::Started(), 0);
}

TEST_F(HttpTest, ChunksReachTheFrameThreadOnlyWhenPolled) {
    const std::string path = ::testing::TempDir() + "tessaric-chunks-" + std::to_string(::getpid()) + ".bin";
    {
        std::ofstream out(path, std::ios::binary);
        out << Pattern(platform::fs::READ_CHUNK_BYTES * 2);
    }
    std::vector<size_t> sizes;
    bool last = false;
    auto read = platform::fs::ReadFileChunked(path, [&](platform::fs::FileChunk&& chunk) {
        sizes.push_back(chunk.bytes.size());
        last = chunk.last;
    });
    EXPECT_TRUE(read.Active());
    EXPECT_TRUE(sizes.empty());
    // A waiting poll holds every chunk of the file, as a headless turn does.
    platform::ResultQueue::Poll(true);
    EXPECT_EQ(sizes, (std::vector<size_t>{platform::fs::READ_CHUNK_BYTES, platform::fs::READ_CHUNK_BYTES}));
    EXPECT_TRUE(last);
    EXPECT_FALSE(read.Active());
    // A cancelled read delivers nothing more, and a waiting poll does not wait for it.
    sizes.clear();
    auto cancelled = platform::fs::ReadFileChunked(
        path, [&](platform::fs::FileChunk&& chunk) { sizes.push_back(chunk.bytes.size()); });
    cancelled.Cancel();
    platform::ResultQueue::Poll(true);
    EXPECT_TRUE(sizes.empty());
    EXPECT_EQ(platform::ResultQueue::Outstanding(), 0);
    std::remove(path.c_str());
}

}  // namespace

namespace {

// A GET whose answer nobody reads: the body is dropped, a redirect is followed, the service holds the request
// until it ends, and a failure reaches the error handler.
TEST_F(PlatformTest, UnreadGetDiscardsTheAnswerAndIsHeldUntilItEnds) {
    ScriptedServer server;
    server.Serve("/r?x=1", std::string(100000, 'a'));
    server.Redirect("/moved", "/r?x=1");
    server.Stall("/stall");
    struct Result {
        int status = -1;
        std::string error;
        int polls = 0;
    };
    std::vector<Result> results(3);
    std::vector<std::string> paths = {"/r?x=1", "/moved", "/stall"};
    for (size_t i = 0; i < paths.size(); ++i) {
        platform::UnreadGet::Handlers handlers;
        handlers.complete = [&results, i](int status) { results[i].status = status; };
        handlers.error = [&results, i](const std::string& text) { results[i].error = text; };
        handlers.poll = [&results, i] { ++results[i].polls; };
        std::string failure;
        // Nobody keeps the request: the service does.
        EXPECT_TRUE(platform::UnreadGet::Start({server.Url(paths[i]), {}}, std::move(handlers), failure))
            << failure;
    }
    EXPECT_EQ(platform::UnreadGet::Held(), 3);
    ASSERT_TRUE(PumpUntil([&] { return results[0].status >= 0 && results[1].status >= 0; }));
    EXPECT_EQ(results[0].status, 200);
    EXPECT_EQ(results[1].status, 200);
    EXPECT_EQ(server.CountFor("/r?x=1"), 2);
    EXPECT_EQ(platform::UnreadGet::Held(), 1);
    EXPECT_GT(results[2].polls, 0);
    EXPECT_EQ(results[2].status, -1);

    server.Stop();
    ASSERT_TRUE(PumpUntil([&] { return !results[2].error.empty(); }));
    EXPECT_EQ(platform::UnreadGet::Held(), 0);

    std::string failure;
    EXPECT_FALSE(platform::UnreadGet::Start({"http://bad host/", {}}, {}, failure));
    EXPECT_FALSE(failure.empty());
}

// A stage with a window, whose runs read the system's routing messages.
class WindowedStage : public platform::HeadlessStage {
public:
    using HeadlessStage::HeadlessStage;
    [[nodiscard]] bool Headless() const override { return false; }
};

// A real change of a link gives one event for its burst of messages. The child brings the loopback up in a
// network namespace of its own, which touches nothing of the host's.
TEST(NetworkChangeTest, ARealLinkChangeGivesOneEvent) {
    constexpr int NO_NAMESPACE = 77;
    constexpr int NO_LINK_CHANGE = 78;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNET) != 0) ::_exit(NO_NAMESPACE);
        platform::NetworkChange::Reset();
        platform::Stage::Install(std::make_unique<WindowedStage>(64, 64));
        int events = 0;
        (void)platform::NetworkChange::Listen([&events] { ++events; });
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq link{};
        std::strncpy(link.ifr_name, "lo", IFNAMSIZ - 1);
        if (fd < 0 || ::ioctl(fd, SIOCGIFFLAGS, &link) != 0) ::_exit(NO_LINK_CHANGE);
        link.ifr_flags = static_cast<short>(link.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &link) != 0) ::_exit(NO_LINK_CHANGE);
        // The kernel queued the link's and its addresses' messages before the call returned.
        platform::NetworkChange::Poll();
        ::_exit(std::min(events, 9));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == NO_NAMESPACE) {
        GTEST_SKIP() << "no network namespace can be made here (it needs CAP_SYS_ADMIN)";
    }
    if (WEXITSTATUS(status) == NO_LINK_CHANGE) {
        GTEST_SKIP() << "the loopback cannot be brought up here (it needs CAP_NET_ADMIN)";
    }
    EXPECT_EQ(WEXITSTATUS(status), 1) << "events for one link change";
}

}  // namespace
