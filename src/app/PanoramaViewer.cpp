/*
 * Builds the viewer, waits for the stage's start and then runs the start-up once: renderer,
 * trackers, language, page parameters, then a site folder or the menu, and last the stage's event
 * handlers. Text from outside (dir, lang, bgr, an invocation URL) is checked here before it is
 * used, and a refused text leaves the default in place. State that other components share lies in
 * the static `shell` and `visit`; the rest belongs to the object.
 */
#include "app/PanoramaViewer.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/Launcher.h"
#include "content/ContentDownload.h"
#include "platform/device_extension.h"
#include "platform/filesystem.h"
#include "platform/gpu.h"
#include "platform/log.h"
#include "platform/page_params.h"
#include "platform/strings.h"
#include "platform/system_info.h"
#include "render/TileDecoder.h"
#include "ui/Localizer.h"
#include "viewer/ViewerConfig.h"

PanoramaViewer::ShellState PanoramaViewer::shell;
PanoramaViewer::VisitState PanoramaViewer::visit;

// Touches only the two static halves; the per-object fields of an existing viewer stay as they
// are.
void PanoramaViewer::Reset() {
    shell.Reset();
    visit.Reset();
}

namespace {

using platform::PageParams;

constexpr std::string_view SITE_FOLDER_PREFIX = "360_";
// The position in this list is the number stored in Localizer::state.language, so the order is
// fixed: "tr" is 0, "en" is 1, "es" is 4.
constexpr std::string_view LANGUAGE_CODES[] = {"tr", "en", "ar", "fr", "es"};

// The UI language of a language code, or none for a code other than the five.
std::optional<int> LanguageOfCode(std::string_view code) {
    for (int i = 0; i < static_cast<int>(std::size(LANGUAGE_CODES)); ++i) {
        // The match is exact: "en" gives 1, while "EN" or "en-US" gives none and leaves the choice
        // to the caller.
        if (code == LANGUAGE_CODES[i]) return i;
    }
    return std::nullopt;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && platform::ToLowerAscii(text.substr(0, prefix.size())) == prefix;
}

// A site folder name "360_" + id, as the last segment of a folder path or URL.
bool IsSiteFolderName(std::string_view name) {
    // A name shorter than the prefix fails this comparison, so the substr after && is never
    // reached with a start beyond the end, which would throw.
    return name.substr(0, SITE_FOLDER_PREFIX.size()) == SITE_FOLDER_PREFIX &&
           PanoramaViewer::IsSiteId(name.substr(SITE_FOLDER_PREFIX.size()));
}

// A "/"-separated path without ".." segments whose last segment (a final "/" aside) is a site folder name.
bool IsSiteFolderPath(std::string_view path) {
    // Just one final "/" is dropped: "a/360_x/" ends in "360_x", but "a/360_x//" ends in an empty
    // segment and is refused.
    if (path.ends_with('/')) path.remove_suffix(1);
    size_t start = 0;
    std::string_view last;
    while (true) {
        const size_t end = path.find('/', start);
        last = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The test runs for each segment, the last one included. Empty segments pass, so an
        // absolute path with its leading "/" is accepted.
        if (last == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return IsSiteFolderName(last);
}

// The local folder that a relative "dir" path names: below the application folder's data, like the content
// the build installs.
std::filesystem::path LocalFolderBase() {
    using platform::fs::Root;
    if (platform::fs::HasRoot(Root::App)) return platform::fs::RootPath(Root::App) / "data";
    // Without an application root the current directory stands in. This overload gives an empty
    // path on failure instead of throwing.
    std::error_code error;
    return std::filesystem::current_path(error);
}

bool IsLoadableUrl(std::string_view url) {
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
           StartsWithNoCase(url, "file://");
}

}  // namespace

PanoramaViewer::PanoramaViewer(Launcher* root) : inputCalls(std::make_unique<InputCalls>(*this)) {
    shell.rootSprite = root;
    // The viewer is the first child of the stage's 2D list.
    viewerSprite = std::make_shared<platform::DisplayObject>();
    platform::DisplayList::Root()->AddChildAt(viewerSprite, 0);
    // This must stay the first entry of listeners, because Init removes the front one as the start
    // listener.
    listeners.push_back(platform::Stage::ListenStart([this] { Init(); }));
}

PanoramaViewer::~PanoramaViewer() {
    // The handlers captured `this`, so they are removed before any member they use goes away.
    for (const platform::ListenerId id : listeners) platform::Stage::Unlisten(id);
    WithdrawPageCallbacks();
    if (viewerSprite->Parent() != nullptr) viewerSprite->Parent()->RemoveChild(viewerSprite.get());
    // The launcher holds a plain pointer, which would dangle once desktopContextMenu is freed. A
    // menu that is not this viewer's is left alone.
    if (shell.rootSprite != nullptr && shell.rootSprite->contextMenu == desktopContextMenu.get()) {
        shell.rootSprite->contextMenu = nullptr;
    }
}

std::string PanoramaViewer::MemoryCardFolder() {
    using platform::fs::Root;
    if (!platform::fs::HasRoot(Root::Card)) return std::string(MEMORY_CARD_FOLDER);
    std::string url = "file://" + platform::fs::RootPath(Root::Card).generic_string();
    if (!url.ends_with('/')) url += '/';
    return url;
}

// The rule itself lives in SiteFormat; a change there also changes which dir values and invocation
// URLs are accepted here.
bool PanoramaViewer::IsSiteId(std::string_view id) {
    return SiteFormat::IsSiteId(id);
}

std::optional<std::string> PanoramaViewer::SiteUrlFromInvocation(std::string_view text) {
    // An empty text means that there was no invocation, so it is not logged as an error.
    if (text.empty()) return std::nullopt;
    std::string_view rest = text;
    if (StartsWithNoCase(rest, INVOCATION_SCHEME)) rest.remove_prefix(INVOCATION_SCHEME.size());
    if (rest.ends_with('/')) rest.remove_suffix(1);
    if (!IsSiteId(rest)) {
        Log("Invalid invocation URL; " + std::string(text));
        return std::nullopt;
    }
    return std::string(SERVER_URL) + std::string(ContentDownload::MOBILE_FOLDER) +
           std::string(SITE_FOLDER_PREFIX) + std::string(rest) + "/";
}

std::optional<std::string> PanoramaViewer::SiteUrlFromDir(std::string_view dir) {
    auto url = SiteFolderUrl(dir);
    if (!url) Log("Invalid page parameter dir; " + std::string(dir));
    return url;
}

std::optional<std::string> PanoramaViewer::SiteFolderUrl(std::string_view dir) {
    const auto refuse = []() -> std::optional<std::string> { return std::nullopt; };
    // No query, no fragment, and nothing that a URL cannot hold as it stands.
    const bool badChar = std::any_of(dir.begin(), dir.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as below the space, refusing UTF-8 names.
        return c == '?' || c == '#' || c == '\\' || static_cast<unsigned char>(c) <= ' ' || c == 0x7F;
    });
    if (dir.empty() || badChar) return refuse();

    std::string url;
    const size_t schemeEnd = dir.find("://");
    if (schemeEnd != std::string_view::npos) {
        const std::string scheme = platform::ToLowerAscii(dir.substr(0, schemeEnd));
        const std::string_view rest = dir.substr(schemeEnd + 3);
        const size_t pathStart = rest.find('/');
        if (pathStart == std::string_view::npos) return refuse();
        const std::string_view host = rest.substr(0, pathStart);
        if (scheme == "http" || scheme == "https") {
            if (host.empty()) return refuse();
        } else if (scheme != "file" || !host.empty()) {
            return refuse();
        }
        if (!IsSiteFolderPath(rest.substr(pathStart + 1))) return refuse();
        url = scheme + "://" + std::string(rest);
    } else {
        if (!IsSiteFolderPath(dir)) return refuse();
        std::filesystem::path folder(std::string{dir});
        if (folder.is_relative()) folder = LocalFolderBase() / folder;
        // Normalizing works on the text alone, so the folder need not exist. It folds "." segments
        // and doubled separators.
        url = "file://" + folder.lexically_normal().generic_string();
    }
    if (!url.ends_with('/')) url += '/';
    return url;
}

void PanoramaViewer::Init() {
    auto& s = shell;
    // Start-up runs once.
    if (!listeners.empty()) {
        platform::Stage::Unlisten(listeners.front());
        listeners.erase(listeners.begin());
    }
    // Rendering first: the GPU context arrives later.
    gpuInterfacePresent = platform::GpuInterfacePresent();
    embeddedInPage = PageParams::Has("bwin");
    SetUpRenderer();
    showIndicatorOnRequest = true;
    oneDecodePerFrame = true;
    s.headTracker = std::make_unique<SensorHeadTracker>();
    frameClock.emplace(platform::Stage::FrameRate());
    touchTracker.Init(this);
    // UI language: the system's, then a valid "lang".
    Localizer::state.language = LanguageOfCode(platform::SystemInfo::LanguageCode()).value_or(1);
    // A code outside the list changes nothing: the system's language stays, or 1 (English) where
    // the system's is not in the list either.
    if (const auto lang = PageParams::Get("lang")) {
        if (const auto language = LanguageOfCode(*lang)) Localizer::state.language = *language;
    }
    InstallContextMenu();
    // Must come before StartSiteOrMenu, which may clear the mapMode set here; showMapPage copies
    // the outcome only after both.
    TakeStartParameters();
    StartSiteOrMenu();
    EnterVrFromStartOption();
    showMapPage = mapMode;
    if (const auto bgr = PageParams::Get("bgr")) {
        if (IsLoadableUrl(*bgr)) {
            // Only starts the fetch; OnBackgroundLoaded gets the picture later.
            LoadBackgroundPicture(*bgr);
        } else {
            Log("Invalid page parameter bgr; " + *bgr);
        }
    }
    // Target and smoothed value start equal, so the smoothing has no distance to cover at first.
    // Values that the steps above left in these fields are overwritten.
    fovTarget = fovSmoothed = s.viewFov = breathBaseFov = FOV_DEFAULT;
    ListenToStage();
}

// The page parameters of the display modes, the system information and the storage permission.
void PanoramaViewer::TakeStartParameters() {
    auto& s = shell;
    if (PageParams::Has("map")) mapMode = true;
    if (PageParams::Has("deb")) s.showDebugOverlay = true;
    // Called after the "deb" test, because it passes that result on.
    platform::SetLogKeep(s.showDebugOverlay);
    // ListenToStage reads pageBridgeAllowed later and then offers the page no callbacks.
    if (PageParams::Has("nojava")) {
        pageBridgeAllowed = false;
        ContentDownload::state.preloadHandled = true;
    }
    if (const auto info = platform::Gyroscope::GetSystemInfo()) {
        // The URL is only stored here, not opened. An empty or invalid intent leaves
        // pendingSiteUrl unchanged.
        if (auto url = SiteUrlFromInvocation(info->intentData)) s.pendingSiteUrl = std::move(url);
        // Both conditions must hold: a running service on API level 23 is not enough, on 24 it is.
        if (info->vrServiceRunning && info->androidOsVersion >= DAYDREAM_MIN_API) {
            ViewerConfig::daydreamAvailable = true;
        }
    }
    platform::Gyroscope::GetExtWritePermission();
}

// A site folder at once, the menu (the app), or nothing (the page sends the site).
void PanoramaViewer::StartSiteOrMenu() {
    auto& s = shell;
    // Stays none for a missing dir and for a refused one, so both take the same way: the menu
    // without "lang", nothing with it.
    std::optional<std::string> dirUrl;
    if (const auto dir = PageParams::Get("dir")) dirUrl = SiteUrlFromDir(*dir);
    if (dirUrl) {
        OpenSite(*dirUrl);
    } else if (!PageParams::Has("lang")) {
        // A menu start overrides the "map" parameter, so Init shows no map page.
        mapMode = false;
        s.menu = std::make_unique<MenuScreen>();
        fovBreathingOn = false;
        // Without content hosts the installed demo sites are the content, every one of them stored, and
        // nothing contacts a network.
        if (!ContentDownload::state.serverHosts.empty()) {
            const std::string folder(ContentDownload::MOBILE_FOLDER);
            s.menu->SetBaseUrls(MemoryCardFolder(), std::string(SERVER_URL) + folder,
                                std::string(GSERVER_URL) + folder);
        } else {
            s.menu->SetBaseUrls(Catalogue::InstalledContentBase());
        }
        s.inMenu = true;
        startedInMenu = true;
    }
}

// The stage's events; the per-frame and draw events last, so that every other handler is in place first.
void PanoramaViewer::ListenToStage() {
    using platform::Stage;
    using platform::StageEvent;
    // Each id is kept so that the destructor can remove the handler; one left registered would
    // call into a freed viewer.
    listeners.push_back(Stage::Listen(StageEvent::Activate, [this] { OnActivate(); }));
    listeners.push_back(Stage::Listen(StageEvent::Deactivate, [this] { OnDeactivate(); }));
    listeners.push_back(Stage::Listen(StageEvent::Exiting, [this] { OnExiting(); }));
    (void)LockOrientation();
    listeners.push_back(
        Stage::ListenDisplayState([this](platform::DisplayState state) { OnFullScreenEvent(state); }));
    nominalFrameRate = Stage::FrameRate();
    listeners.push_back(
        Stage::ListenWheel([this](const platform::WheelEvent& event) { OnMouseWheel(event); }));
    listeners.push_back(Stage::ListenKeyDown([this](const platform::KeyEvent& event) { OnKeyDown(event); }));
    listeners.push_back(Stage::ListenKeyUp([this](const platform::KeyEvent& event) { OnKeyUp(event); }));
    // Needs both the parameter's consent and a page that has a bridge. The destructor withdraws
    // the callbacks whether or not they were offered.
    if (pageBridgeAllowed && PageBridgeAvailable()) OfferPageCallbacks();
    listeners.push_back(Stage::Listen(StageEvent::EnterFrame, [this] { OnEnterFrame(); }));
    listeners.push_back(Stage::Listen(StageEvent::Draw, [this] { Render(); }));
}

void PanoramaViewer::OnBackgroundLoaded(platform::Bitmap picture) {
    // Stored first, so that the overlay is drawn with the picture already in place.
    backgroundPicture = std::move(picture);
    DrawStartOverlay();
}

// With remember, the head's current pitch, roll and heading become the reference in `shell`;
// without it the earlier reference stays. The mode is copied into a string, so the caller's text
// need not outlive the call.
void PanoramaViewer::SetCameraMode(std::string_view mode, bool remember) {
    if (remember) {
        shell.headRefPitch = HeadTracker::state.pitch;
        shell.headRefRoll = HeadTracker::state.roll;
        shell.headRefHeading = HeadTracker::state.heading;
    }
    shell.cameraMode = std::string(mode);
}
