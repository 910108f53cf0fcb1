// The settings file "localUrls": its layout, the round trip of every value, the reading rules, names from
// outside, and the file kept whole when it cannot be read or written.
#include "MenuFixture.h"

#include <cmath>
#include <limits>

namespace {

using VC = ViewerConfig;
using CP = CardboardParams;

// The viewer block as the viewer configuration writes it for its defaults with the given viewer.
std::vector<std::string> DefaultBlock(const std::string& viewer) {
    // Keys and values are compared as whole strings, so a spelling such as VIWER_DISTORTION_SCALER
    // has to stay exactly as the writer puts it out. Numbers are expected in their shortest form,
    // -1 and not -1.0.
    return {"VIEWER = " + viewer,
            "VIEWER_EYE_SEPARATION = -1",
            "VIEWER_LENS_SEPARATION = 0.06",
            "VIEWER_DISTORT = 0",
            "VIEWER_DISTORT_2 = 0",
            "VIEWER_DISTORT_3 = 0",
            "NODAL_TO_LENS = -1",
            "VIWER_DISTORTION_SCALER = 0.037",
            "VIEWER_CHROMA_BLUE = 1",
            "VIEWER_CHROMA_RED = 1",
            "VIEWER_SCREEN_TO_LENS = 0.05",
            "VIEWER_VERT_CENTER = 0",
            "VIEWER_POSITIONING = 0",
            "VIEWER_VERT_CENTER_MAX = 0",
            "VIEWER_RADIUS = 0",
            "VIEWER_VIEW_WIDTH_MAX = 0.15",
            "VIEWER_VIEW_HEIGHT_MAX = 0.08",
            "VIEWER_CIRCULAR_VIGNETTE = 0.04",
            "VIEWER_STEREO_VIGNETTE = 0.125",
            "VIEWER_NO_VIGNETTE_MAX = false",
            "VIEWER_SHOW_SPLIT = true",
            "VIEWER_SHOW_SPLIT_LINE = true"};
}

// The settings live in static state of several owners, so a value set in one step stays until
// FreshRun or a later reading changes it. Tests that need a second start of the program therefore
// go through NewRun. The class itself only holds the menu items and lists that ShowMenuPath hangs
// into MenuScreen.
class SettingsFileTest : public MenuFixture {
protected:
    // The items go before the base class tears down. `lists` still holds raw pointers to them, so
    // nothing may follow those pointers after this.
    void TearDown() override {
        levelItems.clear();
        MenuFixture::TearDown();
    }

    // Reads the given text as the settings file.
    void Read(const std::string& text) {
        // The text goes through a real file, so each call counts as one more reading of the
        // current run. That matters for the menu path, which the first reading of a run does not
        // restore.
        WriteSettings(text);
        Catalogue::ReadSettingsFile();
    }

    // The menu shows level `depth`; level i showed `lists[i]` with item `selected[i]` opened.
    void ShowMenuPath(int depth, const std::vector<std::vector<std::string>>& keys,
                      const std::vector<int>& selected) {
        // The old stack is dropped before the items it pointed to are released. `selected` needs
        // at least one entry for each list in `keys`; -1 stands for no selection.
        MenuScreen::levels.emplace();
        // Six levels are more than the largest depth used here, which is 4. Levels beyond
        // `keys.size()` get no list from this method, so a depth may reach past the filled ones.
        for (int i = 0; i < 6; ++i) MenuScreen::levels->push_back(std::make_shared<MenuLevel>());
        levelItems.clear();
        // The outer vector gets its full size first because the levels keep the addresses of its
        // elements. Growing it after `&lists[i]` was taken could move the lists and leave those
        // pointers dangling.
        lists.assign(keys.size(), MenuList());
        for (size_t i = 0; i < keys.size(); ++i) {
            for (const std::string& key : keys[i]) {
                // Each item is allocated on its own, so its address stays valid while `levelItems`
                // grows; the lists store only that address.
                levelItems.push_back(std::make_unique<MenuItem>(MenuItem::Creation{.key = key}));
                lists[i].push_back(levelItems.back().get());
            }
            (*MenuScreen::levels)[i]->items = &lists[i];
            (*MenuScreen::levels)[i]->selectedIndex = selected[i];
        }
        MenuScreen::shownLevel = depth;
    }

    // Every owner's field away from its default.
    static void SetNonDefaultState() {
        // ExpectNonDefaultState checks these same values after a round trip. A new setting belongs
        // in both methods, with a value that differs from its default, otherwise a line that is
        // lost on the way would go unnoticed.
        Catalogue::SetDownloadedSites({"360_A", "360_B_STEREO"});
        Localizer::state.language = Localizer::LANGUAGE_ARABIC;
        MenuScreen::showMenu = false;
        MenuScreen::showTwin = false;
        MenuScreen::showTrash = true;
        MenuScreen::showCamera = false;
        auto& shell = PanoramaViewer::shell;
        shell.showHotspots = false;
        shell.showSunflare = false;
        shell.limitToLevel1 = true;
        shell.lockScreenRotate = true;
        VC::vrBrightness = VC::VR_BRIGHTNESS_DIM;
        VC::monoscopicVr = true;
        ContentStorage::state.useCard = true;
        ContentStorage::state.useCache = false;
        // NewRun keeps this size, so the density read back is scaled by 1080 / 1080 and stays
        // exactly 400.25. With another size the round trip would change it.
        GpuRenderer::screenWidth = 1080;
        GpuRenderer::screenHeight = 1920;
        GpuRenderer::userDpi = 400.25;
        GpuRenderer::screenDpi = 400.25;
        SensorHeadTracker::sensorState.gyroBiasX = 0.001;
        SensorHeadTracker::sensorState.gyroBiasY = -0.002;
        // Small enough to be written with an exponent, as 1e-7, so the reader has to accept that
        // form as well.
        SensorHeadTracker::sensorState.gyroBiasZ = 1e-7;
        HeadTracker::state.useCompass = true;
        VC::currentViewer = "othervr";
        VC::customEyeSeparation = 0.063;
        VC::customLensSeparation = 0.064;
        VC::customK1 = 0.25;
        VC::customK2 = -0.05;
        VC::customK3 = 0.001;
        VC::customNodalToLens = 3;
        VC::customDistortionScaler = 0.04;
        VC::customChromaBlue = 1.01;
        VC::customChromaRed = 0.99;
        VC::customScreenToLens = 0.042;
        VC::customVerticalCenter = 0.035;
        VC::customPositioning = 1;
        VC::customVerticalCenterMax = 0.01;
        VC::customRadius = 0.025;
        VC::customViewWidthMax = 0.14;
        VC::customViewHeightMax = 0.07;
        VC::customCircularVignette = 0.03;
        VC::customStereoVignette = 0.1;
        VC::customNoVignetteMax = true;
        VC::customShowSplit = false;
        VC::customShowSplitLine = false;
        // These names hold blanks, a slash and brackets, and the parameters hold `_` and `-`, all
        // of which must pass unchanged. Characters that get replaced are covered by
        // NamesFromOutsideCannotAddLinesOrSettings.
        CP::scannedViewers = {{"Cardboard I/O", "Acme", "CgZBY21lGg"}, {"Box", "Maker (x)", "AAAA_-"}};
        CP::savedViewers = {{"Mine", "Viewer settings by 'Tessaric'", "Cg1NeSB2aWV3ZXI"}};
    }

    static void ExpectNonDefaultState() {
        EXPECT_EQ(*Catalogue::state.downloadedSites, (std::vector<std::string>{"360_A", "360_B_STEREO"}));
        EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ARABIC);
        EXPECT_FALSE(MenuScreen::showMenu);
        EXPECT_FALSE(MenuScreen::showTwin);
        EXPECT_TRUE(MenuScreen::showTrash);
        // SetNonDefaultState does not touch this flag; reading SHOW_TRASH = true has to raise it
        // together with showTrash.
        EXPECT_TRUE(MenuScreen::trashShown);
        EXPECT_FALSE(MenuScreen::showCamera);
        const auto& shell = PanoramaViewer::shell;
        EXPECT_FALSE(shell.showHotspots);
        EXPECT_FALSE(shell.showSunflare);
        EXPECT_TRUE(shell.limitToLevel1);
        EXPECT_TRUE(shell.lockScreenRotate);
        EXPECT_EQ(VC::vrBrightness, VC::VR_BRIGHTNESS_DIM);
        EXPECT_TRUE(VC::monoscopicVr);
        EXPECT_TRUE(ContentStorage::state.useCard);
        EXPECT_FALSE(ContentStorage::state.useCache);
        EXPECT_EQ(GpuRenderer::userDpi, 400.25);
        EXPECT_EQ(GpuRenderer::screenDpi, 400.25);  // through SetScreenDpi
        // The doubles are compared exactly and not within a tolerance, so the written text must
        // hold enough digits to give back the same value.
        EXPECT_EQ(SensorHeadTracker::sensorState.gyroBiasX, 0.001);
        EXPECT_EQ(SensorHeadTracker::sensorState.gyroBiasY, -0.002);
        EXPECT_EQ(SensorHeadTracker::sensorState.gyroBiasZ, 1e-7);
        // A derived flag with no line of its own: it goes up once a usable bias value was read.
        EXPECT_TRUE(SensorHeadTracker::sensorState.gyroBiasLoaded);
        EXPECT_TRUE(HeadTracker::state.useCompass);
        EXPECT_EQ(VC::currentViewer, "othervr");
        // Neither this flag nor the next is stored. They follow from the VIEWER line naming a
        // viewer and from the other VIEWER_ lines being present.
        EXPECT_FALSE(VC::noViewerChosen);
        EXPECT_TRUE(VC::customViewerInSettings);
        EXPECT_EQ(VC::customEyeSeparation, 0.063);
        EXPECT_EQ(VC::customLensSeparation, 0.064);
        EXPECT_EQ(VC::customK1, 0.25);
        EXPECT_EQ(VC::customK2, -0.05);
        EXPECT_EQ(VC::customK3, 0.001);
        EXPECT_EQ(VC::customNodalToLens, 3);
        EXPECT_EQ(VC::customDistortionScaler, 0.04);
        EXPECT_EQ(VC::customChromaBlue, 1.01);
        EXPECT_EQ(VC::customChromaRed, 0.99);
        EXPECT_EQ(VC::customScreenToLens, 0.042);
        EXPECT_EQ(VC::customVerticalCenter, 0.035);
        EXPECT_EQ(VC::customPositioning, 1);
        EXPECT_EQ(VC::customVerticalCenterMax, 0.01);
        EXPECT_EQ(VC::customRadius, 0.025);
        EXPECT_EQ(VC::customViewWidthMax, 0.14);
        EXPECT_EQ(VC::customViewHeightMax, 0.07);
        EXPECT_EQ(VC::customCircularVignette, 0.03);
        EXPECT_EQ(VC::customStereoVignette, 0.1);
        EXPECT_TRUE(VC::customNoVignetteMax);
        EXPECT_FALSE(VC::customShowSplit);
        EXPECT_FALSE(VC::customShowSplitLine);
        EXPECT_EQ(CP::scannedViewers,
                  (std::vector<ViewerProfileEntry>{{"Cardboard I/O", "Acme", "CgZBY21lGg"},
                                                   {"Box", "Maker (x)", "AAAA_-"}}));
        EXPECT_EQ(
            CP::savedViewers,
            (std::vector<ViewerProfileEntry>{{"Mine", "Viewer settings by 'Tessaric'", "Cg1NeSB2aWV3ZXI"}}));
    }

    // Back to a fresh run with the same storage and screen.
    void NewRun() {
        // The size is saved before FreshRun and put back after it, because USER_SCREEN_PPI is
        // rescaled against the current screen during the reading. Tests that want another screen
        // set it after this call.
        const int width = GpuRenderer::screenWidth, height = GpuRenderer::screenHeight;
        FreshRun();
        GpuRenderer::screenWidth = width;
        GpuRenderer::screenHeight = height;
    }

    static std::vector<std::string> WithoutScreenPpi(const std::string& text) {
        std::vector<std::string> lines = Lines(text);
        // Reading ignores SCREEN_PPI, so the line reflects the current density and not what the
        // file held. Matching at the start of the line keeps USER_SCREEN_PPI in the comparison.
        std::erase_if(lines, [](const std::string& line) { return line.starts_with("SCREEN_PPI = "); });
        return lines;
    }

    // Owns the items; `lists` and the menu levels only borrow them.
    std::vector<std::unique_ptr<MenuItem>> levelItems;
    // One list for each filled level. MenuLevel::items points into this vector, so it must not be
    // resized while a menu is shown.
    std::vector<MenuList> lists;
};

TEST_F(SettingsFileTest, TextOfOneStateFollowsTheTablesLineByLine) {
    // A missing file counts as a successful reading. Without this call the write below would be
    // refused.
    Catalogue::ReadSettingsFile();  // none yet
    Catalogue::SetDownloadedSites({"360_A", "360_B_STEREO"});
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    VC::vrBrightness = 50;
    ContentStorage::state.useCard = true;
    GpuRenderer::screenDpi = 160;
    GpuRenderer::screenWidth = 800;
    GpuRenderer::screenHeight = 480;
    GpuRenderer::userDpi = 141.5;
    SensorHeadTracker::sensorState.gyroBiasX = 0.001;
    SensorHeadTracker::sensorState.gyroBiasY = -2;
    SensorHeadTracker::sensorState.gyroBiasZ = 1e-7;
    VC::currentViewer = "cardboard2";
    CP::scannedViewers = {{"Cardboard I/O", "Acme", "CgZBY21lGg"}};
    CP::savedViewers = {{"Mine", "Viewer settings by 'Tessaric'", "Cg1NeSB2aWV3ZXI"}};
    // Item 0 of the first list and item 1 of the second give the path Countries|Bosna Hersek on
    // the last line.
    ShowMenuPath(2, {{"Countries", "Cities"}, {"Türkiye", "Bosna Hersek"}}, {0, 1});

    std::vector<std::string> expected = {"360_A",
                                         "360_B_STEREO",
                                         "LANGUAGE = 1",
                                         "SHOW_MENU = true",
                                         "SHOW_TWIN = true",
                                         "SHOW_TRASH = false",
                                         "SHOW_CAMERA = true",
                                         "SHOW_HOTSPOTS = true",
                                         "SHOW_SUNFLARE = true",
                                         "LIMIT_TO_LEVEL1 = false",
                                         "LOCK_SCREEN_ROTATE = false",
                                         "VR_BRIGHTNESS = 50",
                                         "MONOSCOPIC_VR = false",
                                         "STORAGE = card",
                                         "CACHE = true",
                                         "SCREEN_PPI = 160",
                                         "SCREEN_WIDTH = 800",
                                         "SCREEN_HEIGHT = 480",
                                         "USER_SCREEN_PPI = 141.5",
                                         "GYRO_BIAS_X = 0.001",
                                         "GYRO_BIAS_Y = -2",
                                         "GYRO_BIAS_Z = 1e-7",
                                         "USE_COMPASS = false"};
    // The viewer block stands between USE_COMPASS and the two profile lists. Only its first line
    // depends on the viewer in use.
    for (const std::string& line : DefaultBlock("cardboard2")) expected.push_back(line);
    expected.push_back("VIEWER_URI = Cardboard I/O;Acme;CgZBY21lGg");
    expected.push_back("CUSTOM_URI = Mine;Viewer settings by 'Tessaric';Cg1NeSB2aWV3ZXI");
    expected.push_back("LAST_MENU_ITEM_TREE = Countries|Bosna Hersek");

    Catalogue::WriteSettingsFile(true);
    const std::string text = ReadSettings();
    EXPECT_EQ(Lines(text), expected);
    // Line breaks separate the lines and do not end them, so the last value is followed by
    // nothing.
    EXPECT_FALSE(text.ends_with('\n'));
    // Building the text again after the write gives the same result, so writing has no effect on
    // the values written.
    EXPECT_EQ(text, Catalogue::SettingsFileText());
    EXPECT_FALSE(Catalogue::state.settingsDirty);
    EXPECT_FALSE(Catalogue::state.firstStart);

    // Without a user density and at the main menu those two lines are left out.
    GpuRenderer::userDpi = 0;
    // The menu line depends on the level shown: at level 0 it is absent, even though the levels
    // still hold their selections.
    MenuScreen::shownLevel = 0;
    std::erase(expected, "USER_SCREEN_PPI = 141.5");
    // The menu path is the last line, so dropping the last element removes exactly that one.
    // SCREEN_PPI = 160 stays, since only the user's own density is optional.
    expected.pop_back();
    EXPECT_EQ(Lines(Catalogue::SettingsFileText()), expected);
}

TEST_F(SettingsFileTest, EveryValueReadsBackUnchanged) {
    Catalogue::ReadSettingsFile();
    SetNonDefaultState();
    Catalogue::WriteSettingsFile(true);
    const std::string written = ReadSettings();

    NewRun();
    Catalogue::ReadSettingsFile();
    ExpectNonDefaultState();
    // The file holds a whole block of viewer keys, yet the viewer list is rebuilt once for the
    // reading and not once per line.
    EXPECT_EQ(viewerRebuilds, 1);
    EXPECT_FALSE(Catalogue::state.firstStart);
    EXPECT_FALSE(Catalogue::state.lastMenuPath.has_value());
    // Writing the restored state again also catches a value that reads into the right field but
    // would be written differently the next time.
    EXPECT_EQ(WithoutScreenPpi(Catalogue::SettingsFileText()), WithoutScreenPpi(written));
}

TEST_F(SettingsFileTest, ATruncatedFileGivesWhatItHolds) {
    Catalogue::ReadSettingsFile();
    SetNonDefaultState();
    // The text must be taken before NewRun, which clears the state it is built from.
    const std::string full = Catalogue::SettingsFileText();
    NewRun();
    // Cut inside the STORAGE line: everything before it is read, the rest keeps its defaults.
    Read(full.substr(0, full.find("STORAGE = ") + 4));
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ARABIC);
    EXPECT_TRUE(VC::monoscopicVr);
    EXPECT_FALSE(ContentStorage::state.useCard);  // "STOR" is no key but a folder line
    EXPECT_TRUE(ContentStorage::state.useCache);
    EXPECT_EQ(GpuRenderer::userDpi, 0);
    EXPECT_EQ(VC::currentViewer, "cardboard2");  // no VIEWER line
    EXPECT_TRUE(VC::noViewerChosen);
    EXPECT_EQ(Catalogue::state.downloadedSites->back(), "STOR");
}

TEST_F(SettingsFileTest, AnEmptyStoredListStartsTheFileWithAnEmptyLine) {
    Catalogue::ReadSettingsFile();
    Catalogue::WriteSettingsFile(true);
    const std::string first = ReadSettings();
    // The folder names come first in the file, and an empty list still takes up one line there.
    EXPECT_TRUE(first.starts_with("\nLANGUAGE = 0\n"));
    NewRun();
    Catalogue::ReadSettingsFile();
    // The empty line comes back as one empty folder name, not as an empty list. Both are written
    // as the same single empty line, so the file does not grow from run to run.
    EXPECT_EQ(*Catalogue::state.downloadedSites, std::vector<std::string>{""});
    Catalogue::WriteSettingsFile(true);
    EXPECT_EQ(ReadSettings(), first);
}

TEST_F(SettingsFileTest, KeysAreRecognisedExactly) {
    // A key counts only at the start of a line and with a blank on both sides of the equals sign.
    // `LANGUAGE=2` and `xLANGUAGE = 2` fail that and end up among the folder names, as does the
    // unknown key FOO.
    Read(
        "360_A\n"
        "FOO = 1\n"
        "LANGUAGE=2\n"
        "xLANGUAGE = 2\n"
        "\n"
        "USER_SCREEN_PPI = 300\n"
        "SCREEN_PPI = 99\n"
        "VIEWER_URI = a LANGUAGE = 2;v;AAAA\n"
        "STORAGE = card LANGUAGE = 2");
    EXPECT_EQ(*Catalogue::state.downloadedSites,
              (std::vector<std::string>{"360_A", "FOO = 1", "LANGUAGE=2", "xLANGUAGE = 2", ""}));
    // Still the language the run began with: the two remaining `LANGUAGE = 2` texts sit inside the
    // values of other keys.
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_TURKISH);
    EXPECT_EQ(GpuRenderer::userDpi, 300);  // USER_SCREEN_PPI is not SCREEN_PPI
    EXPECT_EQ(GpuRenderer::screenDpi, 300);
    EXPECT_TRUE(ContentStorage::state.useCard);
    // The reader also turns ` = ` inside a profile name into ` - `, so the name cannot look like a
    // key when it is written again.
    EXPECT_EQ(CP::scannedViewers, (std::vector<ViewerProfileEntry>{{"a LANGUAGE - 2", "v", "AAAA"}}));
    // A SCREEN_PPI line alone changes nothing.
    NewRun();
    // A density other than the one in the file, set after NewRun, shows that the line was ignored
    // and not merely equal.
    GpuRenderer::screenDpi = 120;
    Read("SCREEN_PPI = 99");
    EXPECT_EQ(GpuRenderer::screenDpi, 120);
    EXPECT_EQ(GpuRenderer::userDpi, 0);
}

TEST_F(SettingsFileTest, ValuesEndAtTheirFirstBlank) {
    // A space, a tab and a control character all end a value. For SHOW_MENU this decides the
    // result: `true\t1` taken whole would not equal `true` and would read as false.
    Read("VR_BRIGHTNESS = 50 60\nCACHE = false x\nSHOW_MENU = true\t1\nLANGUAGE = 2\x01");
    EXPECT_EQ(VC::vrBrightness, 50);
    EXPECT_FALSE(ContentStorage::state.useCache);
    EXPECT_TRUE(MenuScreen::showMenu);
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ARABIC);
}

TEST_F(SettingsFileTest, ReadingRules) {
    struct Case {
        const char* name;
        std::string text;
        // A plain function pointer is enough because the checks look only at static state; a
        // lambda that captures the fixture would not convert to it.
        void (*check)();
    };
    // The wrapping case keeps the low 32 bits: 4294967346 - 4294967296 = 50. LANGUAGE = 2.9 drops
    // its fraction and gives 2, while numbers that are not finite leave the earlier value
    // standing.
    const Case cases[] = {
        {"LANGUAGE 3 and 4 are left to the start-up language", "LANGUAGE = 4\nLANGUAGE = 3",
         [] { EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ENGLISH); }},
        {"LANGUAGE that is no number", "LANGUAGE = x",
         [] { EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ENGLISH); }},
        {"LANGUAGE cut to a whole number", "LANGUAGE = 2.9",
         [] { EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ARABIC); }},
        {"STORAGE other than device", "STORAGE = phone", [] { EXPECT_TRUE(ContentStorage::state.useCard); }},
        {"STORAGE empty", "STORAGE = ", [] { EXPECT_TRUE(ContentStorage::state.useCard); }},
        {"STORAGE device", "STORAGE = device", [] { EXPECT_FALSE(ContentStorage::state.useCard); }},
        {"a Boolean is true only for true", "SHOW_TWIN = TRUE\nCACHE = 1",
         [] {
             // Both settings are true by default, so false here proves that the lines were read as
             // false and not skipped.
             EXPECT_FALSE(MenuScreen::showTwin);
             EXPECT_FALSE(ContentStorage::state.useCache);
         }},
        {"VR_BRIGHTNESS not finite", "VR_BRIGHTNESS = NaN\nVR_BRIGHTNESS = Infinity",
         [] { EXPECT_EQ(VC::vrBrightness, VC::VR_BRIGHTNESS_NORMAL); }},
        {"VR_BRIGHTNESS wraps like an int store", "VR_BRIGHTNESS = 4294967346",
         [] { EXPECT_EQ(VC::vrBrightness, 50); }},
        {"GYRO_BIAS not finite", "GYRO_BIAS_X = NaN\nGYRO_BIAS_Y = -Infinity\nGYRO_BIAS_Z = x",
         [] {
             // None of the three lines gives a usable number, so the loaded flag stays down as if
             // the file had no bias lines.
             EXPECT_EQ(SensorHeadTracker::sensorState.gyroBiasX, 0);
             EXPECT_FALSE(SensorHeadTracker::sensorState.gyroBiasLoaded);
         }},
        {"GYRO_BIAS empty reads as 0",
         "GYRO_BIAS_Y = ", [] { EXPECT_TRUE(SensorHeadTracker::sensorState.gyroBiasLoaded); }},
        {"MONOSCOPIC_VR restored", "MONOSCOPIC_VR = true", [] { EXPECT_TRUE(VC::monoscopicVr); }},
        {"the same model and vendor once",
         "VIEWER_URI = M;V;AAAA\nVIEWER_URI = M;V;BBBB\nVIEWER_URI = M;W;CCCC",
         [] {
             // Model and vendor together identify an entry, and the first one wins: BBBB is
             // dropped, while CCCC stays because its vendor differs.
             EXPECT_EQ(CP::scannedViewers,
                       (std::vector<ViewerProfileEntry>{{"M", "V", "AAAA"}, {"M", "W", "CCCC"}}));
         }},
        {"list entries without vendor or parameters",
         "CUSTOM_URI = M\nCUSTOM_URI = M;V\nCUSTOM_URI = M;V;\n"
         "CUSTOM_URI = M;V;a+b/\nCUSTOM_URI = M;V;x;y",
         [] { EXPECT_TRUE(CP::savedViewers.empty()); }},
        {"no VIEWER line but others", "VIEWER_RADIUS = 0.03",
         [] {
             // A file that was read but names no viewer selects cardboard2. With no file at all
             // the viewer stays novr, as AMissingFileKeepsEveryValue shows.
             EXPECT_EQ(VC::currentViewer, "cardboard2");
             EXPECT_TRUE(VC::noViewerChosen);
         }},
        {"VIEWER novr", "VIEWER = novr",
         [] {
             EXPECT_EQ(VC::currentViewer, "novr");
             EXPECT_TRUE(VC::noViewerChosen);
         }},
    };
    for (const Case& c : cases) {
        // Each case needs its own run, since a value read by one case would otherwise still be set
        // in the next. The language is set after this call, which would reset it, and before the
        // reading that must leave it alone.
        NewRun();
        Localizer::state.language = Localizer::LANGUAGE_ENGLISH;  // the start-up language
        Read(c.text);
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST_F(SettingsFileTest, CompassOnlyWithoutAGyroscope) {
    // This has to be set before the reading, which weighs the USE_COMPASS line against it. The
    // second half repeats the same line after a new run in which nothing sets the flag.
    HeadTracker::state.hasGyroscope = true;
    Read("USE_COMPASS = true");
    EXPECT_FALSE(HeadTracker::state.useCompass);
    NewRun();
    Read("USE_COMPASS = true");
    EXPECT_TRUE(HeadTracker::state.useCompass);
}

TEST_F(SettingsFileTest, TheFirstListedProfileIsApplied) {
    // Only the first entry of the list that the id names is parsed (the selection may parse it again).
    const auto onlyParsed = [this](const std::string& params) {
        // The emptiness check comes first because the loop below would pass on an empty list
        // without checking anything.
        EXPECT_FALSE(parsedUrls.empty());
        for (const std::string& url : parsedUrls) EXPECT_EQ(url, CP::ProfileUrlPrefix() + params);
    };
    // The id picks the list: `default` stands for the scanned profiles (VIEWER_URI) and `saved`
    // for the saved ones (CUSTOM_URI). Within that list the first entry counts, so here AAAA is
    // parsed and neither CCCC nor EEEE.
    Read("VIEWER = default\nVIEWER_URI = A;B;AAAA\nVIEWER_URI = C;D;CCCC\nCUSTOM_URI = E;F;EEEE");
    onlyParsed("AAAA");
    EXPECT_EQ(VC::currentViewer, "default");
    // The new run must also clear the recorded URLs, because onlyParsed checks the whole list and
    // AAAA from the first half would fail the second.
    NewRun();
    Read("VIEWER = saved\nVIEWER_URI = A;B;AAAA\nCUSTOM_URI = E;F;EEEE");
    onlyParsed("EEEE");
    EXPECT_EQ(VC::currentViewer, "saved");
    // "default" with no scanned profile: nothing is parsed and the id is selected as it is.
    NewRun();
    Read("VIEWER = default");
    EXPECT_TRUE(parsedUrls.empty());
    EXPECT_EQ(VC::currentViewer, "default");
    EXPECT_FALSE(VC::noViewerChosen);
    EXPECT_EQ(viewerRebuilds, 0);  // only keys of the block other than VIEWER rebuild the list
}

TEST_F(SettingsFileTest, TheFirstScannedEntryIsDecodedAtStart) {
    // Through the real codec: the entry of the file drives the viewer in use.
    CP::codecCalls.parseProfileUrl = nullptr;
    const std::string text = "CgVNYWtlchIFTW9kZWwlbxKDPWAB";  // vendor Maker, model Model, 0.064 m, magnet
    Read("VIEWER = default\nVIEWER_URI = Model;Maker;" + text + "\nVIEWER_URI = Other;Maker;AAAA");
    EXPECT_EQ(VC::currentViewer, "default");
    EXPECT_TRUE(CP::paramsValid);
    EXPECT_EQ(CP::model, "Model");
    // The decoded distance is a float widened to double. Comparing with the double 0.064 would
    // fail, because the two differ in their last digits.
    EXPECT_EQ(VC::lensSeparation, static_cast<double>(0.064f));
    EXPECT_EQ(VC::buttonType, VC::BUTTON_MAGNET);
    EXPECT_EQ(VC::viewerVendor, "Maker");
    // Applying the entry also stores the profile in its own file in the storage folder.
    EXPECT_TRUE(
        std::filesystem::exists(platform::fs::RootPath(platform::fs::Root::Storage) / CP::CARDBOARD_FILE));
}

TEST_F(SettingsFileTest, UserScreenDensityIsRescaledToTheShorterSide) {
    struct Case {
        const char* text;
        int width, height;
        double expected;
    };
    // The density is multiplied by the current shorter side over the stored one: 400 * 1440 / 1080
    // gives about 533.3. In the second case the stored screen is landscape, but its shorter side
    // is still 1080, so 400 stays. Without both stored sides or a current screen nothing is
    // scaled, and a density that is zero, negative or not finite counts as none.
    const Case cases[] = {
        {"SCREEN_WIDTH = 1080\nSCREEN_HEIGHT = 1920\nUSER_SCREEN_PPI = 400", 1440, 2560, 400.0 * 1440 / 1080},
        {"SCREEN_WIDTH = 1920\nSCREEN_HEIGHT = 1080\nUSER_SCREEN_PPI = 400", 1080, 2400, 400},
        {"SCREEN_WIDTH = 1080\nUSER_SCREEN_PPI = 400", 720, 1280, 400},                   // no SCREEN_HEIGHT
        {"SCREEN_WIDTH = 1080\nSCREEN_HEIGHT = 1920\nUSER_SCREEN_PPI = 400", 0, 0, 400},  // no screen yet
        {"USER_SCREEN_PPI = 0", 720, 1280, 0},
        {"USER_SCREEN_PPI = -300", 720, 1280, 0},
        {"USER_SCREEN_PPI = NaN", 720, 1280, 0},
        {"USER_SCREEN_PPI = Infinity", 720, 1280, 0},
    };
    for (const Case& c : cases) {
        NewRun();
        GpuRenderer::screenWidth = c.width;
        GpuRenderer::screenHeight = c.height;
        // A marker value: a density that is turned down must leave it in place.
        GpuRenderer::screenDpi = 77;
        Read(c.text);
        // The comparison is exact, so the first expected value is written with the multiplication
        // before the division; another order could differ in the last bit.
        EXPECT_EQ(GpuRenderer::userDpi, c.expected) << c.text;
        EXPECT_EQ(GpuRenderer::screenDpi, c.expected > 0 ? c.expected : 77) << c.text;
    }
}

TEST_F(SettingsFileTest, CrlfLinesAndAByteOrderMark) {
    // The byte order mark is a literal of its own because a hex escape takes in all hex digits
    // that follow: `\xBF360` would be read as a single escape. The last line ends in a lone
    // carriage return, which must be dropped too.
    Read(
        "\xEF\xBB\xBF"
        "360_A\r\n360_B_STEREO\r\nLANGUAGE = 2\r\nSHOW_MENU = false\r\nCACHE = false\r\n"
        "VIEWER = othervr\r\nVIEWER_SHOW_SPLIT = false\r\nVIEWER_URI = M;V;AAAA\r\n"
        "LAST_MENU_ITEM_TREE = Countries\r");
    EXPECT_EQ(*Catalogue::state.downloadedSites, (std::vector<std::string>{"360_A", "360_B_STEREO"}));
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ARABIC);
    EXPECT_FALSE(MenuScreen::showMenu);
    EXPECT_FALSE(ContentStorage::state.useCache);
    EXPECT_EQ(VC::currentViewer, "othervr");
    EXPECT_FALSE(VC::customShowSplit);
    // A carriage return left on the line would have become part of the parameters.
    EXPECT_EQ(CP::scannedViewers, (std::vector<ViewerProfileEntry>{{"M", "V", "AAAA"}}));
    Catalogue::WriteSettingsFile(true);
    const std::string text = ReadSettings();
    // Reading accepts both kinds of line end, but writing puts out line feeds only, and the byte
    // order mark is gone as well.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_TRUE(text.starts_with("360_A\n360_B_STEREO\nLANGUAGE = 2\n"));
}

TEST_F(SettingsFileTest, TheMenuPathIsReplayedOnlyOnALaterReading) {
    const std::string file = "360_A\nLAST_MENU_ITEM_TREE = Countries|Bosna Hersek";
    Read(file);
    EXPECT_FALSE(Catalogue::state.lastMenuPath.has_value());  // the first reading of a run
    // Any value but 0 will do: the reading that restores the path must also set the replay back to
    // its first step.
    Catalogue::state.lastMenuPathIndex = 5;
    Read(file);
    // This has to stop the test on failure, because the next line dereferences the optional.
    ASSERT_TRUE(Catalogue::state.lastMenuPath.has_value());
    EXPECT_EQ(*Catalogue::state.lastMenuPath, (std::vector<std::string>{"Countries", "Bosna Hersek"}));
    EXPECT_EQ(Catalogue::state.lastMenuPathIndex, 0);
    EXPECT_EQ(*Catalogue::state.downloadedSites, std::vector<std::string>{"360_A"});  // a new list each time
    // Written back as it was, blank included.
    ShowMenuPath(2, {{"Countries"}, {"Türkiye", "Bosna Hersek"}}, {0, 1});
    EXPECT_EQ(Lines(Catalogue::SettingsFileText()).back(), "LAST_MENU_ITEM_TREE = Countries|Bosna Hersek");
    // A reading without the line drops the path.
    Read("360_A");
    EXPECT_FALSE(Catalogue::state.lastMenuPath.has_value());
}

TEST_F(SettingsFileTest, MenuPathOfTheNavigationStack) {
    struct Case {
        const char* name;
        int depth;
        std::vector<int> selected;
        std::string path;
    };
    // The path takes the selected key of each level from the top, up to the depth shown, and stops
    // at the first level without a valid selection. So 7 in a list of two ends it after Countries,
    // and a gap on the first level leaves it empty. At depth 4 the three filled levels give
    // Cities|Türkiye|A and the rest adds nothing.
    const Case cases[] = {
        {"main menu", 0, {0, 1, 0}, ""},
        {"two levels", 2, {0, 1, 0}, "Countries|Bosna Hersek"},
        {"only as deep as shown", 1, {0, 1, 0}, "Countries"},
        {"first level without a selection", 2, {-1, 1, 0}, ""},
        {"a selection ends the path", 3, {0, -1, 0}, "Countries"},
        {"a selection outside the list", 2, {0, 7, 0}, "Countries"},
        {"deeper than the stack holds", 4, {1, 0, 0}, "Cities|Türkiye|A"},
    };
    for (const Case& c : cases) {
        ShowMenuPath(c.depth, {{"Countries", "Cities"}, {"Türkiye", "Bosna Hersek"}, {"A"}}, c.selected);
        EXPECT_EQ(Catalogue::GetMenuPath(), c.path) << c.name;
    }
    // At depth 2 with no selection on the first level the line is written with an empty value.
    Catalogue::ReadSettingsFile();
    // The depth decides whether the line is written and the selections decide its value, so an
    // empty path at depth 2 still gets its line.
    ShowMenuPath(2, {{"Countries"}, {"Türkiye"}}, {-1, 0});
    EXPECT_EQ(Lines(Catalogue::SettingsFileText()).back(), "LAST_MENU_ITEM_TREE = ");
}

TEST_F(SettingsFileTest, NamesFromOutsideCannotAddLinesOrSettings) {
    Catalogue::ReadSettingsFile();
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    // In names a semicolon becomes `_`, a line break or other control character a blank, and ` = `
    // becomes ` - `; the first model turns into `M_x LANGUAGE - 2`. The two bytes C2 85 are one
    // character and give one blank. Parameters are not repaired: an entry whose parameters are
    // empty or hold other characters is left out.
    CP::scannedViewers = {{"M;x\nLANGUAGE = 2", "STORAGE = card\r", "AAAA"},
                          {"Plain", "Vendor\x01\xC2\x85", "BBBB"},
                          {"Bad", "Params", "a;b\nLANGUAGE = 2"},
                          {"Empty", "Params", ""}};
    // The blanks overlap on purpose: in ` = = ` the middle one belongs to both matches. Replacing
    // only the first match would give ` - = `, which still contains ` = `.
    CP::savedViewers = {{"=;= =", " = = ", "CCCC"}};
    // Folder names are dropped and not repaired, since a changed name would stand for another
    // folder. Only 360_A passes; the others look like a setting or hold a control character.
    Catalogue::SetDownloadedSites({"360_A", "LANGUAGE = 2", "STORAGE = card", "360_B\r", "x\ny"});
    Catalogue::WriteSettingsFile(true);
    const std::string text = ReadSettings();
    EXPECT_EQ(Lines(text).front(), "360_A");
    // The setting follows directly after 360_A, so none of the rejected names left a line behind.
    EXPECT_EQ(Lines(text)[1], "LANGUAGE = 1");

    NewRun();
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    Catalogue::ReadSettingsFile();
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ENGLISH);
    EXPECT_FALSE(ContentStorage::state.useCard);
    EXPECT_EQ(*Catalogue::state.downloadedSites, std::vector<std::string>{"360_A"});
    EXPECT_EQ(CP::scannedViewers,
              (std::vector<ViewerProfileEntry>{{"M_x LANGUAGE - 2", "STORAGE - card ", "AAAA"},
                                               {"Plain", "Vendor  ", "BBBB"}}));
    EXPECT_EQ(CP::savedViewers, (std::vector<ViewerProfileEntry>{{"=_= =", " - - ", "CCCC"}}));
    // What was read is written again as it is.
    Catalogue::WriteSettingsFile(true);
    // Cleaning a name that is already clean changes nothing, so repeated runs leave the file as it
    // is.
    EXPECT_EQ(ReadSettings(), text);
}

TEST_F(SettingsFileTest, NothingIsWrittenBeforeAReadingSucceeded) {
    // This makes the list known without any reading, so the write is refused for the lack of a
    // reading and not for the lack of a list.
    Catalogue::SetDownloadedSites({"360_A"});
    Catalogue::state.settingsDirty = true;
    Catalogue::WriteSettingsFile(true);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    EXPECT_TRUE(Catalogue::state.settingsDirty);
    EXPECT_TRUE(Catalogue::state.firstStart);
    EXPECT_TRUE(Logged("Catalogue: the settings file is not written before a reading succeeded"));
    // Without any list nothing happens at all.
    Catalogue::state.downloadedSites.reset();
    // The refusal above has already logged its message, which would hide whether the next call
    // logs anything.
    platform::ClearLog();
    Catalogue::WriteSettingsFile(true);
    EXPECT_TRUE(platform::LogEntries().empty());
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsNeverReplaced) {
    std::filesystem::create_directories(SettingsPath());  // "localUrls" that cannot be read as a file
    Catalogue::ReadSettingsFile();
    EXPECT_TRUE(Logged("Catalogue: cannot read the settings file"));
    // The list stays unknown after a failed reading, whereas a missing file makes it known and
    // empty. That difference keeps a file that could not be read apart from one that does not
    // exist.
    EXPECT_FALSE(Catalogue::state.downloadedSites.has_value());
    EXPECT_TRUE(Catalogue::state.firstStart);
    // Resolving against a content base makes the list known, but still nothing is written.
    ContentDownload::state.baseUrl = "http://<SERVER>/plume-mobile/";
    Catalogue catalogue;
    catalogue.ReadLines("Cami:::S:C:K:T::\nCami::S:P:C:K:T::");
    (void)catalogue.ResolveRemaining();
    Catalogue::AddDownloadedSite("http://<SERVER>/plume-mobile/360_P/");
    Catalogue::WriteSettingsFile(true);
    EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
    // The change stays marked as unsaved, so it is not lost from view while writing is refused.
    EXPECT_TRUE(Catalogue::state.settingsDirty);
    // Once a reading succeeds, writes go ahead.
    std::filesystem::remove(SettingsPath());
    // With the folder gone there is no file at all, which counts as a successful reading and
    // allows writing again.
    Catalogue::ReadSettingsFile();
    // The site has to be added again because the reading has just started a new list. Of the
    // address only the last folder, 360_P, reaches the file.
    Catalogue::AddDownloadedSite("http://<SERVER>/plume-mobile/360_P/");
    Catalogue::WriteSettingsFile();
    EXPECT_EQ(Lines(ReadSettings()).front(), "360_P");
}

TEST_F(SettingsFileTest, AFailedWriteKeepsTheOldStateAndTriesAgain) {
    // The storage folder lies below a regular file, which fails even for root.
    const std::filesystem::path blocked = work / "file";
    ASSERT_TRUE(platform::fs::WriteFile(blocked, "not a folder").Ok());
    UseStorage(blocked / "storage");
    Catalogue::ReadSettingsFile();  // the path through a file holds no settings file
    // A path that runs through a regular file is treated as a missing file, unlike a folder in the
    // file's own place, which makes the reading fail. So the write below is really attempted.
    ASSERT_TRUE(Catalogue::state.downloadedSites.has_value());
    Catalogue::AddDownloadedSite("http://h/360_A/");
    Catalogue::WriteSettingsFile();
    EXPECT_TRUE(Logged("Catalogue: cannot write the settings file"));
    EXPECT_TRUE(Catalogue::state.settingsDirty);
    // This flag is down although nothing reached the disk; settingsDirty is what still tells that
    // a write is due.
    EXPECT_FALSE(Catalogue::state.firstStart);
    EXPECT_EQ(*Catalogue::state.downloadedSites, std::vector<std::string>{"360_A"});

    // A "localUrls" that is a folder: the write fails, the folder stays, no partial file is left.
    UseStorage(work / "storage");
    Catalogue::ReadSettingsFile();
    // The folder is created only after the reading, so writing is allowed and the failure comes
    // from the write itself. Its content lets the check below see that the folder was not cleared
    // either.
    std::filesystem::create_directories(SettingsPath() / "inside");
    Catalogue::AddDownloadedSite("http://h/360_B/");
    platform::ClearLog();
    Catalogue::WriteSettingsFile(true);
    EXPECT_TRUE(Logged("Catalogue: cannot write the settings file"));
    EXPECT_TRUE(Catalogue::state.settingsDirty);
    EXPECT_TRUE(std::filesystem::is_directory(SettingsPath() / "inside"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(work / "storage"))
        ++entries;
    // The one entry is `localUrls` itself; a temporary file left by the failed write would be a
    // second one.
    EXPECT_EQ(entries, 1);
    // The next write, once the way is free, succeeds.
    std::filesystem::remove_all(SettingsPath());
    // Nothing changed since the failed attempt, so the dirty flag it left behind is enough for
    // this call to write.
    Catalogue::WriteSettingsFile();
    EXPECT_FALSE(Catalogue::state.settingsDirty);
    EXPECT_EQ(Lines(ReadSettings()).front(), "360_B");
}

TEST_F(SettingsFileTest, AMissingFileKeepsEveryValue) {
    Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    VC::vrBrightness = 50;
    // A path left from earlier must go even when there is no file, or an old path would be
    // replayed.
    Catalogue::state.lastMenuPath = std::vector<std::string>{"x"};
    Catalogue::ReadSettingsFile();
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ARABIC);
    EXPECT_EQ(VC::vrBrightness, 50);
    EXPECT_EQ(VC::currentViewer, "novr");
    EXPECT_TRUE(VC::noViewerChosen);
    EXPECT_TRUE(Catalogue::state.downloadedSites->empty());
    EXPECT_FALSE(Catalogue::state.lastMenuPath.has_value());
    EXPECT_TRUE(Catalogue::state.firstStart);  // nothing was read
    // A missing file is the normal case on a first start and is not logged, unlike a file that
    // cannot be read.
    EXPECT_TRUE(platform::LogEntries().empty());
}

}  // namespace
