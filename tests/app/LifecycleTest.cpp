// Activation and deactivation, the orientation lock, the content rotation and the hand-off to the phone's VR
// view, on a viewer started headless in process.
#include <filesystem>
#include <limits>
#include <unistd.h>

#include "AppTestFixture.h"
#include "menu/Catalogue.h"
#include "platform/filesystem.h"

namespace {

using platform::DeviceOrientation;
using platform::Stage;
using platform::StageOrientation;

// Infinity marks that no turn is held back. It cannot be mistaken for a rotation in degrees, and
// it compares equal to itself, so a plain EXPECT_EQ works where a NaN would not.
constexpr double NONE = std::numeric_limits<double>::infinity();

// The tests write the viewer's state straight into its static holders, send a stage event or run
// one step, and read the state back. Those holders outlive a launcher, so a test that starts the
// app once per case calls ResetAll before each start and drops the launcher at the end of the
// case.
class LifecycleTest : public AppTest {
protected:
    static platform::ScriptableDeviceExtension& Extension() { return *platform::ScriptableDeviceExtension::Current(); }

    // Picks the brightness calls out of the extension's call log, in the order they were made. The
    // arguments are text there, so expected values are strings such as "-100".
    static std::vector<std::string> BrightnessCalls() {
        std::vector<std::string> values;
        for (const auto& call : Extension().calls) {
            if (call.name == "SetScreenBrightness") values.push_back(call.args.at(0));
        }
        return values;
    }

    // The menu's frame step reads the settings file once its background is drawn, which takes the GPU that
    // these runs lack; only a file that was read is ever rewritten.
    static void ReadSettings() {
        Catalogue::ReadSettingsFile();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(Catalogue::state.settingsFileRead);
    }

    // A storage root of its own, so that the settings file can be watched.
    void UseStorage() {
        // One folder per test: the tests run in parallel processes.
        storage = std::filesystem::path(::testing::TempDir()) /
                  ("tessaric-lifecycle-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A test that calls this once per case gets the same path each time, so the folder is
        // emptied here and the second case does not find the first one's settings file.
        std::filesystem::remove_all(storage);
        platform::fs::RootOptions roots;
        roots.dataDir = storage / "app";
        roots.storageDir = storage / "storage";
        // The tests call this before StartApp, so that the app starts on these roots. A returned
        // value means that the roots were refused.
        ASSERT_FALSE(platform::fs::ConfigureRoots(roots).has_value());
    }

    void TearDown() override {
        // The app goes down first, so nothing it writes on the way out is left behind in the
        // folder.
        AppTest::TearDown();
        if (!storage.empty()) std::filesystem::remove_all(storage);
    }

    // Empty until UseStorage runs, which is how TearDown knows that there is no folder to delete.
    std::filesystem::path storage;
};

TEST_F(LifecycleTest, ScreenBrightnessFollowsFocusInVrOnly) {
    struct Case {
        bool vr;
        int vrBrightness;
        std::vector<std::string> calls;
    };
    // In VR with 80 set, deactivation sends -100 and activation sends 80 again. A setting of -100
    // sends nothing in either direction, and neither does any setting outside VR.
    const Case cases[] = {
        {true, 80, {"-100", "80"}},
        {true, -100, {}},
        {false, 80, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vr << " " << c.vrBrightness);
        ResetAll();
        StartApp();
        // Drops the calls made during the start, so that only those of the two events below are
        // compared.
        Extension().calls.clear();
        GpuRenderer::vrMode = c.vr;
        ViewerConfig::vrBrightness = c.vrBrightness;
        Stage::DispatchDeactivate();
        EXPECT_TRUE(Viewer().appInactive);
        Stage::DispatchActivate();
        EXPECT_FALSE(Viewer().appInactive);
        EXPECT_EQ(BrightnessCalls(), c.calls);
        GpuRenderer::vrMode = false;
        launcher.reset();
    }
}

TEST_F(LifecycleTest, ActivationRestoresTheRateAndTheProfileCheck) {
    StartApp();
    Stage::SetFrameRate(2);  // VR sleep
    // The rate is kept twice, on the stage and in the frame clock, and activation has to bring
    // both back to 60.
    FrameClock::state.targetFrameRate = 2;
    CardboardParams::phoneParamsChecked = true;
    Stage::DispatchDeactivate();
    // Checked between the two events, because it is the deactivation that clears the flag.
    EXPECT_FALSE(CardboardParams::phoneParamsChecked);
    Stage::DispatchActivate();
    EXPECT_EQ(Stage::FrameRate(), 60);
    EXPECT_EQ(FrameClock::state.targetFrameRate, 60);
}

TEST_F(LifecycleTest, LockOrientation) {
    struct Case {
        const char* name;
        std::optional<int> screenRotation;  // the extension's screen facts
        bool orientationExtension;
        DeviceOrientation device;
        StageOrientation stage;
        int width;
        int height;
        int frameCount;
        // Also settles automatic orientation: it is expected off after true and still on after
        // false.
        bool answer;
        int deviceTurn;
        int startDeviceTurn;
        // Empty when no orientation may have been requested at all.
        std::optional<StageOrientation> turnedTo;
    };
    const auto D = DeviceOrientation::Upright;
    const auto S = StageOrientation::Default;
    // Screen facts win over the device, and a turned device over the stage. A device turned left
    // gives a start turn of 90 and asks for the stage's RotatedRight, so the two names run in
    // opposite directions. With nothing to go by, frame 9 gives no decision, while frame 10 gives
    // -90 for 640 by 480 and 0 for 480 by 640.
    const Case cases[] = {
        {"facts", 90, true, D, S, 640, 480, 0, true, 0, 90, StageOrientation::RotatedRight},
        {"facts, no orientation extension", -90, false, D, S, 640, 480, 0, true, 0, 0, S},
        {"device left", {}, true, DeviceOrientation::RotatedLeft, S, 640, 480, 0, true, 0, 90,
         StageOrientation::RotatedRight},
        {"device right", {}, true, DeviceOrientation::RotatedRight, S, 640, 480, 0, true, 0, -90,
         StageOrientation::RotatedLeft},
        {"device right, desktop", {}, false, DeviceOrientation::RotatedRight, S, 640, 480, 0, true, 0, 0, S},
        {"stage right", {}, true, D, StageOrientation::RotatedRight, 640, 480, 0, true, 0, 90,
         StageOrientation::RotatedRight},
        {"stage left", {}, true, DeviceOrientation::Unknown, StageOrientation::RotatedLeft, 480, 640, 0, true, 0,
         -90, StageOrientation::RotatedLeft},
        {"stage upside down", {}, true, D, StageOrientation::UpsideDown, 480, 640, 0, true, 0, 180,
         StageOrientation::UpsideDown},
        {"default too early", {}, false, D, S, 640, 480, 9, false, -1, -1, {}},
        {"default, landscape", {}, false, D, S, 640, 480, 10, true, 0, -90, S},
        {"default, portrait", {}, false, D, S, 480, 640, 10, true, 0, 0, S},
        {"stage unknown", {}, true, D, StageOrientation::Unknown, 640, 480, 10, true, -1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAll();
        StartParams params;
        params.width = c.width;
        params.height = c.height;
        Start(params);
        auto* stage = platform::HeadlessStage::Current();
        stage->SetDeviceOrientation(c.device);
        stage->SetStageOrientation(c.stage);
        // As before the first decision.
        Stage::SetAutoOrients(true);
        // The start may have decided already. -1 means undecided, and the "stage unknown" row
        // expects it to survive even though the answer is true.
        HeadTracker::state.deviceTurn = HeadTracker::state.startDeviceTurn = -1;
        HeadTracker::state.hasOrientationExtension = c.orientationExtension;
        // Forgets screen facts kept from the start, so that the row's own facts count.
        GpuRenderer::screenInfo.reset();
        if (c.screenRotation) {
            platform::ScreenDimResult facts;
            facts.rotation = *c.screenRotation;
            Extension().screenDim.Set(facts);
        }
        FrameClock::state.frameCount = c.frameCount;
        EXPECT_EQ(Viewer().LockOrientation(), c.answer);
        EXPECT_EQ(HeadTracker::state.deviceTurn, c.deviceTurn);
        EXPECT_EQ(HeadTracker::state.startDeviceTurn, c.startDeviceTurn);
        EXPECT_EQ(Stage::RequestedOrientation(), c.turnedTo);
        EXPECT_EQ(Stage::AutoOrients(), !c.answer);
        launcher.reset();
    }
}

TEST_F(LifecycleTest, ContentRotationFollowsTheTracker) {
    StartApp();
    auto& v = Viewer();
    auto& s = Shell();
    auto& tracker = HeadTracker::state;
    // Stands in for the tracker: sets its suggested rotation and runs the one step that applies
    // it, holds it back or ignores it.
    const auto suggest = [&](int rotation) {
        tracker.uiRotation = rotation;
        v.StepUiRotation();
    };

    // A turn during a touch is held back, also after the finger lifts.
    s.pointerDown = true;
    // Set so that the held-back turn can be seen to clear it: a touch during which the screen
    // turned no longer selects a hotspot.
    v.tapMaySelectHotspot = true;
    suggest(90);
    EXPECT_EQ(s.uiRotation, 0);
    EXPECT_EQ(v.deferredRotation, 90);
    EXPECT_FALSE(v.tapMaySelectHotspot);
    s.pointerDown = false;
    suggest(90);
    EXPECT_EQ(s.uiRotation, 0);
    // Back to the applied rotation, then the turn again, untouched: it is applied.
    suggest(0);
    EXPECT_EQ(v.deferredRotation, NONE);
    suggest(90);
    EXPECT_EQ(s.uiRotation, 90);
    // Head control drops a held-back turn.
    s.pointerDown = true;
    suggest(-90);
    EXPECT_EQ(v.deferredRotation, -90);
    s.pointerDown = false;
    // The suggestion is the same -90 that is being held back, so only the change of camera mode
    // can explain that it is now applied.
    s.cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    suggest(-90);
    EXPECT_EQ(s.uiRotation, -90);
    s.cameraMode = std::string(PanoramaViewer::CAMERA_MODE_NONE);
    // No suggestion yet: nothing changes.
    suggest(-1);
    EXPECT_EQ(s.uiRotation, -90);

    struct Case {
        const char* name;
        bool lock;
        bool vr;
    };
    // Either condition alone stops the turn. The rotation is put back to 0 first, since a leftover
    // 90 would look like an applied one.
    for (const Case& c : {Case{"locked", true, false}, Case{"VR", false, true}}) {
        SCOPED_TRACE(c.name);
        s.uiRotation = 0;
        s.lockScreenRotate = c.lock;
        GpuRenderer::vrMode = c.vr;
        suggest(90);
        EXPECT_EQ(s.uiRotation, 0);
    }
    GpuRenderer::vrMode = false;
}

TEST_F(LifecycleTest, PhoneVrViewWithdrawnWithoutAnAnswer) {
    UseStorage();
    StartApp();
    ReadSettings();
    // No value stands for an extension that gives no answer to the request.
    Extension().daydream.Set(std::nullopt);
    ViewerConfig::daydreamAvailable = true;
    ViewerConfig::currentViewer = std::string(ViewerConfig::VIEWER_DAYDREAM_MODE);
    GpuRenderer::vrMode = true;
    Viewer().StepPhoneVrView();
    GpuRenderer::vrMode = false;
    EXPECT_FALSE(ViewerConfig::daydreamAvailable);
    EXPECT_FALSE(ViewerConfig::daydreamModeStarted);
    // The settings were written for the phone's view first.
    EXPECT_TRUE(std::filesystem::exists(*ContentStorage::GetSettingsFile()));
}

TEST_F(LifecycleTest, PhoneVrViewEndsTheRunOnceTheSettingsChange) {
    // The run with an untouched file is the control: the viewer must idle on at one frame per
    // second and not end.
    for (const bool change : {true, false}) {
        SCOPED_TRACE(change);
        ResetAll();
        UseStorage();
        StartApp();
        ReadSettings();
        Extension().daydream.Set("started");
        ViewerConfig::currentViewer = std::string(ViewerConfig::VIEWER_DAYDREAM_MODE);
        GpuRenderer::vrMode = true;
        ASSERT_TRUE(Step());
        ASSERT_TRUE(ViewerConfig::daydreamModeStarted);
        const auto file = *ContentStorage::GetSettingsFile();
        ASSERT_TRUE(std::filesystem::exists(file));
        Stage::DispatchDeactivate();
        // This step sees the file before its time is moved, so the later time counts as a change.
        ASSERT_TRUE(Step());
        EXPECT_EQ(Stage::FrameRate(), 1);
        EXPECT_EQ(FrameClock::state.targetFrameRate, 1);
        if (change) {
            // Five seconds are enough to show on file systems that store times coarsely.
            std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
        }
        // Counts only the steps that returned true, so 3 means that the fourth step ended the run.
        // The limit of 10 stops the loop when the file never changes.
        int frames = 0;
        while (frames < 10 && Step()) ++frames;
        // Seen on the first frame, then 2, 1, 0: the exit comes on the third frame after.
        EXPECT_EQ(frames, change ? 3 : 10);
        EXPECT_EQ(Stage::Ended(), change);
        GpuRenderer::vrMode = false;
        launcher.reset();
    }
}

TEST_F(LifecycleTest, ComingBackFromThePhoneVrViewEndsTheRunWithoutExiting) {
    UseStorage();
    StartApp();
    // The phone's view may have rewritten the settings: no exiting event, so no forced write over them.
    int exiting = 0;
    Stage::Listen(platform::StageEvent::Exiting, [&exiting] { ++exiting; });
    Extension().daydream.Set("started");
    ViewerConfig::currentViewer = std::string(ViewerConfig::VIEWER_DAYDREAM_MODE);
    GpuRenderer::vrMode = true;
    ASSERT_TRUE(Step());
    Stage::DispatchDeactivate();
    // No step runs between the two events, so the activation itself must clear the started flag
    // and ask for the end.
    Stage::DispatchActivate();
    EXPECT_FALSE(ViewerConfig::daydreamModeStarted);
    GpuRenderer::vrMode = false;
    EXPECT_FALSE(Step());  // the turn of the request still runs
    EXPECT_TRUE(Stage::Ended());
    EXPECT_EQ(exiting, 0);
}

}  // namespace
