/*
 * Checks the text shown for each viewer parameter. SelectViewer fills the live values,
 * ComputeVrLayout derives sizes from them and the screen, and ParameterValueText turns one value
 * into text by the debug flag and the language. The tests either take a viewer's own values or
 * overwrite single fields after the layout, so that the rounding can be checked at chosen numbers.
 */
#include "ViewerFixture.h"

#include <optional>

namespace {

using VC = ViewerConfig;

class ValueTextTest : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        SetScreen(1920, 1080, 400);
        // SetScreen does not fill in the diagonal, so it is given here; 5.5071 appears as 5.51 in
        // the table.
        VC::rendererFacts.screenDiagonal = 5.5071;
        VC::renderTextureSize = 1024;
    }

    // An empty optional means that the key has no value text at all, which is different from the
    // dashes that stand for a value not in use.
    static std::optional<std::string> Text(std::string_view key) { return VC::ParameterValueText(key); }
};

TEST_F(ValueTextTest, EachKeyByItsRule) {
    struct Case {
        std::string_view viewer;
        std::string_view key;
        bool debug;
        // A null pointer stands for a key without a value text.
        const char* text;
    };
    // Lengths are kept in metres and shown in millimetres: 0.044657 gives "45 mm", or "44.657 mm"
    // with the debug overlay. Distortion has two decimals, or five in debug, so -0.00458 shows as
    // "0" without a minus sign. Chroma is the distance from 1 in percent. Dashes keep the unit of
    // their key.
    const Case cases[] = {
        {VC::VIEWER_CARDBOARD, VC::VIEWER_SCREEN_SIZE, false, "5.51\""},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_LENS_SEPARATION, false, "60 mm"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_EYE_SEPARATION, false, "- - - mm"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_DISTORT, false, "0.43"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_DISTORT, true, "0.43484"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_DISTORT_2, false, "0"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_DISTORT_2, true, "-0.00458"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_DISTORT_3, false, "0"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_DISTORT_LIST, false, "-8"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_CHROMA_BLUE, false, "0.7 %"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_CHROMA_BLUE, true, "0.7 %"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_CHROMA_RED, false, "0.3 %"},  // 1 - 0.9965 is a little below 0.0035
        {VC::VIEWER_CARDBOARD, VC::VIEWER_CHROMA_RED, true, "0.35 %"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_SCREEN_TO_LENS, false, "45 mm"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_SCREEN_TO_LENS, true, "44.657 mm"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_VERT_CENTER, false, "35 mm"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_VERT_CENTER, true, "35 mm"},
        {VC::VIEWER_GEAR_VR, VC::VIEWER_VERT_CENTER, false, "- - - mm"},
        {VC::VIEWER_CARDBOARD_V2, VC::VIEWER_RADIUS, false, "78°"},
        {VC::VIEWER_VR_BOX, VC::VIEWER_RADIUS, false, "- - - °"},
        {VC::VIEWER_GEAR_VR, VC::VIEWER_RADIUS, false, "97°"},
        {VC::VIEWER_SHINECON, VC::VIEWER_DISTORT, false, "- - -"},
        {VC::VIEWER_SHINECON, VC::VIEWER_DISTORT_2, false, "- - -"},
        {VC::VIEWER_SHINECON, VC::VIEWER_DISTORT_3, false, "0.99"},
        {VC::VIEWER_SHINECON, VC::VIEWER_DISTORT_3, true, "0.98655"},
        {VC::VIEWER_SHINECON, VC::VIEWER_CHROMA_BLUE, false, "0 %"},
        {VC::VIEWER_VRONE_PLUS, VC::VIEWER_DISTORT, false, "- - -"},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_CHOOSE, false, nullptr},
        {VC::VIEWER_CARDBOARD, VC::VIEWER_NAME, false, nullptr},
        {VC::VIEWER_CARDBOARD, "VIEWER_UNKNOWN", false, nullptr},
    };
    for (const Case& c : cases) {
        VC::SelectViewer(c.viewer);
        // The layout has to follow each selection, since the field of view is measured from the
        // lens radius that it computes.
        VC::ComputeVrLayout(1920, 1080);
        VC::rendererFacts.showDebugOverlay = c.debug;
        // The null case is split off because building a std::string from a null pointer is
        // undefined.
        const std::optional<std::string> expected =
            c.text ? std::optional<std::string>(c.text) : std::nullopt;
        EXPECT_EQ(Text(c.key), expected) << c.viewer << " " << c.key << (c.debug ? " debug" : "");
    }
}

TEST_F(ValueTextTest, RoundsHalfUpAndPrintsTheShortestForm) {
    VC::SelectViewer(VC::VIEWER_CUSTOM);
    VC::ComputeVrLayout(1920, 1080);
    // 0.0625 has an exact binary form, so this is a true tie and tests the rounding rule, not the
    // error of the multiplication.
    VC::lensSeparation = 0.0625;  // 62.5 mm exactly
    EXPECT_EQ(Text(VC::VIEWER_LENS_SEPARATION), "63 mm");
    VC::eyeSeparation = 0.0645;
    EXPECT_EQ(Text(VC::VIEWER_EYE_SEPARATION), "65 mm");
    VC::distortionK1 = -0.125;  // exactly halfway: up, toward +infinity
    EXPECT_EQ(Text(VC::VIEWER_DISTORT), "-0.12");
    // Trailing zeros are dropped: 0.4 is not padded to 0.40, and 1 has no decimal point.
    VC::distortionK1 = 0.4;
    EXPECT_EQ(Text(VC::VIEWER_DISTORT), "0.4");
    VC::distortionK1 = 1;
    EXPECT_EQ(Text(VC::VIEWER_DISTORT), "1");
    // The text is not the index itself: 10 is shown as 3.
    VC::distortionListIndex = 10;
    EXPECT_EQ(Text(VC::VIEWER_DISTORT_LIST), "3");
    VC::rendererFacts.showDebugOverlay = true;
    VC::lensSeparation = 0.0634567;
    EXPECT_EQ(Text(VC::VIEWER_LENS_SEPARATION), "63.457 mm");
    // Zero counts as no eye separation, in debug mode too.
    VC::eyeSeparation = 0;
    EXPECT_EQ(Text(VC::VIEWER_EYE_SEPARATION), "- - - mm");

    // A vertical centre within a millimetre of the default counts as centred.
    VC::verticalAlignment = VC::POSITION_BOTTOM;
    // 0.9 mm and 1.1 mm lie on either side of the limit and stay clear of exactly 1 mm, where a
    // rounding error could decide the result.
    VC::verticalCenter = VC::verticalCenterDefault + 0.0009;
    EXPECT_EQ(Text(VC::VIEWER_VERT_CENTER), "- - - mm");
    VC::verticalCenter = VC::verticalCenterDefault + 0.0011;
    EXPECT_NE(Text(VC::VIEWER_VERT_CENTER), "- - - mm");
}

TEST_F(ValueTextTest, TextsFollowTheLanguage) {
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    VC::ComputeVrLayout(1920, 1080);
    Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    // The digits and the millimetre unit change with the language, while the decimal point, the
    // percent sign and the degree sign stay.
    EXPECT_EQ(Text(VC::VIEWER_LENS_SEPARATION), "٦٢ مم");
    EXPECT_EQ(Text(VC::VIEWER_SCREEN_SIZE), "٥.٥١\"");
    EXPECT_EQ(Text(VC::VIEWER_DISTORT), "٠.٣١");
    EXPECT_EQ(Text(VC::VIEWER_CHROMA_BLUE), "١ %");
    EXPECT_EQ(Text(VC::VIEWER_RADIUS), "٧٨°");
    EXPECT_EQ(Text(VC::VIEWER_EYE_SEPARATION), "- - - مم");
    // No new selection or layout is needed after a change of language, because the text is made
    // anew on each call.
    Localizer::state.language = Localizer::LANGUAGE_TURKISH;
    EXPECT_EQ(Text(VC::VIEWER_LENS_SEPARATION), "62 mm");
}

TEST_F(ValueTextTest, LaysOutFirstWhenNoLayoutWasComputed) {
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    // Makes sure that no layout exists yet; otherwise the call below would prove nothing.
    ASSERT_EQ(VC::lensRadiusMax, 0);
    EXPECT_EQ(Text(VC::VIEWER_RADIUS), "78°");
    // Asking for the text is not a pure read: it ran the layout and left its results in the shared
    // state.
    EXPECT_GT(VC::lensRadiusMax, 0);

    // Without a render texture the radius is still measured, in screen pixels.
    ResetAll();
    // ResetAll has dropped the screen, so it is set again; the render texture size is deliberately
    // left unset.
    SetScreen(1920, 1080, 400);
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    EXPECT_EQ(Text(VC::VIEWER_RADIUS), "78°");
}

}  // namespace
