// Tile and item pictures of the site visit: each is decoded asynchronously by a TileDecoder labelled with its
// level, index and visit; a decoded tile goes to the pyramid, the two pictures of the logo and of the stereo
// badge are joined into one picture with an alpha channel once both are in.
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "platform/log.h"
#include "render/GpuRenderer.h"
#include "render/PanoramaTile.h"
#include "render/TileDecoder.h"
#include "streaming/SiteFormat.h"

namespace {

// The start logo appears this long after both of its pictures are in.
constexpr int LOGO_DELAY_MS = 500;
// CombineAlpha's square starts at this side and doubles until the colour picture fits.
constexpr int COMBINED_MIN_SIDE = 16;

bool IsItemPicture(int index) {
    return index == SiteFormat::LOGO_COLOR_PICTURE || index == SiteFormat::LOGO_ALPHA_PICTURE ||
           index == SiteFormat::BADGE_COLOR_PICTURE || index == SiteFormat::BADGE_ALPHA_PICTURE;
}

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

void PanoramaViewer::DecodeTile(int level, int index, TileBytes picture) {
    PanoramaTile* tile = TileRecord(level, index);
    if ((tile == nullptr && !IsItemPicture(index)) || !picture) return;
    if (tile != nullptr) {
        // The record shares the bytes it is handed; they are not copied.
        tile->imageBytes = picture;
        tile->bytesReceived = true;
        tile->wanted = false;
        tile->decodePending = true;
        SetTileState(level, index, 1);
    }
    // With the GPU renderer the picture comes back as its atlas cell.
    const int slot = tile != nullptr && shell.gpuActive ? GpuRenderer::TileSlot(index) : -1;
    GpuRenderer::StartTileDecode(
        tileDecoders, level, slot, index, sessionId, std::move(picture),
        [this](TileDecoder& done, platform::Bitmap& image) { OnTileDecoded(done, image); },
        [this](TileDecoder& failed, const std::string& reason) { OnTileDecodeError(failed, reason); });
}

void PanoramaViewer::OnTileDecoded(TileDecoder& decoder, platform::Bitmap& image) {
    const int level = decoder.level;
    const int index = decoder.index;
    const int session = decoder.sessionId;
    const std::optional<platform::AtlasCell> cell = decoder.cell;
    const int width = decoder.pictureWidth;
    const int height = decoder.pictureHeight;
    // The decoder's job is done; the labels were copied above.
    tileDecoders.erase(&decoder);
    if (shell.inMenu || session != sessionId) return;
    switch (index) {
        case SiteFormat::LOGO_COLOR_PICTURE:
        case SiteFormat::LOGO_ALPHA_PICTURE:
            (index == SiteFormat::LOGO_COLOR_PICTURE ? logoColor : logoAlpha) = std::move(image);
            if (logoColor && logoAlpha) {
                logoShowTime = FrameClock::state.now + LOGO_DELAY_MS;
                SetStartLogo(CombineAlpha(*logoColor, *logoAlpha));
            }
            return;
        case SiteFormat::BADGE_COLOR_PICTURE:
        case SiteFormat::BADGE_ALPHA_PICTURE:
            (index == SiteFormat::BADGE_COLOR_PICTURE ? stereoBadgeColor : stereoBadgeAlpha) =
                std::move(image);
            if (stereoBadgeColor && stereoBadgeAlpha) {
                SetStereoBadge(CombineAlpha(*stereoBadgeColor, *stereoBadgeAlpha));
            }
            return;
        default:
            break;
    }
    const PanoramaTile* tile = TileRecord(level, index);
    if (tile == nullptr) return;
    // Downloaded bytes decide the picture's size: only the level's tile size may reach the atlases.
    const int side = tile->width;
    const int expectedWidth = visit.stereoPanorama ? 2 * side : side;
    if (width != expectedWidth || height != side) {
        Log("Unable to show tile; ", "level " + std::to_string(level) + " index " + std::to_string(index) +
                                         ": picture " + SizeText(width, height) + ", tile " +
                                         SizeText(expectedWidth, side));
        FailTileDecode(level, index);
        return;
    }
    ShowTileBitmap(level, index, std::move(image), cell);
}

void PanoramaViewer::OnTileDecodeError(TileDecoder& decoder, const std::string&) {
    const int level = decoder.level;
    const int index = decoder.index;
    const int session = decoder.sessionId;
    tileDecoders.erase(&decoder);
    // The decoding service has logged the reason.
    if (session != sessionId) return;
    FailTileDecode(level, index);
}

void PanoramaViewer::FailTileDecode(int level, int index) {
    // A failed logo or badge picture is simply not shown.
    if (TileRecord(level, index) == nullptr) return;
    SetTileState(level, index, -1);
    if (level == shownLevel) --tilesWanted;
}

platform::Bitmap PanoramaViewer::CombineAlpha(const platform::Bitmap& image, const platform::Bitmap& mask) {
    int side = COMBINED_MIN_SIDE;
    while (side < image.Width() || side < image.Height()) {
        if (side > platform::IMAGE_MAX_SIDE) return {};
        side *= 2;
    }
    platform::Bitmap combined(side, side);
    if (combined.Empty()) return combined;
    combined.Fill(0);
    const int maskWidth = std::min(mask.Width(), image.Width());
    const int maskHeight = std::min(mask.Height(), image.Height());
    const auto row = [](const platform::Bitmap& bitmap, int y) {
        return reinterpret_cast<const uint32_t*>(bitmap.Data() + static_cast<size_t>(y) * bitmap.Stride());
    };
    for (int y = 0; y < image.Height(); ++y) {
        const uint32_t* from = row(image, y);
        const uint32_t* alphaRow = y < maskHeight ? row(mask, y) : nullptr;
        auto* to = reinterpret_cast<uint32_t*>(combined.Data() + static_cast<size_t>(y) * combined.Stride());
        for (int x = 0; x < image.Width(); ++x) {
            uint32_t pixel = from[x];
            if (alphaRow != nullptr && x < maskWidth) {
                // The alpha picture's green is the alpha; colours stay premultiplied.
                const uint32_t colour = platform::Unpremultiply(pixel) & 0x00FFFFFFu;
                const uint32_t alpha = (platform::Unpremultiply(alphaRow[x]) >> 8) & 0xFFu;
                pixel = platform::Premultiply(colour | alpha << 24);
            }
            to[x] = pixel;
        }
    }
    combined.MarkDirty();
    return combined;
}
