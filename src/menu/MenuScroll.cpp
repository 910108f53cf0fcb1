/*
 * Computes the menu list's scrolling frame by frame, with a state that the caller keeps and passes
 * in again. LimTop gives the lower stop that Step springs back to and DrawnOffset measures
 * overshoot from, so the three must get the same value within a frame. The drawn offset then
 * decides which entries count as visible, and that range in turn sets how far out tile views are
 * kept. Offsets are zero at the top of the list and grow negative as it scrolls down.
 */
#include "menu/MenuScroll.h"

#include <algorithm>
#include <cmath>

#include "menu/MenuGrid.h"
#include "ui/NumberText.h"

double MenuScroll::LimTop(double minTop, int windowHeight, int baseMargin) {
    // With minTop -3000, a window of 800 and a margin of 50 the stop is -2250. Content shorter
    // than the window would give a positive value, and the cap at 0 keeps such a list at the top.
    return std::min(0.0, minTop + windowHeight - baseMargin);
}

double MenuScroll::KeepInView(double scrollY, double top, int entryHeight, int windowHeight, double barHeight,
                              double dt) {
    const double bottom = top + entryHeight;
    const double margin = 0.2 * entryHeight;
    if (bottom + margin > windowHeight) {
        // One part is proportional to the overlap and one is constant, so the last pixels don't
        // take ever longer. An entry 100 high at 750 in a window of 800 overlaps by 70 with its
        // margin; at dt 0.1 it moves 14 + 20 = 34.
        scrollY -= (bottom + margin - windowHeight) * 2 * dt;
        scrollY -= 2.0 * entryHeight * dt;
    }
    if (top < barHeight + margin) {
        scrollY += (barHeight + margin - top) * 2 * dt;
        scrollY += 2.0 * entryHeight * dt;
    }
    return scrollY;
}

MenuScroll::Motion MenuScroll::Step(Motion m, double minTop, double limTop, int windowHeight, int itemHeight,
                                    double dt) {
    if (m.flingSpeed != 0) m.scrollY += m.flingSpeed * dt;
    m.scrollY = std::max(minTop, std::min(m.scrollY, static_cast<double>(windowHeight)));
    if (m.scrollY > 0) {
        // Adding itemHeight lets the spring reach exactly 0, where a purely proportional pull
        // would only approach it.
        m.scrollY = std::max(0.0, m.scrollY - (m.scrollY + itemHeight) * dt * 8);
    } else if (m.scrollY > -0.1) {
        m.scrollY = 0;
    } else if (m.scrollY < limTop) {
        // The min stops a long frame (dt above 1/8) from springing past the limit. From -1100
        // towards -1000, dt 0.05 gives -1060.
        m.scrollY = std::min(limTop, m.scrollY + (limTop - m.scrollY) * dt * 8);
    }
    if (m.flingSpeed != 0) {
        const double cap = 20.0 * itemHeight;
        // Leaves a tenth of the speed after one second whatever the frame rate; the constant brake
        // below then brings it to exactly 0, which ends the fling.
        m.flingSpeed *= std::pow(0.1, dt);
        m.flingSpeed = std::max(-cap, std::min(m.flingSpeed, cap));
        const double brake = itemHeight * dt * 8;
        m.flingSpeed =
            m.flingSpeed > 0 ? std::max(0.0, m.flingSpeed - brake) : std::min(0.0, m.flingSpeed + brake);
    }
    return m;
}

double MenuScroll::DrawnOffset(double scrollY, double limTop) {
    // The halving is an arithmetic shift of the whole pixels, so negative overshoots round down too.
    if (scrollY > 0) return NumberText::ToInt(scrollY) >> 1;
    // Half the sum is the limit plus half the overshoot: limit -1000 and scrollY -1100 draw at
    // -1050.
    if (scrollY < limTop) return NumberText::ToInt(limTop + scrollY) >> 1;
    return scrollY;
}

int MenuScroll::FlatPlace(double listY, int cellY, int height, double minButtonY, double margin,
                          int windowHeight) {
    const double y = NumberText::ToInt(listY + cellY);
    if (y + height <= minButtonY) return -1;
    if (y + margin >= windowHeight) return 1;
    return 0;
}

MenuScroll::FlatRange MenuScroll::FlatVisibleRange(const MenuList& entries, double listY, double minButtonY,
                                                   double margin, int windowHeight) {
    FlatRange range;
    const int count = static_cast<int>(entries.size());
    range.end = count;
    for (int i = 0; i < count; ++i) {
        const MenuItem& item = *entries[static_cast<size_t>(i)];
        const int place = FlatPlace(listY, item.cellY, item.itemHeight, minButtonY, margin, windowHeight);
        if (place < 0) {
            range.first = i + 1;
        } else if (place > 0) {
            range.end = i;
            // Stopping here relies on the entries being ordered from top to bottom.
            break;
        } else {
            range.last = i;
        }
    }
    // A list scrolled wholly above the window still names an entry.
    if (count > 0) range.first = std::min(range.first, count - 1);
    return range;
}

MenuScroll::VrRange MenuScroll::VrVisibleRange(int entries, double overlayOffsetX, int windowX, int itemWidth,
                                               double eyeViewportWidth, bool cityOrCountry, bool arabic) {
    const int rows = MenuGrid::VrRows(cityOrCountry);
    const int width = std::max(itemWidth, 1);
    VrRange range;
    // The spare entries are split evenly, half of them before the first visible one. The count is
    // not cut to the list, so in a short list first + count can pass the end.
    range.count = NumberText::ToInt(std::ceil(eyeViewportWidth / width) * rows + (cityOrCountry ? 60 : 20));
    int first =
        NumberText::ToInt(std::floor((overlayOffsetX - windowX) * rows / width)) - (cityOrCountry ? 30 : 10);
    if (arabic) first = entries - first - range.count;
    range.first = std::max(0, std::min(first, entries - range.count));
    return range;
}

MenuScroll::Bounds MenuScroll::EvictionBounds(int firstVisible, int lastVisible, int entries, bool mainMenu) {
    if (mainMenu) return {};
    Bounds b{firstVisible - 50, lastVisible + 50};
    if (b.lower < -1) {
        // Shifting both bounds keeps the span: entries 10 to 20 of 200 give -40 and 70, which
        // become -1 and 109.
        b.upper += -1 - b.lower;
        b.lower = -1;
    }
    if (b.upper > entries) {
        b.lower -= b.upper - entries;
        b.upper = entries;
    }
    return b;
}
