// text-card --lang N --out FILE.png: a sheet of DrawText calls for reviewers, with the UI language N (0
// Turkish, 1 English, 2 Arabic, 3 French, 4 Spanish). One row per language, drawn on the plain path (left)
// and the layout path (right: italic, or right to left for Arabic); then multiline fitting with an
// alternative wording, the centre shift, the shadow and the glow, each in its box. Boxes are outlined; the
// small grey line above each box names the call. Fonts come from the tree's fontconfig file unless
// FONTCONFIG_FILE is set.

#include "platform/filesystem.h"
#include "platform/image_encoder.h"
#include "ui/Localizer.h"
#include "ui/TextRenderer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::Bitmap;

constexpr int SHEET_WIDTH = 1040;
constexpr int SHEET_HEIGHT = 900;
constexpr int CELL_WIDTH = 480;
constexpr int MARGIN = 26;

const char* const LANGUAGE_NAMES[] = {"Turkish", "English", "Arabic", "French", "Spanish"};
const char* const SAMPLES[] = {
    "İstanbul'da Dolmabahçe Sarayı ılık", "Dolmabahce Palace, Istanbul 1856",
    "قصر دولمة بهتشة، إسطنبول ١٨٥٦",      "Le palais de Dolmabahçe, été 1856",
    "El palacio de Dolmabahçe, año 1856",
};

struct Sheet {
    Bitmap bitmap{SHEET_WIDTH, SHEET_HEIGHT};

    void Box(int x, int y, int w, int h, const std::string& label) {
        platform::Canvas canvas(bitmap);
        canvas.NewPath();
        canvas.Rect(x + 0.5, y + 0.5, w - 1, h - 1);
        canvas.Stroke(1, 0x5A6A80);
        // Labels always go through the plain path, whatever the UI language.
        const int language = Localizer::state.language;
        Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
        DrawTextArgs args;
        args.target = &bitmap;
        args.text = label;
        args.size = 12;
        args.color = 0x9AA8BC;
        args.width = w;
        args.height = 16;
        args.offsetX = x;
        args.offsetY = y - 17;
        TextRenderer::DrawText(args);
        Localizer::state.language = language;
    }
    // A call drawn into the sheet with the box placed by the offsets.
    void Call(DrawTextArgs args, int x, int y, const std::string& label) {
        Box(x, y, args.width, args.height, label);
        args.target = &bitmap;
        args.offsetX += x;
        args.offsetY += y;
        TextRenderer::DrawText(args);
    }
};

int Usage() {
    std::fprintf(stderr, "usage: text-card --lang N --out FILE.png   (N: 0 tr, 1 en, 2 ar, 3 fr, 4 es)\n");
    return 2;
}

// Every language through both paths; gives the y below the rows.
int DrawLanguageRows(Sheet& sheet) {
    constexpr int right = MARGIN * 2 + CELL_WIDTH;
    int y = 40;
    for (int row = 0; row < 5; ++row, y += 78) {
        const bool arabic = row == Localizer::LANGUAGE_ARABIC;
        DrawTextArgs plain = DrawTextArgs{
            .text = SAMPLES[row], .size = 26, .color = 0xFFFFFF, .width = CELL_WIDTH, .height = 48};
        plain.valign = "center";
        plain.align = arabic ? "right" : "left";
        sheet.Call(plain, MARGIN, y, std::string(LANGUAGE_NAMES[row]) + ": UI language's path");
        DrawTextArgs layout = plain;
        layout.rightToLeft = arabic;
        layout.italic = !arabic;
        sheet.Call(layout, right, y,
                   std::string(LANGUAGE_NAMES[row]) +
                       (arabic ? ": layout path, right to left" : ": layout path, italic"));
    }

    return y;
}

// A long text fitted to its box, with its shorter alternative.
void DrawFittedText(Sheet& sheet, int y) {
    constexpr int right = MARGIN * 2 + CELL_WIDTH;
    const std::string longText = "Mescid-i Nebevi, the Prophet's Mosque, seen from its courtyard at dawn";
    DrawTextArgs fitted =
        DrawTextArgs{.text = longText, .size = 40, .color = 0xFFFFFF, .width = CELL_WIDTH, .height = 110};
    fitted.multiline = true;
    fitted.maxHeightRatio = 0.8;
    fitted.altText = "Mescid-i Nebevi";
    sheet.Call(fitted, MARGIN, y + 10, "multiline, maxHeightRatio 0.8, altText (UI language's path)");
    fitted.rightToLeft = true;
    fitted.italic = Localizer::state.language != Localizer::LANGUAGE_ARABIC;
    fitted.rightToLeft = !fitted.italic;
    sheet.Call(fitted, right, y + 10, "multiline, maxHeightRatio 0.8, altText (layout path)");
}

// Centred texts shifted off their centre; gives the y below them.
int DrawCenterShifts(Sheet& sheet, int y) {
    constexpr int right = MARGIN * 2 + CELL_WIDTH;
    for (const double shift : {0.0, 200.0}) {
        DrawTextArgs centered =
            DrawTextArgs{.text = "Kaaba", .size = 28, .color = 0xFFFFFF, .width = CELL_WIDTH, .height = 48};
        centered.centerShift = shift;
        centered.valign = "center";
        sheet.Call(centered, MARGIN, y,
                   "centerShift " + std::to_string(static_cast<int>(shift)) + " (UI language's path)");
        centered.multiline = true;
        centered.rightToLeft = true;
        sheet.Call(centered, right, y,
                   "centerShift " + std::to_string(static_cast<int>(shift)) + " (layout, multiline)");
        y += 78;
    }

    return y;
}

// Shadow and glow over a light ground.
void DrawFilters(Sheet& sheet, int y) {
    constexpr int right = MARGIN * 2 + CELL_WIDTH;
    // A light ground, so that the dark shadow and glow show.
    for (const auto& [top, height] : {std::pair{y + 26, 50}, std::pair{y + 100, 40}}) {
        platform::Canvas canvas(sheet.bitmap);
        canvas.NewPath();
        canvas.Rect(MARGIN, top, SHEET_WIDTH - 2 * MARGIN, height);
        canvas.Fill(platform::Gradient::Linear(MARGIN, 0, SHEET_WIDTH - MARGIN, 0,
                                               {{0, 0xF0E0B0, 1}, {1, 0x6090D0, 1}}));
    }
    DrawTextArgs shadow = DrawTextArgs{
        .text = "Shadow: Hira Dağı", .size = 30, .color = 0xFFFFFF, .width = CELL_WIDTH, .height = 50};
    shadow.shadow = true;
    shadow.bold = true;
    shadow.valign = "center";
    shadow.align = "center";
    sheet.Call(shadow, MARGIN, y + 26, "shadow, bold, centred");
    DrawTextArgs glow = DrawTextArgs{
        .text = "Glow: Cebel-i Nur", .size = 30, .color = 0xFFFFFF, .width = CELL_WIDTH, .height = 50};
    glow.glow = true;
    glow.valign = "center";
    glow.align = "center";
    sheet.Call(glow, right, y + 26, "glow (made once, blur size / 6)");
    DrawTextArgs both = DrawTextArgs{.text = "Shadow wins over glow",
                                     .size = 24,
                                     .color = 0xFFFFFF,
                                     .width = SHEET_WIDTH - 2 * MARGIN,
                                     .height = 40};
    both.shadow = true;
    both.glow = true;
    both.align = "center";
    sheet.Call(both, MARGIN, y + 100, "shadow and glow asked for");
}

}  // namespace

int main(int argc, char** argv) {
    int language = -1;
    std::string out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--lang")
            language = std::atoi(argv[i + 1]);
        else if (option == "--out")
            out = argv[i + 1];
        else
            return Usage();
    }
    if (language < 0 || language > 4 || out.empty() || argc != 5) return Usage();
    if (std::getenv("FONTCONFIG_FILE") == nullptr) {
        setenv("FONTCONFIG_FILE", TESSARIC_FONTS_CONF, 1);
    }
    Localizer::state.language = language;

    Sheet sheet;
    sheet.bitmap.Fill(0xFF1C232E);
    int y = DrawLanguageRows(sheet);
    DrawFittedText(sheet, y);
    y = DrawCenterShifts(sheet, y + 150);
    DrawFilters(sheet, y);

    const auto png = platform::EncodePng(sheet.bitmap);
    if (!png) return 1;
    const auto written =
        platform::fs::WriteFile(std::filesystem::path(out),
                                std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    if (!written.Ok()) {
        std::fprintf(stderr, "text-card: cannot write %s: %s\n", out.c_str(), written.message.c_str());
        return 1;
    }
    return 0;
}
