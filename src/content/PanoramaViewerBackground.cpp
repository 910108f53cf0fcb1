// Fetching the start overlay's background picture (page parameter "bgr"): over HTTP or HTTPS, or read from a
// file URL, through a URL stream; the bytes go to the image decoder and the picture to OnBackgroundLoaded. A
// failure of the fetch or of the decode reports nothing: the overlay is drawn without the picture.
#include "app/PanoramaViewer.h"

#include <vector>

#include "platform/http.h"
#include "platform/image_decoder.h"

void PanoramaViewer::LoadBackgroundPicture(const std::string& url) {
    auto stream = std::make_shared<platform::UrlStream>();
    const std::weak_ptr<platform::UrlStream> weak = stream;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    platform::UrlStream::Handlers handlers;
    handlers.progress = [weak, bytes](uint64_t, uint64_t) {
        if (const auto self = weak.lock()) self->ReadBytes(*bytes);
    };
    // The stream belongs to this viewer: while it lives, so does the viewer, and a picture whose fetch was
    // replaced or dropped is not shown.
    handlers.complete = [this, weak, bytes] {
        if (weak.expired()) return;
        platform::ImageDecoder::Submit(std::move(*bytes), [this, weak](platform::DecodedImage&& image) {
            if (weak.expired()) return;
            backgroundStream.reset();
            if (image.Ok()) OnBackgroundLoaded(std::move(image.bitmap));
        });
    };
    handlers.ioError = [this](const std::string&) { backgroundStream.reset(); };
    handlers.securityError = handlers.ioError;
    stream->SetHandlers(std::move(handlers));
    backgroundStream = stream;
    if (stream->Load(platform::HttpRequest{url, {}})) backgroundStream.reset();
}
