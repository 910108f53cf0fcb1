// The menu window and the grid: where the window lies (the viewport, or a window before the eyes in VR), the
// layout quantities and each entry's cell (MenuGrid), the scroll conversion across a VR switch, and the VR
// pan that wraps around the strip.
#include "menu/MenuScreen.h"

#include <algorithm>

#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Localizer.h"
#include "ui/NumberText.h"
#include "viewer/ViewerConfig.h"

namespace {

bool Arabic() {
    return Localizer::state.language == Localizer::LANGUAGE_ARABIC;
}

int Cut(double value) {
    return NumberText::ToInt(value);
}

}  // namespace

// The test is by address: a separate list holding the same entries does not count, and neither
// does null or a time before the catalogue is set.
bool MenuScreen::IsCityOrCountryList(const MenuList* list) const {
    return catalogue && list != nullptr &&
           (list == &catalogue->cityItems || list == &catalogue->countryItems);
}

// The VR part reads sideMargin as the previous LayoutItems left it, because Relayout calls this
// before it lays out again. LayoutItems then takes its width and height from here.
void MenuScreen::UpdateMenuArea() {
    if (!GpuRenderer::vrMode) {
        windowWidth = GpuRenderer::GetViewportWidth();
        windowHeight = GpuRenderer::GetViewportHeight();
        windowX = windowY = 0;
        return;
    }
    windowWidth = ViewerConfig::vrMenuSizeLarge;
    windowHeight = IsSettingsList(items) ? ViewerConfig::vrMenuTileSizeWide : ViewerConfig::vrMenuTileSize;
    // The frame line is never thinner than 2: a height of 900 gives 900 / 200 = 4 and a thickness
    // of 8, while a height of 300 would give 1 and is raised to 2.
    vrFrameLineWidth = std::max(2, windowHeight / 200);
    vrFrameThickness = 2 * vrFrameLineWidth;
    windowX = Cut(ViewerConfig::eyeCenterX - windowWidth / 2.0 - 0.75 * vrFrameThickness);
    windowY = Cut(ViewerConfig::eyeCenterY - windowHeight / 2.0);
    const int entries = items != nullptr ? static_cast<int>(items->size()) : 0;
    // The top level and an empty list keep the centred window; the strip's column count and the
    // pan stay as they were.
    if (shownLevel == 0 || entries == 0) return;
    // A sub-level becomes a horizontal strip whose first column stands before the eye at its reading start.
    int& stripColumns = ViewerConfig::vrStripColumns;
    // The reference writes the shared value that GridInput and ClampVrPan read afterwards, so it
    // must be set before either runs.
    stripColumns = MenuGrid::VrStripColumns(entries, IsCityOrCountryList(items));
    windowWidth = Cut(static_cast<double>(ViewerConfig::vrMenuSizeLarge) * stripColumns /
                      ViewerConfig::VR_MENU_COLUMNS);
    // Half the side margin plus one column: a width of 1840, a margin of 40 and 6 columns give 20
    // + 300 = 320. The left edge then lies about 320 left of the eye centre, or in Arabic the
    // right edge about 320 to its right.
    const int first = Cut(0.5 * sideMargin + static_cast<double>(windowWidth - sideMargin) / stripColumns);
    if (Arabic()) {
        windowX = Cut(ViewerConfig::eyeCenterX - windowWidth + first - vrFrameThickness);
    } else {
        windowX = Cut(ViewerConfig::eyeCenterX - first - 0.5 * vrFrameThickness);
    }
    // The pan limits follow from windowX and windowWidth, so both must be final by now.
    ClampVrPan();
}

MenuGrid::Input MenuScreen::GridInput(const MenuList* list) const {
    MenuGrid::Input in;
    in.width = windowWidth;
    in.height = windowHeight;
    in.dpi = GpuRenderer::GetScreenDpi();
    in.mainMenu = shownLevel == 0;
    in.cityOrCountry = IsCityOrCountryList(list);
    in.vr = GpuRenderer::vrMode;
    in.arabic = Arabic();
    in.vrStripColumns = ViewerConfig::vrStripColumns;
    in.screenInches = screenInches;
    return in;
}

// A null list still gets all the layout quantities; only the cells are left out.
void MenuScreen::LayoutItems(const MenuList* list) {
    // The old size and column count are read before they are overwritten. vrMode is already the
    // new mode here, so entering VR takes the height of the flat rows and leaving it takes the
    // width of the strip columns.
    const int oldSize = GpuRenderer::vrMode ? itemHeight : itemWidth;
    const int oldColumns = columns;
    const MenuGrid::Input in = GridInput(list);
    const MenuGrid::Layout g = MenuGrid::Compute(in);
    columns = g.columns;
    // GridInput hands screenInches to the next computation, so the value carries over from layout
    // to layout.
    screenInches = g.screenInches;
    if (g.hdThumbnails) MenuItem::hdThumbnails = true;
    baseMargin = g.baseMargin;
    sideMargin = g.sideMargin;
    cellPaddingX = g.cellPaddingX;
    cellPaddingY = g.cellPaddingY;
    itemWidth = g.itemWidth;
    itemHeight = g.itemHeight;
    pictureWidth = g.pictureWidth;
    pictureHeight = g.pictureHeight;
    stackStep = g.stackStep;
    labelFontSize = g.labelFontSize;
    buttonUnit = g.buttonUnit;
    insideCellHeight = g.insideCellHeight;
    insideCornerSize = g.insideCornerSize;
    insideButtonHeight = g.insideButtonHeight;
    pictureCornerSize = g.pictureCornerSize;
    insideFontSize = g.insideFontSize;
    barButtonSize = g.barButtonSize;
    // The conversion needs the new cell size and column count, so it waits until they are stored.
    // Clearing the flag first makes it run once per request.
    if (scrollConversionPending) {
        scrollConversionPending = false;
        ConvertScroll(oldSize, oldColumns);
    }
    barHeight = g.barHeight;
    barLineWidth = g.barLineWidth;
    outlineWidth = g.outlineWidth;
    rowsPerPage = g.rowsPerPage;
    if (list == nullptr) return;
    std::vector<bool> inside;
    inside.reserve(list->size());
    for (const MenuItem* item : *list) inside.push_back(item->textInside);
    const std::vector<MenuGrid::Cell> cells = MenuGrid::Place(g, in, inside);
    for (size_t i = 0; i < cells.size(); ++i) {
        MenuItem& item = *(*list)[i];
        item.itemWidth = cells[i].width;
        item.itemHeight = cells[i].height;
        item.cellX = cells[i].x;
        item.cellY = cells[i].y;
    }
}

// The same entries stay in view across a VR switch: the flat rows scrolled become the strip's columns panned,
// and back.
void MenuScreen::ConvertScroll(int oldSize, int oldColumns) {
    const int rows = ViewerConfig::VR_MENU_ROWS_PER_PAGE;
    if (!GpuRenderer::vrMode) {
        // Undoes the VR formula: a pan of 600 with old width 200, new height 300, 3 columns and 2
        // rows per page gives -2 * 600 * 300 / 200 / 3 = -600. An old size of zero gives no scroll
        // rather than a division by zero.
        scrollY = oldSize > 0
                      ? -rows * GpuRenderer::overlayOffsetX * itemHeight / oldSize / std::max(columns, 1)
                      : 0;
        columnsBeforeResize = columns;
    } else {
        // With scrollY -600, old height 300 and 3 columns, two rows or 6 entries are scrolled
        // away. At 2 rows per page that is 3 strip columns, so a new width of 200 gives a pan of
        // 600.
        GpuRenderer::overlayOffsetX = oldSize > 0 ? -itemWidth * scrollY * oldColumns / oldSize / rows : 0;
        scrollY = 0;
    }
}

void MenuScreen::Relayout() {
    UpdateMenuArea();
    // A window without a pixel gets no layout; the next frame tries again.
    windowTooSmall = windowWidth < 1 || windowHeight < 1;
    if (windowTooSmall) return;
    DisposeViews(items, true);
    LayoutItems(items);
    needsRedraw = true;
}

void MenuScreen::ClampVrPan() {
    const double halfEye = ViewerConfig::eyeViewportWidth / 2;
    // For windowX 700, eye centre 1000, width 1800 and half an eye of 500, the pan runs from -800
    // to 2000. A pan of 2001 becomes -800, and one of -801 becomes 2000.
    const double maxPan = windowX - ViewerConfig::eyeCenterX + windowWidth + halfEye;
    const double minPan = windowX - ViewerConfig::eyeCenterX - halfEye;
    double& pan = GpuRenderer::overlayOffsetX;
    if (pan < minPan) {
        pan = maxPan;
    } else if (pan > maxPan) {
        pan = minPan;
    }
    if (!backButton || !titleBar || ViewerConfig::vrStripColumns <= 3) return;
    // The title bar slides along with the pan, within the strip.
    const double span = windowWidth - backButton->width - 2.0 * sideMargin - 2.0 * barLineWidth;
    double x = 0;
    if (Arabic()) {
        // At the lower limit x is windowX + titleBarOffsetX, the same place the other branch gives
        // for a pan of zero or less.
        const double p =
            std::max(titleBarOffsetX - span, std::min(pan, titleBarOffsetX - cellPaddingX * 1.0));
        x = windowX + p + span;
    } else {
        // With a span of 1400 and a padding of 10, a pan of 2000 is held at 1390 and one of -800
        // at 0. The outer max keeps p at 0 even when the span is smaller than the padding.
        const double p = std::max(0.0, std::min(pan, span - cellPaddingX));
        x = windowX + p + titleBarOffsetX;
    }
    backButton->x = x;
    titleBar->x = x;
}
