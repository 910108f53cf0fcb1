#include "ui/Assets.h"

#include "platform/log.h"
#include "streaming/SiteFormat.h"

#include <set>

namespace {

// Unsigned little-endian fields of the index over the site format's reader; none past the end.
std::optional<uint64_t> ReadUnsigned(LittleEndianReader& reader, size_t width) {
    const auto bytes = reader.ReadBytes(static_cast<int64_t>(width));
    if (!bytes) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(static_cast<uint8_t>((*bytes)[i])) << (8 * i);
    return value;
}

void Append(std::string& out, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

Assets::Index Refuse(std::string reason) {
    Assets::Index refused;
    refused.error = std::move(reason);
    return refused;
}

}  // namespace

bool Assets::IsValidName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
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
        const auto nameLength = ReadUnsigned(reader, 2);
        const auto name = nameLength ? reader.ReadBytes(static_cast<int64_t>(*nameLength)) : std::nullopt;
        const auto kind = name ? ReadUnsigned(reader, 1) : std::nullopt;
        const auto offset = kind ? ReadUnsigned(reader, 8) : std::nullopt;
        const auto length = offset ? ReadUnsigned(reader, 4) : std::nullopt;
        if (!length) return Refuse("truncated index at entry " + std::to_string(i));
        Entry entry;
        entry.name = std::string(*name);
        if (!IsValidName(entry.name)) return Refuse("malformed name at entry " + std::to_string(i));
        if (*kind > static_cast<uint64_t>(Kind::PICTURE)) {
            return Refuse("unknown kind " + std::to_string(*kind) + " of " + entry.name);
        }
        entry.kind = static_cast<Kind>(*kind);
        entry.offset = *offset;
        entry.length = static_cast<uint32_t>(*length);
        index.entries.push_back(std::move(entry));
    }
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
