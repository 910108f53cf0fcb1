/*
 * Turns the bytes of JPEG, PNG and GIF files into bitmaps, either directly in the calling thread
 * or through a pool of worker threads. The first bytes select the decoder, and each decoder checks
 * the header's size before it allocates pixels. A submitted job waits in one queue, is decoded
 * outside the lock, optionally drawn into an atlas cell, and its result is posted to ResultQueue,
 * from where the handler runs. The pool's state sits behind one mutex; the mode decides whether
 * results go out as they finish, in submission order, or one by one through CompleteNext.
 */
#include "platform/image_decoder.h"

#include "platform/log.h"
#include "platform/result_queue.h"

#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <tuple>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
namespace {

constexpr int MAX_WORKERS = 4;

std::string SizeText(int64_t w, int64_t h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Every header passes here before any pixel memory is allocated.
std::string CheckSize(int64_t w, int64_t h, const ImageLimits& limits) {
    // The product is formed only after both sides have passed their own limits, so an absurd
    // header size is refused before it is multiplied. An empty string means the size is accepted.
    if (w <= 0 || h <= 0) return "empty picture (" + SizeText(w, h) + ")";
    if (w > limits.maxWidth || h > limits.maxHeight || w * h > limits.maxPixels) {
        return "picture too large (" + SizeText(w, h) + ")";
    }
    return {};
}

DecodedImage Failure(std::string reason) {
    return {Bitmap(), std::move(reason)};
}

// The offset is computed in size_t, so a large picture does not overflow int. There is no range
// check: y must lie between 0 and the height minus 1.
uint32_t* Row(Bitmap& bitmap, int y) {
    return reinterpret_cast<uint32_t*>(bitmap.Data() + static_cast<size_t>(y) * bitmap.Stride());
}

// One decompressor per worker thread. After a failure its state may be left half-read, so it is made anew.
class TurboDecompressor {
public:
    ~TurboDecompressor() { Drop(); }
    tjhandle Get() {
        if (handle == nullptr) handle = tjInitDecompress();
        return handle;
    }
    void Drop() {
        // Setting the handle to null makes the next Get create a new decompressor, and lets the
        // destructor run after a Drop without destroying twice.
        if (handle != nullptr) tjDestroy(handle);
        handle = nullptr;
    }

private:
    tjhandle handle = nullptr;
};

// Reads the header, checks the size, then decompresses straight into the bitmap's rows. The scan
// limit makes a progressive file with an excessive number of scans fail instead of occupying its
// thread for long.
DecodedImage DecodeJpeg(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    thread_local TurboDecompressor turbo;
    tjhandle handle = turbo.Get();
    if (handle == nullptr) return Failure(std::string("JPEG: ") + tjGetErrorStr2(nullptr));
    auto fail = [handle](const char* what) {
        // The error text belongs to the handle, so it is copied into the result before Drop
        // destroys the handle.
        DecodedImage failure = Failure(what + std::string(tjGetErrorStr2(handle)));
        turbo.Drop();
        return failure;
    };
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle, bytes.data(), bytes.size(), &w, &h, &subsampling, &colourspace) != 0) {
        return fail("JPEG header: ");
    }
    // A short prefix of a JPEG can pass the header call with a 0 x 0 size.
    if (auto reason = CheckSize(w, h, limits); !reason.empty()) {
        turbo.Drop();
        return Failure("JPEG: " + reason);
    }
    Bitmap bitmap(w, h);
    if (bitmap.Empty()) return Failure("JPEG: out of memory for " + SizeText(w, h));
    // Stopping on warnings makes a truncated file an error rather than a half-grey picture.
    if (tjDecompress2(handle, bytes.data(), bytes.size(), bitmap.Data(), w, bitmap.Stride(), h, TJPF_BGRA,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        return fail("JPEG: ");
    }
    // JPEG carries no alpha and libjpeg-turbo fills the alpha of BGRA output with 255, so the
    // pixels need no premultiplying as those of a PNG do.
    bitmap.MarkDirty();
    return {std::move(bitmap), {}};
}

// Uses libpng's simplified interface: begin parses the header, finish converts the pixels. Between
// the two the image owns libpng's read state, so an exit there has to go through fail, which frees
// it.
DecodedImage DecodePng(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    auto fail = [&image](const std::string& reason) {
        png_image_free(&image);
        return Failure("PNG: " + reason);
    };
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return fail(image.message);
    if (auto reason = CheckSize(image.width, image.height, limits); !reason.empty()) return fail(reason);
    // Begin has filled in the file's own format. Replacing it before finish asks libpng to
    // convert, so palette, grey and 16-bit files all arrive as 8-bit BGRA.
    image.format = PNG_FORMAT_BGRA;
    Bitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
    if (bitmap.Empty()) return fail("out of memory for " + SizeText(image.width, image.height));
    // libpng counts the row stride in components, which are single bytes in this format, so the
    // bitmap's stride in bytes fits as it is.
    if (!png_image_finish_read(&image, nullptr, bitmap.Data(), bitmap.Stride(), nullptr))
        return fail(image.message);
    png_image_free(&image);
    // libpng delivers straight alpha, while the bitmap is to hold premultiplied colour:
    // half-transparent red 0x80FF0000 becomes about 0x80800000.
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint32_t* row = Row(bitmap, y);
        for (int x = 0; x < bitmap.Width(); ++x) row[x] = Premultiply(row[x]);
    }
    bitmap.MarkDirty();
    return {std::move(bitmap), {}};
}

struct GifSource {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

// Called by giflib for each read. The count is capped at what is left, so position never passes
// the end and the subtraction cannot wrap; a short count at the end of the data is how giflib
// learns that the file is truncated.
int ReadGif(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const size_t count =
        std::min(static_cast<size_t>(std::max(0, length)), source->bytes.size() - source->position);
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The first frame, placed on the logical screen; what it does not cover is transparent.
DecodedImage DecodeGif(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    // Declared before the GIF handle, which keeps its address and reads through it until it is
    // closed; locals are destroyed in reverse order, so the source outlives the handle.
    GifSource source{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadGif, &error));
    if (!gif) return Failure(std::string("GIF: ") + GifErrorString(error));
    auto fail = [&gif](const char* what) {
        const char* detail = GifErrorString(gif->Error);
        return Failure(std::string("GIF: ") + what + (detail != nullptr ? std::string(": ") + detail : ""));
    };
    // Holds the transparent palette index from the last graphics control block before the picture.
    // The initial value is negative and so matches no pixel, which leaves a picture without such a
    // block opaque.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return fail("bad record");
        if (type == TERMINATE_RECORD_TYPE) return Failure("GIF: no picture");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return fail("bad extension");
            // The first byte of an extension block is its length and the data follows it, hence
            // block + 1 below. A control block that does not parse leaves the transparent index as
            // it was.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                    transparent = control.TransparentColor;
                }
            }
            // The remaining sub-blocks must be read up to the terminator, which giflib reports as
            // a null block; otherwise the next record type would be read from the middle of the
            // extension.
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return fail("bad extension");
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail("bad image descriptor");
        const GifImageDesc& frame = gif->Image;
        // The frame is checked apart from the screen because it may be larger than the screen, and
        // the line buffer below is sized by the frame's width.
        if (auto reason = CheckSize(frame.Width, frame.Height, limits); !reason.empty())
            return Failure("GIF: " + reason);
        // A screen side of 0 is replaced by the frame's extent: a frame 50 wide at left offset 10
        // gives a picture 60 wide.
        const int64_t screenW = gif->SWidth > 0 ? gif->SWidth : int64_t{frame.Left} + frame.Width;
        const int64_t screenH = gif->SHeight > 0 ? gif->SHeight : int64_t{frame.Top} + frame.Height;
        if (auto reason = CheckSize(screenW, screenH, limits); !reason.empty())
            return Failure("GIF: " + reason);
        // The frame's own colour table takes precedence over the one shared by the whole file.
        const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
        if (colours == nullptr || colours->Colors == nullptr) return Failure("GIF: no colour table");

        Bitmap bitmap(static_cast<int>(screenW), static_cast<int>(screenH));
        if (bitmap.Empty()) return Failure("GIF: out of memory for " + SizeText(screenW, screenH));
        std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
        // An interlaced GIF stores its rows in four passes. With 10 rows the order is 0, 8, then
        // 4, then 2, 6, then 1, 3, 5, 7, 9, so each decoded line is put at its real row.
        static constexpr int OFFSETS[] = {0, 4, 2, 1};
        static constexpr int STEPS[] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int first = frame.Interlace ? OFFSETS[pass] : 0;
            const int step = frame.Interlace ? STEPS[pass] : 1;
            for (int row = first; row < frame.Height; row += step) {
                // Lines come out of the compressed data in sequence, so a row that falls outside
                // the screen must still be read before it is skipped.
                if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
                    return fail("truncated picture");
                const int64_t y = int64_t{frame.Top} + row;
                if (y < 0 || y >= screenH) continue;
                uint32_t* out = Row(bitmap, static_cast<int>(y));
                for (int x = 0; x < frame.Width; ++x) {
                    const int64_t column = int64_t{frame.Left} + x;
                    const int index = line[static_cast<size_t>(x)];
                    // The column cannot be negative, since GIF offsets are unsigned. An index past
                    // the end of the table is left unpainted like a transparent one, because the
                    // code size can allow more indices than the table has colours.
                    if (column >= screenW || index == transparent || index >= colours->ColorCount) continue;
                    const GifColorType& c = colours->Colors[index];
                    // Painted pixels have full alpha, so their straight and premultiplied values
                    // are the same and no second pass is needed.
                    out[column] = 0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
                }
            }
        }
        bitmap.MarkDirty();
        // Returning from inside the record loop is what limits the result to the first frame;
        // later records are not read.
        return {std::move(bitmap), {}};
    }
}

// ---- The worker pool ----

// Keeps results of the deterministic mode in submission order until they can be posted.
struct OrderSlot {
    bool ready = false;
    std::function<void()> deliver;
    int64_t weight = 0;
};

// One request on its way through the pool. The span does not own its memory, so owner has to
// travel with it until the decoding is over.
struct Job {
    // The bytes, kept alive by their owner.
    std::span<const uint8_t> bytes;
    std::shared_ptr<const void> owner;
    std::optional<AtlasCell> cell;
    ImageDecoder::Done done;
    // Set once ResultQueue has been told to expect this result, so that a job prepared again after
    // a change of mode is not announced twice.
    bool expected = false;
    // Null except in the deterministic mode; shared with the order queue, which keeps the job's
    // place while a worker holds the job.
    std::shared_ptr<OrderSlot> slot;
    int generation = ImageDecoder::NO_GENERATION;
    ImageLimits limits;
};

// The mutex guards the queues, counters and settings. Workers sleep on wake, while Drain sleeps on
// idle.
struct DecoderState {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    std::deque<std::shared_ptr<OrderSlot>> order;
    std::vector<std::thread> workers;
    bool stopping = false;
    int running = 0;
    // Jobs submitted and not yet handed to ResultQueue. In the deterministic mode this includes
    // finished results held back behind an earlier one.
    int pending = 0;
    // 0 selects the default count for the machine.
    int workerCount = 0;
    DecodeMode mode = DecodeMode::ASYNC;
    int generation = ImageDecoder::NO_GENERATION;

    DecoderState() {
        // The result queue must outlive the pool, which posts until its workers are joined.
        (void)ResultQueue::Outstanding();
    }
    ~DecoderState() { StopWorkers(); }

    // Must be called without the mutex held, because workers need it to finish. A job being
    // decoded is completed and delivered, while jobs still queued stay there. Clearing the flag
    // afterwards allows a new set of workers to start.
    void StopWorkers() {
        {
            std::lock_guard<std::mutex> guard(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (auto& worker : workers) worker.join();
        workers.clear();
        std::lock_guard<std::mutex> guard(mutex);
        stopping = false;
    }
};

DecoderState& State() {
    static DecoderState state;
    return state;
}

int EffectiveWorkers(const DecoderState& state) {
    return state.workerCount > 0 ? state.workerCount : ImageDecoder::DefaultWorkerCount();
}

// Under the state's lock: the result goes to the queue, in submission order in the deterministic mode.
void Deliver(DecoderState& state, Job& job, DecodedImage&& result) {
    // What the frame thread does with the picture grows with its pixels.
    const int64_t weight = static_cast<int64_t>(result.bitmap.Width()) * result.bitmap.Height();
    // Logging and the handler are both put off until the result queue runs this function. The
    // picture is moved along, not copied, and a job without a handler still has its error logged.
    std::function<void()> deliver = [done = std::move(job.done), image = std::move(result)]() mutable {
        if (!image.Ok() && !image.skipped) Log("ImageDecoder: " + image.error);
        if (done) done(std::move(image));
    };
    if (!job.slot) {
        ResultQueue::PostPaced(std::move(deliver), weight);
        --state.pending;
        return;
    }
    job.slot->deliver = std::move(deliver);
    job.slot->weight = weight;
    job.slot->ready = true;
    // Posts the finished results at the front and stops at the first unfinished one. With A, B and
    // C submitted and B done first, nothing is posted; when A is done, A and then B go out, and C
    // is still awaited.
    while (!state.order.empty() && state.order.front()->ready) {
        ResultQueue::PostPaced(std::move(state.order.front()->deliver), state.order.front()->weight);
        state.order.pop_front();
        --state.pending;
    }
}

// Under the lock: a job whose generation has ended is not decoded.
bool Outdated(const DecoderState& state, const Job& job) {
    // Once generation 3 is set, jobs of generation 2 are skipped and those of 3 still decoded.
    // Jobs without a generation are not affected.
    return job.generation != ImageDecoder::NO_GENERATION && job.generation < state.generation;
}

// The noise pictures of the cells a thread has made, by seed and size: made once, read by every cell.
const Bitmap& NoiseFor(const AtlasCell& cell) {
    // Each thread has its own map, so no lock is needed. Entries stay until the thread ends, and
    // references to them remain valid because a std::map does not move its elements.
    thread_local std::map<std::tuple<uint32_t, int, int>, Bitmap> made;
    Bitmap& noise = made[{cell.noiseSeed, cell.noiseWidth, cell.noiseHeight}];
    if (noise.Empty()) {
        noise = Bitmap(cell.noiseWidth, cell.noiseHeight);
        FillNoise(noise, cell.noiseSeed);
    }
    return noise;
}

// Runs without the lock, which is why the caller decides beforehand whether the job is outdated. A
// skipped job still yields a result, so its handler hears of it.
DecodedImage DecodeJob(const Job& job, bool outdated) {
    if (outdated) return {Bitmap(), "skipped: generation " + std::to_string(job.generation) + " ended", true};
    DecodedImage image = DecodeImageWithin(job.bytes, job.limits);
    if (!image.Ok() || !job.cell) return image;
    // The original size has to be noted here, because the bitmap is replaced by the cell two steps
    // later. Drawing the cell may also dither the decoded picture in place.
    image.pictureWidth = image.bitmap.Width();
    image.pictureHeight = image.bitmap.Height();
    const Bitmap* noise = job.cell->dither ? &NoiseFor(*job.cell) : nullptr;
    image.bitmap = DrawAtlasCell(image.bitmap, *job.cell, noise);
    image.inCell = true;
    return image;
}

// Takes a job under the lock, decodes without it so that other workers can go on, then locks again
// to deliver.
void WorkerLoop(DecoderState& state) {
    for (;;) {
        Job job;
        bool outdated = false;
        {
            std::unique_lock<std::mutex> lock(state.mutex);
            // Idle workers of an earlier mode leave the manual mode's jobs alone.
            state.wake.wait(lock, [&state] {
                return state.stopping || (!state.jobs.empty() && state.mode != DecodeMode::MANUAL);
            });
            if (state.stopping) return;
            job = std::move(state.jobs.front());
            state.jobs.pop_front();
            ++state.running;
            // Judged when the job is taken; a generation that ends during the decoding no longer
            // stops it.
            outdated = Outdated(state, job);
        }
        DecodedImage result = DecodeJob(job, outdated);
        std::lock_guard<std::mutex> guard(state.mutex);
        // The counter drops and the result is delivered under one hold of the lock, so Drain
        // cannot find the pool idle while a result is still to be handed over.
        --state.running;
        Deliver(state, job, std::move(result));
        state.idle.notify_all();
    }
}

// Under the lock, outside the manual mode.
void StartWorkers(DecoderState& state) {
    // Does nothing while workers exist, so a changed count takes effect only after StopWorkers.
    if (state.mode == DecodeMode::MANUAL || !state.workers.empty()) return;
    for (int i = 0; i < EffectiveWorkers(state); ++i) state.workers.emplace_back(WorkerLoop, std::ref(state));
}

// Waits until the pool has no job left (not in the manual mode, where jobs wait for CompleteNext).
void Drain(DecoderState& state) {
    std::unique_lock<std::mutex> lock(state.mutex);
    if (state.mode == DecodeMode::MANUAL) return;
    state.idle.wait(lock, [&state] { return state.jobs.empty() && state.running == 0; });
}

// Under the lock: makes a waiting job ready for the pool in the current mode.
void Prepare(DecoderState& state, Job& job) {
    if (state.mode == DecodeMode::MANUAL) return;
    // The result is announced before the job can reach a worker, so it cannot be posted ahead of
    // its announcement.
    if (!job.expected) {
        ResultQueue::ExpectResult();
        job.expected = true;
    }
    // The slot is added under the same lock as the job itself, which makes the slots follow
    // submission order.
    if (state.mode == DecodeMode::DETERMINISTIC && !job.slot) {
        job.slot = std::make_shared<OrderSlot>();
        state.order.push_back(job.slot);
    }
}

// Preparing, queueing and counting happen under one lock. In the manual mode the job simply stays
// queued until CompleteNext or a change of mode.
void QueueJob(Job job) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    Prepare(state, job);
    state.jobs.push_back(std::move(job));
    ++state.pending;
    StartWorkers(state);
    state.wake.notify_one();
}

}  // namespace

// Judges by the leading bytes alone and compares lengths first, so short input ends as UNKNOWN
// without a read past its end.
ImageFormat SniffImageFormat(std::span<const uint8_t> bytes) {
    static constexpr uint8_t PNG_MAGIC[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return ImageFormat::JPEG;
    if (bytes.size() >= sizeof PNG_MAGIC && std::memcmp(bytes.data(), PNG_MAGIC, sizeof PNG_MAGIC) == 0) {
        return ImageFormat::PNG;
    }
    if (bytes.size() >= 6 &&
        (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0)) {
        return ImageFormat::GIF;
    }
    return ImageFormat::UNKNOWN;
}

DecodedImage DecodeImageQuietly(std::span<const uint8_t> bytes) {
    return DecodeImageWithin(bytes, ImageLimits{});
}

DecodedImage DecodeImageWithin(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    if (bytes.empty()) return Failure("no data");
    switch (SniffImageFormat(bytes)) {
        case ImageFormat::JPEG:
            return DecodeJpeg(bytes, limits);
        case ImageFormat::PNG:
            return DecodePng(bytes, limits);
        case ImageFormat::GIF:
            return DecodeGif(bytes, limits);
        case ImageFormat::UNKNOWN:
            break;
    }
    return Failure("not a picture (" + std::to_string(bytes.size()) + " bytes)");
}

DecodedImage DecodeImage(std::span<const uint8_t> bytes) {
    DecodedImage result = DecodeImageQuietly(bytes);
    if (!result.Ok()) Log("ImageDecoder: " + result.error);
    return result;
}

void ImageDecoder::Submit(std::vector<uint8_t> bytes, Done done, int generation, ImageLimits limits) {
    auto owned = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    Job job;
    // The span points into the vector on the heap, so moving the shared pointer on the next line
    // leaves it valid.
    job.bytes = std::span<const uint8_t>(*owned);
    job.owner = std::move(owned);
    job.done = std::move(done);
    job.generation = generation;
    // A request may ask for less than the program's limits, never more.
    job.limits = {std::min(limits.maxWidth, IMAGE_MAX_SIDE), std::min(limits.maxHeight, IMAGE_MAX_SIDE),
                  std::min(limits.maxPixels, IMAGE_MAX_PIXELS)};
    QueueJob(std::move(job));
}

void ImageDecoder::Submit(ImageBytes bytes, Done done, int generation, std::optional<AtlasCell> cell) {
    Job job;
    // Null bytes leave the span empty, and the job then ends with the ordinary "no data" failure
    // instead of being refused here.
    if (bytes) job.bytes = std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    job.owner = std::move(bytes);
    job.cell = cell;
    job.done = std::move(done);
    job.generation = generation;
    QueueJob(std::move(job));
}

void ImageDecoder::SetGeneration(int generation) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    // The generation only rises: setting 2 after 5 leaves 5. Queued jobs of older generations are
    // not removed; they are answered as skipped when their turn comes.
    state.generation = std::max(state.generation, generation);
}

int ImageDecoder::Generation() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    return state.generation;
}

// Results of a pooled mode are finished first, so the two modes do not mix. Jobs left from the
// manual mode are kept, prepared in queue order and given to the workers; leaving out that step
// would post results nobody was told to expect.
void ImageDecoder::SetMode(DecodeMode mode) {
    auto& state = State();
    Drain(state);
    std::lock_guard<std::mutex> guard(state.mutex);
    state.mode = mode;
    for (auto& job : state.jobs) Prepare(state, job);
    StartWorkers(state);
    state.wake.notify_all();
}

DecodeMode ImageDecoder::Mode() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    return state.mode;
}

void ImageDecoder::SetWorkerCount(int count) {
    auto& state = State();
    Drain(state);
    state.StopWorkers();
    std::lock_guard<std::mutex> guard(state.mutex);
    // Limits the count to 0 through 16, where 0 returns to the default. With an empty queue no
    // thread is started here; the next submission does that.
    state.workerCount = std::clamp(count, 0, MAX_WORKERS * 4);
    if (!state.jobs.empty()) StartWorkers(state);
}

int ImageDecoder::WorkerCount() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    return EffectiveWorkers(state);
}

int ImageDecoder::DefaultWorkerCount() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // Leaves one core free within 1 to 4 workers: 8 cores give 4, 3 give 2, and 1 gives 1, as does
    // a reported 0 when the number is unknown.
    return std::clamp(cores - 1, 1, MAX_WORKERS);
}

// Decodes the oldest waiting job on the calling thread and posts its result. Returns false outside
// the manual mode or when nothing waits.
bool ImageDecoder::CompleteNext() {
    auto& state = State();
    Job job;
    bool outdated = false;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        if (state.mode != DecodeMode::MANUAL || state.jobs.empty()) return false;
        job = std::move(state.jobs.front());
        state.jobs.pop_front();
        outdated = Outdated(state, job);
    }
    // Manual jobs were not announced when they were queued, so it is done here, before the result
    // is posted.
    ResultQueue::ExpectResult();
    DecodedImage result = DecodeJob(job, outdated);
    std::lock_guard<std::mutex> guard(state.mutex);
    Deliver(state, job, std::move(result));
    return true;
}

int ImageDecoder::Pending() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    return state.pending;
}

// Stops the workers first, so the queues no longer change through them. Handlers of the jobs still
// queued are dropped without being called.
void ImageDecoder::Shutdown() {
    auto& state = State();
    state.StopWorkers();
    std::lock_guard<std::mutex> guard(state.mutex);
    // What was expected and will not come is posted empty, so that no poll waits for it.
    for (auto& job : state.jobs) {
        // Jobs with a slot are left out here because the loop over the order queue accounts for
        // them; counting both would post two results for one announcement.
        if (job.expected && !job.slot) ResultQueue::Post(nullptr);
    }
    for (size_t i = 0; i < state.order.size(); ++i) ResultQueue::Post(nullptr);
    state.jobs.clear();
    state.order.clear();
    state.pending = 0;
}

void ImageDecoder::Reset() {
    Shutdown();
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.mode = DecodeMode::ASYNC;
    state.workerCount = 0;
    // Assigned directly, since SetGeneration could not lower the value.
    state.generation = NO_GENERATION;
}

}  // namespace platform
