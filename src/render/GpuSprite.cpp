/*
 * Builds the vertex positions of a view and answers size and hit questions about it.
 * PrepareForDraw uploads a waiting bitmap first and then builds positions only if no position
 * buffer exists, so releasing that buffer is how a rebuild is requested. Screen shapes start at
 * the origin and run down into negative y, while billboards are quads at distance 1 turned into
 * place. The corner order must stay the one GpuTexture uses for its coordinates, since both
 * buffers are read with the same indices.
 */
#include "render/GpuSprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/GpuBuffers.h"
#include "render/GpuTexture.h"
#include "render/LensMesh.h"
#include "ui/Utf8Text.h"
#include "viewer/ViewerConfig.h"

namespace {

constexpr double BILLBOARD_DIVISOR = 114;

// The same corner order as the texture coordinates: (left, lower), (left, upper), (right, lower), (left,
// upper), (right, upper), (right, lower); z = -1.
void AddCell(std::vector<float>& out, double left, double right, double lower, double upper) {
    const double corners[] = {left, lower, left,  upper, right, lower,
                              left, upper, right, upper, right, lower};
    for (int i = 0; i < 12; i += 2) {
        out.push_back(static_cast<float>(corners[i]));
        out.push_back(static_cast<float>(corners[i + 1]));
        out.push_back(-1.0F);
    }
}

}  // namespace

GpuSprite::GpuSprite() = default;
GpuSprite::~GpuSprite() = default;

double GpuSprite::HotspotSize(double fov) {
    // At a fov of 72 the bracket is 1 and the size 17.1; at 36 it is 0.75 and the size 12.825.
    return 114 * 0.15 * (0.5 + 0.5 * fov / 72);
}

void GpuSprite::SetTexture(std::shared_ptr<GpuTexture> newTexture, bool owns) {
    texture = std::move(newTexture);
    ownsTexture = owns;
    // The view takes the full size of the source, before cropping. A null texture leaves the
    // former width and height in place.
    if (texture) {
        width = texture->sourceWidth;
        height = texture->sourceHeight;
    }
}

void GpuSprite::SetGlyphGrid(int cellWidth, int cellHeight, const std::vector<int>& advances) {
    if (!texture) return;
    SetDrawnWidth(cellWidth);
    SetDrawnHeight(cellHeight);
    texture->glyphAdvances = advances;
    // Exactly 256 entries let MeasureText index with any code below 256; missing advances count as
    // 0. The table lives on the texture, so views that share it share the grid.
    texture->glyphAdvances.resize(256, 0);
    lineHeight = cellHeight;
}

int GpuSprite::MeasureText() const {
    if (!texture || texture->glyphAdvances.empty()) return 0;
    int widest = 0;
    int line = 0;
    for (const uint32_t code : DecodeUtf8(text)) {
        // Only a line break closes a line here. With advances of 10, "ab\nc" measures 20; codes
        // from 256 up add nothing.
        if (code == '\n') {
            widest = std::max(widest, line);
            line = 0;
        } else if (code < 256) {
            line += texture->glyphAdvances[code];
        }
    }
    // The last line has no break after it, so it is compared here.
    return std::max(widest, line);
}

void GpuSprite::SetDrawnWidth(int drawnWidth) {
    if (texture) texture->drawnWidth = drawnWidth;
}

void GpuSprite::SetDrawnHeight(int drawnHeight) {
    if (texture) texture->drawnHeight = drawnHeight;
}

bool GpuSprite::HasTexture() const {
    return texture != nullptr;
}

bool GpuSprite::DisposeTexture() {
    // A view that does not own its texture leaves it untouched and returns false.
    return ownsTexture && texture && texture->DisposeTexture();
}

bool GpuSprite::ReleaseGpu() {
    return texture && texture->ReleaseGpu();
}

bool GpuSprite::HitTest(double px, double py, double rawX, double rawY) {
    if (hitAtGivenPoint) {
        px = rawX;
        py = rawY;
        // Moves the accepted range to the left of x, where a view turned by 90 degrees lies: with
        // x = 100 and a scaled width of 40, rawX hits from 60 up to but not including 100.
        if (!rotateWithScreen && rotation == 90) px = rawX + width * scaleX;
    }
    // The right and lower ends are excluded, so two views that share an edge are not both hit
    // there. The result is also stored for later reads.
    pointerOver = x <= px && px < x + width * scaleX && y <= py && py < y + height * scaleY;
    return pointerOver;
}

void GpuSprite::PrepareForDraw(platform::GpuContext* context) {
    if (!texture) return;
    // The upload has to come before the geometry: it can reduce the drawn size, and it fills the
    // texture size and uvData that BuildGeometry reads.
    if (!texture->HasGpuTexture() && texture->pendingBitmap) texture->UploadTexture(context);
    // Eye meshes built for the other pre-correction are built again.
    if (texture->shapeKind == GpuTexture::MATRIX && ViewerConfig::lensPreCorrection != lensPreCorrection)
        positionBuffer.Release();
    if (!positionBuffer) {
        if (onSphere) {
            // At depth 1 the shift would be 0, so one buffer serves both eyes; depth 0 or less
            // also takes the plain path.
            if (stereoDepth > 0 && stereoDepth != 1 && ViewerConfig::stereoPanorama) {
                BuildStereoBillboard(context);
            } else {
                BuildBillboard(context, false);
            }
        } else {
            BuildGeometry(context, texture->drawnWidth, texture->drawnHeight);
        }
    }
}

void GpuSprite::BuildGeometry(platform::GpuContext* context, int drawnWidth, int drawnHeight) {
    if (context == nullptr || context->IsLost() || !texture) return;
    std::vector<float> xyz;
    if (texture->shapeKind == GpuTexture::BORDER) {
        const double c = drawnWidth / 3.0;
        const double r = drawnHeight / 3.0;
        // The outer cells keep a third of the drawn image and the middle one stretches: a drawn
        // width of 30 in a view 200 wide gives columns at 0, 10, 190 and 200.
        const double columns[] = {0, c, width - c, static_cast<double>(width)};
        const double rows[] = {0, -r, r - height, -static_cast<double>(height)};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                AddCell(xyz, columns[column], columns[column + 1], rows[row + 1], rows[row]);
            }
        }
    } else if (texture->shapeKind == GpuTexture::RECTANGLE) {
        AddCell(xyz, 0, drawnWidth, -drawnHeight, 0);
    } else if (texture->shapeKind == GpuTexture::MATRIX) {
        // Records the mode these positions are built for; PrepareForDraw compares it to notice a
        // change.
        lensPreCorrection = ViewerConfig::lensPreCorrection;
        xyz = LensMesh::Positions(texture->uvData,
                                  LensMesh::PositionInputNow(eye, lensPreCorrection, texture->textureWidth,
                                                             texture->textureHeight));
    } else if (texture->shapeKind == GpuTexture::VIGNETTE) {
        xyz = LensMesh::RingPositions(LensMesh::RingInputNow(texture->uvData.size(), height));
    }
    // With no vertices the buffer stays as it was, so PrepareForDraw tries again at the next draw
    // if it is still empty.
    if (!xyz.empty()) positionBuffer = MakeVertexBuffer(context, xyz, 3);
}

std::vector<float> GpuSprite::BillboardVertices(double yawDegrees) const {
    // These are half extents at distance 1. A size of 114 at scale 1 gives 1, a quad spanning 90
    // degrees.
    const double a = scaleX * angularWidth / BILLBOARD_DIVISOR;
    const double b = scaleY * angularHeight / BILLBOARD_DIVISOR;
    const double p = pitch * std::numbers::pi / 180;
    const double w = yawDegrees * std::numbers::pi / 180;
    const double corners[6][2] = {{-a, -b}, {-a, b}, {a, -b}, {-a, b}, {a, b}, {a, -b}};
    std::vector<float> xyz;
    xyz.reserve(18);
    for (const auto& corner : corners) {
        const double x0 = corner[0], y0 = corner[1], z0 = -1;
        // Pitch turns first, about the x axis, and yaw then leaves y alone, which keeps the quad's
        // horizontal edges level. The centre (0, 0, -1) goes up for positive pitch and towards +x
        // for positive yaw: pitch 0 and yaw 90 put it at (1, 0, 0).
        const double y1 = y0 * std::cos(p) - z0 * std::sin(p);
        const double z1 = z0 * std::cos(p) + y0 * std::sin(p);
        const double x2 = x0 * std::cos(w) - z1 * std::sin(w);
        const double z2 = z1 * std::cos(w) + x0 * std::sin(w);
        xyz.push_back(static_cast<float>(x2));
        xyz.push_back(static_cast<float>(y1));
        xyz.push_back(static_cast<float>(z2));
    }
    return xyz;
}

void GpuSprite::BuildBillboard(platform::GpuContext* context, bool second) {
    if (context == nullptr || context->IsLost()) return;
    (second ? rightPositionBuffer : positionBuffer) = MakeVertexBuffer(context, BillboardVertices(yaw), 3);
}

void GpuSprite::BuildStereoBillboard(platform::GpuContext* context) {
    if (!onSphere || context == nullptr || context->IsLost()) return;
    // In degrees: depth 0.5 gives 12.5, so the two buffers lie 25 degrees apart. A depth above 1
    // makes the shift negative and swaps the sides, as the flipped landscape does.
    const double shift = 50 * (1 - stereoDepth) * 0.5;
    const bool flipped = ViewerConfig::landscapeFlipped;
    positionBuffer = MakeVertexBuffer(context, BillboardVertices(flipped ? yaw - shift : yaw + shift), 3);
    rightPositionBuffer =
        MakeVertexBuffer(context, BillboardVertices(flipped ? yaw + shift : yaw - shift), 3);
}

void GpuSprite::SetAngularSize(double w, double h) {
    angularWidth = w;
    angularHeight = h;
    // Releasing this buffer is enough, because PrepareForDraw tests only this one and a stereo
    // build replaces both.
    positionBuffer.Release();
}

void GpuSprite::SetBillboardDirection(double newYaw, double newPitch) {
    yaw = newYaw;
    pitch = newPitch;
    positionBuffer.Release();
}
