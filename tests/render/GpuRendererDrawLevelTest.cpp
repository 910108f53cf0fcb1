// The level the renderer draws: one whose atlas cannot be made is lowered to the highest one below it that
// fits, so that the missing count, the streaming and the VR scene can complete.
#include "render/TileFixture.h"

#include "app/PanoramaViewer.h"

namespace {

class DrawLevelTest : public TileFixture {};

TEST_F(DrawLevelTest, ALevelWhoseAtlasCannotBeMadeIsDrawnFromTheHighestThatFits) {
    platform::SetDebugMaxTextureSize(256);
    Open(24, 3, 16);
    ASSERT_TRUE(GpuRenderer::AtlasFits(1));
    ASSERT_FALSE(GpuRenderer::AtlasFits(2));
    // In VR, where the drawn level is not lowered to an uploaded one.
    GpuRenderer::vrMode = true;
    GpuRenderer::Render(2, 72, 0, 0, 0);
    EXPECT_EQ(GpuRenderer::drawLevel, 1);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_EQ(GpuRenderer::drawLevel, 1);
    // Once the fitting level is complete, the VR scene is ready.
    GpuRenderer::missingTiles = 0;
    EXPECT_TRUE(PanoramaViewer::IsVrSceneReady());
}

}  // namespace
