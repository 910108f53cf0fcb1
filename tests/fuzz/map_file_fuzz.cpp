// Fuzz target of the map file reader: arbitrary bytes as an installed map file. Every hotspot kept must carry
// finite numbers and two site ids, and every entry a site id and a folder inside the group.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "streaming/MapFileReader.h"
#include "streaming/SiteFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string group = "file:///base/x/";
    const MapFileContent map = MapFileReader::Read(text, group);
    for (const Hotspot& h : map.hotspots) {
        if (!SiteFormat::IsSiteId(h.sourcePanoramaId.value_or("")) ||
            !SiteFormat::IsSiteId(h.targetPanoramaId.value_or(""))) {
            __builtin_trap();
        }
        for (const double value : {h.hotspotYaw, h.hotspotPitch, h.approachZoom, h.arrivalYaw, h.arrivalPitch,
                                   h.arrivalZoom, h.keepZoom}) {
            if (!std::isfinite(value)) __builtin_trap();
        }
    }
    for (const PanoramaEntry& e : map.entries) {
        const std::string& id = e.panoramaId.value_or("");
        if (!SiteFormat::IsSiteId(id) || e.panoramaFolder != group + "360_" + id + "/") __builtin_trap();
        if (std::isnan(e.sunYaw) != std::isnan(e.sunPitch)) __builtin_trap();
    }
    if (!map.hasTitle && (!map.entries.empty() || !map.hotspots.empty())) __builtin_trap();
    return 0;
}
