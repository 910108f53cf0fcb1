#pragma once
// The main application object: exactly one exists per run, made by the launcher. Its shell half brings the
// system up (Init), runs the per-frame update and the draw event, and owns lifecycle, input, the page bridge
// and the overlays; its site-visit half streams a site's data files, its tiles, hotspots and sound. It also
// holds the program-wide state that other components read and write directly: the shell's class-wide fields
// in `shell` (app/ShellState.h), the site visit's in `visit` (streaming/VisitState.h); per-object fields are
// members.
//
// Bodies: start-up, the frame loop, the draw event and the tile pump are in PanoramaViewer.cpp and
// PanoramaViewerFrame.cpp; opening a site, the tile table and the renderer choice in
// PanoramaViewerOpenSite.cpp. The operations of later work (lifecycle, page bridge, view motion, input,
// toolbar, batch download, VR overlay, start screens) are declared here with neutral bodies in
// PanoramaViewer<Concern>.cpp; the site visit's in src/streaming/.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DesktopContextMenu.h"
#include "app/InputCalls.h"
#include "app/StoredSiteCalls.h"
#include "app/ShellRecords.h"
#include "app/ShellState.h"
#include "app/TouchGestureTracker.h"
#include "app/UserTexts.h"
#include "content/DownloadState.h"
#include "content/FrameClock.h"
#include "menu/MenuScreen.h"
#include "platform/display_list.h"
#include "platform/graphics2d.h"
#include "platform/http.h"
#include "platform/page_bridge.h"
#include "platform/stage.h"
#include "render/TileDecoder.h"
#include "streaming/SiteFormat.h"
#include "streaming/VisitState.h"
#include "ui/MessageDialog.h"
#include "ui/TooltipButton.h"
#include "viewer/HeadTracker.h"

class ContentDownload;
class GpuSprite;
class GpuTexture;
class Launcher;
struct DownloadEvent;
class LensFlare;
class PanoramaTile;
struct GpuTile;
namespace platform {
struct DecodedImage;
class Sound;
class SoundChannel;
class UnreadGet;
class UrlStream;
}  // namespace platform

// The viewer-value editor's text and its width in thirds of the text view's width.
struct EditorText {
    std::string text;
    double widthFactor = 3;
};

// A processed pointer position: view x, view y, clock ms and the frame clock's frame counter.
struct PointerSample {
    double x = 0;
    double y = 0;
    int ms = 0;
    int frame = 0;
};

class PanoramaViewer {
public:
    using SpritePtr = std::shared_ptr<GpuSprite>;
    using TileList = ::TileList;
    using SiteStreamCalls = ::SiteStreamCalls;
    using ShellState = ::ShellState;
    using VisitState = ::VisitState;

    static constexpr double FOV_DEFAULT = 72;
    static constexpr std::string_view CAMERA_MODE_HEAD = "cameraMode";
    static constexpr std::string_view CAMERA_MODE_NONE = ShellState::CAMERA_MODE_NONE;
    // Gaze-pointer modes of the VR overlay.
    static constexpr std::string_view GYRO_CAL_MODE = "gyroCalibrate";
    static constexpr std::string_view BULLSEYE_MODE = "bullseye";
    static constexpr std::string_view DOT_MODE = "dot";
    static constexpr std::string_view CALB_MODE = "calibrationMode";
    // Head-bend hints of the input dispatch.
    static constexpr std::string_view SHOW_HEAD_BEND_LEFT = "HBL";
    static constexpr std::string_view SHOW_HEAD_BEND_RIGHT = "HBR";
    static constexpr double HOTSPOT_MIN_ALPHA = 0.2;

    // What the app's start hands the menu: the memory-card folder and the content URL templates.
    static constexpr std::string_view MEMORY_CARD_FOLDER = "file:///mnt/extSdCard/Tessaric/";
    static constexpr std::string_view SERVER_URL = "http://<SERVER>/";
    static constexpr std::string_view GSERVER_URL = "http://<GSERVER>/";
    // The scheme of an invocation URL.
    static constexpr std::string_view INVOCATION_SCHEME = "tessaric://";
    // The phone's own VR view needs this Android API level.
    static constexpr int DAYDREAM_MIN_API = 24;
    // Quiet frames after which the heartbeat raises the redraw flag (one frame in 31).
    static constexpr int QUIET_FRAME_LIMIT = 30;
    // Head movement, in degrees, that switches to head control; pitch below which it does not.
    static constexpr double HEAD_MOVE_SWITCH = 20;
    static constexpr double HEAD_MOVE_MIN_PITCH = -50;
    // The load indicator's box colour while it shows an error.
    static constexpr int ERROR_INDICATOR_COLOR = 0xFF0000;
    // What a site-visit download carries, by its `index`: -1 a whole-level file, 0 and above a tile file, and
    // the three item streams.
    static constexpr int LEVEL_FILE_STREAM = -1;
    static constexpr int LOGO_PAIR_STREAM = 2999;
    static constexpr int VIEW_MASK_STREAM = 3999;
    static constexpr int STEREO_BADGE_STREAM = 5999;

    // The class-wide fields of the shell half and of the site-visit half.
    static ShellState shell;
    static VisitState visit;
    // Resets both halves' class-wide fields (tests).
    static void Reset();

    // Stores the root, waits for the stage's start (Init runs then) and becomes the root's viewer.
    explicit PanoramaViewer(Launcher* root);
    ~PanoramaViewer();
    PanoramaViewer(const PanoramaViewer&) = delete;
    PanoramaViewer& operator=(const PanoramaViewer&) = delete;

    // ---- Start-up ----------------------------------------------------------------------------------------
    bool gpuInterfacePresent = false;
    bool embeddedInPage = false;  // page parameter "bwin"
    bool wantGpu = true;
    bool mapMode = false;  // page parameter "map"
    bool showMapPage = false;
    bool pageBridgeAllowed = true;  // false with page parameter "nojava"
    bool startedInMenu = false;
    bool previewMode = false;  // the embedded preview is shown
    double nominalFrameRate = 60;
    bool fovBreathingOn = true;
    bool showIndicatorOnRequest = false;
    bool oneDecodePerFrame = false;
    std::optional<platform::Bitmap> backgroundPicture;      // page parameter "bgr"
    std::shared_ptr<platform::UrlStream> backgroundStream;  // its fetch, while it runs
    std::unique_ptr<DesktopContextMenu> desktopContextMenu;
    std::optional<FrameClock> frameClock;
    TouchGestureTracker touchTracker;
    ScreenProjector screenProjector;

    // The start-up sequence; runs once, when the stage starts.
    void Init();
    // The start option --vr [--viewer ID]: enters VR at start-up (the menu's VR switch takes this over).
    void EnterVrFromStartOption();
    // The "bgr" picture arrived.
    void OnBackgroundLoaded(platform::Bitmap picture);
    // The memory-card folder handed to the menu: the card root's file URL with --card, else the phone's.
    [[nodiscard]] static std::string MemoryCardFolder();
    // The site folder URL that a page parameter "dir" names, or none when it is not a valid one (logged).
    [[nodiscard]] static std::optional<std::string> SiteUrlFromDir(std::string_view dir);
    // The rule of "dir", unlogged, for every site folder URL from outside (the page's too): a file path or an
    // http, https or file URL whose last segment is "360_" + a site id, without "..", query or fragment.
    [[nodiscard]] static std::optional<std::string> SiteFolderUrl(std::string_view text);
    // The site folder URL that an invocation URL names, or none ("" or an invalid text).
    [[nodiscard]] static std::optional<std::string> SiteUrlFromInvocation(std::string_view text);
    // A site or panorama id: letters, digits, "_" and "-".
    [[nodiscard]] static bool IsSiteId(std::string_view id);

    // ---- Frame loop and draw event
    // -------------------------------------------------------------------------
    int lastStageWidth = 0;
    int lastStageHeight = 0;
    int quietFrames = 0;
    bool forceLayout = false;
    int vrErrorSince = 0;
    int vrErrorHold = 3000;
    bool indicatorDialogOpen = false;

    // The view chain: wanted, smoothed, drawn (the drawn ones are class-wide).
    double fovTarget = 0;
    double fovSmoothed = 0;
    double yawTarget = 0;
    double yawSmoothed = 0;
    double pitchTarget = 0;
    double pitchSmoothed = 0;
    double fovBreath = 0;
    double breathBaseFov = FOV_DEFAULT;
    // The view a site visit started with.
    double savedYaw = 0;
    double savedPitch = 0;
    double savedFov = FOV_DEFAULT;
    // A view the headless script sets at once. Set before the open site's start view is applied, it holds
    // until then and takes effect right after it, so that a script can open a site at a view of its own.
    struct ScriptView {
        std::optional<double> yaw;  // with pitch
        double pitch = 0;
        std::optional<double> fov;
    };
    ScriptView pendingScriptView;
    bool startViewApplied = false;  // the open site's
    void SetScriptView(const ScriptView& view);

    void OnEnterFrame();
    void Render();
    void PumpTiles();

    // ---- VR overlay --------------------------------------------------------------------------------------
    static void SetCameraMode(std::string_view mode, bool remember = false);
    void UpdateVrPointer();
    void PlaceVrPointer();
    static void RemoveVrPointer();
    void RemoveVrButtons();
    void HideVrButtons();
    void MoveVrButtons(double yaw);
    void DimVrButtons();
    void UpdateSunFlare();
    static void RemoveHotspotSprites();
    [[nodiscard]] static bool IsVrSceneReady();
    void UpdateOverlayText();
    void RemoveStereoBadge();
    void ToggleInfoOverlay();
    // The gaze step of every frame (in VR the dwell on its targets), and a running dwell fired at once by a
    // tap or a key; false when none runs.
    void VrGazeStep();
    bool FireGazeDwell();
    // The centre of the first eye's view, in the coordinates of MapTouchToView.
    [[nodiscard]] PointerSample GetVrGazePoint() const;
    // The gaze direction lies on the VR button; sets the button's and the pointer's alpha by the distance.
    bool IsGazeOn(GpuSprite& view);
    // The exit button fired.
    void GazeExit();
    std::optional<PointerSample> lastGazePoint;  // the gaze point of the previous menu frame
    // The editor's text for a parameter key from the viewer's current values.
    [[nodiscard]] static EditorText EditorTextFor(std::string_view key);
    // The lines of the debug overlay.
    [[nodiscard]] std::string DebugOverlayText();

    // ---- Lifecycle, orientation and the phone's VR view ------------------------------------------------------
    bool appInactive = false;
    bool pausedOnDeactivate = false;  // the deactivation paused the site sound; activation resumes it
    // A rotation the tracker suggested while a finger was down in touch control; infinity: none.
    double deferredRotation = std::numeric_limits<double>::infinity();
    void OnActivate();
    void OnDeactivate();
    void OnExiting();
    // False while the orientation is not decided yet.
    bool LockOrientation();
    // The hand-off to the phone's VR view and the background watch, first in every frame step.
    void StepPhoneVrView();
    // The content rotation following the device.
    void StepUiRotation();

    // ---- Page bridge, display modes and full screen --------------------------------------------------------
    static constexpr std::string_view PAGE_SEND_TO_PLUME = "SendToPlume";
    static constexpr std::string_view PAGE_SET_SPOT = "SetSpotBackgroundCoord";
    std::unique_ptr<TooltipButton> closeButton;
    std::shared_ptr<platform::DisplayObject> closeButtonView;  // its picture on the viewer's 2D container
    // The spot on the page's background picture; a side of 0 means no scaling.
    int spotX = 0;
    int spotY = 0;
    int spotWidth = 0;
    int spotHeight = 0;
    [[nodiscard]] static bool PageBridgeAvailable();
    // Calls a page function by name with its arguments; with an answer handler it gets the page's answer.
    static void CallPage(std::string_view name, const platform::PageArgs& args,
                         platform::PageBridge::AnswerHandler answer = {});
    // The same for the site visit's calls, whose arguments are texts and numbers.
    void CallPage(const std::string& function, const std::vector<PageArgument>& args);
    void OfferPageCallbacks();
    static void WithdrawPageCallbacks();
    // The open site with bytes already: opening it again changes nothing.
    [[nodiscard]] bool IsOpenSite(std::string_view url) const;
    // Leaving the open site for url (statistics, reset, the arrival view forgotten) unless it is url.
    void LeaveForSite(const std::string& url);
    void OnSendToPlume(const std::string& url, bool onlyRemember);
    void OnSetSpotBackgroundCoord(int x, int y, int width, int height, bool hideButton);
    void EnterFullscreen();
    void OnEnterFullscreen();
    void ToggleFullscreen();
    void LeaveFullscreen();
    void OnCloseButton();
    // A release in a run without the menu: the close button shows and takes a release on it (true).
    bool CloseButtonRelease(double x, double y);
    void OnSoundButton();
    void MakeCloseButton();
    void HideCloseButton();
    void ShowCloseButton();
    // The white X with its black outline, for a stage of that width.
    [[nodiscard]] static platform::Bitmap CloseButtonPicture(int stageWidth);
    void OnFullScreenEvent(platform::DisplayState state);
    // A new context menu: set on the launcher and attached to the stage.
    void InstallContextMenu();

    // ---- Opening a site and the renderer choice
    // -------------------------------------------------------------
    using DisplayObjectPtr = std::shared_ptr<platform::DisplayObject>;
    using PicturePtr = std::shared_ptr<const platform::Bitmap>;
    // Hotspot views' angular size in VR.
    static constexpr double VR_HOTSPOT_SIZE = 20;
    // Levels a tile table can hold: the level widths double, and int widths end before this.
    static constexpr int MAX_LEVEL_COUNT = 31;

    double minFov = 26.99;
    // The viewer's own container on the stage's 2D list; the display-list renderer's root joins it.
    DisplayObjectPtr viewerSprite;
    // The display-list renderer (drawing without a GPU): the root (at the eye, turned by the pitch), the
    // camera (turned by the yaw) and in it the two layers with one child per tile of the shown level, tiles
    // below placeholders; the per-tile placeholder pictures.
    DisplayObjectPtr displayListRoot;
    DisplayObjectPtr displayListCamera;
    DisplayObjectPtr tileSpriteLayer;
    DisplayObjectPtr placeholderSpriteLayer;
    std::vector<PicturePtr> loadingPlaceholderBitmaps;
    std::vector<PicturePtr> errorPlaceholderBitmaps;

    void OpenSite(const std::string& url);
    void ResetLevels(int firstFullLevel);
    void BuildTileGrid();
    void ComputeMinFov();
    void SetTileState(int level, int index, int state);
    void SelectHotspots();
    void RemoveOrHideHotspots(bool remove);
    void InitGpuRenderer();
    void SetUpRenderer();
    void SetUpDisplayListRenderer();
    // A tile table exists (levels made by ResetLevels).
    [[nodiscard]] bool HasTileTable() const { return !levels.empty(); }
    // The display-list sprite of one tile: a container holding the picture at the tile's 2D point, scaled by
    // its projection scale on all three axes, turned by its pitch about x and its yaw about y, visible. The
    // tile and placeholder layers take such sprites as their children.
    [[nodiscard]] static DisplayObjectPtr MakeTileSprite(const PanoramaTile& tile, PicturePtr picture);

    // ---- Flat view motion and the hotspot flight
    // ------------------------------------------------------------
    double firstStartTime = 0;   // clock ms when the current site was opened
    int lastActivityTime = 0;    // clock ms of the last user activity
    int firstIdleDelay = 3000;   // the idle motion's wait after a site opens
    int inputIdleDelay = 10000;  // and after input
    int idleDelay = 10000;
    double breathPhase = 0;      // seconds of free motion: the phase of the breathing
    double breathDepth = -0.05;  // the breathing's relative depth
    double yawVelocity = 0;      // degrees per second left by a drag
    double pitchVelocity = 0;
    bool autoPanForward = false;    // the automatic pans turn yaw up
    double jumpBaseDuration = 400;  // ms: the flight's whitening, the last part of its duration
    double jumpProgress = 0;        // 0..1 through the flight
    double jumpFadeOutDuration = 400;
    int fadeOutStartTime = 0;
    // The flight's white over the panorama when drawing without the GPU: a picture of the stage's size.
    std::shared_ptr<platform::DisplayObject> whiteFade;
    // The flight's last white on the GPU, kept apart so that the sun's glare adds to it rather than replacing it.
    double flightWhiteFade = 0;

    // Calls of the view step, the toolbar and VR sleep into other parts of the viewer, seen by tests:
    // `record` hears each with its first argument; where an answer is set, it stands in for the operation's
    // own.
    struct ViewStepCalls {
        std::function<void(std::string_view operation, double argument)> record;
        std::function<bool()> isPanCursorShown;
        std::function<bool()> hasTitleBar;
        std::function<bool()> hasStartLogo;
    };
    ViewStepCalls viewStepCalls;

    // The flat view step of every panorama frame outside VR.
    void FlatViewStep(bool resized);
    void SmoothFov(double k, bool both = true);
    // The flight's duration in ms for a turn of dyaw and dpitch degrees.
    [[nodiscard]] double JumpDuration(double dyaw, double dpitch) const;
    // The folder URL of a panorama of the open site's group: siteUrl up to and including its last "/360_",
    // the id and "/". None, logged, for an id that is not a site id or a siteUrl without "/360_".
    [[nodiscard]] static std::optional<std::string> HotspotTargetUrl(std::string_view siteUrl,
                                                                     std::string_view targetId);

    // ---- Input
    // --------------------------------------------------------------------------------------------- Seconds
    // that a touch may last in VR with head control.
    static constexpr double maxTouchDur = 2;
    // Moves kept while no frame replays them; only the newest is ever used.
    static constexpr size_t MOVE_QUEUE_LIMIT = 64;
    double maxFov = 93.27;
    // The calls of the input handlers into other components (made by the constructor; tests replace it).
    std::unique_ptr<InputCalls> inputCalls;
    // The press and the release recorded and not yet replayed (screen points).
    std::optional<platform::Point> pendingPress;
    std::optional<platform::Point> pendingRelease;
    double pressTime = -1;      // clock seconds of the recorded press
    double touchDuration = -1;  // seconds from the press to the release (or to now, in VR with head control)
    std::vector<double> moveQueueX;
    std::vector<double> moveQueueY;
    std::optional<PointerSample> currentPointer;
    PointerSample pressPointer;
    std::optional<PointerSample> previousPointer;  // the sample before currentPointer while a pointer is down
    bool viewDragging = false;                     // the press started a drag of the panorama
    int dragDistance = 0;                          // largest travel in x or in y since the press, view pixels
    bool pointerOverOverlay = false;               // over the site-sound button: a press starts no drag
    int lastTouchTime = 0;                         // clock ms of the last release
    // The drag: where it was grabbed and the velocity samples that the inertia continues.
    double pressX = 0;
    double pressY = 0;
    double pressOffsetPitch = 0;
    double dragStartYaw = 0;
    double dragStartPitch = 0;
    int dragSampleTime = 0;
    double dragSampleYaw = 0;
    double dragSamplePitch = 0;
    // The pan cursor: a UI view with the GPU renderer, a picture on the stage's 2D list without it.
    SpritePtr panCursorView;
    DisplayObjectPtr panCursorBitmap;

    // Directions in degrees.
    struct Angles {
        double yaw = 0;
        double pitch = 0;
    };

    void OnPointerDown(double x, double y);
    void OnPointerUp(double x, double y);
    void QueuePointerMove(double x, double y);
    void ProcessInput();
    void OnPress(double x, double y, double rawX, double rawY);
    void OnPointerMoveFrame(double x, double y, double rawX, double rawY);
    void OnRelease(double x, double y, double rawX, double rawY);
    void OnPointerLeave();
    void OnPinch(double a0x, double a0y, double b0x, double b0y, double ax, double ay, double bx, double by);
    void OnKeyDown(const platform::KeyEvent& event);
    void OnKeyUp(const platform::KeyEvent& event);
    void OnMouseWheel(const platform::WheelEvent& event);
    void StartDrag(double x, double y);
    void Drag(double x, double y);
    // The direction under a screen point (sx, sy) for a camera at (yaw, pitch) whose field of view spans the
    // longer side of the width x height image. A projection without a field of view gives the view's centre.
    [[nodiscard]] static Angles ScreenToAngles(double yaw, double pitch, double fov, double width,
                                               double height, double sx, double sy);
    // The yaw at which, with pitch1, the direction under (px, py) for the camera (yaw0, pitch0) lies under
    // (qx, qy); fallbackYaw where that is not defined.
    [[nodiscard]] static double YawKeepingPoint(double yaw0, double pitch0, double fov, double width,
                                                double height, double px, double py, double qx, double qy,
                                                double fallbackYaw, double pitch1);
    void OpenPreviousSite();
    void OpenNextSite();
    // The question before stored files are deleted, worded for where the user is.
    void OpenDeleteConfirmation();
    // Made once, hidden, where the system shows a pointer cursor; the visit's reset removes it.
    void MakePanCursor();
    void RemovePanCursor();
    [[nodiscard]] static platform::Bitmap PanCursorPicture();
    [[nodiscard]] SpritePtr ButtonSprite(InputCalls::Button button) const;

    // ---- Toolbar fade, opening from the menu and VR sleep
    // -----------------------------------------------------
    static constexpr double maxBackButtonWait_Load = 4;   // the hold after a load, seconds
    static constexpr double maxBackButtonWait_Touch = 2;  // after a tap
    double toolbarHoldTime = 2;                           // seconds of the current show's hold
    double toolbarCountdown = 0;  // seconds left of the current show; 0: the toolbar fades out
    // The toolbar buttons' target levels: 1 while pressed or hovered, else the idle level.
    double backButtonLevel = 0.5;
    double pauseButtonLevel = 0.5;
    double cameraButtonLevel = 0.5;
    double trashButtonLevel = 0.5;
    double menuButtonLevel = 0.5;

    void UpdateToolbarFade(bool resized);
    void OpenSiteFromMenu(const std::string& url);
    void EnterSleep();
    void LeaveSleep();
    // Once per VR frame: head movement keeps VR awake and wakes it; a minute without puts it to sleep.
    void CheckVrActivity();
    // The head turned at 10 degrees per second or more over the last sensor update.
    [[nodiscard]] static bool IsHeadMoving();
    // The operating system's name holds the text ("Windows 10" keeps VR awake).
    [[nodiscard]] static bool OsNameContains(std::string_view text);

    // ---- Stored-site deletion and the batch download ----------------------------------------------------------
    std::vector<std::string> batchSiteUrls;  // the content URLs still to fetch, taken from the end
    std::unique_ptr<StoredSiteCalls> storedSiteCalls;  // made on first use; tests put their own in
    StoredSiteCalls& StoredSites();
    // The site folder name ("360_" + a site id) that ends a folder path or URL, or none.
    [[nodiscard]] static std::optional<std::string> StoredSiteFolder(std::string_view text);
    // The batch dialog's progress: sites left, the batch's bytes, the free megabytes.
    [[nodiscard]] static std::string BatchProgressText(size_t remaining, double groupBytes, int freeMB);
    void DeleteDownloadedFiles();
    void DeleteSiteFolder(const std::string& cacheDir);
    // False once the batch is over.
    bool BatchDownloadStep();
    // Starts downloading the missing sites of the menu's list.
    void StartBatchDownload();
    // The system idle mode: kept awake during a batch download, normal otherwise.
    void SetSystemIdleMode(bool keepAwake);

    // ---- Start screens and site overlays
    // ----------------------------------------------------------------------
    SpritePtr startOverlayView;
    double titleShowTime = 0;
    double logoShowTime = 0;
    SpritePtr logoView;                                 // the start logo with the GPU renderer
    std::shared_ptr<platform::DisplayObject> logoBitmap;  // or without it, on the 2D list
    std::optional<platform::Bitmap> startLogoPicture;     // kept until the renderer runs
    SpritePtr titleBarView;                             // the title bar with the GPU renderer
    std::shared_ptr<platform::DisplayObject> titleBarBitmap;  // or without it, on the 2D list
    static constexpr int TITLE_UP_TIME = 250;
    static constexpr int SHOW_TITLE_TIME_OUT = 4500;
    std::shared_ptr<platform::DisplayObject> mapPage;  // the map page, or none
    void DrawMapPage(bool rebuild);
    // Starts the fetch of a map entry's thumbnail; a bad id leaves its cell empty.
    void LoadMapThumbnail(PanoramaEntry& entry);
    [[nodiscard]] static platform::Bitmap TourButtonPicture(int side);
    static void ComposeMapCell(PanoramaEntry& entry, int side, int cellHeight);
    void DrawStartOverlay();
    static void DrawMaximizeSign(platform::Canvas& canvas, int width, int height);
    void BuildTitleBar();
    [[nodiscard]] bool HasTitleBar();
    bool AnimateTitleBar();
    void RemoveTitleBar();
    void SetStartLogo(const platform::Bitmap& picture);
    void ScaleStartLogo();
    void ShowStartLogo();
    void HideStartLogo();
    void RemoveStartLogo();
    // Removes the web logo button and its GPU view, when present.
    void RemoveLogo();
    [[nodiscard]] bool HasStartLogo();
    void SetStereoBadge(const platform::Bitmap& picture);

    // ---- Site visit
    // ------------------------------------------------------------------------------------------
    std::optional<std::string> siteUrl;  // the open site's folder URL
    std::optional<std::string> siteLocalDir;
    std::optional<std::string> siteTitle;
    int sessionId = 0;
    int shownLevel = 0;  // resolution level drawn
    int fileStartLevel = 0;
    int currentLevel = 0;
    int targetLevel = 0;
    std::shared_ptr<TileList> currentLevelTiles;  // none while no level is being filled
    int levelCount = 4;
    int level0Width = 1536;
    int startWidth = 0;
    int maxWidth = 0;
    double segmentAngle = 0;
    double tileDepth = 0;
    std::vector<std::shared_ptr<TileList>> levels;  // the tile table; empty while there is none
    std::vector<LevelLoadStats> levelStats;
    std::vector<bool> levelBuilt;
    std::vector<bool> levelSkipped;
    // The descrambled shared JPEG header of each level; none for a level whose header the file lacks.
    std::vector<std::optional<std::string>> levelJpegHeaders;
    double levelWidth = 0;  // the panorama width with which a level was last entered
    int tilePixels = 0;     // levelWidth / segment count
    bool decodeImmediately = false;
    // The program runs from a file location (not from a web server): levels below wholeLevelCount come only
    // with their whole-level files.
    bool localSource = true;
    int titleCount = 0;
    bool loopSound = false;
    int requestsInFlight = 0;
    int levelFilesInFlight = 0;
    bool holdLevelRequest = false;
    int tilesWanted = 0;
    int missingVisibleTiles = -1;
    std::string siteStreamState{DownloadState::IDLE};
    int loadErrorTime = 0;
    int bytesLocal = 0;
    int filesLocal = 0;
    int filesDownloaded = 0;
    bool deleteOnBack = false;
    std::optional<LoadIndicatorState> drawnIndicatorState;
    int toolbarBuiltLevel = -1;
    // The open site's folder URL, kept through a level-0 failure (which forgets siteUrl) so that the site can be
    // opened again; changed only by OpenSite, CloseSite and Reset without keep tiles.
    std::optional<std::string> reopenSiteUrl;
    std::optional<platform::Bitmap> viewMask;
    std::shared_ptr<platform::SoundChannel> soundChannel;
    bool soundPaused = false;       // paused by the user (it carries over to the next site's sound)
    bool soundPausedAtEnd = false;  // the pause came from the sound's end
    std::unique_ptr<TooltipButton> soundButton;  // the flat site-sound button
    std::optional<std::string> siteSoundUrl;
    std::shared_ptr<platform::Sound> siteSound;
    int soundLoops = 0;
    double soundPosition = 0;  // ms: where playing started last, or where it was paused
    // The sound item's download while it runs.
    std::unique_ptr<ContentDownload> soundDownload;
    // The speaker button's picture, a child of its node.
    std::shared_ptr<platform::DisplayObject> soundButtonView;
    std::optional<platform::Bitmap> stereoBadgeColor;
    std::optional<platform::Bitmap> stereoBadgeAlpha;
    bool stereoBadgeFlag = false;
    bool motionLock = false;
    std::optional<std::string> mapName;
    std::optional<std::string> mapTitle;
    int mapThumbWidth = 0;
    int mapTitleSize = 0;
    bool keepFovOnArrival = false;
    bool tapMaySelectHotspot = false;
    int jumpStartTime = 0;
    double jumpDuration = 0;
    double jumpFromYaw = 0;
    double jumpFromPitch = 0;
    double jumpFromFov = 0;
    double jumpToYaw = 0;
    double jumpToPitch = 0;
    double jumpToFov = 0;
    std::optional<std::string> jumpTargetPanoId;

    void RequestLevelFile(int level);
    // Asks for an item file of level 0: LOGO_PAIR_STREAM, STEREO_BADGE_STREAM or VIEW_MASK_STREAM.
    void RequestItemFile(int item);
    // Decodes a tile's picture, or an item picture (1999 and 2999 the logo's, 5998 and 5999 the badge's).
    void DecodeTile(int level, int index, TileBytes picture);
    // The "progress" handler of every site-visit download: reads its bytes from its mark up to the reported
    // count.
    void OnSiteStreamData(const DownloadEvent& event);
    // Makes currentLevel the level being filled, at the given panorama width.
    void EnterLevel(double width);
    // The site sound's start, when a header has the sound flag.
    void StartSiteSound();
    void Reset(bool keepBytes);
    void UpdateLevelForFov(double fov, double breath, double fovTarget);
    // One scheduling step of the current level; true when it started a decode.
    bool ScheduleTiles(const std::shared_ptr<TileList>& tiles);
    // 1 when it asked for a tile file, else 0.
    int RequestNextTile();
    [[nodiscard]] bool HasMissingVisibleTile(double fov);
    void UpdateLoadIndicator(bool relayout);
    void RemoveLoadIndicator();
    void SendUsageStatistics();
    void ReopenSite();
    void CloseSite(bool afterBatch = false);
    // The back action; true when the menu went back.
    bool GoBack(bool keepSelection = false, bool afterBatch = false);
    void RebuildToolbar(int level, bool reselect = false);
    [[nodiscard]] bool IsFullScreen();
    // False when the platform refused the state (Stage::DisplayStateRefusal has its message).
    bool SetDisplayState(platform::DisplayState state);
    void ParseMapFile(const std::string& text);
    void AnimateHotspots(bool prebuildOnly = false);
    void UpdateHotspots(int ringFrame, bool pick, bool onRelease);
    void StartHotspotJump();
    void ToggleSound();
    // Stops the running channel of the site sound (the stopped channel stays).
    void StopSound();
    void RestartSound();
    void ShowSoundButton();
    void HideSoundButton();
    [[nodiscard]] bool IsPointerOnSoundButton();
    void ShowPanCursor();
    void HidePanCursor();
    [[nodiscard]] bool IsPanCursorShown();
    [[nodiscard]] bool HasPanCursor();
    void MovePanCursor(double x, double y);
    void RotatePanCursor(double degrees);
    void ScalePanCursor(double factor);
    void SetPanCursorAlpha(double alpha);
    void ZoomVrButton(bool on);
    [[nodiscard]] static std::string ParentDir(std::string_view url);
    // The application folder's URL, with a final "/": where the map page's thumbnails lie.
    [[nodiscard]] static std::string MovieBaseUrl();
    void UpdateMapPageHover();
    void OnMapEntryClick();
    void ReadImagePair(std::string_view bytes, int level, int item);
    void LoadViewMask(const std::string& bytes);
    void OnViewMaskLoaded(int session, platform::DecodedImage&& result);
    // Whether the view may turn to a direction: no mask, or the mask's pixel there is not black. The yaw is the
    // mask's own (column (180 + yaw) x width / 360); any yaw and pitch map inside the picture.
    [[nodiscard]] bool ViewMaskAllows(double yaw, double pitch) const;
    void UpdateStereoBadge();
    // Fetches a picture (HTTP, HTTPS or a file URL) and decodes it; done gets the picture, or none after a
    // failure of either. It runs only while the returned stream lives.
    [[nodiscard]] static std::shared_ptr<platform::UrlStream> LoadPicture(
        const std::string& url, std::function<void(std::optional<platform::Bitmap>)> done);
    // Starts loading the "bgr" picture; OnBackgroundLoaded follows when it has arrived.
    void LoadBackgroundPicture(const std::string& url);

    // ---- Site visit: load banner, sound, hotspots, screen controls, usage statistics ---------------------
    static constexpr int HOTSPOT_FRAME_COUNT = 16;
    static constexpr int hotspotRevealDuration = 3000;  // ms
    static constexpr double vrHotspotScale = 0.5;
    SpritePtr loadIndicatorBar;     // flat screen only
    SpritePtr loadIndicatorKbText;  // flat screen only
    std::string loadIndicatorText;  // the text the banner was last built with
    // The ring animation's frames: HOTSPOT_FRAME_COUNT places (a frame not drawn yet is empty), or none.
    std::vector<std::shared_ptr<GpuTexture>> hotspotFrames;
    int hotspotFrame = -1;  // shown last, or built last while pre-building; -1 forces the next update
    // The stereo badge's 2D picture, made while the GPU renderer is not running.
    std::shared_ptr<platform::DisplayObject> stereoBadgeBitmap;
    std::string statsServerCode;
    // The request of the last report, kept until the next one replaces it.
    std::shared_ptr<platform::UnreadGet> statsLoader;

    // The load banner's progress, 0 to 1: the tiles in up to the target level, a lower level weighing a quarter
    // of the one above; in VR the composed tiles of the drawn level.
    [[nodiscard]] double LoadProgress();
    // Loads the sound from a stored file and starts it, or readies it paused.
    void PlaySiteSound(const std::string& url);
    // Plays the loaded sound from position (ms) with soundLoops repetitions.
    void PlaySound(double position);
    void OnSoundComplete();
    void BuildSoundButton(bool playing);
    void PlaceSoundButton();
    // The hover test of the flat screen's own buttons against the current pointer sample.
    bool HitTest(TooltipButton& button);
    // The ring radius in pixels, from the screen density (at least 1).
    [[nodiscard]] static int HotspotRingRadius();
    // The picture of one ring frame, 2R x 2R.
    [[nodiscard]] static platform::Bitmap DrawHotspotFrame(int frame, int radius, bool vr);
    // The statistics report's URL for the visit, none when nothing is to be sent over HTTP.
    [[nodiscard]] std::optional<std::string> UsageReportUrl();

    // ---- Site visit: file requests, tile decoding and the level of detail ----------------------------------
    // The downloads of the visit's level, tile and item files, each freed when it has ended.
    std::vector<std::unique_ptr<ContentDownload>> siteDownloads;
    // The download of file 1000 while it is the last level file asked for; its wait feeds the load indicator.
    ContentDownload* levelZeroStream = nullptr;
    // The decodes in flight, each freed when it reports.
    TileDecoders tileDecoders;
    // The two pictures of the logo pair.
    std::optional<platform::Bitmap> logoColor;
    std::optional<platform::Bitmap> logoAlpha;
    int neededLevelWidth = 0;  // the panorama width the last level choice asked for
    // The view moved in the last frame: the scheduler computes visibility and priorities again.
    bool tilePrioritiesDirty = true;
    int prefetchHoldUntil = 0;  // clock ms before which no new tile of a level fetched one by one is wanted
    // The drawn view of the last frame, for the change test.
    double drawnFov = 0;
    double drawnBreath = 0;
    double drawnYaw = 0;
    double drawnPitch = 0;
    double drawnRoll = 0;
    // The level of the picture that each child of the display-list tile layer shows; -1 none.
    std::vector<int> tileSpriteLevels;

    // siteUrl followed by the number of file n of the level (0 the whole-level file, tile index + 1 a tile).
    [[nodiscard]] std::string DataFileUrl(int level, int n) const;
    void RequestTileFile(int level, int index);
    // The "error" and "complete" handlers of every level and tile file.
    void OnSiteStreamError(const DownloadEvent& event);
    void OnSiteStreamComplete(const DownloadEvent& event);
    void OnTileDecoded(TileDecoder& decoder, platform::Bitmap& image);
    void OnTileDecodeError(TileDecoder& decoder, const std::string& reason);
    // The colour picture in a transparent square whose side is a power of two from 16, with the alpha
    // picture's green as its alpha where the two overlap.
    [[nodiscard]] static platform::Bitmap CombineAlpha(const platform::Bitmap& image,
                                                       const platform::Bitmap& mask);
    // A request for url with the "Referer" of the content downloads.
    [[nodiscard]] static platform::HttpRequest MakeRequestWithReferer(const std::string& url);
    // Sets shownLevel, currentLevel, targetLevel and neededLevelWidth for the target field of view; the drawn
    // one tells whether the view still widens.
    void ChooseLevel(double fovTarget, double drawn);
    // The picture as decoded, or (madeInto) the atlas cell its decode made it into.
    void ShowTileBitmap(int level, int index, platform::Bitmap picture,
                        std::optional<platform::AtlasCell> madeInto = std::nullopt);
    // 0 removes the tile's placeholder, 1 shows "downloading" (once the tile has been wanted long enough), -1
    // "error".
    void ShowTilePlaceholder(int level, int index, int state);
    void SumLevelBytes(int level);
    void ClearFailedTiles();
    // The tile record, or none outside the table.
    [[nodiscard]] PanoramaTile* TileRecord(int level, int index) const;
    // The headless script's test commands "fov" and "look", which set the view at once.
    static void RegisterScriptCommands();
    static void RegisterViewScriptCommands();
    static void RegisterScreenScriptCommands();
    // The script's `dialog` command (test support for the message dialog).
    static void RegisterDialogScriptCommands();

private:
    // The site visit's requests, decodes and pyramid.
    ContentDownload& MakeSiteDownload(const std::string& url, int level, int index);
    void ListenForLevelOrTileEnd(ContentDownload& download);
    void DropSiteDownload(const ContentDownload* download);
    // The download whose end an event reports, marked ended; none when it belongs to an ended visit or its
    // end was handled already (such a download is freed).
    [[nodiscard]] ContentDownload* EndingDownload(const DownloadEvent& event);
    void ShowSiteDialog(std::string_view text);
    void ForgetSite();
    void FailTileDecode(int level, int index);
    [[nodiscard]] const TileList* LevelList(int level) const;
    [[nodiscard]] bool IsLevelSkipped(int level) const;
    [[nodiscard]] bool IsLevelComplete(int level) const;
    // Every level-0 tile is shown or failed, some failed, the site is open and its header whole: the climb
    // need not wait for the renderer's level 0 to be whole.
    [[nodiscard]] bool LevelZeroDoneWithFailures() const;
    // The first level above the given one (at least 1) that is loaded, within the table.
    [[nodiscard]] int LevelAbove(int level) const;
    [[nodiscard]] bool HeldAbove(int level, int index) const;
    [[nodiscard]] GpuTile* RendererTile(int level, int index);
    [[nodiscard]] bool UsesDisplayList() const;
    [[nodiscard]] bool HasDisplayListLayers() const;
    bool UpdateTileVisibility(const TileList& tiles, size_t index);
    void CountLevelTiles(const TileList& tiles, int level);
    [[nodiscard]] PicturePtr PlaceholderPicture(int level, bool failed);
    void PlaceTileSprite(int level, int index, const DisplayObjectPtr& sprite);
    // Which projector set-up each tile's visibility was last found for, so that a frame's later passes reuse
    // it.
    struct VisibilityMemo {
        const TileList* list = nullptr;
        uint64_t setups = 1;
        std::vector<uint64_t> stamps;
    };
    VisibilityMemo visibilityMemo;

    // The parts of the site stream parser.
    enum class HeaderOutcome { Incomplete, Refused, Applied };
    HeaderOutcome ReadSiteHeader(ContentDownload& download);
    // The steps of applying a whole header, in their order.
    void TakeHeaderFlags(int32_t flags);
    void TakeMapName(const SiteFormat::DecodedHeader& header);
    [[nodiscard]] static bool HasStoredStartView(const SiteFormat::DecodedHeader& header,
                                                 const std::string& url);
    int TakeLevelJpegHeaders(ContentDownload& download, SiteFormat::DecodedHeader& header);
    void TakeLevelRules(const SiteFormat::DecodedHeader& header);
    void ApplyStartView(const SiteFormat::DecodedHeader& header, bool startViewStored);
    void TakeLevelWidths(const SiteFormat::DecodedHeader& header);
    void ReadCompleteItemStream(ContentDownload& download);
    // False when the file ended with a read error.
    bool ReadTileRecords(ContentDownload& download);
    void EndLevelFile(ContentDownload& download);
    void EndLevelFileWithReadError(ContentDownload& download, const std::string& reason);
    // Marks failed the tiles of a level that its whole-level file did not deliver; gives their number.
    int FailUndeliveredTiles(int level);
    // The log line of a whole-level file that ended without all its tiles: the file, the bytes read and the
    // tiles missing, or that the site header is missing.
    void LogLevelFileShort(const ContentDownload& download, const std::string& reason, int missing);
    void TakeTileRecord(ContentDownload& download, int index, std::string_view body,
                        std::string_view sharedHeader);
    void LowerLevelFileCounters();
    void CountStreamBytes(const ContentDownload& download, size_t bytes);
    void TakeTitles(const SiteFormat::DecodedHeader& header);
    void StartSiteItems(int32_t flags, bool assetsAvailable);
    // The calls of VisitCalls that several steps of the visit make.
    [[nodiscard]] bool VrSceneReadyNow();
    [[nodiscard]] bool PageBridgeUsable();
    void CallPageFunction(const std::string& function, const std::vector<PageArgument>& args);
    // The parts of the load banner's update.
    void BuildLoadIndicator(const LoadIndicatorState& inputs, double kB);
    void UpdateLoadIndicatorBar(double progress, double kB);
    // The calls that SiteStreamCalls can watch.
    void CallDecodeTile(int level, int index, const TileBytes& picture);
    void CallScheduleTiles(const std::shared_ptr<TileList>& tiles);
    void CallRequestLevelFile(int level);
    void CallRequestItemFile(int item);

    // The steps of the start-up after the renderer, the trackers and the language.
    void TakeStartParameters();
    void StartSiteOrMenu();
    void ListenToStage();
    // The steps of the per-frame update.
    bool StepContextError();  // true while a failed GPU context's message stands
    void StepInput();
    bool StepHeartbeatAndResize();  // true when the frame lays out again
    void StepRollAndHeadControl();
    void StepOverlays(bool vrMode, bool resized);
    bool StepMenuScreen(bool vrMode, bool resized);  // resized, or a finished rotation
    void EndMenuFrame(bool vrMode, bool resized);
    void StepPanoramaFrame(bool vrMode, bool resized);
    // The parts of the flat view step.
    void StepContentRotation(bool rotationChanged);
    void StepFlight(double k);
    void StepFlightFadeIn();
    void StartFlightLoad();
    void StepFreeMotion(double dt, double k, int width, int height);
    void StepAutomaticMotion(double dt, int width, int height);
    void StepViewMask();
    void StepViewOverlays(bool resized, int width, int height);
    void StepStartLogo();
    // The flight's white: the renderer's whiteFade, or the alpha of the white picture without the GPU.
    void SetWhiteFade(double value);
    void MakeWhiteFadePicture();
    void NoteCall(std::string_view operation, double argument = 0) const;
    void StepDialogResult(bool resized);
    void StepVrErrorHold();
    void StepResizedPanorama();
    void ShowDisplayError(const std::string& errorText);
    // Puts the display error screen on the stage's 2D list, drawn again when the stage size changed.
    void PlaceDisplayError();
    void DisposeActiveDialog();
    // The close button's picture follows the button's fields.
    void SetCloseButtonVisible(bool shown);
    [[nodiscard]] std::pair<double, double> CloseButtonPosition() const;
    [[nodiscard]] double CloseButtonHeight() const;
    // The parts of the gaze step.
    void MenuGazeStep();
    void AdjustmentGazeStep();
    void SiteGazeStep();
    void JumpToGazedHotspot(int index);
    void StepHeadBendHint();
    void StepGazePointerVisibility();
    // The dwell rule of every gaze target: true when the target fires now.
    [[nodiscard]] static bool DwellFires();
    // The VR buttons' picture and views, made once over a site.
    void MakeVrButtons(double size);
    void UpdateEditorText();
    void UpdateDebugText();

    // The steps of the input handlers.
    [[nodiscard]] double ButtonAlpha(InputCalls::Button button) const;
    void SetButtonAlpha(InputCalls::Button button, double alpha);
    bool PressTarget(double x, double y, double rawX, double rawY);
    [[nodiscard]] bool OnVisibleButton(double x, double y, double rawX, double rawY);
    void HoverToolbar(double x, double y, double rawX, double rawY);
    void HoverPanorama(double x, double y);
    bool ReleaseOnStereoBadge(double x, double y);
    void ReleaseInVrMenu(double rawX, double rawY);
    bool ReleaseInVrSite(double rawX, double rawY);
    bool ReleaseTarget(double x, double y, double rawX, double rawY);
    void ReleaseOnVrButton();
    void ReleaseOnMenuButton();
    void ReleaseOnCameraButton();
    void AfterRelease(double x, double y);
    [[nodiscard]] std::string SelectedSiteId() const;
    void CycleLanguage();
    void TurnByArrow(int code);
    bool KeyUpToDialog(const platform::KeyEvent& event);
    void BackKeyUp(bool doublePress);
    void OpenNeighbourSite(bool next);

    std::vector<platform::ListenerId> listeners;
};
