#pragma once
// The catalogue menu: the grid of tiles of one menu level (countries, cities, categories, sites, viewers,
// settings), its toolbar and title bar, scrolling, thumbnails, highlights and focus, and the navigation stack
// of up to six levels. The viewer makes it in the app's start, hands it the content URL templates, runs its
// frame step while the menu shows and opens the site the user picks. It owns the settings screen and the
// catalogue.
//
// The menu draws nothing by itself: every tile, highlight, frame and bar is a view it asks the renderer for
// and removes again. Bodies: the frame step in MenuScreenFrame.cpp, the grid in MenuScreenLayout.cpp (over
// the pure MenuGrid and MenuScroll), tile views and the scroll bar in MenuScreenTiles.cpp, pointer and key
// input in MenuScreenInput.cpp, levels and transitions in MenuScreenNavigation.cpp, site choice in
// MenuScreenSites.cpp, the headless script commands in MenuScreenScript.cpp, the toolbar and title bar in
// MenuScreenToolbar.cpp (their hit tests and looks in MenuScreenContent.cpp), the background in
// MenuScreenBackground.cpp, the base URLs and network probe in MenuScreenNetwork.cpp, the stored-site marks
// in MenuScreenMarks.cpp and the viewer commands in MenuScreenViewers.cpp; the thumbnails are MenuItem's.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/Catalogue.h"
#include "menu/MenuGrid.h"
#include "menu/SaveViewerDialog.h"
#include "menu/ScreenSizeDialog.h"
#include "menu/SettingsScreen.h"
#include "platform/graphics2d.h"
#include "viewer/CardboardParams.h"

class Assets;
class GpuSprite;
namespace platform {
class NetworkMonitor;
}

// Calls of the menu into components built elsewhere. An empty entry calls the owner; tests set them to watch.
struct MenuScreenCalls {
    std::function<void(std::string_view type)> startTransition;  // the renderer's StartTransition
    std::function<void()> finishRotation;                        // the renderer's FinishRotation
    std::function<void(bool on)> setBackPressed;                 // SetBackPressed
    std::function<bool()> isBackPressed;                         // IsBackPressed
    std::function<void()> reloadCatalogue;                       // ReloadCatalogue
    std::function<void()> probeNetwork;                          // ProbeNetwork
    std::function<void()> startViewerScan;                       // StartViewerScan
    std::function<void()> buildMenuToolbar;                      // BuildToolbar (-1, -1, -1)
    // The viewer choice's calls into the settings screen, the shell, the renderer and the browser.
    std::function<bool(bool on)> setVrMode;                                      // SettingsScreen::SetVrMode
    std::function<bool(bool enterVr, std::string_view key)> showSensorHint;      // SettingsScreen::ShowSensorHint
    std::function<void()> startViewerParamAdjust;                                // StartViewerParamAdjust
    std::function<void()> openSettings;                                          // OpenSettings
    std::function<void()> goBack;                                                // GoBack ()
    std::function<void(const std::string& url)> openUrl;                         // the system's browser
    std::function<void(bool keepScale, bool withOwnSettings)> exportToProfile;   // ExportToProfile
    std::function<void()> removeVrPointer;                                       // the shell's RemoveVrPointer
};

class MenuScreen {
public:
    static constexpr std::string_view TEXT_INSIDE = MenuItem::TEXT_INSIDE;
    static constexpr std::string_view TEXT_UNDER = MenuItem::TEXT_UNDER;
    static constexpr bool haveFilesInAppDir =
        false;                           // content files are not shipped in the application folder
    static constexpr int MAX_DEPTH = 6;  // slots of the navigation stack
    static constexpr std::string_view SETTINGS_TITLE = "Ayarlar;Settings;إعدادات";
    static constexpr std::string_view VIEWER_SETTINGS_TITLE = "Gözlük Ayarları;Viewer Settings;إعدادات";

    struct Point {
        double x = 0;
        double y = 0;
    };

    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    // The program-wide fields; the shell and other components read and write them directly.
    struct State {
        std::optional<std::vector<std::shared_ptr<MenuLevel>>> levels;  // none until SetBaseUrls
        std::shared_ptr<platform::NetworkMonitor> netMonitor;           // once the first probe started
        bool networkAvailable = true;
        int probeAnswers = 0;
        bool networkChangeListening = false;
        bool layoutDirty = true;
        bool needsRedraw = false;  // the frame step returns it and clears it
        bool menuStarted = false;  // the frame step has run once
        int shownLevel = 0;        // depth of the level shown, 0 for the main menu
        int focusIndex = -1;  // negative below -1 while the back button is focused: the column to return to
        int selectedIndex = -1;
        const MenuList* items = nullptr;  // the entries of the level shown (one of the catalogue's lists)
        bool viewerSettingsMode = false;
        bool viewerListPushed = false;
        bool keyNavigation = false;
        int columns = 4;
        int itemWidth = 0;
        int itemHeight = 0;
        int sideMargin = 0;
        int cellPaddingX = 0;
        int barLineWidth = 0;
        int windowX = 0;
        int windowY = 0;
        int windowWidth = 0;
        int windowHeight = 0;
        int vrFrameLineWidth = 0;
        int vrFrameThickness = 0;
        double scrollY = 0;
        double listY = NaN;  // NaN until the level is drawn
        double pointerX = 0;
        double pointerY = 0;
        bool menuDragging = false;
        bool scrollConversionPending = false;
        double vrButtonHold = 0;  // seconds before the VR goggle button fades in VR
        std::shared_ptr<Assets> assetsClip;
        std::unique_ptr<Catalogue> catalogue;
        std::shared_ptr<GpuSprite> titleBar;
        std::shared_ptr<GpuSprite> backButton;
        std::shared_ptr<GpuSprite> vrButton;
        int titleBarOffsetX = 0;
        bool vrButtonHighlighted = false;
        std::unique_ptr<ScreenSizeDialog> screenSizeEditor;  // none when closed
        std::unique_ptr<SaveViewerDialog> saveViewerDialog;  // none when closed
        bool showMenu = true;                                // settings key SHOW_MENU
        bool showTwin = true;                                // settings key SHOW_TWIN
        bool showTrash = false;                              // settings key SHOW_TRASH
        bool showCamera = true;                              // settings key SHOW_CAMERA
        bool trashShown = false;  // the trash button is offered now (follows showTrash)
        // Headless script support: menu-state lines asked for and not printed yet.
        int stateRequests = 0;
        int networkListener = 0;                   // the network-change listener while listening; 0 none
        std::optional<int> lastProbeAnswerTime;    // ms of the last probe answer
        int viewerStateRequests = 0;
        int viewerListRequests = 0;
        // A script's menu path, held until the settings file was read (reading it forgets any path).
        std::optional<std::vector<std::string>> scriptMenuPath;
        void Reset() { *this = State{}; }
    };
    static State state;
    static inline MenuScreenCalls calls;
    // Also ends the listening to network changes.
    static void Reset();

    // The fields under their own names.
    static inline auto& levels = state.levels;
    static inline auto& netMonitor = state.netMonitor;
    static inline bool& networkAvailable = state.networkAvailable;
    static inline int& probeAnswers = state.probeAnswers;
    static inline bool& networkChangeListening = state.networkChangeListening;
    static inline bool& layoutDirty = state.layoutDirty;
    static inline bool& needsRedraw = state.needsRedraw;
    static inline bool& menuStarted = state.menuStarted;
    static inline int& shownLevel = state.shownLevel;
    static inline int& focusIndex = state.focusIndex;
    static inline int& selectedIndex = state.selectedIndex;
    static inline const MenuList*& items = state.items;
    static inline bool& viewerSettingsMode = state.viewerSettingsMode;
    static inline bool& viewerListPushed = state.viewerListPushed;
    static inline bool& keyNavigation = state.keyNavigation;
    static inline int& columns = state.columns;
    static inline int& itemWidth = state.itemWidth;
    static inline int& itemHeight = state.itemHeight;
    static inline int& sideMargin = state.sideMargin;
    static inline int& cellPaddingX = state.cellPaddingX;
    static inline int& barLineWidth = state.barLineWidth;
    static inline int& windowX = state.windowX;
    static inline int& windowY = state.windowY;
    static inline int& windowWidth = state.windowWidth;
    static inline int& windowHeight = state.windowHeight;
    static inline int& vrFrameLineWidth = state.vrFrameLineWidth;
    static inline int& vrFrameThickness = state.vrFrameThickness;
    static inline double& scrollY = state.scrollY;
    static inline double& listY = state.listY;
    static inline double& pointerX = state.pointerX;
    static inline double& pointerY = state.pointerY;
    static inline bool& menuDragging = state.menuDragging;
    static inline bool& scrollConversionPending = state.scrollConversionPending;
    static inline double& vrButtonHold = state.vrButtonHold;
    static inline std::shared_ptr<Assets>& assetsClip = state.assetsClip;
    static inline std::unique_ptr<Catalogue>& catalogue = state.catalogue;
    static inline std::shared_ptr<GpuSprite>& titleBar = state.titleBar;
    static inline std::shared_ptr<GpuSprite>& backButton = state.backButton;
    static inline std::shared_ptr<GpuSprite>& vrButton = state.vrButton;
    static inline int& titleBarOffsetX = state.titleBarOffsetX;
    static inline bool& vrButtonHighlighted = state.vrButtonHighlighted;
    static inline std::unique_ptr<ScreenSizeDialog>& screenSizeEditor = state.screenSizeEditor;
    static inline std::unique_ptr<SaveViewerDialog>& saveViewerDialog = state.saveViewerDialog;
    static inline bool& showMenu = state.showMenu;
    static inline bool& showTwin = state.showTwin;
    static inline bool& showTrash = state.showTrash;
    static inline bool& showCamera = state.showCamera;
    static inline bool& trashShown = state.trashShown;
    static inline int& stateRequests = state.stateRequests;
    static inline int& networkListener = state.networkListener;
    static inline std::optional<int>& lastProbeAnswerTime = state.lastProbeAnswerTime;
    static inline int& viewerStateRequests = state.viewerStateRequests;
    static inline int& viewerListRequests = state.viewerListRequests;
    static inline auto& scriptMenuPath = state.scriptMenuPath;

    MenuScreen();
    ~MenuScreen();
    MenuScreen(const MenuScreen&) = delete;
    MenuScreen& operator=(const MenuScreen&) = delete;

    std::unique_ptr<SettingsScreen> settingsScreen;
    bool leafOpen = false;  // a site or a parameter page was chosen; the viewer opens it
    std::optional<std::string> localBaseUrl;
    std::optional<std::string> subTitle;        // the level's title
    std::optional<std::string> subTitleDetail;  // the opened group's detail (its city)
    std::optional<std::string> subTitleItem;    // the opened item's subtitle
    int focusStartTime = 0;  // ms when the gaze or key focus began; 0 none, 1 fires at the next check
    double barHeight = 0;
    uint32_t overlayBorderColor = 0x808080;
    bool batchDownload = false;
    int serverStatus = 0;  // 0 LIMIT, 1 READY, 2 FULL
    std::shared_ptr<GpuSprite> menuButton;
    std::shared_ptr<GpuSprite> pauseButton;
    std::shared_ptr<GpuSprite> cameraButton;
    std::shared_ptr<GpuSprite> trashButton;
    std::shared_ptr<GpuSprite> downloadButton;
    bool menuHighlighted = false;
    bool trashHighlighted = false;
    bool downloadHighlighted = false;
    int toolbarLevel = -1;
    std::shared_ptr<GpuSprite> vrWindowFrame;
    std::shared_ptr<GpuSprite> backgroundView;
    std::shared_ptr<GpuSprite> titleLogoView;
    bool backgroundReady = false;
    bool animateTransitions = true;
    int firstVisible = 0;
    int lastVisible = 0;
    int decodingCount = 0;
    int openCountdown = 0;
    bool selectionChanged = false;
    int returnedIndex = -1;
    int highlightIndex = -1;
    bool focusByKey = false;
    int previousDepth = 0;
    int columnsBeforeResize = 0;
    int rowsPerPage = 0;
    double pressHighlightDelay = 0.2;
    double pressTime = 0;
    double flingSpeed = 0;
    bool focusFrameAllowed = false;
    bool assetsLoadStarted = false;

    // Layout quantities (MenuGrid).
    double screenInches = 1;
    int baseMargin = 0;
    int cellPaddingY = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int buttonUnit = 0;
    int barButtonSize = 0;
    int insideCellHeight = 1;
    int insideButtonHeight = 0;
    int insideCornerSize = 0;
    int pictureCornerSize = 0;
    int stackStep = 0;
    double labelFontSize = 0;
    double insideFontSize = 0;
    int outlineWidth = 2;

    // Tile views' shared pictures, kept until the next DisposeViews.
    std::optional<platform::Bitmap> cardShape;
    std::optional<platform::Bitmap> stackedCardsPicture;
    std::optional<platform::Bitmap> detailBandShape;
    std::optional<platform::Bitmap> insideOutlineShape;
    std::optional<platform::Bitmap> insideOutlineDimShape;
    std::shared_ptr<GpuSprite> insideHighlight;
    std::shared_ptr<GpuSprite> pictureHighlight;
    std::shared_ptr<GpuSprite> insideFocusFrame;
    std::shared_ptr<GpuSprite> pictureFocusFrame;
    std::shared_ptr<GpuSprite> scrollBar;
    int scrollActivityTime = 0;
    int scrollBarShownAt = 0;
    int scrollBarHoldTime = 0;

    // The press and drag samples.
    double zoomCenterX = 0;
    double zoomCenterY = 0;
    double rawPressX = NaN;
    double rawPressY = NaN;
    double rawLastX = NaN;
    double rawLastY = NaN;
    double pressScrollY = 0;
    double lastMoveTime = 0;
    double smoothedMoveY = 0;
    double smoothedMoveTime = 0;
    bool longPress = false;

    // Navigation.
    bool fadeBack = false;
    int reopenIndex = -1;
    bool backToSettings = false;

    // Content base URLs and the navigation stack.
    void SetBaseUrls(std::string_view localBase, std::optional<std::string> contentBase = std::nullopt,
                     std::optional<std::string> altBase = std::nullopt);
    // The frame step: loading, layout, scrolling, drawing; true when anything shown changed.
    bool OnEnterFrame(bool sizeChanged);

    // Viewer entries and open editors kept in step.
    static void UpdateViewerSettingsItems();
    static void RebuildViewerItems(bool flag);
    static void RefreshViewerSettingsTexts();
    static bool CloseScreenSizeEditor();
    static bool CloseSaveViewerDialog();
    void RefreshSettingsPage();

    // Grid layout.
    void UpdateMenuArea();
    void LayoutItems(const MenuList* list);
    void Relayout();
    static void ClampVrPan();
    [[nodiscard]] bool IsCityOrCountryList(const MenuList* list) const;

    // Tile views and the scroll bar.
    bool BuildTileView(int index, bool pauseLoading);
    static void DrawRoundedCard(platform::Canvas& shape, double x, double y, double w, double h,
                                double corner);
    // Clips the canvas to the picture area's rounded rectangle at its origin.
    void MakePictureMask(platform::Canvas& canvas) const;
    [[nodiscard]] double GetListY() const;
    bool UpdateScrollBar();
    void BuildPictureFocusFrame();
    void BuildInsideFocusFrame();
    void DisposeViews(const MenuList* list, bool keepPictures);
    static void ReleaseItemViews(const MenuList* list, bool keepPictures);
    void Hide();
    void AttachTo();

    // Pointer and key input.
    [[nodiscard]] Point ScreenToView(double x, double y) const;
    void OnPointerDown(double x, double y, double rawX, double rawY);
    void OnPointerDrag(double x, double y, double rawX, double rawY);
    // True when a leaf is open after a release that was no drag (or a dialog's answer).
    bool OnPointerUp(double x, double y);
    void OnPointerHover(double x, double y, double rawX, double rawY);
    [[nodiscard]] bool IsTap(double x, double y) const;
    void SelectAt(double x, double y);
    void SetFocus(int index, bool byKey);
    void FocusLeft();
    void FocusRight();
    void FocusUp();
    void FocusDown();
    void FocusPageUp();
    void FocusPageDown();
    bool OpenFocused();
    // Enter or a gaze dwell; true when a leaf is open. The argument is not used.
    bool ActivateItem(bool inMenu = true);
    void PanCropLeft();
    void PanCropRight();
    void PanCropUp();
    void PanCropDown();
    void ZoomCropIn();
    void ZoomCropOut();
    void ResetCropZoom();

    // Navigation.
    void OpenItem();  // the selected entry
    void OpenItem(int index);
    void OpenSettings();
    void SetSettingsTitle();
    void OpenParameterPage(std::string_view title);
    void OpenViewerList(bool inPlace);
    // True when a lower level was restored.
    bool GoBack(bool reopenAfter = false, bool finishRotation = true);
    void StartTransition(bool backward, bool justFade = false);

    // Site choice; an empty text stands for no address.
    [[nodiscard]] std::string GetOpenSiteUrl();
    // Always wrap around; the argument is not used.
    [[nodiscard]] std::optional<std::string> PrevSiteUrl(bool wrap = true);
    [[nodiscard]] std::optional<std::string> NextSiteUrl(bool wrap = true);
    // True when url belongs to an entry of the list shown; otherwise (and always with searchOnly) the tree is
    // searched and the stack rebuilt along the path found.
    bool SelectSite(std::string_view url, bool searchOnly = false);
    bool FindSite(std::string_view url, const MenuList* list, int depth);
    [[nodiscard]] bool IsInCityList() const;
    [[nodiscard]] bool IsInCountryList() const;

    // Toolbar, title bar, background, network probe and stored-site marks.
    void BuildToolbar(int overPanoramaLevel, int pauseState, int cameraState, bool vrOnly = false);
    // The title bar's text, and its two-line alternative when there is one.
    struct TitleText {
        std::string text;
        std::optional<std::string> twoLines;
    };
    [[nodiscard]] TitleText ToolbarTitle() const;
    // Whether the toolbar offers a kind of button (menu, pause, camera, trash, download, VR) now.
    [[nodiscard]] bool ToolbarOffers(int kind, bool vrOnly, int pauseState);
    void BuildVrButton();
    bool BuildBackground();
    // The title logo: black lettering from the picture's green channel, scaled by k, with a white glow.
    [[nodiscard]] static platform::Bitmap TitleLogoBitmap(const platform::Bitmap& picture, double k);
    // Whole glow passes for the logo scale k: at least 1, at least 3 below a quarter.
    [[nodiscard]] static int GlowQuality(double k);
    void FadeVrButton();
    bool HitBackButton(double x, double y);
    bool HitPauseButton(double x, double y);
    bool HitCameraButton(double x, double y);
    bool HitTrashButton(double x, double y);
    bool HitMenuButton(double x, double y);
    bool HitDownloadButton(double x, double y);
    bool HitVrButton(double x, double y, double rawX, double rawY);
    void SetBackPressed(bool on);
    void SetPausePressed(bool on);
    void SetCameraPressed(bool on);
    void SetMenuHighlight(bool on);
    void SetTrashHighlight(bool on);
    void SetDownloadHighlight(bool on);
    void SetVrHighlight(bool on, bool force = false);
    [[nodiscard]] bool IsBackPressed();
    void ReloadCatalogue();
    // A direct call starts a probe unless one is in flight or one answered in the last PROBE_SPACING_MS.
    void ProbeNetwork();
    // A network change: a new probe, replacing the one in flight.
    static void StartProbe();
    static constexpr int PROBE_SPACING_MS = 10000;
    void MarkOfflineItems(bool online);
    void UpdateNetworkListener();
    // The stored-site marks and queries; a list argument of none means the level shown.
    [[nodiscard]] bool HasDownloaded();
    [[nodiscard]] bool HasMissing(const MenuList* list = nullptr);
    [[nodiscard]] std::vector<std::string> ListMissingUrls(const MenuList* list = nullptr);
    [[nodiscard]] std::vector<std::string> ListDownloadedFolders(const MenuList* list = nullptr);
    void MarkSiteDeleted(std::string_view path, const MenuList* list = nullptr);
    void MarkSiteDownloaded(std::string_view path, const MenuList* list = nullptr);
    static void ClearDownloadMarks(const MenuList* list);
    // Takes over the downloader's marker lists.
    void SyncDownloadMarks();
    // Rebuilds every mark from the site folders a storage scan found; folders may be the stored-site list
    // itself.
    void SyncDownloadMarks(const std::vector<std::string>& folders);
    [[nodiscard]] bool IsViewerListWithTrash();

    // Viewer choice and the viewer lists' commands. An index outside the list shown does nothing.
    void SelectViewer(std::string_view id);
    // Saves the choice and goes back (or stays, laid out again), or with cancelled only clears the selection.
    void FinishViewerChoice(bool cancelled, bool goBack = true);
    void StartViewerScan();
    void RunViewerListCommand(int index);
    void RunViewerSettingsCommand(int index);
    // Going back from a parameter adjustment: a changed viewer becomes the custom one.
    void EndParameterAdjustment();
    // ViewerConfig's ExportToProfile, through `calls` when a test watches it.
    static void ExportViewerProfile(bool keepScale, bool withOwnSettings);

    // Headless script commands: menu-path, menu-state, viewer-state and viewer-list.
    static void RegisterScriptCommands();
    // Prints the menu-state lines asked for in this frame.
    void AnswerStateRequests();

private:
    // Frame step parts.
    void ReplayMenuPath();
    void StepAssetPackage();
    void StepCatalogue();
    void StepContentUrls();
    void StepVrWindowFrame();
    void StepToolbar();
    void StepPressAndHold(double now);
    void StepScroll(bool sizeChanged, double dt);
    void StepVisibleRange(bool sizeChanged);
    void StepVisibleRangeVr();
    void StepVisibleRangeFlat();
    void StepVisibleEntries(bool pauseLoading);
    void StepEviction(int lower, int upper);
    void StepPrefetch(bool pauseLoading, int lower, int upper);
    bool PrefetchEntry(int index, bool pauseLoading, bool upload);
    void StepFocusFrame(double nowMs);
    void StepPressHighlight(double dt);

    // Layout parts.
    [[nodiscard]] MenuGrid::Input GridInput(const MenuList* list) const;
    void ConvertScroll(int oldSize, int oldColumns);

    // Tile parts.
    void EnsureHighlight(bool inside);
    void DrawTileBackground(platform::Canvas& canvas, const MenuItem& item, bool stacked);
    void DrawTilePicture(platform::Canvas& canvas, const MenuItem& item, bool stacked);
    void DrawDetailBand(platform::Canvas& canvas, const MenuItem& item, double lift, double bandHeight);
    void DrawTileIcon(platform::Canvas& canvas, const MenuItem& item, double lift);
    void DrawTileTitle(platform::Bitmap& tile, MenuItem& item, int index, bool showDetailBand);
    void DrawDetailText(platform::Bitmap& tile, const MenuItem& item, double lift, double bandHeight);
    [[nodiscard]] platform::Bitmap MakeStackedCards() const;
    [[nodiscard]] uint32_t TitleColour(const MenuItem& item) const;
    void PlaceTileView(MenuItem& item);
    void RemoveSharedViews();

    // Toolbar parts.
    void SetToolbarHighlight(bool& highlighted, bool on);

    // A view removed and disposed, and its pointer cleared; nothing without one.
    static void RemoveViewOf(std::shared_ptr<GpuSprite>& view);
    // The texture's name in debug dumps.
    static void NameView(const std::shared_ptr<GpuSprite>& view, const char* name);

    // Input parts.
    [[nodiscard]] MenuItem* FocusedItem() const;
    [[nodiscard]] int ToolbarButtonUnder(Point p, double rawX, double rawY) const;
    void SetButtonLook(int button, bool on);
    void ReleaseButtonsAway(Point p, double rawX, double rawY);
    void PanVrMenu(double rawX, double rawY);
    bool HoverToolbar(Point p, double rawX, double rawY);
    bool HoverGrid(Point p);

    // Viewer command parts.
    void OpenHelpPage(const std::string& path);
    void ShowGearVrPlugWarning(std::string_view model);
    // The scanned or saved entry's triple parsed, moved to the front of its list and selected.
    void SelectProfileEntry(const MenuItem& item, std::vector<ViewerProfileEntry>& list, std::string_view id);
    void GenerateQrPage();
    bool SettingsSetVrMode(bool on);
    void PrintViewerState();
    void PrintViewerList();

    // Navigation parts.
    [[nodiscard]] bool CanPush() const;
    void SaveLevel(int selection);
    void RaiseLevel();
    void ResetLevelState();
    bool LeaveViewerList();
    void RestoreLevel(const MenuLevel& record, bool reopenAfter);
    void FadeOutOfLevel();
    void ClearToolbarHighlights();
    [[nodiscard]] Point TileCentre(const MenuItem& item) const;
    [[nodiscard]] bool IsViewerList(const MenuList* list) const;
    [[nodiscard]] bool IsViewerSettingsList(const MenuList* list) const;
    [[nodiscard]] bool IsSettingsList(const MenuList* list) const;
    void ShowTitleBarAndButtons();

    // The calls that go through `calls` when a test watches them.
    void RendererStartTransition(std::string_view type);
    void RendererFinishRotation();
    void SetBackPressedLook(bool on);
    void BuildMenuToolbar();
    [[nodiscard]] bool BackPressedLook();

    // Set by the replay of the remembered menu path: that open skips the visible-range check.
    bool replayingPath = false;
    // The last layout found a window without a pixel; layoutDirty stays raised.
    bool windowTooSmall = false;
    // The site search's last hit was the one panorama of a site.
    bool foundInSingleList = false;
    // The probe answers counted when the frame step last started a probe; none before its first.
    std::optional<int> probeAnswersAtProbe;
    // The list of an open viewer parameter page (always empty).
    MenuList parameterPageItems;
};
