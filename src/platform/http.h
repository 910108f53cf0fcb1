#pragma once
// URL streams: the one request object through which content arrives, from a content server over HTTP or HTTPS
// or from a stored file. A stream is started with a URL and request headers, reports progress with the count
// of bytes loaded and the total (the Content-Length, or the file's size; 0 while unknown), holds the received
// bytes until its owner drains them, and ends with completion, an I/O error or a security error. It can be
// closed and started again on the same object. An owner that keeps every byte anyway can give the stream its
// own buffer as a sink, which saves a copy of each byte and a second buffer of the file's size.
//
// HTTP runs over one libcurl multi handle on the frame thread: the main loop drives it once per turn (Poll),
// and handlers run there, never inside libcurl. Host names are resolved by libcurl's threaded resolver, so a
// turn never waits for the network. Between turns the loop may hand its idle time to Wait, which keeps
// sockets drained without running any handler, so a fast server is not held back by the frame rate. Redirects
// are followed (at most 5, http and https only); proxies follow libcurl's environment variables unless the
// no-proxy setting overrides them. An answer with an error status (400 and above) is never reported as
// content: its body stays unread in the stream and the stream ends with the I/O error "HTTP " and the code.
// TLS failures and a scheme other than http or https (also through a redirect) are security errors.
//
// "file://" URLs and plain paths are read by the chunked reader of file_read_async.h; they report the same
// way, with the total known from the first report.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class UnreadGet;

struct HttpRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
    bool head = false;  // HEAD instead of GET: the answer's status line and headers, no body
};

class UrlStream {
public:
    // Handlers run on the frame thread. Any of them may close, restart or destroy the stream.
    struct Handlers {
        std::function<void(uint64_t loaded, uint64_t total)> progress;  // new bytes arrived
        std::function<void()> complete;                                 // after the last progress report
        std::function<void(const std::string& text)> ioError;
        std::function<void(const std::string& text)> securityError;
        // Once per poll while an HTTP transfer is in progress, after its progress report; owners keep their
        // time-outs here.
        std::function<void()> poll;
    };

    UrlStream();
    explicit UrlStream(Handlers handlers);
    ~UrlStream();
    UrlStream(const UrlStream&) = delete;
    UrlStream& operator=(const UrlStream&) = delete;

    void SetHandlers(Handlers handlers);
    // Received bytes are appended to sink as they arrive (also between polls), rather than held for
    // ReadBytes; the stream then never holds unread bytes. The sink must outlive the stream's use of it; null
    // undoes it.
    void SetSink(std::vector<uint8_t>* sink);
    // Starts the request, closing one under way first; the reason when it cannot be made (a malformed URL or
    // header). Nothing is reported for a request that was not made.
    [[nodiscard]] std::optional<std::string> Load(const HttpRequest& request);
    // Ends the request; no handler runs for it afterwards. Unread bytes are dropped.
    void Close();

    // Started and not yet ended.
    [[nodiscard]] bool InProgress() const;
    [[nodiscard]] size_t BytesAvailable() const;
    // Appends every unread byte to out.
    void ReadBytes(std::vector<uint8_t>& out);
    // The HTTP status of the answer; 0 before it arrived and for files.
    [[nodiscard]] int Status() const;
    // The URL that answered, after redirects.
    [[nodiscard]] std::string FinalUrl() const;

    struct Core;

private:
    friend class UnreadGet;
    std::shared_ptr<Core> core;
};

// A GET whose answer nobody reads: its body is dropped as it arrives, never kept or parsed; redirects are
// followed as above. The service holds the request until it ends (an answer, an error, or Close), so whoever
// starts it may forget it. It runs on the one multi handle; its owner keeps any time limit in the poll
// handler, as content downloads do. Headless turns do not wait for it.
class UnreadGet {
public:
    struct Handlers {
        std::function<void()> poll;  // once per poll while it runs
        std::function<void(int status)> complete;
        std::function<void(const std::string& text)> error;  // I/O or security error
    };

    // Starts the request; none, with the reason in failure, when it cannot be made.
    [[nodiscard]] static std::shared_ptr<UnreadGet> Start(const HttpRequest& request, Handlers handlers,
                                                          std::string& failure);
    // Ends it; no handler runs afterwards.
    void Close();
    [[nodiscard]] bool InProgress() const;
    // Requests the service holds (tests).
    [[nodiscard]] static int Held();

    UnreadGet();
    ~UnreadGet();
    UnreadGet(const UnreadGet&) = delete;
    UnreadGet& operator=(const UnreadGet&) = delete;

private:
    void End();
    UrlStream stream;
    Handlers handlers;
};

struct HttpSettings {
    std::optional<std::string> noProxy;  // CURLOPT_NOPROXY; tests use "*"
};

class Http {
public:
    static constexpr int MAX_REDIRECTS = 5;

    static void Configure(const HttpSettings& settings);
    // By the main loop, once per turn: moves the transfers on and runs the handlers of what happened since
    // the last poll. With waitMs above 0 it first waits, at most that long, until no transfer is in progress
    // (headless runs, so that answers of a local server arrive in the turn they were asked for).
    static void Poll(int waitMs = 0);
    // The loop's idle time: waits for socket activity at most waitMs and reads what arrived into the streams'
    // buffers; no handler runs. Returns at once when no transfer is in progress.
    static void Wait(int waitMs);
    // HTTP transfers in progress.
    [[nodiscard]] static int Running();
    // HTTP transfers started since the last reset.
    [[nodiscard]] static int Started();
    // Ends every transfer without a report and drops the settings (tests).
    static void Reset();
};

// Reachability: whether the network can be reached now. With a probe URL (http or https) a probe is one HEAD
// request, where any HTTP status line means reached and a refusal, a DNS or TLS failure or no answer within
// PROBE_TIMEOUT_MS of the clock means not reached. Without one nothing is sent: the answer is the link state
// (an interface other than loopback up with an address; in headless runs the scripted state, up by default),
// on the next loop turn. A probe answers once, on the frame thread; stopping or destroying the monitor drops
// its answer.
class NetworkMonitor {
public:
    static constexpr int PROBE_TIMEOUT_MS = 10000;

    // The probe URL of every later monitor; none: the link state.
    static void Configure(std::optional<std::string> probeUrl);
    // Headless runs: the link state that a probe without probe URL reports.
    static void SetScriptedLink(bool up);
    static void Reset();

    NetworkMonitor();
    ~NetworkMonitor();
    NetworkMonitor(const NetworkMonitor&) = delete;
    NetworkMonitor& operator=(const NetworkMonitor&) = delete;

    void Start(std::function<void(bool reached)> onStatus);
    void Stop();
    [[nodiscard]] bool Running() const;

    struct Core;

private:
    std::shared_ptr<Core> core;
};

// The network-change event: raised at most once per loop turn after the system reported a change of links or
// addresses. In window runs a routing socket is read in the loop (opened with the first listener; when it
// cannot be opened that is logged once and no event comes); headless runs take changes from the script only,
// so the host's network never makes a run differ.
class NetworkChange {
public:
    using ListenerId = int;
    static ListenerId Listen(std::function<void()> handler);
    static void Unlisten(ListenerId id);
    // A change seen now is raised at the next Poll (the script's "net change").
    static void Raise();
    // By the main loop, once per turn: reads the routing socket and raises one event for what came.
    static void Poll();
    // Whether a buffer of routing messages holds at least one well-formed link or address message; truncated
    // or unknown messages are skipped within their bounds.
    [[nodiscard]] static bool HoldsChange(const uint8_t* data, size_t size);
    static void Reset();
};

// The script commands "net change" and "net link up|down".
void RegisterNetworkScriptCommands();

}  // namespace platform
