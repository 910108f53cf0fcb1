// The page bridge over a Unix-domain stream socket that the embedding host listens on. The connection is made
// once at start; its peer must run as our own user (SO_PEERCRED). Afterwards the socket never blocks: what
// arrived is read in each event phase and cut into lines, and output waits in a buffer until the socket
// takes it. A page that closes the socket makes the bridge unavailable; a page that stops reading while more
// than PAGE_OUTPUT_LIMIT bytes wait is cut off.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <string>

#include "platform/log.h"
#include "platform/page_bridge.h"

namespace platform {
namespace {

class SocketPageChannel : public PageChannel {
public:
    explicit SocketPageChannel(int fd) : socketFd(fd) {}
    ~SocketPageChannel() override { Close(); }
    SocketPageChannel(const SocketPageChannel&) = delete;
    SocketPageChannel& operator=(const SocketPageChannel&) = delete;

    [[nodiscard]] bool Open() const override { return socketFd >= 0; }

    void Send(const std::string& line) override {
        if (!Open()) return;
        output += line;
        output += '\n';
        Flush();
        if (Open() && output.size() - sent > PAGE_OUTPUT_LIMIT) {
            Log("Page bridge: the page does not read; channel closed");
            Close();
        }
    }

    std::vector<std::string> Receive() override {
        std::vector<std::string> lines;
        if (!Open()) return lines;
        Flush();
        char chunk[16384];
        while (Open()) {
            const ssize_t got = recv(socketFd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0) {
                Take(std::string_view(chunk, static_cast<size_t>(got)), lines);
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (got < 0 && errno == EINTR) continue;
            // The page closed its end (or the socket failed): a last line without its break still counts.
            if (!partial.empty() || overLong) lines.push_back(std::exchange(partial, {}));
            overLong = false;
            Close();
        }
        return lines;
    }

    void Close() override {
        if (socketFd < 0) return;
        ::close(socketFd);
        socketFd = -1;
        output.clear();
        sent = 0;
    }

private:
    // Cuts the bytes into lines; a line past the limit keeps only one byte beyond it, so it is refused.
    void Take(std::string_view bytes, std::vector<std::string>& lines) {
        while (!bytes.empty()) {
            const size_t end = bytes.find('\n');
            const std::string_view piece = bytes.substr(0, end);
            if (!overLong) {
                const size_t room = PAGE_LINE_LIMIT + 1 - partial.size();
                partial.append(piece.substr(0, room));
                if (piece.size() >= room) overLong = true;
            }
            if (end == std::string_view::npos) return;
            lines.push_back(std::exchange(partial, {}));
            overLong = false;
            bytes.remove_prefix(end + 1);
        }
    }

    void Flush() {
        while (Open() && sent < output.size()) {
            const ssize_t put =
                send(socketFd, output.data() + sent, output.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (put > 0) {
                sent += static_cast<size_t>(put);
                continue;
            }
            if (put < 0 && errno == EINTR) continue;
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            // The page is gone; Receive reports it.
            Close();
            return;
        }
        if (sent == output.size()) {
            output.clear();
            sent = 0;
        } else if (sent > PAGE_OUTPUT_LIMIT) {
            output.erase(0, sent);
            sent = 0;
        }
    }

    int socketFd;
    std::string partial;
    bool overLong = false;
    std::string output;
    size_t sent = 0;
};

}  // namespace

std::optional<std::string> ConnectPageSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos) {
        return "the socket path must be 1 to " + std::to_string(sizeof address.sun_path - 1) + " bytes";
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string("cannot make a socket: ") + std::strerror(errno);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return "cannot connect to " + path + ": " + reason;
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return "cannot tell the peer of " + path + ": " + reason;
    }
    if (peer.uid != getuid()) {
        ::close(fd);
        return "the peer of " + path + " runs as another user (uid " + std::to_string(peer.uid) + ")";
    }
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return "cannot make the socket non-blocking: " + reason;
    }
    PageBridge::Install(std::make_unique<SocketPageChannel>(fd));
    return std::nullopt;
}

}  // namespace platform
