#pragma once
// Files: the storage roots of the app, a guard that keeps relative paths inside their root, and whole-file
// reads and writes. Every write goes to a temporary file in the same folder, is flushed to disk and renamed
// into place, so a failed write leaves the old file as it was.
//
// Roots: the application folder (read-only: --data, or the folder laid out next to the executable), the
// application storage (--storage, $XDG_DATA_HOME/tessaric, ~/.local/share/tessaric), the cache
// ($XDG_CACHE_HOME/tessaric, ~/.cache/tessaric), documents ($XDG_DOCUMENTS_DIR/tessaric,
// ~/Documents/tessaric), the device storage standing for the phone's shared storage ("device/" in the
// application storage) and the memory card (only with --card). A root is created when it is first written.
//
// Beyond whole files: folder listings, free space, deleting a folder tree and moving a folder over an
// existing target. Deleting and moving act only inside the writable roots and never follow a symbolic link
// out of them. Tests can set the free space per root and make the next writes or moves fail as a full or
// failing disk would.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// NoSpace stands for ENOSPC and EDQUOT; TargetExists for a target that could not be replaced.
enum class IoError { None, NotFound, NoSpace, Refused, TargetExists, Other };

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
// Creates missing parent folders, writes a temporary file beside the target, fsyncs and renames it into
// place.
[[nodiscard]] WriteResult WriteFile(const std::filesystem::path& path, std::string_view bytes);
[[nodiscard]] WriteResult WriteFile(Root root, std::string_view relative, std::string_view bytes);

struct FolderEntry {
    std::string name;
    bool isFolder = false;  // a folder, or a symbolic link to one
    bool isLink = false;    // a symbolic link
};

struct ListResult {
    IoError error = IoError::None;
    std::string message;
    std::vector<FolderEntry> entries;  // by name; on an error, the entries read before it
    [[nodiscard]] bool Ok() const { return error == IoError::None; }
};

[[nodiscard]] ListResult ListFolder(const std::filesystem::path& folder);

// The modification time of a file in ms since the epoch; none when it does not exist (or cannot be read).
[[nodiscard]] std::optional<int64_t> ModificationTime(const std::filesystem::path& path);

// Bytes free for the app on the volume that holds path (or would hold it: the nearest existing folder above
// it). None when the file system cannot tell.
[[nodiscard]] std::optional<uint64_t> FreeSpace(const std::filesystem::path& path);

// Deletes a folder and everything in it. Symbolic links inside are removed, never followed. Refused for a
// path outside the writable roots, a root itself, or a path whose folders lead out of its root through a
// link.
[[nodiscard]] WriteResult RemoveTree(const std::filesystem::path& folder);

// Moves a folder to a new path, replacing a folder that is there. The old target is renamed aside and removed
// only once the move has succeeded; across volumes the tree is copied under a temporary name beside the
// target, swapped in, and the source removed last. On a failure the old target is back in place. Both paths
// must lie inside the writable roots.
[[nodiscard]] WriteResult MoveFolder(const std::filesystem::path& from, const std::filesystem::path& to);

// Tests: the free space FreeSpace reports for paths inside a root (none: the volume's own figure).
void SetFreeSpaceForTests(Root root, std::optional<uint64_t> bytes);

enum class Fault {
    Write,              // WriteFile fails with the given error before its file is renamed into place
    MoveAcrossVolumes,  // MoveFolder's rename reports another volume, so the tree is copied (error unused)
    MoveCopy,           // the copy across volumes fails with the given error after its first file
};
// Tests: the next operation at that point fails once; several calls queue several failures.
void InjectFault(Fault fault, IoError error = IoError::Other);
// Tests: drops the free-space figures and the faults not yet used.
void ResetTestHooks();

}  // namespace platform::fs
