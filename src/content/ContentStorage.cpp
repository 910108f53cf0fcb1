#include "content/ContentStorage.h"

ContentStorage::State ContentStorage::state;

// Neutral bodies until the storage places are built.

void ContentStorage::InitStorageDirs() {}

std::optional<std::filesystem::path> ContentStorage::MakeDirectory(std::string_view) { return std::nullopt; }

std::optional<std::filesystem::path> ContentStorage::GetSettingsFile() { return std::nullopt; }

std::optional<std::filesystem::path> ContentStorage::ResolveContentFile(std::string_view, double, bool) {
    return std::nullopt;
}

double ContentStorage::GetFreeSpace() { return 0; }

std::vector<std::string> ContentStorage::ListDownloadedSites() { return {}; }
