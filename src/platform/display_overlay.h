#pragma once
// The stage's 2D list over the GPU's frames: with a GPU the list's items (tooltip buttons, the close and
// sound buttons, pages and popups) lie over each finished frame, flat and VR alike, as over the no-GPU
// display. The renderer calls DrawOver after the frame's own drawing and before it presents.
//
// The list has plain public fields, so nothing counts its changes: each call walks the list once and compares
// it with the last drawn one (every visible object's placement, alpha, hand flag, bitmap and children, and
// the stage's size). Only a change draws the list again, into a transparent stage-sized bitmap with the
// stage's projection, and uploads it into the overlay's one texture; every call draws that texture over the
// whole back buffer, premultiplied. While nothing of the list can be seen nothing is drawn or uploaded. The
// overlay's texture and program belong to the context they were made on and are made again on a new one.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display_list.h"
#include "platform/gpu.h"
#include "platform/graphics2d.h"

namespace platform {

class DisplayOverlay {
public:
    // Draws root over the back buffer of context, which is width x height. False when nothing was drawn.
    bool DrawOver(GpuContext& context, const DisplayObject& root, int width, int height);
    // Forgets what was drawn, so that the next call draws the list again.
    void Invalidate();

private:
    // What of one visible object shows on screen.
    struct Seen {
        const DisplayObject* object = nullptr;
        double x = 0, y = 0, z = 0;
        double rotationX = 0, rotationY = 0, rotationZ = 0;
        double scaleX = 1, scaleY = 1, scaleZ = 1;
        double alpha = 1;
        bool handCursor = false;
        // Held, so that a picture's memory cannot serve a new picture while the old one is on screen.
        std::shared_ptr<const Bitmap> bitmap;
        bool ownPerspective = false;
        double focalLength = 0, centerX = 0, centerY = 0;
        int children = 0;
        bool operator==(const Seen&) const = default;
    };
    // Lists the visible objects in drawing order; true when any of them draws a picture.
    static bool Walk(const DisplayObject& object, double parentAlpha, std::vector<Seen>& out);
    [[nodiscard]] bool MakeResources(GpuContext& context, int width, int height);

    std::vector<Seen> shown;
    std::vector<Seen> walked;
    int shownWidth = 0;
    int shownHeight = 0;
    bool valid = false;
    Bitmap layer;
    TextureHandle texture;
    ProgramHandle program;
    VertexBufferHandle positions;
    VertexBufferHandle coords;
    IndexBufferHandle indices;
};

}  // namespace platform
