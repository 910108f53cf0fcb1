#pragma once
// The viewer-profile codec and the holder of the current profile: the published viewer-profile message plus
// the system's own lens values, decoded from and encoded into the stored form (the phone's shared file and
// the app's copy) and the profile URL (what a viewer's QR code holds, directly or behind a short link), and
// the lists of viewers the user scanned or saved. ViewerConfig copies the fields into its own parameters when
// it loads a profile and fills them when it exports the selected viewer; the menu, the QR scanner and the
// settings screen drive scans and lists. The codec is written by hand: its own values travel under raw varint
// tags that no message schema can describe, and the field order of its output is fixed.
//
// Errors never throw: a decode that fails leaves every field as it was; what the user must know goes into the
// settings screen's dialog slot, everything else into the log.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class MessageDialog;
namespace platform {
class UrlStream;
}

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

// Seam for tests of the viewer configuration and the settings file: a set entry answers in place of the
// codec.
struct ProfileCodecCalls {
    std::function<bool()> readPhoneProfile;
    std::function<bool(const std::string& url)> parseProfileUrl;
    std::function<bool(bool atFront)> addScannedViewer;
    std::function<bool()> savePhoneProfile;
};

inline constexpr double PROFILE_NAN = std::numeric_limits<double>::quiet_NaN();

// The fields that a decode fills. A decode fills a copy and commits it whole, so a failed one changes
// nothing.
struct ViewerProfileFields : ViewerProfileEnums {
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

    bool hasOwnExtensions = false;
};

// The hosts of the outside viewer-configuration service and of the maker's landing pages. They are settings:
// tests point the service at a local server (--profile-host). List entries keep only the bare text, so a
// changed host never invalidates them.
struct ProfileHosts {
    std::string service = "google.com";
    std::string shortLinkLanding = "http://g.co/cardboard";
    std::string vrLanding = "https://vr.google.com/cardboard/";
    std::string webLanding = "https://www.google.com/get/cardboard/";
};

// The one short-link request under way.
struct ProfileResolve {
    std::shared_ptr<platform::UrlStream> stream;
    std::string url;                            // as scanned
    const MessageDialog* slotDialog = nullptr;  // the settings screen's dialog at the call
    int startTime = 0;                          // frame clock, ms
    bool running = false;
};

// The class-wide fields of CardboardParams, in one struct so that tests can reset them.
struct CardboardParamsState : ViewerProfileFields {
    bool paramsValid = false;
    bool phoneParamsChecked = false;
    bool foreignParams = true;
    double screenXdpi = 0;  // physical density along the long side, from the sensor extension
    std::string lastEncodedParams;

    std::vector<ViewerProfileEntry> scannedViewers;
    std::vector<ViewerProfileEntry> savedViewers;

    ProfileHosts profileHosts;
    ProfileResolve resolve;
    ProfileCodecCalls codecCalls;
};

// Reads the bytes of one message; every read checks its bounds, and the first failure stops the reading.
struct ProtoReader {
    std::span<const uint8_t> bytes;
    size_t position = 0;
    int groupDepth = 0;
    std::string error;  // the first failure; empty while the reading is good

    explicit ProtoReader(std::span<const uint8_t> data) : bytes(data) {}
    [[nodiscard]] bool Failed() const { return !error.empty(); }
    [[nodiscard]] size_t Left() const { return bytes.size() - position; }
};

class CardboardParams : public ViewerProfileEnums {
public:
    static constexpr std::string_view CARDBOARD_PATH_1 =
        "/storage/emulated/0/Cardboard/current_device_params";
    static constexpr std::string_view CARDBOARD_PATH_2 = "/mnt/sdcard/Cardboard/current_device_params";
    static constexpr std::string_view CARDBOARD_PATH_3 = "/mnt/sdcard0/Cardboard/current_device_params";
    static constexpr std::string_view CARDBOARD_PATH_4 = "/sdcard/Cardboard/current_device_params";
    // The app's own copy, in the application storage.
    static constexpr std::string_view CARDBOARD_FILE = "current_device_params";

    static constexpr int WIRETYPE_VARINT = 0;
    static constexpr int WIRETYPE_FIXED64 = 1;
    static constexpr int WIRETYPE_LENGTH_DELIMITED = 2;
    static constexpr int WIRETYPE_START_GROUP = 3;
    static constexpr int WIRETYPE_END_GROUP = 4;
    static constexpr int WIRETYPE_FIXED32 = 5;
    static constexpr int TAG_TYPE_BITS = 3;
    static constexpr int TAG_TYPE_MASK = 7;

    // The stored form opens with the bytes 35 58 7A 2B, this number read little-endian.
    static constexpr uint32_t STORED_FORM_SENTINEL = 729438261;
    static constexpr size_t STORED_FORM_HEADER_BYTES = 8;
    // Bounds for outside input: a profile is about 150 bytes.
    static constexpr size_t MAX_PROFILE_FILE_BYTES = 64 * 1024;
    static constexpr size_t MAX_PROFILE_URL_CHARS = 64 * 1024;
    static constexpr int MAX_GROUP_DEPTH = 64;
    static constexpr int RESOLVE_TIMEOUT_MS = 20000;

    // The built-in viewer, which the maker's landing pages stand for.
    static constexpr std::string_view LANDING_PROFILE_TEXT =
        "CgxHb29nbGUsIEluYy4SDENhcmRib2FyZCB2MR0xCCw9JY_CdT1YADUpXA89UAFgAQ";

    // Errors of the wire primitives.
    static constexpr std::string_view MALFORMED_VARINT = "CodedInputStream encountered a malformed varint.";
    static constexpr std::string_view NEGATIVE_SIZE =
        "CodedInputStream encountered an embedded string or message which claimed to have negative size.";
    static constexpr std::string_view TRUNCATED_MESSAGE =
        "While parsing a protocol message, the input ended unexpectedly in the middle of a field. This could "
        "mean either than the input has been truncated or that an embedded message misreported its own "
        "length.";
    static constexpr std::string_view INVALID_WIRE_TYPE = "Protocol message tag had invalid wire type.";
    static constexpr std::string_view GROUPS_TOO_DEEP = "Protocol message had too many levels of nesting.";
    static constexpr std::string_view NOT_FINITE =
        "Protocol message held a float that is not a finite number.";

    // The messages, Turkish;English;Arabic.
    static constexpr std::string_view CONFIRM_NO_INTERNET =
        "Hata oluştu: İnternet bağlantısı yok! QR kodu kısaltılmış bir internet adresinindir. Asıl gözlük "
        "parametrelerine ulaşmak için internet gereklidir.;"
        "ERROR: No internet connection!\n\nThe QR code gives a shortened URL address. The actual viewer "
        "parameters have to be retrieved using the internet.;"
        "خطأ: لايوجد إتصال بالأنترنت!\n\nرمز الاستجابة السريعة يعطي عنوان URL مختصر, لابد من إسترداد معلومات "
        "المشاهد الفعلية باستخدام الانترنت.";
    static constexpr std::string_view CONFIRM_NO_QR_DECODING =
        "Hata oluştu: QR kodu'nun kısaltılmış internet adresi deşifre edilemiyor!;"
        "ERROR: Cannot decode the shortened URL address of the QR code!;"
        "خطأ: لا يمكن فك شفرة عنوان URL المختصر من رمز الاستجابة السريعة!";
    static constexpr std::string_view CONFIRM_NOT_RECOGNIZED =
        "HATA: Geçerli bir VR gözlük adresi değil!;"
        "ERROR: Not recognized as a viewer URL!;"
        "خطأ: الجهاز اللوحى لايمكنه التعرف على عنوان URL!";
    static constexpr std::string_view CONFIRM_NO_PARAMS =
        "HATA: Adres gözlük parametreleri içermiyor!;"
        "ERROR: No cardboard parameters in URL!;"
        "خطأ: معلومات الجهاز اللوحى غير موجودة في URL!";
    static constexpr std::string_view CONFIRM_CHAR_ERROR =
        "HATA: Adres hatalı karakter içeriyor!;"
        "ERROR: Invalid character in URL!;"
        "خطأ: يوجد رمز غير صالح في URL!";
    static constexpr std::string_view CONFIRM_PARSE_ERROR =
        "HATA: Gözlük parametreleri çevrilirken hata oluştu!;"
        "ERROR: Parsing cardboard parameters from URL failed!;"
        "خطأ: فشل تحليل معلومات الجهاز اللوحى من URL!";
    static constexpr std::string_view CONFIRM_DECODING =
        "VR ayarları alınıyor...;"
        "Receiving VR settings...;"
        "جارى تلقي إعدادات VR ...";

    // The confirmation of a scanned viewer.
    static constexpr std::string_view CONFIRM_OK_LABEL = "Devam;OK;استمرار";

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
    static inline ProfileHosts& profileHosts = state.profileHosts;
    static inline ProfileResolve& resolve = state.resolve;
    static inline ProfileCodecCalls& codecCalls = state.codecCalls;

    static void Reset() { state = CardboardParamsState{}; }

    // "http://" + the service host + "/cardboard/cfg?p=": a profile URL is this and the base64url text.
    [[nodiscard]] static std::string ProfileUrlPrefix();

    // Every profile and own field to the built-in viewer; foreign, valid and checked, without own values.
    static void SetDefaultParams();
    // Decodes a stored form into the fields; on failure nothing changes and error (when given) says why.
    [[nodiscard]] static bool DecodeProfile(std::span<const uint8_t> data, std::string* error = nullptr);
    // The message bytes of the fields; empty (and logged) when a number is not a finite float.
    [[nodiscard]] static std::vector<uint8_t> EncodeProfile();
    // The base64url text of the bytes, behind the prefix unless bare; "" for no bytes (a failed encoding).
    [[nodiscard]] static std::string EncodeProfileUrl(std::span<const uint8_t> bytes, bool bare);

    // Checks and decodes a profile URL into the fields and keeps the app's copy; on failure shows why.
    [[nodiscard]] static bool ParseProfileUrl(const std::string& url);
    // Fetches a scanned URL, follows its redirects, parses where it ended and asks the user to confirm. The
    // answer arrives later, and only while the settings screen's slot holds the dialog it held at the call.
    static void ResolveShortUrl(const std::string& url);
    // Ends the short-link request under way, if any.
    static void CancelResolve();

    // True when the phone's profile was decoded in this call.
    [[nodiscard]] static bool ReadPhoneProfile();
    [[nodiscard]] static bool ReadProfileFile(const std::filesystem::path& file);
    // True when the file was written.
    [[nodiscard]] static bool WriteProfileFile(const std::filesystem::path& file);
    // Makes the current fields the phone's profile; true when the shared file was written.
    [[nodiscard]] static bool SavePhoneProfile();

    // Add the current profile to a list, in front or at the end; false when nothing was added.
    [[nodiscard]] static bool AddScannedViewer(bool atFront = true);
    [[nodiscard]] static bool AddSavedViewer(bool atFront = true);

    // The outcome of checking a profile URL: the message that refuses it, or its payload.
    struct UrlCheck {
        std::string testedUrl;         // after the landing pages were replaced
        std::string_view message;      // empty when the URL was accepted
        std::vector<uint8_t> payload;  // the message bytes of its text
    };
    [[nodiscard]] static UrlCheck CheckProfileUrl(const std::string& url);

    // Each character gives 6 bits, most significant first; n characters give (6n + 7) / 8 bytes, the bits
    // left at the end at the top of the last byte. None for a character outside the alphabet.
    [[nodiscard]] static std::optional<std::vector<uint8_t>> DecodeBase64Url(std::string_view text);
    // Without padding; the low bits of the last character are zero.
    [[nodiscard]] static std::string EncodeBase64Url(std::span<const uint8_t> bytes);
    // The sentinel, the payload's byte count big-endian, the payload.
    [[nodiscard]] static std::vector<uint8_t> StoredForm(std::span<const uint8_t> payload);

    // Wire primitives. Reads give none once the reader has failed; the failure's text is in the reader.
    [[nodiscard]] static std::optional<int32_t> ProtoReadVarint32(ProtoReader& reader);
    [[nodiscard]] static std::optional<int32_t> ProtoReadInt32(ProtoReader& reader);
    [[nodiscard]] static std::optional<std::string> ProtoReadString(ProtoReader& reader);
    [[nodiscard]] static std::optional<uint32_t> ProtoReadFixed32(ProtoReader& reader);
    // False for an end-group tag; true otherwise, also when the reader failed.
    static bool ProtoSkipField(ProtoReader& reader, int32_t tag);
    // Until a tag 0, an end-group tag or the end of the data.
    static void ProtoSkipGroup(ProtoReader& reader);
    static void ProtoWriteVarint32(std::vector<uint8_t>& out, uint32_t value);
    static void ProtoWriteTag(std::vector<uint8_t>& out, uint32_t tag);
    static void ProtoWriteString(std::vector<uint8_t>& out, std::string_view text);

    // "profile parse URL..." and "profile resolve URL..." for headless runs.
    static void RegisterScriptCommands();
};
