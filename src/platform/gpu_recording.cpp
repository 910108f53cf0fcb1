/*
 * Keeps a GPU context's resources and state in memory and notes what is asked of it, without
 * rasterising anything. Creation methods store buffers, textures and programs in maps under ids
 * and return handles, which later calls resolve back to an id. The state setters build up one
 * pending record, and a draw copies it into the draw log, so state carries over from draw to draw
 * until it is replaced. Losing the context empties the maps and makes later operations refuse,
 * while the logs stay readable. The stage below decides whether a request for such a context fails
 * at once, posts an error or posts a new context.
 */
#include "platform/gpu_recording.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// FNV-1a over the uploaded texels as the texture stores them, row by row.
uint64_t HashTexels(const GpuTextureRecord& texture, const Bitmap& bitmap) {
    uint64_t hash = 0xCBF29CE484222325ull;
    // Feeds the lowest byte first whatever the host's byte order: 0x1234 with 2 bytes mixes 0x34,
    // then 0x12.
    const auto mix = [&hash](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            hash ^= (value >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    };
    const uint8_t* data = bitmap.Data();
    for (int y = 0; y < texture.uploadedHeight; ++y) {
        // The stride counts bytes, so it must be applied to the byte pointer before the cast.
        // Padding at the end of a row never enters the hash.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * bitmap.Stride());
        for (int x = 0; x < texture.uploadedWidth; ++x) {
            const uint32_t texel = row[x];
            // Converting before mixing means bitmaps that differ only in bits the format drops
            // hash alike. The size is not mixed in either: the same two texels give one hash as
            // 2x1 or 1x2, so compare the uploaded size as well.
            switch (texture.format) {
                case GpuTextureFormat::Bgra:
                    mix(texel, 4);
                    break;
                case GpuTextureFormat::Rgb565:
                    mix(ToRgb565(texel), 2);
                    break;
                case GpuTextureFormat::Rgba4444:
                    mix(ToRgba4444(texel), 2);
                    break;
            }
        }
    }
    return hash;
}

}  // namespace

// Points into the map itself, so the result is valid only until Release erases the id or
// SimulateLoss clears the map. An unknown id gives null.
const std::vector<float>* RecordingGpuContext::VertexData(uint32_t id) const {
    auto found = vertices.find(id);
    return found != vertices.end() ? &found->second : nullptr;
}

const std::vector<uint32_t>* RecordingGpuContext::IndexData(uint32_t id) const {
    auto found = indices.find(id);
    return found != indices.end() ? &found->second : nullptr;
}

const GpuTextureRecord* RecordingGpuContext::TextureInfo(uint32_t id) const {
    auto found = textures.find(id);
    return found != textures.end() ? &found->second : nullptr;
}

const std::pair<std::string, std::string>* RecordingGpuContext::ProgramSources(uint32_t id) const {
    auto found = programs.find(id);
    return found != programs.end() ? &found->second : nullptr;
}

// Resets the logs and counters only. Resources and the pending state survive, so the next draw
// still uses the program, streams and target set before.
void RecordingGpuContext::ClearRecords() {
    calls.clear();
    draws.clear();
    clears.clear();
    presents = 0;
    counters = {};
}

// Logs before testing for loss, so calls that are then refused, for loss or for bad arguments,
// still appear in the log while keepRecords is on.
bool RecordingGpuContext::Live(const char* call) {
    if (keepRecords) calls.emplace_back(call);
    return !lost;
}

std::string RecordingGpuContext::DriverInfo() {
    return lost ? GPU_DISPOSED : "Recording GPU";
}

int RecordingGpuContext::MaxTextureSize() const {
    return std::min(CappedTextureSide(driverMax), ProfileTextureLimit(profile));
}

void RecordingGpuContext::SetErrorChecking(bool on) {
    calls.emplace_back(on ? "errorChecking on" : "errorChecking off");
}

void RecordingGpuContext::SetCullingOff() {
    calls.emplace_back("cullingOff");
}

GpuStatus RecordingGpuContext::ConfigureBackBuffer(int width, int height) {
    if (!Live("configureBackBuffer")) return {"The context is lost"};
    if (failBackBuffer) return {"Back buffer refused"};
    // Present and ReadBackBuffer take a width of 0 to mean "not configured", so a successful call
    // must never store it. A refused call keeps the previous size.
    if (width < 1 || height < 1) return {"Back buffer size must be positive"};
    backWidth = width;
    backHeight = height;
    return {};
}

GpuCreated<VertexBufferHandle> RecordingGpuContext::CreateVertexBuffer(int count, int floatsPerVertex) {
    if (!Live("createVertexBuffer")) return {{}, "The context is lost"};
    if (refuseVertexBuffers) return {{}, "Vertex buffer refused"};
    if (count < 1 || floatsPerVertex < 1 || floatsPerVertex > 4) return {{}, "Bad vertex buffer size"};
    // The counter is shared by all four resource kinds, so a buffer and a texture do not get the
    // same number. In the pending state 0 means no program, no texture or the back buffer.
    const uint32_t id = ++lastId;
    // Sized in floats and zero-filled: 4 vertices of 3 floats give 12 zeros. The cast comes first
    // so that the product is not computed in int.
    vertices[id].assign(static_cast<size_t>(count) * floatsPerVertex, 0.0F);
    vertexSizes[id] = floatsPerVertex;
    // The handle gets a weak pointer, so it does not keep the context alive. weak_from_this yields
    // an empty pointer unless a shared_ptr owns the context, as RequestContext arranges.
    return {VertexBufferHandle(weak_from_this(), id), {}};
}

GpuStatus RecordingGpuContext::UploadVertices(const VertexBufferHandle& buffer, const float* data,
                                              int count) {
    if (!Live("uploadVertices")) return {"The context is lost"};
    auto found = vertices.find(Own(buffer));
    if (found == vertices.end()) return {"Unknown vertex buffer"};
    // A negative count becomes 0 and succeeds without copying. With 12 floats at 3 per vertex, a
    // count of 5 needs 15 and is refused. A shorter upload overwrites the start and leaves the
    // rest as it was.
    const size_t floats = static_cast<size_t>(std::max(count, 0)) * vertexSizes[found->first];
    if (floats > found->second.size()) return {"Too many vertices for the buffer"};
    std::copy(data, data + floats, found->second.begin());
    return {};
}

GpuCreated<IndexBufferHandle> RecordingGpuContext::CreateIndexBuffer(int count) {
    if (!Live("createIndexBuffer")) return {{}, "The context is lost"};
    if (refuseIndexBuffers) return {{}, "Index buffer refused"};
    if (count < 1) return {{}, "Bad index buffer size"};
    const uint32_t id = ++lastId;
    indices[id].assign(static_cast<size_t>(count), 0);
    return {IndexBufferHandle(weak_from_this(), id), {}};
}

GpuStatus RecordingGpuContext::UploadIndices(const IndexBufferHandle& buffer, const uint32_t* data,
                                             int count) {
    if (!Live("uploadIndices")) return {"The context is lost"};
    auto found = indices.find(Own(buffer));
    if (found == indices.end()) return {"Unknown index buffer"};
    // Unlike UploadVertices, a negative count is an error here; 0 succeeds and copies nothing.
    if (count < 0 || static_cast<size_t>(count) > found->second.size())
        return {"Too many indices for the buffer"};
    std::copy(data, data + count, found->second.begin());
    return {};
}

GpuCreated<TextureHandle> RecordingGpuContext::CreateTexture(int width, int height, GpuTextureFormat format,
                                                             bool renderTarget) {
    if (!Live("createTexture")) return {{}, "The context is lost"};
    if (refuseTextures) return {{}, "Texture refused"};
    // An empty string means the size is accepted; otherwise the text is passed on as the error.
    if (std::string refusal = TextureSizeRefusal(width, height, profile, MaxTextureSize());
        !refusal.empty()) {
        return {{}, std::move(refusal)};
    }
    const uint32_t id = ++lastId;
    textures[id] = GpuTextureRecord{width, height, format, renderTarget};
    return {TextureHandle(weak_from_this(), id), {}};
}

GpuStatus RecordingGpuContext::UploadTexture(const TextureHandle& texture, const Bitmap& bitmap) {
    if (!Live("uploadTexture")) return {"The context is lost"};
    auto found = textures.find(Own(texture));
    if (found == textures.end()) return {"Unknown texture"};
    if (bitmap.Empty()) return {"Empty bitmap"};
    found->second.uploads++;
    // Clips to the smaller of bitmap and texture: 300x100 into 256x256 records 256x100. HashTexels
    // loops over these fields, so they must be set before it runs or it could read outside the
    // bitmap.
    found->second.uploadedWidth = std::min(bitmap.Width(), found->second.width);
    found->second.uploadedHeight = std::min(bitmap.Height(), found->second.height);
    found->second.firstTexel = bitmap.GetPixel(0, 0);
    if (keepRecords) found->second.texelHash = HashTexels(found->second, bitmap);
    return {};
}

GpuCreated<ProgramHandle> RecordingGpuContext::CreateProgram(std::string_view vertexSource,
                                                             std::string_view fragmentSource) {
    if (!Live("createProgram")) return {{}, "The context is lost"};
    if (refusePrograms) return {{}, "Program refused: ERROR: 0:1: recording"};
    const uint32_t id = ++lastId;
    programs[id] = {std::string(vertexSource), std::string(fragmentSource)};
    return {ProgramHandle(weak_from_this(), id), {}};
}

void RecordingGpuContext::SetProgram(const ProgramHandle& program) {
    if (!Live("setProgram")) return;
    const uint32_t id = Own(program);
    if (id == 0 || programs.count(id) == 0) return;
    // Counts changes only, so setting the same program again adds nothing, even just after
    // ClearRecords, which leaves pending.program alone.
    if (pending.program != id) ++counters.programSwitches;
    pending.program = id;
}

void RecordingGpuContext::SetVertexConstants(int firstRegister, const float* values, int registers) {
    if (!Live("setVertexConstants")) return;
    if (values == nullptr || firstRegister < 0 || registers < 1 ||
        firstRegister + registers > GPU_VERTEX_REGISTERS) {
        return;
    }
    // A register holds four floats: first register 2 with 3 registers writes floats 8 to 19. The
    // range check above keeps this inside the array, and a rejected call changes neither the
    // constants nor the counter.
    std::memcpy(pending.vertexConstants.data() + firstRegister * 4, values, sizeof(float) * 4 * registers);
    ++counters.constantUploads;
}

void RecordingGpuContext::SetFragmentConstants(int firstRegister, const float* values, int registers) {
    if (!Live("setFragmentConstants")) return;
    if (values == nullptr || firstRegister < 0 || registers < 1 ||
        firstRegister + registers > GPU_FRAGMENT_REGISTERS) {
        return;
    }
    std::memcpy(pending.fragmentConstants.data() + firstRegister * 4, values, sizeof(float) * 4 * registers);
    ++counters.constantUploads;
}

void RecordingGpuContext::SetVertexStream(int index, const VertexBufferHandle& buffer, int firstFloat,
                                          int components) {
    // Live runs first, so a call with a bad index is still logged before it is ignored.
    if (!Live("setVertexStream") || index < 0 || index >= GPU_VERTEX_STREAMS) return;
    const uint32_t id = Own(buffer);
    if (id == 0 || vertices.count(id) == 0) return;
    pending.streams[static_cast<size_t>(index)] = {id, firstFloat, components};
}

void RecordingGpuContext::ClearVertexStream(int index) {
    if (!Live("clearVertexStream") || index < 0 || index >= GPU_VERTEX_STREAMS) return;
    pending.streams[static_cast<size_t>(index)] = {};
}

// A null pointer unbinds the texture by storing id 0.
void RecordingGpuContext::SetTexture(const TextureHandle* texture) {
    if (!Live("setTexture")) return;
    pending.texture = texture != nullptr ? Own(*texture) : 0;
}

void RecordingGpuContext::SetBlend(GpuBlend source, GpuBlend destination) {
    if (!Live("setBlend")) return;
    pending.source = source;
    pending.destination = destination;
}

void RecordingGpuContext::SetScissor(std::optional<GpuRect> rect) {
    if (!Live("setScissor")) return;
    pending.scissor = rect;
}

GpuStatus RecordingGpuContext::SetRenderToTexture(const TextureHandle& texture) {
    if (!Live("setRenderToTexture")) return {"The context is lost"};
    auto found = textures.find(Own(texture));
    if (found == textures.end()) return {"Unknown texture"};
    if (!found->second.renderTarget) return {"The texture is not a render target"};
    // Reached only for a known render target; a refused call leaves the earlier target in place.
    pending.target = found->first;
    return {};
}

void RecordingGpuContext::SetRenderToBackBuffer() {
    if (!Live("setRenderToBackBuffer")) return;
    pending.target = 0;
}

GpuStatus RecordingGpuContext::Clear(float red, float green, float blue, float alpha) {
    if (!Live("clear")) return {"The context is lost"};
    if (failClears) return {"Clear failed"};
    // Tagged with the current target, where 0 is the back buffer. Refused clears are not recorded.
    if (keepRecords) clears.push_back({pending.target, {red, green, blue, alpha}});
    return {};
}

GpuStatus RecordingGpuContext::DrawTriangles(const IndexBufferHandle& indexBuffer, int firstIndex,
                                             int triangles) {
    if (!Live("drawTriangles")) return {"The context is lost"};
    auto found = indices.find(Own(indexBuffer));
    if (found == indices.end()) return {"Unknown index buffer"};
    if (failDraws) return {"Draw failed"};
    const int available = static_cast<int>(found->second.size()) - firstIndex;
    // A negative triangle count means everything from firstIndex on. With 12 indices and
    // firstIndex 6, -1 gives 6 indices, while 3 triangles need 9 and are refused. A firstIndex of
    // 13 makes available -1, which fails either way.
    const int count = triangles < 0 ? available : triangles * 3;
    if (firstIndex < 0 || count < 0 || count > available) return {"Index range outside the buffer"};
    if (pending.program == 0) return {"No program is set"};
    // Counted before the keepRecords test, so the counter works even when no draw records are
    // kept.
    ++counters.draws;
    if (!keepRecords) return {};
    // A copy, so later setters cannot alter a recorded draw. The triangle count is stored as
    // passed: -1 stays -1.
    GpuDrawRecord record = pending;
    record.indexBuffer = found->first;
    record.firstIndex = firstIndex;
    record.triangles = triangles;
    draws.push_back(record);
    return {};
}

GpuStatus RecordingGpuContext::Present() {
    if (!Live("present")) return {"The context is lost"};
    if (backWidth == 0) return {"The back buffer is not configured"};
    ++presents;
    // The frame is built only when a sink will take it, which saves allocating a full bitmap on
    // each present.
    if (HasPresentSink()) {
        if (auto frame = ReadBackBuffer()) DeliverPresentedFrame(*frame);
    }
    return {};
}

// Returns a uniform frame of the configured size, whatever was cleared or drawn. It bypasses Live,
// so reading back leaves no entry in the call log.
std::optional<Bitmap> RecordingGpuContext::ReadBackBuffer() {
    if (lost || backWidth == 0) return std::nullopt;
    Bitmap frame(backWidth, backHeight);
    frame.Fill(0xFF000000);
    return frame;
}

// Logged directly, so the entry appears even with keepRecords off or after a loss. The flag tells
// a deliberate disposal from a plain loss.
void RecordingGpuContext::Dispose() {
    calls.emplace_back("dispose");
    disposed = true;
    SimulateLoss();
}

void RecordingGpuContext::SimulateLoss() {
    lost = true;
    vertices.clear();
    vertexSizes.clear();
    indices.clear();
    textures.clear();
    programs.clear();
}

// Erasing an absent id does nothing, so releasing a resource after SimulateLoss has emptied the
// maps is harmless. Vertex data and its per-vertex size must go together, since UploadVertices
// relies on both.
void RecordingGpuContext::Release(GpuResourceKind kind, uint32_t id) noexcept {
    switch (kind) {
        case GpuResourceKind::VertexBuffer:
            vertices.erase(id);
            vertexSizes.erase(id);
            break;
        case GpuResourceKind::IndexBuffer:
            indices.erase(id);
            break;
        case GpuResourceKind::Texture:
            textures.erase(id);
            break;
        case GpuResourceKind::Program:
            programs.erase(id);
            break;
    }
}

GpuRequest RecordingGpuStage::RequestContext(GpuProfile profile) {
    requests.push_back(profile);
    // Tested before the queued errors, so an immediate failure does not use one up. The request is
    // logged in either case.
    if (failAtOnce.count(profile) != 0 ||
        CappedTextureSide(driverMaxTexture) < ProfileRequiredSide(profile)) {
        return GpuRequest::FailedAtOnce;
    }
    if (!errorAnswers.empty()) {
        // Copies the entry rather than referring to it, because pop_front destroys the original
        // before PostError uses the text.
        auto [number, text] = errorAnswers.front();
        errorAnswers.pop_front();
        PostError(number, text);
        return GpuRequest::Pending;
    }
    auto context = std::make_shared<RecordingGpuContext>(profile, driverMaxTexture);
    lastContext = context;
    PostCreated(context);
    return GpuRequest::Pending;
}

}  // namespace platform
