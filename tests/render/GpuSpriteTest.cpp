// Drawable views: geometry, hit tests, billboards, glyph grids.
#include <cmath>

#include "render/RendererFixture.h"
#include "ui/Localizer.h"

namespace {

// The recording context keeps the uploaded vertex data, so the tests can compare the floats of a
// view's buffer directly.
class GpuSpriteTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        context = Start();
    }
    // A buffer the context does not know gives an empty list, so a comparison fails with a message
    // instead of reading through null.
    std::vector<float> Positions(const platform::VertexBufferHandle& buffer) const {
        const auto* data = context->VertexData(buffer.Id());
        return data != nullptr ? *data : std::vector<float>{};
    }
    platform::RecordingGpuContext* context = nullptr;
};

TEST_F(GpuSpriteTest, ScreenQuad) {
    GpuSpritePtr view = UiView(30, 20, 0xFFFFFFFF);
    GpuRenderer::PrepareForDraw(view);
    // The origin is the top-left corner and y points up, so the bottom edge is at -20. The six
    // vertices make two triangles, bottom-left, top-left, bottom-right and then top-left,
    // top-right, bottom-right, all at z = -1.
    EXPECT_EQ(Positions(view->positionBuffer),
              (std::vector<float>{0, -20, -1, 0, 0, -1, 30, -20, -1, 0, 0, -1, 30, 0, -1, 30, -20, -1}));
    // Moving and scaling keep the buffer.
    const uint32_t buffer = view->positionBuffer.Id();
    // Position and scale are not part of the vertices, so a view can move in each frame without a
    // new upload.
    view->x = 50;
    view->scaleX = 2;
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_EQ(view->positionBuffer.Id(), buffer);
}

TEST_F(GpuSpriteTest, NineSliceColumnsAndRows) {
    // The corners take their size from the texture's 30 x 60, a third each way, which is 10 x 20.
    // The view's own 200 x 100 only stretches the middle, to 180 x 60.
    GpuSpritePtr view = UiView(30, 60, 0xFFFFFFFF);
    view->texture->shapeKind = GpuTexture::BORDER;
    view->width = 200;
    view->height = 100;
    GpuRenderer::PrepareForDraw(view);
    const std::vector<float> xyz = Positions(view->positionBuffer);
    // Nine cells of two triangles each make 54 vertices of three floats.
    ASSERT_EQ(xyz.size(), 54u * 3);
    std::vector<float> xs, ys;
    for (size_t i = 0; i < xyz.size(); i += 3) {
        xs.push_back(xyz[i]);
        ys.push_back(xyz[i + 1]);
    }
    // std::unique removes only neighbouring duplicates, so the values have to be sorted first.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    EXPECT_EQ(xs, (std::vector<float>{0, 10, 190, 200}));  // corners one third of the drawn width
    EXPECT_EQ(ys, (std::vector<float>{-100, -80, -20, 0}));
    // The first cell is the top-left corner, in the coordinates' corner order.
    EXPECT_EQ(std::vector<float>(xyz.begin(), xyz.begin() + 6), (std::vector<float>{0, -20, -1, 0, 0, -1}));
}

TEST_F(GpuSpriteTest, HitTestIsHalfOpenAndIgnoresThePivot) {
    GpuSprite view;
    view.x = 10;
    view.y = 20;
    view.width = 30;
    view.height = 40;
    view.scaleX = 2;
    view.pivotX = 15;
    struct Case {
        double px, py;
        bool inside;
    };
    // The area is x from 10 to 10 + 30 * 2 = 70 and y from 20 to 60. The left and top edges belong
    // to it, the right and bottom ones do not. A pivot that counted would shift these limits.
    for (const Case c : {Case{10, 20, true}, Case{69.9, 59.9, true}, Case{70, 30, false}, Case{30, 60, false},
                         Case{9.9, 30, false}}) {
        EXPECT_EQ(view.HitTest(c.px, c.py), c.inside) << c.px << "," << c.py;
        EXPECT_EQ(view.pointerOver, c.inside);
    }
    // Raw coordinates for views placed on the back buffer, shifted for a view turned by 90.
    view.hitAtGivenPoint = true;
    // With this flag the second pair of coordinates decides: the first pair, (0, 0), lies outside
    // the view.
    EXPECT_TRUE(view.HitTest(0, 0, 10, 20));
    view.rotateWithScreen = false;
    view.rotation = 90;
    EXPECT_FALSE(view.HitTest(0, 0, 10, 20));
    // The turned view is hit at -50, which is 10 less the drawn width of 60, while its own x of 10
    // no longer hits.
    EXPECT_TRUE(view.HitTest(0, 0, -50, 20));
}

TEST_F(GpuSpriteTest, BillboardCorners) {
    // The size does not shrink in proportion to the field of view: half of 72 degrees still gives
    // three quarters of 17.1.
    EXPECT_DOUBLE_EQ(GpuSprite::HotspotSize(72), 17.1);
    EXPECT_DOUBLE_EQ(GpuSprite::HotspotSize(36), 12.825);
    GpuSpritePtr view = UiView(4, 4, 0xFFFFFFFF);
    view->onSphere = true;
    view->SetAngularSize(GpuSprite::HotspotSize(72), GpuSprite::HotspotSize(72));
    GpuRenderer::PrepareForDraw(view);
    std::vector<float> xyz = Positions(view->positionBuffer);
    ASSERT_EQ(xyz.size(), 18u);
    // Degrees become units linearly, 17.1 to 0.3 or 57 to the unit. The tolerance excludes the
    // exact chord 2 * tan(8.55), which is about 0.3007. Floats 12 and 0 are the x of the top-right
    // and bottom-left corners.
    EXPECT_NEAR(xyz[12] - xyz[0], 0.3, 1e-6);  // (a, b) minus (-a, -b): 0.3 units wide at distance 1
    EXPECT_FLOAT_EQ(xyz[2], -1);
    // Turned to the right by 90 degrees.
    view->SetBillboardDirection(90, 0);
    // The direction is baked into the vertices, so setting it releases the buffer, and the next
    // PrepareForDraw() builds a turned one.
    EXPECT_FALSE(view->positionBuffer);
    GpuRenderer::PrepareForDraw(view);
    xyz = Positions(view->positionBuffer);
    EXPECT_NEAR(xyz[0], 1, 1e-6);  // x' = x cos w - z sin w with z = -1
    EXPECT_NEAR(xyz[2], -0.15, 1e-6);
    // Pitch up by 90: the quad lies above.
    view->SetBillboardDirection(0, 90);
    GpuRenderer::PrepareForDraw(view);
    xyz = Positions(view->positionBuffer);
    // At a pitch of 90 the forward direction, z = -1, turns into y = 1.
    EXPECT_NEAR(xyz[1], 1, 1e-6);
    // Changing the scale without dropping the buffer changes nothing drawn.
    const std::vector<float> before = Positions(view->positionBuffer);
    view->scaleX = 3;
    GpuRenderer::PrepareForDraw(view);
    EXPECT_EQ(Positions(view->positionBuffer), before);
}

TEST_F(GpuSpriteTest, StereoBillboardAndItsSwap) {
    auto yawOf = [](const std::vector<float>& xyz) {
        // The centre direction of the quad.
        double x = 0, z = 0;
        // Both triangles share one diagonal, whose corners count twice but cancel out, so the sum
        // points to the centre. atan2 needs only the ratio, so there is no division by the count.
        for (size_t i = 0; i < xyz.size(); i += 3) x += xyz[i], z += xyz[i + 2];
        return std::atan2(x, -z) * 180 / 3.14159265358979;
    };
    GpuSpritePtr view = UiView(4, 4, 0xFFFFFFFF);
    view->onSphere = true;
    view->SetAngularSize(10, 10);
    view->stereoDepth = 0.95;
    // In a mono panorama one quad serves both eyes.
    GpuRenderer::PrepareForDraw(view);
    EXPECT_FALSE(view->rightPositionBuffer);
    // PrepareForDraw() keeps a buffer that exists, so it is released here to have the stereo pair
    // built.
    view->positionBuffer.Release();
    ViewerConfig::stereoPanorama = true;
    GpuRenderer::PrepareForDraw(view);
    ASSERT_TRUE(view->rightPositionBuffer);
    const double left = yawOf(Positions(view->positionBuffer));
    const double right = yawOf(Positions(view->rightPositionBuffer));
    EXPECT_NEAR(left - right, 2.5, 1e-3);
    // Both quads are built from turned directions, but the view's own yaw must come out unchanged.
    EXPECT_DOUBLE_EQ(view->yaw, 0);
    ViewerConfig::landscapeFlipped = true;
    // The direct call replaces the existing buffers without a release. Flipped, the first buffer
    // holds what was the right eye's quad.
    view->BuildStereoBillboard(context);
    EXPECT_NEAR(yawOf(Positions(view->positionBuffer)), right, 1e-3);
    // Depth 1 is no parallax.
    view->positionBuffer.Release();
    view->rightPositionBuffer.Release();
    view->stereoDepth = 1;
    GpuRenderer::PrepareForDraw(view);
    EXPECT_FALSE(view->rightPositionBuffer);
}

TEST_F(GpuSpriteTest, MeasureText) {
    GpuSpritePtr view = UiView(16, 16, 0xFFFFFFFF);
    std::vector<int> advances(256, 0);
    advances['1'] = 7;
    advances['2'] = 8;
    advances['W'] = 12;
    advances[176] = 5;  // the degree sign
    view->SetGlyphGrid(1, 1, advances);
    EXPECT_EQ(view->lineHeight, 1);
    struct Case {
        const char* text;
        int width;
    };
    // The width is that of the widest line, so "1\nWW" is max(7, 24) = 24. Text is read as UTF-8:
    // C2 B0 is code 176 and adds 5, while the euro sign lies beyond the 256 advances and the
    // invalid byte FF adds nothing. The last literal is split because the 2 would otherwise be
    // read as part of the hex escape.
    for (const Case c : {Case{"", 0}, Case{"12", 15}, Case{"1\nWW", 24}, Case{"WW\n1", 24},
                         Case{"1\xC2\xB0", 12}, Case{"1\xE2\x82\xAC", 7},
                         Case{"\xFF"
                              "2",
                              8}}) {
        view->text = c.text;
        EXPECT_EQ(view->MeasureText(), c.width) << c.text;
    }
}

TEST_F(GpuSpriteTest, RemovingASharingViewKeepsTheTexture) {
    GpuSpritePtr owner = UiView(4, 4, 0xFFFFFFFF);
    GpuSpritePtr sharer = GpuRenderer::AddUiView();
    sharer->SetTexture(owner->texture, false);
    EXPECT_EQ(sharer->width, 4);
    // The removed view only borrowed the texture, so the owner can still be drawn with it and it
    // stays on the texture list.
    GpuRenderer::RemoveView(sharer, true);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_EQ(context->draws.size(), 1u);
    EXPECT_EQ(GpuRenderer::allTextures.size(), 1u);
}

}  // namespace

namespace {

// The atlas has 16 cells in a row, so with cells of 20 pixels the character '1', code 49, starts
// at (20, 60). Any alpha above 0 counts, faint edges and glow included.
int OpaquePixels(const platform::Bitmap& atlas, int cell, int code) {
    int count = 0;
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x)
            count += (atlas.GetPixel((code % 16) * cell + x, (code / 16) * cell + y) >> 24) > 0;
    }
    return count;
}

class TextViewTest : public RendererFixture {};

TEST_F(TextViewTest, AtlasOfPrintableCharacters) {
    Start();
    GpuSpritePtr view = GpuRenderer::CreateTextView(true, "Arial", 14.7, 120, 24, 0xFFFFFF, 0);
    EXPECT_TRUE(view->inOverlayList);
    EXPECT_EQ(view->width, 120);
    EXPECT_EQ(view->height, 24);
    // The size is 14.7, so the line height is 20.7 cut to 20, and the same value is the side of an
    // atlas cell.
    EXPECT_EQ(view->lineHeight, 20);  // size + 6, cut
    const GpuTexture& texture = *view->texture;
    ASSERT_EQ(texture.glyphAdvances.size(), 256u);
    EXPECT_EQ(texture.drawnWidth, 20);
    EXPECT_EQ(texture.sourceWidth, 16 * 20);
    EXPECT_GT(texture.glyphAdvances['W'], texture.glyphAdvances['i']);
    // Codes 31 and 128 lie just outside the printable characters. They have no advance, so they
    // add no width to a text.
    EXPECT_EQ(texture.glyphAdvances[31], 0);
    EXPECT_EQ(texture.glyphAdvances[128], 0);
    ASSERT_TRUE(texture.pendingBitmap.has_value());
    EXPECT_GT(OpaquePixels(*texture.pendingBitmap, 20, '1'), 0);
    EXPECT_EQ(OpaquePixels(*texture.pendingBitmap, 20, 200), 0);
    view->text = "12";
    EXPECT_EQ(view->MeasureText(), texture.glyphAdvances['1'] + texture.glyphAdvances['2']);
    // The glow widens every glyph; a scene text view goes to the scene list.
    GpuSpritePtr glowing = GpuRenderer::CreateTextView(false, "Arial", 14.7, 120, 24, 0xFFFFFF);
    EXPECT_FALSE(glowing->inOverlayList);
    EXPECT_EQ(GpuRenderer::sceneViews.size(), 1u);
    // The first view passed 0 as the last argument. Here it is left out, and the default draws the
    // glow that adds pixels to the same character.
    EXPECT_GT(OpaquePixels(*glowing->texture->pendingBitmap, 20, '1'),
              OpaquePixels(*texture.pendingBitmap, 20, '1'));
}

TEST_F(TextViewTest, ArabicDigits) {
    Start();
    GpuSpritePtr latin = GpuRenderer::CreateTextView(true, "Arial", 14, 100, 20, 0xFFFFFF, 0);
    // The language is read when the atlas is drawn, so it must be set before the view is created.
    // The reset below cannot change the finished bitmap.
    Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    GpuSpritePtr arabic = GpuRenderer::CreateTextView(true, "Arial", 14, 100, 20, 0xFFFFFF, 0);
    Localizer::Reset();
    int differing = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Cells are 14 + 6 = 20 pixels wide, so the 7, code 55, starts at (140, 60) in both
            // atlases.
            const int cx = ('7' % 16) * 20 + x, cy = ('7' / 16) * 20 + y;
            differing += latin->texture->pendingBitmap->GetPixel(cx, cy) !=
                         arabic->texture->pendingBitmap->GetPixel(cx, cy);
        }
    }
    EXPECT_GT(differing, 0);
    EXPECT_EQ(latin->texture->glyphAdvances['A'], arabic->texture->glyphAdvances['A']);
}

}  // namespace
