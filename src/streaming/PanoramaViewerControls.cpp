// The small controls of an open panorama: the hand-off of the site's state to the menu's toolbar, the stereo
// badge's place on the flat screen, the pan cursor in either of its two forms, and the hover test of the flat
// screen's own buttons.
#include <algorithm>
#include <cmath>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"

namespace {

constexpr double BADGE_TOP = 30;         // times the badge's scale
constexpr double BADGE_BELOW_BACK = 10;  // pixels between the back button and the badge
constexpr double BADGE_SLIDE_RATE = 2;   // of the distance per second
constexpr double HOVERED_ALPHA = 0.8;
constexpr double RESTING_ALPHA = 0.4;

}  // namespace

void PanoramaViewer::RebuildToolbar(int level, bool reselect) {
    auto& calls = visit.ownerCalls;
    if (siteUrl) {
        const bool found = calls.selectSite ? calls.selectSite(*siteUrl, reselect)
                                            : (shell.menu && shell.menu->SelectSite(*siteUrl, reselect));
        // The menu does not know the site: the map is read again with the next header.
        if (!found) visit.mapHotspots.reset();
    }
    const int soundState = !soundChannel ? -1 : (soundPaused ? 1 : 0);
    const int cameraState = motionLock ? 1 : 0;
    if (calls.buildToolbar)
        calls.buildToolbar(level, soundState, cameraState);
    else if (shell.menu)
        shell.menu->BuildToolbar(level, soundState, cameraState);
    toolbarBuiltLevel = level;
}

void PanoramaViewer::UpdateStereoBadge() {
    if (!visit.stereoBadge && stereoBadgeBitmap && stereoBadgeBitmap->bitmap && wantGpu && shell.gpuActive) {
        SetStereoBadge(*stereoBadgeBitmap->bitmap);
    }
    const SpritePtr& badge = visit.stereoBadge;
    if (!badge) return;
    // With the GPU renderer the start logo has no 2D picture that could cover the badge.
    bool shown = true;
    const double top = std::round(BADGE_TOP * badge->scaleY);
    double y = badge->y;
    if (y > top) y = std::max(top, y - (y - top) * FrameClock::state.framePeriod * BADGE_SLIDE_RATE);
    const SpritePtr& back = MenuScreen::state.backButton;
    if (back && back->alpha > 0) {
        y = std::max(y, back->y + back->height + BADGE_BELOW_BACK);
    } else if (!GpuRenderer::anaglyphMode) {
        shown = false;
    }
    if (shown != badge->visible || y != badge->y) GpuRenderer::needsRedraw = true;
    badge->visible = shown;
    badge->y = y;
}

void PanoramaViewer::ShowPanCursor() {
    if (panCursorBitmap) panCursorBitmap->visible = !shell.gpuActive;
    if (panCursorView) panCursorView->visible = shell.gpuActive;
}

void PanoramaViewer::HidePanCursor() {
    if (panCursorBitmap) {
        panCursorBitmap->visible = false;
        if (shell.gpuActive) {
            if (platform::DisplayObject* parent = panCursorBitmap->Parent())
                parent->RemoveChild(panCursorBitmap.get());
            panCursorBitmap = nullptr;
        }
    }
    if (panCursorView) panCursorView->visible = false;
}

bool PanoramaViewer::IsPanCursorShown() {
    if (panCursorBitmap) return panCursorBitmap->visible;
    return panCursorView && panCursorView->visible;
}

bool PanoramaViewer::HasPanCursor() {
    if (panCursorBitmap) return !shell.gpuActive;
    return panCursorView && shell.gpuActive;
}

void PanoramaViewer::MovePanCursor(double x, double y) {
    if (panCursorBitmap) {
        panCursorBitmap->x = x;
        panCursorBitmap->y = y;
    }
    if (panCursorView) {
        panCursorView->x = x;
        panCursorView->y = y;
    }
}

void PanoramaViewer::RotatePanCursor(double degrees) {
    if (panCursorBitmap) panCursorBitmap->rotationZ = degrees;
    if (panCursorView) panCursorView->rotation = degrees;
}

void PanoramaViewer::ScalePanCursor(double factor) {
    if (panCursorBitmap) panCursorBitmap->scaleX = panCursorBitmap->scaleY = factor;
    if (panCursorView) panCursorView->scaleX = panCursorView->scaleY = factor;
}

void PanoramaViewer::SetPanCursorAlpha(double alpha) {
    if (panCursorView) panCursorView->alpha = alpha;
}

bool PanoramaViewer::HitTest(TooltipButton& button) {
    const platform::DisplayObject& node = *button.sprite;
    const bool inside = currentPointer && currentPointer->x > node.x &&
                        currentPointer->x < node.x + button.itemWidth && currentPointer->y > node.y &&
                        currentPointer->y < node.y + button.Height();
    if (inside) {
        button.sprite->alpha = HOVERED_ALPHA;
        if (!shell.pointerDown && !button.hovered) button.ShowTooltip(true);
        button.hovered = true;
        return true;
    }
    button.sprite->alpha = RESTING_ALPHA;
    button.ShowTooltip(false);
    button.hovered = false;
    return false;
}
