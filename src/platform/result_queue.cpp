/*
 * Collects finished callbacks from the posting threads in two queues behind one mutex and runs
 * them on the thread that calls Poll. Each post also lowers the count of expected jobs, which a
 * waiting Poll watches. A turn takes the plain queue as one batch, then paced results singly until
 * its share is used up. Callbacks run with the mutex released, so they can post or expect further
 * results themselves.
 */
#include "platform/result_queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace platform {
namespace {

struct Paced {
    std::function<void()> deliver;
    int64_t weight = 0;
};

struct QueueState {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> ready;
    std::deque<Paced> paced;
    int outstanding = 0;
};

QueueState& State() {
    static QueueState state;
    return state;
}

template <typename Entry>
void Add(std::deque<Entry> QueueState::*lane, Entry entry) {
    auto& state = State();
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        (state.*lane).push_back(std::move(entry));
        // Lowered under the same lock as the push, so a Poll that sees zero also finds the result
        // in its queue. An unannounced post leaves a count of zero alone.
        if (state.outstanding > 0) --state.outstanding;
    }
    state.posted.notify_all();
}

// The next paced result of the turn, or none once its share is run.
std::optional<Paced> NextPaced(const PacedShare& share, int run, int64_t weight,
                               std::chrono::steady_clock::time_point start) {
    // Tested before the next one is taken, so the total may overshoot: with a share of 100 and
    // weights of 60, the second runs at 60 and the third is held back at 120.
    if (run > 0 && share.weight > 0 && weight >= share.weight) return std::nullopt;
    if (run > 0 && share.milliseconds > 0 &&
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >=
            share.milliseconds)
        return std::nullopt;
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    if (state.paced.empty()) return std::nullopt;
    Paced next = std::move(state.paced.front());
    state.paced.pop_front();
    return next;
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

void ResultQueue::PostPaced(std::function<void()> deliver, int64_t weight) {
    Add(&QueueState::paced, Paced{std::move(deliver), weight});
}

int ResultQueue::Poll(bool waitForExpected, PacedShare share) {
    auto& state = State();
    std::deque<std::function<void()>> batch;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        if (waitForExpected) state.posted.wait(lock, [&state] { return state.outstanding == 0; });
        // A plain result posted by one of these callbacks lands in the emptied queue and waits for
        // the next Poll.
        batch.swap(state.ready);
    }
    int count = 0;
    for (auto& deliver : batch) {
        if (deliver) deliver();
        ++count;
    }
    const auto start = std::chrono::steady_clock::now();
    int64_t weight = 0;
    // With both limits at 0 this goes on until the paced queue is empty, including results posted
    // meanwhile.
    for (int run = 0;; ++run) {
        std::optional<Paced> next = NextPaced(share, run, weight, start);
        if (!next) break;
        weight += next->weight;
        if (next->deliver) next->deliver();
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
