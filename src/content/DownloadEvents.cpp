/*
 * Keeps the listeners in one list under rising ids and sends an event by noting the matching ids
 * first, then looking each up again at its turn. A listener added meanwhile waits for the next
 * event.
 */
#include "content/DownloadEvents.h"

#include <algorithm>

int DownloadEvents::AddEventListener(const std::string& type, Listener listener) {
    const int id = nextId++;
    listeners.push_back({id, type, std::move(listener)});
    return id;
}

void DownloadEvents::RemoveEventListener(int id) {
    std::erase_if(listeners, [id](const Entry& entry) { return entry.id == id; });
}

bool DownloadEvents::HasEventListener(const std::string& type) const {
    return std::any_of(listeners.begin(), listeners.end(),
                       [&](const Entry& entry) { return entry.type == type; });
}

void DownloadEvents::DispatchEvent(DownloadEvent event) {
    event.source = this;
    // Ids, not references: a listener may change the list (or drop the download) while the event is sent.
    std::vector<int> ids;
    for (const Entry& entry : listeners) {
        if (entry.type == event.type) ids.push_back(entry.id);
    }
    // The copied flag outlives this object, whose destructor sets it to false; it is checked
    // before each turn because the list is gone once a listener has destroyed the dispatcher.
    const std::shared_ptr<bool> stillAlive = alive;
    for (const int id : ids) {
        if (!*stillAlive) return;
        const auto found = std::find_if(listeners.begin(), listeners.end(),
                                        [id](const Entry& entry) { return entry.id == id; });
        if (found == listeners.end()) continue;
        Listener listener = found->listener;  // a copy survives its own removal
        listener(event);
    }
}
