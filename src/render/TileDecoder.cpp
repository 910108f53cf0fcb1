#include "render/TileDecoder.h"

#include "platform/image_decoder.h"

#include <vector>

TileDecoder::TileDecoder(int level_, int index_, int sessionId_)
    : level(level_), index(index_), sessionId(sessionId_) {}

void TileDecoder::DecodeBytes(std::string_view bytes) {
    decoding = true;
    std::weak_ptr<TileDecoder*> weak = self;
    platform::ImageDecoder::Submit(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                   [weak](platform::DecodedImage&& result) {
                                       const auto alive = weak.lock();
                                       if (!alive) return;
                                       TileDecoder& decoder = **alive;
                                       decoder.decoding = false;
                                       // Copies: a callback may destroy the decoder that holds it.
                                       if (result.Ok()) {
                                           Complete complete = decoder.onComplete;
                                           if (complete) complete(decoder, result.bitmap);
                                       } else {
                                           Error error = decoder.onError;
                                           if (error) error(decoder, result.error);
                                       }
                                   },
                                   sessionId);
}
