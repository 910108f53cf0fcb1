#pragma once
// The event source of one content download. The download makes one for itself and sends every event through
// it: "progress" while bytes arrive, "complete" when the file is whole, "copied" when the fetched file was
// written to storage, and "error" when it failed. A listener finds the download through the event's source
// and its `download`. Listeners run in the order they were added; a listener may add or remove listeners
// while an event is sent.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ContentDownload;
class DownloadEvents;

struct DownloadEvent {
    std::string type;
    DownloadEvents* source = nullptr;
    int64_t bytesLoaded = 0;  // "progress"
    int64_t bytesTotal = 0;   // "progress"; 0 while unknown
    std::string text;         // "error": the reason
};

class DownloadEvents {
public:
    static constexpr const char* PROGRESS = "progress";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* COPIED = "copied";
    static constexpr const char* ERROR = "error";

    using Listener = std::function<void(const DownloadEvent&)>;

    explicit DownloadEvents(ContentDownload* download_) : download(download_) {}
    DownloadEvents(const DownloadEvents&) = delete;
    DownloadEvents& operator=(const DownloadEvents&) = delete;
    ~DownloadEvents() { *alive = false; }

    // Gives an id for RemoveEventListener.
    int AddEventListener(const std::string& type, Listener listener);
    void RemoveEventListener(int id);
    [[nodiscard]] bool HasEventListener(const std::string& type) const;
    // Sends the event to the listeners of its type that exist when sending starts and are still there when
    // their turn comes; the event's source becomes this dispatcher.
    void DispatchEvent(DownloadEvent event);

    ContentDownload* download;

private:
    struct Entry {
        int id;
        std::string type;
        Listener listener;
    };
    std::vector<Entry> listeners;
    int nextId = 1;
    // Lets a dispatch notice that a listener destroyed the download and with it this dispatcher.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
