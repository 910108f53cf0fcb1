#pragma once
// Reads the map file of a site group: its title and map-page layout lines at the end, and above them the
// panorama entries (lines with ";") and the hotspots (nine or more ","-separated fields). The file is
// installed data but read as outside input: invalid UTF-8 is repaired, every id must be a site id (it becomes
// part of a folder URL and a storage path), every hotspot number must be finite, and a line that fails is
// skipped with its reason. One pass over the text. Used by the viewer's ParseMapFile and the site check tool.

#include <string>
#include <string_view>
#include <vector>

#include "app/ShellRecords.h"

struct MapFileContent {
    bool hasTitle = false;  // without a title line the map has no entries and no hotspots
    std::string title;
    int thumbWidth = 0;  // 0: not given
    int titleSize = 0;
    std::vector<PanoramaEntry> entries;
    std::vector<Hotspot> hotspots;
    struct SkippedLine {
        int line = 0;  // from 1
        std::string reason;
    };
    std::vector<SkippedLine> skipped;
};

class MapFileReader {
public:
    // groupFolder is the folder URL that the entries' panorama folders lie in (ending in "/", or empty).
    [[nodiscard]] static MapFileContent Read(std::string_view text, std::string_view groupFolder);
};
