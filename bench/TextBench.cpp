// DrawText timings: one call per path for a button caption, a three-line dialog message and an Arabic title;
// a menu layout of 100 labels (it must stay well under one 16.7 ms frame); and a glyph atlas of the 96
// printable ASCII characters drawn with a glow, as a text view's bitmap font is built.
#include "ui/Localizer.h"
#include "ui/TextRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Metrics as in the tests: the tree's fonts only.
const bool FONTS_PINNED = setenv("FONTCONFIG_FILE", TESSARIC_SOURCE_DIR "/tests/support/fonts.conf", 0) == 0;

// Selects the text, its style and box, and the language that DrawOne sets for it.
enum class Kind { CAPTION, DIALOG, ARABIC_TITLE };

// Times one DrawText call for the given kind. The arguments are built once before the loop, so an
// iteration pays for clearing the bitmap and drawing, not for setting up the text.
void DrawOne(benchmark::State& state, Kind kind, bool layoutPath) {
    // The language is shared state, so it has to be set before the first draw and put back after
    // the loop.
    Localizer::state.language =
        kind == Kind::ARABIC_TITLE ? Localizer::LANGUAGE_ARABIC : Localizer::LANGUAGE_ENGLISH;
    platform::Bitmap target(600, 200);
    DrawTextArgs args;
    switch (kind) {
        case Kind::CAPTION:
            args =
                DrawTextArgs{.text = "Download", .size = 22, .color = 0xFFFFFF, .width = 180, .height = 48};
            args.align = "center";
            // Half the space left by a 22-high text in a 48-high box, less 4: 13 - 4 = 9.
            args.offsetY = (48 - 22) / 2.0 - 4;
            break;
        case Kind::DIALOG:
            args = DrawTextArgs{.text =
                                    "Your device does not have a gyroscope sensor!\nYou can bend your head "
                                    "to the side to look "
                                    "around.\nTap to continue.",
                                .size = 24,
                                .color = 0xFFFFFF,
                                .width = 600,
                                .height = 200};
            args.multiline = true;
            args.maxHeightRatio = 0.9;
            break;
        case Kind::ARABIC_TITLE:
            args = DrawTextArgs{
                .text = "المسجد النبوي الشريف", .size = 36, .color = 0xFFFFFF, .width = 600, .height = 80};
            args.italic = true;
            args.maxHeightRatio = 0.8;
            args.altText = "المسجد النبوي";
            break;
    }
    // Set after the switch because each case assigns a whole new DrawTextArgs, which would wipe a
    // target set earlier.
    args.target = &target;
    // Only the caption and the dialog can get this flag. For the Arabic title it stays false
    // whatever layoutPath says, so that run differs by its language and text.
    args.rightToLeft = layoutPath && kind != Kind::ARABIC_TITLE;
    for (auto _ : state) {
        // Without the clear, each pass would draw over the last one's pixels. Its cost, 600 x 200
        // pixels, is part of the measured time.
        target.Fill(0);
        benchmark::DoNotOptimize(TextRenderer::DrawText(args).width);
    }
    // Keeps the language chosen here from carrying over into the next benchmark.
    Localizer::state.Reset();
}

void BM_CaptionPlain(benchmark::State& state) {
    DrawOne(state, Kind::CAPTION, false);
}
// Same caption as the plain run with only rightToLeft switched on, so the gap between the two
// times is what that flag costs.
void BM_CaptionLayout(benchmark::State& state) {
    DrawOne(state, Kind::CAPTION, true);
}
void BM_DialogPlain(benchmark::State& state) {
    DrawOne(state, Kind::DIALOG, false);
}
void BM_DialogLayout(benchmark::State& state) {
    DrawOne(state, Kind::DIALOG, true);
}
void BM_ArabicTitle(benchmark::State& state) {
    DrawOne(state, Kind::ARABIC_TITLE, true);
}

// 100 labels as the menu grid draws them: tile names into tile bitmaps, fitted to 0.9 of the width.
void BM_MenuLayout100Labels(benchmark::State& state) {
    // The benchmark's argument is the language value itself, as registered below.
    Localizer::state.language = static_cast<int>(state.range(0));
    std::vector<platform::Bitmap> tiles(100, platform::Bitmap(220, 60));
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            DrawTextArgs args =
                DrawTextArgs{.text = i % 2 ? "Dolmabahçe Sarayı " + std::to_string(i) : "قصر دولمة بهتشة",
                             .size = 20,
                             .color = 0xFFFFFF,
                             .width = 220,
                             .height = 60};
            args.target = &tiles[static_cast<size_t>(i)];
            args.align = "center";
            args.valign = "center";
            args.maxWidthRatio = 0.9;
            tiles[static_cast<size_t>(i)].Fill(0);
            benchmark::DoNotOptimize(TextRenderer::DrawText(args).width);
        }
    }
    state.SetLabel(state.range(0) == Localizer::LANGUAGE_ARABIC ? "Arabic (layout path)"
                                                                : "English (plain path)");
    Localizer::state.Reset();
}

// A 16 x 16 grid of cells; characters 32..127 drawn each in its cell with the glow.
void BM_GlyphAtlasWithGlow(benchmark::State& state) {
    constexpr int CELL = 32;
    for (auto _ : state) {
        // A new 512 x 512 bitmap each pass, so its allocation is timed too and no glow builds up
        // from earlier passes.
        platform::Bitmap atlas(16 * CELL, 16 * CELL);
        for (int c = 32; c < 128; ++c) {
            DrawTextArgs args = DrawTextArgs{.text = std::string(1, static_cast<char>(c)),
                                             .size = 22,
                                             .color = 0xFFFFFF,
                                             .width = CELL,
                                             .height = CELL};
            args.target = &atlas;
            // The low four bits of the code give the column and the rest the row: 'A' is 65, so
            // column 1, row 4, at (32, 128). Codes 32 to 127 fill rows 2 to 7, and the other rows
            // stay empty.
            args.offsetX = (c % 16) * CELL;
            args.offsetY = (c / 16) * CELL;
            args.glow = true;
            benchmark::DoNotOptimize(TextRenderer::DrawText(args).width);
        }
    }
    state.SetLabel("96 cells");
}

}  // namespace

BENCHMARK(BM_CaptionPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaptionLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DialogPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DialogLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArabicTitle)->Unit(benchmark::kMicrosecond);
// One iteration is all 100 labels, hence milliseconds: 1 ms here means 10 microseconds a label,
// which can be set against the single-call times above.
BENCHMARK(BM_MenuLayout100Labels)
    ->Arg(Localizer::LANGUAGE_ENGLISH)
    ->Arg(Localizer::LANGUAGE_ARABIC)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphAtlasWithGlow)->Unit(benchmark::kMillisecond);
