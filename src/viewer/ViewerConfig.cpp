#include "viewer/ViewerConfig.h"





void ViewerConfig::Reset()
{
    state = ViewerConfigState{};
    rendererFacts = ViewerRendererFacts{};
    calls = ViewerOutgoingCalls{};
}

void ViewerConfig::SelectViewer(std::string_view) {}
std::optional<std::string> ViewerConfig::ViewerModelName(std::string_view) { return std::nullopt; }
std::optional<std::string> ViewerConfig::ViewerVendorName(std::string_view) { return std::nullopt; }
std::optional<std::string> ViewerConfig::ParameterLabel(std::string_view, bool translate)
{
    return translate ? std::optional<std::string>(std::string()) : std::nullopt;
}
std::optional<std::string> ViewerConfig::ParameterValueText(std::string_view) { return std::nullopt; }
void ViewerConfig::ComputeVrLayout(int, int) {}
void ViewerConfig::PreparePolynomial(int) {}
double ViewerConfig::DistortionFactor(double) { return 1; }
double ViewerConfig::DistortRadius(double r) { return r; }
double ViewerConfig::UndistortRadius(double r) { return r; }
bool ViewerConfig::HasLensRadius() { return false; }
void ViewerConfig::ComputeShaderConstants() {}
void ViewerConfig::ClearDistortion() {}
double ViewerConfig::DistortionScale() { return 1; }
double ViewerConfig::EffectiveDistortionScale() { return 1; }
std::string ViewerConfig::CustomViewerSettingsText() { return {}; }
void ViewerConfig::BeginSettingsBlock() {}
bool ViewerConfig::ApplySettingsBlockLine(std::string_view, std::string_view) { return false; }
void ViewerConfig::FinishSettingsBlock() {}
void ViewerConfig::ApplyViewer() {}
void ViewerConfig::SyncWithPhoneProfile() {}
void ViewerConfig::ExportToProfile(bool, bool) {}
void ViewerConfig::SnapshotParams() {}
void ViewerConfig::RestoreParams() {}
void ViewerConfig::RestoreDistortionSnapshot() {}
void ViewerConfig::ApplyDistortionListEntry() {}
