// libFuzzer target: the asset package reader on arbitrary file contents. Seeds: assets_seeds/ (packages made
// by asset-pack).
#include "AssetsFuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunAssetsFuzzInput(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
