// The menu tree: construction, the catalogue file, content URLs and the stored-site list.
#include "menu/Catalogue.h"

#include "content/ContentDownload.h"
#include "platform/filesystem.h"
#include "platform/http.h"
#include "platform/log.h"
#include "ui/AppResources.h"
#include "ui/Localizer.h"
#include "ui/NumberText.h"
#include "ui/Utf8Text.h"

#include <algorithm>

// Builds the menu tree when a catalogue is constructed, fills it from catalogue text and then
// gives each panorama its content URL. Load takes the text from the installed data or from a
// request beside the program, and both ways end in ReadLines, which rewinds resolveIndex so that
// ResolveRemaining can work through the panoramas. The items live in the catalogue's arena, while
// the class-wide state points at those of the catalogue constructed last. The stored-site list is
// class-wide too but outlives a catalogue, and its keys must equal the folder keys that Resolve
// builds. The content base URL has to be set before resolving, because an empty one selects local
// content.
Catalogue::State Catalogue::state;

namespace {

// Left in the text, these bytes would become part of the first line's first field, and that line
// would get a category of its own.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view HOLLAND = "Hollanda;Holland;هولندا";
// Compared with the whole first field, so a line whose category is written in three languages does
// not match.
constexpr std::string_view HOLLAND_CATEGORY = "Cami";
constexpr std::string_view HOLLAND_UNIVERSITY = "ROTTERDAM_IslamUniversitesi";

struct CategoryRow {
    const char* title;
    const char* icon;
};

// The sixteen built-in categories after the four fixed entries; each key is the Turkish part of its title.
constexpr CategoryRow CATEGORIES[] = {
    {"Cami;Mosque;مسجد", "cami"},      {"Türbe;Tomb;ضريح", "turbe"},     {"Saray;Palace;قصر", "saray"},
    {"Müze;Museum;متحف", "muze"},      {"Han;Inn;نزل", "han"},           {"Hamam;Bath;حمام", "hamam"},
    {"Kale;Castle;قلعة", "kale"},      {"Kule;Tower;برج", "kule"},       {"Ev;House;منزل", "ev"},
    {"Meydan;Square;ميدان", "meydan"}, {"Park;Park;حديقة", "park"},      {"Doğa;Nature;طبيعة", "doga"},
    {"Dînî;Religious;ديني", "dini"},   {"Antik;Ancient;قديمة", "antik"}, {"Uzay;Space;فضاء", "uzay"},
    {"Diğer;Other;أخرى", "diger"},
};

// Keeps empty parts: "a::b" gives "a", "" and "b", and an empty text gives one empty part. Field
// positions and line numbers rely on this. The parts are views into the text, which must outlive
// them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The one check of catalogue ids: folder names, thumbnail paths, stored-folder deletions and server URLs are
// all built from ids that passed it.
bool IsValidId(std::string_view id) {
    // ".." is refused anywhere in the id, so "a..b" fails too, while single dots pass. The ranges
    // below are plain ASCII, which also keeps out "/", ":" and letters such as "ş".
    if (id.empty() || Contains(id, "..")) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

void LogSkipped(int lineNumber, std::string_view reason, std::string_view detail = {}) {
    const std::string line =
        "Catalogue: line " + NumberText::Format(lineNumber) + " skipped, " + std::string(reason);
    if (detail.empty()) return Log(line);
    Log(line + "; ", detail);
}

// The folder key of a content URL: its last path segment.
std::string SiteKey(std::string_view contentUrl) {
    // One closing slash is dropped first, so "base/360_A/" and "base/360_A" both give "360_A". A
    // text without a slash is its own key, and an empty text gives an empty key.
    if (contentUrl.ends_with('/')) contentUrl.remove_suffix(1);
    const size_t slash = contentUrl.rfind('/');
    return std::string(slash == std::string_view::npos ? contentUrl : contentUrl.substr(slash + 1));
}

// Removes the first marker address that lies in the folder.
void RemoveFirstMarker(std::vector<std::string>& markers, const std::string& folder) {
    const auto found = std::find_if(markers.begin(), markers.end(),
                                    [&](const std::string& marker) { return Contains(marker, folder); });
    if (found != markers.end()) markers.erase(found);
}

}  // namespace

// Drops pointers only, since the arena owns the items. The stored-site list and the settings flags
// are left alone because they belong to the run and not to one catalogue.
void Catalogue::ForgetItems() {
    state.panoramaItems.clear();
    state.viewerItems.clear();
    state.settingsRootItem = nullptr;
    state.testRoomItem = nullptr;
    state.viewerSettingsItem = nullptr;
    state.scanQrItem = nullptr;
    state.daydreamModeItem = nullptr;
    state.screenSizeItem = nullptr;
    state.renameItem = nullptr;
    state.infoItem = nullptr;
    state.generateQrItem = nullptr;
    state.scanEntryListed = false;
}

Catalogue::Catalogue() {
    ForgetItems();
    // Set before BuildViewerItems, which builds into the current catalogue and only when the
    // viewer list is empty; ForgetItems has just emptied it.
    state.current = this;
    BuildRootItems();
    BuildViewerItems();
}

Catalogue::~Catalogue() {
    // A catalogue that was replaced by a newer one must not clear the newer one's lists. For the
    // current one, the lists are emptied here, before the arena member is destroyed and its items
    // go.
    if (state.current != this) return;
    ForgetItems();
    state.current = nullptr;
}

MenuItem* Catalogue::NewItem(MenuItem::Creation creation) {
    // The arena holds pointers, so its growth moves those and not the items; the addresses handed
    // out stay valid until an entry is removed.
    arena.push_back(std::make_unique<MenuItem>(std::move(creation)));
    return arena.back().get();
}

MenuItem* Catalogue::AddRootItem(std::string key, std::string title, std::string_view placement,
                                 std::string icon, MenuList* children) {
    MenuItem* item = NewItem({.key = std::move(key),
                              .title = std::move(title),
                              .textPlacement = placement,
                              .iconName = std::move(icon)});
    // The entry shares the given list instead of copying it, so countries, cities and viewers
    // added later appear under it. Without a list the item keeps its own, which ReadRecord fills
    // for categories.
    if (children != nullptr) item->items = children;
    rootItems.push_back(item);
    return item;
}

void Catalogue::BuildRootItems() {
    AddRootItem("Countries", "Ülke;Country;دولة", TEXT_INSIDE, "countries", &countryItems);
    AddRootItem("Cities", "Şehir;City;مدينة", TEXT_INSIDE, "cities", &cityItems);
    AddRootItem("Viewers", "Stereo;Stereo;مجسم", TEXT_INSIDE, "stereo", &state.viewerItems);
    state.settingsRootItem =
        AddRootItem("Settings", "Ayarlar;Settings;إعدادات", TEXT_INSIDE, "about", &settingsItems);
    for (const CategoryRow& row : CATEGORIES) {
        MenuItem* category = AddRootItem("", row.title, TEXT_UNDER, row.icon, nullptr);
        // The key was passed empty and is read back from the item: "Cami;Mosque;مسجد" is entered
        // as "Cami", the text that a line's first field must equal to land in this category.
        categoriesByKey[category->key] = category;
    }
}

void Catalogue::Load(const Assets*, std::string_view url, int language, std::string_view localBase) {
    if (loadStarted) {
        Log("Catalogue: the catalogue is loaded once per run; ", url);
        return;
    }
    // Set before the first attempt, so a load that fails is not tried again by a second call.
    loadStarted = true;
    Localizer::state.language = language;
    // Kept apart from the Localizer's language, which may have changed by the time a requested
    // file is parsed.
    loadLanguage = language;
    localBaseUrl = std::string(localBase);
    if (const std::optional<std::string> text = AppResources::ReadDataText(url)) {
        ReadLines(*text);
        return;
    }
    // The program was loaded from its application folder, so the request goes there, beside the program.
    if (!platform::fs::IsSafeRelativePath(url) || !platform::fs::HasRoot(platform::fs::Root::App)) {
        Log("Catalogue: no installed catalogue file; ", url);
        return;
    }
    const std::string requestUrl =
        "file://" + (platform::fs::RootPath(platform::fs::Root::App) / std::string(url)).string();
    // A member and not a local, because the request goes on after Load has returned.
    loadStream = std::make_unique<platform::UrlStream>();
    platform::UrlStream::Handlers handlers;
    handlers.complete = [this] {
        std::vector<uint8_t> bytes;
        loadStream->ReadBytes(bytes);
        loadStream->Close();
        ReadLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (onFetchedLinesRead) onFetchedLinesRead();
    };
    // A failed request is ignored: the menu stays without sites.
    handlers.ioError = [this, requestUrl](const std::string& text) {
        Log("Catalogue: the catalogue file could not be read; ", requestUrl + " " + text);
        loadStream->Close();
    };
    handlers.securityError = handlers.ioError;
    // The handlers are in place before the request starts, so no answer can arrive without one.
    loadStream->SetHandlers(std::move(handlers));
    if (auto error = loadStream->Load(platform::HttpRequest{requestUrl, {}})) {
        Log("Catalogue: the catalogue file could not be read; ", requestUrl + " " + *error);
    }
}

void Catalogue::ReadLines(std::string_view text) {
    // Every view taken below points into this repaired text, so it has to live until the last
    // record is read. The items copy what they keep.
    const Utf8Repair repaired = RepairUtf8(text);
    if (repaired.replaced > 0) {
        Log("Catalogue: invalid UTF-8 replaced; ", NumberText::Format(repaired.replaced) + " sequences");
    }
    std::string_view rest = repaired.text;
    if (rest.starts_with(BYTE_ORDER_MARK)) rest.remove_prefix(BYTE_ORDER_MARK.size());
    int lineNumber = 0;
    for (std::string_view line : Split(rest, '\n')) {
        // Counted before empty lines are passed over, so that logged numbers match the file.
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty()) ReadRecord(lineNumber, line);
    }
    // Comes after the records so that the Test Room stands behind the file's panoramas, and before
    // the resolving starts so that it gets its URL as well.
    BuildViewerSettingsItems(false);
    resolveIndex = 0;
    SortCatalogue();
}

void Catalogue::ReadRecord(int lineNumber, std::string_view line) {
    const std::vector<std::string_view> fields = Split(line, ':');
    if (fields.size() < 8) return LogSkipped(lineNumber, "fewer than eight fields");
    // The first field is the category, the third the parent site's id, the fourth the line's own
    // id, then country, city, title and sub-title. The ninth may be missing and holds flags; the
    // second is not read. No field can contain a ":".
    const std::string_view f1 = fields[0], f3 = fields[2], f4 = fields[3], f5 = fields[4], f6 = fields[5],
                           f7 = fields[6], f8 = fields[7];
    std::string f9(fields.size() > 8 ? fields[8] : std::string_view());
    if (const size_t cr = f9.find('\r'); cr != std::string::npos) f9.erase(cr, 1);
    // Both ids are checked before any category, country or city is made, so a line refused here
    // adds nothing to the menu.
    if (!IsValidId(f4)) return LogSkipped(lineNumber, "bad id", f4);
    if (!f3.empty() && !IsValidId(f3)) return LogSkipped(lineNumber, "bad parent id", f3);

    // The category, country and city of the line, made at their first line.
    const auto entry = [&](ItemMap& map, std::string_view text, std::string_view placement, MenuList* list) {
        // The look-up uses the view directly; the text is copied only when a new entry is made.
        if (const auto found = map.find(text); found != map.end()) return found->second;
        MenuItem* item = NewItem({.title = std::string(text), .textPlacement = placement});
        map.emplace(std::string(text), item);
        list->push_back(item);
        return item;
    };
    MenuItem* category = entry(categoriesByKey, f1, TEXT_UNDER, &rootItems);
    MenuItem* country = entry(countriesByText, f5, TEXT_INSIDE, &countryItems);
    MenuItem* city = entry(citiesByText, f6, TEXT_INSIDE, &cityItems);
    country->hideTitleInEnglish = Contains(f5, "Palestine");  // the same for every line of the country
    const bool stereo = Contains(f9, "S");

    // An empty parent id makes the line a site; any other makes it a panorama of that site.
    if (f3.empty()) {
        const std::string id(f4);
        MenuItem* site = NewItem({.key = id,
                                  .siteId = id,
                                  .itemId = id,
                                  .detailText = std::string(f6),
                                  .title = std::string(f7),
                                  .stereo = stereo});
        // When an id comes twice, later panorama lines attach to the newer site. The earlier one
        // stays in the lists with the panoramas it already has.
        sitesById.insert_or_assign(id, site);
        siteItems.push_back(site);
        category->items->push_back(site);
        city->items->push_back(site);
        // The English catalogue leaves these sites out of the Holland country list.
        const bool hiddenInCountry = loadLanguage == Localizer::LANGUAGE_ENGLISH && f5 == HOLLAND &&
                                     (f1 == HOLLAND_CATEGORY || f4 == HOLLAND_UNIVERSITY);
        // The site is one shared item, so leaving it out here still keeps it under its category
        // and its city.
        if (!hiddenInCountry) country->items->push_back(site);
        return;
    }

    // A site's line must therefore stand before the lines of its panoramas.
    const auto parentEntry = sitesById.find(f3);
    if (parentEntry == sitesById.end()) return LogSkipped(lineNumber, "unknown parent site", f3);
    MenuItem& parent = *parentEntry->second;
    std::string subTitle(f8);
    // Three empty translations stand for a running number. With two panoramas already in the site,
    // the next one gets "3;3;3", which is why this is worked out before the panorama is added.
    if (subTitle == ";;") {
        const std::string number = NumberText::Format(static_cast<double>(parent.items->size() + 1));
        subTitle = number + ";" + number + ";" + number;
    }
    const std::string id(f4);
    MenuItem* panorama = NewItem({.key = id,
                                  .siteId = std::string(f3),
                                  .itemId = id,
                                  .detailText = std::string(f6),
                                  .title = std::string(f7),
                                  .subTitle = std::move(subTitle),
                                  .stereo = stereo});
    // Only the first panorama can make its site stereo, so the test has to run before the push
    // below.
    if (stereo && parent.items->empty()) parent.stereo = true;
    parent.items->push_back(panorama);
    state.panoramaItems.push_back(panorama);
}

void Catalogue::ResolvePanoramaUrl(MenuItem& item) {
    Resolve(item, nullptr);
}

void Catalogue::Resolve(MenuItem& item, const StoredKeys* stored) {
    item.needsTileRedraw = true;
    // Must match the stored-site keys exactly: the id "A" gives "360_A", or "360_A_STEREO" when
    // stereo.
    const std::string key = "360_" + item.itemId + (item.stereo ? "_STEREO" : "");
    const std::string& baseUrl = ContentDownload::state.baseUrl;
    if (!baseUrl.empty()) {
        item.contentUrl = baseUrl + key + "/";
        // This also turns the list from unknown to known. ReadSettingsFile takes an unknown list
        // as the sign of the run's first reading, so the order of the two matters.
        if (!state.downloadedSites) state.downloadedSites.emplace();
        const auto& sites = *state.downloadedSites;
        if (stored != nullptr ? stored->contains(key)
                              : std::find(sites.begin(), sites.end(), key) != sites.end()) {
            // The flag is only raised here; resolving again does not lower it for a key that has
            // left the list.
            item.available = true;
        }
    } else {
        // Both bases are joined without a separator, so they must end with "/".
        item.contentUrl = localBaseUrl + key + "/";
        item.available = true;
    }
}

bool Catalogue::ResolveRemaining() {
    // One look-up set for the whole pass: the stored-site list does not change meanwhile.
    StoredKeys stored;
    // The set holds views of the list's strings, so the list must not be changed before the pass
    // ends.
    if (state.downloadedSites) stored.insert(state.downloadedSites->begin(), state.downloadedSites->end());
    const int before = resolveIndex;
    while (resolveIndex >= 0 && static_cast<size_t>(resolveIndex) < state.panoramaItems.size()) {
        Resolve(*state.panoramaItems[static_cast<size_t>(resolveIndex)], &stored);
        ++resolveIndex;
    }
    // False when no panorama was waiting; ones appended later are picked up by the next call.
    return resolveIndex != before;
}

void Catalogue::AddDownloadedSite(std::string_view contentUrl) {
    if (!state.downloadedSites) state.downloadedSites.emplace();
    state.downloadedSites->push_back(SiteKey(contentUrl));
    // Only marks the change; the file is written by a later WriteSettingsFile.
    state.settingsDirty = true;
}

void Catalogue::RemoveDownloadedSite(std::string_view contentUrl) {
    const std::string key = SiteKey(contentUrl);
    // An empty key would make the folder text "//", which occurs in any address with a scheme and
    // would remove an unrelated marker.
    if (key.empty()) return;
    // Erases every equal entry, since AddDownloadedSite does not check for duplicates.
    if (state.downloadedSites && std::erase(*state.downloadedSites, key) > 0) {
        state.settingsDirty = true;
        WriteSettingsFile();
    }
    // Within a marker's address the folder stands between two "/", so "360_A/" never matches "360_B_360_A/".
    const std::string folder = "/" + key + "/";
    // The markers are searched even when the key was not in the stored list.
    RemoveFirstMarker(ContentDownload::state.presentSiteMarkers, folder);
    RemoveFirstMarker(ContentDownload::state.newSiteMarkers, folder);
}

void Catalogue::SetDownloadedSites(std::vector<std::string> list) {
    // Does not set settingsDirty, so replacing the list causes no write by itself.
    state.downloadedSites = std::move(list);
}

std::string Catalogue::InstalledContentBase() {
    using platform::fs::Root;
    if (!platform::fs::HasRoot(Root::App)) return {};
    // The closing "/" is needed because Resolve appends the folder key directly, and the generic
    // form keeps forward slashes on every platform.
    return "file://" + (platform::fs::RootPath(Root::App) / "data" / "demo").generic_string() + "/";
}
