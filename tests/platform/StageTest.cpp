/*
 * Drives the frame loop of a headless stage and checks its virtual clock, the order of work within
 * a turn, the ways a run ends, and the display state, key and cursor handling. Apart from the key
 * table test, each test installs a stage first, registers callbacks that append to local vectors
 * or counters, then runs turns or dispatches single events and compares the record. The loop,
 * timers and result queue are reached through static calls, so callbacks need no handle to the
 * stage. Callbacks capture locals by reference, so those locals must outlive the run.
 */
#include "PlatformFixture.h"

#include <string>
#include <vector>

namespace {

using namespace platform;

class StageTest : public PlatformTest {
protected:
    // The stage is moved into Stage, which owns it from then on. The returned pointer is borrowed,
    // for calls that only HeadlessStage offers, and must not be deleted.
    HeadlessStage* Install(int width = 640, int height = 480) {
        auto stage = std::make_unique<HeadlessStage>(width, height);
        HeadlessStage* raw = stage.get();
        Stage::Install(std::move(stage));
        return raw;
    }
};

// At 60 frames a second a step is 16.67 ms, and the clock shows the whole milliseconds of the
// exact sum: 16, 33, 50. Adding steps already cut to 16 ms would reach only 960 at frame 60
// instead of 1000.
TEST_F(StageTest, VirtualClockSumsStepsWithoutDrift) {
    Install();
    std::vector<int> times;
    Stage::Listen(StageEvent::EnterFrame, [&] { times.push_back(Milliseconds()); });
    Stage::Run(61);
    ASSERT_EQ(times.size(), 61u);
    EXPECT_EQ(times[0], 0);
    EXPECT_EQ(times[1], 16);
    EXPECT_EQ(times[2], 33);
    EXPECT_EQ(times[3], 50);
    EXPECT_EQ(times[60], 1000);
}

TEST_F(StageTest, SetFrameRateTakesEffectFromTheNextTick) {
    Install();
    std::vector<int> times;
    Stage::Listen(StageEvent::EnterFrame, [&] {
        times.push_back(Milliseconds());
        // Called during frame 60, at 1000 ms. The step to frame 61 already has the new length of
        // 500 ms, giving 1500 and then 2000.
        if (Stage::FrameIndex() == 60) Stage::SetFrameRate(2);
    });
    const RunSummary summary = Stage::Run(63);
    EXPECT_EQ(times[60], 1000);
    EXPECT_EQ(times[61], 1500);
    EXPECT_EQ(times[62], 2000);
    EXPECT_EQ(summary.clockMs, 2000);
    EXPECT_EQ(Stage::FrameRate(), 2);
    // Rates that are not finite or not positive are ignored.
    Stage::SetFrameRate(0);
    Stage::SetFrameRate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Stage::FrameRate(), 2);
}

// A step is 333.33 ms, so every third frame must land on a full second. Summing whole steps of 333
// would show 999 at frame 3.
TEST_F(StageTest, ThirdsOfASecondStayWhole) {
    Install();
    Stage::SetFrameRate(3);
    std::vector<int> times;
    Stage::Listen(StageEvent::EnterFrame, [&] { times.push_back(Milliseconds()); });
    Stage::Run(7);
    EXPECT_EQ(times, (std::vector<int>{0, 333, 666, 1000, 1333, 1666, 2000}));
}

TEST_F(StageTest, TurnOrderEventsTimersResultsFrameDraw) {
    HeadlessStage* stage = Install();
    std::vector<std::string> order;
    // Due at frame 1, so it runs after frame 0 is finished and before the step of frame 1.
    stage->SetEvents({{1, [&] { order.push_back("event"); }}});
    Stage::ListenStart([&] { order.push_back("start"); });
    Stage::Listen(StageEvent::EnterFrame, [&] {
        order.push_back("frame" + std::to_string(Stage::FrameIndex()));
        if (Stage::FrameIndex() == 0) {
            // The timer and the result are both queued during frame 0, yet run in the next turn,
            // even with a delay of 0. They come after that turn's event and before its frame step.
            Timers::SetTimeout(0, [&] { order.push_back("timer"); });
            ResultQueue::ExpectResult();
            ResultQueue::Post([&] { order.push_back("result"); });
        }
        if (Stage::FrameIndex() == 1) Stage::RequestDraw();
    });
    Stage::Listen(StageEvent::Draw, [&] { order.push_back("draw"); });
    const RunSummary summary = Stage::Run(3);
    EXPECT_EQ(order, (std::vector<std::string>{"start", "frame0", "event", "timer", "result", "frame1",
                                               "draw", "frame2"}));
    EXPECT_EQ(summary.frames, 3);
    EXPECT_EQ(summary.drawEvents, 1);
    // Three frames have only two steps between them, so the clock ends at 33 ms, not 50.
    EXPECT_EQ(FormatSummary(summary), "summary frames=3 draws=1 clock_ms=33 size=640x480");
}

TEST_F(StageTest, DrawRaisedOnceAfterTheFrameThatAskedAndNotForEarlierRequests) {
    Install();
    int draws = 0;
    // A request made outside a per-frame step (here before the run) draws nothing by itself.
    Stage::RequestDraw();
    Stage::Listen(StageEvent::EnterFrame, [] {
        if (Stage::FrameIndex() % 2 == 1) {
            Stage::RequestDraw();
            Stage::RequestDraw();
        }
    });
    Stage::Listen(StageEvent::Draw, [&] { ++draws; });
    // Frames 0 to 5 run, and 1, 3 and 5 ask for a draw. Their two requests merge into one, and the
    // request made before the run adds none, so the total is 3.
    EXPECT_EQ(Stage::Run(6).drawEvents, 3);
    EXPECT_EQ(draws, 3);
}

TEST_F(StageTest, ExitingEndsTheLoopInTheEventPhase) {
    HeadlessStage* stage = Install();
    int frames = 0;
    int exiting = 0;
    // Both events are due at frame 2. The first ends the loop, so the second must be dropped and
    // frame 2 never starts, which leaves frames 0 and 1 as the two counted.
    stage->SetEvents({{2, [] { Stage::DispatchExiting(); }}, {2, [&] { ADD_FAILURE() << "after exiting"; }}});
    Stage::Listen(StageEvent::EnterFrame, [&] { ++frames; });
    Stage::Listen(StageEvent::Exiting, [&] { ++exiting; });
    const RunSummary summary = Stage::Run(10);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(exiting, 1);
    EXPECT_EQ(summary.frames, 2);
    // Once exiting has been dispatched, a further step does no turn and reports false.
    EXPECT_FALSE(Stage::Step());
}

TEST_F(StageTest, RequestExitEndsAfterTheCurrentTurn) {
    Install();
    int draws = 0;
    Stage::Listen(StageEvent::EnterFrame, [] {
        Stage::RequestDraw();
        if (Stage::FrameIndex() == 4) Stage::RequestExit();
    });
    Stage::Listen(StageEvent::Draw, [&] { ++draws; });
    // A limit of 0 means no frame limit, so only RequestExit ends this run. It is called in frame
    // 4, whose draw still follows, giving 5 frames and 5 draws.
    EXPECT_EQ(Stage::Run(0).frames, 5);
    EXPECT_EQ(draws, 5);
}

TEST_F(StageTest, ResizeAndLifecycleEvents) {
    HeadlessStage* stage = Install(800, 600);
    std::vector<std::string> seen;
    // The handler reads the size from Stage, so the new size must be stored before the event is
    // raised.
    Stage::Listen(StageEvent::Resize, [&] {
        seen.push_back("resize " + std::to_string(Stage::Width()) + "x" + std::to_string(Stage::Height()));
    });
    Stage::Listen(StageEvent::Activate, [&] { seen.push_back("activate"); });
    Stage::Listen(StageEvent::Deactivate, [&] { seen.push_back("deactivate"); });
    EXPECT_EQ(Stage::Width(), 800);
    stage->Resize(800, 600);  // the same size raises nothing
    stage->Resize(1024, 768);
    Stage::DispatchDeactivate();
    Stage::DispatchActivate();
    EXPECT_EQ(seen, (std::vector<std::string>{"resize 1024x768", "deactivate", "activate"}));
}

TEST_F(StageTest, DisplayStateChangeFollowsAndRefusalKeepsTheState) {
    HeadlessStage* stage = Install();
    std::vector<DisplayState> changes;
    Stage::ListenDisplayState([&](DisplayState state) { changes.push_back(state); });
    ASSERT_TRUE(Stage::Step());
    EXPECT_TRUE(Stage::SetDisplayState(DisplayState::FullScreenInteractive));
    EXPECT_TRUE(changes.empty());  // reported in the next event phase
    ASSERT_TRUE(Stage::Step());
    EXPECT_EQ(changes, std::vector<DisplayState>{DisplayState::FullScreenInteractive});
    EXPECT_EQ(Stage::GetDisplayState(), DisplayState::FullScreenInteractive);

    ASSERT_TRUE(Stage::SetDisplayState(DisplayState::Normal));
    ASSERT_TRUE(Stage::Step());
    stage->AllowFullScreen(false);
    // A refused request returns false and reports no change in the following turn. The two
    // recorded changes are the earlier ones, into full screen and back to normal.
    EXPECT_FALSE(Stage::SetDisplayState(DisplayState::FullScreen));
    ASSERT_TRUE(Stage::Step());
    EXPECT_EQ(Stage::GetDisplayState(), DisplayState::Normal);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(StageTest, ListenersRunInOrderAndCanBeRemovedWhileRaising) {
    Install();
    std::vector<int> calls;
    // Captured by reference, because the first listener is registered before this id is known. It
    // must be assigned before a key is dispatched.
    ListenerId second = 0;
    Stage::ListenKeyDown([&](const KeyEvent&) {
        calls.push_back(1);
        Stage::Unlisten(second);
    });
    second = Stage::ListenKeyDown([&](const KeyEvent&) { calls.push_back(2); });
    Stage::ListenKeyUp([&](const KeyEvent& key) { calls.push_back(key.keyCode); });
    // The first listener removes the second while this key is being raised, so the second must be
    // skipped in the same pass and 2 never appears in calls.
    Stage::DispatchKey(true, KeyEvent{KEY_ENTER, 13});
    Stage::DispatchKey(false, KeyEvent{KEY_ESCAPE, 27});
    EXPECT_EQ(calls, (std::vector<int>{1, KEY_ESCAPE}));
}

// Names match without regard to case, as "back", "ENTER" and "tab" show. The numpad digits have
// consecutive codes, so digit 9 is the code of digit 0 plus 9.
TEST_F(StageTest, KeyTableNames) {
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {{"Escape", KEY_ESCAPE},
                          {"back", KEY_BACK},
                          {"Backspace", KEY_BACKSPACE},
                          {"ENTER", KEY_ENTER},
                          {"Space", KEY_SPACE},
                          {"Shift", KEY_SHIFT},
                          {"Control", KEY_CONTROL},
                          {"Menu", KEY_MENU},
                          {"Left", KEY_LEFT},
                          {"Up", KEY_UP},
                          {"Right", KEY_RIGHT},
                          {"Down", KEY_DOWN},
                          {"PageUp", KEY_PAGE_UP},
                          {"PageDown", KEY_PAGE_DOWN},
                          {"Numpad0", KEY_NUMPAD_0},
                          {"Numpad9", KEY_NUMPAD_0 + 9},
                          {"Plus", KEY_PLUS},
                          {"Minus", KEY_MINUS},
                          {"tab", KEY_TAB}};
    for (const Case& c : cases) {
        const auto entry = KeyByName(c.name);
        ASSERT_TRUE(entry) << c.name;
        EXPECT_EQ(entry->code, c.code) << c.name;
    }
    EXPECT_EQ(KeyByName("Tab")->charCode, 9U);
    // An unknown name gives an empty result, so callers must test it before reading code or
    // charCode.
    EXPECT_FALSE(KeyByName("Insert"));
}

// The headless stage, writing down what reaches the system's cursor.
class CursorStage : public HeadlessStage {
public:
    CursorStage() : HeadlessStage(200, 100) {}
    // Records each call in order, so the test can see repeated or missing updates as well as the
    // final shape.
    void ApplyCursor(CursorShape shape, bool shown) override { applied.emplace_back(shape, shown); }
    std::vector<std::pair<CursorShape, bool>> applied;
};

TEST_F(StageTest, AutomaticCursorIsTheHandOverHandItemsOnly) {
    auto owned = std::make_unique<CursorStage>();
    CursorStage* stage = owned.get();
    Stage::Install(std::move(owned));
    // A 40 x 20 button at (50, 30), and a container asking for the hand whose picture is its child's.
    auto button = std::make_shared<DisplayObject>();
    // With its 40 x 20 bitmap the button spans x 50 to 90 and y 30 to 50. That makes 89.5, 49.5 a
    // hit near the corner and 90.5 a miss.
    button->x = 50;
    button->y = 30;
    button->bitmap = std::make_shared<const Bitmap>(40, 20);
    button->handCursor = true;
    auto group = std::make_shared<DisplayObject>();
    group->handCursor = true;
    // The group has no bitmap of its own. The point 155, 5 hits the child at x 150 to 160, and the
    // hand comes from the parent's flag.
    group->x = 150;
    auto picture = std::make_shared<DisplayObject>();
    picture->bitmap = std::make_shared<const Bitmap>(10, 10);
    group->AddChild(picture);
    DisplayList::Root()->AddChild(button);
    DisplayList::Root()->AddChild(group);
    // Sends a mouse move and returns the shape shown after it. Changes to visible or alpha below
    // are checked through a new move to the same point.
    const auto mouse = [](double x, double y) {
        Stage::DispatchPointer(PointerEvent{PointerPhase::Move, x, y, false, 0});
        return Stage::ShownCursorShape();
    };
    using enum CursorShape;
    EXPECT_EQ(mouse(10, 10), Automatic);
    EXPECT_EQ(mouse(60, 35), Hand);
    EXPECT_EQ(mouse(89.5, 49.5), Hand);
    EXPECT_EQ(mouse(90.5, 35), Automatic);
    EXPECT_EQ(mouse(155, 5), Hand);
    EXPECT_EQ(Stage::Cursor(), Automatic);  // the shape asked for stays

    // An explicit shape replaces the automatic choice. Going back to Automatic resolves it again
    // for the last mouse position, here 10, 10, where nothing asks for the hand.
    Stage::SetCursor(Button);
    EXPECT_EQ(mouse(10, 10), Button);
    Stage::SetCursor(Automatic);
    button->visible = false;
    EXPECT_EQ(mouse(60, 35), Automatic);
    button->visible = true;
    button->alpha = 0;
    EXPECT_EQ(mouse(60, 35), Automatic);
    button->alpha = 1;
    EXPECT_EQ(mouse(60, 35), Hand);
    // A touch is not the mouse; a leave forgets where the mouse was.
    Stage::DispatchPointer(PointerEvent{PointerPhase::Down, 10, 10, true, 4});
    // The touch lands on an empty spot, which would give Automatic if it counted as the mouse. The
    // hand stays because the mouse is still held to be at 60, 35.
    EXPECT_EQ(Stage::ShownCursorShape(), Hand);
    Stage::DispatchPointer(PointerEvent{PointerPhase::Leave, 0, 0, false, 0});
    EXPECT_EQ(Stage::ShownCursorShape(), Automatic);
    Stage::ShowCursor(false);
    EXPECT_FALSE(Stage::CursorShown());

    // Only changes reach the system's cursor, already resolved.
    const std::vector<std::pair<CursorShape, bool>> expected = {
        {Automatic, true}, {Hand, true}, {Automatic, true}, {Hand, true},      {Button, true},
        {Automatic, true}, {Hand, true}, {Automatic, true}, {Automatic, false}};
    // Moves that keep the shape add no entry, such as 89.5, 49.5 after 60, 35, or those over the
    // hidden and the fully transparent button. Hiding the cursor adds one although the shape is
    // unchanged, because the shown flag differs.
    EXPECT_EQ(stage->applied, expected);
}

TEST_F(StageTest, HeadlessCursorAndTouchCapability) {
    HeadlessStage* stage = Install();
    EXPECT_FALSE(Stage::HasPointerCursor());
    EXPECT_TRUE(Stage::HasTouchInput());
    stage->SetPointerCursor(true);
    stage->SetTouchInput(false);
    EXPECT_TRUE(Stage::HasPointerCursor());
    EXPECT_FALSE(Stage::HasTouchInput());
    Stage::Reset();
    // Reset also drops the pointer cursor that was switched on above.
    EXPECT_FALSE(Stage::HasPointerCursor());
    EXPECT_FALSE(Stage::HasTouchInput());  // no stage, no touch
}

}  // namespace
