#pragma once
// The renderer's records of a panorama's tiles. A GpuTile is one tile at one level: where it points, how wide
// its picture is, its compressed bytes and where it stands on the way to the GPU (decoding, a decoded picture
// waiting, drawn into its group's atlas bitmap, contained in the group's uploaded texture). Tiles are grouped
// into texture atlases of consecutive slots; the first tile of a group also carries the group's atlas bitmap,
// texture and counts. A TileOrder entry translates between the streaming side's catalogue index and the
// renderer's slot in its distance order.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gpu.h"
#include "platform/graphics2d.h"
#include "platform/image_decoder.h"
#include "render/TileBytes.h"

struct GpuTile {
    GpuTile(double pitch_, double yaw_, double borderPixels_, double uvInset_, int width_,
            TileBytes imageBytes_)
        : pitch(pitch_),
          yaw(yaw_),
          borderPixels(borderPixels_),
          uvInset(uvInset_),
          width(width_),
          imageBytes(std::move(imageBytes_)) {}

    double pitch = 0;
    double yaw = 0;
    double borderPixels = 0;
    double uvInset = 0;
    int width = 0;
    TileBytes imageBytes;
    bool decoding = false;
    std::optional<platform::Bitmap> decodedBitmap;
    // The cell the waiting picture was made into on its worker; none: the picture as decoded.
    std::optional<platform::AtlasCell> decodedCell;
    bool composed = false;
    bool onGpu = false;
    // 0: nothing reported; above 0: the clock time at which the download was reported running; below 0:
    // failed.
    int downloadState = 0;
    bool visible = false;
    // A decode the renderer started failed; the cell holds the atlas fill.
    bool decodeFailed = false;

    // Group fields, meaningful on the first tile of a group.
    std::optional<platform::Bitmap> atlasBitmap;
    platform::TextureHandle gpuTexture;
    int64_t atlasPixels = 0;
    // Bytes per texel of gpuTexture, as it was made.
    int atlasTexelBytes = 0;
    int composedTiles = 0;
    int uploadedTiles = 0;
    bool atlasChanged = false;
};

struct TileOrder {
    TileOrder(int index_, double distanceKey_) : index(index_), distanceKey(distanceKey_) {}

    int index = 0;
    double distanceKey = 0;
    int sortedIndex = 0;
};
