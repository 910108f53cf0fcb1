/*
 * Checks that a folder move keeps a whole copy of its content when a step fails, the process dies
 * or the move is cancelled. A table of fault points is crossed with one or two volumes and with a
 * target present or absent. One test turns each combination into a reported error, and another
 * runs the move in a forked child that exits at that step. After recovery, the trees at both
 * places are compared byte for byte with two sample sites. Further tests cover planted leftovers,
 * links in the source and moves on a worker thread.
 */
#include "PlatformFixture.h"
#include "support/ScopedEnv.h"

#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = platform::fs;
namespace stdfs = std::filesystem;

using Tree = std::map<std::string, std::string>;  // relative path -> bytes

const Tree NEW_SITE = {{"1000.dat", "level 0"},
                       {"2000.dat", "level 1"},
                       {"3000.dat", "marker"},
                       {"tiles/4001.dat", std::string(5000, 't')},
                       {"tiles/deep/4002.dat", "tile 2"}};
// Shares 1000.dat with the new site under other bytes and adds stale.dat, so a mixture of the two
// trees equals neither of them.
const Tree OLD_SITE = {{"1000.dat", "old level 0"}, {"stale.dat", "stale"}};

class FolderMoveTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        dir = stdfs::temp_directory_path() /
              ("tessaric-move-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        stdfs::remove_all(dir);
        stdfs::create_directories(dir / "outside");
        env.Set("HOME", dir.c_str());
        env.Set("XDG_CACHE_HOME", (dir / "cache-home").c_str());
        env.Set("XDG_DOCUMENTS_DIR", (dir / "documents-home").c_str());
        fs::RootOptions options;
        options.storageDir = (dir / "storage").string();
        options.cardDir = (dir / "card").string();
        options.dataDir = (dir / "app").string();
        ASSERT_FALSE(fs::ConfigureRoots(options));
        source = fs::RootPath(fs::Root::Storage) / "360_A";
        target = fs::RootPath(fs::Root::Card) / "files" / "360_A";
        // Lies outside the roots; ExpectWhole reads it back each time to show that no move or
        // recovery strayed there.
        Put(dir / "outside" / "sentinel.dat", "sentinel");
    }
    void TearDown() override {
        // Worker moves must end before the folder is deleted, or one still copying could write
        // into it during the removal.
        fs::FinishTreeMoves();
        stdfs::remove_all(dir);
        PlatformTest::TearDown();
    }

    static void Put(const stdfs::path& file, const std::string& text) {
        stdfs::create_directories(file.parent_path());
        ASSERT_TRUE(fs::WriteFile(file, text).Ok());
    }
    static void Plant(const stdfs::path& folder, const Tree& tree) {
        // Whatever an earlier row left goes first, so the folder holds exactly the given tree.
        stdfs::remove_all(folder);
        for (const auto& [name, bytes] : tree) Put(folder / name, bytes);
    }
    // No folder gives nullopt, which differs from a folder without files, an empty Tree. Only
    // regular files are recorded and linked folders are not entered, so a stray folder link has to
    // be checked separately.
    static std::optional<Tree> Read(const stdfs::path& folder) {
        std::error_code error;
        if (!stdfs::exists(folder, error)) return std::nullopt;
        Tree tree;
        for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                tree[entry.path().lexically_relative(folder).string()] = fs::ReadFile(entry.path()).bytes;
            }
        }
        return tree;
    }
    // Names left beside either folder that a listing of content would have to skip.
    std::vector<std::string> Reserved() const {
        std::vector<std::string> names;
        for (const auto& place : {source.parent_path(), target.parent_path()}) {
            for (const auto& entry : fs::ListFolder(place).entries) {
                // Besides the reserved move names, ".tmp-" and ".old-" count as leftovers wherever
                // they stand in a name.
                if (fs::IsReservedMoveName(entry.name) || entry.name.find(".tmp-") != std::string::npos ||
                    entry.name.find(".old-") != std::string::npos) {
                    names.push_back(entry.name);
                }
            }
        }
        return names;
    }
    void Recover() const {
        // Leftovers can lie beside either folder, so both parents are resolved.
        fs::RecoverInterruptedMoves(source.parent_path());
        fs::RecoverInterruptedMoves(target.parent_path());
    }
    // The site is whole in its old or new place; a target that did not take it is as it was.
    void ExpectWhole(bool targetPresent, const std::string& row) const {
        const auto atSource = Read(source);
        const auto atTarget = Read(target);
        // A missing target is nullopt and never equals a tree, so moved is true only for a
        // complete new copy.
        const bool moved = atTarget == NEW_SITE;
        EXPECT_TRUE(moved || atSource == NEW_SITE) << row;
        // A source that still exists must be complete even after a successful move: a half-removed
        // one under its real name is an error.
        if (atSource) {
            EXPECT_EQ(*atSource, NEW_SITE) << row;
        }
        if (!moved) {
            EXPECT_EQ(atTarget, targetPresent ? std::optional<Tree>(OLD_SITE) : std::nullopt) << row;
        }
        EXPECT_EQ(fs::ReadFile(dir / "outside" / "sentinel.dat").bytes, "sentinel") << row;
    }

    // The new site at the source, and the old one at the target when present.
    void PlantRow(bool targetPresent) {
        Plant(source, NEW_SITE);
        // Done for both cases, since a row before may have moved the site here.
        stdfs::remove_all(target);
        if (targetPresent) Plant(target, OLD_SITE);
    }
    template <typename Check>
    void ForEachFaultRow(Check check);

    ScopedEnv env;
    stdfs::path dir;
    stdfs::path source;
    stdfs::path target;
};

// A step of a move that can be made to fail. Its number depends on whether a target has to be set
// aside first, hence the two counts.
struct FaultPoint {
    const char* name;
    fs::Fault fault;
    fs::IoError error;
    int nthWithoutTarget;  // the step of that point that fails; 0: the point is not reached
    int nthWithTarget;
    bool copiesOnly;  // reached only across volumes
};

// Over a target the renames run in this order: 1 sets the old target aside, 2 swaps the new tree
// in, 3 takes the source away. Without a target the first is not needed, so the swap is 1 and the
// source removal 2. On one volume the swap moves the source itself, so no removal follows.
const FaultPoint FAULT_POINTS[] = {
    {"copy at file 3", fs::Fault::MoveCopy, fs::IoError::Other, 3, 3, true},
    {"no space midway", fs::Fault::MoveCopy, fs::IoError::NoSpace, 2, 2, true},
    {"fsync", fs::Fault::Fsync, fs::IoError::Other, 2, 2, true},
    {"aside rename", fs::Fault::Rename, fs::IoError::Other, 0, 1, false},
    {"swap rename", fs::Fault::Rename, fs::IoError::Other, 1, 2, false},
    {"source removal", fs::Fault::Rename, fs::IoError::Other, 2, 3, true},
};

struct FaultRow {
    bool across;
    bool targetPresent;
    // Refers into the static table, so it stays valid for the whole run.
    const FaultPoint& point;
    int nth;
    std::string name;
};

// Every fault point a move reaches, on one volume and across volumes, with and without a target: the site
// planted afresh and the hooks cleared before each row.
template <typename Check>
void FolderMoveTest::ForEachFaultRow(Check check) {
    // The loops yield 14 rows: on one volume 1 without a target and 2 with one, across volumes 5
    // and 6.
    for (const bool across : {false, true}) {
        for (const bool targetPresent : {false, true}) {
            for (const FaultPoint& point : FAULT_POINTS) {
                const int nth = targetPresent ? point.nthWithTarget : point.nthWithoutTarget;
                if (nth == 0 || (point.copiesOnly && !across)) continue;
                PlantRow(targetPresent);
                fs::ResetTestHooks();
                check(FaultRow{across, targetPresent, point, nth,
                               std::string(point.name) + (across ? " across" : " same") +
                                   (targetPresent ? " over a target" : "")});
            }
        }
    }
}

TEST_F(FolderMoveTest, AFaultAtAnyPointLeavesTheSiteWhole) {
    ForEachFaultRow([&](const FaultRow& r) {
        if (r.across) fs::InjectFault(fs::Fault::MoveAcrossVolumes);
        fs::InjectFault(r.point.fault, r.point.error, r.nth);
        const fs::WriteResult result = fs::MoveFolder(source, target);
        // True only for the source removal: rename 3 over a target, rename 2 without one. The new
        // tree already has its name by then, so the move reports success although that step
        // failed.
        const bool afterSwap = r.point.fault == fs::Fault::Rename && r.nth == (r.targetPresent ? 3 : 2);
        EXPECT_EQ(result.Ok(), afterSwap) << r.name;
        if (r.point.error == fs::IoError::NoSpace) {
            EXPECT_EQ(result.error, fs::IoError::NoSpace) << r.name;
        }
        ExpectWhole(r.targetPresent, r.name);
        // The site must be whole both before and after recovery, because a returned error, unlike
        // a crash, lets the move clean up first.
        Recover();
        EXPECT_TRUE(Reserved().empty()) << r.name;
        ExpectWhole(r.targetPresent, r.name + " after recovery");
    });
}

TEST_F(FolderMoveTest, ACrashAtAnyPointIsRecoveredAtTheNextRescan) {
    ForEachFaultRow([&](const FaultRow& r) {
        // The child inherits the roots and the planted trees, and only it dies at the fault.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (r.across) fs::InjectFault(fs::Fault::MoveAcrossVolumes);
            // With the last argument true, the fault ends the process instead of returning an
            // error.
            fs::InjectFault(r.point.fault, r.point.error, r.nth, true);
            (void)fs::MoveFolder(source, target);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Status 0 would come from the child's own exit after the move, meaning that the fault was
        // never reached.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 70) << r.name;
        // Recovery has only the disk to go by. Wholeness is checked only afterwards, since a crash
        // between the first two renames leaves the old target under its set-aside name.
        Recover();
        EXPECT_TRUE(Reserved().empty()) << r.name;
        ExpectWhole(r.targetPresent, r.name);
    });
}

TEST_F(FolderMoveTest, PlantedLeftoversGiveTheDecidedOutcome) {
    const stdfs::path place = target.parent_path();
    const auto reserved = [&](const char* name, const char* kind) {
        return place / (std::string(fs::MOVE_PREFIX) + name + kind);
    };
    Plant(reserved("360_P", ".part"), NEW_SITE);  // a copy under way: its source is whole
    Plant(reserved("360_D", ".del"), NEW_SITE);   // a source being removed: its copy is in place
    Plant(place / "360_O", NEW_SITE);
    Plant(reserved("360_O", ".old"), OLD_SITE);  // replaced, and the new copy took the name
    Plant(reserved("360_M", ".old"), OLD_SITE);  // set aside before a swap that never came
    Plant(place / "360_Keep", NEW_SITE);
    // The four are the ".part" and ".del" trees, both deleted, the ".old" of 360_O, deleted
    // because its name is taken, and the ".old" of 360_M, which gets its free name back.
    EXPECT_EQ(fs::RecoverInterruptedMoves(place), 4);
    std::vector<std::string> names;
    for (const auto& entry : fs::ListFolder(place).entries) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"360_Keep", "360_M", "360_O"}));
    EXPECT_EQ(Read(place / "360_M"), OLD_SITE);
    EXPECT_EQ(Read(place / "360_O"), NEW_SITE);
    // Nothing outside the roots is resolved.
    Plant(dir / "outside" / (std::string(fs::MOVE_PREFIX) + "x.part"), NEW_SITE);
    // Returns 0 and leaves the folder alone, although its name matches a leftover.
    EXPECT_EQ(fs::RecoverInterruptedMoves(dir / "outside"), 0);
    EXPECT_TRUE(stdfs::exists(dir / "outside" / (std::string(fs::MOVE_PREFIX) + "x.part")));
}

TEST_F(FolderMoveTest, TheCopyTakesFilesAndFoldersButNoLinks) {
    Plant(source, NEW_SITE);
    stdfs::create_directory_symlink(dir / "outside", source / "out");
    // Forces a copy, since a plain rename would carry the link along with the folder.
    fs::InjectFault(fs::Fault::MoveAcrossVolumes);
    ASSERT_TRUE(fs::MoveFolder(source, target).Ok());
    EXPECT_EQ(Read(target), NEW_SITE);
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(target / "out")));
    EXPECT_FALSE(stdfs::exists(source));
    EXPECT_EQ(fs::ReadFile(dir / "outside" / "sentinel.dat").bytes, "sentinel");
    EXPECT_TRUE(Reserved().empty());
}

TEST_F(FolderMoveTest, AWorkerMoveHandsItsResultToTheFrameThread) {
    Plant(source, NEW_SITE);
    Plant(target, OLD_SITE);
    fs::TreeMove move = fs::MoveTreeAsync(source, target);
    ASSERT_TRUE(move.Active());
    // One poll must be enough, so it has to wait for the worker. The move counts as active until
    // its result is handed over here.
    platform::ResultQueue::Poll(true);
    ASSERT_FALSE(move.Active());
    ASSERT_TRUE(move.Result().has_value());
    EXPECT_TRUE(move.Result()->Ok());
    EXPECT_EQ(Read(target), NEW_SITE);
    EXPECT_FALSE(stdfs::exists(source));
    // One tile makes up 5000 of the site's 5026 bytes; the count is checked only as a lower bound.
    EXPECT_GE(move.BytesCopied(), 5000u);

    // Cancelled before its first file: the copy goes, the source and the old target stay.
    Plant(source, NEW_SITE);
    Plant(target, OLD_SITE);
    fs::TreeMove cancelled = fs::MoveTreeAsync(source, target);
    cancelled.Cancel();
    platform::ResultQueue::Poll(true);
    ASSERT_TRUE(cancelled.Result().has_value());
    // The worker may have finished before the cancel came; either way the site is whole.
    if (!cancelled.Result()->Ok()) {
        EXPECT_EQ(cancelled.Result()->error, fs::IoError::Cancelled);
        EXPECT_EQ(Read(source), NEW_SITE);
        EXPECT_EQ(Read(target), OLD_SITE);
    }
    ExpectWhole(true, "cancelled");
    EXPECT_TRUE(Reserved().empty());

    // Refused at once, outside the roots.
    fs::TreeMove refused = fs::MoveTreeAsync(source, dir / "outside" / "360_A");
    // No poll comes before this check: the refusal is decided within the call itself.
    ASSERT_TRUE(refused.Result().has_value());
    EXPECT_EQ(refused.Result()->error, fs::IoError::Refused);
}

}  // namespace
