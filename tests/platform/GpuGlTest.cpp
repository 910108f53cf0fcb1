// The OpenGL ES layer on Mesa llvmpipe through EGL surfaceless: pixels read back and compared.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/gpu.h"
#include "platform/result_queue.h"
#include "render/GpuShaders.h"
#include "support/GpuTestSupport.h"

namespace {

using platform::GpuBlend;
using platform::GpuProfile;
using platform::GpuTextureFormat;
using testsupport::PixelNear;
using testsupport::PixelText;

// Being symmetric, the matrix reads the same by rows or by columns, and corners given to DrawQuad
// stay in clip space.
constexpr std::array<float, 16> IDENTITY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Fixture that gives each test its own headless stage and a Baseline context with a 64 x 32 back
// buffer. A test creates resources through the helpers, sets state, draws quads and compares
// pixels of the frame read back.
class GpuGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The result queue and the size cap are process-wide, so both are put back before the
        // stage is made; otherwise a cap left at 1024 would make the Baseline request below fail.
        platform::ResultQueue::Reset();
        platform::SetDebugMaxTextureSize(0);
        stage = testsupport::MakeHeadlessStage();
        // A skip or a failed ASSERT here leaves SetUp early. GoogleTest then leaves out the test
        // body, so the tests need no null check on context, but it still calls TearDown.
        if (!stage) GTEST_SKIP() << "EGL surfaceless is not available";
        context = testsupport::RequestContextNow(*stage, GpuProfile::Baseline);
        ASSERT_TRUE(context);
        ASSERT_TRUE(context->ConfigureBackBuffer(W, H).Ok());
    }
    void TearDown() override { platform::SetDebugMaxTextureSize(0); }

    // A build error is recorded without stopping the test. The caller owns the returned handle and
    // keeps it alive while the program is bound.
    platform::ProgramHandle Program(const GpuProgramSource& source) {
        auto made = context->CreateProgram(source.vertex, source.fragment);
        EXPECT_TRUE(made.Ok()) << made.error;
        return std::move(made.resource);
    }

    // A quad over the clip rectangle [x0, x1] x [y0, y1] with texture coordinates (0, 0) at its top-left.
    void DrawQuad(float x0, float y0, float x1, float y1) {
        // Vertex order is top-left, bottom-left, top-right, bottom-right. Clip y points up while
        // texture v starts at the image's first row, so y1 is paired with v = 0.
        const float positions[] = {x0, y1, 0, x0, y0, 0, x1, y1, 0, x1, y0, 0};
        const float coords[] = {0, 0, 0, 1, 1, 0, 1, 1};
        // Two triangles sharing the edge 1-2, both wound counter-clockwise in clip space.
        const uint32_t order[] = {0, 1, 2, 2, 1, 3};
        auto p = context->CreateVertexBuffer(4, 3);
        auto c = context->CreateVertexBuffer(4, 2);
        auto i = context->CreateIndexBuffer(6);
        // An ASSERT in a helper returns from the helper alone; the test body carries on to its
        // pixel checks with the failure already recorded.
        ASSERT_TRUE(p.Ok() && c.Ok() && i.Ok());
        ASSERT_TRUE(context->UploadVertices(p.resource, positions, 4).Ok());
        ASSERT_TRUE(context->UploadVertices(c.resource, coords, 4).Ok());
        ASSERT_TRUE(context->UploadIndices(i.resource, order, 6).Ok());
        // Stream 0 carries three floats per vertex and stream 1 two, matching the buffers'
        // strides. The buffers are local to this call, so the streams are bound anew for each
        // quad.
        context->SetVertexStream(0, p.resource, 0, 3);
        context->SetVertexStream(1, c.resource, 0, 2);
        context->SetVertexConstants(0, IDENTITY.data(), 4);
        // The tests rely on -1 drawing both triangles: in a full-screen quad, pixel (56, 4)
        // already falls in the second one.
        ASSERT_TRUE(context->DrawTriangles(i.resource, 0, -1).Ok());
    }

    // The texture gets exactly the bitmap's size, so coordinates 0 to 1 span the whole image with
    // no padding. The last argument, false, makes it a plain texture and not a render target.
    platform::TextureHandle Texture(const platform::Bitmap& bitmap,
                                    GpuTextureFormat format = GpuTextureFormat::Bgra) {
        auto made = context->CreateTexture(bitmap.Width(), bitmap.Height(), format, false);
        EXPECT_TRUE(made.Ok()) << made.error;
        EXPECT_TRUE(context->UploadTexture(made.resource, bitmap).Ok());
        return std::move(made.resource);
    }

    // A failed read is recorded and yields an empty bitmap instead of ending the test.
    platform::Bitmap Frame(const char* name) {
        auto frame = context->ReadBackBuffer();
        EXPECT_TRUE(frame.has_value());
        if (!frame) return platform::Bitmap();
        if (::testing::Test::HasFailure()) testsupport::WriteFailedFrame(*frame, name);
        return std::move(*frame);
    }

    // Clip coordinates map to pixels as x = (cx + 1) * 32 and y = (1 - cy) * 16 with rows counted
    // from the top, so clip (0, 0) is pixel (32, 16).
    static constexpr int W = 64;
    static constexpr int H = 32;
    // Declared before context, so it is destroyed after the fixture's reference to the context has
    // been dropped.
    std::unique_ptr<platform::GpuStage> stage;
    std::shared_ptr<platform::GpuContext> context;
};

TEST_F(GpuGlTest, ClearAndByteOrder) {
    // A pure red premultiplied BGRA bitmap shows red, and the frame's rows come top-down.
    platform::Bitmap bitmap(4, 4);
    // Swapped red and blue would turn this into the blue of the clear colour, and the check at
    // (10, 4) would fail.
    bitmap.Fill(0xFFFF0000);
    auto texture = Texture(bitmap);
    auto program = Program(GpuShaders::TextureProgram());
    ASSERT_TRUE(context->Clear(0, 0, 1, 1).Ok());
    context->SetProgram(program);
    context->SetTexture(&texture);
    context->SetBlend(GpuBlend::One, GpuBlend::Zero);
    DrawQuad(-1, 0, 1, 1);  // the upper half
    auto frame = Frame("ClearAndByteOrder");
    EXPECT_TRUE(PixelNear(frame, 10, 4, 0xFF0000)) << PixelText(frame, 10, 4);
    EXPECT_TRUE(PixelNear(frame, 10, 28, 0x0000FF)) << PixelText(frame, 10, 28);
    // Alpha is tested separately because the expected colours above carry none.
    EXPECT_EQ(frame.GetPixel(10, 28) >> 24, 0xFFu);
}

TEST_F(GpuGlTest, PremultipliedBlend) {
    // Half-transparent white over black with (ONE, ONE_MINUS_SOURCE_ALPHA): premultiplied 0x80 grey.
    platform::Bitmap bitmap(2, 2);
    // Premultiplying gives 0x80808080. Over black the blend is 0x80 + 0 * (1 - alpha) = 0x80; a
    // straight-alpha upload would come out as full white.
    bitmap.Fill(platform::Premultiply(0x80FFFFFF));
    auto texture = Texture(bitmap);
    auto program = Program(GpuShaders::TextureProgram());
    ASSERT_TRUE(context->Clear(0, 0, 0, 1).Ok());
    context->SetProgram(program);
    context->SetTexture(&texture);
    context->SetBlend(GpuBlend::One, GpuBlend::OneMinusSourceAlpha);
    DrawQuad(-1, -1, 1, 1);
    auto frame = Frame("PremultipliedBlend");
    EXPECT_TRUE(PixelNear(frame, 32, 16, 0x808080)) << PixelText(frame, 32, 16);
}

TEST_F(GpuGlTest, RegisterFileIsSeenAfterProgramSwitch) {
    // c0 set while another program is bound is what the multiply program multiplies by.
    platform::Bitmap bitmap(2, 2);
    bitmap.Fill(0xFFFFFFFF);
    auto texture = Texture(bitmap);
    auto plain = Program(GpuShaders::TextureProgram());
    auto multiply = Program(GpuShaders::MultiplyProgram());
    ASSERT_TRUE(context->Clear(0, 0, 0, 1).Ok());
    context->SetProgram(plain);
    context->SetTexture(&texture);
    context->SetBlend(GpuBlend::One, GpuBlend::Zero);
    DrawQuad(-1, -1, 0, 1);
    const float green[4] = {0, 1, 0, 1};
    // The constant is set after the first draw, so the left half stays white, and before the
    // switch, so the multiply program has to pick up a value it never saw being set. Texture and
    // blend are not set again either and must survive the switch.
    context->SetFragmentConstants(0, green, 1);
    context->SetProgram(multiply);
    DrawQuad(0, -1, 1, 1);
    auto frame = Frame("RegisterFile");
    EXPECT_TRUE(PixelNear(frame, 10, 16, 0xFFFFFF)) << PixelText(frame, 10, 16);
    EXPECT_TRUE(PixelNear(frame, 50, 16, 0x00FF00)) << PixelText(frame, 50, 16);
}

TEST_F(GpuGlTest, RenderTargetKeepsTopLeftAtTopLeft) {
    // Draw red into the top-left quarter of a render target, then show the target over the whole screen.
    auto target = context->CreateTexture(16, 16, GpuTextureFormat::Bgra, true);
    ASSERT_TRUE(target.Ok()) << target.error;
    platform::Bitmap red(2, 2);
    red.Fill(0xFFFF0000);
    auto texture = Texture(red);
    auto program = Program(GpuShaders::TextureProgram());
    ASSERT_TRUE(context->SetRenderToTexture(target.resource).Ok());
    ASSERT_TRUE(context->Clear(0, 0, 1, 1).Ok());
    context->SetProgram(program);
    context->SetTexture(&texture);
    context->SetBlend(GpuBlend::One, GpuBlend::Zero);
    // The top-left quarter covers texels 0 to 7 in both directions of the 16 x 16 target.
    DrawQuad(-1, 0, 0, 1);
    // The target must stop being the drawing destination before it is sampled; OpenGL ES leaves
    // reading from the texture being drawn to undefined.
    context->SetRenderToBackBuffer();
    ASSERT_TRUE(context->Clear(0, 0, 0, 1).Ok());
    context->SetTexture(&target.resource);
    DrawQuad(-1, -1, 1, 1);
    auto frame = Frame("RenderTarget");
    // Stretched over the screen, the red quarter fills columns 0 to 31 and rows 0 to 15. OpenGL's
    // bottom-up rows, if not compensated, would move it to the lower left, where (8, 28) expects
    // blue.
    EXPECT_TRUE(PixelNear(frame, 8, 4, 0xFF0000)) << PixelText(frame, 8, 4);
    EXPECT_TRUE(PixelNear(frame, 56, 4, 0x0000FF)) << PixelText(frame, 56, 4);
    EXPECT_TRUE(PixelNear(frame, 8, 28, 0x0000FF)) << PixelText(frame, 8, 28);
}

TEST_F(GpuGlTest, BackBufferScissorCountsFromTheTop) {
    platform::Bitmap white(2, 2);
    white.Fill(0xFFFFFFFF);
    auto texture = Texture(white);
    auto program = Program(GpuShaders::TextureProgram());
    ASSERT_TRUE(context->Clear(0, 0, 0, 1).Ok());
    context->SetProgram(program);
    context->SetTexture(&texture);
    context->SetBlend(GpuBlend::One, GpuBlend::Zero);
    // OpenGL counts scissor rows from the bottom, so this rectangle has to become y = 32 - 8 = 24
    // there. Unflipped, the white would land in rows 24 to 31 and (2, 2) would stay black.
    context->SetScissor(platform::GpuRect{0, 0, 16, 8});
    DrawQuad(-1, -1, 1, 1);
    context->SetScissor(std::nullopt);
    auto frame = Frame("Scissor");
    EXPECT_TRUE(PixelNear(frame, 2, 2, 0xFFFFFF)) << PixelText(frame, 2, 2);
    EXPECT_TRUE(PixelNear(frame, 2, 12, 0x000000)) << PixelText(frame, 2, 12);
    EXPECT_TRUE(PixelNear(frame, 20, 2, 0x000000)) << PixelText(frame, 20, 2);
}

TEST_F(GpuGlTest, PackedFormatsAndTransparentPadding) {
    // A 16-bit texture shows its colour truncated; a larger texture is transparent outside its image.
    platform::Bitmap colour(2, 2);
    colour.Fill(0xFF80C040);
    auto packed = context->CreateTexture(2, 2, GpuTextureFormat::Rgb565, false);
    ASSERT_TRUE(packed.Ok());
    ASSERT_TRUE(context->UploadTexture(packed.resource, colour).Ok());
    auto padded = context->CreateTexture(4, 4, GpuTextureFormat::Bgra, false);
    ASSERT_TRUE(padded.Ok());
    platform::Bitmap small(2, 2);
    small.Fill(0xFFFFFFFF);
    ASSERT_TRUE(context->UploadTexture(padded.resource, small).Ok());
    auto program = Program(GpuShaders::TextureProgram());
    ASSERT_TRUE(context->Clear(0, 0, 1, 1).Ok());
    context->SetProgram(program);
    // The second factor lets the blue clear colour show through texels of zero alpha.
    context->SetBlend(GpuBlend::One, GpuBlend::OneMinusSourceAlpha);
    context->SetTexture(&packed.resource);
    DrawQuad(-1, -1, 0, 1);
    context->SetTexture(&padded.resource);
    DrawQuad(0, -1, 1, 1);
    auto frame = Frame("PackedFormats");
    const uint16_t texel = platform::ToRgb565(0xFF80C040);
    // With the low bits dropped, 0x80, 0xC0, 0x40 become 16, 48, 8 and expand to 131, 194, 65. The
    // tolerance of 3 absorbs the difference between this integer division and the GPU's rounding.
    const uint32_t r = ((texel >> 11) & 31) * 255 / 31, g = ((texel >> 5) & 63) * 255 / 63,
                   b = (texel & 31) * 255 / 31;
    EXPECT_TRUE(PixelNear(frame, 10, 16, (r << 16) | (g << 8) | b, 3)) << PixelText(frame, 10, 16);
    // Each texel of the 4 x 4 texture covers 8 x 8 pixels here. Both points lie near texel
    // centres, the first in texel (0, 0) and the second in (3, 3), so neighbouring texels hardly
    // matter.
    EXPECT_TRUE(PixelNear(frame, 36, 4, 0xFFFFFF)) << PixelText(frame, 36, 4);    // image
    EXPECT_TRUE(PixelNear(frame, 60, 28, 0x0000FF)) << PixelText(frame, 60, 28);  // transparent padding
}

TEST_F(GpuGlTest, TextureLimitOfTheProfile) {
    EXPECT_EQ(context->MaxTextureSize(), 2048);
    // One past the limit fails with a message naming it, while exactly 2048 is accepted below.
    auto tooLarge = context->CreateTexture(2049, 16, GpuTextureFormat::Bgra, false);
    EXPECT_FALSE(tooLarge.Ok());
    EXPECT_NE(tooLarge.error.find("2048"), std::string::npos) << tooLarge.error;
    EXPECT_TRUE(context->CreateTexture(2048, 16, GpuTextureFormat::Bgra, false).Ok());
}

TEST_F(GpuGlTest, DebugCapMakesTheExtendedProfileFailAtOnce) {
    platform::SetDebugMaxTextureSize(2048);
    // A cap of 2048 still suffices for Baseline but not for Extended; at 1024 Baseline fails too.
    // FailedAtOnce is the direct return value, with no polling needed to learn of it.
    EXPECT_EQ(stage->RequestContext(GpuProfile::Extended), platform::GpuRequest::FailedAtOnce);
    platform::SetDebugMaxTextureSize(1024);
    EXPECT_EQ(stage->RequestContext(GpuProfile::Baseline), platform::GpuRequest::FailedAtOnce);
    EXPECT_EQ(stage->RequestContext(GpuProfile::Constrained), platform::GpuRequest::Pending);
    // A pending request is completed by polling the queue; the stage's context is looked at only
    // afterwards.
    platform::ResultQueue::Poll(true);
    ASSERT_TRUE(stage->Context());
    EXPECT_EQ(stage->Context()->MaxTextureSize(), 1024);
    // Both sizes are well under 1024, so the size cap is not what refuses the first: 100 is not a
    // power of two, 128 and 64 are.
    EXPECT_FALSE(stage->Context()->CreateTexture(100, 64, GpuTextureFormat::Bgra, false).Ok());
    EXPECT_TRUE(stage->Context()->CreateTexture(128, 64, GpuTextureFormat::Bgra, false).Ok());
}

TEST_F(GpuGlTest, LostContextFailsQuietly) {
    // Buffer and program are made before the loss so that binding and releasing them afterwards is
    // exercised as well.
    auto buffer = context->CreateVertexBuffer(3, 3);
    ASSERT_TRUE(buffer.Ok());
    auto program = Program(GpuShaders::TextureProgram());
    EXPECT_NE(context->DriverInfo(), platform::GPU_DISPOSED);
    context->SimulateLoss();
    EXPECT_EQ(context->DriverInfo(), platform::GPU_DISPOSED);
    EXPECT_FALSE(context->CreateVertexBuffer(3, 3).Ok());
    EXPECT_FALSE(context->Clear(0, 0, 0, 1).Ok());
    EXPECT_FALSE(context->Present().Ok());
    EXPECT_FALSE(context->ReadBackBuffer().has_value());
    // These calls return nothing to check; the test passes through them if they do not crash on a
    // lost context.
    context->SetProgram(program);
    buffer.resource.Release();
    program.Release();
    // A new context works after the loss.
    auto next = testsupport::RequestContextNow(*stage, GpuProfile::Baseline);
    ASSERT_TRUE(next);
    EXPECT_NE(next->DriverInfo(), platform::GPU_DISPOSED);
}

TEST_F(GpuGlTest, EveryProgramBuilds) {
    EXPECT_TRUE(Program(GpuShaders::AddProgram()));
    for (int slot = 0; slot < GpuShaders::LENS_SLOTS_FILLED; ++slot) {
        EXPECT_TRUE(Program(GpuShaders::LensProgram(slot))) << slot;
    }
    // The undeclared name stops the vertex shader from compiling while the fragment shader is a
    // good one. The failure has to arrive as a result with a message.
    auto broken = context->CreateProgram("#version 300 es\nvoid main() { nonsense; }\n",
                                         GpuShaders::TextureProgram().fragment);
    EXPECT_FALSE(broken.Ok());
    EXPECT_FALSE(broken.error.empty());
}

TEST_F(GpuGlTest, PresentDeliversTheFrameToTheSink) {
    int frames = 0;
    uint32_t seen = 0;
    // The sink captures two locals by reference, so it is removed before they go out of scope.
    platform::SetPresentSink([&](const platform::Bitmap& frame) {
        ++frames;
        seen = frame.GetPixel(0, 0);
    });
    ASSERT_TRUE(context->Clear(0, 1, 0, 1).Ok());
    ASSERT_TRUE(context->Present().Ok());
    platform::SetPresentSink(nullptr);
    // Nothing is polled in between, so the frame must have reached the sink by the time Present
    // returned.
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(seen, 0xFF00FF00u);
}

}  // namespace
