/*
 * Takes a bitmap to the GPU and builds the coordinate and index buffers that go with its shape.
 * SetBitmap stores the picture; UploadTexture creates the texture, has the coordinates built while
 * the bitmap is still there, copies the pixels and then drops the bitmap. ReleaseGpu undoes the
 * GPU side and subtracts from the shared textureBytes what creation added. It recomputes that
 * amount from the texture size and format, so neither may change while a texture exists.
 */
#include "render/GpuTexture.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"
#include "render/GpuBuffers.h"
#include "render/GpuRenderer.h"
#include "viewer/ViewerConfig.h"

namespace {

// The bounding box of the pixels with alpha above 0; none for a fully transparent bitmap.
struct KeptRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

std::optional<KeptRect> OpaqueBounds(const platform::Bitmap& bitmap) {
    // The box starts inside out, so the first visible pixel sets all four sides; right stays -1 if
    // there is none.
    int left = bitmap.Width(), top = bitmap.Height(), right = -1, bottom = -1;
    const uint8_t* data = bitmap.Data();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = data + static_cast<size_t>(y) * bitmap.Stride();
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (row[x * 4 + 3] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    // Both ends are inclusive, hence the + 1: columns 3 to 7 are 5 wide.
    return KeptRect{left, top, right - left + 1, bottom - top + 1};
}

platform::Bitmap CopyPart(const platform::Bitmap& source, const KeptRect& part) {
    platform::Bitmap copy(part.width, part.height);
    if (copy.Empty()) return copy;
    const uint8_t* from = source.Data();
    uint8_t* to = copy.Data();
    for (int y = 0; y < part.height; ++y) {
        // Copied row by row, because the two bitmaps may have different strides.
        std::copy_n(
            from + static_cast<size_t>(part.y + y) * source.Stride() + static_cast<size_t>(part.x) * 4,
            static_cast<size_t>(part.width) * 4, to + static_cast<size_t>(y) * copy.Stride());
    }
    copy.MarkDirty();
    return copy;
}

// Six corners of a cell in the shared order: (left, lower), (left, upper), (right, lower), (left, upper),
// (right, upper), (right, lower).
void AddCell(std::vector<float>& out, float left, float right, float lower, float upper) {
    const float corners[] = {left, lower, left, upper, right, lower, left, upper, right, upper, right, lower};
    out.insert(out.end(), std::begin(corners), std::end(corners));
}

// Cells repeat their shared corners instead of reusing them, so the index list simply counts up.
std::vector<uint32_t> Sequence(int count) {
    std::vector<uint32_t> indices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) indices[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
    return indices;
}

}  // namespace

GpuTexture::GpuTexture(const platform::Bitmap& bitmap, bool crop) {
    SetBitmap(bitmap, crop);
}

GpuTexture::GpuTexture(int width, int height)
    : sourceWidth(width),
      sourceHeight(height),
      imageWidth(width),
      imageHeight(height),
      drawnWidth(width),
      drawnHeight(height) {}

GpuTexture::~GpuTexture() {
    // Keeps the shared byte count right when a texture is destroyed while still on the GPU.
    ReleaseGpu();
}

void GpuTexture::SetBitmap(const platform::Bitmap& bitmap, bool crop) {
    // Comes first, while the texture size still describes the old texture, so that the right
    // number of bytes is subtracted.
    ReleaseGpu();
    sourceWidth = bitmap.Width();
    sourceHeight = bitmap.Height();
    cropped = false;
    cropX = cropY = 0;
    if (crop && !bitmap.Empty()) {
        cropped = true;
        const auto kept = OpaqueBounds(bitmap);
        if (kept) {
            cropX = kept->x;
            cropY = kept->y;
            pendingBitmap = CopyPart(bitmap, *kept);
        } else {
            // A fully transparent picture becomes a single pixel, so there is still something to
            // upload and draw.
            pendingBitmap = platform::Bitmap(1, 1);
        }
    } else {
        pendingBitmap = bitmap;
    }
    // From here on a pending bitmap is never an empty one, and a size of 0 marks its absence.
    if (pendingBitmap->Empty()) pendingBitmap.reset();
    imageWidth = drawnWidth = pendingBitmap ? pendingBitmap->Width() : 0;
    imageHeight = drawnHeight = pendingBitmap ? pendingBitmap->Height() : 0;
}

bool GpuTexture::HasGpuTexture() const {
    return static_cast<bool>(gpuTexture) || static_cast<bool>(rectTexture);
}

// Creation fills one of the two handles, chosen by usePowerOfTwo. With neither filled, this
// returns the empty rectTexture.
const platform::TextureHandle& GpuTexture::GetTexture() const {
    return gpuTexture ? gpuTexture : rectTexture;
}

int GpuTexture::BytesPerTexel(platform::GpuTextureFormat textureFormat) {
    return textureFormat == platform::GpuTextureFormat::Bgra ? 4 : 2;
}

bool GpuTexture::CreateGpuTexture(platform::GpuContext* context, bool skipTexCoords) {
    // An existing texture counts as success and is neither resized nor given new coordinates.
    if (HasGpuTexture()) return true;
    if (context == nullptr || context->IsLost()) return false;
    const int width = pendingBitmap ? pendingBitmap->Width() : imageWidth;
    const int height = pendingBitmap ? pendingBitmap->Height() : imageHeight;
    textureWidth = usePowerOfTwo ? NextPowerOfTwo(width) : width;
    textureHeight = usePowerOfTwo ? NextPowerOfTwo(height) : height;
    // The image takes over the rounded size, before the limit below is applied.
    if (sizeFromTexture) {
        imageWidth = drawnWidth = textureWidth;
        imageHeight = drawnHeight = textureHeight;
    }
    downscaleX = downscaleY = 1;
    // Each axis is limited on its own: 3000 x 1000 with a limit of 2048 becomes 2048 x 1000, with
    // downscaleX 1.46484375 and downscaleY 1. UploadTexture squeezes the pixels to match.
    if (textureWidth > maxTextureSize) {
        textureWidth = maxTextureSize;
        downscaleX = static_cast<double>(width) / maxTextureSize;
        drawnWidth = static_cast<int>(width / downscaleX);
    }
    if (textureHeight > maxTextureSize) {
        textureHeight = maxTextureSize;
        downscaleY = static_cast<double>(height) / maxTextureSize;
        drawnHeight = static_cast<int>(height / downscaleY);
    }
    auto made = context->CreateTexture(textureWidth, textureHeight, format, renderTarget);
    if (!made.Ok()) {
        Log("context3D.createTexture() - ", made.error);
        return false;
    }
    (usePowerOfTwo ? gpuTexture : rectTexture) = std::move(made.resource);
    // The new texture has not been cleared yet, whatever happened to an earlier one.
    clearedOnce = false;
    // A 1024 x 512 Bgra texture adds 2097152 bytes. The product is formed in 64 bits.
    textureBytes += static_cast<int64_t>(textureWidth) * textureHeight * BytesPerTexel(format);
    GpuRenderer::peakTextureBytes =
        std::max(GpuRenderer::peakTextureBytes, GpuRenderer::textureBytes + GpuTexture::textureBytes);
    // Must run before UploadTexture drops the bitmap, since BuildTexCoords needs it to tell how
    // much of the texture is used.
    if (!skipTexCoords) BuildTexCoords(context);
    return HasGpuTexture();
}

bool GpuTexture::UploadTexture(platform::GpuContext* context, bool skipTexCoords) {
    if (!pendingBitmap) {
        // With a size but no bitmap, only the storage is created; its contents come from
        // elsewhere, such as rendering into it.
        if (imageWidth > 0 && imageHeight > 0) return CreateGpuTexture(context, skipTexCoords);
        return false;
    }
    if (!CreateGpuTexture(context, skipTexCoords)) return false;
    platform::GpuStatus uploaded;
    if (downscaleX > 1 || downscaleY > 1) {
        const platform::Bitmap scaled = platform::ScaleBitmap(*pendingBitmap, textureWidth, textureHeight,
                                                              1 / downscaleX, 1 / downscaleY, true);
        uploaded = context->UploadTexture(GetTexture(), scaled);
    } else {
        uploaded = context->UploadTexture(GetTexture(), *pendingBitmap);
    }
    if (!uploaded.Ok()) {
        // Keeps the bitmap for the next draw.
        Log("context3D.uploadTexture() - ", uploaded.error);
        // If the texture stayed, HasGpuTexture would be true and PrepareForDraw would not try the
        // upload again.
        ReleaseGpu();
        return false;
    }
    pendingBitmap.reset();
    return true;
}

void GpuTexture::BuildTexCoords(platform::GpuContext* context) {
    if (context == nullptr || context->IsLost()) return;
    if (!uvBuffer && textureWidth > 0 && textureHeight > 0) {
        // The part of the texture the picture covers: 100 pixels in a texture 128 wide give
        // 0.78125. Without a bitmap the whole texture is used.
        const float u = pendingBitmap ? static_cast<float>(drawnWidth) / textureWidth : 1.0F;
        const float v = pendingBitmap ? static_cast<float>(drawnHeight) / textureHeight : 1.0F;
        std::vector<float> coords;
        if (shapeKind == BORDER) {
            // Thirds of the picture, matching the cells GpuSprite::BuildGeometry lays out in the
            // same row and column order.
            const float columns[] = {0, u / 3, 2 * u / 3, u};
            const float rows[] = {0, v / 3, 2 * v / 3, v};
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 3; ++column) {
                    AddCell(coords, columns[column], columns[column + 1], rows[row + 1], rows[row]);
                }
            }
        } else if (shapeKind == VIGNETTE) {
            // The ring samples from one texel inside the left edge to one texel inside the right
            // edge of the drawn part.
            const float ua = 1.0F / textureWidth;
            const float ub = static_cast<float>(drawnWidth - 1) / textureWidth;
            const float vb = static_cast<float>(drawnHeight) / textureHeight;
            for (int segment = 0; segment < 100; ++segment) {
                // The fourth and fifth corners are swapped compared with AddCell, so the ring
                // positions must follow this order. Each of the 100 segments repeats the same six
                // corners.
                const float corners[] = {ua, vb, ua, 0, ub, vb, ub, 0, ua, 0, ub, vb};
                coords.insert(coords.end(), std::begin(corners), std::end(corners));
            }
            // Kept because GpuSprite::BuildGeometry derives the ring positions from the number of
            // these values.
            uvData = coords;
        } else if (shapeKind == RECTANGLE) {
            AddCell(coords, 0, u, v, 0);
        } else if (shapeKind == MATRIX) {
            BuildLensMesh(context);
        }
        // Stays empty for MATRIX, whose three coordinate buffers BuildLensMesh has already made.
        if (!coords.empty()) uvBuffer = MakeVertexBuffer(context, coords, 2);
    }
    if (shapeKind == MATRIX) {
        const std::pair<const std::vector<uint32_t>*, platform::IndexBufferHandle*> lists[] = {
            {&meshIndexLists.leftInner, &leftInnerIndices},
            {&meshIndexLists.leftBorder, &leftBorderIndices},
            {&meshIndexLists.rightInner, &rightInnerIndices},
            {&meshIndexLists.rightBorder, &rightBorderIndices}};
        // Runs even when the coordinates already exist, so a missing index buffer is made again
        // from the kept lists, while existing ones stay.
        for (const auto& [list, buffer] : lists) {
            if (!list->empty() && !*buffer) *buffer = MakeIndexBuffer(context, *list);
        }
    } else if (!indexBuffer) {
        // Six indices a cell: 9 cells make 54 and 100 ring segments make 600.
        const int count = shapeKind == BORDER ? 54 : shapeKind == VIGNETTE ? 600 : 6;
        indexBuffer = MakeIndexBuffer(context, Sequence(count));
    }
}

void GpuTexture::BuildLensMesh(platform::GpuContext* context) {
    LensMeshGrid grid = LensMesh::BuildGrid(LensMesh::GridInputNow(textureWidth, textureHeight));
    // This count is static, so the mesh built last sets it for all textures. The coordinates and
    // index lists below come from the same grid and must be replaced together.
    meshCells = grid.cells;
    uvData = std::move(grid.uv);
    meshIndexLists = std::move(grid.indices);
    // The eye views then draw nothing until the next build.
    if (!grid.emptyReason.empty()) Log("Empty lens mesh; ", debugName + ": " + grid.emptyReason);
    UploadMeshTexCoords(context);
}

void GpuTexture::UploadMeshTexCoords(platform::GpuContext* context) {
    if (shapeKind != MATRIX || context == nullptr || context->IsLost()) return;
    // All three are dropped first, so empty uvData leaves the mesh without coordinates instead of
    // with outdated ones.
    blueUvBuffer.Release();
    redUvBuffer.Release();
    uvBuffer.Release();
    if (uvData.empty()) return;
    const double cu = ViewerConfig::lensShaderConstants[0];
    const double cv = ViewerConfig::lensShaderConstants[1];
    // Scaling starts from the unscaled uvData each time, so repeated calls do not add up. New
    // chroma scales therefore need only this call and no new grid.
    blueUvBuffer =
        MakeVertexBuffer(context, LensMesh::ScaledAbout(uvData, cu, cv, ViewerConfig::chromaBlueScale), 2);
    redUvBuffer =
        MakeVertexBuffer(context, LensMesh::ScaledAbout(uvData, cu, cv, ViewerConfig::chromaRedScale), 2);
    uvBuffer = MakeVertexBuffer(context, LensMesh::ScaledAbout(uvData, cu, cv, 1), 2);
}

bool GpuTexture::ReleaseGpu() {
    const bool existed = HasGpuTexture();
    if (existed) {
        // Uses the same formula as CreateGpuTexture, and only if a texture existed, so a second
        // call subtracts nothing.
        textureBytes -= static_cast<int64_t>(textureWidth) * textureHeight * BytesPerTexel(format);
        gpuTexture.Release();
        rectTexture.Release();
    }
    // Buffers go even when there was no texture, but the result reports the texture alone. The
    // pending bitmap, uvData and index lists stay in memory.
    DisposeBuffers();
    return existed;
}

void GpuTexture::DisposeBuffers() {
    uvBuffer.Release();
    blueUvBuffer.Release();
    redUvBuffer.Release();
    indexBuffer.Release();
    leftBorderIndices.Release();
    leftInnerIndices.Release();
    rightBorderIndices.Release();
    rightInnerIndices.Release();
}

bool GpuTexture::DisposeTexture() {
    const bool hadBitmap = pendingBitmap.has_value();
    pendingBitmap.reset();
    // Called on its own line so that it runs even if a bitmap was dropped; inside the || it would
    // be skipped.
    const bool hadTexture = ReleaseGpu();
    return hadBitmap || hadTexture;
}

int GpuTexture::NextPowerOfTwo(int n) {
    constexpr int LARGEST = 1 << 30;
    // Doubling beyond 2^30 would overflow an int, so larger values are capped. Otherwise 300 gives
    // 512, 256 stays 256, and 0 or less gives 1.
    if (n > LARGEST) return LARGEST;
    int power = 1;
    while (power < n) power <<= 1;
    return power;
}
