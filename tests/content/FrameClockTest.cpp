#include "content/FrameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fixture/CountingNew.h"
#include "platform/timers.h"

namespace {

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override { FrameClock::Reset(); }
    void TearDown() override {
        FrameClock::Reset();
        platform::ClearTestClock();
    }

    // Ticks at the given times, as the renderer does after each present.
    static void TickAt(int ms) {
        platform::SetTestClock(ms);
        FrameClock::Update();
    }
    // Ticks at a steady rate from startMs for the given number of ticks; gives the time of the last tick.
    static int TickSteadily(int startMs, double ticksPerSecond, int count) {
        int ms = startMs;
        for (int i = 0; i < count; ++i) {
            ms = startMs + static_cast<int>(i * 1000.0 / ticksPerSecond);
            TickAt(ms);
        }
        return ms;
    }
};

TEST_F(FrameClockTest, FiveTicksPerSecondHitTheCap) {
    auto& s = FrameClock::state;
    TickSteadily(0, 5, 12);  // the window ends at the sixth tick, 1000 ms after the first
    EXPECT_EQ(s.framesPerSecond, 5);
    EXPECT_DOUBLE_EQ(s.framePeriod, 0.1);
    EXPECT_DOUBLE_EQ(s.framePeriodMs, 100);
    EXPECT_DOUBLE_EQ(s.minFramePeriod, 1.0 / 30);  // its smaller earlier value
    EXPECT_TRUE(s.changed);
    EXPECT_EQ(s.frameCount, 12);
}

TEST_F(FrameClockTest, SixtyTicksPerSecondKeepTheFrameStep) {
    auto& s = FrameClock::state;
    FrameClock clock(30);
    EXPECT_EQ(s.targetFrameRate, 30);
    TickSteadily(0, 60, 70);
    EXPECT_NEAR(s.framesPerSecond, 60, 1);
    EXPECT_NEAR(s.framePeriod, 1.0 / 60, 0.0005);
    EXPECT_DOUBLE_EQ(s.frameStep, 1.0 / 30);
    EXPECT_NEAR(s.minFramePeriod, s.framePeriod, 1e-12);
    EXPECT_DOUBLE_EQ(s.framePeriodMs, s.framePeriod * 1000);
}

TEST_F(FrameClockTest, SensorPeriodWinsAtTheWindowEnd) {
    auto& s = FrameClock::state;
    FrameClock clock(60);
    TickAt(0);
    s.sensorPeriod = 0.01;
    TickAt(500);
    EXPECT_DOUBLE_EQ(s.framePeriod, 1.0 / 60);  // not before the window ends
    TickAt(996);
    EXPECT_DOUBLE_EQ(s.framePeriod, 0.01);
    EXPECT_DOUBLE_EQ(s.minFramePeriod, 0.01);
    EXPECT_DOUBLE_EQ(s.frameStep, 0.01);
    EXPECT_DOUBLE_EQ(s.framePeriodMs, 10);
    EXPECT_EQ(s.framesPerSecond, 2);
}

TEST_F(FrameClockTest, FirstWindowEndsMoreThan995MsAfterTheFirstTick) {
    auto& s = FrameClock::state;
    TickAt(100);
    EXPECT_EQ(s.nextSecond, 1095);
    EXPECT_EQ(s.now, 100);
    EXPECT_DOUBLE_EQ(s.nowSeconds, 0.1);
    TickAt(600);
    TickAt(1095);  // not strictly after the window end
    EXPECT_EQ(s.framesPerSecond, 0);
    EXPECT_DOUBLE_EQ(s.framePeriod, 1.0 / 60);
    EXPECT_FALSE(s.changed);
    TickAt(1096);
    EXPECT_EQ(s.framesPerSecond, 3);   // the ticks at 100, 600 and 1095
    EXPECT_EQ(s.framesThisSecond, 1);  // the window's last tick counts in the new window
    EXPECT_EQ(s.nextSecond, 1096 + 995);
    EXPECT_TRUE(s.changed);
}

TEST_F(FrameClockTest, GetDebugTextCutsFractions) {
    struct Case {
        double clearLoad;
        double frameStartLoad;
        const char* expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {12.9, 3.2, "12 %, 3 %\n"},
        {0, 0, "0 %, 0 %\n"},
        {-2.7, 99.99, "-2 %, 99 %\n"},
        {std::nan(""), inf, "0 %, 0 %\n"},  // nothing that is not finite reaches an int
        {1e30, -1e30, "2147483647 %, -2147483648 %\n"},
    };
    for (const auto& c : cases) {
        FrameClock::state.clearLoad = c.clearLoad;
        FrameClock::state.frameStartLoad = c.frameStartLoad;
        EXPECT_EQ(FrameClock::GetDebugText(), c.expected);
    }
}

TEST_F(FrameClockTest, NewClockKeepsTheCounters) {
    auto& s = FrameClock::state;
    FrameClock first(60);
    TickSteadily(0, 5, 12);
    s.sensorPeriod = 0;
    const FrameClock::State before = s;
    FrameClock second(24.9);
    EXPECT_EQ(s.targetFrameRate, 24);  // whole frames, the fraction cut
    EXPECT_DOUBLE_EQ(s.frameStep, 1.0 / 24);
    EXPECT_EQ(s.frameCount, before.frameCount);
    EXPECT_EQ(s.framesThisSecond, before.framesThisSecond);
    EXPECT_EQ(s.nextSecond, before.nextSecond);
    EXPECT_EQ(s.framesPerSecond, before.framesPerSecond);
    EXPECT_DOUBLE_EQ(s.framePeriod, before.framePeriod);
    EXPECT_DOUBLE_EQ(s.minFramePeriod, before.minFramePeriod);
    EXPECT_EQ(s.now, before.now);
}

TEST_F(FrameClockTest, DivisionGuards) {
    auto& s = FrameClock::state;
    FrameClock clock(60);
    const double rates[] = {0.5, 0, -60, std::nan(""), std::numeric_limits<double>::infinity()};
    for (const double rate : rates) {
        FrameClock ignored(rate);  // a rate below 1 leaves the target and the step as they were
        EXPECT_EQ(s.targetFrameRate, 60) << rate;
        EXPECT_DOUBLE_EQ(s.frameStep, 1.0 / 60) << rate;
    }

    // A window that closes with no tick counted gives the slowest period, not a division by zero.
    s.nextSecond = 100;
    s.framesThisSecond = 0;
    TickAt(200);
    EXPECT_EQ(s.framesPerSecond, 0);
    EXPECT_DOUBLE_EQ(s.framePeriod, 0.1);
    EXPECT_TRUE(std::isfinite(s.framePeriodMs));

    // The loads do not move while the frame period is not positive.
    s.framePeriod = 0;
    s.frameStartLoad = 7;
    s.clearLoad = 8;
    platform::SetTestClock(300);
    FrameClock::MarkFrameStart();
    FrameClock::MarkClear();
    EXPECT_EQ(s.frameStartTime, 300);
    EXPECT_EQ(s.clearTime, 300);
    EXPECT_DOUBLE_EQ(s.frameStartLoad, 7);
    EXPECT_DOUBLE_EQ(s.clearLoad, 8);
}

TEST_F(FrameClockTest, LoadsSettleAtThePercentageOfTheFramePeriod) {
    auto& s = FrameClock::state;
    s.framePeriod = 0.02;
    for (int i = 0; i < 2000; ++i) {
        s.presentTime = i * 20;
        platform::SetTestClock(i * 20 + 5);  // a quarter of the period after the present
        FrameClock::MarkFrameStart();
        platform::SetTestClock(i * 20 + 2);  // a tenth
        FrameClock::MarkClear();
    }
    EXPECT_NEAR(s.frameStartLoad, 25, 0.01);
    EXPECT_NEAR(s.clearLoad, 10, 0.01);
    EXPECT_EQ(FrameClock::GetDebugText(), "9 %, 24 %\n");  // approached from below, then cut
}

TEST_F(FrameClockTest, PerFrameCallsAllocateNothing) {
    FrameClock clock(60);
    platform::SetTestClock(0);
    FrameClock::state.sensorPeriod = 0;
    const long before = countingnew::allocations.load();
    for (int i = 0; i < 5000; ++i) {
        platform::SetTestClock(i * 16);
        FrameClock::MarkFrameStart();
        FrameClock::Update();
        FrameClock::MarkClear();
        if (i == 2500) FrameClock::state.sensorPeriod = 0.005;
    }
    EXPECT_EQ(countingnew::allocations.load() - before, 0);
    EXPECT_GT(FrameClock::state.framesPerSecond, 0);
    // The counter itself sees allocations.
    const std::string text = FrameClock::GetDebugText() + std::string(64, 'x');
    EXPECT_GT(countingnew::allocations.load() - before, 0) << text;
}

}  // namespace
