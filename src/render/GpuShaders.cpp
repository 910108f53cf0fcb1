/*
 * Assembles GLSL source text and makes no GPU call. Each function pairs a vertex and a fragment
 * program built for the same number of coordinate sets, because the outputs set0 to set2 of the
 * one must match the inputs of the other. The caller supplies the matrix rows in vc and the
 * fragment constants in fc.
 */
#include "render/GpuShaders.h"

namespace {

// The vertex program with one, two or three coordinate sets passed on unchanged.
std::string VertexProgram(int sets) {
    std::string source =
        "#version 300 es\n"
        "layout(location = 0) in vec3 position;\n"
        "layout(location = 1) in vec2 coord0;\n";
    if (sets >= 2) source += "layout(location = 2) in vec2 coordBlue;\n";
    if (sets >= 3) source += "layout(location = 3) in vec2 coordRed;\n";
    source +=
        "uniform vec4 vc[4];\n"
        "uniform float yFlip;\n"
        "out vec2 set0;\n";
    if (sets >= 2) source += "out vec2 set1;\n";
    if (sets >= 3) source += "out vec2 set2;\n";
    // Each dot product takes one matrix row. yFlip touches only clip-space y, so -1 turns the
    // picture upside down and also reverses the triangle winding.
    source +=
        "void main() {\n"
        "    vec4 p = vec4(position, 1.0);\n"
        "    gl_Position = vec4(dot(vc[0], p), dot(vc[1], p) * yFlip, dot(vc[2], p), dot(vc[3], p));\n"
        "    set0 = coord0;\n";
    if (sets >= 2) source += "    set1 = coordBlue;\n";
    if (sets >= 3) source += "    set2 = coordRed;\n";
    source += "}\n";
    return source;
}

// A fragment program over the given sets whose body computes `colour`.
std::string FragmentProgram(int sets, const std::string& body) {
    std::string source =
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform sampler2D tex0;\n"
        "uniform vec4 fc[5];\n"
        "in vec2 set0;\n";
    if (sets >= 2) source += "in vec2 set1;\n";
    if (sets >= 3) source += "in vec2 set2;\n";
    source +=
        "out vec4 colour;\n"
        "void main() {\n" +
        body + "}\n";
    return source;
}

// Runs after colour is set. Each factor is 0 at the nearer edge in fc[4] and reaches 1 at a
// distance of 1 / fc[3].x: with fc[3].x = 20, a distance of 0.025 gives 0.5. Alpha fades too.
constexpr const char* VIGNETTE_FACTOR =
    "    float du = min(set0.x - fc[4].x, fc[4].y - set0.x);\n"
    "    float dv = min(set0.y - fc[4].z, fc[4].w - set0.y);\n"
    "    colour *= clamp(du * fc[3].x, 0.0, 1.0) * clamp(dv * fc[3].x, 0.0, 1.0);\n";

}  // namespace

GpuProgramSource GpuShaders::TextureProgram() {
    return {VertexProgram(1), FragmentProgram(1, "    colour = texture(tex0, set0);\n")};
}

GpuProgramSource GpuShaders::AddProgram() {
    return {VertexProgram(1), FragmentProgram(1, "    colour = texture(tex0, set0) + fc[0];\n")};
}

GpuProgramSource GpuShaders::MultiplyProgram() {
    return {VertexProgram(1), FragmentProgram(1, "    colour = texture(tex0, set0) * fc[0];\n")};
}

GpuProgramSource GpuShaders::LensProgram(int slot) {
    // A slot outside the range yields two empty strings.
    if (slot < 0 || slot >= LENS_SLOTS_FILLED) return {};
    // Slot 5 gives chroma 2, hence three coordinate sets, and as 5 >= 3 also the vignette.
    const int chroma = slot % 3;
    std::string body = "    vec4 t0 = texture(tex0, set0);\n";
    if (chroma == 0) body += "    colour = t0;\n";
    if (chroma == 1) body += "    colour = vec4(t0.r, t0.g, texture(tex0, set1).b, t0.a);\n";
    if (chroma == 2) body += "    colour = vec4(texture(tex0, set2).r, t0.g, texture(tex0, set1).b, t0.a);\n";
    if (slot >= 3) body += VIGNETTE_FACTOR;
    return {VertexProgram(chroma + 1), FragmentProgram(chroma + 1, body)};
}
