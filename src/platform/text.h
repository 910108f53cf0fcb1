#pragma once
// Text for the 2D layer, over Pango and Cairo (HarfBuzz shapes, FriBidi orders). Two engines, as the text
// renderer uses them:
// - the layout engine: a text block with an element format and a bidi level, broken into lines at a width,
//   each line measured (logical extents) and drawn with its baseline at a given point;
// - the plain text field: a format, a box, word wrap and "advanced" anti-aliasing, measured as a whole and
//   drawn at its top-left corner with a 2-px gutter.
// Sizes are absolute pixels. "Arial" (any case) stands for the family list "Liberation Sans, DejaVu Sans":
// DejaVu Sans carries Arabic and the Arabic-Indic digits, so the fallback is the same on every machine.
// Text that is not valid UTF-8 has its bad sequences replaced by U+FFFD, logged once per text.
// Frame thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Canvas;

// ---- The layout engine ----

struct ElementFormat {
    std::string fontName = "arial";
    bool bold = false;
    bool italic = false;
    double size = 12;  // pixels
    uint32_t color = 0x000000;
    // Off switches the font's kerning off (the font feature "kern 0").
    bool kerning = false;
};

struct TextLineMetrics {
    double width = 0;          // logical width
    double height = 0;         // logical height
    double ascent = 0;         // from the line's top to its baseline
    bool rightToLeft = false;  // the line's resolved direction
};

class TextBlock {
public:
    TextBlock();
    ~TextBlock();
    TextBlock(TextBlock&&) noexcept;
    TextBlock& operator=(TextBlock&&) noexcept;

    void SetContent(std::string_view text, const ElementFormat& format);
    // 1: right-to-left base direction; 0: left-to-right. Automatic direction is off either way.
    void SetBidiLevel(int level);
    // Breaks the content into lines at width pixels (0 or less: no limit, a line per paragraph); a word wider
    // than the width is broken between characters. Returns the number of lines.
    int BreakLines(double width);
    [[nodiscard]] int LineCount() const;
    // Metrics of a line of the last BreakLines; zeros out of range.
    [[nodiscard]] TextLineMetrics Line(int index) const;
    // Draws a line with its logical left edge at x and its baseline at baselineY.
    void DrawLine(Canvas& canvas, int index, double x, double baselineY) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// ---- The plain text field ----

enum class TextAlign { LEFT, CENTER, RIGHT };

// The gutter between a text field's box and its text, on each side.
constexpr double TEXT_FIELD_GUTTER = 2;

struct TextFormat {
    std::string font = "Arial";
    double size = 12;  // pixels
    uint32_t color = 0x000000;
    bool bold = false;
    bool italic = false;
    TextAlign align = TextAlign::LEFT;
};

class TextField {
public:
    TextField();
    ~TextField();
    TextField(TextField&&) noexcept;
    TextField& operator=(TextField&&) noexcept;

    void SetFormat(const TextFormat& format);
    // The box; the text is aligned and wrapped within it less the gutters, and drawing is clipped to it.
    // A side of 0 or less leaves that side unbounded.
    void SetBox(double width, double height);
    // Line breaks in the text always break lines, as in a display field; multiline only records the setting.
    void SetMultiline(bool on);
    void SetWordWrap(bool on);
    // "Advanced" anti-aliasing: grey anti-aliasing with slight hinting.
    void SetAdvancedAntiAliasing(bool on);
    void SetText(std::string_view text);

    // Width of the widest line and height of all lines, without the gutters.
    [[nodiscard]] double TextWidth() const;
    [[nodiscard]] double TextHeight() const;
    // Draws the field with its box's top-left corner at (x, y); the text starts a gutter inside it.
    void Draw(Canvas& canvas, double x, double y) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// ---- Test seam ----

// How often each engine laid text out since the last reset, so tests can tell which path a caller took.
struct TextEngineRuns {
    int layout = 0;
    int field = 0;
};
[[nodiscard]] TextEngineRuns GetTextEngineRuns();
void ResetTextEngineRuns();

}  // namespace platform
