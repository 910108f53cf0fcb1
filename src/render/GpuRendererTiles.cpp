// The tile side of the renderer: the tile table, atlases and streaming. Neutral bodies until it is built.
#include "render/GpuRenderer.h"

void GpuRenderer::Init(const std::vector<std::shared_ptr<PanoramaTileList>>&, double, int, bool) {}
