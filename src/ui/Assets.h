#pragma once
// The asset package "Tessaric_assets.pak" installed next to the program: site logos (image pairs kept as byte
// items), view masks, the stereo badge and two hint pictures, looked up by name. The menu starts the load in
// its second frame; the file is read and its pictures decoded off the frame thread, and the load completes on
// it.
//
// The file: "TSQASSET", u32 LE version (1), u32 LE entry count; per entry a u16 LE name length, the name
// ([A-Za-z0-9_]), a u8 kind (0 byte item, 1 picture), a u64 LE offset and a u32 LE length; then the item
// data. The index is checked whole before any lookup: a package that fails any check is refused whole.

#include "platform/filesystem.h"
#include "platform/graphics2d.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Assets {
public:
    static constexpr const char* PACKAGE_FILE = "Tessaric_assets.pak";
    static constexpr std::string_view MAGIC = "TSQASSET";
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t MAX_ENTRIES = 4096;
    static constexpr size_t HEADER_SIZE = 16;
    // Name length, kind, offset and length around the name.
    static constexpr size_t ENTRY_FIXED_SIZE = 2 + 1 + 8 + 4;

    enum class Kind : uint8_t { BYTES = 0, PICTURE = 1 };

    struct Entry {
        std::string name;
        Kind kind = Kind::BYTES;
        uint64_t offset = 0;
        uint32_t length = 0;
    };
    struct Index {
        std::vector<Entry> entries;
        std::string error;  // why the package is refused; empty when it passed
        [[nodiscard]] bool Ok() const { return error.empty(); }
    };
    // Reads and checks the index of a whole package file.
    [[nodiscard]] static Index ReadIndex(std::string_view package);
    [[nodiscard]] static bool IsValidName(std::string_view name);

    struct PackageItem {
        std::string name;
        Kind kind = Kind::BYTES;
        std::string bytes;
    };
    // The package file of these items in this order (the packer writes it; tests make broken ones from it).
    // Gives none when an item breaks a rule the reader checks (name, count, size).
    [[nodiscard]] static std::optional<std::string> WritePackage(const std::vector<PackageItem>& items);

    // Starts loading the package from the application folder, once; `done` runs on the frame thread with
    // whether the package is there (also when a load already ran or is running: then when it ends).
    static void Load(std::function<void(bool loaded)> done = {});
    // The same checks and decodes on the calling thread, from the file's bytes (tools, fuzzing).
    [[nodiscard]] static bool LoadFromBytes(std::string_view package);
    [[nodiscard]] static bool IsLoaded() { return state.loaded; }

    // A new copy of the picture item with that name; none when there is no such item, it is a byte item, or
    // its picture did not decode.
    [[nodiscard]] static std::optional<platform::Bitmap> GetBitmap(std::string_view name);
    // The byte item with that name as the package holds it; none for a missing name or a picture item.
    [[nodiscard]] static std::optional<std::string_view> GetByteArrayAsset(std::string_view name);
    // A copy of the byte item, read from its start (numbers in it are little-endian), that the caller may
    // change in place (the site-data reader descrambles logos so).
    [[nodiscard]] static std::optional<std::string> GetByteArray(std::string_view name);

    struct Item {
        Kind kind = Kind::BYTES;
        std::string bytes;                        // byte items
        std::optional<platform::Bitmap> picture;  // picture items that decoded
    };
    struct State {
        bool loadStarted = false;
        bool loaded = false;
        bool finished = false;  // the load ended, loaded or not
        std::map<std::string, Item, std::less<>> items;
        std::vector<std::function<void(bool)>> waiting;
        uint64_t loadId = 0;  // results of an earlier load (before a Reset) are dropped
        int pendingDecodes = 0;
        void Reset() { *this = State{}; }
    };
    static State state;

private:
    // Takes the items of a checked package; picture items are decoded by the caller.
    static void TakeItems(std::string_view package, const Index& index);
    static void Finish(bool loaded);
    static void OnPackageRead(uint64_t loadId, platform::fs::ReadResult&& read);
};

inline Assets::State Assets::state;
