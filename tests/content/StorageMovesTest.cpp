/*
 * Tests how content storage plans moves of site and thumbnail folders between storage places, and
 * how it carries those plans out. A test plants small files in the places, asks for a plan or
 * hands a list of moves to the mover, then checks the lists, the files on disk and the log. The
 * mover works in slices: the list a slice returns as left is the input of the next call. Settings,
 * clock and running copy sit in the shared static S::state, so they must be set before the call
 * that reads them.
 */
#include "ContentFixture.h"

#include <algorithm>
#include <map>

namespace {

namespace stdfs = std::filesystem;
namespace fs = platform::fs;
using S = ContentStorage;

class StorageMovesTest : public ContentTest {
protected:
    // Turns a path into a short label by comparing its parent with each place: 360_A directly
    // under the card files gives "card files:360_A". A folder nested deeper matches no place.
    static std::string PlaceOf(const stdfs::path& folder) {
        // Relies on the places being consecutive from CARD_FILES to RUNTIME_CACHE and on
        // PLACE_NAMES following the same order.
        for (int place = CARD_FILES; place <= RUNTIME_CACHE; ++place) {
            if (folder.parent_path() == PlacePath(static_cast<Place>(place))) {
                return std::string(PLACE_NAMES[place]) + ":" + folder.filename().string();
            }
        }
        // The full path in the label makes an unexpected source or target readable in the failure
        // output.
        return "elsewhere:" + folder.string();
    }
    static std::vector<std::string> Describe(const StorageMoves& moves) {
        std::vector<std::string> lines;
        for (const StorageMove& move : moves) lines.push_back(PlaceOf(move.from) + " -> " + PlaceOf(move.to));
        return lines;
    }
    // Sites and thumbnail folders in every place, and names that must never move.
    void PlantPlaces() {
        Plant(APP_STORAGE, "360_A/3000.dat");
        Plant(APP_STORAGE, "tn/360_A.jpg");
        // Has the prefix of a site folder but is a plain file, so no expected plan lists it.
        Plant(APP_STORAGE, "360_file");
        stdfs::create_directories(dir / "sentinel");
        Plant(APP_STORAGE, "localUrls");
        // A link with a site's name must not be taken for a site folder. The application storage
        // must already exist here, which the files planted above ensure, and the link must not, so
        // the tree has to be fresh.
        stdfs::create_directory_symlink(dir / "sentinel", PlacePath(APP_STORAGE) / "360_link");
        Plant(APP_STORAGE, std::string(fs::MOVE_PREFIX) + "360_X.old/3000.dat");
        if (fs::HasRoot(fs::Root::Documents)) {
            Plant(DOCUMENTS_CACHE, "360_B/2000.dat");
            Plant(DOCUMENTS_CACHE, "tn-main/360_B.jpg");
            Plant(DOCUMENTS_FILES, "360_C/3000.dat");
        }
        if (fs::HasRoot(fs::Root::Card)) {
            Plant(CARD_CACHE, "360_D/3000.dat");
            // The plans below move tnx along with its place, so a thumbnail folder is known by how
            // its name begins, not by the exact name "tn".
            Plant(CARD_CACHE, "tnx/x.jpg");
            Plant(CARD_FILES, "360_E/3000.dat");
        }
        Plant(RUNTIME_CACHE, "360_F/3000.dat");
    }
};

TEST_F(StorageMovesTest, ThePlanFollowsTheNewSetting) {
    // The field card says whether a card root exists, while useCard and useCache are the new
    // settings. placeChanged tells the planner that the switch was between device and card rather
    // than of the cache.
    struct Case {
        const char* name;
        bool card;
        bool useCard;
        bool useCache;
        bool placeChanged;
        const char* os;
        std::vector<std::string> moves;
    };
    // A change of place keeps cache content in a cache and files in files: 360_C goes from
    // documents files to card files even with the cache on. Only the application storage follows
    // the cache setting. Moves onto the card from elsewhere leave thumbnails behind, so tn and
    // tn-main are absent there.
    const Case cases[] = {
        {"to the card, cache on", true, true, true, true, "Linux",
         {"application storage:360_A -> card cache:360_A", "documents cache:360_B -> card cache:360_B",
          "documents files:360_C -> card files:360_C"}},
        {"to the card, cache off", true, true, false, true, "Linux",
         {"application storage:360_A -> card files:360_A", "documents cache:360_B -> card cache:360_B",
          "documents files:360_C -> card files:360_C"}},
        {"to the device", true, false, true, true, "Linux",
         {"application storage:360_A -> documents cache:360_A", "application storage:tn -> documents cache:tn",
          "card cache:360_D -> documents cache:360_D", "card cache:tnx -> documents cache:tnx",
          "card files:360_E -> documents files:360_E"}},
        {"cache off on the card", true, true, false, false, "Linux",
         {"application storage:360_A -> card files:360_A", "card cache:360_D -> card files:360_D",
          "card cache:tnx -> card files:tnx"}},
        {"cache on on the device", true, false, true, false, "Linux",
         {"application storage:360_A -> documents cache:360_A", "application storage:tn -> documents cache:tn",
          "documents files:360_C -> documents cache:360_C"}},
        {"the card chosen but missing", false, true, true, true, "Linux",
         {"application storage:360_A -> documents cache:360_A",
          "application storage:tn -> documents cache:tn"}},
        {"cache off on an iPhone", true, false, false, false, "iPhone OS",
         {"runtime cache:360_F -> application storage:360_F"}},
        {"cache on on an iPhone", true, false, true, false, "iPhone OS",
         {"application storage:360_A -> runtime cache:360_A", "application storage:tn -> runtime cache:tn"}},
    };
    for (const Case& c : cases) {
        // The order matters: the roots must be set before planting, which asks which of them
        // exist, and the settings must come after Reset, which would undo them.
        stdfs::remove_all(dir);
        PlaceRoots(c.card);
        S::Reset();
        platform::SystemInfo::Override(std::nullopt, std::string(c.os), std::nullopt);
        PlantPlaces();
        S::state.useCard = c.useCard;
        S::state.useCache = c.useCache;
        EXPECT_EQ(Describe(S::PlanStorageMoves(c.placeChanged)), c.moves) << c.name;
    }
}

TEST_F(StorageMovesTest, OverlappingPlacesAndFailingListingsGiveNoMoves) {
    PlantPlaces();
    platform::SetLogKeep(true);
    const stdfs::path storage = PlacePath(APP_STORAGE);
    StorageMoves moves;
    // Four refusals follow: a folder onto itself, a target inside a source entry, a target that is
    // the source's parent, and a source that does not exist. Each must leave the list empty.
    S::CollectMoves(storage, storage, moves, false);
    S::CollectMoves(storage, storage / "360_A" / "inner", moves, false);
    S::CollectMoves(PlacePath(CARD_CACHE), stdfs::path(PlacePath(CARD_CACHE)).parent_path(), moves, false);
    S::CollectMoves(storage / "missing", PlacePath(CARD_FILES), moves, false);
    EXPECT_TRUE(moves.empty());
    const auto log = platform::LogEntries();
    // Four refused calls must give four lines, so a silent refusal fails here too.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.starts_with("Relocation: "); }),
              4);
    // With skipTN the thumbnails stay; the listing order is kept.
    S::CollectMoves(storage, PlacePath(CARD_FILES), moves, true);
    EXPECT_EQ(Describe(moves), (std::vector<std::string>{"application storage:360_A -> card files:360_A"}));
}

TEST_F(StorageMovesTest, ASliceMovesFromTheEndUntilItsTimeIsUp) {
    for (const char* name : {"360_1", "360_2", "360_3", "360_4", "360_5"}) {
        // Each file holds its site's name, so reading it back shows which site arrived.
        Plant(APP_STORAGE, std::string(name) + "/3000.dat", name);
    }
    const auto move = [&](const char* name) {
        return StorageMove{PlacePath(APP_STORAGE) / name, PlacePath(CARD_FILES) / name};
    };
    int64_t now = 0;
    // With one reading at the start and one after each move, the elapsed time is 30 after 360_5
    // and 60 after 360_4, which ends the slice. The lambda refers to the local now, so it must not
    // outlive this test.
    S::state.moveClock = [&now] { return now += 30; };  // 30 ms per reading: two moves pass 50 ms
    const StorageMoves all = {move("360_1"), move("360_2"), move("360_3"), move("360_4"), move("360_5")};
    MoveSlice slice = S::MoveFiles(all);
    ASSERT_FALSE(slice.Failed());
    ASSERT_TRUE(slice.left);
    EXPECT_EQ(*slice.left, (StorageMoves{move("360_1"), move("360_2"), move("360_3")}));
    EXPECT_EQ(fs::ReadFile(PlacePath(CARD_FILES) / "360_5" / "3000.dat").bytes, "360_5");
    EXPECT_TRUE(stdfs::exists(PlacePath(CARD_FILES) / "360_4"));
    EXPECT_TRUE(stdfs::exists(PlacePath(APP_STORAGE) / "360_3"));

    // Failures do not stop the slice; the last one is reported and none is tried again.
    S::state.moveClock = nullptr;
    // The list runs from its end: 360_lost fails first, 360_2 moves, 360_gone fails and 360_1
    // moves. The last failure is therefore 360_gone, although it stands earlier in the list.
    const StorageMoves failing = {move("360_1"), move("360_gone"), move("360_2"), move("360_lost")};
    slice = S::MoveFiles(failing);
    ASSERT_TRUE(slice.Failed());
    EXPECT_EQ(slice.failure, fs::IoError::NotFound);
    EXPECT_TRUE(slice.message.starts_with("Cannot move 360_gone: ")) << slice.message;
    // An empty list means that the work is done, unlike no list at all, which the call with
    // nullopt below gives back.
    EXPECT_EQ(slice.left, StorageMoves{});
    EXPECT_TRUE(stdfs::exists(PlacePath(CARD_FILES) / "360_1"));
    EXPECT_FALSE(S::MoveFiles(std::nullopt).left);
}

TEST_F(StorageMovesTest, OneCopyAcrossVolumesIsInFlightAtATime) {
    Plant(APP_STORAGE, "360_1/3000.dat", "one");
    Plant(APP_STORAGE, "360_2/3000.dat", "two");
    const auto move = [&](const char* name) {
        return StorageMove{PlacePath(APP_STORAGE) / name, PlacePath(CARD_FILES) / name};
    };
    // One fault for each of the two sites, so that neither can simply be renamed and both must be
    // copied.
    fs::InjectFault(fs::Fault::MoveAcrossVolumes);
    fs::InjectFault(fs::Fault::MoveAcrossVolumes);
    MoveSlice slice = S::MoveFiles(StorageMoves{move("360_1"), move("360_2")});
    // The copy of 360_2 runs: it still counts among the moves left, and 360_1 waits for it.
    ASSERT_TRUE(slice.left);
    EXPECT_EQ(slice.left->size(), 2u);
    EXPECT_TRUE(S::state.moveInFlight.Active());
    // Calling again during the copy must neither start 360_1 nor drop 360_2.
    slice = S::MoveFiles(slice.left);
    EXPECT_EQ(slice.left->size(), 2u);
    // Delivers the result of the copy. The next slice can then take 360_2 off the list and start
    // 360_1, which uses up the second fault.
    platform::ResultQueue::Poll(true);
    slice = S::MoveFiles(slice.left);
    EXPECT_EQ(slice.left->size(), 1u);  // 360_1 is copying now
    platform::ResultQueue::Poll(true);
    slice = S::MoveFiles(slice.left);
    EXPECT_FALSE(slice.Failed());
    EXPECT_TRUE(slice.left->empty());
    EXPECT_EQ(fs::ReadFile(PlacePath(CARD_FILES) / "360_1" / "3000.dat").bytes, "one");
    EXPECT_EQ(fs::ReadFile(PlacePath(CARD_FILES) / "360_2" / "3000.dat").bytes, "two");
    // The source must be gone after the copy, or the site would exist in both places.
    EXPECT_FALSE(stdfs::exists(PlacePath(APP_STORAGE) / "360_1"));
}

TEST_F(StorageMovesTest, ACompleteCopyIsNeverReplacedByAPartialOne) {
    // The source has only 1000.dat while the target already has 3000.dat, so replacing the folder
    // would lose the fuller site. Thumbnails follow the opposite rule, and the incoming picture
    // wins.
    Plant(APP_STORAGE, "360_A/1000.dat", "partial");
    Plant(CARD_FILES, "360_A/3000.dat", "complete");
    Plant(APP_STORAGE, "tn/360_A.jpg", "new thumbnail");
    Plant(CARD_FILES, "tn/360_A.jpg", "old thumbnail");
    platform::SetLogKeep(true);
    const StorageMoves moves = {
        {PlacePath(APP_STORAGE) / "360_A", PlacePath(CARD_FILES) / "360_A"},
        {PlacePath(APP_STORAGE) / "tn", PlacePath(CARD_FILES) / "tn"},
    };
    const MoveSlice slice = S::MoveFiles(moves);
    // Keeping the site where it is does not count as a failure. Both copies stay, and the log line
    // checked at the end is the only notice of it.
    EXPECT_FALSE(slice.Failed());
    EXPECT_EQ(fs::ReadFile(PlacePath(CARD_FILES) / "360_A" / "3000.dat").bytes, "complete");
    EXPECT_EQ(fs::ReadFile(PlacePath(APP_STORAGE) / "360_A" / "1000.dat").bytes, "partial");
    EXPECT_EQ(fs::ReadFile(PlacePath(CARD_FILES) / "tn" / "360_A.jpg").bytes, "new thumbnail");
    const auto log = platform::LogEntries();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.starts_with("Relocation: ") && line.find("360_A") != std::string::npos;
    }));
}

}  // namespace
