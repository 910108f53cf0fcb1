/*
 * Decides where content files belong on the device and finds the sites already there.
 * InitStorageDirs prepares the card and documents folders once, on first need, and the lookups
 * combine them with the Storage and Cache roots. ResolveContentFile searches these places for an
 * existing file and otherwise names a place for a new one, in an order set by KeptMode. The
 * callers get paths, names and sizes; no content file is opened or written here.
 */
#include "content/ContentStorage.h"

#include <array>

#include "app/PanoramaViewer.h"
#include "platform/filesystem.h"
#include "platform/log.h"
#include "platform/system_info.h"

ContentStorage::State ContentStorage::state;

namespace {

namespace fs = platform::fs;
namespace stdfs = std::filesystem;

std::optional<stdfs::path> RootFolder(fs::Root root) {
    if (!fs::HasRoot(root)) return std::nullopt;
    return fs::RootPath(root);
}

std::optional<stdfs::path> ApplicationStorage() {
    return RootFolder(fs::Root::Storage);
}

std::optional<stdfs::path> RuntimeCache() {
    return RootFolder(fs::Root::Cache);
}

std::string_view FileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Free space that cannot be read counts as none.
bool HasFreeSpace(const stdfs::path& folder) {
    return fs::FreeSpace(folder).value_or(0) > 0;
}

// Anything that exists passes, a folder included; a path that cannot be examined counts as absent.
bool IsFile(const stdfs::path& path) {
    std::error_code error;
    return stdfs::exists(path, error);
}

}  // namespace

bool ContentStorage::KeptMode() {
    return state.batchDownloadActive || !state.useCache;
}

// Just the part after the last slash counts, so URLs and relative paths both work. "2000.dat" is a
// marker only while limitToLevel1 is set.
bool ContentStorage::IsMarkerFile(std::string_view path) {
    const std::string_view name = FileName(path);
    return name == "3000.dat" || (PanoramaViewer::shell.limitToLevel1 && name == "2000.dat");
}

void ContentStorage::InitStorageDirs() {
    if (state.storageDirsReady) return;
    // Set before the work, so a folder that could not be made is not tried again on the next call.
    // On iPhone and iPad no card or documents folder is set here, which leaves the Storage and
    // Cache roots.
    state.storageDirsReady = true;
    const std::string os = platform::SystemInfo::OsName();
    if (os.find("iPhone") != std::string::npos || os.find("iPad") != std::string::npos) return;
    // A card comes only from configuration: no fixed mount point or volume folder is probed.
    if (const auto card = RootFolder(fs::Root::Card)) {
        const stdfs::path app = *card / APP_FOLDER;
        state.cardCacheDir = MakeDirectory((app / CACHE_FOLDER).string());
        // The files folder is made only after the cache folder, so here a card with the former
        // also has the latter, whose free space ResolveContentFile checks.
        if (state.cardCacheDir) state.cardFilesDir = MakeDirectory((app / FILES_FOLDER).string());
    }
    if (const auto documents = RootFolder(fs::Root::Documents)) {
        state.documentsFilesDir = MakeDirectory((*documents / FILES_FOLDER).string());
        state.documentsCacheDir = MakeDirectory((*documents / CACHE_FOLDER).string());
    }
}

std::optional<stdfs::path> ContentStorage::MakeDirectory(std::string_view path) {
    std::error_code error;
    stdfs::path folder = stdfs::absolute(stdfs::path(std::string(path)), error);
    if (!error) folder = folder.lexically_normal();
    if (folder.filename().empty()) folder = folder.parent_path();  // a trailing "/" names the same folder
    if (!error && !stdfs::is_directory(folder, error)) {
        // The test above may leave a not-found code in `error`, which is no failure yet.
        error.clear();
        stdfs::create_directories(folder, error);
        if (!error && !stdfs::is_directory(folder, error))
            error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        Log("Error while making directory " + folder.string(), error.message());
        return std::nullopt;
    }
    return folder;
}

std::optional<stdfs::path> ContentStorage::GetSettingsFile() {
    return fs::Resolve(fs::Root::Storage, state.settingsFileName);
}

// A path that comes back may name an existing file or the place for a new one, so callers must
// check which. bytesToSave matters only as zero (looking for a file to read) or not.
std::optional<stdfs::path> ContentStorage::ResolveContentFile(std::string_view relativePath,
                                                              double bytesToSave, bool allowMemoryCard) {
    if (!fs::IsSafeRelativePath(relativePath) || relativePath.ends_with('/')) {
        Log("Refused path outside storage; " + std::string(relativePath));
        return std::nullopt;
    }
    // A stored whole level 2 serves every request for the whole level 1.
    if (bytesToSave == 0 && FileName(relativePath) == "2000.dat") {
        std::string levelTwo(relativePath);
        // Both names have 8 characters: "360_a/2000.dat" becomes "360_a/3000.dat". The inner call
        // cannot recurse again, and its answer needs the IsFile test because it may be a place for
        // a new file.
        levelTwo.replace(levelTwo.size() - 8, 8, "3000.dat");
        const auto stored = ResolveContentFile(levelTwo, 0, allowMemoryCard);
        if (stored && IsFile(*stored)) return stored;
    }
    InitStorageDirs();
    const std::optional<stdfs::path> none;
    const auto& card = allowMemoryCard ? state.cardFilesDir : none;
    const auto& cardCache = allowMemoryCard ? state.cardCacheDir : none;
    const auto storage = ApplicationStorage();
    const auto cache = RuntimeCache();
    const bool kept = KeptMode();
    using Places = std::array<const std::optional<stdfs::path>*, 6>;
    // Both orders hold the same six places, so a file stored in one mode is found in the other;
    // the mode decides which copy wins if there are several. The search ignores useCard, so files
    // on a card stay readable when new ones go elsewhere.
    const Places order =
        kept
            ? Places{&card, &state.documentsFilesDir, &storage, &cardCache, &state.documentsCacheDir, &cache}
            : Places{&cardCache, &card, &state.documentsCacheDir, &state.documentsFilesDir, &cache, &storage};
    const stdfs::path relative{std::string(relativePath)};
    for (const auto* place : order) {
        if (*place && IsFile(**place / relative)) return **place / relative;
    }

    // A new file: the first place that applies.
    const bool cardWanted =
        allowMemoryCard && state.useCard && state.cardCacheDir && HasFreeSpace(*state.cardCacheDir);
    // In kept mode without a wanted card, a new file goes to the documents files folder; with
    // useCache and no batch download, to the documents cache folder. A card without free space is
    // skipped the same way as a missing one.
    if (kept && cardWanted && state.cardFilesDir) return *state.cardFilesDir / relative;
    if (kept && state.documentsFilesDir) return *state.documentsFilesDir / relative;
    if (cardWanted) return *state.cardCacheDir / relative;
    if (state.documentsCacheDir) return *state.documentsCacheDir / relative;
    // Reached when neither card nor documents folder applies; this last choice follows useCache
    // alone, not KeptMode.
    const auto& last = state.useCache ? cache : storage;
    if (!last) return std::nullopt;
    return *last / relative;
}

double ContentStorage::GetFreeSpace() {
    InitStorageDirs();
    std::optional<stdfs::path> target;
    if (state.useCache) {
        target = state.useCard && state.cardCacheDir ? state.cardCacheDir
                 : state.documentsCacheDir           ? state.documentsCacheDir
                                                     : RuntimeCache();
    } else {
        target = state.useCard && state.cardFilesDir ? state.cardFilesDir
                 : state.documentsFilesDir           ? state.documentsFilesDir
                                                     : ApplicationStorage();
    }
    // No place, or one whose space cannot be read, gives 0, and CopyToTarget then treats any
    // non-empty file as too large.
    if (!target) return 0;
    return static_cast<double>(fs::FreeSpace(*target).value_or(0));
}

std::vector<stdfs::path> ContentStorage::StoragePlaces() {
    InitStorageDirs();
    std::vector<stdfs::path> places;
    for (const auto& place : {state.cardCacheDir, state.cardFilesDir, state.documentsCacheDir,
                              state.documentsFilesDir, ApplicationStorage(), RuntimeCache()}) {
        if (place) places.push_back(*place);
    }
    return places;
}

// Names are not merged: a site with a marker in two places is listed twice, in the order of
// StoragePlaces.
std::vector<std::string> ContentStorage::ListDownloadedSites() {
    std::vector<std::string> sites;
    for (const stdfs::path& place : StoragePlaces()) Add360(place, sites);
    return sites;
}

void ContentStorage::Add360(const stdfs::path& place, std::vector<std::string>& sites) {
    const fs::ListResult listing = fs::ListFolder(place);
    // A place that is not there yet holds no site; any other failure is logged, keeping what was read.
    if (!listing.Ok() && listing.error != fs::IoError::NotFound) Log(listing.message, place.string());
    for (const fs::FolderEntry& entry : listing.entries) {
        if (!entry.isFolder || !entry.name.starts_with("360_")) continue;
        const stdfs::path folder = place / entry.name;
        // A folder without a marker is left out, so a site with just some of its other files
        // stored does not count as downloaded.
        if (IsFile(folder / "3000.dat") ||
            (PanoramaViewer::shell.limitToLevel1 && IsFile(folder / "2000.dat"))) {
            sites.push_back(entry.name);
        }
    }
}
