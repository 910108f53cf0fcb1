#pragma once
// One input of the asset package reader's fuzz target: the whole load from the file's bytes (index checks,
// item copies, picture decodes) and every lookup of what it loaded. The gcc test build replays the seeds
// through the same function.

#include "ui/Assets.h"

#include <string>
#include <string_view>
#include <vector>

inline void RunAssetsFuzzInput(std::string_view package) {
    Assets::state.Reset();
    if (Assets::LoadFromBytes(package)) {
        std::vector<std::string> names;
        for (const auto& [name, item] : Assets::state.items) names.push_back(name);
        for (const std::string& name : names) {
            (void)Assets::GetBitmap(name);
            (void)Assets::GetByteArray(name);
        }
    }
    Assets::state.Reset();
}
