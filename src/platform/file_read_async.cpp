#include "platform/file_read_async.h"

#include "platform/result_queue.h"

#include <mutex>
#include <thread>
#include <vector>

namespace platform::fs {
namespace {

struct Readers {
    std::mutex mutex;
    std::vector<std::jthread> threads;  // joined when the process ends, while the result queue still exists
};

Readers& State() {
    static Readers readers;
    return readers;
}

}  // namespace

void ReadFileAsync(std::filesystem::path path, ReadDone done) {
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

void FinishAsyncReads() {
    std::vector<std::jthread> finished;
    {
        Readers& readers = State();
        std::lock_guard<std::mutex> guard(readers.mutex);
        finished.swap(readers.threads);
    }
    finished.clear();  // joins
}

}  // namespace platform::fs
