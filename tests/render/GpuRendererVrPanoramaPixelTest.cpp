// A stereo panorama in VR on Mesa llvmpipe: each eye pass draws its own copy of the tiles, so the left eye
// sees the left picture of every pair and the right eye the right one, exchanged when the phone lies upside
// down in the viewer; with mono chosen both eyes see the right picture, as the flat screen does.
#include "fixture/TileTables.h"
#include "render/VrFixture.h"
#include "support/GpuTestSupport.h"

namespace {

using platform::Bitmap;

constexpr uint32_t LEFT = 0xFFC83228;
constexpr uint32_t RIGHT = 0xFF28A0C8;

class GpuRendererVrPanoramaPixelTest : public VrFixture {
protected:
    void TearDown() override {
        frames.WriteIfFailed();
        VrFixture::TearDown();
    }

    // VR on a GL stage with a plain lens, and a stereo panorama of two levels whose level 1 is on the GPU.
    bool Enter(bool monoscopic) {
        Fresh();
        auto stage = testsupport::MakeHeadlessStage();
        if (!stage) return false;
        platform::SetPresentSink([this](const Bitmap& frame) { presented = frame; });
        platform::SystemInfo::Override(std::nullopt, std::string("Linux"), 305);
        GpuRenderer::vrMode = true;
        ViewerConfig::monoscopicVr = monoscopic;
        ViewerConfig::forceFullColorTextures = true;
        ViewerConfig::SelectViewer(ViewerConfig::VIEWER_CARDBOARD_V2);
        platform::InstallGpuStage(std::move(stage));
        InstallStage(1280, 720);
        GpuRenderer::AttachStage();
        GpuRenderer::RequestContext();
        platform::ResultQueue::Poll(true);
        if (!GpuRenderer::contextReady) return false;
        PlainLens();
        GpuRenderer::segmentCount = 24;
        levels = TileTables::Make(24, 2, 16);
        GpuRenderer::Init(levels, 15, 1, true);
        const int side = GpuRenderer::gpuTiles[1].front().width;
        Bitmap pair(2 * side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < 2 * side; ++x) pair.SetPixel(x, y, x < side ? LEFT : RIGHT);
        }
        for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot)
            GpuRenderer::SetTileBitmap(1, slot, pair, true);
        for (int g = 0; g < GpuRenderer::TilesPerLevel(); g += GpuRenderer::tilesPerAtlas)
            GpuRenderer::UploadAtlas(1, g, true);
        return true;
    }

    Bitmap Frame(const char* name) {
        presented = Bitmap();
        VrFrame(1);
        return frames.Keep(name, presented);
    }

    // The screen pixel at the centre of an eye's texture.
    static std::pair<int, int> EyeCentre(int eye) {
        const GpuSprite& view = *GpuRenderer::stereoTexture[static_cast<size_t>(eye)];
        const GpuTexture& texture = *view.texture;
        return {static_cast<int>(view.x + texture.textureWidth * view.scaleX / 2),
                static_cast<int>(view.y + texture.textureHeight * view.scaleY / 2)};
    }

    TileTables::Levels levels;
    Bitmap presented;
    testsupport::KeptFrames frames;
};

TEST_F(GpuRendererVrPanoramaPixelTest, EachEyeSeesItsPictureOfThePair) {
    struct Case {
        bool monoscopic, flipped;
        uint32_t leftEye, rightEye;
    };
    for (const Case& c :
         {Case{false, false, LEFT, RIGHT}, Case{false, true, RIGHT, LEFT}, Case{true, false, RIGHT, RIGHT}}) {
        SCOPED_TRACE(testing::Message()
                     << (c.monoscopic ? "mono" : "stereo") << (c.flipped ? " flipped" : ""));
        if (!Enter(c.monoscopic)) GTEST_SKIP() << "EGL surfaceless is not available";
        ASSERT_EQ(GpuRenderer::stereoRendering, !c.monoscopic);
        ViewerConfig::landscapeFlipped = c.flipped;
        Frame("first");  // builds the eye views
        const Bitmap frame = Frame("pair");
        ASSERT_EQ(GpuRenderer::missingTiles, 0);
        for (const int eye : {0, 1}) {
            SCOPED_TRACE(eye);
            const auto [x, y] = EyeCentre(eye);
            const uint32_t want = (eye == 0 ? c.leftEye : c.rightEye) & 0xFFFFFF;
            EXPECT_TRUE(testsupport::PixelNear(frame, x, y, want, 4))
                << testsupport::PixelText(frame, x, y) << " at " << x << ", " << y << " want " << std::hex
                << want;
        }
    }
}

}  // namespace
