/*
 * Checks menu entries as plain data, without a running menu. Each entry is built from a creation
 * record, from which the constructor works out its key, folder name and text placement once. The
 * later tests then set geometry, availability or children on finished entries and ask them about
 * hits and stored content. Child lists hold plain pointers, so the entries in them are locals that
 * live as long as the lists using them.
 */
#include "menu/MenuItem.h"

#include <gtest/gtest.h>

namespace {

// The key is the first one present of given key, item id, subtitle and title, cut at the first
// semicolon: "a;b" gives "a". The folder uses the item id alone, so an entry without one gets
// "360_/".
TEST(MenuItemTest, KeyFolderNameAndPlacementAtCreation) {
    struct Case {
        const char* name;
        MenuItem::Creation creation;
        std::string key;
        std::string folderName;
        bool textInside;
    };
    const Case cases[] = {
        {"localized title", {.title = "Cami;Mosque;مسجد"}, "Cami", "360_/", false},
        {"site id whatever its title",
         {.itemId = "IST_Blue", .title = "Sultanahmet;Blue"},
         "IST_Blue",
         "360_IST_Blue/",
         false},
        {"given key first",
         {.key = "Countries", .itemId = "x", .title = "Ülke;Country"},
         "Countries",
         "360_x/",
         false},
        {"subtitle before title", {.title = "T;t", .subTitle = "Harem;Harem"}, "Harem", "360_/", false},
        {"title without parts",
         {.title = "Bosna Hersek", .textPlacement = MenuItem::TEXT_INSIDE},
         "Bosna Hersek",
         "360_/",
         true},
        {"given key cut too", {.key = "a;b", .title = "c"}, "a", "360_/", false},
        {"stereo folder", {.itemId = "P", .stereo = true}, "P", "360_P_STEREO/", false},
        {"saved viewer entry",
         {.key = "saved", .itemId = "saved", .title = "Vendor"},
         "saved",
         "360_saved/",
         false},
    };
    for (const Case& c : cases) {
        const MenuItem item(c.creation);
        EXPECT_EQ(item.key, c.key) << c.name;
        EXPECT_EQ(item.folderName, c.folderName) << c.name;
        EXPECT_EQ(item.textInside, c.textInside) << c.name;
        // A new entry already has a list, so its children can be walked without a null check.
        EXPECT_TRUE(item.items->empty()) << c.name;
        EXPECT_EQ(item.available, c.creation.available) << c.name;
        EXPECT_EQ(item.stereo, c.creation.stereo) << c.name;
    }
}

TEST(MenuItemTest, FolderNameStaysWhenStereoChangesLater) {
    MenuItem site({.itemId = "S"});
    site.stereo = true;
    EXPECT_EQ(site.folderName, "360_S/");
}

TEST(MenuItemTest, InitialValuesFollowTheRecordTable) {
    const MenuItem item({.title = "t"});
    EXPECT_TRUE(item.needsTileRedraw);
    // Present but empty, unlike contentUrl, which holds no value at all.
    EXPECT_EQ(item.detailText, std::optional<std::string>(""));
    EXPECT_FALSE(item.contentUrl.has_value());
    EXPECT_EQ(item.textPlacement, MenuItem::TEXT_UNDER);
    EXPECT_EQ(item.serverIndex, -1);
    EXPECT_EQ(item.cropPanX, 1);
    EXPECT_EQ(item.cropZoom, 1);
    EXPECT_EQ(MenuItem::MIN_CROP_ZOOM, 0.6640625);
    EXPECT_EQ(MenuItem::CROP_PAN_STEP, 0.01);
    const MenuLevel level;
    EXPECT_EQ(level.selectedIndex, -1);
    EXPECT_EQ(level.items, nullptr);
}

// On a tile of 100 the hit range is 10 up to but not including 90, both ways.
TEST(MenuItemTest, ContainsPointInTheInnerEightyPercent) {
    MenuItem item({.title = "t"});
    item.itemWidth = 100;
    item.itemHeight = 100;
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{10, 10, true}, {89, 89, true}, {90, 50, false}, {50, 90, false},
                          {9, 50, false}, {50, 9, false}, {50, 50, true}};
    for (const Case& c : cases) EXPECT_EQ(item.ContainsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
    // The margin moves with the cell: 210, 310 is now 10, 10 inside the tile.
    item.cellX = 200;
    item.cellY = 300;
    EXPECT_TRUE(item.ContainsPoint(210, 310));
    EXPECT_FALSE(item.ContainsPoint(10, 10));
}

TEST(MenuItemTest, AvailableContentIsFoundTwoLevelsDown) {
    MenuItem category({.title = "Cami"});
    MenuItem site({.itemId = "S"});
    MenuItem other({.itemId = "O"});
    MenuItem panorama({.itemId = "P"});
    // The unavailable leaf comes first, so the search has to go on past it to find the panorama.
    category.items->push_back(&other);
    category.items->push_back(&site);
    site.items->push_back(&panorama);
    EXPECT_FALSE(category.HasAvailableContent());
    // Only the panorama is marked; category and site derive their answer from it at each call.
    panorama.available = true;
    EXPECT_TRUE(category.HasAvailableContent());
    EXPECT_TRUE(site.HasAvailableContent());
    EXPECT_FALSE(other.HasAvailableContent());  // a leaf that is not available
}

TEST(MenuItemTest, ChildrenCanBeAListOwnedElsewhere) {
    MenuList countries;
    MenuItem root({.key = "Countries", .textPlacement = MenuItem::TEXT_INSIDE});
    root.items = &countries;
    MenuItem country({.title = "Hollanda;Holland"});
    // Added after the list was attached, and still seen through the entry, because it points to
    // the list and holds no copy.
    countries.push_back(&country);
    EXPECT_EQ(root.items->size(), 1u);
    EXPECT_EQ(root.items->front(), &country);
}

}  // namespace
