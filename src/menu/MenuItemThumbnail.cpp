// The thumbnail operations of a menu item. Neutral bodies until the menu-content work builds them.
#include "menu/MenuItem.h"

void MenuItem::LoadThumbnail(const Assets*, const std::optional<std::string>&, const std::string&,
                             MenuScreen*) {}

void MenuItem::LoadThumbnailFrom(const std::optional<std::string>&, const std::optional<std::string>&,
                                 const std::optional<std::string>&, MenuScreen*) {}

void MenuItem::ReleaseThumbnail() {}

void MenuItem::PanCropLeft() {}

void MenuItem::PanCropRight() {}

void MenuItem::PanCropUp() {}

void MenuItem::PanCropDown() {}

void MenuItem::ZoomCropIn() {}

void MenuItem::ZoomCropOut() {}

void MenuItem::ResetCropZoom() {}
