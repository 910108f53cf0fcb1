#include "ui/Assets.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

void Put(std::string& bytes, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Two byte items, "FIRST" (entry 0 at 16) and "OTHER".
std::string SmallPackage() {
    auto package = Assets::WritePackage({{"FIRST", Assets::Kind::BYTES, "0123456789"},
                                         {"OTHER", Assets::Kind::BYTES, "abc"}});
    EXPECT_TRUE(package.has_value());
    return package.value_or("");
}

constexpr size_t FIRST_NAME_LENGTH_AT = 16;
constexpr size_t FIRST_KIND_AT = 18 + 5;
constexpr size_t FIRST_OFFSET_AT = FIRST_KIND_AT + 1;
constexpr size_t FIRST_LENGTH_AT = FIRST_OFFSET_AT + 8;
constexpr size_t SECOND_NAME_AT = FIRST_LENGTH_AT + 4 + 2;

TEST(AssetsIndexTest, WrittenPackageReadsBackInOrder) {
    const std::string package = SmallPackage();
    const Assets::Index index = Assets::ReadIndex(package);
    ASSERT_TRUE(index.Ok()) << index.error;
    ASSERT_EQ(index.entries.size(), 2u);
    EXPECT_EQ(index.entries[0].name, "FIRST");
    EXPECT_EQ(package.substr(index.entries[0].offset, index.entries[0].length), "0123456789");
    EXPECT_EQ(index.entries[1].name, "OTHER");
    EXPECT_EQ(package.substr(index.entries[1].offset, index.entries[1].length), "abc");
    EXPECT_EQ(index.entries[1].offset + index.entries[1].length, package.size());

    EXPECT_TRUE(Assets::ReadIndex(*Assets::WritePackage({})).Ok());  // an empty package is a package
    EXPECT_FALSE(Assets::WritePackage({{"A", Assets::Kind::BYTES, ""}, {"A", Assets::Kind::BYTES, ""}}));
    EXPECT_FALSE(Assets::WritePackage({{"BAD NAME", Assets::Kind::BYTES, ""}}));
}

TEST(AssetsIndexTest, CorruptPackagesAreRefusedWhole) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> corrupt;
        const char* reason;
    };
    const std::string good = SmallPackage();
    const std::vector<Case> cases = {
        {"empty file", [](std::string& p) { p.clear(); }, "bad magic"},
        {"bad magic", [](std::string& p) { p[0] = 'X'; }, "bad magic"},
        {"version 2", [](std::string& p) { Put(p, 8, 2, 4); }, "unsupported version 2"},
        {"cut in the header", [](std::string& p) { p.resize(10); }, "truncated header"},
        {"cut after the header", [](std::string& p) { p.resize(16); }, "truncated index at entry 0"},
        {"cut in a name", [](std::string& p) { p.resize(20); }, "truncated index at entry 0"},
        {"cut in an offset", [](std::string& p) { p.resize(FIRST_OFFSET_AT + 3); }, "truncated index at entry 0"},
        {"cut in the second entry", [](std::string& p) { p.resize(SECOND_NAME_AT + 2); },
         "truncated index at entry 1"},
        {"cut in the data", [](std::string& p) { p.pop_back(); }, "item OTHER lies past the end"},
        {"offset past the end", [](std::string& p) { Put(p, FIRST_OFFSET_AT, p.size() + 1, 8); },
         "item FIRST lies past the end"},
        {"length past the end", [](std::string& p) { Put(p, FIRST_LENGTH_AT, p.size(), 4); },
         "item FIRST lies past the end"},
        {"offset that overflows", [](std::string& p) { Put(p, FIRST_OFFSET_AT, UINT64_MAX - 3, 8); },
         "item FIRST lies past the end"},
        {"duplicate name", [](std::string& p) { p.replace(SECOND_NAME_AT, 5, "FIRST"); }, "duplicate name FIRST"},
        {"malformed name", [](std::string& p) { p[18] = '-'; }, "malformed name at entry 0"},
        {"empty name", [](std::string& p) { Put(p, FIRST_NAME_LENGTH_AT, 0, 2); }, "malformed name at entry 0"},
        {"unknown kind", [](std::string& p) { p[FIRST_KIND_AT] = 7; }, "unknown kind 7 of FIRST"},
        {"4097 entries", [](std::string& p) { Put(p, 12, 4097, 4); }, "too many entries (4097)"},
        {"huge count", [](std::string& p) { Put(p, 12, UINT32_MAX, 4); }, "too many entries (4294967295)"},
    };
    for (const Case& c : cases) {
        std::string package = good;
        c.corrupt(package);
        const Assets::Index index = Assets::ReadIndex(package);
        EXPECT_EQ(index.error, c.reason) << c.what;
        EXPECT_TRUE(index.entries.empty()) << c.what;
    }
}

}  // namespace
