// The renderer's drawing half: one frame (clear, panorama pass, views, present, tile streaming), the drawing
// of one 2D view, the two view lists and the register of textures.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "menu/MenuScreen.h"
#include "platform/log.h"
#include "platform/stage.h"
#include "platform/timers.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "ui/Utf8Text.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::GpuBlend;

// A view's list follows from its inOverlayList flag alone. The flag must not change while the view
// is listed, or the lookups in RemoveView and MoveView would search the wrong list and miss it.
std::vector<GpuSpritePtr>& ListOf(const GpuSprite& view) {
    return view.inOverlayList ? GpuRenderer::uiViews : GpuRenderer::sceneViews;
}

// Compares addresses, so two views with equal contents stay distinct. A view that is not in the
// list gives -1, which callers must test before using the result as an offset.
int IndexIn(const std::vector<GpuSpritePtr>& list, const GpuSprite* view) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == view) return static_cast<int>(i);
    }
    return -1;
}

// Removes every entry that points to this texture, and does nothing when there is none. Only the
// register's reference goes; GPU data is left to the caller.
void Unregister(const GpuTexturePtr& texture) {
    auto& textures = GpuRenderer::allTextures;
    textures.erase(std::remove(textures.begin(), textures.end(), texture), textures.end());
}

bool MenuBelowMainLevel() {
    return PanoramaViewer::shell.menu && MenuScreen::shownLevel > 0;
}

void LogDrawFailure(const platform::GpuStatus& status) {
    if (!status.Ok()) Log("theContext3D.drawTriangles() - ", status.error);
}

}  // namespace

// Settles the camera and the tile level before anything is drawn. At zero height the camera keeps
// its last matrix, and frameCounter advances even when DrawAndPresent then returns early.
void GpuRenderer::Render(int level, double fov, double yaw, double pitch, double roll) {
    if (!theContext3D) return;
    if (screenHeight > 0) UpdateCamera(fov, yaw, pitch, roll);
    ++frameCounter;
    if (vrMode && level > 2) level = 2;
    // The pass, the missing count and the placeholders never look past the table.
    if (HasTileTable()) level = std::clamp(level, 0, tileLevelCount - 1);
    // A level whose atlas cannot be made would never complete: draw the highest one at or below it that fits.
    if (HasTileTable() && !AtlasFits(level)) {
        // With levels 0 and 1 fitting, a request for level 3 tries 2, then 1, and draws 1. If no
        // lower level fits either, the requested level stays as it was.
        for (int lower = level - 1; lower >= 0; --lower) {
            if (AtlasFits(lower)) {
                level = lower;
                break;
            }
        }
    }
    drawLevel = level;
    DrawAndPresent();
}

// The early returns leave needsRedraw untouched, so a redraw asked for during a freeze or a
// context loss is still pending afterwards. A lost context is recreated in this call and nothing
// is drawn until a later one.
void GpuRenderer::DrawAndPresent() {
    if (freezeTransition) return;
    if (theContext3D && theContext3D->IsLost()) {
        RecreateContext();
        return;
    }
    // Without its programs a context draws nothing; the shell shows the error text instead.
    if (!theContext3D || !contextReady) return;
    DrawScene();
    if (screenWidth > 0) {
        // The overlay comes after the scene so that it lies on top, and before Present so that it
        // belongs to the same frame.
        DrawDisplayOverlay();
        const platform::GpuStatus presented = theContext3D->Present();
        if (!presented.Ok()) Log("theContext3D.present() - ", presented.error);
        FrameClock::state.presentTime = platform::Milliseconds();
        // The context is tested again because it may have been lost since the check at the top of
        // the method.
        if (vrMode && !theContext3D->IsLost()) {
            const auto w = static_cast<float>(whiteFade);
            (void)theContext3D->Clear(w, w, w, 1);
            FrameClock::MarkClear();
        }
        FrameClock::state.frameCallCount = 0;
        FrameClock::Update();
    }
    // Streaming runs after Present, so tile work done here delays the following frame and not the
    // one just shown.
    if (!hidePanorama) StreamTiles();
    needsRedraw = false;
}

void GpuRenderer::DrawDisplayOverlay() {
    // The overlay binds its own program; the next view selects one again.
    if (displayOverlay.DrawOver(*theContext3D, *platform::DisplayList::Root(), screenWidth, screenHeight))
        state.currentProgram = 0;
}

void GpuRenderer::ClearScreen() {
    if (!theContext3D || theContext3D->IsLost() || screenWidth <= 0) return;
    const platform::GpuStatus cleared = theContext3D->Clear(0, 0, 0, 1);
    if (!cleared.Ok()) Log("theContext3D.clear() - ", cleared.error);
    (void)theContext3D->Present();
}

// Returns true only when a context exists and its back buffer matches the stage, either already or
// after a resize that succeeded. Without a context the sizes are still brought up to date, but the
// answer is false.
bool GpuRenderer::EnsureBackBufferSize() {
    const int width = platform::Stage::Width();
    const int height = platform::Stage::Height();
    if (theContext3D) {
        if (width != screenWidth || height != screenHeight) return ResizeBackBuffer();
        return true;
    }
    if (width != screenWidth || height != screenHeight) SetScreenSize(width, height);
    UpdateViewSize();
    return false;
}

bool GpuRenderer::ResizeBackBuffer() {
    const int width = platform::Stage::Width();
    const int height = platform::Stage::Height();
    if (width <= 0 || !theContext3D) return false;
    // The back buffer counts towards the shared texture total. Its old share must come off before
    // backBufferBytes is overwritten, or the total would drift with each resize.
    GpuTexture::textureBytes -= backBufferBytes;
    SetScreenSize(width, height);
    // Four bytes per pixel: 1920 x 1080 gives 8,294,400. The cast comes before the multiplication
    // so that the product is formed in 64 bits.
    backBufferBytes = static_cast<int64_t>(screenWidth) * screenHeight * 4;
    GpuTexture::textureBytes += backBufferBytes;
    const platform::GpuStatus configured = theContext3D->ConfigureBackBuffer(screenWidth, screenHeight);
    if (!configured.Ok()) {
        Log("theContext3D.configureBackBuffer() - ", configured.error);
        return false;
    }
    UpdateViewSize();
    ResetOverlayOffset(false);
    return true;
}

void GpuRenderer::ResetOverlayOffset(bool force) {
    overlayOffsetY = 0;
    // The horizontal offset survives only an unforced reset, with the menu below its main level
    // and more than five strip columns. The vertical offset above is cleared in every case.
    if (force || !MenuBelowMainLevel() || ViewerConfig::vrStripColumns <= 5) overlayOffsetX = 0;
}

// Appends to the scene list, and since the list is drawn in order, the new view covers the earlier
// scene views. Without a bitmap the view is listed but has no texture from here, and DrawView
// skips a view without one.
GpuSpritePtr GpuRenderer::AddSceneView(const platform::Bitmap* bitmap, bool crop) {
    auto view = std::make_shared<GpuSprite>();
    sceneViews.push_back(view);
    if (bitmap != nullptr) view->SetTexture(CreateTexture2D(bitmap, -1, -1, crop), true);
    return view;
}

GpuSpritePtr GpuRenderer::AddUiView(const platform::Bitmap* bitmap, bool crop) {
    auto view = std::make_shared<GpuSprite>();
    view->inOverlayList = true;
    uiViews.push_back(view);
    if (bitmap != nullptr) view->SetTexture(CreateTexture2D(bitmap, -1, -1, crop), true);
    return view;
}

// The size arguments count only when there is no bitmap, which is why the Add methods can pass -1;
// negative sizes become 0. The register shares ownership, so the texture stays alive until
// ReleaseTexture or RemoveView takes it out.
GpuTexturePtr GpuRenderer::CreateTexture2D(const platform::Bitmap* bitmap, int width, int height, bool crop) {
    auto texture = bitmap != nullptr ? std::make_shared<GpuTexture>(*bitmap, crop)
                                     : std::make_shared<GpuTexture>(std::max(width, 0), std::max(height, 0));
    texture->transparent = bitmap != nullptr;
    allTextures.push_back(texture);
    return texture;
}

// With dispose false the texture only leaves the register and its contents stay usable by other
// holders. Reset2D then no longer reaches it through allTextures.
void GpuRenderer::ReleaseTexture(const GpuTexturePtr& texture, bool dispose) {
    if (!texture) return;
    Unregister(texture);
    if (dispose) texture->DisposeTexture();
}

void GpuRenderer::RemoveView(const GpuSpritePtr& view, bool dispose) {
    if (!view) return;
    auto& list = ListOf(*view);
    const int index = IndexIn(list, view.get());
    if (index >= 0) {
        list.erase(list.begin() + index);
        // Only a listed view that owns its texture takes it out of the register; a shared texture
        // stays registered for its other users.
        if (view->ownsTexture && view->texture) Unregister(view->texture);
    }
    if (dispose) view->DisposeTexture();
}

// The index is the final position, counted after the view has been taken out. Moving A to 2 in A B
// C D leaves B C D and inserts there, giving B C A D. Out-of-range values are clamped to the ends,
// and the result is true only if the order changed.
bool GpuRenderer::MoveView(const GpuSpritePtr& view, int index) {
    if (!view) return false;
    auto& list = ListOf(*view);
    const int from = IndexIn(list, view.get());
    if (from < 0) return false;
    const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return false;
    GpuSpritePtr moving = list[static_cast<size_t>(from)];
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(moving));
    return true;
}

bool GpuRenderer::BringViewToFront(const GpuSpritePtr& view) {
    if (!view) return false;
    return MoveView(view, static_cast<int>(ListOf(*view).size()) - 1);
}

// Lets a caller prepare a view ahead of its first draw; DrawView makes the same call itself, so
// skipping it here loses nothing. It is skipped while a transition snapshot is drawn at a scale
// other than 1.
void GpuRenderer::PrepareForDraw(const GpuSpritePtr& view) {
    if (!view || !view->texture || !theContext3D || theContext3D->IsLost()) return;
    if (transitionSnapshot && transitionSnapshot->scaleX != 1) return;
    view->PrepareForDraw(theContext3D.get());
}

void GpuRenderer::SelectProgram(const platform::ProgramHandle& program) {
    if (!theContext3D) return;
    theContext3D->SetProgram(program);
    // The remembered id lets DrawView tell whether the multiply program is already bound. Code
    // that binds a program without passing through here must reset the record.
    currentProgram = program.Id();
}

// A null target means the back buffer. If a texture target cannot be bound, the method returns
// before the clear, so whatever was bound earlier is not wiped.
void GpuRenderer::DrawScene(const GpuTexture* target) {
    if (!theContext3D || screenWidth == 0) return;
    platform::GpuContext& context = *theContext3D;
    if (target == nullptr) {
        context.SetRenderToBackBuffer();
    } else if (const platform::GpuStatus set = context.SetRenderToTexture(target->GetTexture()); !set.Ok()) {
        Log("theContext3D.setRenderToTexture() - ", set.error);
        return;
    }
    // While the viewer radius is being adjusted the background is plain white, whatever the fade;
    // otherwise whiteFade sets its grey level, from 0 for black to 1 for white.
    const bool radius = ViewerConfig::adjustedParameter == ViewerConfig::VIEWER_RADIUS;
    const auto fade = static_cast<float>(whiteFade);
    const platform::GpuStatus cleared =
        radius ? context.Clear(1, 1, 1, 1) : context.Clear(fade, fade, fade, 1);
    if (!cleared.Ok()) Log("theContext3D.clear() - ", cleared.error);
    // Counted here, ahead of the VR branch, so that it happens once per scene and not once per
    // eye.
    CountMissingTiles();
    if (vrMode) {
        DrawVrPasses();
        return;
    }
    context.SetScissor(std::nullopt);
    DrawEyeContents(0, HasTileTable() && !hidePanorama);
}

// Draws back to front: panorama, scene views, UI views, then the transition snapshot. The views
// need no depth order of their own because list order decides what covers what.
void GpuRenderer::DrawEyeContents(int eyePass, bool panorama) {
    platform::GpuContext& context = *theContext3D;
    if (panorama) {
        context.SetVertexConstants(0, viewProjection.data(), 4);
        // The panorama replaces the cleared background outright, so no blending with it is wanted.
        context.SetBlend(GpuBlend::One, GpuBlend::Zero);
        if (whiteFade != 0) {
            const auto fade = static_cast<float>(whiteFade);
            fadeColor = {fade, fade, fade, fade};
            context.SetFragmentConstants(0, fadeColor.data(), 1);
            SelectProgram(addProgram);
        } else {
            SelectProgram(textureProgram);
        }
        DrawPanoramaPass(eyePass);
    }
    if (sceneViews.empty() && uiViews.empty() && !transitionSnapshot) return;
    const bool second = eyePass == 1;
    // Starts again for each eye pass. DrawView takes a count of 0 as the sign to select the
    // multiply program, which is needed because the panorama pass has just bound another one.
    viewsDrawn = 0;
    // Indexed walks: the lists do not change during a draw, but a walk by index stays safe if one did.
    for (size_t i = 0; i < sceneViews.size(); ++i) {
        GpuSpritePtr view = sceneViews[i];
        if (DrawView(*view, second, false)) ++viewsDrawn;
    }
    for (size_t i = 0; i < uiViews.size(); ++i) {
        GpuSpritePtr view = uiViews[i];
        if (!view->hitAtGivenPoint && DrawView(*view, second, false)) ++viewsDrawn;
    }
    if (transitionSnapshot) {
        StepTransition();
        // The snapshot is read again after StepTransition, since that step may end the transition
        // and leave it null. The local copy keeps the object alive through the draw.
        if (GpuSpritePtr snapshot = transitionSnapshot; snapshot && DrawView(*snapshot, second, false))
            ++viewsDrawn;
    }
}

// The flat-screen centre and scale are filled in first, then VR may replace them. The vignette
// test has to come last so that its zero centre wins over both.
GpuRenderer::ViewFrame GpuRenderer::FrameOf(const GpuSprite& view, bool second, bool toBackBuffer) {
    ViewFrame frame;
    frame.cx = view.useViewCenter ? viewCenterX : screenWidth / 2.0;
    frame.cy = view.useViewCenter ? viewCenterY : screenHeight / 2.0;
    frame.kx = pixelToClipX;
    frame.ky = pixelToClipY;
    if (vrMode) PlaceInVr(view, second, toBackBuffer, frame);
    // The vignette ring is centred on its target.
    if (view.texture && view.texture->shapeKind == GpuTexture::VIGNETTE) frame.cx = frame.cy = 0;
    return frame;
}

void GpuRenderer::BuildQuadMatrix(const GpuSprite& view, const ViewFrame& frame, double penX, double penY,
                                  std::array<float, 16>& matrix) {
    const GpuTexture& texture = *view.texture;
    const bool vignette = texture.shapeKind == GpuTexture::VIGNETTE;
    const double r = vignette ? 0 : view.rotation * std::numbers::pi / 180;
    // The screen's own rotation applies only to views that ask for it, and it is kept apart from
    // the view's rotation because the two turn about different points.
    const double g = vignette || !view.rotateWithScreen ? 0 : rotation * std::numbers::pi / 180;
    const double cx = frame.cx, cy = frame.cy;
    const double kx = frame.kx, ky = frame.ky;
    // The downscale applies to the texture's own axes, so a turned view needs no swap of the factors.
    const double fx = texture.downscaleX;
    const double fy = texture.downscaleY;
    // Local pixels of the full-size picture, y down: (penX + cropX + fx * px, penY + cropY - fy * py).
    const double lx0 = penX + (texture.cropped ? texture.cropX : 0);
    // The pen offset is added in local pixels, before rotation and scaling, so a line of glyphs
    // turns and scales as one piece.
    const double ly0 = penY + (texture.cropped ? texture.cropY : 0);
    const double cr = std::cos(r), sr = std::sin(r);
    const double cg = std::cos(g), sg = std::sin(g);
    // Turned by r about the top-left corner (clockwise on screen), scaled, placed with the pivot.
    const double tx = view.x + view.pivotX * (1 - view.scaleX) - cx;
    // The pivot terms hold the pivot still under scaling of an unturned view. With x 10, pivotX 50
    // and scaleX 2, the shift is 10 + 50 * (1 - 2) = -40, and the pivot lands at -40 + 2 * 50 =
    // 60, the same as unscaled.
    const double ty = view.y + view.pivotY * (1 - view.scaleY) - cy;
    // d = (dxp * px + dxq * py + dx0, dyp * px + dyq * py + dy0), offsets from the centre in view pixels.
    const double dxp = view.scaleX * cr * fx, dxq = view.scaleX * sr * fy;
    const double dyp = view.scaleY * sr * fx, dyq = -view.scaleY * cr * fy;
    const double dx0 = tx + view.scaleX * (cr * lx0 - sr * ly0);
    const double dy0 = ty + view.scaleY * (sr * lx0 + cr * ly0);
    // Turned by g about the centre, then into clip space with y up.
    const double ex[3] = {cg * dxp - sg * dyp, cg * dxq - sg * dyq, cg * dx0 - sg * dy0};
    // With g at 90 degrees, an offset of (100, 0) becomes (0, 100), which is straight down while y
    // still points down, so the turn is clockwise.
    const double ey[3] = {sg * dxp + cg * dyp, sg * dxq + cg * dyq, sg * dx0 + cg * dy0};
    // The last two rows copy -z into both depth and w. A vertex at z = -1 therefore gets w = 1,
    // and the fourth column acts as a plain translation.
    matrix = {static_cast<float>(kx * ex[0]),
              static_cast<float>(kx * ex[1]),
              0,
              static_cast<float>(kx * ex[2]),
              static_cast<float>(-ky * ey[0]),
              static_cast<float>(-ky * ey[1]),
              0,
              static_cast<float>(-ky * ey[2]),
              0,
              0,
              -1,
              0,
              0,
              0,
              -1,
              0};
}

void GpuRenderer::SetViewBlend(platform::GpuContext& context, const GpuSprite& view) {
    const auto alpha = static_cast<float>(view.alpha);
    if (view.additive) {
        // Screen blending: the result is s + d * (1 - s), so 0.5 over 0.5 gives 0.75 and bright
        // areas do not clip. Source alpha plays no part in it, so the view's alpha is folded into
        // the colour constant instead.
        context.SetBlend(GpuBlend::One, GpuBlend::OneMinusSourceColor);
        screenBlendColor = {alpha, alpha, alpha, 1};
        context.SetFragmentConstants(0, screenBlendColor.data(), 1);
        return;
    }
    const float boost = view.pointerOver ? static_cast<float>(view.hoverAlphaBoost) : 0.0F;
    alphaColor = {1, 1, 1, alpha + boost};
    context.SetFragmentConstants(0, alphaColor.data(), 1);
    // The choice depends on view.alpha without the hover boost. A fading snapshot takes this
    // branch and mixes with the scene; only at full alpha does it reach the next one and replace
    // the scene.
    if (view.alpha < 1) {
        context.SetBlend(GpuBlend::SourceAlpha, GpuBlend::OneMinusSourceAlpha);
    } else if (&view == transitionSnapshot.get()) {
        context.SetBlend(GpuBlend::One, GpuBlend::Zero);
    } else {
        context.SetBlend(GpuBlend::One, GpuBlend::OneMinusSourceAlpha);
    }
}

// One draw per glyph, each with its own cell of the 16 x 16 atlas.
void GpuRenderer::DrawGlyphs(platform::GpuContext& context, const GpuSprite& view, const GpuTexture& texture,
                             const ViewFrame& frame) {
    const double cw = texture.drawnWidth, ch = texture.drawnHeight;
    const double tw = texture.textureWidth, th = texture.textureHeight;
    double penX = 0, penY = 0;
    for (const uint32_t code : DecodeUtf8(view.text)) {
        if (code == '\n') {
            penX = 0;
            penY += ch;
            continue;
        }
        // The atlas has 256 cells and glyphAdvances is indexed by code, so higher code points are
        // dropped without moving the pen.
        if (code >= 256) continue;
        // Column is code % 16 and row is code / 16. For code 65 that is column 1, row 4; with
        // 32-pixel cells in a 512-pixel texture, left is 0.0625 and top is 0.25.
        const auto left = static_cast<float>((code % 16) * cw / tw);
        const auto right = static_cast<float>((code % 16 + 1) * cw / tw);
        const auto top = static_cast<float>((code / 16) * ch / th);
        const auto bottom = static_cast<float>((code / 16 + 1) * ch / th);
        const float coords[12] = {left, bottom, left,  top, right, bottom,
                                  left, top,    right, top, right, bottom};
        (void)context.UploadVertices(texture.uvBuffer, coords, 6);
        // All glyphs share one uv buffer and one matrix, so each must be uploaded, bound and drawn
        // before the next overwrites them.
        BuildQuadMatrix(view, frame, penX, penY, quadData);
        context.SetVertexConstants(0, quadData.data(), 4);
        context.SetVertexStream(1, texture.uvBuffer, 0, 2);
        LogDrawFailure(context.DrawTriangles(texture.indexBuffer, 0, -1));
        penX += texture.glyphAdvances[code];
    }
}

bool GpuRenderer::DrawView(GpuSprite& view, bool second, bool toBackBuffer) {
    // Written as !(alpha > 0) so that a NaN alpha is rejected along with zero and negative values.
    if (!view.visible || !(view.alpha > 0) || !view.texture || !theContext3D) return false;
    platform::GpuContext& context = *theContext3D;
    view.PrepareForDraw(&context);
    // Taken after PrepareForDraw, which receives the view as mutable; the local reference also
    // keeps the texture alive until the draw ends.
    const GpuTexturePtr texture = view.texture;
    if (!texture || !texture->HasGpuTexture()) return false;
    // The second eye uses its own positions when the view has them and otherwise shares the first
    // eye's.
    const platform::VertexBufferHandle& positions =
        second && view.rightPositionBuffer ? view.rightPositionBuffer : view.positionBuffer;
    if (!positions) return false;

    // Ordinary textures rely on the program chosen for the first view of the pass. Render targets
    // check the bound program themselves, since they may be drawn when another one is active.
    if (!texture->renderTarget) {
        if (viewsDrawn == 0) SelectProgram(multiplyProgram);
    } else if (texture->shapeKind != GpuTexture::MATRIX && currentProgram != multiplyProgram.Id()) {
        // A snapshot's fade shows only through the multiply program.
        SelectProgram(multiplyProgram);
    }

    SetViewBlend(context, view);
    const auto alpha = static_cast<float>(view.alpha);
    context.SetVertexStream(0, positions, 0, 3);
    context.SetTexture(&texture->GetTexture());
    const ViewFrame frame = FrameOf(view, second, toBackBuffer);

    if (texture->shapeKind == GpuTexture::MATRIX) {
        BuildQuadMatrix(view, frame, 0, 0, quadData);
        context.SetVertexConstants(0, quadData.data(), 4);
        DrawEyeMesh(view, *texture);
        return true;
    }
    if (!texture->uvBuffer || !texture->indexBuffer) {
        Log("theContext3D.drawTriangles() - ", "texture2D.uvBuffer or indexBuffer is null");
        return true;
    }
    if (!texture->glyphAdvances.empty()) {
        DrawGlyphs(context, view, *texture, frame);
        return true;
    }
    // Sphere views take the camera matrix, so they turn with the panorama and ignore x, y, scale
    // and rotation. It is set again here because quads write to the same constant registers.
    if (view.onSphere) {
        context.SetVertexConstants(0, viewProjection.data(), 4);
    } else {
        BuildQuadMatrix(view, frame, 0, 0, quadData);
        context.SetVertexConstants(0, quadData.data(), 4);
    }
    context.SetVertexStream(1, texture->uvBuffer, 0, 2);
    LogDrawFailure(context.DrawTriangles(texture->indexBuffer, view.firstIndex, view.triangleCount));
    // The glow adds a second copy weighted by alpha. It changes the blend and constant 0 without
    // restoring them, as SetViewBlend sets both for each following view.
    if (view.glowPass) {
        context.SetBlend(GpuBlend::One, GpuBlend::One);
        screenBlendColor = {alpha, alpha, alpha, 1};
        context.SetFragmentConstants(0, screenBlendColor.data(), 1);
        LogDrawFailure(context.DrawTriangles(texture->indexBuffer, 0, -1));
    }
    return true;
}

// Frees the GPU side only. Textures stay registered and views keep their places in the lists, so
// the drawing order survives.
void GpuRenderer::Reset2D() {
    for (const auto& texture : allTextures) texture->ReleaseGpu();
    for (auto* list : {&sceneViews, &uiViews}) {
        for (const auto& view : *list) {
            view->positionBuffer.Release();
            view->rightPositionBuffer.Release();
        }
    }
    needsRedraw = true;
    DropTransientViews();
}

void GpuRenderer::DropTransientViews() {
    if (transitionSnapshot) {
        // The snapshot object itself is kept, with only its GPU resources released, whereas the
        // eye views below are discarded altogether.
        if (transitionSnapshot->texture) transitionSnapshot->texture->ReleaseGpu();
        transitionSnapshot->positionBuffer.Release();
        needsRedraw = true;
    }
    DropEyeViews();
}

void GpuRenderer::DropEyeViews() {
    const bool exists =
        std::any_of(stereoTexture.begin(), stereoTexture.end(), [](const auto& v) { return v; });
    if (!exists) return;
    // Slot 3 goes through RemoveView so that it also leaves its view list; the other slots only
    // give up their textures and buffers.
    RemoveView(stereoTexture[3], true);
    for (size_t slot = 0; slot < stereoTexture.size(); ++slot) {
        const GpuSpritePtr& view = stereoTexture[slot];
        if (slot == 3 || !view) continue;
        // A view that merely borrows its texture must not dispose it.
        if (view->ownsTexture) ReleaseTexture(view->texture, true);
        view->positionBuffer.Release();
    }
    // Emptying the slots makes a repeated call return at the check above and makes the eye views
    // count as absent.
    stereoTexture = {};
    needsRedraw = true;
}
