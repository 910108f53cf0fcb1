// The tooltip button on a headless stage of 800 x 600: where its label goes, its texts and the label's
// picture.
#include "ui/TooltipButton.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/stage.h"

namespace {

using platform::Bitmap;

class TooltipButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Stage::Reset();
        platform::Stage::Install(std::make_unique<platform::HeadlessStage>(800, 600));
    }
    void TearDown() override { platform::Stage::Reset(); }

    // A button with a picture of w x h as its one child, at (x, y).
    static std::unique_ptr<TooltipButton> Button(double x, double y, int w = 40, int h = 40) {
        auto button = std::make_unique<TooltipButton>();
        auto picture = std::make_shared<platform::DisplayObject>();
        auto bitmap = std::make_shared<Bitmap>(w, h);
        bitmap->Fill(0xFF808080);
        picture->bitmap = bitmap;
        button->sprite->AddChild(picture);
        button->sprite->x = x;
        button->sprite->y = y;
        return button;
    }

    static const platform::DisplayObject& Label(const TooltipButton& button) {
        return *button.sprite->ChildAt(button.sprite->NumChildren() - 1);
    }
};

TEST_F(TooltipButtonTest, LabelSidesFollowTheDisplayEdges) {
    struct Case {
        const char* where;
        double x, y;
        bool right;  // else left, overlapping the button by 20 pixels
        bool above;  // else just below
    };
    const Case cases[] = {
        {"in the middle: left and below", 400, 200, false, false},
        {"near the left edge: right", 10, 200, true, false},
        {"near the bottom edge: above", 400, 560, false, true},
        {"near both: right and above", 10, 560, true, true},
    };
    for (const Case& c : cases) {
        auto button = Button(c.x, c.y);
        button->SetTooltip("Pause Audio");
        const double w = button->tooltipBitmap->Width(), h = button->tooltipBitmap->Height();
        button->ShowTooltip(true);
        ASSERT_TRUE(button->TooltipShown()) << c.where;
        const auto& label = Label(*button);
        EXPECT_DOUBLE_EQ(label.x, c.right ? w - 20 : 20 - w) << c.where;
        EXPECT_DOUBLE_EQ(label.y, c.above ? -h : 40) << c.where;
        EXPECT_EQ(label.bitmap, button->tooltipBitmap);
        button->ShowTooltip(false);
        EXPECT_FALSE(button->TooltipShown()) << c.where;
        EXPECT_EQ(button->sprite->NumChildren(), 1);
    }
}

TEST_F(TooltipButtonTest, ItemSizeTakenAtTheFirstCallAndSizeFollowsTheLabel) {
    auto button = Button(400, 200, 40, 30);
    EXPECT_DOUBLE_EQ(button->Width(), 40);
    button->SetTooltip("Sesi Paydos Et");
    EXPECT_EQ(button->itemWidth, 40);
    EXPECT_EQ(button->itemHeight, 30);
    button->ShowTooltip(true);
    EXPECT_GT(button->Width(), 40);  // the label counts in the button's size while it shows
    EXPECT_GT(button->Height(), 30);
    button->SetTooltip("Pause Audio");
    EXPECT_EQ(button->itemWidth, 40);
    EXPECT_EQ(button->itemHeight, 30);
    // Showing twice adds one label; without a label nothing shows.
    button->ShowTooltip(true);
    EXPECT_EQ(button->sprite->NumChildren(), 2);
    auto bare = Button(400, 200);
    bare->ShowTooltip(true);
    EXPECT_FALSE(bare->TooltipShown());
    EXPECT_TRUE(button->sprite->handCursor);
}

TEST_F(TooltipButtonTest, SecondTextAndRebuilds) {
    auto button = Button(400, 200);
    button->SetTooltip("Pause Audio", "Resume Audio and more");
    button->ShowTooltip(true);
    const auto first = button->tooltipBitmap;
    button->SetTooltipState(false);
    ASSERT_NE(button->tooltipBitmap, first);
    EXPECT_GT(button->tooltipBitmap->Width(), first->Width());  // the longer second text, at once
    EXPECT_EQ(Label(*button).bitmap, button->tooltipBitmap);
    button->SetTooltipState(true);
    EXPECT_EQ(button->tooltipBitmap->Width(), first->Width());

    // One text only: the state changes nothing that is drawn.
    auto single = Button(400, 200);
    single->SetTooltip("Close");
    const auto only = single->tooltipBitmap;
    single->SetTooltipState(false);
    EXPECT_EQ(single->tooltipBitmap, only);
    EXPECT_FALSE(single->showFirstText);
}

TEST_F(TooltipButtonTest, LabelIsWhiteTextWithADarkShadowAround) {
    auto button = Button(400, 200);
    button->SetTooltip("Pause Audio");
    const Bitmap& label = *button->tooltipBitmap;
    int white = 0, shadow = 0;
    for (int y = 0; y < label.Height(); ++y) {
        for (int x = 0; x < label.Width(); ++x) {
            const uint32_t p = platform::Unpremultiply(label.GetPixel(x, y));
            const uint32_t alpha = p >> 24, red = (p >> 16) & 0xFF;
            white += alpha > 240 && red > 240;
            shadow += alpha > 120 && red < 40;
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(shadow, white);  // strength 5 spreads the shadow well beyond the strokes
    // The text's size plus 10 on each axis: a 16 px line is some 18 high.
    EXPECT_GE(label.Height(), 26);
    EXPECT_LE(label.Height(), 32);

    // An empty text gives a 10 x 10 label with nothing on it.
    auto empty = Button(400, 200);
    empty->SetTooltip("");
    ASSERT_EQ(empty->tooltipBitmap->Width(), 10);
    ASSERT_EQ(empty->tooltipBitmap->Height(), 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) EXPECT_EQ(empty->tooltipBitmap->GetPixel(x, y), 0U);
    }
}

}  // namespace
