// GPU textures on the recording GPU: sizes, limits, coordinates, byte counts, cropping, failures.
#include "render/RendererFixture.h"

namespace {

// Each test starts the renderer on a recording context and then compares GPU byte counts with the
// count at that moment. The counter, the power-of-two switch and the peak are static, so textures
// share them, and a test reads byte counts as differences from the stored base.
class GpuTextureTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        context = Start();
        // Taken after Start(), so bytes that starting up may have allocated do not show up in the
        // tests' differences.
        base = GpuTexture::textureBytes;
    }
    std::vector<float> Coords(const GpuTexture& texture) const {
        // Returns a copy of the recorded coordinates. The texture must have been uploaded first,
        // because the lookup result is dereferenced directly.
        return *context->VertexData(texture.uvBuffer.Id());
    }

    platform::RecordingGpuContext* context = nullptr;
    int64_t base = 0;
};

TEST_F(GpuTextureTest, NextPowerOfTwo) {
    struct Case {
        int n, expected;
    };
    // Zero and negative sizes give 1, and an exact power stays as it is. Above 2^30 the result
    // stops at 2^30, since 2^31 does not fit in an int.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 4}, Case{1000, 1024}, Case{1024, 1024}, Case{-5, 1},
                         Case{(1 << 30) + 1, 1 << 30}}) {
        EXPECT_EQ(GpuTexture::NextPowerOfTwo(c.n), c.expected) << c.n;
    }
}

TEST_F(GpuTextureTest, LargeBitmapIsScaledDownNotRefused) {
    const platform::Bitmap wide = Solid(3000, 100, 0xFF336699);
    GpuSpritePtr view = GpuRenderer::AddUiView(&wide);
    GpuTexture& texture = *view->texture;
    ASSERT_TRUE(texture.UploadTexture(context));
    EXPECT_EQ(texture.textureWidth, 2048);
    // 3000 / 2048 = 1.46484375. The height of 100 is within the limit and stays unscaled.
    EXPECT_DOUBLE_EQ(texture.downscaleX, 1.46484375);
    EXPECT_EQ(texture.drawnWidth, 2048);
    EXPECT_EQ(texture.textureHeight, 100);
    // The view keeps the bitmap's own width, so the smaller texture does not change the size on
    // screen.
    EXPECT_EQ(view->width, 3000);
    const auto* record = context->TextureInfo(texture.GetTexture().Id());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->uploadedWidth, 2048);
    EXPECT_EQ(record->firstTexel, 0xFF336699u);
    EXPECT_FALSE(texture.pendingBitmap.has_value());
}

TEST_F(GpuTextureTest, PowerOfTwoCoordinates) {
    GpuTexture::usePowerOfTwo = true;
    GpuTexture texture(Solid(300, 200, 0xFFFFFFFF));
    ASSERT_TRUE(texture.UploadTexture(context));
    EXPECT_EQ(texture.textureWidth, 512);
    EXPECT_EQ(texture.textureHeight, 256);
    EXPECT_TRUE(texture.gpuTexture);
    EXPECT_FALSE(texture.rectTexture);
    // The image fills part of the texture: 300 / 512 and 200 / 256.
    const float u = 0.5859375F, v = 0.78125F;
    // Two triangles with six unshared vertices: lower left, upper left, lower right, then upper
    // left, upper right, lower right. That is why the indices simply count from 0 to 5.
    EXPECT_EQ(Coords(texture), (std::vector<float>{0, v, 0, 0, u, v, 0, 0, u, 0, u, v}));
    EXPECT_EQ(*context->IndexData(texture.indexBuffer.Id()), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(GpuTextureTest, EmptyRenderTargetTakesItsSizeFromTheTexture) {
    GpuTexture target(1000, 1000);
    target.renderTarget = true;
    target.sizeFromTexture = true;
    GpuTexture::usePowerOfTwo = true;
    ASSERT_TRUE(target.UploadTexture(context));
    // 1000 rounds up to 1024. As the image size follows the texture, the coordinates below run to
    // 1 instead of 1000 / 1024.
    EXPECT_EQ(target.imageWidth, 1024);
    EXPECT_EQ(target.drawnHeight, 1024);
    EXPECT_FALSE(target.clearedOnce);
    EXPECT_EQ(Coords(target), (std::vector<float>{0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1}));
    EXPECT_TRUE(context->TextureInfo(target.GetTexture().Id())->renderTarget);
}

TEST_F(GpuTextureTest, BytesRiseAndFallAndPeakIsKept) {
    GpuTexture texture(Solid(512, 512, 0xFF000000));
    ASSERT_TRUE(texture.UploadTexture(context));
    EXPECT_EQ(GpuTexture::textureBytes - base, 512 * 512 * 4);
    // The peak is a running maximum and may already be higher from earlier textures, so this is a
    // lower bound.
    EXPECT_GE(GpuRenderer::peakTextureBytes, base + 512 * 512 * 4);
    EXPECT_TRUE(texture.ReleaseGpu());
    EXPECT_EQ(GpuTexture::textureBytes, base);
    // A second release reports false and must not subtract the bytes again.
    EXPECT_FALSE(texture.ReleaseGpu());
    EXPECT_EQ(GpuTexture::textureBytes, base);
    GpuTexture packed(64, 64);
    packed.format = platform::GpuTextureFormat::Rgb565;
    ASSERT_TRUE(packed.UploadTexture(context));
    // Rgb565 takes two bytes per texel, so 64 x 64 costs 8192 bytes.
    EXPECT_EQ(GpuTexture::textureBytes - base, 64 * 64 * 2);
}

TEST_F(GpuTextureTest, NineSliceCoordinatesInThirds) {
    GpuTexture texture(Solid(30, 60, 0xFFFFFFFF));
    texture.shapeKind = GpuTexture::BORDER;
    ASSERT_TRUE(texture.UploadTexture(context));
    const std::vector<float> coords = Coords(texture);
    // Nine cells of six vertices with two floats each make 108; one index per vertex makes 54.
    ASSERT_EQ(coords.size(), 108u);
    // The top-left cell: (left, lower), (left, upper), (right, lower), ...
    EXPECT_EQ(std::vector<float>(coords.begin(), coords.begin() + 6),
              (std::vector<float>{0, 1.0F / 3, 0, 0, 1.0F / 3, 1.0F / 3}));
    // The last (bottom-right) cell ends at (1, 1).
    EXPECT_FLOAT_EQ(coords[coords.size() - 2], 1);
    EXPECT_FLOAT_EQ(coords[coords.size() - 1], 1);
    EXPECT_EQ(context->IndexData(texture.indexBuffer.Id())->size(), 54u);
}

TEST_F(GpuTextureTest, LostContextKeepsTheBitmapPending) {
    GpuTexture texture(Solid(8, 8, 0xFFFFFFFF));
    context->MarkDisposed();
    EXPECT_FALSE(texture.UploadTexture(context));
    // The bitmap is the source for a later attempt, so a failed upload must not drop it, nor count
    // any bytes.
    EXPECT_TRUE(texture.pendingBitmap.has_value());
    EXPECT_FALSE(texture.HasGpuTexture());
    EXPECT_EQ(GpuTexture::textureBytes, base);
}

TEST_F(GpuTextureTest, RefusedTextureIsTriedAgainAtTheNextDraw) {
    GpuSpritePtr view = UiView(8, 8, 0xFFFFFFFF);
    context->refuseTextures = true;
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_TRUE(Logged("context3D.createTexture() - "));
    EXPECT_TRUE(view->texture->pendingBitmap.has_value());
    EXPECT_TRUE(context->draws.empty());
    // The context accepts textures again; the next Render must upload the kept bitmap and draw
    // without further calls from outside.
    context->refuseTextures = false;
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_EQ(context->draws.size(), 1u);
    EXPECT_FALSE(view->texture->pendingBitmap.has_value());
}

TEST_F(GpuTextureTest, RefusedCoordinateBufferIsLoggedAndNotDrawn) {
    GpuSpritePtr view = UiView(8, 8, 0xFFFFFFFF);
    context->refuseVertexBuffers = true;
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_TRUE(Logged("context3D.createVertexBuffer() - "));
    EXPECT_TRUE(context->draws.empty());
}

TEST_F(GpuTextureTest, CropKeepsTheOpaqueBoundingBox) {
    platform::Bitmap bitmap(40, 30);
    bitmap.SetPixel(12, 7, 0xFF0000FF);
    // Half transparent, yet it counts as content: the box runs from 12 to 20 and from 7 to 9, both
    // ends included, giving 9 x 3.
    bitmap.SetPixel(20, 9, 0x80000080);
    GpuTexture texture(bitmap, true);
    EXPECT_TRUE(texture.cropped);
    EXPECT_EQ(texture.cropX, 12);
    EXPECT_EQ(texture.cropY, 7);
    EXPECT_EQ(texture.imageWidth, 9);
    EXPECT_EQ(texture.imageHeight, 3);
    EXPECT_EQ(texture.sourceWidth, 40);
    EXPECT_EQ(texture.sourceHeight, 30);
    EXPECT_EQ(texture.pendingBitmap->GetPixel(0, 0), 0xFF0000FFu);
    // A fully transparent bitmap keeps one transparent texel.
    GpuTexture empty(platform::Bitmap(10, 10), true);
    // A size of zero could not be uploaded as a texture; with one texel the upload below succeeds.
    EXPECT_EQ(empty.imageWidth, 1);
    EXPECT_EQ(empty.imageHeight, 1);
    EXPECT_EQ(empty.sourceWidth, 10);
    EXPECT_TRUE(empty.UploadTexture(context));
}

TEST_F(GpuTextureTest, DisposedViewIsNotDrawn) {
    GpuSpritePtr view = UiView(4, 4, 0xFFFFFFFF);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    ASSERT_EQ(context->draws.size(), 1u);
    EXPECT_TRUE(view->DisposeTexture());
    EXPECT_FALSE(view->DisposeTexture());
    EXPECT_EQ(GpuTexture::textureBytes, base);
    // The first frame's draw is still recorded and would hide whether the second frame draws.
    context->ClearRecords();
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_TRUE(context->draws.empty());
}

}  // namespace
