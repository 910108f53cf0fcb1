// The reachability monitor and the network-change event of http.h.
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "platform/log.h"
#include "platform/script.h"
#include "platform/stage.h"
#include "platform/timers.h"

namespace platform {

namespace {

struct MonitorSettings {
    // When unset, no request is sent and the state of the link is the answer.
    std::optional<std::string> probeUrl;
    // Read only in headless runs without a probe address.
    bool scriptedLinkUp = true;
};

MonitorSettings& Settings() {
    static MonitorSettings settings;
    return settings;
}

// An interface other than loopback that is up and has an address.
bool SystemLinkUp() {
    ifaddrs* list = nullptr;
    // A failed listing counts as no link.
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (const ifaddrs* entry = list; entry != nullptr && !up; entry = entry->ifa_next) {
        // getifaddrs gives a null address for some entries.
        if (entry->ifa_addr == nullptr) continue;
        const int family = entry->ifa_addr->sa_family;
        // Entries of other families, such as the link-layer ones, do not show that the interface
        // has an IP address.
        if (family != AF_INET && family != AF_INET6) continue;
        up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0;
    }
    freeifaddrs(list);
    return up;
}

}  // namespace

// The monitor owns the core; timer and stream callbacks hold weak pointers, so one that arrives
// after the monitor is gone finds nothing to answer.
struct NetworkMonitor::Core : std::enable_shared_from_this<NetworkMonitor::Core> {
    std::function<void(bool)> onStatus;
    // Cancel closes it but keeps the object, since Cancel may be running inside one of the
    // stream's own handlers.
    std::unique_ptr<UrlStream> stream;
    TimerId timer = 0;
    bool running = false;

    // `running` falls first, so an event raised while the stream closes is ignored by Answer.
    // Repeated calls do no harm.
    void Cancel() {
        running = false;
        if (timer != 0) Timers::Cancel(timer);
        timer = 0;
        if (stream) stream->Close();
    }

    // Completion, errors and the timer all end here. The first one wins, because Cancel clears
    // `running`, so a Start is answered at most once.
    void Answer(bool reached) {
        if (!running) return;
        Cancel();
        // Without the address, which may carry a user name.
        Log(reached ? "Network probe: reached" : "Network probe: not reached");
        // The handler may destroy the monitor, and with it this core.
        const auto handler = onStatus;
        if (handler) handler(reached);
    }

    // The answer after ms on the loop's timers, so that none comes from inside Start.
    void AnswerAfter(int ms, bool reached) {
        const std::weak_ptr<Core> weak = weak_from_this();
        timer = Timers::SetTimeout(ms, [weak, reached] {
            if (const auto self = weak.lock()) {
                // This timer has fired, so its id is forgotten before Cancel could use it.
                self->timer = 0;
                self->Answer(reached);
            }
        });
    }
};

// Takes effect at the next Start; a probe under way keeps its address.
void NetworkMonitor::Configure(std::optional<std::string> probeUrl) {
    Settings().probeUrl = std::move(probeUrl);
}

void NetworkMonitor::SetScriptedLink(bool up) {
    Settings().scriptedLinkUp = up;
}

void NetworkMonitor::Reset() {
    Settings() = MonitorSettings{};
}

NetworkMonitor::NetworkMonitor() : core(std::make_shared<Core>()) {}

NetworkMonitor::~NetworkMonitor() {
    core->Cancel();
}

// Starting again drops the earlier probe without an answer. With a probe address the result is
// whichever comes first of completion, error and timeout.
void NetworkMonitor::Start(std::function<void(bool reached)> onStatus) {
    core->Cancel();
    core->onStatus = std::move(onStatus);
    core->running = true;
    if (!Settings().probeUrl) {
        core->AnswerAfter(0, Stage::Headless() ? Settings().scriptedLinkUp : SystemLinkUp());
        return;
    }
    // A shared pointer in the handlers would form a cycle, from core to stream to handler and
    // back, and the core would never be freed.
    const std::weak_ptr<Core> weak = core;
    core->stream = std::make_unique<UrlStream>();
    UrlStream::Handlers handlers;
    handlers.complete = [weak] {
        if (const auto self = weak.lock()) self->Answer(true);
    };
    // An error status still came with a status line: the address was reached.
    handlers.ioError = [weak](const std::string&) {
        if (const auto self = weak.lock()) self->Answer(self->stream && self->stream->Status() > 0);
    };
    handlers.securityError = [weak](const std::string&) {
        if (const auto self = weak.lock()) self->Answer(false);
    };
    core->stream->SetHandlers(std::move(handlers));
    HttpRequest request;
    request.url = *Settings().probeUrl;
    // Only the answer's arrival matters, so no body is asked for.
    request.head = true;
    // A request that cannot start fails at once; one that started fails when no answer came in time.
    core->AnswerAfter(core->stream->Load(request) ? 0 : PROBE_TIMEOUT_MS, false);
}

void NetworkMonitor::Stop() {
    core->Cancel();
}

bool NetworkMonitor::Running() const {
    return core->running;
}

namespace {

struct ChangeState {
    // Ids only rise between resets, so the map's order is the order in which handlers began to
    // listen.
    std::map<int, std::function<void()>> listeners;
    int nextId = 1;
    // Gathers any number of changes between two polls into one round of calls.
    bool pending = false;
    int socket = -1;
    // Set even when opening fails, so later listeners do not repeat the attempt and its log line.
    bool socketTried = false;
};

ChangeState& Changes() {
    static ChangeState state;
    return state;
}

// A failure costs only the system's events; changes announced by Raise still reach the listeners.
void OpenRoutingSocket(ChangeState& state) {
    state.socketTried = true;
    // Non-blocking, so that the reading loop in Poll ends when the queue is empty instead of
    // holding up the caller.
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        Log("Network: no change events: ", std::strerror(errno));
        return;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Subscribes to link changes and to IPv4 and IPv6 address changes, the messages HoldsChange
    // looks for.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Logged before the close, which could overwrite errno.
        Log("Network: no change events: ", std::strerror(errno));
        ::close(fd);
        return;
    }
    state.socket = fd;
}

void CloseRoutingSocket(ChangeState& state) {
    if (state.socket >= 0) ::close(state.socket);
    state.socket = -1;
}

}  // namespace

NetworkChange::ListenerId NetworkChange::Listen(std::function<void()> handler) {
    ChangeState& state = Changes();
    // Without a stage, or headless, socketTried stays false, so a later Listen can still open the
    // socket.
    if (!state.socketTried && Stage::Installed() != nullptr && !Stage::Headless()) OpenRoutingSocket(state);
    const int id = state.nextId++;
    state.listeners.emplace(id, std::move(handler));
    return id;
}

void NetworkChange::Unlisten(ListenerId id) {
    Changes().listeners.erase(id);
}

void NetworkChange::Raise() {
    Changes().pending = true;
}

bool NetworkChange::HoldsChange(const uint8_t* data, size_t size) {
    constexpr size_t MAX_BYTES = 1 << 20;
    if (data == nullptr || size == 0) return false;
    // Also keeps the size within the int that the NLMSG macros count down.
    size = std::min(size, MAX_BYTES);
    bool change = false;
    // The walk needs aligned headers: a copy in whole headers.
    std::vector<nlmsghdr> aligned(size / sizeof(nlmsghdr) + 1);
    // The buffer is rounded up to whole 16-byte headers: 20 bytes get two of them, 32 bytes, with
    // a zeroed tail.
    std::memcpy(static_cast<void*>(aligned.data()), data, size);
    int length = static_cast<int>(size);
    // NLMSG_OK ends the walk when the rest is too short for a header or for the length the message
    // claims, so a cut or false length is not followed.
    for (const nlmsghdr* message = aligned.data(); NLMSG_OK(message, length);
         message = NLMSG_NEXT(message, length)) {
        switch (message->nlmsg_type) {
            case RTM_NEWLINK:
            case RTM_DELLINK:
                // A message too short for its own body does not count as a change.
                change = change || message->nlmsg_len >= NLMSG_LENGTH(sizeof(ifinfomsg));
                break;
            case RTM_NEWADDR:
            case RTM_DELADDR:
                change = change || message->nlmsg_len >= NLMSG_LENGTH(sizeof(ifaddrmsg));
                break;
            default:
                break;
        }
    }
    return change;
}

void NetworkChange::Poll() {
    ChangeState& state = Changes();
    if (state.socket >= 0) {
        alignas(nlmsghdr) uint8_t buffer[8192];
        for (;;) {
            const ssize_t got = ::recv(state.socket, buffer, sizeof buffer, 0);
            // Once the queue is drained recv returns -1; an error ends the loop the same way.
            if (got <= 0) break;
            if (HoldsChange(buffer, static_cast<size_t>(got))) state.pending = true;
        }
    }
    if (!state.pending) return;
    // Cleared before the handlers run, so a Raise from one of them is kept for the next poll.
    state.pending = false;
    // A handler may listen or unlisten.
    std::vector<std::function<void()>> handlers;
    // Because of the copy, a handler removed during this round is still called in it, and one
    // added is first called for a later change.
    for (const auto& [id, handler] : state.listeners) handlers.push_back(handler);
    for (const auto& handler : handlers) handler();
}

void NetworkChange::Reset() {
    ChangeState& state = Changes();
    // Must come before the state is replaced, or the descriptor would be lost while open. Ids
    // start at 1 again afterwards, so earlier ones must not be passed to Unlisten.
    CloseRoutingSocket(state);
    state = ChangeState{};
}

void RegisterNetworkScriptCommands() {
    using Parsed = ScriptCommands::Parsed;
    ScriptCommands::Register("net", 1, 2, [](const std::vector<std::string>& args) -> Parsed {
        if (args[0] == "change" && args.size() == 1) return Parsed{[] { NetworkChange::Raise(); }, {}};
        if (args[0] == "link" && args.size() == 2 && (args[1] == "up" || args[1] == "down")) {
            const bool up = args[1] == "up";
            // Changes what later headless probes report and raises no change event; a script that
            // wants both gives both commands.
            return Parsed{[up] { NetworkMonitor::SetScriptedLink(up); }, {}};
        }
        // Also the answer to "net link" without a state and to "net change" with an extra word.
        return ScriptCommands::Error("net takes \"change\" or \"link up|down\"");
    });
}

}  // namespace platform
