/*
 * Exercises the file layer against real folders on disk: path checks, the choice of root folders
 * from options and environment variables, whole-file writes, listings, free space, tree removal
 * and folder moves. The base fixture gives each test its own empty temporary folder. The derived
 * one also places the configured roots inside that folder, because removals and moves are refused
 * outside the roots. Failures such as a full disk or a move between volumes are staged with
 * injected faults, set before the call that should meet them. The last test hands writes to the
 * writer thread and collects the answers at a poll of the result queue.
 */
#include "PlatformFixture.h"
#include "support/ScopedEnv.h"

#include "platform/file_write_async.h"
#include "platform/result_queue.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

namespace fs = platform::fs;
namespace stdfs = std::filesystem;

class FilesystemTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The process id and the test name together keep test processes that run side by side out
        // of each other's files.
        dir =
            stdfs::temp_directory_path() / ("tessaric-fs-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run never reaches TearDown and process ids come round again, so a folder of
        // this name may already hold files. The entry counts in the tests need an empty start.
        stdfs::remove_all(dir);
        stdfs::create_directories(dir);
    }
    void TearDown() override {
        stdfs::remove_all(dir);
        PlatformTest::TearDown();
    }
    stdfs::path dir;
};

TEST_F(FilesystemTest, PathGuard) {
    struct Case {
        const char* path;
        bool safe;
    };
    // Any ".." part is refused, even where the path would stay inside: "a/../b" amounts to "b" and
    // still fails. An empty part in the middle ("a//b") fails too, while a trailing "/" and a
    // leading "./" pass. "..." is an ordinary name, so a test for ".." as a mere prefix would be
    // wrong.
    const Case cases[] = {
        {"localUrls", true},    {"360_T1/1000.dat", true}, {"360_T1/", true},    {"", false},
        {"/etc/passwd", false}, {"../x", false},           {"a/../../x", false}, {"a//b", false},
        {"..", false},          {"a/..", false},           {"./a", true},        {"tn/360_A.jpg", true},
        {"/", false},           {"a/../b", false},         {"...", true},
    };
    for (const auto& c : cases) EXPECT_EQ(fs::IsSafeRelativePath(c.path), c.safe) << c.path;
    // The length is given because a plain C string would end at the zero byte, and the check would
    // then see only "a", which is a good path.
    EXPECT_FALSE(fs::IsSafeRelativePath(std::string_view("a\0b", 3)));
}

TEST_F(FilesystemTest, RefusedPathIsLoggedAndNothingIsTouched) {
    fs::RootOptions options;
    // Storage lies one level below dir, so "../escaped.txt" would land in dir itself, where the
    // test can look for it.
    options.storageDir = (dir / "storage").string();
    options.dataDir = dir.string();
    ScopedEnv env;
    env.Set("HOME", dir.c_str());
    // ConfigureRoots returns an empty optional on success and the error text otherwise, so false
    // is the good outcome here.
    ASSERT_FALSE(fs::ConfigureRoots(options));
    // Keeping is turned on right before the first refused call, since the test reads that refusal
    // as the front entry of the log.
    platform::SetLogKeep(true);
    const auto write = fs::WriteFile(fs::Root::Storage, "../escaped.txt", "x");
    EXPECT_EQ(write.error, fs::IoError::Refused);
    EXPECT_FALSE(stdfs::exists(dir / "escaped.txt"));
    // The refusal has to come before the root folder is made, or a bad path would still leave an
    // empty storage folder behind.
    EXPECT_FALSE(stdfs::exists(dir / "storage"));
    EXPECT_EQ(platform::LogEntries().front(), "Refused path outside storage; ../escaped.txt");
    EXPECT_EQ(fs::ReadFile(fs::Root::Storage, "/etc/hostname").error, fs::IoError::Refused);
    // The application folder is never written.
    EXPECT_EQ(fs::WriteFile(fs::Root::App, "x.txt", "x").error, fs::IoError::Refused);
    // The search is in dir because that was given as dataDir above.
    EXPECT_FALSE(stdfs::exists(dir / "x.txt"));
    // A root is created when it is first written.
    ASSERT_TRUE(fs::WriteFile(fs::Root::Storage, "a/b.txt", "hello").Ok());
    EXPECT_EQ(fs::ReadFile(fs::Root::Storage, "a/b.txt").bytes, "hello");
}

TEST_F(FilesystemTest, RootsFromVariablesAndOptions) {
    // The table below keeps c_str() pointers into these strings, so they must stay alive and
    // unchanged until the loop ends.
    const std::string home = (dir / "home").string();
    const std::string xdgData = (dir / "xdg-data").string();
    const std::string xdgCache = (dir / "xdg-cache").string();
    // A null pointer means that the variable is unset or the option not given. The last three
    // fields are the expected root paths.
    struct Case {
        const char* name;
        const char* home;
        const char* dataHome;
        const char* cacheHome;
        const char* documents;
        const char* storageOption;
        const char* cardOption;
        std::string storage;
        std::string cache;
        std::string documentsRoot;
    };
    const std::string h = home;
    // A relative or empty variable counts as unset: "rel/data", "" and "docs" all fall back to
    // folders under HOME. A variable's folder gets "/tessaric" appended, but the storage option is
    // taken as it stands, so "/srv/store" wins over XDG_DATA_HOME and gets no suffix. With all
    // three XDG variables absolute, HOME is not needed.
    const Case cases[] = {
        {"home only", home.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, h + "/.local/share/tessaric",
         h + "/.cache/tessaric", h + "/Documents/tessaric"},
        {"xdg", home.c_str(), xdgData.c_str(), xdgCache.c_str(), "/docs", nullptr, nullptr,
         xdgData + "/tessaric", xdgCache + "/tessaric", "/docs/tessaric"},
        {"relative xdg ignored", home.c_str(), "rel/data", "", "docs", nullptr, nullptr,
         h + "/.local/share/tessaric", h + "/.cache/tessaric", h + "/Documents/tessaric"},
        {"storage option", home.c_str(), xdgData.c_str(), nullptr, nullptr, "/srv/store", "/media/card",
         "/srv/store", h + "/.cache/tessaric", h + "/Documents/tessaric"},
        {"no home, all variables", nullptr, xdgData.c_str(), xdgCache.c_str(), "/docs", nullptr, nullptr,
         xdgData + "/tessaric", xdgCache + "/tessaric", "/docs/tessaric"},
    };
    for (const Case& c : cases) {
        // Each row sets all four variables, including the null ones, so neither the machine's own
        // environment nor the row before can decide a result.
        ScopedEnv env;
        env.Set("HOME", c.home);
        env.Set("XDG_DATA_HOME", c.dataHome);
        env.Set("XDG_CACHE_HOME", c.cacheHome);
        env.Set("XDG_DOCUMENTS_DIR", c.documents);
        fs::RootOptions options;
        options.executableDir = "/opt/tessaric";
        if (c.storageOption) options.storageDir = c.storageOption;
        if (c.cardOption) options.cardDir = c.cardOption;
        ASSERT_FALSE(fs::ConfigureRoots(options)) << c.name;
        // No dataDir is given in this test, so the application root comes from executableDir.
        EXPECT_EQ(fs::RootPath(fs::Root::App), "/opt/tessaric") << c.name;
        EXPECT_EQ(fs::RootPath(fs::Root::Storage), c.storage) << c.name;
        EXPECT_EQ(fs::RootPath(fs::Root::Cache), c.cache) << c.name;
        EXPECT_EQ(fs::RootPath(fs::Root::Documents), c.documentsRoot) << c.name;
        // The device root has no setting of its own: it follows the chosen storage, for example
        // "/srv/store/device" in the row with the storage option.
        EXPECT_EQ(fs::RootPath(fs::Root::Device), stdfs::path(c.storage) / "device") << c.name;
        // The card has no fallback. Without its option the root is absent, so its path is asked
        // for only when the option was given.
        EXPECT_EQ(fs::HasRoot(fs::Root::Card), c.cardOption != nullptr) << c.name;
        if (c.cardOption) {
            EXPECT_EQ(fs::RootPath(fs::Root::Card), c.cardOption) << c.name;
        }
    }
}

TEST_F(FilesystemTest, NoPlaceForAWritableRootIsAnError) {
    struct Case {
        const char* dataHome;
        const char* cacheHome;
        const char* storageOption;
        const char* mentions;
    };
    // HOME and XDG_DOCUMENTS_DIR are unset in every row, so no default can fill a gap. In the
    // fourth row the storage option makes up for the missing data folder, which leaves the cache
    // to complain about. In the last row only the documents folder is missing.
    const Case cases[] = {
        {nullptr, "/c", nullptr, "--storage"},      {"relative", "/c", nullptr, "XDG_DATA_HOME"},
        {"/d", nullptr, nullptr, "XDG_CACHE_HOME"}, {nullptr, nullptr, "/s", "XDG_CACHE_HOME"},
        {"/d", "/c", nullptr, "XDG_DOCUMENTS_DIR"},
    };
    for (const Case& c : cases) {
        ScopedEnv env;
        env.Set("HOME", nullptr);
        env.Set("XDG_DATA_HOME", c.dataHome);
        env.Set("XDG_CACHE_HOME", c.cacheHome);
        env.Set("XDG_DOCUMENTS_DIR", nullptr);
        fs::RootOptions options;
        if (c.storageOption) options.storageDir = c.storageOption;
        const auto error = fs::ConfigureRoots(options);
        // This has to be a fatal check, because the next line dereferences the optional. The
        // message must name the setting that the user can change.
        ASSERT_TRUE(error) << c.mentions;
        EXPECT_NE(error->find(c.mentions), std::string::npos) << *error;
    }
}

TEST_F(FilesystemTest, FailedWriteKeepsOldFileAndLeavesNoTemporary) {
    const auto file = dir / "keep.txt";
    ASSERT_TRUE(fs::WriteFile(file, "old").Ok());
    // A target that is a folder cannot be replaced: the write fails and leaves no temporary file.
    const auto blocked = dir / "blocked";
    // The inner folder keeps the target from being empty, so a plain remove of it would fail as
    // well.
    stdfs::create_directories(blocked / "inner");
    EXPECT_FALSE(fs::WriteFile(blocked, "new").Ok());
    // A folder that cannot be written: the old file stays as it was.
    const auto locked = dir / "locked";
    stdfs::create_directories(locked);
    ASSERT_TRUE(fs::WriteFile(locked / "settings", "old settings").Ok());
    // Without write permission on the folder, no file can be created or renamed in it. The
    // settings file keeps its own permissions, so a write in place would succeed and be caught by
    // the check of the old bytes.
    stdfs::permissions(locked, stdfs::perms::owner_read | stdfs::perms::owner_exec);
    const bool isRoot = ::geteuid() == 0;  // root writes anyway
    if (!isRoot) {
        const auto write = fs::WriteFile(locked / "settings", "new settings");
        EXPECT_FALSE(write.Ok());
        EXPECT_EQ(write.error, fs::IoError::Other);
        EXPECT_FALSE(write.message.empty());
    }
    // Permissions come back before TearDown, which could not delete the contents of a locked
    // folder. The checks above are non-fatal, so this line is reached even when they fail.
    stdfs::permissions(locked, stdfs::perms::owner_all);
    if (!isRoot) {
        EXPECT_EQ(fs::ReadFile(locked / "settings").bytes, "old settings");
    }
    EXPECT_EQ(fs::ReadFile(file).bytes, "old");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : stdfs::directory_iterator(dir)) ++entries;
    // The three are keep.txt, blocked and locked. A temporary file left by the failed write to
    // blocked would make four.
    EXPECT_EQ(entries, 3);
    int lockedEntries = 0;
    for ([[maybe_unused]] const auto& entry : stdfs::directory_iterator(locked)) ++lockedEntries;
    // Only settings may be here; a leftover of the refused rewrite would be the second entry.
    EXPECT_EQ(lockedEntries, 1);
    EXPECT_EQ(fs::ReadFile(dir / "missing").error, fs::IoError::NotFound);
}

TEST_F(FilesystemTest, ReplacesWholeFile) {
    const auto file = dir / "sub" / "f.dat";
    // The long text comes first so that an overwrite without truncation would show: "short"
    // followed by 99995 old characters. The parent folder "sub" does not exist before this write.
    ASSERT_TRUE(fs::WriteFile(file, std::string(100000, 'x')).Ok());
    ASSERT_TRUE(fs::WriteFile(file, "short").Ok());
    EXPECT_EQ(fs::ReadFile(file).bytes, "short");
}

// Roots of the writable places inside the test's folder.
class FilesystemTreeTest : public FilesystemTest {
protected:
    void SetUp() override {
        // The base runs first because it sets dir, from which all the paths below are built.
        FilesystemTest::SetUp();
        env.Set("HOME", dir.c_str());
        env.Set("XDG_CACHE_HOME", (dir / "cache-home").c_str());
        env.Set("XDG_DOCUMENTS_DIR", (dir / "documents-home").c_str());
        fs::RootOptions options;
        options.storageDir = (dir / "storage").string();
        options.cardDir = (dir / "card").string();
        options.dataDir = (dir / "app").string();
        ASSERT_FALSE(fs::ConfigureRoots(options));
        // Valid only after ConfigureRoots. If that check fails, GoogleTest skips the test body, so
        // no test works with stale roots.
        storage = fs::RootPath(fs::Root::Storage);
    }
    // A failed ASSERT leaves only this helper; the test that called it is marked as failed but
    // goes on.
    static void Put(const stdfs::path& file, const std::string& text) {
        ASSERT_TRUE(fs::WriteFile(file, text).Ok());
    }
    // The read error is dropped, so a failure shows only as a mismatch with the expected text.
    static std::string Get(const stdfs::path& file) { return fs::ReadFile(file).bytes; }

    // A member rather than a local of SetUp, so that the variables hold while the test body runs.
    ScopedEnv env;
    stdfs::path storage;
};

TEST_F(FilesystemTreeTest, ListsAFolderByName) {
    // The entries are made out of order, file first, to show that the listing sorts by name and
    // does not group folders: "360_A", "b.dat", "link".
    Put(storage / "b.dat", "b");
    Put(storage / "360_A" / "1000.dat", "a");
    stdfs::create_directories(dir / "elsewhere");
    // A link to a folder is reported as both a folder and a link. Code that walks a tree must look
    // at isLink before it descends.
    stdfs::create_directory_symlink(dir / "elsewhere", storage / "link");
    const auto list = fs::ListFolder(storage);
    ASSERT_TRUE(list.Ok());
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].name, "360_A");
    EXPECT_TRUE(list.entries[0].isFolder);
    EXPECT_EQ(list.entries[1].name, "b.dat");
    EXPECT_FALSE(list.entries[1].isFolder);
    EXPECT_EQ(list.entries[2].name, "link");
    EXPECT_TRUE(list.entries[2].isFolder);
    EXPECT_TRUE(list.entries[2].isLink);
    const auto missing = fs::ListFolder(storage / "none");
    EXPECT_EQ(missing.error, fs::IoError::NotFound);
    EXPECT_FALSE(missing.message.empty());
}

TEST_F(FilesystemTreeTest, FreeSpaceOfAVolumeAndPerRootFigures) {
    // None of these folders exists, yet the volume's figure is expected: a missing path is not an
    // error here.
    const auto real = fs::FreeSpace(storage / "not" / "made" / "yet");
    ASSERT_TRUE(real);
    EXPECT_GT(*real, 0u);
    fs::SetFreeSpaceForTests(fs::Root::Card, 0);
    fs::SetFreeSpaceForTests(fs::Root::Storage, 5000);
    // A figure set for a root holds for paths below it, existing or not. An empty optional does
    // not equal 0, so this also proves that a full volume is reported as a value and not as a
    // failure.
    EXPECT_EQ(fs::FreeSpace(fs::RootPath(fs::Root::Card) / "Android" / "data"), 0u);
    EXPECT_EQ(fs::FreeSpace(storage / "360_A"), 5000u);
    EXPECT_EQ(fs::FreeSpace(fs::RootPath(fs::Root::Device)), 5000u);             // inside the storage
    EXPECT_GT(fs::FreeSpace(fs::RootPath(fs::Root::Cache)).value_or(0), 5000u);  // the volume's own figure
    fs::ResetTestHooks();
    EXPECT_NE(fs::FreeSpace(fs::RootPath(fs::Root::Card)), 0u);
}

TEST_F(FilesystemTreeTest, DeletingATreeNeverFollowsALinkOut) {
    Put(dir / "outside" / "keep.dat", "precious");
    Put(storage / "360_A" / "1000.dat", "a");
    Put(storage / "360_A" / "sub" / "2000.dat", "b");
    // The links sit at two depths, one to a folder and one to a file, so a removal that followed
    // either would destroy keep.dat.
    stdfs::create_directory_symlink(dir / "outside", storage / "360_A" / "sub" / "out");
    stdfs::create_symlink(dir / "outside" / "keep.dat", storage / "360_A" / "file-link");
    // This link is outside 360_A, so it survives the first removal and serves the refusals below.
    stdfs::create_directory_symlink(dir / "outside", storage / "alias");
    ASSERT_TRUE(fs::RemoveTree(storage / "360_A").Ok());
    EXPECT_FALSE(stdfs::exists(storage / "360_A"));
    EXPECT_EQ(Get(dir / "outside" / "keep.dat"), "precious");
    // Through a link of the folders above, out of the roots, or a root itself: refused.
    platform::SetLogKeep(true);
    for (const stdfs::path& refused :
         {storage / "alias" / "keep.dat", dir / "outside", storage, stdfs::path("relative/360_A")}) {
        EXPECT_EQ(fs::RemoveTree(refused).error, fs::IoError::Refused) << refused;
    }
    EXPECT_EQ(Get(dir / "outside" / "keep.dat"), "precious");
    // rfind with position 0 can match only at the start, so the result 0 means that the entry
    // begins with this text.
    EXPECT_EQ(platform::LogEntries().front().rfind("Refused path outside storage; ", 0), 0u);
    // The link itself goes, also named with a trailing "/".
    ASSERT_TRUE(fs::RemoveTree(storage / "alias" / "").Ok());
    // symlink_status looks at the link itself. A plain exists would follow it and call a dangling
    // link gone.
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(storage / "alias")));
    EXPECT_EQ(Get(dir / "outside" / "keep.dat"), "precious");
}

TEST_F(FilesystemTreeTest, MovingAFolderReplacesTheTarget) {
    const auto from = storage / "360_A";
    const auto to = fs::RootPath(fs::Root::Card) / "files" / "360_A";
    // The first pass can rename the folder; the second has to copy it and remove the source. Both
    // must end in the same state.
    for (const bool acrossVolumes : {false, true}) {
        Put(from / "1000.dat", "new level");
        Put(from / "tiles" / "4001.dat", "new tile");
        Put(to / "1000.dat", "old level");
        Put(to / "stale.dat", "old");
        if (acrossVolumes) fs::InjectFault(fs::Fault::MoveAcrossVolumes);
        ASSERT_TRUE(fs::MoveFolder(from, to).Ok()) << acrossVolumes;
        EXPECT_FALSE(stdfs::exists(from));
        EXPECT_EQ(Get(to / "1000.dat"), "new level");
        EXPECT_EQ(Get(to / "tiles" / "4001.dat"), "new tile");
        EXPECT_FALSE(stdfs::exists(to / "stale.dat"));
        // Nothing stays beside the target: no old copy, no temporary tree.
        EXPECT_EQ(fs::ListFolder(to.parent_path()).entries.size(), 1u);
        // Clears the target so that the next pass plants its old files into an empty place.
        ASSERT_TRUE(fs::RemoveTree(to).Ok());
    }
    // Into a place that does not exist yet.
    Put(from / "1000.dat", "x");
    ASSERT_TRUE(fs::MoveFolder(from, storage / "deep" / "er" / "360_A").Ok());
    EXPECT_EQ(Get(storage / "deep" / "er" / "360_A" / "1000.dat"), "x");
    // The source went away with the move just above, so there is nothing left to move.
    EXPECT_EQ(fs::MoveFolder(from, to).error, fs::IoError::NotFound);
}

TEST_F(FilesystemTreeTest, AMoveThatFailsHalfwayLeavesTheTargetAsItWas) {
    const auto from = storage / "360_A";
    const auto to = fs::RootPath(fs::Root::Documents) / "files" / "360_A";
    Put(from / "1000.dat", "new level");
    Put(from / "2000.dat", "new level 1");
    Put(from / "3000.dat", "new level 2");
    Put(to / "1000.dat", "old level");
    // Both faults are needed: files are copied only between volumes, so without the first the copy
    // fault would not be reached.
    fs::InjectFault(fs::Fault::MoveAcrossVolumes);
    fs::InjectFault(fs::Fault::MoveCopy, fs::IoError::NoSpace);
    const auto result = fs::MoveFolder(from, to);
    EXPECT_EQ(result.error, fs::IoError::NoSpace);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(Get(to / "1000.dat"), "old level");
    EXPECT_EQ(fs::ListFolder(to).entries.size(), 1u);
    EXPECT_EQ(fs::ListFolder(to.parent_path()).entries.size(), 1u);
    // The source may be removed only after the whole copy is in place, so all three files are
    // still there.
    EXPECT_EQ(fs::ListFolder(from).entries.size(), 3u);
    EXPECT_EQ(Get(from / "3000.dat"), "new level 2");
    // Outside the roots nothing moves.
    EXPECT_EQ(fs::MoveFolder(from, dir / "outside").error, fs::IoError::Refused);
    EXPECT_TRUE(stdfs::exists(from / "1000.dat"));
}

TEST_F(FilesystemTreeTest, InjectedWriteFailuresLeaveNoFile) {
    const auto file = storage / "360_A" / "3000.dat";
    fs::InjectFault(fs::Fault::Write, fs::IoError::NoSpace);
    const auto full = fs::WriteFile(file, "marker");
    EXPECT_EQ(full.error, fs::IoError::NoSpace);
    EXPECT_FALSE(full.message.empty());
    EXPECT_FALSE(stdfs::exists(file));
    // Zero entries means that neither the file nor a temporary one was left in the folder.
    EXPECT_EQ(fs::ListFolder(file.parent_path()).entries.size(), 0u);
    // One failure per injection: the next write goes through.
    ASSERT_TRUE(fs::WriteFile(file, "marker").Ok());
    EXPECT_EQ(Get(file), "marker");
}

// Writes off the frame thread: each is WriteFile on the writer thread, answered in the order asked at a
// poll of the result queue, with its bytes handed back.
TEST_F(FilesystemTreeTest, WritesOffTheFrameThreadAnswerAtAPollInOrderWithTheirBytes) {
    const auto first = storage / "360_A" / "1000.dat";
    const auto second = storage / "360_A" / "2000.dat";
    ASSERT_TRUE(fs::WriteFile(second, "old").Ok());
    // Faults are used up in the order given: the first write meets NoSpace, the second Other, and
    // the third finds none left and succeeds.
    fs::InjectFault(fs::Fault::Write, fs::IoError::NoSpace);
    fs::InjectFault(fs::Fault::Write, fs::IoError::Other);
    std::vector<std::pair<fs::WriteResult, std::vector<uint8_t>>> answers;
    // The callback runs inside Poll below, so the vector needs no lock, but it must outlive that
    // call because it is captured by reference.
    const auto keep = [&answers](fs::WriteResult&& result, std::vector<uint8_t>&& bytes) {
        answers.emplace_back(std::move(result), std::move(bytes));
    };
    fs::WriteFileAsync(first, {'a', 'b'}, keep);
    fs::WriteFileAsync(second, {'n', 'e', 'w'}, keep);
    fs::WriteFileAsync(first, {'c'}, keep);
    // Waits until the writes are done, so the check for no answers is not merely a matter of
    // timing.
    fs::FinishAsyncWrites();
    EXPECT_TRUE(answers.empty());  // nothing reaches its callback before the poll
    EXPECT_EQ(platform::ResultQueue::Poll(true), 3);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].first.error, fs::IoError::NoSpace);
    // The bytes come back after a failure too, so a caller could try again without keeping a copy.
    EXPECT_EQ(answers[0].second, (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_EQ(answers[1].first.error, fs::IoError::Other);
    EXPECT_FALSE(answers[1].first.message.empty());
    EXPECT_TRUE(answers[2].first.Ok());
    EXPECT_EQ(answers[2].second, (std::vector<uint8_t>{'c'}));
    // A failed write keeps the old file and leaves no temporary one.
    EXPECT_EQ(Get(second), "old");
    // The first write to this file failed and the third request succeeded, so only "c" is in it.
    EXPECT_EQ(Get(first), "c");
    EXPECT_EQ(fs::ListFolder(first.parent_path()).entries.size(), 2u);
}

}  // namespace
