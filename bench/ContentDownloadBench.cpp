// Throughput of content files. Downloads: a 64 MB file from the scripted server on 127.0.0.1 through
// ContentDownload while the loop turns at 60 frames per second and spends its idle time as the window stage
// does, next to `curl -o /dev/null` on the same URL. Stored files: the same size through the chunked reader,
// next to a plain sequential read. Each figure is in MB/s (the "MB/s" counter); the goal is 0.8 of its
// neighbour.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/ContentDownload.h"
#include "content/ContentStorage.h"
#include "content/DownloadEvents.h"
#include "platform/file_read_async.h"
#include "platform/http.h"
#include "platform/result_queue.h"
#include "platform/stage.h"
#include "support/ScriptedServer.h"

extern char** environ;

namespace {

constexpr size_t FILE_BYTES = 64u << 20;

std::string Pattern() {
    std::string text(FILE_BYTES, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>((i * 131) >> 7);
    return text;
}

ScriptedServer& Server() {
    static ScriptedServer* server = [] {
        auto* s = new ScriptedServer(1 << 20);
        s->Serve("/plume-mobile/360_BENCH/1000.dat", Pattern());
        return s;
    }();
    return *server;
}

// The benchmark's own folder, removed when the program ends.
struct BenchFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tessaric-bench-" + std::to_string(::getpid()));
    BenchFolder() { std::filesystem::create_directories(path); }
    ~BenchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

const std::filesystem::path& Folder() {
    static const BenchFolder folder;
    return folder.path;
}

// A stage that turns at the nominal rate and, like the window stage, gives the wait to the transfers'
// sockets.
class PacedStage : public platform::StageImpl {
public:
    [[nodiscard]] bool Headless() const override { return false; }
    void AwaitTick(int frameIndex, double frameRate) override {
        using namespace std::chrono;
        if (frameIndex == 0) {
            next = steady_clock::now();
            return;
        }
        next += duration_cast<steady_clock::duration>(duration<double>(1.0 / frameRate));
        for (auto now = steady_clock::now(); now < next; now = steady_clock::now()) {
            const auto left = duration_cast<milliseconds>(next - now).count();
            if (platform::Http::Running() > 0) {
                platform::Http::Wait(static_cast<int>(std::min<long long>(2, std::max<long long>(1, left))));
            } else {
                std::this_thread::sleep_until(next);
            }
        }
    }
    [[nodiscard]] int NowMs() const override { return 0; }
    void DeliverEvents(int) override {}
    [[nodiscard]] bool RequestDisplayState(platform::DisplayState) override { return false; }
    [[nodiscard]] int InitialWidth() const override { return 64; }
    [[nodiscard]] int InitialHeight() const override { return 64; }

private:
    std::chrono::steady_clock::time_point next;
};

void BM_ContentDownloadAt60Fps(benchmark::State& state) {
    ScriptedServer& server = Server();
    platform::Http::Configure({.noProxy = "*"});
    for (auto _ : state) {
        std::filesystem::remove_all(Folder() / "roots");
        platform::fs::RootOptions roots;
        roots.storageDir = (Folder() / "roots" / "storage").string();
        setenv("XDG_CACHE_HOME", (Folder() / "roots" / "cache").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (Folder() / "roots" / "documents").c_str(), 1);
        (void)platform::fs::ConfigureRoots(roots);
        ContentStorage::Reset();
        ContentDownload::Reset();
        ContentDownload::SetContentHosts({server.Host()});
        platform::Stage::Install(std::make_unique<PacedStage>());
        ContentDownload download("http://<SERVER>/plume-mobile/360_BENCH/1000.dat", 1, 0, -1);
        using Clock = std::chrono::steady_clock;
        std::optional<Clock::time_point> arrived;
        bool ended = false;
        // Timed from Load to the report of the last byte; the copy into storage that follows is not a
        // transfer.
        download.events->AddEventListener(DownloadEvents::PROGRESS, [&](const DownloadEvent& event) {
            download.bytesConsumed = download.bytesReported;  // what an owner reading the stream does
            if (event.bytesLoaded == static_cast<int64_t>(FILE_BYTES)) arrived = Clock::now();
        });
        download.events->AddEventListener(DownloadEvents::COMPLETE,
                                          [&](const DownloadEvent&) { ended = true; });
        download.events->AddEventListener(DownloadEvents::ERROR, [&](const DownloadEvent&) { ended = true; });
        const Clock::time_point start = Clock::now();
        download.Load();
        while (!ended && platform::Stage::Step()) {
        }
        if (!arrived) {
            state.SkipWithError(("no file: " + download.errorText).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*arrived - start).count());
        platform::Stage::Reset();
    }
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * FILE_BYTES / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContentDownloadAt60Fps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_CurlCommandLine(benchmark::State& state) {
    const std::string url = Server().Url("/plume-mobile/360_BENCH/1000.dat");
    std::vector<std::string> args = {"curl", "-s", "--noproxy", "*", "-o", "/dev/null", url};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("curl cannot start");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
    }
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * FILE_BYTES / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

const std::filesystem::path& StoredFile() {
    static const std::filesystem::path file = [] {
        const auto path = Folder() / "stored.dat";
        (void)platform::fs::WriteFile(path, Pattern());
        return path;
    }();
    return file;
}

void BM_ChunkedRead(benchmark::State& state) {
    const std::string url = "file://" + StoredFile().string();
    for (auto _ : state) {
        platform::UrlStream stream;
        std::vector<uint8_t> bytes;
        stream.SetSink(&bytes);  // as a download keeps its bytes
        bool ended = false;
        platform::UrlStream::Handlers handlers;
        handlers.complete = [&] { ended = true; };
        handlers.ioError = [&](const std::string&) { ended = true; };
        stream.SetHandlers(handlers);
        (void)stream.Load({url, {}});
        // A headless turn's poll: it waits for the reader's chunks.
        while (!ended) platform::ResultQueue::Poll(true);
        if (bytes.size() != FILE_BYTES) state.SkipWithError("short read");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * FILE_BYTES / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChunkedRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainRead(benchmark::State& state) {
    const std::string path = StoredFile().string();
    for (auto _ : state) {
        // Sequential reads of the reader's chunk size into room made once for the whole file.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<uint8_t> bytes;
        bytes.reserve(FILE_BYTES);
        std::vector<uint8_t> buffer(platform::fs::READ_CHUNK_BYTES);
        for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
        }
        ::close(fd);
        if (bytes.size() != FILE_BYTES) state.SkipWithError("short read");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * FILE_BYTES / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
