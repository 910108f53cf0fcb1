// The screen-size calibration dialog on the recording GPU: the rulers' true size, the diagonal's steps and
// clamps, drags inside and outside the edge bands, the buttons and keys, and its owner's close.
#include "menu/MenuScreenFixture.h"

#include <cmath>

#include "platform/timers.h"

namespace {

using SSD = ScreenSizeDialog;

// The dialog changes static densities of GpuRenderer while it is open, so the tests read its
// effect there. Most build it through Open and press it at real view positions; no frame has to be
// drawn.
class ScreenSizeDialogTest : public MenuScreenFixture {
protected:
    // A phone of that size whose diagonal is the given one at its detected density.
    void Open(int width, int height, double diagonal) {
        // Density is the pixel diagonal over the inches: 1080 by 1920 has a diagonal of about
        // 2202.9 pixels, so 5.5 inches give about 400.5 dpi.
        const double dpi = std::hypot(width, height) / diagonal;
        StartMenu(width, height, dpi, {}, nullptr, false);
        GpuRenderer::detectedDpi = dpi;
        GpuRenderer::userDpi = 0;
        // The densities are set before this line because the dialog lays itself out from them. An
        // older dialog has to be disposed first, since assignment destroys it only after the new
        // one is built.
        dialog = std::make_unique<ScreenSizeDialog>();
    }

    // The dialog goes before the base class takes the menu down. Some tests have disposed it
    // already, so Dispose must bear a second call.
    void TearDown() override {
        if (dialog) dialog->Dispose();
        dialog.reset();
        // The test clock is global; left set, it would hold the time still for later tests.
        platform::ClearTestClock();
        MenuScreenFixture::TearDown();
    }

    static GpuRenderer::Point Centre(const std::shared_ptr<GpuSprite>& view) {
        return {view->x + view->width * view->scaleX / 2, view->y + view->height * view->scaleY / 2};
    }

    // Press and release at the same point. The result is that of the release: true when the button
    // answers the dialog (Save or Cancel), false for the arrows, Reset and the unit.
    bool Click(const std::shared_ptr<GpuSprite>& view) {
        const auto p = Centre(view);
        (void)dialog->OnPointerDown(p.x, p.y);
        return dialog->OnPointerUp(p.x, p.y, false);
    }

    static platform::KeyEvent Key(int code) { return {code, 0}; }

    std::unique_ptr<ScreenSizeDialog> dialog;
    int exports = 0;
};

TEST_F(ScreenSizeDialogTest, OneUnitOnTheRulerIsOneCentimetreOrInchAndTheCardIsTrueSize) {
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1080, 1920}, {1920, 1080}}) {
        Open(width, height, 5.5);
        const bool landscape = width > height;
        const double dpi = GpuRenderer::screenDpi;
        for (const std::string unit : {"CM", "INCH"}) {
            dialog->rulerUnit = unit;
            dialog->Layout();
            const SSD::Quantities q = dialog->Measure();
            // The ruler runs along the screen's longer side, so its length is scaled in x in
            // landscape and in y in portrait.
            const double along = landscape ? dialog->rulerView->scaleX : dialog->rulerView->scaleY;
            const double offset = landscape ? dialog->rulerView->x : dialog->rulerView->y;
            // Tick u lies at z + s (g / 2 + u q) from the edge; n units apart measure n units at the density.
            const auto tick = [&](int u) {
                return offset + along * (q.zeroOffset + 0.5 * q.tickSpacing + u * q.rulerPerUnit);
            };
            // At about 400.5 dpi an inch is 400.5 pixels and a centimetre about 157.7.
            const double perUnit = unit == "CM" ? dpi / 2.54 : dpi;
            EXPECT_NEAR(tick(q.units) - tick(0), q.units * perUnit, 1e-9) << unit << width;
            // The gap before the scale isn't stretched: zeroOffset enters unscaled and only the
            // half tick is multiplied. The view must therefore sit at zeroOffset times (1 -
            // along).
            EXPECT_NEAR(tick(0), q.zeroOffset + along * 0.5 * q.tickSpacing, 1e-9) << unit;
            // The bitmap's length depends on the unit alone, not on density or orientation; the
            // view's scale does the fitting.
            EXPECT_EQ(q.rulerLength, unit == "CM" ? 2011 : 2106);
            // The band follows the ruler's scale, perUnit / rulerPerUnit: 72 times that, halved
            // and cut to a whole number.
            EXPECT_EQ(dialog->rulerBand, static_cast<int>(72 * perUnit / q.rulerPerUnit / 2));
            // The mirror hangs from the far edge, flipped across it; both share one texture.
            EXPECT_EQ(dialog->rulerMirrorView->texture, dialog->rulerView->texture);
            // Only the first ruler owns the shared texture, so disposing both views doesn't free
            // it twice.
            EXPECT_FALSE(dialog->rulerMirrorView->ownsTexture);
            if (landscape) {
                // With a negative scale the view extends back from its origin, so an origin at the
                // far edge keeps the mirror on the screen.
                EXPECT_DOUBLE_EQ(dialog->rulerMirrorView->y, height);
                EXPECT_DOUBLE_EQ(dialog->rulerMirrorView->scaleY, -dialog->rulerView->scaleY);
            } else {
                EXPECT_DOUBLE_EQ(dialog->rulerMirrorView->x, width);
                EXPECT_DOUBLE_EQ(dialog->rulerMirrorView->scaleX, -dialog->rulerView->scaleX);
            }
        }
        dialog->rulerUnit = "CARD";
        dialog->Layout();
        // A bank card is 85.6 by 54 mm. In landscape the view's width is the long side; in
        // portrait it is the short one, and 856/540 converts it. At 400.5 dpi the long side is
        // about 1350 pixels.
        EXPECT_NEAR(dialog->rulerView->width * dialog->rulerView->scaleX * (landscape ? 1 : 856.0 / 540),
                    85.6 / 25.4 * dpi, 1e-9);
        EXPECT_FALSE(dialog->rulerLabelsView);
        dialog->Dispose();
    }
}

TEST_F(ScreenSizeDialogTest, TheArrowsStepTheDiagonalByAHundredthWithinTheAllowedRange) {
    // The clock is fixed because its last three digits go into the saved density: 12345 leaves
    // 345, which adds 0.00345 to userDpi.
    platform::SetTestClock(12345);
    Open(1080, 1920, 5.12);
    EXPECT_EQ(SSD::DiagonalText(), "5.12\"");
    EXPECT_EQ(dialog->diagonalText->text, "5.12\"");
    EXPECT_FALSE(Click(dialog->arrowUpButton));
    // A larger diagonal over the same pixels means a lower density, here from about 430.3 to 429.4
    // dpi.
    EXPECT_EQ(dialog->diagonalText->text, "5.13\"");
    // A calibration keeps a fraction of the clock above the density.
    EXPECT_NEAR(GpuRenderer::userDpi - GpuRenderer::screenDpi, 345 * 0.00001, 1e-9);
    dialog->Dispose();
    dialog.reset();

    Open(1920, 1080, 5.12);
    EXPECT_FALSE(Click(dialog->arrowUpButton));  // points left in landscape
    EXPECT_EQ(dialog->diagonalText->text, "5.11\"");
    // 2000 steps of 0.01 would move the diagonal by 20 inches, far past either end. A smaller
    // diagonal raises the density, so this loop ends at the maximum and the next at the minimum.
    for (int i = 0; i < 2000; ++i) dialog->StepDiagonal(-0.01);
    EXPECT_DOUBLE_EQ(GpuRenderer::screenDpi, GpuRenderer::GetMaxDpi());
    for (int i = 0; i < 2000; ++i) dialog->StepDiagonal(0.01);
    EXPECT_DOUBLE_EQ(GpuRenderer::screenDpi, GpuRenderer::GetMinDpi());
    Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    EXPECT_EQ(SSD::DiagonalText().front(), '"');
}

TEST_F(ScreenSizeDialogTest, ADragBetweenTheBandsStretchesTheRulers) {
    struct Case {
        int width;
        int height;
        double perPixel;
    };
    // 40 pixels of drag raise the density by 4 in landscape but by 2 in portrait.
    for (const Case& c : std::vector<Case>{{1920, 1080, 0.1}, {1080, 1920, 0.05}}) {
        Open(c.width, c.height, 5.5);
        const bool landscape = c.width > c.height;
        const double start = GpuRenderer::screenDpi;
        const int band = dialog->rulerBand;
        ASSERT_GT(band, 0);
        // In a band: nothing moves.
        const double edge = band / 2.0;
        // The bands lie along the rulers: at top and bottom in landscape, at the sides in
        // portrait.
        dialog->OnPointerDown(landscape ? c.width / 2.0 : edge, landscape ? edge : c.height / 2.0);
        // The drag leaves the band for the middle and still does nothing: the place of the press
        // decides, not that of the pointer.
        dialog->OnPointerDrag(c.width / 2.0 + 40, c.height / 2.0 + 40);
        EXPECT_DOUBLE_EQ(GpuRenderer::screenDpi, start);
        EXPECT_FALSE(dialog->OnPointerUp(c.width / 2.0 + 40, c.height / 2.0 + 40, true));
        // Between the bands, away from the buttons: 40 pixels right or down.
        const double x = landscape ? c.width / 2.0 : c.width * 0.3;
        const double y = landscape ? c.height * 0.3 : c.height * 0.55;
        // The press must land on nothing that takes it, or the drag below would not test the
        // stretching.
        ASSERT_FALSE(dialog->OnPointerDown(x, y));
        const size_t textures = GpuRenderer::allTextures.size();
        const size_t views = GpuRenderer::uiViews.size();
        EXPECT_FALSE(dialog->OnPointerDrag(x + 40, y + 40));
        // Both coordinates move by 40, yet the change is that of 40 pixels, not 80.
        EXPECT_NEAR(GpuRenderer::screenDpi, start + 40 * c.perPixel, 1e-9) << c.width;
        // A drag step draws no new bitmap and adds no view.
        EXPECT_EQ(GpuRenderer::allTextures.size(), textures);
        EXPECT_EQ(GpuRenderer::uiViews.size(), views);
        // The release presses nothing and ends the drag: a further drag needs a new press.
        EXPECT_FALSE(dialog->OnPointerUp(x + 40, y + 40, true));
        const double after = GpuRenderer::screenDpi;
        dialog->OnPointerDrag(x + 80, y + 80);
        EXPECT_DOUBLE_EQ(GpuRenderer::screenDpi, after);
        dialog->Dispose();
        dialog.reset();
        // The next case starts a menu of another size, so the dialog goes first, then the menu,
        // then the renderer's state.
        PanoramaViewer::shell.menu.reset();
        HeadlessRenderer::Reset();
    }
}

TEST_F(ScreenSizeDialogTest, ButtonsAndKeysAnswerRestoreOrKeepTheDensity) {
    Open(1080, 1920, 5.5);
    const double opened = GpuRenderer::screenDpi;
    // The dialog remembers both densities when it is built, so it is rebuilt after userDpi is set.
    // 401.5 differs from the opened density, which shows that the two are restored separately.
    GpuRenderer::userDpi = 401.5;
    dialog->Dispose();
    dialog = std::make_unique<ScreenSizeDialog>();
    struct Case {
        const char* name;
        std::vector<int> keys;  // after two steps and a Reset
        std::optional<std::string> result;
    };
    using namespace platform;
    // With no focus, Enter saves. Tab goes to Cancel first and then to Save; Left picks Cancel and
    // Right picks Save, and a second Right wraps round to Cancel.
    const std::vector<Case> cases = {
        {"Enter without focus saves", {KEY_ENTER}, "OK"},
        {"Escape cancels", {KEY_ESCAPE}, "CANCEL"},
        {"Back cancels", {KEY_BACK}, "CANCEL"},
        {"Tab then Enter cancels", {KEY_TAB, KEY_ENTER}, "CANCEL"},
        {"Tab twice then Enter saves", {KEY_TAB, KEY_TAB, KEY_ENTER}, "OK"},
        {"Left then Enter cancels", {KEY_LEFT, KEY_ENTER}, "CANCEL"},
        {"Right then Enter saves", {KEY_RIGHT, KEY_ENTER}, "OK"},
        {"Right twice then Enter cancels", {KEY_RIGHT, KEY_RIGHT, KEY_ENTER}, "CANCEL"},
    };
    for (const Case& c : cases) {
        dialog->result.reset();
        dialog->focusedButton.reset();
        // One dialog serves all cases and a saving case leaves the stepped density behind, so both
        // values are put back by hand.
        GpuRenderer::screenDpi = opened;
        GpuRenderer::userDpi = 401.5;
        dialog->StepDiagonal(0.01);
        dialog->StepDiagonal(0.01);
        const double stepped = GpuRenderer::screenDpi;
        for (int key : c.keys) EXPECT_TRUE(dialog->OnKeyUp(Key(key))) << c.name;
        EXPECT_EQ(dialog->result, c.result) << c.name;
        if (c.result == "CANCEL") {
            // Compared exactly, not nearly: Cancel must give back the stored values and not
            // recompute them from the diagonal.
            EXPECT_EQ(GpuRenderer::screenDpi, opened) << c.name;
            EXPECT_EQ(GpuRenderer::userDpi, 401.5) << c.name;
        } else {
            EXPECT_EQ(GpuRenderer::screenDpi, stepped) << c.name;
        }
    }
    EXPECT_FALSE(dialog->OnKeyUp(Key(KEY_SPACE)));

    // Reset in between: Cancel still restores both values exactly; Reset alone keeps the dialog open.
    dialog->result.reset();
    dialog->StepDiagonal(0.03);
    EXPECT_FALSE(Click(dialog->resetButton));
    // Reset returns to the detected density and sets userDpi to 0, the value Open uses for a
    // screen without calibration.
    EXPECT_EQ(GpuRenderer::screenDpi, GpuRenderer::detectedDpi);
    EXPECT_EQ(GpuRenderer::userDpi, 0);
    EXPECT_FALSE(dialog->result);
    EXPECT_TRUE(Click(dialog->cancelButton));
    EXPECT_EQ(GpuRenderer::screenDpi, opened);
    EXPECT_EQ(GpuRenderer::userDpi, 401.5);
    // The unit cycles without closing.
    for (const char* unit : {"INCH", "CARD", "CM"}) {
        EXPECT_FALSE(Click(dialog->unitButton));
        EXPECT_EQ(dialog->rulerUnit, unit);
        EXPECT_FALSE(dialog->result);
    }
}

TEST_F(ScreenSizeDialogTest, TheOwnerWritesOnSaveOnlyAndDisposeLeavesNoView) {
    Catalogue::state.settingsFileRead = true;
    Catalogue::SetDownloadedSites({});
    Open(1080, 1920, 5.5);
    MenuScreen::calls.exportToProfile = [this](bool, bool) { ++exports; };
    const size_t before = GpuRenderer::uiViews.size();
    dialog->Dispose();
    dialog.reset();
    EXPECT_LT(GpuRenderer::uiViews.size(), before);
    // The count without a dialog is the baseline; each close below must come back to it.
    const size_t none = GpuRenderer::uiViews.size();

    MenuScreen::screenSizeEditor = std::make_unique<ScreenSizeDialog>();
    // Without an answer the owner returns false and keeps the dialog, which the next line goes on
    // using.
    EXPECT_FALSE(MenuScreen::CloseScreenSizeEditor());
    MenuScreen::screenSizeEditor->StepDiagonal(0.02);
    // The key only records the answer; the view goes when the owner closes the editor.
    EXPECT_TRUE(MenuScreen::screenSizeEditor->OnKeyUp(Key(platform::KEY_ESCAPE)));
    EXPECT_TRUE(MenuScreen::CloseScreenSizeEditor());
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    EXPECT_EQ(GpuRenderer::uiViews.size(), none);

    MenuScreen::screenSizeEditor = std::make_unique<ScreenSizeDialog>();
    MenuScreen::screenSizeEditor->StepDiagonal(0.02);
    EXPECT_TRUE(MenuScreen::screenSizeEditor->OnKeyUp(Key(platform::KEY_ENTER)));
    EXPECT_TRUE(MenuScreen::CloseScreenSizeEditor());
    EXPECT_NE(ReadSettings().find("USER_SCREEN_PPI = "), std::string::npos);
    EXPECT_EQ(GpuRenderer::uiViews.size(), none);
    // One export over the two closes, so the cancelled one made none.
    EXPECT_EQ(exports, 1);
}

TEST_F(ScreenSizeDialogTest, NothingIsBuiltWithoutAViewWidth) {
    Open(1080, 1920, 5.5);
    dialog->Dispose();
    const int width = GpuRenderer::viewWidth;
    GpuRenderer::viewWidth = 0;
    // Counted after Dispose, so the old dialog's views aren't part of the baseline.
    const size_t views = GpuRenderer::uiViews.size();
    dialog = std::make_unique<ScreenSizeDialog>();
    EXPECT_EQ(GpuRenderer::uiViews.size(), views);
    // No button exists at this point, so a release must cope with missing views and answer
    // nothing.
    EXPECT_FALSE(dialog->OnPointerUp(10, 10, false));
    GpuRenderer::viewWidth = width;
    // The same dialog recovers: once the width is back, Layout builds the 13 views that the
    // constructor left out.
    dialog->Layout();
    EXPECT_EQ(GpuRenderer::uiViews.size(), views + 13);
}

}  // namespace
