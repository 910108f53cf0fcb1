#include "viewer/CardboardParams.h"

#include "platform/log.h"

namespace {

// Until the profile codec is built, its operations read, parse, add and save nothing.
bool CodecStandIn() {
    if (!CardboardParams::standInLogged) {
        CardboardParams::standInLogged = true;
        Log("CardboardParams: profile codec not built; profiles are neither read nor written");
    }
    return false;
}

}  // namespace

bool CardboardParams::ReadPhoneProfile() {
    return codecCalls.readPhoneProfile ? codecCalls.readPhoneProfile() : CodecStandIn();
}

bool CardboardParams::ParseProfileUrl(const std::string& url) {
    return codecCalls.parseProfileUrl ? codecCalls.parseProfileUrl(url) : CodecStandIn();
}

bool CardboardParams::AddScannedViewer(bool atFront) {
    return codecCalls.addScannedViewer ? codecCalls.addScannedViewer(atFront) : CodecStandIn();
}

bool CardboardParams::SavePhoneProfile() {
    return codecCalls.savePhoneProfile ? codecCalls.savePhoneProfile() : CodecStandIn();
}
