#include "platform/result_queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {
namespace {

struct QueueState {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> ready;
    std::deque<std::function<void()>> paced;
    int outstanding = 0;
};

QueueState& State() {
    static QueueState state;
    return state;
}

void Add(std::deque<std::function<void()>> QueueState::*lane, std::function<void()> deliver) {
    auto& state = State();
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        (state.*lane).push_back(std::move(deliver));
        if (state.outstanding > 0) --state.outstanding;
    }
    state.posted.notify_all();
}

// The next paced result of the turn, or none once its share is run.
std::function<void()> NextPaced(const PacedShare& share, int run, std::chrono::steady_clock::time_point start,
                                bool& found) {
    found = false;
    if (run > 0 && share.results > 0 && run >= share.results) return {};
    if (run > 0 && share.milliseconds > 0 &&
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >=
            share.milliseconds)
        return {};
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    if (state.paced.empty()) return {};
    found = true;
    std::function<void()> deliver = std::move(state.paced.front());
    state.paced.pop_front();
    return deliver;
}

}  // namespace

void ResultQueue::ExpectResult() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    ++state.outstanding;
}

void ResultQueue::Post(std::function<void()> deliver) {
    Add(&QueueState::ready, std::move(deliver));
}

void ResultQueue::PostPaced(std::function<void()> deliver) {
    Add(&QueueState::paced, std::move(deliver));
}

int ResultQueue::Poll(bool waitForExpected, PacedShare share) {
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
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0;; ++run) {
        bool found = false;
        std::function<void()> deliver = NextPaced(share, run, start, found);
        if (!found) break;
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

int ResultQueue::Waiting() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    return static_cast<int>(state.paced.size());
}

void ResultQueue::Reset() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.ready.clear();
    state.paced.clear();
    state.outstanding = 0;
}

}  // namespace platform
