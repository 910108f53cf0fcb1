#pragma once
// LensFlare: the sun's lens flare of a panorama on the flat screen, eight additive discs and rings on the
// line from the sun's screen position through the screen centre. The shell makes one per panorama with a sun
// position, projects the sun each frame and hands the result to Update, or disposes the flare's views.
// The views are made at the first Update and again whenever the eye viewport's larger side changes; hiding
// leaves them in the UI list, invisible. While the flare shows it sets the renderer's white glare.

#include <memory>
#include <vector>

class GpuSprite;

class LensFlare {
public:
    LensFlare(double sunYaw, double sunPitch);

    double yaw = 0;  // the sun's direction, degrees
    double pitch = 0;
    std::vector<std::shared_ptr<GpuSprite>> flareViews;
    int builtSize = 0;  // the larger eye viewport side the views were made for

    // The sun's screen position in pixels and its depth (above 0 when the sun lies behind the viewer).
    void Update(double x, double y, double depth);
    void BuildFlareSprites();
    void Dispose();

private:
    void Hide();
};
