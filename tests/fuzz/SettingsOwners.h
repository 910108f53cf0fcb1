#pragma once
// Every owner of a field that the settings file reads or writes, back to its start: what a fresh run of the
// settings reader and writer begins with. The settings fuzz target and the menu tests share it.

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/ContentStorage.h"
#include "menu/Catalogue.h"
#include "menu/MenuItem.h"
#include "menu/MenuScreen.h"
#include "render/GpuRenderer.h"
#include "ui/Localizer.h"
#include "viewer/CardboardParams.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

inline void ResetSettingsOwners() {
    MenuScreen::Reset();
    Catalogue::Reset();
    MenuItem::Reset();
    Localizer::Reset();
    ViewerConfig::Reset();
    CardboardParams::Reset();
    SensorHeadTracker::Reset();
    PanoramaViewer::Reset();
    GpuRenderer::Reset();
    ContentStorage::Reset();
    ContentDownload::Reset();
}
