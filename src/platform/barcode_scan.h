#pragma once
// What the scanners of barcode.h share inside the platform layer: the one answer of a scan and the list of
// running scans that the loop turn and "camera close" reach.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/barcode.h"

namespace platform {

// A scan's answer: posted from any thread, the first post alone counts; it runs once on the frame thread, and
// never once its scanner is gone.
class ScanAnswer : public std::enable_shared_from_this<ScanAnswer> {
public:
    explicit ScanAnswer(ScanCallback run) : callback(std::move(run)) {}
    // Any thread. The post counts against no other job's expected result, so headless turns stay exact.
    void Post(std::string_view status, std::string text);
    // Frame thread: runs the callback now unless it ran or the scanner is gone.
    void Deliver(std::string_view status, const std::string& text);
    // Frame thread: the scanner is gone.
    void Cancel() { cancelled = true; }
    [[nodiscard]] bool Posted() const { return posted.load(); }
    // Frame thread, just before the callback: the scanner ends its scan.
    std::function<void()> onAnswer;

private:
    ScanCallback callback;
    std::atomic<bool> posted{false};
    bool cancelled = false;
};

// A scan that the loop turn and "camera close" reach, listed from its start until it is answered or gone.
class RunningScan {
public:
    virtual ~RunningScan() = default;
    virtual void Turn() {}
    virtual void Close() = 0;
};

void AddRunningScan(RunningScan* scan);
void RemoveRunningScan(RunningScan* scan);

[[nodiscard]] std::unique_ptr<BarcodeScanner> CreateCameraScanner(const CameraSource& source);
[[nodiscard]] std::unique_ptr<BarcodeScanner> CreateImageScanner(const std::vector<std::string>& files);

}  // namespace platform
