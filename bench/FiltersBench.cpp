// The 2D layer's filters in milliseconds per megapixel: box blur, glow and drop shadow, at quality 1 and 3,
// on a 1024 x 1024 picture of light shapes on transparency (labels and icons are what they filter).
#include "platform/graphics2d.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int SIDE = 1024;

// Built on the first call and shared by the benchmarks, so it stays const; a filter gets a copy.
const platform::Bitmap& Source() {
    static const platform::Bitmap source = [] {
        platform::Bitmap b(SIDE, SIDE);
        platform::Canvas c(b);
        for (int i = 0; i < 40; ++i) {
            // The remainders keep each shape inside the picture: x is at most 39 * 23 = 897, so
            // its right edge ends at 1017 of 1024, while y wraps (i = 16 gives 912 % 900 = 12).
            c.RoundRect(i * 23 % 900, i * 57 % 900, 120, 40, 20);
            c.Fill(0xFFFFFF);
        }
        return b;
    }();
    return source;
}

template <typename Filter>
void Run(benchmark::State& state, Filter filter) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The filters work in place, so without a fresh copy each iteration would filter the
        // previous result. The copy is made while the benchmark's timer is paused and before
        // `start` is read.
        platform::Bitmap b = Source();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        filter(b, static_cast<int>(state.range(0)));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(b.Data());
    }
    // 1.048576 megapixels, so a mean of 10 ms per run is reported as about 9.54 ms/MP.
    const double megapixels = SIDE * SIDE / 1e6;
    state.counters["ms/MP"] = seconds * 1e3 / static_cast<double>(state.iterations()) / megapixels;
}

void BM_BoxBlur(benchmark::State& state) {
    Run(state, [](platform::Bitmap& b, int quality) { platform::BoxBlur(b, 4, 4, quality); });
}

void BM_Glow(benchmark::State& state) {
    Run(state, [](platform::Bitmap& b, int quality) {
        platform::DropShadow glow;
        // With no distance the shadow lies centred under the shape, which makes it a glow.
        glow.distance = 0;
        glow.blurX = glow.blurY = 6;
        glow.strength = 2;
        glow.quality = quality;
        platform::ApplyDropShadow(b, glow);
    });
}

void BM_DropShadow(benchmark::State& state) {
    Run(state, [](platform::Bitmap& b, int quality) {
        platform::DropShadow shadow;
        shadow.quality = quality;
        platform::ApplyDropShadow(b, shadow);
    });
}

}  // namespace

BENCHMARK(BM_BoxBlur)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Glow)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropShadow)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
