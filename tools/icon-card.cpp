// icon-card --size N [--lang N] --out FILE.png: a sheet for reviewers of the vector icons, the dialog
// buttons, the message dialog and the tooltip button, on a mid-grey ground. From the top: every icon in every
// style at N pixels and at 24 pixels, each named; the buttons (plain, focused, pressed, without an icon,
// Arabic); the three dialog forms (a message with Cancel only, a question with both buttons on two lines, a
// hint with a picture of the asset package), each laid out at 1280 x 720 and drawn by the real renderer on
// EGL surfaceless; four tooltip buttons whose labels show left of, right of, under and over them. --lang sets
// the UI language (0 Turkish, 1 English, 2 Arabic, 3 French, 4 Spanish; default 1). Fonts come from the
// tree's fontconfig file unless FONTCONFIG_FILE is set.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixture/HeadlessRenderer.h"
#include "platform/display_list.h"
#include "platform/filesystem.h"
#include "platform/gpu.h"
#include "platform/graphics2d.h"
#include "platform/image_encoder.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "ui/Assets.h"
#include "ui/IconPainter.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"
#include "ui/TextRenderer.h"
#include "ui/TooltipButton.h"

namespace {

using platform::Bitmap;

constexpr int SHEET_WIDTH = 1320;
constexpr int MARGIN = 20;
constexpr uint32_t GROUND = 0xFF808080;
constexpr int SMALL_SIZE = 24;
constexpr int LABEL_HEIGHT = 16;

struct Options {
    int size = 0;
    int language = Localizer::LANGUAGE_ENGLISH;
    std::string out;
};

int Usage() {
    std::fputs("usage: icon-card --size N [--lang N] --out FILE.png   (size 8 to 512; lang 0 to 4)\n",
               stderr);
    return 2;
}

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        char* end = nullptr;
        const long value = std::strtol(argv[i + 1], &end, 10);
        const bool number = end != argv[i + 1] && *end == '\0';
        if (option == "--size" && number) {
            options.size = static_cast<int>(value);
        } else if (option == "--lang" && number) {
            options.language = static_cast<int>(value);
        } else if (option == "--out") {
            options.out = argv[i + 1];
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || options.out.empty() || options.size < 8 || options.size > 512 ||
        options.language < 0 || options.language > 4) {
        return std::nullopt;
    }
    return options;
}

// Sections drawn one under the other; each knows its height before it draws.
struct Sheet {
    std::vector<std::function<void(Bitmap&, int top)>> parts;
    std::vector<int> heights;

    void Add(int height, std::function<void(Bitmap&, int top)> draw) {
        heights.push_back(height);
        parts.push_back(std::move(draw));
    }
    [[nodiscard]] Bitmap Draw() const {
        int total = MARGIN;
        for (const int h : heights) total += h + MARGIN;
        Bitmap bitmap(SHEET_WIDTH, total);
        bitmap.Fill(GROUND);
        int top = MARGIN;
        for (size_t i = 0; i < parts.size(); ++i) {
            parts[i](bitmap, top);
            top += heights[i] + MARGIN;
        }
        return bitmap;
    }
};

// A label in the plain path, whatever the UI language.
void Label(Bitmap& target, const std::string& text, int x, int y, int width, double size = 12,
           uint32_t colour = 0x101010) {
    const int language = Localizer::state.language;
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    DrawTextArgs args;
    args.target = &target;
    args.text = text;
    args.size = size;
    args.color = colour;
    args.width = width;
    args.height = static_cast<int>(size * 1.4);
    args.offsetX = x;
    args.offsetY = y;
    TextRenderer::DrawText(args);
    Localizer::state.language = language;
}

std::vector<int> StylesOf(std::string_view name) {
    for (const auto styled : IconPainter::STYLED) {
        if (styled == name) return {0, 1};
    }
    return {0};
}

// Every icon in every style at one size, in cells wide enough for the widest icon and its name.
void AddIconSection(Sheet& sheet, int size) {
    const int cellWidth = std::max(2 * size, 110);
    const int cellHeight = size + LABEL_HEIGHT + 10;
    int cells = 0;
    for (const auto name : IconPainter::NAMES) cells += static_cast<int>(StylesOf(name).size());
    const int perRow = std::max(1, (SHEET_WIDTH - 2 * MARGIN) / cellWidth);
    const int rows = (cells + perRow - 1) / perRow;
    sheet.Add(LABEL_HEIGHT + 4 + rows * cellHeight, [=](Bitmap& target, int top) {
        Label(target,
              "Icons at " + std::to_string(size) + " px (lineWidth " + std::to_string(size / 24 + 1) +
                  ", colour white, accent black)",
              MARGIN, top, SHEET_WIDTH, 13);
        int index = 0;
        for (const auto name : IconPainter::NAMES) {
            for (const int style : StylesOf(name)) {
                const int x = MARGIN + (index % perRow) * cellWidth;
                const int y = top + LABEL_HEIGHT + 4 + (index / perRow) * cellHeight;
                platform::DrawShape(target,
                                    IconPainter::DrawIcon(name, style, size, 0x000000, x, y, size / 24 + 1));
                Label(target, std::string(name) + " " + std::to_string(style), x, y + size + 2, cellWidth);
                ++index;
            }
        }
    });
}

// A button of each kind, drawn by MakeButton at the size of a 1280 x 720 layout.
void AddButtonSection(Sheet& sheet) {
    struct Kind {
        const char* name;
        const char* label;
        std::optional<std::string> icon;
        uint32_t colour;
        bool focused, pressed, arabic;
    };
    const std::vector<Kind> kinds = {
        {"Cancel", "İptal;Cancel;إلغاء الأمر", "CANCEL", 0xFF5050, false, false, false},
        {"Cancel, focused", "İptal;Cancel;إلغاء الأمر", "CANCEL", 0xFF5050, true, false, false},
        {"OK, pressed", "Sil;Delete;حذف", "TRASH", 0x50FF50, false, true, false},
        {"OK, focused and pressed", "Sil;Delete;حذف", "TRASH", 0x50FF50, true, true, false},
        {"no icon", "Tamam;OK;موافق", std::nullopt, 0x50FF50, false, false, false},
        {"Arabic Cancel", "İptal;Cancel;إلغاء الأمر", "CANCEL", 0xFF5050, false, false, true},
        {"Arabic OK, focused", "Sil;Delete;حذف", "TRASH", 0x50FF50, true, false, true},
        {"Arabic, no icon", "Tamam;OK;موافق", std::nullopt, 0x50FF50, false, true, true},
    };
    constexpr int BUTTON_WIDTH = 204, BUTTON_HEIGHT = 60, CELL = 300;
    const int perRow = (SHEET_WIDTH - 2 * MARGIN) / CELL;
    const int rows = (static_cast<int>(kinds.size()) + perRow - 1) / perRow;
    sheet.Add(LABEL_HEIGHT + 4 + rows * (BUTTON_HEIGHT + LABEL_HEIGHT + 14), [=](Bitmap& target, int top) {
        Label(target, "MakeButton at 204 x 60", MARGIN, top, SHEET_WIDTH, 13);
        const int language = Localizer::state.language;
        MessageDialog maker(1, "", true);
        maker.LayoutAt(0, 0);
        for (size_t i = 0; i < kinds.size(); ++i) {
            const Kind& kind = kinds[i];
            Localizer::state.language = kind.arabic ? Localizer::LANGUAGE_ARABIC : language;
            const GpuSpritePtr view = maker.MakeButton(kind.label, kind.icon, kind.colour, BUTTON_WIDTH,
                                                       BUTTON_HEIGHT, kind.focused, kind.pressed);
            const int x = MARGIN + static_cast<int>(i % perRow) * CELL;
            const int y =
                top + LABEL_HEIGHT + 4 + static_cast<int>(i / perRow) * (BUTTON_HEIGHT + LABEL_HEIGHT + 14);
            platform::Canvas canvas(target);
            canvas.DrawBitmap(*view->texture->pendingBitmap, x, y);
            GpuRenderer::RemoveView(view, true);
            Localizer::state.language = language;
            Label(target, kind.name, x, y + BUTTON_HEIGHT + 4, CELL);
        }
    });
}

// A backdrop for the dialogs: a diagonal gradient with light and dark bands, so that the panel's opacity
// shows.
Bitmap Backdrop(int width, int height) {
    Bitmap bitmap(width, height);
    platform::Canvas canvas(bitmap);
    canvas.Rect(0, 0, width, height);
    canvas.Fill(platform::Gradient::Linear(0, 0, width, height, {{0, 0x2A6F97, 1}, {1, 0xD9A441, 1}}));
    for (int x = 0; x < width; x += 160) {
        canvas.Rect(x, 0, 40, height);
        canvas.Fill(0xFFFFFF, 0.25);
    }
    return bitmap;
}

// The three dialog forms, each laid out at 1280 x 720 over the backdrop and drawn by the renderer.
void AddDialogSection(Sheet& sheet, bool haveAssets) {
    constexpr int WIDTH = 1280, HEIGHT = 720;
    struct Form {
        std::string name;
        std::function<std::unique_ptr<MessageDialog>()> make;
    };
    const std::vector<Form> forms = {
        {"message, Cancel only (noOk), panel alpha 0.6",
         [] {
             return std::make_unique<MessageDialog>(
                 0.6,
                 Localizer::Translate(
                     "Sunucu yanıt vermiyor.;The server is not responding.;الخادم لا يستجيب."),
                 true);
         }},
        {"question, both buttons, two lines, panel alpha 1",
         [] {
             return std::make_unique<MessageDialog>(
                 1,
                 Localizer::Translate("Kayıtlı mekân silinsin mi? Bütün dosyaları cihazdan kaldırılır.;"
                                      "Delete the stored site? All of its files are removed from the device.;"
                                      "حذف الموقع المخزن؟ تُزال جميع ملفاته من الجهاز."),
                 false, 2, "Sil;Delete;حذف");
         }},
        {std::string("hint, OK only (noCancel), picture HEAD_BEND_JPG") +
             (haveAssets ? "" : " (no asset package)"),
         [] {
             return std::make_unique<MessageDialog>(
                 0.8,
                 Localizer::Translate("Geri dönmek için başınızı eğin.;Bend your head down to go back.;"
                                      "أمل رأسك للأسفل للرجوع."),
                 false, 1, "Tamam;OK;موافق", "CHECK", 0x50FF50, 0xFF5050, "left", true, "HEAD_BEND_JPG");
         }},
    };
    for (const Form& form : forms) {
        sheet.Add(LABEL_HEIGHT + 4 + HEIGHT, [=](Bitmap& target, int top) {
            Label(target, form.name + " (1280 x 720)", MARGIN, top, SHEET_WIDTH, 13);
            const Bitmap backdrop = Backdrop(WIDTH, HEIGHT);
            const GpuSpritePtr ground = GpuRenderer::AddUiView(&backdrop);
            const std::unique_ptr<MessageDialog> dialog = form.make();
            GpuRenderer::Render(1, 72, 0, 0, 0);
            const std::optional<Bitmap> frame = GpuRenderer::theContext3D->ReadBackBuffer();
            dialog->Dispose();
            GpuRenderer::RemoveView(ground, true);
            if (!frame) return;
            platform::Canvas canvas(target);
            canvas.DrawBitmap(*frame, MARGIN, top + LABEL_HEIGHT + 4);
        });
    }
}

// Four tooltip buttons on a 1280 x 720 stage, placed so that their labels show left of and below, right of
// (near the left edge), above (near the bottom edge) and right of and above them; drawn by the renderer as
// the stage's 2D list over the frame.
void AddTooltipSection(Sheet& sheet) {
    constexpr int WIDTH = 1280, HEIGHT = 720, SIDE = 48;
    struct Placed {
        double x, y;
        const char* text;
        std::string_view icon;
        int style;
    };
    const std::vector<Placed> buttons = {
        {620, 300, "Sesi Paydos Et;Pause Audio;وقف الصوت", IconPainter::PAUSE, 0},
        {6, 300, "Sesi Devam Ettir;Resume Audio;استئناف الصوت", IconPainter::PAUSE, 1},
        {620, HEIGHT - SIDE - 6, "Kapat;Close;إغلاق", IconPainter::CANCEL, 0},
        {6, HEIGHT - SIDE - 6, "Ayarlar;Settings;الإعدادات", IconPainter::SETTINGS, 0},
    };
    sheet.Add(LABEL_HEIGHT + 4 + HEIGHT, [=](Bitmap& target, int top) {
        Label(
            target,
            "tooltip buttons: label left and below, right (left edge), above (bottom edge), right and above",
            MARGIN, top, SHEET_WIDTH, 13);
        const Bitmap backdrop = Backdrop(WIDTH, HEIGHT);
        const GpuSpritePtr ground = GpuRenderer::AddUiView(&backdrop);
        std::vector<std::unique_ptr<TooltipButton>> made;
        for (const Placed& placed : buttons) {
            auto button = std::make_unique<TooltipButton>();
            auto picture = std::make_shared<Bitmap>(SIDE, SIDE);
            platform::DrawShape(*picture, IconPainter::DrawIcon("SETTINGS", 1, SIDE, 0, 0, 0, 0, 0x303030));
            platform::DrawShape(*picture, IconPainter::DrawIcon(placed.icon, placed.style, SIDE * 0.6, 0,
                                                                SIDE * 0.2, SIDE * 0.2));
            auto child = std::make_shared<platform::DisplayObject>();
            child->bitmap = picture;
            button->sprite->AddChild(child);
            button->sprite->x = placed.x;
            button->sprite->y = placed.y;
            button->sprite->alpha = 0.8;
            button->SetTooltip(Localizer::Translate(placed.text));
            button->ShowTooltip(true);
            platform::DisplayList::Root()->AddChild(button->sprite);
            made.push_back(std::move(button));
        }
        GpuRenderer::Render(1, 72, 0, 0, 0);
        const std::optional<Bitmap> frame = GpuRenderer::theContext3D->ReadBackBuffer();
        platform::DisplayList::Root()->RemoveChildren();
        GpuRenderer::RemoveView(ground, true);
        if (!frame) return;
        platform::Canvas canvas(target);
        canvas.DrawBitmap(*frame, MARGIN, top + LABEL_HEIGHT + 4);
    });
}

bool WritePng(const Bitmap& bitmap, const std::string& path) {
    const auto png = platform::EncodePng(bitmap);
    if (!png) {
        std::fputs("icon-card: the sheet could not be encoded\n", stderr);
        return false;
    }
    const auto written =
        platform::fs::WriteFile(std::filesystem::path(path),
                                std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    if (!written.Ok()) {
        std::fprintf(stderr, "icon-card: cannot write %s: %s\n", path.c_str(), written.message.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) return Usage();
    if (std::getenv("FONTCONFIG_FILE") == nullptr) setenv("FONTCONFIG_FILE", TESSARIC_FONTS_CONF, 1);
    Localizer::state.language = options->language;

    // The hint's picture comes from the asset package the build lays out; without it the area stays empty.
    const platform::fs::ReadResult package = platform::fs::ReadFile(TESSARIC_ASSET_PACKAGE);
    const bool haveAssets = package.Ok() && Assets::LoadFromBytes(package.bytes);
    if (!haveAssets) std::fprintf(stderr, "icon-card: no asset package at %s\n", TESSARIC_ASSET_PACKAGE);
    if (!HeadlessRenderer::Start(platform::CreateHeadlessGpuStage(), 1280, 720)) {
        std::fputs("icon-card: no headless GPU context (EGL surfaceless)\n", stderr);
        HeadlessRenderer::Reset();
        return 1;
    }

    Sheet sheet;
    AddIconSection(sheet, options->size);
    AddIconSection(sheet, SMALL_SIZE);
    AddButtonSection(sheet);
    AddDialogSection(sheet, haveAssets);
    AddTooltipSection(sheet);
    const bool written = WritePng(sheet.Draw(), options->out);
    HeadlessRenderer::Reset();
    return written ? 0 : 1;
}
