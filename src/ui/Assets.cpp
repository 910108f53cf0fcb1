/*
 * Loads one package file into a shared static state and answers lookups from it by name. Load
 * queues its callback and starts a single background read; OnPackageRead then checks the index,
 * copies the items out and submits the pictures for decoding, and the last result calls Finish,
 * which runs the queued callbacks. LoadFromBytes does the same work synchronously after a Reset.
 * Lookups give nothing until Finish has marked the state loaded. The state has no lock, so it must
 * be used from one thread at a time.
 */
#include "ui/Assets.h"

#include "platform/file_read_async.h"
#include "platform/image_decoder.h"
#include "platform/log.h"
#include "streaming/SiteFormat.h"

#include <set>
#include <span>

namespace {

// Unsigned little-endian fields of the index over the site format's reader; none past the end.
std::optional<uint64_t> ReadUnsigned(LittleEndianReader& reader, size_t width) {
    const auto bytes = reader.ReadBytes(static_cast<int64_t>(width));
    if (!bytes) return std::nullopt;
    uint64_t value = 0;
    // Byte i lands at bit 8 * i, so the bytes 0x34 0x12 read as 0x1234. The inner cast to uint8_t
    // keeps a char of 0x80 or above from being sign-extended over the higher bytes.
    for (size_t i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(static_cast<uint8_t>((*bytes)[i])) << (8 * i);
    return value;
}

// Writes the low width bytes, lowest first, as ReadUnsigned expects them. Higher bits are dropped
// silently, so WritePackage checks the name and item sizes beforehand.
void Append(std::string& out, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Never reset, so that a load started before a Reset cannot complete into the state after it.
uint64_t nextLoadId = 1;

std::span<const uint8_t> AsBytes(std::string_view bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// An Index counts as refused when its error is non-empty, so the reason must never be empty.
Assets::Index Refuse(std::string reason) {
    Assets::Index refused;
    refused.error = std::move(reason);
    return refused;
}

}  // namespace

bool Assets::IsValidName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool valid =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!valid) return false;
    }
    return true;
}

Assets::Index Assets::ReadIndex(std::string_view package) {
    if (package.size() < MAGIC.size() || package.substr(0, MAGIC.size()) != MAGIC) return Refuse("bad magic");
    LittleEndianReader reader(package, MAGIC.size());
    const auto version = ReadUnsigned(reader, 4);
    const auto count = ReadUnsigned(reader, 4);
    if (!version || !count) return Refuse("truncated header");
    if (*version != VERSION) return Refuse("unsupported version " + std::to_string(*version));
    if (*count > MAX_ENTRIES) return Refuse("too many entries (" + std::to_string(*count) + ")");

    Index index;
    for (uint64_t i = 0; i < *count; ++i) {
        // Each field is read only if the one before it was there, so testing length alone detects
        // a cut anywhere in the entry.
        const auto nameLength = ReadUnsigned(reader, 2);
        const auto name = nameLength ? reader.ReadBytes(static_cast<int64_t>(*nameLength)) : std::nullopt;
        const auto kind = name ? ReadUnsigned(reader, 1) : std::nullopt;
        const auto offset = kind ? ReadUnsigned(reader, 8) : std::nullopt;
        const auto length = offset ? ReadUnsigned(reader, 4) : std::nullopt;
        if (!length) return Refuse("truncated index at entry " + std::to_string(i));
        Entry entry;
        entry.name = std::string(*name);
        // The name is checked before the later messages quote it, and the kind before its cast, so
        // entry.kind can hold only BYTES or PICTURE.
        if (!IsValidName(entry.name)) return Refuse("malformed name at entry " + std::to_string(i));
        if (*kind > static_cast<uint64_t>(Kind::PICTURE)) {
            return Refuse("unknown kind " + std::to_string(*kind) + " of " + entry.name);
        }
        entry.kind = static_cast<Kind>(*kind);
        entry.offset = *offset;
        entry.length = static_cast<uint32_t>(*length);
        index.entries.push_back(std::move(entry));
    }
    // This is a separate pass because the set holds views into the entries' own strings, which may
    // move while the vector still grows. In a 100-byte package, offset 90 with length 10 passes
    // and length 11 is refused.
    std::set<std::string_view> names;
    for (const Entry& entry : index.entries) {
        // offset + length could wrap: compare each against what is left instead.
        if (entry.offset > package.size() || entry.length > package.size() - entry.offset) {
            return Refuse("item " + entry.name + " lies past the end");
        }
        if (!names.insert(entry.name).second) return Refuse("duplicate name " + entry.name);
    }
    return index;
}

std::optional<std::string> Assets::WritePackage(const std::vector<PackageItem>& items) {
    if (items.size() > MAX_ENTRIES) return std::nullopt;
    std::set<std::string_view> names;
    // Item data follows the whole index, so the name lengths must be summed before the first
    // offset can be written. For items "a" of 3 bytes and "bc" of 5, the data starts at 16 + (15 +
    // 1) + (15 + 2) = 49, and the offsets are 49 and 52.
    uint64_t dataStart = HEADER_SIZE;
    for (const PackageItem& item : items) {
        if (!IsValidName(item.name) || item.name.size() > UINT16_MAX || item.bytes.size() > UINT32_MAX ||
            !names.insert(item.name).second) {
            return std::nullopt;
        }
        dataStart += ENTRY_FIXED_SIZE + item.name.size();
    }
    std::string out(MAGIC);
    Append(out, VERSION, 4);
    Append(out, items.size(), 4);
    uint64_t offset = dataStart;
    for (const PackageItem& item : items) {
        Append(out, item.name.size(), 2);
        out += item.name;
        Append(out, static_cast<uint64_t>(item.kind), 1);
        Append(out, offset, 8);
        Append(out, item.bytes.size(), 4);
        offset += item.bytes.size();
    }
    for (const PackageItem& item : items) out += item.bytes;
    return out;
}

// Needs an index that ReadIndex passed for this same package, since the offsets are used as they
// are. The bytes are copied, so the package buffer may be released afterwards.
void Assets::TakeItems(std::string_view package, const Index& index) {
    state.items.clear();
    for (const Entry& entry : index.entries) {
        Item item;
        item.kind = entry.kind;
        item.bytes.assign(package.substr(entry.offset, entry.length));
        state.items.emplace(entry.name, std::move(item));
    }
}

void Assets::Finish(bool loaded) {
    state.loaded = loaded;
    state.finished = true;
    if (!loaded) state.items.clear();
    // The list is moved out first, so a callback that calls Load or resets the state does not
    // change the vector being walked. The flags are already set, so a Load made from a callback
    // answers at once.
    auto waiting = std::move(state.waiting);
    state.waiting.clear();
    for (auto& done : waiting) {
        if (done) done(loaded);
    }
}

void Assets::Load(std::function<void(bool loaded)> done) {
    // A finished load is not repeated, even a failed one: done gets the stored result before Load
    // returns. Only a Reset allows another read.
    if (state.finished) {
        if (done) done(state.loaded);
        return;
    }
    state.waiting.push_back(std::move(done));
    if (state.loadStarted) return;
    state.loadStarted = true;
    // Ids start at 1 and a reset state holds 0, so a read or decode from before a Reset no longer
    // matches and is ignored.
    state.loadId = nextLoadId++;
    const uint64_t loadId = state.loadId;
    platform::fs::ReadFileAsync(
        platform::fs::RootPath(platform::fs::Root::App) / PACKAGE_FILE,
        [loadId](platform::fs::ReadResult&& read) { OnPackageRead(loadId, std::move(read)); });
}

void Assets::OnPackageRead(uint64_t loadId, platform::fs::ReadResult&& read) {
    if (loadId != state.loadId) return;
    if (!read.Ok()) {
        const bool missing = read.error == platform::fs::IoError::NotFound;
        Log(std::string(missing ? "Assets: no package " : "Assets: cannot read ") + PACKAGE_FILE,
            read.message);
        Finish(false);
        return;
    }
    const Index index = ReadIndex(read.bytes);
    if (!index.Ok()) {
        Log("Assets: " + index.error);
        Finish(false);
        return;
    }
    TakeItems(read.bytes, index);
    read.bytes.clear();
    for (auto& [name, item] : state.items) {
        if (item.kind != Kind::PICTURE) continue;
        ++state.pendingDecodes;
        std::vector<uint8_t> bytes(item.bytes.begin(), item.bytes.end());
        item.bytes.clear();
        // The callback carries its own copy of the name and looks the item up again, rather than
        // keeping a reference into a map that a Reset clears.
        platform::ImageDecoder::Submit(
            std::move(bytes), [loadId, name = name](platform::DecodedImage&& result) {
                if (loadId != state.loadId) return;
                const auto found = state.items.find(name);
                if (found != state.items.end() && result.Ok()) {
                    found->second.picture = std::move(result.bitmap);
                } else {
                    // A picture that fails to decode does not fail the load: its item stays
                    // without a bitmap, and GetBitmap gives none for it.
                    Log("Assets: picture " + name + " does not decode", result.error);
                }
                if (--state.pendingDecodes == 0) Finish(true);
            });
    }
    // A package without pictures gets no decode callback, so the load has to finish here.
    if (state.pendingDecodes == 0) Finish(true);
}

bool Assets::LoadFromBytes(std::string_view package) {
    // Reset also puts loadId back to 0, so an asynchronous load still under way cannot write into
    // this result.
    state.Reset();
    state.loadStarted = true;
    const Index index = ReadIndex(package);
    if (!index.Ok()) {
        Log("Assets: " + index.error);
        Finish(false);
        return false;
    }
    TakeItems(package, index);
    for (auto& [name, item] : state.items) {
        if (item.kind != Kind::PICTURE) continue;
        platform::DecodedImage decoded = platform::DecodeImage(AsBytes(item.bytes));
        item.bytes.clear();
        if (decoded.Ok()) {
            item.picture = std::move(decoded.bitmap);
        } else {
            Log("Assets: picture " + name + " does not decode", decoded.error);
        }
    }
    Finish(true);
    return true;
}

std::optional<platform::Bitmap> Assets::GetBitmap(std::string_view name) {
    if (!state.loaded) return std::nullopt;
    const auto found = state.items.find(name);
    if (found == state.items.end() || !found->second.picture) return std::nullopt;
    return *found->second.picture;
}

// The view points into state.items and is valid only until those items are cleared, by a Reset or
// another LoadFromBytes. GetByteArray gives a copy that outlives them.
std::optional<std::string_view> Assets::GetByteArrayAsset(std::string_view name) {
    if (!state.loaded) return std::nullopt;
    const auto found = state.items.find(name);
    if (found == state.items.end() || found->second.kind != Kind::BYTES) return std::nullopt;
    return std::string_view(found->second.bytes);
}

std::optional<std::string> Assets::GetByteArray(std::string_view name) {
    const auto item = GetByteArrayAsset(name);
    if (!item) return std::nullopt;
    return std::string(*item);
}
