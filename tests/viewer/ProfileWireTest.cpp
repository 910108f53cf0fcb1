// The wire primitives of the profile message and the base64url text of profile URLs, on hand-written bytes.
#include "ProfileFixture.h"

#include <optional>
#include <random>

namespace {

using CP = CardboardParams;
using Bytes = std::vector<uint8_t>;

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

// Takes the first vector by value, so the append changes a copy and a shared constant such as
// eight can serve several cases.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ProfileWireTest, Varints) {
    struct Case {
        Bytes bytes;
        std::optional<int32_t> value;  // none: the error
        std::string_view error;
        size_t position;  // where the reader stands afterwards
    };
    // This is -2 sign-extended to 64 bits: nine bytes of seven bits and one last bit make 9 * 7 +
    // 1 = 64. The reader has to consume all ten bytes although the value is settled by the fifth,
    // or the rest would be taken for the next field.
    const Bytes tenBytesMinusTwo{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    const Case cases[] = {
        {{0x00}, 0, {}, 1},
        {{0x7F, 0x55}, 127, {}, 1},
        {{0xAC, 0x02}, 300, {}, 2},
        {{0xFF, 0xFF, 0x03}, 65535, {}, 3},
        {{0x80, 0x80, 0x80, 0x01}, 1 << 21, {}, 4},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 0x7FFFFFFF, {}, 5},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, -1, {}, 5},
        {tenBytesMinusTwo, -2, {}, 10},  // a negative int as other writers put it: only the low 32 bits count
        {Concat(Bytes(10, 0xFF), {0x01}), std::nullopt, CP::MALFORMED_VARINT, 10},
        {{0x80}, std::nullopt, CP::TRUNCATED_MESSAGE, 1},
        {{}, std::nullopt, CP::TRUNCATED_MESSAGE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        ProtoReader reader(c.bytes);
        EXPECT_EQ(CP::ProtoReadVarint32(reader), c.value);
        // An empty error stands for success, so this line also proves that a good varint leaves
        // the error unset.
        EXPECT_EQ(reader.error, c.error);
        EXPECT_EQ(reader.position, c.position);
    }

    // A failed reader reads nothing more.
    const Bytes more{0x80, 0x01};
    // The bytes hold a valid varint, 128, so the empty result below can come only from the error
    // set beforehand.
    ProtoReader failed(more);
    failed.error = "earlier";
    EXPECT_EQ(CP::ProtoReadInt32(failed), std::nullopt);
    EXPECT_EQ(failed.position, 0u);
}

TEST(ProfileWireTest, StringsAndFixed32) {
    struct Case {
        Bytes bytes;
        std::optional<std::string> text;
        std::string_view error;
    };
    // FF FF FF FF 0F reads as -1 and is refused as a size, while FF FF FF FF 07 is 0x7FFFFFFF,
    // positive but far beyond the data. In the last case 0xC3 opens a two-byte sequence that 'b'
    // cannot continue, so 'b' survives. Its expected literal is split before "b" because a hex
    // escape would swallow that letter as another digit.
    const Case cases[] = {
        {{0x03, 'a', 'b', 'c', 'd'}, "abc", {}},
        {{0x00}, "", {}},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'}, std::nullopt, CP::NEGATIVE_SIZE},
        {{0x05, 'a', 'b'}, std::nullopt, CP::TRUNCATED_MESSAGE},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x07},
         std::nullopt,
         CP::TRUNCATED_MESSAGE},  // the largest length, no bytes
        {{0x04, 'a', 0xFF, 0xC3, 'b'},
         "a\xEF\xBF\xBD\xEF\xBF\xBD"
         "b",
         {}},  // each bad sequence becomes U+FFFD
    };
    for (const Case& c : cases) {
        ProtoReader reader(c.bytes);
        EXPECT_EQ(CP::ProtoReadString(reader), c.text);
        EXPECT_EQ(reader.error, c.error);
    }

    // Seven bytes hold one little-endian value and a rest of three. The failed second read must
    // leave the position at 4.
    const Bytes fixed{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    ProtoReader reader(fixed);
    EXPECT_EQ(CP::ProtoReadFixed32(reader), 0x04030201u);
    EXPECT_EQ(CP::ProtoReadFixed32(reader), std::nullopt) << "three bytes left";
    EXPECT_EQ(reader.error, CP::TRUNCATED_MESSAGE);
    EXPECT_EQ(reader.position, 4u);
}

TEST(ProfileWireTest, SkippingFields) {
    struct Case {
        const char* what;
        // The tag counts as already read, so bytes starts with the field's content. A tag is the
        // field number times 8 plus the wire type: 8 to 15 are field 1 with wire types 0 to 7.
        int32_t tag;
        Bytes bytes;
        // False only for an end-group tag. A failed skip still returns true, so a caller has to
        // look at the reader's error as well.
        bool result;
        size_t position;
        std::string_view error;
    };
    const Bytes eight(8, 0xAA);
    const Case cases[] = {
        {"varint", 8, {0x96, 0x01, 0xAA}, true, 2, {}},
        {"fixed64", 9, Concat(eight, {0xAA}), true, 8, {}},
        {"fixed64 cut", 9, Bytes(7, 0xAA), true, 0, CP::TRUNCATED_MESSAGE},
        {"length-delimited", 10, {0x02, 'x', 'y', 'z'}, true, 3, {}},
        {"length past the end", 10, {0x05, 'x'}, true, 1, CP::TRUNCATED_MESSAGE},
        {"negative length", 10, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, true, 5, CP::NEGATIVE_SIZE},
        {"group to its end", 11, {0x08, 0x01, 0x0C, 0xAA}, true, 3, {}},
        {"group to tag 0", 11, {0x08, 0x01, 0x00, 0xAA}, true, 3, {}},
        {"group to the end of the data", 11, {0x08, 0x01}, true, 2, {}},
        {"end group", 12, {0xAA}, false, 0, {}},
        {"fixed32", 13, {1, 2, 3, 4, 5}, true, 4, {}},
        {"wire type 6", 14, {0xAA}, true, 0, CP::INVALID_WIRE_TYPE},
        {"wire type 7", 15, {0xAA}, true, 0, CP::INVALID_WIRE_TYPE},
        {"wire type 7 inside a group", 11, {0x0F, 0xAA}, true, 1, CP::INVALID_WIRE_TYPE},
        // The outer group counts: 64 levels in all pass, 65 fail.
        {"groups nested to the limit", 11, Concat(Bytes(63, 0x0B), Bytes(64, 0x0C)), true, 127, {}},
        {"one group past the limit", 11, Concat(Bytes(64, 0x0B), Bytes(65, 0x0C)), true, 64,
         CP::GROUPS_TOO_DEEP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProtoReader reader(c.bytes);
        EXPECT_EQ(CP::ProtoSkipField(reader, c.tag), c.result);
        EXPECT_EQ(reader.position, c.position);
        EXPECT_EQ(reader.error, c.error);
        // The depth is kept in the reader and has to return to 0 on failing paths too, such as the
        // one that stops at the 65th level.
        EXPECT_EQ(reader.groupDepth, 0);
    }

    // A file of nothing but start-group bytes ends in the nesting error, not in a stack overflow.
    const Bytes starts(100000, 0x0B);
    ProtoReader reader(starts);
    CP::ProtoSkipGroup(reader);
    EXPECT_EQ(reader.error, CP::GROUPS_TOO_DEEP);
}

TEST(ProfileWireTest, Writing) {
    struct Case {
        uint32_t value;
        Bytes bytes;
    };
    // 278671 splits into groups of seven bits, lowest first: 15 + 1 * 128 + 17 * 16384. The first
    // two bytes carry the continuation bit 0x80, which gives 8F 81 11.
    const Case cases[] = {
        {0, {0x00}},
        {300, {0xAC, 0x02}},
        {278671, {0x8F, 0x81, 0x11}},  // the first own tag
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const Case& c : cases) {
        Bytes out;
        CP::ProtoWriteTag(out, c.value);
        EXPECT_EQ(out, c.bytes) << c.value;
        ProtoReader reader(out);
        // Reading yields a signed value, so 0xFFFFFFFF comes back as -1; the cast compares the
        // same 32 bits.
        EXPECT_EQ(CP::ProtoReadVarint32(reader), static_cast<int32_t>(c.value));
    }
    Bytes out;
    // The length prefix counts UTF-8 bytes, not characters: two letters, three bytes.
    CP::ProtoWriteString(out, "Gü");
    EXPECT_EQ(out, (Bytes{0x03, 'G', 0xC3, 0xBC}));
}

TEST(ProfileWireTest, Base64UrlDecoding) {
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (size_t i = 0; i < alphabet.size(); ++i) {
        // One character gives 6 bits at the top of one byte.
        EXPECT_EQ(CP::DecodeBase64Url(alphabet.substr(i, 1)), Bytes{static_cast<uint8_t>(i << 2)})
            << alphabet[i];
    }
    // The size is 6 * n bits rounded up to whole bytes. Three characters carry 18 bits and give 25
    // / 8 = 3 bytes, four carry 24 bits and give 3 as well.
    for (size_t n = 0; n <= 30; ++n) {
        const auto bytes = CP::DecodeBase64Url(Repeat('B', n));
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(bytes->size(), (6 * n + 7) / 8) << n;
    }
    // 22 characters make 132 bits: 16 bytes and the last four bits at the top of a 17th.
    const auto seventeen = CP::DecodeBase64Url("AAAAAAAAAAAAAAAAAAAAA_");
    // The final "_" is 63, six one bits at positions 126 to 131. Two of them end byte 15 (0x03)
    // and four begin byte 16 (0xF0).
    ASSERT_TRUE(seventeen.has_value());
    ASSERT_EQ(seventeen->size(), 17u);
    EXPECT_EQ((*seventeen)[15], 0x03);
    EXPECT_EQ((*seventeen)[16], 0xF0);
    EXPECT_EQ(CP::DecodeBase64Url("_w"), (Bytes{0xFF, 0x00}));
    EXPECT_EQ(CP::DecodeBase64Url("-_8"), (Bytes{0xFB, 0xFF, 0x00}));

    // One foreign character rejects the whole text instead of ending it there. Padding and a
    // following "&p=1" count as foreign, so the parameter's value has to be cut out of the URL
    // before decoding.
    for (std::string_view bad : {"AB=", "AB==", "AB&p=1", "A+B", "A/B", "A B", "A\xC3\xA9", "\n"}) {
        EXPECT_EQ(CP::DecodeBase64Url(bad), std::nullopt) << bad;
    }
}

TEST(ProfileWireTest, Base64UrlEncoding) {
    EXPECT_EQ(CP::EncodeBase64Url(Bytes{}), "");
    EXPECT_EQ(CP::EncodeBase64Url(Bytes{0xFF}), "_w");  // no "=", the low bits of the last character zero
    EXPECT_EQ(CP::EncodeBase64Url(Bytes{0xFB, 0xFF}), "-_8");
    EXPECT_EQ(CP::EncodeBase64Url(Bytes{0, 0, 0}), "AAAA");

    // Decoding an encoding gives the bytes, and one zero byte more where the text has bits to spare.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        Bytes bytes(random() % 40);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        const auto back = CP::DecodeBase64Url(CP::EncodeBase64Url(bytes));
        ASSERT_TRUE(back.has_value());
        Bytes expected = bytes;
        // One byte becomes two characters, 12 bits, which decode to two bytes; two bytes become 18
        // bits and decode to three. Only multiples of three fill their characters exactly.
        if (bytes.size() % 3 != 0) expected.push_back(0);
        EXPECT_EQ(*back, expected);
    }
}

}  // namespace
