#pragma once
// The catalogue of sites and the menu tree built from "all.dat": the root level with its four fixed entries
// and sixteen categories, the countries, cities, sites and their panoramas, each panorama's content URL and
// stored state, the sorting of countries and cities for the UI language, and the reader and writer of the
// settings file "localUrls". The menu screen owns one; the panorama and viewer lists, the stored-site list
// and the settings operations are class-wide.
//
// Ownership: the catalogue owns every MenuItem in one arena; the lists, maps and children hold non-owning
// pointers. The class-wide item lists point into the catalogue constructed last, and are emptied when it
// goes.
//
// A category is keyed by the whole first field of its line, so a file category "Cami;Mosque;مسجد" makes an
// entry of its own (key "Cami") beside the built-in "Cami".

#include "menu/MenuItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Assets;

namespace platform {
class UrlStream;
}

class Catalogue {
public:
    static constexpr std::string_view TEXT_INSIDE = MenuItem::TEXT_INSIDE;
    static constexpr std::string_view TEXT_UNDER = MenuItem::TEXT_UNDER;
    static constexpr std::string_view CATALOGUE_FILE = "all.dat";
    static constexpr std::string_view TEST_ROOM_ID = "TEST_HoloCube";
    static constexpr std::string_view TEST_ROOM_SITE_ID = "TEST-2";
    static constexpr std::string_view TEST_ROOM_TITLE = "Test Odası;Test Room;غرفة الاختبار";
    // The detailText of the current viewer's entry; its tile draws it as an outline.
    static constexpr std::string_view CURRENT_VIEWER_MARK = " ";
    static constexpr std::string_view VIEWER_SETTINGS_ID = "Settings";
    static constexpr std::string_view INFO_ID = "INFO";
    static constexpr std::string_view GENERATE_QR_ID = "GEN_QR";

    // Maps by exact text, looked up without copying the text.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using ItemMap = std::unordered_map<std::string, MenuItem*, TextHash, std::equal_to<>>;

    struct State {
        MenuList panoramaItems;  // every panorama in file order, then the Test Room; empty: nothing parsed
        MenuList viewerItems;    // children of the root entry "Viewers"
        MenuItem* settingsRootItem = nullptr;
        MenuItem* testRoomItem = nullptr;
        MenuItem* viewerSettingsItem = nullptr;  // the "Viewer Settings" entry; its children are its page
        MenuItem* scanQrItem = nullptr;          // the scan entry of the viewer list, when listed
        MenuItem* daydreamModeItem = nullptr;    // the phone's own VR view, when offered
        MenuItem* screenSizeItem = nullptr;      // the page's screen-size entry
        MenuItem* renameItem = nullptr;          // the page's rename entry
        MenuItem* infoItem = nullptr;            // "INFO", in the viewer list and on the page
        MenuItem* generateQrItem = nullptr;      // "GEN_QR", on the page only
        bool scanEntryListed = false;            // the viewer list has been built (with its scan entry)
        // Folder keys of stored content ("360_" + id (+ "_STEREO")); none until the settings file was read.
        std::optional<std::vector<std::string>> downloadedSites;
        bool settingsDirty = false;  // downloadedSites changed since the last write
        bool firstStart = true;      // the settings file was neither read (existing) nor written in this run
        std::optional<std::vector<std::string>> lastMenuPath;  // the menu path to replay
        int lastMenuPathIndex = 0;
        // A reading of the settings file succeeded in this run (or found no file): until then nothing is
        // written, so a file that could not be read is never replaced by defaults.
        bool settingsFileRead = false;
        Catalogue* current = nullptr;  // the catalogue whose items the lists above hold
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() {
        state.Reset();
        viewerBuildCalls = {};
    }

    // Makes the root level and the viewer list; empties the class-wide item lists.
    Catalogue();
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    MenuList rootItems;
    ItemMap categoriesByKey;  // by the category's whole first field ("Cami" for the built-in ones)
    MenuList countryItems;
    ItemMap countriesByText;  // by the full localized text of the file
    MenuList cityItems;
    ItemMap citiesByText;
    MenuList siteItems;      // every site, in file order
    ItemMap sitesById;       // a later site with the same id takes the entry
    MenuList settingsItems;  // stays empty: the settings screen draws its page
    bool loadStarted = false;
    int resolveIndex = 0;  // next entry of panoramaItems to resolve
    std::string localBaseUrl;

    // A new item in this catalogue's arena.
    MenuItem* NewItem(MenuItem::Creation creation);

    // Reads the installed catalogue file (url is its name below "data/") in the given UI language and parses
    // it; without that file it requests url next to the program and parses the answer when it arrives. The
    // asset package is not used. A second call does nothing.
    void Load(const Assets* assets, std::string_view url, int language, std::string_view localBase);
    // Runs after lines fetched by Load's request were parsed (not after the installed file, which is parsed
    // before Load returns).
    std::function<void()> onFetchedLinesRead;
    // Parses catalogue text: one record per line of at least eight ":"-separated fields. A line that cannot
    // be a record is logged with its number and skipped; the rest is read.
    void ReadLines(std::string_view text);
    // Sets the panorama's content URL and whether its content is at hand.
    void ResolvePanoramaUrl(MenuItem& item);
    // Resolves every panorama from resolveIndex on; true when any was resolved.
    bool ResolveRemaining();
    // With refresh false, fills the viewer-settings page once (the Test Room is also appended to
    // panoramaItems); with refresh true, renews the value texts of its parameter entries.
    void BuildViewerSettingsItems(bool refresh);
    // Builds the viewer list in the current catalogue when it is empty; without a catalogue does nothing.
    static void BuildViewerItems();
    // The current viewer's entry gets the mark, every other entry loses it.
    static void MarkCurrentViewer();
    // Frees the viewer list's remade entries from the arena and empties the list; the settings, "INFO" and
    // "GEN_QR" entries live for the run.
    static void ReleaseViewerItems();
    // The disabled flags of the viewer and settings entries for the current state (VR, viewer, camera).
    static void ApplyViewerEnablingRules();
    // Calls of the builder that tests replace; an empty entry calls the owner.
    struct ViewerBuildCalls {
        std::function<void()> syncWithPhoneProfile;  // ViewerConfig's SyncWithPhoneProfile
        std::function<void()> updateHeadTracker;     // the shell's head tracker's Update
    };
    static inline ViewerBuildCalls viewerBuildCalls;
    // Items in this catalogue's arena (the viewer list's releases keep it flat).
    [[nodiscard]] size_t ArenaSize() const { return arena.size(); }

    // The stored-site list. The key of a content URL is its last path segment ("360_" + id (+ "_STEREO")).
    static void AddDownloadedSite(std::string_view contentUrl);
    static void RemoveDownloadedSite(std::string_view contentUrl);
    static void SetDownloadedSites(std::vector<std::string> list);

    // Sorts the current catalogue's cities, countries and their children for the UI language; equal titles
    // keep file order.
    static void SortCatalogue();
    // -1, 0 or 1 by the Turkish collation sequence of the translated titles.
    [[nodiscard]] static int CompareTurkishTitles(const MenuItem& a, const MenuItem& b);
    // -1, 0 or 1 by the UTF-16 code units of the translated titles.
    [[nodiscard]] static int CompareTitles(const MenuItem& a, const MenuItem& b);

    // Reads "localUrls", when it exists, into every owner's fields.
    static void ReadSettingsFile();
    // Writes "localUrls" when it was read in this run, the stored-site list is known and the list changed,
    // or when forced. A failed write keeps the old file and leaves settingsDirty set.
    static void WriteSettingsFile(bool force = false);
    // Where the settings file lies; none without an application storage.
    [[nodiscard]] static std::optional<std::filesystem::path> SettingsFilePath();
    // The text the writer writes.
    [[nodiscard]] static std::string SettingsFileText();
    // The keys of the items opened from each level of the menu's navigation stack, joined by "|".
    [[nodiscard]] static std::string GetMenuPath();

    // The local content base of the installed demo sites ("file://" + the application folder's "data/demo/").
    [[nodiscard]] static std::string InstalledContentBase();

private:
    using StoredKeys = std::unordered_set<std::string_view, TextHash, std::equal_to<>>;

    // ResolvePanoramaUrl, looking the key up in `stored` when given, else in downloadedSites.
    void Resolve(MenuItem& item, const StoredKeys* stored);
    void BuildRootItems();
    // Empties the class-wide item lists and forgets their entries.
    static void ForgetItems();
    MenuItem* AddRootItem(std::string key, std::string title, std::string_view placement, std::string icon,
                          MenuList* children);
    void ReadRecord(int lineNumber, std::string_view line);

    std::vector<std::unique_ptr<MenuItem>> arena;
    std::unique_ptr<platform::UrlStream> loadStream;  // the catalogue request of Load, while it runs
    int loadLanguage = 0;                             // the UI language given to Load
};
