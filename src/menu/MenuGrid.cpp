/*
 * Turns a window size, a level kind and a few mode flags into the menu's cell positions. Compute
 * settles the column count first, then margins and cell width, then picture and padding, and
 * derives the buttons, the bar and the first row from the picture, so a step relies on values
 * stored before it. Place walks the entries with that layout and needs the same input Compute had,
 * because it reads the window width and mode flags again.
 */
#include "menu/MenuGrid.h"

#include <algorithm>
#include <cmath>

#include "ui/NumberText.h"

namespace {

int Cut(double value) {
    return NumberText::ToInt(value);
}

// A divisor that a cut may have made 0 or less.
int AtLeastOne(int value) {
    return std::max(1, value);
}

// The flat sub-level rule, with its extra column on a large screen.
int SubLevelColumnsFor(double aspect, double screenInches) {
    return MenuGrid::SubLevelColumns(aspect) + (screenInches > 7 ? 1 : 0);
}

// The main menu's cells: the picture fills the root entries' share of the height below the logo; when the
// cell is too narrow for it the picture shrinks, otherwise the grid narrows.
void SizeMainMenuCells(MenuGrid::Layout& g, const MenuGrid::Input& in) {
    // For 1280 x 720 with 8 columns, margin 20, gridTop 170 and itemWidth 155, rowsShare is 530 *
    // 8 / 20 = 212, which gives itemHeight 233, pictureHeight 152 and cellPaddingY 24.
    const double rowsShare = static_cast<double>(in.height - g.baseMargin - g.gridTop) * g.columns / 20;
    g.itemHeight = Cut(1.1 * rowsShare);
    g.pictureHeight = Cut(g.itemHeight * 128.0 / 196);
    g.cellPaddingY = Cut(g.pictureHeight * 21.0 / 128);
    g.pictureWidth = g.pictureHeight;
    g.cellPaddingX = Cut((g.itemWidth - g.pictureWidth) / 2.0);
    if (g.cellPaddingX < g.cellPaddingY) {
        // Each extra pixel of side padding shrinks the picture and with it cellPaddingY, so the
        // two meet. In the 155 wide cell the paddings go from 1 and 24 to 19 and 19, with a
        // picture of 117.
        do {
            g.cellPaddingX += 1;
            g.pictureWidth = g.pictureHeight = g.itemWidth - 2 * g.cellPaddingX;
            g.cellPaddingY = Cut(g.pictureHeight * 21.0 / 128);
        } while (g.cellPaddingX < g.cellPaddingY);
    } else {
        // The spare side padding moves into the margin, and the width is divided again so that the
        // columns still fit between the wider margins.
        g.sideMargin += g.cellPaddingX - g.cellPaddingY;
        g.itemWidth = Cut(static_cast<double>(in.width - 2 * g.sideMargin) / g.columns);
        g.cellPaddingX = Cut((g.itemWidth - g.pictureWidth) / 2.0);
    }
    g.labelFontSize = g.pictureHeight * 0.25;
    // Replaces the provisional height above. In the example 117 * 1.2 + 38 gives 178, and 178 *
    // 1.08 is below 212, so the cell grows to 192.
    g.itemHeight = Cut(g.pictureHeight * 1.2 + 2 * g.cellPaddingY);
    if (g.itemHeight * 1.08 < rowsShare) g.itemHeight = Cut(g.itemHeight * 1.08);
}

void SizeSubLevelCells(MenuGrid::Layout& g, const MenuGrid::Input& in) {
    g.pictureWidth = g.pictureHeight = g.itemWidth - 2 * g.cellPaddingX;
    g.cellPaddingY = Cut(g.pictureHeight * (in.cityOrCountry ? 10.0 : 5.0) / 128);
    // Keeps at least four stackStep offsets of padding: a 210 wide cell with a 168 picture gets 6
    // from the line above, and stackStep 4 raises it to 16.
    g.cellPaddingY = std::max(g.cellPaddingY, 4 * g.stackStep);
    g.labelFontSize = g.pictureHeight * 0.125;
    g.itemHeight = Cut(g.pictureHeight * 1.47);
}

// The toolbar of a sub-level keeps the size the turned screen would give it, so it does not change when the
// phone turns.
int TurnedBarButtonSize(const MenuGrid::Layout& g, const MenuGrid::Input& in) {
    // Height and width swap roles here, while sideMargin and cellPaddingX depend on the short side
    // and hold both ways. For 1280 x 720 at 96 dpi this gives 3 + 1 columns, cells of 175,
    // pictures of 133 and a button of 57.
    const int c2 = AtLeastOne(SubLevelColumnsFor(static_cast<double>(in.height) / in.width, g.screenInches));
    const int w2 = Cut(static_cast<double>(in.height - 2 * g.sideMargin) / c2);
    const int p2 = w2 - 2 * g.cellPaddingX;
    return Cut(Cut(p2 * 79.0 / 128) * 0.7);
}

}  // namespace

int MenuGrid::MainMenuColumns(double aspect) {
    if (aspect < 0.3) return 2;
    if (aspect < 0.45) return 3;
    if (aspect < 0.973) return 4;
    if (aspect < 1.6) return 6;
    if (aspect < 2.15) return 8;
    return 9;
}

int MenuGrid::SubLevelColumns(double aspect) {
    if (aspect < 0.15) return 1;
    if (aspect < 0.35) return 2;
    if (aspect < 0.8) return 3;
    if (aspect < 1.35) return 4;
    return 5;
}

int MenuGrid::VrRows(bool cityOrCountry) {
    return cityOrCountry ? 6 : 2;
}

int MenuGrid::VrStripColumns(int entries, bool cityOrCountry) {
    const int rows = VrRows(cityOrCountry);
    // Rounds up: 65 city entries need (65 + 5) / 6 = 11 columns.
    return std::max(3, (std::max(entries, 0) + rows - 1) / rows);
}

MenuGrid::Layout MenuGrid::Compute(const Input& in) {
    Layout g;
    const int W = in.width;
    const int H = std::max(in.height, 1);
    const double shortSide = std::min(W, H);
    const double longSide = std::max(W, H);
    const double aspect = static_cast<double>(W) / H;
    const bool vrSubLevel = in.vr && !in.mainMenu;

    g.screenInches = in.screenInches;
    if (vrSubLevel) {
        g.columns = in.vrStripColumns;
    } else {
        g.columns = in.mainMenu ? MainMenuColumns(aspect) : SubLevelColumns(aspect);
        if (g.columns < 6) {
            if (in.dpi > 0) g.screenInches = longSide / in.dpi;
            if (!in.mainMenu && g.screenInches > 7) g.columns += 1;
        }
    }
    g.columns = AtLeastOne(g.columns);
    g.hdThumbnails = shortSide >= 1000;
    g.logoHeight = Cut(shortSide * 2 / 4 / 360 * 300);
    g.baseMargin = g.sideMargin = Cut(shortSide * (in.mainMenu ? 20 : 10) / 720);
    if (in.mainMenu) {
        g.gridTop = Cut(g.baseMargin + g.logoHeight * (aspect >= 0.7 ? 0.5 : 0.6));
        if (W == 1024 || W == 768) g.gridTop += 30;
        if (W == 2048 || W == 1536) g.gridTop += 60;
    }
    g.cellPaddingX = Cut(shortSide * 21 / 720);
    g.itemWidth = Cut(static_cast<double>(W - 2 * g.sideMargin) / g.columns);
    g.stackStep = Cut(g.itemWidth / 48.0);
    if (in.mainMenu) {
        SizeMainMenuCells(g, in);
    } else {
        SizeSubLevelCells(g, in);
    }

    g.buttonUnit = Cut(g.pictureHeight * 79.0 / 128);
    g.insideCellHeight = std::max(1, g.buttonUnit + 2 * g.cellPaddingY);
    g.insideCornerSize = Cut(g.buttonUnit * (in.cityOrCountry ? 0.5 : 0.7));
    g.insideButtonHeight = g.pictureCornerSize = g.insideCornerSize;
    g.insideFontSize = g.insideButtonHeight / 2.5;
    g.barButtonSize = Cut(g.buttonUnit * 0.7);
    // The smaller orientation wins: min(72, 57) at 1280 x 720 and min(57, 72) once turned. The
    // width test keeps the helper from dividing by 0.
    if (!in.mainMenu && W > 0) g.barButtonSize = std::min(g.barButtonSize, TurnedBarButtonSize(g, in));

    g.barHeight = std::max(1.0, static_cast<double>(g.barButtonSize + 2 * (g.baseMargin + g.cellPaddingX)));
    g.barLineWidth = std::max(2, Cut(g.barHeight / 35));
    g.outlineWidth = std::max(2, in.mainMenu ? Cut(g.pictureHeight * 4.0 / 128) : g.barLineWidth);
    g.rowsPerPage = Cut(static_cast<double>(in.height) / AtLeastOne(g.itemHeight));

    if (in.mainMenu) {
        g.firstRow = g.gridTop - g.cellPaddingY;
    } else if (in.vr) {
        g.firstRow = Cut(g.barHeight + g.cellPaddingY / 4.0 + g.pictureHeight * 0.01);
    } else {
        g.firstRow = Cut(g.barHeight - g.cellPaddingY / 2.0);
    }
    g.rowStep = in.cityOrCountry ? Cut(g.itemHeight / 3.0) : g.itemHeight;
    return g;
}

std::vector<MenuGrid::Cell> MenuGrid::Place(const Layout& g, const Input& in,
                                            const std::vector<bool>& inside) {
    const int count = static_cast<int>(inside.size());
    std::vector<Cell> cells(inside.size());
    const int W = in.width;
    const bool strip = in.vr && !in.mainMenu && count > (in.cityOrCountry ? 30 : 10);
    // The four root buttons stand centred in the first row with 4 or 8 columns, else as two pairs.
    const bool centredButtons = g.columns == 4 || g.columns == 8;
    // Offset of a pair's lower button, chosen so that both together span one picture: for a
    // picture of 128 it is 73, and 73 + 55 = 128.
    const int pairStep = g.pictureHeight - g.insideButtonHeight;
    int x = g.sideMargin;
    int y = g.firstRow;
    int rowHeight = 0;
    for (int i = 0; i < count; ++i) {
        Cell& cell = cells[static_cast<size_t>(i)];
        cell.width = g.itemWidth;
        if (!inside[static_cast<size_t>(i)]) {
            cell.height = g.itemHeight;
        } else {
            cell.height = in.mainMenu ? 2 * g.insideCornerSize : g.insideCornerSize + 2 * g.cellPaddingY;
        }
        if (strip) {
            const bool wide = in.cityOrCountry;
            const int firstBlock = wide ? 30 : 10;
            const int rows = wide ? 6 : 2;
            int column = 0;
            int row = 0;
            // The first block is five columns wide and fills row by row; later entries go down one
            // column at a time. In a city list entry 29 lands at column 4, row 5, and entry 30
            // opens column 5 at row 0.
            if (i < firstBlock) {
                column = i % 5;
                row = i / 5;
            } else {
                column = i / rows;
                row = i % rows;
            }
            cell.x = g.sideMargin + g.itemWidth * column;
            cell.y = g.firstRow + g.rowStep * row;
            if (in.arabic) cell.x = W - cell.x - g.itemWidth;
            continue;
        }
        const bool rootButtons = in.mainMenu && i < 5;
        if (rootButtons && centredButtons) {
            // With 8 columns this skips two cells before entry 0 and two after entry 3, so entry 4
            // no longer fits and wraps to the next row.
            if (i == 0 || i == 4) x += (g.columns - 4) / 2 * g.itemWidth;
        } else if (rootButtons) {
            // Entries 1 and 3 step back below 0 and 2. Entries 2 and 4 return to the upper line,
            // which must happen before the wrap below adds rowHeight to y.
            if (i == 1 || i == 3) {
                x -= g.itemWidth;
                y += pairStep;
            } else if (i == 2 || i == 4) {
                y -= pairStep;
            }
        }
        if (x + g.itemWidth > W - g.sideMargin) {
            x = g.sideMargin;
            y += rowHeight;
            rowHeight = cell.height;
        } else {
            rowHeight = std::max(rowHeight, cell.height);
        }
        if (rootButtons && !centredButtons) rowHeight = g.itemHeight;
        // Mirrors the stored position alone; the walk itself stays left to right.
        cell.x = in.arabic ? W - x - g.itemWidth : x;
        cell.y = y;
        x += g.itemWidth;
    }
    return cells;
}
