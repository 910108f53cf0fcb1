#pragma once
// The storage places in which content files (site data files and thumbnails) may lie, and the one lookup
// through which every content file is found before a download and every fetched file is placed. Static state
// only; it keeps no file open and caches nothing, so every lookup sees files written a moment before.
//
// Six places: card files and card cache (below the card root, "Android/data/com.brunvald.tessaric/" and
// "files/" or "cache/"; only with a configured card), documents files and documents cache (the documents
// root, then "files/" or "cache/"), the application storage and the runtime cache. The "files/" folders and
// the application storage are the kept places, the others the cache places. The four folders are found and
// made once per run. Relative paths from outside (URLs, catalogue ids) pass the path guard before any place
// is asked.
//
// Users: the downloader (lookup before each download, placing each copy), the menu thumbnails, the settings
// file and settings page, the relocation task.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filesystem.h"

// A whole site or thumbnail folder and the same name below another place.
struct StorageMove {
    std::filesystem::path from;
    std::filesystem::path to;
    bool operator==(const StorageMove&) const = default;
};
using StorageMoves = std::vector<StorageMove>;

// What one slice of moves did: the moves not yet tried (none for none) and the last failure of the slice.
struct MoveSlice {
    std::optional<StorageMoves> left;
    platform::fs::IoError failure = platform::fs::IoError::None;
    std::string message;  // "Cannot move " + folder name + ": " + the reason
    [[nodiscard]] bool Failed() const { return failure != platform::fs::IoError::None; }
};

class ContentStorage {
public:
    static constexpr std::string_view APP_FOLDER = "Android/data/com.brunvald.tessaric/";
    static constexpr std::string_view FILES_FOLDER = "files/";
    static constexpr std::string_view CACHE_FOLDER = "cache/";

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
        platform::fs::TreeMove moveInFlight;  // the one move across volumes a slice waits for
        std::function<int64_t()> moveClock;   // milliseconds for the slice budget (tests); none: steady clock
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() { state.Reset(); }

    // Finds and makes the four folders; runs once per run (a card inserted later is seen at the next start).
    static void InitStorageDirs();
    // The folder at an absolute path, made with its parents when missing; none (logged) when it cannot be
    // made.
    [[nodiscard]] static std::optional<std::filesystem::path> MakeDirectory(std::string_view path);
    // The settings file in the application storage (it may not exist yet).
    [[nodiscard]] static std::optional<std::filesystem::path> GetSettingsFile();
    // The stored file for the path in the first place that holds it, or where it would be written (not made).
    // bytesToSave is the size of a file about to be written, 0 for a lookup; allowMemoryCard false keeps the
    // two card places out. None only for a refused path (logged) or when the storage roots are not placed.
    [[nodiscard]] static std::optional<std::filesystem::path> ResolveContentFile(
        std::string_view relativePath, double bytesToSave, bool allowMemoryCard);
    // Free bytes of the place new content goes to (by useCache and useCard alone); 0 when unknown.
    [[nodiscard]] static double GetFreeSpace();
    // The site folder names ("360_" and the rest) of every site folder in any place that holds its marker
    // file, place by place; a site stored in two places is listed twice.
    [[nodiscard]] static std::vector<std::string> ListDownloadedSites();

    // The moves that bring stored folders to the places the settings now prefer, after a change of STORAGE
    // (placeChanged) or of CACHE.
    [[nodiscard]] static StorageMoves PlanStorageMoves(bool placeChanged);
    // Appends a move for every site folder, and unless skipTN every thumbnail folder, directly inside from.
    // Links, files and reserved names give none; a listing that fails is logged. A pair of one folder, or of
    // one folder inside the other, gives none.
    static StorageMoves& CollectMoves(const std::filesystem::path& from, const std::filesystem::path& to,
                                      StorageMoves& out, bool skipTN);
    // Moves from the end of the list for about 50 ms; a move across volumes runs on a worker and stays last
    // in the list until its result comes. A failure does not stop the slice; the last one is reported.
    [[nodiscard]] static MoveSlice MoveFiles(std::optional<StorageMoves> moves);
    // Stops the move in flight (its copy is dropped, the source stays).
    static void CancelMoves();
    // The storage places that exist in this run, in the order of ListDownloadedSites.
    [[nodiscard]] static std::vector<std::filesystem::path> StoragePlaces();

    // Kept mode: a batch download runs, or the cache is off.
    [[nodiscard]] static bool KeptMode();
    // The marker file of a stored site: "3000.dat", or "2000.dat" too while LIMIT_TO_LEVEL1 is on; by the
    // file name alone.
    [[nodiscard]] static bool IsMarkerFile(std::string_view path);

private:
    static void Add360(const std::filesystem::path& place, std::vector<std::string>& sites);
};
