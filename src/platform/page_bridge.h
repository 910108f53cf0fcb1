#pragma once
// The page bridge of the web embedding: the page calls the callbacks the app offers, by name, and the app
// calls the page's functions, by name, with typed arguments (texts, finite numbers, Booleans). No script text
// travels either way and nothing that comes from the page is run. The system talks only to the static
// `PageBridge` facade; which channel stands behind it is chosen at start:
// - none (the default): not available, so nothing is offered or called;
// - a Unix-domain stream socket that the embedding host listens on (`--page-bridge unix:PATH`). The peer must
//   run as our own user. The socket never blocks: it is read and written in the event phase of each loop turn;
// - the scriptable channel of tests and the headless runner, which records every line out and delivers lines
//   in.
//
// The wire: UTF-8 lines of one JSON object each, at most PAGE_LINE_LIMIT bytes.
//   page to app: {"callback":NAME,"args":[...]} and answers {"answer":N,"value":...};
//   app to page: {"call":NAME,"args":[...]} and, wanting an answer, {"call":NAME,"args":[...],"id":N}.
// A bad line from the page (not JSON, too long, not UTF-8, a NUL, an unknown or not offered callback, wrong
// arguments, an answer nobody waits for) is dropped and logged as "Page bridge: " + the reason. Calls in are
// delivered on the frame thread in the order they came. Every call out is logged as "Page call; " + its line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

constexpr size_t PAGE_LINE_LIMIT = 64 * 1024;
// Output the page has not taken yet; beyond this the channel is closed.
constexpr size_t PAGE_OUTPUT_LIMIT = 1024 * 1024;

using PageValue = std::variant<bool, double, std::string>;
using PageArgs = std::vector<PageValue>;
enum class PageValueKind { Boolean, Number, Text };

// One line from the page, read.
struct PageLine {
    enum class Kind { Callback, Answer, Bad };
    Kind kind = Kind::Bad;
    std::string name;  // Callback
    PageArgs args;
    int64_t id = 0;                  // Answer
    std::optional<PageValue> value;  // none for null, an array or an object
    std::string error;               // Bad: the reason
};

// The line reader: one line without its line break.
[[nodiscard]] PageLine ReadPageLine(std::string_view line);
// A call out as its line (without the line break); an id asks for an answer.
[[nodiscard]] std::string EncodePageCall(std::string_view name, const PageArgs& args,
                                         std::optional<int64_t> id = std::nullopt);
// Whether a text is one JSON value (a script's argument check).
[[nodiscard]] bool IsJsonValue(std::string_view text, bool arrayOnly = false);

// What stands behind the facade: lines out, lines in.
class PageChannel {
public:
    virtual ~PageChannel() = default;
    // The page is there.
    [[nodiscard]] virtual bool Open() const = 0;
    // One line, without its line break.
    virtual void Send(const std::string& line) = 0;
    // The lines that arrived since the last call, in order. A line longer than PAGE_LINE_LIMIT is handed over
    // cut to PAGE_LINE_LIMIT + 1 bytes, so the reader refuses it.
    [[nodiscard]] virtual std::vector<std::string> Receive() = 0;
    // The page goes away.
    virtual void Close() = 0;
};

// The channel of tests and the headless runner.
class ScriptablePageChannel : public PageChannel {
public:
    std::vector<std::string> sent;  // every line out, in order

    [[nodiscard]] bool Open() const override { return open; }
    void Send(const std::string& line) override;
    std::vector<std::string> Receive() override;
    void Close() override { open = false; }

    // A line from the page, delivered at the next event phase.
    void Push(std::string line);
    // The JSON value that answers every later call of name that wants an answer.
    void SetAnswer(std::string name, std::string valueJson);

    // The installed channel when it is the scriptable one, else none.
    [[nodiscard]] static ScriptablePageChannel* Current();

private:
    bool open = true;
    std::vector<std::string> incoming;
    std::vector<std::pair<std::string, std::string>> answers;
};

class PageBridge {
public:
    using Handler = std::function<void(const PageArgs& args)>;
    using AnswerHandler = std::function<void(const std::optional<PageValue>& value)>;

    // Replaces the channel (none: no bridge); the offers stay, the answers waited for are dropped.
    static void Install(std::unique_ptr<PageChannel> channel);
    [[nodiscard]] static PageChannel* Installed();
    // No channel, no offers (tests).
    static void Reset();

    [[nodiscard]] static bool Available();
    // Offers a callback; a call in with other arguments than the signature's is refused.
    static void Offer(std::string name, std::vector<PageValueKind> signature, Handler handler);
    static void Withdraw(std::string_view name);
    // Calls a page function; with an answer handler the call carries an id and the handler gets the answer.
    // Nothing without a bridge.
    static void Call(std::string_view name, const PageArgs& args, AnswerHandler answer = {});
    // The page goes away.
    static void Close();
    // Delivers the calls and answers that arrived, in order (the stage's event phase).
    static void Deliver();
};

// Connects to the embedding host's socket at path and installs the channel; the error text when the
// connection fails or its peer is not our own user.
[[nodiscard]] std::optional<std::string> ConnectPageSocket(const std::string& path);

// Registers the script commands "page-bridge", "page" and "page-answer".
void RegisterPageBridgeScriptCommands();

}  // namespace platform
