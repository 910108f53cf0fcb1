#pragma once
// GpuSprite: the one drawable view of the program (menu tiles, labels, icons, hotspots, dialogs, eye images,
// lens meshes). A plain record with public fields that its owner reads and writes, plus the operations that
// build its vertex geometry. It never draws itself: the renderer keeps the view lists, draws them, and is the
// only place where views are made, ordered and removed. Moving, scaling, rotating and fading a screen quad
// never rebuild its buffer; sphere billboards bake scale, size and direction into their vertices.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu.h"

class GpuTexture;

class GpuSprite {
public:
    static constexpr std::string_view NORMAL = "NORMAL";
    static constexpr std::string_view LEFT_EYE = "LEFT_EYE";
    static constexpr std::string_view RIGHT_EYE = "RIGHT_EYE";

    GpuSprite();
    ~GpuSprite();
    GpuSprite(const GpuSprite&) = delete;
    GpuSprite& operator=(const GpuSprite&) = delete;

    std::string eye{NORMAL};
    bool lensPreCorrection = false;
    std::shared_ptr<GpuTexture> texture;
    platform::VertexBufferHandle positionBuffer;
    platform::VertexBufferHandle rightPositionBuffer;
    bool ownsTexture = false;
    double x = 0;
    double y = 0;
    int progressAnchorX = -1;
    double pivotX = 0;
    double pivotY = 0;
    int width = 0;
    int height = 0;
    int progressFullWidth = -1;
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;
    bool rotateWithScreen = true;
    bool useViewCenter = true;
    double alpha = 1;
    bool additive = false;
    bool glowPass = false;
    bool pointerOver = false;
    double hoverAlphaBoost = 0;
    bool visible = true;
    std::string text;
    int lineHeight = 0;
    bool inOverlayList = false;
    bool onSphere = false;
    double yaw = 0;
    double pitch = 0;
    double angularWidth = 0;
    double angularHeight = 0;
    bool hitAtGivenPoint = false;
    double stereoDepth = 0;
    // Drawn range of the texture's index buffer.
    int firstIndex = 0;
    int triangleCount = -1;

    [[nodiscard]] static double HotspotSize(double fov);
    void SetTexture(std::shared_ptr<GpuTexture> newTexture, bool owns);
    void SetGlyphGrid(int cellWidth, int cellHeight, const std::vector<int>& advances);
    [[nodiscard]] int MeasureText() const;
    void SetDrawnWidth(int drawnWidth);
    void SetDrawnHeight(int drawnHeight);
    [[nodiscard]] bool HasTexture() const;
    bool DisposeTexture();
    bool ReleaseGpu();
    bool HitTest(double px, double py, double rawX = -1, double rawY = -1);
    void PrepareForDraw(platform::GpuContext* context);
    void BuildGeometry(platform::GpuContext* context, int drawnWidth, int drawnHeight);
    void BuildBillboard(platform::GpuContext* context, bool second);
    void BuildStereoBillboard(platform::GpuContext* context);
    void SetAngularSize(double w, double h);
    void SetBillboardDirection(double newYaw, double newPitch);

private:
    // The six corners of the billboard turned by pitch and then by the given yaw.
    [[nodiscard]] std::vector<float> BillboardVertices(double yawDegrees) const;
};
