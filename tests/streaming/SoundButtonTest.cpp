// The flat screen's speaker button as a tooltip button of the stage's 2D list: its node and picture, the hover
// test's alpha and label, the label's text following the pause, and a button made again at a new size.
#include <gtest/gtest.h>

#include "SiteVisitFixture.h"
#include "platform/display_list.h"
#include "ui/Localizer.h"
#include "ui/TooltipButton.h"

namespace {

using SoundButtonTest = SiteVisitTest;

TEST_F(SoundButtonTest, ANodeOfTheListWithItsPictureHoverAndLabel) {
    PanoramaViewer& v = viewer();
    const auto& root = *platform::DisplayList::Root();
    // Counted first because the list may already hold other nodes; the new node must come last, at
    // index before.
    const int before = root.NumChildren();
    v.ShowSoundButton();
    ASSERT_TRUE(v.soundButton);
    TooltipButton& button = *v.soundButton;
    ASSERT_EQ(root.NumChildren(), before + 1);
    EXPECT_EQ(root.ChildAt(before), button.sprite);
    EXPECT_EQ(v.soundButtonView->Parent(), button.sprite.get());
    ASSERT_TRUE(v.soundButtonView->bitmap);
    EXPECT_EQ(button.itemWidth, v.soundButtonView->bitmap->Width());
    EXPECT_EQ(button.itemHeight, v.soundButtonView->bitmap->Height());
    EXPECT_DOUBLE_EQ(button.sprite->x, 0.4 * button.itemWidth);
    EXPECT_DOUBLE_EQ(button.sprite->alpha, 0.7);
    EXPECT_TRUE(button.sprite->handCursor);
    EXPECT_EQ(button.tooltipText, Localizer::Translate("Sesi Paydos Et;Pause Audio;وقف الصوت"));

    // Just inside the left edge. IsPointerOnSoundButton is more than a query: the call itself
    // changes the alpha and the label checked next.
    v.currentPointer = PointerSample{button.sprite->x + 2, 2};
    EXPECT_TRUE(v.IsPointerOnSoundButton());
    EXPECT_DOUBLE_EQ(button.sprite->alpha, 0.8);
    EXPECT_TRUE(button.TooltipShown());
    // Past itemWidth, though the label reaches further: outside.
    v.currentPointer = PointerSample{button.sprite->x + button.itemWidth + 1, 2};
    EXPECT_FALSE(v.IsPointerOnSoundButton());
    EXPECT_DOUBLE_EQ(button.sprite->alpha, 0.4);
    EXPECT_FALSE(button.TooltipShown());

    v.HideSoundButton();
    EXPECT_FALSE(button.sprite->visible);
    // The spot that hit before must miss now, since a hidden button takes no pointer.
    v.currentPointer = PointerSample{button.sprite->x + 2, 2};
    EXPECT_FALSE(v.IsPointerOnSoundButton());
}

TEST_F(SoundButtonTest, APauseReplacesThePictureAndTheLabelsText) {
    PanoramaViewer& v = viewer();
    const int before = platform::DisplayList::Root()->NumChildren();
    v.ShowSoundButton();
    TooltipButton* const button = v.soundButton.get();
    // Taken before the rebuild, because BuildSoundButton(false) works on the existing button: the
    // TooltipButton stays the same object while its picture and label are replaced.
    const auto playingPicture = v.soundButtonView->bitmap;
    const auto playingLabel = button->tooltipBitmap;
    v.BuildSoundButton(false);
    EXPECT_EQ(v.soundButton.get(), button);
    EXPECT_NE(v.soundButtonView->bitmap, playingPicture);
    EXPECT_FALSE(button->showFirstText);
    EXPECT_NE(button->tooltipBitmap, playingLabel);
    EXPECT_EQ(platform::DisplayList::Root()->NumChildren(), before + 1);
}

TEST_F(SoundButtonTest, AButtonMadeAgainTakesTheOldOnesPlace) {
    PanoramaViewer& v = viewer();
    const auto& root = *platform::DisplayList::Root();
    const int before = root.NumChildren();
    v.ShowSoundButton();
    // Dropping the button must also take its node off the list; otherwise the count below would be
    // before + 2 and index before would still hold the old node.
    v.soundButton.reset();  // as a resize does
    v.ShowSoundButton();
    ASSERT_EQ(root.NumChildren(), before + 1);
    EXPECT_EQ(root.ChildAt(before), v.soundButton->sprite);
}

}  // namespace
