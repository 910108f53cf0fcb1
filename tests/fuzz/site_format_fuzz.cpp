// Fuzz target of the site format's readers of outside bytes: the image pair of logo and badge files and asset
// blocks, the little-endian reader as the header parse uses it, and the code pages of titles and map names.
// The first byte picks the code page; the rest is read every way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "streaming/SiteFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto page = static_cast<SiteFormat::CodePage>(data[0] % 3);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const SiteFormat::ImagePair pair = SiteFormat::DecodeImagePair(bytes);
    if (pair.pictures.size() > 2 || (pair.pictures.size() < 2 && pair.error.empty())) __builtin_trap();

    // Length-prefixed texts, read the way the header reads titles.
    LittleEndianReader reader(bytes);
    while (reader.Remaining() > 0) {
        const std::optional<int8_t> length = reader.ReadInt8();
        if (!length || *length < 0) continue;
        const std::optional<std::string_view> text = reader.ReadBytes(*length);
        if (!text) break;
        std::string copy(*text);
        SiteFormat::ScrambleTitle(copy);
        const SiteFormat::DecodedText decoded = SiteFormat::DecodeText(page, copy);
        // Text without undefined bytes encodes back to the same bytes.
        if (decoded.undefinedBytes == 0 && SiteFormat::EncodeText(page, decoded.utf8) != copy)
            __builtin_trap();
    }
    (void)SiteFormat::EncodeText(page, bytes);
    (void)SiteFormat::IsSafeMapName(bytes);
    return 0;
}
