// The barcode service's front: the camera source, the running scans, the scanners that fail at once, the
// scriptable scanner, ZBar's image scanner over grey frames and the "camera" script command.
#include "platform/barcode.h"

#include <zbar.h>

#include <algorithm>

#include "platform/barcode_scan.h"
#include "platform/log.h"
#include "platform/result_queue.h"
#include "platform/script.h"

namespace platform {
namespace {

// ZBar's C API sits in a namespace of its own when seen from C++.
using namespace zbar;

// Chooses a scanner for the current camera source, brings its single answer back through the
// result queue and reads symbols from grey frames with ZBar. CreateScanner prefers an installed
// scriptable scanner to the source. The scanners here wrap the callback in a shared ScanAnswer:
// Post queues the first answer, Deliver runs it later, and cancelling it keeps a queued answer
// from reaching the callback. The one BarcodeState lists running scans as plain pointers, so a
// scan has to take itself off the list before it is destroyed.
struct BarcodeState {
    CameraSource source;
    std::shared_ptr<ScriptableBarcode> scriptable;
    std::vector<RunningScan*> running;
};

// The state is built on first use, so it does not depend on the order in which other files'
// statics are set up.
BarcodeState& State() {
    static BarcodeState state;
    return state;
}

// Switching on QR codes, symbology 64 with setting 0 and value 1, is recorded as "SetConfig 64 0
// 1".
std::string ConfigCall(const BarcodeConfig& c) {
    return "SetConfig " + std::to_string(c.symbology) + " " + std::to_string(c.setting) + " " +
           std::to_string(c.value);
}

// A camera that cannot open, or no scanning at all: the answer comes at once.
class FailingScanner final : public BarcodeScanner {
public:
    FailingScanner(std::string_view answerStatus, std::string why)
        : status(answerStatus), reason(std::move(why)) {}
    // An answer may still be queued when the scanner goes away; cancelling it keeps the callback
    // from running afterwards.
    ~FailingScanner() override {
        if (answer) answer->Cancel();
    }
    void SetConfig(int, int, int) override {}
    // The callback does not run inside this call, since Post only queues it. The answer stays set
    // after delivery, so a second call does nothing.
    void ScanCode(ScanCallback callback) override {
        if (answer) return;
        answer = std::make_shared<ScanAnswer>(std::move(callback));
        Log("Barcode: " + reason);
        answer->Post(status, {});
    }

private:
    // A view, not a copy: the text has to outlive the scanner, as the SCAN_ constants do.
    std::string_view status;
    std::string reason;
    std::shared_ptr<ScanAnswer> answer;
};

}  // namespace

// A scripted scan: it records its calls and is answered by the test.
class ScriptedScanner final : public BarcodeScanner, public RunningScan {
public:
    explicit ScriptedScanner(std::shared_ptr<ScriptableBarcode> scriptable) : script(std::move(scriptable)) {
        script->calls.push_back("create");
    }
    ~ScriptedScanner() override {
        script->calls.push_back("destroy");
        End();
    }
    void SetConfig(int symbology, int setting, int value) override {
        script->calls.push_back(ConfigCall({symbology, setting, value}));
    }
    void ScanCode(ScanCallback callback) override {
        // Recorded before the check below, so a repeated call shows up in the list even though it
        // starts nothing.
        script->calls.push_back("ScanCode");
        if (answer) return;
        answer = std::make_shared<ScanAnswer>(std::move(callback));
        // Captures the scanner without owning it, so the destructor has to cancel the answer
        // through End before the scanner is gone.
        answer->onAnswer = [this] { End(); };
        AddRunningScan(this);
        script->running.push_back(answer);
        if (script->answer) answer->Post(script->answer->first, script->answer->second);
    }
    // Does nothing before ScanCode, and after an earlier answer Post drops this one.
    void Close() override {
        if (answer) answer->Post(SCAN_ABORTED, {});
    }

private:
    // Reached on delivery and again from the destructor, so each step has to bear being repeated.
    // The answer pointer is kept, which is what stops a second ScanCode.
    void End() {
        RemoveRunningScan(this);
        if (!answer) return;
        answer->Cancel();
        std::erase(script->running, answer);
    }
    std::shared_ptr<ScriptableBarcode> script;
    std::shared_ptr<ScanAnswer> answer;
};

// ---- the answer and the running scans ----

void ScanAnswer::Post(std::string_view status, std::string text) {
    // Sets and reads the flag in one step, so if a result and a close arrive together, only the
    // first is queued and the other is dropped.
    if (posted.exchange(true)) return;
    ResultQueue::ExpectResult();
    // The queued job shares ownership of the answer, which therefore outlives its scanner if need
    // be; this requires that a shared_ptr already owns it. The status is copied because a view
    // might not last until delivery.
    ResultQueue::Post([self = shared_from_this(), status = std::string(status), text = std::move(text)] {
        self->Deliver(status, text);
    });
}

void ScanAnswer::Deliver(std::string_view status, const std::string& text) {
    if (cancelled) return;
    // Also serves as the mark for delivered, so a second Deliver returns at the check above.
    cancelled = true;
    // Makes a later Post do nothing even if Deliver was called directly.
    posted = true;
    // The callback may destroy the scanner that holds this answer; what it needs is taken first.
    const auto keep = shared_from_this();
    // Comes before the callback, so a scripted scan is already off the running lists when the
    // callback runs and may start another scanner.
    if (onAnswer) onAnswer();
    ScanCallback run = std::move(callback);
    if (run) run(std::string(status), text);
}

void AddRunningScan(RunningScan* scan) {
    auto& running = State().running;
    // A scan added twice is listed once, so it gets one turn per poll.
    if (std::find(running.begin(), running.end(), scan) == running.end()) running.push_back(scan);
}

void RemoveRunningScan(RunningScan* scan) {
    std::erase(State().running, scan);
}

// ---- the scriptable scanner ----

void ScriptableBarcode::Finish(const std::string& status, const std::string& text) {
    // Goes over a copy of the list, so changes to it cannot disturb the loop. Scans that already
    // have an answer ignore this one.
    for (const std::shared_ptr<ScanAnswer>& scan : std::vector(running)) scan->Post(status, text);
}

// A scan with a queued answer no longer counts here, while Barcode::Running still counts it until
// the answer is delivered.
int ScriptableBarcode::Running() const {
    return static_cast<int>(
        std::count_if(running.begin(), running.end(), [](const auto& scan) { return !scan->Posted(); }));
}

// ---- grey frames ----

struct GreyFrameScanner::Impl {
    zbar_image_scanner_t* scanner = nullptr;
};

GreyFrameScanner::GreyFrameScanner(const std::vector<BarcodeConfig>& config)
    : impl(std::make_unique<Impl>()) {
    impl->scanner = zbar_image_scanner_create();
    for (const BarcodeConfig& c : config) {
        zbar_image_scanner_set_config(impl->scanner, static_cast<zbar_symbol_type_t>(c.symbology),
                                      static_cast<zbar_config_t>(c.setting), c.value);
    }
}

GreyFrameScanner::~GreyFrameScanner() {
    if (impl->scanner) zbar_image_scanner_destroy(impl->scanner);
}

std::vector<BarcodeSymbol> GreyFrameScanner::Scan(const uint8_t* grey, int width, int height) {
    std::vector<BarcodeSymbol> symbols;
    // A missing scanner, a null frame or a size below 1 gives an empty list, the same result as a
    // frame without symbols.
    if (!impl->scanner || grey == nullptr || width < 1 || height < 1) return symbols;
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The null cleanup handler leaves the pixels with the caller, and they must stay valid until
    // the image is destroyed. ZBar reads width times height bytes with no gaps between rows.
    zbar_image_set_data(image, grey, static_cast<unsigned long>(width) * static_cast<unsigned long>(height),
                        nullptr);
    // Zero means nothing was found and a negative value an error; both leave the list empty.
    if (zbar_scan_image(impl->scanner, image) > 0) {
        for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s)) {
            const zbar_symbol_type_t type = zbar_symbol_get_type(s);
            // Name and data are copied because the symbols belong to the image destroyed below.
            // The explicit length keeps data that contains zero bytes whole.
            symbols.push_back({static_cast<int>(type), zbar_get_symbol_name(type),
                               std::string(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s))});
        }
    }
    zbar_image_destroy(image);
    return symbols;
}

std::vector<uint8_t> GreyFrame(const Bitmap& picture) {
    std::vector<uint8_t> grey(static_cast<size_t>(picture.Width()) * static_cast<size_t>(picture.Height()));
    const uint8_t* data = picture.Data();
    // A picture without pixel data gives an empty frame, not a black one of its size.
    if (data == nullptr) return {};
    for (int y = 0; y < picture.Height(); ++y) {
        // The stride is in bytes and may exceed four times the width, so each row start is
        // computed from it; the grey output has no such padding.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * picture.Stride());
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t argb = row[x];
            // Premultiplied over white: each channel gains what the alpha leaves uncovered.
            const uint32_t uncovered = 255 - (argb >> 24);
            // Half-transparent black, 0x80000000, leaves 127 uncovered, so all three channels
            // become 127 and so does the grey value.
            const uint32_t r = (argb >> 16 & 0xFF) + uncovered;
            const uint32_t g = (argb >> 8 & 0xFF) + uncovered;
            const uint32_t b = (argb & 0xFF) + uncovered;
            // The weights add up to 1000 and the 500 rounds to the nearest value: opaque red gives
            // (255 * 299 + 500) / 1000 = 76. The limit of 255 catches pixels whose channels exceed
            // their alpha, which would otherwise wrap round in the byte.
            grey[static_cast<size_t>(y) * picture.Width() + x] =
                static_cast<uint8_t>(std::min<uint32_t>(255, (r * 299 + g * 587 + b * 114 + 500) / 1000));
        }
    }
    return grey;
}

// ---- the service ----

void Barcode::SetSource(CameraSource source) {
    State().source = std::move(source);
}

const CameraSource& Barcode::Source() {
    return State().source;
}

bool Barcode::HasStillImages() {
    // An image source with an empty list does not count as a camera.
    return State().source.kind == CameraSource::Kind::Images && !State().source.images.empty();
}

std::unique_ptr<BarcodeScanner> Barcode::CreateScanner() {
    const BarcodeState& state = State();
    if (state.scriptable) return std::make_unique<ScriptedScanner>(state.scriptable);
    switch (state.source.kind) {
        case CameraSource::Kind::Images:
            return CreateImageScanner(state.source.images);
        case CameraSource::Kind::Error:
            return std::make_unique<FailingScanner>(SCAN_CAMERA_ERROR, "the camera cannot open");
        case CameraSource::Kind::Unavailable:
            return std::make_unique<FailingScanner>(SCAN_UNKNOWN_ERROR, "no barcode scanning here");
        case CameraSource::Kind::Device:
            break;
    }
    return CreateCameraScanner(state.source);
}

void Barcode::Poll() {
    // A turn may answer a scan whose callback destroys another one: each is looked up again before its turn.
    for (RunningScan* scan : std::vector(State().running)) {
        const auto& running = State().running;
        // The copied pointer may belong to a scan that is already destroyed, so it is only
        // compared, not followed, until the live list confirms it. Scans added during this pass
        // wait for the next poll.
        if (std::find(running.begin(), running.end(), scan) != running.end()) scan->Turn();
    }
}

void Barcode::CloseViews() {
    // Closing may change the live list, so the loop runs over a copy.
    for (RunningScan* scan : std::vector(State().running)) scan->Close();
}

int Barcode::Running() {
    return static_cast<int>(State().running.size());
}

void Barcode::InstallScriptable(std::shared_ptr<ScriptableBarcode> scriptable) {
    State().scriptable = std::move(scriptable);
}

// The running list is left alone: its entries belong to scanners that still exist and take
// themselves off.
void Barcode::Reset() {
    State().source = CameraSource{};
    State().scriptable.reset();
}

// ---- script commands ----

void RegisterBarcodeScriptCommands() {
    // Parsing only checks the words and returns an action; the camera source changes when that
    // action runs. A script with a wrong command therefore gets its error without the source being
    // touched by it.
    ScriptCommands::Register(
        "camera", 1, -1, [](const std::vector<std::string>& args) -> ScriptCommands::Parsed {
            const std::string& what = args[0];
            if (what == "image") {
                if (args.size() < 2) return ScriptCommands::Error("camera image takes one or more FILEs");
                CameraSource source;
                source.kind = CameraSource::Kind::Images;
                source.images.assign(args.begin() + 1, args.end());
                return {[source] { Barcode::SetSource(source); }, {}};
            }
            // The image form has returned above, and no other form takes arguments. An unknown
            // word with extra arguments gets this message, not the list of valid words below.
            if (args.size() != 1) return ScriptCommands::Error("camera " + what + " takes nothing more");
            if (what == "error" || what == "unavailable") {
                const auto kind = what == "error" ? CameraSource::Kind::Error : CameraSource::Kind::Unavailable;
                return {[kind] { Barcode::SetSource(CameraSource{kind, {}, false, {}}); }, {}};
            }
            if (what == "close") return {[] { Barcode::CloseViews(); }, {}};
            return ScriptCommands::Error("camera takes image FILE..., error, unavailable or close, not \"" +
                                         what + "\"");
        });
}

}  // namespace platform
