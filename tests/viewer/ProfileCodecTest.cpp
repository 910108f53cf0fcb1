// Decoding messages written byte by byte from the tag table, and encoding the fields: the order of the
// output, what the encoder changes, what it refuses, and the round trip.
#include "ProfileFixture.h"

#include <cmath>
#include <limits>
#include <optional>
#include <random>

namespace {

using CP = CardboardParams;
using Bytes = std::vector<uint8_t>;

// Frames the message as it is stored, sentinel and length first, because DecodeProfile takes that
// form and not the bare payload. The decoded fields land in the shared CP state.
bool Decode(const ProfileBytes& message, std::string* error = nullptr) {
    const Bytes stored = message.Stored();
    return CP::DecodeProfile(stored, error);
}

// The tags of a message in order, with the payload skipped by its wire type; own tags carry a float or a
// varint by their number.
std::vector<uint32_t> TagsOf(const Bytes& bytes) {
    std::vector<uint32_t> tags;
    size_t at = 0;
    const auto varint = [&] {
        uint64_t value = 0;
        // Seven bits per byte, lowest group first, until a byte without the high bit. A length of
        // 300 is stored as 0xAC 0x02: 0x2C gives 44, and 2 << 7 adds 256. The bound on the cursor
        // ends a value that the end of the bytes cuts off.
        for (int shift = 0; at < bytes.size(); shift += 7) {
            const uint8_t b = bytes[at++];
            value |= static_cast<uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) break;
        }
        return value;
    };
    while (at < bytes.size()) {
        const auto tag = static_cast<uint32_t>(varint());
        tags.push_back(tag);
        // Own tags are tested before the wire type because their low three bits say nothing of the
        // payload: 278671 & 7 is 7 and 278672 & 7 is 0, yet both carry a float. Up to 278678 they
        // are floats, after that varints.
        if (tag >= 278671) {
            if (tag <= 278678) {
                at += 4;
            } else {
                (void)varint();
            }
        } else if ((tag & 7) == 0) {
            (void)varint();
        } else if ((tag & 7) == 2) {
            // The right side of += is evaluated first, so varint() has already moved the cursor
            // past the length bytes when the length is added to it.
            at += varint();
        } else if ((tag & 7) == 5) {
            at += 4;
        }
    }
    return tags;
}

// Every field that a profile carries, for comparisons.
struct Snapshot {
    std::string vendor;
    std::optional<std::string> model;
    double screenToLens, interLens, trayToLens;
    std::vector<double> angles, coefficients;
    bool magnet;
    int alignment, button;
    std::vector<double> ownFloats;
    bool noVignetteMax, showSplit, showSplitLine, own;

    // The braces fill the members by position, so a field added to the struct needs its value at
    // the same place here. paramsValid, foreignParams and phoneParamsChecked are not included; a
    // test that cares about them checks them itself.
    static Snapshot Take() {
        return {CP::vendor,
                CP::model,
                CP::screenToLensDistance,
                CP::interLensDistance,
                CP::trayToLensDistance,
                CP::leftEyeFovAngles,
                CP::distortionCoefficients,
                CP::hasMagnet,
                CP::verticalAlignment,
                CP::primaryButton,
                {CP::lensRadius, CP::chromaBlueScale, CP::chromaRedScale, CP::verticalCenterMax,
                 CP::viewWidthMax, CP::viewHeightMax, CP::circularVignette, CP::stereoVignette},
                CP::noVignetteMax,
                CP::showSplit,
                CP::showSplitLine,
                CP::hasOwnExtensions};
    }
    // The values the message carries, as its float fields hold them.
    Snapshot AtFloatPrecision() const {
        // The message holds 4-byte floats, so a double such as 0.06 comes back as the nearest
        // float. The expectation is rounded the same way, on a copy, because operator== compares
        // exactly.
        Snapshot s = *this;
        for (double* v : {&s.screenToLens, &s.interLens, &s.trayToLens}) *v = AsFloat(*v);
        for (auto* list : {&s.angles, &s.coefficients}) {
            for (double& v : *list) v = AsFloat(v);
        }
        // Without own extensions the message has no tags for these numbers, so nothing rounds them
        // and the full doubles are expected back.
        if (s.own) {
            for (double& v : s.ownFloats) v = AsFloat(v);
        }
        return s;
    }
    bool operator==(const Snapshot&) const = default;
};

class ProfileCodecTest : public ProfileFixture {};

TEST_F(ProfileCodecTest, DecodesTheLandingProfile) {
    const auto payload = CP::DecodeBase64Url(CP::LANDING_PROFILE_TEXT);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->size(), 50u);
    EXPECT_EQ(payload->back(), 0) << "the bits past the last byte give a zero byte, passed over as tag 0";
    ASSERT_TRUE(CP::DecodeProfile(CP::StoredForm(*payload)));
    EXPECT_EQ(CP::vendor, "Google, Inc.");
    EXPECT_EQ(CP::model, "Cardboard v1");
    EXPECT_EQ(CP::screenToLensDistance, AsFloat(0.042));
    EXPECT_EQ(CP::interLensDistance, AsFloat(0.06));
    EXPECT_EQ(CP::trayToLensDistance, AsFloat(0.035));
    EXPECT_EQ(CP::primaryButton, CP::BUTTON_MAGNET);
    EXPECT_TRUE(CP::hasMagnet);
    EXPECT_EQ(CP::leftEyeFovAngles, (std::vector<double>{40, 40, 40, 40}));
    // Compared as plain doubles, which a float field could not have delivered exactly: 0.441 and
    // 0.156 are the decoder's defaults and not numbers from the message.
    EXPECT_EQ(CP::distortionCoefficients, (std::vector<double>{0.441, 0.156}));
    EXPECT_TRUE(CP::paramsValid);
    EXPECT_TRUE(CP::phoneParamsChecked);
    EXPECT_TRUE(CP::foreignParams);
    EXPECT_FALSE(CP::hasOwnExtensions);

    // The built-in viewer alone has no primary button.
    CP::Reset();
    CP::SetDefaultParams();
    EXPECT_EQ(CP::primaryButton, CP::BUTTON_NONE);
    EXPECT_TRUE(CP::hasMagnet);
    EXPECT_EQ(CP::stereoVignette, 0.125);
    EXPECT_TRUE(CP::showSplitLine);
    EXPECT_TRUE(CP::paramsValid);
}

TEST_F(ProfileCodecTest, AbsentFieldsAndMixedFloatForms) {
    // No vendor: "" rather than the built-in one; no angles or coefficients: the decoding defaults.
    ProfileBytes bare;
    bare.Text(18, "Model").Raw({0x00, 0x00});
    ASSERT_TRUE(Decode(bare));
    EXPECT_EQ(CP::vendor, "");
    EXPECT_EQ(CP::leftEyeFovAngles, (std::vector<double>{40, 40, 40, 40}));
    EXPECT_EQ(CP::distortionCoefficients, (std::vector<double>{0.441, 0.156}));
    EXPECT_EQ(CP::interLensDistance, 0.06) << "a number absent takes the built-in value";

    // Single and packed floats append in the order they come.
    ProfileBytes mixed;
    // Tags 45 and 42 are both field 5, with wire types 5 and 2 (5 << 3 | 5 and 5 << 3 | 2), so the
    // two forms feed one list. Tags 58 and 61 do the same for field 7.
    mixed.FloatField(45, 41).Packed(42, {42, 43}).FloatField(45, 44);
    mixed.Packed(58, {0.5f}).FloatField(61, 0.25f);
    ASSERT_TRUE(Decode(mixed));
    EXPECT_EQ(CP::leftEyeFovAngles, (std::vector<double>{41, 42, 43, 44}));
    EXPECT_EQ(CP::distortionCoefficients, (std::vector<double>{0.5, 0.25}));
    // The first message set a model and this one has none: a decode does not keep the names of the
    // one before it.
    EXPECT_FALSE(CP::model.has_value());

    // A packed length that is no multiple of 4: the whole floats, and the next tag read at the field's end.
    ProfileBytes ragged;
    // Of the 6 bytes, 4 make one float and 2 are left over. Going on right after the float would
    // take 0xEE 0xEE for the start of a tag and lose the vendor behind it.
    ragged.Varint(58).Varint(6).Float(0.75f).Raw({0xEE, 0xEE}).Text(10, "After");
    ASSERT_TRUE(Decode(ragged));
    EXPECT_EQ(CP::distortionCoefficients, (std::vector<double>{0.75}));
    EXPECT_EQ(CP::vendor, "After");

    // Invalid UTF-8 in a name becomes U+FFFD.
    ProfileBytes badText;
    badText.Varint(10).Varint(3).Raw({'A', 0xFF, 'B'});
    ASSERT_TRUE(Decode(badText));
    // Two literals, because a hex escape takes in every hex digit that follows: in "\xBDB" the
    // letter B would become part of the escape.
    EXPECT_EQ(CP::vendor,
              "A\xEF\xBF\xBD"
              "B");
}

TEST_F(ProfileCodecTest, TheButtonSetsTheMagnetFlag) {
    struct Case {
        ProfileBytes message;
        bool magnet;
        int button;
    };
    // Tags 80 and 96 both write the magnet flag, and the later one wins: 80 = 1 then 96 = 2 ends
    // false, the reverse ends true. Button 1 sets the flag even after 80 = 0. Of the 64-bit value
    // in the last row the int keeps the low 32 bits, which read as -1.
    const Case cases[] = {
        {ProfileBytes().VarintField(80, 1).VarintField(96, 2), false, 2},
        {ProfileBytes().VarintField(96, 2).VarintField(80, 1), true, 2},
        {ProfileBytes().VarintField(80, 0).VarintField(96, 1), true, 1},
        {ProfileBytes().VarintField(80, 2), false, 0},  // only 1 means true
        // Out of range, stored as decoded: the viewer configuration maps them into range at use.
        {ProfileBytes().VarintField(96, 0xFFFFFFFFFFFFFFFF), false, -1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Decode(c.message));
        EXPECT_EQ(CP::hasMagnet, c.magnet);
        EXPECT_EQ(CP::primaryButton, c.button);
    }
    ASSERT_TRUE(Decode(ProfileBytes().VarintField(88, 7)));
    EXPECT_EQ(CP::verticalAlignment, 7);
}

TEST_F(ProfileCodecTest, EveryOwnTagSetsItsValue) {
    struct Case {
        uint32_t tag;
        double CardboardParamsState::*number;
        bool CardboardParamsState::*flag;
    };
    using S = CardboardParamsState;
    const Case cases[] = {
        {278671, &S::lensRadius, nullptr},       {278672, &S::chromaBlueScale, nullptr},
        {278673, &S::chromaRedScale, nullptr},   {278674, &S::verticalCenterMax, nullptr},
        {278675, &S::viewWidthMax, nullptr},     {278676, &S::viewHeightMax, nullptr},
        {278677, &S::circularVignette, nullptr}, {278678, &S::stereoVignette, nullptr},
        {278679, nullptr, &S::noVignetteMax},    {278680, nullptr, &S::showSplit},
        {278681, nullptr, &S::showSplitLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ProfileBytes message;
        message.Text(10, "V");
        if (c.number != nullptr) {
            message.FloatField(c.tag, 0.5f);
        } else {
            message.VarintField(c.tag, c.tag == 278679 ? 1 : 0);  // the opposite of the built-in value
        }
        ASSERT_TRUE(Decode(message));
        EXPECT_TRUE(CP::hasOwnExtensions);
        if (c.number != nullptr) {
            EXPECT_EQ(CP::state.*c.number, 0.5);
        } else {
            EXPECT_EQ(CP::state.*c.flag, c.tag == 278679);
        }
    }
    ASSERT_TRUE(Decode(ProfileBytes().Text(10, "V")));
    EXPECT_FALSE(CP::hasOwnExtensions) << "a decode without own tags clears the flag";
}

TEST_F(ProfileCodecTest, PassesOverWhatItDoesNotKnow) {
    ProfileBytes message;
    message.Raw({0x00});                                // tag 0
    // This number lies above the own tags, so being larger than 278671 does not make a tag an own
    // one. Its low bits, 1575066 & 7 = 2, announce a length.
    message.Varint(1575066).Varint(3).Raw({1, 2, 3});   // skipped by its length
    message.VarintField(800, 12345);                    // unknown varint
    message.Varint(801).Raw({1, 2, 3, 4, 5, 6, 7, 8});  // fixed64
    message.Text(802, "unknown");                       // length-delimited
    message.Varint(803).VarintField(8, 1).Varint(804);  // a group with a field inside
    message.Varint(805).Raw({1, 2, 3, 4});              // fixed32
    message.Varint(12);                                 // an end group at the top level
    // With the known fields last, a skip that is one byte short or long shifts all that follows,
    // and the vendor or the distance comes out wrong.
    message.Text(10, "Kept").FloatField(37, 0.07f);
    ASSERT_TRUE(Decode(message));
    EXPECT_EQ(CP::vendor, "Kept");
    EXPECT_EQ(CP::interLensDistance, AsFloat(0.07));
    EXPECT_FALSE(CP::hasOwnExtensions);
}

TEST_F(ProfileCodecTest, AFailedDecodeChangesNothing) {
    ASSERT_TRUE(Decode(ForeignViewer("Before", "Earlier")));
    // The successful decode above has set this flag; cleared, it shows whether a failing one sets
    // it.
    CP::phoneParamsChecked = false;
    const Snapshot before = Snapshot::Take();

    struct Case {
        const char* what;
        Bytes stored;
        std::string_view error;
    };
    const auto stored = [](ProfileBytes message) { return message.Stored(); };
    Bytes wrongSentinel = stored(ProfileBytes().Text(10, "Other"));
    wrongSentinel[0] = 0x36;
    // Where a valid field precedes the fault, a decoder writing straight into the shared fields
    // would leave "New" behind. The faults in numbers: a string of 40 bytes with 1 present, a
    // packed length of 8 with 4 present, a tag of eleven bytes where a varint has at most ten,
    // 0x0E whose low bits give the undefined wire type 6, and 7 bytes where the header alone takes
    // 8.
    const Case cases[] = {
        {"fields, then a cut string",
         stored(ProfileBytes().Text(10, "New").FloatField(37, 0.05f).Varint(18).Varint(40).Raw({'x'})),
         CP::TRUNCATED_MESSAGE},
        {"a NaN float", stored(ProfileBytes().Text(10, "New").FloatField(29, std::nanf(""))), CP::NOT_FINITE},
        {"an infinite angle", stored(ProfileBytes().Packed(42, {1, std::numeric_limits<float>::infinity()})),
         CP::NOT_FINITE},
        {"a packed length past the end", stored(ProfileBytes().Varint(58).Varint(8).Float(1)),
         CP::TRUNCATED_MESSAGE},
        {"a malformed tag",
         stored(ProfileBytes().Text(10, "New").Raw(
             {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1})),
         CP::MALFORMED_VARINT},
        {"an invalid wire type", stored(ProfileBytes().Text(10, "New").Varint(0x0E)), CP::INVALID_WIRE_TYPE},
        {"an own float cut off", stored(ProfileBytes().Varint(278671).Raw({1, 2})), CP::TRUNCATED_MESSAGE},
        {"a sentinel that differs", wrongSentinel, {}},
        {"seven bytes", Bytes{0x35, 0x58, 0x7A, 0x2B, 0, 0, 0}, CP::TRUNCATED_MESSAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CP::paramsValid = false;
        std::string error;
        EXPECT_FALSE(CP::DecodeProfile(c.stored, &error));
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error);
        } else {
            EXPECT_FALSE(error.empty());
        }
        EXPECT_TRUE(Snapshot::Take() == before);
        EXPECT_FALSE(CP::paramsValid);
        EXPECT_FALSE(CP::phoneParamsChecked);
    }
}

TEST_F(ProfileCodecTest, EncodesInTheFixedOrder) {
    CP::SetDefaultParams();
    const Bytes plain = CP::EncodeProfile();
    // The order is not ascending: 88 stands between 42 and 53. Comparing the whole list also shows
    // that no own tag is written while the flag is unset.
    EXPECT_EQ(TagsOf(plain), (std::vector<uint32_t>{10, 18, 29, 37, 42, 88, 53, 58, 80, 96}));

    CP::hasOwnExtensions = true;
    // 300 characters push the payload past 255 bytes, so its length fills more than one header
    // byte, and the string's own length needs a two-byte varint.
    CP::vendor = std::string(300, 'v');
    const Bytes own = CP::EncodeProfile();
    std::vector<uint32_t> expected{10, 18, 29, 37, 42, 88, 53, 58, 80, 96};
    for (uint32_t tag = 278671; tag <= 278681; ++tag) expected.push_back(tag);
    EXPECT_EQ(TagsOf(own), expected);

    // The stored form: the sentinel, then the payload's byte count big-endian.
    const Bytes stored = CP::StoredForm(own);
    ASSERT_GE(stored.size(), 8u);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), (Bytes{0x35, 0x58, 0x7A, 0x2B}));
    // Widened before the shift: a uint8_t is promoted to int, where a high bit moved up by 24
    // would reach the sign. The count leaves out the eight header bytes.
    const uint32_t length = static_cast<uint32_t>(stored[4]) << 24 | static_cast<uint32_t>(stored[5]) << 16 |
                            static_cast<uint32_t>(stored[6]) << 8 | stored[7];
    EXPECT_EQ(length, own.size());
    EXPECT_GT(own.size(), 255u) << "the length needs more than its last byte";
    EXPECT_EQ(Bytes(stored.begin() + 8, stored.end()), own);
}

TEST_F(ProfileCodecTest, EncodingFillsAnUnsetModelAndEmptyAngles) {
    CP::SetDefaultParams();
    CP::model.reset();
    CP::leftEyeFovAngles.clear();
    CP::distortionCoefficients.clear();
    const Bytes bytes = CP::EncodeProfile();
    // Encoding is not read-only: the substitutes for the model and the angles are written back
    // into the shared fields, which then agree with the bytes.
    EXPECT_EQ(CP::model, "none");
    EXPECT_EQ(CP::leftEyeFovAngles, (std::vector<double>{55, 55, 55, 55}));
    // The empty coefficient field is still written, with its count 0, between tags 53 and 80.
    const Bytes tail{58, 0x00, 80};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), tail.begin(), tail.end()), bytes.end());

    ASSERT_TRUE(CP::DecodeProfile(CP::StoredForm(bytes)));
    EXPECT_EQ(CP::model, "none");
    EXPECT_EQ(CP::leftEyeFovAngles, (std::vector<double>{55, 55, 55, 55}));
    // A packed field with no numbers looks to the decoder like an absent one, so an empty list
    // does not survive the round trip.
    EXPECT_EQ(CP::distortionCoefficients, (std::vector<double>{0.441, 0.156}))
        << "none decode as the default";
}

TEST_F(ProfileCodecTest, RefusesNumbersItCannotWrite) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    // 1e39 is finite as a double but above the largest float, about 3.4e38, so it has no finite
    // form in the message.
    const Case cases[] = {
        {"NaN distance", [] { CP::screenToLensDistance = PROFILE_NAN; }},
        {"infinite coefficient",
         [] { CP::distortionCoefficients[1] = std::numeric_limits<double>::infinity(); }},
        {"beyond the float range", [] { CP::interLensDistance = 1e39; }},
        {"NaN angle", [] { CP::leftEyeFovAngles[2] = PROFILE_NAN; }},
        {"NaN own value",
         [] {
             CP::hasOwnExtensions = true;
             CP::viewHeightMax = PROFILE_NAN;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CP::SetDefaultParams();
        // The encoder turns an unset model into "none", so a model still unset afterwards shows
        // that the numbers are checked before any field is changed.
        CP::model.reset();
        c.spoil();
        platform::ClearLog();
        EXPECT_TRUE(CP::EncodeProfile().empty());
        EXPECT_TRUE(LogContains("Unable to encode the viewer profile; "));
        EXPECT_FALSE(CP::model.has_value()) << "nothing changed";
        EXPECT_EQ(CP::EncodeProfileUrl(CP::EncodeProfile(), false), "");
    }
    // Own values not carried are not looked at.
    CP::SetDefaultParams();
    // The same NaN that was refused above; the defaults have cleared hasOwnExtensions, and that
    // alone makes the difference.
    CP::viewHeightMax = PROFILE_NAN;
    EXPECT_FALSE(CP::EncodeProfile().empty());
}

TEST_F(ProfileCodecTest, EncodingThenDecodingGivesTheSameFields) {
    const auto roundTrip = [] {
        const Snapshot before = Snapshot::Take().AtFloatPrecision();
        const Bytes bytes = CP::EncodeProfile();
        // A failing ASSERT returns from the lambda only; the loop around it goes on with the next
        // profile.
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(CP::DecodeProfile(CP::StoredForm(bytes)));
        EXPECT_TRUE(Snapshot::Take() == before);
    };

    // With and without own values, and out-of-range ints as their unsigned patterns.
    for (bool own : {false, true}) {
        CP::SetDefaultParams();
        CP::vendor = "Maker; (Scanned)";
        CP::model = "Model ü";
        CP::screenToLensDistance = AsFloat(0.0391);
        CP::leftEyeFovAngles = {AsFloat(50.5), 49, 45, AsFloat(44.25)};
        CP::distortionCoefficients = {AsFloat(0.3), AsFloat(-0.1), AsFloat(0.01), 0};
        CP::primaryButton = CP::BUTTON_MAGNET;
        CP::verticalAlignment = -3;
        CP::hasOwnExtensions = own;
        if (own) {
            CP::lensRadius = AsFloat(0.0287);
            CP::noVignetteMax = true;
            CP::showSplit = false;
        }
        SCOPED_TRACE(own);
        roundTrip();
    }

    // Random finite profiles whose magnet flag agrees with their button.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> number(-1000, 1000);
    for (int round = 0; round < 100; ++round) {
        CP::SetDefaultParams();
        CP::screenToLensDistance = number(random);
        CP::interLensDistance = number(random);
        CP::trayToLensDistance = number(random);
        // One to six angles and one to four coefficients, never none: the encoder fills empty
        // angles with 55s and the decoder replaces empty coefficients by its defaults, so neither
        // would come back empty.
        CP::leftEyeFovAngles.assign(1 + random() % 6, 0);
        CP::distortionCoefficients.assign(1 + random() % 4, 0);
        for (double& v : CP::leftEyeFovAngles) v = number(random);
        for (double& v : CP::distortionCoefficients) v = number(random);
        CP::primaryButton = static_cast<int>(random() % 4);
        // Tag 96 is written after 80 and decides the flag, so a contradiction such as true with
        // button 2 would come back changed.
        CP::hasMagnet = CP::primaryButton == CP::BUTTON_MAGNET;
        CP::verticalAlignment = static_cast<int>(random() % 3);
        CP::hasOwnExtensions = random() % 2 == 0;
        if (CP::hasOwnExtensions) {
            CP::lensRadius = number(random);
            CP::circularVignette = number(random);
            CP::showSplitLine = random() % 2 == 0;
        }
        SCOPED_TRACE(round);
        roundTrip();
    }
}

}  // namespace
