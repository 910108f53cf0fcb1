// The message dialog on the recording GPU: its layout worked out from the sizing rules by hand, its keys,
// pointer and reveal, its views and their textures.
#include <cmath>
#include <vector>

#include "ui/DialogFixture.h"

namespace {

using platform::KeyEvent;

struct Box {
    double x, y;
    int width, height;
};

class MessageDialogTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        context = StartRecording();
        ASSERT_NE(context, nullptr);
    }

    static void ExpectBox(const GpuSpritePtr& view, const Box& box, const char* what) {
        ASSERT_NE(view, nullptr) << what;
        EXPECT_DOUBLE_EQ(view->x, box.x) << what;
        EXPECT_DOUBLE_EQ(view->y, box.y) << what;
        EXPECT_EQ(view->width, box.width) << what;
        EXPECT_EQ(view->height, box.height) << what;
    }

    static bool Key(MessageDialog& dialog, int code) { return dialog.OnKeyUp(KeyEvent{code, 0}); }

    // The centre of a view, in screen pixels (the screen is not turned).
    static std::pair<double, double> Centre(const GpuSpritePtr& view) {
        return {view->x + view->width / 2.0, view->y + view->height / 2.0};
    }

    // Columns of a bitmap's rows [top, bottom) that hold white ink, between left and right.
    static std::vector<int> InkColumns(const platform::Bitmap& b, int top, int bottom, int left, int right) {
        std::vector<int> columns;
        for (int x = left; x < right; ++x) {
            for (int y = top; y < bottom; ++y) {
                const uint32_t p = platform::Unpremultiply(b.GetPixel(x, y));
                if ((p >> 24) > 200 && (p & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }

    platform::RecordingGpuContext* context = nullptr;
};

// At 1280 x 720 the base is 720: font 27 (31 on two lines), unit 27, buttons 204 x 60, margin 45, panel 630
// wide and 27 x 1.5 x lines + 81 + 120 high, the picture area the panel height less the margin.
TEST_F(MessageDialogTest, LayoutOfEachFormAtOneScreen) {
    struct Case {
        Form form;
        int lines;
        Box panel;
        std::optional<Box> cancel;
        std::optional<Box> ok;
    };
    const Case cases[] = {
        // Cancel alone, centred: 325 + (630 - 204) / 2; y = 239.5 + 241 - 1.7 x 60.
        {Form::INFO, 1, {325, 239.5, 630, 241}, Box{538, 378.5, 204, 60}, std::nullopt},
        // Two lines: panel 282 high; Cancel at 325 + 0.4 x 204, OK at 325 + 630 - 1.4 x 204.
        {Form::QUESTION, 2, {325, 219, 630, 282}, Box{406.6, 399, 204, 60}, Box{669.4, 399, 204, 60}},
        // One line: Cancel at 325 + 0.2 x 204, OK at 325 + 630 - 1.2 x 204.
        {Form::QUESTION, 1, {325, 239.5, 630, 241}, Box{365.8, 378.5, 204, 60}, Box{710.2, 378.5, 204, 60}},
        // With a picture area of 241 - 45 = 196: OK centred right of it, 325 + (630 - 204 - 196) / 2 + 196.
        {Form::HINT, 1, {325, 239.5, 630, 241}, std::nullopt, Box{636, 378.5, 204, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form));
        const auto dialog =
            Make(c.form, c.lines,
                 c.form == Form::HINT ? std::optional<std::string>("HEAD_BEND_JPG") : std::nullopt);
        ExpectBox(dialog->panelSprite, c.panel, "panel");
        if (c.cancel) {
            ExpectBox(dialog->cancelButton, *c.cancel, "cancel");
        } else {
            EXPECT_EQ(dialog->cancelButton, nullptr);
        }
        if (c.ok) {
            ExpectBox(dialog->okButton, *c.ok, "ok");
        } else {
            EXPECT_EQ(dialog->okButton, nullptr);
        }
        EXPECT_TRUE(GpuRenderer::needsRedraw);
        dialog->Dispose();
    }
}

// In VR the base is the VR menu's size: 520 gives unit 20, buttons 149 x 44, margin 32, a panel 456 wide and
// whole(30 + 60 - 0.2 x 44) = 81 high, and no buttons.
TEST_F(MessageDialogTest, VrPanelWithoutButtons) {
    GpuRenderer::vrMode = true;
    ViewerConfig::vrMenuSizeLarge = 520;
    auto dialog = Make(Form::QUESTION);
    dialog->LayoutAt(640, 720);
    ExpectBox(dialog->panelSprite, {92, 319.5, 456, 81}, "panel");
    EXPECT_EQ(dialog->okButton, nullptr);
    EXPECT_EQ(dialog->cancelButton, nullptr);
    EXPECT_TRUE(Key(*dialog, platform::KEY_ESCAPE));
    EXPECT_EQ(dialog->result, "CANCEL");

    // Before the VR layout gives the menu a size there is nothing to show.
    ViewerConfig::vrMenuSizeLarge = 0;
    dialog->LayoutAt(640, 720);
    EXPECT_EQ(dialog->panelSprite, nullptr);
}

TEST_F(MessageDialogTest, NoViewsUntilARealSizeAndEveryTextureReleased) {
    const int64_t before = GpuTexture::textureBytes;
    const size_t viewsBefore = GpuRenderer::uiViews.size();
    auto dialog = Make(Form::QUESTION);
    for (const auto& [w, h] : {std::pair{0, 720}, {-5, 720}, {1280, 0}}) {
        dialog->LayoutAt(w, h);
        EXPECT_EQ(dialog->panelSprite, nullptr) << w << "x" << h;
        EXPECT_EQ(dialog->okButton, nullptr);
        EXPECT_EQ(GpuRenderer::uiViews.size(), viewsBefore);
    }
    dialog->Layout();
    ASSERT_NE(dialog->panelSprite, nullptr);
    EXPECT_EQ(GpuRenderer::uiViews.size(), viewsBefore + 3);

    // Drawn once, the three textures are on the GPU and counted.
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_GT(GpuTexture::textureBytes, before);
    const size_t liveTextures = context->LiveTextures();
    dialog->Dispose();
    EXPECT_EQ(GpuTexture::textureBytes, before);
    EXPECT_EQ(context->LiveTextures(), liveTextures - 3);
    EXPECT_EQ(GpuRenderer::uiViews.size(), viewsBefore);
    dialog->Dispose();
    EXPECT_EQ(dialog->panelSprite, nullptr);
}

TEST_F(MessageDialogTest, ConstructorRules) {
    MessageDialog both(0.6, "text", true, 1, "OK", "TRASH", 0x50FF50, 0xFF5050, "left", true);
    EXPECT_FALSE(both.okLabel);  // noOk wins
    EXPECT_TRUE(both.cancelLabel);
    MessageDialog empty(0.6, "text", false, 1, "");
    EXPECT_FALSE(empty.HasOkButton());
    EXPECT_EQ(empty.okButton, nullptr);
    both.Dispose();
    empty.Dispose();
}

TEST_F(MessageDialogTest, KeysAnswerAndMoveTheFocus) {
    using platform::KEY_BACK;
    using platform::KEY_ENTER;
    using platform::KEY_ESCAPE;
    using platform::KEY_LEFT;
    using platform::KEY_RIGHT;
    using platform::KEY_TAB;
    struct Case {
        Form form;
        std::vector<int> keys;
        std::optional<std::string> result;
        std::optional<std::string> focus;
    };
    const std::optional<std::string> none;
    const std::string OK = "OK", CANCEL = "CANCEL";
    const Case cases[] = {
        {Form::INFO, {KEY_ESCAPE}, CANCEL, none},
        {Form::INFO, {KEY_BACK}, CANCEL, none},
        {Form::INFO, {KEY_ENTER}, CANCEL, none},
        {Form::INFO, {KEY_RIGHT, KEY_ENTER}, CANCEL, OK},
        {Form::HINT, {KEY_ESCAPE}, OK, none},
        {Form::HINT, {KEY_BACK}, OK, none},
        {Form::HINT, {KEY_ENTER}, OK, none},
        {Form::HINT, {KEY_TAB, KEY_ENTER}, CANCEL, CANCEL},
        {Form::QUESTION, {KEY_ESCAPE}, CANCEL, none},
        {Form::QUESTION, {KEY_BACK}, CANCEL, none},
        {Form::QUESTION, {KEY_ENTER}, OK, none},
        {Form::QUESTION, {KEY_TAB, KEY_ENTER}, CANCEL, CANCEL},
        {Form::QUESTION, {KEY_TAB, KEY_TAB, KEY_ENTER}, OK, OK},
        {Form::QUESTION, {KEY_RIGHT}, none, OK},
        {Form::QUESTION, {KEY_RIGHT, KEY_RIGHT}, none, CANCEL},
        {Form::QUESTION, {KEY_LEFT}, none, CANCEL},
        {Form::QUESTION, {KEY_LEFT, KEY_LEFT}, none, OK},
        {Form::QUESTION, {KEY_RIGHT, KEY_LEFT}, none, CANCEL},
        {Form::QUESTION, {KEY_LEFT, KEY_RIGHT}, none, OK},
        // An answer can still change until the owner disposes the dialog.
        {Form::QUESTION, {KEY_ENTER, KEY_ESCAPE}, CANCEL, none},
    };
    for (const Case& c : cases) {
        auto dialog = Make(c.form);
        for (const int key : c.keys) EXPECT_TRUE(Key(*dialog, key));
        EXPECT_EQ(dialog->result, c.result)
            << static_cast<int>(c.form) << " after " << c.keys.size() << " keys";
        EXPECT_EQ(dialog->focusedButton, c.focus) << static_cast<int>(c.form) << " after " << c.keys.size();
        dialog->Dispose();
    }

    // A key the dialog does not use changes nothing and is not taken.
    auto dialog = Make(Form::QUESTION);
    const GpuSpritePtr panel = dialog->panelSprite;
    for (const int key : {platform::KEY_SPACE, platform::KEY_UP, static_cast<int>('A')}) {
        EXPECT_FALSE(Key(*dialog, key));
    }
    EXPECT_EQ(dialog->panelSprite, panel);
    EXPECT_FALSE(dialog->result);
    dialog->Dispose();
}

TEST_F(MessageDialogTest, KeyAnswersRedrawThePressedButton) {
    auto dialog = Make(Form::QUESTION);
    const platform::Bitmap unpressed = PictureOf(dialog->okButton);
    Key(*dialog, platform::KEY_ENTER);
    const platform::Bitmap& pressed = PictureOf(dialog->okButton);
    // The fill goes from 0.6 to full opacity; the focus outline stays off.
    EXPECT_NEAR(unpressed.GetPixel(100, 8) >> 24, 153, 2);
    EXPECT_EQ(pressed.GetPixel(100, 8) >> 24, 255U);
    dialog->Dispose();
}

TEST_F(MessageDialogTest, PointerMovesTheFocusWithOneLayoutPerChange) {
    auto dialog = Make(Form::QUESTION);
    const auto [cancelX, cancelY] = Centre(dialog->cancelButton);
    const auto [okX, okY] = Centre(dialog->okButton);
    GpuSpritePtr panel = dialog->panelSprite;

    EXPECT_TRUE(dialog->OnPointerDown(cancelX, cancelY));
    EXPECT_EQ(dialog->focusedButton, "CANCEL");
    EXPECT_NE(dialog->panelSprite, panel);
    panel = dialog->panelSprite;
    EXPECT_TRUE(dialog->OnPointerDrag(cancelX + 10, cancelY));
    EXPECT_EQ(dialog->panelSprite, panel);  // the same button: nothing is built again

    EXPECT_TRUE(dialog->OnPointerHover(okX, okY));
    EXPECT_EQ(dialog->focusedButton, "OK");
    EXPECT_NE(dialog->panelSprite, panel);
    panel = dialog->panelSprite;

    EXPECT_FALSE(dialog->OnPointerHover(10, 10));
    EXPECT_FALSE(dialog->focusedButton);
    EXPECT_NE(dialog->panelSprite, panel);
    panel = dialog->panelSprite;
    EXPECT_FALSE(dialog->OnPointerHover(20, 10));
    EXPECT_EQ(dialog->panelSprite, panel);
    dialog->Dispose();
}

TEST_F(MessageDialogTest, ReleasesOnButtonsPanelAndOutside) {
    auto dialog = Make(Form::QUESTION);
    const auto [cancelX, cancelY] = Centre(dialog->cancelButton);
    const auto [okX, okY] = Centre(dialog->okButton);
    const GpuSpritePtr panelView = dialog->panelSprite;

    // A release that ends a drag presses nothing, even over a button.
    EXPECT_FALSE(dialog->OnPointerUp(okX, okY, true));
    EXPECT_FALSE(dialog->result);
    EXPECT_FALSE(dialog->OnPointerUp(panelView->x + 30, panelView->y + 30));
    EXPECT_FALSE(dialog->OnPointerUp(5, 5));
    EXPECT_FALSE(dialog->result);

    EXPECT_TRUE(dialog->OnPointerUp(okX, okY));
    EXPECT_EQ(dialog->result, "OK");
    EXPECT_TRUE(dialog->OnPointerUp(cancelX, cancelY));
    EXPECT_EQ(dialog->result, "CANCEL");
    dialog->Dispose();

    // Screen pixels are turned into the UI frame first: with the UI upside down, the screen point mirrored
    // through the centre hits the button.
    GpuRenderer::SetRotation(180);
    auto turned = Make(Form::QUESTION);
    const auto [tx, ty] = Centre(turned->okButton);
    EXPECT_FALSE(turned->OnPointerUp(tx, ty));
    EXPECT_TRUE(turned->OnPointerUp(W - tx, H - ty));
    EXPECT_EQ(turned->result, "OK");
    turned->Dispose();
}

TEST_F(MessageDialogTest, QuickTapsOnThePanelRevealTheOkButton) {
    struct Case {
        std::vector<int> tapTimes;
        bool revealed;
    };
    const Case cases[] = {
        {{1000, 2000}, false},              // two quick taps
        {{1000, 2000, 3500}, true},         // three
        {{100, 200}, false},                // the first tap of a run starts the count
        {{1000, 2000, 5001, 6000}, false},  // a pause over 3000 ms starts it again
        {{1000, 2000, 5001, 6000, 7000}, true},
        {{1000, 3999, 6998}, true},  // each within 3000 ms of the one before
    };
    for (const Case& c : cases) {
        MessageDialog::Reset();
        auto dialog = Make(Form::INFO);
        dialog->revealOkLabel = "Tamam;OK";
        dialog->revealLineCount = 3;
        for (const int at : c.tapTimes) {
            platform::SetTestClock(at);
            EXPECT_FALSE(dialog->OnPointerUp(dialog->panelSprite->x + 30, dialog->panelSprite->y + 30));
        }
        EXPECT_EQ(dialog->okButton != nullptr, c.revealed) << c.tapTimes.size() << " taps";
        if (c.revealed) {
            EXPECT_EQ(dialog->lineCount, 3);
            EXPECT_EQ(dialog->okLabel, "Tamam;OK");
            EXPECT_EQ(dialog->panelSprite->height, 322);  // whole(3 x 27 x 1.5 + 81 + 120)
            // A further quick tap changes nothing.
            const GpuSpritePtr ok = dialog->okButton;
            platform::SetTestClock(c.tapTimes.back() + 500);
            dialog->OnPointerUp(dialog->panelSprite->x + 30, dialog->panelSprite->y + 30);
            EXPECT_EQ(dialog->okButton, ok);
        }
        dialog->Dispose();
    }

    // Without revealOkLabel taps count nothing.
    MessageDialog::Reset();
    auto plain = Make(Form::INFO);
    plain->OnPointerUp(plain->panelSprite->x + 30, plain->panelSprite->y + 30);
    EXPECT_FALSE(MessageDialog::lastTapTime);
    plain->Dispose();
}

TEST_F(MessageDialogTest, ArabicLayout) {
    const auto inkOfMessage = [this](const std::string& align, int language) {
        Localizer::state.language = language;
        auto dialog = std::make_unique<MessageDialog>(0.6, "Short", true, 1, std::nullopt, "TRASH", 0x50FF50,
                                                      0xFF5050, align);
        const auto ink = InkColumns(PictureOf(dialog->panelSprite), 40, 80, 15, 615);
        dialog->Dispose();
        return ink;
    };
    // The text box runs from 0.2 x 204 = 40.8 to 40.8 + 630 - 0.4 x 204.
    const auto left = inkOfMessage("left", Localizer::LANGUAGE_ENGLISH);
    ASSERT_FALSE(left.empty());
    EXPECT_LT(left.front(), 50);
    const auto right = inkOfMessage("left", Localizer::LANGUAGE_ARABIC);
    ASSERT_FALSE(right.empty());
    EXPECT_GT(right.back(), 580);
    EXPECT_GT(right.front(), 400);
    const auto centred = inkOfMessage("center", Localizer::LANGUAGE_ARABIC);
    ASSERT_FALSE(centred.empty());
    EXPECT_NEAR((centred.front() + centred.back()) / 2.0, 40.8 + 274, 4);

    // Buttons: the icon at the left and the caption right-aligned; Cancel still at the left.
    for (const int language : {Localizer::LANGUAGE_ENGLISH, Localizer::LANGUAGE_ARABIC}) {
        Localizer::state.language = language;
        auto dialog = Make(Form::QUESTION);
        const platform::Bitmap& cancel = PictureOf(dialog->cancelButton);
        const bool arabic = language == Localizer::LANGUAGE_ARABIC;
        // The X of the Cancel icon crosses the middle of its square: at 0.1 x 60 + 30 in Arabic, else at
        // 204 - 1.1 x 60 + 30.
        const int iconMiddle = arabic ? 36 : 168;
        EXPECT_EQ(platform::Unpremultiply(cancel.GetPixel(iconMiddle, 30)) & 0xFFFFFF, 0xFFFFFFU) << language;
        EXPECT_EQ(!InkColumns(cancel, 15, 45, 115, 135).empty(), arabic) << language;
        EXPECT_LT(dialog->cancelButton->x, dialog->okButton->x);
        dialog->Dispose();
    }
}

TEST_F(MessageDialogTest, OwnersChangeFieldsThenLayOut) {
    auto dialog = Make(Form::QUESTION);
    dialog->okColor = 0x00FF00;
    dialog->Layout();
    const uint32_t fill = platform::Unpremultiply(PictureOf(dialog->okButton).GetPixel(100, 8));
    EXPECT_EQ(fill & 0xFFFFFF, 0x00FF00U);
    const GpuSpritePtr panel = dialog->panelSprite;
    dialog->SetMessage("Another text");
    EXPECT_EQ(dialog->message, "Another text");
    EXPECT_NE(dialog->panelSprite, panel);
    dialog->Dispose();
}

}  // namespace
