#pragma once
// Opening a web address or a mail link in the system's own program. The desktop implementation starts
// "xdg-open" with the address as its one argument (an argument vector, never a shell) and does not wait for
// it; headless runs and tests install the recording one, which only notes the addresses in order.

#include <memory>
#include <string>
#include <vector>

namespace platform {

class SystemOpener {
public:
    virtual ~SystemOpener() = default;
    // False when the program could not be started.
    virtual bool Open(const std::string& url) = 0;
};

class XdgOpener : public SystemOpener {
public:
    bool Open(const std::string& url) override;
};

class RecordingOpener : public SystemOpener {
public:
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

class SystemOpen {
public:
    // Without an installed opener, the desktop one is used.
    static void Install(std::unique_ptr<SystemOpener> opener);
    [[nodiscard]] static SystemOpener* Installed();
    // Reset to none.
    static void Reset();
    // Logs "Cannot open " + the address when it fails.
    static bool OpenUrl(const std::string& url);
};

}  // namespace platform
