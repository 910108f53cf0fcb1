#include "viewer/CardboardParams.h"

#include "platform/log.h"

namespace {

// Until the profile codec is built, its operations read, parse, add and save nothing.
bool CodecStandIn() {
    if (!CardboardParams::state.standInLogged) {
        CardboardParams::state.standInLogged = true;
        Log("CardboardParams: profile codec not built; profiles are neither read nor written");
    }
    return false;
}

}  // namespace

bool CardboardParams::ReadPhoneProfile() {
    return state.codecCalls.readPhoneProfile ? state.codecCalls.readPhoneProfile() : CodecStandIn();
}

bool CardboardParams::ParseProfileUrl(const std::string& url) {
    return state.codecCalls.parseProfileUrl ? state.codecCalls.parseProfileUrl(url) : CodecStandIn();
}

bool CardboardParams::AddScannedViewer(bool atFront) {
    return state.codecCalls.addScannedViewer ? state.codecCalls.addScannedViewer(atFront) : CodecStandIn();
}

bool CardboardParams::SavePhoneProfile() {
    return state.codecCalls.savePhoneProfile ? state.codecCalls.savePhoneProfile() : CodecStandIn();
}
