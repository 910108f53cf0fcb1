/*
 * Reads files on background threads and hands the results to the frame thread through ResultQueue.
 * A whole-file read gets a thread of its own, while chunked reads share one reader thread fed by a
 * queue of jobs. A chunked read fixes its number of results from the file's size before it is
 * queued, announces each with ExpectResult, and the reader then posts exactly that many, whether
 * the read succeeds, fails or is cancelled. The job is shared by the caller's handle, the queue
 * and the posted results, so it outlives whichever lets go first.
 */
#include "platform/file_read_async.h"

#include "platform/result_queue.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform::fs {

// Path, size, posts and failure are set before the job is queued and not changed by the frame
// thread afterwards. Only cancelled is written by one thread while another may read it, hence the
// atomic.
struct ChunkedRead::Job {
    std::filesystem::path path;
    ChunkDone done;     // used on the frame thread only
    uint64_t size = 0;  // from the stat on the frame thread
    size_t posts = 0;   // results the frame thread expects
    std::atomic<bool> cancelled{false};
    bool finished = false;             // frame thread: the last chunk was delivered
    std::optional<FileChunk> failure;  // the stat failed: the reader posts this alone
};

namespace {

struct Readers {
    std::mutex mutex;
    std::vector<std::jthread> threads;  // joined when the process ends, while the result queue still exists
};

Readers& State() {
    static Readers readers;
    return readers;
}

// The one reader thread of chunked reads: jobs in the order they were started.
class ChunkReader {
public:
    void Add(std::shared_ptr<ChunkedRead::Job> job) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            jobs.push_back(std::move(job));
            // Started with the first job, under the lock, so that two calls cannot both start a
            // thread.
            if (!thread.joinable()) thread = std::jthread([this](std::stop_token stop) { Run(stop); });
        }
        wake.notify_one();
    }

private:
    void Run(const std::stop_token& stop) {
        for (;;) {
            std::shared_ptr<ChunkedRead::Job> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Gives false only when a stop is requested and the queue is empty, so jobs still
                // queued at the stop are read before the thread ends.
                if (!wake.wait(lock, stop, [this] { return !jobs.empty(); })) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            Read(job);
        }
    }

    static void Deliver(const std::shared_ptr<ChunkedRead::Job>& job, FileChunk chunk) {
        ResultQueue::Post([job, chunk = std::move(chunk)]() mutable {
            // Checked on the frame thread, so a chunk posted before Cancel but not yet delivered
            // is dropped too. It has still counted as one expected result.
            if (job->cancelled || job->finished) return;
            // Set before the callback runs, so Active is already false inside the callback for the
            // last chunk.
            job->finished = chunk.last;
            if (job->done) job->done(std::move(chunk));
        });
    }

    // Every result the frame thread expects is posted, also when the read stops early, so that a waiting poll
    // is never left waiting.
    static void Read(const std::shared_ptr<ChunkedRead::Job>& job) {
        size_t posted = 0;
        // A code of 0 means that no system call failed, and the text in what gives the reason
        // instead.
        const auto fail = [&](int code, const char* what) {
            FileChunk chunk;
            chunk.error = code == ENOSPC   ? IoError::NoSpace
                          : code == ENOENT ? IoError::NotFound
                                           : IoError::Other;
            chunk.message = code != 0 ? std::strerror(code) : what;
            chunk.total = job->size;
            chunk.last = true;
            Deliver(job, std::move(chunk));
            ++posted;
        };
        if (job->failure) {
            Deliver(job, std::move(*job->failure));
            return;
        }
        const int fd = ::open(job->path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail(errno, "");
        uint64_t offset = 0;
        // Cancellation is noticed between chunks; a chunk being read is finished first.
        while (fd >= 0 && posted < job->posts && !job->cancelled) {
            FileChunk chunk;
            chunk.total = job->size;
            const uint64_t want = std::min<uint64_t>(READ_CHUNK_BYTES, job->size - offset);
            chunk.bytes.resize(static_cast<size_t>(want));
            size_t got = 0;
            int code = 0;
            // One read may return fewer bytes than asked, so it repeats until the chunk is full.
            // An interrupted call is tried again, and 0 means the file ended before the size found
            // at the start.
            while (got < want) {
                const ssize_t n = ::read(fd, chunk.bytes.data() + got, static_cast<size_t>(want) - got);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) code = errno;
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            if (code != 0 || got < want) {
                fail(code, "the file became shorter while it was read");
                break;
            }
            offset += want;
            chunk.last = posted + 1 == job->posts;
            Deliver(job, std::move(chunk));
            ++posted;
        }
        if (fd >= 0) ::close(fd);
        // Makes up the count with empty results: if the second of three chunks fails, one good
        // chunk and the error were posted, and one empty result follows.
        for (; posted < job->posts; ++posted) ResultQueue::Post(nullptr);
    }

    std::mutex mutex;
    std::condition_variable_any wake;
    std::deque<std::shared_ptr<ChunkedRead::Job>> jobs;
    std::jthread thread;  // declared last: stopped and joined first
};

ChunkReader& Reader() {
    static ChunkReader reader;
    return reader;
}

}  // namespace

void ReadFileAsync(std::filesystem::path path, ReadDone done) {
    // Counted before the thread starts, so the result cannot be posted before it is expected.
    ResultQueue::ExpectResult();
    Readers& readers = State();
    std::lock_guard<std::mutex> guard(readers.mutex);
    readers.threads.emplace_back([path = std::move(path), done = std::move(done)]() mutable {
        ReadResult result = ReadFile(path);
        ResultQueue::Post([done = std::move(done), result = std::move(result)]() mutable {
            if (done) done(std::move(result));
        });
    });
}

// Covers the threads of whole-file reads. They are moved out first so that the lock is not held
// during the join; their callbacks still wait for a poll.
void FinishAsyncReads() {
    std::vector<std::jthread> finished;
    {
        Readers& readers = State();
        std::lock_guard<std::mutex> guard(readers.mutex);
        finished.swap(readers.threads);
    }
    finished.clear();  // joins
}

// The read held so far is cancelled before the other is taken over. Without the self check,
// assigning a handle to itself would cancel its own read.
ChunkedRead& ChunkedRead::operator=(ChunkedRead&& other) noexcept {
    if (this != &other) {
        Cancel();
        job = std::move(other.job);
    }
    return *this;
}

// Dropping the pointer alone would not stop the read, as the reader and posted results hold the
// job too.
void ChunkedRead::Cancel() {
    if (job) job->cancelled = true;
    job.reset();
}

// Call on the frame thread, since finished is a plain bool written there.
bool ChunkedRead::Active() const {
    return job && !job->finished && !job->cancelled;
}

ChunkedRead ReadFileChunked(const std::filesystem::path& path, ChunkDone done) {
    auto job = std::make_shared<ChunkedRead::Job>();
    job->path = path;
    job->done = std::move(done);
    // The size fixes how many chunks the frame thread is to wait for.
    struct stat info {};
    const bool found = ::stat(path.c_str(), &info) == 0;
    if (!found || !S_ISREG(info.st_mode)) {
        // The code counts only when stat failed. A directory is found, so it gives "not a file"
        // with Other. The failure also travels through the reader, so the callback never runs
        // inside this call.
        const int code = errno;
        FileChunk failure;
        failure.error = !found && (code == ENOENT || code == ENOTDIR) ? IoError::NotFound : IoError::Other;
        failure.message = found ? "not a file" : std::strerror(code);
        failure.last = true;
        job->failure = std::move(failure);
        job->posts = 1;
    } else {
        job->size = static_cast<uint64_t>(info.st_size);
        // Rounds up: 600000 bytes make 3 chunks, the last of 75712, and 524288 bytes make exactly
        // 2. An empty file still gets one chunk, empty and marked last, so its callback hears of
        // the end.
        job->posts =
            job->size == 0 ? 1 : static_cast<size_t>((job->size + READ_CHUNK_BYTES - 1) / READ_CHUNK_BYTES);
    }
    // All are announced before the job is queued, because the reader may post the first at once.
    for (size_t i = 0; i < job->posts; ++i) ResultQueue::ExpectResult();
    Reader().Add(job);
    ChunkedRead read;
    read.job = std::move(job);
    return read;
}

}  // namespace platform::fs
