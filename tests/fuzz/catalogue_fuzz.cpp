// Fuzz target of the catalogue parser: arbitrary text as "all.dat". The first byte picks the UI language of
// the load; the rest is parsed, every panorama resolved (with and without a content base) and the lists
// sorted in both orders. Every panorama must end with a content URL inside its base, built from a checked id.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/ContentDownload.h"
#include "menu/Catalogue.h"
#include "platform/log.h"
#include "ui/Localizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Catalogue::Reset();
    ContentDownload::Reset();
    Localizer::Reset();
    const int language = data[0] % 5;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    {
        Catalogue catalogue;
        catalogue.Load(nullptr, "none.dat", language,
                       "file:///base/");  // no application folder: nothing read
        catalogue.ReadLines(text);
        if (Catalogue::state.panoramaItems.empty()) __builtin_trap();  // the Test Room at least
        if (data[0] & 0x80) ContentDownload::state.baseUrl = "http://<SERVER>/plume-mobile/";
        (void)catalogue.ResolveRemaining();
        const std::string base = (data[0] & 0x80) ? "http://<SERVER>/plume-mobile/360_" : "file:///base/360_";
        for (const MenuItem* item : Catalogue::state.panoramaItems) {
            const std::string& url = item->contentUrl.value_or("");
            if (!url.starts_with(base) || !url.ends_with('/') || url.find("..") != std::string::npos ||
                url.find('/', base.size()) != url.size() - 1) {
                __builtin_trap();
            }
        }
        Localizer::state.language = Localizer::LANGUAGE_TURKISH;
        Catalogue::SortCatalogue();
        Localizer::state.language = Localizer::LANGUAGE_ARABIC;
        Catalogue::SortCatalogue();
    }
    if (!Catalogue::state.panoramaItems.empty()) __builtin_trap();  // gone with the catalogue
    platform::ClearLog();
    return 0;
}
