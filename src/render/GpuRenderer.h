#pragma once
// GpuRenderer: the one all-static renderer of the program. It attaches to the stage and gets its GPU context
// through a chain of profiles, rebuilds everything on a new context, builds the fixed shader programs, keeps
// the screen metrics and the screen density, and draws each frame: the panorama pass, the scene and UI view
// lists (every drawable is a GpuSprite made, ordered and removed here), the VR lens pass, present, tile
// streaming. The shell's draw event calls Render; the frame loop reads the context flags each frame.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_extension.h"
#include "platform/display_overlay.h"
#include "platform/gpu.h"
#include "platform/graphics2d.h"
#include "render/GpuTile.h"
#include "render/TileDecoder.h"

class GpuSprite;
class GpuTexture;
class PanoramaTile;

using GpuSpritePtr = std::shared_ptr<GpuSprite>;
using GpuTexturePtr = std::shared_ptr<GpuTexture>;

// What the renderer keeps of the stage it is attached to.
struct RendererStage {
    bool attached = false;
};

// A placeholder atlas of one level: made on first use, or refused once until the next release.
struct PlaceholderTexture {
    platform::TextureHandle texture;
    int64_t bytes = 0;
    bool refused = false;
};

struct GpuRendererState {
    // Context and programs.
    RendererStage stage;
    std::shared_ptr<platform::GpuContext> theContext3D;
    bool gpuUnavailable = true;
    bool contextReady = false;
    bool contextCreated = false;
    std::optional<std::string> contextErrorText;
    bool skipExtendedProfile = false;
    bool extendedProfileFailed = false;
    platform::ProgramHandle textureProgram;
    platform::ProgramHandle addProgram;
    platform::ProgramHandle multiplyProgram;
    std::array<platform::ProgramHandle, 24> lensPrograms;
    std::optional<platform::GpuProfile> requestedProfile;
    int retryTimer = 0;

    // Screen metrics and density.
    int screenWidth = 0;
    int screenHeight = 0;
    bool viewRotated = false;
    int viewWidth = 0;
    int viewHeight = 0;
    double viewCenterX = 0;
    double viewCenterY = 0;
    double pixelToClipX = 1;
    double pixelToClipY = 1;
    bool lastTouchLeftEye = false;
    std::optional<platform::ScreenDimResult> screenInfo;
    double screenXDpi = 0;
    double screenYDpi = 0;
    std::string deviceName;
    double detectedDpi = 0;
    double screenDpi = 0;
    double userDpi = 0;
    double screenDiagonal = 0;
    double minDpi = 0;
    double maxDpi = 0;

    // Frame drawing and view lists.
    std::vector<GpuSpritePtr> sceneViews;
    std::vector<GpuSpritePtr> uiViews;
    // The stage's 2D list over each frame; its texture is the platform's own, not a GpuTexture.
    platform::DisplayOverlay displayOverlay;
    std::vector<GpuTexturePtr> allTextures;
    bool needsRedraw = false;
    int frameCounter = 0;
    int drawLevel = -1;
    bool hidePanorama = false;
    bool freezeTransition = false;
    double whiteFade = 0;
    int viewsDrawn = 0;
    std::array<float, 16> quadData = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -1, 0};
    std::array<float, 4> alphaColor = {1, 1, 1, 1};
    std::array<float, 4> screenBlendColor = {1, 1, 1, 1};
    std::array<float, 4> fadeColor = {0, 0, 0, 0};
    bool backBufferCleared = false;
    // The program bound last, so that a render-target view can tell whether it must select one.
    uint32_t currentProgram = 0;
    // Bytes of the back buffer now in GpuTexture's count, so that it is counted once.
    int64_t backBufferBytes = 0;

    // Owned by the VR eyes, the camera, the transitions and the panorama, declared here for the frame.
    bool vrMode = false;
    bool stereoRendering = false;
    std::array<GpuSpritePtr, 5> stereoTexture;
    std::array<platform::GpuRect, 2> eyeScissor;
    double overlayOffsetX = 0;
    double overlayOffsetY = 0;
    std::array<float, 16> viewProjection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double rotation = 0;
    GpuSpritePtr transitionSnapshot;
    // The transitions and the UI rotation's animation. The angles are unset from start-up, and after
    // SetRotationNow, until the next AnimateRotation; they are equal while no animation runs.
    std::string transitionType{"IDLE"};
    int transitionStartTime = 0;
    std::optional<double> rotationStart;
    std::optional<double> rotationTarget;
    double rotationProgress = 0;
    int segmentCount = 24;
    int missingTiles = 0;
    int64_t textureBytes = 0;
    int64_t peakTextureBytes = 0;

    // The panorama's tile table and geometry, its atlases and streaming, its pass and placeholders.
    std::vector<std::vector<GpuTile>> gpuTiles;
    std::vector<TileOrder> tilesByDistance;
    std::vector<TileOrder> tilesByIndex;
    int tileLevelCount = 0;
    double segmentAngle = 15;
    int sessionId = -1;
    bool panoramaSet = false;
    int atlasColumns = 1;
    int atlasRows = 1;
    int tilesPerAtlas = 1;
    // The layout was computed on a context for the current table; composing waits for it.
    bool atlasLayoutReady = false;
    // Per level: its atlas fits within the largest texture side; a misfit is logged once per table.
    std::vector<bool> atlasFits;
    std::vector<bool> atlasMisfitLogged;
    // How the atlases draw their cells (GpuRenderer::ComposeMode), as of the last layout.
    int composeMode = -1;
    platform::VertexBufferHandle positionBuffer;
    platform::VertexBufferHandle uvBuffer;
    platform::IndexBufferHandle indexBuffer;
    int indexCount = 0;
    std::vector<PlaceholderTexture> loadingTextures;
    std::vector<PlaceholderTexture> errorTextures;
    std::vector<std::optional<platform::Bitmap>> ditherNoise;
    // Atlas bitmaps of groups that were freed, kept for the next groups of their size: a new bitmap of an
    // atlas' size costs the frame thread its page faults.
    std::vector<platform::Bitmap> spareAtlases;
    bool composingTile = false;
    int lastPartialUploadFrame = -1;
    bool atlasPending = false;
    bool anaglyphMode = false;
    // The renderer's own decodes in flight, each dropped when it reports.
    TileDecoders tileDecoders;

    // VR eyes and the VR terms of the camera.
    double previousOverlayYaw = 0;
    bool testSiteMode = false;
    std::string lensMeshMode{"MATRIX"};
    std::string defaultLensMeshMode{"MATRIX"};
    // The picture of the parameter under adjustment; kept between rebuilds only for VIEWER_RADIUS.
    std::optional<platform::Bitmap> calibrationBitmapData;
};

class GpuRenderer {
public:
    static constexpr double highScreenPPI = 650;
    static constexpr int LENS_PROGRAM_SLOTS = 24;
    static constexpr int RETRY_DELAY_MS = 1000;
    // The kinds of transition: a snapshot of the last frame that grows and fades (entering a menu item),
    // shrinks and fades (going back), only fades, or turns with the UI rotation. Not the hotspot flight's
    // states, nor a download's.
    static constexpr std::string_view IDLE = "IDLE";
    static constexpr std::string_view FORWARD_ZOOM = "FORWARD_ZOOM";
    static constexpr std::string_view BACKWARD_ZOOM = "BACKWARD_ZOOM";
    static constexpr std::string_view JUST_FADE = "JUST_FADE";
    static constexpr std::string_view TURN = "TURN";

    static inline GpuRendererState state;
    static void Reset();

    static inline RendererStage& stage = state.stage;
    static inline std::shared_ptr<platform::GpuContext>& theContext3D = state.theContext3D;
    static inline bool& gpuUnavailable = state.gpuUnavailable;
    static inline bool& contextReady = state.contextReady;
    static inline bool& contextCreated = state.contextCreated;
    static inline std::optional<std::string>& contextErrorText = state.contextErrorText;
    static inline bool& skipExtendedProfile = state.skipExtendedProfile;
    static inline bool& extendedProfileFailed = state.extendedProfileFailed;
    static inline platform::ProgramHandle& textureProgram = state.textureProgram;
    static inline platform::ProgramHandle& addProgram = state.addProgram;
    static inline platform::ProgramHandle& multiplyProgram = state.multiplyProgram;
    static inline std::array<platform::ProgramHandle, 24>& lensPrograms = state.lensPrograms;
    static inline std::optional<platform::GpuProfile>& requestedProfile = state.requestedProfile;
    static inline int& retryTimer = state.retryTimer;

    static inline int& screenWidth = state.screenWidth;
    static inline int& screenHeight = state.screenHeight;
    static inline bool& viewRotated = state.viewRotated;
    static inline int& viewWidth = state.viewWidth;
    static inline int& viewHeight = state.viewHeight;
    static inline double& viewCenterX = state.viewCenterX;
    static inline double& viewCenterY = state.viewCenterY;
    static inline double& pixelToClipX = state.pixelToClipX;
    static inline double& pixelToClipY = state.pixelToClipY;
    static inline bool& lastTouchLeftEye = state.lastTouchLeftEye;
    static inline std::optional<platform::ScreenDimResult>& screenInfo = state.screenInfo;
    static inline double& screenXDpi = state.screenXDpi;
    static inline double& screenYDpi = state.screenYDpi;
    static inline std::string& deviceName = state.deviceName;
    static inline double& detectedDpi = state.detectedDpi;
    static inline double& screenDpi = state.screenDpi;
    static inline double& userDpi = state.userDpi;
    static inline double& screenDiagonal = state.screenDiagonal;
    static inline double& minDpi = state.minDpi;
    static inline double& maxDpi = state.maxDpi;

    static inline std::vector<GpuSpritePtr>& sceneViews = state.sceneViews;
    static inline std::vector<GpuSpritePtr>& uiViews = state.uiViews;
    static inline platform::DisplayOverlay& displayOverlay = state.displayOverlay;
    static inline std::vector<GpuTexturePtr>& allTextures = state.allTextures;
    static inline bool& needsRedraw = state.needsRedraw;
    static inline int& frameCounter = state.frameCounter;
    static inline int& drawLevel = state.drawLevel;
    static inline bool& hidePanorama = state.hidePanorama;
    static inline bool& freezeTransition = state.freezeTransition;
    static inline double& whiteFade = state.whiteFade;
    static inline int& viewsDrawn = state.viewsDrawn;
    static inline std::array<float, 16>& quadData = state.quadData;
    static inline std::array<float, 4>& alphaColor = state.alphaColor;
    static inline std::array<float, 4>& screenBlendColor = state.screenBlendColor;
    static inline std::array<float, 4>& fadeColor = state.fadeColor;
    static inline bool& backBufferCleared = state.backBufferCleared;
    static inline uint32_t& currentProgram = state.currentProgram;
    static inline int64_t& backBufferBytes = state.backBufferBytes;

    static inline bool& vrMode = state.vrMode;
    static inline bool& stereoRendering = state.stereoRendering;
    static inline std::array<GpuSpritePtr, 5>& stereoTexture = state.stereoTexture;
    static inline std::array<platform::GpuRect, 2>& eyeScissor = state.eyeScissor;
    static inline double& overlayOffsetX = state.overlayOffsetX;
    static inline double& overlayOffsetY = state.overlayOffsetY;
    static inline std::array<float, 16>& viewProjection = state.viewProjection;
    static inline double& rotation = state.rotation;
    static inline GpuSpritePtr& transitionSnapshot = state.transitionSnapshot;
    static inline std::string& transitionType = state.transitionType;
    static inline int& transitionStartTime = state.transitionStartTime;
    static inline std::optional<double>& rotationStart = state.rotationStart;
    static inline std::optional<double>& rotationTarget = state.rotationTarget;
    static inline double& rotationProgress = state.rotationProgress;
    static inline int& segmentCount = state.segmentCount;
    static inline int& missingTiles = state.missingTiles;
    static inline int64_t& textureBytes = state.textureBytes;
    static inline int64_t& peakTextureBytes = state.peakTextureBytes;

    static inline std::vector<std::vector<GpuTile>>& gpuTiles = state.gpuTiles;
    static inline std::vector<TileOrder>& tilesByDistance = state.tilesByDistance;
    static inline std::vector<TileOrder>& tilesByIndex = state.tilesByIndex;
    static inline int& tileLevelCount = state.tileLevelCount;
    static inline double& segmentAngle = state.segmentAngle;
    static inline int& sessionId = state.sessionId;
    static inline bool& panoramaSet = state.panoramaSet;
    static inline int& atlasColumns = state.atlasColumns;
    static inline int& atlasRows = state.atlasRows;
    static inline int& tilesPerAtlas = state.tilesPerAtlas;
    static inline bool& atlasLayoutReady = state.atlasLayoutReady;
    static inline std::vector<bool>& atlasFits = state.atlasFits;
    static inline std::vector<bool>& atlasMisfitLogged = state.atlasMisfitLogged;
    static inline int& composeMode = state.composeMode;
    static inline platform::VertexBufferHandle& positionBuffer = state.positionBuffer;
    static inline platform::VertexBufferHandle& uvBuffer = state.uvBuffer;
    static inline platform::IndexBufferHandle& indexBuffer = state.indexBuffer;
    static inline int& indexCount = state.indexCount;
    static inline std::vector<PlaceholderTexture>& loadingTextures = state.loadingTextures;
    static inline std::vector<PlaceholderTexture>& errorTextures = state.errorTextures;
    static inline std::vector<std::optional<platform::Bitmap>>& ditherNoise = state.ditherNoise;
    static inline std::vector<platform::Bitmap>& spareAtlases = state.spareAtlases;
    static inline bool& composingTile = state.composingTile;
    static inline int& lastPartialUploadFrame = state.lastPartialUploadFrame;
    static inline bool& atlasPending = state.atlasPending;
    static inline bool& anaglyphMode = state.anaglyphMode;
    static inline TileDecoders& tileDecoders = state.tileDecoders;

    static inline double& previousOverlayYaw = state.previousOverlayYaw;
    static inline bool& testSiteMode = state.testSiteMode;
    static inline std::string& lensMeshMode = state.lensMeshMode;
    static inline std::string& defaultLensMeshMode = state.defaultLensMeshMode;
    static inline std::optional<platform::Bitmap>& calibrationBitmapData = state.calibrationBitmapData;

    // Context and shader programs.
    static void AttachStage();
    static void RequestContext();
    static void RequestContextWithProfile();
    static void RecreateContext();
    static void DisposeContext();
    [[nodiscard]] static bool HasContext();
    static void OnContextCreated();
    static void OnContextError(int number, const std::string& text);
    static void SetupContext(const std::shared_ptr<platform::GpuContext>& context);
    static void PageAlert(const std::string& text);
    // Lens slot for a chroma mode (0 to 2) and the vignette (0 or 1).
    [[nodiscard]] static int LensSlot(int chromaMode, bool vignette) {
        return chromaMode + 3 * (vignette ? 1 : 0);
    }

    // Screen metrics and density.
    static void SetStageSize(int width, int height);
    static void SetScreenSize(int width, int height);
    static void UpdateViewSize();
    static void SetViewRotated(bool rotated);
    static void SetRotation(double angle);
    [[nodiscard]] static int DefaultScreenRoll(int width, int height);
    [[nodiscard]] static int GetEyeWidth();
    [[nodiscard]] static int GetEyeHeight();
    [[nodiscard]] static int GetViewportWidth();
    [[nodiscard]] static int GetViewportHeight();
    struct Point {
        double x = 0;
        double y = 0;
    };
    [[nodiscard]] static Point ScreenToView(double x, double y);
    // A screen point turned into UI coordinates by the quadrant of a UI rotation (the renderer's own, or the
    // shell's for the menu).
    [[nodiscard]] static Point TurnByQuadrant(double x, double y, double rotation);
    [[nodiscard]] static Point MapTouchToView(double x, double y, bool keepEye);
    static void ReadScreenInfo();
    [[nodiscard]] static double DetectScreenDpi();
    [[nodiscard]] static double GetScreenDpi();
    [[nodiscard]] static double GetScreenDiagonal(bool recompute = true);
    [[nodiscard]] static double GetMinDpi();
    [[nodiscard]] static double GetMaxDpi();
    static void SetScreenDpi(double density);
    static void SetScreenBrightness(int level);

    // Frame drawing and view lists.
    static void Render(int level, double fov, double yaw, double pitch, double roll);
    static void DrawAndPresent();
    static void ClearScreen();
    [[nodiscard]] static bool EnsureBackBufferSize();
    [[nodiscard]] static bool ResizeBackBuffer();
    static void ResetOverlayOffset(bool force = false);
    static GpuSpritePtr AddSceneView(const platform::Bitmap* bitmap = nullptr, bool crop = false);
    static GpuSpritePtr AddUiView(const platform::Bitmap* bitmap = nullptr, bool crop = false);
    static GpuSpritePtr CreateTextView(bool toUi, const std::string& font, double size, int width, int height,
                                       uint32_t colour, double glow = 3);
    static GpuTexturePtr CreateTexture2D(const platform::Bitmap* bitmap = nullptr, int width = -1,
                                         int height = -1, bool crop = false);
    static void ReleaseTexture(const GpuTexturePtr& texture, bool dispose);
    static void RemoveView(const GpuSpritePtr& view, bool dispose);
    static bool MoveView(const GpuSpritePtr& view, int index);
    static bool BringViewToFront(const GpuSpritePtr& view);
    static void PrepareForDraw(const GpuSpritePtr& view);
    // The whole scene into the back buffer, or into a render target of the screen's size.
    static void DrawScene(const GpuTexture* target = nullptr);
    // The stage's 2D list over the finished frame, before it is presented.
    static void DrawDisplayOverlay();
    static bool DrawView(GpuSprite& view, bool second, bool toBackBuffer);
    static void SelectProgram(const platform::ProgramHandle& program);
    // Where a 2D view is placed: the centre (cx, cy) of its area in view pixels and the pixel-to-clip scales.
    struct ViewFrame {
        double cx = 0;
        double cy = 0;
        double kx = 1;
        double ky = 1;
    };
    [[nodiscard]] static ViewFrame FrameOf(const GpuSprite& view, bool second, bool toBackBuffer);
    // The matrix of a 2D view (rows), for a glyph whose pen stands at (penX, penY) view pixels.
    static void BuildQuadMatrix(const GpuSprite& view, const ViewFrame& frame, double penX, double penY,
                                std::array<float, 16>& matrix);
    // The steps of DrawView: the blend and colour of a view, and a text view's glyphs.
    static void SetViewBlend(platform::GpuContext& context, const GpuSprite& view);
    static void DrawGlyphs(platform::GpuContext& context, const GpuSprite& view, const GpuTexture& texture,
                           const ViewFrame& frame);
    // One eye's panorama pass and views (the flat screen is eye 0 without a target of its own).
    static void DrawEyeContents(int eyePass, bool panorama);
    // The 2D reset of a new context: textures drop their GPU side, views their positions.
    static void Reset2D();
    static void DropTransientViews();

    // The panorama (tile table, missing count, pass, streaming), the camera and the VR eyes, in their own
    // components' files.
    static void ReleaseGpuTextures(bool keep2D = false, bool skipLevel0 = false);
    static void BuildPanoramaGeometry(bool reset2D = false);
    static void CountMissingTiles();
    [[nodiscard]] static bool HasTileTable();
    static void DrawPanoramaPass(int eyePass);
    static void StreamTiles();
    // StreamTiles' steps: one group's turn (its tiles decoded and composed, the upload, the lower levels
    // standing in).
    static void StreamGroup(int firstSlot, int& uploadsLeft);
    static void FillGroup(int level, int firstSlot, int size, bool drawable);
    static void UpdateCamera(double fov, double yaw, double pitch, double roll);
    static void DropEyeViews();
    static void DrawVrPasses();

    // Transitions: the last frame frozen as transitionSnapshot, animated over the live frames until it ends.
    // Nothing without a context, at screen size 0 or in VR.
    static void StartTransition(std::string_view type);
    // Once per drawn frame, before the snapshot is drawn.
    static void StepTransition();
    // The UI rotation's turn to a device angle, once per menu frame; true when this call swapped the UI
    // frame's width and height.
    static bool AnimateRotation(double deviceAngle);
    // Ends the rotation's animation at its target, and any snapshot.
    static void FinishRotation();
    // The rotation at once, without easing; viewRotated stays.
    static void SetRotationNow(double angle);
    [[nodiscard]] static bool IsRotating();
    // A transition snapshot exists or a redraw is asked for.
    [[nodiscard]] static bool IsAnimating();

    // The panorama's tile table, handed over by the site visit: one list of tile records per level, all of
    // the same length in catalogue order, the segment angle, the visit's number and whether the panorama is a
    // stereo pair. The tile side of the renderer fills it.
    using PanoramaTileList = std::vector<std::shared_ptr<PanoramaTile>>;
    static void Init(const std::vector<std::shared_ptr<PanoramaTileList>>& tileLevels, double segmentAngle,
                     int sessionId, bool stereo);

    // The panorama's tiles: table and geometry, atlases and streaming, the pass and its placeholders. Tiles
    // are addressed by level and slot (the position in the distance order). A caller that holds a catalogue
    // index translates it with TileSlot.
    static constexpr uint32_t ATLAS_FILL = 0xFF0000FF;
    static constexpr uint32_t DITHER_SEED = 0x5EED;
    static constexpr int LOADING_DELAY_MS = 2000;
    static constexpr int FLAT_UPLOADS_PER_CALL = 1;
    static constexpr int VR_UPLOADS_PER_CALL = 100;
    static constexpr int PARTIAL_UPLOAD_FRAMES = 4;

    static void ComputeAtlasLayout();
    // The tile at a level and slot; none out of range.
    [[nodiscard]] static GpuTile* TileAt(int level, int slot);
    // The level's atlas fits within the largest texture side (false out of range).
    [[nodiscard]] static bool AtlasFits(int level);
    // How cells are drawn under the current flags: 0 one picture, 1 pairs side by side, 2 the anaglyph.
    [[nodiscard]] static int ComposeMode();
    [[nodiscard]] static platform::GpuTextureFormat AtlasFormat();
    [[nodiscard]] static platform::GpuTextureFormat PlaceholderFormat();
    // Panorama texture bytes change; the peak of all texture bytes follows.
    static void CountTextureBytes(int64_t delta);
    // The catalogue index's slot and the slot's catalogue index; -1 out of range.
    [[nodiscard]] static int TileSlot(int index);
    [[nodiscard]] static int TileIndex(int slot);
    [[nodiscard]] static int TilesPerLevel();
    // The group that holds a slot: its first slot, its tile count and its atlas rows.
    [[nodiscard]] static int GroupStart(int slot);
    [[nodiscard]] static int GroupSize(int firstSlot);
    [[nodiscard]] static int GroupRows(int firstSlot);
    // The first index of a tile's two triangles in the index buffer, for the eye copy (0 or 1).
    [[nodiscard]] static int FirstTileIndex(int copy, int level, int slot);
    // The copy of the geometry that an eye pass draws.
    [[nodiscard]] static int EyeCopy(int eyePass);
    [[nodiscard]] static bool HasTileBytes(int level, int slot);
    [[nodiscard]] static bool IsTileComposed(int level, int slot);
    static void SetTileBytes(int level, int slot, TileBytes bytes);
    static void SetTileBytes(int level, int slot, std::string bytes);
    // A decoded picture for the tile, or (madeInto) its atlas cell made on the decoding worker.
    static void SetTileBitmap(int level, int slot, platform::Bitmap picture, bool composeNow = false,
                              std::optional<platform::AtlasCell> madeInto = std::nullopt);
    static void SetTileState(int level, int slot, int downloadState);
    static void SetTileVisible(int slot, bool visible);
    static void DecodeLevel(int level);
    // The one start of a tile decode, for the renderer's own decodes and the site visit's. The renderer's
    // tile at (level, slot) of the visit's table is marked decoding until the decode reports, and its picture
    // comes back made into its atlas cell; without such a tile (an item picture, the display without a GPU)
    // the picture comes as decoded. `owner` keeps the decoder until it reports; the callbacks run on the
    // frame thread.
    static void StartTileDecode(TileDecoders& owner, int level, int slot, int index, int sessionId,
                                TileBytes bytes, TileDecoder::Complete done, TileDecoder::Error failed);
    // The cell a level's pictures are made into under the current mode; the level's noise picture is made
    // on first use with the size of the picture.
    [[nodiscard]] static platform::AtlasCell AtlasCellOf(int level, int pictureWidth, int pictureHeight);
    static void OnAtlasTileDecoded(TileDecoder& decoder, platform::Bitmap& picture);
    static void OnAtlasTileFailed(TileDecoder& decoder, const std::string& reason);
    // Draws the picture into its group's atlas; without a picture the cell keeps the atlas fill.
    static void ComposeTile(int level, int slot, std::optional<platform::Bitmap> picture,
                            std::optional<platform::AtlasCell> madeInto = std::nullopt);
    static void UploadAtlas(int level, int firstSlot, bool disposeIfNotLevel0);
    // Drops the panorama's GPU work (keep: the bytes and level 0's atlases stay). Not the test reset above.
    static void Reset(bool keep);
    static void DisposeAtlasTexture(int level, int slot, bool resetFlags);
    static void BuildLoadingTexture(int level);
    static void BuildErrorTexture(int level);
    // A transparent square with the downloading text, or the download error text.
    [[nodiscard]] static platform::Bitmap MakePlaceholderTile(int size, bool error);

    // VR eyes, the VR camera terms and the lens pass.
    [[nodiscard]] static bool HasEyeViews();
    static void SetupStereoViews();
    static void PlaceEyeViews();
    static void InvalidateEyeViews();
    static void RefreshEyeChroma();
    static void RebuildEyeMeshes();
    // Camera steps 1 to 4: the head angles in VR (test site, calibration), the load banner, the pan of the
    // head-locked menu, the roll of the 2D views, and the eye views.
    static void PrepareVrCamera(double& yaw, double& pitch, double& roll);
    // A view's frame inside an eye texture, or shifted for its eye on the back buffer.
    static void PlaceInVr(const GpuSprite& view, bool second, bool toBackBuffer, ViewFrame& frame);
    // An eye view's lens mesh with its chroma sets and lens programs.
    static void DrawEyeMesh(const GpuSprite& view, const GpuTexture& texture);
    static void DrawEyePass(int eyePass, bool panoramaLeftOut);
    static void DrawLensPass();
    // The in-VR calibration's steps inside the eye set-up and the camera.
    static void BuildCalibrationView();
    static void SetEyeHalves();
    static void StepCalibration(double headPitch);
    // The test picture of a parameter: field-of-view rings or a target pattern.
    [[nodiscard]] static platform::Bitmap CalibrationPicture(std::string_view key);
};
