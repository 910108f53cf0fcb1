// Profile URLs: checking and decoding one, resolving a scanned short link over HTTP, and the dialogs that
// tell the user what came of it, all in the settings screen's dialog slot.
#include "viewer/CardboardParams.h"

#include "content/FrameClock.h"
#include "menu/MenuScreen.h"
#include "menu/SettingsScreen.h"
#include "platform/filesystem.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/strings.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"

#include <memory>
#include <utility>

namespace {

using CP = CardboardParams;

constexpr double PANEL_ALPHA = 1;
constexpr int ERROR_LINES = 4;
constexpr int CONFIRMATION_LINES = 2;
constexpr uint32_t OK_COLOUR = 0x50FF50;
constexpr uint32_t CANCEL_COLOUR = 0xFF5050;

// Cancel only.
void ShowError(std::string text) {
    SettingsScreen::ShowDialog(
        std::make_unique<MessageDialog>(PANEL_ALPHA, std::move(text), true, ERROR_LINES));
}

void ShowUrlError(std::string_view message, const std::string& url) {
    ShowError(Localizer::Translate(message) + "\n\n" + url);
}

void ShowConfirmation() {
    auto dialog = std::make_unique<MessageDialog>(
        PANEL_ALPHA, CP::model.value_or("none") + ", " + CP::vendor, false, CONFIRMATION_LINES,
        std::string(CP::CONFIRM_OK_LABEL), "CHECK", OK_COLOUR, CANCEL_COLOUR, "center");
    dialog->purpose = std::string(MessageDialog::AFTER_QR_CODE_SCANNED);
    SettingsScreen::ShowDialog(std::move(dialog));
}

void ShowNetworkError(const std::string& url) {
    if (!MenuScreen::state.networkAvailable) {
        ShowError(Localizer::Translate(CP::CONFIRM_NO_INTERNET));
    } else {
        ShowUrlError(CP::CONFIRM_NO_QR_DECODING, url);
    }
}

// A code can hold any text: only web addresses are requested, never a file or another scheme.
bool IsWebAddress(std::string_view url) {
    const std::string lower = platform::ToLowerAscii(url.substr(0, 8));
    return lower.starts_with("http://") || lower.starts_with("https://");
}

void EndResolve() {
    ProfileResolve& r = CP::resolve;
    if (r.stream) r.stream->Close();
    r.running = false;
}

enum class ResolveEvent { Progress, Complete, IoError, SecurityError, Poll };

// Any answer with a status ends the request: where it ended is parsed, and its body is never read.
void OnAnswer() {
    ProfileResolve& r = CP::resolve;
    const std::string finalUrl = r.stream->FinalUrl();
    EndResolve();
    SettingsScreen::DisposeDialog();
    if (CP::ParseProfileUrl(finalUrl)) ShowConfirmation();
}

void OnResolveEvent(ResolveEvent event, const std::string& text) {
    ProfileResolve& r = CP::resolve;
    if (!r.running) return;
    // The user cancelled the scan, or something else took the slot: nobody waits for this answer any more.
    if (SettingsScreen::state.activeDialog.get() != r.slotDialog) {
        EndResolve();
        Log("ResolveShortUrl: answer dropped");
        return;
    }
    const bool answered = r.stream->Status() > 0;
    switch (event) {
        case ResolveEvent::Progress:
        case ResolveEvent::Complete:
        case ResolveEvent::IoError:
            if (answered) return OnAnswer();
            if (event != ResolveEvent::IoError) return;
            break;
        case ResolveEvent::Poll:
            if (answered) return OnAnswer();
            if (FrameClock::state.now - r.startTime <= CP::RESOLVE_TIMEOUT_MS) return;
            break;
        case ResolveEvent::SecurityError:
            break;
    }
    Log("ResolveShortUrl: no answer; ", (text.empty() ? std::string("timed out") : text) + "; " + r.url);
    const std::string url = r.url;
    EndResolve();
    ShowNetworkError(url);
}

platform::UrlStream& ResolveStream() {
    ProfileResolve& r = CP::resolve;
    if (!r.stream) {
        r.stream = std::make_shared<platform::UrlStream>();
        platform::UrlStream::Handlers handlers;
        handlers.progress = [](uint64_t, uint64_t) { OnResolveEvent(ResolveEvent::Progress, {}); };
        handlers.complete = [] { OnResolveEvent(ResolveEvent::Complete, {}); };
        handlers.ioError = [](const std::string& text) { OnResolveEvent(ResolveEvent::IoError, text); };
        handlers.securityError = [](const std::string& text) {
            OnResolveEvent(ResolveEvent::SecurityError, text);
        };
        handlers.poll = [] { OnResolveEvent(ResolveEvent::Poll, {}); };
        r.stream->SetHandlers(std::move(handlers));
    }
    return *r.stream;
}

}  // namespace

CardboardParams::UrlCheck CardboardParams::CheckProfileUrl(const std::string& url) {
    UrlCheck check{url, {}, {}};
    if (url.size() > MAX_PROFILE_URL_CHARS) {
        check.message = CONFIRM_PARSE_ERROR;
        return check;
    }
    // The maker's landing pages stand for its first viewer.
    const ProfileHosts& hosts = profileHosts;
    if (url == hosts.shortLinkLanding || url == hosts.vrLanding || url == hosts.webLanding) {
        check.testedUrl = ProfileUrlPrefix() + std::string(LANDING_PROFILE_TEXT);
    }
    const std::string& tested = check.testedUrl;
    // The service's own subdomains pass too.
    if (!tested.starts_with("http") || tested.find(hosts.service + "/") == std::string::npos ||
        tested.find("/cardboard/") == std::string::npos) {
        check.message = CONFIRM_NOT_RECOGNIZED;
        return check;
    }
    const size_t query = tested.find("?p=");
    if (query == std::string::npos) {
        check.message = CONFIRM_NO_PARAMS;
        return check;
    }
    std::optional<std::vector<uint8_t>> payload = DecodeBase64Url(std::string_view(tested).substr(query + 3));
    if (!payload) {
        check.message = CONFIRM_CHAR_ERROR;
        return check;
    }
    check.payload = std::move(*payload);
    return check;
}

bool CardboardParams::ParseProfileUrl(const std::string& url) {
    if (codecCalls.parseProfileUrl) return codecCalls.parseProfileUrl(url);
    if (url.empty()) return false;
    UrlCheck check = CheckProfileUrl(url);
    if (check.message.empty()) {
        const std::vector<uint8_t> stored = StoredForm(check.payload);
        if (DecodeProfile(stored)) {
            // The app's copy is a convenience: a storage that cannot take it changes nothing.
            const std::string_view bytes(reinterpret_cast<const char*>(stored.data()), stored.size());
            (void)platform::fs::WriteFile(platform::fs::Root::Storage, CARDBOARD_FILE, bytes);
            return true;
        }
        check.message = CONFIRM_PARSE_ERROR;
    }
    ShowUrlError(check.message, check.testedUrl);
    return false;
}

void CardboardParams::ResolveShortUrl(const std::string& url) {
    CancelResolve();
    ProfileResolve& r = resolve;
    r.url = url;
    r.slotDialog = SettingsScreen::state.activeDialog.get();
    r.startTime = FrameClock::state.now;
    if (!IsWebAddress(url)) {
        Log("ResolveShortUrl: not a web address; ", url);
        ShowNetworkError(url);
        return;
    }
    // No cookie and no Referer: the request carries nothing but the address.
    if (const std::optional<std::string> error = ResolveStream().Load(platform::HttpRequest{url, {}})) {
        Log("ResolveShortUrl: no request; ", *error);
        ShowNetworkError(url);
        return;
    }
    r.running = true;
}

void CardboardParams::CancelResolve() {
    EndResolve();
}
