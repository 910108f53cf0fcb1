// Leaving a site: the back action (deleting what an error asked to delete, closing the visit, stepping the
// menu back or ending the app at its top level), closing a visit, opening the same site again from its start,
// and the VR button's feedback while the back key is held.
#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "menu/Catalogue.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "viewer/ViewerConfig.h"

namespace {

// How far the VR button moves while enlarged, as a part of its size, so that its centre stays put.
constexpr double VR_BUTTON_SHIFT = 0.15;

}  // namespace

bool PanoramaViewer::GoBack(bool keepSelection, bool afterBatch) {
    auto& calls = visit.ownerCalls;
    // Deleting comes first, while the open site's folder is still known.
    if (deleteOnBack) {
        deleteOnBack = false;
        if (calls.deleteDownloadedFiles)
            calls.deleteDownloadedFiles();
        else
            DeleteDownloadedFiles();
    }
    touchTracker.Reset();
    if (previewMode) return false;
    if (!startedInMenu) {
        if (calls.leaveFullscreen)
            calls.leaveFullscreen();
        else
            LeaveFullscreen();
        return false;
    }
    const bool menuWasShown = shell.inMenu;
    if (!shell.inMenu) {
        CloseSite(afterBatch);
        if (!GpuRenderer::vrMode) SetCameraMode(CAMERA_MODE_NONE);
    }
    if (MenuScreen::state.shownLevel > 0) {
        if (afterBatch) {
            if (shell.menu) shell.menu->leafOpen = false;
            MenuScreen::state.layoutDirty = true;
        } else if (calls.menuGoBack) {
            (void)calls.menuGoBack(keepSelection, menuWasShown);
        } else if (shell.menu) {
            (void)shell.menu->GoBack(keepSelection, menuWasShown);
        }
        return true;
    }
    // At the main menu the flat screen ends the app; in VR the key handling exits on a second press.
    if (!GpuRenderer::vrMode) {
        Catalogue::WriteSettingsFile(true);
        platform::Stage::RequestExit();
    }
    return false;
}

void PanoramaViewer::CloseSite(bool justFade) {
    auto& calls = visit.ownerCalls;
    SendUsageStatistics();
    if (shell.gpuActive) GpuRenderer::SetRotationNow(shell.uiRotation);
    if (shell.menu && shell.menu->animateTransitions) {
        if (calls.menuStartTransition)
            calls.menuStartTransition(false, justFade);
        else
            shell.menu->StartTransition(false, justFade);
    }

    // The site's overlays.
    visit.sunFlare.reset();
    RemoveStartLogo();
    RemoveStereoBadge();
    RemoveVrPointer();
    RemoveVrButtons();
    HideCloseButton();
    HideSoundButton();

    // The next header reads the map again.
    visit.mapHotspots.reset();
    Reset(false);
    // The reset keeps them when the visit never had a tile table (its first file failed); the visit ends
    // here.
    siteUrl.reset();
    startViewApplied = false;
    siteLocalDir.reset();
    shell.transitionState = std::string(TransitionState::IDLE);
    ViewerConfig::lensPreCorrection = false;
    ViewerConfig::forceFullColorTextures = false;

    if (soundChannel) soundChannel->Stop();
    soundChannel.reset();
    siteSound.reset();
    soundDownload.reset();
    if (soundPausedAtEnd) {
        soundPaused = false;
        soundPausedAtEnd = false;
    }

    if (!shell.inMenu) {
        shell.inMenu = true;
        if (shell.menu) shell.menu->UpdateNetworkListener();
    }
    if (shell.gpuActive) GpuRenderer::hidePanorama = true;
    platform::Stage::SetCursor(platform::CursorShape::Automatic);
    platform::Stage::ShowCursor(true);
    HidePanCursor();
    reopenSiteUrl.reset();
}

void PanoramaViewer::ReopenSite() {
    // After a level-0 failure siteUrl is forgotten; the kept folder URL still names the site.
    const std::optional<std::string> url = siteUrl ? siteUrl : reopenSiteUrl;
    if (!url) {
        Log("Unable to reopen the site; no site is open");
        return;
    }
    if (!previewMode && visit.bytesDownloaded > 0) SendUsageStatistics();
    siteUrl.reset();
    siteLocalDir.reset();
    visit.pendingArrivalFov = 0;
    OpenSite(*url);
}

void PanoramaViewer::ZoomVrButton(bool zoomIn) {
    const SpritePtr& button = MenuScreen::state.vrButton;
    if (!button) return;
    const double factor = shell.twinButtonZoomFactor;
    // Left and up, or with the VR view turned by 90 degrees right and up.
    const double dx = (GpuRenderer::viewRotated ? 1 : -1) * VR_BUTTON_SHIFT * button->width;
    const double dy = -VR_BUTTON_SHIFT * button->height;
    if (zoomIn) {
        if (button->scaleX == factor && button->scaleY == factor) return;
        button->scaleX = button->scaleY = factor;
        button->x += dx;
        button->y += dy;
    } else if (button->scaleX == factor) {
        button->scaleX = button->scaleY = 1;
        button->x -= dx;
        button->y -= dy;
    }
    GpuRenderer::needsRedraw = true;
}
