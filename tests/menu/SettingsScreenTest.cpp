// The settings page, its actions, the VR switch with the sensor hints and the relocation task, in process on
// the recording GPU with the menu of the committed catalogue fixture.
#include "menu/MenuScreenFixture.h"

#include <algorithm>
#include <cmath>

#include "menu/SettingsScreen.h"
#include "platform/device_extension.h"
#include "platform/options.h"
#include "platform/result_queue.h"
#include "platform/system_info.h"
#include "platform/system_open.h"
#include "platform/timers.h"
#include "ui/MessageDialog.h"
#include "viewer/HeadTracker.h"

namespace {

namespace stdfs = std::filesystem;
using S = SettingsScreen;

// The mocks are installed through the same process-wide slots that the page uses, and S::state is
// static, so whatever a test leaves behind would reach the next one. That is why SetUp and
// TearDown mirror each other and why most helpers below work straight on S::state.
class SettingsScreenTest : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        auto made = std::make_unique<platform::ScriptableDeviceExtension>("", false);
        // The raw pointer has to be taken before the move in the next line, since made is empty
        // afterwards. Gyroscope owns the object from then on, and the same pattern serves the
        // opener below.
        extension = made.get();
        platform::Gyroscope::Install(std::move(made));
        auto opener = std::make_unique<platform::RecordingOpener>();
        opened = opener.get();
        platform::SystemOpen::Install(std::move(opener));
        // SetVrMode enters VR only with the GPU active, so the tests start with it on, and the one
        // that checks the refusal turns it off itself.
        PanoramaViewer::shell.gpuActive = true;
    }
    // The settings state goes first, while the mocks and the menu still exist, and the base class
    // takes the menu down last. Each global override a test may have set (system info, options,
    // clock) is undone here, so tests need no clean-up of their own for these.
    void TearDown() override {
        S::Reset();
        platform::SystemOpen::Reset();
        platform::Gyroscope::Reset();
        platform::SystemInfo::Reset();
        platform::Options::Reset();
        platform::ClearTestClock();
        MenuScreenFixture::TearDown();
    }

    // The menu at that size with the general page built at list offset 0.
    void ShowPage(int width = 720, int height = 1280) {
        // The settings file is read after the menu starts and before the page is built, so the
        // buttons show the values of the file. A test that wants other values must set them after
        // this call and build or refresh the page again.
        StartMenu(width, height);
        Catalogue::ReadSettingsFile();
        MenuScreen::windowX = 0;
        MenuScreen::windowY = 0;
        MenuScreen::windowWidth = width;
        MenuScreen::windowHeight = height;
        MenuScreen::listY = 0;
        S::BuildSettingsPage();
    }

    // The storage under the work folder and a memory card beside it.
    void UseCard() {
        // The card folder lies on the same disk as the storage folder. A move between them is
        // therefore an ordinary rename unless a test injects a fault that says otherwise.
        platform::fs::RootOptions roots;
        roots.dataDir = std::string(TESSARIC_TESTS_DIR) + "/menu/fixture";
        roots.storageDir = (work / "storage").string();
        roots.cardDir = (work / "card").string();
        // ConfigureRoots hands back a value only on failure. ASSERT leaves this helper alone and
        // not the calling test.
        ASSERT_FALSE(platform::fs::ConfigureRoots(roots).has_value());
    }

    // A dialog in the settings slot with that purpose, answered with result when there is one.
    static void PlaceDialog(std::optional<std::string_view> purpose, std::optional<std::string_view> result) {
        // The dialog is put in the slot without going through the page, so no hint flag is set
        // with it. A test that wants the answer read as a hint's must set the flag itself, because
        // OnDialogClosed tells dialogs apart by purpose and by those flags.
        S::state.activeDialog = std::make_unique<MessageDialog>(1, "q", false, 1, std::string("OK"));
        if (purpose) S::state.activeDialog->purpose = std::string(*purpose);
        if (result) S::state.activeDialog->result = std::string(*result);
    }

    // Names come in the order the page made its buttons, so comparing the whole list checks order
    // and duplicates as well as presence.
    static std::vector<std::string> Rows() {
        std::vector<std::string> names;
        for (const auto& view : S::state.settingsButtons) names.emplace_back(S::BUTTON_NAMES[S::ButtonOf(view)]);
        return names;
    }
    // Alpha is how the page marks the value in force: 1 for the chosen button, less for its
    // neighbour. A greyed row has no button in this list at all.
    static std::vector<std::string> FullStrength() {
        std::vector<std::string> names;
        for (const auto& view : S::state.settingsButtons) {
            if (view->alpha >= 1) names.emplace_back(S::BUTTON_NAMES[S::ButtonOf(view)]);
        }
        return names;
    }
    // Skips the hit test and the release rules by setting pressedItem directly. The result says
    // that the press was handled, not that anything changed: a greyed button or one already in
    // force also gives true. Clearing pressedItem keeps one press from leaking into the next.
    static bool Press(S::Button button) {
        S::state.pressedItem = S::state.buttons[button];
        const bool done = S::ActivateItem();
        S::state.pressedItem.reset();
        return done;
    }
    // Each recorded call becomes one string, with a comma before every argument but the first, so
    // arguments 0.01 and 0.003 give "SetBiasNoise(0.01,0.003)". The order of the calls is kept,
    // which lets tests compare sequences.
    static std::vector<std::string> Calls(const platform::ScriptableDeviceExtension& e, const std::string& name) {
        std::vector<std::string> found;
        for (const auto& call : e.calls) {
            if (call.name != name) continue;
            std::string text = call.name + "(";
            for (size_t i = 0; i < call.args.size(); ++i) text += (i ? "," : "") + call.args[i];
            found.push_back(text + ")");
        }
        return found;
    }
    static bool Contains(const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    }

    // Both pointers only observe. The objects belong to Gyroscope and SystemOpen, and the pointers
    // must not be used once TearDown has reset those.
    platform::ScriptableDeviceExtension* extension = nullptr;
    platform::RecordingOpener* opened = nullptr;
};

TEST_F(SettingsScreenTest, TheRowsFollowTheDeviceAndTheSettings) {
    const std::vector<std::string> common = {"brightness-system", "brightness-fixed", "stereo-mono",
                                             "stereo-stereo",     "rotation-locked",  "rotation-open",
                                             "detail-normal",     "detail-high"};
    // The fields from showTwin to height, and debug, are the device and settings of the case; the
    // last four say which optional rows must appear.
    struct Case {
        const char* name;
        bool showTwin;
        bool compassOnly;
        bool card;
        const char* os;
        int width;
        int height;
        bool debug;
        bool screenRows;
        bool storagePlace;
        bool storageType;
        bool turnRow;
    };
    // The rows that come and go: screen size and viewer need the twin or a compass, the storage
    // place needs a card, and the turn row needs a compass without gyroscope or the debug overlay.
    // Windows at exactly 1334x750 drops both storage rows, even with a card, while 1280x720 keeps
    // them.
    const Case cases[] = {
        {"no sensor, no twin", false, false, false, "Linux", 720, 1280, false, false, false, true, false},
        {"twin shown", true, false, false, "Linux", 720, 1280, false, true, false, true, false},
        {"compass only, with a card", false, true, true, "Linux", 720, 1280, false, true, true, true, true},
        {"Windows preview size", true, false, true, "Windows 10", 1334, 750, false, true, false, false, false},
        {"Windows at another size", true, false, true, "Windows 10", 1280, 720, false, true, true, true, false},
        {"debug overlay", true, false, false, "Linux", 1280, 720, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        FreshRun();
        if (c.card) UseCard();
        platform::SystemInfo::Override(std::nullopt, std::string(c.os), std::nullopt);
        ShowPage(c.width, c.height);
        // ShowPage has just read the settings file, which would undo these values if they were set
        // earlier. The page is then built a second time, and the exact comparison below also shows
        // that a rebuild replaces the buttons instead of adding to them.
        MenuScreen::showTwin = c.showTwin;
        HeadTracker::state.hasCompass = c.compassOnly;
        PanoramaViewer::shell.showDebugOverlay = c.debug;
        S::BuildSettingsPage();
        // The page lists English first although the language numbers run Turkish 0, English 1,
        // Arabic 2. These three names are also why the links go in at index 3.
        std::vector<std::string> expected = {"lang-en", "lang-tr", "lang-ar"};
        if (c.screenRows) expected.insert(expected.end(), {"screen-size", "viewer"});
        expected.insert(expected.end(), common.begin(), common.end());
        if (c.storagePlace) expected.insert(expected.end(), {"storage-device", "storage-card"});
        if (c.storageType) expected.insert(expected.end(), {"type-file", "type-cache"});
        if (c.turnRow) expected.insert(expected.end(), {"turn-head", "turn-compass"});
        expected.insert(expected.end(), {"menu-hide", "menu-show", "vr-hide", "vr-show", "trash-hide",
                                         "trash-show", "camera-hide", "camera-show", "hotspots-hide",
                                         "hotspots-show", "flare-hide", "flare-show", "batch-hide", "batch-show"});
        // The link buttons are made before the rows.
        expected.insert(expected.begin() + 3, {"link-website", "link-privacy", "link-credits", "link-email"});
        EXPECT_EQ(Rows(), expected) << c.name;
        S::CloseSettingsPage();
    }
}

TEST_F(SettingsScreenTest, LabelsEndAtTheColumnLineOrStandRightOfTheirButtonsInArabic) {
    for (const int language : {Localizer::LANGUAGE_ENGLISH, Localizer::LANGUAGE_ARABIC}) {
        FreshRun();
        Localizer::state.language = language;
        ShowPage();
        const auto& labels = S::state.settingsLabels;
        const auto menuHide = S::state.buttons[S::MENU_HIDE];
        const auto menuShow = S::state.buttons[S::MENU_SHOW];
        // The Menu row's label is the one on the row of its buttons.
        const auto label = *std::find_if(labels.begin(), labels.end(), [&](const auto& view) {
            // A row is 1.1 button heights tall and its label is centred in it. With a button 40
            // high and a label 20 high, the label starts (44 - 20) / 2 = 12 below the button's
            // top. The tolerance absorbs rounding to whole pixels.
            return std::abs(view->y - (menuHide->y + (1.1 * menuHide->height - view->height) / 2)) < 1.5;
        });
        if (language == Localizer::LANGUAGE_ARABIC) {
            EXPECT_NEAR(label->x, menuShow->x + menuShow->width + (menuHide->x - 0) * 0 + menuShow->height / 3.0,
                        1.5);
        } else {
            EXPECT_LE(label->x + label->width, menuHide->x);
            // The gap between label and button is a third of the button's height: for a button 42
            // high, the label ends 14 before it. This ties the label to its right edge, so texts
            // of different lengths still end on one line.
            EXPECT_NEAR(label->x + label->width + menuHide->height / 3.0, menuHide->x, 1.5);
        }
    }
}

TEST_F(SettingsScreenTest, ScrollingMovesEveryViewAndKeepsThePageHeight) {
    ShowPage();
    const int height = S::state.pageHeight;
    ASSERT_GT(height, 1280 / 2);
    // Positions are collected in the same nested order in which they are checked after the scroll,
    // so a single running index pairs each view with its old place.
    std::vector<double> before;
    for (const auto* list : {&S::state.settingsButtons, &S::state.settingsLabels}) {
        for (const auto& view : *list) before.push_back(view->y);
    }
    // ScrollSettingsItems takes its offset from listY. The views were built at offset 0, so each
    // must stand exactly 100 higher, buttons and labels alike.
    MenuScreen::listY = -100;
    S::ScrollSettingsItems();
    size_t i = 0;
    for (const auto* list : {&S::state.settingsButtons, &S::state.settingsLabels}) {
        for (const auto& view : *list) EXPECT_DOUBLE_EQ(view->y, before[i++] - 100);
    }
    // The rebuild happens while the page is still scrolled by -100. The height has to come out the
    // same, or the scroll range would change with the scroll position.
    S::BuildSettingsPage();
    EXPECT_EQ(S::state.pageHeight, height);
}

TEST_F(SettingsScreenTest, TheValuesInForceAreAtFullStrength) {
    ShowPage();
    const auto full = FullStrength();
    // These are the values after the settings file was read, so a change of a default shows up
    // here first. Only one button of each pair is named.
    for (const char* name : {"lang-tr", "brightness-system", "stereo-stereo", "rotation-open", "detail-high",
                             "type-cache", "menu-show", "vr-show", "trash-hide", "camera-show", "hotspots-show",
                             "flare-show"}) {
        EXPECT_TRUE(Contains(full, name)) << name;
    }
    EXPECT_FALSE(Contains(full, "brightness-fixed"));
    // Before any status reply the Batch Download row is greyed and inert.
    EXPECT_TRUE(S::state.batchDisabled);
    EXPECT_DOUBLE_EQ(S::state.buttons[S::BATCH_SHOW]->alpha, 0.2);
    EXPECT_DOUBLE_EQ(S::state.batchLabel->alpha, 0.2);
    // The press counts as handled, yet neither the setting changes nor a question opens.
    EXPECT_TRUE(Press(S::BATCH_SHOW));
    EXPECT_FALSE(menu->batchDownload);
    EXPECT_FALSE(S::state.activeDialog);
    // System brightness is stored as -100 and Fixed as 50. Zero matches neither, so both buttons
    // must be dim; the page must not fall back to one of them.
    ViewerConfig::vrBrightness = 0;
    S::RefreshItemStates();
    const auto zero = FullStrength();
    EXPECT_FALSE(Contains(zero, "brightness-system") || Contains(zero, "brightness-fixed"));
    // A reply enables the row.
    S::state.statusKnown = true;
    S::state.statusProbeStarted = true;
    S::BuildSettingsPage();
    // Batch download is still off, so Hide is the value in force and must now be at full strength,
    // and the label loses its 0.2 along with the buttons.
    EXPECT_DOUBLE_EQ(S::state.buttons[S::BATCH_HIDE]->alpha, 1);
    EXPECT_DOUBLE_EQ(S::state.batchLabel->alpha, 1);
}

TEST_F(SettingsScreenTest, EachButtonCarriesOutItsRow) {
    UseCard();
    PanoramaViewer::shell.showDebugOverlay = true;  // the Left/Right Turn row too
    ShowPage();
    auto& shell = PanoramaViewer::shell;
    struct Case {
        S::Button button;
        std::function<bool()> done;
        bool marksChanged;
    };
    // The cases share one page and run in order, and a button only acts when its value is not yet
    // in force. Brightness starts at System, so Fixed has to come before System for both presses
    // to change something.
    const Case cases[] = {
        {S::LANG_EN, [] { return Localizer::state.language == 1 && MenuScreen::layoutDirty; }, true},
        {S::BRIGHTNESS_FIXED, [] { return ViewerConfig::vrBrightness == 50; }, true},
        {S::BRIGHTNESS_SYSTEM, [] { return ViewerConfig::vrBrightness == -100; }, true},
        {S::STEREO_MONO, [] { return ViewerConfig::monoscopicVr; }, true},
        {S::ROTATION_LOCKED, [&] { return shell.lockScreenRotate; }, true},
        {S::DETAIL_NORMAL, [&] { return shell.limitToLevel1 && S::state.rescanPending; }, true},
        {S::TYPE_FILE,
         [] { return !ContentStorage::state.useCache && S::state.relocationPending && !S::state.relocationChangesPlace; },
         true},
        {S::MENU_HIDE, [] { return !MenuScreen::showMenu; }, true},
        {S::VR_HIDE, [] { return !MenuScreen::showTwin; }, true},
        {S::TRASH_SHOW, [] { return MenuScreen::showTrash && MenuScreen::trashShown; }, true},
        {S::CAMERA_HIDE, [] { return !MenuScreen::showCamera; }, true},
        {S::HOTSPOTS_HIDE, [&] { return !shell.showHotspots; }, true},
        {S::FLARE_HIDE, [&] { return !shell.showSunflare; }, true},
    };
    for (const Case& c : cases) {
        // Both flags are cleared before each press, so a flag raised by an earlier case cannot
        // make a later one pass.
        S::state.changed = false;
        MenuScreen::layoutDirty = false;
        EXPECT_TRUE(Press(c.button)) << S::BUTTON_NAMES[c.button];
        EXPECT_TRUE(c.done()) << S::BUTTON_NAMES[c.button];
        EXPECT_EQ(S::state.changed, c.marksChanged) << S::BUTTON_NAMES[c.button];
    }
    // A button of the value in force does nothing.
    S::state.changed = false;
    // English is in force since the first case, so this press is handled but must not mark the
    // settings as changed, which would cause a needless write.
    EXPECT_TRUE(Press(S::LANG_EN));
    EXPECT_FALSE(S::state.changed);
    // Compass: on at once, with the warning; its Cancel switches it off again and writes the file. (The
    // relocation and rescan asked above would take the answer as their Cancel.)
    S::state.relocationPending = S::state.rescanPending = false;
    EXPECT_TRUE(Press(S::TURN_COMPASS));
    // The setting is switched on before the warning is answered. Cancel therefore has to undo it,
    // and leaving the dialog open keeps the compass on.
    EXPECT_TRUE(HeadTracker::state.useCompass);
    ASSERT_TRUE(S::state.activeDialog);
    EXPECT_FALSE(S::state.activeDialog->HasOkButton());
    EXPECT_EQ(S::state.activeDialog->revealLineCount, 6);
    S::state.activeDialog->result = std::string(MessageDialog::CANCEL);
    EXPECT_TRUE(S::OnDialogClosed());
    EXPECT_FALSE(HeadTracker::state.useCompass);
    EXPECT_FALSE(S::state.activeDialog);
    EXPECT_NE(ReadSettings().find("USE_COMPASS = false"), std::string::npos);
    // The storage buttons ask for a relocation even without a change.
    S::state.relocationPending = false;
    EXPECT_TRUE(Press(S::STORAGE_DEVICE));
    // relocationChangesPlace tells this request from the one of the File button above, which left
    // it false because only the storage type changed.
    EXPECT_TRUE(S::state.relocationPending && S::state.relocationChangesPlace);
}

TEST_F(SettingsScreenTest, ReleasesActivateOnlyThePressedButtonAndQuickTapsCount) {
    ShowPage();
    const auto english = S::state.buttons[S::LANG_EN];
    const auto arabic = S::state.buttons[S::LANG_AR];
    const auto centre = [](const S::View& v) { return std::pair{v->x + v->width / 2.0, v->y + v->height / 2.0}; };
    const auto [ex, ey] = centre(english);
    const auto [ax, ay] = centre(arabic);
    // The press is remembered on the way down and compared on the way up. Pressing English and
    // releasing over Arabic must choose neither, so the language stays Turkish.
    EXPECT_TRUE(S::OnPointerDown(ex, ey));
    EXPECT_FALSE(S::OnPointerUp(ax, ay));
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_TURKISH);
    EXPECT_TRUE(S::OnPointerDown(ex, ey));
    // The third argument marks the release as the end of a drag. Even over the same button it must
    // not activate, or scrolling the page would change settings.
    EXPECT_FALSE(S::OnPointerUp(ex, ey, true));  // a drag
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_TURKISH);
    EXPECT_TRUE(S::OnPointerDown(ex, ey));
    EXPECT_TRUE(S::OnPointerUp(ex, ey));
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ENGLISH);

    // Taps on the background, 100 ms apart: the fourth sets FULL, the sixth toggles the overlay.
    int now = 10000;
    // Each tap moves the test clock by gap and then presses and releases at (1, 1), where no
    // button stands. The page sees only the time between taps, so no real waiting is needed.
    const auto tap = [&](int gap) {
        now += gap;
        platform::SetTestClock(now);
        (void)S::OnPointerDown(1, 1);
        (void)S::OnPointerUp(1, 1);
    };
    menu->serverStatus = 0;
    // Taps at 10100, 10200 and 10300 are not yet enough to change the status.
    for (int i = 0; i < 3; ++i) tap(100);
    EXPECT_EQ(menu->serverStatus, 0);
    tap(100);
    EXPECT_EQ(menu->serverStatus, 2);
    // The count is of quick follow-ups, not of taps: the first tap gives 0, so four taps 100 ms
    // apart give 3.
    EXPECT_EQ(S::state.quickTapCount, 3);
    // A gap of 400 ms is too long to continue the series, so the count falls back to 0 instead of
    // rising to 4.
    tap(400);
    EXPECT_EQ(S::state.quickTapCount, 0);
}

TEST_F(SettingsScreenTest, DialogAnswersAreCarriedOutInTheirOrder) {
    StartMenu(720, 1280);
    Catalogue::ReadSettingsFile();
    // Unanswered, an ordinary dialog stays.
    PlaceDialog(std::nullopt, std::nullopt);
    EXPECT_FALSE(S::OnDialogClosed());
    EXPECT_TRUE(S::state.activeDialog);
    // The question after a scanned code closes unanswered, without a viewer.
    PlaceDialog(MessageDialog::AFTER_QR_CODE_SCANNED, std::nullopt);
    EXPECT_FALSE(S::OnDialogClosed());
    EXPECT_FALSE(S::state.activeDialog);
    // The progress dialog's Cancel ends the task and writes the file.
    S::state.relocationPending = true;
    // An empty plan still counts as present, so the check after Cancel proves that the plan was
    // dropped and not merely used up.
    S::state.pendingMoves = StorageMoves{};
    PlaceDialog(MessageDialog::RELOCATION_PROGRESS, MessageDialog::CANCEL);
    EXPECT_TRUE(S::OnDialogClosed());
    EXPECT_FALSE(S::state.relocationPending || S::state.pendingMoves || S::state.activeDialog);
    EXPECT_TRUE(stdfs::exists(SettingsPath()));
    // Exactly one call so far: restoring the bias noise belongs to answering a dialog, and the two
    // unanswered dialogs above must not have done it.
    EXPECT_EQ(Calls(*extension, "SetBiasNoise"), (std::vector<std::string>{"SetBiasNoise(0.01,0.003)"}));
    // A sensor hint cancelled takes VR back.
    S::state.hintForVrButton = true;
    // This dialog has no purpose, so only hintForVrButton makes its Cancel mean that VR is
    // refused. The flag must be cleared with the answer, or the next plain dialog would be read as
    // a hint too.
    PlaceDialog(std::nullopt, MessageDialog::CANCEL);
    EXPECT_TRUE(S::OnDialogClosed());
    EXPECT_FALSE(MenuScreen::showTwin);
    EXPECT_TRUE(ViewerConfig::noViewerChosen);
    EXPECT_FALSE(S::state.hintForVrButton);
    // Any other answer decides batch download.
    PlaceDialog(std::nullopt, MessageDialog::OK);
    EXPECT_TRUE(S::OnDialogClosed());
    EXPECT_TRUE(menu->batchDownload);
    // An empty slot: nothing.
    EXPECT_FALSE(S::OnDialogClosed());
}

TEST_F(SettingsScreenTest, TheVrSwitchShowsAHintFirstAndSetsBothDirections) {
    StartMenu(1280, 720);
    // Not offered yet: a hint instead, with VR offered from now on.
    MenuScreen::showTwin = false;
    // False means that VR was not entered because a question stands in the way. hintForVrEntry
    // remembers the intent, so that OK can go on into VR.
    EXPECT_FALSE(S::SetVrMode(true));
    EXPECT_FALSE(GpuRenderer::vrMode);
    ASSERT_TRUE(S::state.activeDialog);
    EXPECT_TRUE(S::state.hintForVrEntry);
    EXPECT_EQ(S::state.activeDialog->pictureName, "HEAD_BEND_JPG");
    EXPECT_TRUE(MenuScreen::showTwin);
    // With a gyroscope, the calibration hint: grey Continue, no Cancel, the bias noise raised.
    S::Reset();
    MenuScreen::showTwin = false;
    HeadTracker::state.hasGyroscope = true;
    EXPECT_FALSE(S::ShowSensorHint(false));
    ASSERT_TRUE(S::state.activeDialog);
    EXPECT_EQ(S::state.activeDialog->okColor, 0x707070u);
    EXPECT_FALSE(S::state.activeDialog->cancelLabel);
    EXPECT_TRUE(PanoramaViewer::shell.gyroCalibrationRequested);
    // Calibration raises both noise values fourfold, from 0.01 and 0.003 to 0.04 and 0.012.
    // Answering a dialog sets the lower pair again.
    EXPECT_TRUE(Contains(Calls(*extension, "SetBiasNoise"), "SetBiasNoise(0.04,0.012)"));
    S::Reset();

    struct Turn {
        int startDeviceTurn;
        double uiRotation;
        double flatAfter;
    };
    // Each row goes into VR and back. With a start turn of 0 the flat view must lie at 90 or -90,
    // so 0 becomes 90 while -90 stays. With a start turn of 90 or -90 it must lie at 0 or 180, and
    // -180 is written as 180.
    const Turn turns[] = {{0, -90, -90}, {0, 90, 90}, {0, 0, 90}, {90, 180, 180}, {90, 0, 0}, {-90, -180, 180}};
    // A hint would stop SetVrMode if no viewer were chosen, so this is cleared before the loop.
    ViewerConfig::noViewerChosen = false;
    for (const Turn& t : turns) {
        // The recorder keeps calls until they are cleared, and the counts at the end of the loop
        // are meant for one round trip.
        extension->calls.clear();
        HeadTracker::state.startDeviceTurn = t.startDeviceTurn;
        PanoramaViewer::shell.uiRotation = t.uiRotation;
        ViewerConfig::vrBrightness = t.startDeviceTurn == 0 ? 50 : -100;
        ASSERT_TRUE(S::SetVrMode(true));
        EXPECT_TRUE(GpuRenderer::vrMode);
        // Asking for VR while in it must succeed without entering twice. The single
        // StartFullscreenMode expected below would become two otherwise.
        EXPECT_TRUE(S::SetVrMode(true));  // already in VR
        EXPECT_TRUE(PanoramaViewer::shell.gazeTargetsBlocked);
        EXPECT_EQ(FrameClock::state.frameCount, 0);
        ASSERT_TRUE(S::SetVrMode(false));
        EXPECT_FALSE(GpuRenderer::vrMode);
        EXPECT_EQ(PanoramaViewer::shell.uiRotation, t.flatAfter) << t.startDeviceTurn << " " << t.uiRotation;
        EXPECT_EQ(GpuRenderer::rotationTarget, t.flatAfter);
        // With a fixed brightness of 50 there are two calls, one that sets it and one that gives
        // control back with -100. With the system's own brightness the whole round trip makes just
        // the one call with -100.
        const std::vector<std::string> expected =
            t.startDeviceTurn == 0 ? std::vector<std::string>{"SetScreenBrightness(50)", "SetScreenBrightness(-100)"}
                                   : std::vector<std::string>{"SetScreenBrightness(-100)"};
        EXPECT_EQ(Calls(*extension, "SetScreenBrightness"), expected);
        EXPECT_EQ(Calls(*extension, "StartFullscreenMode").size(), 1u);
        EXPECT_EQ(Calls(*extension, "StopFullscreenMode").size(), 1u);
    }
    // Without the GPU nothing changes.
    PanoramaViewer::shell.gpuActive = false;
    // True here does not mean that VR is on. It means only that no question is open, so callers
    // that need to know must look at vrMode.
    EXPECT_TRUE(S::SetVrMode(true));
    EXPECT_FALSE(GpuRenderer::vrMode);
    EXPECT_TRUE(Logged("Settings: VR needs the GPU"));
}

TEST_F(SettingsScreenTest, TheTaskShowsItsDialogRescansMovesAndEnds) {
    UseCard();
    ShowPage();
    ASSERT_TRUE(platform::fs::WriteFile(work / "storage" / "360_A" / "3000.dat", "m").Ok());
    // Nothing asked: nothing shown.
    EXPECT_FALSE(S::Update());
    EXPECT_TRUE(Press(S::STORAGE_CARD));
    // The task advances one step per Update: the first call only shows the dialog, the second
    // rescans, and the third moves the files and closes. This lets the dialog be drawn before the
    // slow work starts.
    EXPECT_TRUE(S::Update());
    ASSERT_TRUE(S::state.activeDialog);
    EXPECT_EQ(S::state.activeDialog->purpose, MessageDialog::RELOCATION_PROGRESS);
    EXPECT_EQ(S::state.activeDialog->message, "Dosyalar aktarılıyor...");
    EXPECT_TRUE(S::Update());
    EXPECT_TRUE(S::state.rescanDone);
    EXPECT_TRUE(S::Update());
    EXPECT_FALSE(S::state.activeDialog);
    EXPECT_FALSE(S::state.relocationPending);
    EXPECT_TRUE(stdfs::exists(work / "card" / "Android/data/com.brunvald.tessaric/cache/360_A/3000.dat"));
    // The new place is written to the file when the task ends, so the next start looks for the
    // sites where they now are.
    EXPECT_NE(ReadSettings().find("STORAGE = card"), std::string::npos);

    // A failure holds the dialog with its text until it is answered.
    ASSERT_TRUE(platform::fs::WriteFile(work / "storage" / "360_B" / "3000.dat", "m").Ok());
    // The rename is made to fail for want of space and the card reports about 5 MB free, so the
    // error and the measured space agree in this case.
    platform::fs::InjectFault(platform::fs::Fault::Rename, platform::fs::IoError::NoSpace);
    platform::fs::SetFreeSpaceForTests(platform::fs::Root::Card, 5'000'000);
    // The card is already the chosen place, but the button still asks for a relocation, which
    // picks up the site just left in the storage folder.
    EXPECT_TRUE(Press(S::STORAGE_CARD));
    for (int i = 0; i < 3; ++i) (void)S::Update();
    ASSERT_TRUE(S::state.activeDialog);
    EXPECT_TRUE(S::state.relocationFailed);
    EXPECT_TRUE(S::state.activeDialog->message.starts_with("Yeteri kadar boş alan yok!\n"))
        << S::state.activeDialog->message;
    // False shows that a failed task rests. It neither retries nor replaces the text, and only the
    // answer below ends it.
    EXPECT_FALSE(S::Update());
    EXPECT_TRUE(stdfs::exists(work / "storage" / "360_B" / "3000.dat"));
    S::state.activeDialog->result = std::string(MessageDialog::CANCEL);
    EXPECT_TRUE(S::OnDialogClosed());
    EXPECT_FALSE(S::state.relocationPending || S::state.activeDialog);
}

TEST_F(SettingsScreenTest, OtherOwnersQuestionsAndAcceptedHintsAreCarriedOut) {
    StartMenu(720, 1280);
    Catalogue::ReadSettingsFile();
    // Choosing a viewer may put a sensor hint in the slot or enter VR; neither matters here.
    const auto ClearAfterViewerChoice = [] {
        if (S::state.activeDialog) S::state.activeDialog->Dispose();
        S::state.activeDialog.reset();
        S::state.hintForVrEntry = S::state.hintForVrButton = false;
        S::state.hintForParameter.reset();
        EXPECT_TRUE(S::SetVrMode(false));
    };
    // The question after a scanned code, answered OK, and a Gear VR hint whatever the answer: carried out
    // and closed.
    PlaceDialog(MessageDialog::AFTER_QR_CODE_SCANNED, MessageDialog::OK);
    EXPECT_TRUE(S::OnDialogClosed());
    // The slot need not be empty, since carrying out the answer may have put a sensor hint there.
    // Only the old question has to be gone.
    EXPECT_TRUE(!S::state.activeDialog || S::state.activeDialog->purpose != MessageDialog::AFTER_QR_CODE_SCANNED);
    ClearAfterViewerChoice();
    PlaceDialog(MessageDialog::BEFORE_GEAR_VR_2016, std::nullopt);
    EXPECT_TRUE(S::OnDialogClosed());
    EXPECT_TRUE(!S::state.activeDialog || S::state.activeDialog->purpose != MessageDialog::BEFORE_GEAR_VR_2016);
    ClearAfterViewerChoice();
    // Neither answers with the settings' bias noise: that is for the slot's own answers.
    EXPECT_FALSE(Contains(Calls(*extension, "SetBiasNoise"), "SetBiasNoise(0.01,0.003)"));

    // The compass warning answered OK keeps the compass.
    HeadTracker::state.useCompass = true;
    // The flag makes the purposeless dialog count as the compass warning. Without it, OK would be
    // taken as the answer about batch download.
    S::state.compassHintPending = true;
    PlaceDialog(std::nullopt, MessageDialog::OK);
    EXPECT_TRUE(S::OnDialogClosed());
    EXPECT_TRUE(HeadTracker::state.useCompass);
    EXPECT_FALSE(S::state.compassHintPending);
    EXPECT_NE(ReadSettings().find("USE_COMPASS = true"), std::string::npos);

    // A parameter button's hint, answered OK: VR is offered, entered, and the adjustment starts.
    MenuScreen::showTwin = false;
    // The parameter is remembered along with the hint, because the adjustment can start only after
    // the answer has brought the user into VR.
    EXPECT_FALSE(S::ShowSensorHint(true, ViewerConfig::VIEWER_DISTORT));
    ASSERT_TRUE(S::state.activeDialog);
    S::state.activeDialog->result = std::string(MessageDialog::OK);
    EXPECT_TRUE(S::OnDialogClosed());
    EXPECT_TRUE(MenuScreen::showTwin);
    EXPECT_FALSE(ViewerConfig::noViewerChosen);
    EXPECT_EQ(ViewerConfig::adjustedParameter, ViewerConfig::VIEWER_DISTORT);
    EXPECT_TRUE(GpuRenderer::vrMode);
    EXPECT_FALSE(S::state.hintForParameter || S::state.hintForVrEntry || S::state.hintForVrButton);
    EXPECT_FALSE(PanoramaViewer::shell.gyroCalibrationRequested);
    // Earlier answers in this test have recorded calls as well, so the last one is what counts:
    // the calibration noise must not stay in force after the hint.
    EXPECT_EQ(Calls(*extension, "SetBiasNoise").back(), "SetBiasNoise(0.01,0.003)");

    // The hint on the way into VR, answered OK, enters VR.
    ASSERT_TRUE(S::SetVrMode(false));
    // The twin is shown by now, so this alone is enough to bring the hint back.
    ViewerConfig::noViewerChosen = true;
    EXPECT_FALSE(S::SetVrMode(true));
    EXPECT_FALSE(GpuRenderer::vrMode);
    S::state.activeDialog->result = std::string(MessageDialog::OK);
    EXPECT_TRUE(S::OnDialogClosed());
    EXPECT_TRUE(GpuRenderer::vrMode);
}

TEST_F(SettingsScreenTest, TheHighlightPulsesInVrOnEvenFrames) {
    ShowPage();
    const S::View button = S::state.buttons[S::MENU_SHOW];
    S::state.highlightedItem = button;
    GpuRenderer::vrMode = true;
    FrameClock::state.frameCount = 3;
    // Odd frames are skipped: frame 3 returns false although a new item is highlighted, and the
    // item is noticed on frame 4.
    EXPECT_FALSE(S::UpdateHighlightPulse());
    FrameClock::state.frameCount = 4;
    FrameClock::state.now = 5000;
    EXPECT_TRUE(S::UpdateHighlightPulse());
    EXPECT_EQ(menu->focusStartTime, 5000);  // the dwell starts again for the new button
    EXPECT_DOUBLE_EQ(button->alpha, 1);
    FrameClock::state.frameCount = 6;
    // The arc cosine of -1 is pi, so this is 200 * 3.14159 = 628 ms after the start. The pulse has
    // then gone from full strength at 5000 to its lowest point, 0.4, and the lost third of a
    // millisecond stays well within the tolerance.
    FrameClock::state.now = 5000 + static_cast<int>(std::round(200 * std::acos(-1.0)));
    EXPECT_TRUE(S::UpdateHighlightPulse());
    // The same button is still highlighted, so the start of the dwell must not move, or a gaze
    // could never rest long enough to count.
    EXPECT_EQ(menu->focusStartTime, 5000);
    EXPECT_NEAR(button->alpha, 0.4, 1e-4);
    GpuRenderer::vrMode = false;
    // Flat: true once per new highlight, no pulse.
    S::state.highlightedItem = S::state.buttons[S::MENU_HIDE];
    EXPECT_TRUE(S::UpdateHighlightPulse());
    // Nothing is new about the item the second time, and without VR there is no pulse that would
    // need another drawing.
    EXPECT_FALSE(S::UpdateHighlightPulse());
    S::state.highlightedItem.reset();
    EXPECT_FALSE(S::UpdateHighlightPulse());
    // Once the highlight is gone, the pulsed item must be let go too, so that highlighting the
    // same button later counts as new.
    EXPECT_FALSE(S::state.pulsedItem);
}

TEST_F(SettingsScreenTest, TheVrSwitchWithoutAMenuSetsTheModeAlone) {
    StartMenu(1280, 720);
    PanoramaViewer::shell.menu.reset();
    // Dropping the shell's menu must also empty the pointer the settings hold. If it did not, the
    // rest of the test would run with a menu after all.
    ASSERT_EQ(S::state.menu, nullptr);
    // Both values are set so that no hint is called for, and the switch goes straight through.
    ViewerConfig::noViewerChosen = false;
    MenuScreen::showTwin = true;
    EXPECT_TRUE(S::SetVrMode(true));
    EXPECT_TRUE(GpuRenderer::vrMode);
    EXPECT_TRUE(MenuScreen::layoutDirty);
    EXPECT_TRUE(S::SetVrMode(false));
    EXPECT_FALSE(GpuRenderer::vrMode);
    EXPECT_EQ(Calls(*extension, "StopFullscreenMode").size(), 1u);
}

TEST_F(SettingsScreenTest, TheFailureTextsOfTheTask) {
    struct Case {
        // Languages are numbered 0 for Turkish, 1 for English and 2 for Arabic.
        int language;
        platform::fs::IoError error;
        uint64_t freeBytes;
        std::string heading;
        // True when a line break and a reason follow the heading, false when the heading stands
        // alone.
        bool reasonLine;
    };
    // The heading depends on the free space and not on the error alone: the same Other error reads
    // as a moving error with 50 GB free and as a lack of space with 5 MB free. A target that
    // already exists gives no reason line.
    const Case cases[] = {
        {1, platform::fs::IoError::NoSpace, 5'000'000, "Not enough empty space!", true},
        {0, platform::fs::IoError::Other, 50'000'000'000, "Dosya aktarırken hata oluştu!", true},
        {2, platform::fs::IoError::Other, 5'000'000, "المساحة الفارغة من الذاكرة لا تكفى!", true},
        {1, platform::fs::IoError::TargetExists, 50'000'000'000, "Error while moving files!", false},
    };
    for (const Case& c : cases) {
        FreshRun();
        UseCard();
        ShowPage();
        Localizer::state.language = c.language;  // after the settings file of the row before was read
        ASSERT_TRUE(platform::fs::WriteFile(work / "storage" / "360_B" / "3000.dat", "m").Ok());
        for (const auto root : {platform::fs::Root::Storage, platform::fs::Root::Card}) {
            platform::fs::SetFreeSpaceForTests(root, c.freeBytes);
        }
        // The fault is injected after the site's file has been written, so it can strike only the
        // move itself.
        platform::fs::InjectFault(platform::fs::Fault::Rename, c.error);
        EXPECT_TRUE(Press(S::STORAGE_CARD));
        // The steps are the dialog, the rescan and the failing move. The third still returns true
        // because the message has changed and must be drawn.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(S::Update());
        ASSERT_TRUE(S::state.activeDialog);
        const std::string& text = S::state.activeDialog->message;
        EXPECT_TRUE(S::state.relocationFailed);
        EXPECT_TRUE(text.starts_with(c.heading)) << text;
        EXPECT_EQ(text.find('\n') != std::string::npos, c.reasonLine) << text;
        EXPECT_TRUE(Logged("Error while moving Cannot move 360_B: ")) << c.heading;
        // Held until answered, and the site is whole where it was.
        EXPECT_FALSE(S::Update());
        EXPECT_EQ(S::state.activeDialog->message, text);
        EXPECT_TRUE(stdfs::exists(work / "storage" / "360_B" / "3000.dat"));
        S::CloseSettingsPage();
        S::Reset();
        // Injected faults and free space are global and would otherwise carry over into the next
        // case.
        platform::fs::ResetTestHooks();
    }
}

TEST_F(SettingsScreenTest, ARequestJoinsTheTaskAndCancelDuringACopyLeavesTheSiteWhole) {
    UseCard();
    ShowPage();
    const stdfs::path source = work / "storage" / "360_C";
    // Several small files give the copy something to be interrupted in, so a half-copied site
    // would show as missing or wrong tiles at the end.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(platform::fs::WriteFile(source / (std::to_string(1000 + i) + ".dat"), "tile").Ok());
    }
    ASSERT_TRUE(platform::fs::WriteFile(source / "3000.dat", "m").Ok());
    // An unsaved change of the page outlives the task's steps.
    S::state.changed = false;
    // The move is treated as one between volumes, where a rename is impossible. It becomes a copy
    // on a worker thread, so the task stays open over several updates.
    platform::fs::InjectFault(platform::fs::Fault::MoveAcrossVolumes);
    EXPECT_TRUE(Press(S::STORAGE_CARD));
    EXPECT_TRUE(S::state.changed);
    EXPECT_TRUE(S::Update());  // the dialog
    EXPECT_TRUE(S::Update());  // the rescan
    EXPECT_TRUE(S::Update());  // the copy starts on the worker
    ASSERT_TRUE(S::state.pendingMoves);
    EXPECT_EQ(S::state.pendingMoves->size(), 1u);
    // The number in brackets is the count of sites still to move, here the single 360_C.
    EXPECT_NE(S::state.activeDialog->message.find("(1)..."), std::string::npos) << S::state.activeDialog->message;
    // Detail asked meanwhile joins: the message changes, the plan stays.
    EXPECT_TRUE(Press(S::DETAIL_NORMAL));
    EXPECT_TRUE(S::Update());
    EXPECT_TRUE(S::state.rescanDone);
    EXPECT_TRUE(S::state.changed);
    ASSERT_TRUE(S::state.pendingMoves);
    EXPECT_EQ(S::state.pendingMoves->size(), 1u);
    EXPECT_TRUE(S::Update());
    EXPECT_TRUE(S::state.activeDialog->message.starts_with("Dosyalar inceleniyor")) << S::state.activeDialog->message;
    // Cancel: the task ends, the file is written with the new setting.
    S::state.activeDialog->result = std::string(MessageDialog::CANCEL);
    EXPECT_TRUE(S::OnDialogClosed());
    EXPECT_FALSE(S::state.relocationPending || S::state.rescanPending || S::state.pendingMoves ||
                 S::state.activeDialog);
    // Cancel does not wait for the worker, so the test has to do so before it looks at the disk.
    // The poll then delivers the results that the worker left in the queue.
    platform::fs::FinishTreeMoves();
    platform::ResultQueue::Poll(true);
    EXPECT_NE(ReadSettings().find("STORAGE = card"), std::string::npos);
    // Whole in exactly one place, nothing reserved left.
    const stdfs::path target = work / "card" / "Android/data/com.brunvald.tessaric/cache/360_C";
    // Whether the copy finished before the cancel depends on timing, so both outcomes are allowed.
    // What must hold is that exactly one side has the site, and all the tiles are then read from
    // that side.
    const bool there = stdfs::exists(target / "3000.dat");
    EXPECT_NE(there, stdfs::exists(source / "3000.dat"));
    for (int i = 0; i < 20; ++i) {
        const auto read = platform::fs::ReadFile((there ? target : source) / (std::to_string(1000 + i) + ".dat"));
        EXPECT_EQ(read.bytes, "tile");
    }
    for (const stdfs::path& place : {work / "storage", target.parent_path()}) {
        // Both parent folders are searched, because a leftover working folder could lie beside the
        // source or beside the target.
        for (const auto& entry : stdfs::directory_iterator(place)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".tessaric-move.")) << entry.path();
        }
    }
}

TEST_F(SettingsScreenTest, TheFreeSpaceTextInEachLanguage) {
    struct Case {
        int language;
        uint64_t megabytes;
        std::string text;
    };
    // Up to 1000 the text stays in MB; above that it is divided by 1024 and cut, not rounded, to
    // one decimal. 1001 / 1024 is 0.977 and gives 0.9, so the free space is never overstated.
    // Arabic uses its own digits and a decimal comma.
    const Case cases[] = {
        {1, 999, "Empty Space: 999 MB"},
        {1, 1000, "Empty Space: 1000 MB"},
        {1, 1001, "Empty Space: 0.9 GB"},
        {1, 1536, "Empty Space: 1.5 GB"},
        {0, 20480, "Boş Alan: 20.0 GB"},
        {2, 1536, "المساحة الخالية بالذاكرة: G.B ١,٥ "},
    };
    for (const Case& c : cases) {
        Localizer::state.language = c.language;
        EXPECT_EQ(S::FreeSpaceText(c.megabytes), c.text) << c.megabytes;
    }
}

TEST_F(SettingsScreenTest, LinksOpenTheConfiguredPagesOnly) {
    ShowPage();
    // Without a configured site the press still counts as handled, but nothing is opened and a log
    // line tells why.
    EXPECT_TRUE(Press(S::LINK_PRIVACY));
    EXPECT_TRUE(opened->opened.empty());
    EXPECT_TRUE(Logged("Settings: no web site configured"));
    platform::Options::current.website = "https://sites.example";
    platform::Options::current.contact = "info@sites.example";
    // Each language has its own start page, so the first three addresses expected below follow the
    // order Turkish, English, Arabic.
    for (const int language : {0, 1, 2}) {
        Localizer::state.language = language;
        EXPECT_TRUE(Press(S::LINK_WEBSITE));
    }
    EXPECT_TRUE(Press(S::LINK_CREDITS));
    EXPECT_TRUE(Press(S::LINK_EMAIL));
    // The list is in the order of the presses. The subject is percent-encoded because brackets and
    // spaces may not stand bare in a mailto address.
    EXPECT_EQ(opened->opened, (std::vector<std::string>{"https://sites.example/", "https://sites.example/sites.html",
                                                        "https://sites.example/ar.html",
                                                        "https://sites.example/credits.html",
                                                        "mailto:info@sites.example?subject=%5BVORLEN%5D%20"}));
}

TEST_F(SettingsScreenTest, TheDiagonalText) {
    struct Case {
        double inches;
        int language;
        const char* text;
    };
    // The size is rounded to two decimals and trailing zeros are dropped: 5.499 becomes 5.50 and
    // then 5.5, and 6.001 becomes 6. Unlike the free space text, this one rounds, and it keeps the
    // point in Arabic.
    const Case cases[] = {{5.5, 1, "5.5\""}, {5.123, 1, "5.12\""}, {6.001, 1, "6\""}, {5.499, 0, "5.5\""},
                          {5.5, 2, "٥.٥\""}};
    for (const Case& c : cases) {
        Localizer::state.language = c.language;
        EXPECT_EQ(S::DiagonalText(c.inches), c.text) << c.inches;
    }
}

}  // namespace
