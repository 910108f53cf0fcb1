#pragma once
// Files: the storage roots of the app, a guard that keeps relative paths inside their root, and whole-file
// reads and writes. Every write goes to a temporary file in the same folder, is flushed to disk and renamed into
// place, so a failed write leaves the old file as it was.
//
// Roots: the application folder (read-only: --data, or the folder laid out next to the executable), the
// application storage (--storage, $XDG_DATA_HOME/tessaric, ~/.local/share/tessaric), the cache
// ($XDG_CACHE_HOME/tessaric, ~/.cache/tessaric), documents ($XDG_DOCUMENTS_DIR/tessaric, ~/Documents/tessaric),
// the device storage standing for the phone's shared storage ("device/" in the application storage) and the
// memory card (only with --card). A root is created when it is first written.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::fs {

enum class Root { App, Storage, Cache, Documents, Device, Card };

struct RootOptions {
    std::string dataDir;        // --data
    std::string storageDir;     // --storage
    std::string cardDir;        // --card
    std::string executableDir;  // where the default application folder is looked for
};

// Places the roots from the options and the environment. Gives an error text when a writable root cannot be
// placed (no home folder and neither its variable nor its option).
[[nodiscard]] std::optional<std::string> ConfigureRoots(const RootOptions& options);
void ResetRoots();

[[nodiscard]] bool HasRoot(Root root);
// The root's absolute folder; empty when the root is not there (the card without --card).
[[nodiscard]] std::filesystem::path RootPath(Root root);

// Resolves a relative path inside a root. Refuses absolute paths, ".." parts, empty names and NUL bytes,
// logging "Refused path outside storage; " + the path; a trailing "/" names a folder.
[[nodiscard]] std::optional<std::filesystem::path> Resolve(Root root, std::string_view relative);
// The check alone, without a root.
[[nodiscard]] bool IsSafeRelativePath(std::string_view relative);

enum class IoError { None, NotFound, NoSpace, Refused, Other };

struct ReadResult {
    IoError error = IoError::None;
    std::string bytes;
    std::string message;  // the reason, when error is set
    [[nodiscard]] bool Ok() const { return error == IoError::None; }
};

struct WriteResult {
    IoError error = IoError::None;
    std::string message;
    [[nodiscard]] bool Ok() const { return error == IoError::None; }
};

[[nodiscard]] ReadResult ReadFile(const std::filesystem::path& path);
[[nodiscard]] ReadResult ReadFile(Root root, std::string_view relative);
// Creates missing parent folders, writes a temporary file beside the target, fsyncs and renames it into place.
[[nodiscard]] WriteResult WriteFile(const std::filesystem::path& path, std::string_view bytes);
[[nodiscard]] WriteResult WriteFile(Root root, std::string_view relative, std::string_view bytes);

}  // namespace platform::fs
