// Deleting stored sites and the batch download of the menu's missing sites. Folder names come from page
// parameters, the page, the menu and downloaded map files, and they feed a recursive delete: only a site
// folder name ("360_" + a site id) directly below one of the storage places is ever deleted.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/PanoramaViewer.h"
#include "app/StoredSiteCalls.h"
#include "app/UserTexts.h"
#include "content/ContentDownload.h"
#include "content/ContentStorage.h"
#include "content/DownloadState.h"
#include "content/FrameClock.h"
#include "menu/MenuScreen.h"
#include "platform/filesystem.h"
#include "platform/log.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"
#include "ui/NumberText.h"

namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view SITE_FOLDER_PREFIX = "360_";
// Doubles as a probe: the delete code looks this file up below a site folder name, and the
// directory it is found in tells where the site is stored.
constexpr std::string_view LEVEL_ONE_FILE = "1000.dat";
constexpr std::string_view NO_BREAK_SPACES = "\u00A0\u00A0\u00A0\u00A0\u00A0";
constexpr double MEGABYTE = 1024.0 * 1024.0;
// A site that failed with a read or server error is left after this long.
constexpr int FAILED_SITE_WAIT_MS = 1000;
constexpr double BATCH_DIALOG_ALPHA = 0.6;

// Everything after the four prefix characters goes to IsSiteId, so this test is exactly as strict
// as that one. Both the parsing of names and the last check before a delete rely on it.
bool IsSiteFolderName(std::string_view name) {
    return name.starts_with(SITE_FOLDER_PREFIX) && PanoramaViewer::IsSiteId(name.substr(SITE_FOLDER_PREFIX.size()));
}

void RefusePath(std::string_view text) {
    Log("Refused path outside storage; " + std::string(text));
}

// Shortest form, never "-0".
std::string Number(double value) {
    // Negative zero compares equal to zero and is replaced here. It can arise from truncation:
    // -50000 bytes give -0.47 tenths of a megabyte, which truncates to -0.
    return NumberText::Format(value == 0 ? 0.0 : value);
}

// The Arabic form of a unit and its number: decimal comma, the unit spelled with a point, Arabic-Indic digits.
std::string ArabicUnit(std::string text) {
    // Must run before the loop, or the points put in front of 'B' would become commas too. " MB
    // 12.5 " turns into " MB 12,5 " and then " M.B 12,5 ", after which the digits are converted.
    std::replace(text.begin(), text.end(), '.', ',');
    std::string spelled;
    for (const char c : text) {
        if (c == 'B') spelled += '.';
        spelled += c;
    }
    return Localizer::ToArabicDigits(spelled);
}

}  // namespace

// Keeps only the last path component and drops whatever stood before it, so callers build their
// path from a checked name and not from the incoming text. "a/b/360_x/" yields "360_x" if x is a
// site id. Only one trailing slash is removed: with two, the name is empty and is refused.
std::optional<std::string> PanoramaViewer::StoredSiteFolder(std::string_view text) {
    if (text.ends_with('/')) text.remove_suffix(1);
    const size_t slash = text.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    if (!IsSiteFolderName(name)) return std::nullopt;
    return std::string(name);
}

// Two independent passes: in the menu the listed folders go first, then the site in siteUrl, if
// set, is handled whether or not the menu is open. A refused list entry is skipped so that the
// others are still deleted.
void PanoramaViewer::DeleteDownloadedFiles() {
    StoredSiteCalls& calls = StoredSites();
    if (shell.inMenu) {
        for (const std::string& entry : calls.ListDownloadedFolders()) {
            const auto name = StoredSiteFolder(entry);
            if (!name) {
                RefusePath(entry);
                continue;
            }
            // An entry whose first-level file cannot be resolved is passed over; the fallback to
            // the folder itself exists only for siteUrl below.
            const auto file = ContentStorage::ResolveContentFile(*name + "/" + std::string(LEVEL_ONE_FILE), 0, true);
            if (file) DeleteSiteFolder(file->parent_path().string() + "/");
        }
    }
    if (siteUrl) {
        const auto name = StoredSiteFolder(*siteUrl);
        if (!name) {
            RefusePath(*siteUrl);
            return;
        }
        // The lookup finds files only: the site's first-level file tells which place holds its folder.
        const auto file = ContentStorage::ResolveContentFile(*name + "/" + std::string(LEVEL_ONE_FILE), 0, true);
        if (file && platform::fs::ModificationTime(*file)) {
            DeleteSiteFolder(file->parent_path().string() + "/");
        } else if (const auto folder = ContentStorage::ResolveContentFile(*name, 0, true)) {
            DeleteSiteFolder(folder->string() + "/");
        }
    }
}

// Last gate before the recursive delete, so it checks the path again whatever the caller did. It
// takes an absolute path or a bare site folder name, each with or without a trailing slash.
void PanoramaViewer::DeleteSiteFolder(const std::string& cacheDir) {
    std::string text = cacheDir;
    // StoredSiteFolder and the slash test below look for '/' only.
    std::replace(text.begin(), text.end(), '\\', '/');
    stdfs::path folder(text);
    const bool relative = folder.is_relative();
    if (relative) {
        // A bare site folder name resolves against the place new content goes to.
        const auto name = StoredSiteFolder(text);
        const auto root = ContentStorage::state.useCache ? platform::fs::Root::Cache : platform::fs::Root::Storage;
        // A slash is accepted only as the last character: "360_x" and "360_x/" pass, "a/360_x" is
        // refused although its last component is valid. The root is checked before RootPath is
        // asked for it.
        if (!name || text.find('/') < text.size() - 1 || !platform::fs::HasRoot(root)) {
            RefusePath(cacheDir);
            return;
        }
        folder = platform::fs::RootPath(root) / *name;
    }
    // Resolves ".." before the parent is compared, so "/store/360_a/../../etc" is judged as
    // "/etc". A trailing slash leaves an empty filename, and parent_path then strips it so that
    // filename() gives the site folder.
    folder = folder.lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    const auto places = ContentStorage::StoragePlaces();
    const bool directlyBelowAPlace = std::any_of(places.begin(), places.end(), [&folder](const stdfs::path& place) {
        // Paths compare by component, so "/store/" and "/store" differ. Appending an empty
        // component to both sides gives each a trailing separator, and they match.
        return place.lexically_normal() == folder.parent_path() ||
               place.lexically_normal() / "" == folder.parent_path() / "";
    });
    if (!IsSiteFolderName(folder.filename().string()) || !directlyBelowAPlace) {
        RefusePath(cacheDir);
        return;
    }
    const platform::fs::WriteResult removed = platform::fs::RemoveTree(folder);
    if (!removed.Ok() && removed.error != platform::fs::IoError::NotFound) {
        Log("Cannot delete the stored site " + folder.string() + ": " + removed.message);
    }
    // A folder already gone still leaves the menu's stored list.
    if (shell.menu) StoredSites().MarkSiteDeleted(folder.generic_string() + "/");
}

void PanoramaViewer::StartBatchDownload() {
    StoredSiteCalls& calls = StoredSites();
    batchSiteUrls = calls.ListMissingUrls();
    // BatchDownloadStep takes sites from the back, so the reversal keeps the menu's order: A, B, C
    // is stored as C, B, A and A opens first.
    std::reverse(batchSiteUrls.begin(), batchSiteUrls.end());
    if (batchSiteUrls.empty()) return;
    const std::string text =
        Localizer::Translate(CONFIRM_DOWNLOADING) + " " + NumberText::Format(static_cast<double>(batchSiteUrls.size()));
    // Reached only when something is missing, so an empty list leaves the current dialog and the
    // download state alone. The new dialog first shows the number of sites and is later rewritten
    // with the progress.
    DisposeActiveDialog();
    shell.activeDialog = std::make_unique<MessageDialog>(BATCH_DIALOG_ALPHA, text, true, 2);
    ContentStorage::state.batchDownloadActive = true;
    // Also makes DeleteSiteFolder resolve bare names against the storage root instead of the cache
    // root.
    ContentStorage::state.useCache = false;
    // The bytes of a site opened before the batch do not count.
    visit.groupBytes = -visit.bytesDownloaded;
    visit.groupFiles = 0;
    calls.SetDownloadHighlight(false);
    calls.HideMenu();
    shell.inMenu = false;
    calls.SetLeafOpen(true);
    GpuRenderer::freezeTransition = false;
    GpuRenderer::hidePanorama = false;
    visit.pendingArrivalFov = 0;
    SetSystemIdleMode(true);
}

std::string PanoramaViewer::BatchProgressText(size_t remaining, double groupBytes, int freeMB) {
    const std::string left = NumberText::Format(static_cast<double>(remaining));
    // Cuts to one decimal without rounding up: 5400000 bytes are 51.49 tenths, shown as 5.1.
    const std::string sizeMB = Number(std::trunc(groupBytes * 10 / MEGABYTE) / 10);
    // The switch comes above 1000, not at 1024, so 1000 reads "1000 MB" and 1001 reads "0.9 GB".
    const bool inGB = freeMB > 1000;
    const std::string free = inGB ? Number(std::trunc(freeMB * 10.0 / 1024) / 10) : Number(freeMB);
    std::string text = Localizer::Translate(CONFIRM_REMAINING) + " ";
    // Here the unit precedes its number. Only unit and number pass through ArabicUnit, since it
    // would also change points and any 'B' in the translated labels.
    if (Localizer::state.language == Localizer::LANGUAGE_ARABIC) {
        text += Localizer::ToArabicDigits(left);
        text += std::string(NO_BREAK_SPACES) + Localizer::Translate(CONFIRM_SIZE);
        text += ArabicUnit(" MB " + sizeMB + " \n");
        text += Localizer::Translate(CONFIRM_EMPTY_SPACE);
        text += ArabicUnit(inGB ? " GB " + free + " " : " MB " + free + " ");
        return text;
    }
    text += left;
    text += std::string(NO_BREAK_SPACES) + Localizer::Translate(CONFIRM_SIZE) + " " + sizeMB + " MB\n";
    text += Localizer::Translate(CONFIRM_EMPTY_SPACE) + " " + free + (inGB ? " GB" : " MB");
    return text;
}

// Meant to be called repeatedly; each call opens at most one site. True means the batch is still
// busy. With the queue empty the result follows the load indicator, so the last site still counts
// until its loading ends.
bool PanoramaViewer::BatchDownloadStep() {
    StoredSiteCalls& calls = StoredSites();
    const bool indicatorShown = calls.LoadIndicatorShown();
    if (batchSiteUrls.empty()) return indicatorShown;
    // Matters only while the indicator is shown, where it lets the batch move past a site that
    // would otherwise hold it up. An error at 5000 is left from 6001 on.
    const bool failed = (siteStreamState == DownloadState::ERROR_READ || siteStreamState == DownloadState::ERROR_SERVER) &&
                        FrameClock::state.now - loadErrorTime > FAILED_SITE_WAIT_MS;
    if (indicatorShown && !failed) return true;
    const double freeBytes = ContentStorage::GetFreeSpace();
    // The cap keeps the cast within the range of int. Less than one whole megabyte becomes 0 and
    // counts as no space.
    const int freeMB = static_cast<int>(std::min(std::trunc(freeBytes / MEGABYTE), 2.0e9));
    MessageDialog* dialog = shell.activeDialog.get();
    if (dialog != nullptr) dialog->textAlign = "center";
    std::string message;
    // Without a network or without space the queue stays untouched, so a later call tries the same
    // site again.
    if (!calls.NetworkAvailable()) {
        message = Localizer::Translate(CONFIRM_NO_INTERNET);
    } else if (!ContentDownload::state.noSpaceLeft && freeMB > 0) {
        // A copy, because pop_back destroys the string in the vector.
        const std::string url = batchSiteUrls.back();
        batchSiteUrls.pop_back();
        // Added before the next site opens. If 5 MB were loaded before the batch, the sum starts
        // at -5 MB and this first addition brings it to 0.
        visit.groupBytes += visit.bytesDownloaded;
        calls.OpenSite(url);
        visit.groupFiles += 1;
        // The site just opened is already off the queue: of three queued, the first text reports
        // two remaining.
        message = BatchProgressText(batchSiteUrls.size(), visit.groupBytes, freeMB);
    } else {
        message = Localizer::Translate(CONFIRM_NO_SPACE);
    }
    // Opening a site may have replaced the dialog; only the batch's own one shows the progress.
    if (dialog != nullptr && shell.activeDialog.get() == dialog) {
        dialog->message = message;
        dialog->Layout();
    }
    return true;
}

void PanoramaViewer::SetSystemIdleMode(bool keepAwake) {
    platform::Stage::SetIdleMode(keepAwake ? platform::IdleMode::KeepAwake : platform::IdleMode::Normal);
}

// Created on first use and owned by the viewer, which it receives by reference; later calls return
// the same object.
StoredSiteCalls& PanoramaViewer::StoredSites() {
    if (!storedSiteCalls) storedSiteCalls = std::make_unique<StoredSiteCalls>(*this);
    return *storedSiteCalls;
}
