// The page bridge: the wire's lines both ways, the facade's offers, calls and answers over the scriptable
// channel, and the socket channel against a host listening in a temporary folder.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "platform/page_bridge.h"

namespace {

using namespace platform;

// Searches the kept entries for a substring, so it finds something only while SetLogKeep is on, as
// SetUp below arranges.
bool LogHas(std::string_view text) {
    for (const std::string& line : LogEntries()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

class PageBridgeTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Has to follow the base SetUp, whose reset turns keeping off again.
        SetLogKeep(true);
    }

    // Puts a fresh scriptable channel into the bridge. The bridge owns it, so the returned
    // reference is good only as long as the bridge holds that channel.
    static ScriptablePageChannel& Scriptable() {
        PageBridge::Install(std::make_unique<ScriptablePageChannel>());
        return *ScriptablePageChannel::Current();
    }
};

TEST_F(PageBridgeTest, LinesFromThePage) {
    struct Case {
        std::string line;
        PageLine::Kind kind;
        // The callback's name for a good line, the error text for a bad one; the loop picks the
        // field by kind.
        std::string nameOrError;
        PageArgs args;
    };
    const auto callback = PageLine::Kind::Callback;
    const auto bad = PageLine::Kind::Bad;
    // The bad lines cover each stage of reading. 1e999 overflows a double and counts as not JSON,
    // and the bytes ED A0 80 encode a surrogate, which UTF-8 forbids. The NUL case passes its
    // length, 16 characters plus the NUL, because a plain C string would end before it.
    const Case cases[] = {
        {R"({"callback":"SendToPlume","args":["http://h/360_X/",true]})", callback, "SendToPlume",
         {std::string("http://h/360_X/"), true}},
        {R"({"callback":"SetSpotBackgroundCoord","args":[1,2.5,-3,4e2,false]})", callback,
         "SetSpotBackgroundCoord", {1.0, 2.5, -3.0, 400.0, false}},
        {R"({"callback":"NoArgs"})", callback, "NoArgs", {}},
        {R"( {"args":["\u00e7\n\"x\""],"callback":"Escapes"} )", callback, "Escapes",
         {std::string("ç\n\"x\"")}},
        {"not json", bad, "line not JSON", {}},
        {R"(["callback"])", bad, "line not a JSON object", {}},
        {R"({"callback":"A","args":[1)", bad, "line not JSON", {}},
        {R"({"callback":7})", bad, "callback name not a text", {}},
        {R"({"callback":"A","args":{"x":1}})", bad, "arguments of A not an array", {}},
        {R"({"callback":"A","args":[null]})", bad, "wrong arguments for A", {}},
        {R"({"callback":"A","args":[[1]]})", bad, "wrong arguments for A", {}},
        {R"({"callback":"A","args":[1e999]})", bad, "line not JSON", {}},
        {R"({"callback":"A","args":[-1e999]})", bad, "line not JSON", {}},
        {R"({"callback":"A","answer":1})", bad, "line neither a callback nor an answer", {}},
        {R"({"call":"A"})", bad, "line neither a callback nor an answer", {}},
        {R"({"answer":"1","value":true})", bad, "answer id not a whole number", {}},
        {std::string("{\"callback\":\"A\",\"args\":[\"\xC3\"]}"), bad, "line not UTF-8", {}},
        {std::string("{\"callback\":\"A\",\"args\":[\"\xED\xA0\x80\"]}"), bad, "line not UTF-8", {}},
        {std::string("{\"callback\":\"A\"}\0", 17), bad, "NUL in line", {}},
        {"{\"callback\":\"A\",\"args\":[\"" + std::string(PAGE_LINE_LIMIT, 'x') + "\"]}", bad, "line over 64 KiB",
         {}},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters, as one case is longer than PAGE_LINE_LIMIT and would flood a
        // failure message.
        SCOPED_TRACE(c.line.substr(0, 80));
        const PageLine line = ReadPageLine(c.line);
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(c.kind == bad ? line.error : line.name, c.nameOrError);
        // Bad lines are expected to give no arguments at all, even when some were readable.
        EXPECT_EQ(line.args, c.args);
    }
    const PageLine answer = ReadPageLine(R"({"answer":12,"value":true})");
    EXPECT_EQ(answer.kind, PageLine::Kind::Answer);
    EXPECT_EQ(answer.id, 12);
    EXPECT_EQ(answer.value, PageValue{true});
    // An answer may lack its value; the field then stays empty instead of holding some default.
    EXPECT_FALSE(ReadPageLine(R"({"answer":3})").value.has_value());
}

TEST_F(PageBridgeTest, CallsToThePage) {
    struct Case {
        std::string name;
        PageArgs args;
        // Left empty for calls that want no answer; the line then has no "id" member at all.
        std::optional<int64_t> id;
        std::string line;
    };
    // Whole numbers are written without a fraction, 1500.0 as 1500, while 59.5 keeps its digits.
    const Case cases[] = {
        {"PlumeMoveBack", {true}, {}, R"({"call":"PlumeMoveBack","args":[true]})"},
        {"SetPlumeMode", {false}, {}, R"({"call":"SetPlumeMode","args":[false]})"},
        // The platform's words arrive as they are: quotes, a backslash and a line break escaped, never run.
        {"alert", {std::string("it's \"no\" \\ here\n');x('")}, {},
         R"({"call":"alert","args":["it's \"no\" \\ here\n');x('"]})"},
        {"LogPlumeUsage", {std::string("http://h/360_X/"), 1500.0, 3.0, 59.5}, {},
         R"({"call":"LogPlumeUsage","args":["http://h/360_X/",1500,3,59.5]})"},
        {"PreloadURL", {std::string("http://h/a.dat")}, 7, R"({"call":"PreloadURL","args":["http://h/a.dat"],"id":7})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodePageCall(c.name, c.args, c.id), c.line);
    }
}

// The fixture's reset leaves no channel installed, so Call and Deliver must do nothing, not even
// log the call.
TEST_F(PageBridgeTest, NoBridgeOffersAndCallsNothing) {
    EXPECT_FALSE(PageBridge::Available());
    PageBridge::Call("SetPlumeMode", {true});
    PageBridge::Deliver();
    EXPECT_FALSE(LogHas("Page call"));
}

TEST_F(PageBridgeTest, CallbacksInOrderAndBadLinesDropped) {
    auto& channel = Scriptable();
    std::vector<std::string> seen;
    // The listed kinds are checked before the handler runs, so its std::get calls meet the right
    // types: ["b"] is one argument short and [1,true] has a number for the text, and neither gets
    // here.
    PageBridge::Offer("Go", {PageValueKind::Text, PageValueKind::Boolean}, [&](const PageArgs& args) {
        seen.push_back(std::get<std::string>(args[0]) + (std::get<bool>(args[1]) ? " now" : " later"));
    });
    channel.Push(R"({"callback":"Go","args":["a",true]})");
    channel.Push("garbage");
    channel.Push(R"({"callback":"Go","args":["b"]})");
    channel.Push(R"({"callback":"Go","args":[1,true]})");
    channel.Push(R"({"callback":"Stop","args":[]})");
    channel.Push(R"({"answer":99,"value":true})");
    channel.Push(R"({"callback":"Go","args":["c",false]})");
    EXPECT_TRUE(seen.empty());  // only in the event phase
    PageBridge::Deliver();
    // Two of the seven lines arrive, in the order pushed; a bad line in between does not hold up
    // those behind it.
    EXPECT_EQ(seen, (std::vector<std::string>{"a now", "c later"}));
    for (const char* reason : {"Page bridge: line not JSON", "Page bridge: wrong arguments for Go",
                               "Page bridge: callback not offered; Stop", "Page bridge: answer to no call; 99"}) {
        EXPECT_TRUE(LogHas(reason)) << reason;
    }
    // After Withdraw the same name is treated like one never offered, so the count stays at two.
    PageBridge::Withdraw("Go");
    channel.Push(R"({"callback":"Go","args":["d",true]})");
    PageBridge::Deliver();
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(PageBridgeTest, AnswersReachTheirCallOnce) {
    auto& channel = Scriptable();
    std::vector<std::string> answers;
    // Notes only what sort of value came, which is enough to tell a missing answer from a boolean
    // one.
    const auto record = [&](const std::optional<PageValue>& value) {
        answers.push_back(!value ? "none" : std::holds_alternative<bool>(*value) ? "bool" : "other");
    };
    // The answer is given as JSON text, and the channel uses it for calls of this name only.
    channel.SetAnswer("PreloadURL", "true");
    PageBridge::Call("PreloadURL", {std::string("u1")}, record);
    PageBridge::Call("Other", {std::string("u2")}, record);  // never answered
    ASSERT_EQ(channel.sent.size(), 2u);
    // Passing a handler is what gives a call its id; the first id is 1.
    EXPECT_EQ(channel.sent[0], R"({"call":"PreloadURL","args":["u1"],"id":1})");
    EXPECT_TRUE(LogHas(R"(Page call; {"call":"PreloadURL","args":["u1"],"id":1})"));
    // Answers, like callbacks, reach their handler from Deliver and not from inside Call.
    PageBridge::Deliver();
    EXPECT_EQ(answers, std::vector<std::string>{"bool"});
    // Id 1 was used up by the first answer, so this one finds no waiting call and is only logged.
    channel.Push(R"({"answer":1,"value":true})");  // a second answer to the same call
    PageBridge::Deliver();
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_TRUE(LogHas("answer to no call; 1"));
}

TEST_F(PageBridgeTest, ThePageGoingAwayIsLoggedOnce) {
    auto& channel = Scriptable();
    EXPECT_TRUE(PageBridge::Available());
    PageBridge::Close();
    EXPECT_FALSE(PageBridge::Available());
    // Delivering twice after the close shows that the message is tied to the change and not
    // repeated in each event phase.
    PageBridge::Deliver();
    PageBridge::Deliver();
    int gone = 0;
    for (const std::string& line : LogEntries()) gone += line.find("the page is gone") != std::string::npos;
    EXPECT_EQ(gone, 1);
    // Without an available page the call must not reach the channel, so nothing is recorded as
    // sent.
    PageBridge::Call("SetPlumeMode", {true});
    EXPECT_TRUE(channel.sent.empty());
}

// A host listening on a Unix socket in a temporary folder.
class PageSocketTest : public PageBridgeTest {
protected:
    void SetUp() override {
        PageBridgeTest::SetUp();
        // The process id keeps test processes running side by side out of each other's folder.
        folder = std::filesystem::path(::testing::TempDir()) / ("tessaric-page-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / "host.sock").string();
        // bind fails if the path exists, so a socket file left by an earlier run has to go first.
        std::filesystem::remove(path);
        listener = socket(AF_UNIX, SOCK_STREAM, 0);
        // Zeroed, so the path copied in without its terminator still ends in a NUL.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 1), 0);
    }
    // Resets the bridge while the host's end is still open, then closes the sockets and removes
    // the folder that holds the socket file. The base class comes last.
    void TearDown() override {
        PageBridge::Reset();
        if (host >= 0) close(host);
        close(listener);
        std::filesystem::remove_all(folder);
        PageBridgeTest::TearDown();
    }

    // Connecting and accepting work on one thread because the kernel completes the connection from
    // the listen backlog before accept is called. An empty result from ConnectPageSocket means
    // success.
    void Connect() {
        ASSERT_EQ(ConnectPageSocket(path), std::nullopt);
        host = accept(listener, nullptr, nullptr);
        ASSERT_GE(host, 0);
    }

    void HostWrite(std::string_view bytes) const {
        ASSERT_EQ(write(host, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Never waits: with nothing to read, or after an error, it returns an empty string. One call
    // takes at most 4096 bytes, enough for the short lines read here.
    std::string HostRead() const {
        char buffer[4096];
        const ssize_t got = recv(host, buffer, sizeof buffer, MSG_DONTWAIT);
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
    }

    std::filesystem::path folder;
    std::string path;
    int listener = -1;
    // Stays -1 until Connect, and goes back to it when a test closes the host itself, so TearDown
    // does not close a descriptor twice.
    int host = -1;
};

TEST_F(PageSocketTest, LinesBothWaysAndThePageClosing) {
    Connect();
    std::vector<std::string> seen;
    PageBridge::Offer("Go", {PageValueKind::Text}, [&](const PageArgs& args) {
        seen.push_back(std::get<std::string>(args[0]));
    });
    PageBridge::Call("SetPlumeMode", {true});
    // Read without any Deliver in between, so Call itself must have written the line, with the
    // line break that ends it.
    EXPECT_EQ(HostRead(), "{\"call\":\"SetPlumeMode\",\"args\":[true]}\n");
    // A line in two pieces, a bad one, and a last one without its line break before the close.
    HostWrite(R"({"callback":"Go","ar)");
    PageBridge::Deliver();
    EXPECT_TRUE(seen.empty());
    // The overlong line is 10 bytes past the limit. It has to be thrown away up to its line break,
    // so that the callback behind it is read from its true start. All of this must fit in the
    // socket's buffer, as nobody reads until Deliver.
    HostWrite("gs\":[\"a\"]}\n{bad\n" + std::string(PAGE_LINE_LIMIT + 10, 'x') + "\n" +
              R"({"callback":"Go","args":["b"]})");
    close(host);
    host = -1;
    // One Deliver takes what was buffered before it reports the close, so "b" is seen although no
    // line break follows it.
    PageBridge::Deliver();
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(LogHas("Page bridge: line not JSON"));
    EXPECT_TRUE(LogHas("Page bridge: line over 64 KiB"));
    EXPECT_FALSE(PageBridge::Available());
    EXPECT_TRUE(LogHas("the page is gone"));
}

TEST_F(PageSocketTest, APageThatStopsReadingIsCutOff) {
    Connect();
    const std::string text(16 * 1024, 'x');
    // The host never reads, so the socket buffer fills up. Call must then give the page up instead
    // of blocking the program. The count only bounds the loop, at about 3 MiB of text.
    for (int i = 0; i < 200 && PageBridge::Available(); ++i) PageBridge::Call("alert", {text});
    EXPECT_FALSE(PageBridge::Available());
    EXPECT_TRUE(LogHas("the page does not read"));
}

TEST_F(PageSocketTest, NoListenerIsAnError) {
    close(listener);
    // A new, unbound socket takes the closed one's place, so TearDown still has a valid descriptor
    // to close.
    listener = socket(AF_UNIX, SOCK_STREAM, 0);
    // With the socket file gone too, the connect has nothing to reach, and the error comes back as
    // text instead of a bridge being installed.
    std::filesystem::remove(path);
    const auto error = ConnectPageSocket(path);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("cannot connect"), std::string::npos);
    EXPECT_FALSE(PageBridge::Available());
}

}  // namespace
