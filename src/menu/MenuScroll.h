#pragma once
// The flat list's motion and the parts of the menu's frame step that only compute: keeping the key focus in
// view, the scroll bounds, the fling and the spring at both ends, the drawn offset with its half-drawn
// overshoot, the visible range (flat and VR) and the bounds beyond which tile views are dropped. Pure
// functions of their arguments; the frame step applies their results to the menu's fields and views.

#include "menu/MenuItem.h"

class MenuScroll {
public:
    // Bottom of the list as the scroll bounds see it: minTop is minus the content's height (0 when empty).
    [[nodiscard]] static double LimTop(double minTop, int windowHeight, int baseMargin);

    // Moves scrollY so that the focused entry (top = drawn offset + its cell's top) comes into view.
    [[nodiscard]] static double KeepInView(double scrollY, double top, int entryHeight, int windowHeight,
                                           double barHeight, double dt);

    struct Motion {
        double scrollY = 0;
        double flingSpeed = 0;
    };
    // One frame of fling and spring.
    [[nodiscard]] static Motion Step(Motion motion, double minTop, double limTop, int windowHeight,
                                     int itemHeight, double dt);

    // Where the list is drawn: scrollY, or half the overshoot beyond either end in whole pixels.
    [[nodiscard]] static double DrawnOffset(double scrollY, double limTop);

    // Where a flat list's entry lies this frame (cell top and height in window coordinates before scrolling):
    // above minButtonY (-1), in the window (0) or below it (1).
    [[nodiscard]] static int FlatPlace(double listY, int cellY, int height, double minButtonY, double margin,
                                       int windowHeight);
    // The visible range of a flat list: the entry after the last one above the window, the last one in it,
    // and the first one below it (the entries from there on are all below).
    struct FlatRange {
        int first = 0;
        int last = 0;
        int end = 0;
    };
    [[nodiscard]] static FlatRange FlatVisibleRange(const MenuList& entries, double listY, double minButtonY,
                                                    double margin, int windowHeight);

    // The VR range: its first entry and how many entries from there are shown.
    struct VrRange {
        int first = 0;
        int count = 0;
    };
    [[nodiscard]] static VrRange VrVisibleRange(int entries, double overlayOffsetX, int windowX,
                                                int itemWidth, double eyeViewportWidth, bool cityOrCountry,
                                                bool arabic);

    // Entries at or beyond these bounds lose their views (walking outwards until one has none).
    struct Bounds {
        int lower = 0;
        int upper = 0;
    };
    [[nodiscard]] static Bounds EvictionBounds(int firstVisible, int lastVisible, int entries, bool mainMenu);
};
