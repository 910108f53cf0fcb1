#pragma once
// The catalogue of sites and the menu tree built from "all.dat", the viewer list of the menu, and the reader and
// writer of the settings file "localUrls". The menu screen owns one; its lists and the settings operations are
// class-wide. The catalogue and the settings file come with the catalogue work; until then they read and write
// nothing.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MenuItem;

class Catalogue {
public:
    struct State {
        std::vector<std::shared_ptr<MenuItem>> panoramaItems;
        std::vector<std::shared_ptr<MenuItem>> viewerItems;
        std::shared_ptr<MenuItem> settingsRootItem;
        std::optional<std::vector<std::string>> downloadedSites;  // none until the settings file was read
        bool settingsDirty = false;
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() { state.Reset(); }

    Catalogue();

    // Reads "localUrls", when it exists, into every owner's fields.
    static void ReadSettingsFile();
    // Writes "localUrls" when the stored-site list is known and the settings changed, or when forced.
    static void WriteSettingsFile(bool force = false);
    static void BuildViewerItems();
    static void SortCatalogue();
};
