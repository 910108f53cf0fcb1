/*
 * Runs whole-file writes one after another on a single background thread. WriteFileAsync announces
 * a result and queues the job; the writer takes it, writes it and posts the outcome together with
 * the bytes, which are moved all the way and never copied. Finish blocks on a count of open jobs.
 */
#include "platform/file_write_async.h"

#include "platform/result_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

namespace platform::fs {
namespace {

struct WriteJob {
    std::filesystem::path path;
    std::vector<uint8_t> bytes;
    WriteDone done;
};

// The one writer thread: writes in the order they were asked for.
class Writer {
public:
    Writer() {
        // The result queue must outlive the writer, which posts until its thread is joined.
        (void)ResultQueue::Outstanding();
    }

    void Add(WriteJob job) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            jobs.push_back(std::move(job));
            // Counts jobs queued and the one being written; an empty queue alone would not show
            // that the last write is done.
            ++unfinished;
            if (!thread.joinable()) thread = std::jthread([this](std::stop_token stop) { Run(stop); });
        }
        wake.notify_one();
    }

    void Finish() {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return unfinished == 0; });
    }

private:
    void Run(const std::stop_token& stop) {
        for (;;) {
            WriteJob job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // A stop does not drop queued writes: the wait gives false only once the queue is
                // empty.
                if (!wake.wait(lock, stop, [this] { return !jobs.empty(); })) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            const std::string_view bytes(reinterpret_cast<const char*>(job.bytes.data()), job.bytes.size());
            // Runs without the lock, so Add does not wait for the disk. The view points into
            // job.bytes, which may be moved on only after this returns.
            WriteResult result = WriteFile(job.path, bytes);
            ResultQueue::Post([done = std::move(job.done), result = std::move(result),
                               written = std::move(job.bytes)]() mutable {
                if (done) done(std::move(result), std::move(written));
            });
            std::lock_guard<std::mutex> guard(mutex);
            // Lowered after the post, so when Finish returns every result is in the queue.
            --unfinished;
            idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable_any wake;
    std::condition_variable_any idle;
    std::deque<WriteJob> jobs;
    int unfinished = 0;
    std::jthread thread;  // declared last: stopped and joined first
};

Writer& TheWriter() {
    static Writer writer;
    return writer;
}

}  // namespace

void WriteFileAsync(std::filesystem::path path, std::vector<uint8_t> bytes, WriteDone done) {
    // Comes before Add, since the writer may post at once.
    ResultQueue::ExpectResult();
    TheWriter().Add(WriteJob{std::move(path), std::move(bytes), std::move(done)});
}

// Returns at once when nothing is open. The callbacks themselves run at a later poll.
void FinishAsyncWrites() {
    TheWriter().Finish();
}

}  // namespace platform::fs
