/*
 * Lays out text with Pango and draws it on a cairo canvas, in two ways. TextBlock is driven step
 * by step: content and direction first, then BreakLines, then reading and drawing single lines;
 * new content or a new direction discards the lines, so they must be broken again. TextField notes
 * its settings and rebuilds its layout when it is next measured or drawn. Both pass their text
 * through ValidText and their font through SetFont, and they share one font map and one set of run
 * counters.
 */
#include "platform/text.h"

#include "platform/graphics2d.h"
#include "platform/log.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace platform {
namespace {

constexpr double MIN_SIZE = 0.5;
constexpr double MAX_SIZE = 4096;
// Keeps widths within Pango's integer units: 1e6 pixels times 1024 is 1.024e9, below the int limit
// of about 2.147e9.
constexpr double MAX_WIDTH = 1e6;
constexpr size_t LOGGED_TEXT_BYTES = 80;

TextEngineRuns& Runs() {
    static TextEngineRuns runs;
    return runs;
}

PangoFontMap* FontMap() {
    // One font map for the whole run: fontconfig's font list is read once.
    static PangoFontMap* map = pango_cairo_font_map_new();
    return map;
}

// Pango needs valid UTF-8; titles and labels come from downloaded data.
std::string ValidText(std::string_view text) {
    // Given the length, the check also fails on a zero byte inside the text, so such a byte does
    // not reach Pango either.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    Log("Text: invalid UTF-8 replaced by U+FFFD", EscapeForLog(text.substr(0, LOGGED_TEXT_BYTES)));
    return result;
}

// Turns a font name into a comma-separated list of families, which Pango tries from left to right.
// The known names match in either case; another name goes on unchanged.
std::string Families(const std::string& font) {
    std::string lower = font;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "arial") return "Liberation Sans, DejaVu Sans";
    // The serif titles; DejaVu Sans carries their Arabic.
    if (lower == "times" || lower == "times new roman") return "Liberation Serif, DejaVu Sans";
    return font.empty() ? "Liberation Sans, DejaVu Sans" : font;
}

// Infinity and NaN give 12, because clamping would let a NaN through.
double SafeSize(double size) {
    return std::isfinite(size) ? std::clamp(size, MIN_SIZE, MAX_SIZE) : 12.0;
}

// Pango measures in 1024ths, so 12.5 pixels are 12800 units; Pixels goes the other way.
int PangoUnits(double pixels) {
    return static_cast<int>(std::lround(pixels * PANGO_SCALE));
}

double Pixels(int units) {
    return static_cast<double>(units) / PANGO_SCALE;
}

void SetFont(PangoLayout* layout, const std::string& font, bool bold, bool italic, double size) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, Families(font).c_str());
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The absolute size is in device units, here pixels; the plain one is in points and would
    // depend on the resolution.
    pango_font_description_set_absolute_size(description, SafeSize(size) * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
}

// Metrics stay independent of the pixel grid, so measuring and drawing agree at any transform.
PangoContext* MakeContext(cairo_antialias_t antialias, cairo_hint_style_t hinting) {
    PangoContext* context = pango_font_map_create_context(FontMap());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, antialias);
    cairo_font_options_set_hint_style(options, hinting);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    return context;
}

// Reads the color as 0xRRGGBB and ignores the top byte: 0xFF8000 gives about 1, 0.502 and 0.
void SetSourceColor(cairo_t* cr, uint32_t color) {
    cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                         (color & 0xFF) / 255.0);
}

// Owns a context and its layout.
struct PangoText {
    // Declared before layout because members are built in this order and the layout needs the
    // context.
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;

    PangoText(cairo_antialias_t antialias, cairo_hint_style_t hinting)
        : context(MakeContext(antialias, hinting)), layout(pango_layout_new(context)) {}
    ~PangoText() {
        g_object_unref(layout);
        g_object_unref(context);
    }
    PangoText(const PangoText&) = delete;
    PangoText& operator=(const PangoText&) = delete;
};

}  // namespace

// ---- TextBlock ----

struct TextBlock::Impl {
    PangoText pango{CAIRO_ANTIALIAS_GRAY, CAIRO_HINT_STYLE_NONE};
    ElementFormat format;
    bool empty = true;
    std::vector<TextLineMetrics> lines;
    std::vector<double> lineX;  // logical left edge relative to each line's origin
};

TextBlock::TextBlock() : impl(std::make_unique<Impl>()) {
    // With automatic direction Pango would judge each paragraph by its letters instead of
    // following the one set by SetBidiLevel.
    pango_layout_set_auto_dir(impl->pango.layout, FALSE);
    pango_layout_set_wrap(impl->pango.layout, PANGO_WRAP_WORD_CHAR);
}

TextBlock::~TextBlock() = default;
// A moved-from block has no Impl left, so it can only be destroyed or assigned to.
TextBlock::TextBlock(TextBlock&&) noexcept = default;
TextBlock& TextBlock::operator=(TextBlock&&) noexcept = default;

void TextBlock::SetContent(std::string_view text, const ElementFormat& format) {
    const std::string valid = ValidText(text);
    PangoLayout* layout = impl->pango.layout;
    impl->format = format;
    impl->empty = valid.empty();
    pango_layout_set_text(layout, valid.c_str(), static_cast<int>(valid.size()));
    SetFont(layout, format.fontName, format.bold, format.italic, format.size);
    PangoAttrList* attributes = pango_attr_list_new();
    if (!format.kerning) pango_attr_list_insert(attributes, pango_attr_font_features_new("kern 0"));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    // The old measures no longer fit the text. With no lines stored, DrawLine draws nothing until
    // BreakLines runs.
    impl->lines.clear();
    impl->lineX.clear();
}

// Only the parity counts, as in the Unicode bidi rules: 1 is right to left, 0 and 2 are left to
// right.
void TextBlock::SetBidiLevel(int level) {
    pango_context_set_base_dir(impl->pango.context,
                               level % 2 != 0 ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    // Pango asks for this call after a change to the context, so that the layout is worked out
    // anew.
    pango_layout_context_changed(impl->pango.layout);
    impl->lines.clear();
    impl->lineX.clear();
}

// Wraps the text to the width and stores each line's measures for Line and DrawLine. An empty text
// has no lines here, although Pango would report one. A width that is zero, negative or not finite
// turns wrapping off, and then only the text's own line ends break it.
int TextBlock::BreakLines(double width) {
    ++Runs().layout;
    PangoLayout* layout = impl->pango.layout;
    impl->lines.clear();
    impl->lineX.clear();
    if (impl->empty) return 0;
    const bool limited = std::isfinite(width) && width > 0;
    pango_layout_set_width(layout, limited ? PangoUnits(std::min(width, MAX_WIDTH)) : -1);
    const int count = pango_layout_get_line_count(layout);
    for (int i = 0; i < count; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        // Pango's y is relative to the baseline and negative above it, so the sign is turned: a
        // top at -12288 units gives 12 pixels above the baseline.
        impl->lines.push_back({Pixels(logical.width), Pixels(logical.height), -Pixels(logical.y),
                               line->resolved_dir == PANGO_DIRECTION_RTL});
        impl->lineX.push_back(Pixels(logical.x));
    }
    return count;
}

int TextBlock::LineCount() const {
    return static_cast<int>(impl->lines.size());
}

TextLineMetrics TextBlock::Line(int index) const {
    if (index < 0 || index >= LineCount()) return {};
    return impl->lines[static_cast<size_t>(index)];
}

void TextBlock::DrawLine(Canvas& canvas, int index, double x, double baselineY) const {
    cairo_t* cr = canvas.Context();
    if (cr == nullptr || index < 0 || index >= LineCount()) return;
    PangoLayoutLine* line = pango_layout_get_line_readonly(impl->pango.layout, index);
    if (line == nullptr) return;
    cairo_save(cr);
    SetSourceColor(cr, impl->format.color);
    // Taking off the stored left edge puts the line's logical left side exactly at x.
    cairo_move_to(cr, x - impl->lineX[static_cast<size_t>(index)], baselineY);
    pango_cairo_show_layout_line(cr, line);
    cairo_restore(cr);
}

// ---- TextField ----

struct TextField::Impl {
    std::unique_ptr<PangoText> pango;
    // The smoothing that the current layout was built with. Update compares it with the wanted
    // one, since a change needs a new context.
    bool pangoAdvanced = false;
    TextFormat format;
    std::string text;
    double boxWidth = 100;
    double boxHeight = 100;
    bool multiline = false;
    bool wordWrap = false;
    bool advanced = false;
    // The layout is rebuilt when a setting changed since it was last made.
    bool dirty = true;
    PangoRectangle logical{};

    // Brings the layout up to date, and does nothing if no setter marked it dirty. Measuring and
    // drawing call it before they read the layout, so several setters in a row cost one rebuild.
    void Update() {
        if (!dirty) return;
        dirty = false;
        ++Runs().field;
        if (!pango || pangoAdvanced != advanced) {
            pango = advanced ? std::make_unique<PangoText>(CAIRO_ANTIALIAS_GRAY, CAIRO_HINT_STYLE_SLIGHT)
                             : std::make_unique<PangoText>(CAIRO_ANTIALIAS_DEFAULT, CAIRO_HINT_STYLE_DEFAULT);
            pangoAdvanced = advanced;
        }
        PangoLayout* layout = pango->layout;
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        SetFont(layout, format.font, format.bold, format.italic, format.size);
        const PangoAlignment alignment = format.align == TextAlign::CENTER  ? PANGO_ALIGN_CENTER
                                         : format.align == TextAlign::RIGHT ? PANGO_ALIGN_RIGHT
                                                                            : PANGO_ALIGN_LEFT;
        pango_layout_set_alignment(layout, alignment);
        const bool wraps = wordWrap && std::isfinite(boxWidth) && boxWidth > 0;
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        // A box narrower than its two gutters has a negative inner width; the lower bound of 1
        // keeps the width positive, so wrapping stays on.
        pango_layout_set_width(layout, wraps ? PangoUnits(std::clamp(InnerWidth(), 1.0, MAX_WIDTH)) : -1);
        pango_layout_get_extents(layout, nullptr, &logical);
    }

    [[nodiscard]] double InnerWidth() const { return boxWidth - 2 * TEXT_FIELD_GUTTER; }
};

TextField::TextField() : impl(std::make_unique<Impl>()) {}
TextField::~TextField() = default;
TextField::TextField(TextField&&) noexcept = default;
TextField& TextField::operator=(TextField&&) noexcept = default;

void TextField::SetFormat(const TextFormat& format) {
    impl->format = format;
    impl->dirty = true;
}

void TextField::SetBox(double width, double height) {
    // A size that is not finite becomes 0, which Draw takes as no limit on that side; a width of 0
    // also turns wrapping off.
    impl->boxWidth = std::isfinite(width) ? std::min(width, MAX_WIDTH) : 0;
    impl->boxHeight = std::isfinite(height) ? std::min(height, MAX_WIDTH) : 0;
    impl->dirty = true;
}

void TextField::SetMultiline(bool on) {
    impl->multiline = on;
}

void TextField::SetWordWrap(bool on) {
    impl->wordWrap = on;
    impl->dirty = true;
}

void TextField::SetAdvancedAntiAliasing(bool on) {
    impl->advanced = on;
    impl->dirty = true;
}

void TextField::SetText(std::string_view text) {
    impl->text = ValidText(text);
    impl->dirty = true;
}

double TextField::TextWidth() const {
    impl->Update();
    return impl->text.empty() ? 0 : Pixels(impl->logical.width);
}

double TextField::TextHeight() const {
    impl->Update();
    // Pango gives even an empty layout the height of one line, so an empty text is answered with 0
    // here.
    return impl->text.empty() ? 0 : Pixels(impl->logical.height);
}

void TextField::Draw(Canvas& canvas, double x, double y) const {
    cairo_t* cr = canvas.Context();
    if (cr == nullptr || impl->text.empty()) return;
    impl->Update();
    cairo_save(cr);
    const double w = impl->boxWidth;
    const double h = impl->boxHeight;
    if (w > 0 || h > 0) {
        cairo_new_path(cr);
        // A side without a limit gets MAX_WIDTH, so the other one can still clip.
        cairo_rectangle(cr, x, y, w > 0 ? w : MAX_WIDTH, h > 0 ? h : MAX_WIDTH);
        cairo_clip(cr);
    }
    // Without wrapping Pango aligns the lines to the widest one; the block itself is aligned in the box here.
    double shift = 0;
    if (pango_layout_get_width(impl->pango->layout) < 0 && w > 0) {
        // With 96 pixels inside the gutters and text 60 wide, room is 36: centred text moves by
        // 18, right-aligned text by 36. Text wider than the box makes room negative and moves left
        // instead.
        const double room = impl->InnerWidth() - Pixels(impl->logical.width);
        shift = impl->format.align == TextAlign::CENTER  ? room / 2
                : impl->format.align == TextAlign::RIGHT ? room
                                                         : 0;
        shift -= Pixels(impl->logical.x);
    }
    SetSourceColor(cr, impl->format.color);
    // This point is the layout's top left corner, while the one in DrawLine lies on the baseline.
    cairo_move_to(cr, x + TEXT_FIELD_GUTTER + shift, y + TEXT_FIELD_GUTTER);
    pango_cairo_show_layout(cr, impl->pango->layout);
    cairo_restore(cr);
}

TextEngineRuns GetTextEngineRuns() {
    return Runs();
}

void ResetTextEngineRuns() {
    Runs() = {};
}

}  // namespace platform
