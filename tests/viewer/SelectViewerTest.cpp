/*
 * Checks what SelectViewer loads into the viewer configuration from its three sources: a built-in
 * preset, the custom settings or a decoded profile. Input and output are static fields of
 * ViewerConfig and CardboardParams, so a test writes the source fields, selects an id and reads
 * the loaded fields back. A load starts from fixed values, with the screen distance as the
 * exception that can survive from the previous viewer. The source fields keep what a test wrote
 * until it writes them again, which several tests use for a second selection. The last tests
 * follow the loaded values further, into the snapshot that RestoreParams puts back and into the
 * layout made by ComputeVrLayout.
 */
#include "ViewerFixture.h"

#include <array>
#include <limits>

namespace {

using VC = ViewerConfig;
using CP = CardboardParams;

// NaN compares unequal even to itself, so the tests feed it in and then check for the fallback
// value.
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// A reference keeps the array type, which std::size needs; a pointer would lose the length.
constexpr const auto& PRESET_IDS = VC::PRESET_VIEWER_IDS;

class SelectViewerTest : public ViewerFixture {
protected:
    // A loaded profile in the codec's fields, as a decode would leave it.
    static void LoadProfileFields() {
        CP::vendor = "Maker";
        CP::model = "Model";
        CP::interLensDistance = 0.064;
        CP::screenToLensDistance = 0.04;
        CP::trayToLensDistance = 0.036;
        CP::distortionCoefficients = {0.3, 0.2, 0.1, 0.05};
        CP::leftEyeFovAngles = {50, 50, 45, 45};
        CP::verticalAlignment = CP::POSITION_BOTTOM;
        CP::primaryButton = CP::BUTTON_TOUCH;
        // This switches the extension fields off without clearing them. Values a test has put into
        // them stay in CP and take effect once the flag is set.
        CP::hasOwnExtensions = false;
        // This flag sends "default" and "saved" to the profile. While it is false, both ids take
        // the custom values.
        CP::paramsValid = true;
    }
};

TEST_F(SelectViewerTest, PresetCountAndIdsAreAllPresets) {
    // The count is fixed here on purpose of the list and its tests: a preset added or removed has
    // to change this number too.
    EXPECT_EQ(std::size(PRESET_IDS), 36u);
    for (std::string_view id : PRESET_IDS) {
        VC::screenToLensDistance = 0.5;  // not a preset value: a preset always sets its own
        VC::SelectViewer(id);
        EXPECT_EQ(VC::currentViewer, id);
        // An id without preset values would keep the distance set before the selection, so a
        // listed id that lacks its preset shows up as 0.5.
        EXPECT_NE(VC::screenToLensDistance, 0.5) << id;
    }
}

TEST_F(SelectViewerTest, SelectingNoViewerChangesNothing) {
    VC::SelectViewer(VC::VIEWER_CARDBOARD);
    const std::string before = VC::CustomViewerSettingsText();
    const double k1 = VC::distortionK1;
    VC::SelectViewer(VC::VIEWER_NONE);
    EXPECT_EQ(VC::currentViewer, VC::VIEWER_CARDBOARD);
    EXPECT_EQ(VC::distortionK1, k1);
    EXPECT_EQ(VC::CustomViewerSettingsText(), before);

    // The values after Reset() differ from those a load starts with: 0.06 against 0.063 for the
    // lens separation, 0.123 against 0 for the width limit. Finding 0.06 and 0.123 below proves
    // that no load took place.
    VC::Reset();
    VC::SelectViewer(VC::VIEWER_NONE);
    EXPECT_EQ(VC::currentViewer, "novr");
    EXPECT_EQ(VC::lensSeparation, 0.06);
    EXPECT_EQ(VC::viewWidthMax, 0.123);
}

TEST_F(SelectViewerTest, EveryLoadStartsFromTheResetValues) {
    // Shinecon sets K3 and K4 to nonzero values and cardboard has none, so zeros afterwards can
    // come only from the reset at the start of the load.
    VC::SelectViewer(VC::VIEWER_SHINECON);
    VC::SelectViewer(VC::VIEWER_CARDBOARD);
    EXPECT_EQ(VC::distortionK3, 0);
    EXPECT_EQ(VC::distortionK4, 0);
    // Red follows from the preset's blue scale: 1 - (1.007 - 1) / 2 = 0.9965.
    EXPECT_DOUBLE_EQ(VC::chromaRedScale, 0.9965);
    EXPECT_EQ(VC::buttonType, VC::BUTTON_MAGNET);
    // "-" cells of the preset keep the reset values.
    EXPECT_EQ(VC::viewWidthMax, 0);
    EXPECT_EQ(VC::viewHeightMax, 0);
    EXPECT_EQ(VC::circularVignette, 0.04);
    EXPECT_EQ(VC::stereoVignette, 0.125);
    EXPECT_TRUE(VC::showSplit);
    EXPECT_TRUE(VC::showSplitLine);
    // For the eye separation, the angles and the distortion list, -1 means that the load gave no
    // value. Zero would not do as that mark for an angle or a list index.
    EXPECT_EQ(VC::eyeSeparation, -1);
    EXPECT_EQ(VC::fovAngles, (std::array<double, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(VC::distortionListIndex, -1);
    EXPECT_EQ(VC::distortionListMin, -1);
    EXPECT_EQ(VC::distortionListMax, -1);

    // Gearvr differs from the starting values in the split, both vignettes and noVignetteMax,
    // which makes it a good predecessor for showing that nothing leaks into dive.
    VC::SelectViewer(VC::VIEWER_GEAR_VR);
    VC::SelectViewer(VC::VIEWER_DIVE);
    EXPECT_EQ(VC::lensRadius, 0) << "dive gives no lens radius";
    EXPECT_TRUE(VC::showSplit) << "gearvr's false does not survive";
    EXPECT_EQ(VC::stereoVignette, 0.125);
    EXPECT_FALSE(VC::noVignetteMax);
}

TEST_F(SelectViewerTest, PresetValuesAsLoaded) {
    // The rows are filled by position, so a new field needs a value at the same place in each row.
    // Two neighbouring doubles in the wrong order would compile without complaint.
    struct Row {
        std::string_view id;
        double lensSeparation, screenToLens, k1, k2, k3, k4, blue, lensRadius, verticalCenter;
        int alignment;
        double widthMax, heightMax, circular, stereo;
        bool noVignetteMax, showSplit, showSplitLine;
        int button;
    };
    const int C = VC::POSITION_CENTER, B = VC::POSITION_BOTTOM, T = VC::POSITION_TOP;
    // The values are compared exactly, without a tolerance, so a long figure such as
    // 0.07054194792671167 has to keep all its digits.
    const Row rows[] = {
        {VC::VIEWER_CARDBOARD, 0.06, 0.0446571, 0.43484, -0.00458, 0, 0, 1.007, 0.0304035, 0.035, B, 0, 0,
         0.04, 0.125, true, true, true, VC::BUTTON_MAGNET},
        {VC::VIEWER_GEAR_VR, 0.063, 0.0358195, 0.18717, 0.26941, 0, 0, 1.012, 0.0310936, 0, C, 0,
         0.07054194792671167, 0, 0, true, false, true, VC::BUTTON_NONE},
        {VC::VIEWER_SHINECON, 0.063, 0.0700671, 0.24483, 0.52033, 0.98655, -2.21938, 1, 0.0442777, 0, C,
         0.137, 0.074, 0.04, 0.125, false, true, true, VC::BUTTON_NONE},
        {VC::VIEWER_VIRTUAL_VIZOR, 0.063, 0.042992, 0.32657, -0.03276, 0, 0, 1.01, 0.0387953, 0.042, T, 0, 0,
         0.04, 0.125, false, true, true, VC::BUTTON_TOUCH},
        {VC::VIEWER_STIMULI_2VR, 0.0635, 0.0429106, 0.34445, 0.35111, 0, 0, 1.01, 0.0352594, 0.027, B, 0, 0,
         0.04, 0.125, false, true, true, VC::BUTTON_TOUCH},
        {VC::VIEWER_VRONE_PLUS, 0.065, 0.0355739, 0.23029, 1.45253, -4.62124, 8.18696, 1.015, 0.0267315, 0, C,
         0, 0, 0.04, 0.125, false, true, true, VC::BUTTON_NONE},
        {VC::VIEWER_NIBIRU, 0.064, 0.059599, 0.42433, -0.10257, 0, 0, 1.009, 0.0457944, 0, C, 0.16, 0.09,
         0.05, 0.125, false, true, false, VC::BUTTON_MAGNET},
        {VC::VIEWER_DIVE, 0.063, 0.0447959, 0.41385, -0.01193, 0, 0, 1.008, 0, 0.035, B, 0.114, 0.062, 0.04,
         0.125, false, true, true, VC::BUTTON_TOUCH},
        {VC::VIEWER_FOCALMAX, 0.07, 0.0578929, 0.0057, 0.13579, 0, 0, 1.007, 0.0532749, 0.035, B, 0, 0, 0.04,
         0.125, false, true, true, VC::BUTTON_NONE},
        {VC::VIEWER_VRIZZMO_REVOLT, 0.062, 0.0347889, 0.10265, 0.95681, 0, 0, 1.012, 0.03076930970846709, 0,
         C, 0.127, 0.068, 0.04, 0.125, false, true, true, VC::BUTTON_INDIRECT},
    };
    for (const Row& r : rows) {
        VC::SelectViewer(r.id);
        SCOPED_TRACE(std::string(r.id));
        EXPECT_EQ(VC::lensSeparation, r.lensSeparation);
        EXPECT_EQ(VC::screenToLensDistance, r.screenToLens);
        EXPECT_EQ(VC::distortionK1, r.k1);
        EXPECT_EQ(VC::distortionK2, r.k2);
        EXPECT_EQ(VC::distortionK3, r.k3);
        EXPECT_EQ(VC::distortionK4, r.k4);
        EXPECT_EQ(VC::chromaBlueScale, r.blue);
        EXPECT_EQ(VC::lensRadius, r.lensRadius);
        EXPECT_EQ(VC::verticalCenter, r.verticalCenter);
        EXPECT_EQ(VC::verticalAlignment, r.alignment);
        EXPECT_EQ(VC::viewWidthMax, r.widthMax);
        EXPECT_EQ(VC::viewHeightMax, r.heightMax);
        EXPECT_EQ(VC::circularVignette, r.circular);
        EXPECT_EQ(VC::stereoVignette, r.stereo);
        EXPECT_EQ(VC::noVignetteMax, r.noVignetteMax);
        EXPECT_EQ(VC::showSplit, r.showSplit);
        EXPECT_EQ(VC::showSplitLine, r.showSplitLine);
        EXPECT_EQ(VC::buttonType, r.button);
    }
}

TEST_F(SelectViewerTest, PresetTablesAgreeWithTheirOwnRules) {
    for (std::string_view id : PRESET_IDS) {
        VC::SelectViewer(id);
        SCOPED_TRACE(std::string(id));
        // The red scale moves half as far from 1 as the blue one and in the other direction: blue
        // 1.012 gives red 0.994. The comparison leaves room for rounding in the last digits.
        EXPECT_DOUBLE_EQ(VC::chromaRedScale, 1 - (VC::chromaBlueScale - 1) / 2);
        // Only a centred viewer may have a vertical centre of 0. With top or bottom alignment the
        // value is the distance from that edge, so 0 would put the lens axis on the edge itself.
        EXPECT_TRUE(VC::verticalAlignment == VC::POSITION_CENTER || VC::verticalCenter != 0);
        EXPECT_NE(VC::verticalAlignment, VC::POSITION_UNDEFINED);
    }
    VC::SelectViewer(VC::VIEWER_HOMIDO);
    // The lens reaches from its centre to EDGE_OFFSET short of the edge. The subtraction can
    // round, hence the tolerance, whereas doubling the radius below is exact in binary and may be
    // compared with EXPECT_EQ.
    EXPECT_NEAR(VC::lensRadius, VC::verticalCenter - VC::EDGE_OFFSET, 1e-15);
    EXPECT_EQ(VC::viewHeightMax, 2 * VC::lensRadius);
    VC::SelectViewer(VC::VIEWER_DSCVR);
    EXPECT_EQ(VC::viewHeightMax, 2 * VC::lensRadius);
    VC::SelectViewer(VC::VIEWER_SMARTVR);
    EXPECT_EQ(VC::viewHeightMax, 2 * VC::lensRadius);
}

TEST_F(SelectViewerTest, AlignmentFollowsTheVerticalCentre) {
    // Gearvr has a vertical centre of 0 and ends up centred. The other viewers here have a
    // distance from an edge, and the alignment names that edge.
    VC::SelectViewer(VC::VIEWER_GEAR_VR);
    EXPECT_EQ(VC::verticalAlignment, VC::POSITION_CENTER);
    VC::SelectViewer(VC::VIEWER_VIRTUAL_VIZOR);
    EXPECT_EQ(VC::verticalAlignment, VC::POSITION_TOP);
    VC::SelectViewer(VC::VIEWER_STIMULI_2VR);
    EXPECT_EQ(VC::verticalAlignment, VC::POSITION_BOTTOM);
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    EXPECT_EQ(VC::verticalAlignment, VC::POSITION_BOTTOM) << "an undefined reference edge becomes the bottom";
}

TEST_F(SelectViewerTest, IdsWithoutPresetKeepTheResetValues) {
    for (std::string_view id : {VC::VIEWER_DAYDREAM_MODE, std::string_view("no-such-viewer")}) {
        // Shinecon gives all four coefficients nonzero values and a distance of its own, so the
        // checks can tell a cleared field from a kept one.
        VC::SelectViewer(VC::VIEWER_SHINECON);
        const double distance = VC::screenToLensDistance;
        VC::SelectViewer(id);
        EXPECT_EQ(VC::currentViewer, id);
        // The distance is the one value here that a load does not reset: without a preset it stays
        // that of the viewer selected before. The result therefore depends on the order of
        // selections.
        EXPECT_EQ(VC::screenToLensDistance, distance);
        EXPECT_EQ(VC::distortionK1, 0);
        EXPECT_EQ(VC::distortionK2, 0);
        EXPECT_EQ(VC::distortionK3, 0);
        EXPECT_EQ(VC::distortionK4, 0);
        EXPECT_EQ(VC::lensSeparation, 0.063);
        EXPECT_EQ(VC::verticalAlignment, VC::POSITION_CENTER);
        // The 9 is the length of "VIEWER = ", so the compared piece ends with the id and leaves
        // the rest of the text out.
        EXPECT_EQ(VC::CustomViewerSettingsText().substr(0, 9 + id.size()), "VIEWER = " + std::string(id))
            << "an unknown id is written back unchanged";
    }
}

TEST_F(SelectViewerTest, CustomViewerScalesItsCoefficientsToTheScreenDistance) {
    VC::customScreenToLens = 0.05;
    VC::customDistortionScaler = 0.04;
    VC::customK1 = 0.2;
    VC::customK2 = 0.1;
    VC::customK3 = 0.05;
    VC::customEyeSeparation = 0.064;
    VC::customVerticalCenter = 0.03;
    VC::customPositioning = VC::POSITION_TOP;
    VC::customShowSplit = false;
    VC::SelectViewer(VC::VIEWER_CUSTOM);
    // The factor is the squared ratio of the distances, (0.05 / 0.04)^2 = 1.5625. K1 takes it
    // once, K2 twice and K3 three times, as they belong to the second, fourth and sixth power of
    // the radius. K1 becomes 0.3125.
    EXPECT_DOUBLE_EQ(VC::distortionK1, 0.2 * 1.5625);
    EXPECT_DOUBLE_EQ(VC::distortionK2, 0.1 * 1.5625 * 1.5625);
    EXPECT_DOUBLE_EQ(VC::distortionK3, 0.05 * 1.5625 * 1.5625 * 1.5625);
    EXPECT_EQ(VC::distortionK4, 0);
    EXPECT_EQ(VC::screenToLensDistance, 0.05);
    EXPECT_EQ(VC::eyeSeparation, 0.064);
    EXPECT_EQ(VC::verticalCenter, 0.03);
    EXPECT_EQ(VC::verticalAlignment, VC::POSITION_TOP);
    EXPECT_FALSE(VC::showSplit);
    // The test sets neither limit, so 0.15 and 0.08 are what the custom viewer has without further
    // settings.
    EXPECT_EQ(VC::viewWidthMax, 0.15);
    EXPECT_EQ(VC::viewHeightMax, 0.08);

    // A positive distortion-list key switches the scaling off (the list itself is empty).
    VC::customNodalToLens = 3;
    VC::SelectViewer(VC::VIEWER_CUSTOM);
    EXPECT_EQ(VC::distortionK1, 0.2);
    EXPECT_EQ(VC::distortionListIndex, 3);

    // "default" and "saved" without a loaded profile take the custom values, without the eye separation.
    VC::customNodalToLens = -1;
    for (std::string_view id : {VC::VIEWER_DEFAULT, VC::VIEWER_CUSTOM_SAVED}) {
        VC::SelectViewer(id);
        EXPECT_DOUBLE_EQ(VC::distortionK1, 0.2 * 1.5625) << id;
        // The custom eye separation is still 0.064 from above, so -1 shows that the id decides
        // whether it is taken.
        EXPECT_EQ(VC::eyeSeparation, -1) << id;
    }
}

TEST_F(SelectViewerTest, CustomScalerThatIsNoPositiveNumberLeavesTheCoefficients) {
    // The scaler is a divisor, so 0 would give an infinite factor, and infinity a factor of 0 that
    // wipes out the coefficients. For -0.04 the squared ratio is again 1.5625, so the sign has to
    // be tested before squaring.
    for (double scaler : {0.0, -0.04, NOT_A_NUMBER, INF}) {
        VC::customScreenToLens = 0.05;
        VC::customDistortionScaler = scaler;
        VC::customK1 = 0.2;
        VC::customK2 = 0.1;
        VC::SelectViewer(VC::VIEWER_CUSTOM);
        EXPECT_EQ(VC::distortionK1, 0.2) << scaler;
        EXPECT_EQ(VC::distortionK2, 0.1) << scaler;
        // A later selection still works.
        VC::SelectViewer(VC::VIEWER_CARDBOARD);
        EXPECT_EQ(VC::distortionK1, 0.43484);
    }
}

TEST_F(SelectViewerTest, ProfileBranchTakesTheProfile) {
    LoadProfileFields();
    // The custom fields are not touched in this test; the valid profile alone makes "default" read
    // from CP.
    VC::SelectViewer(VC::VIEWER_DEFAULT);
    EXPECT_EQ(VC::viewerModel, "Model");
    EXPECT_EQ(VC::viewerVendor, "Maker");
    EXPECT_EQ(VC::lensSeparation, 0.064);
    EXPECT_EQ(VC::screenToLensDistance, 0.04);
    EXPECT_EQ(VC::verticalCenter, 0.036);
    EXPECT_EQ(VC::verticalAlignment, VC::POSITION_BOTTOM);
    EXPECT_EQ(VC::distortionK1, 0.3);
    EXPECT_EQ(VC::distortionK2, 0.2);
    EXPECT_EQ(VC::distortionK3, 0.1);
    EXPECT_EQ(VC::distortionK4, 0.05);
    EXPECT_EQ(VC::fovAngles, (std::array<double, 4>{50, 50, 45, 45}));
    EXPECT_EQ(VC::profileFovAngles, VC::fovAngles);
    EXPECT_EQ(VC::buttonType, VC::BUTTON_TOUCH);
    EXPECT_EQ(VC::lensRadius, 0) << "without own extensions the lens radius keeps its reset value";

    // Own extensions are copied.
    CP::hasOwnExtensions = true;
    CP::lensRadius = 0.03;
    CP::chromaBlueScale = 1.01;
    CP::chromaRedScale = 0.99;
    CP::viewHeightMax = 0.07;
    CP::circularVignette = 0.05;
    CP::stereoVignette = 0.1;
    CP::showSplit = false;
    CP::showSplitLine = false;
    CP::noVignetteMax = true;
    // "Saved" goes through the same profile branch as "default", so switching the id also checks
    // that both are wired to it.
    VC::SelectViewer(VC::VIEWER_CUSTOM_SAVED);
    EXPECT_EQ(VC::lensRadius, 0.03);
    EXPECT_EQ(VC::chromaBlueScale, 1.01);
    EXPECT_EQ(VC::chromaRedScale, 0.99);
    EXPECT_EQ(VC::viewHeightMax, 0.07);
    EXPECT_EQ(VC::circularVignette, 0.05);
    EXPECT_EQ(VC::stereoVignette, 0.1);
    EXPECT_FALSE(VC::showSplit);
    EXPECT_FALSE(VC::showSplitLine);
    EXPECT_TRUE(VC::noVignetteMax);

    // A centred profile keeps the vertical centre 0, so the lens axis stays centred.
    CP::verticalAlignment = CP::POSITION_CENTER;
    VC::SelectViewer(VC::VIEWER_DEFAULT);
    // The profile still has its tray distance of 0.036. With centred alignment that number is
    // ignored, not cleared.
    EXPECT_EQ(VC::verticalCenter, 0);
    EXPECT_EQ(VC::verticalAlignment, VC::POSITION_CENTER);

    // Missing coefficients are 0; angles count only in fours.
    CP::distortionCoefficients = {0.25};
    // Three angles cannot be assigned to four sides, so none of them is taken and all four stay
    // -1. The coefficients behave differently: the one that is present is used and the others
    // become 0.
    CP::leftEyeFovAngles = {40, 40, 40};
    VC::SelectViewer(VC::VIEWER_DEFAULT);
    EXPECT_EQ(VC::distortionK1, 0.25);
    EXPECT_EQ(VC::distortionK2, 0);
    EXPECT_EQ(VC::fovAngles, (std::array<double, 4>{-1, -1, -1, -1}));
}

TEST_F(SelectViewerTest, ProfileScaleNoteIsUndone) {
    struct Case {
        const char* vendor;
        double scale;  // 1 = taken unchanged
    };
    // The note is read from the vendor text as a percentage, so 125 becomes the divisor 1.25. A
    // note that gives no usable number leaves the profile unchanged, which the expected scale 1
    // expresses.
    const Case cases[] = {
        {"Maker (Scanned by 'Tessaric' - scaling 125 %)", 1.25},
        {"Maker (Scanned by 'Tessaric' - scaling 98.5 %)", 0.985},
        {"Maker", 1},
        {"Maker - scaling  %)", 1},       // no number
        {"Maker - scaling 5 %)", 1},      // 0.05 is outside (0.1, 10)
        {"Maker - scaling 1000 %)", 1},   // 10 is outside
        {"Maker - scaling 1.2.5 %)", 1},  // no number
    };
    for (const Case& c : cases) {
        LoadProfileFields();
        // Has to follow LoadProfileFields(), which sets the vendor to "Maker" and would erase the
        // note.
        CP::vendor = c.vendor;
        VC::SelectViewer(VC::VIEWER_DEFAULT);
        SCOPED_TRACE(c.vendor);
        // Lengths are divided by the scale, and each coefficient by s2 once more than the one
        // before it. At 125 % the lens separation becomes 0.064 / 1.25 = 0.0512 and K1 becomes 0.3
        // / 1.5625 = 0.192.
        const double s2 = c.scale * c.scale;
        EXPECT_DOUBLE_EQ(VC::lensSeparation, 0.064 / c.scale);
        EXPECT_DOUBLE_EQ(VC::verticalCenter, 0.036 / c.scale);
        EXPECT_DOUBLE_EQ(VC::screenToLensDistance, 0.04 / c.scale);
        EXPECT_DOUBLE_EQ(VC::distortionK1, 0.3 / s2);
        EXPECT_DOUBLE_EQ(VC::distortionK2, 0.2 / (s2 * s2));
        EXPECT_DOUBLE_EQ(VC::distortionK3, 0.1 / (s2 * s2 * s2));
        EXPECT_DOUBLE_EQ(VC::distortionK4, 0.05 / (s2 * s2 * s2 * s2));
    }
}

TEST_F(SelectViewerTest, ProfileValuesThatAreNoNumbersAreNotTaken) {
    // Leaves a known finite distance behind. An infinite profile distance is not taken, so this
    // one has to survive the next selection.
    VC::SelectViewer(VC::VIEWER_CARDBOARD);
    const double distance = VC::screenToLensDistance;
    LoadProfileFields();
    CP::interLensDistance = NOT_A_NUMBER;
    CP::screenToLensDistance = INF;
    CP::trayToLensDistance = -INF;
    CP::distortionCoefficients = {NOT_A_NUMBER, INF, 0.1};
    CP::leftEyeFovAngles = {NOT_A_NUMBER, 50, INF, 40};
    CP::primaryButton = 9;
    CP::verticalAlignment = 7;
    CP::hasOwnExtensions = true;
    CP::lensRadius = NOT_A_NUMBER;
    CP::chromaBlueScale = INF;
    CP::stereoVignette = NOT_A_NUMBER;
    VC::SelectViewer(VC::VIEWER_DEFAULT);
    EXPECT_EQ(VC::lensSeparation, 0.063);
    EXPECT_EQ(VC::screenToLensDistance, distance);
    EXPECT_EQ(VC::verticalCenter, 0);
    // The unknown alignment 7 ends as centred here because the vertical centre fell back to 0.
    // Further down the same 7 meets a usable centre of 0.036 and becomes the bottom edge.
    EXPECT_EQ(VC::verticalAlignment, VC::POSITION_CENTER);
    EXPECT_EQ(VC::distortionK1, 0);
    EXPECT_EQ(VC::distortionK2, 0);
    // Each coefficient is judged on its own: the finite third one is taken although the two before
    // it are dropped.
    EXPECT_EQ(VC::distortionK3, 0.1);
    // Four entries are present, so the list counts, and only the entries that are no finite
    // numbers become -1.
    EXPECT_EQ(VC::fovAngles, (std::array<double, 4>{-1, 50, -1, 40}));
    EXPECT_EQ(VC::buttonType, VC::BUTTON_NONE);
    EXPECT_EQ(VC::lensRadius, 0);
    EXPECT_EQ(VC::chromaBlueScale, 1);
    EXPECT_EQ(VC::stereoVignette, 0.125);

    // An alignment outside the known ones counts as the bottom edge.
    LoadProfileFields();
    CP::verticalAlignment = 7;
    VC::SelectViewer(VC::VIEWER_DEFAULT);
    EXPECT_EQ(VC::verticalAlignment, VC::POSITION_BOTTOM);
    EXPECT_EQ(VC::verticalCenter, 0.036);

    // A distance outside [0.01, 0.1] m is clamped.
    for (auto [given, expected] : {std::pair{0.5, 0.1}, std::pair{0.001, 0.01}, std::pair{-1.0, 0.01}}) {
        // The profile is reloaded for each pair. A finite distance is clamped, even a negative one
        // (-1.0 gives 0.01), unlike the infinite one above, which is ignored.
        LoadProfileFields();
        CP::screenToLensDistance = given;
        VC::SelectViewer(VC::VIEWER_DEFAULT);
        EXPECT_EQ(VC::screenToLensDistance, expected) << given;
    }
}

TEST_F(SelectViewerTest, SnapshotHoldsTheLoadedValues) {
    VC::customEyeSeparation = 0.065;
    VC::customVerticalCenter = 0.03;
    VC::SelectViewer(VC::VIEWER_CUSTOM);
    EXPECT_EQ(VC::snapLensSeparation, VC::lensSeparation);
    EXPECT_EQ(VC::snapEyeSeparation, 0.065);
    EXPECT_EQ(VC::snapK1, VC::distortionK1);
    EXPECT_EQ(VC::snapScreenToLens, VC::screenToLensDistance);
    // The snapshot's tray distance holds the loaded vertical centre, here the custom 0.03.
    EXPECT_EQ(VC::snapTrayToLens, 0.03);
    EXPECT_EQ(VC::snapAlignment, VC::POSITION_BOTTOM);
    EXPECT_EQ(VC::snapViewHeightMax, 0.08);

    for (std::string_view id : PRESET_IDS) {
        VC::SelectViewer(id);
        const std::string block = VC::CustomViewerSettingsText();
        // This list and the one after the restore are compared by index, so both need the same
        // fields in the same order.
        const double values[] = {VC::lensSeparation, VC::distortionK1,      VC::distortionK2,
                                 VC::distortionK3,   VC::distortionK4,      VC::chromaBlueScale,
                                 VC::chromaRedScale, VC::stereoVignette,    VC::screenToLensDistance,
                                 VC::verticalCenter, VC::verticalCenterMax, VC::lensRadius,
                                 VC::viewHeightMax,  VC::eyeSeparation};
        // The 123 stands out from real lens values, so a field that RestoreParams skips cannot
        // pass by chance. The fields not overwritten here check that restoring leaves them as
        // loaded.
        VC::lensSeparation = VC::distortionK1 = VC::screenToLensDistance = VC::lensRadius = 123;
        VC::verticalAlignment = VC::POSITION_UNDEFINED;
        VC::RestoreParams();
        const double after[] = {VC::lensSeparation, VC::distortionK1,      VC::distortionK2,
                                VC::distortionK3,   VC::distortionK4,      VC::chromaBlueScale,
                                VC::chromaRedScale, VC::stereoVignette,    VC::screenToLensDistance,
                                VC::verticalCenter, VC::verticalCenterMax, VC::lensRadius,
                                VC::viewHeightMax,  VC::eyeSeparation};
        for (std::size_t i = 0; i < std::size(values); ++i) {
            EXPECT_EQ(after[i], values[i]) << id << " value " << i;
        }
        EXPECT_NE(VC::verticalAlignment, VC::POSITION_UNDEFINED) << id;
        // Neither the overwriting nor the restore may change the settings text, which has to equal
        // the one taken right after the selection.
        EXPECT_EQ(VC::CustomViewerSettingsText(), block);
    }
}

TEST_F(SelectViewerTest, EveryPresetGivesAFiniteLayout) {
    struct Screen {
        int width, height;
        double dpi;
        bool rotated, flipped;
        int texture;
    };
    // The screens cover both rotations and both flips, a portrait size marked as not rotated,
    // small and large resolutions, and a texture size of 0.
    const Screen screens[] = {
        {2560, 1440, 530, false, false, 1024}, {1440, 2560, 530, true, false, 1024},
        {2560, 1440, 530, false, true, 2048},  {1440, 2560, 530, true, true, 2048},
        {1080, 1920, 400, false, false, 0},    {800, 480, 160, false, true, 512},
        {3840, 2160, 800, true, false, 4096},
    };
    for (const Screen& screen : screens) {
        for (std::string_view id : PRESET_IDS) {
            // Comes before the screen and the viewer fields are set, so that each layout starts
            // from the same state and depends on no preset tried earlier.
            ResetAll();
            SetScreen(screen.width, screen.height, screen.dpi, screen.rotated);
            VC::landscapeFlipped = screen.flipped;
            VC::renderTextureSize = screen.texture;
            VC::SelectViewer(id);
            // The layout is computed from the loaded fields, so it has to follow the selection.
            VC::ComputeVrLayout(screen.width, screen.height);
            SCOPED_TRACE(std::string(id) + " on " + std::to_string(screen.width) + "x" +
                         std::to_string(screen.height));
            // Presets can load zeros, such as the width limit of cardboard or the lens radius of
            // dive. A division by one of them would show up here as infinity or NaN.
            for (double value :
                 {VC::eyeViewportWidth, VC::eyeViewportHeight, VC::extentAbovePx, VC::extentBelowPx,
                  VC::extentOuterPx, VC::extentInnerPx, VC::verticalAsymmetry, VC::leftViewportOffset,
                  VC::rightViewportOffset, VC::viewportSpanPx, VC::lensRadiusMax, VC::angularWidth,
                  VC::angularHeight, VC::fovBelow, VC::eyeCenterY, VC::polyC1, VC::polyC2,
                  VC::lensRadiusDistortedPx}) {
                EXPECT_TRUE(std::isfinite(value));
            }
            for (double constant : VC::lensShaderConstants) {
                EXPECT_TRUE(std::isfinite(constant));
            }
            // Finite values can still be useless, so the viewport also needs at least one pixel of
            // height, and the angle and the menu tiles a positive size.
            EXPECT_GE(VC::eyeViewportHeight, 1);
            EXPECT_GT(VC::angularHeight, 0);
            EXPECT_GT(VC::vrMenuTileSize, 0);
        }
    }
}

}  // namespace
