/*
 * Checks how selecting a viewer takes in the phone's profile and how exporting sends one out. The
 * first fixture replaces the codec's entry points with lambdas that count calls; the second runs
 * the real codec on files and URLs. On selection, a foreign profile becomes the default viewer,
 * unless it matches the viewer in use or carries this system's mark. On export, values go from VC
 * into CP and are saved only when both flags are false. VC and CP are shared static state, so the
 * order matters: select, lay out, then export.
 */
#include "ProfileFixture.h"

#include <optional>

namespace {

using VC = ViewerConfig;
using CP = CardboardParams;

// A phone and a profile codec scripted through the codec's seam: the phone holds one profile, list entries
// parse into the names they carry, and additions follow the list rules.
class ProfileExchangeTest : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        Script();
    }

    // Zeroes the counters and installs the hooks. A test that calls ResetAll() calls this again
    // before it goes on, so that the hooks are in place and its counts start from 0.
    void Script() {
        CountOutgoingCalls();
        reads = parses = saves = 0;
        auto& calls = CP::codecCalls;
        calls.readPhoneProfile = [this] {
            ++reads;
            if (!phone) {
                return false;
            }
            Decode(*phone);
            return true;
        };
        calls.parseProfileUrl = [this](const std::string& url) {
            ++parses;
            // The params text serves as the key: a URL matches when it is the prefix followed by
            // an entry's params. Scanned entries are searched before saved ones, and the first
            // match is decoded.
            for (const auto* list : {&CP::scannedViewers, &CP::savedViewers}) {
                for (const ViewerProfileEntry& entry : *list) {
                    if (url == CP::ProfileUrlPrefix() + entry.params) {
                        Decode(entry);
                        return true;
                    }
                }
            }
            return false;
        };
        calls.addScannedViewer = [this](bool atFront) {
            EXPECT_TRUE(atFront);
            for (const auto* list : {&CP::scannedViewers, &CP::savedViewers}) {
                for (const ViewerProfileEntry& entry : *list) {
                    // Model and vendor together identify a viewer. A duplicate in either list is
                    // refused with false, which is how the caller learns that the profile was
                    // already known.
                    if (entry.model == CP::model.value_or("") && entry.vendor == CP::vendor) {
                        return false;
                    }
                }
            }
            // The new entry goes to the front with "NEW" as its params, so a later parse of the
            // prefix plus "NEW" finds it.
            CP::scannedViewers.insert(CP::scannedViewers.begin(),
                                      {CP::model.value_or(""), CP::vendor, "NEW"});
            return true;
        };
        calls.savePhoneProfile = [this] {
            ++saves;
            return true;
        };
    }

    // Only the names come from the entry; the numbers are the same for each profile and differ
    // from the presets. A lens separation of 0.061 therefore proves that a profile was loaded,
    // where the Cardboard v2 preset would give 0.062. The profile counts as foreign until the code
    // under test decides otherwise.
    static void Decode(const ViewerProfileEntry& entry) {
        CP::model = entry.model;
        CP::vendor = entry.vendor;
        CP::interLensDistance = 0.061;
        CP::screenToLensDistance = 0.041;
        CP::trayToLensDistance = 0.035;
        CP::distortionCoefficients = {0.3, 0.1};
        CP::leftEyeFovAngles = {45, 45, 45, 45};
        CP::verticalAlignment = CP::POSITION_BOTTOM;
        CP::primaryButton = CP::BUTTON_MAGNET;
        CP::hasOwnExtensions = false;
        CP::foreignParams = true;
        CP::paramsValid = true;
    }

    std::optional<ViewerProfileEntry> phone;
    int reads = 0;
    int parses = 0;
    int saves = 0;
};

TEST_F(ProfileExchangeTest, ProfileWrittenByThisSystemIsNotForeign) {
    for (std::string_view mark : {VC::DEF_OWN_SETTING, VC::OWN_SETTING}) {
        ResetAll();
        Script();
        phone = ViewerProfileEntry{"Google Cardboard", "Google, Inc. (" + std::string(mark) + ")", ""};
        CP::scannedViewers = {{"M1", "V1", "P1"}};
        VC::SelectViewer(VC::VIEWER_CARDBOARD);
        EXPECT_EQ(reads, 1);
        // The scripted read has just set this to true, so false means that the mark in the vendor
        // text was recognised.
        EXPECT_FALSE(CP::foreignParams) << mark;
        EXPECT_EQ(VC::currentViewer, VC::VIEWER_CARDBOARD);
        EXPECT_EQ(CP::scannedViewers.size(), 1u);
        EXPECT_EQ(rebuilds, 0);
        EXPECT_EQ(VC::distortionK1, 0.43484) << "the preset is loaded";
    }
}

TEST_F(ProfileExchangeTest, NewForeignProfileBecomesTheDefaultViewer) {
    phone = ViewerProfileEntry{"Other", "Other maker", ""};
    // The viewer asked for here loses to the profile found on the phone, which is why the checks
    // expect the default viewer.
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    EXPECT_EQ(VC::currentViewer, VC::VIEWER_DEFAULT);
    ASSERT_EQ(CP::scannedViewers.size(), 1u);
    EXPECT_EQ(CP::scannedViewers.front().model, "Other");
    EXPECT_EQ(VC::viewerModel, "Other");
    EXPECT_EQ(VC::viewerVendor, "Other maker");
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(VC::profileChanged);
    EXPECT_EQ(VC::lensSeparation, 0.061) << "the profile is loaded";
    EXPECT_EQ(VC::buttonType, VC::BUTTON_MAGNET);
}

TEST_F(ProfileExchangeTest, PhoneStillHoldingTheViewerInUseChangesNothing) {
    phone = ViewerProfileEntry{"Other", "Other maker", ""};
    // The names in use equal the phone's, so the profile is nothing new and the selected preset
    // stays.
    VC::viewerModel = "Other";
    VC::viewerVendor = "Other maker";
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    EXPECT_EQ(VC::currentViewer, VC::VIEWER_CARDBOARD_V2);
    EXPECT_TRUE(CP::scannedViewers.empty());
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(ProfileExchangeTest, ForeignProfileAlreadyListedWhileTheFirstEntryIsInUse) {
    CP::scannedViewers = {{"M1", "V1", "P1"}, {"M2", "V2", "P2"}};
    VC::currentViewer = std::string(VC::VIEWER_DEFAULT);
    VC::viewerModel = "M1";
    VC::viewerVendor = "V1";
    // Second in the list, not the one in use: the phone's read puts M2 into CP, and the first
    // entry has to be parsed again to get M1 back.
    phone = ViewerProfileEntry{"M2", "V2", ""};
    VC::SelectViewer(VC::VIEWER_DEFAULT);
    EXPECT_EQ(VC::currentViewer, VC::VIEWER_DEFAULT);
    EXPECT_EQ(CP::scannedViewers.size(), 2u);
    EXPECT_EQ(CP::scannedViewers.front().model, "M1");
    EXPECT_EQ(rebuilds, 0);
    EXPECT_FALSE(VC::profileChanged);
    EXPECT_EQ(VC::viewerModel, "M1") << "the first entry was parsed again";
    EXPECT_GE(parses, 1);

    // A foreign profile read while another preset is in use changes the viewer and rebuilds the menu.
    VC::SelectViewer(VC::VIEWER_GEAR_VR);
    EXPECT_EQ(VC::currentViewer, VC::VIEWER_DEFAULT);
    // The total of both selections; the first one added nothing, so this rebuild belongs to the
    // change of viewer.
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(ProfileExchangeTest, ExportedNames) {
    struct Case {
        std::string_view viewer;
        bool keepScale, withOwnSettings;
        const char* model;
        const char* vendor;
    };
    // The presets export their own names, whatever was typed. The custom viewer hides the typed
    // names behind a general text only when both flags are false; either flag brings them out. The
    // saved custom viewer exports them as they are. The default viewer adds its note about
    // scanning only in the plain export, the one that is saved.
    const Case cases[] = {
        {VC::VIEWER_CARDBOARD, false, false, "Google Cardboard", "Google, Inc. (Measured by 'Tessaric')"},
        {VC::VIEWER_CARDBOARD, true, false, "Google Cardboard", "Google, Inc. (Measured by 'Tessaric')"},
        {VC::VIEWER_GEAR_VR, false, true, "Gear VR", "Samsung (Measured by 'Tessaric')"},
        {VC::VIEWER_CUSTOM, false, false, "Custom", "(Viewer settings by 'Tessaric')"},
        {VC::VIEWER_CUSTOM, true, false, "Typed model", "Typed maker"},
        {VC::VIEWER_CUSTOM, false, true, "Typed model", "Typed maker"},
        {VC::VIEWER_CUSTOM_SAVED, false, false, "Typed model", "Typed maker"},
        {VC::VIEWER_DEFAULT, true, false, "Typed model", "Typed maker"},
        {VC::VIEWER_DEFAULT, false, false, "Typed model", "Typed maker (Scanned by 'Tessaric')"},
    };
    for (const Case& c : cases) {
        ResetAll();
        Script();
        VC::SelectViewer(c.viewer);
        // Typed after the selection, because selecting a viewer sets these names itself.
        VC::viewerModel = "Typed model";
        VC::viewerVendor = "Typed maker";
        VC::ExportToProfile(c.keepScale, c.withOwnSettings);
        SCOPED_TRACE(testing::Message() << c.viewer << " " << c.keepScale << c.withOwnSettings);
        EXPECT_EQ(CP::model, std::optional<std::string>(c.model));
        EXPECT_EQ(CP::vendor, c.vendor);
        EXPECT_TRUE(CP::paramsValid);
        EXPECT_EQ(CP::foreignParams, c.viewer == VC::VIEWER_DEFAULT);
        EXPECT_EQ(CP::hasOwnExtensions, c.withOwnSettings);
        EXPECT_EQ(saves, !c.keepScale && !c.withOwnSettings ? 1 : 0);
    }
}

TEST_F(ProfileExchangeTest, PhoneViewModeExportsNothing) {
    VC::SelectViewer(VC::VIEWER_DAYDREAM_MODE);
    // Any export would overwrite this marker, so finding it again shows that the call returned
    // before it wrote the names.
    CP::vendor = "untouched";
    VC::ExportToProfile(false, false);
    EXPECT_EQ(CP::vendor, "untouched");
    EXPECT_FALSE(CP::paramsValid);
    EXPECT_EQ(saves, 0);
}

TEST_F(ProfileExchangeTest, ExportedFields) {
    SetScreen(1920, 1080, 400);
    VC::renderTextureSize = 1024;
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    // The layout has to come before the export, which takes the field of view from it.
    VC::ComputeVrLayout(1920, 1080);
    VC::ExportToProfile(true, true);
    EXPECT_EQ(CP::interLensDistance, 0.062);
    EXPECT_EQ(CP::screenToLensDistance, 0.0419241);
    EXPECT_EQ(CP::trayToLensDistance, 0.035);
    EXPECT_FALSE(CP::hasMagnet);
    EXPECT_EQ(CP::primaryButton, CP::BUTTON_INDIRECT);
    EXPECT_EQ(CP::verticalAlignment, CP::POSITION_BOTTOM);
    EXPECT_EQ(CP::distortionCoefficients, (std::vector<double>{0.30841, 0.21991}));
    EXPECT_EQ(CP::lensRadius, 0.0287);
    EXPECT_EQ(CP::chromaBlueScale, 1.01);
    EXPECT_TRUE(CP::noVignetteMax);
    EXPECT_TRUE(CP::showSplit);
    ASSERT_EQ(CP::leftEyeFovAngles.size(), 4u);
    // The expected number can be followed by hand. The lens edge lies at r = 0.0287 / 0.0419241 =
    // 0.68457; the distortion factor 1 + 0.30841 r^2 + 0.21991 r^4 is 1.19283; their product
    // 0.81658 is the tangent of about 39.23 degrees. All four sides get the same angle.
    for (double angle : CP::leftEyeFovAngles) {
        EXPECT_NEAR(angle, 39.234231914053865, 1e-9) << "half the lens's full field of view";
    }

    // Without a lens radius the angle comes from the render texture's span; four coefficients with k3.
    VC::SelectViewer(VC::VIEWER_VR_BOX);
    VC::landscapeFlipped = true;
    VC::ComputeVrLayout(1920, 1080);
    VC::ExportToProfile(true, false);
    ASSERT_EQ(CP::leftEyeFovAngles.size(), 4u);
    EXPECT_NEAR(CP::leftEyeFovAngles[2], 33.717028482075705, 1e-6);
    EXPECT_FALSE(CP::hasMagnet);
    EXPECT_EQ(CP::trayToLensDistance, 0.04);

    VC::SelectViewer(VC::VIEWER_SHINECON);
    VC::ComputeVrLayout(1920, 1080);
    VC::ExportToProfile(true, false);
    EXPECT_EQ(CP::distortionCoefficients, (std::vector<double>{0.24483, 0.52033, 0.98655, -2.21938}));
    EXPECT_EQ(CP::trayToLensDistance, 0.035) << "a centred axis exports the usual tray distance";
    EXPECT_EQ(CP::verticalAlignment, CP::POSITION_CENTER);

    // A foreign profile's own angles go back out as they came.
    CP::leftEyeFovAngles = {40, 41, 42, 43};
    // Marks the fields in CP as a loaded profile, so that selecting the default viewer uses them.
    CP::paramsValid = true;
    VC::SelectViewer(VC::VIEWER_DEFAULT);
    VC::ExportToProfile(true, false);
    EXPECT_EQ(CP::leftEyeFovAngles, (std::vector<double>{40, 41, 42, 43}));

    // Without a layout there is no angle: the profile goes without.
    ResetAll();
    Script();
    VC::SelectViewer(VC::VIEWER_CARDBOARD);
    VC::ExportToProfile(true, false);
    // The list stays empty here; the encoder is what later fills empty angles with its own value.
    EXPECT_TRUE(CP::leftEyeFovAngles.empty());
    EXPECT_TRUE(LogContains("ViewerConfig: "));
}

TEST_F(ProfileExchangeTest, PhoneProfileIsScaledToThePhonesDensity) {
    struct Case {
        double xdpi;  // with 408 pixels per inch in use
        const char* suffix;
        double scale;
    };
    // The scale is 408 / xdpi: 408 / 400 = 1.02 is noted as 102 %, 408 / 398.0488 = 1.025 as 102.5
    // %. A factor that rounds to 100 % leaves the vendor without any note, while a density that
    // cannot be used keeps the note but drops the percentage.
    const Case cases[] = {
        {408, "", 1},
        {400, " (Scanned by 'Tessaric' - scaling 102 %)", 1.02},
        {416.3265306122449, " (Scanned by 'Tessaric' - scaling 98 %)", 0.98},
        {398.0487804878049, " (Scanned by 'Tessaric' - scaling 102.5 %)", 1.025},
        {407.99, "", 1},  // rounds to 100 %
        {0, " (Scanned by 'Tessaric')", 1},
        {20, " (Scanned by 'Tessaric')", 1},    // 20.4 times: no density the profile could undo
        {5000, " (Scanned by 'Tessaric')", 1},  // 0.08 times
    };
    for (const Case& c : cases) {
        ResetAll();
        Script();
        SetScreen(1920, 1080, 408);
        VC::SelectViewer(VC::VIEWER_DEFAULT);  // the custom viewer's values, without a profile
        VC::ComputeVrLayout(1920, 1080);
        VC::viewerVendor = "Maker";
        CP::screenXdpi = c.xdpi;
        VC::ExportToProfile(false, false);
        SCOPED_TRACE(c.xdpi);
        EXPECT_EQ(CP::vendor, std::string("Maker") + c.suffix);
        // The test for 1 also keeps the row with density 0 away from the division.
        const double m = c.scale == 1 ? 1 : 408 / c.xdpi;
        EXPECT_DOUBLE_EQ(CP::screenToLensDistance, 0.05 * m);
        EXPECT_DOUBLE_EQ(CP::interLensDistance, 0.06 * m);
        EXPECT_DOUBLE_EQ(CP::trayToLensDistance, 0.035 * m);
        EXPECT_EQ(saves, 1);

        // A later read of that profile undoes the scaling.
        CP::paramsValid = true;
        CP::hasOwnExtensions = false;
        VC::SelectViewer(VC::VIEWER_DEFAULT);
        // At 400 the export wrote 0.06 * 1.02 = 0.0612, and loading gives 0.06 again. Multiplying
        // and dividing may leave a rounding error in the last digits, hence the tolerance.
        EXPECT_NEAR(VC::lensSeparation, 0.06, 1e-15);
        EXPECT_NEAR(VC::screenToLensDistance, 0.05, 1e-15);
    }

    // Other viewers are scaled without a note.
    ResetAll();
    Script();
    SetScreen(1920, 1080, 408);
    VC::SelectViewer(VC::VIEWER_CARDBOARD);
    VC::ComputeVrLayout(1920, 1080);
    CP::screenXdpi = 400;
    VC::ExportToProfile(false, false);
    EXPECT_EQ(CP::vendor, "Google, Inc. (Measured by 'Tessaric')");
    // The first coefficient belongs to the square of the radius and the second to its fourth
    // power, so they scale by 1.02^2 = 1.0404 and 1.02^4 = 1.0824: 0.43484 becomes about 0.45241.
    EXPECT_DOUBLE_EQ(CP::distortionCoefficients[0], 0.43484 * 1.02 * 1.02);
    EXPECT_DOUBLE_EQ(CP::distortionCoefficients[1], -0.00458 * 1.02 * 1.02 * 1.02 * 1.02);

    // With either flag nothing is scaled or saved.
    CP::screenXdpi = 400;
    VC::ExportToProfile(true, false);
    // The preset's number again, although the export before it left a scaled one in CP: an export
    // starts from the viewer's values and not from the last profile.
    EXPECT_EQ(CP::screenToLensDistance, 0.0446571);
    EXPECT_EQ(saves, 1);
}

TEST_F(ProfileExchangeTest, ApplyViewerSelectsLaysOutAndDropsTheEyeViews) {
    SetScreen(1920, 1080, 400);
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    // Differs from the preset, so 0.062 afterwards shows that the viewer was loaded anew.
    VC::lensSeparation = 0.07;
    VC::ApplyViewer();
    EXPECT_EQ(VC::lensSeparation, 0.062);
    EXPECT_GT(VC::eyeViewportHeight, 1);
    EXPECT_EQ(drops, 1);
}

// The same exchange through the real codec: the phone's shared file under the device storage, list entries
// that decode, and the file an export writes.
class PhoneProfileExchangeTest : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        CountOutgoingCalls();
        SetScreen(1920, 1080, 400);
    }

    static ViewerProfileEntry Entry(std::string_view vendor, std::string_view model, float interLens) {
        // The arguments come as vendor, model, but the entry stores the model first. Its params
        // are the bare message in base64url, without the sentinel and length that a file has.
        return {std::string(model), std::string(vendor),
                CP::EncodeBase64Url(ForeignViewer(vendor, model, interLens).bytes)};
    }
};

TEST_F(PhoneProfileExchangeTest, AForeignViewerOnThePhoneBecomesTheDefaultViewer) {
    WriteFile(DevicePath(CP::CARDBOARD_PATH_4), ForeignViewer("Other maker", "Other", 0.064f).StoredText());
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    EXPECT_TRUE(LogContains("Google VR Params: None, skipping"));
    EXPECT_EQ(VC::currentViewer, VC::VIEWER_DEFAULT);
    ASSERT_EQ(CP::scannedViewers.size(), 1u);
    EXPECT_EQ(CP::scannedViewers[0].model, "Other");
    EXPECT_EQ(CP::scannedViewers[0].vendor, "Other maker");
    EXPECT_EQ(rebuilds, 1);
    // The lens layout follows the file's values.
    EXPECT_EQ(VC::lensSeparation, AsFloat(0.064));
    EXPECT_EQ(VC::screenToLensDistance, AsFloat(0.039));
    EXPECT_EQ(VC::buttonType, VC::BUTTON_TOUCH);
    EXPECT_EQ(VC::viewerModel, "Other");
}

TEST_F(PhoneProfileExchangeTest, AProfileThisSystemWroteIsNotForeign) {
    const std::string vendor = "Google, Inc. (" + std::string(VC::DEF_OWN_SETTING) + ")";
    WriteFile(DevicePath(CP::CARDBOARD_PATH_1), ForeignViewer(vendor, "Google Cardboard").StoredText());
    VC::SelectViewer(VC::VIEWER_CARDBOARD_V2);
    EXPECT_EQ(VC::currentViewer, VC::VIEWER_CARDBOARD_V2);
    EXPECT_TRUE(CP::scannedViewers.empty());
    EXPECT_FALSE(CP::foreignParams);
    EXPECT_EQ(VC::lensSeparation, 0.062) << "the preset";
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(PhoneProfileExchangeTest, AListedForeignViewerChangesNothingWhileTheFirstEntryIsInUse) {
    // The two distances differ, so the lens separation at the end tells which entry was decoded
    // last: 0.061 for the first, 0.065 for the one on the phone.
    CP::scannedViewers = {Entry("V1", "M1", 0.061f), Entry("V2", "M2", 0.065f)};
    VC::currentViewer = std::string(VC::VIEWER_DEFAULT);
    VC::viewerModel = "M1";
    VC::viewerVendor = "V1";
    WriteFile(DevicePath(CP::CARDBOARD_PATH_4), ForeignViewer("V2", "M2", 0.065f).StoredText());
    const auto listed = CP::scannedViewers;
    VC::SelectViewer(VC::VIEWER_DEFAULT);
    EXPECT_EQ(VC::currentViewer, VC::VIEWER_DEFAULT);
    EXPECT_EQ(CP::scannedViewers, listed);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_FALSE(VC::profileChanged);
    EXPECT_EQ(VC::viewerModel, "M1");
    EXPECT_EQ(VC::lensSeparation, AsFloat(0.061)) << "the first entry was decoded and is in use";
}

TEST_F(PhoneProfileExchangeTest, AnExportReachesTheSharedFileAndTheExtension) {
    VC::SelectViewer(VC::VIEWER_CARDBOARD);
    VC::ComputeVrLayout(1920, 1080);
    VC::ExportToProfile(false, false);
    // Copies, because CP::Reset() in the loop below discards the exported fields they are compared
    // with.
    const std::string vendor = CP::vendor;
    const double interLens = CP::interLensDistance;
    const std::vector<double> coefficients = CP::distortionCoefficients;
    // Fatal on failure, since calls.back() needs a recorded call.
    ASSERT_EQ(ExtensionCalls("SetViewerParams"), 1);
    const std::string url = ext->calls.back().args.at(0);
    EXPECT_EQ(url, CP::lastEncodedParams);

    for (bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile);
        // Emptied before each route, so the fields can only come from the file or the URL and not
        // from the export.
        CP::Reset();
        ASSERT_TRUE(fromFile ? CP::ReadProfileFile(DevicePath(CP::CARDBOARD_PATH_4))
                             : CP::ParseProfileUrl(url));
        EXPECT_EQ(CP::model, "Google Cardboard");
        EXPECT_EQ(CP::vendor, vendor);
        EXPECT_EQ(CP::interLensDistance, AsFloat(interLens));
        ASSERT_EQ(CP::distortionCoefficients.size(), coefficients.size());
        EXPECT_EQ(CP::distortionCoefficients[0], AsFloat(coefficients[0]));
        EXPECT_FALSE(CP::hasOwnExtensions);
    }

    // With own values nothing goes to the phone.
    VC::ExportToProfile(false, true);
    // Still 1, the call of the first export: the count is a total and this export added none.
    EXPECT_EQ(ExtensionCalls("SetViewerParams"), 1);
}

}  // namespace
