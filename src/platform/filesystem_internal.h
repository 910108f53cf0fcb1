#pragma once
// Shared by the file layer's own sources: errno mapping, the fault hooks and the root checks. Not for use
// above the platform layer.

#include "platform/filesystem.h"

namespace platform::fs::detail {

[[nodiscard]] IoError FromErrno(int code);
[[nodiscard]] int ErrnoOf(IoError error);
[[nodiscard]] WriteResult Failure(int code);
[[nodiscard]] WriteResult Failure(const std::error_code& error);
// Counts a step of the point; an errno when a queued fault strikes there.
[[nodiscard]] std::optional<int> TakeFault(Fault fault);
[[nodiscard]] bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder);
[[nodiscard]] std::optional<std::filesystem::path> ResolvedFolders(const std::filesystem::path& path);
[[nodiscard]] bool InsideWritableRoot(const std::filesystem::path& path);
[[nodiscard]] WriteResult RefusedOutsideRoots(const std::filesystem::path& path);
[[nodiscard]] WriteResult RemoveAll(const std::filesystem::path& path);

}  // namespace platform::fs::detail
