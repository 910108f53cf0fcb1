// Relocation of stored sites on the frame thread: one time slice of same-volume moves over 2,000 site folders
// of 50 files (goal: about 50 ms plus one rename, never file by file); the frame thread's time per frame while
// a 200 MB tree is copied across volumes on the worker (goal: under 1 ms); and the copy's throughput, fsync
// included, beside "cp -a" followed by "sync" on the same tree (goal: at least 0.8 of it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "content/ContentStorage.h"
#include "platform/filesystem.h"
#include "platform/result_queue.h"

// Times moves of folder trees in three benchmarks that share one temporary folder, which Root()
// sets up on its first call. Two of them hand what one ContentStorage::MoveFiles call leaves over
// to the next call until nothing is left; the third polls ResultQueue until its TreeMove is no
// longer active. The storage and card roots are subfolders of that same folder, so the frame-time
// benchmark asks for the cross-volume path through an injected fault. The last benchmark deletes
// the shared folder, and Root() does not set it up a second time.
extern char** environ;

namespace {

namespace fs = platform::fs;
namespace stdfs = std::filesystem;

// With 50 files each this plants 100,000 files, so a move that went file by file would show
// clearly in the slice time.
constexpr int SITES = 2000;
constexpr int FILES_PER_SITE = 50;

stdfs::path Root() {
    // The static initialiser runs once per process, so the roots are configured before a benchmark
    // gets its first path. The process id keeps parallel runs apart, and remove_all clears
    // leftovers of an earlier process with the same id.
    static const stdfs::path root = [] {
        const stdfs::path dir = stdfs::temp_directory_path() / ("tessaric-bench-move-" + std::to_string(getpid()));
        stdfs::remove_all(dir);
        fs::RootOptions options;
        options.storageDir = (dir / "storage").string();
        options.cardDir = (dir / "card").string();
        options.dataDir = (dir / "app").string();
        // Set before the roots are configured, so a lookup of HOME from here on lands in the
        // temporary folder and not in the user's own.
        setenv("HOME", dir.c_str(), 1);
        (void)fs::ConfigureRoots(options);
        return dir;
    }();
    return root;
}

// Writes in blocks of 64 KiB, the last one cut to what remains: 256 bytes take one short write, 5
// MiB take 80 full ones, and 0 bytes leave an empty file.
void WriteBytes(const stdfs::path& file, size_t bytes) {
    stdfs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    const std::string block(64 * 1024, 'x');
    for (size_t done = 0; done < bytes; done += block.size()) {
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - done)));
    }
}

void PlantSites(const stdfs::path& place) {
    for (int s = 0; s < SITES; ++s) {
        const stdfs::path site = place / ("360_B" + std::to_string(s));
        for (int f = 0; f < FILES_PER_SITE; ++f) WriteBytes(site / (std::to_string(1000 + f) + ".dat"), 256);
    }
}

StorageMoves AllMoves(const stdfs::path& from, const stdfs::path& to) {
    StorageMoves moves;
    ContentStorage::CollectMoves(from, to, moves, false);
    return moves;
}

void BM_SameVolumeSlice(benchmark::State& state) {
    const stdfs::path a = Root() / "storage" / "a";
    const stdfs::path b = Root() / "storage" / "b";
    stdfs::remove_all(a);
    stdfs::remove_all(b);
    PlantSites(a);
    std::optional<StorageMoves> moves = AllMoves(a, b);
    bool toB = true;
    size_t moved = 0;
    size_t slices = 0;
    for (auto _ : state) {
        // Once a pass is through, the sites all go back the other way, so later iterations find
        // work without planting the files again. Collecting the moves stays outside the measured
        // time.
        if (!moves || moves->empty()) {
            state.PauseTiming();
            toB = !toB;
            moves = toB ? AllMoves(a, b) : AllMoves(b, a);
            state.ResumeTiming();
        }
        // Taken before the call, because the list is moved into MoveFiles. With 2,000 moves before
        // and 1,400 left, the slice counts 600; no list left counts as all done.
        const size_t before = moves->size();
        const MoveSlice slice = ContentStorage::MoveFiles(std::move(moves));
        moves = slice.left;
        moved += before - (moves ? moves->size() : 0);
        ++slices;
    }
    state.counters["moves_per_slice"] = static_cast<double>(moved) / static_cast<double>(std::max<size_t>(slices, 1));
    stdfs::remove_all(a);
    stdfs::remove_all(b);
}
BENCHMARK(BM_SameVolumeSlice)->Unit(benchmark::kMillisecond)->Iterations(20);

// A 200 MB tree of 40 files.
void PlantBigTree(const stdfs::path& folder) {
    // 40 files of 5 MiB make the 200 that BM_CopyThroughput divides by its seconds, so its rates
    // are in MiB.
    for (int f = 0; f < 40; ++f) WriteBytes(folder / (std::to_string(1000 + f) + ".dat"), 5 * 1024 * 1024);
}

void BM_FrameTimeDuringACopy(benchmark::State& state) {
    const stdfs::path source = Root() / "storage" / "360_BIG";
    const stdfs::path target = Root() / "card" / "360_BIG";
    double worst = 0;
    double total = 0;
    size_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        stdfs::remove_all(source);
        stdfs::remove_all(target);
        PlantBigTree(source);
        state.ResumeTiming();
        // Both folders lie under one temporary folder, where a plain rename could do the move; the
        // fault makes it count as a move between volumes.
        fs::InjectFault(fs::Fault::MoveAcrossVolumes);
        std::optional<StorageMoves> moves = StorageMoves{{source, target}};
        while (moves && !moves->empty()) {
            const auto start = std::chrono::steady_clock::now();
            (void)platform::ResultQueue::Poll(false);
            moves = ContentStorage::MoveFiles(std::move(moves)).left;
            // Measured before the sleep, so the 16 ms pause that spaces the frames is not part of
            // the frame's figure.
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    state.counters["frame_ms_mean"] = total / static_cast<double>(std::max<size_t>(frames, 1));
    state.counters["frame_ms_worst"] = worst;
    stdfs::remove_all(target);
}
BENCHMARK(BM_FrameTimeDuringACopy)->Unit(benchmark::kMillisecond)->Iterations(1);

// Takes its arguments by value because argv needs writable pointers into strings that outlive the
// call; args must hold at least the program name. It waits for the program to end, so a caller's
// clock covers the whole run. The result is the exit code, or -1 if the program could not start or
// a signal ended it.
int Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_CopyThroughput(benchmark::State& state) {
    const stdfs::path source = Root() / "storage" / "360_COPY";
    const stdfs::path target = Root() / "card" / "360_COPY";
    const stdfs::path reference = Root() / "card" / "360_CP";
    stdfs::remove_all(source);
    PlantBigTree(source);
    const double megabytes = 200;
    double ours = 0;
    double cp = 0;
    for (auto _ : state) {
        stdfs::remove_all(target);
        stdfs::remove_all(reference);
        // Flushes what planting and deleting left unwritten, so that disk work does not fall into
        // the timed move.
        Spawn({"sync"});
        auto start = std::chrono::steady_clock::now();
        fs::TreeMove move = fs::MoveTreeAsync(source, target);
        while (move.Active()) (void)platform::ResultQueue::Poll(true);
        ours = megabytes / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Back to the source for the reference copy.
        stdfs::rename(target, source);
        // The reference run starts from flushed data too. The second sync, after cp, is inside the
        // timing because the move's own figure includes its fsync.
        Spawn({"sync"});
        start = std::chrono::steady_clock::now();
        Spawn({"cp", "-a", source.string(), reference.string()});
        Spawn({"sync"});
        cp = megabytes / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["MBps_move"] = ours;
    state.counters["MBps_cp_sync"] = cp;
    // Above 1 the move was faster than cp with sync: 90 against 100 MB per second gives 0.9.
    state.counters["ratio"] = cp > 0 ? ours / cp : 0;
    // Removes the folder all the benchmarks share, so this one has to stay the last registered.
    stdfs::remove_all(Root());
}
BENCHMARK(BM_CopyThroughput)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
