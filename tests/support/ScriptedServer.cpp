/*
 * Runs a small HTTP server on a loopback port inside the test process, with scripted answers per
 * path. The test's thread fills the behaviours and trees; one server thread polls all sockets,
 * looks up the behaviour for a request, plans the answer as timed segments and sends them as they
 * fall due. The mutex guards the scripts and the request log, which both threads use, while
 * connections belong to the server thread alone and need no lock. A connection carries one answer.
 * Stop wakes the thread through a pipe and joins it before closing the descriptors.
 */
#include "support/ScriptedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <deque>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// A piece of an answer: bytes of a shared text, sent no earlier than a given time.
struct Segment {
    // Shared ownership lets many segments point into one body without copying it, and keeps the
    // text alive until the last of them is sent.
    std::shared_ptr<const std::string> text;
    size_t offset = 0;
    size_t length = 0;
    Clock::time_point notBefore;
};

std::shared_ptr<const std::string> Shared(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

std::string Lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char above 0x7F can give.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            // Unlisted codes still get a valid status line, such as "HTTP/1.1 418 Status".
            return "Status";
    }
}

// The fields must each end in their own CRLF, because the closing header and the blank line are
// appended directly.
std::string Head(int status, const std::string& fields) {
    return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n" + fields +
           "Connection: close\r\n\r\n";
}

std::string ErrorPage(int status) {
    const std::string title = std::to_string(status) + " " + Reason(status);
    return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1></body></html>\n";
}

bool SafeTreePath(const std::string& relative) {
    if (relative.empty() || relative.front() == '/') return false;
    std::stringstream parts(relative);
    std::string part;
    while (std::getline(parts, part, '/')) {
        // Refuses parts that are empty or climb upwards: "img/a.png" passes, "img//a.png" and
        // "../a.png" do not.
        if (part.empty() || part == "..") return false;
    }
    // std::getline yields no empty part after a final slash, so "img/" passes the loop and has to
    // be caught here.
    return relative.back() != '/';
}

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

struct ScriptedServer::Connection {
    // Reading collects the request head, Writing has segments left to send, and Holding keeps an
    // answered or stalled connection open until the client closes it or the server stops. Run
    // reads output.front() while Writing, so that phase must not be kept with an empty output.
    enum class Phase { Reading, Writing, Holding };
    int fd = -1;
    Phase phase = Phase::Reading;
    std::string input;
    std::deque<Segment> output;
    bool closeAfter = true;  // after the last segment: close, or hold the connection open
};

ScriptedServer::ScriptedServer(int maxRequests_) : maxRequests(maxRequests_) {
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd, SOMAXCONN) != 0) {
        throw std::runtime_error("ScriptedServer: cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    // The accept loop in Run goes on until accept4 fails, so a blocking socket would hang the
    // server thread there.
    SetNonBlocking(listenFd);
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("ScriptedServer: no pipe");
    // Started last, because Run uses the listening socket and the wake pipe from its first round.
    thread = std::thread([this] { Run(); });
}

ScriptedServer::~ScriptedServer() {
    Stop();
}

std::string ScriptedServer::Host() const {
    return "127.0.0.1:" + std::to_string(port);
}

std::string ScriptedServer::Url(std::string_view path) const {
    return "http://" + Host() + std::string(path);
}

void ScriptedServer::Set(const std::string& path, Behaviour behaviour) {
    std::lock_guard<std::mutex> guard(mutex);
    // Replaces an earlier behaviour of the same path. An answer already planned keeps its own
    // segments and is not affected.
    behaviours[path] = std::move(behaviour);
}

void ScriptedServer::Serve(const std::string& path, std::string body, size_t dripBytes, int dripMs) {
    Behaviour b;
    b.body = Shared(std::move(body));
    b.dripBytes = dripBytes;
    b.dripMs = dripMs;
    Set(path, std::move(b));
}

void ScriptedServer::Chunked(const std::string& path, std::string body, size_t chunkBytes, int dripMs) {
    Behaviour b;
    b.kind = Behaviour::Kind::Chunked;
    b.body = Shared(std::move(body));
    // At least 1, since PlanSegments advances by this value and a step of 0 would never reach the
    // end of the body.
    b.dripBytes = std::max<size_t>(1, chunkBytes);
    b.dripMs = dripMs;
    Set(path, std::move(b));
}

void ScriptedServer::Status(const std::string& path, int status) {
    Behaviour b;
    b.kind = Behaviour::Kind::Status;
    b.status = status;
    Set(path, std::move(b));
}

// The header announces the whole body but only sendBytes of it follow: with a body of 1000 and
// sendBytes 300, the client is promised 1000 bytes, gets 300 and then sees the connection close.
void ScriptedServer::CutOff(const std::string& path, std::string body, size_t sendBytes) {
    Behaviour b;
    b.kind = Behaviour::Kind::CutOff;
    b.body = Shared(std::move(body));
    b.sendBytes = sendBytes;
    Set(path, std::move(b));
}

void ScriptedServer::EmptyReply(const std::string& path) {
    Behaviour b;
    b.kind = Behaviour::Kind::EmptyReply;
    Set(path, std::move(b));
}

void ScriptedServer::Stall(const std::string& path, bool headersFirst, size_t contentLength) {
    Behaviour b;
    b.kind = Behaviour::Kind::Stall;
    b.headersFirst = headersFirst;
    // For a stall, sendBytes carries the announced Content-Length; no body byte is sent.
    b.sendBytes = contentLength;
    Set(path, std::move(b));
}

void ScriptedServer::Redirect(const std::string& path, const std::string& location) {
    Behaviour b;
    b.kind = Behaviour::Kind::Redirect;
    b.status = 302;
    b.location = location;
    Set(path, std::move(b));
}

void ScriptedServer::Tree(const std::string& prefix, const std::filesystem::path& folder) {
    Behaviour b;
    b.kind = Behaviour::Kind::Tree;
    b.folder = folder;
    std::lock_guard<std::mutex> guard(mutex);
    // Trees are tried in the order they were added, so a more specific prefix has to be added
    // before a shorter one that also matches.
    trees.emplace_back(prefix, std::move(b));
}

std::vector<ScriptedServer::Request> ScriptedServer::Requests() const {
    std::lock_guard<std::mutex> guard(mutex);
    return requests;
}

int ScriptedServer::RequestCount() const {
    std::lock_guard<std::mutex> guard(mutex);
    return static_cast<int>(requests.size());
}

int ScriptedServer::CountFor(std::string_view path) const {
    std::lock_guard<std::mutex> guard(mutex);
    return static_cast<int>(
        std::count_if(requests.begin(), requests.end(), [path](const Request& r) { return r.path == path; }));
}

bool ScriptedServer::WaitForRequests(int count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is also checked before waiting, so requests that came earlier count and no
    // notification is missed. False means the time ran out first.
    return arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return static_cast<int>(requests.size()) >= count; });
}

void ScriptedServer::Stop() {
    // Makes a second call harmless, such as the destructor's after an explicit Stop.
    if (!thread.joinable()) return;
    const char byte = 'x';
    (void)!::write(wakeFds[1], &byte, 1);
    // The thread polls these descriptors until it ends, so they are closed after the join.
    thread.join();
    ::close(listenFd);
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    listenFd = wakeFds[0] = wakeFds[1] = -1;
}

// Binds a kernel-chosen port without listening and releases it again, so a connection to it is
// refused as long as no other socket takes the port.
int ScriptedServer::RefusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

ScriptedServer::Behaviour ScriptedServer::Find(const std::string& path) const {
    std::lock_guard<std::mutex> guard(mutex);
    // An exact path wins over a tree. The result is a copy, so the server thread can use it after
    // the lock is released while a test changes the script.
    if (const auto found = behaviours.find(path); found != behaviours.end()) return found->second;
    for (const auto& [prefix, behaviour] : trees) {
        if (path.starts_with(prefix)) {
            Behaviour b = behaviour;
            // With the prefix "/files/", the path "/files/img/a.png" leaves "img/a.png".
            // ResolveTreeFile reads location in this sense, not as a redirect target.
            b.location = path.substr(prefix.size());  // the file below the folder
            return b;
        }
    }
    Behaviour missing;
    missing.kind = Behaviour::Kind::Status;
    missing.status = 404;
    return missing;
}

bool ScriptedServer::Record(const Request& request) {
    {
        std::lock_guard<std::mutex> guard(mutex);
        // At the limit the request is not logged, and the false result makes Answer close the
        // connection without a reply.
        if (static_cast<int>(requests.size()) >= maxRequests) return false;
        requests.push_back(request);
    }
    arrived.notify_all();
    return true;
}

namespace {

ScriptedServer::Request ParseHead(const std::string& head, Clock::time_point now) {
    ScriptedServer::Request request;
    request.arrival = now;
    std::istringstream lines(head);
    std::string line;
    std::getline(lines, line);
    std::istringstream first(line);
    std::string version;
    first >> request.method >> request.path >> version;
    while (std::getline(lines, line)) {
        // The head is cut before its final CRLF pair, so the last line has no '\r' while the
        // others do.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = Lower(line.substr(0, colon));
        // Split at the first colon, so a port in the Host value stays: "Host: a:80" gives "a:80".
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (name == "host") request.host = value;
        if (name == "referer") request.referer = value;
    }
    return request;
}

// A file of a served tree becomes its own Serve behaviour, a missing or unsafe one a 404.
void ResolveTreeFile(ScriptedServer::Behaviour& b) {
    using Kind = ScriptedServer::Behaviour::Kind;
    // Drops the query; without a '?' find gives npos and substr keeps the whole text.
    const std::string relative = b.location.substr(0, b.location.find('?'));
    std::ifstream file(b.folder / relative, std::ios::binary);
    // Opening a directory for reading can succeed on Linux, so the stream's state alone does not
    // prove that this is a file.
    if (SafeTreePath(relative) && file && !std::filesystem::is_directory(b.folder / relative)) {
        std::ostringstream bytes;
        bytes << file.rdbuf();
        b.kind = Kind::Serve;
        b.body = Shared(bytes.str());
    } else {
        b.kind = Kind::Status;
        b.status = 404;
    }
}

// The segments of one answer, each with the time before which it is not sent.
void PlanSegments(ScriptedServer::Connection& connection, const ScriptedServer::Behaviour& b,
                  Clock::time_point now) {
    using Kind = ScriptedServer::Behaviour::Kind;
    auto& out = connection.output;
    const auto send = [&](std::shared_ptr<const std::string> text, size_t offset, size_t length,
                          Clock::time_point when) {
        out.push_back({std::move(text), offset, length, when});
    };
    const auto sendText = [&](std::string text) {
        auto shared = Shared(std::move(text));
        const size_t length = shared->size();
        send(std::move(shared), 0, length, now);
    };
    const std::string length = b.body ? "Content-Length: " + std::to_string(b.body->size()) + "\r\n" : "";
    switch (b.kind) {
        case Kind::Serve: {
            sendText(Head(200, length));
            // Without a drip size the body goes out as one segment. A body of 10 bytes with
            // dripBytes 4 and dripMs 50 becomes 4, 4 and 2 bytes, due after 0, 50 and 100 ms. An
            // empty body skips the loop, so a step of 0 does no harm.
            const size_t step = b.dripBytes == 0 ? b.body->size() : b.dripBytes;
            Clock::time_point when = now;
            for (size_t offset = 0; offset < b.body->size(); offset += step) {
                send(b.body, offset, std::min(step, b.body->size() - offset), when);
                when += std::chrono::milliseconds(b.dripMs);
            }
            break;
        }
        case Kind::Chunked: {
            sendText(Head(200, "Transfer-Encoding: chunked\r\n"));
            Clock::time_point when = now;
            for (size_t offset = 0; offset < b.body->size(); offset += b.dripBytes) {
                const std::string piece = b.body->substr(offset, b.dripBytes);
                std::ostringstream chunk;
                // Chunk sizes are hexadecimal: a piece of 20 bytes is announced as "14".
                chunk << std::hex << piece.size() << "\r\n" << piece << "\r\n";
                auto shared = Shared(chunk.str());
                const size_t size = shared->size();
                send(std::move(shared), 0, size, when);
                when += std::chrono::milliseconds(b.dripMs);
            }
            auto last = Shared("0\r\n\r\n");
            // The 5 is the length of the closing chunk, "0" and two CRLFs. It falls due one drip
            // after the last piece.
            send(std::move(last), 0, 5, when);
            break;
        }
        case Kind::Status: {
            std::string page = ErrorPage(b.status);
            sendText(Head(b.status, "Content-Type: text/html\r\nContent-Length: " +
                                        std::to_string(page.size()) + "\r\n") +
                     page);
            break;
        }
        case Kind::CutOff:
            sendText(Head(200, length));
            send(b.body, 0, std::min(b.sendBytes, b.body->size()), now);
            break;
        // No segments and closeAfter still true: ReadFrom then closes the connection without a
        // byte sent.
        case Kind::EmptyReply:
            break;
        case Kind::Stall:
            if (b.headersFirst)
                sendText(Head(200, "Content-Length: " + std::to_string(b.sendBytes) + "\r\n"));
            // Keeps the connection open after the headers, or straight away when there are none,
            // so the client waits for data that does not come.
            connection.closeAfter = false;
            break;
        case Kind::Redirect:
            sendText(Head(b.status, "Location: " + b.location + "\r\nContent-Length: 0\r\n"));
            break;
        // Answer has already turned a tree behaviour into Serve or Status through ResolveTreeFile.
        case Kind::Tree:
            break;
    }
}

// Sends what is due; true when the connection is to be closed.
bool WriteDue(ScriptedServer::Connection& c) {
    while (!c.output.empty() && c.output.front().notBefore <= Clock::now()) {
        Segment& s = c.output.front();
        // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE could end
        // the whole test process.
        const ssize_t sent = ::send(c.fd, s.text->data() + s.offset, s.length, MSG_NOSIGNAL);
        // A full socket buffer or an interrupted call leaves the segment queued for a later round;
        // other errors close the connection.
        if (sent < 0) return errno != EAGAIN && errno != EINTR;
        s.offset += static_cast<size_t>(sent);
        s.length -= static_cast<size_t>(sent);
        // After a partial send the rest waits for the next POLLOUT, so one slow client does not
        // hold up the others.
        if (s.length > 0) return false;
        c.output.pop_front();
    }
    if (c.output.empty()) {
        if (c.closeAfter) return true;
        c.phase = ScriptedServer::Connection::Phase::Holding;
    }
    return false;
}

}  // namespace

// Plans the answer to one request head.
void ScriptedServer::Answer(Connection& connection, const std::string& head) {
    const Clock::time_point now = Clock::now();
    const Request request = ParseHead(head, now);
    // Logged before any byte of the answer goes out, so a client that has its reply can already
    // find its request in Requests().
    if (!Record(request)) {
        connection.closeAfter = true;
        return;
    }
    Behaviour b = Find(request.path);
    if (b.kind == Behaviour::Kind::Tree) ResolveTreeFile(b);
    PlanSegments(connection, b, now);
}

// Takes what the client sent; true when the connection is to be closed.
bool ScriptedServer::ReadFrom(Connection& c) {
    char buffer[8192];
    const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
    // 0 means the client closed its side; EAGAIN and EINTR just mean there is nothing to read now.
    if (got <= 0) return got == 0 || (errno != EAGAIN && errno != EINTR);
    // Bytes after the answered head are read and dropped, because a connection serves one request.
    if (c.phase != Connection::Phase::Reading) return false;
    c.input.append(buffer, static_cast<size_t>(got));
    // Anything that does not open like a request line (a TLS hello, say) gets a plain 400.
    if (!std::isupper(static_cast<unsigned char>(c.input.front()))) {
        Record(Request{"(not HTTP)", "", "", "", Clock::now()});
        const std::string page = ErrorPage(400);
        auto text = Shared(Head(400, "Content-Length: " + std::to_string(page.size()) + "\r\n") + page);
        const size_t size = text->size();
        c.output.push_back({std::move(text), 0, size, Clock::now()});
        c.phase = Connection::Phase::Writing;
    } else if (const size_t end = c.input.find("\r\n\r\n"); end != std::string::npos) {
        Answer(c, c.input.substr(0, end));
        c.phase = c.output.empty() ? Connection::Phase::Holding : Connection::Phase::Writing;
        // Covers an empty reply and a request over the limit; a stall without headers has
        // closeAfter false and is held instead.
        if (c.output.empty() && c.closeAfter) return true;
    }
    return false;
}

void ScriptedServer::Run() {
    std::vector<std::unique_ptr<Connection>> connections;
    for (;;) {
        // Rebuilt every round: slot 0 is the listening socket, slot 1 the wake pipe, and
        // connection i sits at slot i + 2.
        std::vector<pollfd> fds{{listenFd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
        int timeoutMs = -1;
        const Clock::time_point now = Clock::now();
        for (const auto& c : connections) {
            short events = POLLIN;  // a held or written connection still notices the client closing
            if (c->phase == Connection::Phase::Writing) {
                const auto wait =
                    std::chrono::ceil<std::chrono::milliseconds>(c->output.front().notBefore - now);
                if (wait.count() <= 0) {
                    // Asked for only when a segment is due. An idle socket is nearly always
                    // writable, so asking earlier would make poll return at once, over and over.
                    events |= POLLOUT;
                } else if (timeoutMs < 0 || wait.count() < timeoutMs) {
                    timeoutMs = static_cast<int>(wait.count());
                }
            }
            fds.push_back({c->fd, events, 0});
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) break;
        if (fds[1].revents != 0) break;

        // Closing is only marked here, since erasing inside the loop would break the match between
        // connections and poll slots.
        std::vector<bool> closed(connections.size(), false);
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection& c = *connections[i];
            const short revents = fds[i + 2].revents;
            if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const Connection::Phase before = c.phase;
                closed[i] = ReadFrom(c);
                // A read that closed the connection or took request bytes ends this round for it.
                if (closed[i] || before == Connection::Phase::Reading) continue;
            }
            if (c.phase == Connection::Phase::Writing && (revents & POLLOUT) != 0) closed[i] = WriteDue(c);
        }
        // Goes backwards, so an erase shifts only entries already handled and the remaining
        // indices still fit closed.
        for (size_t i = connections.size(); i-- > 0;) {
            if (!closed[i]) continue;
            ::shutdown(connections[i]->fd, SHUT_RDWR);
            ::close(connections[i]->fd);
            connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Accepting comes after the loops above, because a new connection has no slot in this
        // round's fds.
        if ((fds[0].revents & POLLIN) != 0) {
            for (;;) {
                const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0) break;
                auto c = std::make_unique<Connection>();
                c->fd = fd;
                connections.push_back(std::move(c));
            }
        }
    }
    // Reached on Stop or a poll error; it also ends held connections and answers not fully sent.
    for (const auto& c : connections) ::close(c->fd);
}
