/*
 * Answers questions about the device, such as its screen, launch URL, motion sensors and camera,
 * through one replaceable extension that the static Gyroscope facade forwards to. With none
 * installed, the facade drops commands and answers false, 0, an empty string or no value. The
 * desktop extension asks the real machine, while the scriptable one gives prepared answers and
 * records the calls made on it. The script commands check their words while parsing and return an
 * action that changes those answers later. That action does nothing unless the scriptable
 * extension is installed when it runs.
 */
#include "platform/device_extension.h"

#include <algorithm>
#include <filesystem>

#include "platform/barcode.h"
#include "platform/filesystem.h"
#include "platform/log.h"
#include "platform/script.h"
#include "platform/strings.h"
#include "platform/system_info.h"

namespace platform {
namespace {

// The one owner of the installed extension, made on first use and null until Install.
std::unique_ptr<DeviceExtension>& Extension() {
    static std::unique_ptr<DeviceExtension> extension;
    return extension;
}

// Recorded calls keep their arguments as strings, so booleans get one fixed spelling.
std::string Text(bool value) {
    return value ? "true" : "false";
}

// A file that cannot be read gives the same empty string as a blank one, so DeviceName handles
// both alike.
std::string ReadFact(const char* path) {
    const fs::ReadResult read = fs::ReadFile(std::filesystem::path(path));
    return read.Ok() ? DesktopDeviceExtension::CleanFact(read.bytes) : std::string();
}

}  // namespace

// ---- desktop ----

DesktopDeviceExtension::DesktopDeviceExtension(std::string url) : invocationUrl(std::move(url)) {}

std::string DesktopDeviceExtension::CleanFact(const std::string& text) {
    std::string kept;
    for (char c : text) {
        // Without the cast, a signed char would make the bytes of non-ASCII UTF-8 text negative,
        // and the test below would drop them.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) kept += c;
    }
    // Trimmed after the control bytes are gone, so a blank in front of a final newline goes too:
    // "Board \n" becomes "Board".
    return std::string(Trim(kept));
}

// Maker and model joined by a blank, or the one that is known; empty when neither is.
std::string DesktopDeviceExtension::DeviceName() {
    const std::string maker = ReadFact("/sys/class/dmi/id/sys_vendor");
    const std::string model = ReadFact("/sys/class/dmi/id/product_name");
    if (maker.empty()) return model;
    if (model.empty()) return maker;
    return maker + " " + model;
}

std::optional<ScreenDimResult> DesktopDeviceExtension::GetScreenDim() {
    if (!SystemInfo::HasDisplay()) return std::nullopt;
    ScreenDimResult dim;
    // The system gives one density, which serves for both axes.
    dim.xdpi = dim.ydpi = SystemInfo::ScreenDpi();
    dim.widthPixels = SystemInfo::ScreenResolutionX();
    dim.heightPixels = SystemInfo::ScreenResolutionY();
    dim.theDeviceName = DeviceName();
    dim.rotation = 0;
    return dim;
}

std::optional<SystemInfoResult> DesktopDeviceExtension::GetSystemInfo() {
    // Only the launch URL carries information here: no VR service is reported as running and the
    // API level is 0.
    return SystemInfoResult{invocationUrl, false, 0};
}

// Still pictures settle the answer before any device is looked at. Otherwise the video nodes are
// probed afresh on each call, so a camera plugged in later is found by the next one. A configured
// device has to be spelled as the list spells it, such as /dev/video0.
int DesktopDeviceExtension::GetCameraPermission() {
    if (Barcode::HasStillImages()) return 1;
    const std::string& device = Barcode::Source().device;
    const std::vector<std::string> devices = VideoCaptureDevices();
    if (device.empty()) return devices.empty() ? 0 : 1;
    return std::find(devices.begin(), devices.end(), device) != devices.end() ? 1 : 0;
}

// ---- scriptable ----

ScriptableDeviceExtension::ScriptableDeviceExtension(std::string invocationUrl, bool withScreen) {
    // A temporary desktop extension supplies the first answers, so an unscripted run sees the real
    // launch URL and, if asked for, the real screen. Motion, camera and daydream answers are left
    // unscripted.
    DesktopDeviceExtension desktop(std::move(invocationUrl));
    systemInfo.Set(desktop.GetSystemInfo());
    if (withScreen) screenDim.Set(desktop.GetScreenDim());
    cardboardViewer.Set("");
    viewerParams.Set("");
}

// Calls are kept in the order they arrive, with their arguments as text.
void ScriptableDeviceExtension::Record(std::string name, std::vector<std::string> args) {
    calls.push_back(Call{std::move(name), std::move(args)});
}

bool ScriptableDeviceExtension::isOrientationSupported() {
    Record("isOrientationSupported");
    return orientationSupported;
}

bool ScriptableDeviceExtension::isGyroSupported() {
    Record("isGyroSupported");
    return gyroSupported;
}

bool ScriptableDeviceExtension::isCompassSupported() {
    Record("isCompassSupported");
    return compassSupported;
}

// The bias setters are recorded and nothing more; they do not shift the angles or rates that
// GetEuler returns.
void ScriptableDeviceExtension::_gyro_x_bias(double value) {
    Record("_gyro_x_bias", {ShortestNumber(value)});
}

void ScriptableDeviceExtension::_gyro_y_bias(double value) {
    Record("_gyro_y_bias", {ShortestNumber(value)});
}

void ScriptableDeviceExtension::_gyro_z_bias(double value) {
    Record("_gyro_z_bias", {ShortestNumber(value)});
}

void ScriptableDeviceExtension::updateGyroBias(bool value) {
    Record("updateGyroBias", {Text(value)});
}

void ScriptableDeviceExtension::InitOrientation(bool on, bool sleep, bool compass) {
    // Kept for _useCompass, which reports the flag of the latest InitOrientation or
    // UpdateSpeedOrientation. The other two arguments are just recorded.
    useCompass = compass;
    Record("InitOrientation", {Text(on), Text(sleep), Text(compass)});
}

void ScriptableDeviceExtension::UpdateSpeedOrientation(bool on, bool sleep, bool compass) {
    useCompass = compass;
    Record("UpdateSpeedOrientation", {Text(on), Text(sleep), Text(compass)});
}

bool ScriptableDeviceExtension::_useCompass() {
    Record("_useCompass");
    return useCompass;
}

std::optional<EulerResult> ScriptableDeviceExtension::GetEuler() {
    Record("GetEuler");
    std::optional<EulerResult> answer = euler.Next();
    // Scripted rates are laid over the answer when it is read, so they hold whichever of the
    // "gyro" and "euler" commands ran first. Without an Euler answer they stay unseen.
    if (answer && gyroRates) {
        answer->e_gyro_x = (*gyroRates)[0];
        answer->e_gyro_y = (*gyroRates)[1];
        answer->e_gyro_z = (*gyroRates)[2];
    }
    return answer;
}

void ScriptableDeviceExtension::SetBiasNoise(double first, double second) {
    Record("SetBiasNoise", {ShortestNumber(first), ShortestNumber(second)});
}

std::optional<ScreenDimResult> ScriptableDeviceExtension::GetScreenDim() {
    Record("GetScreenDim");
    return screenDim.Next();
}

void ScriptableDeviceExtension::SetScreenBrightness(int value) {
    Record("SetScreenBrightness", {std::to_string(value)});
    // A headless run's log shows what the screen would do (VR sleep dims it).
    Log("Device extension; ", "SetScreenBrightness " + std::to_string(value));
}

void ScriptableDeviceExtension::StartFullscreenMode() {
    Record("StartFullscreenMode");
}

void ScriptableDeviceExtension::StopFullscreenMode() {
    Record("StopFullscreenMode");
}

std::optional<SystemInfoResult> ScriptableDeviceExtension::GetSystemInfo() {
    Record("GetSystemInfo");
    return systemInfo.Next();
}

void ScriptableDeviceExtension::GetExtWritePermission() {
    Record("GetExtWritePermission");
}

// A scripted 0 counts as an answer, since the test is on the optional and not on its number.
int ScriptableDeviceExtension::GetCameraPermission() {
    Record("GetCameraPermission");
    // Unscripted, only a still-picture camera is offered: tests never reach for the machine's devices.
    if (const std::optional<int> answer = cameraPermission.Next()) return *answer;
    return Barcode::HasStillImages() ? 1 : 0;
}

std::string ScriptableDeviceExtension::CardboardViewer() {
    Record("CardboardViewer");
    // The return type has no null, so a missing answer reads as an empty string.
    return cardboardViewer.Next().value_or("");
}

std::string ScriptableDeviceExtension::GetViewerParams() {
    Record("GetViewerParams");
    return viewerParams.Next().value_or("");
}

void ScriptableDeviceExtension::SetViewerParams(const std::string& profileUrl) {
    Record("SetViewerParams", {profileUrl});
}

std::optional<std::string> ScriptableDeviceExtension::TessaricDaydream() {
    Record("TessaricDaydream");
    return daydream.Next();
}

// Null both when nothing is installed and when another kind of extension is, which is what keeps
// script commands from touching the desktop one.
ScriptableDeviceExtension* ScriptableDeviceExtension::Current() {
    return dynamic_cast<ScriptableDeviceExtension*>(Gyroscope::Installed());
}

// ---- facade ----

void Gyroscope::Install(std::unique_ptr<DeviceExtension> extension) {
    // The previous extension is destroyed here, so pointers got from Installed or Current must not
    // be kept across this call.
    Extension() = std::move(extension);
}

// Borrowed: the holder keeps ownership, and the pointer ends with the next Install or Reset.
DeviceExtension* Gyroscope::Installed() {
    return Extension().get();
}

void Gyroscope::Reset() {
    Extension().reset();
}

bool Gyroscope::isOrientationSupported() {
    return Extension() && Extension()->isOrientationSupported();
}

bool Gyroscope::isGyroSupported() {
    return Extension() && Extension()->isGyroSupported();
}

bool Gyroscope::isCompassSupported() {
    return Extension() && Extension()->isCompassSupported();
}

void Gyroscope::_gyro_x_bias(double value) {
    // A value given while nothing is installed is dropped, not kept for an extension installed
    // later.
    if (Extension()) Extension()->_gyro_x_bias(value);
}

void Gyroscope::_gyro_y_bias(double value) {
    if (Extension()) Extension()->_gyro_y_bias(value);
}

void Gyroscope::_gyro_z_bias(double value) {
    if (Extension()) Extension()->_gyro_z_bias(value);
}

void Gyroscope::updateGyroBias(bool value) {
    if (Extension()) Extension()->updateGyroBias(value);
}

void Gyroscope::InitOrientation(bool on, bool sleep, bool useCompass) {
    // As with the bias values, a call made before Install is not replayed, so the extension has to
    // be in place first.
    if (Extension()) Extension()->InitOrientation(on, sleep, useCompass);
}

void Gyroscope::UpdateSpeedOrientation(bool on, bool sleep, bool useCompass) {
    if (Extension()) Extension()->UpdateSpeedOrientation(on, sleep, useCompass);
}

bool Gyroscope::_useCompass() {
    return Extension() && Extension()->_useCompass();
}

std::optional<EulerResult> Gyroscope::GetEuler() {
    // Callers cannot tell a missing extension from one that has no Euler answer; both give no
    // value.
    return Extension() ? Extension()->GetEuler() : std::nullopt;
}

void Gyroscope::SetBiasNoise(double first, double second) {
    if (Extension()) Extension()->SetBiasNoise(first, second);
}

std::optional<ScreenDimResult> Gyroscope::GetScreenDim() {
    return Extension() ? Extension()->GetScreenDim() : std::nullopt;
}

void Gyroscope::SetScreenBrightness(int value) {
    if (Extension()) Extension()->SetScreenBrightness(value);
}

void Gyroscope::StartFullscreenMode() {
    if (Extension()) Extension()->StartFullscreenMode();
}

void Gyroscope::StopFullscreenMode() {
    if (Extension()) Extension()->StopFullscreenMode();
}

std::optional<SystemInfoResult> Gyroscope::GetSystemInfo() {
    return Extension() ? Extension()->GetSystemInfo() : std::nullopt;
}

void Gyroscope::GetExtWritePermission() {
    if (Extension()) Extension()->GetExtWritePermission();
}

int Gyroscope::GetCameraPermission() {
    // The same 0 that the desktop extension gives when it finds no camera.
    return Extension() ? Extension()->GetCameraPermission() : 0;
}

std::string Gyroscope::CardboardViewer() {
    return Extension() ? Extension()->CardboardViewer() : "";
}

std::string Gyroscope::GetViewerParams() {
    return Extension() ? Extension()->GetViewerParams() : "";
}

void Gyroscope::SetViewerParams(const std::string& profileUrl) {
    if (Extension()) Extension()->SetViewerParams(profileUrl);
}

std::optional<std::string> Gyroscope::TessaricDaydream() {
    return Extension() ? Extension()->TessaricDaydream() : std::nullopt;
}

// ---- script commands ----

namespace {

using Args = std::vector<std::string>;
using Parsed = ScriptCommands::Parsed;

// Runs a change on the scriptable extension when one is installed.
template <typename Change>
ScriptCommands::Action OnScriptable(Change change) {
    // The extension is looked up on each run instead of being captured, so an action parsed before
    // an Install reaches the new extension. The change is held by value and outlives the parsing.
    return [change] {
        if (auto* extension = ScriptableDeviceExtension::Current()) change(*extension);
    };
}

// Exact, lower-case spellings only. Other text gives no value rather than false, so that callers
// can report an error.
std::optional<bool> Flag(const std::string& text) {
    if (text == "1" || text == "true" || text == "on") return true;
    if (text == "0" || text == "false" || text == "off") return false;
    return std::nullopt;
}

// The rest of the words, joined by single blanks (texts such as a URL or a device name).
std::string Joined(const Args& args, size_t from) {
    std::string text;
    // The blank goes before each word but the first: {"viewer", "a", "b"} from 1 gives "a b". A
    // start past the last word gives an empty text.
    for (size_t i = from; i < args.size(); ++i) text += (i > from ? " " : "") + args[i];
    return text;
}

// Changes the system-information answer, starting from the current one (or the desktop default).
template <typename Change>
ScriptCommands::Action OnSystemInfo(Change change) {
    return OnScriptable([change](ScriptableDeviceExtension& extension) {
        // The current answer is the base, so "ext api 29" followed by "ext intent" keeps the
        // level. After "ext null GetSystemInfo" the base is a default SystemInfoResult, and the
        // earlier launch URL is gone.
        SystemInfoResult info = extension.systemInfo.Next().value_or(SystemInfoResult{});
        change(info);
        extension.systemInfo.Set(info);
    });
}

// XDPI YDPI WIDTH HEIGHT ROTATION [DEVICE NAME...]
Parsed ParseExtScreen(const Args& args) {
    // args[0] is the word "screen", so it is not counted. The command is registered with at least
    // one word, which keeps this subtraction from wrapping.
    const size_t values = args.size() - 1;
    if (values < 5) return ScriptCommands::Error("ext screen takes XDPI YDPI WIDTH HEIGHT ROTATION [NAME]");
    const auto xdpi = ScriptCommands::Number(args[1]);
    const auto ydpi = ScriptCommands::Number(args[2]);
    const auto w = ScriptCommands::Whole(args[3]);
    const auto h = ScriptCommands::Whole(args[4]);
    const auto rotation = ScriptCommands::Whole(args[5]);
    // The presence tests come first because the later ones dereference the values. The upper
    // bounds make the casts to int below lossless. A quarter turn the other way is written -90;
    // 270 is refused.
    if (!xdpi || !ydpi || !w || !h || !rotation || *xdpi <= 0 || *ydpi <= 0 || *w < 1 || *h < 1 ||
        *w > 65535 || *h > 65535 ||
        (*rotation != 0 && *rotation != 90 && *rotation != -90 && *rotation != 180)) {
        return ScriptCommands::Error(
            "ext screen needs positive densities and sizes and a rotation of "
            "0, 90, -90 or 180");
    }
    // The values follow the order of the struct's fields. "ext screen 160 160 1920 1080 90 Test
    // Phone" gives the name "Test Phone" from word 6 on, and without a name the text is empty.
    ScreenDimResult dim{*xdpi,
                        *ydpi,
                        static_cast<int>(*w),
                        static_cast<int>(*h),
                        Joined(args, 6),
                        static_cast<int>(*rotation)};
    return {OnScriptable([dim](auto& e) { e.screenDim.Set(dim); }), {}};
}

// Answers of successive polls; the last one stays.
Parsed ParseExtCamera(const Args& args) {
    const size_t values = args.size() - 1;
    // At least one answer is needed, because the action below reads answers.front().
    if (values == 0) return ScriptCommands::Error("ext camera takes one or more answers (1, 0, -2)");
    std::vector<int> answers;
    for (size_t i = 1; i < args.size(); ++i) {
        const auto answer = ScriptCommands::Whole(args[i]);
        // The whole list is checked before an action exists, so one bad word leaves the earlier
        // answers in place.
        if (!answer || (*answer != 1 && *answer != 0 && *answer != -2)) {
            return ScriptCommands::Error("ext camera answers are 1, 0 or -2, not \"" + args[i] + "\"");
        }
        answers.push_back(static_cast<int>(*answer));
    }
    return {OnScriptable([answers](auto& e) {
                // Set begins a new sequence and Push extends it. "ext camera 0 0 1" answers 0 to
                // the first two polls and 1 from the third on.
                e.cameraPermission.Set(answers.front());
                for (size_t i = 1; i < answers.size(); ++i) e.cameraPermission.Push(answers[i]);
            }),
            {}};
}

// Makes a call answer null, as without the extension.
Parsed ParseExtNull(const Args& args) {
    const size_t values = args.size() - 1;
    // A missing or surplus word leaves the name empty, which matches none of the calls and ends in
    // the error below.
    const std::string call = values == 1 ? args[1] : std::string();
    if (call == "GetSystemInfo") return {OnScriptable([](auto& e) { e.systemInfo.Set(std::nullopt); }), {}};
    if (call == "GetScreenDim") return {OnScriptable([](auto& e) { e.screenDim.Set(std::nullopt); }), {}};
    if (call == "GetEuler") return {OnScriptable([](auto& e) { e.euler.Set(std::nullopt); }), {}};
    if (call == "TessaricDaydream") return {OnScriptable([](auto& e) { e.daydream.Set(std::nullopt); }), {}};
    return ScriptCommands::Error("ext null takes GetSystemInfo, GetScreenDim, GetEuler or TessaricDaydream");
}

Parsed ParseExt(const Args& args) {
    // Present because "ext" is registered with a minimum of one word.
    const std::string& name = args[0];
    const size_t values = args.size() - 1;
    if (name == "intent") {
        // Without further words the launch URL becomes empty, as in a start without one.
        std::string url = values == 0 ? std::string() : Joined(args, 1);
        return {OnSystemInfo([url](SystemInfoResult& info) { info.intentData = url; }), {}};
    }
    if (name == "vrservice" || name == "orientation" || name == "gyro" || name == "compass") {
        const auto flag = values == 1 ? Flag(args[1]) : std::nullopt;
        if (!flag) return ScriptCommands::Error("ext " + name + " takes one of 0, 1, true, false");
        // Copied out of the optional so that the actions capture a plain bool. The VR service is a
        // field of the system information and goes through OnSystemInfo; the other three are flags
        // of the extension itself.
        const bool on = *flag;
        if (name == "vrservice")
            return {OnSystemInfo([on](SystemInfoResult& info) { info.vrServiceRunning = on; }), {}};
        if (name == "orientation") return {OnScriptable([on](auto& e) { e.orientationSupported = on; }), {}};
        if (name == "gyro") return {OnScriptable([on](auto& e) { e.gyroSupported = on; }), {}};
        return {OnScriptable([on](auto& e) { e.compassSupported = on; }), {}};
    }
    if (name == "api") {
        const auto level = values == 1 ? ScriptCommands::Whole(args[1]) : std::nullopt;
        // The range check also makes the cast to int below lossless.
        if (!level || *level < 0 || *level > 1000)
            return ScriptCommands::Error("ext api takes one whole API level");
        const int api = static_cast<int>(*level);
        return {OnSystemInfo([api](SystemInfoResult& info) { info.androidOsVersion = api; }), {}};
    }
    if (name == "screen") return ParseExtScreen(args);
    if (name == "camera") return ParseExtCamera(args);
    if (name == "viewer" || name == "cardboard" || name == "daydream") {
        // No words means an empty text, which is still an answer: "ext daydream" gives an empty
        // string, while "ext null TessaricDaydream" gives no value.
        const std::string text = Joined(args, 1);
        if (name == "viewer") return {OnScriptable([text](auto& e) { e.viewerParams.Set(text); }), {}};
        if (name == "cardboard") return {OnScriptable([text](auto& e) { e.cardboardViewer.Set(text); }), {}};
        return {OnScriptable([text](auto& e) { e.daydream.Set(text); }), {}};
    }
    if (name == "null") return ParseExtNull(args);
    return ScriptCommands::Error("unknown extension answer \"" + name + "\"");
}

}  // namespace

void RegisterDeviceScriptCommands() {
    // The two numbers bound how many words the command takes, here three angles and an optional
    // FPS.
    ScriptCommands::Register("euler", 3, 4, [](const Args& args) -> Parsed {
        // Sized by the maximum of four words registered above; raising that maximum means
        // enlarging this array, since the loop writes one entry for each word.
        std::optional<double> values[4];
        for (size_t i = 0; i < args.size(); ++i) {
            values[i] = ScriptCommands::Number(args[i]);
            if (!values[i]) return ScriptCommands::Error("euler needs finite numbers YAW PITCH ROLL [FPS]");
        }
        EulerResult result;
        result.e_yaw = *values[0];
        result.e_pitch = *values[1];
        result.e_roll = *values[2];
        result.e_fps = values[3].value_or(60);
        // Refused before the division below.
        if (result.e_fps <= 0) return ScriptCommands::Error("euler FPS must be above 0");
        // The three sensor intervals are one frame long: 0.02 at 50 FPS, about 0.0167 at the
        // default 60.
        result.e_acc_dt = result.e_gyro_dt = result.e_mag_dt = 1 / result.e_fps;
        return {OnScriptable([result](auto& e) {
                    // Giving angles also turns orientation support on, so a script needs no
                    // separate "ext orientation 1". A later "ext orientation 0" turns it off again
                    // and leaves the angles.
                    e.orientationSupported = true;
                    e.euler.Set(result);
                }),
                {}};
    });
    ScriptCommands::Register("gyro", 3, 3, [](const Args& args) -> Parsed {
        std::array<double, 3> rates{};
        // Exactly three words are registered, so each index below has its word.
        for (size_t i = 0; i < rates.size(); ++i) {
            const auto value = ScriptCommands::Number(args[i]);
            if (!value) return ScriptCommands::Error("gyro needs finite rates X Y Z in radians per second");
            rates[i] = *value;
        }
        return {OnScriptable([rates](auto& e) {
                    // Rates imply a gyroscope, as angles imply orientation support. They stay in
                    // force for later GetEuler answers until another "gyro" command replaces them.
                    e.gyroSupported = true;
                    e.gyroRates = rates;
                }),
                {}};
    });
    // The -1 leaves the number of words open, as names and URLs may have several; ParseExt checks
    // the count for those answers that need it.
    ScriptCommands::Register("ext", 1, -1, ParseExt);
}

}  // namespace platform
