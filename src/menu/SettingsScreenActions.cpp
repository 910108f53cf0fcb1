// What the buttons of the settings page do, the answers of the dialogs in the menu's slot, and the start of a
// viewer-parameter adjustment.
#include "menu/SettingsScreen.h"
#include "menu/SettingsScreenShared.h"

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "menu/MenuScreen.h"
#include "platform/device_extension.h"
#include "platform/log.h"
#include "platform/options.h"
#include "platform/system_open.h"
#include "platform/timers.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"
#include "viewer/CardboardParams.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

namespace {

using settings_shared::DisposeSlot;
using settings_shared::Viewer;

using S = SettingsScreen;

constexpr uint32_t GREEN = 0x50FF50;
constexpr uint32_t RED = 0xFF5050;
// Two taps count as quick when less than this many milliseconds lie between their releases; a gap
// of exactly 300 starts a new run.
constexpr int QUICK_TAP_MS = 300;

// Holds one text per language in the order Turkish, English, Arabic, parted by semicolons, so no
// sentence may contain a semicolon of its own.
constexpr std::string_view COMPASS_WARNING =
    "Cihazınızda jiroskop sensörü yok! Jiroskop yerine pusula kullanılacak. Ancak sonuç yavaş, hatalı ve titrek "
    "olacaktır. Bundan rahatsız olabilirsiniz! Yinede pusula moduna geçmek için bu yazıya üç kez tıklayın.;Your "
    "device does not have a gyroscope sensor! Head tracking will be done using the compass instead. But beware "
    "it will be slow, unreliable and shaky and can make you feel sick! Tap three times on this text to use the "
    "compass anyway. ;لا يحتوي جهازك على جيروسكوب! ويمكنك تتبع حركة الرأس عن طريق البوصلة بدلاً من ذلك, ولكن "
    "إحذر فإن الصورة ستكون بطيئة وغير واضحة ومشوشة ولا يمكن الإعتماد عليها, على أى حال لتتمكن من إستخدام "
    "البوصلة إضغط على النص ثلاث مرات.";
constexpr std::string_view BATCH_CAUTION =
    "Dikkat!.. Gereken toplam alan 3,3 GB! Yalnızca gerekli siteleri indirin. Aynı anda birçok kişi bu özelliği "
    "kullandığı için indirme yavaş olabilir.;Caution!.. Total amount of needed space is 3.3 GB! Download only "
    "necessary files. Also be aware that the download might be slow due to many people using this feature at "
    "the same time.;انتبه! إجمالى مساحة الذاكرة المطلوبة هي ٣,٣ جيجابايت فقط لتحميل الملفات الضرورية!\nوللعلم، "
    "قد يكون التحميل بطيئًا، بسبب استخدام الكثيرين هذه الوظيفة في ذات الوقت.";
// Goes to the dialogs with all three languages still in it, while their messages are translated
// before the dialog is built.
constexpr std::string_view OK_LABEL = "Devam;OK;استمرار";
// The subject "[VORLEN] ", percent-encoded for the mail link.
constexpr std::string_view MAIL_SUBJECT = "?subject=%5BVORLEN%5D%20";

// The three marks tell OnDialogClosed that a sensor hint was answered. It tests them before the
// compass mark and the batch case, so they must be down whenever another question takes the slot,
// or its answer would be carried out as that of a hint.
void ClearHintFlags() {
    S::state.hintForVrButton = false;
    S::state.hintForVrEntry = false;
    S::state.hintForParameter.reset();
}

// Sets a switch to the value the button stands for, when it differs; true when it changed.
bool Switch(bool& field, bool value) {
    // The early false lets callers skip follow-up work: pressing the detail level already in force
    // starts no rescan.
    if (field == value) return false;
    field = value;
    S::RefreshItemStates(true);
    return true;
}

// Joins the configured site and the page with a slash unless the site already ends in one. An
// empty page name opens the site's root. Without a configured site the press is only logged.
void OpenWebPage(std::string_view page) {
    const std::string& site = platform::Options::current.website;
    if (site.empty()) {
        Log("Settings: no web site configured");
        return;
    }
    (void)platform::SystemOpen::OpenUrl(site + (site.ends_with('/') ? "" : "/") + std::string(page));
}

void OpenMail() {
    const std::string& contact = platform::Options::current.contact;
    if (contact.empty()) {
        Log("Settings: no contact configured");
        return;
    }
    (void)platform::SystemOpen::OpenUrl("mailto:" + contact + std::string(MAIL_SUBJECT));
}

// Changes exactly one of the two storage choices: when useCache is given, useCard is ignored.
// Nothing is moved here; the pending mark makes Update do the work over the following frames.
void RequestRelocation(bool useCard, std::optional<bool> useCache) {
    if (useCache) {
        ContentStorage::state.useCache = *useCache;
    } else {
        ContentStorage::state.useCard = useCard;
    }
    S::state.relocationPending = true;
    // Remembers for PlanStorageMoves whether the place (device or card) or the kind (file or
    // cache) was switched.
    S::state.relocationChangesPlace = !useCache.has_value();
    S::RefreshItemStates(true);
}

// The dialog starts without an OK label; the label is set as revealOkLabel instead, in keeping
// with the text, which asks for three taps before the compass is used.
void OpenCompassWarning() {
    DisposeSlot();
    auto dialog = std::make_unique<MessageDialog>(1, Localizer::Translate(COMPASS_WARNING), true, 6,
                                                  std::nullopt, "CHECK", GREEN, RED);
    dialog->revealOkLabel = std::string(OK_LABEL);
    dialog->revealLineCount = 6;
    S::state.activeDialog = std::move(dialog);
}

// Offers OK from the start, unlike the compass warning. The caller raises the batch switch, and
// OnDialogClosed settles it by the answer.
void OpenBatchCaution() {
    DisposeSlot();
    S::state.activeDialog = std::make_unique<MessageDialog>(1, Localizer::Translate(BATCH_CAUTION), false, 4,
                                                            std::string(OK_LABEL), "CHECK", GREEN, RED);
}

// Returns true only when the adjustment really started. The key is stored first because
// StartViewerParamAdjust reads it from ViewerConfig rather than taking it as an argument.
bool ActivateParameter(S::Button button) {
    const std::string key(S::ParameterKey(button));
    ViewerConfig::adjustedParameter = key;
    // Without the VR button or a chosen viewer the hint comes first. The stored key is withdrawn
    // again, and an OK to the hint makes OnDialogClosed set it from hintForParameter and start the
    // adjustment then.
    if (!MenuScreen::showTwin || ViewerConfig::noViewerChosen) {
        (void)S::ShowSensorHint(true, key);
        ViewerConfig::adjustedParameter.clear();
        return false;
    }
    S::StartViewerParamAdjust();
    return true;
}

// The language is stored before the refresh, the sorting and the rebuilding, so that these already
// run under the new one. Choosing the current language costs none of that work.
void SetLanguage(int language) {
    if (Localizer::state.language == language) return;
    Localizer::state.language = language;
    S::RefreshItemStates(true);
    Catalogue::SortCatalogue();
    MenuScreen::layoutDirty = true;
    MenuScreen::RebuildViewerItems(true);
}

}  // namespace

// Carries out the pressed button, or the highlighted one when none is pressed. Returns false when
// there is neither, or when a parameter press ended in a hint instead of an adjustment; every
// other button gives true, even if its press changed nothing.
bool SettingsScreen::ActivateItem() {
    const View item = state.pressedItem ? state.pressedItem : state.highlightedItem;
    if (!item) return false;
    MenuScreen* menu = state.menu;
    auto& shell = PanoramaViewer::shell;
    auto& head = HeadTracker::state;
    switch (const Button button = ButtonOf(item)) {
        case LANG_TR:
            SetLanguage(Localizer::LANGUAGE_TURKISH);
            break;
        case LANG_EN:
            SetLanguage(Localizer::LANGUAGE_ENGLISH);
            break;
        case LANG_AR:
            SetLanguage(Localizer::LANGUAGE_ARABIC);
            break;
        case SCREEN_SIZE:
            // The editor isn't opened in VR mode; OnPointerUp leaves this button out of its hit
            // test there as well.
            if (GpuRenderer::vrMode) break;
            // An editor still held is disposed explicitly, since the assignment below would merely
            // destroy the object.
            if (MenuScreen::screenSizeEditor) MenuScreen::screenSizeEditor->Dispose();
            MenuScreen::screenSizeEditor = std::make_unique<ScreenSizeDialog>(true);
            state.highlightedItem.reset();
            RefreshItemStates();
            break;
        case VIEWER:
            if (menu) menu->OpenViewerList(true);
            break;
        case LINK_WEBSITE: {
            const int language = Localizer::state.language;
            OpenWebPage(language == Localizer::LANGUAGE_TURKISH  ? ""
                        : language == Localizer::LANGUAGE_ARABIC ? "ar.html"
                                                                 : "sites.html");
            break;
        }
        case LINK_PRIVACY:
            OpenWebPage("privacy-policy.html");
            break;
        case LINK_CREDITS:
            OpenWebPage("credits.html");
            break;
        case LINK_EMAIL:
            OpenMail();
            break;
        case TRASH_HIDE:
        case TRASH_SHOW:
            // trashShown follows only on a real change, so pressing the value already set leaves
            // it as it is.
            if (Switch(MenuScreen::showTrash, button == TRASH_SHOW)) MenuScreen::trashShown = MenuScreen::showTrash;
            break;
        case MENU_HIDE:
        case MENU_SHOW:
            (void)Switch(MenuScreen::showMenu, button == MENU_SHOW);
            break;
        case VR_HIDE:
            (void)Switch(MenuScreen::showTwin, false);
            break;
        // Unlike VR_HIDE this doesn't set showTwin itself; it goes through ShowSensorHint, and an
        // OK to a hint raises showTwin in OnDialogClosed.
        case VR_SHOW:
            (void)ShowSensorHint(false);
            break;
        case TURN_HEAD:
            (void)Switch(head.useCompass, false);
            break;
        case TURN_COMPASS:
            // With the compass already in use no warning appears. This also means the value before
            // the switch below was false, which is what a Cancel brings back.
            if (head.useCompass) break;
            OpenCompassWarning();
            // Switched on before the answer is known. compassHintPending makes OnDialogClosed
            // overwrite it with the answer, so OK keeps the compass and Cancel returns to the
            // gyroscope.
            head.useCompass = true;
            ClearHintFlags();
            state.compassHintPending = true;
            state.highlightedItem.reset();
            RefreshItemStates();
            break;
        case CAMERA_HIDE:
        case CAMERA_SHOW:
            (void)Switch(MenuScreen::showCamera, button == CAMERA_SHOW);
            break;
        case HOTSPOTS_HIDE:
        case HOTSPOTS_SHOW:
            (void)Switch(shell.showHotspots, button == HOTSPOTS_SHOW);
            break;
        case FLARE_HIDE:
        case FLARE_SHOW:
            (void)Switch(shell.showSunflare, button == FLARE_SHOW);
            break;
        case STORAGE_DEVICE:
        case STORAGE_CARD:
            RequestRelocation(button == STORAGE_CARD, std::nullopt);
            break;
        case TYPE_FILE:
        case TYPE_CACHE:
            // The first argument is ignored here, because a given second one means that only the
            // kind of storage changes.
            RequestRelocation(false, button == TYPE_CACHE);
            break;
        case DETAIL_NORMAL:
        case DETAIL_HIGH:
            if (Switch(shell.limitToLevel1, button == DETAIL_NORMAL)) {
                state.rescanPending = true;
                // Lowered so that Update scans the stored sites again for this request instead of
                // going straight on to the moves.
                state.rescanDone = false;
            }
            break;
        case BATCH_HIDE:
            if (state.batchDisabled || !menu || !menu->batchDownload) break;
            menu->batchDownload = false;
            RefreshItemStates();
            break;
        case BATCH_SHOW:
            if (state.batchDisabled || !menu || menu->batchDownload) break;
            OpenBatchCaution();
            // Raised ahead of the answer, like the compass switch; the last branch in
            // OnDialogClosed sets it to false again on Cancel.
            menu->batchDownload = true;
            ClearHintFlags();
            // OnDialogClosed looks at the compass mark before it reaches the batch case, so a mark
            // left up would send this answer to the compass.
            state.compassHintPending = false;
            state.highlightedItem.reset();
            RefreshItemStates();
            break;
        case ROTATION_LOCKED:
        case ROTATION_OPEN:
            (void)Switch(shell.lockScreenRotate, button == ROTATION_LOCKED);
            break;
        case BRIGHTNESS_FIXED:
            if (ViewerConfig::vrBrightness >= 0) break;
            ViewerConfig::vrBrightness = ViewerConfig::VR_BRIGHTNESS_HIGH;
            RefreshItemStates(true);
            break;
        case BRIGHTNESS_SYSTEM:
            if (ViewerConfig::vrBrightness <= 0) break;
            ViewerConfig::vrBrightness = ViewerConfig::VR_BRIGHTNESS_NORMAL;
            RefreshItemStates(true);
            break;
        case STEREO_MONO:
        case STEREO_STEREO:
            (void)Switch(ViewerConfig::monoscopicVr, button == STEREO_MONO);
            break;
        case BUTTON_COUNT:
            break;
        default:
            // Any button without a case above is taken for a viewer parameter, so a new button of
            // another kind needs its own case.
            return ActivateParameter(button);
    }
    return true;
}

// Returns true only when a button was activated and reported success. A button counts only if the
// release lies on the same one that was pressed; a drag never activates anything and only clears
// the highlight.
bool SettingsScreen::OnPointerUp(double x, double y, bool dragged) {
    if (!dragged && state.menu) {
        const MenuScreen::Point p = state.menu->ScreenToView(x, y);
        for (const View& button : state.settingsButtons) {
            // Skipped rather than refused after a hit, so that a release at its place can still
            // reach a button later in the list.
            if (GpuRenderer::vrMode && button == state.buttons[SCREEN_SIZE]) continue;
            if (!button->HitTest(p.x, p.y)) continue;
            if (button == state.pressedItem) return ActivateItem();
            // The first button hit decides. If it isn't the pressed one, the release goes on as a
            // plain tap.
            break;
        }
    }
    if (state.highlightedItem) {
        state.highlightedItem.reset();
        RefreshItemStates();
    }
    if (!GpuRenderer::vrMode && !dragged) {
        const int now = platform::Milliseconds();
        // The first tap of a run sets the count to 0, so the count lags one behind the taps. Taps
        // at 1000, 1200, 1400 and 1600 ms give 0, 1, 2 and 3, so the fourth sets serverStatus; two
        // more at the same pace give 5 and toggle the info overlay. The tests for equality make
        // each fire once per run.
        if (now - state.lastTapTime < QUICK_TAP_MS) {
            ++state.quickTapCount;
            if (state.quickTapCount == 3 && state.menu) state.menu->serverStatus = 2;
            if (state.quickTapCount == 5) {
                if (PanoramaViewer* viewer = Viewer()) viewer->ToggleInfoOverlay();
            }
        } else {
            state.quickTapCount = 0;
        }
        state.lastTapTime = now;
    }
    return false;
}

void SettingsScreen::DisposeDialog() {
    if (!state.activeDialog) return;
    state.activeDialog->Dispose();
    state.activeDialog.reset();
}

// Takes ownership of the dialog. The one before it is disposed first, as resetting the pointer
// alone wouldn't call Dispose.
void SettingsScreen::ShowDialog(std::unique_ptr<MessageDialog> dialog) {
    DisposeDialog();
    state.activeDialog = std::move(dialog);
}

// Carries out the answer of the dialog in the slot and returns true when it was acted on. Dialogs
// known by their purpose are handled first; the rest are told apart by the marks in the state,
// tested in a fixed order: running task, sensor hint, compass, batch download.
bool SettingsScreen::OnDialogClosed() {
    if (!state.activeDialog) return false;
    MessageDialog& dialog = *state.activeDialog;
    MenuScreen* menu = state.menu;
    // Purpose and answer are copied out because the calls below may empty or refill the slot,
    // after which the reference to the dialog would dangle.
    const auto purpose = dialog.purpose;
    const bool answered = dialog.result.has_value();
    const bool ok = dialog.result == MessageDialog::OK;
    // Choosing a viewer may put a new dialog in the slot. Comparing the purpose makes sure that
    // only the answered one is disposed.
    const auto closeIfStill = [](std::string_view stillPurpose) {
        if (state.activeDialog && state.activeDialog->purpose == stillPurpose) DisposeSlot();
    };
    if (purpose == MessageDialog::AFTER_QR_CODE_SCANNED) {
        // Anything but OK drops the scanned viewer, including a dialog closed without an answer.
        if (!ok) {
            DisposeSlot();
            return false;
        }
        (void)CardboardParams::AddScannedViewer(true);
        if (menu) menu->SelectViewer(ViewerConfig::VIEWER_DEFAULT);
        ViewerConfig::ExportToProfile(false, false);
        closeIfStill(MessageDialog::AFTER_QR_CODE_SCANNED);
        return true;
    }
    // The answer isn't looked at here: closing this notice in any way selects the viewer.
    if (purpose == MessageDialog::BEFORE_GEAR_VR || purpose == MessageDialog::BEFORE_GEAR_VR_2016) {
        const bool is2016 = purpose == MessageDialog::BEFORE_GEAR_VR_2016;
        if (menu) menu->SelectViewer(is2016 ? ViewerConfig::VIEWER_GEAR_VR_2016 : ViewerConfig::VIEWER_GEAR_VR);
        closeIfStill(*purpose);
        return true;
    }
    // From here on an answer is required; without one the dialog stays in the slot and no mark is
    // touched.
    if (!answered) return false;
    // While a task is pending its progress dialog owns the slot, so any answer ends the task. The
    // planned moves are dropped, and the idle mode that Update had switched on is released.
    if (state.relocationPending || state.rescanPending) {
        state.highlightedItem.reset();
        RefreshItemStates(true);
        state.relocationPending = false;
        state.rescanPending = false;
        state.pendingMoves.reset();
        state.rescanDone = false;
        ContentStorage::CancelMoves();
        if (PanoramaViewer* viewer = Viewer()) viewer->SetSystemIdleMode(false);
    } else {
        if (state.hintForVrButton || state.hintForVrEntry || state.hintForParameter) {
            if (ok) {
                MenuScreen::showTwin = true;
                ViewerConfig::noViewerChosen = false;
                if (state.hintForVrEntry) {
                    (void)SetVrMode(true);
                    if (menu) menu->FinishViewerChoice(false);
                } else if (state.hintForParameter) {
                    // Resumes the adjustment that ActivateParameter held back for the hint.
                    ViewerConfig::adjustedParameter = *state.hintForParameter;
                    StartViewerParamAdjust();
                }
            } else {
                MenuScreen::showTwin = false;
                ViewerConfig::noViewerChosen = true;
                // The menu is told of the refusal only if the hint came from entering VR or from a
                // parameter; after the VR button there is no such choice to finish.
                if ((state.hintForVrEntry || state.hintForParameter) && menu) menu->FinishViewerChoice(true);
            }
            ClearHintFlags();
        } else if (state.compassHintPending) {
            HeadTracker::state.useCompass = ok;
            state.compassHintPending = false;
        } else if (menu) {
            // Without any mark the answer is taken for the batch caution, so a new kind of
            // question needs its own mark or purpose tested before this branch.
            menu->batchDownload = ok;
        }
        RefreshItemStates();
    }
    DisposeSlot();
    PanoramaViewer::shell.gyroCalibrationRequested = false;
    platform::Gyroscope::SetBiasNoise(0.01, 0.003);
    // Written last, so that the file already holds what the answer changed.
    Catalogue::WriteSettingsFile(true);
    return true;
}

// Needs ViewerConfig::adjustedParameter to be set beforehand. VR mode is entered before the layout
// is computed, and the stereo views are set up after the parameter page has been opened.
void SettingsScreen::StartViewerParamAdjust() {
    if (!GpuRenderer::vrMode) (void)SetVrMode(true);
    ViewerConfig::ComputeVrLayout(GpuRenderer::screenWidth, GpuRenderer::screenHeight);
    GpuRenderer::DropEyeViews();
    GpuRenderer::overlayOffsetY = 0;
    GpuRenderer::overlayOffsetX = 0;
    if (state.menu) {
        const auto label = ViewerConfig::ParameterLabel(ViewerConfig::adjustedParameter);
        // A parameter without a label is shown under its key.
        state.menu->OpenParameterPage(label.value_or(ViewerConfig::adjustedParameter));
    }
    GpuRenderer::SetupStereoViews();
    GpuRenderer::DropEyeViews();
}
