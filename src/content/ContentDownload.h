#pragma once
// One download of one content file from storage or a content server, with server fail-over; its bytes reach
// the owner while they arrive, and it reports through its own event source ("progress", "complete", "copied",
// "error"). Before it fetches anything it asks the content storage for a stored copy and reads that instead,
// through the same stream. A fetched file is copied into the place the storage chooses once it is whole, by a
// platform worker, and "complete" follows once the bytes are stored (`data` is empty while they are written);
// marker files that show a site is stored are reported to the menu through two lists.
//
// Server URLs hold a host placeholder: "<SERVER>" (viewing) or "<GSERVER>" (batch download of whole sites),
// replaced per attempt by a configured content host; a failure moves the shared host index on. An answer with
// an error status is never content: its body lands in `data` past what was reported, is never copied, and the
// attempt fails over like any I/O error. Time-outs run on the frame clock: the polled one of GetWaitProgress
// and, for a download nobody polls, a back-stop after BACKSTOP_TIMEOUT seconds without a byte.
//
// Calling order for the owner: construct; add listeners to `events`; Load; read `data` from `bytesConsumed`
// to `bytesReported` at each "progress"; act on "complete" or "error"; Close when the download is no longer
// wanted. A listener may destroy the download.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filesystem.h"
#include "platform/http.h"
#include "platform/timers.h"

class DownloadEvents;

class ContentDownload {
public:
    static constexpr std::string_view MOBILE_FOLDER = "plume-mobile/";  // the content folder on the servers
    static constexpr std::string_view EVENT_ERROR = "error";
    static constexpr std::string_view EVENT_PROGRESS = "progress";
    static constexpr std::string_view EVENT_COMPLETE = "complete";
    static constexpr std::string_view EVENT_COPIED = "copied";
    static constexpr double SERVER_TIMEOUT = 10;
    static constexpr double LAST_SERVER_TIMEOUT = 3600;
    static constexpr double BACKSTOP_TIMEOUT = 60;      // seconds without a byte, for downloads not polled
    static constexpr double OFFLINE_RETRY_SPACING = 1;  // seconds between offline "<GSERVER>" attempts
    static constexpr int HOST_COUNT = 3;
    static constexpr std::string_view SERVER_PLACEHOLDER = "<SERVER>";
    static constexpr std::string_view GSERVER_PLACEHOLDER = "<GSERVER>";
    static constexpr std::string_view LOAD_ERROR_PREFIX = "Unable to load requested URL; ";
    static constexpr std::string_view COPY_ERROR_PREFIX = "Unable to copy; ";

    struct State {
        bool noSpaceLeft = false;                 // a file did not fit, or a write failed for lack of space
        bool preloadHandled = false;              // no download calls the page's "PreloadURL"
        std::vector<std::string> newSiteMarkers;  // marker files that downloads have just written
        std::vector<std::string> presentSiteMarkers;  // marker files that downloads found stored
        std::vector<std::string> serverHosts;   // three hosts for "<SERVER>"; empty when none configured
        std::vector<std::string> gserverHosts;  // the same: the third, the first, the second
        int serverIndex = 0;
        int gserverIndex = 0;
        std::string baseUrl;
        std::optional<std::string> altBaseUrl;
        std::string refererAddress;  // sent as "Referer" with every request; empty: no header
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() { state.Reset(); }

    // The configured content hosts (one to three, "HOST" or "HOST:PORT"); fewer than three are repeated from
    // the first to fill three. None leaves both lists empty: every server URL then fails at Load.
    static void SetContentHosts(const std::vector<std::string>& hosts);
    // The path below the content folder of a server URL, as the storage places file it; none for a local URL
    // or a path the guard refuses.
    [[nodiscard]] static std::optional<std::string> StoragePathOf(std::string_view url);

    ContentDownload(std::string url, int sessionId, int level, int index);
    ~ContentDownload();
    ContentDownload(const ContentDownload&) = delete;
    ContentDownload& operator=(const ContentDownload&) = delete;

    // Starts an attempt: the first, or again after a failure; every attempt starts from the file's first
    // byte.
    void Load();
    // Ends the request; no event follows.
    void Close();
    // The polled time-out and the waiting estimate (0 to 1) of a download that has received nothing yet.
    [[nodiscard]] double GetWaitProgress();

    std::vector<uint8_t> data;      // every byte of the current attempt, in order
    size_t bytesReported = 0;       // bytes loaded by the last progress report; the owner reads up to here
    size_t bytesConsumed = 0;       // the owner's read position
    size_t bytesTotal = 0;          // the total of the last progress report (0 while unknown)
    std::string errorText;          // the failure that ended the download; empty while there is none
    platform::HttpRequest request;  // the current attempt's request, with its "Referer"
    int sessionId = 0;
    int level = 0;
    int index = -1;        // -1 a whole level, a tile index, or an item number
    double startTime = 0;  // the millisecond clock when the current attempt started
    // The event source of this download; listeners reach the download through its `download`.
    std::shared_ptr<DownloadEvents> events;
    bool isLocal = false;                   // a stored or local file
    std::string url;                        // as given (placeholder included), or the stored file's URL
    platform::UrlStream* stream = nullptr;  // the platform's request object; null once closed or finished
    std::string referer;
    std::optional<std::string> relativePath;  // below the content folder; none for a local or stored file
    int serverAttempts = 0;
    int gserverAttempts = 0;
    double attemptStartTime = 0;  // the frame clock's nowSeconds when the current attempt started
    int64_t storedBytes = 0;      // bytes written to storage by the copy
    // Set by the owner when it has finished with the download before its end (its bytes cannot be read): the
    // download's later events must change nothing, so that no counter is lowered twice.
    bool ended = false;

private:
    void OnProgress(uint64_t loaded, uint64_t total);
    void OnComplete();
    void OnStreamIoError(const std::string& text);
    void OnSecurityError(const std::string& text);
    void OnPoll();
    // Asks the fail-over; on giving up the download reports "error" and closes. True when it gave up.
    bool OnIoError(const std::string& text);
    // Whether to give up; otherwise a new attempt is under way (or waits for its spacing).
    [[nodiscard]] bool TryNextServer();
    // Copies the whole file into the first place that takes it; the writes run off the frame thread.
    void CopyToStorage();
    void CopyToTarget(size_t at);
    void OnCopyWritten(size_t at, const platform::fs::WriteResult& written);
    void Fail(const std::string& text);
    void RetryLater();
    // Sends an event; false when a listener destroyed this download.
    bool Dispatch(std::string_view type);
    [[nodiscard]] double Now() const;

    std::unique_ptr<platform::UrlStream> streamObject;  // reused by every attempt
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    bool closed = false;
    double lastActivity = 0;  // frame clock: attempt start, last byte or last wait poll
    platform::TimerId retryTimer = 0;
    std::vector<std::filesystem::path> copyTargets;  // the places a finished file is copied into, in order
};
