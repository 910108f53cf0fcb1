#pragma once
// The fixed shader programs of every context, as GLSL ES 3.00 pairs: three vertex programs (one, two or three
// interpolated coordinate sets; constants 0 to 3 a 4 x 4 matrix given row by row) and nine fragment programs
// (the texture, plus a colour, times a colour, and the six lens slots). A lens slot is chroma mode + 3 x
// vignette: slot 1 takes blue from a second coordinate set, slot 2 also red from a third, slots 3 to 5
// multiply by the vignette factor. The sources follow the drawing interface's program convention
// (platform/gpu.h).

#include <string>

struct GpuProgramSource {
    std::string vertex;
    std::string fragment;
};

class GpuShaders {
public:
    static constexpr int LENS_SLOTS_FILLED = 6;

    [[nodiscard]] static GpuProgramSource TextureProgram();
    [[nodiscard]] static GpuProgramSource AddProgram();
    [[nodiscard]] static GpuProgramSource MultiplyProgram();
    // Slots 0 to 5; the others have no program.
    [[nodiscard]] static GpuProgramSource LensProgram(int slot);
};
