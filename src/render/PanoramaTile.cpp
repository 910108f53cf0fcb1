/*
 * Fills in a tile's record from its placement; the load and visibility state keeps the defaults
 * given in the class.
 */
#include "render/PanoramaTile.h"

#include "streaming/TileGrid.h"

PanoramaTile::PanoramaTile(double pointX_, double pointY_, double pointZ_, double projectionScale_,
                           double axisX_, double axisY_, double axisZ_, double /*d*/, double tilePitch_,
                           double tileYaw_, double pitch_, double yaw_, double borderPixels_, double uvInset_,
                           int width_, bool wanted_, const std::array<double, 12>& vertexPositions_)
    : pointX(pointX_),
      pointY(pointY_),
      pointZ(pointZ_),
      projectionScale(projectionScale_),
      tilePitch(tilePitch_),
      tileYaw(tileYaw_),
      axisX(axisX_),
      axisY(axisY_),
      axisZ(axisZ_),
      pitch(pitch_),
      yaw(yaw_),
      borderPixels(borderPixels_),
      uvInset(uvInset_),
      width(width_),
      wanted(wanted_),
      vertexPositions(vertexPositions_) {}

// The arguments are matched by position and nearly all are doubles, so the compiler would not
// notice two of them swapped. The order is that of the constructor's parameters, not of the
// fields: the axis and the unused distance come before tilePitch.
std::shared_ptr<PanoramaTile> PanoramaTile::FromPlacement(const TilePlacement& p, bool wanted) {
    return std::make_shared<PanoramaTile>(p.pointX, p.pointY, p.pointZ, p.projectionScale, p.axisX, p.axisY,
                                          p.axisZ, p.distance, p.tilePitch, p.tileYaw, p.pitch, p.yaw,
                                          p.borderPixels, p.uvInset, p.width, wanted, p.vertexPositions);
}
