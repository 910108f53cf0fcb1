// The phone's profile: the sensor extension's profile URL, the shared file that the phone's VR apps read and
// write, and one file in the stored form. The shared file's Android paths are kept whole and stand under the
// device storage root; nothing outside it is read or written.
#include "viewer/CardboardParams.h"

#include "platform/device_extension.h"
#include "platform/filesystem.h"
#include "platform/log.h"

#include <system_error>

namespace {

using CP = CardboardParams;
namespace fs = platform::fs;

struct SharedFile {
    std::filesystem::path path;
    std::string error;  // why no path could be chosen; empty when chosen
};

std::optional<std::filesystem::path> UnderDeviceRoot(std::string_view androidPath) {
    return fs::Resolve(fs::Root::Device, androidPath.substr(1));
}

// The first of the first three paths that exists, else the fourth.
SharedFile ChooseSharedFile() {
    if (!fs::HasRoot(fs::Root::Device)) return {{}, "no device storage"};
    for (std::string_view candidate : {CP::CARDBOARD_PATH_1, CP::CARDBOARD_PATH_2, CP::CARDBOARD_PATH_3}) {
        const std::optional<std::filesystem::path> path = UnderDeviceRoot(candidate);
        if (!path) return {{}, "refused path " + std::string(candidate)};
        std::error_code error;
        const bool exists = std::filesystem::exists(*path, error);
        if (error) return {{}, error.message()};
        if (exists) return {*path, {}};
    }
    const std::optional<std::filesystem::path> last = UnderDeviceRoot(CP::CARDBOARD_PATH_4);
    if (!last) return {{}, "refused path " + std::string(CP::CARDBOARD_PATH_4)};
    return {*last, {}};
}

// A profile is about 150 bytes: a larger file is refused before it is read.
std::optional<std::string> TooLarge(const std::filesystem::path& file) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > CP::MAX_PROFILE_FILE_BYTES) {
        return "the file holds " + std::to_string(size) + " bytes, more than a profile can";
    }
    return std::nullopt;
}

enum class ProfileWrite { NotEncoded, Failed, Written };

ProfileWrite WriteStoredProfile(const std::filesystem::path& file) {
    const std::vector<uint8_t> payload = CP::EncodeProfile();
    if (payload.empty()) return ProfileWrite::NotEncoded;
    CP::lastEncodedParams = CP::EncodeProfileUrl(payload, false);
    const std::vector<uint8_t> stored = CP::StoredForm(payload);
    const fs::WriteResult written =
        fs::WriteFile(file, std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size()));
    if (!written.Ok()) {
        Log("Unable to write cardboard file: ", written.message);
        return ProfileWrite::Failed;
    }
    return ProfileWrite::Written;
}

}  // namespace

bool CardboardParams::ReadPhoneProfile() {
    if (codecCalls.readPhoneProfile) return codecCalls.readPhoneProfile();
    if (phoneParamsChecked) return false;
    phoneParamsChecked = true;
    const std::string url = platform::Gyroscope::GetViewerParams();
    if (!url.empty()) {
        Log("Google VR Params: Found");
        if (ParseProfileUrl(url)) return true;
    } else {
        Log("Google VR Params: None, skipping");
    }
    const SharedFile shared = ChooseSharedFile();
    if (!shared.error.empty()) {
        Log("Unable to read resolve path of the cardboard file: ", shared.error);
        return false;
    }
    return ReadProfileFile(shared.path);
}

bool CardboardParams::ReadProfileFile(const std::filesystem::path& file) {
    if (const std::optional<std::string> tooLarge = TooLarge(file)) {
        Log("Unable to read cardboard file: ", *tooLarge);
        return false;
    }
    const fs::ReadResult read = fs::ReadFile(file);
    if (!read.Ok()) {
        Log("Unable to read cardboard file: ", read.message);
        return false;
    }
    if (read.bytes.size() > MAX_PROFILE_FILE_BYTES) {
        Log("Unable to read cardboard file: ", "the file grew past the size of a profile");
        return false;
    }
    paramsValid = false;
    std::string error;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(read.bytes.data()),
                                         read.bytes.size());
    if (!DecodeProfile(bytes, &error)) {
        Log("Unable to read cardboard file: ", error);
        return false;
    }
    return true;
}

bool CardboardParams::WriteProfileFile(const std::filesystem::path& file) {
    return WriteStoredProfile(file) == ProfileWrite::Written;
}

bool CardboardParams::SavePhoneProfile() {
    if (codecCalls.savePhoneProfile) return codecCalls.savePhoneProfile();
    // A profile with the system's own values never reaches the phone.
    if (hasOwnExtensions || !paramsValid) return false;
    const SharedFile shared = ChooseSharedFile();
    if (!shared.error.empty()) {
        Log("Unable to resolve path for the cardboard file: ", shared.error);
        return false;
    }
    const ProfileWrite write = WriteStoredProfile(shared.path);
    // The phone hears of the profile also when its file could not be written.
    if (write != ProfileWrite::NotEncoded) platform::Gyroscope::SetViewerParams(lastEncodedParams);
    return write == ProfileWrite::Written;
}
