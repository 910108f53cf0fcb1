#include "render/GpuSprite.h"

#include "render/GpuTexture.h"

GpuSprite::GpuSprite() = default;
GpuSprite::~GpuSprite() = default;

double GpuSprite::HotspotSize(double fov) { return 114 * 0.15 * (0.5 + 0.5 * fov / 72); }
void GpuSprite::SetTexture(std::shared_ptr<GpuTexture> newTexture, bool owns) {
    texture = std::move(newTexture);
    ownsTexture = owns;
}
void GpuSprite::SetGlyphGrid(int, int, const std::vector<int>&) {}
int GpuSprite::MeasureText() const { return 0; }
void GpuSprite::SetDrawnWidth(int) {}
void GpuSprite::SetDrawnHeight(int) {}
bool GpuSprite::HasTexture() const { return texture != nullptr; }
bool GpuSprite::DisposeTexture() { return false; }
bool GpuSprite::ReleaseGpu() { return false; }
bool GpuSprite::HitTest(double, double, double, double) { return false; }
void GpuSprite::PrepareForDraw(platform::GpuContext*) {}
void GpuSprite::BuildGeometry(platform::GpuContext*, int, int) {}
void GpuSprite::BuildBillboard(platform::GpuContext*, bool) {}
void GpuSprite::BuildStereoBillboard(platform::GpuContext*) {}
void GpuSprite::SetAngularSize(double w, double h) {
    angularWidth = w;
    angularHeight = h;
}
void GpuSprite::SetBillboardDirection(double newYaw, double newPitch) {
    yaw = newYaw;
    pitch = newPitch;
}
