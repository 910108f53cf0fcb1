// The viewer list and the viewer-settings page as the catalogue builds them: order, ids, icons, the
// current-viewer mark, the entries kept and remade across rebuilds, and the enabling rules.
#include "menu/MenuFixture.h"

#include "fixture/DemoContent.h"

#include <set>

namespace {

using VC = ViewerConfig;

// Every test starts with the list already built once, because constructing the catalogue builds
// it. The helpers are static since they work on Catalogue::state, which is shared by the whole
// process, not on the catalogue object.
class ViewerListTest : public CatalogueFixture {
protected:
    // The two hooks are set before the catalogue is constructed. Set afterwards, they would miss
    // the first build, and the first test counts exactly that one sync. The qualified call goes
    // straight to MenuFixture, so nothing a direct base might add in its own SetUp runs here.
    void SetUp() override {
        MenuFixture::SetUp();
        // Each build's phone sync and tracker update are the test's.
        Catalogue::viewerBuildCalls.syncWithPhoneProfile = [this] {
            ++syncs;
            // An empty std::function throws when it is called, and tests that don't need to change
            // state during the sync leave this one unset.
            if (onSync) onSync();
        };
        // True when some sync came before this update. The counter is not reset between builds, so
        // the flag proves the order only for the first build, which is where it is read, next to a
        // check that syncs is 1.
        Catalogue::viewerBuildCalls.updateHeadTracker = [this] { trackerUpdatedAfterSync = syncs > 0; };
        catalogue = std::make_unique<Catalogue>();
    }

    // The release has to come first: building over a list that still has entries does nothing, and
    // the test would then look at the old list.
    static void Rebuild() {
        Catalogue::ReleaseViewerItems();
        Catalogue::BuildViewerItems();
    }

    // Keeps the list's order and its repeats, so two saved profiles give "saved" twice.
    static std::vector<std::string> Ids(const MenuList& list) {
        std::vector<std::string> ids;
        for (const MenuItem* item : list) ids.push_back(item->itemId);
        return ids;
    }

    // Returns every marked tile as "title|subTitle", for example "VQ2|Q2". Profiles share their
    // ids, so names are needed to tell them apart, and returning a list makes a second or a
    // missing mark show up as a failure.
    static std::vector<std::string> Marked() {
        std::vector<std::string> marked;
        for (const MenuItem* item : Catalogue::state.viewerItems) {
            if (item->detailText == Catalogue::CURRENT_VIEWER_MARK) marked.push_back(item->title + "|" + item->subTitle);
        }
        return marked;
    }

    // The first entry with this id, or nullptr. Ids are not unique: all saved profiles are "saved"
    // and all scanned ones "default", so it identifies one tile only for the models or when a
    // single profile is present.
    static const MenuItem* Find(std::string_view itemId) {
        for (const MenuItem* item : Catalogue::state.viewerItems) {
            if (item->itemId == itemId) return item;
        }
        return nullptr;
    }

    int syncs = 0;
    bool trackerUpdatedAfterSync = false;
    // Runs inside a build, during the phone sync and so before the tracker update. It stays set
    // for later builds, so a lambda that captures a loop variable by reference must be replaced
    // before the next Rebuild.
    std::function<void()> onSync;
};

// Item id and icon name of each model, in list order. The two often differ, as in "vrbox" with
// "vr-box", so both are spelled out. Adding a model here moves the sizes and positions written as
// numbers in the tests: 3 head entries, 35 models and INFO make 39.
const std::vector<std::pair<std::string, std::string>> MODELS = {
    {"daydream2017", "daydream2017"}, {"daydream", "daydream"},       {"google_cardboard", "cardboard_epath"},
    {"cardboard2", "cardboard2"},     {"gearvr", "gearvr"},           {"gearvr2016", "gearvr2016"},
    {"smartvr", "smartvr"},           {"mojings1", "mojings1"},       {"boboz5", "boboz5"},
    {"boboz4", "boboz4"},             {"vroneplus", "vroneplus"},     {"homido", "homido"},
    {"homido_mini", "homido-mini"},   {"dscvr", "dscvr"},             {"stimuli2vr", "stimuli2vr"},
    {"vizor", "vizor"},               {"antvr", "antvr"},             {"go4dc1", "go4d-c1"},
    {"smallmojing", "smallmojing"},   {"vrfold", "vr-fold"},          {"wearality", "wearality"},
    {"vrmini", "vrmini"},             {"vrbox", "vr-box"},            {"shinecon", "shinecon"},
    {"revolt", "revolt"},             {"view_master", "viewmaster"},  {"merge", "merge"},
    {"dive", "dive"},                 {"fovalmax", "focalmax"},       {"storm", "storm"},
    {"colorcross", "color-cross"},    {"nibiru", "nibiru"},           {"geeach", "geeach"},
    {"leap", "leaphd"},               {"ritech3d", "ritech-3d"},
};

// The plain case: no saved or scanned profiles and no phone view, so the list is what the first
// build in SetUp left.
TEST_F(ViewerListTest, TheDesktopListHoldsSettingsCustomScanTheModelsAndInfo) {
    const MenuList& list = Catalogue::state.viewerItems;
    // Has to stop the test on a mismatch, since the loop and the checks below index up to 38.
    ASSERT_EQ(list.size(), 39u);
    const std::vector<std::pair<std::string, std::string>> head = {
        {"Settings", "settings"}, {"othervr", "other-vr"}, {"scan_qr", "scan-qr"}};
    for (size_t i = 0; i < list.size(); ++i) {
        // Positions 0 to 2 come from head, 3 to 37 from MODELS at i - 3, and 38 is INFO. The last
        // branch is a temporary, so the whole expression gives a copy, which the reference keeps
        // alive for the loop body.
        const auto& [id, icon] = i < 3 ? head[i] : i < 38 ? MODELS[i - 3] : std::pair<std::string, std::string>{"INFO", "info"};
        EXPECT_EQ(list[i]->itemId, id) << i;
        EXPECT_EQ(list[i]->iconName, icon) << id;
        EXPECT_EQ(list[i]->key, id) << id;
        EXPECT_EQ(list[i]->textPlacement, MenuItem::TEXT_UNDER) << id;
        // Settings alone, at position 0, is not available.
        EXPECT_EQ(list[i]->available, i != 0) << id;
        EXPECT_FALSE(list[i]->stereo) << id;
    }
    EXPECT_EQ(list[1]->title, "Özel;Custom;مخصصة");
    EXPECT_EQ(list[2]->title, "QR Kodu Tara;Scan QR Code;رمز الإستجابة السريعة");
    EXPECT_EQ(list[38]->title, "");
    // Pointers are compared here, not ids: the state's shortcuts must be the very objects in the
    // list, since flags set through them have to reach the tiles.
    EXPECT_EQ(list[0], Catalogue::state.viewerSettingsItem);
    EXPECT_EQ(list[2], Catalogue::state.scanQrItem);
    EXPECT_EQ(Catalogue::state.daydreamModeItem, nullptr);
    EXPECT_TRUE(Catalogue::state.scanEntryListed);
    // This entry exists although it is not in the list; it is a row of the settings page.
    EXPECT_EQ(Catalogue::state.generateQrItem->itemId, "GEN_QR");
    EXPECT_EQ(syncs, 1);
    EXPECT_TRUE(trackerUpdatedAfterSync);
}

// Saved profiles come after the custom entry and scanned ones after the scan entry, with the phone
// view, when offered, between the saved profiles and the scan entry.
TEST_F(ViewerListTest, ProfilesAndThePhoneViewStandWhereTheListPutsThem) {
    struct Case {
        const char* name;
        bool gyroscope;
        bool daydreamAvailable;
        bool debugOverlay;
        bool offered;
    };
    // The phone view needs a gyroscope together with either the VR service or the debug overlay.
    // The last two cases drop one half of that condition each.
    const std::vector<Case> cases = {
        {"gyroscope and the VR service", true, true, false, true},
        {"gyroscope and the debug overlay", true, false, true, true},
        {"gyroscope alone", true, false, false, false},
        {"the VR service without a gyroscope", false, true, true, false},
    };
    for (const Case& c : cases) {
        // Assigned anew on each pass so that no case inherits profiles from the one before. The
        // first string is the model, shown as the subtitle, and the second the vendor, shown as
        // the title: {"S1", "VS1", ...} reads "VS1|S1".
        CardboardParams::savedViewers = {{"S1", "VS1", "a"}, {"S2", "VS2", "b"}};
        CardboardParams::scannedViewers = {{"Q1", "VQ1", "c"}};
        VC::daydreamAvailable = c.daydreamAvailable;
        PanoramaViewer::shell.showDebugOverlay = c.debugOverlay;
        // The gyroscope is known only once the tracker was updated, after the phone sync.
        onSync = [&] { HeadTracker::state.hasGyroscope = c.gyroscope; };
        Rebuild();
        std::vector<std::string> expected = {"Settings", "othervr", "saved", "saved"};
        if (c.offered) expected.push_back("daydream_mode");
        expected.insert(expected.end(), {"scan_qr", "default"});
        for (const auto& model : MODELS) expected.push_back(model.first);
        expected.push_back("INFO");
        EXPECT_EQ(Ids(Catalogue::state.viewerItems), expected) << c.name;
        const MenuList& list = Catalogue::state.viewerItems;
        EXPECT_EQ(list[2]->title + "|" + list[2]->subTitle, "VS1|S1") << c.name;
        EXPECT_EQ(list[3]->title + "|" + list[3]->subTitle, "VS2|S2") << c.name;
        // An offered phone view takes position 4 and pushes the scan entry to 5 and the scanned
        // profile to 6; without it they stand at 4 and 5.
        const MenuItem* scanned = list[c.offered ? 6 : 5];
        EXPECT_EQ(scanned->title + "|" + scanned->subTitle, "VQ1|Q1") << c.name;
        EXPECT_EQ(scanned->iconName, "qrcode") << c.name;
        // Saved profiles reuse the custom entry's icon, while scanned ones have their own.
        EXPECT_EQ(list[2]->iconName, "other-vr") << c.name;
        EXPECT_EQ(Catalogue::state.daydreamModeItem != nullptr, c.offered) << c.name;
        if (c.offered) {
            EXPECT_EQ(Catalogue::state.daydreamModeItem->iconName, "daydream-mode") << c.name;
        }
    }
}

// Both scanned profiles have the id "default", so the current viewer's id alone can't pick the
// tile; vendor and model must match as well.
TEST_F(ViewerListTest, TheMarkFollowsTheCurrentViewerAndItsProfile) {
    CardboardParams::scannedViewers = {{"Q1", "VQ1", "c"}, {"Q2", "VQ2", "d"}};
    VC::currentViewer = "default";
    VC::viewerVendor = "VQ2";
    VC::viewerModel = "Q2";
    Rebuild();
    EXPECT_EQ(Marked(), std::vector<std::string>{"VQ2|Q2"});
    // A new scanned profile first: the mark stays with the matching one.
    CardboardParams::scannedViewers.insert(CardboardParams::scannedViewers.begin(), {"Q0", "VQ0", "e"});
    Rebuild();
    EXPECT_EQ(Marked(), std::vector<std::string>{"VQ2|Q2"});
    // A saved profile with the same names is not the current one.
    CardboardParams::savedViewers = {{"Q2", "VQ2", "f"}};
    VC::currentViewer = "cardboard2";
    Rebuild();
    // One mark in total, though the saved and the scanned Q2 both still match the vendor and model
    // set above: for a built-in model the id decides.
    ASSERT_EQ(Marked().size(), 1u);
    EXPECT_EQ(Find("cardboard2")->detailText, " ");
    // A built-in model as current viewer disables the generate entry.
    EXPECT_TRUE(Catalogue::state.generateQrItem->disabled);
    // Moving the mark redraws both tiles.
    for (MenuItem* item : Catalogue::state.viewerItems) item->needsTileRedraw = false;
    VC::currentViewer = "dive";
    // Moves the mark on the existing tiles without a rebuild, so the old tile and the new one both
    // need redrawing, and a tile that was never marked must be left alone.
    Catalogue::MarkCurrentViewer();
    EXPECT_TRUE(Find("cardboard2")->needsTileRedraw);
    EXPECT_TRUE(Find("dive")->needsTileRedraw);
    EXPECT_FALSE(Find("merge")->needsTileRedraw);
}

// The profile arrives only during the build, as from a phone. It is found in the list and marked
// only if the build reads profiles and current viewer after the sync.
TEST_F(ViewerListTest, AForeignPhoneProfileIsListedAndMarked) {
    onSync = [] {
        CardboardParams::scannedViewers.insert(CardboardParams::scannedViewers.begin(), {"Phone", "Maker", "p"});
        VC::currentViewer = "default";
        VC::viewerVendor = "Maker";
        VC::viewerModel = "Phone";
    };
    // Needed because the build in SetUp ran before onSync was set. Each further build would insert
    // the profile once more.
    Rebuild();
    const MenuItem* phone = Find("default");
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->title, "Maker");
    EXPECT_EQ(Marked(), std::vector<std::string>{"Maker|Phone"});
}

// The settings, info and generate entries must keep their addresses, since the settings page and
// the state's pointers refer to them across rebuilds.
TEST_F(ViewerListTest, ARebuildKeepsThreeEntriesAndFreesTheRest) {
    // A list that is not empty is not built again.
    const MenuList before = Catalogue::state.viewerItems;
    Catalogue::BuildViewerItems();
    EXPECT_EQ(Catalogue::state.viewerItems, before);
    const MenuItem* settings = Catalogue::state.viewerSettingsItem;
    const MenuItem* info = Catalogue::state.infoItem;
    const MenuItem* generate = Catalogue::state.generateQrItem;
    Rebuild();
    // Measured after one rebuild, so that the fifty below are compared with a settled size;
    // entries left behind by any of them would make it grow.
    const size_t arenaAfterOne = catalogue->ArenaSize();
    EXPECT_EQ(Catalogue::state.viewerSettingsItem, settings);
    EXPECT_EQ(Catalogue::state.infoItem, info);
    EXPECT_EQ(Catalogue::state.generateQrItem, generate);
    EXPECT_EQ(Catalogue::state.viewerItems.front(), settings);
    EXPECT_EQ(Catalogue::state.viewerItems.back(), info);
    for (int i = 0; i < 50; ++i) Rebuild();
    EXPECT_EQ(catalogue->ArenaSize(), arenaAfterOne);
    EXPECT_EQ(Catalogue::state.viewerItems.size(), 39u);
}

// Constructing the catalogue leaves the page empty, and so does asking for the settings items
// before anything is parsed.
TEST_F(ViewerListTest, ThePageIsFilledOnceWhenTheCatalogueIsParsed) {
    MenuItem* page = Catalogue::state.viewerSettingsItem;
    EXPECT_TRUE(page->items->empty());
    catalogue->BuildViewerSettingsItems(true);
    EXPECT_TRUE(page->items->empty());
    // Empty text is enough to fill the page. The second parse must add nothing: a repeat would
    // give 24 rows in place of 12, and the test room would be in the panorama list twice.
    catalogue->ReadLines("");
    catalogue->ReadLines("");
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"VIEWER_SCREEN_SIZE", "screen_size"}, {"VIEWER_LENS_SEPARATION", "lens_dist"},
        {"VIEWER_VERT_CENTER", "vert"},        {"VIEWER_SCREEN_TO_LENS", "stl"},
        {"VIEWER_DISTORT", "inner"},           {"VIEWER_DISTORT_2", "outer"},
        {"VIEWER_CHROMA_BLUE", "color"},       {"VIEWER_RADIUS", "fov"},
        {"TEST_HoloCube", ""},                 {"VIEWER_NAME", "rename"},
        {"GEN_QR", "qrcode"},                  {"INFO", "info"}};
    ASSERT_EQ(page->items->size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const MenuItem& row = *(*page->items)[i];
        EXPECT_EQ(row.itemId, rows[i].first);
        EXPECT_EQ(row.iconName, rows[i].second);
        // The first eight rows are viewer parameters whose label and value come from ViewerConfig.
        // For an id it doesn't know, value() throws and the test fails.
        if (i < 8) {
            EXPECT_EQ(row.title, VC::ParameterLabel(row.itemId, false).value()) << row.itemId;
            EXPECT_EQ(row.detailText, VC::ParameterValueText(row.itemId).value()) << row.itemId;
        }
    }
    EXPECT_EQ((*page->items)[8], Catalogue::state.testRoomItem);
    EXPECT_EQ((*page->items)[11], Catalogue::state.infoItem);
    EXPECT_FALSE((*page->items)[8]->detailText.has_value());
    EXPECT_EQ(std::count(Catalogue::state.panoramaItems.begin(), Catalogue::state.panoramaItems.end(),
                         Catalogue::state.testRoomItem),
              1);
    // A refresh reads the values again; a rebuild of the list keeps the page.
    (*page->items)[1]->detailText = "stale";
    (*page->items)[0]->needsTileRedraw = false;
    // The rows stay the same objects, but their values are read again, so the "stale" text goes
    // and the cleared redraw flag is set.
    Rebuild();
    EXPECT_EQ((*page->items)[1]->detailText, VC::ParameterValueText("VIEWER_LENS_SEPARATION").value());
    EXPECT_TRUE((*page->items)[0]->needsTileRedraw);
    EXPECT_EQ(page->items->size(), rows.size());
}

// Destroying the catalogue must clear the shared pointers, or they would point at freed entries.
// Building and releasing afterwards are then calls without effect.
TEST_F(ViewerListTest, WithoutACatalogueNothingIsBuilt) {
    catalogue.reset();
    EXPECT_EQ(Catalogue::state.viewerSettingsItem, nullptr);
    EXPECT_FALSE(Catalogue::state.scanEntryListed);
    Catalogue::BuildViewerItems();
    Catalogue::ReleaseViewerItems();
    EXPECT_TRUE(Catalogue::state.viewerItems.empty());
}

// The phone view exists only with a gyroscope and the service, and the page's rows only after a
// parse. All three steps come first because the flags are read through those pointers without a
// null check.
TEST_F(ViewerListTest, TheEnablingRulesInOneTable) {
    HeadTracker::state.hasGyroscope = true;
    VC::daydreamAvailable = true;
    catalogue->ReadLines("");
    struct Case {
        bool vr;
        int camera;
        const char* viewer;
        bool noViewerChosen;
        bool showTwin;
        // settings, phone view, scan, info, gen-qr, screen size, rename, test room
        std::array<bool, 8> disabled;
    };
    // Read against the column order above. In the third row a camera permission of 0 disables
    // scanning, while -2 in the fourth does not; there it is noViewerChosen that disables the test
    // room. In the fifth, daydream_mode disables settings and the generate entry.
    const std::vector<Case> cases = {
        {false, 1, "cardboard2", false, true, {false, false, false, false, true, false, false, false}},
        {true, 1, "othervr", false, true, {false, true, true, true, true, true, true, false}},
        {false, 0, "othervr", false, true, {false, false, true, false, false, false, false, false}},
        {false, -2, "saved", true, true, {false, false, false, false, false, false, false, true}},
        {false, 1, "daydream_mode", false, false, {true, false, false, false, true, false, false, true}},
    };
    for (const Case& c : cases) {
        GpuRenderer::vrMode = c.vr;
        PanoramaViewer::shell.cameraPermission = c.camera;
        VC::currentViewer = c.viewer;
        VC::noViewerChosen = c.noViewerChosen;
        MenuScreen::showTwin = c.showTwin;
        // Follows the state's pointers anew on each call, because a rebuild replaces the scan and
        // phone view entries.
        const auto flags = [] {
            const auto& s = Catalogue::state;
            return std::array<bool, 8>{s.viewerSettingsItem->disabled, s.daydreamModeItem->disabled,
                                       s.scanQrItem->disabled,         s.infoItem->disabled,
                                       s.generateQrItem->disabled,     s.screenSizeItem->disabled,
                                       s.renameItem->disabled,         s.testRoomItem->disabled};
        };
        // The builder and the menu's update give the same flags.
        Rebuild();
        EXPECT_EQ(flags(), c.disabled) << c.viewer << " vr " << c.vr;
        // Turns over the flags of the entries in the list, so the second check passes for them
        // only if the menu's update really writes each one.
        for (MenuItem* item : Catalogue::state.viewerItems) item->disabled = !item->disabled;
        MenuScreen::UpdateViewerSettingsItems();
        EXPECT_EQ(flags(), c.disabled) << c.viewer << " vr " << c.vr;
    }
}

}  // namespace

// The demo content draws a menu picture for every icon the menu can show, so no tile of a demo run is dark.
TEST_F(ViewerListTest, TheDemoContentHasAPictureForEveryIcon) {
    // One profile of each kind plus the phone view, so that every sort of tile is among those
    // checked.
    CardboardParams::savedViewers = {{"S1", "VS1", "a"}};
    CardboardParams::scannedViewers = {{"Q1", "VQ1", "c"}};
    VC::daydreamAvailable = true;
    onSync = [] { HeadTracker::state.hasGyroscope = true; };
    Rebuild();
    // Fills the settings page; without it the page's icons would not be looked at.
    catalogue->ReadLines("");
    const std::vector<std::string> names = DemoContent::IconNames();
    const std::set<std::string> drawn(names.begin(), names.end());
    std::vector<const MenuItem*> shown(catalogue->rootItems.begin(), catalogue->rootItems.end());
    for (const MenuList* list : {&Catalogue::state.viewerItems, Catalogue::state.viewerSettingsItem->items}) {
        shown.insert(shown.end(), list->begin(), list->end());
    }
    // Makes sure the phone view was offered; otherwise its icon would drop out of the check
    // unnoticed.
    ASSERT_NE(Catalogue::state.daydreamModeItem, nullptr);
    for (const MenuItem* item : shown) {
        // Some rows have no icon, such as the test room's, and need no picture.
        if (item->iconName.empty()) continue;
        EXPECT_TRUE(drawn.contains(item->iconName)) << item->iconName;
    }
}
