#include "platform/result_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {
namespace {

struct QueueState {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> ready;
    int outstanding = 0;
};

QueueState& State() {
    static QueueState state;
    return state;
}

}  // namespace

void ResultQueue::ExpectResult() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    ++state.outstanding;
}

void ResultQueue::Post(std::function<void()> deliver) {
    auto& state = State();
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        state.ready.push_back(std::move(deliver));
        if (state.outstanding > 0) --state.outstanding;
    }
    state.posted.notify_all();
}

int ResultQueue::Poll(bool waitForExpected) {
    auto& state = State();
    std::deque<std::function<void()>> batch;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        if (waitForExpected) state.posted.wait(lock, [&state] { return state.outstanding == 0; });
        batch.swap(state.ready);
    }
    int count = 0;
    for (auto& deliver : batch) {
        if (deliver) deliver();
        ++count;
    }
    return count;
}

int ResultQueue::Outstanding() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    return state.outstanding;
}

void ResultQueue::Reset() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.ready.clear();
    state.outstanding = 0;
}

}  // namespace platform
