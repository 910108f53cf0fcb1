// Which site the shell opens and shows: the open leaf's content address, the previous and next site of the
// list it came from, and the placing of a site reached otherwise (a hotspot, an invocation, previous/next) in
// the menu tree, so that going back leads through its category. Addresses from the shell are only compared
// with the entries' content URLs.
#include "menu/MenuScreen.h"

#include "render/GpuRenderer.h"

namespace {

bool ValidIndex(const MenuList* list, int index) {
    return list != nullptr && index >= 0 && static_cast<size_t>(index) < list->size();
}

// An entry's own content URL, or its first child's.
std::optional<std::string> ContentAddress(const MenuItem& item) {
    if (item.contentUrl) return item.contentUrl;
    if (!item.items->empty()) return item.items->front()->contentUrl;
    return std::nullopt;
}

}  // namespace

std::string MenuScreen::GetOpenSiteUrl() {
    if (!leafOpen || !ValidIndex(items, selectedIndex)) return {};
    const MenuItem& item = *(*items)[static_cast<size_t>(selectedIndex)];
    subTitle = item.title;
    subTitleDetail = item.detailText;
    subTitleItem = item.subTitle;
    return ContentAddress(item).value_or(std::string());
}

std::optional<std::string> MenuScreen::PrevSiteUrl(bool) {
    const int count = items != nullptr ? static_cast<int>(items->size()) : 0;
    if (count < 2 || selectedIndex < 0 || selectedIndex >= count || !leafOpen) return std::nullopt;
    selectedIndex = selectedIndex == 0 ? count - 1 : selectedIndex - 1;
    const MenuItem& item = *(*items)[static_cast<size_t>(selectedIndex)];
    subTitle = item.title;
    subTitleDetail = item.detailText;
    subTitleItem = item.subTitle;
    return ContentAddress(item);
}

std::optional<std::string> MenuScreen::NextSiteUrl(bool) {
    const int count = items != nullptr ? static_cast<int>(items->size()) : 0;
    if (count < 2 || selectedIndex < 0 || selectedIndex >= count || !leafOpen) return std::nullopt;
    selectedIndex = selectedIndex + 1 >= count ? 0 : selectedIndex + 1;
    const MenuItem& item = *(*items)[static_cast<size_t>(selectedIndex)];
    subTitle = item.title;
    subTitleDetail = item.detailText;
    subTitleItem = item.subTitle;
    return ContentAddress(item);
}

bool MenuScreen::SelectSite(std::string_view url, bool searchOnly) {
    if (url.empty()) return false;
    if (!searchOnly && items != nullptr) {
        for (int i = 0; i < static_cast<int>(items->size()); ++i) {
            const MenuItem& item = *(*items)[static_cast<size_t>(i)];
            if (ContentAddress(item).value_or(std::string()) != url) continue;
            if (i == selectedIndex) return true;
            selectedIndex = i;
            selectionChanged = true;
            subTitle = item.title;
            subTitleDetail = item.detailText;
            subTitleItem = item.subTitle;
            // Going back then returns to this tile.
            if (shownLevel > 0 && levels && static_cast<size_t>(shownLevel - 1) < levels->size()) {
                std::shared_ptr<MenuLevel>& record = (*levels)[static_cast<size_t>(shownLevel - 1)];
                if (!record) record = std::make_shared<MenuLevel>();
                const Point centre = TileCentre(item);
                record->selectedIndex = i;
                record->zoomCenterX = centre.x;
                record->zoomCenterY = centre.y;
                record->subTitle = subTitle;
                record->subTitleDetail = subTitleDetail;
                record->overlayOffsetX = GpuRenderer::overlayOffsetX;
            }
            return true;
        }
    }
    if (catalogue) (void)FindSite(url, &catalogue->rootItems, 0);
    return false;
}

bool MenuScreen::FindSite(std::string_view url, const MenuList* list, int depth) {
    if (list == nullptr || !levels) return false;
    const auto record = [this](int at) -> MenuLevel* {
        if (at < 0 || static_cast<size_t>(at) >= levels->size()) return nullptr;
        std::shared_ptr<MenuLevel>& slot = (*levels)[static_cast<size_t>(at)];
        if (!slot) slot = std::make_shared<MenuLevel>();
        return slot.get();
    };
    const int count = static_cast<int>(list->size());
    for (int i = 0; i < count; ++i) {
        const MenuItem& item = *(*list)[static_cast<size_t>(i)];
        if (!item.contentUrl || *item.contentUrl != url) continue;
        LayoutItems(list);
        // The panorama of a one-panorama site opens as a leaf straight from its site list: no level of its
        // own.
        shownLevel = count > 1 ? depth + 1 : depth;
        selectedIndex = i;
        selectionChanged = true;
        subTitle = item.title;
        subTitleDetail = item.detailText;
        subTitleItem = item.subTitle;
        if (MenuLevel* below = record(shownLevel - 1)) {
            below->items = list;
            below->selectedIndex = i;
            below->subTitle = item.title;
        }
        items = list;
        foundInSingleList = count == 1;
        return true;
    }
    // The search runs through the categories, never through the four root entries; below depth 4 the stack
    // has no room for the path.
    if (depth >= 4) return false;
    for (int i = depth == 0 ? 4 : 0; i < count; ++i) {
        const MenuItem& item = *(*list)[static_cast<size_t>(i)];
        if (item.items->empty() || !FindSite(url, item.items, depth + 1)) continue;
        MenuLevel* here = record(depth);
        MenuLevel* next = record(depth + 1);
        if (here != nullptr) {
            here->items = list;
            here->selectedIndex = i;
        }
        if (next != nullptr) next->subTitle = item.title;
        // Found as a one-panorama site: the menu stands as after a manual open, on the site list.
        if (foundInSingleList) {
            foundInSingleList = false;
            items = list;
            selectedIndex = i;
            LayoutItems(list);
        }
        return true;
    }
    return false;
}

bool MenuScreen::IsInCityList() const {
    if (shownLevel <= 0 || !levels || !catalogue || static_cast<size_t>(shownLevel - 1) >= levels->size())
        return false;
    const auto& record = (*levels)[static_cast<size_t>(shownLevel - 1)];
    return record && record->items == &catalogue->cityItems;
}

bool MenuScreen::IsInCountryList() const {
    if (shownLevel <= 0 || !levels || !catalogue || static_cast<size_t>(shownLevel - 1) >= levels->size())
        return false;
    const auto& record = (*levels)[static_cast<size_t>(shownLevel - 1)];
    return record && record->items == &catalogue->countryItems;
}
