// Shows, writes and converts viewer profiles with the app's own codec, so that tests and reviewers can make
// shared-file fixtures and read what a file or a code holds. Nothing else is written and no dialog is shown.
//
//   viewer-profile show URL|FILE   every field, the own values, the flags and the bare text
//   viewer-profile write URL OUT   the stored form of the URL's profile, as the phone's shared file holds it
//   viewer-profile url FILE        the profile URL of a stored file
//
// Exit status: 0 done, 1 a profile that cannot be read or written, 2 a bad command line.

#include "platform/filesystem.h"
#include "platform/log.h"
#include "ui/Localizer.h"
#include "viewer/CardboardParams.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using CP = CardboardParams;

int Usage() {
    std::fprintf(stderr, "usage: viewer-profile show URL|FILE | write URL OUT | url FILE\n");
    return 2;
}

bool IsUrl(std::string_view argument) {
    return argument.find("://") != std::string_view::npos || argument.starts_with("http");
}

// A float field as the message carries it, in its shortest form.
std::string Number(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<float>(value));
    return std::string(text, result.ptr);
}

std::string List(const std::vector<double>& values) {
    std::string text;
    for (double value : values) text += (text.empty() ? "" : ", ") + Number(value);
    return text.empty() ? "(none)" : text;
}

const char* Flag(bool value) {
    return value ? "true" : "false";
}

// The payload of a profile URL, decoded into the fields; none (and the reason printed) when it is refused.
std::optional<std::vector<uint8_t>> FromUrl(const std::string& url) {
    const CP::UrlCheck check = CP::CheckProfileUrl(url);
    if (!check.message.empty()) {
        std::fprintf(stderr, "viewer-profile: %s\n", Localizer::Translate(check.message).c_str());
        return std::nullopt;
    }
    std::string error;
    if (!CP::DecodeProfile(CP::StoredForm(check.payload), &error)) {
        std::fprintf(stderr, "viewer-profile: %s\n", error.c_str());
        return std::nullopt;
    }
    return check.payload;
}

// The payload of a stored file, read as the app reads the shared file; its reasons go to the log on stderr.
std::optional<std::vector<uint8_t>> FromFile(const std::string& path) {
    if (!CP::ReadProfileFile(path)) return std::nullopt;
    const platform::fs::ReadResult read = platform::fs::ReadFile(std::filesystem::path(path));
    return std::vector<uint8_t>(read.bytes.begin() + CP::STORED_FORM_HEADER_BYTES, read.bytes.end());
}

void Show() {
    std::printf("vendor: %s\n", CP::vendor.c_str());
    std::printf("model: %s\n", CP::model ? CP::model->c_str() : "(unset)");
    std::printf("screenToLensDistance: %s\n", Number(CP::screenToLensDistance).c_str());
    std::printf("interLensDistance: %s\n", Number(CP::interLensDistance).c_str());
    std::printf("leftEyeFovAngles: %s\n", List(CP::leftEyeFovAngles).c_str());
    std::printf("trayToLensDistance: %s\n", Number(CP::trayToLensDistance).c_str());
    std::printf("distortionCoefficients: %s\n", List(CP::distortionCoefficients).c_str());
    std::printf("hasMagnet: %s\n", Flag(CP::hasMagnet));
    std::printf("verticalAlignment: %d\n", CP::verticalAlignment);
    std::printf("primaryButton: %d\n", CP::primaryButton);
    const std::pair<const char*, double> own[] = {
        {"lensRadius", CP::lensRadius},
        {"chromaBlueScale", CP::chromaBlueScale},
        {"chromaRedScale", CP::chromaRedScale},
        {"verticalCenterMax", CP::verticalCenterMax},
        {"viewWidthMax", CP::viewWidthMax},
        {"viewHeightMax", CP::viewHeightMax},
        {"circularVignette", CP::circularVignette},
        {"stereoVignette", CP::stereoVignette},
    };
    for (const auto& [name, value] : own) std::printf("%s: %s\n", name, Number(value).c_str());
    std::printf("noVignetteMax: %s\n", Flag(CP::noVignetteMax));
    std::printf("showSplit: %s\n", Flag(CP::showSplit));
    std::printf("showSplitLine: %s\n", Flag(CP::showSplitLine));
    std::printf("hasOwnExtensions: %s\n", Flag(CP::hasOwnExtensions));
    std::printf("paramsValid: %s\n", Flag(CP::paramsValid));
    std::printf("foreignParams: %s\n", Flag(CP::foreignParams));
    // The text the app lists the profile under (encoding names an unset model "none").
    std::printf("text: %s\n", CP::EncodeProfileUrl(CP::EncodeProfile(), true).c_str());
}

bool Write(const std::vector<uint8_t>& payload, const std::string& out) {
    const std::vector<uint8_t> stored = CP::StoredForm(payload);
    const platform::fs::WriteResult written = platform::fs::WriteFile(
        std::filesystem::path(out),
        std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size()));
    if (!written.Ok())
        std::fprintf(stderr, "viewer-profile: cannot write %s: %s\n", out.c_str(), written.message.c_str());
    return written.Ok();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    platform::SetLogToStderr(true);
    if (args.size() == 2 && args[0] == "show") {
        const auto payload = IsUrl(args[1]) ? FromUrl(args[1]) : FromFile(args[1]);
        if (!payload) return 1;
        Show();
        return 0;
    }
    if (args.size() == 3 && args[0] == "write") {
        const auto payload = FromUrl(args[1]);
        return payload && Write(*payload, args[2]) ? 0 : 1;
    }
    if (args.size() == 2 && args[0] == "url") {
        const auto payload = FromFile(args[1]);
        if (!payload) return 1;
        std::printf("%s\n", CP::EncodeProfileUrl(*payload, false).c_str());
        return 0;
    }
    return Usage();
}
