// JPEG decoding throughput in megapixels per second on one core, beside djpeg on the same files (its process
// start, measured on a 1-pixel file, subtracted); and the worker pool on 200 tiles with 1, 2 and 4 workers,
// with the frame-thread time per result handed over. Files are baseline 4:2:0 JPEGs with photo-like content,
// as the fixture tool writes tiles.
#include "platform/image_decoder.h"
#include "platform/image_encoder.h"
#include "platform/result_queue.h"

#include "Djpeg.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Smooth shading, a few shapes and light grain, so the coefficients look like a photograph's.
platform::Bitmap PhotoLike(int w, int h, uint32_t seed) {
    platform::Bitmap b(w, h);
    {
        // The canvas lives only in this block, so it is gone before DrawPixels changes the same
        // bitmap.
        platform::Canvas c(b);
        c.Rect(0, 0, w, h);
        c.Fill(platform::Gradient::Linear(0, 0, w * 0.3, h,
                                          {{0, 0x6080C0, 1}, {0.6, 0xD0C0A0, 1}, {1, 0x504030, 1}}));
        for (int i = 0; i < 12; ++i) {
            // The integer remainder gives a repeatable spot in hundredths of the side: seed 7 and
            // i = 0 give 259 % 100 = 59, so x = 0.59 w.
            const double x = (seed * 37 + i * 71) % 100 / 100.0 * w;
            const double y = (seed * 13 + i * 29) % 100 / 100.0 * h;
            // Radii scale with the width, so the picture keeps its look at each size: the largest
            // circle, 87 pixels at a width of 512, is 43.5 at 256.
            c.Circle(x, y, (10 + i * 7) * w / 512.0);
            c.Fill(platform::Gradient::Radial(x, y, (10 + i * 7) * w / 512.0,
                                              {{0, 0xFFF0E0, 0.8}, {1, 0x302010, 0.6}}));
        }
    }
    platform::Bitmap grain(w, h);
    platform::FillNoise(grain, seed);
    // The noise is subtracted at 6 percent of its strength, enough to give the smooth gradients
    // some fine detail without hiding them.
    platform::PixelDraw light;
    light.blend = platform::BlendMode::SUBTRACT;
    light.multipliers = {0.06, 0.06, 0.06, 1};
    platform::DrawPixels(b, grain, light);
    return b;
}

// One picture held twice: `bytes` feeds the decoder in this process and `path` names a file with
// the same bytes for djpeg.
struct Sample {
    int width;
    int height;
    std::vector<uint8_t> bytes;
    std::string path;
};

// The samples, also written to temporary files for djpeg, which are removed at exit.
struct Samples {
    // Keyed by width and height. A std::map keeps its elements in place, so a Sample reference
    // stays valid when a later size is added; BM_Djpeg relies on this when it asks for the 1-pixel
    // sample while holding another.
    std::map<std::pair<int, int>, Sample> byside;
    ~Samples() {
        for (const auto& [size, sample] : byside) std::filesystem::remove(sample.path);
    }
};

const Sample& SampleOf(int width, int height) {
    static Samples samples;
    auto& sample = samples.byside[{width, height}];
    // Indexing the map creates an empty entry for a new size, and empty bytes mark it as not yet
    // made. Later calls return the stored sample, so encoding happens once per size.
    if (sample.bytes.empty()) {
        sample = {width, height, *platform::EncodeJpeg(PhotoLike(width, height, 7), 85), {}};
        // The process id keeps two runs at the same time from sharing a file, and the size keeps
        // the samples of one run apart.
        sample.path = (std::filesystem::temp_directory_path() /
                       ("tessaric-bench-" + std::to_string(getpid()) + "-" + std::to_string(width) + "x" +
                        std::to_string(height) + ".jpg"))
                          .string();
        // The stream is a temporary, closed at the end of this statement, so the data is flushed
        // before djpeg opens the file.
        std::ofstream(sample.path, std::ios::binary)
            .write(reinterpret_cast<const char*>(sample.bytes.data()),
                   static_cast<std::streamsize>(sample.bytes.size()));
    }
    return sample;
}

void BM_DecodeJpeg(benchmark::State& state) {
    const Sample& sample = SampleOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        auto image = platform::DecodeImageQuietly(sample.bytes);
        benchmark::DoNotOptimize(image);
    }
    // The megapixels of one iteration; the flag multiplies them by the iterations and divides by
    // the time. A 2048 x 1024 picture is about 2.1 MP, so 10 ms per decode reads as about 210
    // MP/s.
    state.counters["MP"] =
        benchmark::Counter(sample.width * sample.height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Djpeg(benchmark::State& state) {
    const Sample& sample = SampleOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string& onePixel = SampleOf(1, 1).path;
    // A trial run before the loop: RunDjpeg returns a negative number when the program is absent
    // or fails, and the benchmark is then skipped with a message.
    if (RunDjpeg(onePixel) < 0) {
        state.SkipWithError("djpeg did not run (package libjpeg-turbo-progs)");
        return;
    }
    // Each run is paired with a run on the 1-pixel file, whose time is the process start.
    double startup = 0;
    for (auto _ : state) {
        const double start = RunDjpeg(onePixel);
        const double seconds = RunDjpeg(sample.path);
        startup += start;
        // On small files timing noise can make the difference zero or negative; the floor of 1e-7
        // s keeps the iteration time positive.
        state.SetIterationTime(std::max(1e-7, seconds - start));
    }
    startup /= static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["MP"] =
        benchmark::Counter(sample.width * sample.height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["startup_ms"] = startup * 1e3;
}

void BM_WorkerPool(benchmark::State& state) {
    constexpr int TILES = 200;
    const Sample& sample = SampleOf(256, 256);
    platform::ImageDecoder::Reset();
    platform::ImageDecoder::SetWorkerCount(static_cast<int>(state.range(0)));
    double pollSeconds = 0;
    int64_t results = 0;
    for (auto _ : state) {
        int done = 0;
        for (int i = 0; i < TILES; ++i) {
            // The callback holds `done` by reference, which is sound because the loop below does
            // not leave the iteration before all 200 callbacks have run. `done` is a plain int, so
            // the callbacks have to run on this thread, inside Poll.
            platform::ImageDecoder::Submit(sample.bytes, [&done](platform::DecodedImage&& image) {
                benchmark::DoNotOptimize(image);
                ++done;
            });
        }
        // Each submitted tile must lead to exactly one callback, or this loop would not end.
        while (done < TILES) {
            const auto start = Clock::now();
            const int handed = platform::ResultQueue::Poll();
            // Only polls that handed something over are timed; counting empty ones would charge
            // the wait for the workers to the frame thread.
            if (handed > 0) {
                pollSeconds += std::chrono::duration<double>(Clock::now() - start).count();
                results += handed;
            } else {
                std::this_thread::yield();
            }
        }
    }
    platform::ImageDecoder::Reset();
    state.counters["tiles"] = benchmark::Counter(TILES, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MP"] =
        benchmark::Counter(TILES * 256 * 256 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    // For example, 2 ms of such polls over 200 results is 10 microseconds each.
    state.counters["frame_us_per_result"] =
        results > 0 ? pollSeconds * 1e6 / static_cast<double>(results) : 0;
}

}  // namespace

BENCHMARK(BM_DecodeJpeg)
    ->Args({256, 256})
    ->Args({512, 512})
    ->Args({2048, 1024})
    ->Unit(benchmark::kMillisecond);
// Manual time makes the benchmark use the value from SetIterationTime, with the process start
// already taken off.
BENCHMARK(BM_Djpeg)
    ->Args({256, 256})
    ->Args({512, 512})
    ->Args({2048, 1024})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Decoding happens on the workers, so the rates need wall-clock time; the CPU time of this thread
// would leave that work out.
BENCHMARK(BM_WorkerPool)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
