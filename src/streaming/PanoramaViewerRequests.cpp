// The site visit's file requests: whole-level files, single tile files and the item files, with their request
// counters, the choice of the next tile file, and what the end or the failure of a level or tile file does to
// the visit (its stream state, the failed tiles, the two dialogs of a failing site).
#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/DownloadEvents.h"
#include "content/FrameClock.h"
#include "platform/image_decoder.h"
#include "platform/strings.h"
#include "render/PanoramaTile.h"
#include "streaming/SiteFormat.h"
#include "ui/Localizer.h"
#include "ui/Utf8Text.h"

namespace {

// A remainder shorter than this after the parser's mark is read as the text of an error page.
constexpr size_t ERROR_PAGE_LIMIT = 1000;
constexpr std::string_view NOT_FOUND_TEXT = "not found";
constexpr std::string_view LEVEL_ZERO_FILE = "1000.dat";
// The dialogs of a failing site cover the menu fully, the panorama partly.
constexpr double DIALOG_ALPHA_IN_MENU = 1;
constexpr double DIALOG_ALPHA_OVER_SITE = 0.6;
constexpr int DIALOG_LINES = 2;

// Whether a short error page says that the file is not there; invalid UTF-8 is replaced, not refused.
bool SaysNotFound(std::string_view page) {
    return platform::ToLowerAscii(RepairUtf8(page).text).find(NOT_FOUND_TEXT) != std::string::npos;
}

// The parser has read the file to its end (and lowered the request counters there).
bool EndRead(const ContentDownload& download) {
    return download.bytesTotal > 0 && download.bytesConsumed == download.bytesTotal;
}

}  // namespace

std::string PanoramaViewer::DataFileUrl(int level, int n) const {
    return siteUrl.value_or(std::string()) + SiteFormat::DataFileName(level, n);
}

platform::HttpRequest PanoramaViewer::MakeRequestWithReferer(const std::string& url) {
    platform::HttpRequest request{url, {}};
    const std::string& referer = ContentDownload::state.refererAddress;
    if (!referer.empty()) request.headers.emplace_back("Referer", referer);
    return request;
}

ContentDownload& PanoramaViewer::MakeSiteDownload(const std::string& url, int level, int index) {
    siteDownloads.push_back(std::make_unique<ContentDownload>(url, sessionId, level, index));
    ContentDownload& download = *siteDownloads.back();
    (download.isLocal ? filesLocal : filesDownloaded) += 1;
    download.events->AddEventListener(DownloadEvents::PROGRESS,
                                      [this](const DownloadEvent& event) { OnSiteStreamData(event); });
    return download;
}

void PanoramaViewer::DropSiteDownload(const ContentDownload* download) {
    if (download == nullptr) return;
    if (levelZeroStream == download) levelZeroStream = nullptr;
    std::erase_if(siteDownloads, [download](const auto& owned) { return owned.get() == download; });
}

void PanoramaViewer::ListenForLevelOrTileEnd(ContentDownload& download) {
    download.events->AddEventListener(DownloadEvents::ERROR,
                                      [this](const DownloadEvent& event) { OnSiteStreamError(event); });
    download.events->AddEventListener(DownloadEvents::COMPLETE,
                                      [this](const DownloadEvent& event) { OnSiteStreamComplete(event); });
}

void PanoramaViewer::RequestLevelFile(int level) {
    // Decodes of earlier visits need not run any more.
    platform::ImageDecoder::SetGeneration(sessionId);
    levelFilesInFlight += 1;
    // Only the file's name takes the form of a stored level 3; the site's folder stays as it is.
    const std::string name = SiteFormat::WholeLevelFileName(level, visit.firstFullLevel);
    ContentDownload& download =
        MakeSiteDownload(siteUrl.value_or(std::string()) + name, level, LEVEL_FILE_STREAM);
    ListenForLevelOrTileEnd(download);
    requestsInFlight += 1;
    levelZeroStream = name == LEVEL_ZERO_FILE ? &download : nullptr;
    UpdateLoadIndicator(false);
    // Last: a request that cannot be made reports at once, and its handler sees the counters raised.
    download.Load();
}

void PanoramaViewer::RequestTileFile(int level, int index) {
    ContentDownload& download = MakeSiteDownload(DataFileUrl(level, index + 1), level, index);
    ListenForLevelOrTileEnd(download);
    requestsInFlight += 1;
    if (level != visit.wholeLevelCount) UpdateLoadIndicator(false);
    SetTileState(level, index, 1);
    download.Load();
}

void PanoramaViewer::RequestItemFile(int item) {
    int n = 0;
    switch (item) {
        case LOGO_PAIR_STREAM:
            n = SiteFormat::LOGO_PAIR_ITEM;
            break;
        case STEREO_BADGE_STREAM:
            n = SiteFormat::STEREO_BADGE_ITEM;
            break;
        case VIEW_MASK_STREAM:
            n = SiteFormat::VIEW_MASK_ITEM;
            break;
        default:
            return;
    }
    ContentDownload& download = MakeSiteDownload(DataFileUrl(0, n), 0, item);
    // Only the bytes matter: a failed item is simply not shown. Either end frees the download.
    const auto drop = [this](const DownloadEvent& event) {
        if (event.source != nullptr) DropSiteDownload(event.source->download);
    };
    download.events->AddEventListener(DownloadEvents::ERROR, drop);
    download.events->AddEventListener(DownloadEvents::COMPLETE, drop);
    download.Load();
}

int PanoramaViewer::RequestNextTile() {
    const int c = currentLevel;
    const TileList* tiles = LevelList(c);
    if (tiles == nullptr) return 0;
    const TileList* below = c > 0 && !IsLevelSkipped(c - 1) ? LevelList(c - 1) : nullptr;
    const auto waiting = [](const PanoramaTile& tile) {
        return !tile.requestFailed && !tile.bytesReceived && !tile.imageBytes && !tile.busy && tile.wanted;
    };
    const auto heldHigher = [this, c](int index) {
        for (int level = c + 1; level < static_cast<int>(levels.size()); ++level) {
            const PanoramaTile* tile = TileRecord(level, index);
            if (tile != nullptr && (tile->bytesReceived || tile->busy)) return true;
        }
        return false;
    };
    // A coarse picture covers a gap sooner, so a tile missing on the level below too is fetched there first.
    // The smallest key wins, the first in list order among equal ones.
    int chosen = -1;
    int chosenLevel = c;
    for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
        if (pass == 0 && below == nullptr) continue;
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < tiles->size(); ++i) {
            const PanoramaTile& tile = *(*tiles)[i];
            if (!waiting(tile) || !(tile.distanceKey < best)) continue;
            if (pass == 0 && (i >= below->size() || !waiting(*(*below)[i]))) continue;
            if (heldHigher(static_cast<int>(i))) continue;
            best = tile.distanceKey;
            chosen = static_cast<int>(i);
            chosenLevel = pass == 0 ? c - 1 : c;
        }
    }
    if (chosen < 0) return 0;
    (*tiles)[static_cast<size_t>(chosen)]->downloadState = FrameClock::state.now;
    // Levels fetched whole bring their tiles with their level files when the program runs from files.
    if (localSource && c < visit.wholeLevelCount) return 0;
    RequestTileFile(chosenLevel, chosen);
    return 1;
}

ContentDownload* PanoramaViewer::EndingDownload(const DownloadEvent& event) {
    if (event.source == nullptr || event.source->download == nullptr) return nullptr;
    ContentDownload& download = *event.source->download;
    // A download of an ended visit, or one whose end was handled already, changes nothing more.
    if (download.sessionId != sessionId || download.ended) {
        DropSiteDownload(&download);
        return nullptr;
    }
    download.ended = true;
    return &download;
}

void PanoramaViewer::OnSiteStreamError(const DownloadEvent& event) {
    ContentDownload* ending = EndingDownload(event);
    if (ending == nullptr) return;
    ContentDownload& download = *ending;
    const int level = download.level;
    const bool wholeLevel = download.index == LEVEL_FILE_STREAM;
    requestsInFlight = std::max(0, requestsInFlight - 1);
    // Only a level file holds back the tile requests; a tile file's failure must not release them.
    if (wholeLevel && levelFilesInFlight > 0) --levelFilesInFlight;
    // Of a level file, only the tiles that did not arrive whole failed; those that did are shown.
    int missing = 0;
    if (wholeLevel) {
        missing = FailUndeliveredTiles(level);
    } else {
        SetTileState(level, download.index, -1);
    }
    if (level == shownLevel && tilesWanted > 0) --tilesWanted;
    if (!wholeLevel) {
        DropSiteDownload(&download);
        return;
    }

    loadErrorTime = FrameClock::state.now;
    siteStreamState = DownloadState::ERROR_READ;
    LogLevelFileShort(download, "the download failed", missing);
    // What the file left after the parser's mark tells a silent server from an error page. An answer with an
    // error status keeps its body there.
    const size_t consumed = std::min(download.bytesConsumed, download.data.size());
    const std::string_view rest(reinterpret_cast<const char*>(download.data.data()) + consumed,
                                download.data.size() - consumed);
    // A file cut after whole tile records delivered those: a failing file, not a silent server.
    const TileList* tiles = LevelList(level);
    const bool deliveredTiles = tiles != nullptr && missing < static_cast<int>(tiles->size());
    if (rest.empty() && !deliveredTiles) {
        siteStreamState = DownloadState::ERROR_SERVER;
        // Offline, the load indicator says so; a dialog would only repeat it.
        const bool knownOffline = shell.menu && !MenuScreen::networkAvailable;
        if (!knownOffline) ShowSiteDialog(CONFIRM_NOT_RESPONDING);
        ForgetSite();
    } else if (rest.size() < ERROR_PAGE_LIMIT && SaysNotFound(rest)) {
        ShowSiteDialog(CONFIRM_FILE_NOT_FOUND);
        ForgetSite();
    }
    DropSiteDownload(&download);
}

void PanoramaViewer::ShowSiteDialog(std::string_view text) {
    DisposeActiveDialog();
    shell.activeDialog =
        std::make_unique<MessageDialog>(shell.inMenu ? DIALOG_ALPHA_IN_MENU : DIALOG_ALPHA_OVER_SITE,
                                        Localizer::Translate(text), true, DIALOG_LINES);
}

void PanoramaViewer::ForgetSite() {
    // The same site can then be opened again from its start.
    siteUrl.reset();
    visit.pendingArrivalFov = 0;
}

void PanoramaViewer::OnSiteStreamComplete(const DownloadEvent& event) {
    ContentDownload* ending = EndingDownload(event);
    if (ending == nullptr) return;
    ContentDownload& download = *ending;
    const auto stored = static_cast<int>(download.storedBytes);
    visit.bytesDownloaded += stored;
    visit.bytesCopied += stored;
    const int level = download.level;
    if (download.index != LEVEL_FILE_STREAM) {
        // A tile file the parser never took (it brought no bytes) would hold the one tile request for good.
        if (!EndRead(download) && download.bytesConsumed == 0) {
            requestsInFlight = std::max(0, requestsInFlight - 1);
            SetTileState(level, download.index, -1);
        }
        DropSiteDownload(&download);
        return;
    }
    // A file whose end the parser did not read (empty, or its header never whole) is ended here, once.
    if (!EndRead(download)) {
        requestsInFlight = std::max(0, requestsInFlight - 1);
        if (levelFilesInFlight > 0) --levelFilesInFlight;
    }
    if (!HasTileTable()) ResetLevels(0);
    const TileList* tiles = LevelList(level);
    if (tiles == nullptr || tiles->empty()) {
        siteStreamState = DownloadState::ERROR_READ;
        // An empty file, or one whose header never came whole, names what is missing.
        LogLevelFileShort(download, "the file holds no site header", 0);
    } else {
        siteStreamState = DownloadState::IDLE;
        // A file that ended cleanly after fewer records than its level has tiles: those tiles failed, on
        // level 0 too.
        if (level < visit.wholeLevelCount && !shell.inMenu) {
            if (const int missing = FailUndeliveredTiles(level); missing > 0) {
                loadErrorTime = FrameClock::state.now;
                siteStreamState = DownloadState::ERROR_READ;
                LogLevelFileShort(download, "the file ends after its last whole tile record", missing);
            }
        }
    }
    DropSiteDownload(&download);
}
