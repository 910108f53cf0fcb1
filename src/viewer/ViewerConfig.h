#pragma once
// The one holder of everything the system knows about the head-mounted viewer: the table of viewer ids and
// presets, the optical parameters of the selected viewer, the custom viewer and its settings block, the
// per-eye VR layout, the radial lens polynomial with its inverse, and the 22-number lens constant block that
// the renderer uploads. Pure logic with class-wide state: what it needs of the renderer comes in through
// `rendererFacts`, and its calls out (the menu's viewer list, the renderer's transient views) go through
// `calls`, so tests can fill the one and observe the other.

#include "viewer/CardboardParams.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the layout takes from the renderer and the shell; the renderer keeps it filled.
struct ViewerRendererFacts {
    double screenDpi = 0;  // the result of GetScreenDpi, pixels per inch
    int screenWidth = 0;   // screen size in pixels
    int screenHeight = 0;
    double viewWidth = 0;           // the renderer's view width in pixels
    bool viewRotated = false;       // the VR view is turned by 90 degrees
    double screenDiagonal = 0;      // inches
    int maxTextureSize = 2048;      // largest texture side the GPU allows
    bool showDebugOverlay = false;  // the shell's developer mode: value texts show more decimals
};

// Calls into components that own what they rebuild. An empty entry calls the owner; tests set them to watch.
struct ViewerOutgoingCalls {
    std::function<void(bool)> rebuildViewerItems;  // the menu's RebuildViewerItems
    std::function<void()> dropTransientViews;      // the renderer's DropTransientViews
};

// One row of the distortion list: key, screen-to-lens distance and up to four coefficients.
struct DistortionListRow {
    int key = 0;
    double screenToLensDistance = 0;
    std::vector<double> coefficients;
};

struct ViewerRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The constants of the viewer configuration, apart so that its state can use them.
struct ViewerConfigConstants : ViewerProfileEnums {
    static constexpr int POSITION_UNDEFINED = 3;

    // Viewer ids, as stored in the settings file and in profiles.
    static constexpr std::string_view VIEWER_DAYDREAM = "daydream";
    static constexpr std::string_view VIEWER_DAYDREAM_2017 = "daydream2017";
    static constexpr std::string_view VIEWER_DAYDREAM_MODE = "daydream_mode";
    static constexpr std::string_view VIEWER_SCAN_QR = "scan_qr";
    static constexpr std::string_view VIEWER_CARDBOARD = "google_cardboard";
    static constexpr std::string_view VIEWER_CARDBOARD_EPATH = "cardboard_epath";
    static constexpr std::string_view VIEWER_VIEW_MASTER = "view_master";
    static constexpr std::string_view VIEWER_CARDBOARD_V2 = "cardboard2";
    static constexpr std::string_view VIEWER_GEAR_VR = "gearvr";
    static constexpr std::string_view VIEWER_GEAR_VR_2016 = "gearvr2016";
    static constexpr std::string_view VIEWER_COLOR_CROSS = "colorcross";
    static constexpr std::string_view VIEWER_GO4D_C1 = "go4dc1";
    static constexpr std::string_view VIEWER_MERGE = "merge";
    static constexpr std::string_view VIEWER_BOBO_VR_Z5 = "boboz5";
    static constexpr std::string_view VIEWER_BOBO_VR_Z4 = "boboz4";
    static constexpr std::string_view VIEWER_MOJING_S1 = "mojings1";
    static constexpr std::string_view VIEWER_VRONE_PLUS = "vroneplus";
    static constexpr std::string_view VIEWER_STIMULI_2VR = "stimuli2vr";
    static constexpr std::string_view VIEWER_NIBIRU = "nibiru";
    static constexpr std::string_view VIEWER_GEEACH = "geeach";
    static constexpr std::string_view VIEWER_RITECH_3D = "ritech3d";
    static constexpr std::string_view VIEWER_HOMIDO = "homido";
    static constexpr std::string_view VIEWER_HOMIDO_MINI = "homido_mini";
    static constexpr std::string_view VIEWER_DIVE = "dive";
    static constexpr std::string_view VIEWER_STORM = "storm";
    static constexpr std::string_view VIEWER_WEARALITY = "wearality";
    static constexpr std::string_view VIEWER_SMALL_MOJING = "smallmojing";
    static constexpr std::string_view VIEWER_ANT_VR = "antvr";
    static constexpr std::string_view VIEWER_CUSTOM = "othervr";
    static constexpr std::string_view VIEWER_DSCVR = "dscvr";
    static constexpr std::string_view VIEWER_SMARTVR = "smartvr";
    static constexpr std::string_view VIEWER_LEAP = "leap";
    static constexpr std::string_view VIEWER_VR_BOX = "vrbox";
    static constexpr std::string_view VIEWER_SHINECON = "shinecon";
    static constexpr std::string_view VIEWER_VR_MINI = "vrmini";
    static constexpr std::string_view VIEWER_FOCALMAX = "fovalmax";
    static constexpr std::string_view VIEWER_VR_FOLD = "vrfold";
    static constexpr std::string_view VIEWER_VRIZZMO_REVOLT = "revolt";
    static constexpr std::string_view VIEWER_VIRTUAL_VIZOR = "vizor";
    static constexpr std::string_view VIEWER_NONE = "novr";
    static constexpr std::string_view VIEWER_DEFAULT = "default";
    static constexpr std::string_view VIEWER_CUSTOM_SAVED = "saved";

    // The ids that carry a preset.
    static constexpr std::array<std::string_view, 36> PRESET_VIEWER_IDS = {
        VIEWER_CARDBOARD,   VIEWER_CARDBOARD_EPATH, VIEWER_VIEW_MASTER,    VIEWER_DAYDREAM_2017,
        VIEWER_DAYDREAM,    VIEWER_CARDBOARD_V2,    VIEWER_GEAR_VR,        VIEWER_GEAR_VR_2016,
        VIEWER_DSCVR,       VIEWER_FOCALMAX,        VIEWER_SMARTVR,        VIEWER_SHINECON,
        VIEWER_VR_BOX,      VIEWER_VIRTUAL_VIZOR,   VIEWER_VRIZZMO_REVOLT, VIEWER_MOJING_S1,
        VIEWER_STIMULI_2VR, VIEWER_VRONE_PLUS,      VIEWER_BOBO_VR_Z4,     VIEWER_BOBO_VR_Z5,
        VIEWER_MERGE,       VIEWER_GO4D_C1,         VIEWER_WEARALITY,      VIEWER_VR_MINI,
        VIEWER_VR_FOLD,     VIEWER_HOMIDO,          VIEWER_STORM,          VIEWER_HOMIDO_MINI,
        VIEWER_LEAP,        VIEWER_SMALL_MOJING,    VIEWER_ANT_VR,         VIEWER_DIVE,
        VIEWER_COLOR_CROSS, VIEWER_NIBIRU,          VIEWER_GEEACH,         VIEWER_RITECH_3D};

    // Parameter keys: each is its own name and serves as menu item id, settings key and `adjustedParameter`.
    static constexpr std::string_view VIEWER_CHOOSE = "VIEWER_CHOOSE";
    static constexpr std::string_view VIEWER_SCREEN_SIZE = "VIEWER_SCREEN_SIZE";
    static constexpr std::string_view VIEWER_NAME = "VIEWER_NAME";
    static constexpr std::string_view VIEWER_LENS_SEPARATION = "VIEWER_LENS_SEPARATION";
    static constexpr std::string_view VIEWER_EYE_SEPARATION = "VIEWER_EYE_SEPARATION";
    static constexpr std::string_view VIEWER_DISTORT = "VIEWER_DISTORT";
    static constexpr std::string_view VIEWER_DISTORT_2 = "VIEWER_DISTORT_2";
    static constexpr std::string_view VIEWER_DISTORT_3 = "VIEWER_DISTORT_3";
    static constexpr std::string_view VIEWER_DISTORT_LIST = "VIEWER_DISTORT_LIST";
    static constexpr std::string_view VIEWER_CHROMA_BLUE = "VIEWER_CHROMA_BLUE";
    static constexpr std::string_view VIEWER_CHROMA_RED = "VIEWER_CHROMA_RED";
    static constexpr std::string_view VIEWER_SCREEN_TO_LENS = "VIEWER_SCREEN_TO_LENS";
    static constexpr std::string_view VIEWER_VERT_CENTER = "VIEWER_VERT_CENTER";
    static constexpr std::string_view VIEWER_RADIUS = "VIEWER_RADIUS";

    // Adjust bounds.
    static constexpr double LENS_SEPARATION_MIN = 0.04;
    static constexpr double LENS_SEPARATION_MAX = 0.075;
    static constexpr double EYE_SEPARATION_MIN = 0.055;
    static constexpr double EYE_SEPARATION_MAX = 0.075;
    static constexpr double K1_MAX = 1;
    static constexpr double K2_MAX = 1;
    static constexpr double K3_MAX = 1;
    static constexpr double CHROMA_BLUE_MAX = 1.02;
    static constexpr double CHROMA_RED_MIN = 0.98;
    static constexpr double screenToLensDistance_min = 0.035;
    static constexpr double screenToLensDistance_max = 0.07;

    // Marks in the maker names of the profiles this system writes.
    static constexpr std::string_view DEF_OWN_SETTING = "Measured by 'Tessaric'";
    static constexpr std::string_view OWN_SETTING = "Viewer settings by 'Tessaric'";
    static constexpr std::string_view OWN_SCAN = "Scanned by 'Tessaric'";
    static constexpr std::string_view OWN_SCAN_SCALE = " - scaling ";

    // Layout constants (metres unless stated).
    static constexpr double SPLIT_GAP = 0.001;
    static constexpr double SPLIT_LINE_WIDTH = 0.001;
    static constexpr double EDGE_OFFSET = 0.004;
    static constexpr double LENS_VIEW_FACTOR = 1.84;  // lens view height per screen-to-lens distance
    static constexpr double MIN_LENS_SEPARATION_PX = 100;
    static constexpr double VIGNETTE_FEATHER = 0.01;
    static constexpr double eyeWidthFraction = 0.5;
    static constexpr double VR_MENU_FOV_TILE = 48.1;
    static constexpr double VR_MENU_FOV_LARGE = 60;
    static constexpr double VR_MENU_FOV_SMALL = 40;
    static constexpr int VR_MENU_COLUMNS = 4;
    static constexpr int VR_MENU_ROWS_PER_PAGE = 2;
    static constexpr int LENS_CONSTANT_COUNT = 22;

    static constexpr int VR_BRIGHTNESS_HIGH = 50;
    static constexpr int VR_BRIGHTNESS_DIM = 25;
    static constexpr int VR_BRIGHTNESS_NORMAL = -100;

    // The settings-block keys in the order the settings reader tries them; the list lines come after.
    static constexpr std::array<std::string_view, 23> SETTINGS_BLOCK_READ_KEYS = {"VIEWER_EYES",
                                                                                  "VIEWER_EYE_SEPARATION",
                                                                                  "VIEWER_LENS_SEPARATION",
                                                                                  "VIEWER_DISTORT",
                                                                                  "VIEWER_DISTORT_2",
                                                                                  "VIEWER_DISTORT_3",
                                                                                  "NODAL_TO_LENS",
                                                                                  "VIWER_DISTORTION_SCALER",
                                                                                  "VIEWER_CHROMA_BLUE",
                                                                                  "VIEWER_CHROMA_RED",
                                                                                  "VIEWER_SCREEN_TO_LENS",
                                                                                  "VIEWER_VERT_CENTER",
                                                                                  "VIEWER_POSITIONING",
                                                                                  "VIEWER_VERT_CENTER_MAX",
                                                                                  "VIEWER_VIEW_WIDTH_MAX",
                                                                                  "VIEWER_VIEW_HEIGHT_MAX",
                                                                                  "VIEWER_RADIUS",
                                                                                  "VIEWER_CIRCULAR_VIGNETTE",
                                                                                  "VIEWER_STEREO_VIGNETTE",
                                                                                  "VIEWER_NO_VIGNETTE_MAX",
                                                                                  "VIEWER_SHOW_SPLIT",
                                                                                  "VIEWER_SHOW_SPLIT_LINE",
                                                                                  "VIEWER"};
};

// The class-wide fields of ViewerConfig, in one struct so that tests can reset them.
struct ViewerConfigState : ViewerConfigConstants {
    // Selection.
    std::string currentViewer = std::string(VIEWER_NONE);
    std::string viewerModel;
    std::string viewerVendor;
    bool profileChanged = false;
    bool noViewerChosen = true;
    bool daydreamAvailable = false;
    bool daydreamModeStarted = false;
    std::string adjustedParameter;  // key being adjusted in VR; empty while nothing is adjusted

    // Optical parameters of the selected viewer, at their values before any viewer was selected.
    double lensSeparation = 0.06;
    double eyeSeparation = -1;
    double screenToLensDistance = 0.037;
    double distortionK0 = 1;
    double distortionK1 = 0;
    double distortionK2 = 0;
    double distortionK3 = 0;
    double distortionK4 = 0;
    double chromaBlueScale = 1;
    double chromaRedScale = 1;
    double lensRadius = 0;
    double verticalCenter = 0;
    int verticalAlignment = POSITION_UNDEFINED;
    double verticalCenterMax = 0;
    double verticalCenterDefault = 0;
    double viewWidthMax = 0.123;
    double viewHeightMax = 0.0645;
    double circularVignette = 0.04;
    double stereoVignette = 0.125;
    bool noVignetteMax = false;
    bool showSplit = true;
    bool showSplitLine = true;
    int buttonType = BUTTON_NONE;
    std::array<double, 4> fovAngles{0, 0, 0, 0};  // outer, inner, above, below; not positive = not given
    std::array<double, 4> profileFovAngles{0, 0, 0, 0};
    int distortionListIndex = -1;

    // Inputs the renderer and the shell set.
    bool landscapeFlipped = false;
    int renderTextureSize = 0;  // side of the square eye render texture; 0 = none yet

    // Layout (screen pixels unless stated).
    double pixelsPerMetre = 0;
    double layoutWidthPx = 0;
    double layoutHeightPx = 0;
    double layoutHeightM = 0;
    double lensSeparationPx = 0;
    double splitGapPx = 0;
    double splitLinePx = 0;
    double quarterMillimetrePx = 0;
    double edgeOffsetPx = 0;
    double lensViewWidthPx = 0;
    double lensViewHeightPx = 0;
    double extentAbovePx = 0;
    double extentBelowPx = 0;
    double extentOuterPx = 0;
    double extentInnerPx = 0;
    double extentOuterPx2 = 0;
    double extentInnerPx2 = 0;
    std::array<double, 4> fovLimitsPx{0, 0, 0, 0};
    double lensRadiusPx = 0;
    double eyeViewportWidth = 0;
    double eyeViewportHeight = 0;
    double eyeViewportWidthM = 0;
    double eyeViewportHeightM = 0;
    double eyeCenterX = 0;
    double eyeCenterY = 0;
    double verticalAsymmetry = 0;  // texture pixels
    double leftViewportOffset = 0;
    double rightViewportOffset = 0;
    double viewportSpanPx = 0;  // texture pixels
    double lensRadiusMin = 0;   // metres
    double lensRadiusMax = 0;   // metres
    double angularWidth = 0;    // degrees
    double angularHeight = 0;   // degrees; the VR camera's field of view
    double fovBelow = 0;        // degrees
    int vrMenuTileSize = 0;
    int vrMenuTileSizeWide = 0;
    int vrMenuSizeLarge = 0;
    int vrMenuSizeSmall = 0;

    // Layout fields that other components fill.
    int vrStripColumns = 4;
    int vrMenuHeight = 0;
    double screenRoll = 0;  // degrees: 90 when the screen is portrait
    double stereoOffsetX = 0;
    double stereoOffsetY = 0;
    ViewerRect leftEyeRect;
    ViewerRect rightEyeRect;
    double screenToLensForOverlay = 0;
    double previousViewportOffset = 0;
    bool applyDistortionScale = true;

    // Polynomial state, in units of `distortionUnit` pixels.
    double distortionUnit = 1;
    double polyC0 = 1;
    double polyC1 = 0;
    double polyC2 = 0;
    double polyC3 = 0;
    double polyC4 = 0;
    double distortionScale = 1;

    // Lens constant block and its pixel bounds (texture pixels).
    std::array<double, LENS_CONSTANT_COUNT> lensShaderConstants{};
    int leftBoundX0 = 0;
    int leftBoundX1 = 0;
    int leftBoundY0 = 0;
    int leftBoundY1 = 0;
    int rightBoundX0 = 0;
    int rightBoundX1 = 0;
    int rightBoundY0 = 0;
    int rightBoundY1 = 0;
    double lensRadiusDistortedPx = 0;  // texture pixels
    bool chromaCorrectionOn = false;

    // The custom viewer.
    double customEyeSeparation = -1;
    double customLensSeparation = 0.06;
    double customK1 = 0;
    double customK2 = 0;
    double customK3 = 0;
    int customNodalToLens = -1;
    double customDistortionScaler = 0.037;
    double customChromaBlue = 1;
    double customChromaRed = 1;
    double customScreenToLens = 0.05;
    double customVerticalCenter = 0;
    int customPositioning = POSITION_BOTTOM;
    double customVerticalCenterMax = 0;
    double customRadius = 0;
    double customViewWidthMax = 0.15;
    double customViewHeightMax = 0.08;
    double customCircularVignette = 0.04;
    double customStereoVignette = 0.125;
    bool customNoVignetteMax = false;
    bool customShowSplit = true;
    bool customShowSplitLine = true;
    bool customViewerInSettings = false;

    // Snapshot of the adjustable parameters, for undoing an adjustment.
    double snapLensSeparation = 0.06;
    double snapEyeSeparation = -1;
    double snapK1 = 0;
    double snapK2 = 0;
    double snapK3 = 0;
    double snapK4 = 0;
    int snapDistortionListIndex = -1;
    double snapChromaBlue = 1;
    double snapChromaRed = 1;
    double snapStereoVignette = 0.125;
    double snapScreenToLens = 0.037;
    double snapTrayToLens = 0;
    int snapAlignment = POSITION_UNDEFINED;
    double snapVerticalCenterMax = 0;
    double snapLensRadius = 0;
    double snapViewHeightMax = 0.0645;

    std::vector<DistortionListRow> distortionList;
    int distortionListMin = -1;
    int distortionListMax = -1;

    // VR settings and facts of the current site, held here so that every reader shares one copy.
    int vrBrightness = VR_BRIGHTNESS_NORMAL;
    bool monoscopicVr = false;
    bool stereoPanorama = false;
    bool forceFullColorTextures = false;
    bool lensPreCorrection = false;
    double stereoShift = 0;

    // Notes of the settings reader between the first block line and the end of the file.
    bool blockViewerLineFound = false;
    std::string blockViewerId;
    bool blockRebuildNeeded = false;
};

class ViewerConfig : public ViewerConfigConstants {
public:
    static inline ViewerConfigState state;
    static inline ViewerRendererFacts rendererFacts;
    static inline ViewerOutgoingCalls calls;

    // The fields under their own names.
    static inline std::string& currentViewer = state.currentViewer;
    static inline std::string& viewerModel = state.viewerModel;
    static inline std::string& viewerVendor = state.viewerVendor;
    static inline bool& profileChanged = state.profileChanged;
    static inline bool& noViewerChosen = state.noViewerChosen;
    static inline bool& daydreamAvailable = state.daydreamAvailable;
    static inline bool& daydreamModeStarted = state.daydreamModeStarted;
    static inline std::string& adjustedParameter = state.adjustedParameter;
    static inline double& lensSeparation = state.lensSeparation;
    static inline double& eyeSeparation = state.eyeSeparation;
    static inline double& screenToLensDistance = state.screenToLensDistance;
    static inline double& distortionK0 = state.distortionK0;
    static inline double& distortionK1 = state.distortionK1;
    static inline double& distortionK2 = state.distortionK2;
    static inline double& distortionK3 = state.distortionK3;
    static inline double& distortionK4 = state.distortionK4;
    static inline double& chromaBlueScale = state.chromaBlueScale;
    static inline double& chromaRedScale = state.chromaRedScale;
    static inline double& lensRadius = state.lensRadius;
    static inline double& verticalCenter = state.verticalCenter;
    static inline int& verticalAlignment = state.verticalAlignment;
    static inline double& verticalCenterMax = state.verticalCenterMax;
    static inline double& verticalCenterDefault = state.verticalCenterDefault;
    static inline double& viewWidthMax = state.viewWidthMax;
    static inline double& viewHeightMax = state.viewHeightMax;
    static inline double& circularVignette = state.circularVignette;
    static inline double& stereoVignette = state.stereoVignette;
    static inline bool& noVignetteMax = state.noVignetteMax;
    static inline bool& showSplit = state.showSplit;
    static inline bool& showSplitLine = state.showSplitLine;
    static inline int& buttonType = state.buttonType;
    static inline std::array<double, 4>& fovAngles = state.fovAngles;
    static inline std::array<double, 4>& profileFovAngles = state.profileFovAngles;
    static inline int& distortionListIndex = state.distortionListIndex;
    static inline bool& landscapeFlipped = state.landscapeFlipped;
    static inline int& renderTextureSize = state.renderTextureSize;
    static inline double& pixelsPerMetre = state.pixelsPerMetre;
    static inline double& layoutWidthPx = state.layoutWidthPx;
    static inline double& layoutHeightPx = state.layoutHeightPx;
    static inline double& layoutHeightM = state.layoutHeightM;
    static inline double& lensSeparationPx = state.lensSeparationPx;
    static inline double& splitGapPx = state.splitGapPx;
    static inline double& splitLinePx = state.splitLinePx;
    static inline double& quarterMillimetrePx = state.quarterMillimetrePx;
    static inline double& edgeOffsetPx = state.edgeOffsetPx;
    static inline double& lensViewWidthPx = state.lensViewWidthPx;
    static inline double& lensViewHeightPx = state.lensViewHeightPx;
    static inline double& extentAbovePx = state.extentAbovePx;
    static inline double& extentBelowPx = state.extentBelowPx;
    static inline double& extentOuterPx = state.extentOuterPx;
    static inline double& extentInnerPx = state.extentInnerPx;
    static inline double& extentOuterPx2 = state.extentOuterPx2;
    static inline double& extentInnerPx2 = state.extentInnerPx2;
    static inline std::array<double, 4>& fovLimitsPx = state.fovLimitsPx;
    static inline double& lensRadiusPx = state.lensRadiusPx;
    static inline double& eyeViewportWidth = state.eyeViewportWidth;
    static inline double& eyeViewportHeight = state.eyeViewportHeight;
    static inline double& eyeViewportWidthM = state.eyeViewportWidthM;
    static inline double& eyeViewportHeightM = state.eyeViewportHeightM;
    static inline double& eyeCenterX = state.eyeCenterX;
    static inline double& eyeCenterY = state.eyeCenterY;
    static inline double& verticalAsymmetry = state.verticalAsymmetry;
    static inline double& leftViewportOffset = state.leftViewportOffset;
    static inline double& rightViewportOffset = state.rightViewportOffset;
    static inline double& viewportSpanPx = state.viewportSpanPx;
    static inline double& lensRadiusMin = state.lensRadiusMin;
    static inline double& lensRadiusMax = state.lensRadiusMax;
    static inline double& angularWidth = state.angularWidth;
    static inline double& angularHeight = state.angularHeight;
    static inline double& fovBelow = state.fovBelow;
    static inline int& vrMenuTileSize = state.vrMenuTileSize;
    static inline int& vrMenuTileSizeWide = state.vrMenuTileSizeWide;
    static inline int& vrMenuSizeLarge = state.vrMenuSizeLarge;
    static inline int& vrMenuSizeSmall = state.vrMenuSizeSmall;
    static inline int& vrStripColumns = state.vrStripColumns;
    static inline int& vrMenuHeight = state.vrMenuHeight;
    static inline double& screenRoll = state.screenRoll;
    static inline double& stereoOffsetX = state.stereoOffsetX;
    static inline double& stereoOffsetY = state.stereoOffsetY;
    static inline ViewerRect& leftEyeRect = state.leftEyeRect;
    static inline ViewerRect& rightEyeRect = state.rightEyeRect;
    static inline double& screenToLensForOverlay = state.screenToLensForOverlay;
    static inline double& previousViewportOffset = state.previousViewportOffset;
    static inline bool& applyDistortionScale = state.applyDistortionScale;
    static inline double& distortionUnit = state.distortionUnit;
    static inline double& polyC0 = state.polyC0;
    static inline double& polyC1 = state.polyC1;
    static inline double& polyC2 = state.polyC2;
    static inline double& polyC3 = state.polyC3;
    static inline double& polyC4 = state.polyC4;
    static inline double& distortionScale = state.distortionScale;
    static inline std::array<double, LENS_CONSTANT_COUNT>& lensShaderConstants = state.lensShaderConstants;
    static inline int& leftBoundX0 = state.leftBoundX0;
    static inline int& leftBoundX1 = state.leftBoundX1;
    static inline int& leftBoundY0 = state.leftBoundY0;
    static inline int& leftBoundY1 = state.leftBoundY1;
    static inline int& rightBoundX0 = state.rightBoundX0;
    static inline int& rightBoundX1 = state.rightBoundX1;
    static inline int& rightBoundY0 = state.rightBoundY0;
    static inline int& rightBoundY1 = state.rightBoundY1;
    static inline double& lensRadiusDistortedPx = state.lensRadiusDistortedPx;
    static inline bool& chromaCorrectionOn = state.chromaCorrectionOn;
    static inline double& customEyeSeparation = state.customEyeSeparation;
    static inline double& customLensSeparation = state.customLensSeparation;
    static inline double& customK1 = state.customK1;
    static inline double& customK2 = state.customK2;
    static inline double& customK3 = state.customK3;
    static inline int& customNodalToLens = state.customNodalToLens;
    static inline double& customDistortionScaler = state.customDistortionScaler;
    static inline double& customChromaBlue = state.customChromaBlue;
    static inline double& customChromaRed = state.customChromaRed;
    static inline double& customScreenToLens = state.customScreenToLens;
    static inline double& customVerticalCenter = state.customVerticalCenter;
    static inline int& customPositioning = state.customPositioning;
    static inline double& customVerticalCenterMax = state.customVerticalCenterMax;
    static inline double& customRadius = state.customRadius;
    static inline double& customViewWidthMax = state.customViewWidthMax;
    static inline double& customViewHeightMax = state.customViewHeightMax;
    static inline double& customCircularVignette = state.customCircularVignette;
    static inline double& customStereoVignette = state.customStereoVignette;
    static inline bool& customNoVignetteMax = state.customNoVignetteMax;
    static inline bool& customShowSplit = state.customShowSplit;
    static inline bool& customShowSplitLine = state.customShowSplitLine;
    static inline bool& customViewerInSettings = state.customViewerInSettings;
    static inline double& snapLensSeparation = state.snapLensSeparation;
    static inline double& snapEyeSeparation = state.snapEyeSeparation;
    static inline double& snapK1 = state.snapK1;
    static inline double& snapK2 = state.snapK2;
    static inline double& snapK3 = state.snapK3;
    static inline double& snapK4 = state.snapK4;
    static inline int& snapDistortionListIndex = state.snapDistortionListIndex;
    static inline double& snapChromaBlue = state.snapChromaBlue;
    static inline double& snapChromaRed = state.snapChromaRed;
    static inline double& snapStereoVignette = state.snapStereoVignette;
    static inline double& snapScreenToLens = state.snapScreenToLens;
    static inline double& snapTrayToLens = state.snapTrayToLens;
    static inline int& snapAlignment = state.snapAlignment;
    static inline double& snapVerticalCenterMax = state.snapVerticalCenterMax;
    static inline double& snapLensRadius = state.snapLensRadius;
    static inline double& snapViewHeightMax = state.snapViewHeightMax;
    static inline std::vector<DistortionListRow>& distortionList = state.distortionList;
    static inline int& distortionListMin = state.distortionListMin;
    static inline int& distortionListMax = state.distortionListMax;
    static inline int& vrBrightness = state.vrBrightness;
    static inline bool& monoscopicVr = state.monoscopicVr;
    static inline bool& stereoPanorama = state.stereoPanorama;
    static inline bool& forceFullColorTextures = state.forceFullColorTextures;
    static inline bool& lensPreCorrection = state.lensPreCorrection;
    static inline double& stereoShift = state.stereoShift;
    static inline bool& blockViewerLineFound = state.blockViewerLineFound;
    static inline std::string& blockViewerId = state.blockViewerId;
    static inline bool& blockRebuildNeeded = state.blockRebuildNeeded;

    // Back to the values at load, with empty facts and calls.
    static void Reset();

    // Selection and names.
    static void SelectViewer(std::string_view id);
    [[nodiscard]] static std::optional<std::string> ViewerModelName(std::string_view id);
    [[nodiscard]] static std::optional<std::string> ViewerVendorName(std::string_view id);
    // Translated: empty for an unknown key; untranslated: none for an unknown key.
    [[nodiscard]] static std::optional<std::string> ParameterLabel(std::string_view key,
                                                                   bool translate = true);
    [[nodiscard]] static std::optional<std::string> ParameterValueText(std::string_view key);

    // Layout and lens model.
    static void ComputeVrLayout(int screenW, int screenH);
    static void PreparePolynomial(int unit);
    [[nodiscard]] static double DistortionFactor(double q);
    [[nodiscard]] static double DistortRadius(double r);
    [[nodiscard]] static double UndistortRadius(double r);
    // The same, reporting the secant steps it made.
    [[nodiscard]] static double UndistortRadius(double r, int& steps);
    [[nodiscard]] static bool HasLensRadius();
    static void ComputeShaderConstants();
    static void ClearDistortion();
    [[nodiscard]] static double DistortionScale();
    [[nodiscard]] static double EffectiveDistortionScale();

    // Settings block. The reader calls BeginSettingsBlock before the first line, ApplySettingsBlockLine with
    // each recognised key of SETTINGS_BLOCK_READ_KEYS and the line's value text, and FinishSettingsBlock
    // after the last line when the file exists.
    [[nodiscard]] static std::string CustomViewerSettingsText();
    static void BeginSettingsBlock();
    // False when the key is not a block key.
    static bool ApplySettingsBlockLine(std::string_view key, std::string_view value);
    static void FinishSettingsBlock();

    // Profiles, snapshot and the distortion list.
    static void ApplyViewer();
    static void SyncWithPhoneProfile();
    static void ExportToProfile(bool keepScale, bool withOwnSettings);
    static void SnapshotParams();
    static void RestoreParams();
    static void RestoreDistortionSnapshot();
    static void ApplyDistortionListEntry();

private:
    // The menu's RebuildViewerItems(false), through `calls` when a test watches it.
    static void RebuildViewerItems();

    // The steps of ComputeVrLayout, in its order. EyeExtents: the eye's four sides in pixels, before or after
    // the lens distortion.
    struct EyeExtents {
        double above = 0;
        double below = 0;
        double outer = 0;
        double inner = 0;
    };
    static void LayoutLensView(double ppm);
    static EyeExtents LayoutEyeExtents(double ppm);
    static void LimitExtentsToFov(double ppm);
    static EyeExtents FitExtentsToTexture();
    static void PlaceEyeViewports(double ppm, const EyeExtents& start, const EyeExtents& distorted);
    static void ComputeViewAngles(double ppm, const EyeExtents& distorted);
    // The steps of ExportToProfile, in its order.
    static void NameExportedProfile(const std::string& id, bool forPhone);
    static void ExportLensFields(const std::string& id, bool withOwnSettings);
    static void ExportFovAngles();
    static void ScaleExportForPhone(const std::string& id, std::array<double, 4>& c);
};
