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
// existing target, in place or across volumes on a worker thread. Deleting and moving act only inside the
// writable roots and never follow a symbolic link out of them. A move that a crash cut short leaves only
// reserved names beside the folder, which recovery resolves so that the folder is whole in its old or its new
// place. Tests can set the free space per root and make chosen writes, copies, renames or fsyncs fail as a
// full or failing disk would, or end the process there.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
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
enum class IoError { None, NotFound, NoSpace, Refused, TargetExists, Cancelled, Other };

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

// Moves a folder to a new path, replacing a folder that is there. On one volume the old target is renamed
// aside, the source renamed into place and the old target removed. Across volumes the tree (regular files and
// folders; links, devices and sockets are logged and left) is copied under a reserved name beside the target
// and every file and folder of the copy is flushed; then the old target steps aside, the copy takes its name,
// the old target is removed, and only then the source is renamed aside and removed. On a failure the old
// target is back in place and the source whole. Both paths must lie inside the writable roots.
[[nodiscard]] WriteResult MoveFolder(const std::filesystem::path& from, const std::filesystem::path& to);

// The reserved names beside a folder NAME while it moves: ".tessaric-move." + NAME + ".part" (a copy under
// way), ".old" (a replaced target), ".del" (a source being removed). No content folder begins with ".".
inline constexpr std::string_view MOVE_PREFIX = ".tessaric-move.";
[[nodiscard]] bool IsReservedMoveName(std::string_view name);

// Whether a folder at from can be renamed into the folder that holds to (one device). A queued
// MoveAcrossVolumes fault is taken and answers false.
[[nodiscard]] bool SameVolume(const std::filesystem::path& from, const std::filesystem::path& to);

// Resolves what interrupted moves left in one folder: a copy under way and a source being removed go; a
// replaced target goes when its name exists and takes its name back when not. Gives how many it resolved.
int RecoverInterruptedMoves(const std::filesystem::path& place);

// A move across volumes under way on a worker thread. Its result reaches the handle on the frame thread
// (ResultQueue); Cancel stops the copy before its next file, removes the copy and gives Cancelled, while a
// swap under way completes. Dropping the handle lets the move finish unobserved.
class TreeMove {
public:
    struct Job;
    TreeMove() = default;
    explicit TreeMove(std::shared_ptr<Job> started) : job(std::move(started)) {}
    [[nodiscard]] bool Started() const { return job != nullptr; }
    // Started and its result not handed over yet.
    [[nodiscard]] bool Active() const;
    // Once handed over.
    [[nodiscard]] std::optional<WriteResult> Result() const;
    [[nodiscard]] uint64_t BytesCopied() const;
    void Cancel();

private:
    std::shared_ptr<Job> job;
};

// Call on the frame thread. The move always copies, as across volumes.
[[nodiscard]] TreeMove MoveTreeAsync(const std::filesystem::path& from, const std::filesystem::path& to);
// Waits until every worker move has posted its result (tests; before the process ends).
void FinishTreeMoves();

// Tests: the free space FreeSpace reports for paths inside a root (none: the volume's own figure).
void SetFreeSpaceForTests(Root root, std::optional<uint64_t> bytes);

enum class Fault {
    Write,              // WriteFile fails before its file is renamed into place
    MoveAcrossVolumes,  // MoveFolder or SameVolume sees another volume, so the tree is copied (error unused)
    MoveCopy,           // a file copy of a move across volumes
    Rename,             // a rename of a move: the aside rename, the swap, the source's removal rename
    Fsync,              // a flush of a copied file or folder
};
// Tests: the nth step of that point from now on fails with the error, or with crash ends the process there
// with status 70 (no exiting event). Several calls queue several failures, counted one after the other.
void InjectFault(Fault fault, IoError error = IoError::Other, int nth = 1, bool crash = false);
// Tests: drops the free-space figures and the faults not yet used.
void ResetTestHooks();

}  // namespace platform::fs
