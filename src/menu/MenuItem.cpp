/*
 * Derives a menu item's lasting names from its creation data and answers whether its subtree has
 * content and whether a point hits its tile.
 */
#include "menu/MenuItem.h"

MenuItem::State MenuItem::state;

namespace {

// The Turkish part of a localized text: everything before its first ";".
std::string FirstPart(const std::string& text) {
    return text.substr(0, text.find(';'));
}

}  // namespace

MenuItem::MenuItem(Creation creation)
    : siteId(std::move(creation.siteId)),
      itemId(std::move(creation.itemId)),
      detailText(std::move(creation.detailText)),
      title(std::move(creation.title)),
      subTitle(std::move(creation.subTitle)),
      items(&ownItems),
      textPlacement(creation.textPlacement),
      iconName(std::move(creation.iconName)),
      available(creation.available),
      stereo(creation.stereo) {
    const std::string* named = &creation.key;
    // The members are read here because their strings were already moved out of the parameter; key
    // was not. If key and all three are empty, the key stays empty.
    for (const std::string* next : {&itemId, &subTitle, &title}) {
        if (!named->empty()) break;
        named = next;
    }
    key = FirstPart(*named);
    folderName = "360_" + itemId + (creation.stereo ? "_STEREO" : "") + "/";
    textInside = textPlacement == TEXT_INSIDE;
}

bool MenuItem::HasAvailableContent() const {
    if (available) return true;
    // The recursion has no visited set, so the child lists must not form a cycle.
    for (const MenuItem* child : *items) {
        if (child->HasAvailableContent()) return true;
    }
    return false;
}

bool MenuItem::ContainsPoint(int x, int y) const {
    // With cellX 100 and itemWidth 200, x hits from 120 to 279.
    return cellX + 0.1 * itemWidth <= x && x < cellX + 0.9 * itemWidth && cellY + 0.1 * itemHeight <= y &&
           y < cellY + 0.9 * itemHeight;
}
