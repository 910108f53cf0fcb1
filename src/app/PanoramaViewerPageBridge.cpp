// The page bridge of the web embedding (the callbacks the page calls, the page functions the viewer calls),
// the full-screen operations, the close and sound buttons, and the context menu made again on every change
// of the display state. Page calls go by name with typed arguments; nothing the page sends is run, and a
// site folder URL from the page passes the same check as the "dir" parameter before it is kept or opened.
#include <cmath>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "platform/context_menu.h"
#include "platform/log.h"
#include "platform/page_bridge.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Localizer.h"
#include "ui/NumberText.h"

namespace {

using platform::PageBridge;
using platform::PageValueKind;

// One string holds the tooltip's text for several languages, separated by semicolons;
// MakeCloseButton hands it whole to Localizer::Translate.
constexpr std::string_view CLOSE_TOOLTIP = "Kapat;Close;أغلق;Fermer;Cerrar";
// Set on the button's sprite, not in the picture, so the white fill and the black outline fade
// together.
constexpr double CLOSE_BUTTON_ALPHA = 0.4;
// The title bar and the start logo follow full screen after this many ms.
constexpr int FULL_SCREEN_TITLE_DELAY = 500;

}  // namespace

bool PanoramaViewer::PageBridgeAvailable() {
    return PageBridge::Available();
}

void PanoramaViewer::CallPage(std::string_view name, const platform::PageArgs& args,
                              platform::PageBridge::AnswerHandler answer) {
    PageBridge::Call(name, args, std::move(answer));
}

// Unpacks each PageArgument variant to its held value, so the bridge gets typed values in the
// order given. This overload passes no answer handler.
void PanoramaViewer::CallPage(const std::string& function, const std::vector<PageArgument>& args) {
    platform::PageArgs values;
    for (const PageArgument& arg : args) std::visit([&values](const auto& value) { values.emplace_back(value); }, arg);
    PageBridge::Call(function, values);
}

// Each list of kinds must match the std::get calls of its handler in order and type, since
// std::get throws on another alternative. The handlers hold a bare this, so WithdrawPageCallbacks
// has to run before the viewer is destroyed.
void PanoramaViewer::OfferPageCallbacks() {
    PageBridge::Offer(std::string(PAGE_SEND_TO_PLUME), {PageValueKind::Text, PageValueKind::Boolean},
                      [this](const platform::PageArgs& args) {
                          OnSendToPlume(std::get<std::string>(args[0]), std::get<bool>(args[1]));
                      });
    PageBridge::Offer(std::string(PAGE_SET_SPOT),
                      {PageValueKind::Number, PageValueKind::Number, PageValueKind::Number,
                       PageValueKind::Number, PageValueKind::Boolean},
                      [this](const platform::PageArgs& args) {
                          // Page numbers arrive as doubles, while the spot is kept in whole
                          // numbers.
                          const auto whole = [&args](size_t i) { return NumberText::ToInt(std::get<double>(args[i])); };
                          OnSetSpotBackgroundCoord(whole(0), whole(1), whole(2), whole(3), std::get<bool>(args[4]));
                      });
}

void PanoramaViewer::WithdrawPageCallbacks() {
    PageBridge::Withdraw(PAGE_SEND_TO_PLUME);
    PageBridge::Withdraw(PAGE_SET_SPOT);
}

// The URL alone is not enough: with no bytes, local or downloaded, the site does not count as
// open, so asking for it again starts it afresh.
bool PanoramaViewer::IsOpenSite(std::string_view url) const {
    return siteUrl == url && bytesLocal + visit.bytesDownloaded > 0;
}

void PanoramaViewer::LeaveForSite(const std::string& url) {
    // The open site with its bytes goes on: a new visit would forget them.
    if (IsOpenSite(url)) return;
    // The statistics go out before the Reset, while the visit's byte count still stands; a visit
    // that downloaded nothing sends none.
    if (visit.bytesDownloaded > 0) SendUsageStatistics();
    Reset(false);
    visit.pendingArrivalFov = 0;
    OpenSite(url);
}

// With onlyRemember the folder waits in shell.pendingSiteUrl until EnterFullscreen takes it, and a
// later call replaces it; otherwise the viewer changes site at once. Both paths use the folder
// that SiteFolderUrl returned, not the page's own text.
void PanoramaViewer::OnSendToPlume(const std::string& url, bool onlyRemember) {
    if (!pageBridgeAllowed) {
        Log("Page bridge: call under nojava; " + std::string(PAGE_SEND_TO_PLUME));
        return;
    }
    const std::optional<std::string> folder = SiteFolderUrl(url);
    if (!folder) {
        Log("Invalid page call SendToPlume; " + url);
        return;
    }
    if (onlyRemember) {
        shell.pendingSiteUrl = *folder;
        DrawStartOverlay();
        return;
    }
    LeaveForSite(*folder);
}

void PanoramaViewer::OnSetSpotBackgroundCoord(int x, int y, int width, int height, bool) {
    if (!pageBridgeAllowed) {
        Log("Page bridge: call under nojava; " + std::string(PAGE_SET_SPOT));
        return;
    }
    // A negative x or y drops the whole call, so the earlier spot stays as it was.
    if (x < 0 || y < 0) return;
    spotX = x;
    spotY = y;
    spotWidth = width;
    spotHeight = height;
    DrawStartOverlay();
}

void PanoramaViewer::EnterFullscreen() {
    if (IsFullScreen()) return;
    if (pageBridgeAllowed && PageBridgeAvailable()) CallPage("PlumeMoveBack", platform::PageArgs{true});
    if (shell.pendingSiteUrl) {
        // Copied before the reset: a reference into the optional would dangle. The reset makes the
        // remembered site open once, so the next entry only restarts the sound.
        const std::string url = *shell.pendingSiteUrl;
        shell.pendingSiteUrl.reset();
        LeaveForSite(url);
    } else {
        RestartSound();
    }
    // Must come before SetDisplayState, because OnEnterFullscreen returns at once when the screen
    // is already full.
    OnEnterFullscreen();
    if (!SetDisplayState(platform::DisplayState::FullScreen)) {
        // The platform's words, as they came: an argument of the call, never part of a script.
        if (PageBridgeAvailable()) CallPage("alert", platform::PageArgs{platform::Stage::DisplayStateRefusal()});
        return;
    }
    if (!startedInMenu) {
        BuildTitleBar();
        // Both times are moments on the frame clock: at now = 12000 the title bar and the logo are
        // due at 12500.
        titleShowTime = logoShowTime = FrameClock::state.now + FULL_SCREEN_TITLE_DELAY;
    }
}

void PanoramaViewer::OnEnterFullscreen() {
    if (IsFullScreen()) return;
    if (startOverlayView) {
        GpuRenderer::RemoveView(startOverlayView, true);
        // Cleared so that a later entry does not remove the same view twice.
        startOverlayView = nullptr;
    }
    if (shell.gpuActive) {
        // A renderer already running is only cleared; one is set up here only if it is wanted and
        // not yet active.
        GpuRenderer::ClearScreen();
    } else if (wantGpu) {
        SetUpRenderer();
    }
}

void PanoramaViewer::ToggleFullscreen() {
    if (!IsFullScreen()) {
        EnterFullscreen();
    } else {
        (void)SetDisplayState(platform::DisplayState::Normal);
    }
}

void PanoramaViewer::LeaveFullscreen() {
    if (IsFullScreen()) (void)SetDisplayState(platform::DisplayState::Normal);
}

void PanoramaViewer::OnCloseButton() {
    LeaveFullscreen();
}

// Returns true only when the release hit the button and was used up here. The null check comes
// first because the position and height helpers dereference closeButton. A release that misses
// still makes the button visible. The edges don't count: with left 100 and itemWidth 40, x must
// lie strictly between 100 and 140.
bool PanoramaViewer::CloseButtonRelease(double x, double y) {
    if (startedInMenu || !closeButton || showMapPage || !IsFullScreen()) return false;
    ShowCloseButton();
    const auto [left, top] = CloseButtonPosition();
    const bool inside = x > left && x < left + closeButton->itemWidth && y > top && y < top + CloseButtonHeight();
    if (!inside) return false;
    OnCloseButton();
    return true;
}

void PanoramaViewer::OnSoundButton() {
    ToggleSound();
}

// The cross scales with the stage width, but its margins are fixed. For a width of 1500, u is 10
// and v is 6.5, so the cross measures 30 by 19.5 and the bitmap 45 by 40 (39.5 rounded up). The
// shift by (5, 10) leaves at least 10 pixels free on the right and below.
platform::Bitmap PanoramaViewer::CloseButtonPicture(int stageWidth) {
    const double u = 20.0 * stageWidth / 3000;
    const double v = 13.0 * stageWidth / 3000;
    platform::Bitmap picture(static_cast<int>(std::ceil(3 * u + 15)), static_cast<int>(std::ceil(3 * v + 20)));
    platform::Canvas canvas(picture);
    canvas.Translate(5, 10);
    // One closed outline, clockwise from the top left corner; the points at 1.5 * u or 1.5 * v are
    // the four inner notches between the arms.
    const platform::Point outline[] = {{0, 0},           {u, 0},          {1.5 * u, 0.75 * v}, {2 * u, 0},
                                       {3 * u, 0},       {2 * u, 1.5 * v}, {3 * u, 3 * v},      {2 * u, 3 * v},
                                       {1.5 * u, 2.25 * v}, {u, 3 * v},    {0, 3 * v},          {u, 1.5 * v}};
    canvas.Polygon(outline);
    canvas.Fill(0xFFFFFF, 1, true);
    canvas.Stroke(1, 0x000000);
    return picture;
}

// Hides the sound button too, whereas ShowCloseButton brings back the close button alone.
void PanoramaViewer::HideCloseButton() {
    if (closeButton) SetCloseButtonVisible(false);
    HideSoundButton();
}

void PanoramaViewer::OnFullScreenEvent(platform::DisplayState) {
    InstallContextMenu();
}

// The new menu is hooked up before the last line destroys the old one, so the root sprite's
// pointer does not dangle in between. Moving the unique_ptr leaves the menu's address unchanged.
void PanoramaViewer::InstallContextMenu() {
    auto menu = std::make_unique<DesktopContextMenu>();
    menu->app = this;
    if (shell.rootSprite != nullptr) shell.rootSprite->contextMenu = menu.get();
    platform::ContextMenus::Attach(menu->contextMenu);
    desktopContextMenu = std::move(menu);
}

// The picture takes the stage width of this moment, so a later change of width needs another call.
// The new button starts hidden until ShowCloseButton.
void PanoramaViewer::MakeCloseButton() {
    // The old button's node leaves the viewer's container with it.
    closeButton.reset();
    auto picture = std::make_shared<const platform::Bitmap>(CloseButtonPicture(platform::Stage::Width()));
    closeButton = std::make_unique<TooltipButton>();
    closeButtonView = std::make_shared<platform::DisplayObject>();
    closeButtonView->bitmap = std::move(picture);
    closeButton->sprite->AddChild(closeButtonView);
    closeButton->sprite->alpha = CLOSE_BUTTON_ALPHA;
    closeButton->sprite->visible = false;
    closeButton->SetTooltip(Localizer::Translate(CLOSE_TOOLTIP));
    viewerSprite->AddChild(closeButton->sprite);
}

void PanoramaViewer::ShowCloseButton() {
    if (closeButton) SetCloseButtonVisible(true);
}

void PanoramaViewer::SetCloseButtonVisible(bool shown) {
    if (closeButton) closeButton->sprite->visible = shown;
}

// Needs an existing closeButton, as does CloseButtonHeight; the caller checks.
std::pair<double, double> PanoramaViewer::CloseButtonPosition() const {
    return {closeButton->sprite->x, closeButton->sprite->y};
}

double PanoramaViewer::CloseButtonHeight() const {
    return closeButton->itemHeight;
}
