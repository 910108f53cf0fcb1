// Fuzz target of the settings file reader: arbitrary bytes as "localUrls", read with all state fresh. Its
// property: read -> write -> read -> write gives the same text twice, so what the writer produces always
// reads back as itself, whatever the file held.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "SettingsOwners.h"
#include "platform/filesystem.h"
#include "platform/log.h"

namespace {

std::filesystem::path root;

void RemoveRoot() {
    std::error_code error;
    std::filesystem::remove_all(root, error);
}

// Every owner of a setting back to its start, with the profile codec and the menu rebuild kept quiet.
void FreshState() {
    ResetSettingsOwners();
    CardboardParams::codecCalls.readPhoneProfile = [] { return false; };
    CardboardParams::codecCalls.parseProfileUrl = [](const std::string&) { return false; };
    CardboardParams::codecCalls.addScannedViewer = [](bool) { return false; };
    ViewerConfig::calls.rebuildViewerItems = [](bool) {};
    ViewerConfig::calls.dropTransientViews = [] {};
    platform::ClearLog();
}

// A plain write: the fuzz loop needs no fsync.
void Put(std::string_view bytes) {
    const auto path = Catalogue::SettingsFilePath();
    if (!path) __builtin_trap();
    std::FILE* file = std::fopen(path->c_str(), "wb");
    if (file == nullptr) __builtin_trap();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) __builtin_trap();
    std::fclose(file);
}

std::string ReadThenText(std::string_view bytes) {
    FreshState();
    Put(bytes);
    Catalogue::ReadSettingsFile();
    if (!Catalogue::state.downloadedSites) __builtin_trap();  // an existing file is always read
    return Catalogue::SettingsFileText();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/tessaric-settings-fuzz.XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    root = folder;
    std::atexit(RemoveRoot);
    platform::fs::RootOptions roots;
    roots.dataDir = (root / "app").string();
    roots.storageDir = (root / "storage").string();
    if (platform::fs::ConfigureRoots(roots)) std::abort();
    std::filesystem::create_directories(root / "storage");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string first = ReadThenText(bytes);
    const std::string second = ReadThenText(first);
    if (second != first) __builtin_trap();
    FreshState();
    return 0;
}
