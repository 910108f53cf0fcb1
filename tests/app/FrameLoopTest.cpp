/*
 * These tests run the viewer one frame at a time without a real display and read back what each
 * frame did. Input goes in through static state such as HeadTracker, GpuRenderer, FrameClock and
 * ViewerConfig and through the Shell and Viewer objects; a test then calls Step for a whole frame
 * or Render for the drawing part alone. Results are read from the same state, from the count of
 * draw events or from captured log text. Because that state outlives a single step, the order of
 * start, first step, changes and second step matters, and tests that start the app more than once
 * call ResetAll in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "AppTestFixture.h"
#include "render/GpuSprite.h"

namespace {

using platform::HeadlessStage;

// A tracker whose orientation the test sets, as the fused orientation of the extension would.
void SetHead(double heading, double pitch, double roll) {
    // The angles go straight into the static tracker state, so they hold for every later step
    // until the next call. The heading delta is left as it was; a test that needs one sets it
    // itself.
    auto& head = HeadTracker::state;
    head.hasOrientationExtension = true;
    head.heading = heading;
    head.pitch = pitch;
    head.roll = roll;
}

// A GPU context that exists and draws nothing: enough for the frame loop to leave its wait for the context.
class IdleGpuContext : public platform::GpuContext {
public:
    using Status = platform::GpuStatus;
    std::string DriverInfo() override { return "idle"; }
    platform::GpuProfile Profile() const override { return platform::GpuProfile::Baseline; }
    int MaxTextureSize() const override { return 2048; }
    void SetErrorChecking(bool) override {}
    void SetCullingOff() override {}
    Status ConfigureBackBuffer(int, int) override { return {}; }
    int BackBufferWidth() const override { return 0; }
    int BackBufferHeight() const override { return 0; }
    // The create calls hand back value-initialised results, so no buffer, texture or program
    // stands behind them. A test that has to see real drawing cannot use this context.
    platform::GpuCreated<platform::VertexBufferHandle> CreateVertexBuffer(int, int) override { return {}; }
    Status UploadVertices(const platform::VertexBufferHandle&, const float*, int) override { return {}; }
    platform::GpuCreated<platform::IndexBufferHandle> CreateIndexBuffer(int) override { return {}; }
    Status UploadIndices(const platform::IndexBufferHandle&, const uint32_t*, int) override { return {}; }
    platform::GpuCreated<platform::TextureHandle> CreateTexture(int, int, platform::GpuTextureFormat,
                                                                bool) override {
        return {};
    }
    Status UploadTexture(const platform::TextureHandle&, const platform::Bitmap&) override { return {}; }
    platform::GpuCreated<platform::ProgramHandle> CreateProgram(std::string_view, std::string_view) override {
        return {};
    }
    void SetProgram(const platform::ProgramHandle&) override {}
    void SetVertexConstants(int, const float*, int) override {}
    void SetFragmentConstants(int, const float*, int) override {}
    void SetVertexStream(int, const platform::VertexBufferHandle&, int, int) override {}
    void ClearVertexStream(int) override {}
    void SetTexture(const platform::TextureHandle*) override {}
    void SetBlend(platform::GpuBlend, platform::GpuBlend) override {}
    void SetScissor(std::optional<platform::GpuRect>) override {}
    Status SetRenderToTexture(const platform::TextureHandle&) override { return {}; }
    void SetRenderToBackBuffer() override {}
    Status Clear(float, float, float, float) override { return {}; }
    Status DrawTriangles(const platform::IndexBufferHandle&, int, int) override { return {}; }
    Status Present() override { return {}; }
    std::optional<platform::Bitmap> ReadBackBuffer() override { return std::nullopt; }
    void Dispose() override {}
    void SimulateLoss() override {}
    void Release(platform::GpuResourceKind, uint32_t) noexcept override {}
};

// The third argument is what separates the two helpers: true here for a plain message, false in
// Question, which also passes button labels.
std::unique_ptr<MessageDialog> MessageBox() {
    return std::make_unique<MessageDialog>(0.6, "Download error!", true, 2);
}

// Without a purpose the dialog keeps the one it was constructed with, which the tests use as the
// delete question. Passing BEFORE_VIEWER_TRASH turns the same dialog into the viewer trash
// question.
std::unique_ptr<MessageDialog> Question(const char* purpose = nullptr) {
    auto dialog = std::make_unique<MessageDialog>(1.0, "Delete?", false, 2, std::string("Sil;Delete;حذف"));
    if (purpose != nullptr) dialog->purpose = purpose;
    return dialog;
}

TEST_F(AppTest, HeartbeatRaisesTheRedrawFlagOnceIn31QuietFrames) {
    StartApp();  // menu mode without a back buffer: nothing clears the flag but the test
    int raises = 0;
    // The value -1 marks that no raise was seen yet. The first raise then compares frame + 1 with
    // itself and passes on any frame; the checks after the loop pin it down. Three raises, the
    // last on frame 93, each 31 after the one before, leave only 31, 62 and 93.
    int lastRaise = -1;
    for (int frame = 1; frame <= 93; ++frame) {
        ASSERT_TRUE(Step());
        if (GpuRenderer::needsRedraw) {
            ++raises;
            EXPECT_EQ(frame - lastRaise, lastRaise < 0 ? frame + 1 : 31) << frame;
            lastRaise = frame;
            // The flag has to be lowered by hand, since a frame that finds it raised starts the
            // count again and the next gap would no longer be 31.
            GpuRenderer::needsRedraw = false;
        }
    }
    EXPECT_EQ(raises, 3);
    EXPECT_EQ(lastRaise, 93);

    // A frame that sees the flag raised by someone else starts the count again.
    Steps(10);
    GpuRenderer::needsRedraw = true;
    ASSERT_TRUE(Step());
    GpuRenderer::needsRedraw = false;
    Steps(30);
    EXPECT_FALSE(GpuRenderer::needsRedraw);
    ASSERT_TRUE(Step());
    EXPECT_TRUE(GpuRenderer::needsRedraw);
}

TEST_F(AppTest, ContextErrorBeforeTheFirstFrameShowsTheMessageAndNothingElse) {
    // Logging must go to stderr before the steps run, because the captured text is the only
    // evidence of how often the message was written.
    platform::SetLogToStderr(true);
    testing::internal::CaptureStderr();
    StartApp();
    GpuRenderer::contextErrorText = "Error #3702: Context3D not available.";
    // Three steps with the same error text show that the message is logged when it first appears
    // and not on each frame.
    Steps(3);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string message =
        "Cannot open display!\nError #3702: Context3D not available.\n"
        "Try turning off 4x MSAA from the \"Developer options\".";
    EXPECT_EQ(Shell().displayErrorText, message);
    // Logged once, escaped to one line.
    const std::string logged =
        "Cannot open display!\\nError #3702: Context3D not available.\\n"
        "Try turning off 4x MSAA from the \"Developer options\".\n";
    const size_t first = err.find(logged);
    ASSERT_NE(first, std::string::npos) << err;
    // Searching again from one character past the first hit finds any second copy, so npos here
    // means exactly one.
    EXPECT_EQ(err.find(logged, first + 1), std::string::npos) << err;
    // Nothing after step 2 ran: no resize test, no heartbeat, no draw.
    EXPECT_EQ(Viewer().lastStageWidth, 0);
    EXPECT_EQ(Viewer().quietFrames, 0);
    EXPECT_EQ(DrawEvents(), 0);
    EXPECT_FALSE(GpuRenderer::hidePanorama);  // the menu's step never ran
}

TEST_F(AppTest, WaitingForTheGpuContextStopsTheFrameStep) {
    StartPanorama();
    // With the GPU renderer in use and theContext3D still empty, the step returns before it
    // compares the stage size. That is why lastStageWidth stays 0 even after five frames.
    Shell().gpuActive = true;  // attached, no context yet
    Steps(5);
    EXPECT_EQ(DrawEvents(), 0);
    EXPECT_EQ(Viewer().lastStageWidth, 0);
}

TEST_F(AppTest, PhoneVrViewStopsTheFrameStepFirst) {
    StartPanorama();
    ViewerConfig::daydreamModeStarted = true;
    // The error text is set only to prove the order of checks. If the context error were looked at
    // before the phone's VR view, displayErrorText would hold a value after these steps.
    GpuRenderer::contextErrorText = "lost";
    Steps(3);
    EXPECT_FALSE(Shell().displayErrorText.has_value());
    EXPECT_EQ(DrawEvents(), 0);
    EXPECT_EQ(Viewer().lastStageWidth, 0);
}

TEST_F(AppTest, EveryPanoramaFrameIsDrawnAndNoMenuFrameWithoutBackBuffer) {
    StartPanorama();
    Steps(12);
    EXPECT_EQ(DrawEvents(), 12);

    // The reset also drops the 12 draw events counted so far; without it the second half could not
    // expect 0.
    ResetAll();
    StartApp();
    Steps(12);
    EXPECT_EQ(DrawEvents(), 0);
}

TEST_F(AppTest, AResizeGivesExactlyOneResizedFrame) {
    StartPanorama();
    const PointerSample sample{10, 20, 0, 0};
    // Counts resized frames by their side effect: the pointer is set before each step, and a step
    // that leaves it empty was a resized one. The lambda returns an int, so it uses EXPECT_TRUE;
    // the ASSERT macros contain a plain return and compile only in functions returning void.
    auto resizedFrames = [this, &sample](int frames) {
        int resized = 0;
        for (int i = 0; i < frames; ++i) {
            Viewer().currentPointer = sample;  // a resized frame forgets the pointer
            EXPECT_TRUE(Step());
            if (!Viewer().currentPointer) ++resized;
        }
        return resized;
    };
    EXPECT_EQ(resizedFrames(1), 1);  // the first frame sees the stage's size
    EXPECT_EQ(resizedFrames(5), 0);
    HeadlessStage::Current()->Resize(800, 600);
    EXPECT_EQ(resizedFrames(5), 1);
    EXPECT_EQ(Viewer().lastStageWidth, 800);
    EXPECT_EQ(Viewer().lastStageHeight, 600);
    // forceLayout asks for a resized frame without any change of size. The frame that serves the
    // request clears the flag, otherwise all five frames would count.
    Viewer().forceLayout = true;
    EXPECT_EQ(resizedFrames(5), 1);
    EXPECT_FALSE(Viewer().forceLayout);
}

TEST_F(AppTest, ANewGpuContextGivesExactlyOneResizedFrame) {
    StartPanorama();
    Shell().gpuActive = true;
    // The context is in place before the first step, so the loop does not stop to wait for it and
    // all eight frames draw.
    GpuRenderer::theContext3D = std::make_shared<IdleGpuContext>();
    const PointerSample sample{10, 20, 0, 0};
    int resized = 0;
    for (int frame = 0; frame < 8; ++frame) {
        // Frame 4 is well clear of frame 0, which is a resized frame anyway because it first sees
        // the stage size. The two causes therefore add up to 2 and cannot hide each other.
        if (frame == 4) GpuRenderer::contextCreated = true;
        Viewer().currentPointer = sample;
        ASSERT_TRUE(Step());
        if (!Viewer().currentPointer) ++resized;
        if (frame == 4) {
            EXPECT_FALSE(Viewer().currentPointer.has_value());
            EXPECT_FALSE(GpuRenderer::contextCreated);
        }
    }
    EXPECT_EQ(resized, 2);  // the first frame and the one after the new context
    EXPECT_EQ(DrawEvents(), 8);

    // Without the GPU renderer in use the flag waits for it.
    Shell().gpuActive = false;
    GpuRenderer::contextCreated = true;
    Viewer().currentPointer = sample;
    ASSERT_TRUE(Step());
    EXPECT_TRUE(Viewer().currentPointer.has_value());
    EXPECT_TRUE(GpuRenderer::contextCreated);
}

TEST_F(AppTest, SwitchToHeadControl) {
    // One row is one change of pose between two steps. startPitch is the pitch when the reference
    // is taken; heading and pitch are the pose in the second step, and switches tells whether that
    // step must turn on head control.
    struct Case {
        const char* name;
        double startPitch;
        double heading;  // from 0
        double pitch;
        bool pointerDown;
        bool vr;
        bool motionLock;
        bool idle;
        bool inMenu;
        bool dialog;
        bool switches;
    };
    // The rows bracket the limit: 20 degrees from the reference keeps the mode and 21 switches,
    // for heading as for pitch. Heading alone stops counting when the head looks far down, as -40
    // switches and -60 does not. A motion lock, a dialog and the menu block the switch on the flat
    // screen but not in VR.
    const Case cases[] = {
        {"21 degrees of heading with a finger down", -40, 21, -40, true, false, false, true, false, false,
         false},
        {"the same with no finger down at pitch -40", -40, 21, -40, false, false, false, true, false, false,
         true},
        {"the same at pitch -60", -60, 21, -60, false, false, false, true, false, false, false},
        {"20 degrees is not enough", 0, 20, 0, false, false, false, true, false, false, false},
        {"21 degrees of pitch", 0, 0, 21, false, false, false, true, false, false, true},
        {"motion lock on the flat screen", 0, 30, 0, false, false, true, true, false, false, false},
        {"motion lock in VR", 0, 30, 0, false, true, true, true, false, false, true},
        {"during a hotspot flight", 0, 30, 0, false, false, false, false, false, false, false},
        {"a dialog on the flat screen", 0, 30, 0, false, false, false, true, false, true, false},
        {"a dialog in VR", 0, 30, 0, false, true, false, true, false, true, true},
        {"the menu on the flat screen", 0, 30, 0, false, false, false, true, true, false, false},
        {"the menu in VR", 0, 30, 0, false, true, false, true, true, false, true},
        {"across the wrap: 179 to -179 is 2 degrees", 0, 0, 0, false, false, false, true, false, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAll();
        if (c.inMenu) {
            StartApp();
        } else {
            StartPanorama();
        }
        // The wrap row is recognised by the start of its name and gets headings 179 and -179 in
        // place of its zero columns. Renaming it would turn it into a case where the head does not
        // move. A plain difference would be 358 degrees and would switch.
        const bool wrap = std::string(c.name).starts_with("across");
        SetHead(wrap ? 179 : 0, c.startPitch, 0);
        ASSERT_TRUE(Step());  // takes the reference
        EXPECT_DOUBLE_EQ(Shell().headRefHeading, wrap ? 179 : 0);
        // The conditions are set only after the first step, so each row starts from a reference
        // taken in the same plain state.
        GpuRenderer::vrMode = c.vr;
        Viewer().motionLock = c.motionLock;
        Shell().pointerDown = c.pointerDown;
        // Any transition state other than idle will do here; FADE_IN stands for the flight.
        if (!c.idle) Shell().transitionState = std::string(TransitionState::FADE_IN);
        if (c.dialog) Shell().activeDialog = MessageBox();
        SetHead(wrap ? -179 : c.heading, c.pitch, 0);
        ASSERT_TRUE(Step());
        EXPECT_EQ(Shell().cameraMode == PanoramaViewer::CAMERA_MODE_HEAD, c.switches);
        if (c.switches) {
            EXPECT_EQ(Shell().headRefHeading, c.heading);  // the reference moves to the head
        }
        // The indicator flag follows the open dialog in every row, whether or not the mode
        // switched.
        EXPECT_EQ(Viewer().indicatorDialogOpen, c.dialog);
    }
}

TEST_F(AppTest, HeadingReferenceFollowsSlowTurns) {
    StartPanorama();
    // The weights in this test are 0.1 for the new heading and 0.9 for the old reference: 0.1 * 10
    // + 0.9 * 0 gives 1.
    FrameClock::state.framePeriod = 0.1;
    SetHead(0, 0, 0);
    ASSERT_TRUE(Step());
    SetHead(10, 0, 0);
    ASSERT_TRUE(Step());
    EXPECT_DOUBLE_EQ(Shell().headRefHeading, 1);  // 0.1 of the way
    // Across the wrap the reference is first moved by 360 toward the heading.
    Shell().headRefHeading = 175;
    SetHead(-175, 0, 0);
    ASSERT_TRUE(Step());
    // The reference 175 becomes -185, so the result is -17.5 - 166.5 = -184, the same direction as
    // 176 and one degree nearer to the head. It is not folded back into -180 to 180. Averaging
    // without the move would give 140, a swing the wrong way.
    EXPECT_DOUBLE_EQ(Shell().headRefHeading, 0.1 * -175 + 0.9 * (175 - 360));
    EXPECT_EQ(Shell().cameraMode, PanoramaViewer::CAMERA_MODE_NONE);
}

TEST_F(AppTest, RollFollowsTheHeadOrEasesToTheContentRotation) {
    // roll is the value before the step and headRoll the tracker's. Only one of three things can
    // happen to it: it jumps to uiRotation, eases toward it, or takes headRoll.
    struct Case {
        const char* name;
        bool orientation;
        bool headMode;
        bool fingerRestsInHeadMode;
        bool batch;
        double roll;
        double uiRotation;
        double headRoll;
        double expected;
    };
    // Easing keeps 0.8 of the old roll and adds 0.2 of the target, so 0 toward 90 gives 18. At the
    // wrap the old roll is first shifted by 360 to the target's side: 170 becomes -190, and the
    // result is -152 - 36 = -188, two degrees on from 170. Without orientation in touch control
    // the roll jumps to the target in one frame.
    const Case cases[] = {
        {"no orientation: the content rotation", false, false, false, false, 33, 90, 5, 90},
        {"touch control eases toward the rotation", true, false, false, false, 0, 90, 5, 18},
        {"at the rotation nothing moves", true, false, false, false, 90, 90, 5, 90},
        {"the wrap: 170 toward -180", true, false, false, false, 170, -180, 5, 0.8 * -190 + 0.2 * -180},
        {"the wrap: -170 toward 180", true, false, false, false, -170, 180, 5, 0.8 * 190 + 0.2 * 180},
        {"head control takes the tracker's roll", true, true, false, false, 0, 90, 5, 5},
        {"a finger resting in head mode keeps the tracker's roll", true, false, true, false, 0, 90, 5, 5},
        {"a batch download eases instead", true, true, false, true, 0, 90, 5, 18},
        {"no orientation in head control: the tracker's roll", false, true, false, false, 0, 90, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAll();
        StartPanorama();
        // This step uses up the first, resized frame, so the step under test is an ordinary one.
        ASSERT_TRUE(Step());
        HeadTracker::state.hasOrientationExtension = c.orientation;
        HeadTracker::state.roll = c.headRoll;
        Shell().headRefPitch = Shell().headRefRoll = Shell().headRefHeading = 0;
        Shell().roll = c.roll;
        Shell().uiRotation = c.uiRotation;
        Shell().cameraMode =
            std::string(c.headMode ? PanoramaViewer::CAMERA_MODE_HEAD : PanoramaViewer::CAMERA_MODE_NONE);
        Shell().pointerDown = true;  // no switch to head control during the case
        auto& touch = Viewer().touchTracker;
        // A resting finger needs all three values: the touch began in head control, it has not
        // moved, and slot A holds a touch id. The camera mode itself is none in this row.
        if (c.fingerRestsInHeadMode) {
            touch.modeAtTouchStart = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
            touch.moved = false;
            touch.slotA.touchId = 1;
        }
        ContentStorage::state.batchDownloadActive = c.batch;
        ASSERT_TRUE(Step());
        EXPECT_DOUBLE_EQ(Shell().roll, c.expected);
    }
}

TEST_F(AppTest, FingerThatMovedLosesTheHeadRoll) {
    StartPanorama();
    ASSERT_TRUE(Step());
    SetHead(0, 0, 40);
    Shell().headRefPitch = Shell().headRefRoll = Shell().headRefHeading = 0;
    Shell().pointerDown = true;
    auto& touch = Viewer().touchTracker;
    touch.modeAtTouchStart = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    touch.slotA.touchId = 3;
    // Everything else matches a resting finger, so the moved flag alone must keep the tracker's 40
    // degrees out of the roll.
    touch.moved = true;
    ASSERT_TRUE(Step());
    EXPECT_DOUBLE_EQ(Shell().roll, 0);  // eased toward the rotation 0, which it is at
    touch.moved = false;
    // Now the finger has not moved but slot A is empty, with -1 for no touch. The other half of
    // the condition fails and the roll stays at 0 again.
    touch.slotA.touchId = -1;  // lifted
    ASSERT_TRUE(Step());
    EXPECT_DOUBLE_EQ(Shell().roll, 0);
}

TEST_F(AppTest, VrErrorHold) {
    StartPanorama();
    GpuRenderer::vrMode = true;
    // The time is set before the step because the hold compares this frame's now with
    // vrErrorSince, where 0 means that no hold is running.
    auto frameAt = [](int now) {
        FrameClock::state.now = now;
        EXPECT_TRUE(Step());
    };
    // A red banner: the visit's stream failed.
    ViewerConfig::vrMenuSizeSmall = 400;
    // The assertions in this lambda leave only the lambda when they fail; the test body goes on
    // after the call.
    const auto redBanner = [this] {
        Viewer().siteStreamState = std::string(DownloadState::ERROR_READ);
        Viewer().UpdateLoadIndicator(false);
        ASSERT_TRUE(PanoramaViewer::visit.loadIndicator);
        ASSERT_EQ(Viewer().drawnIndicatorState->indicatorColor, 0xFF0000);
    };
    redBanner();
    frameAt(1000);
    EXPECT_EQ(Viewer().vrErrorSince, 1000);
    frameAt(2000);
    frameAt(4000);  // exactly 3000 ms: still held
    EXPECT_EQ(Viewer().vrErrorSince, 1000);
    // 4001 - 1000 is 3001 ms, the first value past the limit. The comparison is strict, as the
    // frame at exactly 3000 ms still shows the banner.
    frameAt(4001);
    EXPECT_EQ(Viewer().vrErrorSince, 0);  // the viewer went back; the next error gets its own hold
    EXPECT_FALSE(PanoramaViewer::visit.loadIndicator);
    redBanner();
    frameAt(4002);
    EXPECT_EQ(Viewer().vrErrorSince, 4002);

    // Without a banner there is nothing to hold.
    Viewer().RemoveLoadIndicator();
    frameAt(5000);
    EXPECT_EQ(Viewer().vrErrorSince, 0);

    // A dialog is closed after the hold.
    PanoramaViewer::visit.loadIndicator = nullptr;
    Shell().activeDialog = Question();
    frameAt(6000);
    frameAt(9000);
    EXPECT_NE(Shell().activeDialog, nullptr);
    frameAt(9001);
    EXPECT_EQ(Shell().activeDialog, nullptr);

    // Outside VR the hold is off and the head-bend hint goes.
    Shell().activeDialog = MessageBox();
    frameAt(10000);
    EXPECT_EQ(Viewer().vrErrorSince, 10000);
    GpuRenderer::vrMode = false;
    Shell().headBendHint = std::make_shared<GpuSprite>();
    frameAt(10001);
    EXPECT_EQ(Viewer().vrErrorSince, 0);
    EXPECT_EQ(Shell().headBendHint, nullptr);
    // Leaving VR stops the timer but does not close the message, which the user can still answer
    // on the flat screen.
    EXPECT_NE(Shell().activeDialog, nullptr);
}

TEST_F(AppTest, DialogResults) {
    const ViewerProfileEntry a{"A", "Maker A", "pa"};
    const ViewerProfileEntry b{"B", "Maker B", "pb"};
    // An empty result means that the user has not answered. The counts scanned and saved are the
    // list sizes before the step, and the After fields are the sizes expected once it has run.
    struct Case {
        const char* name;
        bool question;
        std::optional<std::string> result;
        const char* purpose;
        bool batch;
        std::string currentViewer;
        size_t scanned;
        size_t saved;
        // Expected:
        bool disposed;
        bool deleteOnBack;
        size_t scannedAfter;
        size_t savedAfter;
    };
    const std::string def(ViewerConfig::VIEWER_DEFAULT);
    const std::string saved(ViewerConfig::VIEWER_CUSTOM_SAVED);
    const char* trash = MessageDialog::BEFORE_VIEWER_TRASH.data();
    // An unanswered dialog stays open unless a batch download is active, which closes it without
    // an answer. For the viewer trash, currentViewer picks the list: the default viewer shortens
    // the scanned list, a saved one the saved list. With that list empty nothing is removed and
    // the dialog still closes.
    const Case cases[] = {
        {"message unanswered", false, std::nullopt, nullptr, false, def, 2, 2, false, false, 2, 2},
        {"message answered", false, "CANCEL", nullptr, false, def, 2, 2, true, false, 2, 2},
        {"batch step over", false, std::nullopt, nullptr, true, def, 2, 2, true, false, 2, 2},
        {"batch cancelled", false, "CANCEL", nullptr, true, def, 2, 2, true, false, 2, 2},
        {"question unanswered", true, std::nullopt, nullptr, false, def, 2, 2, false, false, 2, 2},
        {"delete answered CANCEL", true, "CANCEL", nullptr, false, def, 2, 2, true, false, 2, 2},
        {"delete answered OK", true, "OK", nullptr, false, def, 2, 2, true, true, 2, 2},
        {"viewer trash CANCEL", true, "CANCEL", trash, false, def, 2, 2, true, false, 2, 2},
        {"viewer trash OK on the phone's viewer", true, "OK", trash, false, def, 2, 2, true, false, 1, 2},
        {"viewer trash OK on a saved viewer", true, "OK", trash, false, saved, 2, 2, true, false, 2, 1},
        {"viewer trash OK with the list empty", true, "OK", trash, false, def, 0, 1, true, false, 0, 1},
        {"viewer trash OK with the saved list empty", true, "OK", trash, false, saved, 1, 0, true, false, 1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAll();
        StartPanorama();
        ASSERT_TRUE(Step());
        // The empty level file's error banner is not what this test looks at.
        Viewer().RemoveLoadIndicator();
        Viewer().deleteOnBack = false;
        int deletions = 0;
        // By the time the step returns, deleteOnBack is already cleared again, so counting this
        // call is how the test sees that the deletion ran.
        PanoramaViewer::visit.ownerCalls.deleteDownloadedFiles = [&deletions] { ++deletions; };
        ViewerConfig::currentViewer = c.currentViewer;
        CardboardParams::scannedViewers.assign(c.scanned, a);
        // The second entry differs from the first, so the checks below can tell that the first one
        // was removed and b stayed.
        if (c.scanned > 1) CardboardParams::scannedViewers[1] = b;
        CardboardParams::savedViewers.assign(c.saved, a);
        if (c.saved > 1) CardboardParams::savedViewers[1] = b;
        ContentStorage::state.batchDownloadActive = c.batch;
        // In a batch row the step adds the finished site's bytes to the group, 300 + 700 = 1000,
        // and ends the batch. In other rows groupBytes keeps its 300.
        PanoramaViewer::visit.bytesDownloaded = 700;
        PanoramaViewer::visit.groupBytes = 300;
        Shell().activeDialog = c.question ? Question(c.purpose) : MessageBox();
        Shell().activeDialog->result = c.result;
        ASSERT_TRUE(Step());
        EXPECT_EQ(Shell().activeDialog == nullptr, c.disposed);
        // The delete question's OK marks the site and goes back, which deletes it first.
        EXPECT_FALSE(Viewer().deleteOnBack);
        EXPECT_EQ(deletions, c.deleteOnBack ? 1 : 0);
        ASSERT_EQ(CardboardParams::scannedViewers.size(), c.scannedAfter);
        ASSERT_EQ(CardboardParams::savedViewers.size(), c.savedAfter);
        if (c.scannedAfter == 1 && c.scanned == 2) {
            EXPECT_EQ(CardboardParams::scannedViewers[0], b);
        }
        if (c.savedAfter == 1 && c.saved == 2) {
            EXPECT_EQ(CardboardParams::savedViewers[0], b);
        }
        EXPECT_FALSE(ContentStorage::state.batchDownloadActive);
        EXPECT_EQ(PanoramaViewer::visit.groupBytes, c.batch ? 1000 : 300);
    }
}

// Starts every test in VR with head control and leaves the drawing to the test, which calls Render
// directly. The base SetUp has to run first, since StartPanorama and the settings after it build
// on the fixture.
class RenderTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        StartPanorama();
        GpuRenderer::vrMode = true;
        Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
    }
};

TEST_F(RenderTest, NothingInThePhonesVrView) {
    ViewerConfig::currentViewer = std::string(ViewerConfig::VIEWER_DAYDREAM_MODE);
    GpuRenderer::needsRedraw = true;
    // The test clock gives frameStartTime a value to take. It stays 0 when Render returns early
    // and becomes 500 when Render goes through, and the redraw flag is lowered only in the second
    // case.
    platform::SetTestClock(500);
    Viewer().Render();
    EXPECT_EQ(FrameClock::state.frameStartTime, 0);
    EXPECT_TRUE(GpuRenderer::needsRedraw);

    GpuRenderer::vrMode = false;  // the same viewer on the flat screen draws
    Viewer().Render();
    EXPECT_EQ(FrameClock::state.frameStartTime, 500);
    EXPECT_FALSE(GpuRenderer::needsRedraw);
}

TEST_F(RenderTest, HeadDrivesTheViewInVr) {
    ViewerConfig::angularHeight = 95;
    // The yaw adds the head's turn to the target, 10 + 4 = 14, while the pitch is taken from the
    // head as it is. The smoothed values equal their targets after one call, so nothing is eased
    // in VR.
    Viewer().yawTarget = 10;
    SetHead(0, -30, 12);
    HeadTracker::state.headingDelta = 4;
    Viewer().Render();
    EXPECT_EQ(Shell().viewFov, 95);
    EXPECT_EQ(Viewer().fovSmoothed, 95);
    EXPECT_EQ(Shell().viewPitch, -30);
    EXPECT_EQ(Viewer().pitchTarget, -30);
    EXPECT_EQ(Shell().viewYaw, 14);
    EXPECT_EQ(Viewer().yawSmoothed, 14);
    EXPECT_EQ(Shell().roll, 12);
    // Touch control in VR: the roll is the renderer's rotation.
    Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_NONE);
    ViewerConfig::screenRoll = 90;
    Viewer().Render();
    EXPECT_EQ(GpuRenderer::rotation, 90);
    EXPECT_EQ(Shell().roll, 90);
}

TEST_F(RenderTest, UpsideDownFlipTogglesOnce) {
    // What counts is the roll measured against screenRoll, not the roll alone.
    struct Case {
        const char* name;
        double screenRoll;
        double roll;
        double pitch;
        bool lock;
        bool flipped;
    };
    // In landscape 170 - 0 is close to half a turn and flips, while 120 does not. In portrait -80
    // - 90 = -170 flips and 80 - 90 = -10 does not. A pitch of -50 prevents the flip, since the
    // roll says little when the head looks far down.
    const Case cases[] = {
        {"upside down in landscape", 0, 170, 10, false, true},
        {"the same with the rotation locked", 0, 170, 10, true, false},
        {"upright in landscape", 0, 10, 10, false, false},
        {"looking down too far", 0, 170, -50, false, false},
        {"held on its side", 0, 120, 10, false, false},
        {"upside down in portrait", 90, -80, 0, false, true},
        {"upright in portrait", 90, 80, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // There is no ResetAll in this loop, so a flip left by one row would carry over into the
        // next unless it is cleared here.
        ViewerConfig::landscapeFlipped = false;
        ViewerConfig::screenRoll = c.screenRoll;
        // The flip takes the screen size again, which sets screenRoll from the screen's shape.
        GpuRenderer::screenWidth = c.screenRoll == 90 ? 720 : 1280;
        GpuRenderer::screenHeight = c.screenRoll == 90 ? 1280 : 720;
        Shell().lockScreenRotate = c.lock;
        SetHead(0, c.pitch, c.roll);
        Viewer().Render();
        EXPECT_EQ(ViewerConfig::landscapeFlipped, c.flipped);
        Viewer().Render();  // the same pose does not flip back
        EXPECT_EQ(ViewerConfig::landscapeFlipped, c.flipped);
        // A flip turns the drawing by half a turn: 0 becomes -180 and 90 becomes -90.
        EXPECT_EQ(GpuRenderer::rotation, c.flipped ? c.screenRoll - 180 : c.screenRoll);
    }
    // Turning upright again flips back.
    ViewerConfig::screenRoll = 0;
    GpuRenderer::screenWidth = 1280;
    GpuRenderer::screenHeight = 720;
    Shell().lockScreenRotate = false;
    SetHead(0, 0, 170);
    Viewer().Render();
    ASSERT_TRUE(ViewerConfig::landscapeFlipped);
    SetHead(0, 0, 5);
    Viewer().Render();
    EXPECT_FALSE(ViewerConfig::landscapeFlipped);
}

TEST_F(AppTest, SetCameraModeRemembersTheHead) {
    StartPanorama();
    // All three angles differ and none is 0, so a reference copied from the wrong field would
    // show.
    SetHead(30, -10, 5);
    PanoramaViewer::SetCameraMode(PanoramaViewer::CAMERA_MODE_HEAD);
    EXPECT_EQ(Shell().cameraMode, "cameraMode");
    // NaN marks a reference that is not taken yet. It compares unequal even to itself, hence isnan
    // and not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Shell().headRefHeading));
    // With true as the second argument the call stores the current head pose as the reference, so
    // later turns are measured from here.
    PanoramaViewer::SetCameraMode(PanoramaViewer::CAMERA_MODE_NONE, true);
    EXPECT_EQ(Shell().cameraMode, "none");
    EXPECT_EQ(Shell().headRefHeading, 30);
    EXPECT_EQ(Shell().headRefPitch, -10);
    EXPECT_EQ(Shell().headRefRoll, 5);
}

TEST_F(AppTest, HasOrientation) {
    // The sample count belongs to this object, while the two flags are in the static state, so
    // both have to be set for the accelerometer to count.
    SensorHeadTracker tracker;
    EXPECT_FALSE(tracker.HasOrientation());
    HeadTracker::state.accelerometerActive = true;
    EXPECT_FALSE(tracker.HasOrientation());  // no sample yet
    tracker.accSampleCount = 1;
    EXPECT_TRUE(tracker.HasOrientation());
    HeadTracker::state.accelerometerActive = false;
    HeadTracker::state.hasOrientationExtension = true;
    // With no samples and the accelerometer off, the extension alone is enough for an orientation.
    tracker.accSampleCount = 0;
    EXPECT_TRUE(tracker.HasOrientation());
}

}  // namespace
