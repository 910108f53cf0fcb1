// The renderer's transitions: the last frame frozen into a screen-sized render target and shown as
// transitionSnapshot over everything else, growing, shrinking or fading away about its pivot.
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/log.h"
#include "content/FrameClock.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"

namespace {

// The zooms wait this long before they move while a site shows behind them.
constexpr int FORWARD_ZOOM_WAIT_MS = 400;
constexpr double FORWARD_ZOOM_RATE = 9;  // scale per second
constexpr double FORWARD_ZOOM_END = 3;
constexpr double BACKWARD_ZOOM_RATE = 3;
constexpr double BACKWARD_ZOOM_END = 1.0 / 3;
constexpr double FADE_RATE = 4;  // alpha per second

// The snapshot holds the physical screen as it was. Placed in the UI's frame with the opposite of the UI
// rotation, it covers the screen upright, and a pivot given in UI coordinates stays where it was shown.
void PlaceUpright(GpuSprite& snapshot) {
    const double g = GpuRenderer::rotation * std::numbers::pi / 180;
    const double halfW = snapshot.width / 2.0;
    const double halfH = snapshot.height / 2.0;
    snapshot.rotation = -GpuRenderer::rotation;
    snapshot.x = GpuRenderer::viewCenterX - (std::cos(g) * halfW + std::sin(g) * halfH);
    snapshot.y = GpuRenderer::viewCenterY - (-std::sin(g) * halfW + std::cos(g) * halfH);
}

void EndTransition() {
    GpuRenderer::transitionSnapshot->DisposeTexture();
    GpuRenderer::transitionSnapshot = nullptr;
}

}  // namespace

void GpuRenderer::StartTransition(std::string_view type) {
    if (!theContext3D || !contextReady || theContext3D->IsLost() || vrMode) return;
    // The old snapshot goes first, so that the scene drawn below never steps or draws it.
    if (transitionSnapshot) EndTransition();
    if (screenWidth <= 0 || screenHeight <= 0) return;
    auto texture = std::make_shared<GpuTexture>(screenWidth, screenHeight);
    texture->renderTarget = true;
    texture->debugName = "transitionSnapshot";
    // A refusal is logged by the texture; the caller sees that no snapshot exists.
    if (!texture->CreateGpuTexture(theContext3D.get())) return;
    backBufferCleared = false;
    DrawScene(texture.get());
    theContext3D->SetRenderToBackBuffer();
    auto snapshot = std::make_shared<GpuSprite>();
    snapshot->SetTexture(std::move(texture), true);
    if (type != TURN) PlaceUpright(*snapshot);
    transitionSnapshot = std::move(snapshot);
    transitionType = std::string(type);
    transitionStartTime = FrameClock::state.now;
}

void GpuRenderer::StepTransition() {
    if (!transitionSnapshot || freezeTransition) return;
    if (vrMode) {
        EndTransition();
        return;
    }
    GpuSprite& snapshot = *transitionSnapshot;
    const int t = FrameClock::state.now - transitionStartTime;
    const double dt = FrameClock::state.framePeriod;
    bool ended = false;
    if (transitionType == FORWARD_ZOOM) {
        if (t > FORWARD_ZOOM_WAIT_MS || (t > 0 && hidePanorama)) {
            snapshot.scaleX = snapshot.scaleY = snapshot.scaleX + FORWARD_ZOOM_RATE * dt;
            snapshot.alpha = (FORWARD_ZOOM_END - snapshot.scaleX) / 2;
            ended = snapshot.scaleX >= FORWARD_ZOOM_END;
        }
    } else if (transitionType == BACKWARD_ZOOM) {
        if (t > 0) {
            snapshot.scaleX = snapshot.scaleY = snapshot.scaleX - BACKWARD_ZOOM_RATE * dt;
            snapshot.alpha = (snapshot.scaleX - BACKWARD_ZOOM_END) / (1 - BACKWARD_ZOOM_END);
            ended = snapshot.scaleX <= BACKWARD_ZOOM_END;
        }
    } else if (transitionType == JUST_FADE) {
        if (t > 0) {
            snapshot.alpha -= FADE_RATE * dt;
            ended = snapshot.alpha <= 0;
        }
    }
    // A turning snapshot moves with the rotation's animation and ends with it.
    if (ended) EndTransition();
}

bool GpuRenderer::IsAnimating() {
    return transitionSnapshot != nullptr || needsRedraw;
}
