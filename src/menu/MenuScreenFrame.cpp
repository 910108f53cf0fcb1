// The menu's frame step: the start-up loads, the layout, the toolbar, the press and the scrolling of the
// list, the visible range and its tile views (at most two new ones per frame, one in VR), the eviction far
// outside it, one prefetch step per side, the focus frame, the press highlight and the scroll bar; then the
// open that a tap or a key scheduled.
#include "menu/MenuScreen.h"

#include <cmath>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "menu/MenuScroll.h"
#include "platform/log.h"
#include "content/FrameClock.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "ui/Assets.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"
#include "ui/NumberText.h"
#include "viewer/ViewerConfig.h"

namespace {

bool ValidIndex(const MenuList* list, int index) {
    return list != nullptr && index >= 0 && static_cast<size_t>(index) < list->size();
}

int EntryCount(const MenuList* list) {
    return list != nullptr ? static_cast<int>(list->size()) : 0;
}

// Shows or hides a view, raising the redraw flag when that changed anything.
void SetVisible(const std::shared_ptr<GpuSprite>& view, bool visible, bool& changed) {
    if (view && view->visible != visible) {
        view->visible = visible;
        changed = true;
    }
}

}  // namespace

bool MenuScreen::OnEnterFrame(bool sizeChanged) {
    const FrameClock::State& clock = FrameClock::state;
    const double now = clock.nowSeconds;
    const double dt = clock.framePeriod;
    const bool vr = GpuRenderer::vrMode;
    // What the renderer was asked to show counts as a change of the menu's too.
    needsRedraw = needsRedraw || GpuRenderer::needsRedraw;

    if (items == nullptr && catalogue) items = &catalogue->rootItems;
    ReplayMenuPath();
    StepAssetPackage();
    StepCatalogue();
    StepContentUrls();
    bool skipLowPriority =
        GpuRenderer::IsRotating() || GpuRenderer::IsAnimating() || PanoramaViewer::shell.pointerDown;
    if (sizeChanged) {
        layoutDirty = true;
        columnsBeforeResize = columns;
    }
    const bool settingsWasShown = SettingsScreen::IsSettingsPageShown();
    windowTooSmall = false;
    if (layoutDirty) Relayout();
    if (vr) StepVrWindowFrame();
    if (shownLevel == 0 && !backgroundReady && windowWidth > 0) {
        (void)BuildBackground();
        if (backgroundReady) needsRedraw = true;
    }
    SyncDownloadMarks();
    if (IsSettingsList(items) && !GpuRenderer::transitionSnapshot && SettingsScreen::Update())
        needsRedraw = true;
    StepToolbar();
    if (layoutDirty && settingsWasShown) SettingsScreen::BuildSettingsPage();
    StepPressAndHold(now);

    const double previousListY = listY;
    StepScroll(sizeChanged, dt);
    if (!(listY == previousListY) || sizeChanged || vr) StepVisibleRange(sizeChanged);

    decodingCount = 0;
    for (int i = firstVisible; i <= lastVisible && ValidIndex(items, i); ++i) {
        if ((*items)[static_cast<size_t>(i)]->thumbnailDecoding) ++decodingCount;
    }
    const bool pauseLoading = decodingCount > 0 && !GpuRenderer::freezeTransition;
    StepVisibleEntries(pauseLoading);

    const MenuScroll::Bounds bounds =
        MenuScroll::EvictionBounds(firstVisible, lastVisible, EntryCount(items), shownLevel == 0);
    if (shownLevel > 0) StepEviction(bounds.lower, bounds.upper);
    if (needsRedraw || GpuRenderer::transitionSnapshot || vr) skipLowPriority = true;
    if (!skipLowPriority) StepPrefetch(pauseLoading, bounds.lower, bounds.upper);

    if (highlightIndex != -1) returnedIndex = -1;
    StepFocusFrame(clock.now);
    StepPressHighlight(dt);
    if (vr) FadeVrButton();
    if (((scrollBar && scrollBar->alpha > 0) || scrollActivityTime != 0) && UpdateScrollBar())
        needsRedraw = true;

    // A window too small for a layout keeps asking for one.
    if (!windowTooSmall) layoutDirty = false;
    const bool result = needsRedraw;
    needsRedraw = false;

    if (openCountdown != 0 && --openCountdown == 0) OpenItem(selectedIndex);
    // While the camera permission is still being asked for, the scan asks again.
    if (IsViewerList(items) && Catalogue::state.scanQrItem != nullptr &&
        PanoramaViewer::shell.cameraPermission == -2) {
        if (calls.startViewerScan) {
            calls.startViewerScan();
        } else {
            StartViewerScan();
        }
    }
    menuStarted = true;
    AnswerStateRequests();
    return result;
}

// One key of the remembered menu path per frame: the entry is first brought to the start of the visible
// range, and opened in a later frame.
void MenuScreen::ReplayMenuPath() {
    auto& path = Catalogue::state.lastMenuPath;
    int& next = Catalogue::state.lastMenuPathIndex;
    if (scriptMenuPath && Catalogue::state.settingsFileRead) {
        path = std::move(scriptMenuPath);
        next = 0;
        scriptMenuPath.reset();
    }
    if (!path || next < 0 || static_cast<size_t>(next) >= path->size() || items == nullptr) return;
    const std::string& key = (*path)[static_cast<size_t>(next)];
    for (int i = 0; i < EntryCount(items); ++i) {
        if ((*items)[static_cast<size_t>(i)]->key != key) continue;
        if (firstVisible != i) {
            firstVisible = i;
            return;
        }
        replayingPath = true;
        OpenItem(i);
        replayingPath = false;
        ++next;
        return;
    }
    Log("Menu: no entry for the remembered key ", key);
    next = static_cast<int>(path->size());
}

void MenuScreen::StepAssetPackage() {
    if (!menuStarted || assetsLoadStarted) return;
    assetsLoadStarted = true;
    // The answer touches only class-wide fields: the menu may be gone by then.
    Assets::Load([](bool loaded) {
        if (!loaded) return;
        assetsClip = std::make_shared<Assets>();
        layoutDirty = true;
    });
}

void MenuScreen::StepCatalogue() {
    if (!menuStarted || !catalogue || !Catalogue::state.panoramaItems.empty() || !backgroundView) return;
    if (!catalogue->loadStarted) {
        Catalogue::ReadSettingsFile();
        if (calls.reloadCatalogue) {
            calls.reloadCatalogue();
        } else {
            ReloadCatalogue();
        }
    }
    // While "all.dat" is fetched, a new probe starts only once the last one answered.
    if (probeAnswersAtProbe && probeAnswers <= *probeAnswersAtProbe) return;
    probeAnswersAtProbe = probeAnswers;
    if (calls.probeNetwork) {
        calls.probeNetwork();
    } else {
        ProbeNetwork();
    }
}

void MenuScreen::StepContentUrls() {
    if (!catalogue || catalogue->resolveIndex >= static_cast<int>(Catalogue::state.panoramaItems.size()))
        return;
    (void)catalogue->ResolveRemaining();
    MarkOfflineItems(networkAvailable);
    layoutDirty = true;
    Catalogue::WriteSettingsFile();
}

void MenuScreen::StepVrWindowFrame() {
    if (!vrWindowFrame) {
        const int line = vrFrameLineWidth;
        const int side = std::max(1, 3 * vrFrameThickness);
        platform::Bitmap frame(side, side);
        frame.Fill(0xFF000000);
        {
            platform::Canvas canvas(frame);
            canvas.Rect(1.5 * line, 1.5 * line, side - 3.0 * line, side - 3.0 * line);
            canvas.Stroke(line, 0x606060);
        }
        vrWindowFrame = GpuRenderer::AddSceneView(&frame);
        if (vrWindowFrame->texture) {
            vrWindowFrame->texture->shapeKind = std::string(GpuTexture::BORDER);
            vrWindowFrame->texture->debugName = "windowBorderBitmap";
        }
        vrWindowFrame->width = NumberText::ToInt(windowWidth + 1.5 * vrFrameThickness);
        vrWindowFrame->height = NumberText::ToInt(windowHeight + 1.5 * vrFrameThickness);
        (void)GpuRenderer::MoveView(vrWindowFrame, 0);
    }
    vrWindowFrame->x = windowX - 0.75 * vrFrameThickness;
    vrWindowFrame->y = windowY - 0.75 * vrFrameThickness;
}

void MenuScreen::StepToolbar() {
    const bool subLevel = shownLevel > 0 && (layoutDirty || !titleBar);
    // Without the twin switch no VR button is offered: waiting for it would rebuild the bar every frame.
    const bool vrMainMenu = shownLevel == 0 && GpuRenderer::vrMode && (layoutDirty || (!vrButton && showTwin));
    if (!subLevel && !vrMainMenu) return;
    if (!titleBar) {
        BuildMenuToolbar();
    } else {
        titleBar->visible = true;
        if (backButton) backButton->visible = true;
    }
    if (IsSettingsList(items) && layoutDirty) {
        SetSettingsTitle();
        RefreshSettingsPage();
        GpuRenderer::freezeTransition = false;
        layoutDirty = false;
    } else if (IsViewerSettingsList(items) && layoutDirty) {
        if (screenSizeEditor) screenSizeEditor->Layout();
        if (saveViewerDialog) saveViewerDialog->Layout();
        layoutDirty = false;
    }
    needsRedraw = true;
}

// A still press turns into a selection after the highlight delay; a press that moved becomes a drag.
void MenuScreen::StepPressAndHold(double now) {
    if (!PanoramaViewer::shell.pointerDown || menuDragging || std::isnan(pointerX)) return;
    if (!IsTap(pointerX, pointerY)) {
        selectedIndex = -1;
        menuDragging = true;
    } else if (selectedIndex == -1 && now - pressTime > pressHighlightDelay) {
        SelectAt(pointerX, pointerY);
    }
}

// Keeps the key focus in view, applies the fling and the spring, and sets the drawn offset.
void MenuScreen::StepScroll(bool sizeChanged, double dt) {
    const bool vr = GpuRenderer::vrMode;
    if (!vr && focusByKey && ValidIndex(items, focusIndex)) {
        const MenuItem& item = *(*items)[static_cast<size_t>(focusIndex)];
        scrollY = MenuScroll::KeepInView(scrollY, GetListY() + item.cellY, item.itemHeight, windowHeight,
                                         barHeight, dt);
    }
    const bool pageShown = SettingsScreen::IsSettingsPageShown();
    double minTop = 0;
    if (pageShown) {
        minTop = -SettingsScreen::state.pageHeight;
    } else if (EntryCount(items) > 0) {
        const MenuItem& last = *items->back();
        minTop = -(last.cellY + last.itemHeight);
    }
    const double limTop = MenuScroll::LimTop(minTop, windowHeight, baseMargin);
    if (!vr && (!PanoramaViewer::shell.pointerDown || layoutDirty)) {
        const MenuScroll::Motion motion =
            MenuScroll::Step({scrollY, flingSpeed}, minTop, limTop, windowHeight, itemHeight, dt);
        scrollY = motion.scrollY;
        flingSpeed = motion.flingSpeed;
    }
    if (sizeChanged && !pageShown && columns > 0)
        scrollY *= static_cast<double>(columnsBeforeResize) / columns;
    listY = MenuScroll::DrawnOffset(scrollY, limTop);
}

void MenuScreen::StepVisibleRange(bool sizeChanged) {
    if (SettingsScreen::IsSettingsPageShown()) {
        if (sizeChanged) {
            SettingsScreen::BuildSettingsPage();
        } else {
            SettingsScreen::ScrollSettingsItems();
        }
    } else if (SettingsScreen::state.activeDialog) {
        SettingsScreen::state.activeDialog->Layout();
    }
    needsRedraw = true;
    if (shownLevel == 0 && backgroundView) {
        backgroundView->y = windowY + listY;
        if (titleLogoView) titleLogoView->y = windowY + listY + 0.04 * backgroundView->height;
    }
    firstVisible = lastVisible = 0;
    if (EntryCount(items) == 0) return;
    if (GpuRenderer::vrMode) {
        StepVisibleRangeVr();
    } else if (!std::isnan(listY)) {
        StepVisibleRangeFlat();
    }
}

void MenuScreen::StepVisibleRangeVr() {
    const int count = EntryCount(items);
    const MenuScroll::VrRange range = MenuScroll::VrVisibleRange(
        count, GpuRenderer::overlayOffsetX, windowX, itemWidth, ViewerConfig::eyeViewportWidth,
        IsCityOrCountryList(items), Localizer::state.language == Localizer::LANGUAGE_ARABIC);
    firstVisible = range.first;
    for (int i = firstVisible - 1; i >= 0; --i) {
        const auto& view = (*items)[static_cast<size_t>(i)]->tileView;
        if (!view || !view->visible) break;
        view->visible = false;
    }
    const int end = std::min(count, firstVisible + std::max(range.count, 0));
    for (int i = firstVisible; i < end; ++i) {
        if (const auto& view = (*items)[static_cast<size_t>(i)]->tileView) view->visible = true;
    }
    lastVisible = std::max(firstVisible, end - 1);
    for (int i = end; i < count; ++i) {
        const auto& view = (*items)[static_cast<size_t>(i)]->tileView;
        if (!view || !view->visible) break;
        view->visible = false;
    }
}

void MenuScreen::StepVisibleRangeFlat() {
    const double minButtonY = shownLevel > 0 ? barHeight : 0;
    const double margin = cellPaddingY;
    const MenuScroll::FlatRange range =
        MenuScroll::FlatVisibleRange(*items, listY, minButtonY, margin, windowHeight);
    firstVisible = range.first;
    lastVisible = range.last;
    for (int i = 0; i < EntryCount(items); ++i) {
        MenuItem& item = *(*items)[static_cast<size_t>(i)];
        if (!item.tileView) continue;
        const bool below = i >= range.end;
        const int place = below ? 1
                                : MenuScroll::FlatPlace(listY, item.cellY, item.itemHeight, minButtonY,
                                                        margin, windowHeight);
        item.tileView->visible = place == 0;
        if (place == 0) item.tileView->y = windowY + NumberText::ToInt(listY + item.cellY);
    }
}

// Thumbnails and tile views of the visible range. A frozen transition starts once the whole range is drawn.
void MenuScreen::StepVisibleEntries(bool pauseLoading) {
    const int count = EntryCount(items);
    if (count == 0 || windowWidth <= 0) {
        GpuRenderer::freezeTransition = false;
        return;
    }
    const bool snapshot = GpuRenderer::transitionSnapshot != nullptr;
    if (!snapshot) GpuRenderer::freezeTransition = false;
    const bool vr = GpuRenderer::vrMode;
    const std::string& contentBase = ContentDownload::state.baseUrl;
    bool ready = true;
    int built = 0;
    for (int i = firstVisible; i <= lastVisible && i < count; ++i) {
        MenuItem& item = *(*items)[static_cast<size_t>(i)];
        if (item.loadStepPending && !pauseLoading) {
            item.LoadThumbnailFrom(std::nullopt, std::nullopt, std::nullopt, this);
        } else if (item.thumbnailWanted && !pauseLoading) {
            item.LoadThumbnail(assetsClip.get(), localBaseUrl, contentBase, this);
        }
        bool stop = false;
        if ((!item.tileView || item.needsTileRedraw) && BuildTileView(i, pauseLoading)) {
            needsRedraw = true;
            ++built;
            stop = vr || (built >= 2 && !snapshot && previousDepth != shownLevel);
        }
        if (!item.saveAfterLoad) {
            if (!item.tileView || item.needsTileRedraw) ready = false;
            if (!item.textInside && !item.thumbnailLoaded && !item.loadError) ready = false;
        }
        if (stop) {
            ready = false;
            break;
        }
    }
    if (snapshot && ready) GpuRenderer::freezeTransition = false;
}

void MenuScreen::StepEviction(int lower, int upper) {
    const int count = EntryCount(items);
    const auto evict = [&](int i) {
        MenuItem& item = *(*items)[static_cast<size_t>(i)];
        if (!item.tileView) return false;
        GpuRenderer::RemoveView(item.tileView, true);
        item.tileView = nullptr;
        item.ReleaseThumbnail();
        return true;
    };
    for (int i = std::min(lower, count - 1); i >= 0 && evict(i); --i) {
    }
    for (int i = std::max(upper, 0); i < count && evict(i); ++i) {
    }
}

// One step ahead on each side: the first entry that needs a view (built hidden and uploaded now, so that it
// scrolls in drawn) or a thumbnail step.
void MenuScreen::StepPrefetch(bool pauseLoading, int lower, int upper) {
    const int count = EntryCount(items);
    for (int i = lastVisible + 1; !pauseLoading && i < upper && i < count; ++i) {
        if (PrefetchEntry(i, pauseLoading, true)) break;
    }
    for (int i = firstVisible - 1; decodingCount == 0 && i >= lower && i >= 0 && i < count; --i) {
        if (PrefetchEntry(i, pauseLoading, i != lower)) break;
    }
}

bool MenuScreen::PrefetchEntry(int index, bool pauseLoading, bool upload) {
    MenuItem& item = *(*items)[static_cast<size_t>(index)];
    if (!item.tileView || item.needsTileRedraw) {
        if (BuildTileView(index, pauseLoading)) {
            item.tileView->visible = false;
            if (upload) GpuRenderer::PrepareForDraw(item.tileView);
            needsRedraw = true;
        }
        return true;
    }
    if (item.loadStepPending) {
        item.LoadThumbnailFrom(std::nullopt, std::nullopt, std::nullopt, this);
        return true;
    }
    return false;
}

void MenuScreen::StepFocusFrame(double nowMs) {
    bool changed = false;
    const MenuItem* item =
        ValidIndex(items, focusIndex) ? (*items)[static_cast<size_t>(focusIndex)] : nullptr;
    if (item != nullptr && focusIndex >= firstVisible && focusIndex <= lastVisible && item->tileView &&
        focusFrameAllowed) {
        const bool stacked = shownLevel > 0 && item->items->size() > 1;
        std::shared_ptr<GpuSprite>* frame = nullptr;
        if (item->textInside) {
            if (!insideFocusFrame) BuildInsideFocusFrame();
            frame = &insideFocusFrame;
            SetVisible(pictureFocusFrame, false, changed);
        } else {
            if (!pictureFocusFrame) BuildPictureFocusFrame();
            frame = &pictureFocusFrame;
            SetVisible(insideFocusFrame, false, changed);
        }
        GpuSprite& view = **frame;
        const double x = item->tileView->x;
        const double y = item->tileView->y - (stacked && !item->textInside ? 2.0 * stackStep : 0);
        if (view.x != x || view.y != y) {
            view.x = x;
            view.y = y;
            changed = true;
        }
        SetVisible(*frame, true, changed);
        if (FrameClock::state.frameCount % 2 == 0) {
            view.alpha = 0.5 + 0.5 * std::cos((nowMs - focusStartTime) / 200);
            needsRedraw = true;
        }
    } else {
        SetVisible(insideFocusFrame, false, changed);
        SetVisible(pictureFocusFrame, false, changed);
    }
    focusFrameAllowed = !GpuRenderer::vrMode;
    if (changed) needsRedraw = true;
}

void MenuScreen::StepPressHighlight(double dt) {
    // In VR the focus is shown as the press highlight.
    const bool showFocus = focusIndex != -1 && !focusFrameAllowed;
    int index = -1;
    if (showFocus) {
        index = focusIndex;
        returnedIndex = -1;
    } else if (selectedIndex != -1) {
        index = selectedIndex;
    } else if (returnedIndex != -1) {
        index = returnedIndex;
    } else {
        index = highlightIndex;
    }
    if (!ValidIndex(items, index)) return;
    const MenuItem& item = *(*items)[static_cast<size_t>(index)];
    if (!item.tileView) return;
    const bool stacked = shownLevel > 0 && item.items->size() > 1;
    std::shared_ptr<GpuSprite>& highlight = item.textInside ? insideHighlight : pictureHighlight;
    bool changed = false;
    SetVisible(item.textInside ? pictureHighlight : insideHighlight, false, changed);
    bool shown = false;
    if (highlight) {
        const double x = item.tileView->x;
        const double y = item.tileView->y - (stacked && !item.textInside ? 2.0 * stackStep : 0);
        if (highlight->x != x || highlight->y != y) {
            highlight->x = x;
            highlight->y = y;
            changed = true;
        }
        double alpha = highlight->alpha;
        if ((selectedIndex != -1 && selectionChanged) || showFocus) {
            alpha = 0.6;
            selectionChanged = false;
        } else {
            alpha *= std::pow(0.01, dt);
        }
        if (alpha != highlight->alpha) {
            highlight->alpha = alpha;
            changed = true;
        }
        shown = alpha >= 0.01;
        SetVisible(highlight, shown, changed);
    }
    highlightIndex = shown ? index : -1;
    if (!shown) returnedIndex = -1;
    if (changed) needsRedraw = true;
}
