// The viewer choice and the commands of the viewer list and the viewer-settings page: selecting a viewer
// (with the Gear VR plug warning and the scanned and saved profiles), the help and QR pages in the browser,
// the two editors, the parameter adjustment and its end, when changed parameters become the custom viewer.
#include "menu/MenuScreen.h"

#include <algorithm>

#include "app/PanoramaViewer.h"
#include "menu/QrScanner.h"
#include "platform/log.h"
#include "platform/options.h"
#include "platform/system_open.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

namespace {

using VC = ViewerConfig;

// One string carries Turkish, English and Arabic in that order, separated by semicolons, so the
// wording of a language must not contain one.
constexpr std::string_view GEAR_VR_PLUG_TEXT =
    "Telefonu USB bağlantısına takmadan arkasına yerleştirin!;Don't plug the USB port!\nClamp the phone "
    "underneath the connector.;للا تقم بتوصيل منفذ ال USB!\nقم بشبك الهاتف تحت موصل ال USB.";
constexpr std::string_view GEAR_VR_PLUG_OK = "Devam;OK;استمرار";
constexpr std::string_view GEAR_VR_PLUG_PICTURE = "GEAR_VR_PLUG_JPG";

// A page of the help site by UI language: Turkish, Arabic, any other.
std::string ByLanguage(std::string_view turkish, std::string_view arabic, std::string_view other) {
    const int language = Localizer::state.language;
    return std::string(language == 0 ? turkish : language == 2 ? arabic : other);
}

// The purpose of the plug warning before that Gear VR model.
std::string_view GearVrPurpose(std::string_view model) {
    // Every id other than the first model falls to the 2016 one, so call it with Gear VR ids
    // alone. The result also serves RunViewerListCommand to recognise a warning that is already
    // open.
    return model == VC::VIEWER_GEAR_VR ? MessageDialog::BEFORE_GEAR_VR : MessageDialog::BEFORE_GEAR_VR_2016;
}

// Covers a missing list and the -1 that stands for no entry, so the callers can index the list
// right after it.
bool ValidIndex(const MenuList* list, int index) {
    return list != nullptr && index >= 0 && static_cast<size_t>(index) < list->size();
}

}  // namespace

// The path is appended as it is, with no separator, so helpSite has to end with its own slash.
// Without a site the request is logged and dropped.
void MenuScreen::OpenHelpPage(const std::string& path) {
    const std::string& site = platform::Options::current.helpSite;
    if (site.empty()) {
        Log("Menu: no help site set");
        return;
    }
    const std::string url = site + path;
    // A function set in calls takes the place of the built-in action; the same pattern recurs in
    // the methods below.
    if (calls.openUrl) {
        calls.openUrl(url);
    } else {
        (void)platform::SystemOpen::OpenUrl(url);
    }
}

bool MenuScreen::SettingsSetVrMode(bool on) {
    return calls.setVrMode ? calls.setVrMode(on) : SettingsScreen::SetVrMode(on);
}

void MenuScreen::ExportViewerProfile(bool keepScale, bool withOwnSettings) {
    if (calls.exportToProfile) {
        calls.exportToProfile(keepScale, withOwnSettings);
    } else {
        VC::ExportToProfile(keepScale, withOwnSettings);
    }
}

// Makes the viewer current, then either enters VR and leaves the list, or stays in it after a long
// press. The settings are written by FinishViewerChoice, which the early returns skip.
void MenuScreen::SelectViewer(std::string_view viewerId) {
    // A copy of its own, so that the id outlives the rebuild of the items even if viewerId points
    // into one of them.
    const std::string id(viewerId);
    VC::currentViewer = id;
    VC::SelectViewer(id);
    bool goBack = true;
    // Already in VR, so there is no mode to switch: the eye views are dropped and the layout is
    // computed anew for the chosen viewer.
    if (GpuRenderer::vrMode) {
        GpuRenderer::DropEyeViews();
        VC::ComputeVrLayout(GpuRenderer::screenWidth, GpuRenderer::screenHeight);
        if (calls.removeVrPointer) {
            calls.removeVrPointer();
        } else {
            PanoramaViewer::RemoveVrPointer();
        }
    } else {
        // The custom viewer has no stored values yet, so the settings page opens instead of VR.
        // The viewer is already current at this point, and the steps below are skipped.
        if (id == VC::VIEWER_CUSTOM && !VC::customViewerInSettings) {
            if (calls.openSettings) {
                calls.openSettings();
            } else {
                OpenSettings();
            }
            return;
        }
        if (!longPress) {
            // A sensor hint shown first continues the choice when it is answered.
            if (!SettingsSetVrMode(true)) return;
        } else {
            // A long press chooses the viewer without entering VR and keeps the list open;
            // FinishViewerChoice then recomputes the layout in place of going back.
            goBack = false;
        }
    }
    FinishViewerChoice(false, goBack);
    RebuildViewerItems(false);
    // The default viewer saves the phone profile instead of exporting, and the Daydream mode does
    // neither.
    if (id == VC::VIEWER_DEFAULT) {
        (void)CardboardParams::SavePhoneProfile();
    } else if (id != VC::VIEWER_DAYDREAM_MODE) {
        ExportViewerProfile(false, false);
    }
}

// Ends a choice. Cancelling clears the marks in the list and writes nothing. Otherwise the
// settings are written first, before GoBack can change the screen.
void MenuScreen::FinishViewerChoice(bool cancelled, bool goBack) {
    if (cancelled) {
        highlightIndex = -1;
        selectedIndex = -1;
        if (pictureHighlight) pictureHighlight->visible = false;
        needsRedraw = true;
        return;
    }
    Catalogue::WriteSettingsFile(true);
    if (goBack) {
        if (calls.goBack) {
            calls.goBack();
        } else {
            (void)GoBack();
        }
    } else {
        VC::ComputeVrLayout(GpuRenderer::screenWidth, GpuRenderer::screenHeight);
        layoutDirty = true;
    }
}

void MenuScreen::ShowGearVrPlugWarning(std::string_view model) {
    auto dialog = std::make_unique<MessageDialog>(1, Localizer::Translate(GEAR_VR_PLUG_TEXT), false, 4,
                                                  std::string(GEAR_VR_PLUG_OK), "CHECK", 0x50FF50, 0xFF5050,
                                                  "center", true, std::string(GEAR_VR_PLUG_PICTURE));
    // Set before the dialog is handed over, because the move below leaves this pointer empty.
    dialog->purpose = std::string(GearVrPurpose(model));
    SettingsScreen::ShowDialog(std::move(dialog));
    needsRedraw = true;
}

// Finds the profile by the vendor and model shown as the entry's title and subtitle; of two equal
// pairs the first in the list is taken. The item is not used after SelectViewer, whose rebuild may
// free it.
void MenuScreen::SelectProfileEntry(const MenuItem& item, std::vector<ViewerProfileEntry>& list,
                                    std::string_view id) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const ViewerProfileEntry& entry) {
        return entry.vendor == item.title && entry.model == item.subTitle;
    });
    if (found == list.end()) return;
    // A profile that does not parse keeps its place and selects nothing: its dialog stands.
    if (!CardboardParams::ParseProfileUrl(CardboardParams::ProfileUrlPrefix() + found->params)) return;
    // Moves the chosen profile to the front and keeps the order of the others: choosing C in A, B,
    // C, D gives C, A, B, D. It comes before SelectViewer, so that the writing and rebuilding
    // there happen with the new order.
    std::rotate(list.begin(), found, found + 1);
    SelectViewer(id);
}

// Clears the marks first and then dispatches on the entry's id. The commands that leave the list
// standing, help and scan, mark their entry again.
void MenuScreen::RunViewerListCommand(int index) {
    if (!ValidIndex(items, index)) return;
    const MenuItem& item = *(*items)[static_cast<size_t>(index)];
    focusIndex = -1;
    highlightIndex = -1;
    selectedIndex = -1;
    menuDragging = false;
    // The entry may be freed by the rebuild of the choice.
    const std::string id = item.itemId;
    if (id == Catalogue::INFO_ID) {
        // In VR no page is opened, but the entry is still marked.
        if (!GpuRenderer::vrMode) OpenHelpPage("viewer/" + ByLanguage("index-tr.htm", "index-ar.htm", "index.html"));
        highlightIndex = index;
        needsRedraw = true;
    } else if (id == VC::VIEWER_DAYDREAM_MODE) {
        SelectViewer(id);
    } else if (id == VC::VIEWER_SCAN_QR) {
        if (calls.startViewerScan) {
            calls.startViewerScan();
        } else {
            StartViewerScan();
        }
        highlightIndex = index;
        needsRedraw = true;
    } else if (id == VC::VIEWER_GEAR_VR || id == VC::VIEWER_GEAR_VR_2016) {
        const auto& slot = SettingsScreen::state.activeDialog;
        const bool warningStands = slot && slot->purpose == GearVrPurpose(id);
        // The warning comes first when a phone with a gyroscope is outside VR and switches to
        // another viewer; the viewer is not selected in that case. If this model's warning is
        // already open, a repeated tap adds no second one. In all other cases the viewer is
        // selected at once.
        if (!GpuRenderer::vrMode && VC::currentViewer != id && HeadTracker::state.hasGyroscope) {
            if (!warningStands) ShowGearVrPlugWarning(id);
        } else {
            SelectViewer(id);
        }
    } else if (id == VC::VIEWER_DEFAULT) {
        SelectProfileEntry(item, CardboardParams::scannedViewers, VC::VIEWER_DEFAULT);
    } else if (id == VC::VIEWER_CUSTOM_SAVED) {
        SelectProfileEntry(item, CardboardParams::savedViewers, VC::VIEWER_CUSTOM_SAVED);
    } else {
        SelectViewer(id);
    }
}

// The profile is exported with the scale kept just for the encoding and then exported again in the
// usual form. The second export stands before the check for an empty text, so a failed encoding
// does not leave the first form behind.
void MenuScreen::GenerateQrPage() {
    ExportViewerProfile(true, false);
    const std::string text = CardboardParams::EncodeProfileUrl(CardboardParams::EncodeProfile(), true);
    ExportViewerProfile(false, false);
    if (text.empty()) {
        Log("Menu: the viewer's profile does not encode");
        return;
    }
    const std::string page = VC::currentViewer == VC::VIEWER_CUSTOM
                                 ? ByLanguage("index-tr.html", "index-ar.html", "index.html")
                                 : std::string("for_measured.html");
    OpenHelpPage("qrcode/" + page + "?" + text);
}

void MenuScreen::RunViewerSettingsCommand(int index) {
    if (!ValidIndex(items, index)) return;
    // Copied, because the list entries may be replaced while the command runs.
    const std::string id = (*items)[static_cast<size_t>(index)]->itemId;
    if (id == Catalogue::INFO_ID) {
        if (!GpuRenderer::vrMode) {
            OpenHelpPage("viewer/" + ByLanguage("settings-tr.htm", "settings-ar.htm", "settings.htm"));
        }
        needsRedraw = true;
        highlightIndex = index;
    } else if (id == Catalogue::GENERATE_QR_ID) {
        // The default viewer has no QR page; its entry is marked all the same.
        if (!GpuRenderer::vrMode && VC::currentViewer != VC::VIEWER_DEFAULT) GenerateQrPage();
        needsRedraw = true;
        highlightIndex = index;
    } else if (id == VC::VIEWER_SCREEN_SIZE) {
        if (screenSizeEditor) screenSizeEditor->Dispose();
        // Released before the new editor is made. A plain assignment would construct the new one
        // while the old one still exists.
        screenSizeEditor.reset();
        screenSizeEditor = std::make_unique<ScreenSizeDialog>(false);
    } else if (id == VC::VIEWER_NAME) {
        if (saveViewerDialog) saveViewerDialog->Dispose(false);
        saveViewerDialog.reset();
        saveViewerDialog = std::make_unique<SaveViewerDialog>();
    } else {
        // Any id not handled above is taken as the name of the parameter to adjust.
        VC::adjustedParameter = id;
        if (!showTwin || VC::noViewerChosen) {
            const bool noHint = calls.showSensorHint ? calls.showSensorHint(true, id)
                                                     : SettingsScreen::ShowSensorHint(true, id);
            // False means that a sensor hint was shown instead. The parameter is cleared again, so
            // no adjustment counts as running while the hint stands.
            if (!noHint) {
                VC::adjustedParameter.clear();
                return;
            }
        }
        if (calls.startViewerParamAdjust) {
            calls.startViewerParamAdjust();
        } else {
            SettingsScreen::StartViewerParamAdjust();
        }
    }
}

// Closes the adjustment: compares the current values with the snapshot, stores them as the custom
// viewer if they differ, and in either case brings the renderer back to its normal state.
void MenuScreen::EndParameterAdjustment() {
    // Copied, since adjustedParameter is cleared further down.
    const std::string parameter = VC::adjustedParameter;
    const int width = GpuRenderer::screenWidth;
    const int height = GpuRenderer::screenHeight;
    if (parameter == VC::VIEWER_RADIUS) {
        // A height limit that equalled the lens diameter keeps following it. With a snapshot
        // radius of 20 and a limit of 40, a new radius of 25 gives 50; a limit of 36 was set on
        // its own and stays 36.
        VC::viewHeightMax =
            VC::snapViewHeightMax == 2 * VC::snapLensRadius ? 2 * VC::lensRadius : VC::snapViewHeightMax;
    } else if (parameter == VC::VIEWER_VERT_CENTER) {
        // Runs before the comparison below, which therefore sees the values as they are after the
        // restore.
        VC::RestoreDistortionSnapshot();
        VC::adjustedParameter.clear();
        VC::ComputeVrLayout(width, height);
        GpuRenderer::DropEyeViews();
    }
    VC::adjustedParameter.clear();
    // A vertical centre that follows the maximum, or stands at its default, counts as none.
    const auto centre = [](double value) {
        // With no maximum set and a default of 35, a value of 35 becomes 0 and one of 30 stays 30,
        // so moving between them counts as a change. With a maximum above 0 both sides become 0
        // and the centre cannot cause one.
        return VC::verticalCenterMax > 0 || value == VC::verticalCenterDefault ? 0.0 : value;
    };
    // The comparison is exact, so a value moved away and brought back to its old number leaves the
    // viewer as it was. The vignette, split and view size values are not compared, though they are
    // stored with the rest once something else has changed.
    const bool changed = VC::lensSeparation != VC::snapLensSeparation ||
                         VC::eyeSeparation != VC::snapEyeSeparation || VC::distortionK1 != VC::snapK1 ||
                         VC::distortionK2 != VC::snapK2 || VC::distortionK3 != VC::snapK3 ||
                         VC::chromaBlueScale != VC::snapChromaBlue || VC::chromaRedScale != VC::snapChromaRed ||
                         VC::screenToLensDistance != VC::snapScreenToLens ||
                         VC::lensRadius != VC::snapLensRadius ||
                         centre(VC::verticalCenter) != centre(VC::snapTrayToLens);
    if (changed) {
        VC::customLensSeparation = VC::lensSeparation;
        VC::customEyeSeparation = VC::eyeSeparation;
        VC::customK1 = VC::distortionK1;
        VC::customK2 = VC::distortionK2;
        VC::customK3 = VC::distortionK3;
        VC::customDistortionScaler = VC::screenToLensDistance;
        VC::customChromaBlue = VC::chromaBlueScale;
        VC::customChromaRed = VC::chromaRedScale;
        VC::customScreenToLens = VC::screenToLensDistance;
        VC::customVerticalCenter = VC::verticalCenter;
        VC::customPositioning = VC::verticalAlignment;
        VC::customVerticalCenterMax = VC::verticalCenterMax;
        VC::customRadius = VC::lensRadius;
        VC::customViewWidthMax = VC::viewWidthMax;
        VC::customViewHeightMax = VC::viewHeightMax;
        VC::customCircularVignette = VC::circularVignette;
        VC::customStereoVignette = VC::stereoVignette;
        VC::customNoVignetteMax = VC::noVignetteMax;
        VC::customShowSplit = VC::showSplit;
        VC::customShowSplitLine = VC::showSplitLine;
        Catalogue::state.settingsDirty = true;
        VC::currentViewer = std::string(VC::VIEWER_CUSTOM);
        // From here on SelectViewer treats the custom viewer as ready and no longer opens the
        // settings page for it.
        VC::customViewerInSettings = true;
        RebuildViewerItems(false);
        Catalogue::WriteSettingsFile();
        // The stored values become the new reference, so the next adjustment is compared with them
        // and not with the ones before this change.
        VC::SnapshotParams();
        ExportViewerProfile(false, false);
    }
    // From here to the end the steps run with or without a change, because the calibration picture
    // and the lens mesh mode must not outlast the adjustment. The layout is computed before the
    // eye meshes are rebuilt.
    GpuRenderer::calibrationBitmapData.reset();
    GpuRenderer::lensMeshMode = GpuRenderer::defaultLensMeshMode;
    VC::applyDistortionScale = true;
    GpuRenderer::rotation = VC::screenRoll;
    GpuRenderer::DropEyeViews();
    VC::ComputeVrLayout(width, height);
    GpuRenderer::RebuildEyeMeshes();
    GpuRenderer::InvalidateEyeViews();
}
