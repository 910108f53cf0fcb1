// Moving between menu levels: opening a group or a leaf, the pushes of the settings page, the viewer list and
// a viewer parameter page, going back through the navigation stack of six MenuLevel records, and the
// transitions the renderer plays from a snapshot of the level left. Every push checks the stack first: a
// refused push changes nothing.
#include "menu/MenuScreen.h"

#include "platform/log.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "viewer/ViewerConfig.h"

namespace {

// Rejects -1 too, the value the selection fields use for no entry.
bool ValidIndex(const MenuList* list, int index) {
    return list != nullptr && index >= 0 && static_cast<size_t>(index) < list->size();
}

// A group shows its children when opened; a leaf is opened by the shell.
bool IsGroup(const MenuItem& item) {
    // One child together with an itemId makes a leaf; an empty itemId makes a group whatever the
    // number of children.
    return item.items->size() > 1 || item.itemId.empty();
}

// Looks at the item's own address and then at its first child only; addresses of later children do
// not count.
bool HasContentAddress(const MenuItem& item) {
    return item.contentUrl.has_value() ||
           (!item.items->empty() && item.items->front()->contentUrl.has_value());
}

}  // namespace

bool MenuScreen::IsViewerList(const MenuList* list) const {
    return list != nullptr && list == &Catalogue::state.viewerItems;
}

bool MenuScreen::IsViewerSettingsList(const MenuList* list) const {
    const MenuItem* page = Catalogue::state.viewerSettingsItem;
    return list != nullptr && page != nullptr && list == page->items;
}

bool MenuScreen::IsSettingsList(const MenuList* list) const {
    return list != nullptr && catalogue && list == &catalogue->settingsItems;
}

// The cell position comes from LayoutItems, so the list must be laid out first. The vertical
// scroll is added, but the VR pan is not.
MenuScreen::Point MenuScreen::TileCentre(const MenuItem& item) const {
    return {item.cellX + item.labelOffsetX, item.cellY + item.labelOffsetY + scrollY};
}

// The slot tested is the one SaveLevel writes without a check of its own, so every push must ask
// here first. With six records, a shownLevel of 6 is refused.
bool MenuScreen::CanPush() const {
    if (!levels) return false;
    if (shownLevel >= MAX_DEPTH || static_cast<size_t>(shownLevel) >= levels->size()) {
        Log("Menu: level stack full");
        return false;
    }
    return true;
}

// Must run after CanPush and before RaiseLevel, and before items or the titles change, since it
// copies the level still shown. From level 0 it fills slot 0 and RaiseLevel makes the depth 1;
// GoBack lowers the depth to 0 and reads slot 0 again.
void MenuScreen::SaveLevel(int selection) {
    DisposeViews(items, false);
    std::shared_ptr<MenuLevel>& record = (*levels)[static_cast<size_t>(shownLevel)];
    // A record left by an earlier visit to this depth is reused, and the fields below overwrite
    // it.
    if (!record) record = std::make_shared<MenuLevel>();
    record->items = items;
    record->firstVisible = firstVisible;
    record->scrollY = scrollY;
    record->selectedIndex = selection;
    record->zoomCenterX = zoomCenterX;
    record->zoomCenterY = zoomCenterY;
    record->subTitle = subTitle;
    record->subTitleDetail = subTitleDetail;
    record->overlayOffsetX = GpuRenderer::overlayOffsetX;
}

void MenuScreen::RaiseLevel() {
    previousDepth = shownLevel;
    shownLevel += 1;
}

void MenuScreen::ClearToolbarHighlights() {
    trashHighlighted = downloadHighlighted = menuHighlighted = false;
    vrButtonHighlighted = false;
}

// Prepares the state for a list just put in items. It leaves items, the titles, the VR pan and
// leafOpen alone, so each caller sets those itself.
void MenuScreen::ResetLevelState() {
    firstVisible = lastVisible = 0;
    scrollY = 0;
    listY = NaN;
    selectedIndex = -1;
    ClearToolbarHighlights();
    returnedIndex = highlightIndex = -1;
    layoutDirty = true;
    // With key navigation the focus starts on the first entry, otherwise nowhere.
    focusIndex = keyNavigation ? 0 : -1;
}

// The pushes other than a tile's open fade out of the level, about the window's centre.
void MenuScreen::FadeOutOfLevel() {
    if (!animateTransitions) return;
    // Remembered for the way back: the next backward StartTransition then fades as well instead of
    // zooming, and clears the flag.
    fadeBack = true;
    StartTransition(false, true);
    if (const auto& snapshot = GpuRenderer::transitionSnapshot) {
        snapshot->pivotX = windowWidth / 2.0;
        snapshot->pivotY = windowHeight / 2.0;
    }
}

void MenuScreen::OpenItem() {
    OpenItem(selectedIndex);
}

// An index of -1 stands for no entry: the checks on the item are passed over, and the end of the
// method clears the selection and leafOpen. For a real entry the checks run from commands to
// settings to content, and nothing is saved until CanPush agrees.
void MenuScreen::OpenItem(int index) {
    openCountdown = 0;
    focusStartTime = 0;
    if (leafOpen) return;
    if (index != -1 && (!ValidIndex(items, index) || (*items)[static_cast<size_t>(index)]->disabled)) return;
    MenuItem* item = index != -1 ? (*items)[static_cast<size_t>(index)] : nullptr;
    // In the viewer lists an entry without children is a command rather than a level, so it must
    // be caught before the push below.
    if (item != nullptr && item->items->empty()) {
        if (IsViewerList(items)) {
            RunViewerListCommand(index);
            return;
        }
        if (IsViewerSettingsList(items) && item->siteId.empty()) {
            RunViewerSettingsCommand(index);
            return;
        }
    }
    // The Settings entry's list stays empty: the settings screen draws its page in its place.
    if (item != nullptr && IsSettingsList(item->items)) {
        if (replayingPath || (index >= firstVisible && index <= lastVisible)) OpenSettings();
        return;
    }
    // A leaf with no content to open counts as disabled: the shell would have no address for it.
    if (item != nullptr && !IsGroup(*item) && !HasContentAddress(*item)) {
        Log("Menu: no content for ", item->key);
        return;
    }
    if (item != nullptr) {
        // The replayed menu path may name an entry below the fold; it is opened all the same.
        if (!replayingPath && (index < firstVisible || index > lastVisible)) return;
        if (!CanPush()) return;
        // Taken while the list, its cells and scrollY still belong to the level being left.
        // SaveLevel stores this centre with the record.
        const Point centre = TileCentre(*item);
        zoomCenterX = centre.x;
        zoomCenterY = centre.y;
        if (animateTransitions) {
            StartTransition(false);
            if (const auto& snapshot = GpuRenderer::transitionSnapshot) {
                // The pivot is relative to the snapshot's own position, which StartTransition has
                // just set: a centre of 500 with the snapshot at 100 gives 400.
                snapshot->pivotX = centre.x - snapshot->x;
                snapshot->pivotY = centre.y - snapshot->y;
            }
        }
        SaveLevel(index);
        // Only a group replaces the list. A leaf keeps items and its index, so the level under an
        // open site is still the list it came from.
        if (IsGroup(*item)) {
            subTitle = item->title;
            subTitleDetail = item->detailText;
            items = item->items;
            // Recomputed from the new list, so that opening an ordinary group switches the viewer
            // settings mode off.
            viewerSettingsMode = IsViewerList(items) || IsViewerSettingsList(items);
            subTitleItem = std::string();
            MarkOfflineItems(networkAvailable);
            ResetLevelState();
            GpuRenderer::overlayOffsetX = 0;
            // The old index means nothing in the new list; -1 makes leafOpen false and leaves
            // nothing selected.
            index = -1;
        }
        // A leaf raises the depth just as a group does, which lets GoBack close both in the same
        // way.
        RaiseLevel();
    }
    leafOpen = ValidIndex(items, index);
    selectedIndex = index;
    selectionChanged = index != -1;
    // The zoom then runs over the panorama at once.
    if (leafOpen) {
        GpuRenderer::freezeTransition = false;
        GpuRenderer::hidePanorama = false;
    }
}

// Both conditions are tested before the fade starts, so a refusal leaves the level untouched. The
// title depends on viewerSettingsMode as the caller left it, and LeaveViewerList clears that flag
// beforehand for this reason.
void MenuScreen::OpenSettings() {
    if (!CanPush() || !catalogue) return;
    FadeOutOfLevel();
    SaveLevel(selectedIndex);
    RaiseLevel();
    subTitleDetail = std::string();
    items = &catalogue->settingsItems;
    subTitleItem = std::string();
    MarkOfflineItems(networkAvailable);
    ResetLevelState();
    leafOpen = false;
    SetSettingsTitle();
    RefreshSettingsPage();
}

void MenuScreen::SetSettingsTitle() {
    // VR shows the viewer settings whatever the flag said, and the flag is set to match.
    if (viewerSettingsMode || GpuRenderer::vrMode) {
        viewerSettingsMode = true;
        subTitle = std::string(VIEWER_SETTINGS_TITLE);
    } else {
        viewerSettingsMode = false;
        subTitle = std::string(SETTINGS_TITLE);
    }
    BuildMenuToolbar();
}

void MenuScreen::OpenParameterPage(std::string_view title) {
    if (!CanPush()) return;
    FadeOutOfLevel();
    SaveLevel(selectedIndex);
    RaiseLevel();
    subTitle = std::string(title);
    subTitleDetail = std::string();
    parameterPageItems.clear();
    // The page points at an emptied list of its own rather than at null, because GoBack does not
    // restore a level while items is null.
    items = &parameterPageItems;
    subTitleItem = std::string();
    MarkOfflineItems(networkAvailable);
    ResetLevelState();
    // The page counts as an open leaf although no entry is selected, so OpenItem returns early
    // while it is shown.
    leafOpen = true;
    selectedIndex = -1;
}

// In place, the list takes over the current depth and saves no level, and backToSettings tells
// LeaveViewerList to bring the settings back. Otherwise it is a normal push marked by
// viewerListPushed, and a refused push returns before that mark is set.
void MenuScreen::OpenViewerList(bool inPlace) {
    if (inPlace) {
        backToSettings = true;
    } else {
        if (!CanPush()) return;
        viewerListPushed = true;
        FadeOutOfLevel();
        SaveLevel(selectedIndex);
        RaiseLevel();
        selectedIndex = -1;
    }
    SettingsScreen::CloseSettingsPage();
    items = &Catalogue::state.viewerItems;
    subTitle = ViewerConfig::ParameterLabel(ViewerConfig::VIEWER_CHOOSE, false);
    subTitleDetail = subTitleItem = std::nullopt;
    ResetLevelState();
    GpuRenderer::overlayOffsetX = 0;
    viewerSettingsMode = true;
    // Overrides the focus that ResetLevelState gives under key navigation, so the list opens with
    // no entry focused.
    focusIndex = -1;
}

void MenuScreen::ShowTitleBarAndButtons() {
    for (const std::shared_ptr<GpuSprite>* view : {&titleBar, &backButton, &pauseButton, &cameraButton,
                                                   &trashButton, &downloadButton, &menuButton, &vrButton}) {
        if (*view) (*view)->visible = true;
    }
}

// Leaving the viewer list; true when the settings page took its place at the same depth (flat), which ends
// the going back.
bool MenuScreen::LeaveViewerList() {
    // A pushed list has its own record below it, so false lets GoBack take the ordinary way down.
    if (viewerListPushed) {
        viewerListPushed = false;
        viewerSettingsMode = false;
        return false;
    }
    if (!backToSettings || !IsViewerList(items)) return false;
    backToSettings = false;
    viewerSettingsMode = false;
    GpuRenderer::ResetOverlayOffset(true);
    if (GpuRenderer::vrMode) return false;
    const int depth = shownLevel;
    OpenSettings();
    // OpenSettings pushes one level, which is taken off again: from depth 2 it goes to 3 and back
    // to 2. Slot 1 still holds the level below, so the next GoBack lands there. If the push was
    // refused the depth has not grown and stays as it is.
    if (shownLevel > depth) shownLevel -= 1;
    return true;
}

// Returns true only when a saved level was restored. It is false at the top level, when the
// settings page replaced the viewer list, and when there is no usable record; in that last case
// the depth has already been lowered.
bool MenuScreen::GoBack(bool reopenAfter, bool finishRotation) {
    if (finishRotation) RendererFinishRotation();
    if (LeaveViewerList()) return false;
    if (!ViewerConfig::adjustedParameter.empty()) {
        EndParameterAdjustment();
    } else if (GpuRenderer::vrMode && shownLevel < 2) {
        GpuRenderer::ResetOverlayOffset(false);
    }
    focusStartTime = 0;
    // Kept before RestoreLevel clears the selection. A later GoBack without reopenAfter uses it to
    // open the same site again.
    if (reopenAfter) reopenIndex = selectedIndex;
    if (shownLevel == 0) return false;
    previousDepth = shownLevel;
    shownLevel -= 1;
    if (titleBar) {
        ShowTitleBarAndButtons();
        needsRedraw = true;
    }
    const std::shared_ptr<MenuLevel> record = levels && static_cast<size_t>(shownLevel) < levels->size()
                                                  ? (*levels)[static_cast<size_t>(shownLevel)]
                                                  : nullptr;
    if (items == nullptr || !record || record->items == nullptr) return false;
    RestoreLevel(*record, reopenAfter);
    return true;
}

void MenuScreen::RestoreLevel(const MenuLevel& record, bool reopenAfter) {
    // The level left is remembered because its views are disposed of only after the transition has
    // started.
    const MenuList* oldList = items;
    items = record.items;
    scrollY = record.scrollY;
    firstVisible = record.firstVisible;
    subTitle = record.subTitle;
    subTitleDetail = record.subTitleDetail;
    listY = NaN;
    lastVisible = 0;
    // The saved pan returns only below the top level and with a strip of more than 5 columns;
    // otherwise the level starts unpanned.
    GpuRenderer::overlayOffsetX =
        shownLevel > 0 && ViewerConfig::vrStripColumns > 5 ? record.overlayOffsetX : 0;
    subTitleItem = std::string();
    // When a site was open, the shell has started the backward transition from the panorama itself.
    if (animateTransitions && !leafOpen) StartTransition(true);
    DisposeViews(oldList, false);
    MarkOfflineItems(networkAvailable);
    returnedIndex = record.selectedIndex;
    focusIndex = highlightIndex = keyNavigation ? returnedIndex : -1;
    selectedIndex = -1;
    layoutDirty = true;
    ClearToolbarHighlights();
    // Laid out at once, not at the next frame, because TileCentre below needs this level's cells;
    // scrollY was restored above for the same reason.
    LayoutItems(items);
    const auto& snapshot = GpuRenderer::transitionSnapshot;
    if (ValidIndex(items, returnedIndex)) {
        // The level shrinks back into the tile it was opened from.
        const Point centre = TileCentre(*(*items)[static_cast<size_t>(returnedIndex)]);
        zoomCenterX = centre.x;
        zoomCenterY = centre.y;
        if (animateTransitions && snapshot) {
            snapshot->pivotX = centre.x - snapshot->x;
            snapshot->pivotY = centre.y - snapshot->y;
        }
    } else if (snapshot) {
        snapshot->pivotX = windowWidth / 2.0;
        snapshot->pivotY = 0;
    }
    // Cleared only now, since the transition test above still needs the old value, and before the
    // reopening below, since OpenItem returns at once while a leaf is open.
    leafOpen = false;
    // Back from the settings page or the viewer list opened over a site: the same site opens again.
    if (!backToSettings && !reopenAfter && reopenIndex >= 0) {
        selectedIndex = reopenIndex;
        selectionChanged = true;
        reopenIndex = -1;
        // OpenItem ignores entries outside the visible range, and lastVisible was reset to 0
        // above, so the range is narrowed to this one entry.
        firstVisible = lastVisible = selectedIndex;
        OpenItem(selectedIndex);
    }
}

// Callers set the pivot afterwards, since it is measured from the position given to the snapshot
// here. Without a snapshot only the renderer's start is requested, and fadeBack keeps its value.
void MenuScreen::StartTransition(bool backward, bool justFade) {
    std::string_view type = GpuRenderer::FORWARD_ZOOM;
    if (justFade || (backward && fadeBack)) {
        type = GpuRenderer::JUST_FADE;
    } else if (backward) {
        type = GpuRenderer::BACKWARD_ZOOM;
    }
    RendererStartTransition(type);
    const auto& snapshot = GpuRenderer::transitionSnapshot;
    if (!snapshot) return;
    // The way back uses the fade up, so later returns zoom again. A pure fade leaves the flag, as
    // FadeOutOfLevel has set it just before.
    if (!justFade) fadeBack = false;
    // The snapshot is turned back by the screen rotation, and its position is moved to suit. One
    // 800 wide and 600 high goes to (0, 800) at 90, (800, 600) at 180 and (600, 0) at -90; any
    // other rotation leaves it at the origin.
    const double r = GpuRenderer::rotation;
    if (r == 90) {
        snapshot->x = 0;
        snapshot->y = snapshot->width;
    } else if (r == 180) {
        snapshot->x = snapshot->width;
        snapshot->y = snapshot->height;
    } else if (r == -90) {
        snapshot->x = snapshot->height;
        snapshot->y = 0;
    } else {
        snapshot->x = snapshot->y = 0;
    }
    snapshot->rotation = -r;
    // The transition starts out frozen; OpenItem lifts this itself when a leaf opens.
    GpuRenderer::freezeTransition = true;
}
