// The camera scanner: ZBar's threaded processor capturing from a V4L2 device through libzbar's own video
// layer, with ZBar's preview window as the camera view. Everything ZBar is called on the scanner's own
// worker, which opens the device, waits for the user and tears down; the frame thread only asks it to stop.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <zbar.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/barcode_scan.h"
#include "platform/log.h"
#include "platform/strings.h"

namespace platform {
namespace {

// ZBar's C API sits in a namespace of its own when seen from C++.
using namespace zbar;

// How often the worker looks at the stop and close requests while the view is up.
constexpr int WAIT_SLICE_MS = 40;

bool NodeCapturesVideo(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    v4l2_capability capability{};
    const bool answered = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    ::close(fd);
    return answered && CapturesVideo(capability.capabilities, capability.device_caps);
}

struct Requests {
    std::atomic<bool> stop{false};
    std::atomic<bool> close{false};
};

void OnData(zbar_image_t* image, const void* userdata) {
    auto* answer = const_cast<ScanAnswer*>(static_cast<const ScanAnswer*>(userdata));
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s)) {
        if (zbar_symbol_get_type(s) != ZBAR_QRCODE) continue;
        answer->Post(SCAN_OK, std::string(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s)));
        return;
    }
}

// ZBar's account of the processor's last error.
std::string Reason(zbar_processor_t* processor) {
    const char* reason = zbar_processor_error_string(processor, 0);
    return reason ? reason : "no reason given";
}

void Fail(ScanAnswer& answer, const std::string& what, zbar_processor_t* processor) {
    Log("Barcode: " + what + "; " + Reason(processor));
    answer.Post(SCAN_CAMERA_ERROR, {});
}

// The processor that opened one of the devices, or none (each failure logged).
zbar_processor_t* OpenProcessor(const std::vector<std::string>& devices, bool window,
                                const std::vector<BarcodeConfig>& config, ScanAnswer& answer) {
    for (const std::string& device : devices) {
        zbar_processor_t* processor = zbar_processor_create(1);
        // Decoded texts stay in the app: nothing is announced on the session bus.
        zbar_processor_request_dbus(processor, 0);
        for (const BarcodeConfig& c : config) {
            zbar_processor_set_config(processor, static_cast<zbar_symbol_type_t>(c.symbology),
                                      static_cast<zbar_config_t>(c.setting), c.value);
        }
        zbar_processor_set_data_handler(processor, OnData, &answer);
        if (zbar_processor_init(processor, device.c_str(), window ? 1 : 0) == 0) return processor;
        Log("Barcode: cannot open " + EscapeForLog(device) + "; " + Reason(processor));
        zbar_processor_destroy(processor);
    }
    return nullptr;
}

void RunCamera(CameraSource source, std::vector<BarcodeConfig> config, std::shared_ptr<ScanAnswer> answer,
               std::shared_ptr<Requests> requests) {
    const std::vector<std::string> devices =
        source.device.empty() ? VideoCaptureDevices() : std::vector<std::string>{source.device};
    if (devices.empty()) {
        Log("Barcode: no video capture device");
        answer->Post(SCAN_CAMERA_ERROR, {});
        return;
    }
    zbar_processor_t* processor = OpenProcessor(devices, source.window, config, *answer);
    if (processor == nullptr) {
        answer->Post(SCAN_CAMERA_ERROR, {});
        return;
    }
    if (source.window && zbar_processor_set_visible(processor, 1) != 0) {
        Fail(*answer, "the camera view does not open", processor);
    } else if (zbar_processor_set_active(processor, 1) != 0) {
        Fail(*answer, "the camera does not start", processor);
    }
    while (!requests->stop && !answer->Posted()) {
        if (requests->close) {
            answer->Post(SCAN_ABORTED, {});
            break;
        }
        if (!source.window) {
            std::this_thread::sleep_for(std::chrono::milliseconds(WAIT_SLICE_MS));
            continue;
        }
        const int input = zbar_processor_user_wait(processor, WAIT_SLICE_MS);
        if (input > 0) {
            answer->Post(SCAN_ABORTED, {});
        } else if (input < 0) {
            if (zbar_processor_get_error_code(processor) == ZBAR_ERR_CLOSED) {
                answer->Post(SCAN_ABORTED, {});
            } else {
                Fail(*answer, "the camera failed", processor);
            }
        }
    }
    zbar_processor_set_active(processor, 0);
    zbar_processor_destroy(processor);
}

class CameraScanner final : public BarcodeScanner, public RunningScan {
public:
    explicit CameraScanner(CameraSource camera) : source(std::move(camera)) {}
    ~CameraScanner() override {
        RemoveRunningScan(this);
        if (answer) answer->Cancel();
        requests->stop = true;
        if (worker.joinable()) worker.join();
    }
    void SetConfig(int symbology, int setting, int value) override {
        config.push_back({symbology, setting, value});
    }
    void ScanCode(ScanCallback callback) override {
        if (answer) return;
        answer = std::make_shared<ScanAnswer>(std::move(callback));
        answer->onAnswer = [this] {
            RemoveRunningScan(this);
            requests->stop = true;
        };
        AddRunningScan(this);
        worker = std::thread(RunCamera, source, config, answer, requests);
    }
    void Close() override { requests->close = true; }

private:
    CameraSource source;
    std::vector<BarcodeConfig> config;
    std::shared_ptr<ScanAnswer> answer;
    std::shared_ptr<Requests> requests = std::make_shared<Requests>();
    std::thread worker;
};

}  // namespace

std::vector<std::string> VideoCaptureDevices() {
    std::vector<std::pair<long long, std::string>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("video")) continue;
        const auto number = ParseWholeNumber(std::string_view(name).substr(5));
        if (!number || *number < 0) continue;
        if (NodeCapturesVideo(entry.path().string())) found.emplace_back(*number, entry.path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> devices;
    for (auto& [number, path] : found) devices.push_back(std::move(path));
    return devices;
}

bool CapturesVideo(uint32_t capabilities, uint32_t deviceCaps) {
    // A node's own capabilities, where the driver gives them, rather than those of the whole device.
    const uint32_t caps = (capabilities & V4L2_CAP_DEVICE_CAPS) ? deviceCaps : capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

std::unique_ptr<BarcodeScanner> CreateCameraScanner(const CameraSource& source) {
    return std::make_unique<CameraScanner>(source);
}

}  // namespace platform
