#include "ContentFixture.h"

#include <fstream>

namespace {

namespace stdfs = std::filesystem;
using S = ContentStorage;

class ContentStorageTest : public ContentTest {
protected:
    static stdfs::path Resolve(const std::string& relative, double bytes = 0, bool card = true) {
        const auto found = S::ResolveContentFile(relative, bytes, card);
        EXPECT_TRUE(found) << relative;
        return found.value_or(stdfs::path());
    }
    static void SetMode(bool kept, bool batch = false) {
        S::state.useCache = !kept || batch;
        S::state.batchDownloadActive = batch;
    }
};

TEST_F(ContentStorageTest, PlacesAreMadeOnceBelowTheConfiguredRoots) {
    S::InitStorageDirs();
    EXPECT_TRUE(S::state.storageDirsReady);
    EXPECT_EQ(S::state.cardFilesDir, PlacePath(CARD_FILES));
    EXPECT_EQ(S::state.cardCacheDir, PlacePath(CARD_CACHE));
    EXPECT_EQ(S::state.documentsFilesDir, PlacePath(DOCUMENTS_FILES));
    EXPECT_EQ(S::state.documentsCacheDir, PlacePath(DOCUMENTS_CACHE));
    for (const Place place : {CARD_FILES, CARD_CACHE, DOCUMENTS_FILES, DOCUMENTS_CACHE}) {
        EXPECT_TRUE(stdfs::is_directory(PlacePath(place))) << PLACE_NAMES[place];
    }
    EXPECT_EQ(S::GetSettingsFile(), PlacePath(APP_STORAGE) / "localUrls");
    // Found once per run: a card configured later is not seen.
    ContentStorage::state.cardCacheDir.reset();
    S::InitStorageDirs();
    EXPECT_FALSE(S::state.cardCacheDir);

    // Without a card both card places stay absent, and nothing is probed elsewhere.
    S::Reset();
    PlaceRoots(false);
    S::InitStorageDirs();
    EXPECT_FALSE(S::state.cardFilesDir);
    EXPECT_FALSE(S::state.cardCacheDir);
    EXPECT_TRUE(S::state.documentsFilesDir);
}

TEST_F(ContentStorageTest, AFolderThatCannotBeMadeLeavesItsPlaceAbsent) {
    // The documents root is a file: neither documents place can be made.
    stdfs::create_directories(dir / "xdg-documents");
    std::ofstream(dir / "xdg-documents" / "tessaric") << "not a folder";
    platform::SetLogKeep(true);
    S::InitStorageDirs();
    EXPECT_FALSE(S::state.documentsFilesDir);
    EXPECT_FALSE(S::state.documentsCacheDir);
    EXPECT_TRUE(S::state.cardCacheDir);
    const auto log = platform::LogEntries();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Error while making directory " + (dir / "xdg-documents/tessaric/files").string());
    // The other places still serve.
    EXPECT_EQ(Resolve("360_A/1000.dat"), PlacePath(RUNTIME_CACHE) / "360_A/1000.dat");
    EXPECT_FALSE(S::MakeDirectory((dir / "xdg-documents/tessaric/x").string()));
}

TEST_F(ContentStorageTest, LookupFollowsTheOrderOfTheMode) {
    struct Case {
        const char* name;
        bool kept;
        bool batch;
        bool card;
        std::vector<Place> order;
    };
    const Case cases[] = {
        {"kept",
         true,
         false,
         true,
         {CARD_FILES, DOCUMENTS_FILES, APP_STORAGE, CARD_CACHE, DOCUMENTS_CACHE, RUNTIME_CACHE}},
        {"batch",
         false,
         true,
         true,
         {CARD_FILES, DOCUMENTS_FILES, APP_STORAGE, CARD_CACHE, DOCUMENTS_CACHE, RUNTIME_CACHE}},
        {"cache",
         false,
         false,
         true,
         {CARD_CACHE, CARD_FILES, DOCUMENTS_CACHE, DOCUMENTS_FILES, RUNTIME_CACHE, APP_STORAGE}},
        {"kept, no card", true, false, false, {DOCUMENTS_FILES, APP_STORAGE, DOCUMENTS_CACHE, RUNTIME_CACHE}},
        {"cache, no card",
         false,
         false,
         false,
         {DOCUMENTS_CACHE, DOCUMENTS_FILES, RUNTIME_CACHE, APP_STORAGE}},
    };
    const std::string file = "360_A/1000.dat";
    for (const Case& c : cases) {
        S::Reset();
        SetMode(c.kept, c.batch);
        for (int place = CARD_FILES; place <= RUNTIME_CACHE; ++place) Plant(static_cast<Place>(place), file);
        for (const Place expected : c.order) {
            EXPECT_EQ(Resolve(file, 0, c.card), PlacePath(expected) / file)
                << c.name << ": " << PLACE_NAMES[expected];
            stdfs::remove(PlacePath(expected) / file);
        }
        // What is left is outside the lookup (the card places when they are not allowed).
        for (int place = CARD_FILES; place <= RUNTIME_CACHE; ++place)
            stdfs::remove(PlacePath(static_cast<Place>(place)) / file);
    }
}

TEST_F(ContentStorageTest, ANewFileGoesToTheFirstPlaceThatApplies) {
    struct Case {
        const char* name;
        bool useCard;
        bool useCache;
        bool batch;
        bool cardFull;
        bool allowCard;
        Place expected;
    };
    const Case cases[] = {
        {"cache, device", false, true, false, false, true, DOCUMENTS_CACHE},
        {"kept, device", false, false, false, false, true, DOCUMENTS_FILES},
        {"cache, card", true, true, false, false, true, CARD_CACHE},
        {"kept, card", true, false, false, false, true, CARD_FILES},
        {"batch, card", true, true, true, false, true, CARD_FILES},
        {"batch, device", false, true, true, false, true, DOCUMENTS_FILES},
        {"cache, full card", true, true, false, true, true, DOCUMENTS_CACHE},
        {"kept, full card", true, false, false, true, true, DOCUMENTS_FILES},
        {"cache, card not allowed", true, true, false, false, false, DOCUMENTS_CACHE},
        {"kept, card not allowed", true, false, false, false, false, DOCUMENTS_FILES},
    };
    for (const Case& c : cases) {
        S::Reset();
        platform::fs::ResetTestHooks();
        S::state.useCard = c.useCard;
        S::state.useCache = c.useCache;
        S::state.batchDownloadActive = c.batch;
        if (c.cardFull) platform::fs::SetFreeSpaceForTests(platform::fs::Root::Card, 0);
        const stdfs::path found = Resolve("360_A/2000.dat", 5000, c.allowCard);
        EXPECT_EQ(found, PlacePath(c.expected) / "360_A/2000.dat") << c.name;
        EXPECT_FALSE(stdfs::exists(found)) << c.name;
        EXPECT_FALSE(stdfs::exists(found.parent_path())) << c.name;  // the writer makes the site folder
    }
    // Without the documents places the last choice is the runtime cache, or the storage with the cache off.
    stdfs::remove_all(dir / "xdg-documents");
    stdfs::create_directories(dir / "xdg-documents");
    std::ofstream(dir / "xdg-documents" / "tessaric") << "not a folder";
    for (const bool useCache : {true, false}) {
        S::Reset();
        S::state.useCache = useCache;
        EXPECT_EQ(Resolve("tn/360_A.jpg", 0, false),
                  PlacePath(useCache ? RUNTIME_CACHE : APP_STORAGE) / "tn/360_A.jpg");
    }
}

TEST_F(ContentStorageTest, OnIPhoneOnlyTheStorageAndTheRuntimeCacheServe) {
    platform::SystemInfo::Override(std::nullopt, std::string("iPhone OS"), std::nullopt);
    for (const bool kept : {false, true}) {
        S::Reset();
        SetMode(kept);
        S::InitStorageDirs();
        EXPECT_FALSE(S::state.cardCacheDir || S::state.cardFilesDir || S::state.documentsFilesDir ||
                     S::state.documentsCacheDir);
        EXPECT_EQ(Resolve("360_A/1000.dat", 100),
                  PlacePath(kept ? APP_STORAGE : RUNTIME_CACHE) / "360_A/1000.dat");
        Plant(APP_STORAGE, "360_A/1000.dat");
        Plant(RUNTIME_CACHE, "360_A/1000.dat");
        EXPECT_EQ(Resolve("360_A/1000.dat"),
                  PlacePath(kept ? APP_STORAGE : RUNTIME_CACHE) / "360_A/1000.dat");
        stdfs::remove_all(PlacePath(APP_STORAGE) / "360_A");
        stdfs::remove_all(PlacePath(RUNTIME_CACHE) / "360_A");
    }
    EXPECT_FALSE(stdfs::exists(PlacePath(CARD_CACHE)));
    EXPECT_FALSE(stdfs::exists(PlacePath(DOCUMENTS_FILES)));
}

TEST_F(ContentStorageTest, AStoredLevelTwoServesLevelOneLookupsOnly) {
    Plant(CARD_FILES, "360_A/3000.dat");
    Plant(DOCUMENTS_CACHE, "360_A/2000.dat");
    struct Case {
        std::string relative;
        double bytes;
        stdfs::path expected;
    };
    const Case cases[] = {
        {"360_A/2000.dat", 0, PlacePath(CARD_FILES) / "360_A/3000.dat"},
        {"360_A/2000.dat", 1, PlacePath(DOCUMENTS_CACHE) / "360_A/2000.dat"},
        {"360_B/2000.dat", 0, PlacePath(DOCUMENTS_CACHE) / "360_B/2000.dat"},  // a new file
        // Only the file-name component counts.
        {"360_A/x2000.dat", 0, PlacePath(DOCUMENTS_CACHE) / "360_A/x2000.dat"},
        {"360_2000.dat/1000.dat", 0, PlacePath(DOCUMENTS_CACHE) / "360_2000.dat/1000.dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.relative, c.bytes), c.expected) << c.relative << " " << c.bytes;
    // Without the card, the level-2 file there does not count.
    EXPECT_EQ(Resolve("360_A/2000.dat", 0, false), PlacePath(DOCUMENTS_CACHE) / "360_A/2000.dat");
}

TEST_F(ContentStorageTest, PathsFromOutsideNeverLeaveTheirPlace) {
    platform::SetLogKeep(true);
    const std::string refused[] = {"../x.dat",
                                   "360_A/../../x.dat",
                                   "/etc/passwd",
                                   "",
                                   "360_A//1000.dat",
                                   "360_A/",
                                   std::string("360_A/1\0.dat", 11),
                                   "..",
                                   "360_A/.."};
    for (const std::string& relative : refused) {
        platform::ClearLog();
        EXPECT_FALSE(S::ResolveContentFile(relative, 0, true)) << relative;
        EXPECT_FALSE(S::ResolveContentFile(relative, 100, true)) << relative;
        ASSERT_FALSE(platform::LogEntries().empty()) << relative;
        EXPECT_EQ(platform::LogEntries().front().rfind("Refused path outside storage; ", 0), 0u) << relative;
    }
    EXPECT_EQ(Resolve("tn-main/a.jpg"), PlacePath(DOCUMENTS_CACHE) / "tn-main/a.jpg");
}

TEST_F(ContentStorageTest, FreeSpaceIsThatOfTheCurrentTarget) {
    using platform::fs::Root;
    platform::fs::SetFreeSpaceForTests(Root::Card, 111);
    platform::fs::SetFreeSpaceForTests(Root::Documents, 222);
    platform::fs::SetFreeSpaceForTests(Root::Cache, 333);
    platform::fs::SetFreeSpaceForTests(Root::Storage, 444);
    struct Case {
        bool useCard;
        bool useCache;
        bool batch;
        bool withCard;
        bool withDocuments;
        double expected;
    };
    const Case cases[] = {
        {true, true, false, true, true, 111},     {true, false, false, true, true, 111},
        {false, true, false, true, true, 222},    {false, false, false, true, true, 222},
        {true, true, true, true, true, 111},  // the batch flag is not consulted
        {true, true, false, false, true, 222},    {false, true, false, false, false, 333},
        {false, false, false, false, false, 444},
    };
    for (const Case& c : cases) {
        S::Reset();
        PlaceRoots(c.withCard);
        stdfs::remove_all(dir / "xdg-documents");
        if (!c.withDocuments) {
            stdfs::create_directories(dir / "xdg-documents");
            std::ofstream(dir / "xdg-documents" / "tessaric") << "not a folder";
        }
        S::state.useCard = c.useCard;
        S::state.useCache = c.useCache;
        S::state.batchDownloadActive = c.batch;
        EXPECT_EQ(S::GetFreeSpace(), c.expected)
            << c.useCard << c.useCache << c.batch << c.withCard << c.withDocuments;
    }
}

TEST_F(ContentStorageTest, StoredSitesAreListedByTheirMarkerFiles) {
    Plant(CARD_CACHE, "360_A/3000.dat");
    Plant(CARD_FILES, "360_B_STEREO/3000.dat");
    Plant(DOCUMENTS_FILES, "360_A/3000.dat");  // a site in two places is listed twice
    Plant(DOCUMENTS_CACHE, "360_C/2000.dat");  // level 1 only
    Plant(APP_STORAGE, "360_D/1000.dat");      // no marker
    Plant(APP_STORAGE, "360_E/sub/3000.dat");  // a marker deeper down does not count
    Plant(APP_STORAGE, "tn/3000.dat");         // not a site folder
    Plant(RUNTIME_CACHE, "X360_F/3000.dat");   // the name must start with "360_"
    Plant(RUNTIME_CACHE, "360_G", "a file, not a folder");
    Plant(RUNTIME_CACHE, "360_H/3000.dat");
    EXPECT_EQ(S::ListDownloadedSites(),
              (std::vector<std::string>{"360_A", "360_B_STEREO", "360_A", "360_H"}));
    PanoramaViewer::shell.limitToLevel1 = true;
    EXPECT_EQ(S::ListDownloadedSites(),
              (std::vector<std::string>{"360_A", "360_B_STEREO", "360_C", "360_A", "360_H"}));
}

TEST_F(ContentStorageTest, ARootNamedLikeASiteMakesNoFolderASite) {
    S::Reset();
    PlaceRoots(false, "360_x/storage");
    Plant(APP_STORAGE, "360_A/3000.dat");
    Plant(APP_STORAGE, "other/1000.dat");
    Plant(APP_STORAGE, "tn/360_A.jpg");
    EXPECT_EQ(S::ListDownloadedSites(), (std::vector<std::string>{"360_A"}));
}

}  // namespace
