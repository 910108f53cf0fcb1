/*
 * Runs one camera scan at a time and turns its text into a call to the resolver or into a dialog.
 * ScanViewerCode creates the scanner and raises qrScanning; OnScanResult drops both before it
 * looks at the status, so a new scan can start after an abort or an error too. RefuseReason stands
 * between the scanned text and CodeUrl, and ShownText prepares a refused text for display.
 */
#include "menu/QrScanner.h"

#include "menu/MenuScreen.h"
#include "menu/SettingsScreen.h"
#include "platform/log.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"
#include "ui/Utf8Text.h"
#include "viewer/CardboardParams.h"

QrScanner::State QrScanner::state;

namespace {

using CP = CardboardParams;

constexpr double PANEL_ALPHA = 1;
constexpr int NO_INTERNET_LINES = 2;
constexpr int REFUSED_LINES = 4;

bool IsControl(char32_t c) {
    // Covers the C0 range, DEL and the C1 range, so it needs decoded code points: in UTF-8 the
    // bytes 0x80 to 0x9F also occur inside ordinary characters.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Cancel only, in the cancel colour.
void ShowMessage(std::string text, int lines, std::string align) {
    SettingsScreen::ShowDialog(std::make_unique<MessageDialog>(PANEL_ALPHA, std::move(text), true, lines,
                                                               std::nullopt, "TRASH", 0x50FF50,
                                                               QrScanner::CANCEL_COLOUR, std::move(align)));
}

}  // namespace

void QrScanner::ScanViewerCode() {
    // A code holds a short link, so the parameters cannot be had offline.
    if (!MenuScreen::state.networkAvailable) {
        ShowMessage(Localizer::Translate(CP::CONFIRM_NO_INTERNET), NO_INTERNET_LINES, "left");
        return;
    }
    // A live scanner marks a running scan, so a second request changes nothing.
    if (scanner) return;
    scanner = platform::Barcode::CreateScanner();
    // Every symbology off, then QR codes alone on.
    scanner->SetConfig(platform::BARCODE_ALL_SYMBOLOGIES, platform::BARCODE_SETTING_ENABLE, 0);
    scanner->SetConfig(platform::BARCODE_QR_CODE, platform::BARCODE_SETTING_ENABLE, 1);
    // Raised before the scan starts: if the answer came from within ScanCode, raising it
    // afterwards would leave it set with no scan running.
    qrScanning = true;
    scanner->ScanCode(OnScanResult);
}

void QrScanner::OnScanResult(const std::string& status, const std::string& text) {
    scanner.reset();
    qrScanning = false;
    if (status == platform::SCAN_ABORTED) return;
    if (status != platform::SCAN_OK) {
        Log("QrScanner: scan failed; " + status);
        ShowMessage(Localizer::Translate(CONFIRM_CAMERA_ERROR), 1, "center");
        return;
    }
    if (const std::optional<std::string> reason = RefuseReason(text)) {
        Log("QrScanner: refused code; " + *reason);
        ShowMessage(Localizer::Translate(CP::CONFIRM_NOT_RECOGNIZED) + "\n\n" + ShownText(text),
                    REFUSED_LINES, "left");
        return;
    }
    // The waiting dialog must go up before the resolver is called, otherwise it could cover the
    // resolver's answer.
    ShowMessage(Localizer::Translate(CP::CONFIRM_DECODING), 1, "center");
    const std::string url = CodeUrl(text);
    if (state.calls.resolveShortUrl) {
        state.calls.resolveShortUrl(url);
    } else {
        CP::ResolveShortUrl(url);
    }
}

std::optional<std::string> QrScanner::RefuseReason(std::string_view text) {
    if (text.empty()) return "empty";
    // Counts bytes, not characters, and comes before the walk so that an overlong text is not
    // decoded.
    if (text.size() > MAX_CODE_BYTES) return "longer than " + std::to_string(MAX_CODE_BYTES) + " bytes";
    std::optional<std::string> reason;
    WalkUtf8(
        text,
        [&](size_t at, size_t length) {
            // The first control character settles the reason, but a broken sequence overwrites it,
            // so a text with both is reported as not UTF-8.
            if (!reason && IsControl(DecodeUtf8Sequence(text, at, length))) reason = "control character";
        },
        [&](size_t, size_t) { reason = "not UTF-8"; });
    return reason;
}

std::string QrScanner::ShownText(std::string_view text) {
    std::string shown;
    size_t count = 0;
    WalkUtf8(
        text,
        [&](size_t at, size_t length) {
            // Returning leaves just this callback; the walk goes on to the end of the text while
            // nothing more is added. Both callbacks share the count, so a "?" uses up a place like
            // a character does.
            if (count >= SHOWN_CODE_CHARS) return;
            ++count;
            if (IsControl(DecodeUtf8Sequence(text, at, length))) {
                shown += '?';
            } else {
                // Copies the whole sequence, so the cut at the limit cannot split a character.
                shown += text.substr(at, length);
            }
        },
        [&](size_t, size_t) {
            if (count >= SHOWN_CODE_CHARS) return;
            ++count;
            shown += '?';
        });
    return shown;
}

std::string QrScanner::CodeUrl(std::string_view text) {
    if (text.find("://") == std::string_view::npos) return "http://" + std::string(text);
    return std::string(text);
}
