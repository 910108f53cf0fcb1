#include "platform/filesystem.h"

#include "platform/log.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {
namespace {

namespace stdfs = std::filesystem;

struct Roots {
    std::array<stdfs::path, 6> paths;
    std::array<bool, 6> present{};
};

Roots& State() {
    static Roots roots;
    return roots;
}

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
    if (home == nullptr || home[0] != '/') return std::nullopt;
    return stdfs::path(home);
}

stdfs::path Absolute(const std::string& dir) {
    std::error_code error;
    stdfs::path path = stdfs::absolute(dir, error);
    return error ? stdfs::path(dir) : path.lexically_normal();
}

IoError FromErrno(int code) {
    if (code == ENOSPC || code == EDQUOT) return IoError::NoSpace;
    if (code == ENOENT || code == ENOTDIR) return IoError::NotFound;
    return IoError::Other;
}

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

std::string TempName(const stdfs::path& target) {
    static std::mt19937 random(std::random_device{}());
    return target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(random());
}

}  // namespace

std::optional<std::string> ConfigureRoots(const RootOptions& options) {
    ResetRoots();
    Roots& roots = State();
    const auto home = Home();
    auto place = [&](Root root, const char* what, const char* optionName, const std::string& option,
                     const char* variable, const char* homeRelative) -> std::optional<std::string> {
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
    return HasRoot(root) ? State().paths[Slot(root)] : stdfs::path();
}

bool IsSafeRelativePath(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return false;
    if (relative.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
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
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        result.error = IoError::Other;
        result.message = "is a folder";
        return result;
    }
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            result.error = FromErrno(errno);
            result.message = std::strerror(errno);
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
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        result.error = FromErrno(errno);
        result.message = std::strerror(errno);
        return result;
    }
    int code = 0;
    bool ok = WriteAll(fd, bytes, code);
    if (ok && ::fsync(fd) != 0) {
        code = errno;
        ok = false;
    }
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

}  // namespace platform::fs
