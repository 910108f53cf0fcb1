/*
 * Lays the object tree over the GPU's back buffer as one textured quad, and redraws that texture
 * only when a snapshot of the tree differs from the last one. DrawOver has Walk flatten the tree
 * into walked, MakeResources ready the GPU objects for the context and size, and then compares
 * walked with shown, the snapshot behind the texture's present pixels. The flag valid says that
 * shown and the texture agree; a failed setup or upload clears it, so the next call draws and
 * uploads again.
 */
#include "platform/display_overlay.h"

#include <cstring>

namespace platform {
namespace {

// One textured quad over the whole target, its texture's row 0 at the top; the texture holds premultiplied
// colour.
constexpr const char* VERTEX_PROGRAM =
    "#version 300 es\n"
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 1) in vec2 coord0;\n"
    "uniform vec4 vc[4];\n"
    "uniform float yFlip;\n"
    "out vec2 set0;\n"
    "void main() {\n"
    "    vec4 p = vec4(position, 1.0);\n"
    "    gl_Position = vec4(dot(vc[0], p), dot(vc[1], p) * yFlip, dot(vc[2], p), dot(vc[3], p));\n"
    "    set0 = coord0;\n"
    "}\n";
// The sample goes out unchanged: its colour is already multiplied by alpha, and the blend set in
// DrawOver counts on that.
constexpr const char* FRAGMENT_PROGRAM =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform sampler2D tex0;\n"
    "uniform vec4 fc[5];\n"
    "in vec2 set0;\n"
    "out vec4 colour;\n"
    "void main() {\n"
    "    colour = texture(tex0, set0);\n"
    "}\n";

constexpr float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Two triangles over clip space, and where each corner reads the texture.
constexpr float QUAD_POSITIONS[18] = {-1, -1, 0, -1, 1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0};
// Clip space has y up while texture rows run down, so v is turned over: corner (-1, -1), bottom
// left, reads (0, 1), the last row, and corner (-1, 1) reads (0, 0).
constexpr float QUAD_COORDS[12] = {0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1};
constexpr uint32_t QUAD_INDICES[6] = {0, 1, 2, 3, 4, 5};

}  // namespace

bool DisplayOverlay::Walk(const DisplayObject& object, double parentAlpha, std::vector<Seen>& out) {
    if (!object.visible) return false;
    const double alpha = parentAlpha * object.alpha;
    Seen seen;
    seen.object = &object;
    seen.x = object.x;
    seen.y = object.y;
    seen.z = object.z;
    seen.rotationX = object.rotationX;
    seen.rotationY = object.rotationY;
    seen.rotationZ = object.rotationZ;
    seen.scaleX = object.scaleX;
    seen.scaleY = object.scaleY;
    seen.scaleZ = object.scaleZ;
    // The object's own alpha is enough here, since a parent's alpha is compared in the parent's
    // entry.
    seen.alpha = object.alpha;
    seen.handCursor = object.handCursor;
    seen.bitmap = object.bitmap;
    if (object.perspective) {
        seen.ownPerspective = true;
        seen.focalLength = object.perspective->focalLength;
        seen.centerX = object.perspective->centerX;
        seen.centerY = object.perspective->centerY;
    }
    // Tells trees with the same visible objects apart: A holding B holding C gives counts 1, 1, 0,
    // but A holding both B and C gives 2, 0, 0.
    seen.children = object.NumChildren();
    out.push_back(seen);
    bool drawn = alpha > 0 && object.bitmap && !object.bitmap->Empty();
    // Walk stands left of the ||, so a picture already found does not keep later children out of
    // the list.
    for (const auto& child : object.Children()) drawn = Walk(*child, alpha, out) || drawn;
    return drawn;
}

// Snapshots compare bitmaps by pointer, so pixels changed inside the same bitmap need this call to
// reach the screen.
void DisplayOverlay::Invalidate() {
    valid = false;
}

bool DisplayOverlay::MakeResources(GpuContext& context, int width, int height) {
    const bool current = program.BelongsTo(&context) && texture.BelongsTo(&context) &&
                         positions.BelongsTo(&context) && coords.BelongsTo(&context) &&
                         indices.BelongsTo(&context);
    if (current && width == shownWidth && height == shownHeight) return true;
    // A new context, or a new size: everything of the old one goes, and the list is drawn again.
    valid = false;
    if (!program.BelongsTo(&context)) {
        auto made = context.CreateProgram(VERTEX_PROGRAM, FRAGMENT_PROGRAM);
        if (!made.Ok()) return false;
        program = std::move(made.resource);
    }
    // The three buffers are replaced together, and only after all uploads succeeded, so a failure
    // halfway leaves the members as they were. A change of size alone skips this step and renews
    // just the texture and the layer.
    if (!positions.BelongsTo(&context) || !coords.BelongsTo(&context) || !indices.BelongsTo(&context)) {
        auto madePositions = context.CreateVertexBuffer(6, 3);
        auto madeCoords = context.CreateVertexBuffer(6, 2);
        auto madeIndices = context.CreateIndexBuffer(6);
        if (!madePositions.Ok() || !madeCoords.Ok() || !madeIndices.Ok()) return false;
        if (!context.UploadVertices(madePositions.resource, QUAD_POSITIONS, 6).Ok() ||
            !context.UploadVertices(madeCoords.resource, QUAD_COORDS, 6).Ok() ||
            !context.UploadIndices(madeIndices.resource, QUAD_INDICES, 6).Ok()) {
            return false;
        }
        positions = std::move(madePositions.resource);
        coords = std::move(madeCoords.resource);
        indices = std::move(madeIndices.resource);
    }
    auto madeTexture = context.CreateTexture(width, height, GpuTextureFormat::Bgra, false);
    if (!madeTexture.Ok()) return false;
    texture = std::move(madeTexture.resource);
    layer = Bitmap(width, height);
    shownWidth = width;
    shownHeight = height;
    return !layer.Empty();
}

bool DisplayOverlay::DrawOver(GpuContext& context, const DisplayObject& root, int width, int height) {
    if (width <= 0 || height <= 0 || context.IsLost()) return false;
    walked.clear();
    if (!Walk(root, 1, walked)) {
        // With valid cleared, a list that comes back into view is drawn afresh.
        shown.clear();
        valid = false;
        return false;
    }
    if (!MakeResources(context, width, height)) {
        valid = false;
        return false;
    }
    if (!valid || walked != shown) {
        // All zero bytes are transparent black; without this the pictures of the previous drawing
        // would stay beneath the new ones.
        std::memset(layer.Data(), 0, static_cast<size_t>(layer.Stride()) * layer.Height());
        layer.MarkDirty();
        DisplayList::Draw(root, layer, DisplayList::StageProjection(width, height));
        if (!context.UploadTexture(texture, layer).Ok()) {
            valid = false;
            return false;
        }
        // Only now, with the upload done, does the new snapshot become the shown one. Swapping
        // keeps the storage of both vectors for later calls.
        shown.swap(walked);
        valid = true;
    }
    // The frame's own drawing may have left other settings behind, so target, scissor, program,
    // streams, texture and blend are set on each call, also when the texture is unchanged.
    context.SetRenderToBackBuffer();
    context.SetScissor(std::nullopt);
    context.SetProgram(program);
    context.SetVertexConstants(0, IDENTITY, 4);
    context.SetVertexStream(0, positions, 0, 3);
    context.SetVertexStream(1, coords, 0, 2);
    context.ClearVertexStream(2);
    context.ClearVertexStream(3);
    context.SetTexture(&texture);
    // Source colour is added whole because it is premultiplied: a stored 0.5 with alpha 0.5 over
    // 0.8 gives 0.5 + 0.8 * 0.5 = 0.9.
    context.SetBlend(GpuBlend::One, GpuBlend::OneMinusSourceAlpha);
    return context.DrawTriangles(indices, 0, 2).Ok();
}

}  // namespace platform
