// The site stream parser: the "progress" handler of every download of a site visit. It reads the site header
// at the start of file 1000 (again from its first byte at each event until the header is whole), lays the
// tile table out and hands it to the renderer, enters level 0, assembles each tile record's picture from its
// level's shared header and the record's body, takes tile and item files once they are complete, and ends
// each whole-level file. Also EnterLevel and ReadImagePair.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/DownloadEvents.h"
#include "content/FrameClock.h"
#include "platform/log.h"
#include "render/GpuRenderer.h"
#include "render/PanoramaTile.h"
#include "streaming/SiteFormat.h"
#include "ui/AppResources.h"
#include "ui/Assets.h"
#include "viewer/ViewerConfig.h"

namespace {

constexpr std::string_view READ_ERROR_PREFIX = "Unable to load requested URL; ";
constexpr std::string_view TITLE_ERROR_PREFIX = "Error reading titles; ";
constexpr std::string_view SITE_FOLDER_MARK = "/360_";
constexpr std::string_view STEREO_SUFFIX = "_STEREO";
// A level-1 request may be served by the stored level-2 file; its records then carry level 2's pictures.
constexpr std::string_view LEVEL_2_FILE_MARK = "3000.";
// Fewer bytes than this after the read mark are left for the next event while the file is still arriving.
constexpr size_t RECORD_LOOKAHEAD = 36;
constexpr int TITLE_DELAY_MS = 500;

// The byte counters are ints and wrap like them.
void AddBytes(int& counter, size_t bytes) {
    counter = static_cast<int>(static_cast<uint32_t>(counter) + static_cast<uint32_t>(bytes));
}

bool IsComplete(const ContentDownload& download) {
    return download.bytesTotal > 0 && download.bytesReported >= download.bytesTotal;
}

// The bytes the owner may read: up to the reported count, never past what the buffer holds or the file's
// total size.
std::string_view ReportedBytes(const ContentDownload& download) {
    size_t end = std::min(download.bytesReported, download.data.size());
    if (download.bytesTotal > 0) end = std::min(end, download.bytesTotal);
    return std::string_view(reinterpret_cast<const char*>(download.data.data()), end);
}

bool IsItemStream(int index) {
    return index == PanoramaViewer::LOGO_PAIR_STREAM || index == PanoramaViewer::VIEW_MASK_STREAM ||
           index == PanoramaViewer::STEREO_BADGE_STREAM;
}

PanoramaTile* TileAt(const std::vector<std::shared_ptr<PanoramaViewer::TileList>>& levels, int level,
                     int index) {
    if (level < 0 || static_cast<size_t>(level) >= levels.size() || !levels[static_cast<size_t>(level)]) {
        return nullptr;
    }
    const PanoramaViewer::TileList& tiles = *levels[static_cast<size_t>(level)];
    if (index < 0 || static_cast<size_t>(index) >= tiles.size()) return nullptr;
    return tiles[static_cast<size_t>(index)].get();
}

// The id of the panorama in a site folder URL: after the last "/360_", without the closing "/" and, for a
// stereo pair, without "_STEREO". Empty when the URL names no site folder.
std::string PanoramaIdOf(const std::optional<std::string>& url, bool stereo) {
    if (!url) return {};
    const size_t mark = url->rfind(SITE_FOLDER_MARK);
    if (mark == std::string::npos) return {};
    std::string id = url->substr(mark + SITE_FOLDER_MARK.size());
    if (id.ends_with('/')) id.pop_back();
    if (stereo && id.ends_with(STEREO_SUFFIX)) id.resize(id.size() - STEREO_SUFFIX.size());
    return id;
}

std::vector<std::string_view> SplitParts(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(';', start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The map page's form of a panorama title: each language part prefixed with the map title's part.
std::string TitleUnderMap(std::string_view entryTitles, std::string_view mapTitle) {
    const std::vector<std::string_view> entry = SplitParts(entryTitles);
    const std::vector<std::string_view> map = SplitParts(mapTitle);
    std::string title;
    for (size_t k = 0; k < entry.size(); ++k) {
        if (k > 0) title += ';';
        if (k < map.size()) {
            title += map[k];
            title += " \u2022 ";
        }
        title += entry[k];
    }
    return title;
}

}  // namespace

void PanoramaViewer::OnSiteStreamData(const DownloadEvent& event) {
    if (event.source == nullptr || event.source->download == nullptr) return;
    ContentDownload& download = *event.source->download;
    if (shell.inMenu || download.ended) return;
    if (download.sessionId != sessionId) {
        // A download of a visit that has ended: count what it brought and close it.
        if (!IsItemStream(download.index)) requestsInFlight = std::max(0, requestsInFlight - 1);
        const size_t reported = ReportedBytes(download).size();
        if (reported > download.bytesConsumed) {
            CountStreamBytes(download, reported - download.bytesConsumed);
            download.bytesConsumed = reported;
        }
        download.ended = true;
        download.Close();
        return;
    }
    if (download.index != LEVEL_FILE_STREAM) {
        ReadCompleteItemStream(download);
        return;
    }
    // The file's end is handled in the event that reads its last byte, once.
    const bool endRead = download.bytesConsumed == download.bytesTotal;
    if (download.level == 0 && download.bytesConsumed == 0 &&
        ReadSiteHeader(download) != HeaderOutcome::Applied) {
        return;
    }
    if (!ReadTileRecords(download)) return;
    if (IsComplete(download) && download.bytesConsumed == download.bytesTotal && !endRead)
        EndLevelFile(download);
}

void PanoramaViewer::ReadCompleteItemStream(ContentDownload& download) {
    // A tile or item file is used once, when it is whole.
    if (!IsComplete(download) || download.bytesConsumed > 0) return;
    const std::string_view bytes = ReportedBytes(download);
    switch (download.index) {
        case LOGO_PAIR_STREAM:
        case STEREO_BADGE_STREAM:
            ReadImagePair(bytes, download.level, download.index);
            CountStreamBytes(download, bytes.size());
            break;
        case VIEW_MASK_STREAM:
            LoadViewMask(std::string(bytes));
            break;
        default: {
            requestsInFlight = std::max(0, requestsInFlight - 1);
            PanoramaTile* tile = TileAt(levels, download.level, download.index);
            if (tile == nullptr) break;
            const size_t level = static_cast<size_t>(download.level);
            if (level >= levelJpegHeaders.size() || !levelJpegHeaders[level]) {
                // Without its level's shared header the picture cannot be made.
                SetTileState(download.level, download.index, -1);
                break;
            }
            // The one copy of the tile's bytes out of the download; every later holder shares it.
            std::string picture;
            picture.reserve(levelJpegHeaders[level]->size() + bytes.size());
            picture.append(*levelJpegHeaders[level]).append(bytes);
            tile->imageBytes = std::make_shared<const std::string>(std::move(picture));
            CallDecodeTile(download.level, download.index, tile->imageBytes);
            (download.isLocal ? tile->localBytes : tile->downloadedBytes) = static_cast<int>(bytes.size());
            break;
        }
    }
    download.bytesConsumed = bytes.size();
}

PanoramaViewer::HeaderOutcome PanoramaViewer::ReadSiteHeader(ContentDownload& download) {
    SiteFormat::DecodedHeader header =
        SiteFormat::DecodeSiteHeader(ReportedBytes(download), IsComplete(download));
    if (header.status == SiteFormat::HeaderStatus::Incomplete) return HeaderOutcome::Incomplete;
    if (header.status == SiteFormat::HeaderStatus::Refused) {
        EndLevelFileWithReadError(download, header.error);
        return HeaderOutcome::Refused;
    }
    TakeHeaderFlags(header.flags);
    const bool assetsAvailable = shell.menu != nullptr && Assets::IsLoaded();
    // A site without a group map keeps no name of an earlier one.
    mapName.reset();
    if (header.flags & SiteFormat::FLAG_USE_HOTSPOTS) TakeMapName(header);
    TakeTitles(header);
    const bool startViewStored = HasStoredStartView(header, download.url);
    if (visit.stereoPanorama) ViewerConfig::stereoShift = header.stereoShift / 100.0;
    const int firstMissing = TakeLevelJpegHeaders(download, header);
    TakeLevelRules(header);
    ApplyStartView(header, startViewStored);
    ResetLevels(visit.firstFullLevel);
    TakeLevelWidths(header);

    BuildTileGrid();
    EnterLevel(level0Width);
    SetUpRenderer();

    StartSiteItems(header.flags, assetsAvailable);
    if (firstMissing >= 0) {
        EndLevelFileWithReadError(
            download, "the file ends before the shared header of level " + std::to_string(firstMissing));
        return HeaderOutcome::Refused;
    }
    return HeaderOutcome::Applied;
}

void PanoramaViewer::TakeHeaderFlags(int32_t flags) {
    loopSound = (flags & SiteFormat::FLAG_LOOP_SOUND) != 0;
    visit.stereoPanorama = (flags & SiteFormat::FLAG_STEREO_PAIR) != 0;
    const int brightness = (flags & SiteFormat::FLAG_DIM_VR_BRIGHTNESS) ? ViewerConfig::VR_BRIGHTNESS_DIM
                                                                        : ViewerConfig::VR_BRIGHTNESS_HIGH;
    if (GpuRenderer::vrMode && brightness != ViewerConfig::vrBrightness) {
        GpuRenderer::SetScreenBrightness(brightness);
    }
    ViewerConfig::vrBrightness = brightness;
    ViewerConfig::lensPreCorrection = (flags & SiteFormat::FLAG_LENS_PRE_CORRECTION) != 0;
    ViewerConfig::forceFullColorTextures = (flags & SiteFormat::FLAG_FULL_COLOR_TEXTURES) != 0;
    // This program always runs from a file location, never from a web server.
    localSource = true;
}

// The group's map. Its name becomes part of a file path and of asset names, so only a safe name is taken.
void PanoramaViewer::TakeMapName(const SiteFormat::DecodedHeader& header) {
    visit.panoId = PanoramaIdOf(siteUrl, visit.stereoPanorama);
    std::string name;
    if (header.mapName) {
        name = SiteFormat::DecodeText(SiteFormat::CodePage::Windows1252, *header.mapName).utf8;
        if (SiteFormat::IsSafeMapName(name)) mapName = name;
    }
    if (!mapName) {
        Log(std::string(READ_ERROR_PREFIX) + "the map name \"" + name + "\" is refused; the site has no map");
    } else if (!visit.mapHotspots) {
        // The installed map is read with or without a menu: a direct start of a group has hotspots too.
        RemoveHotspotSprites();
        if (std::optional<std::string> text = AppResources::ReadDataText(SiteFormat::MapFileName(*mapName))) {
            ParseMapFile(*text);
        }
    } else {
        SelectHotspots();
        UpdateSunFlare();
    }
}

bool PanoramaViewer::HasStoredStartView(const SiteFormat::DecodedHeader& header, const std::string& url) {
    if ((header.flags & SiteFormat::FLAG_START_POS_SAVED) == 0) return false;
    if (std::isfinite(header.fileYaw) && std::isfinite(header.filePitch) && std::isfinite(header.fileFov)) {
        return true;
    }
    Log(std::string(READ_ERROR_PREFIX) + url + ": the stored start view is not finite");
    return false;
}

// A file that ends before one of the shared JPEG headers is cut short: its levels keep no header. The first
// level without one, or -1.
int PanoramaViewer::TakeLevelJpegHeaders(ContentDownload& download, SiteFormat::DecodedHeader& header) {
    const auto missing = std::find(header.levelHeaders.begin(), header.levelHeaders.end(), std::nullopt);
    const int firstMissing =
        missing == header.levelHeaders.end() ? -1 : static_cast<int>(missing - header.levelHeaders.begin());
    levelJpegHeaders = std::move(header.levelHeaders);
    CountStreamBytes(download, header.size);
    download.bytesConsumed = header.size;
    return firstMissing;
}

void PanoramaViewer::TakeLevelRules(const SiteFormat::DecodedHeader& header) {
    levelCount = header.levelCount;
    fileStartLevel = header.startLevel;
    visit.firstFullLevel =
        SiteFormat::FirstFullLevel(header.startLevel, header.levelCount, shell.limitToLevel1);
    if (shell.limitToLevel1) levelCount = std::min(levelCount, 2);
    currentLevel = 0;
    targetLevel = 0;
    shownLevel = std::min(shownLevel, levelCount - 1);
    levels.clear();
    for (int level = 0; level < levelCount; ++level) levels.push_back(std::make_shared<TileList>());
    levelBuilt.assign(static_cast<size_t>(levelCount), false);
    levelSkipped.assign(static_cast<size_t>(levelCount), false);
    levelStats.assign(static_cast<size_t>(levelCount), LevelLoadStats{});
}

// The stored start view, or the arrival view of a hotspot jump.
void PanoramaViewer::ApplyStartView(const SiteFormat::DecodedHeader& header, bool startViewStored) {
    double yaw = 0;
    double pitch = 0;
    double fov = FOV_DEFAULT;
    if (visit.pendingArrivalFov == 0) {
        if (startViewStored) {
            yaw = header.fileYaw - 2;
            pitch = header.filePitch;
            if (header.fileFov > 0) fov = header.fileFov;
        }
    } else {
        yaw = visit.pendingArrivalYaw;
        pitch = visit.pendingArrivalPitch;
        if (!keepFovOnArrival && jumpToFov != 0) fov = jumpToFov;
    }
    yawTarget = yawSmoothed = shell.viewYaw = savedYaw = yaw;
    pitchTarget = pitchSmoothed = shell.viewPitch = savedPitch = pitch;
    fovTarget = fovSmoothed = shell.viewFov = savedFov = fov;
    startViewApplied = true;
    SetScriptView(std::exchange(pendingScriptView, ScriptView{}));
}

// The widths and the levels fetched whole. The header's guards bound them: 48 x 4096 x 2^9 fits an int.
void PanoramaViewer::TakeLevelWidths(const SiteFormat::DecodedHeader& header) {
    level0Width = header.numSegments * header.tilePixels;
    startWidth = level0Width << fileStartLevel;
    maxWidth = level0Width << (levelCount - 1);
    visit.wholeLevelCount = SiteFormat::WholeLevelCount(level0Width, fileStartLevel);
    GpuRenderer::segmentCount = header.numSegments;
}

// The titles joined with ";" in their language order; a title that cannot be read keeps its place empty.
void PanoramaViewer::TakeTitles(const SiteFormat::DecodedHeader& header) {
    titleCount = static_cast<int>(header.titles.size());
    std::string title;
    for (size_t i = 0; i < header.titles.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        if (!header.titles[i]) {
            Log(std::string(TITLE_ERROR_PREFIX) + "title " + number + " has a length byte of 128 or more");
            continue;
        }
        const SiteFormat::DecodedText text =
            SiteFormat::DecodeText(SiteFormat::TitleCodePage(static_cast<int>(i)), *header.titles[i]);
        if (text.undefinedBytes > 0) {
            Log(std::string(TITLE_ERROR_PREFIX) + "title " + number + " holds " +
                std::to_string(text.undefinedBytes) + " bytes that its code page does not define");
        }
        if (i > 0) title += ';';
        title += text.utf8;
    }
    siteTitle = std::move(title);
    if (mapMode && visit.panoId) {
        for (const PanoramaEntry& entry : visit.mapSites) {
            if (entry.panoramaId == visit.panoId && entry.titles) {
                siteTitle = TitleUnderMap(*entry.titles, mapTitle.value_or(""));
                break;
            }
        }
    }
}

// Start logo, stereo badge, sound and view mask: from the asset package when it carries them, else from the
// site folder.
void PanoramaViewer::StartSiteItems(int32_t flags, bool assetsAvailable) {
    if ((flags & SiteFormat::FLAG_LOGO_SAVED) && !GpuRenderer::vrMode) {
        if (!HasStartLogo()) {
            std::optional<std::string> block;
            if (assetsAvailable && mapName) block = Assets::GetByteArray(SiteFormat::LogoBlockName(*mapName));
            if (block)
                ReadImagePair(*block, 0, LOGO_PAIR_STREAM);
            else
                CallRequestItemFile(LOGO_PAIR_STREAM);
        }
    } else {
        RemoveStartLogo();
    }
    stereoBadgeFlag = (flags & SiteFormat::FLAG_STEREO_BADGE) != 0;
    if (stereoBadgeFlag || (flags & SiteFormat::FLAG_STEREO_PAIR)) {
        if (!visit.stereoBadge) {
            std::optional<std::string> block;
            if (assetsAvailable) block = Assets::GetByteArray(SiteFormat::STEREO_LOGO_BLOCK);
            if (block)
                ReadImagePair(*block, 0, STEREO_BADGE_STREAM);
            else
                CallRequestItemFile(STEREO_BADGE_STREAM);
        }
    } else if (visit.stereoBadge) {
        RemoveStereoBadge();
    }
    if (flags & SiteFormat::FLAG_SOUND_SAVED) StartSiteSound();
    if (desktopContextMenu) desktopContextMenu->hasSound = soundChannel != nullptr;
    if (flags & SiteFormat::FLAG_MASK_SAVED) {
        std::optional<std::string> block;
        if (assetsAvailable && mapName) block = Assets::GetByteArray(SiteFormat::MaskBlockName(*mapName));
        if (block)
            LoadViewMask(*block);
        else
            CallRequestItemFile(VIEW_MASK_STREAM);
    }
}

bool PanoramaViewer::ReadTileRecords(ContentDownload& download) {
    const std::string_view bytes = ReportedBytes(download);
    const bool complete = IsComplete(download);
    // The shared header the records of this file are assembled with, when the level has one.
    int headerLevel = download.level;
    if (download.level == 1 && download.url.find(LEVEL_2_FILE_MARK) != std::string::npos) headerLevel = 2;
    std::string_view sharedHeader;
    const bool assembled = headerLevel >= 0 && static_cast<size_t>(headerLevel) < levelJpegHeaders.size() &&
                           levelJpegHeaders[static_cast<size_t>(headerLevel)].has_value();
    if (assembled) sharedHeader = *levelJpegHeaders[static_cast<size_t>(headerLevel)];

    while (download.bytesConsumed <= bytes.size()) {
        const size_t rest = bytes.size() - download.bytesConsumed;
        // Once the file is whole, every record that is left is read, however short.
        if (!(rest > RECORD_LOOKAHEAD || (complete && rest >= SiteFormat::TILE_RECORD_HEAD))) break;
        LittleEndianReader reader(bytes, download.bytesConsumed);
        const int32_t index = *reader.ReadInt32();
        const int32_t size = *reader.ReadInt32();
        const std::string at = " at byte " + std::to_string(download.bytesConsumed);
        if (size < 0) {
            EndLevelFileWithReadError(download, "the record of tile " + std::to_string(index) + at +
                                                    " has the negative size " + std::to_string(size));
            return false;
        }
        if (static_cast<size_t>(size) > rest - SiteFormat::TILE_RECORD_HEAD) {
            if (!complete) break;  // read again from its head when more has arrived
            EndLevelFileWithReadError(download, "the record of tile " + std::to_string(index) + at +
                                                    " claims " + std::to_string(size) + " bytes, " +
                                                    std::to_string(rest - SiteFormat::TILE_RECORD_HEAD) +
                                                    " remain");
            return false;
        }
        if (assembled) {
            TakeTileRecord(download, index,
                           bytes.substr(download.bytesConsumed + SiteFormat::TILE_RECORD_HEAD, size),
                           sharedHeader);
        }
        download.bytesConsumed += SiteFormat::TILE_RECORD_HEAD + static_cast<size_t>(size);
    }
    if (complete && download.bytesConsumed != download.bytesTotal) {
        const std::string reason =
            bytes.size() < download.bytesTotal
                ? "the file holds " + std::to_string(bytes.size()) + " of its " +
                      std::to_string(download.bytesTotal) + " bytes"
                : std::to_string(bytes.size() - download.bytesConsumed) + " bytes at its end form no record";
        EndLevelFileWithReadError(download, reason);
        return false;
    }
    return true;
}

void PanoramaViewer::TakeTileRecord(ContentDownload& download, int index, std::string_view body,
                                    std::string_view sharedHeader) {
    const int level = download.level;
    PanoramaTile* tile = TileAt(levels, level, index);
    if (tile == nullptr) return;  // not a tile of this level
    // The one copy of the tile's bytes out of the download; the record, the renderer and the decoder share
    // it.
    std::string picture;
    picture.reserve(sharedHeader.size() + body.size());
    picture.append(sharedHeader).append(body);
    tile->imageBytes = std::make_shared<const std::string>(std::move(picture));
    if (decodeImmediately) {
        CallDecodeTile(level, index, tile->imageBytes);
    } else {
        tile->bytesReceived = true;
        tile->wanted = false;
        if (shell.gpuActive) GpuRenderer::SetTileBytes(level, GpuRenderer::TileSlot(index), tile->imageBytes);
        SetTileState(level, index, 0);
    }
    const auto recordSize = static_cast<int>(SiteFormat::TILE_RECORD_HEAD + body.size());
    (download.isLocal ? tile->localBytes : tile->downloadedBytes) = recordSize;
}

void PanoramaViewer::CountStreamBytes(const ContentDownload& download, size_t bytes) {
    AddBytes(download.isLocal ? bytesLocal : visit.bytesDownloaded, bytes);
}

void PanoramaViewer::LowerLevelFileCounters() {
    requestsInFlight = std::max(0, requestsInFlight - 1);
    if (levelFilesInFlight > 0) --levelFilesInFlight;
}

void PanoramaViewer::EndLevelFile(ContentDownload& download) {
    LowerLevelFileCounters();
    if (download.level == 0 && !startedInMenu && !previewMode) {
        BuildTitleBar();
        titleShowTime = FrameClock::state.now + TITLE_DELAY_MS;
    }
}

void PanoramaViewer::EndLevelFileWithReadError(ContentDownload& download, const std::string& reason) {
    loadErrorTime = FrameClock::state.now;
    siteStreamState = DownloadState::ERROR_READ;
    LogLevelFileShort(download, reason, FailUndeliveredTiles(download.level));
    LowerLevelFileCounters();
    // Its complete or error event must not lower the counters again.
    download.ended = true;
    download.Close();
}

int PanoramaViewer::FailUndeliveredTiles(int level) {
    const TileList* tiles = LevelList(level);
    if (tiles == nullptr) return 0;
    int missing = 0;
    for (size_t i = 0; i < tiles->size(); ++i) {
        const PanoramaTile& tile = *(*tiles)[i];
        if (tile.bytesReceived || tile.imageBytes) continue;
        ++missing;
        const int index = static_cast<int>(i);
        SetTileState(level, index, -1);
        // The renderer counts the tile as done for its group at once, whatever level is shown.
        if (shell.gpuActive) GpuRenderer::SetTileState(level, GpuRenderer::TileSlot(index), -1);
    }
    return missing;
}

void PanoramaViewer::LogLevelFileShort(const ContentDownload& download, const std::string& reason,
                                       int missing) {
    const TileList* tiles = LevelList(download.level);
    const std::string read = std::to_string(download.bytesReported) + " bytes read";
    if (tiles == nullptr || tiles->empty()) {
        Log(std::string(READ_ERROR_PREFIX) + download.url + ": the site header is missing (" + reason +
            "), " + read);
        return;
    }
    Log(std::string(READ_ERROR_PREFIX) + download.url + ": " + reason + "; " + read + ", " +
        std::to_string(missing) + " of " + std::to_string(tiles->size()) + " tiles missing");
}

void PanoramaViewer::EnterLevel(double width) {
    levelWidth = width;
    const int segments = GpuRenderer::segmentCount;
    tilePixels = segments > 0 ? static_cast<int>(width / segments) : 0;
    if (currentLevelTiles) {
        for (const std::shared_ptr<PanoramaTile>& tile : *currentLevelTiles) {
            if (tile->wanted && !tile->busy) tile->wanted = false;
        }
    }
    if (currentLevel < 0 || static_cast<size_t>(currentLevel) >= levels.size()) {
        currentLevelTiles = nullptr;
        return;
    }
    const auto level = static_cast<size_t>(currentLevel);
    currentLevelTiles = levels[level];
    decodeImmediately = currentLevel < visit.wholeLevelCount;
    if (level >= levelBuilt.size() || levelBuilt[level]) return;
    CallScheduleTiles(currentLevelTiles);
    levelBuilt[level] = true;
    const bool noTileShown = level >= levelStats.size() || levelStats[level].tilesDone == 0;
    const bool comesWhole =
        (localSource && (currentLevel < visit.wholeLevelCount || currentLevel == visit.firstFullLevel)) ||
        width == level0Width || (shell.viewYaw == 0 && shell.viewPitch == 0);
    if (currentLevel != 0 && noTileShown && comesWhole) CallRequestLevelFile(currentLevel);
}

void PanoramaViewer::ReadImagePair(std::string_view bytes, int level, int item) {
    const SiteFormat::ImagePair pair = SiteFormat::DecodeImagePair(bytes);
    const int colorItem =
        item == LOGO_PAIR_STREAM ? SiteFormat::LOGO_COLOR_PICTURE : SiteFormat::BADGE_COLOR_PICTURE;
    if (!pair.pictures.empty())
        CallDecodeTile(level, colorItem, std::make_shared<const std::string>(pair.pictures[0]));
    if (pair.pictures.size() > 1)
        CallDecodeTile(level, item, std::make_shared<const std::string>(pair.pictures[1]));
    if (!pair.error.empty()) {
        Log("Unable to read index " + std::to_string(item) + " from level " + std::to_string(level) + ": " +
            pair.error);
    }
}

void PanoramaViewer::CallDecodeTile(int level, int index, const TileBytes& picture) {
    if (visit.calls.decodeTile)
        visit.calls.decodeTile(level, index, picture);
    else
        DecodeTile(level, index, picture);
}

void PanoramaViewer::CallScheduleTiles(const std::shared_ptr<TileList>& tiles) {
    if (visit.calls.scheduleTiles)
        (void)visit.calls.scheduleTiles(tiles);
    else
        (void)ScheduleTiles(tiles);
}

void PanoramaViewer::CallRequestLevelFile(int level) {
    if (visit.calls.requestLevelFile)
        visit.calls.requestLevelFile(level);
    else
        RequestLevelFile(level);
}

void PanoramaViewer::CallRequestItemFile(int item) {
    if (visit.calls.requestItemFile)
        visit.calls.requestItemFile(item);
    else
        RequestItemFile(item);
}
