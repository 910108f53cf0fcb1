/*
 * Turns a map file's text into records by working from both ends. The text is repaired and cut
 * into lines; a scan from the bottom collects the layout numbers until it meets the title line,
 * and the lines above that are then read from the top as panorama entries or hotspots. The two
 * line readers return a reason on failure and nothing on success, so a bad line costs only itself.
 */
#include "streaming/MapFileReader.h"

#include <cmath>
#include <limits>
#include <optional>

#include "streaming/SiteFormat.h"
#include "ui/NumberText.h"
#include "ui/Utf8Text.h"

namespace {

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr int HOTSPOT_FIELDS = 9;
constexpr size_t SHORT_LINE = 2;  // lines of this many characters or fewer are ignored
constexpr std::string_view SITE_FOLDER_PREFIX = "360_";

// Blanks, tabs and a carriage return around a number field are not part of it, so CRLF files read the same.
std::string_view TrimNumber(std::string_view field) {
    constexpr std::string_view SPACE = " \t\r\n\v\f";
    const size_t first = field.find_first_not_of(SPACE);
    if (first == std::string_view::npos) return {};
    return field.substr(first, field.find_last_not_of(SPACE) - first + 1);
}

double Number(std::string_view field) {
    return NumberText::Parse(TrimNumber(field));
}

int Whole(std::string_view field) {
    return NumberText::ToInt(Number(field));
}

// Gives at least one part, even for empty text, so callers may use the first without a check;
// "a;;b" gives three, the middle one empty. The parts are views into the text and must not outlive
// it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// A field without its first opening and its first closing mark, split at blanks.
std::vector<std::string> BracketWords(std::string_view field, char open, char close) {
    // "[30 -5]" gives the words "30" and "-5"; brackets with only blanks inside give none.
    std::string inner(field);
    if (const size_t at = inner.find(open); at != std::string::npos) inner.erase(at, 1);
    if (const size_t at = inner.find(close); at != std::string::npos) inner.erase(at, 1);
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        const size_t begin = inner.find_first_not_of(" \t\r", start);
        if (begin == std::string::npos) return words;
        const size_t end = inner.find_first_of(" \t\r", begin);
        words.push_back(inner.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) return words;
        start = end;
    }
}

// Counts the code points of valid UTF-8 by leaving out continuation bytes, those whose top two
// bits are 10: "é" is two bytes but counts once.
size_t CharacterCount(std::string_view line) {
    size_t count = 0;
    for (const char c : line) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

// Splitting a CRLF file at the line feed leaves a lone carriage return on a blank line.
bool IsEmptyLine(std::string_view line) {
    return line.empty() || line == "\r";
}

std::optional<std::string> ReadEntry(std::string_view line, std::string_view groupFolder,
                                     PanoramaEntry& entry) {
    const std::vector<std::string_view> fields = Split(line, ';');
    if (!SiteFormat::IsSiteId(fields[0])) return "the panorama id is not a site id";
    entry.panoramaId = std::string(fields[0]);
    entry.panoramaFolder =
        std::string(groupFolder) + std::string(SITE_FOLDER_PREFIX) + *entry.panoramaId + "/";
    std::string titles;
    // The fields after the id are told apart by their first character, not by position, and none
    // of them can fail the line. Plain fields after the first get their separator back, so a title
    // part "A;B" stays "A;B".
    for (size_t k = 1; k < fields.size(); ++k) {
        const std::string_view field = fields[k];
        if (field.starts_with('[')) {
            const std::vector<std::string> words = BracketWords(field, '[', ']');
            // A missing number counts as 0, so "[30]" is a sun at yaw 30 and pitch 0.
            const double yaw = words.size() > 0 ? Number(words[0]) : 0;
            const double pitch = words.size() > 1 ? Number(words[1]) : 0;
            // A sun whose direction is not a pair of finite numbers is no sun.
            const bool sun = std::isfinite(yaw) && std::isfinite(pitch);
            entry.sunYaw = sun ? yaw : NOT_A_NUMBER;
            entry.sunPitch = sun ? pitch : NOT_A_NUMBER;
        } else if (field.starts_with('<')) {
            const std::vector<std::string> words = BracketWords(field, '<', '>');
            entry.isStereo = !words.empty() && words[0] == "S";
        } else {
            if (k != 1) titles += ';';
            titles += field;
        }
    }
    entry.titles = std::move(titles);
    return std::nullopt;
}

std::optional<std::string> ReadHotspot(std::string_view line, Hotspot& hotspot) {
    const std::vector<std::string_view> fields = Split(line, ',');
    if (fields.size() < HOTSPOT_FIELDS) {
        return "a hotspot needs 9 fields, the line has " + std::to_string(fields.size());
    }
    if (!SiteFormat::IsSiteId(fields[0]) || !SiteFormat::IsSiteId(fields[1])) {
        return "a panorama id is not a site id";
    }
    // All six numbers are checked before anything is stored, so a rejected line leaves the hotspot
    // untouched. The reason counts fields from 1: k = 0 reads fields[2] and reports field 3.
    double numbers[6];
    for (size_t k = 0; k < 6; ++k) {
        numbers[k] = Number(fields[k + 2]);
        if (!std::isfinite(numbers[k])) return "field " + std::to_string(k + 3) + " is not a finite number";
    }
    hotspot.sourcePanoramaId = std::string(fields[0]);
    hotspot.targetPanoramaId = std::string(fields[1]);
    hotspot.hotspotYaw = numbers[0];
    hotspot.hotspotPitch = numbers[1];
    hotspot.approachZoom = numbers[2];
    // The file's arrival yaw has the opposite sign to the one kept here: 30 becomes -30.
    hotspot.arrivalYaw = -numbers[3];
    hotspot.arrivalPitch = numbers[4];
    hotspot.arrivalZoom = numbers[5];
    // The int store: a field that is not a number never counts as "keep".
    hotspot.keepZoom = Whole(fields[8]);
    return std::nullopt;
}

}  // namespace

MapFileContent MapFileReader::Read(std::string_view text, std::string_view groupFolder) {
    MapFileContent map;
    // The line views below point into this string, so it has to live until the function returns.
    const std::string repaired = RepairUtf8(text).text;
    const std::vector<std::string_view> lines = Split(repaired, '\n');

    // From the end upwards: layout lines, then the title line.
    size_t titleLine = lines.size();
    for (size_t i = lines.size(); i-- > 0;) {
        const std::string_view line = lines[i];
        if (IsEmptyLine(line)) continue;
        const std::vector<std::string_view> fields = Split(line, ';');
        // A first field that converts to 0 marks the title; any other value makes a layout line,
        // as in "120;18" for a width of 120 and a title size of 18. With several such lines the
        // uppermost width wins, being read last.
        const int width = Whole(fields[0]);
        if (width == 0) {
            map.hasTitle = true;
            map.title = std::string(line);
            titleLine = i;
            break;
        }
        map.thumbWidth = width;
        if (fields.size() > 1) map.titleSize = Whole(fields[1]);
    }
    // Without a title, the numbers the scan picked up are discarded and no line is read as an
    // entry or hotspot.
    if (!map.hasTitle) {
        map.thumbWidth = map.titleSize = 0;
        return map;
    }

    for (size_t i = 0; i < titleLine; ++i) {
        const std::string_view line = lines[i];
        if (CharacterCount(line) <= SHORT_LINE) continue;
        std::optional<std::string> error;
        if (line.find(';') != std::string_view::npos) {
            PanoramaEntry entry;
            error = ReadEntry(line, groupFolder, entry);
            if (!error) map.entries.push_back(std::move(entry));
        } else {
            Hotspot hotspot;
            error = ReadHotspot(line, hotspot);
            if (!error) map.hotspots.push_back(std::move(hotspot));
        }
        if (error) map.skipped.push_back({static_cast<int>(i + 1), std::move(*error)});
    }
    return map;
}
