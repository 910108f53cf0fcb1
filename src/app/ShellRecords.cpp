/*
 * Gives ScreenProjector bodies that ignore their arguments: no point or quad is visible, distances
 * are 0, directions project to a zero point, and Update leaves needsSetup unchanged.
 */
#include "app/ShellRecords.h"

// Neutral bodies until the screen projector is built.

void ScreenProjector::Update(int, int, double, double, double, double, double) {}

void ScreenProjector::TransformPoint(double, double, double) {}

ScreenPoint ScreenProjector::ProjectDirection(double, double, double) { return {}; }

bool ScreenProjector::IsVisible(double, double, double, const std::array<double, 12>&) { return false; }

double ScreenProjector::DistanceSquaredTo(double) const { return 0; }

bool ScreenProjector::IsQuadVisible(const std::array<double, 12>&) { return false; }
