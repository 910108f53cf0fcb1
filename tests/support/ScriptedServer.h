#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for tests and benchmarks: a real server on a port of its own, with
// one thread that serves every connection through poll(), so a stalled or dripping answer holds up nothing
// else. Each path is given a behaviour: serve (optionally dripped), chunked, an error status, cut off, an
// empty reply, a stall, a redirect, or a folder tree. Every request is recorded with its method, path, Host,
// Referer and arrival time; bytes that do not open like a request (a TLS hello) are recorded with the method
// "(not HTTP)" and answered 400. Answers close their connection. Past its request cap the server closes new
// connections at once. A refused host is a port that was bound and closed again (RefusedPort).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class ScriptedServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string host;
        std::string referer;  // empty when the header was absent
        std::chrono::steady_clock::time_point arrival;
    };

    // What the server does for one path.
    struct Behaviour {
        enum class Kind { Serve, Chunked, Status, CutOff, EmptyReply, Stall, Redirect, Tree };
        Kind kind = Kind::Serve;
        std::shared_ptr<const std::string> body;
        size_t dripBytes = 0;          // Serve and Chunked: bytes per step (0: all at once)
        int dripMs = 0;                // pause before each step after the first
        int status = 200;              // Status; Redirect (302)
        size_t sendBytes = 0;          // CutOff: bytes of the body sent before closing
        bool headersFirst = false;     // Stall: send the headers (with Content-Length) before holding
        std::string location;          // Redirect
        std::filesystem::path folder;  // Tree
    };

    explicit ScriptedServer(int maxRequests = 64);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    [[nodiscard]] int Port() const { return port; }
    // "127.0.0.1:PORT", the form of a content host.
    [[nodiscard]] std::string Host() const;
    // "http://127.0.0.1:PORT" + path.
    [[nodiscard]] std::string Url(std::string_view path) const;

    void Serve(const std::string& path, std::string body, size_t dripBytes = 0, int dripMs = 0);
    void Chunked(const std::string& path, std::string body, size_t chunkBytes = 1000, int dripMs = 0);
    // A short HTML page naming the status (404: "Not Found").
    void Status(const std::string& path, int status);
    // Announces the whole body's length, sends sendBytes of it, then closes.
    void CutOff(const std::string& path, std::string body, size_t sendBytes);
    void EmptyReply(const std::string& path);
    // Holds the connection open, sending nothing, or only the headers of an answer of contentLength bytes.
    void Stall(const std::string& path, bool headersFirst = false, size_t contentLength = 1000);
    void Redirect(const std::string& path, const std::string& location);
    // Every path below prefix is a file below folder ("..", empty names and folders answer 404).
    void Tree(const std::string& prefix, const std::filesystem::path& folder);
    void Set(const std::string& path, Behaviour behaviour);

    [[nodiscard]] std::vector<Request> Requests() const;
    [[nodiscard]] int RequestCount() const;
    [[nodiscard]] int CountFor(std::string_view path) const;
    // Waits (wall time) until at least count requests have arrived.
    bool WaitForRequests(int count, int timeoutMs = 5000) const;
    // Closes every connection and ends the thread; the port then refuses.
    void Stop();

    [[nodiscard]] static int RefusedPort();

    struct Connection;

private:
    void Run();
    void Answer(Connection& connection, const std::string& head);
    // Takes what a client sent; true when its connection is to be closed.
    bool ReadFrom(Connection& connection);
    // False past the request cap.
    bool Record(const Request& request);
    [[nodiscard]] Behaviour Find(const std::string& path) const;

    int maxRequests;
    int port = 0;
    int listenFd = -1;
    int wakeFds[2] = {-1, -1};
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::map<std::string, Behaviour> behaviours;
    std::vector<std::pair<std::string, Behaviour>> trees;
    std::vector<Request> requests;
    std::thread thread;
};
