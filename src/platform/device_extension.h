#pragma once
// The sensor-and-device extension: sensor fusion, screen and system facts, permissions, the phone's viewer
// profile and its own VR view. The system calls it only through the static `Gyroscope` facade, from its one
// thread; calls return at once and pending states are polled. A null answer is an empty optional.
//
// Two implementations: the desktop one (no fusion, screen facts from the window's display, the invocation URL
// of the command line, a camera when a video device captures, nothing else) and the scriptable one for tests
// and headless scripts, which starts from the desktop answers, answers what it is told (including queued answers
// for polled calls, and null for any call) and records every call with its arguments in order. With nothing
// installed, every call answers null or does nothing, as without the extension.

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The fused orientation (degrees), the seconds between samples, the biases, the raw readings and the rate.
struct EulerResult {
    double e_yaw = 0, e_pitch = 0, e_roll = 0;
    double e_acc_dt = 0, e_gyro_dt = 0, e_mag_dt = 0;
    double e_gyro_x_bias = 0, e_gyro_y_bias = 0, e_gyro_z_bias = 0;
    double e_acc_x = 0, e_acc_y = 0, e_acc_z = 0;
    double e_gyro_x = 0, e_gyro_y = 0, e_gyro_z = 0;
    double e_fps = 0;
};

struct ScreenDimResult {
    double xdpi = 0;
    double ydpi = 0;
    int widthPixels = 0;
    int heightPixels = 0;
    std::string theDeviceName;  // maker, blank, model
    int rotation = 0;           // 0, 90, -90 or 180
};

struct SystemInfoResult {
    std::string intentData;  // the invocation URL, "" when none
    bool vrServiceRunning = false;
    int androidOsVersion = 0;
};

class DeviceExtension {
public:
    virtual ~DeviceExtension() = default;
    [[nodiscard]] virtual bool isOrientationSupported() = 0;
    [[nodiscard]] virtual bool isGyroSupported() = 0;
    [[nodiscard]] virtual bool isCompassSupported() = 0;
    virtual void _gyro_x_bias(double value) = 0;
    virtual void _gyro_y_bias(double value) = 0;
    virtual void _gyro_z_bias(double value) = 0;
    virtual void updateGyroBias(bool value) = 0;
    virtual void InitOrientation(bool on, bool sleep, bool useCompass) = 0;
    virtual void UpdateSpeedOrientation(bool on, bool sleep, bool useCompass) = 0;
    [[nodiscard]] virtual bool _useCompass() = 0;
    [[nodiscard]] virtual std::optional<EulerResult> GetEuler() = 0;
    virtual void SetBiasNoise(double first, double second) = 0;
    [[nodiscard]] virtual std::optional<ScreenDimResult> GetScreenDim() = 0;
    virtual void SetScreenBrightness(int value) = 0;
    virtual void StartFullscreenMode() = 0;
    virtual void StopFullscreenMode() = 0;
    [[nodiscard]] virtual std::optional<SystemInfoResult> GetSystemInfo() = 0;
    virtual void GetExtWritePermission() = 0;
    [[nodiscard]] virtual int GetCameraPermission() = 0;
    [[nodiscard]] virtual std::string CardboardViewer() = 0;
    [[nodiscard]] virtual std::string GetViewerParams() = 0;
    virtual void SetViewerParams(const std::string& profileUrl) = 0;
    [[nodiscard]] virtual std::optional<std::string> TessaricDaydream() = 0;
};

// The desktop layer. The invocation URL is the program's one positional argument ("" without one).
class DesktopDeviceExtension : public DeviceExtension {
public:
    explicit DesktopDeviceExtension(std::string invocationUrl);

    bool isOrientationSupported() override { return false; }
    bool isGyroSupported() override { return false; }
    bool isCompassSupported() override { return false; }
    void _gyro_x_bias(double) override {}
    void _gyro_y_bias(double) override {}
    void _gyro_z_bias(double) override {}
    void updateGyroBias(bool) override {}
    void InitOrientation(bool, bool, bool) override {}
    void UpdateSpeedOrientation(bool, bool, bool) override {}
    bool _useCompass() override { return false; }
    std::optional<EulerResult> GetEuler() override { return std::nullopt; }
    void SetBiasNoise(double, double) override {}
    // From the window's display with the machine's maker and model; none without a display.
    std::optional<ScreenDimResult> GetScreenDim() override;
    void SetScreenBrightness(int) override {}
    void StartFullscreenMode() override {}
    void StopFullscreenMode() override {}
    std::optional<SystemInfoResult> GetSystemInfo() override;
    void GetExtWritePermission() override {}
    // 1 with a still-picture camera, or when the scanner's device (any, without --camera) captures video;
    // else 0.
    int GetCameraPermission() override;
    std::string CardboardViewer() override { return ""; }
    std::string GetViewerParams() override { return ""; }
    void SetViewerParams(const std::string&) override {}
    std::optional<std::string> TessaricDaydream() override { return std::nullopt; }

    // "maker model" from /sys/class/dmi/id, trimmed and without control characters.
    [[nodiscard]] static std::string DeviceName();
    // Trims blanks and drops control characters (a desktop fact read from a file).
    [[nodiscard]] static std::string CleanFact(const std::string& text);

private:
    std::string invocationUrl;
};

// Answers of a polled call: each call takes the next queued answer, and the last one stays.
template <typename T>
class QueuedAnswer {
public:
    void Set(std::optional<T> value) { queue.assign(1, std::move(value)); }
    void Push(std::optional<T> value) { queue.push_back(std::move(value)); }
    [[nodiscard]] bool Scripted() const { return !queue.empty(); }
    std::optional<T> Next() {
        if (queue.empty()) return std::nullopt;
        std::optional<T> value = queue.front();
        if (queue.size() > 1) queue.pop_front();
        return value;
    }

private:
    std::deque<std::optional<T>> queue;
};

class ScriptableDeviceExtension : public DeviceExtension {
public:
    struct Call {
        std::string name;
        std::vector<std::string> args;  // as text: numbers in shortest form, Booleans as "true"/"false"
        bool operator==(const Call&) const = default;
    };

    // Starts from the desktop answers; withScreen false gives no screen facts (headless).
    ScriptableDeviceExtension(std::string invocationUrl, bool withScreen);

    bool orientationSupported = false;
    bool gyroSupported = false;
    bool compassSupported = false;
    QueuedAnswer<EulerResult> euler;
    // The gyroscope rates (rad/s) reported with every Euler answer, when set.
    std::optional<std::array<double, 3>> gyroRates;
    QueuedAnswer<ScreenDimResult> screenDim;
    QueuedAnswer<SystemInfoResult> systemInfo;
    QueuedAnswer<int> cameraPermission;
    QueuedAnswer<std::string> cardboardViewer;
    QueuedAnswer<std::string> viewerParams;
    QueuedAnswer<std::string> daydream;
    std::vector<Call> calls;

    bool isOrientationSupported() override;
    bool isGyroSupported() override;
    bool isCompassSupported() override;
    void _gyro_x_bias(double value) override;
    void _gyro_y_bias(double value) override;
    void _gyro_z_bias(double value) override;
    void updateGyroBias(bool value) override;
    void InitOrientation(bool on, bool sleep, bool useCompass) override;
    void UpdateSpeedOrientation(bool on, bool sleep, bool useCompass) override;
    bool _useCompass() override;
    std::optional<EulerResult> GetEuler() override;
    void SetBiasNoise(double first, double second) override;
    std::optional<ScreenDimResult> GetScreenDim() override;
    void SetScreenBrightness(int value) override;
    void StartFullscreenMode() override;
    void StopFullscreenMode() override;
    std::optional<SystemInfoResult> GetSystemInfo() override;
    void GetExtWritePermission() override;
    int GetCameraPermission() override;
    std::string CardboardViewer() override;
    std::string GetViewerParams() override;
    void SetViewerParams(const std::string& profileUrl) override;
    std::optional<std::string> TessaricDaydream() override;

    // The installed extension when it is the scriptable one, else none.
    [[nodiscard]] static ScriptableDeviceExtension* Current();

private:
    void Record(std::string name, std::vector<std::string> args = {});
    bool useCompass = false;
};

// The extension's operations as the system calls them.
class Gyroscope {
public:
    static void Install(std::unique_ptr<DeviceExtension> extension);
    [[nodiscard]] static DeviceExtension* Installed();
    static void Reset();

    [[nodiscard]] static bool isOrientationSupported();
    [[nodiscard]] static bool isGyroSupported();
    [[nodiscard]] static bool isCompassSupported();
    static void _gyro_x_bias(double value);
    static void _gyro_y_bias(double value);
    static void _gyro_z_bias(double value);
    static void updateGyroBias(bool value);
    static void InitOrientation(bool on, bool sleep, bool useCompass);
    static void UpdateSpeedOrientation(bool on, bool sleep, bool useCompass);
    [[nodiscard]] static bool _useCompass();
    [[nodiscard]] static std::optional<EulerResult> GetEuler();
    static void SetBiasNoise(double first, double second);
    [[nodiscard]] static std::optional<ScreenDimResult> GetScreenDim();
    static void SetScreenBrightness(int value);
    static void StartFullscreenMode();
    static void StopFullscreenMode();
    [[nodiscard]] static std::optional<SystemInfoResult> GetSystemInfo();
    static void GetExtWritePermission();
    [[nodiscard]] static int GetCameraPermission();
    [[nodiscard]] static std::string CardboardViewer();
    [[nodiscard]] static std::string GetViewerParams();
    static void SetViewerParams(const std::string& profileUrl);
    [[nodiscard]] static std::optional<std::string> TessaricDaydream();
};

// Registers the script commands "euler", "gyro" and "ext" (answers of the scriptable extension).
void RegisterDeviceScriptCommands();

}  // namespace platform
