// The stored-site marks, kept in step with the downloader and storage scans, and the queries on them.
#include "menu/MenuScreen.h"

#include <algorithm>

#include "content/ContentDownload.h"
#include "render/GpuRenderer.h"
#include "viewer/ViewerConfig.h"

namespace {

// The site folder a path names: its last segment that begins with "360_" (".../cache/360_A/3000.dat",
// ".../360_A/" and "360_A/" all name "360_A"). Exact segments, so "360_A" never matches "360_B_360_A".
std::string_view SiteFolderOf(std::string_view path) {
    std::string_view found;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment.starts_with("360_")) found = segment;
        start = end + 1;
    }
    return found;
}

bool NamesFolder(const MenuItem& item, std::string_view folder) {
    std::string_view own = item.folderName;
    if (own.ends_with('/')) own.remove_suffix(1);
    return !folder.empty() && own == folder;
}

// Acts on the first content item of each list walked that lies in the folder; lists below items without
// content are walked too, so a site reached through several paths is found on each.
template <typename Act>
void WalkToFolder(const MenuList& list, std::string_view folder, const Act& act) {
    for (MenuItem* item : list) {
        if (item->contentUrl) {
            if (NamesFolder(*item, folder)) {
                act(*item);
                return;
            }
        } else if (item->items != nullptr && !item->items->empty()) {
            WalkToFolder(*item->items, folder, act);
        }
    }
}

template <typename Visit>
void WalkContent(const MenuList& list, const Visit& visit) {
    for (MenuItem* item : list) {
        if (item->contentUrl) {
            visit(*item);
        } else if (item->items != nullptr) {
            WalkContent(*item->items, visit);
        }
    }
}

}  // namespace

void MenuScreen::MarkSiteDeleted(std::string_view path, const MenuList* list) {
    if (list == nullptr) list = items;
    if (list == nullptr) return;
    WalkToFolder(*list, SiteFolderOf(path), [](MenuItem& item) {
        Catalogue::RemoveDownloadedSite(*item.contentUrl);
        item.available = false;
        item.needsTileRedraw = true;
    });
}

void MenuScreen::MarkSiteDownloaded(std::string_view path, const MenuList* list) {
    if (list == nullptr) list = items;
    if (list == nullptr) return;
    WalkToFolder(*list, SiteFolderOf(path), [](MenuItem& item) {
        if (item.available) return;
        Catalogue::AddDownloadedSite(*item.contentUrl);
        item.available = true;
        item.needsTileRedraw = true;
    });
}

void MenuScreen::ClearDownloadMarks(const MenuList* list) {
    if (list == nullptr) return;
    WalkContent(*list, [](MenuItem& item) {
        if (!item.available) return;
        item.available = false;
        item.needsTileRedraw = true;
    });
}

void MenuScreen::SyncDownloadMarks(const std::vector<std::string>& folders) {
    const MenuList& all = Catalogue::state.panoramaItems;
    ClearDownloadMarks(&all);
    // By index, re-reading the size: the list may be the stored-site list, which the marking appends to.
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string path = folders[i] + "/";
        MarkSiteDownloaded(path, &all);
    }
}

void MenuScreen::SyncDownloadMarks() {
    auto& download = ContentDownload::state;
    if (download.newSiteMarkers.empty() && download.presentSiteMarkers.empty()) return;
    for (auto* markers : {&download.newSiteMarkers, &download.presentSiteMarkers}) {
        while (!markers->empty()) {
            const std::string marker = std::move(markers->back());
            markers->pop_back();
            // A marker whose site is not in the level shown is consumed unmarked; the next rescan marks it.
            if (items != nullptr) MarkSiteDownloaded(marker, items);
        }
    }
    Catalogue::WriteSettingsFile();
}

bool MenuScreen::HasDownloaded() {
    if (leafOpen) return true;
    if (items == nullptr) return false;
    return std::any_of(items->begin(), items->end(), [](const MenuItem* item) { return item->HasAvailableContent(); });
}

bool MenuScreen::HasMissing(const MenuList* list) {
    if (leafOpen) return false;
    if (list == nullptr) list = items;
    if (list == nullptr) return false;
    bool missing = false;
    WalkContent(*list, [&missing](const MenuItem& item) { missing = missing || !item.available; });
    return missing;
}

std::vector<std::string> MenuScreen::ListDownloadedFolders(const MenuList* list) {
    if (leafOpen) return {GetOpenSiteUrl()};
    if (list == nullptr) list = items;
    std::vector<std::string> folders;
    if (list == nullptr) return folders;
    WalkContent(*list, [&folders](const MenuItem& item) {
        if (item.available) folders.push_back(item.folderName);
    });
    return folders;
}

std::vector<std::string> MenuScreen::ListMissingUrls(const MenuList* list) {
    if (list == nullptr) list = items;
    std::vector<std::string> urls;
    if (list == nullptr) return urls;
    const std::string& base = ContentDownload::state.baseUrl;
    const std::optional<std::string>& alt = ContentDownload::state.altBaseUrl;
    WalkContent(*list, [&](const MenuItem& item) {
        if (item.available) return;
        std::string url = *item.contentUrl;
        // Only a content base is exchanged: replacing the empty text would prefix local addresses.
        if (!base.empty() && alt) {
            if (const size_t at = url.find(base); at != std::string::npos) url.replace(at, base.size(), *alt);
        }
        urls.push_back(std::move(url));
    });
    return urls;
}

bool MenuScreen::IsViewerListWithTrash() {
    if (GpuRenderer::vrMode || !IsViewerList(items)) return false;
    const std::string& viewer = ViewerConfig::currentViewer;
    return viewer == ViewerConfig::VIEWER_DEFAULT || viewer == ViewerConfig::VIEWER_CUSTOM_SAVED;
}
