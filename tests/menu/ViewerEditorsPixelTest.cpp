// The screen-size and save-viewer dialogs drawn by the renderer on Mesa llvmpipe, portrait and landscape,
// pixels read back with a tolerance at places the layout rules give. A failing frame is written next to the
// test log.
#include "menu/MenuScreenFixture.h"

#include <algorithm>
#include <cmath>

#include "menu/SaveViewerDialog.h"
#include "support/GpuTestSupport.h"

namespace {

using testsupport::PixelNear;
using testsupport::PixelText;

// c at alpha a over the colour below, per channel.
uint32_t Over(uint32_t c, double a, uint32_t below) {
    uint32_t out = 0;
    for (const int shift : {0, 8, 16}) {
        const double top = (c >> shift) & 0xFF, bottom = (below >> shift) & 0xFF;
        out |= static_cast<uint32_t>(top * a + bottom * (1 - a) + 0.5) << shift;
    }
    return out;
}

// The darkest channel sum within a pixel of (x, y): a tick a pixel or two wide is found wherever it rounds.
int Darkest(const platform::Bitmap& frame, int x, int y) {
    int darkest = 3 * 255;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = std::clamp(x + dx, 0, frame.Width() - 1),
                      py = std::clamp(y + dy, 0, frame.Height() - 1);
            const uint32_t c = frame.GetPixel(px, py);
            darkest =
                std::min(darkest, static_cast<int>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)));
        }
    }
    return darkest;
}

#define EXPECT_PIXEL(frame, x, y, rgb)                                              \
    EXPECT_TRUE(PixelNear(frame, static_cast<int>(x), static_cast<int>(y), rgb, 3)) \
        << PixelText(frame, static_cast<int>(x), static_cast<int>(y))

class ViewerEditorsPixelTest : public MenuScreenFixture {
protected:
    // The first call starts the renderer on llvmpipe; later ones resize its screen.
    void Start(int width, int height, double dpi) {
        if (started) {
            Resize(width, height);
            GpuRenderer::screenDpi = dpi;
        } else {
            auto stage = testsupport::MakeHeadlessStage();
            if (!stage) GTEST_SKIP() << "EGL surfaceless is not available";
            StartMenu(width, height, dpi, {}, std::move(stage), false);
            started = true;
        }
        GpuRenderer::detectedDpi = dpi;
        GpuRenderer::userDpi = 0;
    }

    void TearDown() override {
        frames.WriteIfFailed();
        if (screenSize) screenSize->Dispose();
        screenSize.reset();
        if (MenuScreen::saveViewerDialog) MenuScreen::saveViewerDialog->Dispose(false);
        MenuScreen::saveViewerDialog.reset();
        MenuScreenFixture::TearDown();
    }

    platform::Bitmap Frame(const std::string& name) {
        GpuRenderer::Render(1, 72, 0, 0, 0);
        return frames.ReadBack(name, GpuRenderer::theContext3D.get());
    }

    // A point near the top of a button or pill, clear of its caption and rounded ends.
    static std::pair<double, double> Top(const std::shared_ptr<GpuSprite>& view) {
        return {view->x + view->width / 2.0, view->y + 0.12 * view->height};
    }

    bool started = false;
    std::unique_ptr<ScreenSizeDialog> screenSize;
    testsupport::KeptFrames frames;
};

TEST_F(ViewerEditorsPixelTest, TheScreenSizePageShowsTrueSizeRulersTheCardAndItsButtons) {
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1080, 1920}, {1920, 1080}}) {
        const bool landscape = width > height;
        const double dpi = std::hypot(width, height) / 5.5;
        Start(width, height, dpi);
        if (IsSkipped()) return;
        screenSize = std::make_unique<ScreenSizeDialog>();
        const std::string name = landscape ? "screen-size-landscape" : "screen-size-portrait";
        const auto frame = Frame(name);
        SCOPED_TRACE(name);

        // Unit ticks a centimetre apart at the density, on the near edge and mirrored on the far one; white
        // half a millimetre beside each, between the minor ticks.
        const auto& ruler = *screenSize->rulerView;
        const ScreenSizeDialog::Quantities q = screenSize->Measure();
        const double along = landscape ? ruler.scaleX : ruler.scaleY;
        const double first = (landscape ? ruler.x : ruler.y) + along * (q.zeroOffset + 0.5 * q.tickSpacing);
        const double perCm = dpi / 2.54;
        const int depth = 10;
        for (int u = 1; u <= 3; ++u) {
            const double at = first + u * perCm + along * 0.5;
            const double between = at + perCm / 20;
            for (const int across : {depth, (landscape ? height : width) - 1 - depth}) {
                const auto sample = [&](double a) {
                    return landscape ? Darkest(frame, static_cast<int>(std::lround(a)), across)
                                     : Darkest(frame, across, static_cast<int>(std::lround(a)));
                };
                EXPECT_LT(sample(at), 3 * 0x60) << "tick " << u << " at " << across;
                EXPECT_GT(sample(between), 3 * 0xF0) << "between ticks " << u << " at " << across;
            }
        }
        // The white page in the middle of an edge, beyond the ruler's labels.
        EXPECT_PIXEL(frame, landscape ? width / 2 : width / 4, landscape ? height / 4 : height / 2, 0xFFFFFF);
        // Save in its green and Cancel in its red, each at 0.6 over the page, no outline yet.
        const auto [okX, okY] = Top(screenSize->okButton);
        EXPECT_PIXEL(frame, okX, okY, Over(0x00A000, 0.6, 0xFFFFFF));
        const auto& cancel = *screenSize->cancelButton;
        const double outlineX = cancel.x + cancel.width / 2.0, outlineY = cancel.y + 2;
        EXPECT_PIXEL(frame, outlineX, outlineY, Over(0xA00000, 0.6, 0xFFFFFF));

        // Tab puts the focus outline, in black, on Cancel alone.
        (void)screenSize->OnKeyUp(platform::KeyEvent{platform::KEY_TAB, 9});
        const auto focused = Frame(name + "-focus");
        EXPECT_PIXEL(focused, screenSize->cancelButton->x + screenSize->cancelButton->width / 2.0,
                     screenSize->cancelButton->y + 2, 0x000000);
        EXPECT_PIXEL(focused, screenSize->okButton->x + screenSize->okButton->width / 2.0,
                     screenSize->okButton->y + 2, Over(0x00A000, 0.6, 0xFFFFFF));

        // The card, grey, 85.6 mm long against the near edge.
        screenSize->rulerUnit = ScreenSizeDialog::CARD;
        screenSize->Layout();
        const auto card = Frame(name + "-card");
        const auto& cardView = *screenSize->rulerView;
        const double cardLong = 85.6 / 25.4 * dpi;
        const double start = landscape ? cardView.x : cardView.y;
        const double middle = start + cardLong / 2;
        const double before = start + cardLong + 0.05 * dpi;
        EXPECT_PIXEL(card, landscape ? middle : depth, landscape ? depth : middle, 0x808080);
        EXPECT_PIXEL(card, landscape ? before : depth, landscape ? depth : before, 0xFFFFFF);

        screenSize->Dispose();
        screenSize.reset();
    }
}

TEST_F(ViewerEditorsPixelTest, TheSaveViewerPageShowsFieldsChoicesAndButtonsMirroredInArabic) {
    struct Case {
        int width;
        int height;
        bool arabic;
    };
    for (const Case& c : std::vector<Case>{{1080, 1920, false}, {1920, 1080, false}, {1920, 1080, true}}) {
        Start(c.width, c.height, 420);
        if (IsSkipped()) return;
        Localizer::state.language = c.arabic ? Localizer::LANGUAGE_ARABIC : Localizer::LANGUAGE_ENGLISH;
        ViewerConfig::currentViewer = "othervr";
        ViewerConfig::buttonType = CardboardParams::BUTTON_MAGNET;
        MenuScreen::saveViewerDialog = std::make_unique<SaveViewerDialog>();
        SaveViewerDialog& dialog = *MenuScreen::saveViewerDialog;
        const std::string name = std::string("save-viewer-") +
                                 (c.width > c.height ? "landscape" : "portrait") +
                                 (c.arabic ? "-arabic" : "");
        const auto frame = Frame(name);
        SCOPED_TRACE(name);

        EXPECT_PIXEL(frame, 4, 4, 0x000000);
        // Both fields' grey above the text inputs' own pictures.
        for (const size_t field : {1u, 3u}) {
            const auto& view = SaveViewerDialog::state.layoutViews.at(field);
            EXPECT_PIXEL(frame, view->x + view->width / 2.0, view->y + 0.1 * view->height, 0xC0C0C0);
        }
        // The current button type bright, the others at half over the black page.
        const auto [magnetX, magnetY] = Top(dialog.magnetButton);
        EXPECT_PIXEL(frame, magnetX, magnetY, 0xFFFFFF);
        const auto [noneX, noneY] = Top(dialog.noneButton);
        EXPECT_PIXEL(frame, noneX, noneY, 0x808080);
        EXPECT_EQ(dialog.noneButton->x < dialog.magnetButton->x, !c.arabic);

        // Save and Cancel at 0.6 over black, swapped in Arabic: the left slot is Cancel's, else Save's.
        const double b = std::max(c.width, c.height) / 20;
        const double y = c.height - 1.75 * b + 0.12 * b;
        const double leftX = c.width / 2.0 - 3.3 * b + 1.5 * b;
        const double rightX = c.width / 2.0 + 0.3 * b + 1.5 * b;
        const uint32_t save = Over(0x00FF00, 0.6, 0x000000), cancel = Over(0xFF0000, 0.6, 0x000000);
        EXPECT_PIXEL(frame, leftX, y, c.arabic ? save : cancel);
        EXPECT_PIXEL(frame, rightX, y, c.arabic ? cancel : save);

        dialog.Dispose(false);
        MenuScreen::saveViewerDialog.reset();
    }
}

}  // namespace
