#pragma once
// The recording GPU: the drawing interface without GL, for the renderer's logic tests. It records every call
// and every draw with the state it would draw with (program, blend, constants, streams, scissor, target,
// texture, first index, triangle count) and keeps the data uploaded into buffers. It can be told to fail a
// profile at once, to answer requests with an error number, to refuse buffers, textures or programs, to fail
// draws, and to report "Disposed". Requests are answered through the result queue, on a later loop turn, like
// the real one.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu.h"

namespace platform {

struct GpuStreamRecord {
    uint32_t buffer = 0;  // 0: unbound
    int firstFloat = 0;
    int components = 0;
    bool operator==(const GpuStreamRecord&) const = default;
};

struct GpuDrawRecord {
    uint32_t program = 0;
    GpuBlend source = GpuBlend::One;
    GpuBlend destination = GpuBlend::Zero;
    std::array<float, GPU_VERTEX_REGISTERS * 4> vertexConstants{};
    std::array<float, GPU_FRAGMENT_REGISTERS * 4> fragmentConstants{};
    std::array<GpuStreamRecord, GPU_VERTEX_STREAMS> streams{};
    std::optional<GpuRect> scissor;
    uint32_t target = 0;  // 0: the back buffer
    uint32_t texture = 0;
    uint32_t indexBuffer = 0;
    int firstIndex = 0;
    int triangles = 0;  // as asked: -1 for all
};

struct GpuClearRecord {
    uint32_t target = 0;
    std::array<float, 4> colour{};
};

struct GpuTextureRecord {
    int width = 0;
    int height = 0;
    GpuTextureFormat format = GpuTextureFormat::Bgra;
    bool renderTarget = false;
    int uploads = 0;
    int uploadedWidth = 0;
    int uploadedHeight = 0;
    uint32_t firstTexel = 0;  // top-left texel of the last upload, premultiplied 0xAARRGGBB
    // A hash of the texels of the last upload in the texture's own format (what the GPU holds), with records.
    uint64_t texelHash = 0;
};

class RecordingGpuContext final : public GpuContext {
public:
    explicit RecordingGpuContext(GpuProfile obtained, int driverMaxTexture = 16384)
        : profile(obtained), driverMax(driverMaxTexture) {}

    // What the test asks of it.
    bool refuseVertexBuffers = false;
    bool refuseIndexBuffers = false;
    bool refuseTextures = false;
    bool refusePrograms = false;
    bool failDraws = false;
    bool failClears = false;
    bool failBackBuffer = false;
    // Reports "Disposed" from now on, and every call fails quietly.
    void MarkDisposed() { lost = true; }

    // Off: only the counters are kept (benchmarks measure the caller, not the recording).
    bool keepRecords = true;

    // What it saw.
    std::vector<std::string> calls;
    std::vector<GpuDrawRecord> draws;
    std::vector<GpuClearRecord> clears;
    int presents = 0;
    bool disposed = false;

    [[nodiscard]] const std::vector<float>* VertexData(uint32_t id) const;
    [[nodiscard]] const std::vector<uint32_t>* IndexData(uint32_t id) const;
    [[nodiscard]] const GpuTextureRecord* TextureInfo(uint32_t id) const;
    [[nodiscard]] const std::pair<std::string, std::string>* ProgramSources(uint32_t id) const;
    [[nodiscard]] size_t LiveTextures() const { return textures.size(); }
    [[nodiscard]] size_t LiveBuffers() const { return vertices.size() + indices.size(); }
    [[nodiscard]] size_t LivePrograms() const { return programs.size(); }
    void ClearRecords();

    std::string DriverInfo() override;
    GpuProfile Profile() const override { return profile; }
    int MaxTextureSize() const override;
    void SetErrorChecking(bool on) override;
    void SetCullingOff() override;
    GpuStatus ConfigureBackBuffer(int width, int height) override;
    int BackBufferWidth() const override { return backWidth; }
    int BackBufferHeight() const override { return backHeight; }
    GpuCreated<VertexBufferHandle> CreateVertexBuffer(int count, int floatsPerVertex) override;
    GpuStatus UploadVertices(const VertexBufferHandle& buffer, const float* data, int count) override;
    GpuCreated<IndexBufferHandle> CreateIndexBuffer(int count) override;
    GpuStatus UploadIndices(const IndexBufferHandle& buffer, const uint32_t* data, int count) override;
    GpuCreated<TextureHandle> CreateTexture(int width, int height, GpuTextureFormat format,
                                            bool renderTarget) override;
    GpuStatus UploadTexture(const TextureHandle& texture, const Bitmap& bitmap) override;
    GpuCreated<ProgramHandle> CreateProgram(std::string_view vertexSource,
                                            std::string_view fragmentSource) override;
    void SetProgram(const ProgramHandle& program) override;
    void SetVertexConstants(int firstRegister, const float* values, int registers) override;
    void SetFragmentConstants(int firstRegister, const float* values, int registers) override;
    void SetVertexStream(int index, const VertexBufferHandle& buffer, int firstFloat,
                         int components) override;
    void ClearVertexStream(int index) override;
    void SetTexture(const TextureHandle* texture) override;
    void SetBlend(GpuBlend source, GpuBlend destination) override;
    void SetScissor(std::optional<GpuRect> rect) override;
    GpuStatus SetRenderToTexture(const TextureHandle& texture) override;
    void SetRenderToBackBuffer() override;
    GpuStatus Clear(float red, float green, float blue, float alpha) override;
    GpuStatus DrawTriangles(const IndexBufferHandle& indexBuffer, int firstIndex, int triangles) override;
    GpuStatus Present() override;
    std::optional<Bitmap> ReadBackBuffer() override;
    void Dispose() override;
    void SimulateLoss() override;
    void Release(GpuResourceKind kind, uint32_t id) noexcept override;

private:
    template <class HANDLE>
    uint32_t Own(const HANDLE& handle) const {
        return handle.BelongsTo(this) ? handle.Id() : 0;
    }
    bool Live(const char* call);

    GpuProfile profile;
    int driverMax;
    bool lost = false;
    int backWidth = 0;
    int backHeight = 0;
    uint32_t lastId = 0;
    std::map<uint32_t, std::vector<float>> vertices;
    std::map<uint32_t, int> vertexSizes;
    std::map<uint32_t, std::vector<uint32_t>> indices;
    std::map<uint32_t, GpuTextureRecord> textures;
    std::map<uint32_t, std::pair<std::string, std::string>> programs;
    GpuDrawRecord pending;  // the state the next draw uses
};

class RecordingGpuStage final : public GpuStage {
public:
    // Profiles whose request fails at once.
    std::set<GpuProfile> failAtOnce;
    // Answers for the next requests, in order: an error number and text instead of a context.
    std::deque<std::pair<int, std::string>> errorAnswers;
    // The largest texture side the recorded driver reports (before the debug cap).
    int driverMaxTexture = 16384;
    std::vector<GpuProfile> requests;
    // The context of the last successful request, once delivered.
    std::shared_ptr<RecordingGpuContext> lastContext;

    GpuRequest RequestContext(GpuProfile profile) override;
};

}  // namespace platform
