#pragma once
// The settings page of the menu with its about block and links, the viewer-settings page, the one switch
// into and out of stereo VR, the sensor hints, the relocation and rescan task of stored sites, and the
// dialog slot of the menu side (separate from the viewer's). The menu screen owns one object; all state is
// class-wide. The page is a column of rows, each a label and one button per value; the button of the value
// in force is drawn at full strength, the others dimmed. Every label and button is drawn once per build into
// a scene view; scrolling moves views and a highlight changes alphas.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentStorage.h"

class GpuSprite;
class MenuScreen;
class MessageDialog;

class SettingsScreen {
public:
    using View = std::shared_ptr<GpuSprite>;

    // The buttons of both pages, by their stable names (headless "settings-press").
    enum Button {
        LANG_TR, LANG_EN, LANG_AR, SCREEN_SIZE, VIEWER,
        BRIGHTNESS_SYSTEM, BRIGHTNESS_FIXED, STEREO_MONO, STEREO_STEREO, ROTATION_LOCKED, ROTATION_OPEN,
        DETAIL_NORMAL, DETAIL_HIGH, STORAGE_DEVICE, STORAGE_CARD, TYPE_FILE, TYPE_CACHE, TURN_HEAD, TURN_COMPASS,
        MENU_HIDE, MENU_SHOW, VR_HIDE, VR_SHOW, TRASH_HIDE, TRASH_SHOW, CAMERA_HIDE, CAMERA_SHOW,
        HOTSPOTS_HIDE, HOTSPOTS_SHOW, FLARE_HIDE, FLARE_SHOW, BATCH_HIDE, BATCH_SHOW,
        LINK_WEBSITE, LINK_PRIVACY, LINK_CREDITS, LINK_EMAIL,
        PARAM_LENS_SEPARATION, PARAM_VERT_CENTER, PARAM_DISTORT_LIST, PARAM_SCREEN_TO_LENS, PARAM_DISTORT,
        PARAM_DISTORT_2, PARAM_CHROMA_BLUE, PARAM_CHROMA_RED, PARAM_RADIUS,
        BUTTON_COUNT
    };
    static const std::array<std::string_view, BUTTON_COUNT> BUTTON_NAMES;
    // The viewer parameter of a parameter button; empty for the others.
    [[nodiscard]] static std::string_view ParameterKey(Button button);

    struct State {
        MenuScreen* menu = nullptr;
        std::vector<View> settingsButtons;  // in the order made; empty while no page is shown
        std::vector<View> settingsLabels;
        View highlightedItem;
        View pressedItem;
        View pulsedItem;
        std::array<View, BUTTON_COUNT> buttons;  // each keeps its last view after the page is closed
        View batchLabel;
        bool batchDisabled = true;
        double pageScrollY = 0;
        int pageHeight = 0;
        bool changed = false;
        // The dialog slot of the menu, the settings screen, the profile codec and the QR scanner.
        std::unique_ptr<MessageDialog> activeDialog;
        int lastTapTime = 0;
        int quickTapCount = 0;
        bool statusKnown = false;
        bool statusProbeStarted = false;
        bool hintForVrButton = false;
        bool hintForVrEntry = false;
        std::optional<std::string> hintForParameter;
        bool compassHintPending = false;
        bool relocationPending = false;
        bool relocationChangesPlace = false;
        bool rescanPending = false;
        bool rescanDone = false;
        std::optional<StorageMoves> pendingMoves;
        bool relocationFailed = false;
        bool viewerPage = false;  // the page shown is the viewer page
        bool noGpuLogged = false;
        void Reset();
    };
    static State state;
    // Also forgets the server status requests in flight.
    static void Reset();
    static inline bool& statusProbeStarted = state.statusProbeStarted;
    static inline bool& statusKnown = state.statusKnown;

    explicit SettingsScreen(MenuScreen* menu);
    ~SettingsScreen();
    SettingsScreen(const SettingsScreen&) = delete;
    SettingsScreen& operator=(const SettingsScreen&) = delete;

    MenuScreen* menu = nullptr;

    // The page.
    static void BuildSettingsPage();
    // Writes a pending change and removes the page's views.
    static void CloseSettingsPage();
    [[nodiscard]] static bool IsSettingsPageShown();
    // The page follows the menu's list offset.
    static void ScrollSettingsItems();
    static void RefreshItemStates(bool markChanged = false);
    // True when the highlight must be drawn again.
    static bool UpdateHighlightPulse();
    // Screen coordinates; true when the page took the event.
    static bool OnPointerDown(double x, double y);
    static bool OnPointerDrag(double x, double y);
    static bool OnPointerHover(double x, double y);
    static bool OnPointerUp(double x, double y, bool dragged = false);
    static View MakeButton(const std::string& text, double width, double height, uint32_t textColour,
                           std::string_view icon = {}, bool rightToLeft = false, double textSize = 0,
                           bool dark = false);
    static View MakeLabel(const std::string& text, int width, int height);
    static View MakeAboutBlock(int width, int height);
    static View MakeNoticeBlock(int width, int height);
    [[nodiscard]] static std::string GetAppVersion();
    // The screen diagonal in inches as shown: rounded to two decimals, shortest form, the inch mark
    // ("5.5\"", Arabic-Indic digits in Arabic).
    [[nodiscard]] static std::string DiagonalText(double inches);
    [[nodiscard]] static std::string ScreenDiagonalText() { return DiagonalText(ScreenDiagonal()); }
    [[nodiscard]] static double ScreenDiagonal();
    // The current viewer's model name, Western digits in every language.
    [[nodiscard]] static std::string ViewerNameText();
    // The Windows preview rule for a window of that size.
    [[nodiscard]] static bool WindowsPreview(int width, int height);

    // The actions.
    static bool ActivateItem();
    // Acts on the answer of the dialog in the slot; true when an answer was carried out.
    static bool OnDialogClosed();
    // The slot holds one dialog: whoever fills or empties it disposes what it held.
    static void ShowDialog(std::unique_ptr<MessageDialog> dialog);
    static void DisposeDialog();
    static void StartViewerParamAdjust();
    // The button a view is; BUTTON_COUNT for none.
    [[nodiscard]] static Button ButtonOf(const View& view);

    // The VR switch: false when a sensor hint was shown instead of entering VR.
    static bool SetVrMode(bool on);
    // True when no hint is needed; otherwise shows one and answers false. An empty key names no parameter.
    static bool ShowSensorHint(bool enterVr = false, std::string_view parameterKey = {});

    // One step of the relocation and rescan task; true when the screen must be drawn again.
    static bool Update();
    // The free-space line of the progress dialog for that many megabytes, in the UI language.
    [[nodiscard]] static std::string FreeSpaceText(uint64_t megabytes);

    // The server status probe of the content servers.
    static void ProbeServerStatus(int hostIndex);

    // Headless script support.
    static void RegisterScriptCommands();
    // Prints the settings-state lines asked for, after the menu step.
    static void AnswerStateRequests();
};
