#pragma once
// One asynchronous decode of a tile's (or a logo's) image bytes, labelled with what it belongs to: the level,
// the index (the tile's index within its level, or an item number of the site data, such as 1999 and 2999 for
// a logo's colour and alpha pictures) and the panorama visit it was started for, so that the creator can drop
// results of a visit that has ended. The picture is decoded whole when it loads, not at its first draw.
// The completion and error callbacks run on the frame thread; a result that arrives after the decoder was
// destroyed is dropped.

#include "platform/graphics2d.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TileDecoder {
public:
    using Complete = std::function<void(TileDecoder& decoder, platform::Bitmap& picture)>;
    using Error = std::function<void(TileDecoder& decoder, const std::string& reason)>;

    TileDecoder(int level, int index, int sessionId);
    TileDecoder(const TileDecoder&) = delete;
    TileDecoder& operator=(const TileDecoder&) = delete;

    // Starts decoding; one of the callbacks runs at a later poll of the frame loop.
    void DecodeBytes(std::string_view bytes);
    // A decode was started and has not reported yet.
    [[nodiscard]] bool Decoding() const { return decoding; }

    int level;
    int index;
    int sessionId;
    Complete onComplete;
    Error onError;

private:
    bool decoding = false;
    // Expires with the decoder, so that a late result finds nobody to report to.
    std::shared_ptr<TileDecoder*> self = std::make_shared<TileDecoder*>(this);
};
