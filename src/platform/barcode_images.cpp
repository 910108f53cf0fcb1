// The still-picture camera: each file is one frame, read, decoded within the image decoder's limits, turned
// into grey and scanned on the scanner's worker; the frame thread hands it one frame per loop turn and takes
// back what it found.
#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/barcode_scan.h"
#include "platform/filesystem.h"
#include "platform/image_decoder.h"
#include "platform/log.h"
#include "platform/result_queue.h"

namespace platform {
namespace {

// More than any picture within the decoder's limits needs, so a huge file is refused before it is read.
constexpr uintmax_t MAX_FRAME_FILE_BYTES = 256ULL * 1024 * 1024;

struct FrameResult {
    std::string error;  // the frame could not be read or decoded
    std::optional<std::string> qrText;
};

FrameResult ScanFile(const std::string& file, GreyFrameScanner& scanner) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return {"cannot read: " + error.message(), {}};
    if (size > MAX_FRAME_FILE_BYTES) return {"file too large", {}};
    const fs::ReadResult read = fs::ReadFile(file);
    if (!read.Ok()) return {"cannot read: " + read.message, {}};
    const DecodedImage image = DecodeImageQuietly(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(read.bytes.data()), read.bytes.size()));
    if (!image.Ok()) return {image.error.empty() ? std::string("no picture") : image.error, {}};
    const std::vector<uint8_t> grey = GreyFrame(image.bitmap);
    for (const BarcodeSymbol& symbol :
         scanner.Scan(grey.data(), image.bitmap.Width(), image.bitmap.Height())) {
        if (symbol.symbology == BARCODE_QR_CODE) return {{}, symbol.data};
    }
    return {};
}

// The frame-thread side of one scan, shared with the results its worker posts.
struct Session {
    std::vector<std::string> files;
    size_t next = 0;
    bool frameOut = false;  // a frame is with the worker
    std::shared_ptr<ScanAnswer> answer;
};

class Worker {
public:
    Worker(std::vector<BarcodeConfig> config, std::shared_ptr<Session> session)
        : thread([this, config = std::move(config), session = std::move(session)] { Run(config, session); }) {
    }
    ~Worker() {
        {
            std::lock_guard<std::mutex> guard(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    void Give(std::string file) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            job = std::move(file);
        }
        wake.notify_all();
    }

private:
    void Run(const std::vector<BarcodeConfig>& config, const std::shared_ptr<Session>& session) {
        GreyFrameScanner scanner(config);
        for (;;) {
            std::string file;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stop || job.has_value(); });
                // A frame handed over is always answered, so its expected result is never left waiting.
                if (!job) return;
                file = std::move(*job);
                job.reset();
            }
            FrameResult result = ScanFile(file, scanner);
            ResultQueue::Post([session, file, result = std::move(result)] {
                session->frameOut = false;
                if (!result.error.empty()) {
                    Log("Barcode: frame " + EscapeForLog(file) + "; " + result.error);
                    session->answer->Deliver(SCAN_CAMERA_ERROR, {});
                } else if (result.qrText) {
                    session->answer->Deliver(SCAN_OK, *result.qrText);
                }
            });
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::optional<std::string> job;
    bool stop = false;
    std::thread thread;  // last: it starts once the rest is made
};

class ImageScanner final : public BarcodeScanner, public RunningScan {
public:
    explicit ImageScanner(std::vector<std::string> files) { session->files = std::move(files); }
    ~ImageScanner() override {
        RemoveRunningScan(this);
        if (session->answer) session->answer->Cancel();
        worker.reset();
    }
    void SetConfig(int symbology, int setting, int value) override {
        config.push_back({symbology, setting, value});
    }
    void ScanCode(ScanCallback callback) override {
        if (session->answer) return;
        session->answer = std::make_shared<ScanAnswer>(std::move(callback));
        session->answer->onAnswer = [this] { RemoveRunningScan(this); };
        AddRunningScan(this);
        worker = std::make_unique<Worker>(config, session);
        Turn();
    }
    void Turn() override {
        Session& s = *session;
        if (s.frameOut || s.answer->Posted()) return;
        if (s.next >= s.files.size()) {
            s.answer->Post(SCAN_ABORTED, {});
            return;
        }
        s.frameOut = true;
        ResultQueue::ExpectResult();
        worker->Give(s.files[s.next++]);
    }
    void Close() override { session->answer->Post(SCAN_ABORTED, {}); }

private:
    std::vector<BarcodeConfig> config;
    std::shared_ptr<Session> session = std::make_shared<Session>();
    std::unique_ptr<Worker> worker;
};

}  // namespace

std::unique_ptr<BarcodeScanner> CreateImageScanner(const std::vector<std::string>& files) {
    return std::make_unique<ImageScanner>(files);
}

}  // namespace platform
