#include "render/GpuTexture.h"

GpuTexture::GpuTexture(const platform::Bitmap& bitmap, bool crop) { SetBitmap(bitmap, crop); }
GpuTexture::GpuTexture(int width, int height)
    : sourceWidth(width), sourceHeight(height), imageWidth(width), imageHeight(height), drawnWidth(width),
      drawnHeight(height) {}
GpuTexture::~GpuTexture() = default;

void GpuTexture::SetBitmap(const platform::Bitmap&, bool) {}
bool GpuTexture::HasGpuTexture() const { return gpuTexture || rectTexture; }
const platform::TextureHandle& GpuTexture::GetTexture() const { return gpuTexture ? gpuTexture : rectTexture; }
bool GpuTexture::UploadTexture(platform::GpuContext*, bool) { return false; }
bool GpuTexture::CreateGpuTexture(platform::GpuContext*, bool) { return false; }
void GpuTexture::BuildTexCoords(platform::GpuContext*) {}
void GpuTexture::UploadMeshTexCoords(platform::GpuContext*) {}
bool GpuTexture::ReleaseGpu() { return false; }
void GpuTexture::DisposeBuffers() {}
bool GpuTexture::DisposeTexture() { return false; }
int GpuTexture::NextPowerOfTwo(int n) { return n; }
int GpuTexture::BytesPerTexel(platform::GpuTextureFormat) { return 4; }
