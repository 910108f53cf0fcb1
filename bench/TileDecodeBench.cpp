// Tile decoding throughput on the mono demo's level-3 tiles (210 full JPEGs of 512 x 512: the level's shared
// header and each tile's body), in megapixels per second:
// - through the whole tile path (TileDecoder, the worker pool, the result queue) on one worker, and on the
//   pool with 2, 4 and the default number of workers;
// - djpeg on the same files, raw and net of its process start (measured on a 1 x 1 JPEG run beside each
// file). djpeg runs first; the tile path's single-worker figure is then also given as a part of djpeg's net
// figure
// ("vs_djpeg_net"); the goal is at least 0.9.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Djpeg.h"
#include "fixture/DemoContent.h"
#include "fixture/SitePacker.h"
#include "platform/image_decoder.h"
#include "platform/image_encoder.h"
#include "platform/result_queue.h"
#include "render/TileDecoder.h"
#include "streaming/SiteFormat.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int LEVEL = 3;

// djpeg's net megapixels per second, once its benchmark has run.
double djpegNetRate = 0;

struct Tiles {
    std::vector<std::string> pictures;
    std::vector<std::string> paths;  // the same pictures as files, for djpeg
    std::string onePixelPath;
    int side = 0;
    stdfs::path folder;
    ~Tiles() {
        std::error_code error;
        if (!folder.empty()) stdfs::remove_all(folder, error);
    }
    [[nodiscard]] double Megapixels() const {
        return static_cast<double>(pictures.size()) * side * side / 1e6;
    }
};

void WriteFile(const stdfs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const Tiles& DemoTiles() {
    static Tiles tiles = [] {
        Tiles made;
        const SiteOptions options = DemoContent::Sites().front();
        const PackResult packed = SitePacker::Pack(options);
        if (!packed.site) return made;
        const PackedSite& site = *packed.site;
        const std::string& header = site.header.levelHeaders.at(LEVEL);
        made.side = options.tilePixels << LEVEL;
        made.folder = stdfs::temp_directory_path() / ("tessaric-tile-bench-" + std::to_string(getpid()));
        stdfs::create_directories(made.folder);
        for (int index = 0;; ++index) {
            const auto file = site.files.find(SiteFormat::TileFileName(LEVEL, index));
            if (file == site.files.end()) break;
            made.pictures.push_back(header + file->second);
            made.paths.push_back((made.folder / (std::to_string(index) + ".jpg")).string());
            WriteFile(made.paths.back(), made.pictures.back());
        }
        platform::Bitmap pixel(1, 1);
        pixel.Fill(0xFF808080);
        const auto onePixel = platform::EncodeJpeg(pixel, 85);
        made.onePixelPath = (made.folder / "one-pixel.jpg").string();
        WriteFile(made.onePixelPath, std::string(onePixel->begin(), onePixel->end()));
        return made;
    }();
    return tiles;
}

// Decodes every tile through TileDecoder and the result queue; the seconds it took.
double DecodeThroughTilePath(const Tiles& tiles) {
    std::vector<TileBytes> shared;
    for (const std::string& picture : tiles.pictures)
        shared.push_back(std::make_shared<const std::string>(picture));
    const auto start = Clock::now();
    std::vector<std::unique_ptr<TileDecoder>> decoders;
    int done = 0;
    for (size_t i = 0; i < tiles.pictures.size(); ++i) {
        auto decoder = std::make_unique<TileDecoder>(LEVEL, static_cast<int>(i), 1);
        decoder->onComplete = [&done](TileDecoder&, platform::Bitmap& picture) {
            benchmark::DoNotOptimize(picture);
            ++done;
        };
        decoder->onError = [&done](TileDecoder&, const std::string&) { ++done; };
        decoder->DecodeBytes(shared[i]);
        decoders.push_back(std::move(decoder));
    }
    while (done < static_cast<int>(tiles.pictures.size())) (void)platform::ResultQueue::Poll(true);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_TilePath(benchmark::State& state) {
    const Tiles& tiles = DemoTiles();
    if (tiles.pictures.empty()) {
        state.SkipWithError("the demo site could not be packed");
        return;
    }
    platform::ImageDecoder::Reset();
    platform::ImageDecoder::SetWorkerCount(static_cast<int>(state.range(0)));
    double seconds = 0;
    for (auto _ : state) {
        const double pass = DecodeThroughTilePath(tiles);
        seconds += pass;
        state.SetIterationTime(pass);
    }
    const int workers = platform::ImageDecoder::WorkerCount();
    state.counters["workers"] = workers;
    if (workers == 1 && djpegNetRate > 0 && seconds > 0) {
        const double rate = tiles.Megapixels() * static_cast<double>(state.iterations()) / seconds;
        state.counters["vs_djpeg_net"] = rate / djpegNetRate;
    }
    platform::ImageDecoder::Reset();
    state.counters["MP"] =
        benchmark::Counter(tiles.Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Djpeg(benchmark::State& state) {
    const Tiles& tiles = DemoTiles();
    if (tiles.pictures.empty() || RunDjpeg(tiles.onePixelPath) < 0) {
        state.SkipWithError("djpeg did not run (package libjpeg-turbo-progs)");
        return;
    }
    double raw = 0;
    double net = 0;
    for (auto _ : state) {
        double rawPass = 0;
        double netPass = 0;
        for (const std::string& path : tiles.paths) {
            const double startup = RunDjpeg(tiles.onePixelPath);
            const double seconds = RunDjpeg(path);
            rawPass += seconds;
            netPass += std::max(1e-7, seconds - startup);
        }
        raw += rawPass;
        net += netPass;
        state.SetIterationTime(netPass);
    }
    const double passes = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["MP_raw_per_s"] = tiles.Megapixels() * passes / raw;
    state.counters["MP_net_per_s"] = tiles.Megapixels() * passes / net;
    djpegNetRate = tiles.Megapixels() * passes / net;
}

}  // namespace

BENCHMARK(BM_Djpeg)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TilePath)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
