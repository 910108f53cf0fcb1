/*
 * Carries one file from a URL to its owner and then into storage. The constructor switches to a
 * stored copy if there is one, Load puts a host in place of the placeholder and starts the stream,
 * and the stream's handlers turn its reports into events through Dispatch. A failed attempt goes
 * through OnIoError to TryNextServer, which either starts another attempt or lets Fail end the
 * download. A whole file passes through CopyToStorage, CopyToTarget and OnCopyWritten before
 * "complete" is sent. A listener may delete the object inside Dispatch, so code that goes on to
 * use members checks its result first.
 */
#include "content/ContentDownload.h"

#include <cmath>
#include <filesystem>

#include "content/ContentStorage.h"
#include "content/DownloadEvents.h"
#include "content/FrameClock.h"
#include "menu/MenuScreen.h"
#include "platform/file_write_async.h"
#include "platform/filesystem.h"
#include "platform/log.h"
#include "platform/page_bridge.h"

// Shared by all downloads: a host index moved on by one failure is also where the next Load of
// another download starts.
ContentDownload::State ContentDownload::state;

namespace {

namespace fs = platform::fs;
namespace stdfs = std::filesystem;

constexpr std::string_view HTTP_SCHEMES[] = {"http://", "https://"};

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Where the scheme of a server URL ends, or npos for a local URL.
size_t ServerSchemeEnd(std::string_view url) {
    size_t best = std::string_view::npos;
    size_t end = std::string_view::npos;
    for (const std::string_view scheme : HTTP_SCHEMES) {
        const size_t at = url.find(scheme);
        // npos is the largest size_t, so a scheme that is not found cannot win, and the earliest
        // match decides when both occur.
        if (at < best) {
            best = at;
            end = at + scheme.size();
        }
    }
    return end;
}

// The path below the content folder of a server URL; none for a local URL, a URL without a path, or a path
// the guard refuses (which is then fetched but never looked up or stored).
std::optional<std::string> RelativePathOf(std::string_view url) {
    const size_t schemeEnd = ServerSchemeEnd(url);
    if (schemeEnd == std::string_view::npos) return std::nullopt;
    const size_t slash = url.find('/', schemeEnd);
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view relative = url.substr(slash + 1);
    if (relative.starts_with(ContentDownload::MOBILE_FOLDER))
        relative.remove_prefix(ContentDownload::MOBILE_FOLDER.size());
    if (relative.empty()) return std::nullopt;
    if (!fs::IsSafeRelativePath(relative) || relative.ends_with('/')) {
        Log("Refused path outside storage; " + std::string(relative));
        return std::nullopt;
    }
    return std::string(relative);
}

std::string FileUrl(const stdfs::path& file) {
    return "file://" + file.generic_string();
}

bool IsStoredFile(const stdfs::path& file) {
    std::error_code error;
    return stdfs::is_regular_file(file, error);
}

// symlink_status does not follow a link, so a link whose target is gone still counts as taken.
// IsStoredFile follows links and accepts regular files alone.
bool Exists(const stdfs::path& file) {
    std::error_code error;
    return stdfs::exists(stdfs::symlink_status(file, error));
}

// The addition and second modulo bring negative indexes into range: -1 gives (-1 + 3) % 3 = 2, and
// 3 gives 0.
size_t Wrap(int index) {
    return static_cast<size_t>(((index % ContentDownload::HOST_COUNT) + ContentDownload::HOST_COUNT) %
                               ContentDownload::HOST_COUNT);
}

}  // namespace

std::optional<std::string> ContentDownload::StoragePathOf(std::string_view url) {
    return RelativePathOf(url);
}

void ContentDownload::SetContentHosts(const std::vector<std::string>& hosts) {
    state.serverHosts.clear();
    state.gserverHosts.clear();
    if (hosts.empty()) return;
    for (size_t i = 0; i < static_cast<size_t>(HOST_COUNT); ++i) {
        // Hosts A and B become A, B, A here, and gserverHosts then A, A, B; a fourth host is
        // ignored. Three entries in each list are what lets the result of Wrap index either one.
        state.serverHosts.push_back(hosts[i % std::min<size_t>(hosts.size(), HOST_COUNT)]);
    }
    const auto& s = state.serverHosts;
    state.gserverHosts = {s[2], s[0], s[1]};
}

ContentDownload::ContentDownload(std::string url_, int sessionId_, int level_, int index_)
    : sessionId(sessionId_), level(level_), index(index_), url(std::move(url_)) {
    state.noSpaceLeft = false;
    streamObject = std::make_unique<platform::UrlStream>();
    isLocal = ServerSchemeEnd(url) == std::string::npos;
    referer = state.refererAddress;
    relativePath = RelativePathOf(url);
    // A stored copy makes this a local download. Clearing relativePath keeps OnComplete from
    // copying the file again, and the new url has no placeholder, so a failure to read it is
    // final.
    if (relativePath) {
        const auto stored = ContentStorage::ResolveContentFile(*relativePath, 0, true);
        if (stored && IsStoredFile(*stored)) {
            url = FileUrl(*stored);
            relativePath.reset();
            isLocal = true;
        }
    }
    bytesConsumed = 0;
    events = std::make_shared<DownloadEvents>(this);
    platform::UrlStream::Handlers handlers;
    handlers.progress = [this](uint64_t loaded, uint64_t total) { OnProgress(loaded, total); };
    handlers.complete = [this] { OnComplete(); };
    handlers.ioError = [this](const std::string& text) { OnStreamIoError(text); };
    handlers.securityError = [this](const std::string& text) { OnSecurityError(text); };
    handlers.poll = [this] { OnPoll(); };
    streamObject->SetHandlers(std::move(handlers));
    // Bytes land in `data` as they arrive; a progress report tells the owner how far to read.
    streamObject->SetSink(&data);
}

// The token is cleared first, so that a pending write callback or a method further up the stack
// can tell that the object is gone. Others may hold `events` for longer, hence its back pointer is
// cleared.
ContentDownload::~ContentDownload() {
    *alive = false;
    Close();
    events->download = nullptr;
}

double ContentDownload::Now() const {
    return FrameClock::state.nowSeconds;
}

// The attempt counters are not reset here, because TryNextServer calls Load for each new attempt
// and needs them to reach its limit. A request that cannot even start is reported as "error" at
// once, without trying another host.
void ContentDownload::Load() {
    if (retryTimer != 0) platform::Timers::Cancel(retryTimer);
    retryTimer = 0;
    closed = false;
    bytesReported = bytesConsumed = bytesTotal = 0;
    data.clear();
    errorText.clear();
    // The embedding page may want to know of each download until it answers true once. The answer may come
    // after this download has ended, so it only touches the class-wide flag.
    if (!state.preloadHandled && platform::PageBridge::Available()) {
        platform::PageBridge::Call("PreloadURL", {url}, [](const std::optional<platform::PageValue>& answer) {
            if (answer && std::holds_alternative<bool>(*answer) && std::get<bool>(*answer)) state.preloadHandled = true;
        });
    }
    // The host goes into a copy; url keeps its placeholder so that the next attempt can fill in a
    // different host.
    std::string target = url;
    std::optional<std::string> failure;
    const auto substitute = [&](std::string_view placeholder, const std::vector<std::string>& hosts, int at) {
        if (hosts.empty()) {
            failure = "no content host configured";
        } else {
            target.replace(target.find(placeholder), placeholder.size(), hosts[Wrap(at)]);
        }
    };
    if (Contains(url, SERVER_PLACEHOLDER)) {
        substitute(SERVER_PLACEHOLDER, state.serverHosts, state.serverIndex);
    } else if (Contains(url, GSERVER_PLACEHOLDER)) {
        substitute(GSERVER_PLACEHOLDER, state.gserverHosts, state.gserverIndex);
    }
    attemptStartTime = lastActivity = Now();
    request = platform::HttpRequest{target, {}};
    if (!referer.empty()) request.headers.emplace_back("Referer", referer);
    streamObject->Close();
    stream = streamObject.get();
    if (!failure) failure = stream->Load(request);
    if (failure) {
        stream = nullptr;
        errorText = std::string(LOAD_ERROR_PREFIX) + *failure;
        Log(errorText, url);
        if (!Dispatch(EVENT_ERROR)) return;
        Close();
        return;
    }
    startTime = platform::Milliseconds();
}

void ContentDownload::Close() {
    if (retryTimer != 0) platform::Timers::Cancel(retryTimer);
    retryTimer = 0;
    closed = true;
    streamObject->Close();
    stream = nullptr;
}

// "SERVER>" matches both placeholders. A report without new bytes still counts as activity for the
// back-stop but sends no event.
void ContentDownload::OnProgress(uint64_t loaded, uint64_t total) {
    // Bytes from a content server prove the network.
    if (!MenuScreen::networkAvailable && Contains(url, "SERVER>"))
        MenuScreen::networkAvailable = true;
    lastActivity = Now();
    if (loaded > bytesReported) {
        bytesReported = static_cast<size_t>(loaded);
        bytesTotal = static_cast<size_t>(total);
        Dispatch(EVENT_PROGRESS);
    }
}

void ContentDownload::OnComplete() {
    // An answer of unknown length tells its size at the end, so that owners waiting for a whole file see it.
    if (bytesTotal < bytesReported) {
        // With 500 bytes reported and a total of 0, the total becomes 500 and one more "progress"
        // carries both numbers.
        bytesTotal = bytesReported;
        if (!Dispatch(EVENT_PROGRESS)) return;
    }
    stream = nullptr;
    if (errorText.empty()) {
        if (relativePath) {
            // "complete" follows once the copy is in storage.
            CopyToStorage();
            return;
        }
        if (ContentStorage::IsMarkerFile(url)) state.presentSiteMarkers.push_back(url);
    }
    Dispatch(EVENT_COMPLETE);
}

void ContentDownload::CopyToStorage() {
    copyTargets.clear();
    // The size is passed because zero asks for a file to read: a fetched "2000.dat" could then be
    // answered with the path of a stored "3000.dat".
    if (const auto target =
            ContentStorage::ResolveContentFile(*relativePath, static_cast<double>(data.size()), true)) {
        copyTargets.push_back(*target);
    }
    if (const auto fallback = fs::Resolve(fs::Root::Storage, *relativePath)) copyTargets.push_back(*fallback);
    CopyToTarget(0);
}

// Starts at most one write per call; OnCopyWritten calls it again with the next place if that
// write fails. A place that already has the file is passed over, except that a marker found there
// is reported as present and ends the search. Storing is optional: when no place takes the file,
// "complete" is still sent, with the bytes in `data`.
void ContentDownload::CopyToTarget(size_t at) {
    for (; at < copyTargets.size(); ++at) {
        const stdfs::path& file = copyTargets[at];
        if (Exists(file)) {
            if (ContentStorage::IsMarkerFile(url)) {
                state.presentSiteMarkers.push_back(url);
                break;
            }
            continue;
        }
        if (static_cast<double>(data.size()) > ContentStorage::GetFreeSpace()) {
            state.noSpaceLeft = true;
            break;
        }
        // The bytes go to the writer thread and come back with its answer.
        fs::WriteFileAsync(file, std::move(data),
                           [this, token = alive, at](fs::WriteResult&& written, std::vector<uint8_t>&& bytes) {
                               // Close does not stop a write: its result is still recorded and
                               // just the events are dropped. After destruction `this` must not be
                               // touched, which the copied token reveals.
                               if (!*token) return;
                               data = std::move(bytes);
                               OnCopyWritten(at, written);
                           });
        return;
    }
    Dispatch(EVENT_COMPLETE);
}

void ContentDownload::OnCopyWritten(size_t at, const fs::WriteResult& written) {
    const stdfs::path file = copyTargets[at];
    if (written.Ok()) {
        storedBytes = static_cast<int64_t>(data.size());
        state.noSpaceLeft = false;
        // These change before "copied" goes out, so its listeners already see the stored file's
        // URL.
        isLocal = true;
        url = FileUrl(file);
        if (ContentStorage::IsMarkerFile(*relativePath)) state.newSiteMarkers.push_back(url);
        if (!Dispatch(EVENT_COPIED)) return;
        Dispatch(EVENT_COMPLETE);
        return;
    }
    const std::string text = std::string(COPY_ERROR_PREFIX) + written.message;
    Log(text, file.string());
    // A write can run out of room although the check before it passed, so the flag is set here
    // too.
    if (written.error == fs::IoError::NoSpace) state.noSpaceLeft = true;
    errorText = text;
    CopyToTarget(at + 1);
}

void ContentDownload::OnStreamIoError(const std::string& text) {
    // The body of an error status is in `data` past what was reported: the parser never sees it, the stream
    // holds no unread bytes, and a short "not found" page stays readable when the download gives up.
    OnIoError(text);
}

// Ends the download at once; no other host is tried.
void ContentDownload::OnSecurityError(const std::string& text) {
    Fail(text);
}

// GetWaitProgress renews lastActivity as well, so a download polled more often than every 60
// seconds does not reach this limit.
void ContentDownload::OnPoll() {
    // A download that nobody polls and that receives nothing fails over after the back-stop.
    if (stream == nullptr || !stream->InProgress() || Now() - lastActivity <= BACKSTOP_TIMEOUT) return;
    streamObject->Close();
    OnIoError("");
}

bool ContentDownload::OnIoError(const std::string& text) {
    // Kept in a local because Fail may destroy the object before the return.
    const bool giveUp = TryNextServer();
    if (giveUp) Fail(text);
    return giveUp;
}

// The event goes out before Close, since Dispatch sends nothing once `closed` is set.
void ContentDownload::Fail(const std::string& text) {
    errorText = text;
    Log(std::string(LOAD_ERROR_PREFIX) + (text.empty() ? "no answer in time" : text), request.url);
    if (!Dispatch(EVENT_ERROR)) return;
    Close();
}

// Unread bytes or a URL without a placeholder mean giving up. Online, a "<SERVER>" download gives
// up at its sixth failure (2 * 3) and a "<GSERVER>" one at its third. Offline, the former gives up
// at once, while the latter repeats the same host without counting the attempt.
bool ContentDownload::TryNextServer() {
    const bool unread = streamObject->BytesAvailable() > 0;
    const bool online = MenuScreen::networkAvailable;
    if (Contains(url, SERVER_PLACEHOLDER) && !unread) {
        if (!online) return true;
        ++serverAttempts;
        // The index moves before the limit is checked, so even a download that gives up leaves the
        // next one a different position to start from.
        state.serverIndex = static_cast<int>(Wrap(state.serverIndex + 1));
        if (serverAttempts >= 2 * HOST_COUNT) return true;
        // Load reports its own failure to start, so false does not promise a running stream.
        Load();
        return false;
    }
    if (Contains(url, GSERVER_PLACEHOLDER) && !unread) {
        if (online) {
            ++gserverAttempts;
            state.gserverIndex = static_cast<int>(Wrap(state.gserverIndex + 1));
        }
        if (gserverAttempts >= HOST_COUNT) return true;
        if (online) {
            Load();
        } else {
            RetryLater();
        }
        return false;
    }
    return true;
}

void ContentDownload::RetryLater() {
    // Offline attempts on the same host keep a spacing on the frame clock, so a refusing host is not
    // hammered.
    const double wait = OFFLINE_RETRY_SPACING - (Now() - attemptStartTime);
    // An attempt started at 20 that fails at 20.25 leaves 1 - 0.25 = 0.75, so the timer is set to
    // 750 ms.
    if (wait <= 0) {
        Load();
        return;
    }
    // The timer comes back to RetryLater, not to Load, so that the spacing is checked again on the
    // frame clock. Close cancels it, which also covers destruction.
    retryTimer = platform::Timers::SetTimeout(static_cast<int>(std::ceil(wait * 1000)), [this] {
        retryTimer = 0;
        RetryLater();
    });
}

double ContentDownload::GetWaitProgress() {
    if (stream == nullptr) return 0;
    const auto token = alive;
    lastActivity = Now();
    double waited = Now() - attemptStartTime;
    // Attempts one to three get 10 seconds each; from the fourth on a host has 3600.
    double timeout = serverAttempts < HOST_COUNT ? SERVER_TIMEOUT : LAST_SERVER_TIMEOUT;
    if (stream->InProgress() && waited > timeout) {
        streamObject->Close();
        // Either the download gave up, a listener deleted it, or the new attempt did not start.
        // The token is tested before `stream`, which is a member and gone with the object.
        if (OnIoError("") || !*token || stream == nullptr) return 1;
        waited = Now() - attemptStartTime;
        timeout = serverAttempts < HOST_COUNT ? SERVER_TIMEOUT : LAST_SERVER_TIMEOUT;
    }
    // A double, so that the divisions below keep their fractions. For "<SERVER>" each of six
    // attempts covers a sixth: after one failure and 5 of 10 seconds the result is 1/6 + 0.5/6 =
    // 0.25.
    const double hosts = HOST_COUNT;
    if (Contains(url, SERVER_PLACEHOLDER))
        return serverAttempts / (2 * hosts) + waited / timeout / (2 * hosts);
    if (Contains(url, GSERVER_PLACEHOLDER)) {
        // Without "1000" in the url, failed attempts are left out and the estimate starts again
        // with each host: one failure and 5 seconds give 1/6 instead of 1/2.
        return (Contains(url, "1000") ? gserverAttempts / hosts : 0) + waited / timeout / hosts;
    }
    return waited / timeout / hosts;
}

// True means that the object still exists, not that an event was sent: a closed download returns
// true as well. The token is copied because `alive` itself goes with the object.
bool ContentDownload::Dispatch(std::string_view type) {
    if (closed) return true;
    const auto token = alive;
    const auto source = events;  // outlives a listener that destroys the download
    DownloadEvent event;
    event.type = std::string(type);
    event.bytesLoaded = static_cast<int64_t>(bytesReported);
    event.bytesTotal = static_cast<int64_t>(bytesTotal);
    if (type == EVENT_ERROR) event.text = errorText;
    source->DispatchEvent(std::move(event));
    return *token;
}
