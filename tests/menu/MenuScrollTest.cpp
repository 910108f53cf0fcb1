// The computing parts of the menu's frame step: the spring and snap at both ends, the half-drawn overshoot,
// the fling's cap and decay, keeping the key focus in view, the visible ranges and the eviction bounds.
#include "menu/MenuScroll.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Motion = MenuScroll::Motion;

TEST(MenuScrollTest, OvershootIsDrawnAtHalfInWholePixels) {
    const double limTop = -1000;
    EXPECT_EQ(MenuScroll::DrawnOffset(37.6, limTop), 18);
    EXPECT_EQ(MenuScroll::DrawnOffset(1, limTop), 0);
    // Below the end: half of limTop + scrollY, rounded down like an arithmetic shift.
    EXPECT_EQ(MenuScroll::DrawnOffset(-1100.4, limTop), -1050);
    EXPECT_EQ(MenuScroll::DrawnOffset(-1101, limTop), -1051);
    EXPECT_EQ(MenuScroll::DrawnOffset(-500.25, limTop), -500.25);
    EXPECT_EQ(MenuScroll::DrawnOffset(0, limTop), 0);
}

TEST(MenuScrollTest, SpringsBackAtBothEndsAndSnapsToTheTop) {
    const double minTop = -3000;
    const double limTop = -2000;
    const struct {
        double from;
        double dt;
        double to;
    } cases[] = {
        {100, 0.01, 76},                           // 100 - (100 + 200) x 0.08
        {100, 0.1, 0},                             // never above past the top
        {-0.05, 0.016, 0},                         // snapped
        {-2100, 0.1, -2020},                       // -2100 + 100 x 0.8
        {-2001, 0.2, -2000},                       // never past limTop
        {-4000, 0.016, -3000 + 1000 * 0.016 * 8},  // clamped to minTop first
        {5000, 0.1, 40},    // clamped to the window height, then sprung: 1000 - 1200 x 0.8
        {-700, 0.1, -700},  // inside the list nothing moves
    };
    for (const auto& c : cases) {
        const Motion m = MenuScroll::Step({c.from, 0}, minTop, limTop, 1000, 200, c.dt);
        EXPECT_NEAR(m.scrollY, c.to, 1e-9) << c.from << " over " << c.dt;
    }
}

TEST(MenuScrollTest, AShortListSpringsBackToZeroFromEitherSide) {
    // 500 pixels of content in a 1000-pixel window.
    const double limTop = MenuScroll::LimTop(-500, 1000, 30);
    EXPECT_EQ(limTop, 0);
    for (const double pulled : {-300.0, 300.0}) {
        Motion m{pulled, 0};
        for (int frame = 0; frame < 200; ++frame) m = MenuScroll::Step(m, -500, limTop, 1000, 200, 1.0 / 60);
        EXPECT_EQ(m.scrollY, 0) << pulled;
    }
    EXPECT_EQ(MenuScroll::LimTop(-5000, 1000, 30), -4030);
    EXPECT_EQ(MenuScroll::LimTop(0, 1000, 30), 0);
}

TEST(MenuScrollTest, FlingIsCappedAndDecays) {
    const int itemHeight = 100;
    const auto after = [&](double speed, double dt) {
        return MenuScroll::Step({-5000, speed}, -100000, -90000, 1000, itemHeight, dt).flingSpeed;
    };
    // 20 item heights per second at most, then less 8 item heights per second.
    EXPECT_NEAR(after(100000, 0.1), 2000 - 80, 1e-9);
    EXPECT_NEAR(after(-100000, 0.1), -2000 + 80, 1e-9);
    EXPECT_NEAR(after(1000, 0.1), 1000 * 0.7943282347242815 - 80, 1e-9);
    EXPECT_NEAR(after(-1000, 0.1), -1000 * 0.7943282347242815 + 80, 1e-9);
    // Braking never crosses zero.
    EXPECT_EQ(after(50, 0.1), 0);
    EXPECT_EQ(after(-50, 0.1), 0);
    // The speed moves the list before it decays.
    EXPECT_NEAR(MenuScroll::Step({-5000, 1000}, -100000, -90000, 1000, itemHeight, 0.1).scrollY, -4900, 1e-9);
}

TEST(MenuScrollTest, KeyFocusIsScrolledIntoView) {
    // Below the window: up by twice the part hidden (with a fifth of its height) and two heights a second.
    EXPECT_NEAR(MenuScroll::KeepInView(0, 900, 200, 1000, 100, 0.1), -(140 * 0.2 + 400 * 0.1), 1e-9);
    // Under the bar: down the same way.
    EXPECT_NEAR(MenuScroll::KeepInView(-500, 50, 200, 1000, 100, 0.1), -500 + 90 * 0.2 + 40, 1e-9);
    EXPECT_EQ(MenuScroll::KeepInView(-500, 400, 200, 1000, 100, 0.1), -500);
}

TEST(MenuScrollTest, EvictionBoundsShiftAtTheEnds) {
    const struct {
        int first, last, entries;
        bool mainMenu;
        int lower, upper;
    } cases[] = {
        {10, 20, 80, false, -30, 80},  // both ends: nothing evicted
        {100, 110, 300, false, 50, 160}, {280, 290, 300, false, 190, 300},
        {0, 5, 2000, false, -1, 104},    {10, 20, 80, true, 0, 0},
    };
    for (const auto& c : cases) {
        const MenuScroll::Bounds b = MenuScroll::EvictionBounds(c.first, c.last, c.entries, c.mainMenu);
        EXPECT_EQ(b.lower, c.lower) << c.first << ".." << c.last << " of " << c.entries;
        EXPECT_EQ(b.upper, c.upper) << c.first << ".." << c.last << " of " << c.entries;
    }
}

TEST(MenuScrollTest, VrRangeFollowsThePanAndCountsFromTheEndInArabic) {
    // 100 entries of 100 pixels, an eye 400 wide: 4 columns of 2 rows plus 20 around them.
    EXPECT_EQ(MenuScroll::VrVisibleRange(100, 0, 0, 100, 400, false, false).first, 0);
    EXPECT_EQ(MenuScroll::VrVisibleRange(100, 0, 0, 100, 400, false, false).count, 28);
    EXPECT_EQ(MenuScroll::VrVisibleRange(100, 2000, 0, 100, 400, false, false).first, 30);
    EXPECT_EQ(MenuScroll::VrVisibleRange(100, 2000, 0, 100, 400, false, true).first, 42);
    EXPECT_EQ(MenuScroll::VrVisibleRange(100, 2000, 0, 100, 400, false, true).count, 28);
    EXPECT_EQ(MenuScroll::VrVisibleRange(100, 9000, 0, 100, 400, false, false).first, 72);
    EXPECT_EQ(MenuScroll::VrVisibleRange(100, 9000, 0, 100, 400, false, true).first, 0);
    // City and country lists: six rows, 60 around.
    EXPECT_EQ(MenuScroll::VrVisibleRange(500, 1000, 0, 100, 400, true, false).count, 84);
    EXPECT_EQ(MenuScroll::VrVisibleRange(500, 1000, 0, 100, 400, true, false).first, 30);
    EXPECT_EQ(MenuScroll::VrVisibleRange(10, 0, 0, 0, 400, false, false).first, 0);
}

TEST(MenuScrollTest, FlatRangeOfRowsAcrossTheWindow) {
    // Three columns of rows 100 high starting at 0; the window is 350 high under a 50-pixel bar.
    std::vector<std::unique_ptr<MenuItem>> owned;
    MenuList list;
    for (int i = 0; i < 30; ++i) {
        owned.push_back(std::make_unique<MenuItem>(MenuItem::Creation{}));
        owned.back()->cellY = (i / 3) * 100;
        owned.back()->itemHeight = 100;
        list.push_back(owned.back().get());
    }
    const MenuScroll::FlatRange top = MenuScroll::FlatVisibleRange(list, 0, 50, 10, 350);
    EXPECT_EQ(top.first, 0);
    EXPECT_EQ(top.last, 11);
    EXPECT_EQ(top.end, 12);
    const MenuScroll::FlatRange scrolled = MenuScroll::FlatVisibleRange(list, -260, 50, 10, 350);
    EXPECT_EQ(scrolled.first, 9);  // rows ending at or above the bar are out
    EXPECT_EQ(scrolled.last, 17);
    EXPECT_EQ(MenuScroll::FlatPlace(-260, 200, 100, 50, 10, 350), -1);
    EXPECT_EQ(MenuScroll::FlatPlace(-260, 300, 100, 50, 10, 350), 0);
    EXPECT_EQ(MenuScroll::FlatPlace(-260, 600, 100, 50, 10, 350), 1);
    const MenuScroll::FlatRange gone = MenuScroll::FlatVisibleRange(list, -5000, 50, 10, 350);
    EXPECT_EQ(gone.first, 29);
}

}  // namespace
