// The grid layout as a pure function: the worked examples of phones and a tablet, the root buttons' row for
// every column count, the Arabic mirror, the large thumbnails, the VR strip, windows without pixels, and a
// sweep of window sizes whose drawn tiles never overlap or leave the window.
#include "menu/MenuGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Input = MenuGrid::Input;
using Layout = MenuGrid::Layout;
using Cell = MenuGrid::Cell;

// The root level: the four text buttons, then sixteen picture categories.
std::vector<bool> RootEntries() {
    // An entry marked true is a text button and false is a picture tile. Place returns its cells
    // in this same order, so index 4 is the first category throughout these tests.
    std::vector<bool> inside(20, false);
    for (int i = 0; i < 4; ++i) inside[static_cast<size_t>(i)] = true;
    return inside;
}

// Sets just the five values that describe a plain window. The tests that need the Arabic mirror,
// the VR strip or kept screen inches set those members on the returned Input before calling
// Compute.
Input Window(int width, int height, double dpi, bool mainMenu) {
    Input in;
    in.width = width;
    in.height = height;
    in.dpi = dpi;
    in.mainMenu = mainMenu;
    return in;
}

// Marks a quantity that an example leaves unchecked. A negative number can stand for this because
// none of the expected sizes and counts is negative.
constexpr int ANY = -1;

// The table below fills these members by position, and all the quantities are ints. Moving or
// inserting a member therefore shifts the numbers without a compile error, so the rows must change
// with it.
struct Example {
    std::string name;
    Input in;
    int columns;
    int baseMargin;
    int sideMargin;
    int gridTop;
    int itemWidth;
    int cellPaddingX;
    int cellPaddingY;
    int pictureHeight;
    int itemHeight;
    int buttonUnit;
    int insideCornerSize;
    int barButtonSize;
    int barHeight;
    int barLineWidth;
    int outlineWidth;
    int firstRow;
};

// The layout value arrives as a double and is compared without tolerance, so a quantity that is
// not a whole number fails against the int expected here.
void ExpectQuantity(const std::string& name, const char* what, int expected, double actual) {
    if (expected != ANY) {
        EXPECT_EQ(expected, actual) << name << ": " << what;
    }
}

// The full rows can be checked by hand. Two side margins and the columns fill the width: 2 * 30 +
// 4 * 255 = 1080 and 2 * 15 + 3 * 350 = 1080. The picture height is the item width less both
// paddings: 255 - 2 * 31 = 193 and 350 - 2 * 31 = 288. The last two rows stand on either side of
// the aspect ratio at which the main menu changes from 4 to 6 columns.
TEST(MenuGridTest, WorkedExamples) {
    const std::vector<Example> examples = {
        {"portrait main menu", Window(1080, 1920, 420, true), 4, 30, 30, 300, 255, 31, 31, 193, 316, 119, 83,
         83, 205, 5, 6, 269},
        {"portrait sub-level", Window(1080, 1920, 420, false), 3, 15, 15, ANY, 350, 31, 28, 288, 423, ANY,
         ANY, 123, 215, ANY, ANY, 201},
        {"landscape main menu", Window(1920, 1080, 420, true), 8, 30, ANY, ANY, ANY, ANY, ANY, ANY, ANY, ANY,
         ANY, ANY, ANY, ANY, ANY, ANY},
        {"landscape sub-level keeps the portrait toolbar", Window(1920, 1080, 420, false), 5, ANY, ANY, ANY,
         ANY, ANY, ANY, 316, ANY, ANY, ANY, 123, ANY, ANY, ANY, ANY},
        {"tablet main menu", Window(1536, 2048, 264, true), 4, ANY, 73, 422, ANY, ANY, ANY, ANY, ANY, ANY,
         ANY, ANY, ANY, ANY, ANY, ANY},
        {"tablet sub-level gets a column", Window(1536, 2048, 264, false), 4, ANY, ANY, ANY, ANY, ANY, ANY,
         ANY, ANY, ANY, ANY, ANY, ANY, ANY, ANY, ANY},
        {"aspect 0.973", Window(973, 1000, 160, true), 6, ANY, ANY, ANY, ANY, ANY, ANY, ANY, ANY, ANY, ANY,
         ANY, ANY, ANY, ANY, ANY},
        {"aspect 0.972", Window(972, 1000, 160, true), 4, ANY, ANY, ANY, ANY, ANY, ANY, ANY, ANY, ANY, ANY,
         ANY, ANY, ANY, ANY, ANY},
    };
    for (const Example& e : examples) {
        const Layout g = MenuGrid::Compute(e.in);
        ExpectQuantity(e.name, "columns", e.columns, g.columns);
        ExpectQuantity(e.name, "baseMargin", e.baseMargin, g.baseMargin);
        ExpectQuantity(e.name, "sideMargin", e.sideMargin, g.sideMargin);
        ExpectQuantity(e.name, "gridTop", e.gridTop, g.gridTop);
        ExpectQuantity(e.name, "itemWidth", e.itemWidth, g.itemWidth);
        ExpectQuantity(e.name, "cellPaddingX", e.cellPaddingX, g.cellPaddingX);
        ExpectQuantity(e.name, "cellPaddingY", e.cellPaddingY, g.cellPaddingY);
        ExpectQuantity(e.name, "pictureHeight", e.pictureHeight, g.pictureHeight);
        ExpectQuantity(e.name, "itemHeight", e.itemHeight, g.itemHeight);
        ExpectQuantity(e.name, "buttonUnit", e.buttonUnit, g.buttonUnit);
        ExpectQuantity(e.name, "insideCornerSize", e.insideCornerSize, g.insideCornerSize);
        ExpectQuantity(e.name, "barButtonSize", e.barButtonSize, g.barButtonSize);
        ExpectQuantity(e.name, "barHeight", e.barHeight, g.barHeight);
        ExpectQuantity(e.name, "barLineWidth", e.barLineWidth, g.barLineWidth);
        ExpectQuantity(e.name, "outlineWidth", e.outlineWidth, g.outlineWidth);
        ExpectQuantity(e.name, "firstRow", e.firstRow, g.firstRow);
    }
}

TEST(MenuGridTest, PortraitCellsAndTheKeptScreenInches) {
    const Input portrait = Window(1080, 1920, 420, true);
    const Layout g = MenuGrid::Compute(portrait);
    const std::vector<Cell> cells = MenuGrid::Place(g, portrait, RootEntries());
    // The buttons start at 30, 285, 540 and 795, and the last cell ends at 1050, which leaves the
    // same margin of 30 on the right.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cells[i].x, 30 + 255 * i);
        EXPECT_EQ(cells[i].y, 269);
        EXPECT_EQ(cells[i].height, 166);
    }
    // The button row is only 166 high, not the full item height of 316, so the categories begin
    // directly under it at 269 + 166 = 435.
    EXPECT_EQ(cells[4].x, 30);
    EXPECT_EQ(cells[4].y, 435);
    // With four columns the inches are computed afresh as the long side over the dots per inch,
    // about 4.57 here.
    EXPECT_NEAR(g.screenInches, 1920.0 / 420, 1e-9);

    // Eight columns leave the inches of the last layout as they were.
    Input landscape = Window(1920, 1080, 420, true);
    // Differs from the 4.57 that 1920 / 420 would give, so a layout that recomputed the inches
    // instead of passing them through would fail.
    landscape.screenInches = 3.25;
    EXPECT_EQ(MenuGrid::Compute(landscape).screenInches, 3.25);
    EXPECT_NEAR(MenuGrid::Compute(Window(1536, 2048, 264, true)).screenInches, 7.76, 0.005);
}

// The four root buttons: centred in the first row with 4 or 8 columns, otherwise two pairs one above the
// other in the first two cells, the first category beside them from 3 columns on.
TEST(MenuGridTest, RootButtonsForEveryColumnCount) {
    // At a height of 1000 and 160 dots per inch, each width is picked to give the column count
    // beside it.
    const struct {
        int columns;
        int width;
    } rows[] = {{2, 280}, {3, 400}, {4, 600}, {6, 1200}, {8, 1800}, {9, 2400}};
    for (const auto& row : rows) {
        const Input in = Window(row.width, 1000, 160, true);
        const Layout g = MenuGrid::Compute(in);
        // The expected positions below are chosen by row.columns, so they mean nothing if the
        // layout settled on another count. The assertion ends the test there.
        ASSERT_EQ(g.columns, row.columns) << row.width;
        const std::vector<Cell> c = MenuGrid::Place(g, in, RootEntries());
        const int x0 = g.sideMargin;
        const int y0 = g.firstRow;
        const int w = g.itemWidth;
        if (row.columns == 4 || row.columns == 8) {
            // Half of the spare columns go to the left of the buttons: none with 4 columns, and (8
            // - 4) / 2 = 2 with 8, which puts the buttons in columns 2 to 5.
            const int shift = (row.columns - 4) / 2;
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(c[i].x, x0 + (shift + i) * w) << row.columns << " button " << i;
                EXPECT_EQ(c[i].y, y0) << row.columns << " button " << i;
            }
            EXPECT_EQ(c[4].x, x0) << row.columns;
            EXPECT_EQ(c[4].y, y0 + c[0].height) << row.columns;
            continue;
        }
        // Moves the lower button of a pair down so that its bottom edge meets the bottom of a
        // picture in the same row. Both are drawn from the same cell padding.
        const int down = g.pictureHeight - g.insideButtonHeight;
        // The pairs run downwards first: entries 0 and 1 share the first cell, entries 2 and 3 the
        // second.
        const int expected[4][2] = {{x0, y0}, {x0, y0 + down}, {x0 + w, y0}, {x0 + w, y0 + down}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c[i].x, expected[i][0]) << row.columns << " button " << i;
            EXPECT_EQ(c[i].y, expected[i][1]) << row.columns << " button " << i;
        }
        if (row.columns >= 3) {
            EXPECT_EQ(c[4].x, x0 + 2 * w) << row.columns;
            EXPECT_EQ(c[4].y, y0) << row.columns;
        } else {
            // With two columns both cells of the first row are taken by the pairs, so the first
            // category wraps to the left of the next row, a full item height lower.
            EXPECT_EQ(c[4].x, x0);
            EXPECT_EQ(c[4].y, y0 + g.itemHeight);
        }
    }
}

TEST(MenuGridTest, ArabicMirrorsEveryCell) {
    const std::vector<Input> windows = {Window(1080, 1920, 420, true), Window(1200, 1000, 160, true),
                                        Window(1080, 1920, 420, false)};
    // The input is copied for each pass because the loop switches it to Arabic after taking the
    // unmirrored cells.
    for (Input in : windows) {
        const Layout g = MenuGrid::Compute(in);
        const std::vector<Cell> left = MenuGrid::Place(g, in, RootEntries());
        in.arabic = true;
        const std::vector<Cell> right = MenuGrid::Place(MenuGrid::Compute(in), in, RootEntries());
        for (size_t i = 0; i < left.size(); ++i) {
            // A cell keeps its distance from the edge but measures it from the other side: in the
            // first window x = 30 becomes 1080 - 30 - 255 = 795. The item width comes from the
            // unmirrored layout, so this also relies on Arabic leaving that width unchanged.
            EXPECT_EQ(right[i].x, in.width - left[i].x - g.itemWidth) << in.width << " entry " << i;
            EXPECT_EQ(right[i].y, left[i].y) << in.width << " entry " << i;
        }
    }
}

// The shorter side decides, whichever way the window is turned, and the limit is inclusive: 1000
// qualifies and 999 does not.
TEST(MenuGridTest, LargeThumbnailsFromAThousandPixelShortSide) {
    EXPECT_TRUE(MenuGrid::Compute(Window(1000, 1800, 400, true)).hdThumbnails);
    EXPECT_TRUE(MenuGrid::Compute(Window(1800, 1000, 400, false)).hdThumbnails);
    EXPECT_FALSE(MenuGrid::Compute(Window(999, 1800, 400, true)).hdThumbnails);
}

TEST(MenuGridTest, VrStripFlowsThenFillsColumnsOfTwo) {
    Input in = Window(800, 600, 400, false);
    in.vr = true;

    // The strip is two rows high, so seven entries need four columns. The count has to be in the
    // input before Compute and Place run, and both run again when it changes below.
    in.vrStripColumns = MenuGrid::VrStripColumns(7, false);
    EXPECT_EQ(in.vrStripColumns, 4);
    Layout g = MenuGrid::Compute(in);
    std::vector<Cell> c = MenuGrid::Place(g, in, std::vector<bool>(7, false));
    // Seven entries flow by rows: 0 to 3 on top, 4 to 6 below, with the last place left open.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(c[i].x, g.sideMargin + (i % 4) * g.itemWidth) << i;
        EXPECT_EQ(c[i].y, g.firstRow + (i / 4) * g.itemHeight) << i;
    }

    in.vrStripColumns = MenuGrid::VrStripColumns(12, false);
    EXPECT_EQ(in.vrStripColumns, 6);
    g = MenuGrid::Compute(in);
    c = MenuGrid::Place(g, in, std::vector<bool>(12, false));
    // The first ten entries fill two rows of five, although the strip has six columns.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(c[i].x, g.sideMargin + (i % 5) * g.itemWidth) << i;
        EXPECT_EQ(c[i].y, g.firstRow + (i / 5) * g.rowStep) << i;
    }
    // From the tenth index on, entries go down a column before moving right: 10 is at the top of
    // the sixth column and 11 beneath it.
    for (int i = 10; i < 12; ++i) {
        EXPECT_EQ(c[i].x, g.sideMargin + 5 * g.itemWidth) << i;
        EXPECT_EQ(c[i].y, g.firstRow + (i % 2) * g.rowStep) << i;
    }
    // An empty list still gets three columns. With the second argument set, 61 entries get 11
    // columns, far fewer than the 31 that two per column would take.
    EXPECT_EQ(MenuGrid::VrStripColumns(0, false), 3);
    EXPECT_EQ(MenuGrid::VrStripColumns(61, true), 11);
}

TEST(MenuGridTest, WindowsWithoutPixelsGiveWholeNumbersAndNoEmptyTile) {
    // Covers a single pixel, a zero height, a zero width and a resolution of zero, each a possible
    // divisor or factor of nothing in the layout arithmetic.
    for (const Input& in : {Window(1, 1, 96, true), Window(1, 1, 96, false), Window(800, 0, 96, true),
                            Window(0, 600, 96, false), Window(3, 2, 0, true)}) {
        const Layout g = MenuGrid::Compute(in);
        EXPECT_GE(g.columns, 1);
        EXPECT_GE(g.insideCellHeight, 1);
        EXPECT_GE(g.barHeight, 1);
        EXPECT_GE(g.rowsPerPage, 0);
        const std::vector<Cell> cells = MenuGrid::Place(g, in, RootEntries());
        // Place must return one cell per entry even here, since cells are looked up by entry
        // index.
        EXPECT_EQ(cells.size(), 20u);
    }
}

// The comparisons are strict, so tiles that merely share an edge do not overlap: a cell at 30 with
// width 255 ends at 285, where its neighbour begins.
struct Rect {
    int x, y, w, h;
    [[nodiscard]] bool Overlaps(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

TEST(MenuGridTest, SweepOfSizesKeepsTilesApartAndInside) {
    std::vector<bool> subLevel(40, false);
    // Puts text buttons at 0, 7, 14, 21, 28 and 35, so that they are mixed with picture tiles
    // instead of leading the list as on the root level.
    for (int i = 0; i < 40; i += 7) subLevel[static_cast<size_t>(i)] = true;
    for (int width = 240; width <= 2600; width += 130) {
        for (int height = 320; height <= 2600; height += 170) {
            for (const bool mainMenu : {true, false}) {
                const Input in = Window(width, height, 320, mainMenu);
                const Layout g = MenuGrid::Compute(in);
                // The conditional yields a temporary vector in both cases, and binding it to a
                // const reference keeps it alive to the end of the loop body.
                const std::vector<bool>& inside = mainMenu ? RootEntries() : subLevel;
                const std::vector<Cell> cells = MenuGrid::Place(g, in, inside);
                std::vector<Rect> drawn;
                for (size_t i = 0; i < cells.size(); ++i) {
                    const Cell& c = cells[i];
                    // A text button is drawn inside its cell, a picture tile fills it.
                    drawn.push_back(inside[i] ? Rect{c.x + g.cellPaddingX, c.y + g.cellPaddingY,
                                                     g.pictureWidth, g.insideButtonHeight}
                                              : Rect{c.x, c.y, c.width, c.height});
                    // Only the left and right edges are checked, and for the whole cell. A list
                    // may be taller than the window because it scrolls.
                    EXPECT_GE(c.x, 0) << width << "x" << height << " entry " << i;
                    EXPECT_LE(c.x + c.width, width) << width << "x" << height << " entry " << i;
                }
                for (size_t i = 0; i < drawn.size(); ++i) {
                    // Starting at i + 1 compares each pair once and never a tile with itself.
                    for (size_t j = i + 1; j < drawn.size(); ++j) {
                        EXPECT_FALSE(drawn[i].Overlaps(drawn[j]))
                            << width << "x" << height << (mainMenu ? " main" : " sub") << ": " << i << " and "
                            << j;
                    }
                }
            }
        }
    }
}

}  // namespace
