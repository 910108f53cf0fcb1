// The viewer list and the viewer-settings page of the catalogue: their builders, the current-viewer mark and
// the enabling rules. The list's entries are remade at each build, the settings, "INFO" and "GEN_QR" entries
// and the page live for the run.
#include "menu/Catalogue.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "app/PanoramaViewer.h"
#include "menu/MenuScreen.h"
#include "render/GpuRenderer.h"
#include "viewer/CardboardParams.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

namespace {

using VC = ViewerConfig;

// Shared by both tables below. The id ends up as the entry's key and itemId, which the marking and
// refresh code later compare or look up, so it has to be the ViewerConfig constant itself.
struct ModelRow {
    std::string_view id;
    std::string_view icon;
};

// Row order is the order on screen. The size is spelt out and must change with the rows: one row
// too many fails to compile, while one too few leaves a last row with an empty id, which
// BuildViewerItems would still turn into an entry.
constexpr std::array<ModelRow, 35> FIXED_MODELS = {{
    {VC::VIEWER_DAYDREAM_2017, "daydream2017"},
    {VC::VIEWER_DAYDREAM, "daydream"},
    {VC::VIEWER_CARDBOARD, "cardboard_epath"},
    {VC::VIEWER_CARDBOARD_V2, "cardboard2"},
    {VC::VIEWER_GEAR_VR, "gearvr"},
    {VC::VIEWER_GEAR_VR_2016, "gearvr2016"},
    {VC::VIEWER_SMARTVR, "smartvr"},
    {VC::VIEWER_MOJING_S1, "mojings1"},
    {VC::VIEWER_BOBO_VR_Z5, "boboz5"},
    {VC::VIEWER_BOBO_VR_Z4, "boboz4"},
    {VC::VIEWER_VRONE_PLUS, "vroneplus"},
    {VC::VIEWER_HOMIDO, "homido"},
    {VC::VIEWER_HOMIDO_MINI, "homido-mini"},
    {VC::VIEWER_DSCVR, "dscvr"},
    {VC::VIEWER_STIMULI_2VR, "stimuli2vr"},
    {VC::VIEWER_VIRTUAL_VIZOR, "vizor"},
    {VC::VIEWER_ANT_VR, "antvr"},
    {VC::VIEWER_GO4D_C1, "go4d-c1"},
    {VC::VIEWER_SMALL_MOJING, "smallmojing"},
    {VC::VIEWER_VR_FOLD, "vr-fold"},
    {VC::VIEWER_WEARALITY, "wearality"},
    {VC::VIEWER_VR_MINI, "vrmini"},
    {VC::VIEWER_VR_BOX, "vr-box"},
    {VC::VIEWER_SHINECON, "shinecon"},
    {VC::VIEWER_VRIZZMO_REVOLT, "revolt"},
    {VC::VIEWER_VIEW_MASTER, "viewmaster"},
    {VC::VIEWER_MERGE, "merge"},
    {VC::VIEWER_DIVE, "dive"},
    {VC::VIEWER_FOCALMAX, "focalmax"},
    {VC::VIEWER_STORM, "storm"},
    {VC::VIEWER_COLOR_CROSS, "color-cross"},
    {VC::VIEWER_NIBIRU, "nibiru"},
    {VC::VIEWER_GEEACH, "geeach"},
    {VC::VIEWER_LEAP, "leaphd"},
    {VC::VIEWER_RITECH_3D, "ritech-3d"},
}};

// The page's parameter rows 2 to 8, after the screen size.
constexpr std::array<ModelRow, 7> PARAMETER_ROWS = {{
    {VC::VIEWER_LENS_SEPARATION, "lens_dist"},
    {VC::VIEWER_VERT_CENTER, "vert"},
    {VC::VIEWER_SCREEN_TO_LENS, "stl"},
    {VC::VIEWER_DISTORT, "inner"},
    {VC::VIEWER_DISTORT_2, "outer"},
    {VC::VIEWER_CHROMA_BLUE, "color"},
    {VC::VIEWER_RADIUS, "fov"},
}};

// The screen size and those rows.
constexpr size_t PARAMETER_ENTRY_COUNT = PARAMETER_ROWS.size() + 1;

// An id without a model name shows as the id itself, so a new row still gets a readable title.
std::string ModelName(std::string_view id) {
    return VC::ViewerModelName(id).value_or(std::string(id));
}

// A list or page entry: its key is its itemId.
MenuItem::Creation Entry(std::string_view itemId, std::string title, std::string icon,
                         std::string subTitle = {}) {
    return {.key = std::string(itemId),
            .itemId = std::string(itemId),
            .title = std::move(title),
            .subTitle = std::move(subTitle),
            .textPlacement = MenuItem::TEXT_UNDER,
            .iconName = std::move(icon),
            .available = true};
}

// The key doubles as itemId, and the refresh branch of BuildViewerSettingsItems uses that itemId
// to ask for the value again. A missing label or value becomes an empty text.
MenuItem::Creation ParameterEntry(std::string_view key, std::string icon) {
    MenuItem::Creation creation = Entry(key, VC::ParameterLabel(key, false).value_or(""), std::move(icon));
    creation.detailText = VC::ParameterValueText(key).value_or("");
    return creation;
}

// Accepts null because the enabling rules also run before some of the entries exist. The redraw
// flag is raised only on a real change, so applying the rules repeatedly costs no tile redraws.
void SetDisabled(MenuItem* item, bool disabled) {
    if (item == nullptr || item->disabled == disabled) return;
    item->disabled = disabled;
    item->needsTileRedraw = true;
}

// A hook set in viewerBuildCalls replaces the real call; the two never both run.
void SyncWithPhone() {
    if (Catalogue::viewerBuildCalls.syncWithPhoneProfile) {
        Catalogue::viewerBuildCalls.syncWithPhoneProfile();
    } else {
        VC::SyncWithPhoneProfile();
    }
}

// With neither a hook nor a head tracker this does nothing, and HeadTracker::state keeps what it
// held.
void UpdateHeadTracker() {
    if (Catalogue::viewerBuildCalls.updateHeadTracker) {
        Catalogue::viewerBuildCalls.updateHeadTracker();
    } else if (PanoramaViewer::shell.headTracker) {
        PanoramaViewer::shell.headTracker->Update();
    }
}

}  // namespace

// Builds only into an empty list, so ReleaseViewerItems has to run before a rebuild. The enabling
// rules and the current mark come last because they work on the finished entries.
void Catalogue::BuildViewerItems() {
    Catalogue* catalogue = state.current;
    if (catalogue == nullptr || !state.viewerItems.empty()) return;
    MenuList& list = state.viewerItems;
    // The settings entry is made once and starts unavailable. Later builds keep it, with its page,
    // and only bring the parameter values up to date.
    if (state.viewerSettingsItem == nullptr) {
        MenuItem::Creation settings = Entry(VIEWER_SETTINGS_ID, "Gözlük Ayarları;Viewer Settings;إعدادات",
                                            "settings");
        settings.available = false;
        state.viewerSettingsItem = catalogue->NewItem(std::move(settings));
    } else {
        catalogue->BuildViewerSettingsItems(true);
    }
    list.push_back(state.viewerSettingsItem);
    list.push_back(catalogue->NewItem(Entry(VC::VIEWER_CUSTOM, ModelName(VC::VIEWER_CUSTOM), "other-vr")));
    // Saved viewers all share one itemId. Vendor and model go into title and subtitle because
    // MarkCurrentViewer tells the entries apart by these two texts.
    for (const ViewerProfileEntry& saved : CardboardParams::savedViewers) {
        list.push_back(catalogue->NewItem(Entry(VC::VIEWER_CUSTOM_SAVED, saved.vendor, "other-vr", saved.model)));
    }
    // The phone's profile may join the scanned ones and become current; the tracker then knows its gyroscope.
    SyncWithPhone();
    UpdateHeadTracker();
    state.daydreamModeItem = nullptr;
    // The pointer stays null when the entry isn't offered, which SetDisabled accepts. The
    // gyroscope is required in either case; the debug overlay only stands in for
    // daydreamAvailable.
    if (HeadTracker::state.hasGyroscope && (VC::daydreamAvailable || PanoramaViewer::shell.showDebugOverlay)) {
        state.daydreamModeItem =
            catalogue->NewItem(Entry(VC::VIEWER_DAYDREAM_MODE, ModelName(VC::VIEWER_DAYDREAM_MODE),
                                     "daydream-mode"));
        list.push_back(state.daydreamModeItem);
    }
    state.scanEntryListed = true;
    state.scanQrItem = catalogue->NewItem(Entry(VC::VIEWER_SCAN_QR, ModelName(VC::VIEWER_SCAN_QR), "scan-qr"));
    list.push_back(state.scanQrItem);
    // Read after SyncWithPhone, so a profile added there gets its entry in this same build.
    for (const ViewerProfileEntry& scanned : CardboardParams::scannedViewers) {
        list.push_back(catalogue->NewItem(Entry(VC::VIEWER_DEFAULT, scanned.vendor, "qrcode", scanned.model)));
    }
    for (const ModelRow& row : FIXED_MODELS) {
        list.push_back(catalogue->NewItem(Entry(row.id, ModelName(row.id), std::string(row.icon))));
    }
    if (state.infoItem == nullptr) state.infoItem = catalogue->NewItem(Entry(INFO_ID, "", "info"));
    // Made here but not added to this list: BuildViewerSettingsItems places it on the settings
    // page, if it exists by then.
    if (state.generateQrItem == nullptr) {
        state.generateQrItem = catalogue->NewItem(
            Entry(GENERATE_QR_ID, "QR Kodu Üret;Generate QR Code;توليد رمز الاستجابة السريعة", "qrcode"));
    }
    list.push_back(state.infoItem);
    MarkCurrentViewer();
    ApplyViewerEnablingRules();
}

// An itemId match is enough for most entries, but scanned and saved ones share theirs, so vendor
// and model must match too. With scanned entries "A"/"One" and "A"/"Two" and viewerModel "Two",
// only the second is marked. Entries that agree in all three are marked together.
void Catalogue::MarkCurrentViewer() {
    for (MenuItem* item : state.viewerItems) {
        // Skipped so that its detail text is left alone; every other entry has its own overwritten
        // with the mark or an empty string.
        if (item == state.viewerSettingsItem) continue;
        bool current = item->itemId == VC::currentViewer;
        if (current && (item->itemId == VC::VIEWER_DEFAULT || item->itemId == VC::VIEWER_CUSTOM_SAVED)) {
            current = item->title == VC::viewerVendor && item->subTitle == VC::viewerModel;
        }
        const std::string mark = current ? std::string(CURRENT_VIEWER_MARK) : std::string();
        if (item->detailText != mark) {
            item->detailText = mark;
            item->needsTileRedraw = true;
        }
    }
}

// Drops the list and destroys the entries that a build makes anew. The arena owns them, so a
// pointer to such an entry kept elsewhere dangles afterwards. The three lasting entries are left
// out of the set because the state and the settings page still point to them.
void Catalogue::ReleaseViewerItems() {
    Catalogue* catalogue = state.current;
    std::unordered_set<const MenuItem*> remade;
    for (MenuItem* item : state.viewerItems) {
        if (item != state.viewerSettingsItem && item != state.infoItem && item != state.generateQrItem) {
            remade.insert(item);
        }
    }
    // The list and both state pointers are cleared before the arena frees the entries, so none of
    // them is left pointing to a destroyed item.
    state.viewerItems.clear();
    state.scanQrItem = nullptr;
    state.daydreamModeItem = nullptr;
    if (catalogue == nullptr || remade.empty()) return;
    std::erase_if(catalogue->arena,
                  [&](const std::unique_ptr<MenuItem>& item) { return remade.contains(item.get()); });
}

// Has to run again whenever one of its inputs changes, since nothing here watches them. For
// example, outside VR the QR generator is enabled for VIEWER_CUSTOM and becomes disabled once the
// current viewer is VIEWER_CARDBOARD.
void Catalogue::ApplyViewerEnablingRules() {
    const bool vr = GpuRenderer::vrMode;
    const std::string& viewer = VC::currentViewer;
    SetDisabled(state.viewerSettingsItem, viewer == VC::VIEWER_DAYDREAM_MODE);
    SetDisabled(state.daydreamModeItem, vr);
    SetDisabled(state.scanQrItem, vr || PanoramaViewer::shell.cameraPermission == 0);
    SetDisabled(state.infoItem, vr);
    SetDisabled(state.generateQrItem,
                vr || (viewer != VC::VIEWER_CUSTOM && viewer != VC::VIEWER_CUSTOM_SAVED));
    SetDisabled(state.screenSizeItem, vr);
    SetDisabled(state.renameItem, vr);
    SetDisabled(state.testRoomItem, VC::noViewerChosen || !MenuScreen::showTwin);
}

// With refresh, only the value texts of the existing rows are renewed; without it, the test room
// and the page are made, once.
void Catalogue::BuildViewerSettingsItems(bool refresh) {
    MenuItem* page = state.viewerSettingsItem;
    if (refresh) {
        // An unbuilt page has 0 rows, fewer than the 8 parameter entries, so there is nothing to
        // refresh. The loop goes by position, which is why the parameter rows must stay first on
        // the page.
        if (page == nullptr || page->items->size() < PARAMETER_ENTRY_COUNT) return;
        for (size_t i = 0; i < PARAMETER_ENTRY_COUNT; ++i) {
            MenuItem& entry = *(*page->items)[i];
            entry.detailText = VC::ParameterValueText(entry.itemId).value_or("");
        }
        (*page->items)[0]->needsTileRedraw = true;
        return;
    }
    // The test room marks the work as done, and keeps it from joining panoramaItems twice. The
    // settings entry must therefore exist before the first call, or later calls stop here without
    // filling the page.
    if (state.testRoomItem != nullptr) return;
    state.testRoomItem = NewItem({.siteId = std::string(TEST_ROOM_SITE_ID),
                                  .itemId = std::string(TEST_ROOM_ID),
                                  .detailText = std::nullopt,
                                  .title = std::string(TEST_ROOM_TITLE),
                                  .subTitle = std::string(TEST_ROOM_TITLE)});
    state.panoramaItems.push_back(state.testRoomItem);
    if (page == nullptr || !page->items->empty()) return;
    MenuList& rows = *page->items;
    state.screenSizeItem = NewItem(ParameterEntry(VC::VIEWER_SCREEN_SIZE, "screen_size"));
    rows.push_back(state.screenSizeItem);
    for (const ModelRow& row : PARAMETER_ROWS) rows.push_back(NewItem(ParameterEntry(row.id, std::string(row.icon))));
    // The same item as in panoramaItems, not a copy, so a change to its disabled state shows in
    // both places.
    rows.push_back(state.testRoomItem);
    MenuItem::Creation rename = Entry(VC::VIEWER_NAME, VC::ParameterLabel(VC::VIEWER_NAME, false).value_or(""),
                                      "rename");
    state.renameItem = NewItem(std::move(rename));
    rows.push_back(state.renameItem);
    // These two come from BuildViewerItems and are left off the page if it hasn't run yet.
    if (state.generateQrItem != nullptr) rows.push_back(state.generateQrItem);
    if (state.infoItem != nullptr) rows.push_back(state.infoItem);
    ApplyViewerEnablingRules();
}
