// The catalogue tree built from the committed fixture tests/menu/fixture/data/all.dat (a byte-order mark,
// CRLF lines, short lines, bad ids, a panorama before its site, a duplicate site id, Holland and Palestine
// lines).
#include "MenuFixture.h"
#include "support/NetworkPump.h"

#include <algorithm>

namespace {

// Builds catalogues from the fixture, from inline lines and from a fetched file, then checks the
// lists, the lookup maps and the state they share. Load sets the language and reads the file,
// which creates countries, cities, sites and panoramas; ResolveRemaining then gives the panoramas
// their content addresses and availability. Panoramas, the test room and the list of downloaded
// folders live in Catalogue::state, and the content base in ContentDownload::state, so a test that
// needs a base or a stored list sets it before loading.
const std::string LOCAL_BASE = "file:///card/Tessaric/";
const std::string SERVER_BASE = "http://<SERVER>/plume-mobile/";

std::vector<std::string> Ids(const MenuList& list) {
    std::vector<std::string> ids;
    // Root entries have no itemId and show their key instead, so one helper serves both categories
    // and sites.
    for (const MenuItem* item : list) ids.push_back(item->itemId.empty() ? item->key : item->itemId);
    return ids;
}

class CatalogueTest : public CatalogueFixture {
protected:
    // Loads the fixture in the given language and resolves every panorama.
    void LoadFixture(int language) {
        // Load has to run first, because ResolveRemaining works through the panoramas that were
        // read. The result is dropped here; a further call returns false once nothing is left.
        catalogue->Load(nullptr, "all.dat", language, LOCAL_BASE);
        (void)catalogue->ResolveRemaining();
    }

    MenuItem& Site(const std::string& id) {
        // For a repeated id the map gives the later site; the earlier one can be reached through
        // siteItems.
        const auto found = catalogue->sitesById.find(id);
        EXPECT_NE(found, catalogue->sitesById.end()) << id;
        return *found->second;
    }
    MenuItem& Panorama(const std::string& id) {
        // The list is class-wide and includes the test room, so this finds panoramas of whichever
        // catalogue filled it last.
        const auto& list = Catalogue::state.panoramaItems;
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const MenuItem* item) { return item->itemId == id; });
        EXPECT_NE(found, list.end()) << id;
        return **found;
    }
    // The key is the whole field with its three languages, such as Hollanda;Holland;هولندا. A
    // missing key makes at() throw, which fails the test.
    MenuItem& Country(const std::string& text) { return *catalogue->countriesByText.at(text); }
};

TEST_F(CatalogueTest, ConstructionMakesTheTwentyRootEntries) {
    const std::vector<std::string> keys = {
        "Countries", "Cities", "Viewers", "Settings", "Cami", "Türbe", "Saray", "Müze",  "Han",  "Hamam",
        "Kale",      "Kule",   "Ev",      "Meydan",   "Park", "Doğa",  "Dînî",  "Antik", "Uzay", "Diğer"};
    ASSERT_EQ(Ids(catalogue->rootItems), keys);
    for (size_t i = 0; i < keys.size(); ++i) {
        const MenuItem& entry = *catalogue->rootItems[i];
        // The first four entries open the country, city, viewer and settings lists and have
        // textInside set; the other sixteen are the built-in categories.
        EXPECT_EQ(entry.textInside, i < 4) << keys[i];
        EXPECT_TRUE(entry.itemId.empty());
        EXPECT_FALSE(entry.available);
        // A category's key is the first part of its title, so Diğer;Other;أخرى has the key Diğer.
        if (i >= 4) {
            EXPECT_EQ(entry.title.substr(0, entry.title.find(';')), keys[i]);
        }
    }
    // These compare addresses: a root entry points at the list itself, so countries and cities
    // read later appear under it without another step.
    EXPECT_EQ(catalogue->rootItems[0]->items, &catalogue->countryItems);
    EXPECT_EQ(catalogue->rootItems[1]->items, &catalogue->cityItems);
    EXPECT_EQ(catalogue->rootItems[2]->items, &Catalogue::state.viewerItems);
    EXPECT_EQ(catalogue->rootItems[3]->items, &catalogue->settingsItems);
    EXPECT_EQ(Catalogue::state.settingsRootItem, catalogue->rootItems[3]);
    EXPECT_EQ(catalogue->rootItems[4]->iconName, "cami");
    EXPECT_EQ(catalogue->rootItems[19]->title, "Diğer;Other;أخرى");
    EXPECT_EQ(catalogue->categoriesByKey.at("Doğa"), catalogue->rootItems[15]);
    EXPECT_TRUE(Catalogue::state.panoramaItems.empty());  // nothing parsed yet
    // The viewer list is already filled at this point, before any catalogue file has been read.
    EXPECT_EQ(Catalogue::state.viewerItems.size(), 39u);
}

TEST_F(CatalogueTest, AFileWithoutRecordsStillMarksTheCatalogueLoaded) {
    // Three lines without a record: an empty one, a lone carriage return and a bare byte-order
    // mark.
    catalogue->ReadLines("\n\r\n\xEF\xBB\xBF");
    EXPECT_EQ(catalogue->rootItems.size(), 20u);
    // The test room is added even when no line gives a record, so a panorama list that is not
    // empty tells a finished read from one that has not happened.
    ASSERT_EQ(Catalogue::state.panoramaItems.size(), 1u);
    const MenuItem& room = *Catalogue::state.testRoomItem;
    EXPECT_EQ(Catalogue::state.panoramaItems[0], &room);
    EXPECT_EQ(room.key, "TEST_HoloCube");
    EXPECT_EQ(room.itemId, "TEST_HoloCube");
    EXPECT_EQ(room.siteId, "TEST-2");
    EXPECT_EQ(room.title, "Test Odası;Test Room;غرفة الاختبار");
    EXPECT_EQ(room.subTitle, room.title);
    EXPECT_FALSE(room.detailText.has_value());
    EXPECT_FALSE(room.available);
    EXPECT_FALSE(room.stereo);
}

TEST_F(CatalogueTest, FixtureListsAndMaps) {
    LoadFixture(Localizer::LANGUAGE_TURKISH);
    EXPECT_TRUE(catalogue->loadStarted);
    EXPECT_EQ(catalogue->localBaseUrl, LOCAL_BASE);
    // File categories follow the built-in ones in the order of their first line; "cami" is not "Cami".
    ASSERT_EQ(catalogue->rootItems.size(), 22u);
    const MenuItem& bridge = *catalogue->rootItems[20];
    EXPECT_EQ(bridge.key, "Köprü");
    EXPECT_EQ(bridge.title, "Köprü;Bridge;جسر");
    EXPECT_FALSE(bridge.textInside);
    EXPECT_TRUE(bridge.iconName.empty());
    // A category from the file is looked up by its whole text, although its key is just Köprü; the
    // built-in ones are looked up by the short key.
    EXPECT_EQ(catalogue->categoriesByKey.at("Köprü;Bridge;جسر"), &bridge);
    EXPECT_EQ(Ids(*bridge.items), (std::vector<std::string>{"SAR_Latin", "SAR_Mostar"}));
    EXPECT_EQ(catalogue->rootItems[21]->key, "cami");
    EXPECT_EQ(Ids(*catalogue->rootItems[21]->items), std::vector<std::string>{"CZR_Ulu"});
    // The byte-order mark is not part of the first category.
    EXPECT_EQ(Ids(*catalogue->categoriesByKey.at("Cami")->items),
              (std::vector<std::string>{"IST_Blue", "ROT_Mevlana"}));

    // GAL_Tower stands at positions 16 and 17, so twenty sites are listed for nineteen different
    // ids.
    EXPECT_EQ(
        Ids(catalogue->siteItems),
        (std::vector<std::string>{"IST_Blue",  "IST_Topkapi", "ROT_Mevlana", "ROTTERDAM_IslamUniversitesi",
                                  "AMS_Rijks", "KUDUS_Kubbe", "SAR_Latin",   "SAR_Mostar",
                                  "CZR_Ulu",   "CAD_Han",     "DZA_Hamam",   "DNK_Kale",
                                  "IRK_Hamam", "IRN_Kale",    "EGY_Muze",    "BRS_Koza",
                                  "GAL_Tower", "GAL_Tower",   "IZM_Konak",   "DNZ_Park"}));
    // Eight panoramas come from the file, and the test room follows them as the ninth.
    EXPECT_EQ(Ids(Catalogue::state.panoramaItems),
              (std::vector<std::string>{"IST_Blue_Court", "IST_Blue_Hall", "IST_Blue_Dome",
                                        "IST_Topkapi_Harem", "IST_Topkapi_Court", "GAL_Tower_Top",
                                        "IZM_Konak_Clock", "IZM_Konak_Quay", "TEST_HoloCube"}));
    EXPECT_EQ(catalogue->countryItems.size(), 10u);
    EXPECT_EQ(catalogue->cityItems.size(), 16u);
    EXPECT_TRUE(catalogue->settingsItems.empty());

    // The later of two sites with one id takes the map entry and the later panoramas; both stay listed.
    const MenuItem& tower = Site("GAL_Tower");
    EXPECT_EQ(tower.title, "Galata Kulesi (yeni);Galata Tower (new);برج غلطة");
    EXPECT_EQ(Ids(*tower.items), std::vector<std::string>{"GAL_Tower_Top"});
    EXPECT_TRUE(catalogue->siteItems[16]->items->empty());  // the panorama before its site was dropped

    // A site with no panoramas is listed like any other.
    EXPECT_TRUE(Site("AMS_Rijks").items->empty());
    EXPECT_EQ(Site("AMS_Rijks").detailText, "Amsterdam;Amsterdam;أمستردام");
    EXPECT_EQ(Site("AMS_Rijks").key, "AMS_Rijks");
    EXPECT_EQ(Site("AMS_Rijks").siteId, "AMS_Rijks");
}

TEST_F(CatalogueTest, PanoramaSubtitlesAndStereo) {
    LoadFixture(Localizer::LANGUAGE_TURKISH);
    // The number is the panorama's place under its site, repeated for the three languages, so the
    // third one of IST_Blue gets 3;3;3. IZM_Konak_Clock below has a subtitle text instead.
    EXPECT_EQ(Panorama("IST_Blue_Court").subTitle, "1;1;1");
    EXPECT_EQ(Panorama("IST_Blue_Hall").subTitle, "2;2;2");
    EXPECT_EQ(Panorama("IST_Blue_Dome").subTitle, "3;3;3");
    EXPECT_EQ(Panorama("IST_Blue_Hall").siteId, "IST_Blue");
    // The detail text of a panorama is its city, as it is for a site.
    EXPECT_EQ(Panorama("IST_Blue_Hall").detailText, "İstanbul;Istanbul;إسطنبول");
    EXPECT_TRUE(Site("IST_Blue").stereo);      // its first panorama is stereo
    EXPECT_FALSE(Site("IST_Topkapi").stereo);  // only its second one is
    EXPECT_TRUE(Panorama("IST_Topkapi_Court").stereo);
    EXPECT_FALSE(Site("IZM_Konak").stereo);
    // CRLF lines: the 8-field subtitle keeps no "\r" and "S\r" still reads as stereo.
    EXPECT_EQ(Panorama("IZM_Konak_Clock").subTitle, "Saat Kulesi;Clock Tower;برج الساعة");
    EXPECT_FALSE(Panorama("IZM_Konak_Clock").stereo);
    EXPECT_TRUE(Panorama("IZM_Konak_Quay").stereo);
    // An 8-field site line is a mono site; a 7-field line is skipped.
    EXPECT_FALSE(Site("BRS_Koza").stereo);
    EXPECT_EQ(catalogue->sitesById.count("BRS_Short"), 0u);
    // Panoramas are listed under their site only.
    for (const MenuItem* city : catalogue->cityItems) {
        // Panorama ids are not keys of sitesById, so a panorama such as IST_Blue_Court listed
        // under a city would fail this lookup.
        for (const MenuItem* item : *city->items)
            EXPECT_TRUE(catalogue->sitesById.count(item->itemId)) << item->itemId;
    }
}

TEST_F(CatalogueTest, SkippedLinesAreLoggedWithTheirNumbers) {
    // TearDown switches this off again through ResetAll, so later tests do not print their logs.
    platform::SetLogToStderr(true);
    testing::internal::CaptureStderr();
    LoadFixture(Localizer::LANGUAGE_TURKISH);
    std::string err;
    // Only the catalogue's own lines: the viewer page's value texts may log the layout without a screen.
    for (const std::string& line : Lines(testing::internal::GetCapturedStderr())) {
        if (line.starts_with("Catalogue: ")) err += line + "\n";
    }
    // The whole text is compared, so this also shows that the repeated site id brings no message
    // and that the skipped lines are reported in file order.
    EXPECT_EQ(err,
              "Catalogue: line 22 skipped, fewer than eight fields\n"
              "Catalogue: line 24 skipped, unknown parent site; GAL_Tower\n"
              "Catalogue: line 32 skipped, bad id; ../x\n"
              "Catalogue: line 33 skipped, bad id; a/b\n"
              "Catalogue: line 34 skipped, bad id; a b\n");
    // A line with a bad id is dropped before its city is created; otherwise an empty Denizli would
    // stay in the menu.
    EXPECT_EQ(catalogue->citiesByText.count("Denizli;Denizli;دنيزلي"), 0u);  // only on bad-id lines
}

TEST_F(CatalogueTest, IdsAreCheckedOnce) {
    struct Case {
        const char* line;
        bool kept;
    };
    // Ids become part of content folder names, such as 360_IST_Blue_Hall, so path separators, two
    // dots in a row, percent signs, non-ASCII letters and empty ids are refused, while single
    // dots, hyphens and underscores pass. In the last case the id P1 is fine and the parent site
    // before it is the bad one.
    const Case cases[] = {
        {"Cami:::ROTTERDAM_IslamUniversitesi:C:K:T::", true},
        {"Cami:::a.b-c_9:C:K:T::", true},
        {"Cami:::..:C:K:T::", false},
        {"Cami:::a..b:C:K:T::", false},
        {"Cami:::/etc:C:K:T::", false},
        {"Cami:::a\\b:C:K:T::", false},
        {"Cami:::a%2Fb:C:K:T::", false},
        {"Cami::::C:K:T::", false},
        {"Cami:::İd:C:K:T::", false},
        {"Cami::../p:P1:C:K:T::", false},
    };
    for (const Case& c : cases) {
        // A new catalogue for each case keeps the entries of an earlier line out of the counts.
        Catalogue fresh;
        fresh.ReadLines(c.line);
        EXPECT_EQ(fresh.siteItems.size(), c.kept ? 1u : 0u) << c.line;
        // The site count alone would miss a country created before the id was checked.
        EXPECT_EQ(fresh.countryItems.size(), c.kept ? 1u : 0u) << c.line;
    }
}

TEST_F(CatalogueTest, HollandAndPalestineRules) {
    LoadFixture(Localizer::LANGUAGE_ENGLISH);
    const std::string holland = "Hollanda;Holland;هولندا";
    // In English the two Rotterdam sites are left out of the country's list, which keeps one site
    // instead of three, but they remain under their city and their categories.
    EXPECT_EQ(Ids(*Country(holland).items), std::vector<std::string>{"AMS_Rijks"});
    EXPECT_EQ(Ids(*catalogue->citiesByText.at("Rotterdam;Rotterdam;روتردام")->items),
              (std::vector<std::string>{"ROTTERDAM_IslamUniversitesi", "ROT_Mevlana"}));
    EXPECT_EQ(Ids(*catalogue->categoriesByKey.at("Diğer")->items),
              std::vector<std::string>{"ROTTERDAM_IslamUniversitesi"});
    // The flag does not take the country out of the catalogue; its entry is still found by its
    // text.
    EXPECT_TRUE(Country("Filistin;Palestine;فلسطين").hideTitleInEnglish);
    EXPECT_FALSE(Country(holland).hideTitleInEnglish);
    // A later language change re-sorts but does not change the lists.
    Localizer::state.language = Localizer::LANGUAGE_TURKISH;
    Catalogue::SortCatalogue();
    // The choice was made while the lines were read, so sorting in Turkish does not bring the two
    // Rotterdam sites back.
    EXPECT_EQ(Country(holland).items->size(), 1u);
}

TEST_F(CatalogueTest, HollandSitesStayUnderTheCountryInTurkish) {
    LoadFixture(Localizer::LANGUAGE_TURKISH);
    // The same file read in Turkish gives all three sites, in contrast to the single one in
    // English.
    EXPECT_EQ(Ids(*Country("Hollanda;Holland;هولندا").items),
              (std::vector<std::string>{"ROTTERDAM_IslamUniversitesi", "ROT_Mevlana", "AMS_Rijks"}));
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_TURKISH);
}

TEST_F(CatalogueTest, ContentUrlsWithoutAContentBase) {
    LoadFixture(Localizer::LANGUAGE_TURKISH);
    // Eight panoramas and the test room have been handled.
    EXPECT_EQ(catalogue->resolveIndex, 9);
    // An address is the base, then 360_, the id, _STEREO for a stereo panorama, and a slash. The
    // court is stereo and the hall is not, hence the two forms.
    EXPECT_EQ(Panorama("IST_Blue_Court").contentUrl, LOCAL_BASE + "360_IST_Blue_Court_STEREO/");
    EXPECT_EQ(Panorama("IST_Blue_Hall").contentUrl, LOCAL_BASE + "360_IST_Blue_Hall/");
    EXPECT_EQ(Catalogue::state.testRoomItem->contentUrl, LOCAL_BASE + "360_TEST_HoloCube/");
    for (const MenuItem* item : Catalogue::state.panoramaItems) {
        // Without a content base the addresses use the local base, and the panoramas count as
        // available although no downloaded list was set.
        EXPECT_TRUE(item->available) << item->itemId;
        EXPECT_TRUE(item->needsTileRedraw);
    }
    EXPECT_FALSE(Site("IST_Blue").contentUrl.has_value());  // sites get none
    EXPECT_FALSE(catalogue->ResolveRemaining());
}

TEST_F(CatalogueTest, ContentUrlsWithAContentBaseAreAvailableWhenStored) {
    // The base and the stored list have to be in place before LoadFixture, which works out address
    // and availability from them in one pass.
    ContentDownload::state.baseUrl = SERVER_BASE;
    Catalogue::SetDownloadedSites(
        {"360_IST_Blue_Court_STEREO", "360_IST_Blue_Hall_STEREO", "360_IST_Blue_Dome"});
    LoadFixture(Localizer::LANGUAGE_TURKISH);
    // The address uses the content base even for a folder that is already stored; storage affects
    // just the available flag.
    EXPECT_EQ(Panorama("IST_Blue_Court").contentUrl, SERVER_BASE + "360_IST_Blue_Court_STEREO/");
    EXPECT_TRUE(Panorama("IST_Blue_Court").available);
    EXPECT_FALSE(Panorama("IST_Blue_Hall").available);  // mono: its key has no "_STEREO"
    EXPECT_TRUE(Panorama("IST_Blue_Dome").available);
    EXPECT_FALSE(Panorama("IZM_Konak_Quay").available);
    // Setting the list and resolving against it change nothing that would have to be saved.
    EXPECT_FALSE(Catalogue::state.settingsDirty);
}

TEST_F(CatalogueTest, ResolvingWithAContentBaseMakesTheStoredListKnown) {
    ContentDownload::state.baseUrl = SERVER_BASE;
    LoadFixture(Localizer::LANGUAGE_TURKISH);
    // The optional tells a list that is not yet known from one that is known to be empty;
    // resolving moves it from the first state to the second.
    ASSERT_TRUE(Catalogue::state.downloadedSites.has_value());
    EXPECT_TRUE(Catalogue::state.downloadedSites->empty());
    // It does not open the file for writing: nothing was read yet.
    Catalogue::WriteSettingsFile(true);
    // A write at this point would put defaults in place of stored settings that had not been
    // loaded.
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(CatalogueTest, StoredSiteListOperations) {
    Catalogue::ReadSettingsFile();  // no file: an empty list, and writes may go ahead
    Catalogue::AddDownloadedSite(SERVER_BASE + "360_A_STEREO/");
    // The stored key is the whole folder name. Cutting at the last 360_ would leave 360_Y and lose
    // the front of the id.
    Catalogue::AddDownloadedSite(SERVER_BASE + "360_X_360_Y/");  // an id holding "360_"
    Catalogue::AddDownloadedSite(SERVER_BASE + "360_A_STEREO/");
    // Adding does not look for repeats, so the same folder can be listed twice.
    EXPECT_EQ(*Catalogue::state.downloadedSites,
              (std::vector<std::string>{"360_A_STEREO", "360_X_360_Y", "360_A_STEREO"}));
    EXPECT_TRUE(Catalogue::state.settingsDirty);
    // Cleared by hand so that the check after the removal shows what the removal itself does to
    // the flag.
    Catalogue::state.settingsDirty = false;

    auto& markers = ContentDownload::state;
    // The first marker ends in the same text as the folder to be removed but belongs to another
    // folder, so a match on a part of the name would wrongly take it.
    markers.presentSiteMarkers = {SERVER_BASE + "360_B_360_A_STEREO/3000.dat",
                                  SERVER_BASE + "360_A_STEREO/3000.dat",
                                  SERVER_BASE + "360_A_STEREO/3000.dat"};
    markers.newSiteMarkers = {SERVER_BASE + "360_A_STEREO/2000.dat"};
    // Listed twice: both go and the file is written.
    Catalogue::RemoveDownloadedSite(SERVER_BASE + "360_A_STEREO/");
    EXPECT_EQ(*Catalogue::state.downloadedSites, std::vector<std::string>{"360_X_360_Y"});
    // Removing writes the file at once, so no later save is pending, whereas adding just sets the
    // flag.
    EXPECT_FALSE(Catalogue::state.settingsDirty);
    EXPECT_EQ(Lines(ReadSettings()).front(), "360_X_360_Y");
    // One call takes one matching marker from the list: of the two equal entries one remains, and
    // the folder with the longer name is untouched.
    EXPECT_EQ(markers.presentSiteMarkers,
              (std::vector<std::string>{SERVER_BASE + "360_B_360_A_STEREO/3000.dat",
                                        SERVER_BASE + "360_A_STEREO/3000.dat"}));
    EXPECT_TRUE(markers.newSiteMarkers.empty());

    // Not listed: nothing written, the matching markers still go.
    std::filesystem::remove(SettingsPath());
    markers.presentSiteMarkers = {SERVER_BASE + "360_C/3000.dat"};
    Catalogue::RemoveDownloadedSite(SERVER_BASE + "360_C/");
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    EXPECT_TRUE(markers.presentSiteMarkers.empty());
    EXPECT_FALSE(Catalogue::state.settingsDirty);

    // This replaces the whole list and, unlike adding, leaves the flag clear.
    Catalogue::SetDownloadedSites({"360_D"});
    EXPECT_EQ(*Catalogue::state.downloadedSites, std::vector<std::string>{"360_D"});
    EXPECT_FALSE(Catalogue::state.settingsDirty);
}

TEST_F(CatalogueTest, LoadReadsTheInstalledFileOnce) {
    LoadFixture(Localizer::LANGUAGE_TURKISH);
    const size_t sites = catalogue->siteItems.size();
    // Once a load has started, a second call changes neither the lists nor the language, even with
    // other arguments.
    catalogue->Load(nullptr, "all.dat", Localizer::LANGUAGE_ENGLISH, "x/");
    EXPECT_EQ(catalogue->siteItems.size(), sites);
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_TURKISH);
}

TEST_F(CatalogueTest, NoCatalogueFileAnywhereLeavesTheMenuWithoutSites) {
    platform::fs::RootOptions roots;
    // The test's own folder is empty, so neither an installed file nor one beside the program
    // exists.
    roots.dataDir = work.string();
    roots.storageDir = (work / "storage").string();
    ASSERT_FALSE(platform::fs::ConfigureRoots(roots).has_value());
    bool fetched = false;
    catalogue->onFetchedLinesRead = [&fetched] { fetched = true; };
    catalogue->Load(nullptr, "all.dat", Localizer::LANGUAGE_ARABIC, LOCAL_BASE);
    // The start is recorded and the language set before the outcome of the read is known.
    EXPECT_TRUE(catalogue->loadStarted);
    EXPECT_EQ(Localizer::state.language, Localizer::LANGUAGE_ARABIC);
    EXPECT_TRUE(PumpUntil([this] { return Logged("Catalogue: the catalogue file could not be read"); }));
    // Checked after the failure was logged; before that the callback could merely be late.
    EXPECT_FALSE(fetched);
    EXPECT_TRUE(catalogue->siteItems.empty());
    // Not even the test room is added, unlike after a file that was read but held no records.
    EXPECT_TRUE(Catalogue::state.panoramaItems.empty());
}

TEST_F(CatalogueTest, WithoutTheInstalledFileTheCatalogueBesideTheProgramIsFetched) {
    platform::fs::RootOptions roots;
    roots.dataDir = work.string();
    roots.storageDir = (work / "storage").string();
    ASSERT_FALSE(platform::fs::ConfigureRoots(roots).has_value());
    // The file lies directly in the application folder and not in its data folder, so the
    // installed copy is missing and the fetch finds this one.
    ASSERT_TRUE(platform::fs::WriteFile(work / "all.dat", "Cami:::A:T:K:Title A::\nCami:::B:T:K:Title B::\n").Ok());
    bool fetched = false;
    catalogue->onFetchedLinesRead = [&fetched] { fetched = true; };
    catalogue->Load(nullptr, "all.dat", Localizer::LANGUAGE_ENGLISH, LOCAL_BASE);
    EXPECT_TRUE(catalogue->siteItems.empty());  // the answer comes on a later turn
    // The callback runs while the loop is pumped, after the lines were read, so the lists can be
    // checked once the flag is set.
    ASSERT_TRUE(PumpUntil([&fetched] { return fetched; }));
    EXPECT_EQ(Ids(catalogue->siteItems), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(Catalogue::state.panoramaItems.empty());
}

TEST_F(CatalogueTest, InvalidUtf8IsReplacedAndTheRestRead) {
    // FF and FE are each replaced. C3 starts a two-byte character, but 28 is an ordinary bracket,
    // so C3 alone is replaced and the bracket stays. The last line has no line end and is still
    // read.
    catalogue->ReadLines("Cami:::A:T\xFF\xFEk:K:Ba\xC3\x28r::\nCami:::B:C:K:T::");
    ASSERT_EQ(catalogue->siteItems.size(), 2u);
    EXPECT_EQ(catalogue->siteItems[0]->title, "Ba\xEF\xBF\xBD(r");
    // The replacement takes place before the text becomes a key, so a lookup needs the replaced
    // form.
    EXPECT_TRUE(catalogue->countriesByText.count("T\xEF\xBF\xBD\xEF\xBF\xBDk"));
    EXPECT_TRUE(Logged("Catalogue: invalid UTF-8 replaced"));
}

TEST_F(CatalogueTest, DestroyingTheCatalogueEmptiesTheClassWideLists) {
    {
        Catalogue other;
        other.ReadLines("Cami:::S:C:K:T::\nCami::S:P:C:K:T::");
        // The panorama P and the test room.
        EXPECT_EQ(Catalogue::state.panoramaItems.size(), 2u);
        // The catalogue built last becomes the current one, although the fixture's own still
        // exists.
        EXPECT_EQ(Catalogue::state.current, &other);
    }
    // These lists point at items of the destroyed catalogue, so they have to be emptied with it.
    EXPECT_TRUE(Catalogue::state.panoramaItems.empty());
    EXPECT_EQ(Catalogue::state.testRoomItem, nullptr);
    EXPECT_EQ(Catalogue::state.settingsRootItem, nullptr);
    // The pointer becomes null and does not go back to the fixture's catalogue, which is still
    // alive.
    EXPECT_EQ(Catalogue::state.current, nullptr);
}

}  // namespace
