// The message dialog drawn by the renderer on Mesa llvmpipe at 1280 x 720 over a known background, pixels
// read back with a tolerance. A failing frame is written next to the test log.
#include <vector>

#include "platform/image_encoder.h"
#include "support/GpuTestSupport.h"
#include "ui/DialogFixture.h"

namespace {

using testsupport::PixelNear;
using testsupport::PixelText;

constexpr uint32_t BACKGROUND = 0x2050A0;

// c at alpha a over the colour below, per channel.
uint32_t Over(uint32_t c, double a, uint32_t below) {
    uint32_t out = 0;
    for (const int shift : {0, 8, 16}) {
        const double top = (c >> shift) & 0xFF, bottom = (below >> shift) & 0xFF;
        out |= static_cast<uint32_t>(top * a + bottom * (1 - a) + 0.5) << shift;
    }
    return out;
}

class MessageDialogPixelTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        auto stage = testsupport::MakeHeadlessStage();
        if (!stage) GTEST_SKIP() << "EGL surfaceless is not available";
        ASSERT_TRUE(HeadlessRenderer::Start(std::move(stage), W, H));
        platform::Bitmap ground(W, H);
        ground.Fill(0xFF000000 | BACKGROUND);
        background = GpuRenderer::AddUiView(&ground);
    }

    void TearDown() override {
        frames.WriteIfFailed();
        DialogFixture::TearDown();
    }

    platform::Bitmap Frame(const std::string& name) {
        GpuRenderer::Render(1, 72, 0, 0, 0);
        return frames.ReadBack(name, GpuRenderer::theContext3D.get());
    }

    GpuSpritePtr background;
    testsupport::KeptFrames frames;
};

#define EXPECT_PIXEL(frame, x, y, rgb) EXPECT_TRUE(PixelNear(frame, x, y, rgb, 3)) << PixelText(frame, x, y)

// Panel 630 x 241 at (325, 239.5), border 5 px; Cancel alone at (538, 378.5), 204 x 60.
TEST_F(MessageDialogPixelTest, MessageWithCancelOnly) {
    auto dialog = Make(Form::INFO);
    const auto frame = Frame("dialog-info");
    const uint32_t panel = Over(0x000000, 0.6, BACKGROUND);
    EXPECT_PIXEL(frame, 327, 360, 0xFFFFFF);  // the middle of the left border
    EXPECT_PIXEL(frame, 600, 242, 0xFFFFFF);  // the top border
    EXPECT_PIXEL(frame, 360, 300, panel);
    EXPECT_PIXEL(frame, 320, 360, BACKGROUND);
    // Cancel at 0.6 over the panel, without a focus outline; its X at the right.
    EXPECT_PIXEL(frame, 638, 386, Over(0xFF5050, 0.6, panel));
    EXPECT_PIXEL(frame, 638, 380, Over(0xFF5050, 0.6, panel));
    EXPECT_PIXEL(frame, 538 + 168, 409, 0xFFFFFF);
    dialog->Dispose();
}

// Two lines: panel 282 high at y 219; Cancel at (406.6, 399) and OK at (669.4, 399).
TEST_F(MessageDialogPixelTest, QuestionFocusAndPressedButton) {
    auto dialog = Make(Form::QUESTION, 2);
    dialog->OnKeyUp(platform::KeyEvent{platform::KEY_TAB, 9});
    const auto focused = Frame("dialog-question-focus");
    const uint32_t panel = Over(0x000000, 0.6, BACKGROUND);
    // The outline (3 px) only on the focused Cancel.
    EXPECT_PIXEL(focused, 506, 400, 0xFFFFFF);
    EXPECT_PIXEL(focused, 769, 400, Over(0x50FF50, 0.6, panel));
    // The X on Cancel's right, the bin on OK's right with its black stripes.
    EXPECT_PIXEL(focused, 407 + 168, 429, 0xFFFFFF);
    EXPECT_PIXEL(focused, 837, 435, 0xFFFFFF);
    EXPECT_PIXEL(focused, 833, 435, 0x000000);

    dialog->OnKeyUp(platform::KeyEvent{platform::KEY_RIGHT, 0});
    dialog->OnKeyUp(platform::KeyEvent{platform::KEY_ENTER, 13});
    ASSERT_EQ(dialog->result, "OK");
    const auto pressed = Frame("dialog-question-pressed");
    EXPECT_PIXEL(pressed, 769, 407, 0x50FF50);  // opaque once pressed
    EXPECT_PIXEL(pressed, 506, 407, Over(0xFF5050, 0.6, panel));
    EXPECT_PIXEL(pressed, 506, 400, Over(0xFF5050, 0.6, panel));
    dialog->Dispose();
}

// The picture, 200 x 100, is scaled to the panel height less two margins (241 - 90 = 151) and drawn at the
// margin: from (370, 284.5), 302 x 151.
TEST_F(MessageDialogPixelTest, HintWithAnAssetPicture) {
    platform::Bitmap picture(200, 100);
    picture.Fill(0xFF00C000);
    const auto png = platform::EncodePng(picture);
    ASSERT_TRUE(png);
    const auto package =
        Assets::WritePackage({{"HINT_PNG", Assets::Kind::PICTURE,
                               std::string(reinterpret_cast<const char*>(png->data()), png->size())}});
    ASSERT_TRUE(package);
    ASSERT_TRUE(Assets::LoadFromBytes(*package));

    auto dialog = Make(Form::HINT, 1, "HINT_PNG");
    const auto frame = Frame("dialog-hint");
    const uint32_t panel = Over(0x000000, 0.6, BACKGROUND);
    EXPECT_PIXEL(frame, 372, 287, 0x00C000);
    EXPECT_PIXEL(frame, 520, 360, 0x00C000);
    EXPECT_PIXEL(frame, 368, 360, panel);
    EXPECT_PIXEL(frame, 520, 282, panel);
    // OK alone, right of the picture area: at (636, 378.5).
    EXPECT_PIXEL(frame, 736, 386, Over(0x50FF50, 0.6, panel));
    dialog->Dispose();

    // A name the package lacks leaves the area empty.
    auto missing = Make(Form::HINT, 1, "NO_SUCH_PNG");
    const auto empty = Frame("dialog-hint-missing");
    EXPECT_PIXEL(empty, 520, 360, panel);
    missing->Dispose();
}

}  // namespace
