// Choosing a viewer and the commands of the viewer list and the viewer-settings page, with the settings
// screen, the shell, the browser and the profile export watched through the menu's seams.
#include "menu/MenuScreenFixture.h"

#include "menu/QrScanner.h"
#include "platform/options.h"
#include "ui/MessageDialog.h"

namespace {

using VC = ViewerConfig;

// Menu hooks append a line to one shared log, so a test can compare both which calls a command
// made and their order. Much of the state the tests touch is static (GpuRenderer, ViewerConfig,
// Catalogue, Localizer), so a test that loops over cases sets or clears it again for each one.
class ViewerChoiceTest : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        platform::Options::Reset();
        StartMenu(720, 1280);
        // A run whose settings were read: the choice's writes go to the file.
        Catalogue::state.settingsFileRead = true;
        Catalogue::SetDownloadedSites({});
        auto& calls = MenuScreen::calls;
        // The return value tells the menu whether to carry on. With vrHint set the hook answers
        // false, and the choice stops after "SetVrMode 1", before anything is saved.
        calls.setVrMode = [this](bool on) {
            log.push_back(std::string("SetVrMode ") + (on ? "1" : "0"));
            return !vrHint;
        };
        // Answers false when paramHint is set, which keeps the adjustment from starting. The flag
        // and the key go into the log, for example "ShowSensorHint 1 VIEWER_DISTORT".
        calls.showSensorHint = [this](bool enterVr, std::string_view key) {
            log.push_back("ShowSensorHint " + std::string(enterVr ? "1 " : "0 ") + std::string(key));
            return !paramHint;
        };
        // Reads adjustedParameter at the moment of the call, so the logged name also proves that
        // the menu set the parameter before starting the adjustment.
        calls.startViewerParamAdjust = [this] { log.push_back("StartViewerParamAdjust " + VC::adjustedParameter); };
        calls.openSettings = [this] { log.push_back("OpenSettings"); };
        calls.goBack = [this] { log.push_back("GoBack"); };
        calls.openUrl = [this](const std::string& url) { log.push_back("OpenUrl " + url); };
        // The two digits are keepScale and then own: "Export 10" keeps the scale, "Export 00" does
        // not.
        calls.exportToProfile = [this](bool keepScale, bool own) {
            log.push_back(std::string("Export ") + (keepScale ? "1" : "0") + (own ? "1" : "0"));
        };
        calls.removeVrPointer = [this] { log.push_back("RemoveVrPointer"); };
        calls.startViewerScan = [this] { log.push_back("StartViewerScan"); };
        // This hook belongs to the profile codec but writes to the same log, so its place among
        // the menu's own calls can be checked.
        CardboardParams::codecCalls.savePhoneProfile = [this] {
            log.push_back("SavePhoneProfile");
            return true;
        };
        // Empty hooks: these two calls leave no trace in the log, so the expected lists don't
        // mention them.
        Catalogue::viewerBuildCalls.syncWithPhoneProfile = [] {};
        Catalogue::viewerBuildCalls.updateHeadTracker = [] {};
        (void)Frame();
        ShowList();
    }

    // Rebuilds the entries before opening the list. A test that changes scannedViewers,
    // savedViewers or the current viewer calls this again to get a matching list and an empty log.
    void ShowList() {
        MenuScreen::RebuildViewerItems(false);
        menu->OpenViewerList(false);
        Frames(2);
        log.clear();
    }

    // Points the menu straight at the settings page's entries instead of going through a command,
    // then clears the log so that only the tested command shows up in it.
    void ShowPage() {
        MenuScreen::items = Catalogue::state.viewerSettingsItem->items;
        Frames(1);
        log.clear();
    }

    // Gives the first match, or -1 if there is none. The title is needed where entries share an
    // id: several scanned profiles are all "default", and only a title such as "VQ2" tells them
    // apart.
    static int IndexOf(std::string_view itemId, std::string_view title = {}) {
        for (size_t i = 0; i < MenuScreen::items->size(); ++i) {
            const MenuItem& item = *(*MenuScreen::items)[i];
            if (item.itemId == itemId && (title.empty() || item.title == title)) return static_cast<int>(i);
        }
        return -1;
    }

    // The assertion leaves only this helper when the entry is missing: the command isn't run with
    // -1, but the calling test goes on after the failure.
    void Choose(std::string_view itemId, std::string_view title = {}) {
        const int index = IndexOf(itemId, title);
        ASSERT_GE(index, 0) << itemId;
        menu->RunViewerListCommand(index);
    }

    // Looks only at whether the file exists, so a test that expects a fresh write, or none, must
    // remove the file first.
    bool SettingsWritten() { return std::filesystem::exists(SettingsPath()); }

    // Calls in the order they were made; the tests compare the whole list, or just its last entry.
    std::vector<std::string> log;
    bool vrHint = false;
    bool paramHint = false;
};

TEST_F(ViewerChoiceTest, AChoiceSavesAndGoesBackOrStaysByHowItWasMade) {
    struct Case {
        const char* id;
        bool vr;
        bool longPress;
        bool customDefined;
        std::vector<std::string> calls;
        bool written;
    };
    // A plain choice on a flat screen enters VR, goes back and exports. A long press stays on the
    // list and only exports. In VR the pointer is removed instead of the mode being set. "othervr"
    // without stored custom values opens the settings and writes nothing, and "daydream_mode" is
    // saved without an export.
    const std::vector<Case> cases = {
        {"cardboard2", false, false, false, {"SetVrMode 1", "GoBack", "Export 00"}, true},
        {"cardboard2", false, true, false, {"Export 00"}, true},
        {"cardboard2", true, false, false, {"RemoveVrPointer", "GoBack", "Export 00"}, true},
        {"othervr", false, false, false, {"OpenSettings"}, false},
        {"othervr", false, false, true, {"SetVrMode 1", "GoBack", "Export 00"}, true},
        {"daydream_mode", false, false, false, {"SetVrMode 1", "GoBack"}, true},
    };
    for (const Case& c : cases) {
        // Without this the file left by the previous case would make SettingsWritten true for a
        // case that writes nothing.
        std::filesystem::remove(SettingsPath());
        GpuRenderer::vrMode = c.vr;
        menu->longPress = c.longPress;
        VC::customViewerInSettings = c.customDefined;
        MenuScreen::layoutDirty = false;
        log.clear();
        // Called directly rather than through Choose, because a viewer that the list doesn't show
        // has no index to choose by.
        menu->SelectViewer(c.id);
        EXPECT_EQ(VC::currentViewer, c.id);
        EXPECT_EQ(log, c.calls) << c.id << " vr " << c.vr << " long " << c.longPress;
        EXPECT_EQ(SettingsWritten(), c.written) << c.id;
        if (c.written) {
            EXPECT_NE(ReadSettings().find("VIEWER = " + std::string(c.id)), std::string::npos) << c.id;
            // The rebuilt list marks the new viewer (the phone's own view is not listed without a gyroscope).
            const int index = IndexOf(c.id);
            if (index >= 0) {
                // A detail text of one space is the mark of the current viewer.
                EXPECT_EQ((*MenuScreen::items)[static_cast<size_t>(index)]->detailText, " ") << c.id;
            }
        }
        if (c.longPress) {
            EXPECT_TRUE(MenuScreen::layoutDirty);
        }
        // Both flags would otherwise carry over into whatever runs next, vrMode even past the end
        // of this test because it is static.
        GpuRenderer::vrMode = false;
        menu->longPress = false;
    }
}

TEST_F(ViewerChoiceTest, ASensorHintInterruptsTheChoiceUntilItIsAnswered) {
    // Makes setVrMode answer false. The new viewer is already current by then, but going back and
    // writing the settings wait for FinishViewerChoice.
    vrHint = true;
    Choose("cardboard2");
    EXPECT_EQ(log, std::vector<std::string>{"SetVrMode 1"});
    EXPECT_EQ(VC::currentViewer, "cardboard2");
    EXPECT_FALSE(SettingsWritten());
    // Accepted: the settings screen finishes the choice and it goes back.
    menu->FinishViewerChoice(false);
    // GoBack is the last call here, whereas an uninterrupted choice of the same viewer logs
    // "Export 00" after it.
    EXPECT_EQ(log.back(), "GoBack");
    EXPECT_TRUE(SettingsWritten());
    // Cancelled: only the selection goes.
    MenuScreen::selectedIndex = 4;
    // Both indices start at a value other than -1, so that finding -1 afterwards shows the cancel
    // reset them.
    menu->highlightIndex = 4;
    std::filesystem::remove(SettingsPath());
    log.clear();
    menu->FinishViewerChoice(true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(MenuScreen::selectedIndex, -1);
    EXPECT_EQ(menu->highlightIndex, -1);
    EXPECT_FALSE(SettingsWritten());
}

// The warning needs three things at once: a gyroscope, a flat screen and a current viewer other
// than the chosen one. The first half checks the dialog, and the table then takes away one
// condition at a time.
TEST_F(ViewerChoiceTest, AGearVrModelOnAFlatScreenWithAGyroscopeAsksToUnplugFirst) {
    HeadTracker::state.hasGyroscope = true;
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    Choose("gearvr2016");
    const MessageDialog* warning = SettingsScreen::state.activeDialog.get();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->purpose, MessageDialog::BEFORE_GEAR_VR_2016);
    EXPECT_TRUE(warning->HasOkButton());
    // The label holds its Turkish, English and Arabic texts in one string, divided by semicolons,
    // even though the language is set to English.
    EXPECT_EQ(warning->okLabel, "Devam;OK;استمرار");
    EXPECT_FALSE(warning->cancelLabel.has_value());
    EXPECT_EQ(warning->lineCount, 4);
    EXPECT_EQ(warning->pictureName, "GEAR_VR_PLUG_JPG");
    EXPECT_EQ(warning->okIcon, "CHECK");
    EXPECT_DOUBLE_EQ(warning->panelAlpha, 1);
    EXPECT_NE(warning->message.find("Clamp the phone"), std::string::npos);
    // The choice is held back completely while the dialog stands: no new current viewer and no
    // calls.
    EXPECT_NE(VC::currentViewer, "gearvr2016");
    EXPECT_TRUE(log.empty());
    // While it stands a second choice of the model opens no second one; the other model replaces it.
    Choose("gearvr2016");
    EXPECT_EQ(SettingsScreen::state.activeDialog.get(), warning);
    // The dialog is replaced here, so the raw pointer in warning must not be used from this line
    // on.
    Choose("gearvr");
    EXPECT_EQ(SettingsScreen::state.activeDialog->purpose, MessageDialog::BEFORE_GEAR_VR);
    SettingsScreen::state.activeDialog.reset();

    struct Case {
        const char* name;
        bool gyroscope;
        bool vr;
        const char* current;
    };
    for (const Case& c : std::vector<Case>{{"no gyroscope", false, false, "cardboard2"},
                                           {"in VR", true, true, "cardboard2"},
                                           {"already current", true, false, "gearvr"}}) {
        HeadTracker::state.hasGyroscope = c.gyroscope;
        GpuRenderer::vrMode = c.vr;
        VC::currentViewer = c.current;
        Choose("gearvr");
        EXPECT_FALSE(SettingsScreen::state.activeDialog) << c.name;
        EXPECT_EQ(VC::currentViewer, "gearvr") << c.name;
        EXPECT_EQ(log.back(), "Export 00") << c.name;
        GpuRenderer::vrMode = false;
        // Rebuilds the list and empties the log, so that log.back() in the next case can't be an
        // entry from this one.
        ShowList();
    }
}

TEST_F(ViewerChoiceTest, AProfileEntryIsParsedMovedToTheFrontAndSelected) {
    // An entry holds a model, the title shown in the list and the parameters. Choosing "VQ2"
    // therefore parses the profile prefix followed by "two".
    CardboardParams::scannedViewers = {{"Q1", "VQ1", "one"}, {"Q2", "VQ2", "two"}, {"Q3", "VQ3", "three"}};
    CardboardParams::savedViewers = {{"S1", "VS1", "s1"}, {"S2", "VS2", "s2"}};
    ShowList();
    Choose("default", "VQ2");
    // The viewer's own selection parses the first entry again.
    ASSERT_FALSE(parsedUrls.empty());
    EXPECT_EQ(parsedUrls.front(), CardboardParams::ProfileUrlPrefix() + "two");
    // Only the chosen entry moves: Q1, Q2, Q3 becomes Q2, Q1, Q3, with the others keeping their
    // order.
    EXPECT_EQ(CardboardParams::scannedViewers,
              (std::vector<ViewerProfileEntry>{{"Q2", "VQ2", "two"}, {"Q1", "VQ1", "one"}, {"Q3", "VQ3", "three"}}));
    EXPECT_EQ(VC::currentViewer, "default");
    // A scanned profile is saved to the phone as the last step; the entry from the saved list
    // further down ends with an export instead.
    EXPECT_EQ(log, (std::vector<std::string>{"SetVrMode 1", "GoBack", "SavePhoneProfile"}));
    const std::string text = ReadSettings();
    // The order of the lines in the file follows the order of the entries. A missing Q2 line would
    // fail too, since find then gives npos, the largest value.
    EXPECT_LT(text.find("VIEWER_URI = Q2;VQ2;two"), text.find("VIEWER_URI = Q1;VQ1;one"));

    ShowList();
    parsedUrls.clear();
    Choose("saved", "VS2");
    ASSERT_FALSE(parsedUrls.empty());
    EXPECT_EQ(parsedUrls.front(), CardboardParams::ProfileUrlPrefix() + "s2");
    EXPECT_EQ(CardboardParams::savedViewers.front().model, "S2");
    EXPECT_EQ(VC::currentViewer, "saved");
    EXPECT_EQ(log.back(), "Export 00");
    const std::string saved = ReadSettings();
    EXPECT_LT(saved.find("CUSTOM_URI = S2;VS2;s2"), saved.find("CUSTOM_URI = S1;VS1;s1"));
}

TEST_F(ViewerChoiceTest, AProfileNoLongerListedOrNotParsingSelectsNothing) {
    CardboardParams::scannedViewers = {{"Q1", "VQ1", "one"}, {"Q2", "VQ2", "two"}};
    ShowList();
    VC::currentViewer = "cardboard2";
    const int second = IndexOf("default", "VQ2");
    // The profile goes but the menu list isn't rebuilt, so the index still points at an entry
    // whose profile no longer exists. The command must notice this before parsing.
    CardboardParams::scannedViewers.pop_back();
    menu->RunViewerListCommand(second);
    EXPECT_TRUE(parsedUrls.empty());
    EXPECT_EQ(VC::currentViewer, "cardboard2");

    CardboardParams::scannedViewers = {{"Q1", "VQ1", "one"}, {"Q2", "VQ2", "broken"}};
    // Now the entry is present but its parsing fails. The profile must stay at the back of the
    // list and the old viewer stay current, so the move to the front may only follow a successful
    // parse.
    CardboardParams::codecCalls.parseProfileUrl = [](const std::string&) { return false; };
    menu->RunViewerListCommand(second);
    EXPECT_EQ(CardboardParams::scannedViewers.back().params, "broken");
    EXPECT_EQ(VC::currentViewer, "cardboard2");
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(SettingsWritten());

    // Indices outside the list do nothing.
    for (int index : {-1, static_cast<int>(MenuScreen::items->size())}) {
        // The two indices lie just outside the list, one below the first entry and one past the
        // last.
        menu->RunViewerListCommand(index);
        menu->RunViewerSettingsCommand(index);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(ViewerChoiceTest, HelpPagesFollowTheLanguageAndOpenOnlyOnAFlatScreenWithASite) {
    struct Case {
        int language;
        bool vr;
        bool site;
        bool page;
        const char* url;  // empty: nothing opened
    };
    // Language 0 gets the "-tr" page, 2 the "-ar" page, and 1 and 3 the page without a suffix. The
    // list's plain page ends in ".html", the settings page's in ".htm".
    const std::vector<Case> cases = {
        {0, false, true, false, "http://help.test/v/viewer/index-tr.htm"},
        {1, false, true, false, "http://help.test/v/viewer/index.html"},
        {2, false, true, false, "http://help.test/v/viewer/index-ar.htm"},
        {3, false, true, false, "http://help.test/v/viewer/index.html"},
        {1, true, true, false, ""},
        {1, false, false, false, ""},
        {0, false, true, true, "http://help.test/v/viewer/settings-tr.htm"},
        {2, false, true, true, "http://help.test/v/viewer/settings-ar.htm"},
        {3, false, true, true, "http://help.test/v/viewer/settings.htm"},
        {1, true, true, true, ""},
    };
    for (const Case& c : cases) {
        Localizer::state.language = c.language;
        GpuRenderer::vrMode = c.vr;
        platform::Options::current.helpSite = c.site ? "http://help.test/v/" : "";
        // This is the platform's message log, which Logged reads, and not the fixture's list of
        // calls. A message from an earlier case would spoil the check below.
        platform::ClearLog();
        if (c.page) {
            ShowPage();
        } else {
            ShowList();
        }
        const int index = IndexOf("INFO");
        if (c.page) {
            menu->RunViewerSettingsCommand(index);
        } else {
            menu->RunViewerListCommand(index);
        }
        EXPECT_EQ(log, std::string(c.url).empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{"OpenUrl " + std::string(c.url)})
            << c.language << c.vr << c.site << c.page;
        // The entry is highlighted even when no page opens.
        EXPECT_EQ(menu->highlightIndex, index);
        // The message appears only for a missing site on a flat screen; in VR the command ends
        // without it.
        EXPECT_EQ(Logged("Menu: no help site set"), !c.site && !c.vr);
    }
}

TEST_F(ViewerChoiceTest, GenerateQrExportsEncodesRestoresAndOpensTheCodePage) {
    platform::Options::current.helpSite = "https://help.test/";
    CardboardParams::SetDefaultParams();
    ShowPage();
    const int index = IndexOf("GEN_QR");
    struct Case {
        const char* viewer;
        int language;
        const char* page;  // empty: nothing
    };
    // A "saved" viewer opens the page for measured viewers, "othervr" opens the index page of the
    // language, and "default" only highlights the entry.
    for (const Case& c : std::vector<Case>{{"saved", 1, "for_measured.html"},
                                           {"othervr", 0, "index-tr.html"},
                                           {"othervr", 2, "index-ar.html"},
                                           {"othervr", 3, "index.html"},
                                           {"default", 1, ""}}) {
        VC::currentViewer = c.viewer;
        Localizer::state.language = c.language;
        log.clear();
        menu->highlightIndex = -1;
        menu->RunViewerSettingsCommand(index);
        EXPECT_EQ(menu->highlightIndex, index);
        if (std::string(c.page).empty()) {
            EXPECT_TRUE(log.empty()) << c.viewer;
            continue;
        }
        // The export hooks only log and leave the parameters alone, so encoding them again here
        // gives the same query the command put in the address. The export with the scale kept
        // comes first, and the plain one follows before the page opens.
        const std::string query = CardboardParams::EncodeProfileUrl(CardboardParams::EncodeProfile(), true);
        ASSERT_FALSE(query.empty());
        EXPECT_EQ(log, (std::vector<std::string>{"Export 10", "Export 00",
                                                 "OpenUrl https://help.test/qrcode/" + std::string(c.page) + "?" +
                                                     query}))
            << c.viewer << c.language;
    }
}

TEST_F(ViewerChoiceTest, AParameterEntryStartsTheAdjustmentOrTheSensorHint) {
    ShowPage();
    const int index = IndexOf("VIEWER_DISTORT");
    struct Case {
        bool showTwin;
        bool noViewerChosen;
        bool hint;
        std::vector<std::string> calls;
        const char* adjusted;
    };
    // The hint is asked for when the twin view is off or no viewer has been chosen. If the hook
    // answers true, the adjustment starts within the same command; if false, adjustedParameter
    // stays empty.
    const std::vector<Case> cases = {
        {true, false, false, {"StartViewerParamAdjust VIEWER_DISTORT"}, "VIEWER_DISTORT"},
        {false, false, false, {"ShowSensorHint 1 VIEWER_DISTORT", "StartViewerParamAdjust VIEWER_DISTORT"},
         "VIEWER_DISTORT"},
        {true, true, true, {"ShowSensorHint 1 VIEWER_DISTORT"}, ""},
    };
    for (const Case& c : cases) {
        MenuScreen::showTwin = c.showTwin;
        VC::noViewerChosen = c.noViewerChosen;
        paramHint = c.hint;
        VC::adjustedParameter.clear();
        log.clear();
        menu->RunViewerSettingsCommand(index);
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(VC::adjustedParameter, c.adjusted);
    }
}

TEST_F(ViewerChoiceTest, TheScanEntryStartsAScanAndTheEditorsReplaceAnOpenOne) {
    Choose("scan_qr");
    EXPECT_EQ(log, std::vector<std::string>{"StartViewerScan"});
    EXPECT_EQ(menu->highlightIndex, IndexOf("scan_qr"));
    ShowPage();
    menu->RunViewerSettingsCommand(IndexOf("VIEWER_SCREEN_SIZE"));
    // Checked for null only. The second command may destroy this editor, so the pointer isn't used
    // again.
    const ScreenSizeDialog* first = MenuScreen::screenSizeEditor.get();
    ASSERT_NE(first, nullptr);
    menu->RunViewerSettingsCommand(IndexOf("VIEWER_SCREEN_SIZE"));
    EXPECT_NE(MenuScreen::screenSizeEditor.get(), nullptr);
    menu->RunViewerSettingsCommand(IndexOf("VIEWER_NAME"));
    EXPECT_NE(MenuScreen::saveViewerDialog.get(), nullptr);
    // Both editors sit in static holders and would outlive the test if they were not released
    // here.
    MenuScreen::screenSizeEditor.reset();
    MenuScreen::saveViewerDialog.reset();
}

// The viewer as a fixed model left it, snapshotted as the adjustment began.
void StartAdjusting(std::string_view parameter) {
    VC::currentViewer = "cardboard2";
    // Loads the model's own values, which must happen before the snapshot: otherwise an adjustment
    // without a change would already differ from it.
    VC::SelectViewer("cardboard2");
    VC::customViewerInSettings = false;
    VC::SnapshotParams();
    VC::adjustedParameter = std::string(parameter);
    // From here on the values are the opposite of what the end of an adjustment must leave: mesh
    // mode "MATRIX", no calibration bitmap and the distortion scale applied again.
    GpuRenderer::lensMeshMode = "BORDER";
    GpuRenderer::calibrationBitmapData = platform::Bitmap(4, 4);
    VC::applyDistortionScale = false;
}

TEST_F(ViewerChoiceTest, EndingAnAdjustmentMakesAChangedViewerTheCustomOne) {
    struct Case {
        const char* name;
        std::string_view parameter;
        std::function<void()> change;
        bool custom;
    };
    // A vertical centre moved by 0.002 doesn't count while that centre is being adjusted with a
    // maximum of 0.01. With the maximum at 0 and another parameter adjusted, a centre 0.003 off
    // its default makes the viewer custom.
    const std::vector<Case> cases = {
        {"no change", VC::VIEWER_DISTORT, [] {}, false},
        {"k1", VC::VIEWER_DISTORT, [] { VC::distortionK1 += 0.01; }, true},
        {"vertical centre following its maximum", VC::VIEWER_VERT_CENTER,
         [] {
             VC::verticalCenterMax = 0.01;
             VC::verticalCenter += 0.002;
         },
         false},
        {"vertical centre", VC::VIEWER_LENS_SEPARATION,
         [] {
             VC::verticalCenterMax = 0;
             VC::verticalCenter = VC::verticalCenterDefault + 0.003;
         },
         true},
        {"lens separation", VC::VIEWER_LENS_SEPARATION, [] { VC::lensSeparation += 0.001; }, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(SettingsPath());
        StartAdjusting(c.parameter);
        c.change();
        Catalogue::state.settingsDirty = false;
        log.clear();
        // Taken after the change but before the end, so the check below shows that the custom
        // values store the separation as the user left it.
        const double separation = VC::lensSeparation;
        menu->EndParameterAdjustment();
        EXPECT_TRUE(VC::adjustedParameter.empty()) << c.name;
        EXPECT_EQ(GpuRenderer::lensMeshMode, "MATRIX") << c.name;
        EXPECT_FALSE(GpuRenderer::calibrationBitmapData.has_value()) << c.name;
        EXPECT_TRUE(VC::applyDistortionScale) << c.name;
        EXPECT_EQ(VC::currentViewer, c.custom ? "othervr" : "cardboard2") << c.name;
        EXPECT_EQ(VC::customViewerInSettings, c.custom) << c.name;
        EXPECT_EQ(SettingsWritten(), c.custom) << c.name;
        // Unlike a choice from the list, a changed viewer is only exported: the VR mode isn't set
        // and the menu doesn't go back.
        EXPECT_EQ(log, c.custom ? std::vector<std::string>{"Export 00"} : std::vector<std::string>{}) << c.name;
        if (c.custom) {
            EXPECT_EQ(VC::customLensSeparation, separation) << c.name;
            EXPECT_EQ(VC::customDistortionScaler, VC::screenToLensDistance) << c.name;
            // The snapshot is taken anew, so it matches the custom viewer and no longer the fixed
            // model.
            EXPECT_EQ(VC::snapLensSeparation, VC::lensSeparation) << c.name;
            EXPECT_EQ(Catalogue::state.viewerItems[1]->detailText, " ") << c.name;
        }
    }
}

TEST_F(ViewerChoiceTest, TheViewHeightCapFollowsTheRadiusOnlyWhenItWasTwiceTheRadius) {
    // A cap of 0.04 is twice the radius of 0.02, so a new radius of 0.025 takes it to 0.05. A cap
    // of 0.03 is not, and stays at 0.03.
    for (const auto& [cap, expected] : std::vector<std::pair<double, double>>{{0.04, 0.05}, {0.03, 0.03}}) {
        StartAdjusting(VC::VIEWER_RADIUS);
        VC::lensRadius = 0.02;
        VC::viewHeightMax = cap;
        // StartAdjusting took its snapshot before this radius and cap were set. Without a second
        // one the end would compare against the model's values.
        VC::SnapshotParams();
        VC::lensRadius = 0.025;
        menu->EndParameterAdjustment();
        EXPECT_DOUBLE_EQ(VC::viewHeightMax, expected) << cap;
        EXPECT_DOUBLE_EQ(VC::customViewHeightMax, expected) << cap;
        // The radius changed in both cases, so the viewer becomes custom whether or not the cap
        // moved.
        EXPECT_EQ(VC::currentViewer, "othervr");
    }
}

}  // namespace
