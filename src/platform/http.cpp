/*
 * Loads URLs without blocking, through one shared libcurl multi handle for HTTP and chunked reads
 * for local files. UrlStream::Load starts either kind; bytes gather in the stream's Core, in its
 * own buffer or the owner's sink. libcurl delivers HTTP bytes inside Perform, but the handlers of
 * HTTP streams run only from Http::Poll, so a program that never polls hears nothing. Handlers may
 * close, reload or destroy their stream, hence the generation checks after calls. The shared state
 * has no lock, so streams and Http calls belong on one thread.
 */
#include "platform/http.h"

#include <curl/curl.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/file_read_async.h"
#include "platform/log.h"
#include "platform/strings.h"

namespace platform {

// Held by shared_ptr apart from the UrlStream, so a handler can destroy its stream while the code
// that called it still holds the state. libcurl keeps the raw address of a Core, which therefore
// must stay put while its transfer is in the multi handle.
struct UrlStream::Core {
    Handlers handlers;
    std::vector<uint8_t> buffer;           // received and not yet drained
    std::vector<uint8_t>* sink = nullptr;  // where received bytes go instead, when the owner gave one
    bool discard = false;                  // an unread answer: bytes are dropped as they arrive

    std::vector<uint8_t>& Received() { return sink != nullptr ? *sink : buffer; }
    void Take(const uint8_t* bytes, size_t count) {
        std::vector<uint8_t>& into = Received();
        into.insert(into.end(), bytes, bytes + count);
    }
    uint64_t loaded = 0;    // content bytes of this attempt
    uint64_t reported = 0;  // loaded at the last progress report
    // 0 stands for a length that is not known.
    uint64_t total = 0;
    // Stays 0 until the first body bytes or the end of an HTTP transfer, and throughout a file
    // load.
    int status = 0;
    std::string finalUrl;
    unsigned generation = 0;  // raised by every Load and Close, so a report of an older attempt is dropped
    bool inProgress = false;

    // HTTP
    CURL* easy = nullptr;
    // libcurl does not copy this list, so it must live as long as the easy handle may use it.
    curl_slist* headerList = nullptr;
    bool inMulti = false;
    std::optional<CURLcode> result;  // the transfer ended; reported at the next poll
    char errorText[CURL_ERROR_SIZE] = {};

    // Files
    fs::ChunkedRead fileRead;

    ~Core();
    void EndTransfer();
};

namespace {

using Core = UrlStream::Core;

// 4 MiB, reserved when the length of an answer is unknown or above the 256 MiB limit below. That
// limit caps only the advance reservation, not how much may be received.
constexpr uint64_t FIRST_BUFFER_BYTES = 4u << 20;
constexpr uint64_t MAX_RESERVE_BYTES = 256u << 20;

// Streams are listed by weak reference, so the list never keeps one alive; unread requests are
// held by strong reference, so their starter may forget them.
struct HttpState {
    CURLM* multi = nullptr;
    std::vector<std::weak_ptr<Core>> transfers;  // every stream that started an HTTP transfer
    HttpSettings settings;
    int started = 0;
    int running = 0;                                 // from the last curl_multi_perform
    std::vector<std::shared_ptr<UnreadGet>> unread;  // held until they end

    ~HttpState() {
        // Streams that outlive the program's end let go of the multi handle first.
        for (const auto& weak : transfers) {
            if (const auto core = weak.lock()) core->EndTransfer();
        }
        if (multi != nullptr) curl_multi_cleanup(multi);
    }
};

HttpState& State() {
    static HttpState state;
    return state;
}

CURLM* Multi() {
    HttpState& state = State();
    if (state.multi == nullptr) {
        // Being static, this runs once per process and its outcome is kept: after a failure every
        // later call returns null. Http::Reset drops only the multi handle, and the next transfer
        // makes a new one here without a second global initialisation.
        static const bool initialised = [] {
            const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
            const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
            if (info == nullptr || (info->features & CURL_VERSION_ASYNCHDNS) == 0) {
                Log("HTTP: this libcurl resolves host names while it waits; a slow name server holds frames "
                    "up");
            }
            return ok;
        }();
        if (!initialised) return nullptr;
        state.multi = curl_multi_init();
    }
    return state.multi;
}

// A buffer of a large file is faulted in by large pages where the system allows, which saves most of the cost
// of touching fresh memory.
void AdviseLargePages(const std::vector<uint8_t>& buffer) {
    constexpr uintptr_t LARGE_PAGE = 2u << 20;
    const auto begin = reinterpret_cast<uintptr_t>(buffer.data());
    // The start is rounded up and the end down, so only whole 2 MiB pages inside the allocation
    // are advised. A buffer at 3 MiB with a capacity of 4 MiB spans 3 to 7, which gives 4 to 6. A
    // buffer holding no whole page is skipped. The result is ignored because a refusal merely
    // leaves ordinary pages.
    const uintptr_t first = (begin + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const uintptr_t last = (begin + buffer.capacity()) & ~(LARGE_PAGE - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

bool IsSecurityError(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
        // libcurl also ends with this code when a redirect leads to a scheme other than the
        // permitted http and https.
        case CURLE_UNSUPPORTED_PROTOCOL:
            return true;
        default:
            return false;
    }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // Only the text is lowered, so the prefix must be passed in lower case.
    return text.size() >= prefix.size() && ToLowerAscii(text.substr(0, prefix.size())) == prefix;
}

bool HasControl(std::string_view text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // the cast keeps UTF-8 text acceptable.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// libcurl calls this from within curl_multi_perform, so it only stores and calls no handler. It
// must return the full byte count, since any other number makes libcurl abort the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* core = static_cast<Core*>(user);
    const size_t bytes = size * count;
    // Dropped bytes are still claimed as taken. loaded stays 0, so such a stream reports no
    // progress.
    if (core->discard) return bytes;
    // Zero marks the first body bytes of this attempt, so the status and URL are looked up once
    // and readable while the rest still arrives.
    if (core->status == 0) {
        long code = 0;
        curl_easy_getinfo(core->easy, CURLINFO_RESPONSE_CODE, &code);
        core->status = static_cast<int>(code);
        // The body comes from the last answer of any redirects, so the URL that answered is known now.
        char* effective = nullptr;
        if (curl_easy_getinfo(core->easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
            effective != nullptr) {
            core->finalUrl = effective;
        }
    }
    std::vector<uint8_t>& into = core->Received();
    if (into.capacity() == into.size()) {
        // Room for the whole answer when its length is known (within reason: the length comes from the
        // server), else for what arrives between two polls.
        curl_off_t length = -1;
        curl_easy_getinfo(core->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        const uint64_t wanted = length > 0 && static_cast<uint64_t>(length) <= MAX_RESERVE_BYTES
                                    ? static_cast<uint64_t>(length)
                                    : FIRST_BUFFER_BYTES;
        // Reserves only if the target is still below the wanted size. An empty buffer and a 10 MiB
        // answer reserve 10 MiB at once; with no known length, 4 MiB are reserved and growth past
        // that is left to the vector.
        if (into.size() + bytes < wanted) {
            into.reserve(static_cast<size_t>(wanted));
            AdviseLargePages(into);
        }
    }
    core->Take(reinterpret_cast<const uint8_t*>(data), bytes);
    // The body of an error status is kept for its message, never counted as content.
    if (core->status < 400) core->loaded += bytes;
    return bytes;
}

template <typename Handler, typename... Args>
void Call(const Handler& handler, const Args&... args) {
    // A copy: the handler may replace the stream's handlers or destroy the stream while it runs.
    if (Handler copy = handler) copy(args...);
}

// A progress report of the bytes that arrived since the last one.
void ReportProgress(const std::shared_ptr<Core>& core) {
    if (core->status >= 400 || core->loaded <= core->reported) return;
    // Set before the call: the handler may reload the stream, which zeroes both counters, and a
    // later write would spoil those of the new attempt.
    core->reported = core->loaded;
    if (core->easy != nullptr) {
        curl_off_t length = -1;
        curl_easy_getinfo(core->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // libcurl gives -1 for an unknown length, which is passed on as 0.
        core->total = length > 0 ? static_cast<uint64_t>(length) : 0;
    }
    Call(core->handlers.progress, core->loaded, core->total);
}

void FinishTransfer(const std::shared_ptr<Core>& core) {
    // The caller has checked that result is set. All state is settled before a handler runs, so
    // the handler sees a finished stream and may call Load again; nothing touches the core
    // afterwards.
    const CURLcode code = *core->result;
    core->result.reset();
    core->inProgress = false;
    long status = 0;
    // Read again because an answer without a body, such as one to a HEAD request, never reaches
    // OnBody.
    curl_easy_getinfo(core->easy, CURLINFO_RESPONSE_CODE, &status);
    core->status = static_cast<int>(status);
    char* effective = nullptr;
    if (curl_easy_getinfo(core->easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
        effective != nullptr) {
        core->finalUrl = effective;
    }
    if (code == CURLE_OK) {
        // libcurl counts a 404 as a successful transfer, as it is not told to fail on error
        // statuses. Here it becomes an I/O error with the text "HTTP 404".
        if (core->status >= 400) {
            Call(core->handlers.ioError, "HTTP " + std::to_string(core->status));
        } else {
            Call(core->handlers.complete);
        }
        return;
    }
    const std::string text =
        core->errorText[0] != '\0' ? std::string(core->errorText) : curl_easy_strerror(code);
    if (IsSecurityError(code)) {
        Call(core->handlers.securityError, text);
    } else {
        Call(core->handlers.ioError, text);
    }
}

// Reads what libcurl reports as ended; the reports wait for the dispatch of the next poll.
void CollectEnded(CURLM* multi) {
    // Gathered first and handled afterwards, because removing a handle from the multi invalidates
    // the message that named it.
    std::vector<std::pair<CURL*, CURLcode>> ended;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) ended.emplace_back(message->easy_handle, message->data.result);
    }
    for (const auto& [easy, code] : ended) {
        Core* core = nullptr;
        // The raw pointer is still valid: a Core's destructor takes its handle out of the multi,
        // so no handle in there outlives its Core.
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &core);
        if (core == nullptr) continue;
        core->result = code;
        // A removed easy handle keeps its status and URL, which FinishTransfer reads at the next
        // poll.
        curl_multi_remove_handle(multi, easy);
        core->inMulti = false;
    }
}

// Transfers whose answers someone reads.
int AwaitedTransfers(const HttpState& state) {
    int count = 0;
    for (const auto& weak : state.transfers) {
        const auto core = weak.lock();
        if (core && core->inMulti && !core->discard) ++count;
    }
    return count;
}

void Perform(HttpState& state) {
    // OnBody runs inside this call; no stream handler does.
    curl_multi_perform(state.multi, &state.running);
    CollectEnded(state.multi);
}

int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Queues the request and returns nothing, or returns the reason it could not. No traffic flows
// until the next Perform. The easy handle must already be out of the multi, which Load ensures by
// closing first.
std::optional<std::string> StartTransfer(const std::shared_ptr<Core>& core, const HttpRequest& request) {
    CURLU* parsed = curl_url();
    const CURLUcode parse = curl_url_set(parsed, CURLUPART_URL, request.url.c_str(), 0);
    curl_url_cleanup(parsed);
    // libcurl sees the URL only up to a NUL, so control characters are looked for in the whole
    // string. When only that test fails, parse still says OK and the malformed-input text stands
    // in for it.
    if (parse != CURLUE_OK || HasControl(request.url)) {
        return "malformed URL: " +
               std::string(curl_url_strerror(parse != CURLUE_OK ? parse : CURLUE_MALFORMED_INPUT));
    }
    CURLM* multi = Multi();
    if (multi == nullptr) return std::string("the HTTP library cannot start");
    if (core->easy == nullptr) {
        core->easy = curl_easy_init();
        if (core->easy == nullptr) return std::string("the HTTP library cannot make a request");
    } else {
        // Clears the options of the previous request but keeps the handle's live connections. It
        // also makes libcurl forget the old header list, which can then be freed.
        curl_easy_reset(core->easy);
    }
    curl_slist_free_all(core->headerList);
    core->headerList = nullptr;
    for (const auto& [name, value] : request.headers) {
        const std::string line = name + ": " + value;
        curl_slist* next = curl_slist_append(core->headerList, line.c_str());
        // A failed append leaves the existing list intact and still owned by the core, which is
        // why headerList is replaced only after this test.
        if (next == nullptr) return std::string("out of memory");
        core->headerList = next;
    }
    CURL* easy = core->easy;
    core->errorText[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Must follow CURLOPT_HTTPGET, which switches NOBODY off again.
    if (request.head) curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(Http::MAX_REDIRECTS));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    if (State().settings.noProxy) curl_easy_setopt(easy, CURLOPT_NOPROXY, State().settings.noProxy->c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, core->headerList);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, core.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, core.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, core->errorText);
    if (const CURLMcode added = curl_multi_add_handle(multi, easy); added != CURLM_OK) {
        return std::string(curl_multi_strerror(added));
    }
    core->inMulti = true;
    HttpState& state = State();
    ++state.started;
    // Dead entries are dropped at each start, which keeps the list from growing with streams long
    // gone.
    std::erase_if(state.transfers, [](const std::weak_ptr<Core>& weak) { return weak.expired(); });
    state.transfers.push_back(core);
    return std::nullopt;
}

void StartFileRead(const std::shared_ptr<Core>& core, const std::string& path) {
    const std::weak_ptr<Core> weak = core;
    // Remembered by value to tell loads apart: if this read began at generation 3 and Close has
    // raised it to 4, a late chunk still carries 3 and is dropped.
    const unsigned generation = core->generation;
    core->fileRead = fs::ReadFileChunked(path, [weak, generation](fs::FileChunk&& chunk) {
        const auto self = weak.lock();
        if (!self || self->generation != generation || !self->inProgress) return;
        self->total = chunk.total;
        if (!chunk.bytes.empty()) {
            std::vector<uint8_t>& into = self->Received();
            if (into.empty() && chunk.total > into.capacity() && chunk.total <= MAX_RESERVE_BYTES) {
                into.reserve(static_cast<size_t>(chunk.total));
                AdviseLargePages(into);
            }
            self->Take(chunk.bytes.data(), chunk.bytes.size());
            self->loaded += chunk.bytes.size();
            ReportProgress(self);
            // The progress handler may have closed or reloaded the stream; going on would end the
            // new load with the old one's result.
            if (self->generation != generation || !self->inProgress) return;
        }
        // The last chunk can carry bytes too, so they are stored and reported before the end is.
        if (!chunk.last) return;
        self->inProgress = false;
        if (chunk.Ok()) {
            Call(self->handlers.complete);
        } else {
            Call(self->handlers.ioError, chunk.message);
        }
    });
}

}  // namespace

UrlStream::Core::~Core() {
    // The order matters: the handle leaves the multi before it is cleaned up, and the header list
    // goes after the handle that refers to it.
    EndTransfer();
    if (easy != nullptr) curl_easy_cleanup(easy);
    curl_slist_free_all(headerList);
}

// Harmless to repeat. An ended transfer that was not yet reported loses its result here, so its
// end is never announced. The easy handle stays for the next load.
void UrlStream::Core::EndTransfer() {
    if (inMulti && State().multi != nullptr) curl_multi_remove_handle(State().multi, easy);
    inMulti = false;
    result.reset();
}

UrlStream::UrlStream() : core(std::make_shared<Core>()) {}

UrlStream::UrlStream(Handlers handlers) : UrlStream() {
    core->handlers = std::move(handlers);
}

UrlStream::~UrlStream() {
    // A poll may still hold the core at this moment; closing raises the generation and stops it
    // from calling further handlers.
    Close();
}

void UrlStream::SetHandlers(Handlers handlers) {
    core->handlers = std::move(handlers);
}

// Drops bytes not yet drained. The sink is borrowed and stays set across Close and Load, so it
// must outlive the loading or be replaced by null. While it is set, BytesAvailable and ReadBytes
// find nothing.
void UrlStream::SetSink(std::vector<uint8_t>* sink) {
    core->buffer.clear();
    core->sink = sink;
}

// Returns nothing once the load has begun, else the reason for refusing it, in which case no
// handler is called. The previous load is closed even when the new request is refused.
std::optional<std::string> UrlStream::Load(const HttpRequest& request) {
    Close();
    for (const auto& [name, value] : request.headers) {
        // A colon would move the split between name and value, and a line break would start a
        // header of its own. File loads are checked as well, though they send no headers.
        if (name.empty() || name.find(':') != std::string::npos || HasControl(name) || HasControl(value)) {
            return "malformed header " + name;
        }
    }
    const std::string& url = request.url;
    core->finalUrl = url;
    const bool file = StartsWithNoCase(url, "file://") || url.find("://") == std::string::npos;
    if (!file) {
        if (auto error = StartTransfer(core, request)) return error;
        core->inProgress = true;
        return std::nullopt;
    }
    std::string path = StartsWithNoCase(url, "file://") ? url.substr(7) : url;
    // Only local files: "file://" and an absolute path.
    if (StartsWithNoCase(url, "file://") && !path.starts_with('/')) return "unsupported file URL " + url;
    if (path.empty() || path.find('\0') != std::string::npos) return std::string("no file named");
    // Set before the read starts, as the chunk callback ignores whatever comes while this is
    // false.
    core->inProgress = true;
    StartFileRead(core, path);
    return std::nullopt;
}

void UrlStream::Close() {
    // Raised first, so code further up the stack that is calling a handler notices the change.
    // Handlers, sink, bytes already in the sink and finalUrl all survive a Close.
    ++core->generation;
    core->EndTransfer();
    core->fileRead.Cancel();
    core->inProgress = false;
    core->buffer.clear();
    core->loaded = core->reported = core->total = 0;
    core->status = 0;
}

bool UrlStream::InProgress() const {
    return core->inProgress;
}

size_t UrlStream::BytesAvailable() const {
    return core->buffer.size();
}

void UrlStream::ReadBytes(std::vector<uint8_t>& out) {
    if (out.empty()) {
        // An empty target takes over the storage without copying; otherwise the bytes are
        // appended.
        out.swap(core->buffer);
    } else {
        out.insert(out.end(), core->buffer.begin(), core->buffer.end());
    }
    core->buffer.clear();
}

int UrlStream::Status() const {
    return core->status;
}

std::string UrlStream::FinalUrl() const {
    return core->finalUrl;
}

void Http::Configure(const HttpSettings& settings) {
    // Settings are read as each transfer starts, so running ones keep what they began with.
    State().settings = settings;
}

void Http::Poll(int waitMs) {
    HttpState& state = State();
    if (state.multi == nullptr) return;
    Perform(state);
    if (waitMs > 0) {
        const int64_t deadline = MonotonicMs() + waitMs;
        // Waits until every awaited transfer has ended or the time is up, not just until some data
        // arrives. Unread requests do not count, so they never prolong a poll.
        for (int64_t now = MonotonicMs(); AwaitedTransfers(state) > 0 && now < deadline;
             now = MonotonicMs()) {
            curl_multi_poll(state.multi, nullptr, 0, static_cast<int>(deadline - now), nullptr);
            Perform(state);
        }
    }
    // Handlers may start, close or destroy streams: walk a copy and look at each stream again after a call.
    const auto transfers = state.transfers;
    for (const auto& weak : transfers) {
        const auto core = weak.lock();
        // An ended transfer has left the multi but still holds its result, so it passes. File
        // loads have neither and are skipped, since their chunks report themselves.
        if (!core || !core->inProgress || (!core->inMulti && !core->result)) continue;
        const unsigned generation = core->generation;
        // Comes before the end is reported, so the last bytes are announced ahead of completion.
        ReportProgress(core);
        if (core->generation != generation || !core->inProgress) continue;
        if (core->result) {
            FinishTransfer(core);
        } else {
            Call(core->handlers.poll);
        }
    }
    std::erase_if(state.transfers, [](const std::weak_ptr<Core>& weak) { return weak.expired(); });
}

void Http::Wait(int waitMs) {
    HttpState& state = State();
    // curl_multi_poll sleeps for the whole time even with no transfer in it, hence the early
    // return. Unlike Poll, this returns at the first activity and calls no handler; results are
    // kept for the next Poll.
    if (state.multi == nullptr || Running() == 0) return;
    curl_multi_poll(state.multi, nullptr, 0, std::max(0, waitMs), nullptr);
    Perform(state);
}

int Http::Running() {
    int count = 0;
    for (const auto& weak : State().transfers) {
        const auto core = weak.lock();
        if (core && core->inMulti) ++count;
    }
    return count;
}

int Http::Started() {
    return State().started;
}

void Http::Reset() {
    HttpState& state = State();
    // Each easy handle must be out of the multi before the multi is cleaned up. Streams stop
    // silently: no handler is told.
    for (const auto& weak : state.transfers) {
        if (const auto core = weak.lock()) {
            ++core->generation;
            core->EndTransfer();
            core->inProgress = false;
        }
    }
    state.transfers.clear();
    state.unread.clear();
    if (state.multi != nullptr) curl_multi_cleanup(state.multi);
    state.multi = nullptr;
    state.settings = HttpSettings{};
    state.started = 0;
    state.running = 0;
}

UnreadGet::UnreadGet() = default;

UnreadGet::~UnreadGet() = default;

std::shared_ptr<UnreadGet> UnreadGet::Start(const HttpRequest& request, Handlers handlers,
                                            std::string& failure) {
    auto get = std::make_shared<UnreadGet>();
    get->handlers = std::move(handlers);
    // Set before Load, so that not a byte of the answer is stored.
    get->stream.core->discard = true;
    // The handlers live inside the stream that this object owns; a strong reference in them would
    // form a cycle and never be freed.
    const std::weak_ptr<UnreadGet> weak = get;
    UrlStream::Handlers events;
    // Each handler holds the request while it runs, since ending it drops the service's reference.
    events.poll = [weak] {
        if (const auto self = weak.lock(); self && self->handlers.poll) self->handlers.poll();
    };
    events.complete = [weak] {
        if (const auto self = weak.lock()) {
            // Copied and detached first, so the request no longer counts as held when its handler
            // runs; self keeps it alive until then. The status is below 400 here, as higher ones
            // arrive through ioError.
            const auto done = self->handlers.complete;
            self->End();
            if (done) done(self->stream.Status());
        }
    };
    const auto failed = [weak](const std::string& text) {
        if (const auto self = weak.lock()) {
            const auto error = self->handlers.error;
            self->End();
            if (error) error(text);
        }
    };
    events.ioError = failed;
    events.securityError = failed;
    get->stream.SetHandlers(std::move(events));
    if (const auto error = get->stream.Load(request)) {
        failure = *error;
        return nullptr;
    }
    // Held only after a successful start, so a refused request leaves no entry. The caller may
    // drop the returned pointer and the request still runs to its end.
    State().unread.push_back(get);
    return get;
}

void UnreadGet::Close() {
    stream.Close();
    // Must come last: it may release the final reference and destroy this object.
    End();
}

bool UnreadGet::InProgress() const {
    return stream.InProgress();
}

int UnreadGet::Held() {
    return static_cast<int>(State().unread.size());
}

void UnreadGet::End() {
    // Does nothing if the request is no longer held, so closing after completion is fine.
    std::erase_if(State().unread,
                  [this](const std::shared_ptr<UnreadGet>& held) { return held.get() == this; });
}

}  // namespace platform
