// The native single-line text input: the length limit in code points, the selection typed over, the
// editing keys, controls dropped, the focus by a press and the keys it takes, and its picture drawn again only
// when it changed.
#include "platform/text_input.h"

#include <gtest/gtest.h>

namespace {

using platform::KeyEvent;
using platform::TextInput;

TEST(TextInputTest, TypingHoldsTheLimitInCodePointsAndDropsControls) {
    TextInput input({.maxLength = 5});
    input.SetText("Ünlü");
    input.SelectAll();
    EXPECT_TRUE(input.AllSelected());
    // The first character replaces the selection.
    input.Type("ş");
    EXPECT_EQ(input.Text(), "ş");
    input.Type("الشركة");
    EXPECT_EQ(input.Text(), "şالشر");
    input.Type("x");
    EXPECT_EQ(input.Text(), "şالشر");
    EXPECT_TRUE(input.KeyDown({platform::KEY_BACKSPACE, 0}));
    EXPECT_EQ(input.Text(), "şالش");
    input.Type("a\tb\nc\x7f\xC2\x85" "d\xFF");
    EXPECT_EQ(input.Text(), "şالشa");
    // A longer initial text is kept; typing cannot grow it.
    input.SetText("abcdefgh");
    input.Type("z");
    EXPECT_EQ(input.Text(), "abcdefgh");
    input.SetText("line\none");
    EXPECT_EQ(input.Text(), "lineone");
}

TEST(TextInputTest, APressFocusesAFieldWhichThenTakesTheKeys) {
    TextInput first;
    TextInput second;
    first.SetViewport({10, 10, 100, 20});
    second.SetViewport({10, 50, 100, 20});
    EXPECT_FALSE(TextInput::PressAt(5, 5));
    EXPECT_EQ(TextInput::FocusedInput(), nullptr);
    EXPECT_FALSE(TextInput::TakeKey(true, {platform::KEY_ENTER, 13}));
    EXPECT_TRUE(TextInput::PressAt(20, 55));
    EXPECT_TRUE(second.Focused());
    std::vector<int> released;
    second.onKeyUp = [&](const KeyEvent& event) { released.push_back(event.keyCode); };
    EXPECT_TRUE(TextInput::TakeKey(true, {platform::KEY_ESCAPE, 27}));
    EXPECT_TRUE(TextInput::TakeKey(false, {platform::KEY_ESCAPE, 27}));
    EXPECT_EQ(released, std::vector<int>{platform::KEY_ESCAPE});
    EXPECT_TRUE(TextInput::TypeIntoFocused("ok"));
    EXPECT_EQ(second.Text(), "ok");
    EXPECT_TRUE(first.Text().empty());
    second.Dispose();
    EXPECT_EQ(TextInput::FocusedInput(), nullptr);
    EXPECT_FALSE(TextInput::PressAt(20, 55));
}

TEST(TextInputTest, ThePictureIsDrawnAgainOnlyAfterAChange) {
    TextInput input({.fontSize = 16});
    input.SetViewport({0, 0, 200, 24});
    input.SetText("Viewer");
    const uint8_t* first = input.Picture().Data();
    const int version = input.Version();
    EXPECT_EQ(input.Picture().Data(), first);
    EXPECT_EQ(input.Version(), version);
    input.Type("s");
    EXPECT_GT(input.Version(), version);
    EXPECT_EQ(input.Picture().Width(), 200);
    // Some ink for the text.
    const platform::Bitmap& picture = input.Picture();
    int ink = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) ink += (picture.GetPixel(x, y) >> 24) > 0 ? 1 : 0;
    }
    EXPECT_GT(ink, 20);
}

}  // namespace
