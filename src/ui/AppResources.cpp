/*
 * Serves two kinds of installed content: text files read from the application folder on each call,
 * and pictures compiled into the program, found by name and decoded on each call. Failures come
 * back as an empty optional, so a caller cannot tell a missing item from a broken one.
 */
#include "ui/AppResources.h"

#include "platform/filesystem.h"
#include "platform/image_decoder.h"
#include "platform/log.h"
#include "ui/EmbeddedPictures.h"
#include "ui/Utf8Text.h"

std::optional<std::string> AppResources::ReadDataText(std::string_view name) {
    if (!platform::fs::IsSafeRelativePath(name) || name.back() == '/') {
        Log("AppResources: refused data file name " + platform::EscapeForLog(name));
        return std::nullopt;
    }
    const std::string relative = "data/" + std::string(name);
    auto read = platform::fs::ReadFile(platform::fs::Root::App, relative);
    if (!read.Ok()) {
        // A missing file gives none without a log line; other read errors are logged first.
        if (read.error != platform::fs::IoError::NotFound) {
            Log("AppResources: cannot read " + platform::EscapeForLog(relative), read.message);
        }
        return std::nullopt;
    }
    Utf8Repair repaired = RepairUtf8(read.bytes);
    if (repaired.replaced > 0) {
        Log("AppResources: invalid UTF-8 replaced in " + platform::EscapeForLog(relative),
            std::to_string(repaired.replaced) + " sequences");
    }
    // The text is a member of a local, so without the move it would be copied.
    return std::move(repaired.text);
}

std::optional<platform::Bitmap> AppResources::GetPicture(std::string_view name) {
    for (size_t i = 0; i < EMBEDDED_PICTURE_COUNT; ++i) {
        const EmbeddedPicture& picture = EMBEDDED_PICTURES[i];
        if (name != picture.name) continue;
        platform::DecodedImage decoded = platform::DecodeImage({picture.bytes, picture.size});
        if (!decoded.Ok()) return std::nullopt;  // logged by the decoder
        return std::move(decoded.bitmap);
    }
    return std::nullopt;
}
