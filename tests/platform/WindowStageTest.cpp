// The window stage's input and cursor in a real window, fed through SDL's own queue. It needs a display: the
// end-to-end test window_input_test.sh runs it under a virtual X display with TESSARIC_WINDOW_TESTS=1;
// without that it is skipped.
#include "PlatformFixture.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/stage_sdl.h"
#include "platform/strings.h"

namespace {

using namespace platform;
namespace wt = platform::window_test;

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

// One window for the whole suite: each test listens to it and stops listening at its end.
class WindowStageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ResetPlatform();
        if (std::getenv("TESSARIC_WINDOW_TESTS") == nullptr) return;
        // A loaded machine may refuse the display's first connection; a few tries ride that out.
        WindowStageResult window;
        for (int attempt = 0; attempt < 5 && !window.stage; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            window = CreateWindowStage(WIDTH, HEIGHT);
        }
        windowError = window.error;
        if (!window.stage) return;
        Stage::Install(std::move(window.stage));
        // What the window system queues on its own at the start (mapping, focus, crossing) is let through
        // first.
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Stage::Installed()->DeliverEvents(0);
        }
    }
    static void TearDownTestSuite() { ResetPlatform(); }

    void SetUp() override {
        if (std::getenv("TESSARIC_WINDOW_TESTS") == nullptr) GTEST_SKIP() << "needs a display";
        ASSERT_NE(Stage::Installed(), nullptr) << windowError;
        listeners.push_back(Stage::ListenPointer([this](const PointerEvent& e) {
            const char* phase = e.phase == PointerPhase::Down   ? "down"
                                : e.phase == PointerPhase::Move ? "move"
                                : e.phase == PointerPhase::Up   ? "up"
                                                                : "leave";
            std::string line = e.touch ? "touch " + std::to_string(e.touchId) + " " : "mouse ";
            line += phase;
            if (e.phase != PointerPhase::Leave) line += " " + ShortestNumber(e.x) + " " + ShortestNumber(e.y);
            seen.push_back(line);
        }));
        listeners.push_back(Stage::ListenWheel(
            [this](const WheelEvent& e) { seen.push_back("wheel " + ShortestNumber(e.delta)); }));
        listeners.push_back(Stage::ListenKeyDown([this](const KeyEvent& e) {
            seen.push_back("key " + std::to_string(e.keyCode) + " " + std::to_string(e.charCode));
        }));
    }
    void TearDown() override {
        for (const ListenerId id : listeners) Stage::Unlisten(id);
    }

    // The events the stage hands on for what was pushed.
    std::vector<std::string> Delivered() {
        seen.clear();
        Stage::Installed()->DeliverEvents(0);
        return seen;
    }

    static inline std::string windowError;
    std::vector<ListenerId> listeners;
    std::vector<std::string> seen;
};

using Lines = std::vector<std::string>;

TEST_F(WindowStageTest, MouseInStagePixelsWithTouchMadeAndOtherButtonsDropped) {
    wt::PushMouseButton(true, 10, 20, 1, false);
    wt::PushMouseButton(true, 11, 21, 1, true);   // made from a touch
    wt::PushMouseButton(true, 12, 22, 3, false);  // the right button
    wt::PushMouseMotion(30, 40, false);
    wt::PushMouseMotion(31, 41, true);
    wt::PushMouseButton(false, 30, 40, 1, false);
    wt::PushWindowLeave();
    EXPECT_EQ(Delivered(), (Lines{"mouse down 10 20", "mouse move 30 40", "mouse up 30 40", "mouse leave"}));
}

TEST_F(WindowStageTest, TouchPointsScaledByTheStageSize) {
    wt::PushFinger(0, 7, 0.5F, 0.25F);
    wt::PushFinger(1, 7, 0.75F, 0.5F);
    wt::PushFinger(2, 7, 0.75F, 0.5F);
    EXPECT_EQ(Delivered(), (Lines{"touch 7 down 160 60", "touch 7 move 240 120", "touch 7 up 240 120"}));
}

TEST_F(WindowStageTest, WheelThreePerNotchAndSidewaysTurnsDropped) {
    wt::PushMouseWheel(0, 1, false);
    wt::PushMouseWheel(0, -0.5F, false);
    wt::PushMouseWheel(0, 1, true);
    wt::PushMouseWheel(2, 0, false);
    EXPECT_EQ(Delivered(), (Lines{"wheel 3", "wheel -1.5", "wheel -3"}));
}

TEST_F(WindowStageTest, LetterCharactersFollowShiftAndCapsLock) {
    wt::PushKey(true, 'a', false, false);
    wt::PushKey(true, 'a', true, false);
    wt::PushKey(true, 'a', false, true);
    wt::PushKey(true, 'a', true, true);
    wt::PushKey(true, '1', true, true);
    wt::PushKey(true, 27, false, false);
    EXPECT_EQ(Delivered(),
              (Lines{"key 65 97", "key 65 65", "key 65 65", "key 65 97", "key 49 49", "key 27 27"}));
}

TEST_F(WindowStageTest, CursorShapesAndHiding) {
    EXPECT_TRUE(Stage::HasPointerCursor());
    EXPECT_FALSE(Stage::HasTouchInput());  // the virtual display has no touch device
    Stage::SetCursor(CursorShape::Hand);
    EXPECT_EQ(wt::CurrentCursor(), wt::ShownCursor::Hand);
    EXPECT_TRUE(wt::CursorVisible());
    Stage::SetCursor(CursorShape::Automatic);
    EXPECT_EQ(wt::CurrentCursor(), wt::ShownCursor::Arrow);
    Stage::SetCursor(CursorShape::Button);
    EXPECT_EQ(wt::CurrentCursor(), wt::ShownCursor::Hand);
    Stage::ShowCursor(false);
    EXPECT_FALSE(wt::CursorVisible());
    Stage::ShowCursor(true);
    EXPECT_TRUE(wt::CursorVisible());
}

}  // namespace
