#pragma once
// The one hand-over point from platform worker threads to the frame thread. Workers post a callback when their
// job is done; the main loop polls the queue once per turn and runs the callbacks there, in the order posted.
// Image decodes and asynchronous file reads share it. Nothing above src/platform/ sees a thread.

#include <functional>

namespace platform {

class ResultQueue {
public:
    // A job whose result will be posted was started (call on the frame thread, before handing the job over).
    static void ExpectResult();
    // From any thread: the result of an expected job, to be run on the frame thread.
    static void Post(std::function<void()> deliver);
    // On the frame thread: runs what was posted. With waitForExpected it first waits until every job that was
    // expected before the call has posted (deterministic headless runs). Returns the number of callbacks run.
    static int Poll(bool waitForExpected = false);
    // Jobs expected and not yet posted.
    [[nodiscard]] static int Outstanding();
    // Drops everything posted and forgets expected jobs (tests; after the pools are stopped).
    static void Reset();
};

}  // namespace platform
