/*
 * These tests take the custom viewer's settings through text and back: ViewerConfig writes its
 * fields as lines of the form KEY = value, and ReadBlock feeds such lines in again. ReadBlock
 * keeps the order that reading needs, which is begin, then each line, then finish, and the finish
 * step settles the selected viewer. The tests then look at the fields, the log, the number of menu
 * rebuilds and the profile URLs handed to the codec. The fields are static and outlive a block, so
 * a test that reads several blocks calls ResetAll between them where it needs a fresh start.
 */
#include "ViewerFixture.h"

#include <sstream>

namespace {

using VC = ViewerConfig;
using CP = CardboardParams;

// The settings reader's part for the block: each line goes to the first block key, in the reader's order,
// whose text and " = " occur in it, with the line's third word as the value.
void ReadBlock(const std::string& text) {
    VC::BeginSettingsBlock();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        for (std::string_view key : VC::SETTINGS_BLOCK_READ_KEYS) {
            // The " = " after the key keeps a key from matching a longer one: "VIEWER_DISTORT = "
            // does not occur in "VIEWER_DISTORT_2 = 0".
            if (line.find(std::string(key) + " = ") == std::string::npos) {
                continue;
            }
            // Two blanks are skipped to reach the third word. In "NODAL_TO_LENS = -1" start goes
            // from 0 to 14 and then to 16, where "-1" begins.
            std::size_t start = 0;
            for (int word = 0; word < 2 && start != std::string::npos; ++word) {
                start = line.find(' ', start);
                // npos is kept as it is, because npos + 1 would wrap to 0 and point back at the
                // key.
                start = start == std::string::npos ? start : start + 1;
            }
            std::string value;
            if (start != std::string::npos) {
                // With no further blank the length is npos - start, which substr cuts at the end
                // of the line. A line that ends right after "= " gives an empty value.
                value = line.substr(start, line.find(' ', start) - start);
            }
            EXPECT_TRUE(VC::ApplySettingsBlockLine(key, value)) << line;
            // One key takes the line. A line that matches no key falls through the loop and is
            // ignored, as "LANGUAGE = 1" is in a test below.
            break;
        }
    }
    VC::FinishSettingsBlock();
}

// Adds a scripted profile parser to the fixture, so that a test can see which profile URLs a block
// leads to.
class SettingsBlockTest : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        Script();
    }

    // Call it again after ResetAll when a test looks at rebuilds or parsedUrls: ResetAll touches
    // neither of them, while this clears both and installs the hooks anew.
    void Script() {
        CountOutgoingCalls();
        parsedUrls.clear();
        CP::codecCalls.parseProfileUrl = [this](const std::string& url) {
            parsedUrls.push_back(url);
            // Each parse is reported as failed, so these tests see which URL was asked for but get
            // no profile from it.
            return false;
        };
    }

    std::vector<std::string> parsedUrls;
};

// The whole text is compared, so the order of the lines, the spelling of the keys, the form of the
// numbers and the missing newline at the end all count.
constexpr const char* DEFAULT_BLOCK =
    "VIEWER = novr\n"
    "VIEWER_EYE_SEPARATION = -1\n"
    "VIEWER_LENS_SEPARATION = 0.06\n"
    "VIEWER_DISTORT = 0\n"
    "VIEWER_DISTORT_2 = 0\n"
    "VIEWER_DISTORT_3 = 0\n"
    "NODAL_TO_LENS = -1\n"
    "VIWER_DISTORTION_SCALER = 0.037\n"
    "VIEWER_CHROMA_BLUE = 1\n"
    "VIEWER_CHROMA_RED = 1\n"
    "VIEWER_SCREEN_TO_LENS = 0.05\n"
    "VIEWER_VERT_CENTER = 0\n"
    "VIEWER_POSITIONING = 0\n"
    "VIEWER_VERT_CENTER_MAX = 0\n"
    "VIEWER_RADIUS = 0\n"
    "VIEWER_VIEW_WIDTH_MAX = 0.15\n"
    "VIEWER_VIEW_HEIGHT_MAX = 0.08\n"
    "VIEWER_CIRCULAR_VIGNETTE = 0.04\n"
    "VIEWER_STEREO_VIGNETTE = 0.125\n"
    "VIEWER_NO_VIGNETTE_MAX = false\n"
    "VIEWER_SHOW_SPLIT = true\n"
    "VIEWER_SHOW_SPLIT_LINE = true";

TEST_F(SettingsBlockTest, DefaultBlockLineByLine) {
    EXPECT_EQ(VC::CustomViewerSettingsText(), DEFAULT_BLOCK);
}

TEST_F(SettingsBlockTest, BlocksReadBackToTheSameValues) {
    ReadBlock(DEFAULT_BLOCK);
    EXPECT_EQ(VC::CustomViewerSettingsText(), DEFAULT_BLOCK);
    EXPECT_FALSE(VC::customNoVignetteMax);
    EXPECT_TRUE(VC::customShowSplit);
    EXPECT_TRUE(VC::customShowSplitLine);
    EXPECT_TRUE(VC::noViewerChosen);

    // The second round uses values that differ from the defaults, so a field that was skipped in
    // writing or reading shows up in the comparison.
    ResetAll();
    VC::customEyeSeparation = 0.0645;
    VC::customLensSeparation = 0.0612345678901234;
    // The sum is 0.30000000000000004 as a double. It needs all 17 digits to read back to the same
    // value, which the exact comparison further down relies on.
    VC::customK1 = 0.1 + 0.2;
    // This value and the 1e21 below are there for the exponent form, which has to survive both
    // writing and reading.
    VC::customK2 = -1.5e-7;
    VC::customK3 = 1e21;
    VC::customNodalToLens = 12;
    VC::customDistortionScaler = 0.041;
    VC::customChromaBlue = 1.013;
    VC::customChromaRed = 0.9935;
    VC::customScreenToLens = 0.0399;
    VC::customVerticalCenter = 0.0333;
    VC::customPositioning = VC::POSITION_TOP;
    VC::customVerticalCenterMax = 0.04;
    VC::customRadius = 0.025;
    VC::customViewWidthMax = 0.13;
    VC::customViewHeightMax = 0.07;
    VC::customCircularVignette = 0.06;
    VC::customStereoVignette = 0;
    VC::customNoVignetteMax = true;
    VC::customShowSplit = false;
    VC::customShowSplitLine = false;
    VC::currentViewer = std::string(VC::VIEWER_CUSTOM);
    const std::string written = VC::CustomViewerSettingsText();
    EXPECT_NE(written.find("VIEWER_DISTORT_2 = -1.5e-7\n"), std::string::npos) << written;
    EXPECT_NE(written.find("VIEWER_DISTORT_3 = 1e+21\n"), std::string::npos) << written;
    EXPECT_NE(written.find("VIEWER_DISTORT = 0.30000000000000004\n"), std::string::npos) << written;
    EXPECT_FALSE(written.starts_with("\n"));
    EXPECT_FALSE(written.ends_with("\n"));

    // Clears the fields just set, so that what is checked next can have come only from the written
    // text.
    ResetAll();
    CountOutgoingCalls();
    ReadBlock(written);
    EXPECT_EQ(VC::CustomViewerSettingsText(), written);
    EXPECT_EQ(VC::customK1, 0.1 + 0.2);
    EXPECT_EQ(VC::customPositioning, VC::POSITION_TOP);
    EXPECT_TRUE(VC::customViewerInSettings);
    EXPECT_FALSE(VC::noViewerChosen);
    EXPECT_EQ(VC::currentViewer, VC::VIEWER_CUSTOM);
    EXPECT_EQ(VC::eyeSeparation, 0.0645) << "the custom viewer was selected";
    // One rebuild for the whole block, however many lines changed a field.
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(SettingsBlockTest, ReadingEdgeCases) {
    // This key is read but does not appear in the written block. Its value lands in the lens
    // separation.
    ReadBlock("VIEWER_EYES = 0.064");
    EXPECT_EQ(VC::customLensSeparation, 0.064);
    EXPECT_TRUE(VC::customViewerInSettings);

    ResetAll();
    ReadBlock(
        "VIEWER_DISTORT = abc\nVIEWER_DISTORT_2 = Infinity\nVIEWER_DISTORT_3 = NaN\nNODAL_TO_LENS = 3.7");
    EXPECT_EQ(VC::customK1, 0);
    EXPECT_EQ(VC::customK2, 0);
    EXPECT_EQ(VC::customK3, 0);
    // A fraction is dropped, not rounded: 3.7 gives 3.
    EXPECT_EQ(VC::customNodalToLens, 3);

    ResetAll();
    // Both fields start away from their defaults, which shows that an unreadable whole number
    // overwrites the field: 5 becomes -1 and 2 becomes 0.
    VC::customNodalToLens = 5;
    VC::customPositioning = 2;
    ReadBlock("NODAL_TO_LENS = abc\nVIEWER_POSITIONING = x");
    EXPECT_EQ(VC::customNodalToLens, -1);
    EXPECT_EQ(VC::customPositioning, 0);

    ResetAll();
    ReadBlock("NODAL_TO_LENS = -2.9\nVIEWER_POSITIONING = 1.99");
    // The cut goes toward zero; rounding down would give -3 here.
    EXPECT_EQ(VC::customNodalToLens, -2);
    EXPECT_EQ(VC::customPositioning, 1);

    // A number key whose value is no finite number keeps its field, and the refusal is logged.
    for (const char* value : {"NaN", "Infinity", "-Infinity", "junk", "0x10", "1e999"}) {
        // Also empties the log, so the message found below belongs to this value.
        ResetAll();
        ReadBlock(std::string("VIEWER_RADIUS = ") + value + "\nVIWER_DISTORTION_SCALER = " + value);
        EXPECT_EQ(VC::customRadius, 0) << value;
        EXPECT_EQ(VC::customDistortionScaler, 0.037) << value;
        EXPECT_TRUE(LogContains("ViewerConfig: ")) << value;
        EXPECT_EQ(VC::currentViewer, VC::VIEWER_CARDBOARD_V2) << "a later selection still works";
    }

    // The value is the third word: a value with a blank is cut there.
    ResetAll();
    ReadBlock("VIEWER_LENS_SEPARATION = 0.065 mm\nVIEWER_SHOW_SPLIT = true!\nVIEWER_NO_VIGNETTE_MAX = true");
    EXPECT_EQ(VC::customLensSeparation, 0.065);
    // Only the exact word counts as true. The default is true, so false here proves that the line
    // was applied.
    EXPECT_FALSE(VC::customShowSplit);
    EXPECT_TRUE(VC::customNoVignetteMax);

    // A false result tells the caller that the key does not belong to the block.
    EXPECT_FALSE(VC::ApplySettingsBlockLine("VIEWER_URI", "a;b;c"));
    EXPECT_FALSE(VC::ApplySettingsBlockLine("LANGUAGE", "1"));
}

TEST_F(SettingsBlockTest, WhichLinesMarkTheCustomViewerDefined) {
    for (std::string_view key : VC::SETTINGS_BLOCK_READ_KEYS) {
        // The mark stays set once a line has set it, so each key needs its own fresh start.
        ResetAll();
        CountOutgoingCalls();
        VC::BeginSettingsBlock();
        EXPECT_TRUE(VC::ApplySettingsBlockLine(key, key == "VIEWER" ? "novr" : "0.05"));
        const bool marks = key != "VIEWER_DISTORT" && key != "VIWER_DISTORTION_SCALER" && key != "VIEWER";
        // Checked before the finish step, so the mark comes from the line itself. The two unmarked
        // number keys still cause a rebuild below.
        EXPECT_EQ(VC::customViewerInSettings, marks) << key;
        VC::FinishSettingsBlock();
        EXPECT_EQ(rebuilds, key == "VIEWER" ? 0 : 1) << key;
    }
}

TEST_F(SettingsBlockTest, RebuildsTheViewerItemsOnceAtTheEnd) {
    ReadBlock(DEFAULT_BLOCK);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(SettingsBlockTest, StepsAfterTheLastLine) {
    // No line matches, so this runs the begin and finish steps alone: the selected viewer stays as
    // it was and nothing is rebuilt.
    ReadBlock("LANGUAGE = 1");
    EXPECT_EQ(VC::currentViewer, VC::VIEWER_CARDBOARD_V2);
    EXPECT_TRUE(VC::noViewerChosen);
    EXPECT_EQ(VC::lensSeparation, 0.062);
    EXPECT_EQ(rebuilds, 0);

    ResetAll();
    CountOutgoingCalls();
    ReadBlock("VIEWER = novr");
    EXPECT_TRUE(VC::noViewerChosen);
    EXPECT_EQ(VC::currentViewer, "novr");
    EXPECT_EQ(VC::lensSeparation, 0.06);
    EXPECT_EQ(VC::viewWidthMax, 0.123);

    ResetAll();
    ReadBlock("VIEWER = gearvr");
    EXPECT_FALSE(VC::noViewerChosen);
    EXPECT_EQ(VC::screenToLensDistance, 0.0358195);

    // "default" with no scanned viewer parses nothing and falls back to the custom viewer.
    ResetAll();
    Script();
    // Differs from the default of 0.06, so 0.07 in the live field shows that the custom values
    // were taken.
    VC::customLensSeparation = 0.07;
    ReadBlock("VIEWER = default");
    EXPECT_TRUE(parsedUrls.empty());
    EXPECT_EQ(VC::currentViewer, VC::VIEWER_DEFAULT);
    EXPECT_EQ(VC::lensSeparation, 0.07);

    // With a list, its first entry is parsed.
    for (std::string_view id : {VC::VIEWER_DEFAULT, VC::VIEWER_CUSTOM_SAVED}) {
        parsedUrls.clear();
        CP::scannedViewers = {{"M1", "V1", "AAAA"}, {"M2", "V2", "BBBB"}};
        CP::savedViewers = {{"S1", "W1", "CCCC"}};
        ReadBlock("VIEWER = " + std::string(id));
        // An assertion that stops the test, because front() on an empty vector is undefined.
        ASSERT_FALSE(parsedUrls.empty()) << id;
        const std::string params = id == VC::VIEWER_DEFAULT ? "AAAA" : "CCCC";
        EXPECT_EQ(parsedUrls.front(), CP::ProfileUrlPrefix() + params);
    }
}

}  // namespace
