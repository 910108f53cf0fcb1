/*
 * Creates the viewer with itself as root, and frees it here, where its type is complete.
 */
#include "app/Launcher.h"

#include "app/PanoramaViewer.h"

Launcher::Launcher() { viewer = std::make_unique<PanoramaViewer>(this); }

Launcher::~Launcher() = default;
