// The GPU context: the profile chain, error events and retries, set-up, loss and disposal.
#include "render/GpuShaders.h"
#include "render/RendererFixture.h"

namespace {

using platform::GpuProfile;

// Answers to context requests arrive through the result queue, so a test can look at the renderer
// between RequestContext and the Poll that delivers the event. The list gpu->requests shows which
// profiles were asked for and in what order, and it is cleared where only later requests matter.
// Whatever shapes the first request, such as the density, a profile that fails or a queued error,
// has to be set before Start.
class GpuRendererContextTest : public RendererFixture {};

TEST_F(GpuRendererContextTest, SmallScreenSkipsTheExtendedProfile) {
    auto* context = Start(1280, 720);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(gpu->requests, std::vector<GpuProfile>{GpuProfile::Baseline});
    EXPECT_EQ(GpuTexture::maxTextureSize, 2048);
    EXPECT_TRUE(GpuRenderer::skipExtendedProfile);
    EXPECT_TRUE(GpuRenderer::contextReady);
    EXPECT_TRUE(GpuRenderer::contextCreated);
    EXPECT_FALSE(GpuRenderer::gpuUnavailable);
    EXPECT_EQ(context->BackBufferWidth(), 1280);
    EXPECT_TRUE(std::find(context->calls.begin(), context->calls.end(), "cullingOff") !=
                context->calls.end());
    EXPECT_TRUE(std::find(context->calls.begin(), context->calls.end(), "errorChecking off") !=
                context->calls.end());
}

TEST_F(GpuRendererContextTest, LongScreenAsksForTheExtendedProfileFirst) {
    // 2560 pixels at 518.5 ppi (the desktop table's row): the long side decides.
    platform::SystemInfo::Override(std::nullopt, std::string("Windows"), 96.0);
    InstallStage(2560, 1440);
    InstallGpu();
    GpuRenderer::AttachStage();
    GpuRenderer::RequestContext();
    EXPECT_EQ(gpu->requests, std::vector<GpuProfile>{GpuProfile::Extended});
    EXPECT_EQ(GpuTexture::maxTextureSize, 4096);  // before the context arrives
    EXPECT_FALSE(GpuRenderer::HasContext());
    // Delivers the created event, on which the renderer sets itself up; until then the request is
    // only pending.
    platform::ResultQueue::Poll();
    EXPECT_TRUE(GpuRenderer::contextReady);
}

TEST_F(GpuRendererContextTest, ExtendedFailingAtOnceFallsToBaselineForGood) {
    platform::SystemInfo::Override(std::nullopt, std::string("Linux"), 700.0);
    // A profile in failAtOnce is refused during the request itself, so Baseline follows at once,
    // without the one-second wait that a refusal by error event brings.
    InstallGpu().failAtOnce = {GpuProfile::Extended};
    Start(2000, 1200);
    EXPECT_TRUE(Logged("EXTENDED MODE NOT POSSIBLE!"));
    EXPECT_EQ(gpu->requests, (std::vector<GpuProfile>{GpuProfile::Extended, GpuProfile::Baseline}));
    EXPECT_TRUE(GpuRenderer::extendedProfileFailed);
    EXPECT_EQ(GpuTexture::maxTextureSize, 2048);
    // Emptied so that the next check sees only what RecreateContext asks for: it begins at
    // Baseline, as the failure is remembered.
    gpu->requests.clear();
    GpuRenderer::RecreateContext();
    EXPECT_EQ(gpu->requests, std::vector<GpuProfile>{GpuProfile::Baseline});
}

TEST_F(GpuRendererContextTest, ErrorsMoveDownTheChainAndRetryEverySecond) {
    platform::SystemInfo::Override(std::nullopt, std::string("Linux"), 700.0);
    auto& stage = InstallGpu();
    // Answers are used up one per request: Extended and Baseline are refused in turn and the third
    // request succeeds.
    stage.errorAnswers = {{3702, "no extended"}, {3702, "no baseline"}};
    Start(2000, 1200);
    // The first refusal only moves the chain down.
    EXPECT_EQ(gpu->requests, std::vector<GpuProfile>{GpuProfile::Extended});
    EXPECT_FALSE(GpuRenderer::contextErrorText.has_value());
    AdvanceClock(999);
    EXPECT_EQ(gpu->requests.size(), 1u);
    AdvanceClock(1000);
    EXPECT_EQ(gpu->requests, (std::vector<GpuProfile>{GpuProfile::Extended, GpuProfile::Baseline}));
    platform::ResultQueue::Poll();
    // The second is reported and retried.
    EXPECT_EQ(GpuRenderer::contextErrorText, std::optional<std::string>("no baseline"));
    EXPECT_TRUE(Logged("PageAlert; 3702: no baseline"));
    AdvanceClock(2000);
    // The message goes as soon as the retry is made, before its answer is known. Baseline is asked
    // for again rather than Constrained: here a refusal by error event does not lead past
    // Baseline.
    EXPECT_FALSE(GpuRenderer::contextErrorText.has_value());
    EXPECT_EQ(gpu->requests.back(), GpuProfile::Baseline);
    platform::ResultQueue::Poll();
    EXPECT_TRUE(GpuRenderer::contextReady);
}

TEST_F(GpuRendererContextTest, OtherErrorsAreReportedWithoutRetry) {
    InstallGpu().errorAnswers = {{3600, "driver gone"}};
    Start();
    EXPECT_EQ(GpuRenderer::contextErrorText, std::optional<std::string>("driver gone"));
    // Far longer than the one-second retry, so a single request shows that code 3600 starts none,
    // unlike 3702.
    AdvanceClock(5000);
    EXPECT_EQ(gpu->requests.size(), 1u);
}

TEST_F(GpuRendererContextTest, ConstrainedOnceStaysConstrained) {
    InstallGpu().failAtOnce = {GpuProfile::Baseline};
    Start();
    EXPECT_TRUE(Logged("BASELINE NOT POSSIBLE!"));
    EXPECT_EQ(gpu->requests, (std::vector<GpuProfile>{GpuProfile::Baseline, GpuProfile::Constrained}));
    EXPECT_TRUE(GpuTexture::usePowerOfTwo);
    gpu->requests.clear();
    GpuRenderer::RecreateContext();
    EXPECT_EQ(gpu->requests, std::vector<GpuProfile>{GpuProfile::Constrained});
}

TEST_F(GpuRendererContextTest, DebugCapWalksTheChainOnThisMachine) {
    // A limit of 1024 is below the 4096 and 2048 that go with Extended and Baseline, so both are
    // turned down and Constrained is what remains.
    platform::SetDebugMaxTextureSize(1024);
    platform::SystemInfo::Override(std::nullopt, std::string("Linux"), 700.0);
    Start(2000, 1200);
    EXPECT_EQ(gpu->requests,
              (std::vector<GpuProfile>{GpuProfile::Extended, GpuProfile::Baseline, GpuProfile::Constrained}));
    EXPECT_EQ(gpu->lastContext->MaxTextureSize(), 1024);
}

TEST_F(GpuRendererContextTest, DisposeCancelsThePendingRetry) {
    InstallGpu().errorAnswers = {{3702, "busy"}};
    Start();
    // With Extended skipped, the refused profile was Baseline, the case that is reported and
    // retried, so there is a retry for DisposeContext to cancel.
    ASSERT_TRUE(GpuRenderer::skipExtendedProfile);
    ASSERT_TRUE(GpuRenderer::contextErrorText.has_value());
    GpuRenderer::DisposeContext();
    AdvanceClock(3000);
    platform::ResultQueue::Poll();
    EXPECT_EQ(gpu->requests.size(), 1u);
    EXPECT_FALSE(GpuRenderer::HasContext());
}

TEST_F(GpuRendererContextTest, ProgramBuildFailureLeavesTheContextUnready) {
    // Start is not used, because it also delivers the created event; the steps are taken one by
    // one to reach the context before its programs are built.
    InstallStage(640, 360);
    InstallGpu();
    GpuRenderer::AttachStage();
    GpuRenderer::RequestContext();
    // The context exists before the created event is delivered; make it refuse programs.
    ASSERT_TRUE(gpu->lastContext);
    gpu->lastContext->refusePrograms = true;
    platform::ResultQueue::Poll();
    EXPECT_FALSE(GpuRenderer::contextReady);
    ASSERT_TRUE(GpuRenderer::contextErrorText.has_value());
    EXPECT_NE(GpuRenderer::contextErrorText->find("refused"), std::string::npos);
    EXPECT_TRUE(Logged("Shader program build failed; "));
    // Nothing is drawn or presented with broken programs.
    UiView(4, 4, 0xFFFFFFFF);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_EQ(gpu->lastContext->presents, 0);
}

TEST_F(GpuRendererContextTest, LensSlotsAndPrograms) {
    struct Case {
        int chroma;
        bool vignette;
        int slot;
    };
    for (const Case c : {Case{0, false, 0}, Case{1, false, 1}, Case{2, false, 2}, Case{0, true, 3},
                         Case{1, true, 4}, Case{2, true, 5}}) {
        // The slot is the chroma number, plus 3 with the vignette: chroma 1 gives slot 1 without
        // it and slot 4 with it.
        EXPECT_EQ(GpuRenderer::LensSlot(c.chroma, c.vignette), c.slot);
    }
    auto* context = Start();
    for (int slot = 0; slot < GpuRenderer::LENS_PROGRAM_SLOTS; ++slot) {
        EXPECT_EQ(static_cast<bool>(GpuRenderer::lensPrograms[static_cast<size_t>(slot)]), slot < 6) << slot;
    }
    // The two- and three-set slots read the blue and red coordinate sets.
    const auto* two = context->ProgramSources(GpuRenderer::lensPrograms[4].Id());
    const auto* three = context->ProgramSources(GpuRenderer::lensPrograms[2].Id());
    ASSERT_TRUE(two && three);
    EXPECT_NE(two->first.find("coordBlue"), std::string::npos);
    EXPECT_EQ(two->first.find("coordRed"), std::string::npos);
    EXPECT_NE(two->second.find("fc[3].x"), std::string::npos);
    EXPECT_NE(three->first.find("coordRed"), std::string::npos);
    EXPECT_TRUE(GpuShaders::LensProgram(6).vertex.empty());
}

TEST_F(GpuRendererContextTest, LostContextSkipsAFrameAndRebuilds) {
    auto* first = Start();
    auto uploaded = UiView(8, 8, 0xFFFF0000);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    ASSERT_EQ(first->presents, 1);
    // Made after the first frame, so its bitmap has not been uploaded when the context is lost.
    // The earlier view has already handed over its pixels, and the renderer does not bring them
    // back by itself.
    auto pending = UiView(8, 8, 0xFF00FF00);
    first->MarkDisposed();
    // This frame finds the disposed context, drops it and asks for a new one instead of drawing;
    // the new context is ready after the next Poll.
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_FALSE(GpuRenderer::HasContext());
    EXPECT_EQ(gpu->requests.size(), 2u);
    platform::ResultQueue::Poll();
    auto* second = gpu->lastContext.get();
    ASSERT_NE(second, first);
    EXPECT_TRUE(GpuRenderer::contextReady);
    // Programs belong to one context, so the new one has to build its full set again.
    EXPECT_EQ(second->LivePrograms(), 9u);
    GpuRenderer::Render(1, 72, 0, 0, 0);
    EXPECT_EQ(second->presents, 1);
    // The view whose bitmap was still pending draws; the one already uploaded waits for its owner.
    EXPECT_TRUE(pending->texture->HasGpuTexture());
    EXPECT_FALSE(uploaded->texture->HasGpuTexture());
    EXPECT_EQ(second->draws.size(), 1u);
}

TEST_F(GpuRendererContextTest, BackBufferIsCountedOnce) {
    Start(100, 50);
    // 100 * 50 pixels at 4 bytes are 20000. Losing the context has to take its share off the
    // total, or the rebuild would bring it to 40000.
    EXPECT_EQ(GpuTexture::textureBytes, 100 * 50 * 4);
    gpu->lastContext->MarkDisposed();
    GpuRenderer::Render(1, 72, 0, 0, 0);
    platform::ResultQueue::Poll();
    EXPECT_EQ(GpuTexture::textureBytes, 100 * 50 * 4);
    GpuRenderer::DisposeContext();
    EXPECT_EQ(GpuTexture::textureBytes, 0);
}

TEST_F(GpuRendererContextTest, HighUserDensityAsksForTheContextAgain) {
    Start(1280, 720);
    GpuRenderer::SetScreenDpi(600);
    // At this screen size, 600 leaves the context alone and 700 replaces it.
    EXPECT_EQ(gpu->requests.size(), 1u);
    GpuRenderer::SetScreenDpi(700);
    EXPECT_FALSE(GpuRenderer::HasContext());
    ASSERT_EQ(gpu->requests.size(), 2u);
    EXPECT_EQ(gpu->requests[1], GpuProfile::Baseline);  // the extended profile stays skipped for the run
    platform::ResultQueue::Poll();
    EXPECT_TRUE(GpuRenderer::contextReady);
    // Not after the extended profile failed.
    GpuRenderer::extendedProfileFailed = true;
    GpuRenderer::SetScreenDpi(800);
    EXPECT_TRUE(GpuRenderer::HasContext());
}

TEST_F(GpuRendererContextTest, NoGpuStageMeansUnavailable) {
    InstallStage(640, 360);
    GpuRenderer::AttachStage();
    EXPECT_FALSE(GpuRenderer::gpuUnavailable);
    // InstallGpu was not called. Attaching the stage does not reveal the lack; the flag is set by
    // the request.
    GpuRenderer::RequestContext();
    EXPECT_TRUE(GpuRenderer::gpuUnavailable);
}

}  // namespace
