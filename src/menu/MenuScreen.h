#pragma once
// The catalogue menu: the grid of tiles of one menu level (countries, cities, categories, sites, viewers,
// settings), its toolbar and title bar, scrolling, thumbnails, highlights and focus, and the navigation stack
// of up to six levels. The viewer makes it in the app's start, hands it the content URL templates, runs its
// frame step while the menu shows and opens the site the user picks. It owns the settings screen and the
// catalogue.
//
// The menu comes with the menu work; until then every operation does nothing and answers false, none or
// empty, and the navigation stack stays absent.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/Catalogue.h"
#include "menu/SaveViewerDialog.h"
#include "menu/ScreenSizeDialog.h"
#include "menu/SettingsScreen.h"

class Assets;
class GpuSprite;
namespace platform {
class NetworkMonitor;
}

class MenuScreen {
public:
    struct Point {
        double x = 0;
        double y = 0;
    };

    struct State {
        std::optional<std::vector<std::shared_ptr<MenuLevel>>> levels;  // none until SetBaseUrls
        std::shared_ptr<platform::NetworkMonitor> netMonitor;           // once the first probe started
        bool networkAvailable = true;
        bool layoutDirty = false;
        int shownLevel = 0;  // depth of the level shown, 0 for the main menu
        int focusIndex = -1;
        int selectedIndex = -1;
        const MenuList* items = nullptr;  // the entries of the level shown (one of the catalogue's lists)
        bool menuDragging = false;
        double vrButtonHold = 0;  // seconds before the VR goggle button fades in VR
        std::shared_ptr<Assets> assetsClip;
        std::unique_ptr<Catalogue> catalogue;
        std::shared_ptr<GpuSprite> backButton;
        std::shared_ptr<GpuSprite> vrButton;
        bool vrButtonHighlighted = false;
        std::unique_ptr<ScreenSizeDialog> screenSizeEditor;  // none when closed
        std::unique_ptr<SaveViewerDialog> saveViewerDialog;  // none when closed
        bool showMenu = true;                                // settings key SHOW_MENU
        bool showTwin = true;                                // settings key SHOW_TWIN
        bool showTrash = false;                              // settings key SHOW_TRASH
        bool showCamera = true;                              // settings key SHOW_CAMERA
        bool trashShown = false;  // the trash button is offered now (follows showTrash)
        int sideMargin = 0;       // left and right margin of the grid
        int barLineWidth = 0;     // outline width of the bars
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() { state.Reset(); }

    MenuScreen();
    ~MenuScreen();
    MenuScreen(const MenuScreen&) = delete;
    MenuScreen& operator=(const MenuScreen&) = delete;

    bool leafOpen = false;                   // a site or a parameter page was chosen; the viewer opens it
    double barHeight = 0;                    // of the toolbar and the title bar
    uint32_t overlayBorderColor = 0x808080;  // outline of the buttons drawn over an open site
    bool animateTransitions = true;
    // The title bar's texts: the level's title, the opened group's detail (its city), the item's subtitle.
    std::optional<std::string> subTitle;
    std::optional<std::string> subTitleDetail;
    std::optional<std::string> subTitleItem;
    int focusStartTime = 0;  // ms when the gaze or key focus began; 0 none, 1 fires at the next check
    std::shared_ptr<GpuSprite> vrWindowFrame;
    std::unique_ptr<SettingsScreen> settingsScreen;
    std::shared_ptr<GpuSprite> pauseButton;
    std::shared_ptr<GpuSprite> cameraButton;
    std::shared_ptr<GpuSprite> trashButton;
    std::shared_ptr<GpuSprite> menuButton;
    std::shared_ptr<GpuSprite> downloadButton;
    bool menuHighlighted = false;
    bool trashHighlighted = false;
    bool downloadHighlighted = false;

    // Stores the memory-card folder and the content URL templates and creates the navigation stack.
    void SetBaseUrls(std::string_view localBase, std::optional<std::string> contentBase = std::nullopt,
                     std::optional<std::string> altBase = std::nullopt);
    // The frame step: loading, layout, scrolling, drawing.
    bool OnEnterFrame(bool resized);

    bool HitBackButton(double x, double y);
    bool HitPauseButton(double x, double y);
    bool HitCameraButton(double x, double y);
    bool HitTrashButton(double x, double y);
    bool HitMenuButton(double x, double y);
    bool HitDownloadButton(double x, double y);
    bool HitVrButton(double x, double y, double rawX, double rawY);
    [[nodiscard]] Point ScreenToView(double x, double y);

    void OnPointerDown(double x, double y, double rawX, double rawY);
    bool OnPointerUp(double x, double y);
    void OnPointerDrag(double x, double y, double rawX, double rawY);
    void OnPointerHover(double x, double y, double rawX, double rawY);

    void SetMenuHighlight(bool on);
    void SetTrashHighlight(bool on);
    void SetDownloadHighlight(bool on);
    void SetVrHighlight(bool on, bool force = false);

    [[nodiscard]] bool HasDownloaded();
    [[nodiscard]] bool HasMissing();
    [[nodiscard]] std::vector<std::string> ListMissingUrls();
    [[nodiscard]] std::vector<std::string> ListDownloadedFolders();
    void MarkSiteDeleted(std::string_view path);
    void SyncDownloadMarks();
    [[nodiscard]] bool IsViewerListWithTrash();
    [[nodiscard]] bool IsInCityList();
    [[nodiscard]] bool IsInCountryList();

    void OpenSettings();
    void OpenViewerList(bool inPlace);
    // True when a site was opened (leafOpen became true).
    bool ActivateItem(bool inMenu = true);
    [[nodiscard]] std::string GetOpenSiteUrl();
    [[nodiscard]] std::optional<std::string> PrevSiteUrl(bool wrap);
    [[nodiscard]] std::optional<std::string> NextSiteUrl(bool wrap);
    // True when a lower level was restored.
    bool GoBack(bool reopenAfter = false, bool finishRotation = true);
    void Relayout();
    void Hide();
    void UpdateMenuArea();
    void BuildToolbar(int overPanoramaLevel, int pauseState, int cameraState, bool vrOnly = false);
    void StartTransition(bool forward, bool fade);
    // Starts or stops listening to network changes as the shell enters or leaves menu mode.
    void UpdateNetworkListener();

    void FocusUp();
    void FocusDown();
    void FocusLeft();
    void FocusRight();
    void FocusPageUp();
    void FocusPageDown();
    void PanCropUp();
    void PanCropDown();
    void PanCropLeft();
    void PanCropRight();
    void ZoomCropIn();
    void ZoomCropOut();
    void ResetCropZoom();

    // Selects the open site's item; false when it is not found.
    bool SelectSite(std::string_view siteUrl, bool reselect = false);
    void SelectViewer(std::string_view id);
    void OpenItem();
    void StartViewerScan();
    static void RebuildViewerItems(bool flag);
    static void ClampVrPan();
    void FadeVrButton();
    void CloseScreenSizeEditor();
    bool CloseSaveViewerDialog();
};
