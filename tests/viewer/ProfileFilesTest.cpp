// The phone's profile (the extension's URL and the shared file under the device storage), one stored file,
// saving the phone's profile, and the two viewer lists.
#include "ProfileFixture.h"

#include <optional>

namespace {

using CP = CardboardParams;

class ProfileFilesTest : public ProfileFixture {
protected:
    void PutShared(std::string_view androidPath, const std::string& bytes) {
        WriteFile(DevicePath(androidPath), bytes);
    }
};

TEST_F(ProfileFilesTest, TheExtensionsProfileComesFirst) {
    ext->viewerParams.Set(CP::ProfileUrlPrefix() + std::string(CP::LANDING_PROFILE_TEXT));
    PutShared(CP::CARDBOARD_PATH_4, ForeignViewer("Shared", "File").StoredText());
    EXPECT_TRUE(CP::ReadPhoneProfile());
    EXPECT_TRUE(LogContains("Google VR Params: Found"));
    EXPECT_EQ(CP::vendor, "Google, Inc.");

    // A URL that fails shows its dialog, and the shared file is read next.
    CP::Reset();
    ext->viewerParams.Set("http://example.com/cardboard/cfg?p=AAAA");
    EXPECT_TRUE(CP::ReadPhoneProfile());
    EXPECT_NE(Slot(), nullptr);
    EXPECT_EQ(CP::vendor, "Shared");

    // No URL: said so, and the shared file is read.
    CP::Reset();
    platform::ClearLog();
    ext->viewerParams.Set("");
    EXPECT_TRUE(CP::ReadPhoneProfile());
    EXPECT_TRUE(LogContains("Google VR Params: None, skipping"));
    EXPECT_EQ(CP::model, "File");
    EXPECT_TRUE(CP::phoneParamsChecked);

    // Until the shell clears the flag, a second call reads nothing.
    const int asked = ExtensionCalls("GetViewerParams");
    CP::vendor = "untouched";
    EXPECT_FALSE(CP::ReadPhoneProfile());
    EXPECT_EQ(ExtensionCalls("GetViewerParams"), asked);
    EXPECT_EQ(CP::vendor, "untouched");
}

TEST_F(ProfileFilesTest, TheFirstOfThreePathsThatExistsElseTheFourth) {
    const std::string_view paths[] = {CP::CARDBOARD_PATH_1, CP::CARDBOARD_PATH_2, CP::CARDBOARD_PATH_3};
    EXPECT_EQ(DevicePath(CP::CARDBOARD_PATH_1),
              work / "storage/device/storage/emulated/0/Cardboard/current_device_params");
    for (int present = 0; present < 8; ++present) {
        SCOPED_TRACE(present);
        std::filesystem::remove_all(work / "storage/device");
        PutShared(CP::CARDBOARD_PATH_4, ForeignViewer("V4", "M").StoredText());
        std::string expected = "V4";
        for (int i = 2; i >= 0; --i) {
            if ((present & (1 << i)) == 0) continue;
            const std::string vendor = "V" + std::to_string(i + 1);
            PutShared(paths[i], ForeignViewer(vendor, "M").StoredText());
            expected = vendor;
        }
        CP::Reset();
        EXPECT_TRUE(CP::ReadPhoneProfile());
        EXPECT_EQ(CP::vendor, expected);
    }

    // Path 4 alone, and no file at all.
    std::filesystem::remove_all(work / "storage/device");
    CP::Reset();
    EXPECT_FALSE(CP::ReadPhoneProfile());
    EXPECT_TRUE(LogContains("Unable to read cardboard file: "));
    EXPECT_FALSE(CP::paramsValid);
}

TEST_F(ProfileFilesTest, BadSharedFilesAreReadErrors) {
    struct Case {
        const char* what;
        std::string bytes;
        bool validCleared;  // decoding began, so the profile is no longer complete
    };
    std::string wrongMark = ForeignViewer("New", "New").StoredText();
    wrongMark[3] = 0x2C;
    std::string oversized = ForeignViewer("New", "New").StoredText();
    oversized.resize(CP::MAX_PROFILE_FILE_BYTES + 1, '\0');
    const Case cases[] = {
        {"shorter than 8 bytes", std::string("\x35\x58\x7A\x2B\x00\x00\x00", 7), true},
        {"wrongly marked", wrongMark, true},
        {"oversized", oversized, false},
        {"cut inside a field", ForeignViewer("New", "New").StoredText().substr(0, 20), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CP::Reset();
        ASSERT_TRUE(CP::DecodeProfile(ForeignViewer("Old", "Old").Stored()));
        CP::phoneParamsChecked = false;
        platform::ClearLog();
        PutShared(CP::CARDBOARD_PATH_4, c.bytes);
        EXPECT_FALSE(CP::ReadPhoneProfile());
        EXPECT_TRUE(LogContains("Unable to read cardboard file: "));
        EXPECT_EQ(CP::vendor, "Old");
        EXPECT_EQ(CP::paramsValid, !c.validCleared);
    }
}

TEST_F(ProfileFilesTest, APathThatCannotBeTestedIsLogged) {
    // A loop of links makes the test for the first path fail: nothing is read, and nothing is written.
    std::filesystem::create_directories(work / "storage/device");
    std::filesystem::create_directory_symlink("storage", work / "storage/device/storage");
    EXPECT_FALSE(CP::ReadPhoneProfile());
    EXPECT_TRUE(LogContains("Unable to read resolve path of the cardboard file: "));

    CP::SetDefaultParams();
    EXPECT_FALSE(CP::SavePhoneProfile());
    EXPECT_TRUE(LogContains("Unable to resolve path for the cardboard file: "));
    EXPECT_EQ(ExtensionCalls("SetViewerParams"), 0);
}

TEST_F(ProfileFilesTest, SavingThePhonesProfile) {
    // A profile with own values, or none complete, never reaches the phone.
    CP::SetDefaultParams();
    CP::hasOwnExtensions = true;
    EXPECT_FALSE(CP::SavePhoneProfile());
    CP::hasOwnExtensions = false;
    CP::paramsValid = false;
    EXPECT_FALSE(CP::SavePhoneProfile());
    EXPECT_FALSE(std::filesystem::exists(work / "storage/device"));
    EXPECT_EQ(ExtensionCalls("SetViewerParams"), 0);

    // A normal save: path 4 with its folder made, the full URL kept and handed to the extension.
    CP::paramsValid = true;
    CP::vendor = "Saved maker";
    ASSERT_TRUE(CP::SavePhoneProfile());
    const std::filesystem::path file = DevicePath(CP::CARDBOARD_PATH_4);
    EXPECT_TRUE(std::filesystem::is_directory(file.parent_path()));
    EXPECT_TRUE(CP::lastEncodedParams.starts_with(CP::ProfileUrlPrefix()));
    ASSERT_EQ(ExtensionCalls("SetViewerParams"), 1);
    EXPECT_EQ(ext->calls.back().args, std::vector<std::string>{CP::lastEncodedParams});
    CP::Reset();
    ASSERT_TRUE(CP::ReadPhoneProfile());
    EXPECT_EQ(CP::vendor, "Saved maker");

    // The next read finds it where it was written, also on another of the paths.
    PutShared(CP::CARDBOARD_PATH_2, ForeignViewer("Two", "M").StoredText());
    CP::SetDefaultParams();
    CP::vendor = "Into path 2";
    ASSERT_TRUE(CP::SavePhoneProfile());
    CP::Reset();
    ASSERT_TRUE(CP::ReadPhoneProfile());
    EXPECT_EQ(CP::vendor, "Into path 2");
}

TEST_F(ProfileFilesTest, AFailedSaveKeepsTheOldFileAndStillTellsThePhone) {
    const std::string old = ForeignViewer("Old", "Old").StoredText();
    PutShared(CP::CARDBOARD_PATH_1, old);
    CP::SetDefaultParams();
    CP::vendor = "New";
    platform::fs::InjectFault(platform::fs::Fault::Write);
    EXPECT_FALSE(CP::SavePhoneProfile());
    EXPECT_TRUE(LogContains("Unable to write cardboard file: "));
    EXPECT_EQ(ReadFile(DevicePath(CP::CARDBOARD_PATH_1)), old);
    EXPECT_EQ(ExtensionCalls("SetViewerParams"), 1);

    // A profile that cannot be encoded writes nothing and tells nobody.
    CP::interLensDistance = PROFILE_NAN;
    EXPECT_FALSE(CP::SavePhoneProfile());
    EXPECT_EQ(ExtensionCalls("SetViewerParams"), 1);
    EXPECT_EQ(ReadFile(DevicePath(CP::CARDBOARD_PATH_1)), old);
}

TEST_F(ProfileFilesTest, AddingToTheLists) {
    // Nothing without a complete profile.
    EXPECT_FALSE(CP::AddScannedViewer());
    EXPECT_FALSE(CP::AddSavedViewer());
    EXPECT_TRUE(CP::scannedViewers.empty() && CP::savedViewers.empty());

    // ";" becomes "_" in the fields themselves; the scan mark and what follows it are cut.
    CP::SetDefaultParams();
    CP::model = "Model;2";
    CP::vendor = "Maker;Inc (Scanned by 'Tessaric' - scaling 102 %)";
    ASSERT_TRUE(CP::AddScannedViewer());
    EXPECT_EQ(CP::model, "Model_2");
    EXPECT_EQ(CP::vendor, "Maker_Inc");
    ASSERT_EQ(CP::scannedViewers.size(), 1u);
    const ViewerProfileEntry entry = CP::scannedViewers.front();
    EXPECT_EQ(entry.model, "Model_2");
    EXPECT_EQ(entry.vendor, "Maker_Inc");
    EXPECT_EQ(entry.params, CP::lastEncodedParams);
    EXPECT_FALSE(entry.params.starts_with("http")) << "lists keep the bare text";

    // The entry parses back into the profile.
    const auto scanned = CP::scannedViewers;
    CP::Reset();
    CP::scannedViewers = scanned;
    ASSERT_TRUE(CP::ParseProfileUrl(CP::ProfileUrlPrefix() + entry.params));
    EXPECT_EQ(CP::vendor, "Maker_Inc");
    EXPECT_EQ(CP::model, "Model_2");

    // A viewer listed already, in either list, is refused; at the end with atFront false.
    EXPECT_FALSE(CP::AddScannedViewer());
    ASSERT_TRUE(CP::AddSavedViewer());
    CP::model = "Second";
    ASSERT_TRUE(CP::AddSavedViewer(false));
    EXPECT_FALSE(CP::AddSavedViewer());
    EXPECT_EQ(CP::savedViewers.back().model, "Second");
    CP::scannedViewers.clear();
    CP::model = "Model_2";
    EXPECT_FALSE(CP::AddScannedViewer()) << "saved under the same model and vendor";

    // An unset model is listed as "none".
    CP::model.reset();
    ASSERT_TRUE(CP::AddScannedViewer(false));
    EXPECT_EQ(CP::scannedViewers.back().model, "none");
    EXPECT_EQ(CP::model, "none");

    // A profile that cannot be encoded is not listed.
    CP::model = "Broken";
    CP::screenToLensDistance = PROFILE_NAN;
    EXPECT_FALSE(CP::AddSavedViewer());
    EXPECT_EQ(CP::savedViewers.size(), 2u);
}

}  // namespace
