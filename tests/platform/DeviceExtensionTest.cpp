/*
 * Checks what the static Gyroscope calls answer with no extension installed, with the desktop one
 * and with a scriptable one. Gyroscope::Install takes over the extension and later calls go to it
 * until the next Install, so installing must come before asking. Screen facts come from the
 * display set in SystemInfo, not from the extension's constructor.
 */
#include "PlatformFixture.h"

#include <string>
#include <vector>

namespace {

using namespace platform;
using Call = ScriptableDeviceExtension::Call;

class DeviceExtensionTest : public PlatformTest {};

TEST_F(DeviceExtensionTest, NothingInstalledAnswersNull) {
    EXPECT_FALSE(Gyroscope::isOrientationSupported());
    EXPECT_FALSE(Gyroscope::GetEuler());
    EXPECT_FALSE(Gyroscope::GetSystemInfo());
    EXPECT_FALSE(Gyroscope::GetScreenDim());
    EXPECT_FALSE(Gyroscope::TessaricDaydream());
    EXPECT_EQ(Gyroscope::GetCameraPermission(), 0);
    EXPECT_EQ(Gyroscope::GetViewerParams(), "");
    Gyroscope::SetScreenBrightness(50);  // no effect, no failure
}

TEST_F(DeviceExtensionTest, DesktopGivesTheInvocationUrlAndNoOrientation) {
    for (const char* url : {"tessaric://T1", "", "tessaric://A_STEREO/"}) {
        Gyroscope::Install(std::make_unique<DesktopDeviceExtension>(url));
        const auto info = Gyroscope::GetSystemInfo();
        ASSERT_TRUE(info) << url;
        EXPECT_EQ(info->intentData, url);
        EXPECT_FALSE(info->vrServiceRunning);
        EXPECT_EQ(info->androidOsVersion, 0);
        EXPECT_FALSE(Gyroscope::isOrientationSupported());
        EXPECT_FALSE(Gyroscope::isGyroSupported());
        EXPECT_FALSE(Gyroscope::isCompassSupported());
        EXPECT_FALSE(Gyroscope::GetEuler());
        EXPECT_FALSE(Gyroscope::TessaricDaydream());
        EXPECT_EQ(Gyroscope::CardboardViewer(), "");
        EXPECT_EQ(Gyroscope::GetViewerParams(), "");
        // Without a display there are no screen facts.
        EXPECT_FALSE(Gyroscope::GetScreenDim());
    }
    // The extension installed by the last pass of the loop is still in place. It picks up the
    // display without a new Install, so the screen facts are looked up when asked for and not when
    // the extension is built.
    SystemInfo::SetDisplay(110, 1920, 1080);
    const auto dim = Gyroscope::GetScreenDim();
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->xdpi, 110);
    EXPECT_EQ(dim->widthPixels, 1920);
    EXPECT_EQ(dim->heightPixels, 1080);
    EXPECT_EQ(dim->rotation, 0);
    EXPECT_EQ(dim->theDeviceName, DesktopDeviceExtension::DeviceName());
}

TEST_F(DeviceExtensionTest, DesktopFactsAreCleaned) {
    EXPECT_EQ(DesktopDeviceExtension::CleanFact("  Maker Inc.\n"), "Maker Inc.");
    // Only the escape byte itself is dropped; the printable [31m after it stays. The blank inside
    // the value above stays too, as trimming affects the ends alone.
    EXPECT_EQ(DesktopDeviceExtension::CleanFact("Mo\x1b[31mdel\t"), "Mo[31mdel");
    EXPECT_EQ(DesktopDeviceExtension::CleanFact("\n"), "");
}

TEST_F(DeviceExtensionTest, ScriptableRecordsCallsAndAnswersWhatItIsTold) {
    auto owned = std::make_unique<ScriptableDeviceExtension>("tessaric://X", false);
    // The reference has to be taken before the move, which leaves owned null. It is usable only as
    // long as the installed extension lives.
    ScriptableDeviceExtension& ext = *owned;
    Gyroscope::Install(std::move(owned));
    ASSERT_EQ(ScriptableDeviceExtension::Current(), &ext);

    // It starts from the desktop answers, without screen facts.
    EXPECT_EQ(Gyroscope::GetSystemInfo()->intentData, "tessaric://X");
    EXPECT_FALSE(Gyroscope::GetScreenDim());
    // Polled answers come in turn, and the last one stays.
    ext.cameraPermission.Set(-2);
    // Set leaves -2 as the first answer and the pushes queue -2 and 1 behind it, so four reads
    // give -2, -2, 1 and then 1 again.
    ext.cameraPermission.Push(-2);
    ext.cameraPermission.Push(1);
    EXPECT_EQ(Gyroscope::GetCameraPermission(), -2);
    EXPECT_EQ(Gyroscope::GetCameraPermission(), -2);
    EXPECT_EQ(Gyroscope::GetCameraPermission(), 1);
    EXPECT_EQ(Gyroscope::GetCameraPermission(), 1);
    // Any call can answer null.
    ext.systemInfo.Set(std::nullopt);
    EXPECT_FALSE(Gyroscope::GetSystemInfo());
    ext.daydream.Set(std::string("started"));
    EXPECT_EQ(Gyroscope::TessaricDaydream(), "started");

    // The getters above were recorded too, so without this the list would not start where expected
    // does. Setting a field of ext directly is not recorded.
    ext.calls.clear();
    ext.orientationSupported = true;
    EXPECT_TRUE(Gyroscope::isOrientationSupported());
    Gyroscope::_gyro_x_bias(0.01);
    Gyroscope::_gyro_y_bias(-0.5);
    Gyroscope::_gyro_z_bias(0);
    Gyroscope::updateGyroBias(true);
    Gyroscope::InitOrientation(true, false, true);
    EXPECT_TRUE(Gyroscope::_useCompass());
    Gyroscope::UpdateSpeedOrientation(true, true, false);
    Gyroscope::SetBiasNoise(0.04, 0.012);
    Gyroscope::SetScreenBrightness(-100);
    Gyroscope::StartFullscreenMode();
    Gyroscope::StopFullscreenMode();
    Gyroscope::GetExtWritePermission();
    Gyroscope::SetViewerParams("http://127.0.0.1/cardboard/cfg?p=abc");
    EXPECT_EQ(Gyroscope::GetViewerParams(), "");
    // Arguments are kept as text, so 0.01 becomes "0.01" and true becomes "true", and a call
    // without arguments has an empty list. The entries follow the order of the calls above: a call
    // added there needs its entry at the same place.
    const std::vector<Call> expected = {
        {"isOrientationSupported", {}},
        {"_gyro_x_bias", {"0.01"}},
        {"_gyro_y_bias", {"-0.5"}},
        {"_gyro_z_bias", {"0"}},
        {"updateGyroBias", {"true"}},
        {"InitOrientation", {"true", "false", "true"}},
        {"_useCompass", {}},
        {"UpdateSpeedOrientation", {"true", "true", "false"}},
        {"SetBiasNoise", {"0.04", "0.012"}},
        {"SetScreenBrightness", {"-100"}},
        {"StartFullscreenMode", {}},
        {"StopFullscreenMode", {}},
        {"GetExtWritePermission", {}},
        {"SetViewerParams", {"http://127.0.0.1/cardboard/cfg?p=abc"}},
        {"GetViewerParams", {}},
    };
    EXPECT_EQ(ext.calls, expected);
}

}  // namespace
