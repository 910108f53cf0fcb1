// How long the lens model takes where it runs most: the layout for every preset, and the inversion of the
// lens polynomial for every vertex of both eyes' lens meshes (33 x 33 vertices each), which a viewer change
// or an adjustment in VR asks for, at worst once per frame of 16.7 ms.

#include "viewer/ViewerConfig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

using VC = ViewerConfig;

constexpr int GRID_VERTICES = 33;
constexpr int SCREEN_WIDTH = 2560;
constexpr int SCREEN_HEIGHT = 1440;

void SetUpScreen() {
    VC::Reset();
    VC::rendererFacts.screenWidth = SCREEN_WIDTH;
    VC::rendererFacts.screenHeight = SCREEN_HEIGHT;
    VC::rendererFacts.screenDpi = 530;
    VC::rendererFacts.viewWidth = SCREEN_WIDTH;
    VC::rendererFacts.maxTextureSize = 2048;
    VC::renderTextureSize = 1024;
}

void BM_ComputeVrLayoutAllPresets(benchmark::State& state) {
    SetUpScreen();
    for (auto _ : state) {
        for (std::string_view id : VC::PRESET_VIEWER_IDS) {
            VC::SelectViewer(id);
            VC::ComputeVrLayout(SCREEN_WIDTH, SCREEN_HEIGHT);
        }
        benchmark::DoNotOptimize(VC::lensShaderConstants);
    }
    state.counters["presets"] = static_cast<double>(VC::PRESET_VIEWER_IDS.size());
}
BENCHMARK(BM_ComputeVrLayoutAllPresets);

// One full lens mesh: every vertex of both eyes' grids over the eye bounds, radii in render-texture units.
void BM_InvertMesh(benchmark::State& state, std::string_view id) {
    SetUpScreen();
    VC::SelectViewer(id);
    VC::ComputeVrLayout(SCREEN_WIDTH, SCREEN_HEIGHT);
    const auto& c = VC::lensShaderConstants;
    long long steps = 0;
    long long inversions = 0;
    for (auto _ : state) {
        for (int eye = 0; eye < 2; ++eye) {
            const double u0 = c[12 + 4 * eye];
            const double u1 = c[13 + 4 * eye];
            const double v0 = c[14 + 4 * eye];
            const double v1 = c[15 + 4 * eye];
            for (int j = 0; j < GRID_VERTICES; ++j) {
                for (int i = 0; i < GRID_VERTICES; ++i) {
                    const double u = u0 + (u1 - u0) * i / (GRID_VERTICES - 1) - c[0];
                    const double v = v0 + (v1 - v0) * j / (GRID_VERTICES - 1) - c[1];
                    int made = 0;
                    benchmark::DoNotOptimize(VC::UndistortRadius(std::sqrt(u * u + v * v), made));
                    steps += made;
                    ++inversions;
                }
            }
        }
    }
    state.counters["meanSecantSteps"] = inversions > 0 ? static_cast<double>(steps) / inversions : 0;
    state.counters["verticesPerMesh"] = 2 * GRID_VERTICES * GRID_VERTICES;
}

void RegisterMeshBenchmarks() {
    for (std::string_view id : VC::PRESET_VIEWER_IDS) {
        benchmark::RegisterBenchmark(("BM_InvertMesh/" + std::string(id)).c_str(),
                                     [id](benchmark::State& state) { BM_InvertMesh(state, id); })
            ->Unit(benchmark::kMicrosecond);
    }
}

const int REGISTERED = (RegisterMeshBenchmarks(), 0);

}  // namespace
