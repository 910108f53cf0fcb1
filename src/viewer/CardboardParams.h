#pragma once
// The holder of the current viewer profile and of the lists of scanned and saved viewers. ViewerConfig copies
// these fields into its own parameters when it loads a profile and fills them when it exports the selected
// viewer. Decoding, encoding, the shared profile file and the profile URLs belong to the profile codec; until
// the codec is built its four operations below are answered by a stand-in that reads, parses, adds and saves
// nothing. Tests and the codec script those operations through `codecCalls`.

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The trigger kinds and lens-axis references that profiles and the viewer configuration share.
struct ViewerProfileEnums {
    static constexpr int BUTTON_NONE = 0;
    static constexpr int BUTTON_MAGNET = 1;
    static constexpr int BUTTON_TOUCH = 2;
    static constexpr int BUTTON_INDIRECT = 3;

    static constexpr int POSITION_BOTTOM = 0;
    static constexpr int POSITION_CENTER = 1;
    static constexpr int POSITION_TOP = 2;
};

// One entry of the scanned or saved list: model, vendor and the bare base64url text of the encoded profile.
struct ViewerProfileEntry {
    std::string model;
    std::string vendor;
    std::string params;

    bool operator==(const ViewerProfileEntry&) const = default;
};

// The codec's operations as the viewer configuration calls them; an empty entry falls back to the stand-in.
struct ProfileCodecCalls {
    std::function<bool()> readPhoneProfile;
    std::function<bool(const std::string& url)> parseProfileUrl;
    std::function<bool(bool atFront)> addScannedViewer;
    std::function<bool()> savePhoneProfile;
};

inline constexpr double PROFILE_NAN = std::numeric_limits<double>::quiet_NaN();

// The class-wide fields of CardboardParams, in one struct so that tests can reset them.
struct CardboardParamsState : ViewerProfileEnums {
    // Profile fields. Numbers not filled yet are NaN; `model` is unset when a profile lacks it.
    std::string vendor;
    std::optional<std::string> model;
    double screenToLensDistance = PROFILE_NAN;
    double interLensDistance = PROFILE_NAN;
    std::vector<double> leftEyeFovAngles;
    double trayToLensDistance = PROFILE_NAN;
    std::vector<double> distortionCoefficients;
    bool hasMagnet = false;
    int verticalAlignment = POSITION_BOTTOM;
    int primaryButton = BUTTON_NONE;

    // The system's own lens-model values, carried only in profiles it keeps for itself.
    double lensRadius = PROFILE_NAN;
    double chromaBlueScale = PROFILE_NAN;
    double chromaRedScale = PROFILE_NAN;
    double verticalCenterMax = PROFILE_NAN;
    double viewWidthMax = PROFILE_NAN;
    double viewHeightMax = PROFILE_NAN;
    double circularVignette = PROFILE_NAN;
    double stereoVignette = PROFILE_NAN;
    bool noVignetteMax = false;
    bool showSplit = false;
    bool showSplitLine = false;

    bool paramsValid = false;
    bool phoneParamsChecked = false;
    bool hasOwnExtensions = false;
    bool foreignParams = true;
    double screenXdpi = 0;  // physical density along the long side, from the sensor extension
    std::string lastEncodedParams;

    std::vector<ViewerProfileEntry> scannedViewers;
    std::vector<ViewerProfileEntry> savedViewers;

    ProfileCodecCalls codecCalls;
    bool standInLogged = false;
};

class CardboardParams : public ViewerProfileEnums {
public:
    // A profile URL is this prefix, on the outside viewer-configuration service, and the base64url text.
    static constexpr std::string_view PROFILE_URL_PREFIX =
        "http://profiles.tessaric.invalid/cardboard/cfg?p=";

    static inline CardboardParamsState state;

    // The fields under their own names.
    static inline std::string& vendor = state.vendor;
    static inline std::optional<std::string>& model = state.model;
    static inline double& screenToLensDistance = state.screenToLensDistance;
    static inline double& interLensDistance = state.interLensDistance;
    static inline std::vector<double>& leftEyeFovAngles = state.leftEyeFovAngles;
    static inline double& trayToLensDistance = state.trayToLensDistance;
    static inline std::vector<double>& distortionCoefficients = state.distortionCoefficients;
    static inline bool& hasMagnet = state.hasMagnet;
    static inline int& verticalAlignment = state.verticalAlignment;
    static inline int& primaryButton = state.primaryButton;
    static inline double& lensRadius = state.lensRadius;
    static inline double& chromaBlueScale = state.chromaBlueScale;
    static inline double& chromaRedScale = state.chromaRedScale;
    static inline double& verticalCenterMax = state.verticalCenterMax;
    static inline double& viewWidthMax = state.viewWidthMax;
    static inline double& viewHeightMax = state.viewHeightMax;
    static inline double& circularVignette = state.circularVignette;
    static inline double& stereoVignette = state.stereoVignette;
    static inline bool& noVignetteMax = state.noVignetteMax;
    static inline bool& showSplit = state.showSplit;
    static inline bool& showSplitLine = state.showSplitLine;
    static inline bool& paramsValid = state.paramsValid;
    static inline bool& phoneParamsChecked = state.phoneParamsChecked;
    static inline bool& hasOwnExtensions = state.hasOwnExtensions;
    static inline bool& foreignParams = state.foreignParams;
    static inline double& screenXdpi = state.screenXdpi;
    static inline std::string& lastEncodedParams = state.lastEncodedParams;
    static inline std::vector<ViewerProfileEntry>& scannedViewers = state.scannedViewers;
    static inline std::vector<ViewerProfileEntry>& savedViewers = state.savedViewers;
    static inline ProfileCodecCalls& codecCalls = state.codecCalls;
    static inline bool& standInLogged = state.standInLogged;

    static void Reset() { state = CardboardParamsState{}; }

    // True when the phone's profile was decoded in this call.
    [[nodiscard]] static bool ReadPhoneProfile();
    // Checks and decodes a profile URL into the fields.
    [[nodiscard]] static bool ParseProfileUrl(const std::string& url);
    // Adds the current profile to the scanned list unless a viewer with its model and vendor is listed.
    [[nodiscard]] static bool AddScannedViewer(bool atFront = true);
    // Makes the current fields the phone's profile.
    [[nodiscard]] static bool SavePhoneProfile();
};
