// Relocation of stored folders between the storage places: the plan for a settings change, the folders a
// place gives, and the time-sliced moves.
#include "content/ContentStorage.h"

#include <chrono>

#include "app/PanoramaViewer.h"
#include "platform/log.h"

namespace {

namespace fs = platform::fs;
namespace stdfs = std::filesystem;

// Turns a root that is not set into none, so that the planning below can skip it like a missing
// folder.
std::optional<stdfs::path> RootFolder(fs::Root root) {
    if (!fs::HasRoot(root)) return std::nullopt;
    return fs::RootPath(root);
}

// The test clock wins when set. The steady clock keeps a change of the system time from stretching
// or cutting short a slice.
int64_t NowMs() {
    if (ContentStorage::state.moveClock) return ContentStorage::state.moveClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Resolves links even when the tail of the path does not exist yet, so that two spellings of one
// folder compare equal; on an error only the text of the path is normalized.
stdfs::path Canonical(const stdfs::path& path) {
    std::error_code error;
    const stdfs::path resolved = stdfs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : resolved;
}

bool Contains(const stdfs::path& outer, const stdfs::path& inner) {
    const auto [end, _] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    // Whole components are compared, so "/a/files" does not contain "/a/files2". A trailing slash
    // gives outer an empty last component: "/a/files/" and "/a/files/360_x" differ first at that
    // empty part, which still counts as containing.
    return end == outer.end() || (end->empty() && std::next(end) == outer.end());
}

bool HoldsMarker(const stdfs::path& folder) {
    const fs::ListResult listing = fs::ListFolder(folder);
    for (const fs::FolderEntry& entry : listing.entries) {
        if (!entry.isFolder && ContentStorage::IsMarkerFile(entry.name)) return true;
    }
    return false;
}

void Remember(MoveSlice& slice, const StorageMove& move, const fs::WriteResult& result) {
    slice.failure = result.error;
    slice.message = "Cannot move " + move.from.filename().string() + ": " + result.message;
}

}  // namespace

StorageMoves& ContentStorage::CollectMoves(const stdfs::path& from, const stdfs::path& to, StorageMoves& out,
                                           bool skipTN) {
    const stdfs::path source = Canonical(from);
    const stdfs::path target = Canonical(to);
    if (Contains(source, target) || Contains(target, source)) {
        Log("Relocation: places overlap, nothing moved; " + from.string() + " and " + to.string());
        return out;
    }
    const fs::ListResult listing = fs::ListFolder(from);
    if (!listing.Ok()) {
        Log("Relocation: " + listing.message + "; " + from.string());
        return out;
    }
    for (const fs::FolderEntry& entry : listing.entries) {
        if (!entry.isFolder || entry.isLink) continue;
        const bool site = entry.name.starts_with("360_");
        if (!site && (skipTN || !entry.name.starts_with("tn"))) continue;
        out.push_back(StorageMove{from / entry.name, to / entry.name});
    }
    return out;
}

StorageMoves ContentStorage::PlanStorageMoves(bool placeChanged) {
    InitStorageDirs();
    const State& s = state;
    StorageMoves moves;
    const bool cardChosen = s.useCard && (s.cardCacheDir || s.cardFilesDir);
    std::optional<stdfs::path> target;
    bool skipTN = false;
    if (cardChosen) {
        // With the cache on but no card cache, the card's files folder is taken. With the cache
        // off and only a card cache, the target stays none and the documents folders are tried
        // next, thumbnails included.
        target = s.useCache && s.cardCacheDir ? s.cardCacheDir : s.cardFilesDir;
        skipTN = true;
    }
    if (!target) {
        target = s.useCache && s.documentsCacheDir ? s.documentsCacheDir : s.documentsFilesDir;
        skipTN = false;
    }
    const auto storage = RootFolder(fs::Root::Storage);
    // These moves head the list, so MoveFiles, which works from the end, takes them last.
    if (target && storage) CollectMoves(*storage, *target, moves, skipTN);
    const size_t fromStorage = moves.size();

    const auto pair = [&](const std::optional<stdfs::path>& from, const std::optional<stdfs::path>& to,
                          bool skip) {
        if (from && to) CollectMoves(*from, *to, moves, skip);
    };
    if (placeChanged) {
        if (cardChosen) {
            // Files go to files and cache to cache; thumbnails stay behind on the way to the card
            // but come along on the way back.
            pair(s.documentsCacheDir, s.cardCacheDir, true);
            pair(s.documentsFilesDir, s.cardFilesDir, true);
        } else {
            pair(s.cardCacheDir, s.documentsCacheDir, false);
            pair(s.cardFilesDir, s.documentsFilesDir, false);
        }
        return moves;
    }
    std::optional<stdfs::path> files;
    std::optional<stdfs::path> cache;
    if (s.useCard && s.cardFilesDir && s.cardCacheDir) {
        files = s.cardFilesDir;
        cache = s.cardCacheDir;
    } else if (s.documentsFilesDir && s.documentsCacheDir) {
        files = s.documentsFilesDir;
        // Without a full pair of folders, the application storage and the runtime cache form the
        // pair, but only if nothing was planned out of the storage above; otherwise one folder
        // would be listed with two targets.
        cache = s.documentsCacheDir;
    } else if (fromStorage == 0) {
        files = storage;
        cache = RootFolder(fs::Root::Cache);
    }
    if (s.useCache) {
        pair(files, cache, false);
    } else {
        pair(cache, files, false);
    }
    return moves;
}

MoveSlice ContentStorage::MoveFiles(std::optional<StorageMoves> moves) {
    MoveSlice slice;
    if (!moves) return slice;
    const int64_t start = NowMs();
    fs::TreeMove& inFlight = state.moveInFlight;
    while (!moves->empty()) {
        // A copy, because the entry is popped before a failure is reported with its name.
        const StorageMove move = moves->back();
        // The result in flight is credited to the last entry, so the caller must hand back the
        // list as the previous slice left it, or call CancelMoves first.
        if (inFlight.Started()) {
            if (inFlight.Active()) break;
            const fs::WriteResult result = *inFlight.Result();
            inFlight = fs::TreeMove{};
            moves->pop_back();
            if (!result.Ok()) Remember(slice, move, result);
            continue;
        }
        // A complete copy is never replaced by a partial one.
        if (move.from.filename().string().starts_with("360_") && HoldsMarker(move.to) && !HoldsMarker(move.from)) {
            // The entry is dropped without a failure and the source folder stays where it is.
            Log("Relocation: not moved over a complete copy; " + move.from.string());
            moves->pop_back();
        } else if (!fs::SameVolume(move.from, move.to)) {
            inFlight = fs::MoveTreeAsync(move.from, move.to);
            // Back to the loop's head, which leaves the slice while the worker is busy.
            continue;
        } else {
            const fs::WriteResult result = fs::MoveFolder(move.from, move.to);
            moves->pop_back();
            if (!result.Ok()) Remember(slice, move, result);
        }
        // Checked after a move, so each slice tries at least one: at 50 ms elapsed the next move
        // still starts, at 51 it waits.
        if (NowMs() - start > 50) break;
    }
    // An empty list means all were tried; none comes back only for none.
    slice.left = std::move(moves);
    return slice;
}

void ContentStorage::CancelMoves() {
    state.moveInFlight.Cancel();
    // A fresh object no longer counts as started, so a later MoveFiles begins its last entry anew.
    state.moveInFlight = platform::fs::TreeMove{};
}
