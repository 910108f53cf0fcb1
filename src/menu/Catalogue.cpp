#include "menu/Catalogue.h"

Catalogue::State Catalogue::state;

// Neutral bodies until the catalogue and the settings file are built.

Catalogue::Catalogue() = default;

void Catalogue::ReadSettingsFile() {}

void Catalogue::WriteSettingsFile(bool) {}

void Catalogue::BuildViewerItems() {}

void Catalogue::SortCatalogue() {}
