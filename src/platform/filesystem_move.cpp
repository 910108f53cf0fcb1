// Moving a folder over a same-named one, in place or across volumes, on the frame thread or a worker, and the
// recovery of moves that a crash cut short. Every step that could leave a half-made tree works under a
// reserved name, so that a listing of the place never takes a leftover for a content folder.
#include "platform/filesystem.h"
#include "platform/filesystem_internal.h"

#include "platform/log.h"
#include "platform/result_queue.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform::fs {

namespace stdfs = std::filesystem;
using namespace detail;

// Shared by the handle, the worker and the posted result, so it outlives a dropped handle. While
// the copy runs, the two threads communicate only through the atomics.
struct TreeMove::Job {
    stdfs::path from;
    stdfs::path to;
    std::atomic<bool> cancelled{false};
    std::atomic<uint64_t> bytesCopied{0};
    // Frame thread only.
    bool delivered = false;
    // Holds the outcome only once delivered is true; before that it reads as a success.
    WriteResult result;
};

namespace {

constexpr std::string_view PART = ".part";
constexpr std::string_view OLD = ".old";
constexpr std::string_view DEL = ".del";

// Stays in the folder's own parent, so renaming to or from it does not cross volumes: /s/alps with
// ".old" gives /s/.tessaric-move.alps.old. Needs a path without a trailing separator, as
// ResolvedFolders gives it.
stdfs::path Reserved(const stdfs::path& folder, std::string_view kind) {
    return folder.parent_path() / (std::string(MOVE_PREFIX) + folder.filename().string() + std::string(kind));
}

// The counted rename. With a target present, CopyAndSwap takes three steps of this fault point:
// aside, swap, source. Without one, the swap is the first. Restore and the recovery call ::rename
// directly, so a queued fault does not hit them.
WriteResult Rename(const stdfs::path& from, const stdfs::path& to) {
    if (const auto code = TakeFault(Fault::Rename)) return Failure(*code);
    if (::rename(from.c_str(), to.c_str()) != 0) return Failure(errno);
    return WriteResult{};
}

WriteResult Flush(const stdfs::path& path, bool folder) {
    if (const auto code = TakeFault(Fault::Fsync)) return Failure(*code);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return Failure(errno);
    const int result = ::fsync(fd);
    // Saved at once, because close may overwrite errno.
    const int code = errno;
    ::close(fd);
    return result == 0 ? WriteResult{} : Failure(code);
}

// Null pointers mean a move that cannot be cancelled and is not counted, as MoveFolder runs it.
// The pointers are borrowed from a Job, which the worker's captured handle keeps alive.
struct CopyControl {
    const std::atomic<bool>* cancelled = nullptr;
    std::atomic<uint64_t>* bytesCopied = nullptr;
};

// Starts writing a copied file back to the disk without waiting, so that its flush later finds little to do
// while the next files are copied.
void StartWriteBack(const stdfs::path& file) {
    // Only a head start, so failures are ignored: Flush syncs the same file later and reports
    // them. Offset 0 with length 0 covers the whole file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

// Regular files and folders only; links are never followed. Each file and folder of the copy is flushed
// before the copy counts as made.
WriteResult CopyTree(const stdfs::path& from, const stdfs::path& to, const CopyControl& control) {
    // On an error or a cancel the partial copy stays where it is; CopyAndSwap removes it.
    std::error_code error;
    stdfs::create_directory(to, error);
    if (error) return Failure(error);
    // Filled parents first, beginning with the top folder, which the iteration below does not
    // yield.
    std::vector<stdfs::path> folders{to};
    std::vector<stdfs::path> files;
    stdfs::recursive_directory_iterator it(from, error);
    for (; !error && it != stdfs::recursive_directory_iterator(); it.increment(error)) {
        if (control.cancelled && control.cancelled->load()) return WriteResult{IoError::Cancelled, "cancelled"};
        const stdfs::path target = to / it->path().lexically_relative(from);
        // The status of the entry itself, so a link lands in the logging branch even when it
        // points to a file or folder.
        const stdfs::file_status status = it->symlink_status(error);
        if (error) break;
        if (stdfs::is_directory(status)) {
            stdfs::create_directory(target, error);
            folders.push_back(target);
        } else if (stdfs::is_regular_file(status)) {
            if (const auto code = TakeFault(Fault::MoveCopy)) return Failure(*code);
            stdfs::copy_file(it->path(), target, error);
            if (error) break;
            StartWriteBack(target);
            files.push_back(target);
            if (control.bytesCopied) control.bytesCopied->fetch_add(stdfs::file_size(target, error));
            error.clear();
        } else {
            Log("Not moved, not a file or folder; " + it->path().string());
        }
        if (error) break;
    }
    if (error) return Failure(error);
    // Flushed only after everything is copied, which gives the write-back started above time to
    // work. A cancel is still honoured before each file.
    for (const stdfs::path& file : files) {
        if (control.cancelled && control.cancelled->load()) return WriteResult{IoError::Cancelled, "cancelled"};
        if (WriteResult flushed = Flush(file, false); !flushed.Ok()) return flushed;
    }
    // In reverse order, so a folder is flushed after the folders inside it. From here on a cancel
    // has no effect.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        if (WriteResult flushed = Flush(*folder, true); !flushed.Ok()) return flushed;
    }
    return WriteResult{};
}

// A failure is only logged, since the moved folder is already in place. What stays has a reserved
// name, and RecoverInterruptedMoves tries again to remove it.
void RemoveLogged(const stdfs::path& path, const char* what) {
    if (const WriteResult removed = RemoveAll(path); !removed.Ok()) {
        Log(std::string("Error while moving: ") + what + " stays; " + path.string() + ": " + removed.message);
    }
}

// Filled by Check and relied on by the later steps: links of the parent folders resolved, no
// trailing separator, and neither path inside the other.
struct Checked {
    stdfs::path from;
    stdfs::path to;
};

// Gives a result when the move must not start, and none when it may go on.
std::optional<WriteResult> Check(const stdfs::path& fromPath, const stdfs::path& toPath, Checked& out) {
    if (!InsideWritableRoot(fromPath)) return RefusedOutsideRoots(fromPath);
    if (!InsideWritableRoot(toPath)) return RefusedOutsideRoots(toPath);
    out.from = *ResolvedFolders(fromPath);
    out.to = *ResolvedFolders(toPath);
    std::error_code error;
    // Looks at the link itself, so a link to a folder is answered with NotFound like a missing
    // source.
    if (!stdfs::is_directory(stdfs::symlink_status(out.from, error))) return Failure(ENOENT);
    // A target inside the source would be copied into itself; a source inside the target would
    // step aside together with it. Equal paths are caught too, as IsWithin accepts them.
    if (IsWithin(out.to, out.from) || IsWithin(out.from, out.to)) return Failure(EINVAL);
    // Makes only the parent. The target itself must stay absent, since SetAside takes its
    // existence as a sign that there is something to keep.
    stdfs::create_directories(out.to.parent_path(), error);
    if (error) return Failure(error);
    return std::nullopt;
}

bool Exists(const stdfs::path& path) {
    std::error_code error;
    // Does not follow a link, so a dangling one still counts as occupying the name.
    return stdfs::exists(stdfs::symlink_status(path, error));
}

// The old target steps aside; a stale aside copy of a target that is whole again goes first.
WriteResult SetAside(const stdfs::path& to, const stdfs::path& old, bool& asideMade) {
    asideMade = false;
    // With no target, an aside copy is left alone, as it may be all that a crash left of the
    // folder.
    if (!Exists(to)) return WriteResult{};
    if (Exists(old)) {
        if (WriteResult removed = RemoveAll(old); !removed.Ok()) return removed;
    }
    if (WriteResult renamed = Rename(to, old); !renamed.Ok()) return renamed;
    // Tells the callers whether Restore has something to put back and whether an old copy is to be
    // removed at the end.
    asideMade = true;
    return WriteResult{};
}

// Passes the first failure through unchanged, so the caller learns the real cause. If the way back
// fails too, the old target keeps its reserved name and recovery can return it, as its own name is
// free.
WriteResult Restore(const stdfs::path& to, const stdfs::path& old, bool asideMade, WriteResult failure) {
    if (asideMade && ::rename(old.c_str(), to.c_str()) != 0) {
        Log("Error while moving " + old.string() + " back to " + to.string() + ": " + std::strerror(errno));
    }
    return failure;
}

// At each step the old or the new folder is whole. A crash during the copy leaves ".part", which
// recovery drops. Between the aside rename and the swap, recovery drops ".part" and gives ".old"
// its name back, with the source still there. After the swap it only has to remove ".old" or
// ".del".
WriteResult CopyAndSwap(const Checked& c, const CopyControl& control) {
    const stdfs::path part = Reserved(c.to, PART);
    const stdfs::path old = Reserved(c.to, OLD);
    // Left by an earlier crash. Clearing it first keeps its files from mixing with the new copy.
    if (Exists(part)) {
        if (WriteResult removed = RemoveAll(part); !removed.Ok()) return removed;
    }
    if (WriteResult copy = CopyTree(c.from, part, control); !copy.Ok()) {
        (void)RemoveAll(part);
        return copy;
    }
    bool asideMade = false;
    if (WriteResult aside = SetAside(c.to, old, asideMade); !aside.Ok()) {
        (void)RemoveAll(part);
        return aside;
    }
    if (WriteResult swapped = Rename(part, c.to); !swapped.Ok()) {
        (void)RemoveAll(part);
        return Restore(c.to, old, asideMade, swapped);
    }
    (void)Flush(c.to.parent_path(), true);
    // Comes after the flush of the parent folder, so that the swap is sent to disk before the old
    // copy goes.
    if (asideMade) RemoveLogged(old, "the old copy");
    // The source goes last, under its reserved name, so that a crash leaves either it or nothing.
    const stdfs::path del = Reserved(c.from, DEL);
    if (WriteResult renamed = Rename(c.from, del); !renamed.Ok()) {
        Log("Error while moving " + c.from.string() + ": the source stays; " + renamed.message);
        // Still a success, as the target is complete; the folder then exists in both places.
        return WriteResult{};
    }
    RemoveLogged(del, "the moved source");
    return WriteResult{};
}

// Moves by renaming alone. When the kernel answers EXDEV, the old target is put back,
// acrossVolumes is set, and MoveFolder discards this failure and copies instead.
WriteResult RenameInPlace(const Checked& c, bool& acrossVolumes) {
    const stdfs::path old = Reserved(c.to, OLD);
    bool asideMade = false;
    if (WriteResult aside = SetAside(c.to, old, asideMade); !aside.Ok()) return aside;
    if (const auto code = TakeFault(Fault::Rename)) return Restore(c.to, old, asideMade, Failure(*code));
    if (::rename(c.from.c_str(), c.to.c_str()) != 0) {
        // Kept as a raw errno, because Restore may change errno and FromErrno would turn EXDEV
        // into Other.
        const int code = errno;
        acrossVolumes = code == EXDEV;
        return Restore(c.to, old, asideMade, Failure(code));
    }
    if (asideMade) RemoveLogged(old, "the old copy");
    return WriteResult{};
}

// A jthread joins when destroyed, so clearing the list, or destroying it at process exit, waits
// for running moves.
struct Workers {
    std::mutex mutex;
    std::vector<std::jthread> threads;
};

Workers& MoveWorkers() {
    static Workers workers;
    return workers;
}

bool EndsWith(std::string_view text, std::string_view end) {
    // The size test comes first, as the subtraction would wrap around for a text shorter than the
    // ending.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

// Tries the cheap rename first and copies only when the volumes differ. Any other failure of the
// rename is final and is returned as it is.
WriteResult MoveFolder(const stdfs::path& fromPath, const stdfs::path& toPath) {
    Checked c;
    if (auto refused = Check(fromPath, toPath, c)) return *refused;
    bool acrossVolumes = TakeFault(Fault::MoveAcrossVolumes).has_value();
    if (!acrossVolumes) {
        WriteResult renamed = RenameInPlace(c, acrossVolumes);
        if (!acrossVolumes) return renamed;
    }
    return CopyAndSwap(c, CopyControl{});
}

bool IsReservedMoveName(std::string_view name) {
    return name.starts_with(MOVE_PREFIX);
}

bool SameVolume(const stdfs::path& from, const stdfs::path& to) {
    if (TakeFault(Fault::MoveAcrossVolumes)) return false;
    struct stat source {};
    struct stat target {};
    stdfs::path folder = to.parent_path();
    // The parent may not exist yet, so the nearest existing folder stands for it: for /card/a/maps
    // with only /card there, /card is compared.
    while (!Exists(folder) && folder.has_parent_path() && folder != folder.parent_path()) {
        folder = folder.parent_path();
    }
    // When either side cannot be examined the answer is true; MoveFolder still finds out by itself
    // through EXDEV.
    if (::stat(from.c_str(), &source) != 0 || ::stat(folder.c_str(), &target) != 0) return true;
    return source.st_dev == target.st_dev;
}

// Must not run on a folder where a move is under way, as its ".part" would be taken for a leftover
// and deleted.
int RecoverInterruptedMoves(const stdfs::path& place) {
    // Read in full before the first change, so renames and removals do not disturb the iteration.
    const ListResult listing = ListFolder(place);
    int resolved = 0;
    for (const FolderEntry& entry : listing.entries) {
        const std::string_view name = entry.name;
        if (!IsReservedMoveName(name)) continue;
        const stdfs::path leftover = place / entry.name;
        if (!InsideWritableRoot(leftover)) continue;
        std::string_view base = name.substr(MOVE_PREFIX.size());
        WriteResult done;
        if (EndsWith(base, PART) || EndsWith(base, DEL)) {
            done = RemoveAll(leftover);
        } else if (EndsWith(base, OLD)) {
            base.remove_suffix(OLD.size());
            const stdfs::path original = place / std::string(base);
            // For ".tessaric-move.alps.old" the base is "alps". An empty base would make the
            // original the place itself, so such a leftover is removed instead of renamed.
            if (base.empty() || Exists(original)) {
                done = RemoveAll(leftover);
            } else if (::rename(leftover.c_str(), original.c_str()) != 0) {
                done = Failure(errno);
            }
        } else {
            // A reserved name with another ending is neither touched nor counted.
            continue;
        }
        if (done.Ok()) {
            ++resolved;
            Log("Recovered an interrupted move; " + leftover.string());
        } else {
            Log("Error while recovering a move; " + leftover.string() + ": " + done.message);
        }
    }
    return resolved;
}

bool TreeMove::Active() const {
    return job && !job->delivered;
}

std::optional<WriteResult> TreeMove::Result() const {
    if (!job || !job->delivered) return std::nullopt;
    return job->result;
}

uint64_t TreeMove::BytesCopied() const {
    // Grows by a whole file at a time, once that file is copied.
    return job ? job->bytesCopied.load() : 0;
}

void TreeMove::Cancel() {
    // Only sets a flag that CopyTree looks at between files; the handle stays active until the
    // result arrives.
    if (job) job->cancelled = true;
}

TreeMove MoveTreeAsync(const stdfs::path& from, const stdfs::path& to) {
    auto job = std::make_shared<TreeMove::Job>();
    job->from = from;
    job->to = to;
    Checked c;
    // Runs on the calling thread, so the worker does not read the table of roots. A refusal is
    // delivered at once, without a thread or the queue.
    if (auto refused = Check(from, to, c)) {
        job->delivered = true;
        job->result = *refused;
        return TreeMove(job);
    }
    // Announced before the thread starts, so that its Post cannot come first.
    ResultQueue::ExpectResult();
    Workers& workers = MoveWorkers();
    std::lock_guard<std::mutex> guard(workers.mutex);
    // Captures by value: the job stays alive and the checked paths do not depend on this call's
    // locals.
    workers.threads.emplace_back([job, c] {
        WriteResult result = CopyAndSwap(c, CopyControl{&job->cancelled, &job->bytesCopied});
        // The result and the flag are set inside the posted function, not by the worker, so they
        // need no lock.
        ResultQueue::Post([job, result = std::move(result)]() mutable {
            job->result = std::move(result);
            job->delivered = true;
        });
    });
    return TreeMove(job);
}

void FinishTreeMoves() {
    std::vector<std::jthread> threads;
    {
        Workers& workers = MoveWorkers();
        std::lock_guard<std::mutex> guard(workers.mutex);
        // Takes the threads out under the lock and joins them after it is released, so the wait
        // does not block a new move from starting. Their results are then posted, but reach the
        // handles only when the queue runs them.
        threads.swap(workers.threads);
    }
    threads.clear();
}

}  // namespace platform::fs
