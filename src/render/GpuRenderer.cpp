// The renderer's attachment to the stage, its GPU context with the profile chain, and the shader programs.
#include "render/GpuRenderer.h"

#include "platform/log.h"
#include "platform/page_bridge.h"
#include "platform/stage.h"
#include "platform/timers.h"
#include "render/GpuShaders.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "viewer/ViewerConfig.h"

namespace {

// Builds one program; logs and keeps the error text on failure.
bool BuildProgram(platform::GpuContext& context, const GpuProgramSource& source,
                  platform::ProgramHandle& slot, std::string* error) {
    // The slot is overwritten only on success, so a failed build leaves its handle as it was.
    auto made = context.CreateProgram(source.vertex, source.fragment);
    if (!made.Ok()) {
        *error = made.error;
        return false;
    }
    slot = std::move(made.resource);
    return true;
}

void DropPrograms() {
    GpuRenderer::textureProgram.Release();
    GpuRenderer::addProgram.Release();
    GpuRenderer::multiplyProgram.Release();
    for (auto& program : GpuRenderer::lensPrograms) program.Release();
}

// The back buffer's bytes leave the 2D count with the context that held them.
void UncountBackBuffer() {
    // Zeroing the share after subtracting it makes a second call harmless.
    GpuTexture::textureBytes -= GpuRenderer::backBufferBytes;
    GpuRenderer::backBufferBytes = 0;
}

}  // namespace

// The timer goes first: retryTimer is a reference into state, so the assignment below would lose
// the id while the retry stayed pending. Assigning a fresh value keeps the state object in place,
// and the class's references into it stay valid.
void GpuRenderer::Reset() {
    if (retryTimer != 0) platform::Timers::Cancel(retryTimer);
    if (platform::GpuStage* gpu = platform::FirstGpuStage()) {
        gpu->onContextCreated = nullptr;
        gpu->onError = nullptr;
    }
    state = GpuRendererState{};
}

void GpuRenderer::AttachStage() {
    stage.attached = true;
    gpuUnavailable = false;
    contextReady = false;
    ViewerConfig::calls.dropTransientViews = [] { DropTransientViews(); };
    SetStageSize(platform::Stage::Width(), platform::Stage::Height());
}

void GpuRenderer::RequestContext() {
    platform::GpuStage* gpu = platform::FirstGpuStage();
    if (gpu == nullptr) {
        gpuUnavailable = true;
        return;
    }
    // Both handlers are in place before the first request, so its answer finds them.
    gpu->onContextCreated = [] { OnContextCreated(); };
    gpu->onError = [](int number, const std::string& text) { OnContextError(number, text); };
    RequestContextWithProfile();
}

void GpuRenderer::RequestContextWithProfile() {
    retryTimer = 0;
    platform::GpuStage* gpu = platform::FirstGpuStage();
    if (gpu == nullptr) {
        gpuUnavailable = true;
        return;
    }
    contextErrorText.reset();
    screenWidth = platform::Stage::Width();
    screenHeight = platform::Stage::Height();
    // A 1920 x 1080 screen below 650 dpi goes straight to Baseline; a 2560 x 1440 one still tries
    // Extended. The flag is not cleared here, so later requests skip Extended too.
    if (GetScreenDpi() < highScreenPPI && screenWidth < 2400 && screenHeight < 2400)
        skipExtendedProfile = true;
    // A request that does not fail at once is answered later; its limit holds from now on.
    auto request = [gpu](platform::GpuProfile profile, int limit, const char* failure) {
        // The limit and profile are recorded only for a request that was taken, so a refused
        // Extended does not leave 4096 behind.
        if (gpu->RequestContext(profile) == platform::GpuRequest::FailedAtOnce) {
            Log(failure);
            return false;
        }
        GpuTexture::maxTextureSize = limit;
        requestedProfile = profile;
        return true;
    };
    bool requested = false;
    if (!skipExtendedProfile) {
        requested = request(platform::GpuProfile::Extended, 4096, "EXTENDED MODE NOT POSSIBLE!");
        if (!requested) extendedProfileFailed = skipExtendedProfile = true;
    }
    // Once Constrained has been the fallback, usePowerOfTwo keeps later requests from trying
    // Baseline again.
    if (!requested && !GpuTexture::usePowerOfTwo) {
        requested = request(platform::GpuProfile::Baseline, 2048, "BASELINE NOT POSSIBLE!");
    }
    if (!requested) {
        // The last resort; its answer comes as an event like the others.
        (void)gpu->RequestContext(platform::GpuProfile::Constrained);
        requestedProfile = platform::GpuProfile::Constrained;
        GpuTexture::usePowerOfTwo = true;
    }
    ViewerConfig::rendererFacts.maxTextureSize = GpuTexture::maxTextureSize;
}

// Replaces a live context and does nothing without one. The stage's handlers stay installed, so
// the new context arrives through OnContextCreated and is set up there.
void GpuRenderer::RecreateContext() {
    if (!theContext3D) return;
    theContext3D->Dispose();
    theContext3D.reset();
    contextReady = false;
    UncountBackBuffer();
    DropPrograms();
    RequestContextWithProfile();
    backBufferCleared = false;
}

void GpuRenderer::DisposeContext() {
    // A retry still pending would otherwise bring back a context that nobody configures.
    if (retryTimer != 0) {
        platform::Timers::Cancel(retryTimer);
        retryTimer = 0;
    }
    if (!theContext3D) return;
    // Textures and programs are released while their context still exists.
    ReleaseGpuTextures(false);
    // Without the handler, a context that arrives late does not reach SetupContext.
    if (platform::GpuStage* gpu = platform::FirstGpuStage()) gpu->onContextCreated = nullptr;
    DropPrograms();
    theContext3D->Dispose();
    theContext3D.reset();
    contextReady = false;
    UncountBackBuffer();
}

bool GpuRenderer::HasContext() {
    return theContext3D != nullptr;
}

void GpuRenderer::OnContextCreated() {
    contextCreated = true;
    // The former back buffer leaves the count before the new one enters it, so repeated creations
    // do not add up. At 1920 x 1080 the share is 8,294,400 bytes; the cast widens the product
    // before it can overflow an int.
    UncountBackBuffer();
    backBufferBytes = static_cast<int64_t>(screenWidth) * screenHeight * 4;
    GpuTexture::textureBytes += backBufferBytes;
    platform::GpuStage* gpu = platform::FirstGpuStage();
    SetupContext(gpu != nullptr ? gpu->Context() : nullptr);
}

// Only a missing context is retried, one second later. If Extended was still allowed, the first
// failure just rules it out, without an alert; a failure with it already ruled out alerts the page
// and keeps the text until the next request clears it. The retries go on as long as this error
// keeps coming.
void GpuRenderer::OnContextError(int number, const std::string& text) {
    if (number == platform::GPU_ERROR_NO_CONTEXT) {
        if (!skipExtendedProfile) {
            skipExtendedProfile = true;
        } else {
            PageAlert(std::to_string(number) + ": " + text);
            contextErrorText = text;
        }
        // At most one retry is pending, however many errors arrive within the second.
        if (retryTimer != 0) platform::Timers::Cancel(retryTimer);
        retryTimer = platform::Timers::SetTimeout(RETRY_DELAY_MS, [] { RequestContextWithProfile(); });
        return;
    }
    PageAlert(std::to_string(number) + ": " + text);
    contextErrorText = text;
}

// Configures the back buffer, builds the programs, then the textures and geometry that replace
// those of the former context. contextReady is set only after all of it succeeded; a null context
// marks the GPU as unavailable.
void GpuRenderer::SetupContext(const std::shared_ptr<platform::GpuContext>& context) {
    theContext3D = context;
    if (!theContext3D) {
        gpuUnavailable = true;
        return;
    }
    theContext3D->SetErrorChecking(false);
    if (stage.attached) (void)ResizeBackBuffer();
    theContext3D->SetCullingOff();
    // A program that does not build would draw nothing while the frame reports success.
    std::string error;
    // The chain stops at the first failure, so error holds the text of the program that broke it.
    bool built = BuildProgram(*theContext3D, GpuShaders::TextureProgram(), textureProgram, &error) &&
                 BuildProgram(*theContext3D, GpuShaders::AddProgram(), addProgram, &error) &&
                 BuildProgram(*theContext3D, GpuShaders::MultiplyProgram(), multiplyProgram, &error);
    for (int slot = 0; built && slot < GpuShaders::LENS_SLOTS_FILLED; ++slot) {
        built = BuildProgram(*theContext3D, GpuShaders::LensProgram(slot), lensPrograms[slot], &error);
    }
    if (!built) {
        Log("Shader program build failed; ", error);
        contextErrorText = error;
        // Programs built before the failing one go as well, so no partial set remains.
        DropPrograms();
        return;
    }
    theContext3D->SetProgram(textureProgram);
    ReleaseGpuTextures(false);
    BuildPanoramaGeometry(true);
    // A buffer that could not be made has asked for a new context already.
    if (!theContext3D) return;
    contextReady = true;
    backBufferCleared = false;
    Log("GPU context ready; ", std::string(platform::ProfileName(theContext3D->Profile())) + " profile, " +
                                   theContext3D->DriverInfo() + ", largest texture " +
                                   std::to_string(GpuTexture::maxTextureSize));
}

void GpuRenderer::PageAlert(const std::string& text) {
    // Logged first, so the text is kept even when no page is there to show it.
    Log("PageAlert; " + text);
    // The text is the call's argument as it stands; the page shows it, nothing runs it.
    if (platform::PageBridge::Available()) platform::PageBridge::Call("alert", {text});
}
