// Prints the menu's grid layout for one window: every layout quantity and each entry's cell, for checking the
// layout by hand against worked examples.
//
//   menu-layout --size WxH --dpi N [--level main|sub|city] [--count N] [--lang N] [--vr --viewer ID]
//
// The main menu has its 20 root entries (four text buttons, then sixteen picture categories); a sub-level has
// --count picture tiles (default 20); the city list --count text buttons. With --vr the window is the VR
// menu window of that viewer on a screen of that size, a sub-level laid out as the horizontal strip.

#include "menu/MenuGrid.h"
#include "ui/Localizer.h"
#include "ui/NumberText.h"
#include "viewer/ViewerConfig.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using VC = ViewerConfig;

// Returns the exit status 2 so that main can end with "return Usage()"; status 1 is kept for a
// viewer that gives no VR layout.
int Usage() {
    std::fprintf(stderr,
                 "usage: menu-layout --size WxH --dpi N [--level main|sub|city] [--count N] [--lang N] "
                 "[--vr --viewer ID]\n");
    return 2;
}

// Splits at the first 'x', so "1920x1080" gives 1920 and 1080. Width and height are written only
// once both numbers have passed, so a failed call leaves the caller's values as they were.
bool ParseSize(std::string_view text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    const double w = NumberText::Parse(text.substr(0, x));
    const double h = NumberText::Parse(text.substr(x + 1));
    // The range is tested in the positive and then negated because every comparison with NaN is
    // false: a NaN is refused here together with values outside 1 to 16384, before the conversion
    // to int.
    if (!(w >= 1 && w <= 16384 && h >= 1 && h <= 16384)) return false;
    width = NumberText::ToInt(w);
    height = NumberText::ToInt(h);
    return true;
}

void Print(const char* name, double value) {
    std::printf("%-20s %s\n", name, NumberText::Format(value).c_str());
}

// The window of the VR menu in front of one eye, as the menu computes it from the viewer's layout.
bool VrWindow(const std::string& viewer, int screenWidth, int screenHeight, double dpi, bool subLevel,
              int entries, bool cityOrCountry, MenuGrid::Input& in) {
    // These facts are global state shared with ViewerConfig, so they are filled in before the
    // viewer is selected and the VR layout computed.
    auto& facts = VC::rendererFacts;
    facts.screenWidth = screenWidth;
    facts.screenHeight = screenHeight;
    facts.screenDpi = dpi;
    facts.viewWidth = screenWidth;
    // The diagonal in inches: 1920x1080 pixels at 440 dpi is about 2203 / 440, or 5.0.
    facts.screenDiagonal =
        std::sqrt(double(screenWidth) * screenWidth + double(screenHeight) * screenHeight) / dpi;
    VC::SelectViewer(viewer);
    VC::ComputeVrLayout(screenWidth, screenHeight);
    // The layout comes back in static members. A size of zero or less counts as no layout, and the
    // function returns before it has touched the caller's input.
    if (VC::vrMenuSizeLarge <= 0 || VC::vrMenuTileSize <= 0) return false;
    in.width = VC::vrMenuSizeLarge;
    in.height = VC::vrMenuTileSize;
    // The large menu size stands for VR_MENU_COLUMNS columns, so a strip with twice as many
    // columns becomes twice as wide. Without entries the window keeps the plain menu width and
    // vrStripColumns its default.
    if (subLevel && entries > 0) {
        in.vrStripColumns = MenuGrid::VrStripColumns(entries, cityOrCountry);
        in.width = NumberText::ToInt(static_cast<double>(VC::vrMenuSizeLarge) * in.vrStripColumns /
                                     VC::VR_MENU_COLUMNS);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    double dpi = 0;
    std::string level = "main";
    // Count and language stay doubles until their ranges have been checked, so that no
    // out-of-range number is converted to int.
    double count = 20;
    double language = Localizer::LANGUAGE_ENGLISH;
    bool vr = false;
    std::string viewer;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that needs a value but comes last matches no branch below and ends in the
        // usage text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue) {
            if (!ParseSize(argv[++i], width, height)) return Usage();
        } else if (arg == "--dpi" && hasValue) {
            dpi = NumberText::Parse(argv[++i]);
        } else if (arg == "--level" && hasValue) {
            level = argv[++i];
        } else if (arg == "--count" && hasValue) {
            count = NumberText::Parse(argv[++i]);
        } else if (arg == "--lang" && hasValue) {
            language = NumberText::Parse(argv[++i]);
        } else if (arg == "--vr") {
            vr = true;
        } else if (arg == "--viewer" && hasValue) {
            viewer = argv[++i];
        } else {
            return Usage();
        }
    }
    const bool levelKnown = level == "main" || level == "sub" || level == "city";
    // A width or dpi still at its initial 0 means the option was not given. Height needs no test
    // of its own, since ParseSize sets both sides or neither. The negated ranges also refuse NaN.
    if (width <= 0 || !(dpi > 0) || !levelKnown || !(count >= 0 && count <= 100000) ||
        !(language >= 0 && language <= 4) || (vr && viewer.empty())) {
        return Usage();
    }
    // Must be set before the input is filled, because in.arabic is read back from this state.
    Localizer::state.language = NumberText::ToInt(language);

    MenuGrid::Input in;
    in.width = width;
    in.height = height;
    in.dpi = dpi;
    in.mainMenu = level == "main";
    in.cityOrCountry = level == "city";
    in.vr = vr;
    in.arabic = Localizer::state.language == Localizer::LANGUAGE_ARABIC;
    // One flag per entry, true for a text button and false for a picture; its size is also the
    // entry count. The main menu ignores --count.
    std::vector<bool> inside;
    if (in.mainMenu) {
        inside.assign(20, false);
        for (int i = 0; i < 4; ++i) inside[static_cast<size_t>(i)] = true;
    } else {
        inside.assign(static_cast<size_t>(NumberText::ToInt(count)), in.cityOrCountry);
    }
    // Replaces the screen size in the input with the VR window's, so it has to run before Compute.
    // Without --vr the viewer configuration is not touched.
    if (vr && !VrWindow(viewer, width, height, dpi, !in.mainMenu, static_cast<int>(inside.size()),
                        in.cityOrCountry, in)) {
        std::fprintf(stderr, "menu-layout: no VR layout for viewer %s\n", viewer.c_str());
        return 1;
    }

    const MenuGrid::Layout g = MenuGrid::Compute(in);
    std::printf("window %dx%d, %s%s, %zu entries\n", in.width, in.height, level.c_str(), vr ? " in VR" : "",
                inside.size());
    // The rows print in this order. Integer quantities are cast because list initialization does
    // not allow an implicit int to double conversion of a non-constant value.
    const struct {
        const char* name;
        double value;
    } quantities[] = {
        {"columns", double(g.columns)},
        {"screenInches", g.screenInches},
        {"hdThumbnails", g.hdThumbnails ? 1.0 : 0.0},
        {"logoHeight", double(g.logoHeight)},
        {"baseMargin", double(g.baseMargin)},
        {"sideMargin", double(g.sideMargin)},
        {"gridTop", double(g.gridTop)},
        {"cellPaddingX", double(g.cellPaddingX)},
        {"cellPaddingY", double(g.cellPaddingY)},
        {"itemWidth", double(g.itemWidth)},
        {"itemHeight", double(g.itemHeight)},
        {"pictureWidth", double(g.pictureWidth)},
        {"pictureHeight", double(g.pictureHeight)},
        {"stackStep", double(g.stackStep)},
        {"labelFontSize", g.labelFontSize},
        {"buttonUnit", double(g.buttonUnit)},
        {"insideCellHeight", double(g.insideCellHeight)},
        {"insideCornerSize", double(g.insideCornerSize)},
        {"insideButtonHeight", double(g.insideButtonHeight)},
        {"pictureCornerSize", double(g.pictureCornerSize)},
        {"insideFontSize", g.insideFontSize},
        {"barButtonSize", double(g.barButtonSize)},
        {"barHeight", g.barHeight},
        {"barLineWidth", double(g.barLineWidth)},
        {"outlineWidth", double(g.outlineWidth)},
        {"rowsPerPage", double(g.rowsPerPage)},
        {"firstRow", double(g.firstRow)},
        {"rowStep", double(g.rowStep)},
    };
    for (const auto& q : quantities) Print(q.name, q.value);
    if (vr && !in.mainMenu) Print("vrStripColumns", in.vrStripColumns);
    // Takes the same input and flags the layout was made from. The loop pairs cell i with flag i,
    // so it relies on the cells being in entry order and no more numerous than the flags.
    const std::vector<MenuGrid::Cell> cells = MenuGrid::Place(g, in, inside);
    for (size_t i = 0; i < cells.size(); ++i) {
        std::printf("entry %zu %s x %d y %d w %d h %d\n", i, inside[i] ? "button" : "picture", cells[i].x,
                    cells[i].y, cells[i].width, cells[i].height);
    }
    return 0;
}
