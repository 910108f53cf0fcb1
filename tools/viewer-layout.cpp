// Prints the VR layout of one viewer on one screen: every layout field, the 22 lens constants, the pixel
// bounds and each parameter's label and value text, for checking a preset by hand.
//
//   viewer-layout --viewer ID --size WxH --dpi N [--texture S] [--max-texture T] [--rotated] [--flipped]
//                 [--lang N] [--debug]

#include "ui/Localizer.h"
#include "ui/NumberText.h"
#include "viewer/ViewerConfig.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using VC = ViewerConfig;

// Returns the exit status 2 so that main can print the text and leave in one statement. The text
// goes to stderr, which keeps stdout for the layout alone.
int Usage() {
    std::fprintf(stderr,
                 "usage: viewer-layout --viewer ID --size WxH --dpi N [--texture S] [--max-texture T] "
                 "[--rotated] [--flipped] [--lang N] [--debug]\n");
    return 2;
}

// Pads the name to 24 columns so the values line up. A longer name is not cut, it only pushes its
// value to the right.
void Print(const char* name, double value) {
    std::printf("%-24s %s\n", name, NumberText::Format(value).c_str());
}

// Splits at the first lower-case x, so "1920x1080" gives 1920 and 1080, while "1920X1080" is
// refused. Width and height are written only on success, so a refused text leaves them as they
// were.
bool ParseSize(std::string_view text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    const double w = NumberText::Parse(text.substr(0, x));
    const double h = NumberText::Parse(text.substr(x + 1));
    // The range test is negated as a whole because comparisons with NaN are false: a NaN is
    // refused here, but would slip through a test such as w < 0 || w > 100000. Zero passes and is
    // refused later by ReadOptions.
    if (!(w >= 0 && w <= 100000 && h >= 0 && h <= 100000)) {
        return false;
    }
    width = NumberText::ToInt(w);
    height = NumberText::ToInt(h);
    return true;
}

// The defaults of viewer, width, height and dpi fail the closing test of ReadOptions, which is
// what makes those options mandatory. Numeric options other than the size stay double until
// ComputeLayout, so their ranges are checked on the parsed value before it becomes an int.
struct Options {
    std::string viewer;
    int width = 0;
    int height = 0;
    double dpi = 0;
    double texture = 0;
    double maxTexture = 2048;
    double language = Localizer::LANGUAGE_ENGLISH;
    bool rotated = false;
    bool flipped = false;
    bool debug = false;
};

// False on an unknown option, a missing value or a value out of its range.
bool ReadOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A value option in last place fails its own branch and falls through to the final else,
        // so a missing value is refused the same way as an unknown option.
        const bool hasValue = i + 1 < argc;
        if (arg == "--viewer" && hasValue) {
            // The increment consumes the value, so the loop does not read it as an option next.
            // When an option is repeated, the last one wins.
            o.viewer = argv[++i];
        } else if (arg == "--size" && hasValue) {
            if (!ParseSize(argv[++i], o.width, o.height)) {
                return false;
            }
        } else if (arg == "--dpi" && hasValue) {
            o.dpi = NumberText::Parse(argv[++i]);
        } else if (arg == "--texture" && hasValue) {
            o.texture = NumberText::Parse(argv[++i]);
        } else if (arg == "--max-texture" && hasValue) {
            o.maxTexture = NumberText::Parse(argv[++i]);
        } else if (arg == "--lang" && hasValue) {
            o.language = NumberText::Parse(argv[++i]);
        } else if (arg == "--rotated") {
            o.rotated = true;
        } else if (arg == "--flipped") {
            o.flipped = true;
        } else if (arg == "--debug") {
            o.debug = true;
        } else {
            return false;
        }
    }
    // Checked once after the loop, so the options can come in any order. A NaN fails these
    // comparisons too. The dpi must be above zero because ComputeLayout divides by it, whereas a
    // texture of 0 is accepted.
    return !o.viewer.empty() && o.width > 0 && o.height > 0 && o.dpi > 0 && o.texture >= 0 &&
           o.texture <= 16384 && o.maxTexture > 0 && o.maxTexture <= 16384 && o.language >= 0 &&
           o.language <= 4;
}

// Copies the options into the static state of Localizer and ViewerConfig, and leaves the results
// there for the print functions. The inputs are set first, so that SelectViewer and
// ComputeVrLayout find them in place.
void ComputeLayout(const Options& o) {
    Localizer::state.language = NumberText::ToInt(o.language);
    auto& facts = VC::rendererFacts;
    facts.screenWidth = o.width;
    facts.screenHeight = o.height;
    facts.screenDpi = o.dpi;
    facts.viewRotated = o.rotated;
    // Rotation changes only this width and the flag: 1920x1080 rotated gives a viewWidth of 1080,
    // while screenWidth stays 1920 and ComputeVrLayout still gets 1920 and 1080.
    facts.viewWidth = o.rotated ? o.height : o.width;
    // Diagonal in inches: 1920x1080 at 440 dpi is about 2202.9 pixels, or 5.01 inches. The casts
    // make the products double, since a side of 100000 squared would overflow a 32-bit int.
    facts.screenDiagonal = std::sqrt(double(o.width) * o.width + double(o.height) * o.height) / o.dpi;
    facts.maxTextureSize = NumberText::ToInt(o.maxTexture);
    facts.showDebugOverlay = o.debug;
    VC::landscapeFlipped = o.flipped;
    VC::renderTextureSize = NumberText::ToInt(o.texture);
    VC::SelectViewer(o.viewer);
    VC::ComputeVrLayout(o.width, o.height);
}

// Reads the ViewerConfig statics, so it must run after ComputeLayout.
void PrintLayoutFields() {
    // The values are copied when the function runs and print in table order. Brace initialization
    // refuses a narrowing int to double, so an integer field needs an explicit cast here, and the
    // flag is turned into 1 or 0.
    const struct {
        const char* name;
        double value;
    } fields[] = {
        {"lensSeparation", VC::lensSeparation},
        {"screenToLensDistance", VC::screenToLensDistance},
        {"distortionK1", VC::distortionK1},
        {"distortionK2", VC::distortionK2},
        {"distortionK3", VC::distortionK3},
        {"distortionK4", VC::distortionK4},
        {"lensRadius", VC::lensRadius},
        {"verticalCenter", VC::verticalCenter},
        {"verticalAlignment", double(VC::verticalAlignment)},
        {"pixelsPerMetre", VC::pixelsPerMetre},
        {"layoutWidthPx", VC::layoutWidthPx},
        {"layoutHeightPx", VC::layoutHeightPx},
        {"layoutHeightM", VC::layoutHeightM},
        {"verticalCenterDefault", VC::verticalCenterDefault},
        {"lensSeparationPx", VC::lensSeparationPx},
        {"splitGapPx", VC::splitGapPx},
        {"splitLinePx", VC::splitLinePx},
        {"quarterMillimetrePx", VC::quarterMillimetrePx},
        {"edgeOffsetPx", VC::edgeOffsetPx},
        {"lensViewWidthPx", VC::lensViewWidthPx},
        {"lensViewHeightPx", VC::lensViewHeightPx},
        {"extentAbovePx", VC::extentAbovePx},
        {"extentBelowPx", VC::extentBelowPx},
        {"extentOuterPx", VC::extentOuterPx},
        {"extentInnerPx", VC::extentInnerPx},
        {"extentOuterPx2", VC::extentOuterPx2},
        {"extentInnerPx2", VC::extentInnerPx2},
        {"fovLimitsPx[0]", VC::fovLimitsPx[0]},
        {"fovLimitsPx[1]", VC::fovLimitsPx[1]},
        {"fovLimitsPx[2]", VC::fovLimitsPx[2]},
        {"fovLimitsPx[3]", VC::fovLimitsPx[3]},
        {"lensRadiusPx", VC::lensRadiusPx},
        {"eyeViewportWidth", VC::eyeViewportWidth},
        {"eyeViewportHeight", VC::eyeViewportHeight},
        {"eyeViewportWidthM", VC::eyeViewportWidthM},
        {"eyeViewportHeightM", VC::eyeViewportHeightM},
        {"eyeCenterX", VC::eyeCenterX},
        {"eyeCenterY", VC::eyeCenterY},
        {"verticalAsymmetry", VC::verticalAsymmetry},
        {"leftViewportOffset", VC::leftViewportOffset},
        {"rightViewportOffset", VC::rightViewportOffset},
        {"viewportSpanPx", VC::viewportSpanPx},
        {"lensRadiusMin", VC::lensRadiusMin},
        {"lensRadiusMax", VC::lensRadiusMax},
        {"angularWidth", VC::angularWidth},
        {"angularHeight", VC::angularHeight},
        {"fovBelow", VC::fovBelow},
        {"vrMenuTileSize", double(VC::vrMenuTileSize)},
        {"vrMenuTileSizeWide", double(VC::vrMenuTileSizeWide)},
        {"vrMenuSizeLarge", double(VC::vrMenuSizeLarge)},
        {"vrMenuSizeSmall", double(VC::vrMenuSizeSmall)},
        {"distortionUnit", VC::distortionUnit},
        {"polyC1", VC::polyC1},
        {"polyC2", VC::polyC2},
        {"polyC3", VC::polyC3},
        {"polyC4", VC::polyC4},
        {"lensRadiusDistortedPx", VC::lensRadiusDistortedPx},
        {"chromaCorrectionOn", VC::chromaCorrectionOn ? 1.0 : 0.0},
    };
    std::printf("\nlayout\n");
    for (const auto& field : fields) {
        Print(field.name, field.value);
    }
}

void PrintLensConstantsAndParameters() {
    std::printf("\nlens constants\n");
    for (std::size_t i = 0; i < VC::lensShaderConstants.size(); ++i) {
        std::printf("[%2zu] %s\n", i, NumberText::Format(VC::lensShaderConstants[i]).c_str());
    }
    // printf does not convert its arguments, so the bounds must stay int to match %d; a change of
    // their type needs a change of this format.
    std::printf("\npixel bounds\nleft  x %d..%d  y %d..%d\nright x %d..%d  y %d..%d\n", VC::leftBoundX0,
                VC::leftBoundX1, VC::leftBoundY0, VC::leftBoundY1, VC::rightBoundX0, VC::rightBoundX1,
                VC::rightBoundY0, VC::rightBoundY1);
    std::printf("\nparameters\n");
    // This list decides which parameters appear and in what order; a new key in ViewerConfig shows
    // up only once it is added here.
    for (std::string_view key :
         {VC::VIEWER_SCREEN_SIZE, VC::VIEWER_LENS_SEPARATION, VC::VIEWER_EYE_SEPARATION, VC::VIEWER_DISTORT,
          VC::VIEWER_DISTORT_2, VC::VIEWER_DISTORT_3, VC::VIEWER_DISTORT_LIST, VC::VIEWER_CHROMA_BLUE,
          VC::VIEWER_CHROMA_RED, VC::VIEWER_SCREEN_TO_LENS, VC::VIEWER_VERT_CENTER, VC::VIEWER_RADIUS}) {
        // A string_view need not end in a null character, so the key is copied to a std::string
        // for %s. The temporaries live until printf returns. A missing label prints as blank and a
        // missing value as "-".
        std::printf("%-24s %-34s %s\n", std::string(key).c_str(),
                    VC::ParameterLabel(key).value_or("").c_str(),
                    VC::ParameterValueText(key).value_or("-").c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Refused options end the run before ComputeLayout has touched the shared state.
    if (!ReadOptions(argc, argv, options)) {
        return Usage();
    }
    ComputeLayout(options);
    // The ID comes from the state left by ComputeLayout, but the names are looked up by the ID
    // given on the command line, with "-" where there is none.
    std::printf("viewer %s: %s / %s\n", VC::currentViewer.c_str(),
                VC::ViewerModelName(options.viewer).value_or("-").c_str(),
                VC::ViewerVendorName(options.viewer).value_or("-").c_str());
    PrintLayoutFields();
    PrintLensConstantsAndParameters();
    return 0;
}
