#pragma once
// The djpeg baseline of the decoding benchmarks: djpeg (libjpeg-turbo-progs) started with an argument vector
// on a file, its output thrown away. Its default DCT method is the accurate integer one, as the program's
// decoder uses.

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

extern char** environ;

// The seconds djpeg took on the file, or a negative number when it did not run or failed.
inline double RunDjpeg(const std::string& path) {
    const char* argv[] = {"djpeg", "-outfile", "/dev/null", path.c_str(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
