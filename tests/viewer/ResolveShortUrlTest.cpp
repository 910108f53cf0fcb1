// Resolving a scanned short link against a scripted server on 127.0.0.1: the confirmation, the errors, the
// time-out on the frame clock, and answers that nobody waits for any more.
#include "ProfileFixture.h"

#include "support/NetworkPump.h"
#include "support/ScriptedServer.h"

namespace {

using CP = CardboardParams;

// Each test gets its own server, whose host is entered as the profile service. That makes a URL on
// the local server with the path in profilePath count as a profile URL, so no test needs the real
// service.
class ResolveShortUrlTest : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        server = std::make_unique<ScriptedServer>();
        CP::profileHosts.service = server->Host();
        profilePath = "/cardboard/cfg?p=" + std::string(CP::LANDING_PROFILE_TEXT);
    }

    // A test that left early through a failed ASSERT can still have a resolve running. It is
    // cancelled before the server it talks to is destroyed.
    void TearDown() override {
        CP::CancelResolve();
        server.reset();
        ProfileFixture::TearDown();
    }

    // Until the resolve has ended (bounded generously: machines are shared).
    static bool Resolved() {
        // The flag drops on failure as well as on success, so a true result says only that the
        // resolve is over. The tests look at the dialog next to learn how it ended.
        return PumpUntil([] { return !CP::resolve.running; }, 20000);
    }

    // An ASSERT in here leaves only this helper, not the calling test. The null check has to come
    // first, since the lines after it dereference the dialog.
    static void ExpectConfirmation() {
        const MessageDialog* dialog = Slot();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->message, "Cardboard v1, Google, Inc.");
        EXPECT_TRUE(dialog->HasOkButton());
        EXPECT_EQ(dialog->okLabel, "Devam;OK;استمرار");
        EXPECT_EQ(dialog->okIcon, "CHECK");
        EXPECT_EQ(dialog->okColor, 0x50FF50u);
        EXPECT_EQ(dialog->cancelColor, 0xFF5050u);
        EXPECT_TRUE(dialog->cancelLabel.has_value());
        EXPECT_EQ(dialog->lineCount, 2);
        EXPECT_EQ(dialog->textAlign, "center");
        EXPECT_EQ(dialog->purpose, std::string(MessageDialog::AFTER_QR_CODE_SCANNED));
        EXPECT_EQ(dialog->panelAlpha, 1);
    }

    std::unique_ptr<ScriptedServer> server;
    std::string profilePath;
};

TEST_F(ResolveShortUrlTest, ARedirectToAProfileAsksToConfirm) {
    server->Redirect("/s/abc", server->Url(profilePath));
    // The redirect target carries the profile in its own p parameter, so the URL alone is enough
    // to decode it.
    server->Serve(profilePath, std::string(200000, 'x'));  // a page that is never read
    PutEarlierDialog();                                    // the scanner's waiting dialog
    CP::ResolveShortUrl(server->Url("/s/abc"));
    ASSERT_TRUE(Resolved());
    ExpectConfirmation();
    EXPECT_EQ(CP::primaryButton, CP::BUTTON_MAGNET);
    // The copy is already on disk while the confirmation is still open, so storing does not wait
    // for the user's answer.
    EXPECT_TRUE(std::filesystem::exists(AppCopy()));
    EXPECT_EQ(server->CountFor("/s/abc"), 1);
    for (const ScriptedServer::Request& request : server->Requests()) {
        EXPECT_EQ(request.referer, "") << "no Referer";
    }

    // A 404 on the first URL parses that URL.
    SettingsScreen::Reset();
    // With the slot and the parameters cleared, the confirmation expected below cannot be the one
    // from the first half. The service host is entered again after the reset, or the local URL
    // might not count as a profile URL.
    CP::Reset();
    CP::profileHosts.service = server->Host();
    // The added "A" gives a path the server has no page for yet, and in base64url it stands for
    // six zero bits, so the same viewer is still expected.
    server->Status(profilePath + "A", 404);
    CP::ResolveShortUrl(server->Url(profilePath + "A"));
    ASSERT_TRUE(Resolved());
    ExpectConfirmation();
}

TEST_F(ResolveShortUrlTest, ARedirectChainToAnotherPageIsNoViewer) {
    server->Redirect("/a", server->Url("/b"));
    server->Redirect("/b", server->Url("/c"));
    server->Serve("/c", "<html>not a viewer</html>");
    CP::ResolveShortUrl(server->Url("/a"));
    ASSERT_TRUE(Resolved());
    // The error names the last URL of the chain, /c, and not the link that was scanned.
    ExpectErrorDialog(UrlError(CP::CONFIRM_NOT_RECOGNIZED, server->Url("/c")));
    EXPECT_FALSE(std::filesystem::exists(AppCopy()));
}

TEST_F(ResolveShortUrlTest, NetworkErrors) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(ScriptedServer::RefusedPort()) + "/s/x";
    // The same refused address is resolved with the flag off and then on, so only the flag decides
    // between the message about the internet and the one that names the URL.
    MenuScreen::state.networkAvailable = false;
    CP::ResolveShortUrl(refused);
    ASSERT_TRUE(Resolved());
    ExpectErrorDialog(Localizer::Translate(CP::CONFIRM_NO_INTERNET));

    MenuScreen::state.networkAvailable = true;
    CP::ResolveShortUrl(refused);
    ASSERT_TRUE(Resolved());
    ExpectErrorDialog(UrlError(CP::CONFIRM_NO_QR_DECODING, refused));

    // A redirect to a file is refused by the client, and the file is never read.
    server->Redirect("/to-file", "file://" + (work / "secret").string());
    // The file contains a profile URL, so its text would be something to act on if the redirect
    // were followed. The expected error names the scanned link instead.
    WriteFile(work / "secret", "http://google.com/cardboard/cfg?p=AAAA");
    CP::ResolveShortUrl(server->Url("/to-file"));
    ASSERT_TRUE(Resolved());
    ExpectErrorDialog(UrlError(CP::CONFIRM_NO_QR_DECODING, server->Url("/to-file")));

    // Another scheme is not requested at all.
    const int started = platform::Http::Started();
    for (const std::string text : {"ftp://g.co/x", "file:///etc/hostname", "/etc/hostname", "Hello"}) {
        SettingsScreen::Reset();
        CP::ResolveShortUrl(text);
        // Nothing is pumped before this check: such a text is settled inside the call, dialog
        // included.
        EXPECT_FALSE(CP::resolve.running);
        ExpectErrorDialog(UrlError(CP::CONFIRM_NO_QR_DECODING, text));
    }
    EXPECT_EQ(platform::Http::Started(), started);
}

TEST_F(ResolveShortUrlTest, AStallEndsAtTheTimeOut) {
    server->Stall("/slow");
    CP::ResolveShortUrl(server->Url("/slow"));
    // The clock may move only once the request has reached the server, so that the time-out hits a
    // request in flight.
    ASSERT_TRUE(PumpUntil([this] { return server->RequestCount() > 0; }, 20000));
    PumpFor(100);
    EXPECT_TRUE(CP::resolve.running);
    EXPECT_EQ(Slot(), nullptr);
    // The time-out is measured on the frame clock, so moving the clock replaces a real wait; the
    // extra millisecond puts it past the limit.
    FrameClock::state.now += CP::RESOLVE_TIMEOUT_MS + 1;
    ASSERT_TRUE(Resolved());
    ExpectErrorDialog(UrlError(CP::CONFIRM_NO_QR_DECODING, server->Url("/slow")));
}

TEST_F(ResolveShortUrlTest, ANewScanReplacesTheRunningOne) {
    server->Stall("/first");
    server->Redirect("/second", server->Url(profilePath));
    CP::ResolveShortUrl(server->Url("/first"));
    ASSERT_TRUE(PumpUntil([this] { return server->RequestCount() > 0; }, 20000));
    CP::ResolveShortUrl(server->Url("/second"));
    ASSERT_TRUE(Resolved());
    ExpectConfirmation();
    // The first request is gone: its time-out brings no dialog.
    FrameClock::state.now += CP::RESOLVE_TIMEOUT_MS + 1;
    // Pumping gives a leftover time-out the chance to act before the dialog is checked again.
    PumpFor(100);
    ExpectConfirmation();
    EXPECT_EQ(platform::Http::Running(), 0);
}

TEST_F(ResolveShortUrlTest, AnAnswerNobodyWaitsForIsDropped) {
    server->Redirect("/s/abc", server->Url(profilePath));
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"the waiting dialog cancelled", [] { SettingsScreen::Reset(); }},
        {"another dialog in the slot", [] { PutEarlierDialog(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is emptied for each case, or the line written by the first one would satisfy the
        // check in the second.
        platform::ClearLog();
        PutEarlierDialog();
        CP::ResolveShortUrl(server->Url("/s/abc"));
        // Runs before the test pumps the network, so the slot has changed by the time the answer
        // is handled.
        c.meanwhile();
        // Taken after the change and compared by address: a new dialog with the same text would
        // still be noticed.
        const MessageDialog* after = Slot();
        ASSERT_TRUE(Resolved());
        EXPECT_EQ(Slot(), after) << "no dialog opened";
        EXPECT_FALSE(std::filesystem::exists(AppCopy()));
        EXPECT_TRUE(LogContains("ResolveShortUrl: answer dropped"));
        EXPECT_FALSE(CP::paramsValid) << "nothing parsed";
    }
}

}  // namespace
