// The stage's 2D list over the renderer's frames, on the recording GPU: drawn last, uploaded only when the
// list changed, nothing while nothing shows, not counted in the 2D texture bytes, made again on a new
// context.
#include "render/RendererFixture.h"

#include <functional>

namespace {

class DisplayOverlayTest : public RendererFixture {
protected:
    // A node with a picture of w x h.
    static std::shared_ptr<platform::DisplayObject> Item(int w, int h, uint32_t argb) {
        auto item = std::make_shared<platform::DisplayObject>();
        auto bitmap = std::make_shared<platform::Bitmap>(w, h);
        bitmap->Fill(argb);
        item->bitmap = bitmap;
        return item;
    }

    // The overlay's texture: the one the frame's last draw reads.
    static const platform::GpuTextureRecord* OverlayTexture(platform::RecordingGpuContext& context) {
        if (context.draws.empty()) return nullptr;
        return context.TextureInfo(context.draws.back().texture);
    }
};

TEST_F(DisplayOverlayTest, UploadedOnceForOneChangeAndDrawnLastEachFrame) {
    auto* context = Start(320, 200);
    const auto root = platform::DisplayList::Root();
    for (int frame = 0; frame < 100; ++frame) GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_TRUE(context->draws.empty());  // nothing in the list: nothing drawn

    auto item = Item(20, 10, 0xFFFF0000);
    item->x = 30;
    root->AddChild(item);
    for (int frame = 100; frame < 300; ++frame) {
        context->ClearRecords();
        GpuRenderer::Render(1, 72, 0, 0, 0);
        ASSERT_EQ(context->draws.size(), 1U) << frame;
    }
    const platform::GpuTextureRecord* texture = OverlayTexture(*context);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 320);
    EXPECT_EQ(texture->height, 200);
    EXPECT_EQ(texture->uploads, 1);
    const platform::GpuDrawRecord& draw = context->draws.back();
    EXPECT_EQ(draw.source, platform::GpuBlend::One);
    EXPECT_EQ(draw.destination, platform::GpuBlend::OneMinusSourceAlpha);
    EXPECT_EQ(draw.target, 0U);
    EXPECT_FALSE(draw.scissor);

    // Each field that shows is a change; the same values again are not.
    const auto uploadsAfter = [&](const std::function<void()>& change) {
        change();
        GpuRenderer::Render(1, 72, 0, 0, 0);
        return OverlayTexture(*context)->uploads;
    };
    EXPECT_EQ(uploadsAfter([&] { item->x = 31; }), 2);
    EXPECT_EQ(uploadsAfter([&] { item->x = 31; }), 2);
    EXPECT_EQ(uploadsAfter([&] { item->alpha = 0.5; }), 3);
    EXPECT_EQ(uploadsAfter([&] { item->handCursor = true; }), 4);
    EXPECT_EQ(uploadsAfter([&] { item->bitmap = std::make_shared<platform::Bitmap>(*item->bitmap); }), 5);
    EXPECT_EQ(uploadsAfter([&] { root->AddChildAt(Item(5, 5, 0xFF00FF00), 0); }), 6);
    EXPECT_EQ(uploadsAfter([&] { root->AddChildAt(item, 0); }), 7);  // the order of the children
    // A new stage size: a new texture of that size.
    EXPECT_EQ(uploadsAfter([] {
                  platform::Stage::DispatchResize(300, 200);
                  ASSERT_TRUE(GpuRenderer::EnsureBackBufferSize());
              }),
              1);
    EXPECT_EQ(OverlayTexture(*context)->width, 300);
}

TEST_F(DisplayOverlayTest, NothingVisibleDrawsNothing) {
    auto* context = Start(320, 200);
    const auto root = platform::DisplayList::Root();
    auto hidden = Item(20, 10, 0xFFFF0000);
    hidden->visible = false;
    root->AddChild(hidden);
    auto clear = Item(20, 10, 0xFFFF0000);
    clear->alpha = 0;
    root->AddChild(clear);
    root->AddChild(std::make_shared<platform::DisplayObject>());  // a node without a picture
    const size_t textures = context->LiveTextures();
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_TRUE(context->draws.empty());
    EXPECT_EQ(context->LiveTextures(), textures);
    clear->alpha = 1;
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_EQ(context->draws.size(), 1U);
}

TEST_F(DisplayOverlayTest, NotCountedAsA2DTextureAndMadeAgainOnANewContext) {
    auto* first = Start(320, 200);
    const int64_t bytes = GpuTexture::textureBytes;
    auto item = Item(20, 10, 0xFFFF0000);
    item->x = 30;
    platform::DisplayList::Root()->AddChild(item);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_EQ(GpuTexture::textureBytes, bytes);

    first->MarkDisposed();
    GpuRenderer::Render(1, 72, 0, 0, 0);
    platform::ResultQueue::Poll();
    auto* second = gpu->lastContext.get();
    ASSERT_NE(second, first);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    const platform::GpuTextureRecord* texture = OverlayTexture(*second);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->uploads, 1);
    EXPECT_EQ(texture->firstTexel, 0U);  // the list's own pixels, transparent where nothing lies
}

}  // namespace
