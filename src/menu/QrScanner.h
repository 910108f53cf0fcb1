#pragma once
// Scanning a viewer's QR code with the camera. The menu's StartViewerScan calls ScanViewerCode once the
// camera may be used: offline it says that a code needs the internet; otherwise it runs one QR-only scan of
// the barcode service and hands the decoded text to the viewer-profile codec's ResolveShortUrl, which later
// replaces the waiting dialog by its answer. Every dialog goes into the settings screen's slot. While a scan
// runs (`qrScanning`) the shell ignores pointer presses and releases.
//
// A code is a stranger's text and the resolver fetches it, so a text that is empty, too long, not UTF-8 or
// holds control characters is refused before anything is fetched.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/barcode.h"

// Calls of the scanner into the codec; an empty entry calls the codec. Tests set them to watch.
struct QrScannerCalls {
    std::function<void(const std::string& url)> resolveShortUrl;
};

class QrScanner {
public:
    static constexpr std::string_view CONFIRM_CAMERA_ERROR =
        "HATA: Kamera ile ilgili bir sorun var!;"
        "ERROR: There is a problem with the camera!;"
        "خطأ: هناك مشكلة مع الكاميرا!";
    static constexpr uint32_t CANCEL_COLOUR = 0xFF5050;
    // Far more than a short link or a profile URL needs.
    static constexpr size_t MAX_CODE_BYTES = 2048;
    // Code points of a refused text that its dialog shows.
    static constexpr size_t SHOWN_CODE_CHARS = 100;

    struct State {
        std::unique_ptr<platform::BarcodeScanner> scanner;  // while a scan runs
        bool qrScanning = false;                            // a camera scan of a viewer code runs
        QrScannerCalls calls;
        // Destroying the scanner ends its scan; its answer never comes.
        void Reset() { *this = State{}; }
    };
    static State state;
    static inline std::unique_ptr<platform::BarcodeScanner>& scanner = state.scanner;
    static inline bool& qrScanning = state.qrScanning;
    static void Reset() { state.Reset(); }

    static void ScanViewerCode();
    // The scan's answer: the decoding dialog and the resolver, a refusal, the camera-error dialog, or nothing
    // after the user closed the camera view.
    static void OnScanResult(const std::string& status, const std::string& text);

    // Why a decoded text may not reach the resolver; none when it may.
    [[nodiscard]] static std::optional<std::string> RefuseReason(std::string_view text);
    // A refused text as its dialog shows it: at most 100 code points, controls and broken bytes as "?".
    [[nodiscard]] static std::string ShownText(std::string_view text);
    // The address the resolver gets: "http://" in front of a text without "://".
    [[nodiscard]] static std::string CodeUrl(std::string_view text);
};
