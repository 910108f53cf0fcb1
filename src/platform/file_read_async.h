#pragma once
// Whole-file reads off the frame thread, for files too large to read between two frames (the asset package).
// Each read runs on a thread of its own and its result reaches its callback through ResultQueue, on the frame
// thread when the main loop polls; a deterministic poll waits for it like for a decode.

#include "platform/filesystem.h"

#include <functional>

namespace platform::fs {

using ReadDone = std::function<void(ReadResult&& result)>;

// Call on the frame thread.
void ReadFileAsync(std::filesystem::path path, ReadDone done);
// Waits until every read started has posted its result (tests; before the process ends).
void FinishAsyncReads();

}  // namespace platform::fs
