// The stored-site marks on the fixture catalogue: the downloader's markers, deletions and rescans, and the
// four queries the toolbar and the shell ask.
#include "menu/MenuScreenFixture.h"

#include "content/ContentDownload.h"

namespace {

class MenuMarksTest : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        ContentDownload::state.baseUrl = "http://<SERVER>/plume-mobile/";
        ContentDownload::state.altBaseUrl = "http://<GSERVER>/plume-mobile/";
        StartMenu(720, 1280);
        // The menu has read the settings file before any mark: only a file that was read is rewritten.
        Catalogue::ReadSettingsFile();
        for (MenuItem* item : Catalogue::state.panoramaItems) item->available = false;
        Catalogue::state.downloadedSites.reset();
        Open("Saray");  // one site, IST_Topkapi, with the panoramas Harem and Court (stereo)
    }
    void Open(const std::string& key) { OpenRootEntry(key); }
    static MenuItem& Panorama(const std::string& id) {
        for (MenuItem* item : Catalogue::state.panoramaItems) {
            if (item->itemId == id) return *item;
        }
        ADD_FAILURE() << id;
        return *Catalogue::state.panoramaItems.front();
    }
    static std::vector<std::string> Stored() {
        return Catalogue::state.downloadedSites.value_or(std::vector<std::string>{});
    }
};

TEST_F(MenuMarksTest, MarkersMarkTheLevelShownAndAreConsumedEitherWay) {
    auto& download = ContentDownload::state;
    download.newSiteMarkers = {"file:///s/cache/360_IST_Topkapi_Harem/3000.dat",
                               "file:///s/cache/360_IST_Blue_Hall/3000.dat"};  // not in the level shown
    download.presentSiteMarkers = {"file:///s/cache/360_IST_Topkapi_Court_STEREO/2000.dat",
                                   "file:///s/cache/360_XX_360_IST_Topkapi_Harem/3000.dat"};
    Panorama("IST_Topkapi_Harem").needsTileRedraw = false;
    menu->SyncDownloadMarks();
    EXPECT_TRUE(download.newSiteMarkers.empty());
    EXPECT_TRUE(download.presentSiteMarkers.empty());
    EXPECT_TRUE(Panorama("IST_Topkapi_Harem").available);
    EXPECT_TRUE(Panorama("IST_Topkapi_Harem").needsTileRedraw);
    EXPECT_TRUE(Panorama("IST_Topkapi_Court").available);  // its stereo folder
    EXPECT_FALSE(Panorama("IST_Blue_Hall").available);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"360_IST_Topkapi_Harem", "360_IST_Topkapi_Court_STEREO"}));
    EXPECT_NE(ReadSettings().find("360_IST_Topkapi_Harem"), std::string::npos);

    // A folder that merely contains another's name marks nothing.
    menu->MarkSiteDeleted("/s/cache/360_IST_Topkapi_Harem");
    menu->MarkSiteDownloaded("/s/360_B_360_IST_Topkapi_Harem/");
    EXPECT_FALSE(Panorama("IST_Topkapi_Harem").available);
}

TEST_F(MenuMarksTest, ADeletionClearsTheSiteOnEveryPathAndARescanRebuildsAll) {
    menu->MarkSiteDownloaded("360_IST_Topkapi_Harem/");
    menu->MarkSiteDownloaded("360_IST_Blue_Dome/", &Catalogue::state.panoramaItems);
    ASSERT_TRUE(Panorama("IST_Topkapi_Harem").available);
    // Deleted from the category; the city and country lists hold the same site.
    menu->MarkSiteDeleted("/storage/Tessaric/cache/360_IST_Topkapi_Harem");
    EXPECT_FALSE(Panorama("IST_Topkapi_Harem").available);
    EXPECT_EQ(Stored(), std::vector<std::string>{"360_IST_Blue_Dome"});

    // A rescan with folders, then with none.
    menu->SyncDownloadMarks(std::vector<std::string>{"360_IST_Topkapi_Court_STEREO", "360_IZM_Konak_Clock"});
    EXPECT_FALSE(Panorama("IST_Blue_Dome").available);
    EXPECT_TRUE(Panorama("IST_Topkapi_Court").available);
    EXPECT_TRUE(Panorama("IZM_Konak_Clock").available);
    menu->SyncDownloadMarks(std::vector<std::string>{});
    for (const MenuItem* item : Catalogue::state.panoramaItems) EXPECT_FALSE(item->available) << item->itemId;

    // The stored-site list itself as the scan's list, growing while it is walked.
    Catalogue::state.downloadedSites = std::vector<std::string>{"360_IST_Blue_Hall", "360_GAL_Tower_Top"};
    menu->SyncDownloadMarks(*Catalogue::state.downloadedSites);
    EXPECT_TRUE(Panorama("IST_Blue_Hall").available);
    EXPECT_TRUE(Panorama("GAL_Tower_Top").available);
}

TEST_F(MenuMarksTest, TheQueries) {
    EXPECT_FALSE(menu->HasDownloaded());
    EXPECT_TRUE(menu->HasMissing());
    EXPECT_TRUE(menu->ListDownloadedFolders().empty());
    EXPECT_EQ(menu->ListMissingUrls(), (std::vector<std::string>{"http://<GSERVER>/plume-mobile/360_IST_Topkapi_Harem/",
                                                                 "http://<GSERVER>/plume-mobile/360_IST_Topkapi_Court_STEREO/"}));
    menu->MarkSiteDownloaded("360_IST_Topkapi_Harem/");
    menu->MarkSiteDownloaded("360_IST_Topkapi_Court_STEREO/");
    EXPECT_TRUE(menu->HasDownloaded());
    EXPECT_FALSE(menu->HasMissing());
    EXPECT_TRUE(menu->ListMissingUrls().empty());
    EXPECT_EQ(menu->ListDownloadedFolders(),
              (std::vector<std::string>{"360_IST_Topkapi_Harem/", "360_IST_Topkapi_Court_STEREO/"}));

    // A site open: it alone is what deleting means, and nothing is missing.
    menu->MarkSiteDeleted("360_IST_Topkapi_Harem/");
    menu->leafOpen = true;
    EXPECT_TRUE(menu->HasDownloaded());
    EXPECT_FALSE(menu->HasMissing());
    EXPECT_EQ(menu->ListDownloadedFolders().size(), 1u);
    menu->leafOpen = false;

    // Without a content base the local addresses are listed as they are.
    ContentDownload::state.baseUrl.clear();
    Panorama("IST_Topkapi_Harem").contentUrl = "file:///demo/360_IST_Topkapi_Harem/";
    EXPECT_EQ(menu->ListMissingUrls(), std::vector<std::string>{"file:///demo/360_IST_Topkapi_Harem/"});
}

TEST_F(MenuMarksTest, NoMarkersWriteNothing) {
    menu->SyncDownloadMarks();
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

}  // namespace
