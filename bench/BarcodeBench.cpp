// ZBar's frame rate on camera-sized grey frames, as the scanner configures it (QR codes alone) against ZBar's
// default configuration on the same frames: 640 x 480 and 1280 x 720, a frame holding a code (a short link
// at a phone camera's module size, slightly turned) and one holding none (a textured desk). The goal is the
// camera's 30 frames per second; items_per_second is frames per second.
#include "fixture/CodePicture.h"
#include "platform/barcode.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using platform::BarcodeConfig;

std::vector<uint8_t> Frame(int width, int height, bool withCode) {
    if (!withCode) return platform::GreyFrame(DrawNoCode(width, height, 7));
    QrRequest wanted;
    wanted.data = "http://qr.example/s/ABCDEF";
    wanted.moduleSize = height / 80;
    return platform::GreyFrame(DrawCodes({*EncodeQr(wanted)}, width, height, 8));
}

void ScanFrames(benchmark::State& state, int width, int height, bool withCode, bool qrOnly) {
    const std::vector<uint8_t> grey = Frame(width, height, withCode);
    std::vector<BarcodeConfig> config;
    if (qrOnly) {
        config = {{platform::BARCODE_ALL_SYMBOLOGIES, platform::BARCODE_SETTING_ENABLE, 0},
                  {platform::BARCODE_QR_CODE, platform::BARCODE_SETTING_ENABLE, 1}};
    }
    platform::GreyFrameScanner scanner(config);
    size_t found = 0;
    for (auto _ : state) {
        found = scanner.Scan(grey.data(), width, height).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["symbols"] = static_cast<double>(found);
}

void Register() {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{640, 480}, Size{1280, 720}}) {
        for (const bool withCode : {true, false}) {
            for (const bool qrOnly : {true, false}) {
                const std::string name = "Zbar/" + std::to_string(size.width) + "x" +
                                         std::to_string(size.height) + (withCode ? "/code" : "/none") +
                                         (qrOnly ? "/qr_only" : "/defaults");
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                    ScanFrames(state, size.width, size.height, withCode, qrOnly);
                })->Unit(benchmark::kMillisecond);
            }
        }
    }
}

const int registered = (Register(), 0);

}  // namespace
