#pragma once
// GpuTexture: one texture on the GPU with the source bitmap that waits for its upload and the
// texture-coordinate and index buffers of its shape (a quad, a 9-slice frame, the lens-edge vignette ring or
// the lens mesh). Views (GpuSprite) draw it; several views may share one. The renderer registers every
// texture made through CreateTexture2D, and drops their GPU side on every new context; a texture keeps its
// bitmap only until upload.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu.h"
#include "platform/graphics2d.h"
#include "render/LensMesh.h"

struct GpuTextureState {
    int meshCells = 30;
    bool usePowerOfTwo = false;
    int maxTextureSize = 2048;
    int64_t textureBytes = 0;
};

class GpuTexture {
public:
    static constexpr std::string_view RECTANGLE = "RECTANGLE";
    static constexpr std::string_view BORDER = "BORDER";
    static constexpr std::string_view VIGNETTE = "VIGNETTE";
    static constexpr std::string_view MATRIX = "MATRIX";
    static constexpr std::array<uint32_t, 6> quadIndices = {0, 1, 2, 3, 4, 5};

    static inline GpuTextureState state;
    static inline int& meshCells = state.meshCells;
    static inline bool& usePowerOfTwo = state.usePowerOfTwo;
    static inline int& maxTextureSize = state.maxTextureSize;
    static inline int64_t& textureBytes = state.textureBytes;
    static void Reset() { state = GpuTextureState{}; }

    // From a bitmap (copied), optionally cropped to the part that is not fully transparent.
    explicit GpuTexture(const platform::Bitmap& bitmap, bool crop = false);
    // Empty, of a size: a render target, or a texture filled later.
    GpuTexture(int width, int height);
    ~GpuTexture();
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;

    std::string debugName;
    std::string shapeKind{RECTANGLE};
    std::optional<platform::Bitmap> pendingBitmap;
    platform::TextureHandle gpuTexture;
    platform::TextureHandle rectTexture;
    platform::VertexBufferHandle uvBuffer;
    platform::VertexBufferHandle blueUvBuffer;
    platform::VertexBufferHandle redUvBuffer;
    platform::IndexBufferHandle indexBuffer;
    platform::IndexBufferHandle leftBorderIndices;
    platform::IndexBufferHandle leftInnerIndices;
    platform::IndexBufferHandle rightBorderIndices;
    platform::IndexBufferHandle rightInnerIndices;
    std::vector<float> uvData;
    // MATRIX: the cells of each eye's two index lists, kept with the coordinates they index.
    LensMeshIndices meshIndexLists;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    int drawnWidth = 0;
    int drawnHeight = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    double downscaleX = 1;
    double downscaleY = 1;
    std::vector<int> glyphAdvances;  // 256 entries on a glyph atlas, else empty
    bool renderTarget = false;
    bool sizeFromTexture = false;
    bool clearedOnce = false;
    // The kept rectangle of a cropped bitmap: where it lay in the full bitmap.
    bool cropped = false;
    int cropX = 0;
    int cropY = 0;
    // Whether the source has an alpha channel (every bitmap of this tree has one).
    bool transparent = true;
    // The packed format to create (issue E's atlases and placeholders); 2D textures are 32-bit.
    platform::GpuTextureFormat format = platform::GpuTextureFormat::Bgra;

    void SetBitmap(const platform::Bitmap& bitmap, bool crop = false);
    [[nodiscard]] bool HasGpuTexture() const;
    [[nodiscard]] const platform::TextureHandle& GetTexture() const;
    bool UploadTexture(platform::GpuContext* context, bool skipTexCoords = false);
    bool CreateGpuTexture(platform::GpuContext* context, bool skipTexCoords = false);
    void BuildTexCoords(platform::GpuContext* context);
    // The three colour sets of a lens mesh, scaled about the lens centre.
    void UploadMeshTexCoords(platform::GpuContext* context);
    bool ReleaseGpu();
    void DisposeBuffers();
    bool DisposeTexture();
    [[nodiscard]] static int NextPowerOfTwo(int n);
    [[nodiscard]] static int BytesPerTexel(platform::GpuTextureFormat format);

private:
    // MATRIX: the grid of the lens mesh from the current lens constants, with its colour sets.
    void BuildLensMesh(platform::GpuContext* context);
};
