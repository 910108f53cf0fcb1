// The load banner of a site visit: its inputs (progress up to the target level, the visit's counters, the
// stream state, the network), its end timing, the rebuild only when an input changed, the bar and the
// kilobyte counter updated in place, the delete mark of an error banner, and the fetch started again when the
// network returns. Flat: a half-transparent box at the bottom; VR: a billboard in the panorama that shows the
// site's title once the scene is ready.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/PanoramaViewer.h"
#include "app/UserTexts.h"
#include "content/ContentDownload.h"
#include "platform/stage.h"
#include "content/FrameClock.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "render/PanoramaTile.h"
#include "ui/Localizer.h"
#include "ui/TextRenderer.h"
#include "viewer/ViewerConfig.h"

namespace {

// The hide delays run from the first update that finds the load complete; in VR, from the first
// one that also finds the scene ready. They are compared with FrameClock's `now`.
constexpr int FLAT_HIDE_DELAY_MS = 100;
constexpr int VR_HIDE_DELAY_MS = 3000;
constexpr int RECENT_ACTIVITY_MS = 2000;
constexpr int TOOLBAR_RELEASE_MS = 10000;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BORDER_DARKENING = 0x202020;
constexpr double BOX_ALPHA = 0.5;
constexpr double CORNER_RATIO = 0.7;
constexpr double VR_BANNER_DEGREES = 50;
constexpr double STEREO_DEPTH = 0.96;
// The bar's picture is two pixels wide and is stretched by scaleX. Every scale computed for the
// bar must therefore divide the wanted width by this value.
constexpr int BAR_PICTURE_WIDTH = 2;

bool Arabic() {
    return Localizer::state.language == Localizer::LANGUAGE_ARABIC;
}

// The text of the banner and whether Back then deletes the site's files; the first row that holds wins.
struct BannerText {
    std::string text;
    bool deleteOnBack = false;
};

// The order of the tests matters. A download waiting for the network is answered before the error
// rows, so losing the connection does not mark the site's files for deletion even when tiles have
// failed.
BannerText ChooseText(const LoadIndicatorState& in, bool serverError, bool vr, double progress) {
    const auto t = [](std::string_view text) { return Localizer::Translate(text); };
    if (in.downloading && in.waitingNetwork) return {t(CONFIRM_NO_INTERNET), false};
    if (in.downloading && in.errorShown) {
        return {t(serverError ? CONFIRM_CANT_LOAD_THE_DATA : CONFIRM_DOWNLOAD_ERROR), true};
    }
    if (in.downloading && in.allIdle) return {t(CONFIRM_CONNECTING) + "...", false};
    if (in.downloading) {
        std::string text = t(CONFIRM_DOWNLOADING);
        // VR has no bar, so the text carries the progress. The cast cuts the fraction off: 0.999
        // gives 99, and 100 appears only at full progress.
        if (vr) {
            text += " " + Localizer::Translate(std::to_string(static_cast<int>(100 * progress))) + " %";
        }
        return {text, false};
    }
    // Reached only when no downloaded file is counted, so the wording is about loading. An error
    // here still marks the files for deletion on Back.
    if (in.errorShown) return {t(CONFIRM_LOAD_ERROR), true};
    return {t(CONFIRM_LOADING), false};
}

// The site's title from the menu's title-bar texts, for the VR banner once the scene is ready.
std::string SiteTitle(const MenuScreen* menu) {
    if (menu == nullptr) return {};
    const std::string subTitle = Localizer::Translate(menu->subTitle);
    const std::string city = Localizer::Translate(menu->subTitleDetail);
    if (city.empty()) return subTitle;
    // Only the first line is in capitals, so the search below for the city as written normally
    // matches in the subtitle. With city "Paris" and subtitle "Museum (Paris)" the result is
    // "PARIS", a line break and "Museum".
    std::string title = Localizer::ToUpperCase(city) + "\n" + subTitle;
    for (const std::string& part : {" (" + city + ")", " of " + city}) {
        if (const size_t at = title.find(part); at != std::string::npos) title.erase(at, part.size());
    }
    const std::string item = Localizer::Translate(menu->subTitleItem);
    // The navigation leaves an empty text where no item was opened.
    if (!item.empty() && item != subTitle) title += "\n" + item;
    return title;
}

// The argument is a number of bytes despite its name. Anything from 1 to 1023 shows as 1 kB, so
// that a started download never reads 0; larger values round to the nearest: 1535 gives 1 and 1536
// gives 2.
std::string KilobyteText(double kB) {
    if (kB > 0 && kB < 1024) return "1 kB";
    return std::to_string(static_cast<long long>(std::floor((kB + 512) / 1024))) + " kB";
}

}  // namespace

// An answer supplied through the visit's owner calls takes precedence over the viewer's own check.
bool PanoramaViewer::VrSceneReadyNow() {
    const auto& answer = visit.ownerCalls.vrSceneReady;
    return answer ? answer() : IsVrSceneReady();
}

// The pointers are cleared because a null one is what tells the update and the build to create
// that view again. drawnIndicatorState is left alone, so the next banner can still take over the
// last colour.
void PanoramaViewer::RemoveLoadIndicator() {
    for (SpritePtr* view : {&visit.loadIndicator, &loadIndicatorBar, &loadIndicatorKbText}) {
        if (*view) GpuRenderer::RemoveView(*view, true);
        *view = nullptr;
    }
}

// The result lies between 0 and 1, and is 0 while there is no tile table. In VR with no adjusted
// parameter and no downloaded files, it is the share of the drawn level's tiles that are composed,
// not the share whose bytes have arrived.
double PanoramaViewer::LoadProgress() {
    if (!HasTileTable()) return 0;
    if (GpuRenderer::vrMode && ViewerConfig::adjustedParameter.empty() && filesDownloaded == 0) {
        const int drawn = GpuRenderer::drawLevel;
        const TileList* tiles = drawn >= 0 ? LevelList(drawn) : nullptr;
        if (tiles == nullptr || tiles->empty()) return 0;
        int composed = 0;
        for (size_t slot = 0; slot < tiles->size(); ++slot) {
            if (GpuRenderer::IsTileComposed(drawn, static_cast<int>(slot))) ++composed;
        }
        return static_cast<double>(composed) / static_cast<double>(tiles->size());
    }
    // A lower level weighs a quarter of the level above it.
    double done = 0;
    double total = 0;
    // Example: level 0 has 4 tiles, all done, and level 1 has 16 with 8 done. Done is 4 * 0.25 + 8
    // = 9, total is 1 + 16 = 17, so the progress is about 0.53. A skipped level adds no tiles but
    // still quarters the sums below it.
    for (int level = 0; level <= targetLevel && level < visit.wholeLevelCount; ++level) {
        done *= 0.25;
        total *= 0.25;
        const TileList* tiles = LevelList(level);
        if (IsLevelSkipped(level) || tiles == nullptr) continue;
        if (level == currentLevel && currentLevelTiles) {
            // The tiles whose bytes are in: the renderer holds them once the visit has them.
            for (const auto& tile : *tiles) {
                if (tile->imageBytes || tile->bytesReceived || tile->shown) done += 1;
            }
        } else if (level < static_cast<int>(levelStats.size())) {
            done += levelStats[static_cast<size_t>(level)].tilesDone;
        }
        total += static_cast<double>(tiles->size());
    }
    // With no tiles counted the answer is 0, which also avoids a division by zero.
    return total > 0 ? std::min(1.0, done / total) : 0;
}

// Control runs in a fixed order: end timing, collecting the inputs, comparing them with the drawn
// state, building if there is no banner, then moving the bar. With `relayout` the banner is
// rebuilt even if no input changed.
void PanoramaViewer::UpdateLoadIndicator(bool relayout) {
    if (visit.loadIndicatorRebuild) {
        RemoveLoadIndicator();
        visit.loadIndicatorRebuild = false;
    }
    const bool vr = GpuRenderer::vrMode;
    const int now = FrameClock::state.now;
    double progress = LoadProgress();

    // The end: the finished banner stays a moment (in VR the title, once the scene is ready).
    int& hideTime = visit.loadIndicatorHideTime;
    // The exact comparison works because equal sums divide to exactly 1. hideTime is 0 before the
    // timing starts, then a deadline, then -1 when due. On the flat screen a load completed at
    // 5000 gets the deadline 5100, and the first update after that removes the banner.
    if (progress == 1) {
        if (hideTime == 0) {
            if (!vr)
                hideTime = now + FLAT_HIDE_DELAY_MS;
            else if (VrSceneReadyNow())
                hideTime = now + VR_HIDE_DELAY_MS;
        } else if (hideTime > 0 && hideTime < now) {
            hideTime = -1;
        }
    }
    if (progress == 1 && hideTime < 0) {
        if (visit.loadIndicator) {
            // Activity within the last 2 seconds is kept; an older time is set to 10 seconds ago.
            // At 20000, a last activity of 17000 becomes 10000.
            if (lastActivityTime < now - RECENT_ACTIVITY_MS) lastActivityTime = now - TOOLBAR_RELEASE_MS;
            // The downloaded files move to the local count, so `downloading` is false until
            // MakeSiteDownload counts another remote file.
            filesLocal += filesDownloaded;
            filesDownloaded = 0;
            RemoveLoadIndicator();
        }
        hideTime = 0;
        return;
    }

    // While loading the toolbar stays.
    if (toolbarHoldTime == maxBackButtonWait_Load) toolbarCountdown = toolbarHoldTime;
    lastActivityTime = now;

    // This is a sum of bytes. OnSiteStreamComplete adds a finished file's stored bytes to both
    // visit counters, so they cancel out here, and the levels' own counts are added below.
    double kB = static_cast<double>(visit.bytesDownloaded) - visit.bytesCopied;
    for (int level = 0; level < static_cast<int>(levelStats.size()); ++level) {
        if (IsLevelSkipped(level)) continue;
        SumLevelBytes(level);
        kB += levelStats[static_cast<size_t>(level)].bytesDownloaded;
    }
    // The true progress is kept because `progress` may be replaced by the wait progress below.
    // Otherwise, merely waiting for the server could count as progress when a red banner is about
    // to turn black.
    const double shownProgress = progress;
    // Before the first bytes of file 1000 the bar shows the wait, which also runs its time-out and fail-over.
    if (progress == 0 && kB == 0 && levelZeroStream != nullptr) progress = levelZeroStream->GetWaitProgress();

    // The inputs.
    LoadIndicatorState inputs;
    inputs.downloading = filesDownloaded > 0;
    inputs.waitingNetwork = inputs.downloading && shell.menu && !MenuScreen::state.networkAvailable;
    // This must be read before the build, which overwrites drawnIndicatorState with the new inputs
    // and so loses the earlier waiting state.
    const bool reconnected =
        drawnIndicatorState && drawnIndicatorState->waitingNetwork && !inputs.waitingNetwork;
    const int lastWhole = visit.wholeLevelCount - 1;
    inputs.errorShown = siteStreamState == DownloadState::ERROR_READ ||
                        siteStreamState == DownloadState::ERROR_SERVER ||
                        (lastWhole >= 0 && lastWhole < static_cast<int>(levelStats.size()) &&
                         levelStats[static_cast<size_t>(lastWhole)].tilesFailed > 0);
    inputs.allIdle = bytesLocal == 0 && visit.bytesDownloaded == 0;
    // The first update needs a state to compare with and to take the colour from.
    if (!drawnIndicatorState) drawnIndicatorState.emplace();
    const bool red = inputs.waitingNetwork || inputs.errorShown;
    // The colour is sticky: when the error or the wait ends, the banner keeps its drawn colour
    // until the tile check below clears it.
    inputs.indicatorColor = red ? ERROR_INDICATOR_COLOR : drawnIndicatorState->indicatorColor;
    inputs.progressValue = progress;
    inputs.vrSceneReady = vr && VrSceneReadyNow();

    // A red banner turns black once the view's visible tiles are all shown again.
    if (drawnIndicatorState->indicatorColor != 0) {
        CallScheduleTiles(currentLevelTiles);
        // Three things must hold: no visible tile is missing, real progress exists, and neither
        // the error nor the network wait still applies.
        if (missingVisibleTiles == 0 && shownProgress > 0 && !red) {
            inputs.indicatorColor = 0;
            if (!shell.activeDialog || shell.inMenu) RebuildToolbar(1);
        }
    }

    // Only a change of an input rebuilds the banner; on the flat screen progress alone moves the bar.
    const LoadIndicatorState& drawn = *drawnIndicatorState;
    const bool changed =
        relayout || drawn.downloading != inputs.downloading || drawn.errorShown != inputs.errorShown ||
        drawn.waitingNetwork != inputs.waitingNetwork || drawn.allIdle != inputs.allIdle ||
        drawn.indicatorColor != inputs.indicatorColor ||
        (vr && (drawn.vrSceneReady != inputs.vrSceneReady || drawn.progressValue != inputs.progressValue));
    // Removing the views is enough to trigger a rebuild, since a missing banner is built below.
    if (changed) RemoveLoadIndicator();

    RemoveLogo();
    // This also runs when nothing changed but no banner exists, for example while a dialog
    // suppresses an error banner. The banner then appears on the first update after the dialog has
    // closed.
    if (!visit.loadIndicator) BuildLoadIndicator(inputs, kB);
    UpdateLoadIndicatorBar(progress, kB);

    // The network is back: the failed tiles are cleared and the fetch starts again.
    if (reconnected) {
        // The build normally stores the new state, but returns before that if the box has no size.
        // Clearing the flag here keeps the next update from restarting the fetch again.
        if (drawnIndicatorState) drawnIndicatorState->waitingNetwork = false;
        ClearFailedTiles();
        // Without tiles for the current level there is nothing to resume, so the site is opened
        // from its start. With a local source, whole levels must be requested here, because
        // RequestNextTile sends no request for them.
        if (!currentLevelTiles) {
            ReopenSite();
        } else if (localSource && currentLevel < visit.wholeLevelCount) {
            CallRequestLevelFile(currentLevel);
        }
    }
}

void PanoramaViewer::BuildLoadIndicator(const LoadIndicatorState& inputs, double kB) {
    const bool vr = GpuRenderer::vrMode;
    MenuScreen* const menu = shell.menu.get();
    int vw = GpuRenderer::GetViewportWidth();
    int vh = GpuRenderer::GetViewportHeight();
    // The stage size stands in while the viewport has no size.
    if (vw <= 0 || vh <= 0) {
        vw = platform::Stage::Width();
        vh = platform::Stage::Height();
    }
    // Example for a flat 1600 by 900 view without a menu: the margin is 56.25, the box about 128.6
    // high and 1487.5 wide, and the text size about 42.9.
    const double m = std::min(vw, vh);
    double margin = m / 16;
    const double vrSize = ViewerConfig::vrMenuSizeSmall;
    double h = vr ? vrSize : m / 7;
    if (menu != nullptr) {
        margin = MenuScreen::state.sideMargin;
        if (!vr && menu->barHeight > 0) h = menu->barHeight * 0.8;
    }
    const double w = (vr ? vrSize : vw) - 2 * margin;
    const double f = vr ? vrSize / 20 : h / 3;
    const int pictureWidth = static_cast<int>(w);
    const int pictureHeight = static_cast<int>(h);
    // Returning before drawnIndicatorState is written leaves the change pending, so a later update
    // tries again.
    if (pictureWidth <= 0 || pictureHeight <= 0) return;

    platform::Bitmap picture(pictureWidth, pictureHeight);
    drawnIndicatorState = inputs;
    const bool red = inputs.waitingNetwork || inputs.errorShown;
    const int colour = inputs.indicatorColor;

    const BannerText chosen =
        ChooseText(inputs, siteStreamState == DownloadState::ERROR_SERVER, vr, inputs.progressValue);
    // Each build sets the mark afresh, so a banner without an error withdraws it. It is set even
    // if an open dialog keeps the banner from being shown; GoBack reads it.
    deleteOnBack = chosen.deleteOnBack;
    std::string text = chosen.text;
    indicatorDialogOpen = shell.activeDialog != nullptr;
    RemoveLoadIndicator();
    if (vr && inputs.progressValue == 1 && inputs.vrSceneReady) {
        text = SiteTitle(menu);
        // The title replaces the load text, so the files count as local from here on, as they do
        // when the banner is removed.
        filesLocal += filesDownloaded;
        filesDownloaded = 0;
    }
    loadIndicatorText = text;
    // An error while a dialog is open: the dialog speaks.
    if (red && indicatorDialogOpen) return;

    const bool arabic = Arabic();
    // The text is measured first because the bar's span depends on its width. The same arguments
    // are reused for drawing, so both passes work with the same size and width.
    DrawTextArgs measure;
    measure.text = text;
    measure.size = f;
    measure.width = static_cast<int>(w - 2 * f);
    measure.height = pictureHeight;
    measure.measureOnly = true;
    const double textWidth = TextRenderer::DrawText(measure).width;

    const double x = (vw - w) / 2;
    const double y = vr ? (vh - h) / 2 - ViewerConfig::leftViewportOffset - margin : vh - h - margin;
    // Left to right, the bar follows the text after a gap of f and ends f before the box's edge.
    // With x = 50, w = 1000, f = 40 and a text 300 wide, it runs from 430 to 1010. In Arabic the
    // text is on the right and the bar ends f / 2 before it.
    const double spanStart = arabic ? x + f : x + f + textWidth + f;
    const double spanEnd = arabic ? x + w - f - textWidth - f / 2 : x + w - f;
    const double barTop = y + (h - f) / 2 + 2;
    const bool withBar = !vr && !red;

    // The box first, so that the text lies over it at full strength.
    if (!vr) {
        // Only a black box with a menu gets an outline; a red one stands out by its fill.
        const double outline = menu != nullptr && colour == 0 ? MenuScreen::state.barLineWidth : 0;
        platform::Canvas canvas(picture);
        canvas.RoundRect(outline / 2, outline / 2, w - outline, h - outline, h * CORNER_RATIO);
        canvas.Fill(static_cast<uint32_t>(colour), BOX_ALPHA, outline > 0);
        if (outline > 0) {
            // The subtraction is capped at the colour's own value, so the unsigned number cannot
            // wrap: 0x505050 becomes 0x303030, and 0x101010 becomes 0.
            const uint32_t border =
                menu->overlayBorderColor - std::min(menu->overlayBorderColor, BORDER_DARKENING);
            canvas.Stroke(outline, border);
        }
        if (withBar && spanEnd > spanStart) {
            // The black track behind the bar is painted into the banner's picture, so the screen
            // coordinates are made relative to the box.
            canvas.Rect(spanStart - x, barTop - y, spanEnd - spanStart, f);
            canvas.Fill(0x000000);
        }
    }
    DrawTextArgs draw = measure;
    draw.target = &picture;
    draw.measureOnly = false;
    draw.offsetX = f;
    draw.valign = "center";
    draw.align = vr ? "center" : (arabic ? "right" : "left");
    // VR draws no box, so the text itself carries the error colour; on the flat screen the box
    // does.
    draw.color = vr && red ? static_cast<uint32_t>(ERROR_INDICATOR_COLOR) : WHITE;
    draw.glow = vr;
    (void)TextRenderer::DrawText(draw);

    SpritePtr banner = vr ? GpuRenderer::AddUiView(&picture) : GpuRenderer::AddSceneView(&picture);
    if (banner->texture) banner->texture->debugName = "downloadBgrImage";
    if (indicatorDialogOpen)
        (void)GpuRenderer::BringViewToFront(banner);
    else
        (void)GpuRenderer::MoveView(banner, 0);
    banner->x = x;
    banner->y = y;
    banner->glowPass = true;
    if (vr) {
        banner->onSphere = true;
        banner->SetAngularSize(VR_BANNER_DEGREES, VR_BANNER_DEGREES);
        // The sphere counts yaw the other way round from the view.
        banner->SetBillboardDirection(-shell.viewYaw, shell.viewPitch);
        banner->stereoDepth = visit.stereoPanorama ? STEREO_DEPTH : 1;
    }
    visit.loadIndicator = banner;

    if (withBar) {
        if (!loadIndicatorBar) {
            platform::Bitmap white(BAR_PICTURE_WIDTH, std::max(1, static_cast<int>(f)));
            white.Fill(0xFFFFFFFF);
            loadIndicatorBar = GpuRenderer::AddSceneView(&white);
            // The full width and right end are stored in the sprite, so UpdateLoadIndicatorBar can
            // move the bar without repeating the layout. The scale starts at 0 and is set by that
            // call right after the build.
            loadIndicatorBar->progressFullWidth = static_cast<int>(std::max(0.0, spanEnd - spanStart));
            loadIndicatorBar->progressAnchorX = static_cast<int>(spanEnd);
            loadIndicatorBar->scaleX = 0;
            loadIndicatorBar->x = arabic ? spanEnd : spanStart;
            loadIndicatorBar->y = barTop;
        }
        // The counter is created only during a build, and only once bytes have been counted.
        if (inputs.downloading && kB > 0 && !loadIndicatorKbText) {
            loadIndicatorKbText = GpuRenderer::CreateTextView(
                false, "Arial", 0.8 * f, static_cast<int>(6 * f), static_cast<int>(f), WHITE);
            if (loadIndicatorKbText) loadIndicatorKbText->y = barTop - 1;
        }
        if (indicatorDialogOpen) {
            for (const SpritePtr& view : {loadIndicatorBar, loadIndicatorKbText}) {
                if (view) (void)GpuRenderer::BringViewToFront(view);
            }
        }
    }
    GpuRenderer::needsRedraw = true;
}

// Both views are optional: a VR or red banner has neither, and this then does nothing.
void PanoramaViewer::UpdateLoadIndicatorBar(double progress, double kB) {
    const bool arabic = Arabic();
    SpritePtr& bar = loadIndicatorBar;
    if (loadIndicatorKbText && bar) {
        const std::string text = KilobyteText(kB);
        // Comparing the text first avoids measuring and redrawing when the rounded number is the
        // same.
        if (text != loadIndicatorKbText->text) {
            loadIndicatorKbText->text = text;
            const int t = loadIndicatorKbText->MeasureText();
            // The counter sits a quarter of the bar's height inside the far end. With the bar at
            // 400, a full width of 1000, a height of 40 and a text 80 wide, x is 1310. In Arabic
            // the left end is worked out from the anchor, because bar->x moves as the bar grows.
            loadIndicatorKbText->x = arabic
                                         ? bar->progressAnchorX - bar->progressFullWidth + bar->height / 4.0
                                         : bar->x + bar->progressFullWidth - t - bar->height / 4.0;
            GpuRenderer::needsRedraw = true;
        }
    }
    if (bar) {
        // At half progress and a full width of 300 the scale is 75, which makes the two-pixel
        // picture 150 wide.
        const double scale = progress * bar->progressFullWidth / BAR_PICTURE_WIDTH;
        if (scale != bar->scaleX) {
            // In Arabic the bar grows leftwards from the right end.
            if (arabic) bar->x = bar->progressAnchorX - scale * BAR_PICTURE_WIDTH;
            bar->scaleX = scale;
            GpuRenderer::needsRedraw = true;
        }
    }
}
