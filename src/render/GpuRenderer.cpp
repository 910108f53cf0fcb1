#include "render/GpuRenderer.h"

#include "render/GpuSprite.h"
#include "render/GpuTexture.h"

void GpuRenderer::Reset() { state = GpuRendererState{}; }

void GpuRenderer::AttachStage() {}
void GpuRenderer::RequestContext() {}
void GpuRenderer::RequestContextWithProfile() {}
void GpuRenderer::RecreateContext() {}
void GpuRenderer::DisposeContext() {}
bool GpuRenderer::HasContext() { return theContext3D != nullptr; }
void GpuRenderer::OnContextCreated() {}
void GpuRenderer::OnContextError(int, const std::string&) {}
void GpuRenderer::SetupContext(const std::shared_ptr<platform::GpuContext>&) {}
void GpuRenderer::PageAlert(const std::string&) {}

void GpuRenderer::SetStageSize(int, int) {}
void GpuRenderer::SetScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
}
void GpuRenderer::UpdateViewSize() {}
void GpuRenderer::SetViewRotated(bool rotated) { viewRotated = rotated; }
void GpuRenderer::SetRotation(double angle) { rotation = angle; }
int GpuRenderer::DefaultScreenRoll(int, int) { return 0; }
int GpuRenderer::GetEyeWidth() { return screenWidth; }
int GpuRenderer::GetEyeHeight() { return screenHeight; }
int GpuRenderer::GetViewportWidth() { return viewWidth; }
int GpuRenderer::GetViewportHeight() { return viewHeight; }
GpuRenderer::Point GpuRenderer::ScreenToView(double x, double y) { return {x, y}; }
GpuRenderer::Point GpuRenderer::MapTouchToView(double x, double y, bool) { return {x, y}; }
void GpuRenderer::ReadScreenInfo() {}
double GpuRenderer::DetectScreenDpi() { return 0; }
double GpuRenderer::GetScreenDpi() { return screenDpi; }
double GpuRenderer::GetScreenDiagonal(bool) { return screenDiagonal; }
double GpuRenderer::GetMinDpi() { return minDpi; }
double GpuRenderer::GetMaxDpi() { return maxDpi; }
void GpuRenderer::SetScreenDpi(double density) { screenDpi = density; }
void GpuRenderer::SetScreenBrightness(int) {}

void GpuRenderer::Render(int, double, double, double, double) {}
void GpuRenderer::DrawAndPresent() {}
void GpuRenderer::ClearScreen() {}
bool GpuRenderer::EnsureBackBufferSize() { return false; }
bool GpuRenderer::ResizeBackBuffer() { return false; }
void GpuRenderer::ResetOverlayOffset(bool) {}
GpuSpritePtr GpuRenderer::AddSceneView(const platform::Bitmap*, bool) { return std::make_shared<GpuSprite>(); }
GpuSpritePtr GpuRenderer::AddUiView(const platform::Bitmap*, bool) { return std::make_shared<GpuSprite>(); }
GpuSpritePtr GpuRenderer::CreateTextView(bool, const std::string&, double, int, int, uint32_t, double) {
    return std::make_shared<GpuSprite>();
}
GpuTexturePtr GpuRenderer::CreateTexture2D(const platform::Bitmap*, int, int, bool) {
    return std::make_shared<GpuTexture>(0, 0);
}
void GpuRenderer::ReleaseTexture(const GpuTexturePtr&, bool) {}
void GpuRenderer::RemoveView(const GpuSpritePtr&, bool) {}
bool GpuRenderer::MoveView(const GpuSpritePtr&, int) { return false; }
bool GpuRenderer::BringViewToFront(const GpuSpritePtr&) { return false; }
void GpuRenderer::PrepareForDraw(const GpuSpritePtr&) {}
void GpuRenderer::DrawScene() {}
bool GpuRenderer::DrawView(GpuSprite&, bool, bool) { return false; }
void GpuRenderer::Reset2D() {}
void GpuRenderer::DropTransientViews() {}

void GpuRenderer::ReleaseGpuTextures(bool, bool) {}
void GpuRenderer::BuildPanoramaGeometry(bool) {}
void GpuRenderer::CountMissingTiles() {}
bool GpuRenderer::HasTileTable() { return false; }
void GpuRenderer::SetTileBytes(int, int, const std::string&) {}
void GpuRenderer::DrawPanoramaPass(int) {}
void GpuRenderer::StreamTiles() {}
void GpuRenderer::UpdateCamera(double, double, double, double) {}
void GpuRenderer::DropEyeViews() {}
void GpuRenderer::StepTransition() {}
