// The content base URLs, the catalogue start, the reachability probe and the offline marks.
#include "menu/MenuScreen.h"

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/FrameClock.h"
#include "platform/http.h"
#include "render/GpuRenderer.h"
#include "ui/Localizer.h"

namespace {

void ListenForChanges() {
    MenuScreen::networkListener = platform::NetworkChange::Listen(MenuScreen::StartProbe);
    MenuScreen::networkChangeListening = true;
}

void OnProbeAnswer(bool reached) {
    MenuScreen::networkAvailable = reached;
    MenuScreen* menu = PanoramaViewer::shell.menu.get();
    if (menu != nullptr) menu->MarkOfflineItems(reached);
    SettingsScreen::statusProbeStarted = false;
    if (menu != nullptr && menu->settingsScreen && SettingsScreen::IsSettingsPageShown()) {
        SettingsScreen::ProbeServerStatus(0);
    }
    MenuScreen::probeAnswers += 1;
    MenuScreen::lastProbeAnswerTime = FrameClock::state.now;
    if (MenuScreen::probeAnswers == 1 && MenuScreen::networkListener == 0) ListenForChanges();
}

// Entries without stored content below them are marked while offline; only changed marks redraw.
void MarkList(const MenuList& list, bool online) {
    for (MenuItem* item : list) {
        const bool mark = !online && !item->HasAvailableContent();
        if (mark == item->unavailableOffline) continue;
        item->unavailableOffline = mark;
        item->needsTileRedraw = true;
    }
}

}  // namespace

void MenuScreen::Reset() {
    if (networkListener != 0) platform::NetworkChange::Unlisten(networkListener);
    state.Reset();
    calls = MenuScreenCalls{};
}

void MenuScreen::SetBaseUrls(std::string_view localBase, std::optional<std::string> contentBase,
                             std::optional<std::string> altBase) {
    levels.emplace(MAX_DEPTH);
    localBaseUrl = std::string(localBase);
    ContentDownload::state.baseUrl = contentBase.value_or(std::string());
    ContentDownload::state.altBaseUrl = std::move(altBase);
}

void MenuScreen::ReloadCatalogue() {
    layoutDirty = true;
    // Drawn before the settings chose the language; the next frame draws it in the language now in force.
    if (titleLogoView) {
        RemoveViewOf(titleLogoView);
        backgroundReady = false;
    }
    if (catalogue) {
        catalogue->Load(nullptr, Catalogue::CATALOGUE_FILE, Localizer::state.language, localBaseUrl.value_or(""));
    }
}

void MenuScreen::ProbeNetwork() {
    if (netMonitor) {
        if (netMonitor->Running()) return;
        if (lastProbeAnswerTime && FrameClock::state.now - *lastProbeAnswerTime < PROBE_SPACING_MS) return;
    }
    StartProbe();
}

void MenuScreen::StartProbe() {
    // The monitor replaced here cancels its probe, so an answer from before a change never arrives late.
    netMonitor = std::make_shared<platform::NetworkMonitor>();
    netMonitor->Start(OnProbeAnswer);
}

void MenuScreen::UpdateNetworkListener() {
    if (PanoramaViewer::shell.inMenu) {
        if (networkListener == 0 && probeAnswers > 0) ListenForChanges();
    } else if (networkListener != 0) {
        platform::NetworkChange::Unlisten(networkListener);
        networkListener = 0;
        networkChangeListening = false;
    }
}

void MenuScreen::MarkOfflineItems(bool online) {
    if (items == nullptr) return;
    MarkList(*items, online);
    needsRedraw = true;
}
