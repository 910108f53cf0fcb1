#pragma once
// One download of one content file from storage or a content server, with server fail-over; its bytes reach
// the owner while they arrive, and it reports through its own event source ("progress", "complete", "copied",
// "error"). The static part holds the content folder, the host lists, the base URLs, the marker lists and the
// no-space flag. The downloads themselves come with the content-download work.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DownloadEvents;

class ContentDownload {
public:
    static constexpr std::string_view MOBILE_FOLDER = "plume-mobile/";  // the content folder on the servers
    static constexpr std::string_view EVENT_ERROR = "error";
    static constexpr std::string_view EVENT_PROGRESS = "progress";
    static constexpr std::string_view EVENT_COMPLETE = "complete";
    static constexpr std::string_view EVENT_COPIED = "copied";
    static constexpr double SERVER_TIMEOUT = 10;
    static constexpr double LAST_SERVER_TIMEOUT = 3600;

    struct State {
        bool noSpaceLeft = false;     // a file did not fit, or a write failed for lack of space
        bool preloadHandled = false;  // no download calls the page's "PreloadURL"
        std::vector<std::string> newSiteMarkers;
        std::vector<std::string> presentSiteMarkers;
        std::vector<std::string> serverHosts;
        std::vector<std::string> gserverHosts;
        int serverIndex = 0;
        int gserverIndex = 0;
        std::string baseUrl;
        std::optional<std::string> altBaseUrl;
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() { state.Reset(); }

    // Prepares the download of url for the given visit, level and index; nothing is requested yet.
    ContentDownload(std::string url, int sessionId, int level, int index);
    ContentDownload(const ContentDownload&) = delete;
    ContentDownload& operator=(const ContentDownload&) = delete;

    // Ends the request; no event follows.
    void Close();

    // What the owner reads at each "progress": `data` holds every byte of the current attempt; the owner
    // reads it from its own mark `bytesConsumed` up to `bytesReported`. Each attempt starts them over at 0.
    std::vector<uint8_t> data;
    size_t bytesReported = 0;
    size_t bytesConsumed = 0;
    size_t bytesTotal = 0;  // the total of the last progress report (0 while unknown)
    int sessionId = 0;
    int level = 0;
    int index = -1;        // -1 a whole level, a tile index, or an item number
    double startTime = 0;  // the millisecond clock when the current attempt started
    // The event source of this download; listeners reach the download through its `download`.
    std::shared_ptr<DownloadEvents> events;
    bool isLocal = false;  // a stored or local file
    std::string url;
    // Set by the owner when it has finished with the download before its end (its bytes cannot be read): the
    // download's later events must change nothing, so that no counter is lowered twice.
    bool ended = false;
};
