#pragma once
// The one hand-over point from platform worker threads to the frame thread. Workers post a callback when
// their job is done; the main loop polls the queue once per turn and runs the callbacks there, in the order
// posted. Image decodes and asynchronous file reads and writes share it. Nothing above src/platform/ sees a
// thread.
//
// Decoded pictures are posted paced: each is a copy into an atlas on the frame thread, and a whole level of
// them arriving together would make one long turn, so a turn runs only its share of them (a fixed number of
// their pixels, or a time) and leaves the rest, in order, to the next turns.

#include <cstdint>
#include <functional>

namespace platform {

// A turn's share of paced results: with `weight` above 0, no further one once the weights of those run reach
// it; with `milliseconds` above 0, none once that much time has passed in the turn's paced results. A turn
// always runs at least one.
struct PacedShare {
    int64_t weight = 0;
    double milliseconds = 0;
};

class ResultQueue {
public:
    // A job whose result will be posted was started (call on the frame thread, before handing the job over).
    static void ExpectResult();
    // From any thread: the result of an expected job, to be run on the frame thread.
    static void Post(std::function<void()> deliver);
    // The same for a result that may wait for a later turn (a decoded picture), with its weight (its pixels).
    static void PostPaced(std::function<void()> deliver, int64_t weight);
    // On the frame thread: runs what was posted, then the turn's share of paced results. With waitForExpected
    // it first waits until every job that was expected before the call has posted (deterministic headless
    // runs). Returns the number of callbacks run.
    static int Poll(bool waitForExpected = false, PacedShare share = {});
    // Jobs expected and not yet posted.
    [[nodiscard]] static int Outstanding();
    // Paced results posted and not yet run.
    [[nodiscard]] static int Waiting();
    // Drops everything posted and forgets expected jobs (tests; after the pools are stopped).
    static void Reset();
};

}  // namespace platform
