#include "viewer/HeadTracker.h"

HeadTracker::State HeadTracker::state;
SensorHeadTracker::SensorState SensorHeadTracker::sensorState;

HeadTracker::HeadTracker() { state.roll = 0; }

bool HeadTracker::HasOrientation() const { return state.hasOrientationExtension; }

SensorHeadTracker::SensorHeadTracker() { updatesEachFrame = true; }

bool SensorHeadTracker::HasOrientation() const {
    if (state.hasOrientationExtension) return true;
    return state.accelerometerActive && accSampleCount > 0;
}

// Neutral bodies until head tracking is built.

std::string HeadTracker::GetDebugText() { return {}; }

void HeadTracker::Update() {}

void HeadTracker::UpdateTilt() {}

void HeadTracker::UpdateUiRotation(double, double) {}

std::string SensorHeadTracker::GetDebugText() { return {}; }

void SensorHeadTracker::Update() {}

void SensorHeadTracker::UpdateTilt() {}
