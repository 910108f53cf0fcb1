// The lens flare. Neutral bodies until the flare is drawn.
#include "render/LensFlare.h"

LensFlare::LensFlare(double sunYaw, double sunPitch) : yaw(sunYaw), pitch(sunPitch) {}

void LensFlare::Update(double, double, double) {}

void LensFlare::BuildFlareSprites() {}

void LensFlare::Dispose() {}
