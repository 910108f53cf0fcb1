// Deleting stored sites over temporary storage roots, the batch download's start and step against a
// recording seam for the menu and the visit, and the progress text in three languages.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/AppTestFixture.h"
#include "app/StoredSiteCalls.h"
#include "app/UserTexts.h"
#include "content/DownloadState.h"
#include "support/ScopedEnv.h"

namespace {

namespace stdfs = std::filesystem;
using platform::fs::Root;

// No-break spaces keep the two parts of the first line together and unshrunk. It is a string_view,
// so the cases wrap it in std::string before joining.
constexpr std::string_view NBSP5 = "\u00A0\u00A0\u00A0\u00A0\u00A0";

// Stands between the viewer and the menu or visit. A test fills downloaded, missing, network and
// indicator as the answers the viewer will get, then reads marked, opened, hidden and leafOpen to
// see what it asked for.
class RecordingStoredSites : public StoredSiteCalls {
public:
    using StoredSiteCalls::StoredSiteCalls;
    std::vector<std::string> downloaded;
    std::vector<std::string> missing;
    std::vector<std::string> marked;
    std::vector<std::string> opened;
    bool network = true;
    bool indicator = false;
    bool hidden = false;
    bool leafOpen = false;

    std::vector<std::string> ListDownloadedFolders() override { return downloaded; }
    std::vector<std::string> ListMissingUrls() override { return missing; }
    // Stores its own copy, as the view may point to a string that ends with the call.
    void MarkSiteDeleted(std::string_view path) override { marked.emplace_back(path); }
    // Ignored, because no test here looks at the highlight.
    void SetDownloadHighlight(bool) override {}
    void HideMenu() override { hidden = true; }
    void SetLeafOpen(bool open) override { leafOpen = open; }
    bool NetworkAvailable() override { return network; }
    // Records the URL without loading anything, so a test must set indicator itself to play a site
    // that is loading.
    void OpenSite(const std::string& url) override { opened.push_back(url); }
    bool LoadIndicatorShown() override { return indicator; }
};

// Runs the app over storage roots in a temporary folder of its own, so that deletions touch
// planted folders and not the user's files.
class StoredSitesTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        dir = stdfs::temp_directory_path() / ("tessaric-stored-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run with the same id may have left files, which would upset the checks for
        // missing folders.
        stdfs::remove_all(dir);
        // Set before the roots are configured and the app starts, so paths taken from these
        // variables also fall below dir.
        env.Set("HOME", (dir / "home").c_str());
        env.Set("XDG_CACHE_HOME", (dir / "xdg-cache").c_str());
        env.Set("XDG_DOCUMENTS_DIR", (dir / "xdg-documents").c_str());
        platform::fs::RootOptions options;
        options.dataDir = (dir / "app").string();
        options.storageDir = (dir / "storage").string();
        ASSERT_FALSE(platform::fs::ConfigureRoots(options));
        platform::SetLogKeep(true);
        StartApp();
        platform::SetLogKeep(true);  // start-up set it by the debug overlay
        auto calls = std::make_unique<RecordingStoredSites>(Viewer());
        // Taken before the move: afterwards the viewer owns the object and this plain pointer just
        // looks at it.
        recorder = calls.get();
        Viewer().storedSiteCalls = std::move(calls);
    }
    void TearDown() override {
        // The app goes first and the files last, so nothing still running finds its folders gone.
        AppTest::TearDown();
        stdfs::remove_all(dir);
    }

    // A stored site: its folder with the first-level file.
    static stdfs::path Plant(Root root, const std::string& name) {
        // The name may hold a subfolder, as in "sub/360_A"; the write is expected to create the
        // missing parents.
        const stdfs::path folder = platform::fs::RootPath(root) / name;
        EXPECT_TRUE(platform::fs::WriteFile(folder / "1000.dat", "stored").Ok());
        return folder;
    }

    // Finds text anywhere in a line, so a short search text also matches longer lines.
    static bool LogHas(std::string_view text) {
        for (const std::string& line : platform::LogEntries()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    stdfs::path dir;
    ScopedEnv env;
    // Not owned; valid while the viewer keeps the object in storedSiteCalls.
    RecordingStoredSites* recorder = nullptr;
};

TEST_F(StoredSitesTest, ProgressText) {
    struct Case {
        int language;
        size_t remaining;
        double bytes;
        int freeMB;
        std::string text;
    };
    const double mb = 1024.0 * 1024.0;
    // Sizes are cut to one decimal, not rounded: 1500 MB is 1.46 GB and shows as 1.4, while 1000
    // MB stays in MB. Arabic uses its own digits, a comma for the decimal point and the unit ahead
    // of the number.
    const Case cases[] = {
        {Localizer::LANGUAGE_ENGLISH, 2, 0, 500,
         "Remaining: 2" + std::string(NBSP5) + "Size: 0 MB\nEmpty Space: 500 MB"},
        {Localizer::LANGUAGE_ENGLISH, 0, 12.35 * mb, 1500,
         "Remaining: 0" + std::string(NBSP5) + "Size: 12.3 MB\nEmpty Space: 1.4 GB"},
        {Localizer::LANGUAGE_ENGLISH, 1, 5 * mb, 1000,
         "Remaining: 1" + std::string(NBSP5) + "Size: 5 MB\nEmpty Space: 1000 MB"},
        // A site opened before the batch leaves a negative sum at first: cut toward zero, never "-0".
        {Localizer::LANGUAGE_ENGLISH, 3, -0.05 * mb, 1, "Remaining: 3" + std::string(NBSP5) + "Size: 0 MB\nEmpty Space: 1 MB"},
        {Localizer::LANGUAGE_TURKISH, 2, 0, 500,
         "Kalan: 2" + std::string(NBSP5) + "Boyut: 0 MB\nBoş Alan: 500 MB"},
        {Localizer::LANGUAGE_ARABIC, 12, 12.35 * mb, 1500,
         "المتبقي: ١٢" + std::string(NBSP5) + "الحجم: M.B ١٢,٣ \nمساحة الذاكرة الفارغة: G.B ١,٤ "},
        {Localizer::LANGUAGE_ARABIC, 1, 0, 800, "المتبقي: ١" + std::string(NBSP5) + "الحجم: M.B ٠ \nمساحة الذاكرة الفارغة: M.B ٨٠٠ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text follows this static field at the time of the call, so each case sets it first.
        Localizer::state.language = c.language;
        EXPECT_EQ(PanoramaViewer::BatchProgressText(c.remaining, c.bytes, c.freeMB), c.text);
    }
}

TEST_F(StoredSitesTest, DeletingTheMenuListAcrossPlaces) {
    auto& s = Shell();
    ASSERT_TRUE(s.menu);
    // In the menu the folders to delete come from the downloaded list; the next test covers the
    // open site instead.
    s.inMenu = true;
    const stdfs::path a = Plant(Root::Storage, "360_A");
    // Planted in another place than 360_A, though the list names no place: the deletion must look
    // through the places by itself.
    const stdfs::path b = Plant(Root::Cache, "360_B_STEREO");
    const stdfs::path keep = Plant(Root::Storage, "360_KEEP");
    // A leaf's content URL names its folder by its last segment; a missing folder is still unmarked.
    recorder->downloaded = {"360_A/", "http://h/plume/360_B_STEREO/", "360_MISSING/", "360_KEEP/..", "360_A/../x"};
    Viewer().DeleteDownloadedFiles();
    EXPECT_FALSE(stdfs::exists(a));
    EXPECT_FALSE(stdfs::exists(b));
    // "360_KEEP/.." ends in "..", which is no site name. Resolving it would have reached the
    // storage folder itself.
    EXPECT_TRUE(stdfs::exists(keep));
    // Three of the five entries: A, B and the missing one. The two with ".." are refused before
    // anything is marked.
    ASSERT_EQ(recorder->marked.size(), 3u);
    EXPECT_EQ(recorder->marked[0], a.generic_string() + "/");
    EXPECT_EQ(recorder->marked[1], b.generic_string() + "/");
    // The folder exists nowhere, so the test fixes just the end of the path and not the place.
    EXPECT_TRUE(recorder->marked[2].ends_with("/360_MISSING/"));
    EXPECT_TRUE(LogHas("Refused path outside storage; 360_A/../x"));
}

TEST_F(StoredSitesTest, DeletingTheOpenSite) {
    const stdfs::path a = Plant(Root::Cache, "360_A");
    const stdfs::path other = Plant(Root::Cache, "360_OTHER");
    // The last segment alone names the folder; host and parent path play no part in finding it in
    // the cache.
    Viewer().siteUrl = "http://h/plume/360_A/";
    Viewer().DeleteDownloadedFiles();
    EXPECT_FALSE(stdfs::exists(a));
    EXPECT_TRUE(stdfs::exists(other));
    EXPECT_EQ(recorder->marked, std::vector<std::string>{a.generic_string() + "/"});
}

TEST_F(StoredSitesTest, RefusedFoldersAreLoggedAndLeftAlone) {
    const stdfs::path storage = platform::fs::RootPath(Root::Storage);
    const stdfs::path a = Plant(Root::Storage, "360_A");
    // Lies below a place but one level too deep: a site folder must sit directly in it.
    const stdfs::path nested = Plant(Root::Storage, "sub/360_A");
    // This name and the next contain 360_A but are not plain site names, so they must survive.
    const stdfs::path move = Plant(Root::Storage, ".tessaric-move.360_A.part");
    const stdfs::path old = Plant(Root::Storage, "360_A.old-12");
    // A proper site name outside the places: the name alone must not be enough to delete a folder.
    const stdfs::path outside = dir / "elsewhere" / "360_A";
    ASSERT_TRUE(platform::fs::WriteFile(outside / "1000.dat", "x").Ok());
    const std::string refused[] = {
        outside.string() + "/",
        (storage / "sub" / "360_A").string() + "/",
        (storage / "360_A" / "..").string() + "/",
        storage.string() + "/",
        (storage / ".tessaric-move.360_A.part").string(),
        (storage / "360_A.old-12").string(),
        "../360_A",
        "sub/360_A",
        "360_",
        "",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        // Needed for each path: the empty one searches for the bare prefix, which a line left by
        // an earlier refusal would also match.
        platform::ClearLog();
        Viewer().DeleteSiteFolder(path);
        EXPECT_TRUE(LogHas("Refused path outside storage; " + path));
    }
    EXPECT_TRUE(recorder->marked.empty());
    for (const stdfs::path& kept : {a, nested, move, old, outside}) EXPECT_TRUE(stdfs::exists(kept)) << kept;
    // A bare name resolves against the place new content goes to, and a full path below a place is taken.
    ContentStorage::state.useCache = false;
    // With useCache off, new content goes to Storage, where 360_A was planted, so the bare name
    // finds it.
    Viewer().DeleteSiteFolder("360_A");
    EXPECT_FALSE(stdfs::exists(a));
    // Planted in the cache although useCache is off: a full path does not depend on that setting.
    const stdfs::path b = Plant(Root::Cache, "360_B");
    Viewer().DeleteSiteFolder(b.string());
    EXPECT_FALSE(stdfs::exists(b));
    EXPECT_EQ(recorder->marked.size(), 2u);
}

TEST_F(StoredSitesTest, BatchStartsWithTheMenusMissingSites) {
    auto& v = Viewer();
    auto& s = Shell();
    s.inMenu = true;
    // Bytes from before the batch. The batch sum starts at minus this value, -700, so that they
    // cancel out of the size shown.
    PanoramaViewer::visit.bytesDownloaded = 700;
    recorder->missing = {"http://h/360_A/", "http://h/360_B/", "http://h/360_C/"};
    v.StartBatchDownload();
    ASSERT_TRUE(s.activeDialog);
    // Counts the whole list, as no site has been opened yet. The first step opens one and shows 2
    // remaining.
    EXPECT_EQ(s.activeDialog->message, "Downloading... 3");
    EXPECT_FALSE(s.activeDialog->HasOkButton());
    EXPECT_EQ(s.activeDialog->lineCount, 2);
    EXPECT_TRUE(ContentStorage::state.batchDownloadActive);
    EXPECT_FALSE(ContentStorage::state.useCache);
    EXPECT_EQ(PanoramaViewer::visit.groupBytes, -700);
    EXPECT_EQ(platform::Stage::GetIdleMode(), platform::IdleMode::KeepAwake);
    EXPECT_TRUE(recorder->hidden);
    EXPECT_TRUE(recorder->leafOpen);
    EXPECT_FALSE(s.inMenu);

    // Fixed values for both places, so that the text does not depend on the disk of the machine:
    // 1500 / 1024 is cut to 1.4 GB.
    platform::fs::SetFreeSpaceForTests(Root::Documents, 1500ull * 1024 * 1024);
    platform::fs::SetFreeSpaceForTests(Root::Storage, 1500ull * 1024 * 1024);
    // True means that the batch goes on. Each call opens at most one site here, taken from the
    // front of the list.
    EXPECT_TRUE(v.BatchDownloadStep());
    EXPECT_EQ(recorder->opened, std::vector<std::string>{"http://h/360_A/"});
    EXPECT_EQ(s.activeDialog->message,
              "Remaining: 2" + std::string(NBSP5) + "Size: 0 MB\nEmpty Space: 1.4 GB");
    EXPECT_EQ(s.activeDialog->textAlign, "center");
    EXPECT_EQ(PanoramaViewer::visit.groupFiles, 1);

    // The site loads: wait; it failed with a read error over a second ago: skip it.
    recorder->indicator = true;
    EXPECT_TRUE(v.BatchDownloadStep());
    EXPECT_EQ(recorder->opened.size(), 1u);
    v.siteStreamState = std::string(DownloadState::ERROR_READ);
    // Exactly 1000 is not yet over a second, so the step still waits; 1001 below moves on to the
    // next site.
    v.loadErrorTime = FrameClock::state.now - 1000;
    EXPECT_TRUE(v.BatchDownloadStep());
    EXPECT_EQ(recorder->opened.size(), 1u);
    v.loadErrorTime = FrameClock::state.now - 1001;
    EXPECT_TRUE(v.BatchDownloadStep());
    // The second site opens although the indicator is still shown: the old read error overrides
    // the wait.
    EXPECT_EQ(recorder->opened.size(), 2u);
    v.siteStreamState = std::string(DownloadState::IDLE);
    recorder->indicator = false;

    // Offline, then no space: texts only, nothing opened.
    recorder->network = false;
    // Being offline does not end the batch. The step returns true and leaves the list as it is, to
    // go on once the network is back.
    EXPECT_TRUE(v.BatchDownloadStep());
    EXPECT_EQ(s.activeDialog->message, Localizer::Translate(CONFIRM_NO_INTERNET));
    recorder->network = true;
    // No space is found in two ways: by this flag, set while the measured space is ample, and
    // below by a measured space one byte under 1 MB.
    ContentDownload::state.noSpaceLeft = true;
    EXPECT_TRUE(v.BatchDownloadStep());
    EXPECT_EQ(s.activeDialog->message, Localizer::Translate(CONFIRM_NO_SPACE));
    ContentDownload::state.noSpaceLeft = false;
    platform::fs::SetFreeSpaceForTests(Root::Documents, 1024 * 1024 - 1);
    platform::fs::SetFreeSpaceForTests(Root::Storage, 1024 * 1024 - 1);
    EXPECT_TRUE(v.BatchDownloadStep());
    EXPECT_EQ(s.activeDialog->message, Localizer::Translate(CONFIRM_NO_SPACE));
    // Still A and B: the waiting steps have not used up the third site, which opens once there is
    // space.
    EXPECT_EQ(recorder->opened.size(), 2u);

    // The last site opens; the batch ends once it has loaded.
    platform::fs::SetFreeSpaceForTests(Root::Documents, 50ull * 1024 * 1024);
    platform::fs::SetFreeSpaceForTests(Root::Storage, 50ull * 1024 * 1024);
    EXPECT_TRUE(v.BatchDownloadStep());
    EXPECT_EQ(recorder->opened.back(), "http://h/360_C/");
    recorder->indicator = true;
    // The list is empty, but the last site is still loading, so the batch must not end yet.
    EXPECT_TRUE(v.BatchDownloadStep());
    recorder->indicator = false;
    EXPECT_FALSE(v.BatchDownloadStep());
}

// The recorder's missing list is empty by default. No dialog may appear and the idle mode must
// stay as it was.
TEST_F(StoredSitesTest, AnEmptyListStartsNoBatch) {
    Viewer().StartBatchDownload();
    EXPECT_FALSE(Shell().activeDialog);
    EXPECT_FALSE(ContentStorage::state.batchDownloadActive);
    EXPECT_EQ(platform::Stage::GetIdleMode(), platform::IdleMode::Normal);
}

TEST_F(StoredSitesTest, TheBatchEndReturnsTheIdleMode) {
    recorder->missing = {"http://h/360_A/"};
    Viewer().StartBatchDownload();
    ASSERT_TRUE(Shell().activeDialog);
    // Plays the user's press on cancel; the frame run by the next line picks the result up and
    // ends the batch.
    Shell().activeDialog->result = std::string(MessageDialog::CANCEL);
    (void)Step();  // leaving the last site may end a run without a menu
    EXPECT_FALSE(ContentStorage::state.batchDownloadActive);
    EXPECT_FALSE(Shell().activeDialog);
    // Otherwise the screen would be kept awake after the batch has gone.
    EXPECT_EQ(platform::Stage::GetIdleMode(), platform::IdleMode::Normal);
}

}  // namespace
