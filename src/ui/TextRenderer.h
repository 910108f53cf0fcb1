#pragma once
// Turns a text into pixels of a 2D bitmap, which then becomes a view's texture: every label, caption, dialog
// message, menu title and banner of the GPU display. One operation, DrawText, fits the text into a box by
// shrinking the font, aligns it, and lays Arabic out right to left; it can also only measure.
//
// Two paths: the layout engine with bidirectional text (Arabic UI, right-to-left requests and italics) and
// the plain text field for everything else. The text objects and filters are class-wide and reused by every
// call, because labels are redrawn whenever a screen is laid out; each call sets every setting it uses,
// except the glow filter, which the first call asking for a glow makes with that call's blur and which stays
// as it is. Frame thread only.

#include "platform/graphics2d.h"
#include "platform/text.h"

#include <cstdint>
#include <optional>
#include <string>

// The arguments of DrawText, in their order, with their defaults.
struct DrawTextArgs {
    platform::Bitmap* target = nullptr;  // drawn into, not cleared; none: a new transparent bitmap
    std::string text = {};               // already translated
    double size = 12;                    // font size in pixels, shrunk by the fitting rules
    uint32_t color = 0x000000;           // 0xRRGGBB
    int width = 0;                       // the box
    int height = 0;
    bool bold = false;
    bool italic = false;  // ignored in Arabic and right-to-left text
    bool multiline = false;
    std::string align = "left";  // "left", "center" or "right"
    std::string valign = "top";  // "center" centres vertically; anything else ("topPos" too) is the top
    double maxHeightRatio = 0;   // above 0: shrink until the text height is at most this share of the box's
    std::optional<std::string> altText = std::nullopt;  // a shorter wording, tried after shrinking
    double offsetX = 0;
    double offsetY = 0;
    double centerShift = 0;  // not 0: centre the block, then move it by -0.5 x this x (1 - block / box width)
    bool shadow = false;
    bool measureOnly = false;
    bool rightToLeft = false;  // right to left even when the UI language is not Arabic
    bool glow = false;         // the shadow wins when both are asked for
    double maxWidthRatio = 0;  // plain path: above 0, shrink until the width is at most this share
};

struct DrawTextResult {
    // The new bitmap, when no target was given and not only measuring.
    std::optional<platform::Bitmap> bitmap;
    double width = 0;   // of the widest line
    double height = 0;  // of the text block
};

struct TextLinesSize {
    double width = 0;
    double height = 0;
};

class TextRenderer {
public:
    static constexpr double SHRINK_FACTOR = 0.95;
    // Fitting stops here and keeps the layout it reached.
    static constexpr double MIN_FIT_SIZE = 1;
    static constexpr double SHADOW_ANGLE = 25;
    static constexpr double GLOW_ANGLE = 90;
    static constexpr double GLOW_STRENGTH = 100;

    static DrawTextResult DrawText(const DrawTextArgs& args);

    // Breaks the block's text into lines at width and sums their heights as the multiline layout does (each
    // line counts at most 1.2 x size, with 0.2 of it between lines): the widest line and the total. Zeros
    // when width is not positive.
    [[nodiscard]] static TextLinesSize MeasureTextLines(platform::TextBlock& block, double width,
                                                        double size);

    struct State {
        std::optional<platform::TextField> field;
        platform::TextFormat textFormat;
        std::optional<platform::TextBlock> block;
        platform::ElementFormat elementFormat;
        platform::DropShadow shadowFilter;
        std::optional<platform::DropShadow> glowFilter;
        platform::Matrix transform;
        // The layer a filtered text is drawn into before it goes onto a target.
        platform::Bitmap layer;
        void Reset() { *this = State{}; }
    };
    static State state;

private:
    static DrawTextResult DrawWithLayout(const DrawTextArgs& args);
    static DrawTextResult DrawWithField(const DrawTextArgs& args);
};

inline TextRenderer::State TextRenderer::state;
