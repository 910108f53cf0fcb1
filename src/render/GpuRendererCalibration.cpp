// The in-VR calibration of a viewer parameter inside the eye set-up and the camera: the test picture of the
// eye views, the screen halves of the eyes while adjusting, and the head pitch that moves the parameter.
// Neutral bodies until the calibration is built: the eye views then show no picture and nothing moves.
#include "render/GpuRenderer.h"

void GpuRenderer::BuildCalibrationView() {}

void GpuRenderer::SetEyeHalves() {}

void GpuRenderer::StepCalibration(double) {}
