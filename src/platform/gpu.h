#pragma once
// The GPU drawing interface, in the system's terms. The renderer asks a GPU stage for a context with one of
// three profiles (each with its own largest texture side); a request either fails at once or is answered on a
// later loop turn, on the frame thread, by a context-created event or an error event (number, text). The
// context offers a back buffer (no anti-aliasing, no depth or stencil), vertex and index buffers (32-bit
// indices), programs, a register file of vertex and fragment constants, vertex streams 0 to 3, texture unit
// 0, blend factors, a scissor rectangle, drawing into a texture or the back buffer, clear, draw, present and
// read-back. A lost context reports the driver description "Disposed", and every call on it fails quietly.
//
// Implementations: OpenGL ES 3.0 through EGL on Mesa (headless: EGL surfaceless with a framebuffer-object
// back buffer; the app: an SDL2 window), and a recording one without GL for logic tests (gpu_recording.h).
//
// Programs are GLSL ES 3.00 pairs that follow one convention: attributes at locations 0 to 3, the vertex
// constants as `uniform vec4 vc[4];`, the fragment constants as `uniform vec4 fc[5];`, the sampler of unit 0
// as `uniform sampler2D tex0;` and `uniform float yFlip;`, by which the vertex stage multiplies clip y (the
// layer sets -1 while drawing into a texture so that clip y = +1 lands in texture row 0, as on the back
// buffer).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/graphics2d.h"

struct SDL_Window;

namespace platform {

enum class GpuProfile { Extended, Baseline, Constrained };
enum class GpuRequest { FailedAtOnce, Pending };
enum class GpuBlend {
    Zero,
    One,
    SourceAlpha,
    OneMinusSourceAlpha,
    SourceColor,
    OneMinusSourceColor,
    DestinationAlpha,
    OneMinusDestinationAlpha,
    DestinationColor,
    OneMinusDestinationColor,
};
// 32-bit premultiplied B, G, R, A as the bitmap type holds it, or 16-bit packed formats made from it by
// truncation.
enum class GpuTextureFormat { Bgra, Rgb565, Rgba4444 };
enum class GpuResourceKind { VertexBuffer, IndexBuffer, Texture, Program };

// The error number of a context that cannot be created with the request; it may be asked for again.
constexpr int GPU_ERROR_NO_CONTEXT = 3702;
constexpr int GPU_VERTEX_REGISTERS = 4;
constexpr int GPU_FRAGMENT_REGISTERS = 5;
constexpr int GPU_VERTEX_STREAMS = 4;
constexpr const char* GPU_DISPOSED = "Disposed";

// The largest texture side of a profile, as a phone would enforce it.
[[nodiscard]] int ProfileTextureLimit(GpuProfile profile);
// The side the driver must allow for a request of the profile not to fail at once.
[[nodiscard]] int ProfileRequiredSide(GpuProfile profile);
// Why a context of the profile with this largest side refuses a texture of the size; empty when it takes it.
[[nodiscard]] std::string TextureSizeRefusal(int width, int height, GpuProfile profile, int limit);
[[nodiscard]] const char* ProfileName(GpuProfile profile);

class GpuContext;

// A resource of one context, released when the handle goes. It dies with its context: once the context is
// lost or gone, releasing does nothing.
template <GpuResourceKind KIND>
class GpuHandle {
public:
    GpuHandle() = default;
    GpuHandle(std::weak_ptr<GpuContext> owner, uint32_t resourceId)
        : context(std::move(owner)), id(resourceId) {}
    GpuHandle(const GpuHandle&) = delete;
    GpuHandle& operator=(const GpuHandle&) = delete;
    GpuHandle(GpuHandle&& other) noexcept
        : context(std::move(other.context)), id(std::exchange(other.id, 0)) {}
    GpuHandle& operator=(GpuHandle&& other) noexcept {
        if (this != &other) {
            Release();
            context = std::move(other.context);
            id = std::exchange(other.id, 0);
        }
        return *this;
    }
    ~GpuHandle() { Release(); }

    void Release() noexcept;
    [[nodiscard]] explicit operator bool() const { return id != 0; }
    [[nodiscard]] uint32_t Id() const { return id; }
    [[nodiscard]] bool BelongsTo(const GpuContext* owner) const;

private:
    std::weak_ptr<GpuContext> context;
    uint32_t id = 0;
};

using VertexBufferHandle = GpuHandle<GpuResourceKind::VertexBuffer>;
using IndexBufferHandle = GpuHandle<GpuResourceKind::IndexBuffer>;
using TextureHandle = GpuHandle<GpuResourceKind::Texture>;
using ProgramHandle = GpuHandle<GpuResourceKind::Program>;

// A creation call's result: the resource, or the text of the failure for the caller to log.
template <class HANDLE>
struct GpuCreated {
    HANDLE resource;
    std::string error;
    [[nodiscard]] bool Ok() const { return static_cast<bool>(resource); }
};

// The result of a call that can fail: empty error text on success.
struct [[nodiscard]] GpuStatus {
    std::string error;
    [[nodiscard]] bool Ok() const { return error.empty(); }
};

struct GpuRect {
    int x = 0;
    int y = 0;  // from the top of the target
    int width = 0;
    int height = 0;
};

// What a context did since its counters were last cleared (for the check tool and the benchmarks).
struct GpuCounters {
    int draws = 0;
    int programSwitches = 0;
    int constantUploads = 0;  // calls that set vertex or fragment registers
};

class GpuContext : public std::enable_shared_from_this<GpuContext> {
public:
    virtual ~GpuContext() = default;

    GpuCounters counters;

    // "Disposed" once the context was lost or disposed; otherwise the driver's name.
    [[nodiscard]] virtual std::string DriverInfo() = 0;
    [[nodiscard]] bool IsLost() { return DriverInfo() == GPU_DISPOSED; }
    [[nodiscard]] virtual GpuProfile Profile() const = 0;
    // The largest texture side this context accepts: the profile's limit, lowered by the debug cap.
    [[nodiscard]] virtual int MaxTextureSize() const = 0;
    // Per-call error polling; off in this system (creation calls check their own result).
    virtual void SetErrorChecking(bool on) = 0;
    virtual void SetCullingOff() = 0;

    virtual GpuStatus ConfigureBackBuffer(int width, int height) = 0;
    [[nodiscard]] virtual int BackBufferWidth() const = 0;
    [[nodiscard]] virtual int BackBufferHeight() const = 0;

    [[nodiscard]] virtual GpuCreated<VertexBufferHandle> CreateVertexBuffer(int vertices,
                                                                            int floatsPerVertex) = 0;
    virtual GpuStatus UploadVertices(const VertexBufferHandle& buffer, const float* data, int vertices) = 0;
    [[nodiscard]] virtual GpuCreated<IndexBufferHandle> CreateIndexBuffer(int count) = 0;
    virtual GpuStatus UploadIndices(const IndexBufferHandle& buffer, const uint32_t* data, int count) = 0;
    // Sampled with linear filtering, clamped to the edge, no mip levels. Starts transparent.
    [[nodiscard]] virtual GpuCreated<TextureHandle> CreateTexture(int width, int height,
                                                                  GpuTextureFormat format,
                                                                  bool renderTarget) = 0;
    // Fills the top-left of the texture from the bitmap; the rest of a larger texture stays transparent.
    virtual GpuStatus UploadTexture(const TextureHandle& texture, const Bitmap& bitmap) = 0;
    // Compiles and links; the error is the compile or link log.
    [[nodiscard]] virtual GpuCreated<ProgramHandle> CreateProgram(std::string_view vertexSource,
                                                                  std::string_view fragmentSource) = 0;

    virtual void SetProgram(const ProgramHandle& program) = 0;
    // Registers of four floats; the bound program sees the current values at every draw.
    virtual void SetVertexConstants(int firstRegister, const float* values, int registers) = 0;
    virtual void SetFragmentConstants(int firstRegister, const float* values, int registers) = 0;
    virtual void SetVertexStream(int index, const VertexBufferHandle& buffer, int firstFloat,
                                 int components) = 0;
    virtual void ClearVertexStream(int index) = 0;
    virtual void SetTexture(const TextureHandle* texture) = 0;
    virtual void SetBlend(GpuBlend source, GpuBlend destination) = 0;
    virtual void SetScissor(std::optional<GpuRect> rect) = 0;
    virtual GpuStatus SetRenderToTexture(const TextureHandle& texture) = 0;
    virtual void SetRenderToBackBuffer() = 0;
    virtual GpuStatus Clear(float red, float green, float blue, float alpha) = 0;
    // triangles -1 draws from firstIndex to the end of the buffer.
    virtual GpuStatus DrawTriangles(const IndexBufferHandle& indices, int firstIndex, int triangles) = 0;
    // Shows the back buffer; the frame is read back first when a present sink is set.
    virtual GpuStatus Present() = 0;
    // The back buffer as a bitmap, rows top-down; none on a lost context.
    [[nodiscard]] virtual std::optional<Bitmap> ReadBackBuffer() = 0;

    // Gives the context up without asking for another.
    virtual void Dispose() = 0;
    // Really destroys the context, as a driver reset would; it then reports "Disposed".
    virtual void SimulateLoss() = 0;

    // Called by handles.
    virtual void Release(GpuResourceKind kind, uint32_t id) noexcept = 0;
};

// One GPU stage of the display: it makes contexts on request.
class GpuStage {
public:
    virtual ~GpuStage() = default;
    [[nodiscard]] virtual GpuRequest RequestContext(GpuProfile profile) = 0;
    // The context of the last context-created event; none before.
    [[nodiscard]] std::shared_ptr<GpuContext> Context() const { return current; }

    std::function<void()> onContextCreated;
    std::function<void(int number, const std::string& text)> onError;

protected:
    // Answers a pending request on a later loop turn, through the result queue.
    void PostCreated(std::shared_ptr<GpuContext> context);
    void PostError(int number, std::string text);

private:
    std::shared_ptr<GpuContext> current;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// The GPU stages of the display; none when there is no GPU interface (--no-gpu, or no driver).
void InstallGpuStage(std::unique_ptr<GpuStage> stage);
void RemoveGpuStages();
[[nodiscard]] GpuStage* FirstGpuStage();
[[nodiscard]] bool GpuInterfacePresent();

// Headless: EGL surfaceless on Mesa, the back buffer a framebuffer object. None when EGL cannot start.
[[nodiscard]] std::unique_ptr<GpuStage> CreateHeadlessGpuStage();
// The app: contexts on an SDL window made with SDL_WINDOW_OPENGL after PrepareWindowGl.
[[nodiscard]] std::unique_ptr<GpuStage> CreateWindowGpuStage(SDL_Window* window);
// Sets SDL's GL attributes for an ES 3.0 context; call before the window is made.
void PrepareWindowGl();

// Debug setting: caps the largest texture side that contexts report (0: no cap), so that the profile chain
// can be seen on a machine whose driver allows far larger textures.
void SetDebugMaxTextureSize(int cap);
[[nodiscard]] int DebugMaxTextureSize();
// A driver's largest texture side as reported under the debug cap.
[[nodiscard]] int CappedTextureSide(int driverSide);

// Called with every presented frame (rows top-down), read inside Present before the buffer is shown or
// cleared.
void SetPresentSink(std::function<void(const Bitmap& frame)> sink);
[[nodiscard]] bool HasPresentSink();
void DeliverPresentedFrame(const Bitmap& frame);

// Loses the current context of the first GPU stage; false when there is none.
bool SimulateContextLoss();

// The run's GPU stage: EGL surfaceless when headless, else the window stage's window; none with noGpu or when
// no context can be made there. With dumpFrames every presented frame is kept for the frame dump. The
// environment variable TESSARIC_MAX_TEXTURE_SIZE sets the debug cap. False without a GPU stage.
bool InstallRunGpu(bool headless, bool noGpu, bool dumpFrames);
// The headless script's "lose-context": the current context is lost, as a driver reset would lose it.
void RegisterGpuScriptCommands();

// 16-bit texels from premultiplied B, G, R, A by truncation (for the packed formats).
// Inline: the upload of an atlas converts millions of texels.
[[nodiscard]] inline uint16_t ToRgb565(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
[[nodiscard]] inline uint16_t ToRgba4444(uint32_t argb) {
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}

template <GpuResourceKind KIND>
void GpuHandle<KIND>::Release() noexcept {
    if (id == 0) return;
    if (auto owner = context.lock()) owner->Release(KIND, id);
    context.reset();
    id = 0;
}

template <GpuResourceKind KIND>
bool GpuHandle<KIND>::BelongsTo(const GpuContext* owner) const {
    if (id == 0 || owner == nullptr) return false;
    auto locked = context.lock();
    return locked.get() == owner;
}

}  // namespace platform
