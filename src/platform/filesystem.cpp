/*
 * Gives the app its file access: a table of root folders, whole-file reads and writes, listings,
 * free space and tree deletion. ConfigureRoots has to fill the shared table first; until then
 * every root counts as absent and Resolve refuses each path. Calls that take a Root pass through
 * Resolve, which checks the text of the relative path, and go on to the overload for a full path.
 * Deletion is guarded differently, by resolving links and comparing the result with the writable
 * roots. A second shared state, the test hooks, can make chosen steps fail or replace the
 * free-space figures.
 */
#include "platform/filesystem.h"
#include "platform/filesystem_internal.h"

#include "platform/log.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {

namespace stdfs = std::filesystem;

namespace {

// Both arrays are indexed by Slot and need one element per Root value. The flag alone decides
// whether a root exists; HasRoot does not look at the path.
struct Roots {
    std::array<stdfs::path, 6> paths;
    std::array<bool, 6> present{};
};

Roots& State() {
    static Roots roots;
    return roots;
}

struct QueuedFault {
    Fault fault;
    IoError error;
    int countdown;  // steps of that point until it strikes
    bool crash;
};

// Worker moves reach the faults too, hence the lock.
struct TestHooks {
    // A figure set here outranks the volume's own in FreeSpace, but only while its root is
    // present.
    std::array<std::optional<uint64_t>, 6> freeSpace;
    std::mutex mutex;
    std::deque<QueuedFault> faults;
};

TestHooks& Hooks() {
    static TestHooks hooks;
    return hooks;
}

// App is left out, which keeps InsideWritableRoot from accepting a path that lies only in the
// application folder.
constexpr Root WRITABLE_ROOTS[] = {Root::Storage, Root::Cache, Root::Documents, Root::Device, Root::Card};

// The enumerator's position is the array index, so a new Root value needs the arrays in Roots and
// TestHooks to grow with it.
size_t Slot(Root root) {
    return static_cast<size_t>(root);
}

// An XDG variable counts only when it holds an absolute path.
std::optional<stdfs::path> AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return stdfs::path(value);
}

std::optional<stdfs::path> Home() {
    const char* home = std::getenv("HOME");
    // A relative HOME counts as none, since roots built on it would change with the working
    // directory.
    if (home == nullptr || home[0] != '/') return std::nullopt;
    return stdfs::path(home);
}

stdfs::path Absolute(const std::string& dir) {
    std::error_code error;
    // A relative option is tied to the working directory of this moment, so a later change of
    // directory does not move the root. From /srv, "x/../data" becomes /srv/data. If that
    // directory cannot be read, the text is kept as given.
    stdfs::path path = stdfs::absolute(dir, error);
    return error ? stdfs::path(dir) : path.lexically_normal();
}

}  // namespace

namespace detail {

// Codes outside the three groups become Other, EXDEV among them, so a caller that must tell those
// apart has to look at the errno before it is converted.
IoError FromErrno(int code) {
    if (code == ENOSPC || code == EDQUOT) return IoError::NoSpace;
    if (code == ENOENT || code == ENOTDIR) return IoError::NotFound;
    if (code == EEXIST || code == ENOTEMPTY) return IoError::TargetExists;
    return IoError::Other;
}

WriteResult Failure(int code) {
    return WriteResult{FromErrno(code), std::strerror(code)};
}

WriteResult Failure(const std::error_code& error) {
    // On POSIX, std::filesystem reports system errors with errno numbers, so the value can go
    // through the same mapping.
    return WriteResult{FromErrno(error.value()), error.message()};
}

// The errno an injected fault stands for.
int ErrnoOf(IoError error) {
    switch (error) {
        case IoError::NoSpace:
            return ENOSPC;
        case IoError::NotFound:
            return ENOENT;
        case IoError::TargetExists:
            return EEXIST;
        case IoError::Refused:
            return EACCES;
        default:
            return EIO;
    }
}

// Counts a step of that point; the first queued fault of the point strikes when its count runs out.
std::optional<int> TakeFault(Fault fault) {
    TestHooks& hooks = Hooks();
    std::lock_guard<std::mutex> guard(hooks.mutex);
    const auto found = std::find_if(hooks.faults.begin(), hooks.faults.end(),
                                    [fault](const QueuedFault& f) { return f.fault == fault; });
    // Each step that finds an entry lowers its count, strike or not. With counts 2 and 1 queued
    // for one point, the first step passes, the second fails on the first entry, and the third
    // fails on the second entry.
    if (found == hooks.faults.end() || --found->countdown > 0) return std::nullopt;
    // _exit runs no destructors or exit handlers, so temporary files and half-made trees stay on
    // disk as after a real crash.
    if (found->crash) ::_exit(70);
    const int code = ErrnoOf(found->error);
    hooks.faults.erase(found);
    return code;
}

// Compares whole components, not characters, so /data/app2 is not within /data/app. Equal paths
// count as within; a caller that needs strict containment tests for equality itself. The disk is
// not consulted, so both paths should be normalised beforehand.
bool IsWithin(const stdfs::path& path, const stdfs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty() && std::next(f) == folder.end()) break;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

// The path with its folders' links resolved; none for a relative path. A trailing separator is dropped.
std::optional<stdfs::path> ResolvedFolders(const stdfs::path& path) {
    stdfs::path normal = path.lexically_normal();
    if (!normal.is_absolute()) return std::nullopt;
    // "/s/a/" ends in an empty component; without this step its parent would be /s/a and the final
    // name empty.
    if (normal.filename().empty()) normal = normal.parent_path();
    std::error_code error;
    // Only the parent is resolved. The last component stays as written, so a link given as the
    // path is itself moved or deleted, not what it points to. Folders that do not exist yet are
    // accepted.
    const stdfs::path parent = stdfs::weakly_canonical(normal.parent_path(), error);
    if (error) return std::nullopt;
    return parent / normal.filename();
}

// Deleting and moving stay strictly inside a writable root, also after the links of the folders above.
bool InsideWritableRoot(const stdfs::path& path) {
    const auto resolved = ResolvedFolders(path);
    if (!resolved) return false;
    for (const Root root : WRITABLE_ROOTS) {
        if (!HasRoot(root)) continue;
        std::error_code error;
        // The root gets the same link resolution as the path; otherwise a root reached through a
        // link would not match paths inside it.
        const stdfs::path rootPath = stdfs::weakly_canonical(RootPath(root), error);
        if (error) continue;
        // IsWithin accepts equal paths, so the second test is what excludes the folder of the root
        // being compared.
        if (IsWithin(*resolved, rootPath) && *resolved != rootPath) return true;
    }
    return false;
}

WriteResult RefusedOutsideRoots(const stdfs::path& path) {
    Log("Refused path outside storage; " + path.string());
    return WriteResult{IoError::Refused, "outside the storage roots"};
}

// Removes a tree; links inside are removed, not followed.
WriteResult RemoveAll(const stdfs::path& path) {
    // A path that does not exist is no error for remove_all, so the result is also Ok when there
    // was nothing to remove.
    std::error_code error;
    stdfs::remove_all(path, error);
    return error ? Failure(error) : WriteResult{};
}

}  // namespace detail

using namespace detail;

namespace {

// One write may take fewer bytes than asked: if it takes 4 of 10, the next round sends the other 6
// from offset 4. The code is set only when the result is false.
bool WriteAll(int fd, std::string_view bytes, int& code) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            code = errno;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// The process number separates processes and the random number separates writes within one. A name
// that is taken all the same makes the O_EXCL open in WriteFile fail.
std::string TempName(const stdfs::path& target, const char* kind = ".tmp-") {
    static std::mt19937 random(std::random_device{}());
    return target.filename().string() + kind + std::to_string(::getpid()) + "-" + std::to_string(random());
}

}  // namespace

// Starts from an empty table and stops at the first root that cannot be placed. Roots placed
// before that stay present, so an error text goes with a partly filled table.
std::optional<std::string> ConfigureRoots(const RootOptions& options) {
    ResetRoots();
    Roots& roots = State();
    const auto home = Home();
    auto place = [&](Root root, const char* what, const char* optionName, const std::string& option,
                     const char* variable, const char* homeRelative) -> std::optional<std::string> {
        // The first source that applies wins. An option names the exact folder, while a variable
        // or the home folder names a shared one and gets the app's own subfolder added.
        if (!option.empty()) {
            roots.paths[Slot(root)] = Absolute(option);
        } else if (auto fromEnv = AbsoluteEnv(variable)) {
            roots.paths[Slot(root)] = *fromEnv / "tessaric";
        } else if (home) {
            roots.paths[Slot(root)] = *home / homeRelative / "tessaric";
        } else {
            return std::string("no place for the ") + what + " (no home folder): set HOME or " + variable +
                   (optionName[0] != '\0' ? std::string(", or give ") + optionName : std::string());
        }
        roots.present[Slot(root)] = true;
        return std::nullopt;
    };

    // This root cannot fail: without either folder it falls back to the working directory.
    if (!options.dataDir.empty()) {
        roots.paths[Slot(Root::App)] = Absolute(options.dataDir);
    } else {
        roots.paths[Slot(Root::App)] = Absolute(options.executableDir.empty() ? "." : options.executableDir);
    }
    roots.present[Slot(Root::App)] = true;

    if (auto error = place(Root::Storage, "application storage", "--storage", options.storageDir,
                           "XDG_DATA_HOME", ".local/share")) {
        return error;
    }
    if (auto error = place(Root::Cache, "cache", "", "", "XDG_CACHE_HOME", ".cache")) return error;
    if (auto error = place(Root::Documents, "documents folder", "", "", "XDG_DOCUMENTS_DIR", "Documents")) {
        return error;
    }
    // Derived from Storage, so it has to come after it. With --storage /srv/x this is
    // /srv/x/device, and a path in there lies within both roots.
    roots.paths[Slot(Root::Device)] = roots.paths[Slot(Root::Storage)] / "device";
    roots.present[Slot(Root::Device)] = true;
    if (!options.cardDir.empty()) {
        roots.paths[Slot(Root::Card)] = Absolute(options.cardDir);
        roots.present[Slot(Root::Card)] = true;
    }
    return std::nullopt;
}

void ResetRoots() {
    State() = Roots{};
}

bool HasRoot(Root root) {
    return State().present[Slot(root)];
}

stdfs::path RootPath(Root root) {
    // An empty path joined with "a/b" would give a path relative to the working directory, which
    // is why Resolve tests HasRoot before joining.
    return HasRoot(root) ? State().paths[Slot(root)] : stdfs::path();
}

bool IsSafeRelativePath(std::string_view relative) {
    // Joining an absolute path to a root with operator/ would discard the root.
    if (relative.empty() || relative.front() == '/') return false;
    // System calls stop at a NUL and would see a shorter name than the one checked here.
    if (relative.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // Walks the parts between slashes. "a//b" is refused at its empty middle part; "a/" ends in an
    // empty part starting at 2, which is accepted. Only an exact ".." is refused, so "..." passes.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view part = relative.substr(start, end - start);
        const bool last = end == relative.size();
        if (part == "..") return false;
        // An empty part is refused, except after a trailing "/" that names a folder.
        if (part.empty() && !(last && start > 0)) return false;
        start = end + 1;
    }
    return true;
}

std::optional<stdfs::path> Resolve(Root root, std::string_view relative) {
    if (!HasRoot(root) || !IsSafeRelativePath(relative)) {
        // The log escapes control characters where the line is written out.
        Log("Refused path outside storage; " + std::string(relative));
        return std::nullopt;
    }
    return RootPath(root) / stdfs::path(std::string(relative));
}

ReadResult ReadFile(const stdfs::path& path) {
    ReadResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = FromErrno(errno);
        result.message = std::strerror(errno);
        return result;
    }
    struct stat info {};
    // Opening a folder read-only succeeds, so it has to be told apart here, before the read loop.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        result.error = IoError::Other;
        result.message = "is a folder";
        return result;
    }
    std::array<char, 65536> buffer;
    // Reads until read gives 0 instead of relying on the reported size, so a file that grows
    // meanwhile is still read to its end.
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            result.error = FromErrno(errno);
            result.message = std::strerror(errno);
            // Drops what was read so far, so an error does not come with partial content.
            result.bytes.clear();
            break;
        }
        if (got == 0) break;
        result.bytes.append(buffer.data(), static_cast<size_t>(got));
    }
    ::close(fd);
    return result;
}

ReadResult ReadFile(Root root, std::string_view relative) {
    auto path = Resolve(root, relative);
    if (!path) return ReadResult{IoError::Refused, {}, "refused path"};
    return ReadFile(*path);
}

// The temporary file lies in the target's folder because rename cannot cross volumes. The target
// is untouched until that rename. The first failing step sets the code and the later ones are
// skipped, but close and unlink still run.
WriteResult WriteFile(const stdfs::path& path, std::string_view bytes) {
    WriteResult result;
    std::error_code error;
    if (path.has_parent_path()) stdfs::create_directories(path.parent_path(), error);
    if (error) {
        result.error = FromErrno(error.value());
        result.message = error.message();
        return result;
    }
    const stdfs::path temp = path.parent_path() / TempName(path);
    // O_EXCL makes a name already in use an error. The return below skips the unlink, so that
    // other file is left alone.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        result.error = FromErrno(errno);
        result.message = std::strerror(errno);
        return result;
    }
    int code = 0;
    bool ok = WriteAll(fd, bytes, code);
    if (ok) {
        // Strikes after the bytes are written, so a crash here leaves a full temporary file beside
        // the untouched target.
        if (const auto injected = TakeFault(Fault::Write)) {
            code = *injected;
            ok = false;
        }
    }
    // The data must reach the disk before the rename; otherwise a power loss could leave the final
    // name on an empty or partial file.
    if (ok && ::fsync(fd) != 0) {
        code = errno;
        ok = false;
    }
    // The close comes first in the condition so that it runs on failure too; its own error counts
    // only when nothing failed earlier.
    if (::close(fd) != 0 && ok) {
        code = errno;
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        code = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        result.error = FromErrno(code);
        result.message = std::strerror(code);
    }
    return result;
}

WriteResult WriteFile(Root root, std::string_view relative, std::string_view bytes) {
    if (root == Root::App) return WriteResult{IoError::Refused, "the application folder is read-only"};
    auto path = Resolve(root, relative);
    if (!path) return WriteResult{IoError::Refused, "refused path"};
    return WriteFile(*path, bytes);
}

ListResult ListFolder(const stdfs::path& folder) {
    ListResult result;
    std::error_code error;
    stdfs::directory_iterator it(folder, error);
    for (; !error && it != stdfs::directory_iterator(); it.increment(error)) {
        FolderEntry entry;
        entry.name = it->path().filename().string();
        // A separate code, so an entry whose type cannot be read is listed with both flags false
        // instead of ending the loop.
        std::error_code statusError;
        entry.isLink = it->is_symlink(statusError);
        entry.isFolder = it->is_directory(statusError);
        result.entries.push_back(std::move(entry));
    }
    if (error) {
        result.error = FromErrno(error.value());
        result.message = error.message();
    }
    std::sort(result.entries.begin(), result.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return result;
}

std::optional<int64_t> ModificationTime(const stdfs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // Rounds down to whole milliseconds: 5 s and 250,999,999 ns give 5250.
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

std::optional<uint64_t> FreeSpace(const stdfs::path& path) {
    const stdfs::path normal = path.lexically_normal();
    std::optional<uint64_t> figure;
    size_t longest = 0;
    // Roots can nest, so the figure of the longest matching root wins: with both set, a path in
    // "device/" takes the Device figure, and with only Storage set, that one.
    for (size_t slot = 0; slot < Hooks().freeSpace.size(); ++slot) {
        const auto root = static_cast<Root>(slot);
        if (!Hooks().freeSpace[slot] || !HasRoot(root)) continue;
        const stdfs::path rootPath = RootPath(root);
        const size_t length = rootPath.native().size();
        if (IsWithin(normal, rootPath) && length >= longest) {
            figure = Hooks().freeSpace[slot];
            longest = length;
        }
    }
    if (figure) return figure;
    // A folder not made yet lies on the volume of the nearest folder above it.
    stdfs::path probe = normal;
    std::error_code error;
    // The last test ends the climb at "/", which is its own parent.
    while (!stdfs::exists(probe, error) && probe.has_parent_path() && probe != probe.parent_path()) {
        probe = probe.parent_path();
    }
    // Sets the error code anew, so a failure while probing does not count by itself. The available
    // figure is used, as it leaves out space reserved for privileged processes.
    const stdfs::space_info info = stdfs::space(probe, error);
    if (error) return std::nullopt;
    return static_cast<uint64_t>(info.available);
}

WriteResult RemoveTree(const stdfs::path& folder) {
    if (!InsideWritableRoot(folder)) return RefusedOutsideRoots(folder);
    // Deletes the resolved form, the one compared with the roots. A folder that is already gone
    // gives Ok.
    return RemoveAll(*ResolvedFolders(folder));
}

void SetFreeSpaceForTests(Root root, std::optional<uint64_t> bytes) {
    Hooks().freeSpace[Slot(root)] = bytes;
}

void InjectFault(Fault fault, IoError error, int nth, bool crash) {
    TestHooks& hooks = Hooks();
    std::lock_guard<std::mutex> guard(hooks.mutex);
    // An nth below 1 counts as 1, the very next step.
    hooks.faults.push_back(QueuedFault{fault, error, std::max(nth, 1), crash});
}

void ResetTestHooks() {
    TestHooks& hooks = Hooks();
    std::lock_guard<std::mutex> guard(hooks.mutex);
    hooks.freeSpace = {};
    hooks.faults.clear();
}

}  // namespace platform::fs
