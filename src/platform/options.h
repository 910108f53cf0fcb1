#pragma once
// The command line of tessaric and the options record the system reads (content hosts, the no-GPU display, a
// VR start with a viewer) for the services that later use them. Parsing checks every value; a bad command
// line gives the reason, which the program prints with the usage before exiting with status 2.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct LaunchOptions {
    bool headless = false;
    int width = 1280;
    int height = 720;
    int frames = 0;  // 0: no limit (window runs only)
    std::string scriptFile;
    std::string dumpDir;
    bool log = false;
    std::vector<std::string> params;  // "NAME=VALUE" or "NAME", in order
    std::string dataDir;
    std::string storageDir;
    std::string cardDir;
    std::optional<std::string> systemLang;
    std::optional<std::string> osName;
    std::optional<double> dpi;
    std::vector<std::string> contentHosts;  // at most three
    std::string referer;                    // sent as "Referer" to content servers; empty: none
    std::optional<std::string> probeUrl;    // the reachability probe's address; none: the link state
    std::string statsUrl;                   // the statistics script's folder, ending in "/"; empty: none
    std::string profileHost;                // the viewer-configuration service; empty: the built-in one
    std::string helpSite;                   // the viewer help site, ending in "/"; empty: none
    std::string website;                    // the product web site the settings page links to; empty: none
    std::string contact;                    // the contact mail address of the settings page; empty: none
    std::string pageBridgeSocket;           // the embedding host's socket; empty: no page bridge
    std::string camera;                     // the scanner's video device; empty: the first that captures
    std::vector<std::string> cameraImages;  // still frames the scanner reads instead of a camera
    bool noGpu = false;
    bool vr = false;
    std::string viewer;
    std::string invocationUrl;  // the one positional argument, "" without one
};

struct CommandLineParse {
    LaunchOptions options;
    bool help = false;
    std::string error;  // the reason the command line is bad; empty when good
    [[nodiscard]] bool Ok() const { return error.empty(); }
};

[[nodiscard]] CommandLineParse ParseCommandLine(const std::vector<std::string>& args);
[[nodiscard]] std::string Usage();

// The options of this run, for the system to read.
class Options {
public:
    static inline LaunchOptions current;
    static void Reset() { current = LaunchOptions{}; }
};

}  // namespace platform
