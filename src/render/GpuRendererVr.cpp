// The renderer's VR side: the eye views and their render textures, the divider and the lens border, where
// they sit on the screen, the scissor areas of the eyes, the VR head handling of the camera, the placement of
// 2D views inside the eye textures, and the VR frame: the eye passes, the lens pass through the lens mesh
// with chroma correction and vignette, and the views drawn over the finished screen.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "menu/MenuScreen.h"
#include "platform/graphics2d.h"
#include "platform/log.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::Bitmap;
using platform::GpuRect;

constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFF;
constexpr uint32_t OPAQUE_BLACK = 0xFF000000;
// Canvas fills take colours without an alpha byte, while the two bitmap fills above carry theirs
// in the top byte.
constexpr uint32_t DIVIDER_TRIANGLES = 0x808080;
constexpr double MENU_OUT_OF_SIGHT_PITCH = 70;

// Adjusting this one parameter turns the divider and the border strip white and makes each eye
// pass clear to white instead of black.
bool RadiusAdjusted() {
    return ViewerConfig::adjustedParameter == ViewerConfig::VIEWER_RADIUS;
}

// Degrees into [-180, 180].
double Wrapped(double degrees) {
    // fmod keeps the sign of its input and stays within 360 either way, so one correction is
    // enough: 350 becomes -10 and -190 becomes 170. Both 180 and -180 stay as they are.
    double d = std::fmod(degrees, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

GpuRect Intersection(const GpuRect& a, const GpuRect& b) {
    const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not meet give a width or height of zero, never a negative one.
    return {x, y, std::max(0, right - x), std::max(0, bottom - y)};
}

// The bounding box of both, including any gap between them. An empty rectangle still counts with
// its corner: {0, 0, 0, 0} and {10, 10, 5, 5} give {0, 0, 15, 15}.
GpuRect Union(const GpuRect& a, const GpuRect& b) {
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {x, y, right - x, bottom - y};
}

GpuRect ScreenRect(const ViewerRect& rect) {
    return {static_cast<int>(std::lround(rect.x)), static_cast<int>(std::lround(rect.y)),
            static_cast<int>(std::lround(rect.width)), static_cast<int>(std::lround(rect.height))};
}

GpuSpritePtr MakeEyeView(std::string_view eye) {
    auto view = std::make_shared<GpuSprite>();
    // DrawEyeMesh compares this string to choose between the left and right index lists of a
    // texture that both eyes may share.
    view->eye = std::string(eye);
    view->rotateWithScreen = false;
    view->useViewCenter = false;
    return view;
}

// A square render target of side n for an eye image, on the GPU at once; none when the GPU refuses it.
GpuTexturePtr MakeEyeTexture(int n, const char* name) {
    GpuTexturePtr texture = GpuRenderer::CreateTexture2D(nullptr, n, n);
    texture->shapeKind = GpuTexture::MATRIX;
    texture->renderTarget = true;
    texture->sizeFromTexture = true;
    texture->debugName = name;
    if (!texture->CreateGpuTexture(GpuRenderer::theContext3D.get(), true)) {
        // The refused texture is released here, so a caller that gets null has nothing of it to
        // clean up.
        GpuRenderer::ReleaseTexture(texture, true);
        return nullptr;
    }
    return texture;
}

// A view that owns a texture made from the picture.
GpuSpritePtr MakePictureView(const Bitmap& picture, const char* name, std::string_view kind) {
    GpuSpritePtr view = MakeEyeView(GpuSprite::NORMAL);
    GpuTexturePtr texture = GpuRenderer::CreateTexture2D(&picture);
    texture->debugName = name;
    texture->shapeKind = std::string(kind);
    view->SetTexture(texture, true);
    return view;
}

// The eye divider: black (white while the lens radius is adjusted), an optional centre line and two grey
// triangles pointing in from the top and bottom edges.
Bitmap DividerPicture() {
    const bool radius = RadiusAdjusted();
    // Width and height are kept at one pixel or more, so the bitmap is never empty even when no
    // split line is configured.
    const int width = static_cast<int>(std::max(1.0, ViewerConfig::splitLinePx));
    const int height = std::max(1, GpuRenderer::viewHeight);
    Bitmap bitmap(width, height);
    bitmap.Fill(radius ? OPAQUE_WHITE : OPAQUE_BLACK);
    {
        platform::Canvas canvas(bitmap);
        canvas.SetSmoothing(true);
        if (ViewerConfig::showSplitLine) {
            const double line = ViewerConfig::quarterMillimetrePx;
            canvas.NewPath();
            canvas.Rect((width - line) / 2, 0, line, height);
            canvas.Fill(radius ? 0xE0E0E0 : 0x202020);
        }
        // Each triangle spans the full width at its edge and reaches a tenth of the height inward:
        // at a height of 1000 the tips lie at 100 and 900.
        const platform::Point top[] = {{0, 0}, {1.0 * width, 0}, {width / 2.0, 0.1 * height}};
        const platform::Point bottom[] = {
            {0, 1.0 * height}, {1.0 * width, 1.0 * height}, {width / 2.0, 0.9 * height}};
        for (const auto triangle :
             {std::span<const platform::Point>(top), std::span<const platform::Point>(bottom)}) {
            canvas.NewPath();
            canvas.Polygon(triangle);
            canvas.Fill(DIVIDER_TRIANGLES);
        }
    }
    return bitmap;
}

// The lens border's strip: the ring of its texture runs from its top row at the outer edge to its bottom row
// at the inner edge. Opaque black over the feather, fading to transparent toward the lens centre; a plain
// white strip while the lens radius is adjusted.
Bitmap BorderPicture() {
    if (RadiusAdjusted()) {
        Bitmap bitmap(1, std::max(1, static_cast<int>(ViewerConfig::eyeViewportHeight)));
        bitmap.Fill(OPAQUE_WHITE);
        return bitmap;
    }
    const double distorted = ViewerConfig::lensRadiusDistortedPx;
    const double feather = ViewerConfig::VIGNETTE_FEATHER * distorted;
    // The strip is the feather plus the fade, rounded to whole rows. A feather of 10 and a fade of
    // 50 give 60 rows, with the gradient ending at 59.5 and its opaque part at 10 / 59.5, about
    // 0.17.
    const int rows =
        std::max(1, static_cast<int>(std::floor(feather + ViewerConfig::circularVignette * distorted + 0.5)));
    Bitmap bitmap(3, rows);
    const double last = rows - 0.5;  // the centre of the last row
    {
        platform::Canvas canvas(bitmap);
        canvas.NewPath();
        canvas.Rect(0, 0, 3, rows);
        // The clamp matters for tiny strips: a feather of 0.7 with no fade gives one row, whose
        // end at 0.5 would put the middle stop at 1.4.
        canvas.Fill(platform::Gradient::Linear(
            0, 0, 0, last,
            {{0, 0x000000, 1}, {std::clamp(feather / last, 0.0, 1.0), 0x000000, 1}, {1, 0x000000, 0}}));
    }
    return bitmap;
}

}  // namespace

bool GpuRenderer::HasEyeViews() {
    // Slot 0 stands for the whole set, because SetupStereoViews fills it only after every eye
    // texture it needs has been created.
    return stereoTexture[0] != nullptr;
}

// Runs at the end of every PrepareVrCamera, so it returns early while fitting views exist and
// builds them only when they are absent or were made for the other of mono and stereo.
void GpuRenderer::SetupStereoViews() {
    if (!vrMode) return;
    if (HasEyeViews()) {
        // One shared texture means the views were built for mono. When shared equals
        // stereoRendering the mode has changed since, for example shared views with stereo now on,
        // and the set is dropped so that the code below rebuilds it.
        const bool shared = stereoTexture[1] && stereoTexture[1]->texture == stereoTexture[0]->texture;
        if (shared == stereoRendering) DropEyeViews();
    }
    if (HasEyeViews() || !theContext3D || theContext3D->IsLost()) return;

    // The eye textures and views: one texture in mono, the right view then shows the left one.
    const double span = ViewerConfig::viewportSpanPx;
    const double largest = GpuTexture::maxTextureSize;
    // A span that is infinite or not a number falls back to 1, since neither could be converted to
    // an int. With powers of two in use, a span of 1500 becomes 2048.
    int n = static_cast<int>(std::ceil(std::isfinite(span) ? std::clamp(span, 1.0, largest) : 1.0));
    if (GpuTexture::usePowerOfTwo) n = GpuTexture::NextPowerOfTwo(n);
    // Cut here rather than by the texture's downscale: the mesh is drawn at the texture's own size.
    n = std::min(n, GpuTexture::maxTextureSize);
    GpuTexturePtr left = MakeEyeTexture(n, "stereoTexture[0]");
    if (!left) return;
    GpuTexturePtr right = left;
    if (stereoRendering) {
        right = MakeEyeTexture(n, "stereoTexture[1]");
        if (!right) {
            // Without the second texture the first is given back too. No slot has been filled yet,
            // so the next call starts over from nothing.
            ReleaseTexture(left, true);
            return;
        }
    }
    ViewerConfig::renderTextureSize = left->textureWidth;
    // The lens border below is sized by the distorted lens radius in units of this texture.
    ViewerConfig::ComputeShaderConstants();
    stereoTexture[0] = MakeEyeView(GpuSprite::LEFT_EYE);
    stereoTexture[0]->SetTexture(left, true);
    stereoTexture[1] = MakeEyeView(GpuSprite::RIGHT_EYE);
    // In mono the right view does not own the texture it borrows from the left one.
    // RebuildEyeMeshes also relies on this flag to tell a shared texture from a separate one.
    stereoTexture[1]->SetTexture(right, stereoRendering);

    // The divider, the calibration picture and the lens border.
    stereoTexture[2] = MakePictureView(DividerPicture(), "stereoTexture[2]", GpuTexture::RECTANGLE);
    if (!ViewerConfig::adjustedParameter.empty()) BuildCalibrationView();
    if (ViewerConfig::HasLensRadius() || RadiusAdjusted())
        stereoTexture[4] = MakePictureView(BorderPicture(), "borderBitmap", GpuTexture::VIGNETTE);

    // Placement, lens constants and meshes.
    PlaceEyeViews();
    ViewerConfig::ComputeShaderConstants();
    left->BuildTexCoords(theContext3D.get());
    if (stereoRendering) right->BuildTexCoords(theContext3D.get());
    if (!ViewerConfig::adjustedParameter.empty()) ViewerConfig::ComputeShaderConstants();

    // The eye areas inside the eye texture.
    const GpuRect inner{1, 1, left->textureWidth - 2, left->textureHeight - 2};
    const auto bounds = [](int x0, int x1, int y0, int y1) { return GpuRect{x0, y0, x1 - x0, y1 - y0}; };
    eyeScissor[0] = Intersection(bounds(ViewerConfig::leftBoundX0, ViewerConfig::leftBoundX1,
                                        ViewerConfig::leftBoundY0, ViewerConfig::leftBoundY1),
                                 inner);
    eyeScissor[1] = Intersection(bounds(ViewerConfig::rightBoundX0, ViewerConfig::rightBoundX1,
                                        ViewerConfig::rightBoundY0, ViewerConfig::rightBoundY1),
                                 inner);
    // Mono has a single eye pass whose image serves both eyes, so its area has to cover what
    // either of them shows.
    if (!stereoRendering) eyeScissor[0] = Union(eyeScissor[0], eyeScissor[1]);

    // The screen halves while adjusting, and the image shift of each eye.
    if (!ViewerConfig::adjustedParameter.empty()) SetEyeHalves();
    // The length of the screen side along which the eyes lie next to each other. With a length of
    // 2000, a width fraction of 0.5 and lenses 900 apart, the shifts are 500 - 450 = 50 and 50 +
    // 900 = 950.
    const double length = viewRotated ? screenHeight : screenWidth;
    ViewerConfig::stereoOffsetX =
        0.5 * length * (1 - ViewerConfig::eyeWidthFraction) - ViewerConfig::lensSeparationPx / 2;
    ViewerConfig::stereoOffsetY = ViewerConfig::stereoOffsetX + ViewerConfig::lensSeparationPx;
    needsRedraw = true;
}

void GpuRenderer::PlaceEyeViews() {
    if (!HasEyeViews() || !stereoTexture[0]->texture) return;
    const GpuTexture& texture = *stereoTexture[0]->texture;
    // The eye image is rendered larger than it is shown by the distortion scale, so the views
    // shrink it by the inverse; w and h are its size on the screen.
    const double s = 1 / ViewerConfig::EffectiveDistortionScale();
    const double w = texture.textureWidth * s, h = texture.textureHeight * s;
    const double separation = ViewerConfig::lensSeparationPx;
    const double offset = ViewerConfig::leftViewportOffset;
    const double viewport = ViewerConfig::eyeViewportHeight;
    GpuSprite& left = *stereoTexture[0];
    GpuSprite& right = *stereoTexture[1];
    left.scaleX = left.scaleY = right.scaleX = right.scaleY = s;
    if (viewRotated) {
        // Centres the image on the viewport along this axis: with an offset of 100, a viewport of
        // 800 and w of 1200, x is -100 and the middle lies at 500, which is 100 + 400.
        left.x = offset - (w - viewport) / 2;
        left.y = (viewWidth - h - separation) / 2;
        right.x = left.x;
        right.y = left.y + separation;
    } else {
        // Puts the image centres symmetrically about the middle of the view, one lens separation
        // apart. For a view of 2000, a separation of 900 and w of 1200, left.x is -50 and right.x
        // is 850, with centres at 550 and 1450.
        left.x = (viewWidth - separation - w) / 2;
        left.y = offset - (h - viewport) / 2;
        right.x = left.x + separation;
        right.y = left.y;
    }
    if (GpuSpritePtr divider = stereoTexture[2]) {
        if (viewRotated) {
            divider->y = (viewWidth - divider->width) / 2.0;
            // A turn by 90 degrees about the corner makes the strip's height run toward smaller x,
            // so it starts at the far edge and reaches back across the screen.
            divider->x = screenWidth;
            divider->rotation = 90;
        } else {
            divider->x = (screenWidth - (divider->texture ? divider->texture->sourceWidth : 0)) / 2.0;
            divider->y = 0;
            divider->rotation = 0;
        }
    }
}

// Forgets the geometry held by the two eye views but leaves their textures and the textures' own
// buffers alone. RebuildEyeMeshes calls it last, because positions made for the old mesh do not
// fit the new one.
void GpuRenderer::InvalidateEyeViews() {
    for (const int slot : {0, 1}) {
        if (GpuSpritePtr view = stereoTexture[static_cast<size_t>(slot)]) {
            view->positionBuffer.Release();
            view->firstIndex = 0;
            view->triangleCount = -1;
        }
    }
}

// Uploads the texture coordinates again without rebuilding the meshes. In mono both views show the
// same texture, so the first upload serves both.
void GpuRenderer::RefreshEyeChroma() {
    if (!HasEyeViews() || !theContext3D) return;
    if (stereoTexture[0]->texture) stereoTexture[0]->texture->UploadMeshTexCoords(theContext3D.get());
    if (stereoRendering && stereoTexture[1] && stereoTexture[1]->texture)
        stereoTexture[1]->texture->UploadMeshTexCoords(theContext3D.get());
}

void GpuRenderer::RebuildEyeMeshes() {
    if (!HasEyeViews() || !theContext3D || lensMeshMode != GpuTexture::MATRIX) return;
    for (const int slot : {0, 1}) {
        const GpuSpritePtr& view = stereoTexture[static_cast<size_t>(slot)];
        // A borrowed texture is skipped in slot 1; otherwise mono would dispose of the mesh just
        // built for slot 0 and build it again.
        if (!view || !view->texture || (slot == 1 && !view->ownsTexture)) continue;
        view->texture->DisposeBuffers();
        view->texture->BuildTexCoords(theContext3D.get());
    }
    InvalidateEyeViews();
}

// Changes the angles in place for the caller. The banner, the menu pan and the calibration read
// them before the adjusting branch sets them to zero, so that branch has to stay last.
void GpuRenderer::PrepareVrCamera(double& yaw, double& pitch, double& roll) {
    if (vrMode) {
        const auto& shell = PanoramaViewer::shell;
        // The test site holds the view still.
        if (!shell.inMenu && testSiteMode) yaw = pitch = roll = 0;
        const double p = pitch;
        // The load banner stays in front of the head; the head-locked menu pans with it.
        if (const GpuSpritePtr& banner = PanoramaViewer::visit.loadIndicator) {
            banner->yaw = yaw;
            banner->pitch = p;
            banner->BuildStereoBillboard(theContext3D.get());
        }
        if (hidePanorama && shell.cameraMode == PanoramaViewer::CAMERA_MODE_HEAD) {
            // Wrapping keeps the step small across the seam: a turn from 179 to -179 degrees
            // counts as 2, not -358, which would throw the menu far aside.
            const double dYaw = Wrapped(yaw - previousOverlayYaw);
            const double height = ViewerConfig::eyeViewportHeight;
            const double angular = ViewerConfig::angularHeight;
            // height / angular is the number of pixels per degree, so an angular height of zero
            // must not get here. With 900 pixels over 90 degrees, a pitch of 5 sets overlayOffsetY
            // to -50. Pitch sets its offset outright, while yaw adds to its offset step by step.
            if (angular > 0) {
                overlayOffsetY = -p * height / angular;
                if (dYaw != 0) {
                    overlayOffsetX += dYaw * height / angular;
                    MenuScreen::ClampVrPan();
                }
            }
            rotation = roll;
            // Past 70 degrees up or down the menu is moved three viewport heights away. This
            // replaces the offset computed from the pitch above and so has to follow it.
            if (p < -MENU_OUT_OF_SIGHT_PITCH) overlayOffsetY = -3 * height - ViewerConfig::verticalAsymmetry;
            if (p > MENU_OUT_OF_SIGHT_PITCH) overlayOffsetY = 3 * height - ViewerConfig::verticalAsymmetry;
        } else if (missingTiles == 0 && drawLevel > 0) {
            // With the panorama showing, the roll is taken over only when no tile is missing and a
            // level is drawn; until then the previous rotation stays.
            rotation = roll;
        }
        // Kept up to date in every VR frame, also while no menu is shown, so that the first menu
        // frame pans by one frame's turn and not by everything turned since the last menu.
        previousOverlayYaw = yaw;
        // While a viewer parameter is adjusted the head moves the parameter, not the picture.
        if (!ViewerConfig::adjustedParameter.empty()) {
            StepCalibration(pitch);
            if (Launcher* root = shell.rootSprite; root != nullptr && root->viewer)
                root->viewer->UpdateOverlayText();
            yaw = pitch = roll = 0;
        }
    }
    SetupStereoViews();
}

// Adjusts the centre and scale in frame for one view. Over the finished screen only the centre
// moves, by the stereo depth; inside an eye texture both are replaced by values in that texture's
// terms.
void GpuRenderer::PlaceInVr(const GpuSprite& view, bool second, bool toBackBuffer, ViewFrame& frame) {
    if (toBackBuffer) {
        // A view over the finished screen is drawn once per eye, each copy moved toward its own lens.
        if (view.stereoDepth > 0) {
            // With lenses 900 apart and a depth of 0.1 the shift is 45 pixels: the first copy gets
            // +45 and the second -45, and landscapeFlipped swaps the two.
            const double shift = ViewerConfig::lensSeparationPx * 0.5 * view.stereoDepth;
            const bool outward = second != ViewerConfig::landscapeFlipped;
            (viewRotated ? frame.cy : frame.cx) += outward ? -shift : shift;
        }
        return;
    }
    // Render targets that are not on the sphere, the eye views among them, keep the frame they
    // came with.
    if (!view.texture || (view.texture->renderTarget && !view.onSphere)) return;
    if (!HasEyeViews() || !stereoTexture[0]->texture) return;
    const GpuTexture& eye = *stereoTexture[0]->texture;
    const double ew = eye.textureWidth, eh = eye.textureHeight;
    if (ew <= 0 || eh <= 0) return;
    const double s = ViewerConfig::EffectiveDistortionScale();
    // Clip space is 2 units wide across the texture and a view pixel covers s texels: at a scale
    // of 2 in a 2048 texture, one pixel is 4 / 2048.
    frame.kx = 2 * s / ew;
    frame.ky = 2 * s / eh;
    const double halfViewport = ViewerConfig::eyeViewportHeight / 2;
    const double fraction = ViewerConfig::eyeWidthFraction;
    if (viewRotated) {
        frame.cx = view.useViewCenter ? overlayOffsetX + ew / 2 : screenWidth / 2.0;
        frame.cy = view.useViewCenter ? overlayOffsetY + halfViewport : eh / 2;
        // Half of what the texture has beyond this eye's share of the screen: 1200 texels against
        // 0.5 * 2000 pixels give 100.
        const double o = (eh - fraction * screenHeight) / 2;
        if (view.rotateWithScreen) {
            frame.cx -= o;
        } else {
            frame.cy += view.rotation > 0 ? -o : o;
        }
    } else {
        frame.cx = view.useViewCenter ? overlayOffsetX + ew / 2 : ew / 2;
        frame.cy = view.useViewCenter ? overlayOffsetY + halfViewport : screenHeight / 2.0;
        const double o = (ew - fraction * screenWidth) / 2;
        // A view turned by 135 degrees or more either way, and not rotating with the screen,
        // counts as upside down, so its correction has the opposite sign.
        const bool upright = view.rotateWithScreen || (view.rotation > -135 && view.rotation < 135);
        frame.cx += upright ? -o : o;
    }
}

// Draws one eye's lens mesh. The left eye has to be drawn before the right, because only the left
// selects the program for the inner triangles.
void GpuRenderer::DrawEyeMesh(const GpuSprite& view, const GpuTexture& texture) {
    platform::GpuContext& context = *theContext3D;
    context.SetVertexStream(1, texture.uvBuffer, 0, 2);
    const bool chroma = ViewerConfig::chromaCorrectionOn;
    const bool red = ViewerConfig::chromaRedScale != 1;
    if (chroma) {
        context.SetVertexStream(2, texture.blueUvBuffer, 0, 2);
        if (red) context.SetVertexStream(3, texture.redUvBuffer, 0, 2);
    }
    // Selects the program variant: 0 without chroma correction, 1 with separate blue coordinates
    // only, 2 with blue and red. It must agree with the streams set above, so a red scale of 1
    // gives 1 and leaves stream 3 unset.
    const int c = !chroma ? 0 : red ? 2 : 1;
    const bool vignette = ViewerConfig::stereoVignette > 0;
    const auto draw = [&context](const platform::IndexBufferHandle& list) {
        const platform::GpuStatus drawn = context.DrawTriangles(list, 0, -1);
        if (!drawn.Ok()) Log("theContext3D.drawTriangles() - ", drawn.error);
    };
    const bool leftEye = view.eye == GpuSprite::LEFT_EYE;
    const auto& inner = leftEye ? texture.leftInnerIndices : texture.rightInnerIndices;
    const auto& border = leftEye ? texture.leftBorderIndices : texture.rightBorderIndices;
    // The second eye keeps the program the first one left selected.
    if (leftEye) SelectProgram(lensPrograms[static_cast<size_t>(LensSlot(c, false))]);
    if (inner) draw(inner);
    if (vignette && border) {
        SelectProgram(lensPrograms[static_cast<size_t>(LensSlot(c, true))]);
        draw(border);
        // The border has switched to the vignette program, so the plain one is selected again for
        // the right eye's inner triangles.
        if (leftEye) SelectProgram(lensPrograms[static_cast<size_t>(LensSlot(c, false))]);
    }
}

void GpuRenderer::DrawVrPasses() {
    const bool sleep = PanoramaViewer::shell.sleepMode;
    const bool leftOut = missingTiles > 0 || drawLevel == 0 || sleep || hidePanorama;
    // Asleep, no eye pass runs and the eye textures keep their last contents; the lens pass still
    // shows them if a viewer parameter is being adjusted.
    const int passes = sleep ? 0 : stereoRendering ? 2 : 1;
    for (int eye = 0; eye < passes; ++eye) DrawEyePass(eye, leftOut);
    // The eye passes leave an eye texture as the target, so everything from here on would
    // otherwise be drawn into it.
    theContext3D->SetRenderToBackBuffer();
    if (!sleep || !ViewerConfig::adjustedParameter.empty()) {
        DrawLensPass();
    } else {
        // The views below select their program afresh, as after a lens pass.
        viewsDrawn = 0;
    }
    for (size_t i = 0; i < uiViews.size(); ++i) {
        // Indexing afresh and holding the pointer keep this loop valid even if drawing a view
        // changes uiViews.
        GpuSpritePtr view = uiViews[i];
        if (!view->hitAtGivenPoint) continue;
        if (DrawView(*view, false, true)) ++viewsDrawn;
        // The second copy is for the other eye. A view without depth gets no shift in PlaceInVr,
        // so one copy is enough.
        if (view->stereoDepth > 0 && DrawView(*view, true, true)) ++viewsDrawn;
    }
}

void GpuRenderer::DrawEyePass(int eyePass, bool panoramaLeftOut) {
    const GpuSpritePtr eye = stereoTexture[static_cast<size_t>(eyePass)];
    if (!eye || !eye->texture || !eye->texture->HasGpuTexture()) return;
    platform::GpuContext& context = *theContext3D;
    GpuTexture& target = *eye->texture;
    if (const platform::GpuStatus set = context.SetRenderToTexture(target.GetTexture()); !set.Ok()) {
        Log("theContext3D.setRenderToTexture() - ", set.error);
        // Nothing has been drawn into the texture yet, so the lens pass shows this eye's previous
        // image.
        return;
    }
    context.SetScissor(eyeScissor[static_cast<size_t>(eyePass)]);
    const bool radius = RadiusAdjusted();
    // In normal running the new picture goes over the last frame's without a clear. The panorama
    // takes part only when no tile is missing; whenever it is left out, old pixels would remain
    // around the views.
    if (!target.clearedOnce || panoramaLeftOut || radius) {
        const float level = radius ? 1.0F : 0.0F;
        const platform::GpuStatus cleared = context.Clear(level, level, level, 1);
        if (!cleared.Ok()) Log("theContext3D.clear() - ", cleared.error);
        target.clearedOnce = true;
    }
    viewsDrawn = 0;
    DrawEyeContents(eyePass, HasTileTable() && !panoramaLeftOut);
    const GpuSpritePtr border = stereoTexture[4];
    // Drawn last so that it covers the edge of the picture. It is hidden while any parameter other
    // than the lens radius is being adjusted.
    if (border && (ViewerConfig::adjustedParameter.empty() || radius) && ViewerConfig::HasLensRadius()) {
        if (DrawView(*border, eyePass == 1, false)) ++viewsDrawn;
    }
}

void GpuRenderer::DrawLensPass() {
    platform::GpuContext& context = *theContext3D;
    const bool adjusting = !ViewerConfig::adjustedParameter.empty();
    context.SetScissor(adjusting ? std::optional(ScreenRect(ViewerConfig::leftEyeRect)) : std::nullopt);
    const auto& block = ViewerConfig::lensShaderConstants;
    // Twenty floats are five registers of four, so the block must hold at least 20 values. The
    // first four go to registers 1 to 4, or three of them to 1 to 3 without a vignette; the fifth
    // waits for the second eye.
    std::array<float, 20> registers{};
    std::transform(block.begin(), block.begin() + 20, registers.begin(),
                   [](double x) { return static_cast<float>(x); });
    const bool vignette = ViewerConfig::stereoVignette > 0;
    context.SetFragmentConstants(1, registers.data(), vignette ? 4 : 3);
    if (stereoTexture[0]) DrawView(*stereoTexture[0], false, true);
    // The second eye's bounds for its vignette.
    if (vignette) context.SetFragmentConstants(4, registers.data() + 16, 1);
    if (adjusting) context.SetScissor(ScreenRect(ViewerConfig::rightEyeRect));
    if (stereoTexture[1]) DrawView(*stereoTexture[1], false, true);
    // DrawEyeMesh leaves these streams set. They are cleared under the same conditions that set
    // them, so the views drawn next do not inherit the lens coordinates.
    if (ViewerConfig::chromaCorrectionOn) {
        context.ClearVertexStream(2);
        if (ViewerConfig::chromaRedScale != 1) context.ClearVertexStream(3);
    }
    viewsDrawn = 0;
    // The divider belongs to neither eye's half, so the right eye's scissor has to go before it is
    // drawn.
    if (adjusting) context.SetScissor(std::nullopt);
    if (ViewerConfig::showSplit && stereoTexture[2] && DrawView(*stereoTexture[2], false, true)) ++viewsDrawn;
}
