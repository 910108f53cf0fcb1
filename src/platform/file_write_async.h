#pragma once
// Whole-file writes off the frame thread, for files too large to write between two frames (a downloaded
// content file copied into storage). Each is WriteFile (a temporary file beside the target, flushed and
// renamed into place), run on one writer thread that takes the writes in the order they were asked for. The
// bytes travel to the writer and come back with the result, which reaches its callback through ResultQueue on
// the frame thread when the main loop polls; a deterministic poll waits for it like for a decode.

#include "platform/filesystem.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace platform::fs {

using WriteDone = std::function<void(WriteResult&& result, std::vector<uint8_t>&& bytes)>;

// Call on the frame thread.
void WriteFileAsync(std::filesystem::path path, std::vector<uint8_t> bytes, WriteDone done);
// Waits until every write asked for has posted its result (tests; before the process ends).
void FinishAsyncWrites();

}  // namespace platform::fs
