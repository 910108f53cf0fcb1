// Fetching the start overlay's background picture (page parameter "bgr").
// Neutral body until content download is built: the picture never arrives, which the start overlay allows.
#include "app/PanoramaViewer.h"

void PanoramaViewer::LoadBackgroundPicture(const std::string&) {}
