/*
 * Hands an address to the opener held in one process-wide slot, making the xdg-open one at first
 * use if none was installed. Started children are remembered so that later opens can collect those
 * that have ended.
 */
#include "platform/system_open.h"

#include "platform/log.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace platform {
namespace {

std::unique_ptr<SystemOpener>& Current() {
    static std::unique_ptr<SystemOpener> opener;
    return opener;
}

// Finished children are reaped without waiting, at each open, so that no zombie piles up.
void ReapLater(pid_t child) {
    static std::vector<pid_t> children;
    children.push_back(child);
    // waitpid gives 0 while a child still runs, and only those stay listed; a finished child or an
    // error is removed.
    std::erase_if(children, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

bool XdgOpener::Open(const std::string& url) {
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = 0;
    const int code = ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns its error code directly, so errno is not consulted.
    if (code != 0) {
        Log("Cannot open " + url + ": ", std::strerror(code));
        return false;
    }
    ReapLater(child);
    return true;
}

void SystemOpen::Install(std::unique_ptr<SystemOpener> opener) {
    Current() = std::move(opener);
}

SystemOpener* SystemOpen::Installed() {
    return Current().get();
}

void SystemOpen::Reset() {
    Current().reset();
}

bool SystemOpen::OpenUrl(const std::string& url) {
    if (!Current()) Current() = std::make_unique<XdgOpener>();
    return Current()->Open(url);
}

}  // namespace platform
