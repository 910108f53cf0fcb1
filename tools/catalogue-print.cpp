// Prints the menu tree that the app builds from an application folder's "data/all.dat" and a storage folder's
// settings file, with the app's own code: the root level, the countries and the cities with their sites and
// panoramas (title in the UI language, content URL, stored mark), then the settings text that the writer
// would produce. Nothing is written.
//
//   catalogue-print [--data DIR] [--storage DIR] [--lang N]
//
// Without --lang the language is the settings file's, else English.

#include "menu/Catalogue.h"
#include "platform/filesystem.h"
#include "platform/log.h"
#include "ui/Localizer.h"
#include "ui/NumberText.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: catalogue-print [--data DIR] [--storage DIR] [--lang N]\n");
    return 2;
}

std::string Text(const std::optional<std::string>& text) {
    return Localizer::Translate(text);
}

std::string Title(const MenuItem& item) {
    if (item.hideTitleInEnglish && Localizer::state.language == Localizer::LANGUAGE_ENGLISH) {
        return "(no title in English)";
    }
    return Text(item.title);
}

void PrintSite(const MenuItem& site) {
    std::printf("    %s [%s]%s\n", Title(site).c_str(), site.itemId.c_str(), site.stereo ? " stereo" : "");
    for (const MenuItem* panorama : *site.items) {
        std::printf("      %s / %s [%s] %s %s\n", Title(*panorama).c_str(), Text(panorama->subTitle).c_str(),
                    panorama->itemId.c_str(), panorama->contentUrl.value_or("(no URL)").c_str(),
                    panorama->available ? "stored" : "to download");
    }
}

void PrintGroups(const char* heading, const MenuList& groups) {
    std::printf("\n%s:\n", heading);
    for (const MenuItem* group : groups) {
        std::printf("  %s (key %s)\n", Title(*group).c_str(), group->key.c_str());
        for (const MenuItem* site : *group->items) PrintSite(*site);
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::fs::RootOptions roots;
    std::optional<int> language;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (arg == "--data") {
            roots.dataDir = value;
        } else if (arg == "--storage") {
            roots.storageDir = value;
        } else if (arg == "--lang") {
            const double number = NumberText::Parse(value);
            if (!(number >= 0 && number <= 4 && number == std::floor(number))) return Usage();
            language = NumberText::ToInt(number);
        } else {
            return Usage();
        }
    }
    if (const std::optional<std::string> error = platform::fs::ConfigureRoots(roots)) {
        std::fprintf(stderr, "catalogue-print: %s\n", error->c_str());
        return 1;
    }
    platform::SetLogToStderr(true);

    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    Catalogue catalogue;
    Catalogue::ReadSettingsFile();
    catalogue.Load(nullptr, Catalogue::CATALOGUE_FILE, language.value_or(Localizer::state.language),
                   Catalogue::InstalledContentBase());
    (void)catalogue.ResolveRemaining();

    std::printf("Root level (language %d):\n", Localizer::state.language);
    for (const MenuItem* item : catalogue.rootItems) {
        std::printf("  %s (key %s, %zu entries)\n", Title(*item).c_str(), item->key.c_str(),
                    item->items->size());
    }
    PrintGroups("Countries", catalogue.countryItems);
    PrintGroups("Cities", catalogue.cityItems);
    std::printf("\nPanoramas: %zu, the Test Room included\n", Catalogue::state.panoramaItems.size());
    std::printf("\nSettings text:\n%s\n", Catalogue::SettingsFileText().c_str());
    return 0;
}
