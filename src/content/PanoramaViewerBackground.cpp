// Fetching the start overlay's background picture (page parameter "bgr"): over HTTP or HTTPS, or read from a
// file URL, through a URL stream; the bytes go to the image decoder and the picture to OnBackgroundLoaded. A
// failure of the fetch or of the decode reports nothing: the overlay is drawn without the picture.
#include "app/PanoramaViewer.h"

#include <vector>

#include "platform/http.h"
#include "platform/image_decoder.h"

std::shared_ptr<platform::UrlStream> PanoramaViewer::LoadPicture(
    const std::string& url, std::function<void(std::optional<platform::Bitmap>)> done) {
    auto stream = std::make_shared<platform::UrlStream>();
    const std::weak_ptr<platform::UrlStream> weak = stream;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    auto report = std::make_shared<std::function<void(std::optional<platform::Bitmap>)>>(std::move(done));
    platform::UrlStream::Handlers handlers;
    handlers.progress = [weak, bytes](uint64_t, uint64_t) {
        if (const auto self = weak.lock()) self->ReadBytes(*bytes);
    };
    // A picture whose stream was replaced or dropped is not reported.
    handlers.complete = [weak, bytes, report] {
        if (weak.expired()) return;
        platform::ImageDecoder::Submit(std::move(*bytes), [weak, report](platform::DecodedImage&& image) {
            if (weak.expired()) return;
            (*report)(image.Ok() ? std::optional<platform::Bitmap>(std::move(image.bitmap)) : std::nullopt);
        });
    };
    handlers.ioError = [weak, report](const std::string&) {
        if (!weak.expired()) (*report)(std::nullopt);
    };
    handlers.securityError = handlers.ioError;
    stream->SetHandlers(std::move(handlers));
    if (stream->Load(platform::HttpRequest{url, {}})) {
        (*report)(std::nullopt);
        return nullptr;
    }
    return stream;
}

void PanoramaViewer::LoadBackgroundPicture(const std::string& url) {
    // The stream belongs to this viewer: while it lives, so does the viewer.
    backgroundStream = LoadPicture(url, [this](std::optional<platform::Bitmap> picture) {
        backgroundStream.reset();
        if (picture) OnBackgroundLoaded(std::move(*picture));
    });
}
