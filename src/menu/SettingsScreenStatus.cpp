// The content servers' status: the word in "mobile-status.log" of the first status host that answers.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/FrameClock.h"
#include "menu/MenuScreen.h"
#include "menu/SettingsScreen.h"
#include "platform/http.h"

namespace {

// Asks the configured content hosts, one after another, for their status file and turns the answer
// into a number for the menu. ProbeServerStatus starts one request; its handlers collect the body
// and end in Answer, Finish or Failed, and Failed goes on to the next host only if no status line
// came. The list behind Requests() owns the requests while the handlers hold weak pointers, so
// emptying it in Reset silences them. The done flag lets a request end only once.
constexpr size_t MAX_STATUS_BYTES = 64;
constexpr std::string_view STATUS_FILE = "mobile-status.log";

// One request of a probe. Requests of earlier probes are never cancelled: their late answers still count.
struct StatusRequest {
    std::unique_ptr<platform::UrlStream> stream;
    std::vector<uint8_t> body;
    int hostIndex = 0;
    int lastActivity = 0;
    bool done = false;
};

std::vector<std::shared_ptr<StatusRequest>>& Requests() {
    static std::vector<std::shared_ptr<StatusRequest>> requests;
    return requests;
}

void Finish(StatusRequest& request) {
    request.done = true;
    if (request.stream) request.stream->Close();
}

// The body has to match exactly: "READY" gives 1, but "READY" with a line break after it matches
// nothing and leaves the earlier status in place.
void Answer(StatusRequest& request) {
    Finish(request);
    const std::string text(request.body.begin(), request.body.end());
    int status = -1;
    if (text == "LIMIT") status = 0;
    if (text == "READY") status = 1;
    if (text == "FULL") status = 2;
    if (status < 0) return;
    if (MenuScreen* menu = PanoramaViewer::shell.menu.get()) menu->serverStatus = status;
    // The index follows the host that answered. If host 0 gives no reply and host 1 says "FULL",
    // this becomes 1 and the menu's status 2.
    ContentDownload::state.gserverIndex = request.hostIndex;
    SettingsScreen::statusKnown = true;
    if (SettingsScreen::IsSettingsPageShown()) SettingsScreen::BuildSettingsPage();
}

void Failed(StatusRequest& request) {
    // A status line came with the error: that host answered with something else, which ends the probe.
    const bool answered = request.stream && request.stream->Status() > 0;
    Finish(request);
    const int next = request.hostIndex + 1;
    // With three hosts, a failure at index 2 makes next 3 and the probe stops there.
    if (!answered && next < static_cast<int>(ContentDownload::state.gserverHosts.size())) {
        SettingsScreen::ProbeServerStatus(next);
    }
}

}  // namespace

void SettingsScreen::ProbeServerStatus(int hostIndex) {
    if (!MenuScreen::networkAvailable) {
        statusProbeStarted = false;
        return;
    }
    statusProbeStarted = true;
    const auto& hosts = ContentDownload::state.gserverHosts;
    if (hostIndex < 0 || hostIndex >= static_cast<int>(hosts.size())) return;
    // Only finished requests are dropped; pending ones of earlier probes stay owned here.
    std::erase_if(Requests(), [](const auto& request) { return request->done; });
    auto request = std::make_shared<StatusRequest>();
    request->hostIndex = hostIndex;
    request->lastActivity = FrameClock::state.now;
    request->stream = std::make_unique<platform::UrlStream>();
    // The request owns the stream and the stream gets the handlers, so a strong pointer in them
    // would be a cycle that never frees.
    const std::weak_ptr<StatusRequest> weak = request;
    platform::UrlStream::Handlers handlers;
    handlers.progress = [weak](uint64_t, uint64_t) {
        const auto self = weak.lock();
        if (!self || self->done) return;
        self->lastActivity = FrameClock::state.now;
        self->stream->ReadBytes(self->body);
        // Longer than any status word: other text, which ends the probe.
        if (self->body.size() > MAX_STATUS_BYTES) Finish(*self);
    };
    handlers.complete = [weak] {
        const auto self = weak.lock();
        if (!self || self->done) return;
        self->stream->ReadBytes(self->body);
        // The last read may add bytes that no progress call has measured, so the limit is tested
        // again.
        if (self->body.size() > MAX_STATUS_BYTES) {
            Finish(*self);
        } else {
            Answer(*self);
        }
    };
    handlers.ioError = [weak](const std::string&) {
        if (const auto self = weak.lock(); self && !self->done) Failed(*self);
    };
    handlers.securityError = handlers.ioError;
    // The time runs from the last progress, not from the start, so a slow host that keeps sending
    // is not given up.
    handlers.poll = [weak] {
        const auto self = weak.lock();
        if (!self || self->done) return;
        if (FrameClock::state.now - self->lastActivity > ContentDownload::SERVER_TIMEOUT * 1000) Failed(*self);
    };
    request->stream->SetHandlers(std::move(handlers));
    std::string url = std::string(PanoramaViewer::GSERVER_URL) + std::string(ContentDownload::MOBILE_FOLDER) +
                      std::string(STATUS_FILE);
    const std::string_view placeholder = ContentDownload::GSERVER_PLACEHOLDER;
    // The address must contain the placeholder, since replace throws when find returns npos.
    url.replace(url.find(placeholder), placeholder.size(), hosts[static_cast<size_t>(hostIndex)]);
    Requests().push_back(request);
    // A true result from Load is handled as a failure. Failed may then start the next probe within
    // this call and drop this entry from the list; the local pointer keeps the request alive
    // meanwhile.
    if (request->stream->Load(PanoramaViewer::MakeRequestWithReferer(url))) Failed(*request);
}

void SettingsScreen::Reset() {
    state.Reset();
    Requests().clear();
}
