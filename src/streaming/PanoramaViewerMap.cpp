// The site group's map file (its entries and hotspots), the view mask with its direction lookup, and the two
// folder operations of the map page.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/PanoramaViewer.h"
#include "platform/filesystem.h"
#include "platform/image_decoder.h"
#include "platform/log.h"
#include "streaming/MapFileReader.h"

namespace {

constexpr std::string_view MAP_ERROR_PREFIX = "Error reading map; ";
constexpr std::string_view MASK_ERROR_PREFIX = "Unable to read the view mask; ";
// The program's own file inside the application folder, as the map page's base address sees it.
constexpr std::string_view PROGRAM_FILE = "tessaric";

// The text without its last n "/"-separated parts, followed by "/" unless nothing is left.
std::string WithoutLastParts(std::string_view text, size_t n) {
    size_t end = text.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t slash = text.rfind('/', end == 0 ? 0 : end - 1);
        if (slash == std::string_view::npos || end == 0) return {};
        end = slash;
    }
    const std::string_view rest = text.substr(0, end);
    return rest.empty() ? std::string() : std::string(rest) + "/";
}

}  // namespace

void PanoramaViewer::ParseMapFile(const std::string& text) {
    MapFileContent map = MapFileReader::Read(text, ParentDir(siteUrl.value_or(std::string())));
    for (const MapFileContent::SkippedLine& skipped : map.skipped) {
        Log(std::string(MAP_ERROR_PREFIX) + mapName.value_or(std::string()) + " line " +
            std::to_string(skipped.line) + ": " + skipped.reason);
    }
    mapTitle = std::move(map.title);
    mapThumbWidth = map.thumbWidth;
    mapTitleSize = map.titleSize;
    visit.mapSiteCount = static_cast<int>(map.entries.size());
    visit.mapSites = std::move(map.entries);
    // Read once: a map without a title line gives empty lists, so the next header does not read it again.
    visit.mapHotspots = std::move(map.hotspots);
    SelectHotspots();
    UpdateSunFlare();
}

void PanoramaViewer::LoadViewMask(const std::string& bytes) {
    const int session = sessionId;
    platform::ImageDecoder::Submit(
        std::vector<uint8_t>(bytes.begin(), bytes.end()),
        [this, session](platform::DecodedImage&& result) { OnViewMaskLoaded(session, std::move(result)); },
        session);
}

void PanoramaViewer::OnViewMaskLoaded(int session, platform::DecodedImage&& result) {
    // A mask of an older visit is dropped; one that cannot be decoded leaves the mask as it is.
    if (result.skipped || session != sessionId) return;
    if (!result.Ok()) {
        Log(std::string(MASK_ERROR_PREFIX) + result.error, siteUrl.value_or(std::string()));
        return;
    }
    viewMask = std::move(result.bitmap);
}

bool PanoramaViewer::ViewMaskAllows(double yaw, double pitch) const {
    if (!viewMask || viewMask->Empty() || !std::isfinite(yaw) || !std::isfinite(pitch)) return true;
    // Any direction maps inside the picture: the yaw wrapped into [-180, 180), the pitch, column and row
    // clamped.
    double wrapped = std::fmod(yaw + 180, 360);
    if (wrapped < 0) wrapped += 360;
    const double clampedPitch = std::clamp(pitch, -90.0, 90.0);
    const int width = viewMask->Width();
    const int height = viewMask->Height();
    const int column = std::clamp(static_cast<int>(wrapped * width / 360), 0, width - 1);
    const int row = std::clamp(static_cast<int>((90 - clampedPitch) * height / 180), 0, height - 1);
    return (viewMask->GetPixel(column, row) & 0xFFFFFF) != 0;
}

std::string PanoramaViewer::ParentDir(std::string_view url) {
    return WithoutLastParts(url, 2);
}

std::string PanoramaViewer::MovieBaseUrl() {
    const std::string location =
        "file://" + (platform::fs::RootPath(platform::fs::Root::App) / PROGRAM_FILE).generic_string();
    return WithoutLastParts(location, 1);
}
