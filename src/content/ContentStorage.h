#pragma once
// The storage places in which content files (site data files and thumbnails) may lie, and the one lookup through
// which every content file is found before a download and every fetched file is placed. Static state only; it
// keeps no file open. The places themselves come with the content-storage work; until then every lookup answers
// none.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentStorage {
public:
    struct State {
        bool useCard = false;              // settings key STORAGE: new content goes to the memory card
        bool useCache = true;              // settings key CACHE: new content goes to the cache places
        bool batchDownloadActive = false;  // a batch download runs; stored files go to the kept places
        bool storageDirsReady = false;
        std::optional<std::filesystem::path> cardFilesDir;
        std::optional<std::filesystem::path> cardCacheDir;
        std::optional<std::filesystem::path> documentsFilesDir;
        std::optional<std::filesystem::path> documentsCacheDir;
        std::string settingsFileName = "localUrls";
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() { state.Reset(); }

    static void InitStorageDirs();
    [[nodiscard]] static std::optional<std::filesystem::path> MakeDirectory(std::string_view path);
    // The settings file in the application storage (it may not exist yet).
    [[nodiscard]] static std::optional<std::filesystem::path> GetSettingsFile();
    // The stored file for the path in the first place that holds it, or where it would be written.
    [[nodiscard]] static std::optional<std::filesystem::path> ResolveContentFile(std::string_view relativePath,
                                                                                 double bytesToSave,
                                                                                 bool allowMemoryCard);
    // Free bytes of the volume that new content goes to.
    [[nodiscard]] static double GetFreeSpace();
    [[nodiscard]] static std::vector<std::string> ListDownloadedSites();
};
