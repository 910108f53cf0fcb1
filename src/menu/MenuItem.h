#pragma once
// MenuItem: one node of the menu tree (root entry, category, country, city, site, panorama, viewer, viewer
// parameter or command) and at the same time the state of the tile that shows it: texts, children, cell,
// content URL, stored state and thumbnail. The catalogue makes and owns every item; everything else, the
// children lists included, holds plain non-owning pointers, because the tree is a shared graph (a site sits
// under its category, its city and its country at once).
//
// MenuLevel: one saved level of the menu's navigation stack, what the menu restores when the user comes back.

#include "platform/filesystem.h"
#include "platform/graphics2d.h"
#include "platform/image_decoder.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Assets;
class GpuSprite;
class MenuItem;
class MenuScreen;
namespace platform {
class UrlStream;
}

// A list of items that the catalogue owns; the pointers never own.
using MenuList = std::vector<MenuItem*>;

class MenuItem {
public:
    static constexpr std::string_view TEXT_INSIDE = "inside";  // text on a rounded button, no picture
    static constexpr std::string_view TEXT_UNDER = "under";    // picture with its title below

    static constexpr int CROP_SIZE = 200;                 // the cropped thumbnail, square
    static constexpr int CROP_SOURCE_MIN_HEIGHT = 512;    // pictures this high or more become crop sources
    static constexpr double MIN_CROP_ZOOM = 340.0 / 512;  // 0.6640625
    static constexpr double CROP_PAN_STEP = 2.0 / 200;    // 0.01 on both axes

    struct State {
        bool hdThumbnails = false;     // the menu window's shorter side is 1000 pixels or more
        int preferredServerIndex = 0;  // the host the next thumbnail download starts with
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() { state.Reset(); }
    static inline bool& hdThumbnails = state.hdThumbnails;
    static inline int& preferredServerIndex = state.preferredServerIndex;

    // What an item is made with.
    struct Creation {
        std::string key{};  // may be empty: then itemId, subTitle or title gives it
        std::string siteId{};
        std::string itemId{};
        std::optional<std::string> detailText = std::string();
        std::string title{};
        std::string subTitle{};
        std::string_view textPlacement = TEXT_UNDER;
        std::string iconName{};
        bool available = false;
        bool stereo = false;
    };

    explicit MenuItem(Creation creation);
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    // True when this item or any item below it is available (depth first, first answer wins).
    [[nodiscard]] bool HasAvailableContent() const;
    // The point (in the list's coordinates) lies in the inner 80 % of the cell; the right and lower bounds
    // are outside.
    [[nodiscard]] bool ContainsPoint(int x, int y) const;

    static constexpr size_t MAX_THUMBNAIL_BYTES = 4 << 20;    // a larger body aborts its transfer
    static constexpr int MAX_THUMBNAIL_SIDE = 2048;
    static constexpr int RETRY_SPACING_MS = 5000;  // after a failed round before the next request

    // The thumbnail: its load from the asset package, the installed folder, storage or a content server,
    // its release and its crop.
    void LoadThumbnail(const Assets* assets, const std::optional<std::string>& localBase,
                       const std::string& contentBase, MenuScreen* requester);
    // With all three texts none, the load continues from the source chosen before.
    void LoadThumbnailFrom(const std::optional<std::string>& prefix,
                           const std::optional<std::string>& contentBase,
                           const std::optional<std::string>& path, MenuScreen* requester);
    void ReleaseThumbnail();
    void RequestThumbnail();
    void DecodeThumbnail();
    void OnThumbnailProgress();
    void OnThumbnailComplete();
    void OnThumbnailIoError(const std::string& text);
    void OnThumbnailFileRead(platform::fs::ReadResult&& result);
    void OnThumbnailDecoded(platform::Bitmap&& picture);
    void OnThumbnailDecodeError(const std::string& text);
    // The crop of cropSource at the item's pan and zoom, w x h and opaque; none without a crop source.
    [[nodiscard]] std::optional<platform::Bitmap> CropThumbnail(int w, int h) const;
    void RecropThumbnail();
    void TryRectThumbnail();
    void PanCropLeft();
    void PanCropRight();
    void PanCropUp();
    void PanCropDown();
    void ZoomCropIn();
    void ZoomCropOut();
    void ResetCropZoom();

    bool needsTileRedraw = true;
    bool loadStepPending = false;
    std::string key;         // name in the remembered menu path LAST_MENU_ITEM_TREE
    std::string siteId;      // the site of a panorama (its own id for a site)
    std::string itemId;      // site, panorama, viewer, parameter or command id
    std::string folderName;  // "360_" + itemId (+ "_STEREO" when made stereo) + "/"; fixed at creation
    std::optional<std::string> detailText;  // second text of the tile; none on the Test Room
    std::string title;
    std::string subTitle;
    // The children; the item's own list, or for a root entry one of the catalogue's lists.
    MenuList* items;
    std::string textPlacement;
    std::string iconName;
    int cellX = 0;
    int cellY = 0;
    int itemWidth = 0;
    int itemHeight = 0;
    bool textInside = false;  // fixed at creation
    double labelOffsetX = 0;
    double labelOffsetY = 0;
    std::optional<std::string> contentUrl;  // the panorama's folder URL, ending in "/"
    bool available = false;
    bool unavailableOffline = false;
    bool disabled = false;

    // Thumbnail state.
    std::optional<std::string> loadingUrl;
    std::shared_ptr<platform::UrlStream> stream;  // the thumbnail download under way
    bool bytesComplete = false;
    std::optional<std::vector<uint8_t>> thumbBytes;
    // The decode of thumbBytes: the slot its result arrives in; none while idle.
    std::shared_ptr<std::optional<platform::DecodedImage>> thumbnailLoader;
    std::optional<std::string> loadError;
    bool thumbnailLoaded = false;
    bool thumbnailWanted = false;
    bool stereo = false;
    bool hideTitleInEnglish = false;
    MenuScreen* menu = nullptr;
    std::optional<platform::Bitmap> cropSource;
    std::optional<platform::Bitmap> thumbnail;
    double cropPanX = 1;
    double cropPanY = 1;
    double cropZoom = 1;
    bool saveAfterLoad = false;
    std::shared_ptr<GpuSprite> tileView;
    int serverIndex = -1;
    int serverAttempts = 0;
    std::optional<std::string> url;
    std::optional<std::string> relativePath;
    std::optional<std::string> requestUrl;
    bool thumbnailDecoding = false;
    std::optional<std::filesystem::path> localFile;
    // The asynchronous read of localFile: the slot its result arrives in; none while no read runs.
    std::shared_ptr<std::optional<platform::fs::ReadResult>> fileStream;

private:
    // A security error ends the load without fail-over.
    void EndDownload(const std::string& text);
    void StartRead(const std::filesystem::path& path);
    void StoreThumbnail();
    // A pan or zoom value changed: the crop is made again and the tile redrawn.
    void SetCrop(double& field, double value);

    MenuList ownItems;
    // Held by the item alone: results of reads, downloads and decodes arrive only while it lives.
    std::shared_ptr<int> life = std::make_shared<int>(0);
    // The path of the next load is a URL read directly (the larger crop source).
    bool readPathDirectly = false;
    // The decoded bytes go to localFile once the picture decoded.
    bool storeAfterDecode = false;
    std::vector<uint8_t> bytesToStore;
    int lastActivityMs = 0;            // the download's last byte
    std::optional<int> retryNotBefore;  // ms; after a failed round of downloads
};

class MenuLevel {
public:
    const MenuList* items = nullptr;  // the list the level showed (the catalogue's)
    int firstVisible = 0;
    double scrollY = 0;
    int selectedIndex = -1;  // the item opened from this level; -1 none
    double zoomCenterX = 0;  // the opened tile's label point, centre of the zoom back
    double zoomCenterY = 0;
    std::optional<std::string> subTitle;
    std::optional<std::string> subTitleDetail;
    double overlayOffsetX = 0;
};
