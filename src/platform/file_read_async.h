#pragma once
// File reads off the frame thread. Whole-file reads serve files too large to read between two frames (the
// asset package); each runs on a thread of its own. Chunked reads serve stored content files, which are
// handed over piece by piece like a download: one reader thread takes them in turn and posts chunks of
// READ_CHUNK_BYTES. Every result reaches its callback through ResultQueue, on the frame thread when the main
// loop polls; a deterministic poll waits for it like for a decode, so a headless run receives a whole file in
// one turn.

#include "platform/filesystem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::fs {

using ReadDone = std::function<void(ReadResult&& result)>;

// Call on the frame thread.
void ReadFileAsync(std::filesystem::path path, ReadDone done);
// Waits until every read started has posted its result (tests; before the process ends).
void FinishAsyncReads();

constexpr size_t READ_CHUNK_BYTES = 256 * 1024;

struct FileChunk {
    IoError error = IoError::None;
    std::string message;  // the reason, when error is set
    std::vector<uint8_t> bytes;
    uint64_t total = 0;  // the file's size, known from the first chunk on
    bool last = false;   // the file is whole (or the read failed)
    [[nodiscard]] bool Ok() const { return error == IoError::None; }
};

using ChunkDone = std::function<void(FileChunk&& chunk)>;

// A chunked read under way. Cancel (or dropping every copy) stops it: nothing more reaches its callback.
class ChunkedRead {
public:
    ChunkedRead() = default;
    ChunkedRead(const ChunkedRead&) = delete;
    ChunkedRead& operator=(const ChunkedRead&) = delete;
    ChunkedRead(ChunkedRead&& other) noexcept = default;
    ChunkedRead& operator=(ChunkedRead&& other) noexcept;
    ~ChunkedRead() { Cancel(); }

    void Cancel();
    [[nodiscard]] bool Active() const;

    struct Job;

private:
    friend ChunkedRead ReadFileChunked(const std::filesystem::path& path, ChunkDone done);
    std::shared_ptr<Job> job;
};

// Reads the file in chunks, in order; the chunk marked last (whole, or with the error) ends the read. A file
// that shrinks while it is read is an error; bytes added after the start are not read. Call on the frame
// thread.
[[nodiscard]] ChunkedRead ReadFileChunked(const std::filesystem::path& path, ChunkDone done);

}  // namespace platform::fs
