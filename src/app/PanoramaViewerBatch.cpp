// Deleting stored sites and the batch download step.
// Neutral bodies until stored-site deletion and the batch download are built: a batch ends at once.
#include "app/PanoramaViewer.h"

void PanoramaViewer::DeleteDownloadedFiles() {}

void PanoramaViewer::DeleteSiteFolder(const std::string&) {}

bool PanoramaViewer::BatchDownloadStep() { return false; }

void PanoramaViewer::StartBatchDownload() {}

void PanoramaViewer::SetSystemIdleMode(bool) {}
