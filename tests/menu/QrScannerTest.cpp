// Scanning a viewer's code from the menu: the camera permission states, the scan's configuration and its
// one run at a time, each answer's dialog in the settings screen's slot, the check of decoded texts before
// the resolver, and the whole flow headless, from a still-picture camera to the resolver's dialogs over HTTP
// on 127.0.0.1.
#include "menu/MenuScreenFixture.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/PanoramaViewer.h"
#include "fixture/CodePicture.h"
#include "menu/QrScanner.h"
#include "menu/SettingsScreen.h"
#include "platform/barcode.h"
#include "platform/device_extension.h"
#include "platform/http.h"
#include "platform/image_encoder.h"
#include "platform/result_queue.h"
#include "support/NetworkPump.h"
#include "support/ScriptedServer.h"
#include "ui/MessageDialog.h"
#include "viewer/CardboardParams.h"

namespace {

using CP = CardboardParams;
using platform::Barcode;
using platform::ScriptableBarcode;
using platform::ScriptableDeviceExtension;

// Scanner, settings slot, resolver, result queue and HTTP are static state, so what one test
// leaves there would reach the next. The fixture therefore clears it on both sides of a test and
// puts recorders where the camera, the phone extension and the resolver would be.
class QrScannerTest : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        FreshScan();
    }
    // No scan, an empty slot, a fresh scripted extension and scanner, the resolver watched.
    void FreshScan() {
        // The reset comes before the installs, because it also resets the Gyroscope and the
        // Barcode that receive the new fakes below.
        ResetScanState();
        // -1 is none of the values the permission cases expect afterwards (1, -3, 0, -2), so each
        // of those checks proves that the shell's field was written.
        PanoramaViewer::shell.cameraPermission = -1;
        auto extension = std::make_unique<ScriptableDeviceExtension>("", false);
        // The raw pointer is taken before the move hands ownership to the Gyroscope; afterwards
        // the unique_ptr here is null.
        ext = extension.get();
        platform::Gyroscope::Install(std::move(extension));
        barcode = std::make_shared<ScriptableBarcode>();
        Barcode::InstallScriptable(barcode);
        resolved.clear();
        // The recorder stands in for the resolver, so a test sees the exact URL handed over and no
        // request is made. It captures this and is valid only while the fixture lives.
        QrScanner::state.calls.resolveShortUrl = [this](const std::string& url) { resolved.push_back(url); };
    }
    void TearDown() override {
        ResetScanState();
        MenuScreenFixture::TearDown();
    }
    static void ResetScanState() {
        QrScanner::Reset();
        CP::CancelResolve();
        SettingsScreen::Reset();
        Barcode::Reset();
        // The poll follows the resets of scanner, resolver and slot, so an answer still queued is
        // taken now and not in the middle of the next test.
        platform::ResultQueue::Poll();
        platform::Gyroscope::Reset();
        platform::Http::Reset();
        // The asterisk exempts every host from a proxy, so a proxy set in the environment can't
        // catch the requests to 127.0.0.1.
        platform::Http::Configure({.noProxy = "*"});
    }

    // The slot keeps ownership and the result is null while it is empty. Fetch the pointer again
    // after anything that may replace the dialog.
    static MessageDialog* Slot() { return SettingsScreen::state.activeDialog.get(); }

    // A Cancel-only message in the cancel colour on an opaque panel.
    static void ExpectMessage(const std::string& text, int lines, const std::string& align) {
        const MessageDialog* dialog = Slot();
        // A failed ASSERT leaves this helper only; the calling test goes on with its next line.
        ASSERT_NE(dialog, nullptr) << "no dialog for " << text;
        EXPECT_EQ(dialog->message, text);
        EXPECT_FALSE(dialog->HasOkButton());
        EXPECT_TRUE(dialog->cancelLabel.has_value());
        EXPECT_EQ(dialog->cancelColor, 0xFF5050u);
        // The expected count covers the whole text. A refusal joins heading and code with two line
        // breaks, which alone make three lines, and the callers expect 4 because the heading takes
        // two.
        EXPECT_EQ(dialog->lineCount, lines);
        EXPECT_EQ(dialog->textAlign, align);
        EXPECT_EQ(dialog->panelAlpha, 1);
    }

    // The scan entry listed in the viewer list.
    MenuItem* ListScanEntry() {
        MenuItem* entry = MenuScreen::catalogue->NewItem({.itemId = "scan_qr", .title = "Scan"});
        // Cleared here so that a set flag later comes from the scan's start and not from creating
        // the item.
        entry->needsTileRedraw = false;
        Catalogue::state.viewerItems.push_back(entry);
        // The list and scanQrItem hold the same pointer, so a change made through either shows in
        // the entry the test keeps.
        Catalogue::state.scanQrItem = entry;
        return entry;
    }

    // Counts by name alone, whatever the arguments. The count starts from zero with each
    // FreshScan, which brings a new extension.
    int Calls(std::string_view name) const {
        int count = 0;
        for (const auto& call : ext->calls) count += call.name == name ? 1 : 0;
        return count;
    }

    // Not owned: it points into the extension given to the Gyroscope and dangles once that is
    // reset or replaced.
    ScriptableDeviceExtension* ext = nullptr;
    // Shared with the Barcode, so the call list can still be read after the scanner has been
    // destroyed.
    std::shared_ptr<ScriptableBarcode> barcode;
    std::vector<std::string> resolved;
};

// One press for each answer the extension can give. Only a grant creates a scanner, and no outcome
// puts a dialog in the slot.
TEST_F(QrScannerTest, ThePermissionStates) {
    struct Case {
        std::string name;
        int permission;
        std::string cardboardViewer;
        int after;
        bool scans;
        bool disabled;
    };
    // A refusal (0) has two outcomes. When the phone's own viewer choice answers OK, the shell
    // goes to -3 and the entry stays usable; with NOT_AVAILABLE the shell stays at 0 and the entry
    // is disabled.
    const std::vector<Case> cases = {
        {"granted", 1, "", 1, true, false},
        {"refused, the phone's own choice", 0, "OK", -3, false, false},
        {"refused, nothing else", 0, "NOT_AVAILABLE", 0, false, true},
        {"pending", -2, "", -2, false, false},
    };
    StartMenu(720, 1280);
    for (const Case& c : cases) {
        FreshScan();
        MenuItem* entry = ListScanEntry();
        ext->cameraPermission.Set(c.permission);
        ext->cardboardViewer.Set(c.cardboardViewer);
        menu->StartViewerScan();
        EXPECT_EQ(PanoramaViewer::shell.cameraPermission, c.after) << c.name;
        EXPECT_EQ(QrScanner::qrScanning, c.scans) << c.name;
        EXPECT_EQ(QrScanner::scanner != nullptr, c.scans) << c.name;
        // The phone's own choice is tried once, and only after a refusal; a pending answer (-2)
        // must not trigger it.
        EXPECT_EQ(Calls("CardboardViewer"), c.permission == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(entry->disabled, c.disabled) << c.name;
        // Disabling changes how the tile looks, so the redraw flag has to be set with it, and must
        // stay clear in the other cases.
        EXPECT_EQ(entry->needsTileRedraw, c.disabled) << c.name;
        EXPECT_EQ(Slot(), nullptr) << c.name;
    }
}

TEST_F(QrScannerTest, AGrantWhileTheListIsShownStartsTheScanWithoutAPress) {
    StartMenu(720, 1280);
    ListScanEntry();
    (void)Frame();
    menu->OpenViewerList(false);
    // The answers are used in order: the press gets -2, the first frame -2, the second frame 1.
    // The scan therefore starts in the second frame and not before.
    ext->cameraPermission.Set(-2);
    ext->cameraPermission.Push(-2);
    ext->cameraPermission.Push(1);
    menu->StartViewerScan();  // the press
    EXPECT_EQ(PanoramaViewer::shell.cameraPermission, -2);
    Frames(1);
    EXPECT_FALSE(QrScanner::qrScanning);
    Frames(1);
    EXPECT_TRUE(QrScanner::qrScanning);
    // The grant is noticed by a frame step, which runs again and again, so the count guards
    // against a second start.
    EXPECT_EQ(std::count(barcode->calls.begin(), barcode->calls.end(), "ScanCode"), 1);
    // Granted: the frame step asks no more.
    Frames(3);
    // One question from the press and two from the frames; the three frames after the grant add
    // none.
    EXPECT_EQ(Calls("GetCameraPermission"), 3);
}

TEST_F(QrScannerTest, InVrNothingStarts) {
    StartMenu(720, 1280);
    ListScanEntry();
    ext->cameraPermission.Set(1);
    GpuRenderer::vrMode = true;
    menu->StartViewerScan();
    // The flag is static, so it is put back right after the press and before any check.
    GpuRenderer::vrMode = false;
    // VR is checked before the permission: the extension isn't even asked, although it would have
    // granted.
    EXPECT_EQ(Calls("GetCameraPermission"), 0);
    EXPECT_TRUE(barcode->calls.empty());
}

TEST_F(QrScannerTest, OfflineNoScanStarts) {
    MenuScreen::state.networkAvailable = false;
    // The slot is filled beforehand to show that the offline message replaces a dialog already
    // there.
    SettingsScreen::state.activeDialog = std::make_unique<MessageDialog>(1, "earlier", true);
    QrScanner::ScanViewerCode();
    ExpectMessage(Localizer::Translate(CP::CONFIRM_NO_INTERNET), 2, "left");
    EXPECT_TRUE(barcode->calls.empty());
    EXPECT_FALSE(QrScanner::qrScanning);
}

TEST_F(QrScannerTest, OneQrOnlyScanAtATime) {
    QrScanner::ScanViewerCode();
    QrScanner::ScanViewerCode();  // a second press while the camera view is up
    // The order of the two settings matters. In ZBar's numbering symbology 0 means all and 64
    // means QR, and config 0 is the enable switch, so the first call turns everything off and the
    // second turns QR back on. Swapped, they would leave QR off too. The second press adds no
    // entry.
    EXPECT_EQ(barcode->calls,
              (std::vector<std::string>{"create", "SetConfig 0 0 0", "SetConfig 64 0 1", "ScanCode"}));
    EXPECT_TRUE(QrScanner::qrScanning);
    // Nothing has been answered yet, so this poll must leave the running scan alone.
    platform::ResultQueue::Poll();
    EXPECT_TRUE(QrScanner::qrScanning) << "scanning lasts until the answer";
    barcode->Finish("ABORTED");
    platform::ResultQueue::Poll();
    EXPECT_FALSE(QrScanner::qrScanning);
    EXPECT_EQ(QrScanner::scanner, nullptr);
    // The scanner is released with its answer, aborted or not; without that the next press would
    // still find a scan running.
    EXPECT_EQ(barcode->calls.back(), "destroy");
    // The next press scans again.
    QrScanner::ScanViewerCode();
    EXPECT_EQ(std::count(barcode->calls.begin(), barcode->calls.end(), "ScanCode"), 2);
}

TEST_F(QrScannerTest, EachAnswerAndItsDialog) {
    struct Case {
        std::string status;
        std::string text;
        std::optional<std::string> dialog;  // none: the earlier dialog stays
        std::vector<std::string> resolved;
    };
    const std::string decoding = Localizer::Translate(CP::CONFIRM_DECODING);
    const std::string cameraError = Localizer::Translate(QrScanner::CONFIRM_CAMERA_ERROR);
    const std::vector<Case> cases = {
        {"OK", "qr.example/s", decoding, {"http://qr.example/s"}},
        {"ABORTED", "", std::nullopt, {}},
        {"CAMERA_ERROR", "", cameraError, {}},
        {"UNKNOWN_ERROR", "", cameraError, {}},
        {"SOMETHING_ELSE", "x", cameraError, {}},
    };
    for (const Case& c : cases) {
        resolved.clear();
        // Refilled for each case, so "earlier" can only be found again if the answer left the slot
        // untouched.
        SettingsScreen::state.activeDialog = std::make_unique<MessageDialog>(1, "earlier", true);
        QrScanner::ScanViewerCode();
        barcode->Finish(c.status, c.text);
        platform::ResultQueue::Poll();
        EXPECT_FALSE(QrScanner::qrScanning) << c.status;
        if (c.dialog) {
            ExpectMessage(*c.dialog, 1, "center");
        } else {
            ASSERT_NE(Slot(), nullptr);
            EXPECT_EQ(Slot()->message, "earlier") << c.status;
        }
        EXPECT_EQ(resolved, c.resolved) << c.status;
    }
    // Translated as the UI language is.
    Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    // The answer handler is called directly, with no scan running, after the language change; the
    // expected texts above were translated before it.
    QrScanner::OnScanResult("CAMERA_ERROR", {});
    EXPECT_EQ(Slot()->message, "خطأ: هناك مشكلة مع الكاميرا!");
}

TEST_F(QrScannerTest, DecodedTextsAreCheckedBeforeTheResolver) {
    struct Case {
        std::string text;
        std::optional<std::string> url;  // none: refused
        std::string reason;
    };
    const std::string prefix = "http://qr.example/";
    // The prefix has 18 bytes, so 2030 letters bring the text to exactly the 2048 allowed. That
    // length still passes, and one more letter makes 2049 and is refused.
    const std::string longest = prefix + std::string(QrScanner::MAX_CODE_BYTES - prefix.size(), 'a');
    // The limit counts bytes and the text must be valid UTF-8. The pair c2 85 is valid but encodes
    // the control character U+0085, so it is refused for that reason. The text with a zero byte is
    // given its length, 13, because a plain literal would end at the zero and pass as
    // "qr.example/".
    const std::vector<Case> cases = {
        {"qr.example/s", "http://qr.example/s", ""},
        {"https://qr.example/x?p=1", "https://qr.example/x?p=1", ""},
        {"HTTP://QR.EXAMPLE/X", "HTTP://QR.EXAMPLE/X", ""},
        {"ftp://qr.example/x", "ftp://qr.example/x", ""},  // the resolver refuses other schemes itself
        {"مرحبا.com/ş", "http://مرحبا.com/ş", ""},
        {longest, longest, ""},
        {"", std::nullopt, "empty"},
        {longest + "a", std::nullopt, "longer than 2048 bytes"},
        {"qr.example/\xff\xfe", std::nullopt, "not UTF-8"},
        {"qr.example/\xc0\xaf", std::nullopt, "not UTF-8"},  // an overlong "/"
        {"qr.example/a\nb", std::nullopt, "control character"},
        {std::string("qr.example/\0a", 13), std::nullopt, "control character"},
        {"qr.example/\x7f", std::nullopt, "control character"},
        {"qr.example/\xc2\x85", std::nullopt, "control character"},
    };
    for (const Case& c : cases) {
        resolved.clear();
        // Several cases share a reason, such as "not UTF-8". Without clearing, the log line of an
        // earlier case would satisfy the check of a later one.
        platform::ClearLog();
        QrScanner::OnScanResult("OK", c.text);
        if (c.url) {
            EXPECT_EQ(resolved, std::vector<std::string>{*c.url});
            ExpectMessage(Localizer::Translate(CP::CONFIRM_DECODING), 1, "center");
            continue;
        }
        EXPECT_TRUE(resolved.empty()) << c.reason;
        ExpectMessage(
            Localizer::Translate(CP::CONFIRM_NOT_RECOGNIZED) + "\n\n" + QrScanner::ShownText(c.text), 4,
            "left");
        EXPECT_TRUE(Logged("QrScanner: refused code; " + c.reason)) << c.reason;
    }
}

TEST_F(QrScannerTest, ARefusedTextIsShownShortAndReadable) {
    const std::string arabic = "ب";  // two bytes, one code point
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a\tb\nc\x7f", "a?b?c?"},
        {"qr.example/\xff\xfe/x",
         "qr.example/?"
         "?/x"},
        {std::string(150, 'x'), std::string(100, 'x')},
        {[&] {
             std::string t;
             for (int i = 0; i < 120; ++i) t += arabic;
             return t;
         }(),
         [&] {
             std::string t;
             for (int i = 0; i < 100; ++i) t += arabic;
             return t;
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(QrScanner::ShownText(c.text), c.shown);
}

// The flow as it runs headless: a still-picture camera, real ZBar, and the resolver over HTTP on 127.0.0.1.
class QrScanFlowTest : public QrScannerTest {
protected:
    void SetUp() override {
        QrScannerTest::SetUp();
        // The base SetUp has just installed the fake camera and the resolver recorder; both are
        // taken out again here, so this must follow it.
        Barcode::InstallScriptable(nullptr);
        QrScanner::state.calls = {};
        CP::codecCalls.parseProfileUrl = nullptr;  // the real parser, at the server's host
        server = std::make_unique<ScriptedServer>();
        // The parser accepts profile links by host, so the local server has to be named as the
        // service for its own URLs to count.
        CP::profileHosts.service = server->Host();
        profilePath = "/cardboard/cfg?p=" + std::string(CP::LANDING_PROFILE_TEXT);
    }
    void TearDown() override {
        // The request is cancelled while its server still exists; only then may the server go.
        CP::CancelResolve();
        server.reset();
        QrScannerTest::TearDown();
    }

    // A frame with the code of that text as the camera, and the permission granted.
    void Camera(const std::string& text) {
        QrRequest wanted;
        wanted.data = text;
        const auto png =
            platform::EncodePng(DrawCodes({*EncodeQr(wanted)}, 640, 480), platform::PngCompression::FAST);
        const std::filesystem::path file = work / "frame.png";
        // If the write fails, the ASSERT returns before the camera and the permission are set, but
        // the calling test continues.
        ASSERT_TRUE(platform::fs::WriteFile(file, std::string(png->begin(), png->end())).Ok());
        Barcode::SetSource({platform::CameraSource::Kind::Images, {}, false, {file.string()}});
        // Needed by tests that go through the menu; ScanViewerCode itself is called elsewhere with
        // no permission given.
        ext->cameraPermission.Set(1);
    }

    // Loop turns until the scan is answered and the resolver is done.
    static bool Scanned() {
        return PumpUntil(
            [] {
                platform::ResultQueue::Poll(true);
                Barcode::Poll();
                return !QrScanner::qrScanning && !CP::resolve.running;
            },
            20000);
    }

    std::unique_ptr<ScriptedServer> server;
    std::string profilePath;
};

TEST_F(QrScanFlowTest, AShortLinkToAProfileAsksToConfirm) {
    StartMenu(720, 1280);
    Catalogue::viewerBuildCalls.syncWithPhoneProfile = [] {};
    Catalogue::viewerBuildCalls.updateHeadTracker = [] {};
    (void)Frame();
    MenuScreen::RebuildViewerItems(false);
    menu->OpenViewerList(false);
    Frames(2);
    // The code holds only the short link; the profile is known after the redirect to the landing
    // URL, whose query carries it.
    server->Redirect("/s/abc", server->Url(profilePath));
    Camera(server->Url("/s/abc"));
    // The user opens the viewer list's scan entry.
    const auto entry = std::find_if(Items().begin(), Items().end(),
                                    [](const MenuItem* item) { return item->itemId == "scan_qr"; });
    ASSERT_NE(entry, Items().end());
    // The command takes a position in the list, not an item, hence the subtraction.
    menu->RunViewerListCommand(static_cast<int>(entry - Items().begin()));
    EXPECT_TRUE(QrScanner::qrScanning);
    ASSERT_TRUE(Scanned());
    const MessageDialog* dialog = Slot();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->purpose, std::string(MessageDialog::AFTER_QR_CODE_SCANNED));
    EXPECT_EQ(dialog->message, CP::model.value_or("none") + ", " + CP::vendor);
    EXPECT_TRUE(CP::model.has_value());
    EXPECT_EQ(server->CountFor("/s/abc"), 1);
    // OK: the scanned profile becomes the first scanned entry. A viewer was chosen before, so selecting it
    // enters VR without a sensor hint in the slot.
    const std::string scanned = CP::model.value_or("");
    ViewerConfig::noViewerChosen = false;
    // Writing the result stands for the press on OK; OnDialogClosed then acts on it and empties
    // the slot.
    Slot()->result = std::string(MessageDialog::OK);
    EXPECT_TRUE(SettingsScreen::OnDialogClosed());
    // An ASSERT, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(CP::scannedViewers.size(), 1u);
    EXPECT_EQ(CP::scannedViewers.front().model, scanned);
    EXPECT_FALSE(CP::scannedViewers.front().params.empty());
    EXPECT_EQ(Slot(), nullptr);
}

TEST_F(QrScanFlowTest, CodesThatLeadToNoProfileGetTheCodecsDialogsAndChangeNothing) {
    server->Serve("/s/page", "<html>not a viewer</html>");
    server->Status("/s/gone", 404);
    server->Redirect("/s/file", "file:///etc/hostname");
    const std::string refused = "http://127.0.0.1:" + std::to_string(ScriptedServer::RefusedPort()) + "/s/x";
    struct Case {
        std::string code;
        std::string_view message;
    };
    // A page that loads but holds no profile and a 404 both end as "not recognized". A redirect to
    // a file: address and a refused connection end as "no decoding".
    const std::vector<Case> cases = {
        {server->Url("/s/page"), CP::CONFIRM_NOT_RECOGNIZED},
        {server->Url("/s/gone"), CP::CONFIRM_NOT_RECOGNIZED},  // where a status ended it is parsed
        {server->Url("/s/file"), CP::CONFIRM_NO_QR_DECODING},
        {refused, CP::CONFIRM_NO_QR_DECODING},
    };
    for (const Case& c : cases) {
        Camera(c.code);
        QrScanner::ScanViewerCode();
        ASSERT_TRUE(Scanned()) << c.code;
        // The dialog shows the text that was scanned, not the address a redirect led to.
        ExpectMessage(Localizer::Translate(c.message) + "\n\n" + c.code, 4, "left");
        EXPECT_TRUE(CP::scannedViewers.empty()) << c.code;
        // Neither the list in memory nor the stored profile file may appear after a failure.
        EXPECT_FALSE(
            std::filesystem::exists(platform::fs::RootPath(platform::fs::Root::Storage) / CP::CARDBOARD_FILE))
            << c.code;
    }
}

TEST_F(QrScanFlowTest, CancelOnTheDecodingDialogDropsTheLaterAnswer) {
    server->Redirect("/s/abc", server->Url(profilePath));
    Camera(server->Url("/s/abc"));
    QrScanner::ScanViewerCode();
    // The scan's answer starts the request; its answer has not been read yet.
    ASSERT_TRUE(PumpUntil(
        [] {
            platform::ResultQueue::Poll(true);
            Barcode::Poll();
            return !QrScanner::qrScanning;
        },
        20000));
    // The precondition of the test: with the resolver already finished, there would be no later
    // answer to drop.
    ASSERT_TRUE(CP::resolve.running);
    ExpectMessage(Localizer::Translate(CP::CONFIRM_DECODING), 1, "center");
    // Cancel: the menu disposes the answered dialog.
    Slot()->Dispose();
    SettingsScreen::state.activeDialog.reset();
    ASSERT_TRUE(PumpUntil([] { return !CP::resolve.running; }, 20000));
    EXPECT_EQ(Slot(), nullptr);
    // The log line shows that the answer did arrive and was discarded, so the empty slot isn't
    // just a request that never ended.
    EXPECT_TRUE(Logged("ResolveShortUrl: answer dropped"));
    EXPECT_FALSE(
        std::filesystem::exists(platform::fs::RootPath(platform::fs::Root::Storage) / CP::CARDBOARD_FILE));
}

}  // namespace
