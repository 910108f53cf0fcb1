#pragma once
// The calls of stored-site deletion and the batch download into the menu screen (its lists and marks, hiding
// it) and into the site visit (opening a site, whether the load indicator shows). The viewer holds one; this
// default forwards each call (nothing, empty or the neutral answer without a menu). Tests put a recording one
// in its place to hand over the menu's lists.

#include <string>
#include <string_view>
#include <vector>

class PanoramaViewer;

class StoredSiteCalls {
public:
    explicit StoredSiteCalls(PanoramaViewer& owner) : viewer(owner) {}
    virtual ~StoredSiteCalls() = default;
    StoredSiteCalls(const StoredSiteCalls&) = delete;
    StoredSiteCalls& operator=(const StoredSiteCalls&) = delete;

    [[nodiscard]] virtual std::vector<std::string> ListDownloadedFolders();
    [[nodiscard]] virtual std::vector<std::string> ListMissingUrls();
    virtual void MarkSiteDeleted(std::string_view path);
    virtual void SetDownloadHighlight(bool on);
    virtual void HideMenu();
    virtual void SetLeafOpen(bool open);
    [[nodiscard]] virtual bool NetworkAvailable();
    virtual void OpenSite(const std::string& url);
    [[nodiscard]] virtual bool LoadIndicatorShown();

protected:
    PanoramaViewer& viewer;
};
