#include "PlatformFixture.h"

#include <string>
#include <vector>

namespace {

using namespace platform;

class TimersTest : public PlatformTest {};

TEST_F(TimersTest, OneShotRepeatingAndCancel) {
    SetTestClock(0);
    std::vector<std::string> fired;
    Timers::SetTimeout(100, [&] { fired.push_back("once"); });
    const TimerId every = Timers::SetInterval(40, [&] { fired.push_back("every"); });
    const TimerId cancelled = Timers::SetTimeout(50, [&] { fired.push_back("cancelled"); });
    Timers::Cancel(cancelled);
    EXPECT_FALSE(Timers::Pending(cancelled));
    Timers::Cancel(12345);  // unknown ids are ignored

    EXPECT_EQ(Timers::FireDue(39), 0);
    EXPECT_EQ(Timers::FireDue(40), 1);
    EXPECT_EQ(Timers::FireDue(80), 1);
    EXPECT_EQ(Timers::FireDue(120), 2);  // "every" due at 120, "once" at 100: once first
    EXPECT_EQ(fired, (std::vector<std::string>{"every", "every", "once", "every"}));
    EXPECT_TRUE(Timers::Pending(every));
    Timers::Cancel(every);
    EXPECT_EQ(Timers::FireDue(1000), 0);
}

TEST_F(TimersTest, DueOrderTiesInSettingOrderAndRepeatingAtMostOncePerTurn) {
    SetTestClock(0);
    std::vector<int> fired;
    Timers::SetTimeout(30, [&] { fired.push_back(3); });
    Timers::SetTimeout(10, [&] { fired.push_back(1); });
    Timers::SetTimeout(10, [&] { fired.push_back(2); });
    Timers::SetInterval(5, [&] { fired.push_back(9); });
    // A late turn: the repeating timer fires once, not once per missed period.
    EXPECT_EQ(Timers::FireDue(100), 4);
    EXPECT_EQ(fired, (std::vector<int>{9, 1, 2, 3}));
    fired.clear();
    EXPECT_EQ(Timers::FireDue(104), 0);  // missed periods are dropped: next at 105
    EXPECT_EQ(Timers::FireDue(105), 1);
}

TEST_F(TimersTest, CallbacksMayCancelAndSetTimers) {
    SetTestClock(0);
    std::vector<std::string> fired;
    TimerId second = 0;
    TimerId self = 0;
    Timers::SetTimeout(10, [&] {
        fired.push_back("first");
        Timers::Cancel(second);
        Timers::SetTimeout(0, [&] { fired.push_back("new"); });
    });
    second = Timers::SetTimeout(10, [&] { fired.push_back("second"); });
    self = Timers::SetInterval(10, [&] {
        fired.push_back("self");
        Timers::Cancel(self);
    });
    SetTestClock(10);
    EXPECT_EQ(Timers::FireDue(10), 2);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "self"}));
    EXPECT_FALSE(Timers::Pending(self));
    // The timer set by a callback waits for the next turn.
    EXPECT_EQ(Timers::FireDue(10), 1);
    EXPECT_EQ(fired.back(), "new");
}

TEST_F(TimersTest, FireBetweenFramesOnTheVirtualClock) {
    Stage::Install(std::make_unique<HeadlessStage>(320, 240));
    std::vector<std::pair<int, int>> fired;  // frame, clock
    int frame = -1;
    Stage::Listen(StageEvent::EnterFrame, [&] { frame = Stage::FrameIndex(); });
    Stage::ListenStart([&] {
        Timers::SetTimeout(1000, [&] { fired.emplace_back(frame, Milliseconds()); });
        Timers::SetInterval(250, [&] { fired.emplace_back(frame, Milliseconds()); });
    });
    Stage::Run(62);
    // Each fires in the turn whose tick has reached it, before that turn's per-frame event.
    ASSERT_GE(fired.size(), 5u);
    EXPECT_EQ(fired[0], std::make_pair(14, 250));  // 15 * 16.67 = 250
    EXPECT_EQ(fired[1], std::make_pair(29, 500));
    EXPECT_EQ(fired[2], std::make_pair(44, 750));
    EXPECT_EQ(fired[3], std::make_pair(59, 1000));  // the interval, set second, is due at 1000 too
    EXPECT_EQ(fired[4], std::make_pair(59, 1000));
}

}  // namespace
