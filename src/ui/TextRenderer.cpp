#include "ui/TextRenderer.h"

#include "ui/Localizer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using platform::Bitmap;
using platform::Canvas;

// Shrinks by SHRINK_FACTOR and lays out again while ratio() is above limit, down to MIN_FIT_SIZE. When it
// shrank and an alternative wording exists, the alternative is laid out at the size reached and kept when its
// ratio is not larger; otherwise the text is laid out again. Leaves the chosen wording laid out.
void FitBySize(double& size, double limit, const std::function<double()>& ratio,
               const std::function<void(const std::string&, double)>& layOut, const std::string& text,
               const std::optional<std::string>& altText) {
    double current = ratio();
    bool shrunk = false;
    while (current > limit && size > TextRenderer::MIN_FIT_SIZE) {
        size = std::max(size * TextRenderer::SHRINK_FACTOR, TextRenderer::MIN_FIT_SIZE);
        layOut(text, size);
        current = ratio();
        shrunk = true;
    }
    if (!shrunk || !altText) return;
    layOut(*altText, size);
    if (ratio() > current) layOut(text, size);
}

double AlignedX(const std::string& align, double offsetX, double boxWidth, double lineWidth) {
    if (align == "center") return offsetX + (boxWidth - lineWidth) / 2;
    if (align == "right") return offsetX + (boxWidth - lineWidth);
    return offsetX;
}

int PixelSize(double extent) {
    return static_cast<int>(std::ceil(std::max(extent, 0.0)));
}

// The filter the call asks for; the glow filter is made by the first call that asks for one.
const platform::DropShadow* ChooseFilter(const DrawTextArgs& args) {
    auto& state = TextRenderer::state;
    if (args.shadow) {
        state.shadowFilter = platform::DropShadow{};
        state.shadowFilter.distance = 0;
        state.shadowFilter.angle = TextRenderer::SHADOW_ANGLE;
        return &state.shadowFilter;
    }
    if (args.glow) {
        if (!state.glowFilter) {
            platform::DropShadow glow;
            glow.distance = 0;
            glow.angle = TextRenderer::GLOW_ANGLE;
            glow.color = 0x000000;
            glow.alpha = 1;
            glow.blurX = args.size / 6;
            glow.blurY = args.size / 6;
            glow.strength = TextRenderer::GLOW_STRENGTH;
            state.glowFilter = glow;
        }
        return &*state.glowFilter;
    }
    return nullptr;
}

// Where a call draws, in the target's pixels: the layer of a filtered text covers only this, grown by what
// the filter and the glyphs' overhang (italics, accents) can reach.
struct Region {
    double x = 0, y = 0, width = 0, height = 0;
    void Add(double rx, double ry, double rw, double rh) {
        if (width <= 0 || height <= 0) {
            *this = {rx, ry, rw, rh};
            return;
        }
        const double right = std::max(x + width, rx + rw), bottom = std::max(y + height, ry + rh);
        x = std::min(x, rx);
        y = std::min(y, ry);
        width = right - x;
        height = bottom - y;
    }
};

// Runs draw on a canvas over the target, or, with a filter, over a layer that gets the filter and then goes
// onto the target: the filter sees the text alone, never what the target held. A bitmap made for this call
// holds nothing else, so it takes the filter itself.
void Paint(Bitmap& target, bool madeForCall, const platform::DropShadow* filter, Region region, double size,
           const std::function<void(Canvas&)>& draw) {
    if (filter == nullptr || madeForCall) {
        {
            Canvas canvas(target);
            draw(canvas);
        }
        if (filter != nullptr) platform::ApplyDropShadow(target, *filter);
        return;
    }
    const double reach = std::max(filter->blurX, filter->blurY) * std::max(filter->quality, 1) +
                         std::fabs(filter->distance) + size / 2 + 2;
    const int left = std::max(0, static_cast<int>(std::floor(region.x - reach)));
    const int top = std::max(0, static_cast<int>(std::floor(region.y - reach)));
    const int right = std::min(target.Width(), static_cast<int>(std::ceil(region.x + region.width + reach)));
    const int bottom =
        std::min(target.Height(), static_cast<int>(std::ceil(region.y + region.height + reach)));
    if (right <= left || bottom <= top) return;

    Bitmap& layer = TextRenderer::state.layer;
    if (layer.Width() != right - left || layer.Height() != bottom - top) {
        layer = Bitmap(right - left, bottom - top);
    } else {
        layer.Fill(0);
    }
    {
        Canvas canvas(layer);
        canvas.Translate(-left, -top);
        draw(canvas);
    }
    platform::ApplyDropShadow(layer, *filter);
    Canvas canvas(target);
    canvas.DrawBitmap(layer, left, top);
}

}  // namespace

TextLinesSize TextRenderer::MeasureTextLines(platform::TextBlock& block, double width, double size) {
    if (!(width > 0)) return {};
    TextLinesSize measured;
    const int count = block.BreakLines(width);
    for (int i = 0; i < count; ++i) {
        const platform::TextLineMetrics line = block.Line(i);
        const double h = std::min(line.height, 1.2 * size);
        measured.width = std::max(measured.width, line.width);
        measured.height += h;
        if (i + 1 < count) measured.height += 0.2 * h;
    }
    return measured;
}

DrawTextResult TextRenderer::DrawText(const DrawTextArgs& args) {
    const bool layoutPath =
        Localizer::state.language == Localizer::LANGUAGE_ARABIC || args.rightToLeft || args.italic;
    return layoutPath ? DrawWithLayout(args) : DrawWithField(args);
}

namespace {

using LayOutText = std::function<void(const std::string& text, double at)>;

// A laid-out text of several lines, broken at the box width and fitted to its height where asked.
DrawTextResult DrawLayoutLines(const DrawTextArgs& args, platform::TextBlock& block, const LayOutText& layOut,
                               double size, const platform::DropShadow* filter, bool canFit) {
    DrawTextResult result;
    if (args.width <= 0) return result;
    const double boxWidth = args.width;
    if (args.maxHeightRatio > 0 && canFit) {
        FitBySize(
            size, args.maxHeightRatio,
            [&] { return TextRenderer::MeasureTextLines(block, boxWidth, size).height / args.height; },
            layOut, args.text, args.altText);
    }
    const TextLinesSize measured = TextRenderer::MeasureTextLines(block, boxWidth, size);
    result.width = measured.width;
    result.height = measured.height;
    if (args.measureOnly) return result;

    double y = args.offsetY;
    if (args.valign == "center") y += (args.height - measured.height) / 2;
    double offsetX = args.offsetX;
    if (args.centerShift != 0) {
        const double free = (boxWidth - measured.width) / 2;
        offsetX += args.align == "right" ? -free : free;
        offsetX += -0.5 * args.centerShift * (1 - measured.width / boxWidth);
    }
    Bitmap* target = args.target;
    if (target == nullptr) target = &result.bitmap.emplace(args.width, args.height);

    struct Placed {
        int index;
        double x, baseline;
    };
    std::vector<Placed> placed;
    Region region;
    const int count = block.BreakLines(boxWidth);
    if (count > 0) y -= 0.1 * block.Line(0).height;
    for (int i = 0; i < count; ++i) {
        const platform::TextLineMetrics line = block.Line(i);
        const double h = std::min(line.height, 1.2 * size);
        y += h;
        placed.push_back({i, AlignedX(args.align, offsetX, boxWidth, line.width), y});
        region.Add(placed.back().x, y - line.ascent, line.width, line.height);
        if (i + 1 < count) y += 0.2 * h;
    }
    Paint(*target, args.target == nullptr, filter, region, size, [&](Canvas& canvas) {
        for (const Placed& line : placed) block.DrawLine(canvas, line.index, line.x, line.baseline);
    });
    return result;
}

// A laid-out text on one line, fitted to the box width where it has a box.
DrawTextResult DrawLayoutLine(const DrawTextArgs& args, platform::TextBlock& block, const LayOutText& layOut,
                              double size, const platform::DropShadow* filter, bool canFit, bool italic) {
    DrawTextResult result;
    block.BreakLines(0);
    platform::TextLineMetrics line = block.Line(0);
    // Room for the slant of an italic line in a bitmap made to its size.
    const double slantShift = italic && args.target == nullptr ? line.height / 2 : 0;
    if (!args.measureOnly) {
        double h = line.height;
        if (canFit) {
            FitBySize(
                size, 0.9, [&] { return line.width / args.width; },
                [&](const std::string& text, double at) {
                    layOut(text, at);
                    block.BreakLines(0);
                    line = block.Line(0);
                },
                args.text, std::nullopt);
        }
        if (h > 1.5 * size) h /= 2;
        Bitmap* target = args.target;
        if (target == nullptr) {
            target = &result.bitmap.emplace(PixelSize(line.width + (italic ? h : 0)), PixelSize(1.5 * h));
        }
        const double x = AlignedX(args.align, args.offsetX, args.width, line.width) + slantShift;
        const double y =
            args.valign == "center" ? args.offsetY + h + (args.height - h) / 2 : args.offsetY + 1.05 * h;
        const Region region{x, y - line.ascent, line.width, line.height};
        Paint(*target, args.target == nullptr, filter, region, size,
              [&](Canvas& canvas) { block.DrawLine(canvas, 0, x, y); });
    }
    result.width = line.width;
    result.height = line.height;
    return result;
}

}  // namespace

DrawTextResult TextRenderer::DrawWithLayout(const DrawTextArgs& args) {
    const bool rightToLeft = Localizer::state.language == Localizer::LANGUAGE_ARABIC || args.rightToLeft;
    const bool italic = args.italic && !rightToLeft;
    // Fitting needs a box and a text; without them the loops could not end.
    const bool canFit = args.width > 0 && args.height > 0 && !args.text.empty();

    platform::TextBlock& block = state.block ? *state.block : state.block.emplace();
    platform::ElementFormat& format = state.elementFormat;
    format = platform::ElementFormat{};
    format.fontName = "arial";
    format.bold = args.bold;
    format.italic = italic;
    format.kerning = false;
    format.color = args.color;
    const LayOutText layOut = [&](const std::string& text, double at) {
        format.size = at;
        block.SetContent(text, format);
    };
    layOut(args.text, args.size);
    block.SetBidiLevel(rightToLeft ? 1 : 0);

    const platform::DropShadow* filter = ChooseFilter(args);
    if (args.multiline) return DrawLayoutLines(args, block, layOut, args.size, filter, canFit);
    return DrawLayoutLine(args, block, layOut, args.size, filter, canFit, italic);
}

DrawTextResult TextRenderer::DrawWithField(const DrawTextArgs& args) {
    const bool canFit = args.width > 0 && args.height > 0 && !args.text.empty();

    platform::TextField& field = state.field ? *state.field : state.field.emplace();
    platform::TextFormat& format = state.textFormat;
    format = platform::TextFormat{};
    format.font = "Arial";
    format.bold = args.bold;
    format.italic = args.italic;
    format.color = args.color;
    format.align = args.align == "center"  ? platform::TextAlign::CENTER
                   : args.align == "right" ? platform::TextAlign::RIGHT
                                           : platform::TextAlign::LEFT;
    double size = args.size;
    const auto layOut = [&](const std::string& text, double at) {
        format.size = at;
        field.SetFormat(format);
        field.SetText(text);
    };
    field.SetBox(args.width, args.height);
    field.SetAdvancedAntiAliasing(true);
    field.SetMultiline(args.multiline);
    field.SetWordWrap(args.multiline);
    layOut(args.text, size);

    if (args.maxHeightRatio > 0 && canFit) {
        FitBySize(
            size, args.maxHeightRatio, [&] { return field.TextHeight() / args.height; }, layOut, args.text,
            args.altText);
    }
    if (args.maxWidthRatio > 0 && canFit) {
        FitBySize(
            size, args.maxWidthRatio, [&] { return field.TextWidth() / args.width; }, layOut, args.text,
            args.altText);
    }

    DrawTextResult result;
    result.width = field.TextWidth();
    result.height = field.TextHeight();
    double offsetX = args.offsetX;
    double offsetY = args.offsetY;
    if (args.centerShift != 0 && args.width > 0) {
        offsetX += (args.width - result.width) / 2;
        offsetX += -0.5 * args.centerShift * (1 - result.width / args.width);
    }
    if (args.measureOnly) return result;

    Bitmap* target = args.target;
    if (target == nullptr) {
        // The field draws its text a gutter in from each side, and glyphs reach past their advance: a bitmap
        // only the text width wide would cut the last letter, so it holds both gutters.
        const double width =
            result.width + 2 * platform::TEXT_FIELD_GUTTER + (args.italic ? result.height : 0);
        target = &result.bitmap.emplace(PixelSize(width), PixelSize(result.height + 2));
    } else if (args.valign == "center") {
        offsetY += (args.height - result.height) / 2;
    }
    state.transform = platform::Matrix::Translation(offsetX, offsetY);
    // The field aligns within its box and clips to it; an unbounded side holds the text and its gutters.
    const double gutters = 2 * platform::TEXT_FIELD_GUTTER;
    const Region region{offsetX, offsetY, args.width > 0 ? args.width : result.width + gutters,
                        args.height > 0 ? args.height : result.height + gutters};
    Paint(*target, args.target == nullptr, ChooseFilter(args), region, size, [&](Canvas& canvas) {
        canvas.Transform(state.transform);
        field.Draw(canvas, 0, 0);
    });
    return result;
}
