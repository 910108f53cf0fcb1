// The settings page drawn by Mesa llvmpipe through EGL surfaceless and read back, in English and in Arabic at
// a portrait and a landscape size. The checks sample the rectangles the page's views report, so fonts cannot
// break them: where the label ink stands beside its buttons, the value in force brighter than its dimmed
// neighbour, the greyed Batch Download row, and a scroll moving the fills. A failing frame is saved beside
// the log.
#include "menu/MenuScreenFixture.h"

#include "menu/SettingsScreen.h"
#include "support/GpuTestSupport.h"
#include "ui/MessageDialog.h"

namespace {

using S = SettingsScreen;
using testsupport::PixelText;

class SettingsPagePixelTest : public MenuScreenFixture {
protected:
    void Start(int width, int height, int language) {
        auto stage = testsupport::MakeHeadlessStage();
        if (!stage) GTEST_SKIP() << "EGL surfaceless is not available";
        Localizer::state.language = language;
        StartMenu(width, height, 320, {}, std::move(stage));
        Catalogue::ReadSettingsFile();
        (void)Frame();
        menu->OpenSettings();
        (void)Frame();
        GpuRenderer::hidePanorama = true;
    }

    void TearDown() override {
        frames.WriteIfFailed();
        MenuScreenFixture::TearDown();
    }

    platform::Bitmap Drawn(const std::string& name) {
        GpuRenderer::Render(0, 72, 0, 0, 0);
        return frames.ReadBack(name + "-" + std::to_string(frames.Count()), GpuRenderer::theContext3D.get());
    }

    // The brightest channel sum over a view's rectangle: ink of white text or a white fill.
    static int Brightest(const platform::Bitmap& frame, double x0, double y0, double x1, double y1) {
        int best = 0;
        for (int y = std::max(0, static_cast<int>(y0));
             y < std::min<int>(frame.Height(), static_cast<int>(y1)); ++y) {
            for (int x = std::max(0, static_cast<int>(x0));
                 x < std::min<int>(frame.Width(), static_cast<int>(x1)); ++x) {
                const uint32_t p = frame.GetPixel(x, y);
                best = std::max(best, static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)));
            }
        }
        return best;
    }
    // A point inside a button's left rounded end, clear of its centred text.
    static std::pair<int, int> FillPoint(const S::View& button) {
        return {static_cast<int>(button->x + 0.35 * button->height),
                static_cast<int>(button->y + button->height / 2)};
    }
    static int Grey(const platform::Bitmap& frame, const S::View& button) {
        const auto [x, y] = FillPoint(button);
        return static_cast<int>((frame.GetPixel(x, y) >> 8) & 0xFF);
    }
    // The label on the row of a button: the one whose vertical middle lies within the button's height.
    static S::View LabelOfRow(const S::View& button) {
        for (const S::View& label : S::state.settingsLabels) {
            const double middle = label->y + label->height / 2.0;
            if (middle > button->y && middle < button->y + button->height) return label;
        }
        return nullptr;
    }

    testsupport::KeptFrames frames;
};

TEST_F(SettingsPagePixelTest, LabelsValuesAndTheGreyedRowInEachLanguageAndShape) {
    const struct {
        int width, height, language;
    } runs[] = {{720, 1280, Localizer::LANGUAGE_ARABIC},
                {1280, 720, Localizer::LANGUAGE_ARABIC},
                {720, 1280, Localizer::LANGUAGE_ENGLISH}};
    for (const auto& run : runs) {
        const std::string what = std::to_string(run.width) + "x" + std::to_string(run.height) + " language " +
                                 std::to_string(run.language);
        Start(run.width, run.height, run.language);
        if (IsSkipped()) return;
        ASSERT_TRUE(S::IsSettingsPageShown()) << what;
        const platform::Bitmap frame = Drawn("page");
        ASSERT_FALSE(frame.Empty());
        const bool arabic = run.language == Localizer::LANGUAGE_ARABIC;
        int rows = 0;
        for (const S::Button first :
             {S::BRIGHTNESS_SYSTEM, S::STEREO_MONO, S::ROTATION_LOCKED, S::DETAIL_NORMAL, S::MENU_HIDE}) {
            const S::View& left = S::state.buttons[first];
            const S::View& right = S::state.buttons[first + 1];
            const S::View label = LabelOfRow(left);
            if (label == nullptr || right->y + right->height > run.height) continue;
            ++rows;
            // Ink where the layout put the label, and none on the other side of the buttons.
            EXPECT_GT(Brightest(frame, label->x, label->y, label->x + label->width, label->y + label->height),
                      600)
                << what << " " << S::BUTTON_NAMES[first];
            if (arabic) {
                EXPECT_GE(label->x, right->x + right->width) << what;
                EXPECT_LT(Brightest(frame, 0, label->y, left->x - 2, label->y + label->height), 60) << what;
            } else {
                EXPECT_LE(label->x + label->width, left->x) << what;
                EXPECT_LT(Brightest(frame, right->x + right->width + 2, label->y, run.width,
                                    label->y + label->height),
                          60)
                    << what;
            }
        }
        EXPECT_GE(rows, 2) << what;
        // The value in force is at full strength: "High" detail over "Normal", System brightness over Fixed.
        EXPECT_GT(Grey(frame, S::state.buttons[S::DETAIL_HIGH]),
                  Grey(frame, S::state.buttons[S::DETAIL_NORMAL]) + 80)
            << what << ": "
            << PixelText(frame, FillPoint(S::state.buttons[S::DETAIL_HIGH]).first,
                         FillPoint(S::state.buttons[S::DETAIL_HIGH]).second);
        const S::Button language = static_cast<S::Button>(S::LANG_TR + run.language);
        const S::Button other = arabic ? S::LANG_EN : S::LANG_AR;
        EXPECT_GT(Grey(frame, S::state.buttons[language]), Grey(frame, S::state.buttons[other]) + 80) << what;
        // No status reply yet: the Batch Download row at 0.2, darker than any dimmed button.
        const S::View& batch = S::state.buttons[S::BATCH_SHOW];
        if (batch->y + batch->height < run.height) {
            EXPECT_LT(Grey(frame, batch), Grey(frame, S::state.buttons[S::MENU_HIDE]) - 40) << what;
            EXPECT_GT(Grey(frame, batch), 20) << what;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SettingsPagePixelTest, AScrollOfAHundredPixelsMovesTheFills) {
    Start(720, 1280, Localizer::LANGUAGE_ARABIC);
    if (IsSkipped()) return;
    const S::View high = S::state.buttons[S::DETAIL_HIGH];
    const auto [x, y] = FillPoint(high);
    const platform::Bitmap before = Drawn("before");
    const uint32_t fill = before.GetPixel(x, y) & 0xFFFFFF;
    ASSERT_GT((fill >> 8) & 0xFF, 200u) << PixelText(before, x, y);
    MenuScreen::listY = -100;
    S::ScrollSettingsItems();
    const platform::Bitmap after = Drawn("after");
    EXPECT_TRUE(testsupport::PixelNear(after, x, y - 100, fill, 4)) << PixelText(after, x, y - 100);
    EXPECT_DOUBLE_EQ(S::state.pageScrollY, -100);
}

TEST_F(SettingsPagePixelTest, TheProgressDialogInArabicStandsOverThePage) {
    Start(720, 1280, Localizer::LANGUAGE_ARABIC);
    if (IsSkipped()) return;
    S::state.rescanPending = true;
    EXPECT_TRUE(S::Update());
    ASSERT_TRUE(S::state.activeDialog);
    EXPECT_EQ(S::state.activeDialog->purpose, MessageDialog::RELOCATION_PROGRESS);
    EXPECT_EQ(S::state.activeDialog->message, "فحص الملفات...");
    const platform::Bitmap frame = Drawn("dialog");
    const auto& panel = S::state.activeDialog->panelSprite;
    ASSERT_TRUE(panel);
    // A button at full strength under the panel does not show through.
    const S::View& hidden = S::state.buttons[S::STEREO_STEREO];
    ASSERT_GT(hidden->y, panel->y);
    ASSERT_LT(hidden->y + hidden->height, panel->y + panel->height);
    const auto [x, y] = FillPoint(hidden);
    EXPECT_LT((frame.GetPixel(x, y) >> 8) & 0xFF, 60u) << PixelText(frame, x, y);
    EXPECT_TRUE(S::state.activeDialog->cancelButton);
    EXPECT_FALSE(S::state.activeDialog->okButton);
}

}  // namespace
