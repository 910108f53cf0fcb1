// The relocation and rescan task of stored sites: one step per frame while the settings page is shown, behind
// a progress dialog with Cancel only.
#include "menu/SettingsScreen.h"
#include "menu/SettingsScreenShared.h"

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "menu/MenuScreen.h"
#include "platform/filesystem.h"
#include "platform/log.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"

namespace {

using settings_shared::DisposeSlot;
using settings_shared::Viewer;

namespace fs = platform::fs;
using S = SettingsScreen;

constexpr std::string_view CHECKING = "Dosyalar inceleniyor;Checking files;فحص الملفات";
constexpr std::string_view MOVING = "Dosyalar aktarılıyor;Moving files;نقل الملفات";
constexpr std::string_view EMPTY_SPACE = "Boş Alan:;Empty Space:;المساحة الخالية بالذاكرة:";
constexpr std::string_view NO_SPACE =
    "Yeteri kadar boş alan yok!;Not enough empty space!;المساحة الفارغة من الذاكرة لا تكفى!";
constexpr std::string_view MOVE_ERROR =
    "Dosya aktarırken hata oluştu!;Error while moving files!;خطأ أثناء نقل الملفات!";
// Chooses the wording after a failed move: with less free space than this the text blames the
// space, otherwise it is the general one.
constexpr double LOW_SPACE_BYTES = 10'000'000;

void SetIdleMode(bool keepAwake) {
    if (PanoramaViewer* viewer = Viewer()) viewer->SetSystemIdleMode(keepAwake);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text. Starting at the same place would find the B in
    // ".B" again and never end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Every place the moves may touch, for the recovery of a move a crash cut short.
void RecoverPlaces() {
    const auto& s = ContentStorage::state;
    for (const auto& place : {s.cardCacheDir, s.cardFilesDir, s.documentsCacheDir, s.documentsFilesDir}) {
        if (place) (void)fs::RecoverInterruptedMoves(*place);
    }
    for (const fs::Root root : {fs::Root::Storage, fs::Root::Cache}) {
        if (fs::HasRoot(root)) (void)fs::RecoverInterruptedMoves(fs::RootPath(root));
    }
}

// The order matters: the directories are set up first because the recovery reads them, and the
// recovery runs before the listing so that the list reflects its result.
void Rescan() {
    ContentStorage::InitStorageDirs();
    RecoverPlaces();
    Catalogue::SetDownloadedSites(ContentStorage::ListDownloadedSites());
    if (S::state.menu) S::state.menu->SyncDownloadMarks();
    S::state.rescanDone = true;
}

std::string FailureText(const MoveSlice& slice) {
    std::string text =
        Localizer::Translate(ContentStorage::GetFreeSpace() < LOW_SPACE_BYTES ? NO_SPACE : MOVE_ERROR);
    // A colon at the very start is passed over. From "move:disk full" the part "disk full" is
    // added on a line of its own; a target that already exists gets the general text alone.
    const size_t colon = slice.message.find(':', 1);
    if (slice.failure != fs::IoError::TargetExists && colon != std::string::npos) {
        text += "\n" + slice.message.substr(colon + 1);
    }
    return text;
}

// Used for success only. After a failure the dialog stays up, and OnDialogClosed clears the same
// marks.
void EndTask() {
    DisposeSlot();
    S::state.relocationPending = false;
    S::state.rescanPending = false;
    S::state.rescanDone = false;
    S::state.pendingMoves.reset();
    Catalogue::WriteSettingsFile(true);
    SetIdleMode(false);
}

}  // namespace

// Up to 1000 MB are shown as they are; above that, whole tenths of a GB are cut off, not rounded.
// 2560 gives 25 tenths and so "2.5 GB", while 1001 gives "0.9 GB".
std::string SettingsScreen::FreeSpaceText(uint64_t megabytes) {
    std::string amount;
    std::string unit;
    if (megabytes > 1000) {
        const uint64_t tenths = megabytes * 10 / 1024;
        amount = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        unit = "GB";
    } else {
        amount = std::to_string(megabytes);
        unit = "MB";
    }
    std::string text = Localizer::Translate(EMPTY_SPACE);
    if (Localizer::state.language != Localizer::LANGUAGE_ARABIC) return text + " " + amount + " " + unit;
    std::string arabic = " " + unit + " " + amount + " ";
    // The decimal point must become a comma before the unit gets its dot, or that dot would be
    // changed too: " GB 2.5 " turns into " GB 2,5 " and then " G.B 2,5 ".
    ReplaceAll(arabic, ".", ",");
    ReplaceAll(arabic, "B", ".B");
    return text + Localizer::ToArabicDigits(arabic);
}

// Takes one step of the task per call and returns true when the page changed. The first call puts
// up the dialog, the next one scans, and later ones move a slice each, so the message can appear
// before the slow work begins.
bool SettingsScreen::Update() {
    const bool changed = UpdateHighlightPulse();
    if (!state.relocationPending && !state.rescanPending) return changed;
    const std::string message = Localizer::Translate(state.rescanPending ? CHECKING : MOVING);
    auto& slot = state.activeDialog;
    // The purpose tells a running task from a new one. Any other dialog in the slot is replaced,
    // and an earlier failure is forgotten.
    if (!slot || slot->purpose != MessageDialog::RELOCATION_PROGRESS) {
        auto progress = std::make_unique<MessageDialog>(1, "", true, 2);
        progress->purpose = std::string(MessageDialog::RELOCATION_PROGRESS);
        progress->textAlign = "center";
        progress->SetMessage(message + "...");
        ShowDialog(std::move(progress));
        state.relocationFailed = false;
        SetIdleMode(true);
        return true;
    }
    if (!state.rescanDone) {
        Rescan();
        return true;
    }
    // Planned once, after the scan; later calls go on with what the last slice left over.
    if (state.relocationPending && !state.pendingMoves) {
        state.pendingMoves = ContentStorage::PlanStorageMoves(state.relocationChangesPlace);
    }
    // After a failure nothing more is moved, and the error text stays until the dialog is
    // answered, which cancels the task.
    if (state.relocationFailed) return changed;
    // Read before the slice runs, so the text shows the space as it was before these files were
    // moved.
    const uint64_t megabytes = static_cast<uint64_t>(ContentStorage::GetFreeSpace()) / 1024 / 1024;
    const MoveSlice slice = ContentStorage::MoveFiles(state.pendingMoves);
    state.pendingMoves = slice.left;
    std::string text = message;
    if (state.pendingMoves) text += " (" + std::to_string(state.pendingMoves->size()) + ")...";
    text += "\n" + FreeSpaceText(megabytes);
    if (slice.Failed()) {
        text = FailureText(slice);
        Log("Error while moving " + slice.message);
        state.relocationFailed = true;
    }
    slot->SetMessage(text);
    if ((!state.pendingMoves || state.pendingMoves->empty()) && !slice.Failed()) EndTask();
    return true;
}
