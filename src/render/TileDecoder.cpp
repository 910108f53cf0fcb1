/*
 * Hands a picture's compressed bytes to the platform's decoding service and passes the result on
 * to the decoder's completion or error callback, provided the decoder still exists by then.
 */
#include "render/TileDecoder.h"

TileDecoder::TileDecoder(int level_, int index_, int sessionId_)
    : level(level_), index(index_), sessionId(sessionId_) {}

void TileDecoder::DecodeBytes(TileBytes bytes, std::optional<platform::AtlasCell> madeInto) {
    decoding = true;
    cell = madeInto;
    std::weak_ptr<TileDecoder*> weak = self;
    platform::ImageDecoder::Submit(
        std::move(bytes),
        [weak](platform::DecodedImage&& result) {
            const auto alive = weak.lock();
            if (!alive) return;
            TileDecoder& decoder = **alive;
            // The state and the size are written before the callback runs, because the callback
            // may destroy the decoder and nothing may touch it afterwards.
            decoder.decoding = false;
            decoder.pictureWidth = result.inCell ? result.pictureWidth : result.bitmap.Width();
            decoder.pictureHeight = result.inCell ? result.pictureHeight : result.bitmap.Height();
            // Copies: a callback may destroy the decoder that holds it.
            if (result.Ok()) {
                Complete complete = decoder.onComplete;
                if (complete) complete(decoder, result.bitmap);
            } else {
                Error error = decoder.onError;
                if (error) error(decoder, result.error);
            }
        },
        sessionId, madeInto);
}
