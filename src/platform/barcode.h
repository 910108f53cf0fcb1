#pragma once
// Barcode scanning with a camera view, over ZBar. The system makes a scanner, configures its symbologies with
// ZBar's own numbers, and starts one scan; the scan's callback runs once, on the frame thread, with a status
// ("OK" with the decoded text, "ABORTED" when the user closed the camera view, "CAMERA_ERROR",
// "UNKNOWN_ERROR"). Destroying a scanner ends its scan, and its callback never runs after that.
//
// Where frames come from is the run's camera source:
// - a V4L2 device (`--camera DEV`, else the first /dev/videoN that captures video), through ZBar's threaded
//   processor and its own video layer, with ZBar's preview window as the camera view (none in headless runs).
//   Closing the window, or a key in it, aborts; a device or window that does not open is a camera error,
//   with ZBar's reason logged;
// - still pictures (`--camera-image FILE`, or the script's "camera image"): each file is one frame, read and
//   decoded on the scanner's worker, turned into 8-bit grey and scanned with the same configuration, one
//   frame per loop turn. The first QR code gives "OK"; running out of frames aborts; a file that does not
//   decode is a camera error;
// - a camera that cannot open ("camera error"), or no scanning at all on this platform ("camera
//   unavailable", which ends every scan at once with "UNKNOWN_ERROR").
// Tests install a scriptable scanner instead, which records its calls and answers what the test sets.
//
// Nothing here blocks the frame thread on a camera: ZBar's threads and the workers hand back only results,
// through ResultQueue.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics2d.h"

namespace platform {

// ZBar's symbology and setting numbers, passed through as they are.
constexpr int BARCODE_ALL_SYMBOLOGIES = 0;
constexpr int BARCODE_EAN_13 = 13;
constexpr int BARCODE_QR_CODE = 64;
constexpr int BARCODE_SETTING_ENABLE = 0;

inline constexpr std::string_view SCAN_OK = "OK";
inline constexpr std::string_view SCAN_ABORTED = "ABORTED";
inline constexpr std::string_view SCAN_CAMERA_ERROR = "CAMERA_ERROR";
inline constexpr std::string_view SCAN_UNKNOWN_ERROR = "UNKNOWN_ERROR";

using ScanCallback = std::function<void(const std::string& status, const std::string& text)>;

class BarcodeScanner {
public:
    virtual ~BarcodeScanner() = default;
    // Takes effect for the scan started after it.
    virtual void SetConfig(int symbology, int setting, int value) = 0;
    // Starts this scanner's one scan; a second call starts nothing.
    virtual void ScanCode(ScanCallback callback) = 0;
};

struct BarcodeConfig {
    int symbology = 0;
    int setting = 0;
    int value = 0;
    bool operator==(const BarcodeConfig&) const = default;
};

struct BarcodeSymbol {
    int symbology = 0;
    std::string type;  // ZBar's name: "QR-Code", "EAN-13", ...
    std::string data;  // as ZBar gives it
};

// Scans 8-bit grey frames ("Y800") with ZBar's image scanner, configured once; an empty configuration
// keeps ZBar's defaults. The still-image camera, the benchmark and the tests use it.
class GreyFrameScanner {
public:
    explicit GreyFrameScanner(const std::vector<BarcodeConfig>& config);
    ~GreyFrameScanner();
    GreyFrameScanner(const GreyFrameScanner&) = delete;
    GreyFrameScanner& operator=(const GreyFrameScanner&) = delete;
    // Every symbol found, in ZBar's order.
    [[nodiscard]] std::vector<BarcodeSymbol> Scan(const uint8_t* grey, int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The picture as 8-bit grey, laid over white where it is not opaque.
[[nodiscard]] std::vector<uint8_t> GreyFrame(const Bitmap& picture);

struct CameraSource {
    enum class Kind { Device, Images, Error, Unavailable };
    Kind kind = Kind::Device;
    std::string device;               // Device: "" for the first capture device
    bool window = true;               // Device: show ZBar's preview window (never in headless runs)
    std::vector<std::string> images;  // Images: the frames, in order
};

// The /dev/videoN nodes whose V4L2 capabilities include video capture, by number (a camera's metadata node
// opens too, but captures nothing).
[[nodiscard]] std::vector<std::string> VideoCaptureDevices();
// Whether a node with these V4L2 capabilities (the device's, and the node's own where the driver gives them)
// captures video.
[[nodiscard]] bool CapturesVideo(uint32_t capabilities, uint32_t deviceCaps);

class ScanAnswer;

// Records the calls of the scanners made while it is installed and answers what the test sets.
class ScriptableBarcode {
public:
    // "create", "SetConfig SYMBOLOGY SETTING VALUE", "ScanCode", "destroy", in order.
    std::vector<std::string> calls;
    // When set, the answer every scan gets as soon as it starts (run at the next poll of the result queue).
    std::optional<std::pair<std::string, std::string>> answer;
    // Ends the running scans with this status and text (run at the next poll of the result queue).
    void Finish(const std::string& status, const std::string& text = {});
    [[nodiscard]] int Running() const;

private:
    friend class ScriptedScanner;
    std::vector<std::shared_ptr<ScanAnswer>> running;
};

class Barcode {
public:
    static void SetSource(CameraSource source);
    [[nodiscard]] static const CameraSource& Source();
    // True when the camera is still pictures: the desktop then has a camera to offer.
    [[nodiscard]] static bool HasStillImages();

    [[nodiscard]] static std::unique_ptr<BarcodeScanner> CreateScanner();
    // Once per loop turn, after the result queue: each still-picture scan takes its next frame.
    static void Poll();
    // The user closes the camera view of every running scan.
    static void CloseViews();
    // Scans started and not yet answered or destroyed.
    [[nodiscard]] static int Running();

    // Scanners made from now on are scripted; none puts the real ones back.
    static void InstallScriptable(std::shared_ptr<ScriptableBarcode> scriptable);
    // The camera source back to a device, and no scripting (running scanners keep their own).
    static void Reset();
};

// Registers the script command "camera": image FILE..., error, unavailable, close.
void RegisterBarcodeScriptCommands();

}  // namespace platform
