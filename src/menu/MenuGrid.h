#pragma once
// The menu's grid geometry as pure functions: the column rule, every size of a cell and of what is drawn in
// it, the bars, and each entry's cell, for one window, one level kind, language and flat or VR. The menu
// screen's layout stores the result in its fields; the layout check tool and the tests call them directly.
//
// Every value the menu keeps in an integer field is cut toward zero at the step that stores it (through
// NumberText::ToInt), and the results depend on cutting at exactly those steps. A divisor that a cut can make
// 0 (the cell width and height, the column count) counts as at least 1.

#include <vector>

class MenuGrid {
public:
    // What the layout is computed for.
    struct Input {
        int width = 0;  // the menu window
        int height = 0;
        double dpi = 96;
        bool mainMenu = true;        // the root level (depth 0)
        bool cityOrCountry = false;  // the catalogue's city or country list
        bool vr = false;
        bool arabic = false;
        int vrStripColumns = 4;   // the VR strip's columns on a sub-level
        double screenInches = 1;  // kept from the last layout while the rule gives 6 columns or more
    };

    // Every layout quantity, in whole pixels unless it is a double.
    struct Layout {
        int columns = 4;
        double screenInches = 1;
        bool hdThumbnails = false;  // the short side is 1000 pixels or more
        int logoHeight = 0;
        int baseMargin = 0;
        int sideMargin = 0;
        int gridTop = 0;  // main menu only
        int cellPaddingX = 0;
        int cellPaddingY = 0;
        int itemWidth = 0;
        int itemHeight = 0;
        int pictureWidth = 0;
        int pictureHeight = 0;
        int stackStep = 0;
        double labelFontSize = 0;
        int buttonUnit = 0;
        int insideCellHeight = 1;
        int insideCornerSize = 0;
        int insideButtonHeight = 0;
        int pictureCornerSize = 0;
        double insideFontSize = 0;
        int barButtonSize = 0;
        double barHeight = 1;
        int barLineWidth = 2;
        int outlineWidth = 2;
        int rowsPerPage = 0;
        int firstRow = 0;  // top of the first row of cells
        int rowStep = 0;   // between the rows of the VR strip
    };

    // One entry's cell in window coordinates, before scrolling.
    struct Cell {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Columns of the main menu (flat or VR) and of a flat sub-level for a window's width / height.
    [[nodiscard]] static int MainMenuColumns(double aspect);
    [[nodiscard]] static int SubLevelColumns(double aspect);

    [[nodiscard]] static Layout Compute(const Input& input);

    // The cells of a list's entries, in list order; inside[i] tells whether entry i is a text-only tile.
    [[nodiscard]] static std::vector<Cell> Place(const Layout& layout, const Input& input,
                                                 const std::vector<bool>& inside);

    // The VR strip of a sub-level with that many entries: the larger of 3 and the columns its rows fill.
    [[nodiscard]] static int VrStripColumns(int entries, bool cityOrCountry);
    // Rows of the VR strip: 2, or 6 for the city and country lists.
    [[nodiscard]] static int VrRows(bool cityOrCountry);
};
