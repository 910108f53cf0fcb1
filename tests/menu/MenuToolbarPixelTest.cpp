// The toolbar, the title bar and the main menu's background drawn by Mesa llvmpipe through EGL surfaceless
// and read back: a sub-level's buttons and title bar in English and mirrored in Arabic, the flat main menu's
// tiled background and glowing logo, and the VR goggle button upright and with the phone flipped. Places come
// from the layout metrics, not from the views, so a view drawn in the wrong place fails. A failing frame is
// saved beside the log.
#include "menu/MenuScreenFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/GpuTestSupport.h"
#include "ui/NumberText.h"

namespace {

using platform::Bitmap;
using testsupport::PixelNear;
using testsupport::PixelText;

constexpr uint32_t OUTLINE = 0x606060;
constexpr uint32_t OUTLINE_LIT = 0x909090;
constexpr uint32_t FILL_LIT = 0x606060;
constexpr double DPI = 420;

int Whole(double value) {
    return NumberText::ToInt(value);
}
int Channel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}
int Sum(uint32_t p) {
    return Channel(p, 16) + Channel(p, 8) + Channel(p, 0);
}
int Darkest(uint32_t p) {
    return std::min({Channel(p, 16), Channel(p, 8), Channel(p, 0)});
}
bool White(uint32_t p) {
    return Darkest(p) >= 0xF0;
}

// A rectangle of the frame, ends excluded.
struct Box {
    int x0, y0, x1, y1;
    [[nodiscard]] bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// How many pixels of the box pass the test (x, y).
template <typename Test>
int Count(const Bitmap& frame, const Box& box, Test test) {
    int count = 0;
    for (int y = std::max(0, box.y0); y < std::min(frame.Height(), box.y1); ++y) {
        for (int x = std::max(0, box.x0); x < std::min(frame.Width(), box.x1); ++x)
            count += test(x, y) ? 1 : 0;
    }
    return count;
}
// The bounds of the pixels of the box that pass the test; empty when none does.
template <typename Test>
Box Bounds(const Bitmap& frame, const Box& box, Test test) {
    Box found{box.x1, box.y1, box.x0, box.y0};
    (void)Count(frame, box, [&](int x, int y) {
        if (!test(x, y)) return false;
        found = {std::min(found.x0, x), std::min(found.y0, y), std::max(found.x1, x + 1),
                 std::max(found.y1, y + 1)};
        return true;
    });
    return found;
}

#define EXPECT_PIXEL(frame, x, y, rgb, what)                                        \
    EXPECT_TRUE(PixelNear(frame, static_cast<int>(x), static_cast<int>(y), rgb, 3)) \
        << (what) << ": " << PixelText(frame, static_cast<int>(x), static_cast<int>(y))

class MenuToolbarPixelTest : public MenuScreenFixture {
protected:
    void Start(int width, int height, int language) {
        auto stage = testsupport::MakeHeadlessStage();
        if (!stage) GTEST_SKIP() << "EGL surfaceless is not available";
        Localizer::state.language = language;
        StartMenu(width, height, DPI, {}, std::move(stage));
        MenuScreen::calls.buildMenuToolbar = nullptr;
        MenuScreen::calls.setBackPressed = nullptr;
        MenuScreen::calls.isBackPressed = nullptr;
        GpuRenderer::hidePanorama = true;
        Frames(2);
    }

    void TearDown() override {
        frames.WriteIfFailed();
        MenuScreenFixture::TearDown();
    }

    Bitmap Drawn(const std::string& name) {
        return frames.Keep(name, testsupport::PresentedFrame([] { GpuRenderer::Render(0, 72, 0, 0, 0); }));
    }

    // A sub-level with four buttons: the menu button highlighted, the trash disabled (nothing of the level
    // stored), the download and the VR buttons offered.
    void OpenSubLevelWithFourButtons() {
        OpenRootEntry("Saray");
        for (MenuItem* item : Catalogue::state.panoramaItems) item->available = false;
        MenuScreen::trashShown = true;
        menu->batchDownload = true;
        menu->serverStatus = 1;
        menu->menuHighlighted = true;
    }

    // The bar's places in the window as the layout metrics give them.
    struct Bar {
        int pad, left, top, size, line, buttonWidth;
    };
    Bar Metrics() const {
        Bar bar{};
        bar.pad = Whole(MenuScreen::cellPaddingX / 4.0);
        bar.left = Whole(MenuScreen::sideMargin + MenuScreen::cellPaddingX - bar.pad);
        bar.line = MenuScreen::barLineWidth;
        bar.top = Whole(menu->baseMargin + MenuScreen::cellPaddingX + bar.line / 2.0);
        bar.size = Whole(menu->barHeight - 2 * bar.top);
        bar.buttonWidth = 2 * bar.pad + bar.size + bar.line;
        return bar;
    }

    testsupport::KeptFrames frames;
};

// For each column of the box, how many of its pixels are brighter than the threshold.
std::vector<int> ColumnProfile(const Bitmap& frame, const Box& box, int threshold) {
    std::vector<int> profile;
    for (int x = box.x0; x < box.x1; ++x) {
        profile.push_back(Count(frame, {x, box.y0, x + 1, box.y1},
                                [&](int px, int py) { return Sum(frame.GetPixel(px, py)) > threshold; }));
    }
    return profile;
}
// The summed difference of two profiles, the second read backwards when mirrored.
int Difference(const std::vector<int>& a, const std::vector<int>& b, bool mirrored) {
    int sum = 0;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) sum += std::abs(a[i] - b[mirrored ? n - 1 - i : i]);
    return sum;
}

TEST_F(MenuToolbarPixelTest, TheSubLevelBarInEnglishAndMirroredInArabic) {
    std::vector<int> englishArrow;
    for (const int language : {Localizer::LANGUAGE_ENGLISH, Localizer::LANGUAGE_ARABIC}) {
        const bool arabic = language == Localizer::LANGUAGE_ARABIC;
        const std::string tag = arabic ? "arabic" : "english";
        SCOPED_TRACE(tag);
        Start(1080, 1920, language);
        if (IsSkipped()) return;
        OpenSubLevelWithFourButtons();
        menu->subTitle.reset();
        menu->BuildToolbar(-1, -1, -1);
        const Bitmap untitled = Drawn(tag + "-untitled");
        const Bar bar = Metrics();
        const int width = MenuScreen::windowWidth;

        // The buttons from the far end of the row inwards: menu, trash, download, VR.
        const struct {
            const char* name;
            bool highlighted, disabled;
        } buttons[] = {
            {"menu", true, false}, {"trash", false, true}, {"download", false, false}, {"vr", false, false}};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(buttons[k].name);
            const int right = width - bar.left - (k + 1) * bar.buttonWidth;
            const int x = arabic ? width - right - bar.buttonWidth : right;
            const double sx = x + bar.pad + bar.line / 2.0;
            const double cx = sx + bar.size / 2.0, cy = bar.top + bar.size / 2.0;
            const uint32_t outline = buttons[k].highlighted ? OUTLINE_LIT : OUTLINE;
            const uint32_t fill = buttons[k].highlighted ? FILL_LIT : 0x000000;
            // Just inside the outline at the middle of each edge, clear of every icon.
            const double inside = 2 * bar.line + 2;
            const std::pair<double, double> edges[] = {
                {cx, bar.top}, {cx, bar.top + bar.size}, {sx, cy}, {sx + bar.size, cy}};
            const std::pair<double, double> fills[] = {{cx, bar.top + inside},
                                                       {cx, bar.top + bar.size - inside},
                                                       {sx + inside, cy},
                                                       {sx + bar.size - inside, cy}};
            for (const auto& [px, py] : edges) EXPECT_PIXEL(untitled, px, py, outline, "outline");
            for (const auto& [px, py] : fills) EXPECT_PIXEL(untitled, px, py, fill, "fill");
            // The icon in the button's middle: white, or grey without a white pixel when disabled.
            const Box middle{Whole(sx + bar.size / 4.0), bar.top + bar.size / 4,
                             Whole(sx + 3 * bar.size / 4.0), bar.top + 3 * bar.size / 4};
            const int whites =
                Count(untitled, middle, [&](int px, int py) { return White(untitled.GetPixel(px, py)); });
            const int greys = Count(untitled, middle,
                                    [&](int px, int py) { return PixelNear(untitled, px, py, OUTLINE, 4); });
            const int enough = bar.size * bar.size / 50;
            if (buttons[k].disabled) {
                EXPECT_EQ(whites, 0);
                EXPECT_GT(greys, enough);
            } else {
                EXPECT_GT(whites, enough);
            }
            // Merged by lightening: the icon's dark edges leave the highlighted fill as it was.
            if (buttons[k].highlighted) {
                const Box darker = Bounds(untitled, middle, [&](int px, int py) {
                    return Darkest(untitled.GetPixel(px, py)) < Channel(FILL_LIT, 0) - 4;
                });
                EXPECT_TRUE(darker.Empty()) << "darker than the fill at " << darker.x0 << ", " << darker.y0;
            }
        }

        // The title bar fills the rest of the row, its arrow at the end away from the buttons.
        const int barWidth = width - bar.left - 4 * bar.buttonWidth - bar.left;
        const int barX = arabic ? width - bar.left - barWidth : bar.left;
        const int inner = barWidth - bar.line - 2 * bar.pad;
        const double rx = barX + bar.line / 2.0 + bar.pad;
        EXPECT_PIXEL(untitled, rx + inner / 2.0, bar.top, OUTLINE, "bar outline");
        EXPECT_PIXEL(untitled, rx + inner / 2.0, bar.top + bar.size, OUTLINE, "bar outline");
        EXPECT_PIXEL(untitled, rx + inner / 2.0, bar.top + bar.line + 2, 0x000000, "bar fill");
        const Box band{Whole(rx + 2 * bar.line), bar.top + 3 * bar.size / 10,
                       Whole(rx + inner - 2 * bar.line), bar.top + 7 * bar.size / 10};
        const Box arrow =
            Bounds(untitled, band, [&](int px, int py) { return Sum(untitled.GetPixel(px, py)) > 3 * 0x20; });
        ASSERT_FALSE(arrow.Empty());
        if (arabic) {
            EXPECT_LT(rx + inner - arrow.x1, 0.35 * bar.size) << "the arrow at the bar's right end";
        } else {
            EXPECT_LT(arrow.x0 - rx, 0.35 * bar.size) << "the arrow at the bar's left end";
        }
        // FORWARD is BACK mirrored.
        const std::vector<int> profile =
            ColumnProfile(untitled, {arrow.x0, band.y0, arrow.x1, band.y1}, 3 * 0x20);
        if (arabic && !englishArrow.empty()) {
            EXPECT_LE(std::abs(static_cast<int>(profile.size()) - static_cast<int>(englishArrow.size())), 1);
            const int mirrored = Difference(profile, englishArrow, true);
            EXPECT_LT(4 * mirrored, Difference(profile, englishArrow, false)) << "not the mirrored arrow";
        } else {
            englishArrow = profile;
        }

        // The title text, short or long: white, beside the arrow and never over it, inside the bar.
        const char* titles[] = {"Kale;Castle;قلعة",
                                "Uzun;Topkapi Palace Harem Courtyard of the Sultans and the Treasury;"
                                "قصر توبكابي الحرم فناء السلاطين والخزانة الكبرى"};
        for (const char* title : titles) {
            menu->subTitle = title;
            menu->BuildToolbar(-1, -1, -1);
            const Bitmap titled = Drawn(tag + "-titled-" + std::to_string(frames.Count()));
            const auto changed = [&](int px, int py) {
                return std::abs(Sum(titled.GetPixel(px, py)) - Sum(untitled.GetPixel(px, py))) > 60;
            };
            const Box text = Bounds(titled, {barX, 0, barX + barWidth, Whole(menu->barHeight)}, changed);
            ASSERT_FALSE(text.Empty()) << title;
            const int whites =
                Count(titled, text, [&](int px, int py) { return White(titled.GetPixel(px, py)); });
            EXPECT_GT(whites, 50) << title;
            if (arabic) {
                EXPECT_LT(text.x1, arrow.x0) << title;
            } else {
                EXPECT_GT(text.x0, arrow.x1) << title;
            }
            EXPECT_GE(text.x0, rx + bar.line) << title;
            EXPECT_LE(text.x1, rx + inner - bar.line) << title;
            EXPECT_GE(text.y0, bar.top + bar.line) << title;
            EXPECT_LE(text.y1, bar.top + bar.size - bar.line) << title;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(MenuToolbarPixelTest, TheMainMenuBackgroundRepeatsAndTheLogoGlowsCentred) {
    Start(1080, 1920, Localizer::LANGUAGE_ENGLISH);
    if (IsSkipped()) return;
    ASSERT_TRUE(menu->backgroundReady);
    for (const auto& view : GpuRenderer::sceneViews) view->visible = view == menu->backgroundView;
    for (const auto& view : GpuRenderer::uiViews) view->visible = false;
    const Bitmap background = Drawn("background");
    menu->titleLogoView->visible = true;
    const Bitmap logo = Drawn("logo");
    const int width = MenuScreen::windowWidth;
    const int picture = std::min(width, MenuScreen::windowHeight) / 2;  // the scaled picture's side
    const int top = Whole(MenuScreen::windowY + menu->GetListY());

    // Every pixel repeats one picture width further on, and the picture is no finer pattern of its own.
    int repeated = 0, halfway = 0, samples = 0;
    for (int y = top; y < top + picture; y += 3) {
        for (int x = 0; x + picture < width; x += 3) {
            ++samples;
            repeated +=
                PixelNear(background, x, y, background.GetPixel(x + picture, y) & 0xFFFFFF, 1) ? 1 : 0;
            halfway +=
                PixelNear(background, x, y, background.GetPixel(x + picture / 2, y) & 0xFFFFFF, 1) ? 1 : 0;
        }
    }
    EXPECT_EQ(repeated, samples);
    EXPECT_LT(halfway, samples * 3 / 4);
    // The row spans the window's width and ends below at the picture's height.
    const auto lit = [&](int x, int y) { return Sum(background.GetPixel(x, y)) > 3 * 0x10; };
    EXPECT_GT(Count(background, {width - 2, top, width, top + picture}, lit), picture / 2);
    EXPECT_EQ(Count(background, {0, top + picture + 2, width, top + picture + 6}, lit), 0);

    // The logo: black lettering with a white glow around it, centred in the window's width.
    const Box all{0, 0, width, MenuScreen::windowHeight};
    const auto brighter = [&](int x, int y) {
        return Sum(logo.GetPixel(x, y)) > Sum(background.GetPixel(x, y)) + 60;
    };
    const auto lettering = [&](int x, int y) {
        return Sum(logo.GetPixel(x, y)) < 3 * 0x18 && Sum(background.GetPixel(x, y)) >= 3 * 0x18;
    };
    const Box glow = Bounds(logo, all, brighter);
    const Box letters = Bounds(logo, all, lettering);
    ASSERT_FALSE(glow.Empty());
    ASSERT_FALSE(letters.Empty());
    EXPECT_GT(Count(logo, all, lettering), 2000);
    EXPECT_GT(Count(logo, all, brighter), 2000);
    EXPECT_LT(glow.x0, letters.x0);
    EXPECT_GT(glow.x1, letters.x1);
    EXPECT_LT(glow.y0, letters.y0);
    EXPECT_GT(glow.y1, letters.y1);
    EXPECT_NEAR(glow.x0 + glow.x1, width, 6) << glow.x0 << " to " << glow.x1;
    EXPECT_NEAR(letters.x0 + letters.x1, width, 6) << letters.x0 << " to " << letters.x1;
    const Box whitest = Bounds(logo, glow, [&](int x, int y) { return Darkest(logo.GetPixel(x, y)) > 0xA0; });
    EXPECT_FALSE(whitest.Empty()) << "no whitish glow";
}

TEST_F(MenuToolbarPixelTest, TheVrButtonCentredNearTheLowerEdgeAndTurnedAtTheTopWhenFlipped) {
    Start(1920, 1080, Localizer::LANGUAGE_ENGLISH);
    if (IsSkipped()) return;
    GpuRenderer::vrMode = true;
    ViewerConfig::screenRoll = 0;
    OpenRootEntry("Saray");
    const double size = DPI / 3;  // a third of an inch
    const double line = std::max(2.0, size / 20);
    const int side = Whole(size + line);
    const double cx = (GpuRenderer::screenWidth - side) / 2.0 + side / 2.0;
    struct Drawing {
        Bitmap frame;
        Box icon;
    };
    std::vector<Drawing> drawn;
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "upright");
        ViewerConfig::landscapeFlipped = flipped;
        menu->BuildToolbar(-1, -1, -1);
        const Bitmap frame = Drawn(flipped ? "vr-flipped" : "vr");
        const double y = flipped ? 0.2 * side : GpuRenderer::GetViewportHeight() - 1.2 * side;
        const double cy = y + side / 2.0;
        const double ring = size / 2 - line / 2;
        for (const auto& [dx, dy] :
             std::vector<std::pair<double, double>>{{-ring, 0}, {ring, 0}, {0, -ring}, {0, ring}})
            EXPECT_PIXEL(frame, cx + dx, cy + dy, OUTLINE, "ring");
        // The white icon inside the ring, on the black fill.
        const int reach = Whole(0.42 * size);
        const Box disc{Whole(cx) - reach, Whole(cy) - reach, Whole(cx) + reach, Whole(cy) + reach};
        const auto white = [&](int x, int y2) { return White(frame.GetPixel(x, y2)); };
        EXPECT_GT(Count(frame, disc, white), Whole(size * size / 20));
        EXPECT_PIXEL(frame, cx, cy - ring + 2 * line, 0x000000, "fill");
        drawn.push_back({frame, Bounds(frame, disc, [&](int x, int y2) {
                             return Sum(frame.GetPixel(x, y2)) > 3 * 0x80;
                         })});
        drawn.back().icon.y0 -= Whole(y);  // relative to the button
        drawn.back().icon.y1 -= Whole(y);
    }
    // Flipped, the icon stands where the upright one stood, turned by 180 degrees.
    const Box& up = drawn[0].icon;
    const Box& turned = drawn[1].icon;
    EXPECT_NEAR(turned.x0, up.x0, 1);
    EXPECT_NEAR(turned.x1, up.x1, 1);
    EXPECT_NEAR(turned.y0, up.y0, 1);
    EXPECT_NEAR(turned.y1, up.y1, 1);
    const int uy = Whole(GpuRenderer::GetViewportHeight() - 1.2 * side), fy = Whole(0.2 * side);
    int rotatedMisses = 0, straightMisses = 0, area = 0;
    const auto on = [](const Bitmap& frame, int x, int y) { return Sum(frame.GetPixel(x, y)) > 3 * 0x80; };
    for (int j = 0; j < up.y1 - up.y0; ++j) {
        for (int i = 0; i < up.x1 - up.x0; ++i) {
            ++area;
            const bool flippedOn = on(drawn[1].frame, turned.x0 + i, fy + turned.y0 + j);
            rotatedMisses += flippedOn != on(drawn[0].frame, up.x1 - 1 - i, uy + up.y1 - 1 - j) ? 1 : 0;
            straightMisses += flippedOn != on(drawn[0].frame, up.x0 + i, uy + up.y0 + j) ? 1 : 0;
        }
    }
    EXPECT_LT(rotatedMisses, area / 25);
    EXPECT_GT(straightMisses, area / 10);
}

}  // namespace
