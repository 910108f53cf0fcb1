// The thumbnail of a menu item: its source (the asset package, the installed "data/" folder, the storage
// places, then the content servers with fail-over), the read or download, the decode, the stored copy of a
// fetched picture, the release and the crop of large pictures.
#include <algorithm>
#include <filesystem>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/ContentStorage.h"
#include "content/FrameClock.h"
#include "menu/MenuItem.h"
#include "platform/file_read_async.h"
#include "platform/file_write_async.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/system_info.h"
#include "ui/Assets.h"

namespace {

// Stands in a content URL where the host goes. RequestThumbnail fills it in, and its presence in
// url decides whether a failure moves on to another host and whether a retry has to wait.
constexpr std::string_view SERVER_PLACEHOLDER = "<SERVER>";

bool HoldsServer(const std::optional<std::string>& url) {
    return url && url->find(SERVER_PLACEHOLDER) != std::string::npos;
}

// A local picture of a "tn" folder, which has a larger "tn-rect" version.
bool IsLocalSmallThumbnail(const std::optional<std::string>& url) {
    // TryRectThumbnail relies on "/tn/" being present, since replacing at npos would throw.
    // Excluding "/tn-rect/" keeps a failed larger picture from asking for itself again.
    return url && !HoldsServer(url) && url->find("/tn/") != std::string::npos &&
           url->find("/tn-rect/") == std::string::npos;
}

bool Exists(const std::filesystem::path& path) {
    // The error_code overload does not throw, so a path that cannot be examined counts as absent.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::string FileUrl(const std::filesystem::path& path) {
    return "file://" + path.generic_string();
}

bool IsRemote(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// A URL read from a file: "file://" URLs by their path, relative ones below the application folder.
std::filesystem::path FilePathOf(std::string_view url) {
    if (url.starts_with("file://")) return std::filesystem::path(std::string(url.substr(7)));
    using platform::fs::Root;
    const std::filesystem::path base =
        platform::fs::HasRoot(Root::App) ? platform::fs::RootPath(Root::App) : std::filesystem::path();
    // Without an application root the base is empty and the path is relative to the working
    // directory.
    return base / std::string(url);
}

int NowMs() {
    return FrameClock::state.now;
}

}  // namespace

void MenuItem::LoadThumbnail(const Assets* assets, const std::optional<std::string>&,
                             const std::string& contentBase, MenuScreen* requester) {
    // The deepest first descendant: a site shows its first panorama's picture.
    std::string id = itemId;
    // Follows the first child at each step until a list is empty, so an item without children
    // keeps its own id.
    for (const MenuList* list = items; list != nullptr && !list->empty(); list = list->front()->items) {
        id = list->front()->itemId;
    }
    if (!iconName.empty()) {
        const bool hd = hdThumbnails && itemId.empty();
        const std::string path = "tn-main/" + iconName + (hd ? "-hd" : "") + ".jpg";
        relativePath = path;
        if (assets != nullptr) {
            // A packaged icon arrives as a finished bitmap, so it skips the byte buffer and the
            // decoder and the load ends here. Otherwise the same picture is sought as a file or on
            // a server.
            thumbnail = Assets::GetBitmap(hd ? iconName + "_hd" : iconName);
            if (thumbnail) {
                needsTileRedraw = true;
                thumbnailLoaded = true;
                thumbnailWanted = false;
                return;
            }
        }
        LoadThumbnailFrom(std::nullopt, contentBase, path, requester);
        return;
    }
    const std::string path = "tn/360_" + id + ".jpg";
    relativePath = path;
    std::optional<std::string> prefix;
    // Bytes kept from an earlier load are not fetched again. New ones must be marked complete,
    // because LoadThumbnailFrom takes a buffer without that mark for a transfer still running.
    if (!thumbBytes && assets != nullptr) {
        prefix = std::string();
        if (auto bytes = Assets::GetByteArray(id)) {
            thumbBytes.emplace(bytes->begin(), bytes->end());
            bytesComplete = true;
        }
    }
    LoadThumbnailFrom(prefix, contentBase, path, requester);
}

void MenuItem::LoadThumbnailFrom(const std::optional<std::string>& prefix,
                                 const std::optional<std::string>& contentBase,
                                 const std::optional<std::string>& path, MenuScreen* requester) {
    thumbnailWanted = false;
    if (thumbnailLoaded) return;
    // The buffer and the loader together tell the load's stage: no buffer is idle, an incomplete
    // one is a transfer under way, and a set loader is a decode running or failed. In the last two
    // cases nothing new starts; the step is just marked pending.
    if ((thumbBytes && !bytesComplete) || thumbnailLoader) {
        loadStepPending = true;
        return;
    }
    menu = requester;
    // Chooses a source only when no bytes are held. The installed file comes first, then a storage
    // place, then the content base.
    if (!thumbBytes && path) {
        relativePath = *path;
        localFile.reset();
        saveAfterLoad = false;
        if (readPathDirectly) {
            // Already a URL: no data-folder or storage lookup, which would refuse it.
            url = *path;
        } else {
            using platform::fs::Root;
            if (platform::fs::HasRoot(Root::App)) {
                const std::filesystem::path installed = platform::fs::RootPath(Root::App) / "data" / *path;
                if (Exists(installed)) localFile = installed;
            }
            if (!localFile) localFile = ContentStorage::ResolveContentFile(*path, 0, false);
            // A resolved path with no file behind it stays in localFile: it becomes the place
            // where StoreThumbnail writes the downloaded picture.
            if (localFile && Exists(*localFile)) {
                url = FileUrl(*localFile);
            } else if (!contentBase || contentBase->empty()) {
                url = prefix.value_or(std::string()) + *path;
            } else {
                url = *contentBase + *path;
                saveAfterLoad = true;
            }
        }
        readPathDirectly = false;
    }
    // Complete bytes, whether from the asset package, a finished transfer or an earlier showing,
    // go straight to the decoder.
    if (thumbBytes) {
        DecodeThumbnail();
        return;
    }
    if (!url) return;
    // A failed round at 20000 ms holds back remote requests until 25000 ms; local reads do not
    // wait. Returning before the buffer is made leaves the item idle, so a later call can try
    // again.
    if (IsRemote(*url) && retryNotBefore && NowMs() < *retryNotBefore) return;
    bytesComplete = false;
    loadingUrl = url;
    // The empty buffer with bytesComplete false marks the transfer as running and stops a second
    // call from starting another.
    thumbBytes.emplace();
    if (localFile && Exists(*localFile)) {
        StartRead(*localFile);
    } else if (!IsRemote(*url)) {
        StartRead(FilePathOf(*url));
    } else {
        stream = std::make_shared<platform::UrlStream>();
        // The handlers capture a raw this pointer. The item alone owns life, so once the item is
        // gone the lock fails and they do nothing.
        const std::weak_ptr<int> alive = life;
        platform::UrlStream::Handlers handlers;
        handlers.progress = [this, alive](uint64_t, uint64_t) {
            if (alive.lock()) OnThumbnailProgress();
        };
        handlers.complete = [this, alive] {
            if (alive.lock()) OnThumbnailComplete();
        };
        handlers.ioError = [this, alive](const std::string& text) {
            if (alive.lock()) OnThumbnailIoError(text);
        };
        handlers.securityError = [this, alive](const std::string& text) {
            if (alive.lock()) EndDownload(text);
        };
        handlers.poll = [this, alive] {
            if (!alive.lock()) return;
            // Measures silence since the last bytes or request, not total time, so a slow download
            // that keeps delivering is not cut off.
            if (NowMs() - lastActivityMs > ContentDownload::SERVER_TIMEOUT * 1000) {
                OnThumbnailIoError("no answer within " +
                                   std::to_string(static_cast<int>(ContentDownload::SERVER_TIMEOUT)) + " s");
            }
        };
        stream->SetHandlers(std::move(handlers));
        RequestThumbnail();
    }
}

void MenuItem::StartRead(const std::filesystem::path& file) {
    // The slot never receives a value here; its identity is what counts. The item holds the
    // lasting reference, so dropping or replacing fileStream makes an older read's answer fail the
    // test below before any member is changed.
    auto slot = std::make_shared<std::optional<platform::fs::ReadResult>>();
    fileStream = slot;
    loadStepPending = true;
    const std::weak_ptr<std::optional<platform::fs::ReadResult>> weak = slot;
    platform::fs::ReadFileAsync(file, [this, weak](platform::fs::ReadResult&& result) {
        // A released or destroyed item has dropped the slot: the read is abandoned.
        const auto held = weak.lock();
        if (!held || held != fileStream) return;
        OnThumbnailFileRead(std::move(result));
    });
}

void MenuItem::RequestThumbnail() {
    // An item that has not yet picked a host begins with the shared preferred one, so it benefits
    // from failures other items have met.
    if (serverIndex == -1) serverIndex = preferredServerIndex;
    const auto& hosts = ContentDownload::state.serverHosts;
    std::optional<std::string> failure;
    requestUrl = url;
    if (HoldsServer(url)) {
        if (hosts.empty()) {
            failure = "no content host configured";
        } else {
            // Brings any index into range, also after the host list has changed or for a negative
            // value: with 3 hosts, 5 becomes 2 and -2 becomes 1.
            serverIndex = ((serverIndex % static_cast<int>(hosts.size())) + static_cast<int>(hosts.size())) %
                          static_cast<int>(hosts.size());
            requestUrl->replace(requestUrl->find(SERVER_PLACEHOLDER), SERVER_PLACEHOLDER.size(),
                                hosts[static_cast<size_t>(serverIndex)]);
        }
    }
    // Every attempt starts empty: a cut-off answer never precedes the next host's bytes.
    thumbBytes.emplace();
    lastActivityMs = NowMs();
    if (!failure) {
        failure = stream->Load(PanoramaViewer::MakeRequestWithReferer(*requestUrl));
    }
    // A request refused at once drops the stream and the buffer, which makes the item idle again
    // instead of leaving it marked as loading.
    if (!failure) return;
    loadError = "Unable to load requested URL " + url.value_or("") + *failure;
    Log(*loadError);
    stream->Close();
    stream.reset();
    thumbBytes.reset();
}

void MenuItem::OnThumbnailProgress() {
    if (!stream || !thumbBytes) return;
    lastActivityMs = NowMs();
    stream->ReadBytes(*thumbBytes);
    // Checking during the transfer stops a large body early. The error path may restart the
    // request or drop the stream, so nothing may use either after this call.
    if (thumbBytes->size() > MAX_THUMBNAIL_BYTES) OnThumbnailIoError("thumbnail larger than 4 MiB");
}

void MenuItem::OnThumbnailComplete() {
    if (!stream) return;
    if (thumbBytes) stream->ReadBytes(*thumbBytes);
    // The last read can itself pass the limit, so the size is tested once more before the bytes
    // count as complete.
    if (thumbBytes && thumbBytes->size() > MAX_THUMBNAIL_BYTES) {
        OnThumbnailIoError("thumbnail larger than 4 MiB");
        return;
    }
    stream->Close();
    stream.reset();
    bytesComplete = true;
    // With a tile on hand the decode starts now; without one the complete bytes wait, and the next
    // LoadThumbnailFrom call decodes them.
    if (tileView) {
        DecodeThumbnail();
    } else {
        loadStepPending = true;
    }
}

void MenuItem::OnThumbnailFileRead(platform::fs::ReadResult&& result) {
    fileStream.reset();
    if (!result.Ok()) {
        loadError = result.message;
        // Dropping the buffer returns the item to idle; left in place, it would look like a read
        // that never ends.
        thumbBytes.reset();
        loadStepPending = false;
        if (IsLocalSmallThumbnail(loadingUrl)) {
            loadError.reset();
            TryRectThumbnail();
        }
        return;
    }
    thumbBytes.emplace(result.bytes.begin(), result.bytes.end());
    bytesComplete = true;
    if (tileView) {
        DecodeThumbnail();
    } else {
        loadStepPending = true;
    }
}

void MenuItem::OnThumbnailIoError(const std::string& text) {
    const int hostCount = static_cast<int>(ContentDownload::state.serverHosts.size());
    // Tries the hosts in a ring. With 3 hosts, starting at index 1 with no attempts counted,
    // failures lead to 2, then 0, and the third ends the download. The shared preference moves
    // along, so other items start at the next host too.
    if (HoldsServer(url) && hostCount > 0) {
        serverAttempts += 1;
        serverIndex = (serverIndex + 1) % hostCount;
        preferredServerIndex = serverIndex;
        if (serverAttempts < hostCount) {
            RequestThumbnail();
            return;
        }
    }
    EndDownload(text);
}

void MenuItem::EndDownload(const std::string& text) {
    loadError = text;
    if (stream) stream->Close();
    stream.reset();
    thumbBytes.reset();
    // The wait applies to URLs with a host placeholder, after the round of hosts has ended.
    if (HoldsServer(url)) retryNotBefore = NowMs() + RETRY_SPACING_MS;
    if (IsLocalSmallThumbnail(loadingUrl)) {
        loadError.reset();
        TryRectThumbnail();
    }
}

void MenuItem::DecodeThumbnail() {
    loadStepPending = false;
    if (!thumbBytes || thumbBytes->empty()) {
        // Empty bytes would never decode and keep the menu waiting.
        OnThumbnailDecodeError("empty thumbnail");
        return;
    }
    auto slot = std::make_shared<std::optional<platform::DecodedImage>>();
    thumbnailLoader = slot;
    thumbnailDecoding = true;
    // The bytes are stored only once they decode, so an error page is never kept as a thumbnail.
    storeAfterDecode = saveAfterLoad && localFile.has_value();
    // A separate copy, because thumbBytes may be dropped or replaced before the decoder answers.
    if (storeAfterDecode) bytesToStore = *thumbBytes;
    // Cleared so that decoding the same kept bytes again after a release does not write the file a
    // second time.
    saveAfterLoad = false;
    const std::weak_ptr<int> alive = life;
    const std::weak_ptr<std::optional<platform::DecodedImage>> weak = slot;
    platform::ImageDecoder::Submit(
        *thumbBytes,
        [this, alive, weak](platform::DecodedImage&& result) {
            // Two checks with different meanings: alive says the item still exists, current says
            // this decode is still the one it waits for.
            if (!alive.lock()) return;
            const auto held = weak.lock();
            const bool current = held && held == thumbnailLoader;
            if (result.Ok()) {
                // Comes before the check for current, so a picture released during its decode is
                // still stored.
                if (storeAfterDecode) StoreThumbnail();
                if (current) {
                    OnThumbnailDecoded(std::move(result.bitmap));
                } else if (!thumbnailLoader) {
                    // The decoding flag is cleared only when no loader has taken over; otherwise
                    // it belongs to the newer one.
                    thumbnailDecoding = false;
                }
            } else if (current) {
                OnThumbnailDecodeError(result.error);
            } else if (!thumbnailLoader) {
                thumbnailDecoding = false;
            }
        },
        platform::ImageDecoder::NO_GENERATION,
        platform::ImageLimits{MAX_THUMBNAIL_SIDE, MAX_THUMBNAIL_SIDE,
                              int64_t{MAX_THUMBNAIL_SIDE} * MAX_THUMBNAIL_SIDE});
}

void MenuItem::StoreThumbnail() {
    storeAfterDecode = false;
    std::vector<uint8_t> bytes = std::move(bytesToStore);
    // A moved-from vector has an unspecified content, so it is emptied explicitly.
    bytesToStore.clear();
    if (!localFile) return;
    // The write runs on the writer thread; its answer comes back on the frame thread, maybe after the item.
    const std::filesystem::path first = *localFile;
    const std::optional<std::string> relative = relativePath;
    const std::weak_ptr<int> alive = life;
    platform::fs::WriteFileAsync(
        first, std::move(bytes),
        [this, alive, first, relative](platform::fs::WriteResult&& written, std::vector<uint8_t>&& returned) {
            if (written.Ok()) return;
            Log("error saving " + FileUrl(first));
            if (!relative) return;
            // After a failed write the place is resolved anew and the bytes handed back by the
            // writer are used for one more attempt, whose result is ignored. Path and bytes are
            // held by the callback, so this works without the item; just updating localFile needs
            // it alive.
            const auto second = ContentStorage::ResolveContentFile(*relative, 0, false);
            if (!second) return;
            if (alive.lock()) localFile = second;
            Log("saving (2) " + FileUrl(*second));
            platform::fs::WriteFileAsync(*second, std::move(returned),
                                         [](platform::fs::WriteResult&&, std::vector<uint8_t>&&) {});
        });
}

void MenuItem::OnThumbnailDecoded(platform::Bitmap&& picture) {
    thumbnailDecoding = false;
    if (!thumbnailLoader) return;
    needsTileRedraw = true;
    thumbnailLoaded = true;
    thumbnailWanted = false;
    // A picture 512 or more high is kept as the source for panning and zooming and shown as a 200
    // x 200 crop; one of 511 is shown whole.
    if (picture.Height() >= CROP_SOURCE_MIN_HEIGHT) {
        cropSource = std::move(picture);
        thumbnail.reset();
        RecropThumbnail();
    } else {
        thumbnail = std::move(picture);
    }
    thumbnailLoader = nullptr;
}

void MenuItem::OnThumbnailDecodeError(const std::string& text) {
    loadError = text;
    thumbBytes.reset();
    thumbnailDecoding = false;
    // The loader stays set: no further load of this item starts before its release.
    if (!thumbnailLoader) thumbnailLoader = std::make_shared<std::optional<platform::DecodedImage>>();
}

void MenuItem::ReleaseThumbnail() {
    thumbnailLoader = nullptr;
    // A read under way is abandoned, and its partial buffer with it, so the next load chooses again.
    if (fileStream && thumbBytes && !bytesComplete) thumbBytes.reset();
    fileStream = nullptr;
    thumbnailLoaded = false;
    loadStepPending = false;
    thumbnail.reset();
    // One kept source per item ever shown would grow without bound; the next decode makes it again.
    cropSource.reset();
}

std::optional<platform::Bitmap> MenuItem::CropThumbnail(int w, int h) const {
    if (!cropSource || cropSource->Width() < 1 || w < 1 || h < 1) return std::nullopt;
    const double sourceWidth = cropSource->Width();
    const double sourceHeight = cropSource->Height();
    // At zoom 1 a 512 x 512 source and w = 200 give s of about 0.588, so 340 source pixels are
    // visible and ox is 86. Pan 0 shows the left edge, 1 the centre and 2 the right edge, at
    // offset 172. At the minimum zoom the whole source width fits.
    const double s = cropZoom * (w / MIN_CROP_ZOOM) / sourceWidth;
    const double ox = (sourceWidth - w / s) / 2;
    const double oy = (sourceHeight - h / s) / 2;
    platform::Bitmap crop(w, h);
    // Opaque black remains wherever the scaled source does not cover the crop, for instance above
    // and below a wide picture.
    crop.Fill(0xFF000000);
    {
        platform::Canvas canvas(crop);
        // Scaling first means the offsets in the next call are in source pixels.
        canvas.Scale(s, s);
        canvas.DrawBitmap(*cropSource, -ox * cropPanX, -oy * cropPanY);
    }
    return crop;
}

void MenuItem::RecropThumbnail() {
    if (cropSource) {
        thumbnail = CropThumbnail(CROP_SIZE, CROP_SIZE);
    } else if (IsLocalSmallThumbnail(loadingUrl)) {
        TryRectThumbnail();
    }
}

void MenuItem::TryRectThumbnail() {
    if (platform::SystemInfo::OsName().find("Windows") == std::string::npos || !loadingUrl) return;
    std::string rect = *loadingUrl;
    rect.replace(rect.find("/tn/"), 4, "/tn-rect/");
    // The release clears the loaded flag and the loader, either of which would stop the new load.
    // It keeps complete bytes, so they are dropped separately; otherwise the small picture would
    // be decoded again.
    ReleaseThumbnail();
    thumbBytes.reset();
    readPathDirectly = true;
    LoadThumbnailFrom(std::string(), std::nullopt, rect, menu);
}

void MenuItem::SetCrop(double& field, double value) {
    field = value;
    RecropThumbnail();
    needsTileRedraw = true;
}

void MenuItem::PanCropLeft() {
    // Dividing by the zoom keeps the step fine when magnified: 0.01 at zoom 1, 0.005 at zoom 2.
    // Both pans stay within 0 to 2.
    SetCrop(cropPanX, std::max(0.0, cropPanX - CROP_PAN_STEP / cropZoom));
}

void MenuItem::PanCropRight() {
    SetCrop(cropPanX, std::min(2.0, cropPanX + CROP_PAN_STEP / cropZoom));
}

void MenuItem::PanCropUp() {
    SetCrop(cropPanY, std::max(0.0, cropPanY - CROP_PAN_STEP / cropZoom));
}

void MenuItem::PanCropDown() {
    SetCrop(cropPanY, std::min(2.0, cropPanY + CROP_PAN_STEP / cropZoom));
}

void MenuItem::ZoomCropIn() {
    SetCrop(cropZoom, cropZoom + 0.025);
}

void MenuItem::ZoomCropOut() {
    // From zoom 1 the fourteenth step reaches the floor: 0.675 would become 0.65 and is held at
    // 0.6640625.
    SetCrop(cropZoom, std::max(MIN_CROP_ZOOM, cropZoom - 0.025));
}

void MenuItem::ResetCropZoom() {
    // The pan values stay as they are.
    SetCrop(cropZoom, 1);
}
