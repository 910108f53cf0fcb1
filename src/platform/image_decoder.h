#pragma once
// Image decoding into the bitmap type: JPEG (TurboJPEG), PNG (libpng) and GIF (giflib, first frame), chosen
// by the file's magic bytes. Output is always premultiplied. Pictures come from servers and storage, so every
// header is checked and the size limits hold before any pixel memory is allocated; a failure is a result
// with a reason, logged as "ImageDecoder: " + reason.
//
// Asynchronous decodes run on a small worker pool and hand their results over through ResultQueue, so the
// callbacks run on the frame thread when the main loop polls. Modes:
// - ASYNC: results are posted as they finish;
// - DETERMINISTIC: results are posted in submission order, and the main loop polls the queue with
//   waitForExpected, so the poll at the start of frame N + 1 holds every decode submitted up to frame N and
//   headless runs repeat frame for frame;
// - MANUAL: nothing runs until a test calls CompleteNext, which decodes the oldest job and posts its result.
//
// A job may carry a generation (a site visit's number). Once a newer generation is announced, the jobs of
// older ones are skipped before they decode: their result comes back with `skipped` set, unlogged.
//
// A job may also carry the atlas cell its picture is for: the worker then hands back the cell, ready to be
// copied into the atlas (dithered for 16-bit textures, scaled, the pair's halves drawn as the cell's form
// asks), so that the frame thread only copies its rows.

#include "platform/graphics2d.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

constexpr int IMAGE_MAX_SIDE = 8192;
// The largest stereo tile the site format allows.
constexpr int64_t IMAGE_MAX_PIXELS = 8192LL * 4096;

enum class ImageFormat { UNKNOWN, JPEG, PNG, GIF };

// Compressed picture bytes, shared and never copied on their way to a worker.
using ImageBytes = std::shared_ptr<const std::string>;

// The cell of a texture atlas that a decoded tile picture becomes. The picture is scaled (nearest pixel, no
// smoothing) so that its height is `side`, then drawn into a cell of width x side pixels filled with `fill`:
// whole (as much of it as the cell holds), its right half only, or as an anaglyph (red from the left half,
// green and blue added from the right one). With `dither`, a noise picture of noiseWidth x noiseHeight made
// by FillNoise from noiseSeed is first subtracted from the picture at its top-left corner, a random amount
// below one 5-6-5 step in each channel (1/32 of red and blue, 1/64 of green), so that 16-bit textures do not
// band.
struct AtlasCell {
    enum class Form { Whole, RightHalf, Anaglyph };
    int side = 0;
    int width = 0;
    Form form = Form::Whole;
    uint32_t fill = 0;
    bool dither = false;
    uint32_t noiseSeed = 0;
    int noiseWidth = 0;
    int noiseHeight = 0;
    bool operator==(const AtlasCell&) const = default;
};

// The cell of a picture (changed in place by the dither). `noise`, when given, is the noise picture the cell
// asks for; otherwise it is made.
[[nodiscard]] Bitmap DrawAtlasCell(Bitmap& picture, const AtlasCell& cell, const Bitmap* noise = nullptr);

[[nodiscard]] ImageFormat SniffImageFormat(std::span<const uint8_t> bytes);

struct DecodedImage {
    Bitmap bitmap;
    std::string error;     // empty on success
    bool skipped = false;  // its generation had ended before it decoded
    // With an atlas cell: `bitmap` is the cell, and these give the size of the picture it was made from.
    bool inCell = false;
    int pictureWidth = 0;
    int pictureHeight = 0;

    [[nodiscard]] bool Ok() const { return error.empty() && !bitmap.Empty(); }
};

// Decodes on the calling thread (embedded pictures); logs a failure.
[[nodiscard]] DecodedImage DecodeImage(std::span<const uint8_t> bytes);
// The same without the log line (the worker pool logs on the frame thread; the fuzz target stays quiet).
[[nodiscard]] DecodedImage DecodeImageQuietly(std::span<const uint8_t> bytes);

// The sizes a picture may have. The app's pictures keep to the defaults; the site packer reads larger
// panoramas.
struct ImageLimits {
    int maxWidth = IMAGE_MAX_SIDE;
    int maxHeight = IMAGE_MAX_SIDE;
    int64_t maxPixels = IMAGE_MAX_PIXELS;
};
// DecodeImageQuietly within other limits; a picture beyond them is refused before its pixels are allocated.
[[nodiscard]] DecodedImage DecodeImageWithin(std::span<const uint8_t> bytes, const ImageLimits& limits);

enum class DecodeMode { ASYNC, DETERMINISTIC, MANUAL };

class ImageDecoder {
public:
    using Done = std::function<void(DecodedImage&& result)>;
    static constexpr int NO_GENERATION = -1;

    // Starts a decode; done runs on the frame thread at a later poll, with the picture or the reason (already
    // logged). Call on the frame thread. A job of a generation (0 or above) is skipped when a newer one has
    // been announced before it decodes.
    // `limits` lowers the sizes allowed for this picture (thumbnails); it never raises the program's.
    static void Submit(std::vector<uint8_t> bytes, Done done, int generation = NO_GENERATION,
                       ImageLimits limits = {});
    // The same for shared bytes, optionally made into an atlas cell on the worker.
    static void Submit(ImageBytes bytes, Done done, int generation = NO_GENERATION,
                       std::optional<AtlasCell> cell = std::nullopt);
    // Announces a generation; generations only rise, so an older number changes nothing.
    static void SetGeneration(int generation);
    [[nodiscard]] static int Generation();

    // Switching finishes the jobs under way first. Jobs waiting in manual mode are kept for the new mode.
    static void SetMode(DecodeMode mode);
    [[nodiscard]] static DecodeMode Mode();
    // Workers of the pool; 0 restores the default, min(4, cores - 1) and at least 1.
    static void SetWorkerCount(int count);
    [[nodiscard]] static int WorkerCount();
    [[nodiscard]] static int DefaultWorkerCount();

    // Manual mode: decodes the oldest waiting job on the calling thread and posts its result. False when none
    // waits.
    static bool CompleteNext();
    // Jobs submitted whose result has not been posted yet.
    [[nodiscard]] static int Pending();

    // Stops the workers; jobs not yet decoded are dropped without a callback.
    static void Shutdown();
    // Shutdown, then the default mode and worker count (tests).
    static void Reset();
};

}  // namespace platform
