// The per-frame update, the draw event and the tile pump of the viewer.
#include <cmath>

#include "app/PanoramaViewer.h"
#include "content/ContentStorage.h"
#include "platform/log.h"
#include "platform/timers.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/DisplayErrorScreen.h"
#include "viewer/CardboardParams.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::Stage;

// The angle between two directions in degrees, 0..180.
double AngleDistance(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

// a moved by 360 toward b when they lie more than 180 apart.
double MovedToward(double a, double b) {
    if (a - b > 180) return a - 360;
    if (b - a > 180) return a + 360;
    return a;
}

bool IsHead(std::string_view mode) {
    return mode == PanoramaViewer::CAMERA_MODE_HEAD;
}

}  // namespace

void PanoramaViewer::DisposeActiveDialog() {
    if (!shell.activeDialog) return;
    shell.activeDialog->Dispose();
    shell.activeDialog.reset();
}

void PanoramaViewer::ShowDisplayError(const std::string& errorText) {
    shell.displayErrorText = DisplayErrorScreen::Message(errorText);
    Log(*shell.displayErrorText);
}

void PanoramaViewer::PlaceDisplayError() {
    auto& s = shell;
    if (!s.displayErrorText) return;
    // Without the GPU the message is an item of the stage's 2D list, over everything, presented by the stage.
    if (!s.displayErrorView) {
        s.displayErrorView = std::make_shared<platform::DisplayObject>();
        platform::DisplayList::Root()->AddChild(s.displayErrorView);
        Stage::ShowDisplayList(true);
    }
    const int width = Stage::Width();
    const int height = Stage::Height();
    const auto& shown = s.displayErrorView->bitmap;
    if (!shown || shown->Width() != width || shown->Height() != height) {
        s.displayErrorView->bitmap = std::make_shared<const platform::Bitmap>(
            DisplayErrorScreen::DrawFrame(width, height, *s.displayErrorText));
    }
}

void PanoramaViewer::OnEnterFrame() {
    auto& s = shell;
    // The mode at the frame's start holds for the whole frame, whatever its steps switch.
    const bool vrMode = GpuRenderer::vrMode;

    // The phone's own VR view draws while it runs.
    StepPhoneVrView();
    if (ViewerConfig::daydreamModeStarted) return;
    if (StepContextError()) return;
    if (HeadTracker::state.deviceTurn == -1) (void)LockOrientation();
    if (s.gpuActive && !GpuRenderer::HasContext()) return;

    StepInput();
    bool resized = StepHeartbeatAndResize();
    if (s.headTracker && s.headTracker->updatesEachFrame) StepUiRotation();
    StepRollAndHeadControl();
    StepOverlays(vrMode, resized);
    resized = StepMenuScreen(vrMode, resized);
    StepDialogResult(resized);
    StepVrErrorHold();
    if (s.inMenu) {
        EndMenuFrame(vrMode, resized);
        return;
    }
    StepPanoramaFrame(vrMode, resized);
}

bool PanoramaViewer::StepContextError() {
    auto& s = shell;
    if (!GpuRenderer::contextErrorText) return false;
    // The message stands alone, and the context is given up once.
    if (!s.displayErrorText) {
        ShowDisplayError(*GpuRenderer::contextErrorText);
        GpuRenderer::DisposeContext();
    }
    PlaceDisplayError();
    return true;
}

void PanoramaViewer::StepInput() {
    auto& s = shell;
    // Input waits while the menu navigates without having probed the network yet.
    const auto& menuState = MenuScreen::state;
    if (!menuState.netMonitor && menuState.levels) return;
    ProcessInput();
    if (s.pendingSiteUrl && MenuScreen::state.levels) {
        const std::string url = *s.pendingSiteUrl;
        OpenSiteFromMenu(url);
        s.pendingSiteUrl.reset();
    }
}

bool PanoramaViewer::StepHeartbeatAndResize() {
    auto& s = shell;
    // The menu sees one quiet frame in 31 as changed, so that its slow animations still advance.
    if (!GpuRenderer::needsRedraw) {
        if (++quietFrames > QUIET_FRAME_LIMIT) {
            quietFrames = 0;
            GpuRenderer::needsRedraw = true;
        }
    } else {
        quietFrames = 0;
    }
    bool resized = Stage::Width() != lastStageWidth || Stage::Height() != lastStageHeight;
    lastStageWidth = Stage::Width();
    lastStageHeight = Stage::Height();
    // A new context lays everything out again, as a new stage size does.
    if (s.gpuActive && GpuRenderer::contextCreated) {
        forceLayout = true;
        GpuRenderer::contextCreated = false;
    }
    if (forceLayout) {
        resized = true;
        forceLayout = false;
    }
    return resized;
}

void PanoramaViewer::StepOverlays(bool vrMode, bool resized) {
    auto& s = shell;
    // The log keeps its last lines for the debug overlay while it is on.
    platform::SetLogKeep(s.showDebugOverlay);
    if (vrMode && !ViewerConfig::adjustedParameter.empty()) {
        if (s.overlayTextView) (void)GpuRenderer::BringViewToFront(s.overlayTextView);
    } else if (s.showDebugOverlay) {
        if (s.headTracker) s.headTracker->measureRates = true;
        if (resized || FrameClock::state.changed || !s.overlayTextView) UpdateOverlayText();
        if (s.overlayTextView) (void)GpuRenderer::BringViewToFront(s.overlayTextView);
    } else if (s.overlayTextView) {
        GpuRenderer::RemoveView(s.overlayTextView, true);
        s.overlayTextView = nullptr;
    }
}

bool PanoramaViewer::StepMenuScreen(bool vrMode, bool resized) {
    auto& s = shell;
    if (s.inMenu) {
        GpuRenderer::hidePanorama = true;
        GpuRenderer::whiteFade = 0;
        if (s.gpuActive && wantGpu && GpuRenderer::EnsureBackBufferSize()) {
            // A finished rotation lays the menu out again.
            if (!resized) resized = GpuRenderer::AnimateRotation(s.uiRotation);
            if (s.menu) (void)s.menu->OnEnterFrame(resized);
            Stage::RequestDraw();
            GpuRenderer::needsRedraw = false;
        }
        if (s.menu && s.menu->leafOpen) OpenSiteFromMenu(s.menu->GetOpenSiteUrl());
    } else if (vrMode && s.menu) {
        s.menu->FadeVrButton();
    }
    // A menu-state line asked for in a frame without a menu step is printed here.
    if (s.menu) s.menu->AnswerStateRequests();
    return resized;
}

void PanoramaViewer::EndMenuFrame(bool vrMode, bool resized) {
    if (!vrMode) RemoveLoadIndicator();
    if (resized) {
        RemoveVrPointer();
        RemoveVrButtons();
    }
}

void PanoramaViewer::StepPanoramaFrame(bool vrMode, bool resized) {
    auto& s = shell;
    if (!ViewerConfig::adjustedParameter.empty()) RemoveLoadIndicator();
    if (resized) StepResizedPanorama();

    // In VR the field of view is the viewer's.
    if (vrMode) {
        fovTarget = fovSmoothed = s.viewFov = ViewerConfig::angularHeight;
        if (shownLevel == 0 || GpuRenderer::missingTiles > 0 || visit.vrViewChanged) {
            UpdateLevelForFov(s.viewFov, fovBreath, fovTarget);
        }
    }

    if (visit.loadIndicator || visit.loadIndicatorRebuild) {
        // A rotation change lays the banner out in the flat view step, once the renderer has the rotation.
        NoteCall("UpdateLoadIndicator", 0);
        UpdateLoadIndicator(false);
        if (vrMode && visit.loadIndicator && s.vrZoom == 1) visit.loadIndicator->visible = false;
    }

    if (vrMode) {
        // The gaze pointer and the site buttons wait for a scene worth pointing at.
        if (visit.loadIndicator && !IsVrSceneReady()) {
            RemoveVrPointer();
            HideVrButtons();
        }
        if (!s.inMenu && s.menu && MenuScreen::state.vrButton) UpdateToolbarFade(resized);
        if (visit.hotspotCount > 0 && s.showHotspots) AnimateHotspots();
    } else {
        FlatViewStep(resized);
    }

    // Every panorama frame is drawn.
    Stage::RequestDraw();
    s.lastUiRotation = s.uiRotation;
}

void PanoramaViewer::StepRollAndHeadControl() {
    auto& s = shell;
    const auto& head = HeadTracker::state;
    if (!s.headTracker || !s.headTracker->HasOrientation()) {
        s.roll = s.uiRotation;
    } else {
        if (std::isnan(s.headRefPitch)) {
            s.headRefPitch = head.pitch;
            s.headRefRoll = head.roll;
            s.headRefHeading = head.heading;
        }
        const double dP = AngleDistance(head.pitch, s.headRefPitch);
        const double dR = AngleDistance(head.roll, s.headRefRoll);
        const double dH = AngleDistance(head.heading, s.headRefHeading);
        indicatorDialogOpen = s.activeDialog != nullptr;
        const bool vrMode = GpuRenderer::vrMode;
        if ((!s.inMenu && !s.activeDialog) || vrMode) {
            const bool moved = dP > HEAD_MOVE_SWITCH || dR > HEAD_MOVE_SWITCH || dH > HEAD_MOVE_SWITCH;
            if ((!motionLock || vrMode) && s.transitionState == TransitionState::IDLE && !s.pointerDown &&
                moved && head.pitch > HEAD_MOVE_MIN_PITCH) {
                SetCameraMode(CAMERA_MODE_HEAD);
                s.headRefPitch = head.pitch;
                s.headRefRoll = head.roll;
                s.headRefHeading = head.heading;
            } else {
                // The reference follows slow turns, so that only a deliberate movement switches.
                const double p = FrameClock::state.framePeriod;
                s.headRefHeading = MovedToward(s.headRefHeading, head.heading);
                s.headRefHeading = p * head.heading + (1 - p) * s.headRefHeading;
            }
        }
    }
    const bool fingerRestsInHeadMode =
        IsHead(touchTracker.modeAtTouchStart) && !touchTracker.moved && touchTracker.slotA.touchId != -1;
    if (!ContentStorage::state.batchDownloadActive && (IsHead(s.cameraMode) || fingerRestsInHeadMode)) {
        s.roll = head.roll;
    } else if (s.roll != s.uiRotation) {
        s.roll = MovedToward(s.roll, s.uiRotation);
        s.roll = 0.8 * s.roll + 0.2 * s.uiRotation;
    }
}

void PanoramaViewer::StepDialogResult(bool resized) {
    auto& s = shell;
    if (!s.activeDialog) return;
    if (resized) s.activeDialog->Layout();
    MessageDialog* const dialog = s.activeDialog.get();
    // Disposes the answered dialog, unless what ran meanwhile already replaced it.
    const auto disposeAnswered = [dialog, this] {
        if (shell.activeDialog.get() == dialog) DisposeActiveDialog();
    };

    if (!dialog->HasOkButton()) {
        if (ContentStorage::state.batchDownloadActive) {
            const bool goesOn = BatchDownloadStep();
            if (!goesOn || (s.activeDialog.get() == dialog && dialog->result)) {
                visit.groupBytes += visit.bytesDownloaded;
                ContentStorage::state.batchDownloadActive = false;
                if (s.menu) {
                    s.menu->SyncDownloadMarks();
                    s.menu->SetDownloadHighlight(false);
                }
                disposeAnswered();
                SetSystemIdleMode(false);
                (void)GoBack(false, true);
            }
        } else if (dialog->result) {
            disposeAnswered();
            if (!s.inMenu) (void)GoBack();
        }
        return;
    }

    if (!dialog->result) return;
    if (s.menu) s.menu->SetTrashHighlight(false);
    if (*dialog->result == MessageDialog::OK) {
        if (dialog->purpose == MessageDialog::BEFORE_VIEWER_TRASH) {
            // The first entry goes only when there is one: an empty list stays empty.
            auto& list = ViewerConfig::currentViewer == ViewerConfig::VIEWER_DEFAULT
                             ? CardboardParams::scannedViewers
                             : CardboardParams::savedViewers;
            if (!list.empty()) list.erase(list.begin());
            ViewerConfig::SelectViewer(ViewerConfig::VIEWER_CUSTOM);
            ViewerConfig::ExportToProfile(false, false);
            MenuScreen::RebuildViewerItems(false);
            RebuildToolbar(shownLevel);
        } else {
            deleteOnBack = true;
            (void)GoBack();
        }
    }
    disposeAnswered();
}

void PanoramaViewer::StepVrErrorHold() {
    auto& s = shell;
    if (!GpuRenderer::vrMode) {
        vrErrorSince = 0;
        if (s.headBendHint) {
            GpuRenderer::RemoveView(s.headBendHint, true);
            s.headBendHint = nullptr;
        }
        return;
    }
    const bool errorBanner = visit.loadIndicator && drawnIndicatorState &&
                             drawnIndicatorState->indicatorColor == ERROR_INDICATOR_COLOR;
    if (!s.activeDialog && !errorBanner) {
        vrErrorSince = 0;
        return;
    }
    const int now = FrameClock::state.now;
    if (vrErrorSince == 0) {
        vrErrorSince = now;
    } else if (now - vrErrorSince > vrErrorHold) {
        DisposeActiveDialog();
        if (visit.loadIndicator) RemoveLoadIndicator();
        (void)GoBack();
        // A dialog or banner that comes after the way back gets its own hold.
        vrErrorSince = 0;
    }
}

void PanoramaViewer::StepResizedPanorama() {
    auto& s = shell;
    currentPointer.reset();
    if (mapMode) showMapPage = !IsFullScreen();
    if (pageBridgeAllowed && PageBridgeAvailable()) {
        CallPage("SetPlumeMode", platform::PageArgs{IsFullScreen()});
    }
    if (!wantGpu) SetUpDisplayListRenderer();
    if (!levels.empty()) {
        ComputeMinFov();
        if (fovTarget < minFov) fovTarget = minFov;
    }
    if (!startedInMenu && HasTitleBar()) BuildTitleBar();
    if (startOverlayView) {
        GpuRenderer::RemoveView(startOverlayView, true);
        startOverlayView = nullptr;
    }
    MakeCloseButton();
    if (!showMapPage) {
        soundButton.reset();  // made again at the new size when next shown
        if (!startedInMenu && closeButton) {
            closeButton->sprite->x = Stage::Width() - closeButton->Width();
            closeButton->sprite->y = 0.1 * closeButton->Height();
        }
    } else {
        HideCloseButton();
    }
    if (s.gpuActive) (void)GpuRenderer::EnsureBackBufferSize();
}

void PanoramaViewer::Render() {
    auto& s = shell;
    const bool vrMode = GpuRenderer::vrMode;
    // The phone's own VR view draws.
    if (ViewerConfig::currentViewer == ViewerConfig::VIEWER_DAYDREAM_MODE && vrMode) return;
    FrameClock::MarkFrameStart();
    if (s.headTracker && s.headTracker->updatesEachFrame) s.headTracker->Update();

    // In VR the head drives the view, and the layout flips when the phone is turned upside down.
    if (vrMode) {
        const auto& head = HeadTracker::state;
        fovSmoothed = s.viewFov = ViewerConfig::angularHeight;
        if (IsHead(s.cameraMode)) {
            pitchTarget = pitchSmoothed = s.viewPitch = head.pitch;
            yawTarget += head.headingDelta;
            yawSmoothed = s.viewYaw = yawTarget;
            s.roll = head.roll;

            const double screenRoll = ViewerConfig::screenRoll;
            double r = s.roll - screenRoll;
            while (r > 90) r -= 180;
            while (r < -90) r += 180;
            if (!s.lockScreenRotate && head.pitch >= -45 && head.pitch <= 45 && r >= -45 && r <= 45) {
                const bool portrait = screenRoll == 90 || screenRoll == -90;
                const bool flipped = portrait ? s.roll < 0 : (s.roll < -90 || s.roll > 90);
                if (flipped != ViewerConfig::landscapeFlipped) {
                    ViewerConfig::landscapeFlipped = !ViewerConfig::landscapeFlipped;
                    GpuRenderer::SetScreenSize(GpuRenderer::screenWidth, GpuRenderer::screenHeight);
                    PlaceVrPointer();
                    RebuildToolbar(shownLevel);
                }
            }
        }
        GpuRenderer::rotation =
            ViewerConfig::landscapeFlipped ? ViewerConfig::screenRoll - 180 : ViewerConfig::screenRoll;
        if (!IsHead(s.cameraMode)) s.roll = GpuRenderer::rotation;
    }

    // In VR sleep the goggle button stays visible and plain.
    if (s.sleepMode && s.menu && MenuScreen::state.vrButton) {
        s.menu->SetVrHighlight(false);
        MenuScreen::state.vrButton->alpha = 1;
    }

    // The frame itself, then the tiles; the yaw is handed over negated.
    if (wantGpu) {
        GpuRenderer::Render(shownLevel, s.viewFov + fovBreath, -s.viewYaw, s.viewPitch, s.roll);
    } else {
        // The stage presents its 2D list at the end of this turn; the clock ticks with that present.
        FrameClock::state.presentTime = platform::Milliseconds();
        FrameClock::state.frameCallCount = 0;
        FrameClock::Update();
    }
    PumpTiles();
    GpuRenderer::needsRedraw = false;
}

void PanoramaViewer::PumpTiles() {
    if (currentLevelTiles) {
        const bool haveStats = currentLevel >= 0 && currentLevel < static_cast<int>(levelStats.size());
        if (haveStats) {
            const auto& stats = levelStats[static_cast<size_t>(currentLevel)];
            if (stats.tilesDone + stats.tilesFailed >= static_cast<int>(currentLevelTiles->size())) return;
        }
    }
    int passes = (shell.gpuActive && GpuRenderer::transitionSnapshot) ? 0 : GpuRenderer::segmentCount;
    if (const auto& back = MenuScreen::state.backButton) {
        // While the back button fades in, the fade gets the frame time.
        if (back->alpha > 0 && back->alpha < shell.toolbarIdleLevel) passes = tilesWanted > 0 ? 1 : 2;
    }
    for (int i = 0; i < passes; ++i) {
        if (!ScheduleTiles(currentLevelTiles)) break;
    }
    while (requestsInFlight < 1 && tilesWanted > 0 && levelFilesInFlight == 0 && RequestNextTile() != 0) {
    }
}
