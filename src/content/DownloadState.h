#pragma once
// The states of a site visit's data stream (`siteStreamState` of the viewer), set by the visit's file requests
// and read by the load indicator and the batch download. Their own scope keeps them apart from the hotspot
// flight's states, which share the name IDLE.

#include <string_view>

struct DownloadState {
    static constexpr std::string_view IDLE = "IDLE";
    static constexpr std::string_view ERROR_READ = "ERROR_READ";
    static constexpr std::string_view ERROR_SERVER = "ERROR_SERVER";
};
