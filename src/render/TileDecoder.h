#pragma once
// One asynchronous decode of a tile's (or a logo's) image bytes, labelled with what it belongs to: the level,
// the index (the tile's index within its level, or an item number of the site data, such as 1999 and 2999 for
// a logo's colour and alpha pictures), the renderer's slot of the tile (-1 for none) and the panorama visit
// it was started for, so that the creator can drop results of a visit that has ended. The picture is decoded
// whole when it loads, not at its first draw; given an atlas cell, the worker also makes it into that cell,
// so that the frame thread only copies it into the atlas. The completion and error callbacks run on the frame
// thread; a result that arrives after the decoder was destroyed is dropped. The visit number is the decode's
// generation: once a newer visit is announced to the decoding service, a decode of an older one is skipped
// before it runs and reports an error. Tile decodes start at GpuRenderer::StartTileDecode.

#include "platform/graphics2d.h"
#include "platform/image_decoder.h"
#include "render/TileBytes.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class TileDecoder {
public:
    using Complete = std::function<void(TileDecoder& decoder, platform::Bitmap& picture)>;
    using Error = std::function<void(TileDecoder& decoder, const std::string& reason)>;

    TileDecoder(int level, int index, int sessionId);
    TileDecoder(const TileDecoder&) = delete;
    TileDecoder& operator=(const TileDecoder&) = delete;

    // Starts decoding the shared bytes; one of the callbacks runs at a later poll of the frame loop.
    void DecodeBytes(TileBytes bytes, std::optional<platform::AtlasCell> madeInto = std::nullopt);
    // A decode was started and has not reported yet.
    [[nodiscard]] bool Decoding() const { return decoding; }

    int level;
    int index;
    int sessionId;
    int slot = -1;
    // The cell the picture is made into on the worker; none: the picture comes as decoded.
    std::optional<platform::AtlasCell> cell;
    // The size of the decoded picture, also when it came made into its cell.
    int pictureWidth = 0;
    int pictureHeight = 0;
    Complete onComplete;
    Error onError;

private:
    bool decoding = false;
    // Expires with the decoder, so that a late result finds nobody to report to.
    std::shared_ptr<TileDecoder*> self = std::make_shared<TileDecoder*>(this);
};

// Decoders in flight, each kept by its owner until it reports.
using TileDecoders = std::map<const TileDecoder*, std::unique_ptr<TileDecoder>>;
