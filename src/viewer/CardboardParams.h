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

class CardboardParams : public ViewerProfileEnums {
public:
    static constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

    // The outside viewer-configuration service; a profile URL is this prefix followed by the base64url text.
    static constexpr std::string_view PROFILE_HOST = "profiles.tessaric.invalid";
    static inline const std::string PROFILE_URL_PREFIX =
        "http://" + std::string(PROFILE_HOST) + "/cardboard/cfg?p=";

    struct State {
        // Profile fields. Numbers not filled yet are NaN; `model` is unset when a profile lacks it.
        std::string vendor;
        std::optional<std::string> model;
        double screenToLensDistance = NAN_VALUE;
        double interLensDistance = NAN_VALUE;
        std::vector<double> leftEyeFovAngles;
        double trayToLensDistance = NAN_VALUE;
        std::vector<double> distortionCoefficients;
        bool hasMagnet = false;
        int verticalAlignment = POSITION_BOTTOM;
        int primaryButton = BUTTON_NONE;

        // The system's own lens-model values, carried only in profiles it keeps for itself.
        double lensRadius = NAN_VALUE;
        double chromaBlueScale = NAN_VALUE;
        double chromaRedScale = NAN_VALUE;
        double verticalCenterMax = NAN_VALUE;
        double viewWidthMax = NAN_VALUE;
        double viewHeightMax = NAN_VALUE;
        double circularVignette = NAN_VALUE;
        double stereoVignette = NAN_VALUE;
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
    static State state;

    static void Reset() { state = State{}; }

    // True when the phone's profile was decoded in this call.
    [[nodiscard]] static bool ReadPhoneProfile();
    // Checks and decodes a profile URL into the fields.
    [[nodiscard]] static bool ParseProfileUrl(const std::string& url);
    // Adds the current profile to the scanned list unless a viewer with its model and vendor is listed.
    [[nodiscard]] static bool AddScannedViewer(bool atFront = true);
    // Makes the current fields the phone's profile.
    [[nodiscard]] static bool SavePhoneProfile();
};
