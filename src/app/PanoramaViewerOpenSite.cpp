// Opening a site, the tile grid and the choice between the GPU and the display-list renderer.
// Neutral bodies until opening a site is built; the GPU half of the renderer choice is in.
#include "app/PanoramaViewer.h"
#include "render/GpuRenderer.h"

void PanoramaViewer::OpenSite(const std::string&) {}

void PanoramaViewer::ResetLevels(int) {}

void PanoramaViewer::BuildTileGrid() {}

void PanoramaViewer::ComputeMinFov() {}

void PanoramaViewer::SetTileState(int, int, int) {}

void PanoramaViewer::SelectHotspots() {}

void PanoramaViewer::RemoveOrHideHotspots(bool) {}

void PanoramaViewer::InitGpuRenderer() {
    if (!gpuInterfacePresent) wantGpu = false;
    if (!wantGpu || shell.gpuActive) return;
    shell.gpuActive = true;
    GpuRenderer::AttachStage();
    GpuRenderer::RequestContext();
    if (GpuRenderer::gpuUnavailable) {
        wantGpu = false;
        shell.gpuActive = false;
    }
}

void PanoramaViewer::SetUpRenderer() {
    if (wantGpu && !shell.gpuActive) InitGpuRenderer();
    // The renderer's tile table (its Init) joins here with opening a site.
    if (!wantGpu) SetUpDisplayListRenderer();
}

void PanoramaViewer::SetUpDisplayListRenderer() {}
