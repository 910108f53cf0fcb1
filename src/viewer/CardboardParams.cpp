// The profile message: the built-in viewer, decoding a stored form into the fields, encoding the fields, and
// the two viewer lists.
#include "viewer/CardboardParams.h"

#include "platform/log.h"
#include "viewer/ViewerConfig.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <utility>

namespace {

using CP = CardboardParams;
using F = ViewerProfileFields;

// A tag is the field number times 8 plus the wire type. So 10 is field 1 as length-delimited (2),
// 29 is field 3 as a 32-bit value (5), and 80 is field 10 as a varint (0).
constexpr int TAG_VENDOR = 10;
constexpr int TAG_MODEL = 18;
constexpr int TAG_SCREEN_TO_LENS = 29;
constexpr int TAG_INTER_LENS = 37;
constexpr int TAG_FOV_ANGLE = 45;
// The same field as 45, but with wire type 2: the angles may come one float per tag or as one
// packed list, and both are read. 61 and 58 are such a pair for the coefficients.
constexpr int TAG_FOV_ANGLES_PACKED = 42;
constexpr int TAG_TRAY_TO_LENS = 53;
constexpr int TAG_COEFFICIENT = 61;
constexpr int TAG_COEFFICIENTS_PACKED = 58;
constexpr int TAG_HAS_MAGNET = 80;
constexpr int TAG_ALIGNMENT = 88;
constexpr int TAG_PRIMARY_BUTTON = 96;
constexpr int TAG_SKIPPED_BY_LENGTH = 1575066;  // field 196883, length-delimited
// From here the tags count up by one, so their low three bits are no wire type; the position in
// the run tells whether a float or a flag follows.
constexpr int TAG_OWN_FIRST = 278671;

// The own values in the order of their tags: eight floats, then three flags.
constexpr std::array<double F::*, 8> OWN_FLOATS{
    &F::lensRadius,   &F::chromaBlueScale, &F::chromaRedScale,   &F::verticalCenterMax,
    &F::viewWidthMax, &F::viewHeightMax,   &F::circularVignette, &F::stereoVignette,
};
constexpr std::array<bool F::*, 3> OWN_FLAGS{&F::noVignetteMax, &F::showSplit, &F::showSplitLine};
// 278671 + 8 = 278679, and the last flag has 278681. Both follow from the array sizes, so adding a
// float would move the tags of the flags, and profiles already stored would be read differently.
constexpr int TAG_OWN_FLAGS_FIRST = TAG_OWN_FIRST + static_cast<int>(OWN_FLOATS.size());
constexpr int TAG_OWN_LAST = TAG_OWN_FLAGS_FIRST + static_cast<int>(OWN_FLAGS.size()) - 1;

const std::vector<double> DEFAULT_FOV_ANGLES{40, 40, 40, 40};
const std::vector<double> DEFAULT_COEFFICIENTS{0.441, 0.156};
constexpr double ENCODED_FOV_ANGLE = 55;  // what the encoder writes for a profile without angles
// Stands in for an unset model in the encoding, in list entries and in the duplicate checks; these
// must agree, or an entry without a model would not be found again.
constexpr std::string_view UNSET_MODEL = "none";

// Serves as the default profile and as the starting point of a decode, so a number missing from a
// message keeps the value given here.
F BuiltInFields() {
    F f;
    f.vendor = "Google, Inc.";
    f.model = "Cardboard v1";
    f.screenToLensDistance = 0.042;
    f.interLensDistance = 0.06;
    f.leftEyeFovAngles = DEFAULT_FOV_ANGLES;
    f.trayToLensDistance = 0.035;
    f.distortionCoefficients = DEFAULT_COEFFICIENTS;
    f.hasMagnet = true;
    f.verticalAlignment = F::POSITION_BOTTOM;
    f.primaryButton = F::BUTTON_NONE;
    f.lensRadius = 0;
    f.chromaBlueScale = 1;
    f.chromaRedScale = 1;
    f.verticalCenterMax = 0;
    f.viewWidthMax = 0;
    f.viewHeightMax = 0;
    f.circularVignette = 0.04;
    f.stereoVignette = 0.125;
    f.noVignetteMax = false;
    f.showSplit = true;
    f.showSplitLine = true;
    f.hasOwnExtensions = false;
    return f;
}

// Needs at least four bytes, which the caller has checked. The bytes 35 58 7A 2B give 0x2B7A5835,
// which is 729438261.
uint32_t ReadLittleEndian32(std::span<const uint8_t> bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// A float of the message; one that is not finite could never be encoded again, so it fails the decode.
std::optional<double> ReadFloat(ProtoReader& reader) {
    const std::optional<uint32_t> bits = CP::ProtoReadFixed32(reader);
    if (!bits) return std::nullopt;
    const float value = std::bit_cast<float>(*bits);
    if (!std::isfinite(value)) {
        // Setting the error ends the loop in DecodeProfile, so one such float rejects the whole
        // profile.
        reader.error = CP::NOT_FINITE;
        return std::nullopt;
    }
    return static_cast<double>(value);
}

// A packed list: length / 4 floats, and the bytes past the last whole float skipped.
void ReadPackedFloats(ProtoReader& reader, std::vector<double>& into) {
    const std::optional<int32_t> length = CP::ProtoReadVarint32(reader);
    if (!length) return;
    if (*length < 0) {
        reader.error = CP::NEGATIVE_SIZE;
        return;
    }
    const auto bytes = static_cast<size_t>(*length);
    // Checked for the whole list before the first float is read. It also covers the skip at the
    // end: a position past the end would make the unsigned Left() wrap to a huge number.
    if (bytes > reader.Left()) {
        reader.error = CP::TRUNCATED_MESSAGE;
        return;
    }
    for (size_t i = 0; i < bytes / 4; ++i) {
        const std::optional<double> value = ReadFloat(reader);
        if (!value) return;
        into.push_back(*value);
    }
    // A length of 18 gives four floats and leaves 2 bytes to step over, so the next tag is read
    // from the right place.
    reader.position += bytes % 4;
}

void SkipByLength(ProtoReader& reader) {
    const std::optional<int32_t> length = CP::ProtoReadVarint32(reader);
    if (!length) return;
    if (*length < 0) {
        reader.error = CP::NEGATIVE_SIZE;
    } else if (static_cast<size_t>(*length) > reader.Left()) {
        reader.error = CP::TRUNCATED_MESSAGE;
    } else {
        reader.position += static_cast<size_t>(*length);
    }
}

// Without a value the target keeps what it had. The failure stays recorded in the reader, so
// callers need not test for it.
template <typename T>
void Take(std::optional<T> value, T& into) {
    if (value) into = std::move(*value);
}

void TakeFloat(ProtoReader& reader, double& into) {
    Take(ReadFloat(reader), into);
}

// Adds to the list instead of replacing it, so four tags 45 in a row give four angles.
void AppendFloat(ProtoReader& reader, std::vector<double>& into) {
    if (const std::optional<double> value = ReadFloat(reader)) into.push_back(*value);
}

// True means that the tag belongs to the own range, even when reading its value failed; that
// failure is in the reader.
bool DecodeOwnField(ProtoReader& reader, int32_t tag, F& f) {
    if (tag < TAG_OWN_FIRST || tag > TAG_OWN_LAST) return false;
    f.hasOwnExtensions = true;
    if (tag < TAG_OWN_FLAGS_FIRST) {
        // The distance from the first tag is the index: 278673 gives 2, which is chromaRedScale.
        // For flags the count restarts at 278679, so 278680 gives 1, showSplit.
        TakeFloat(reader, f.*OWN_FLOATS[static_cast<size_t>(tag - TAG_OWN_FIRST)]);
    } else if (const std::optional<int32_t> value = CP::ProtoReadVarint32(reader)) {
        f.*OWN_FLAGS[static_cast<size_t>(tag - TAG_OWN_FLAGS_FIRST)] = *value == 1;
    }
    return true;
}

void DecodeField(ProtoReader& reader, int32_t tag, F& f) {
    switch (tag) {
        case 0:
            return;  // a zero byte, such as the padding byte at the end of some URL payloads
        case TAG_VENDOR:
            return Take(CP::ProtoReadString(reader), f.vendor);
        case TAG_MODEL:
            // Written out because the model is itself an optional: Take could not deduce one type
            // from both arguments.
            if (std::optional<std::string> text = CP::ProtoReadString(reader)) f.model = std::move(*text);
            return;
        case TAG_SCREEN_TO_LENS:
            return TakeFloat(reader, f.screenToLensDistance);
        case TAG_INTER_LENS:
            return TakeFloat(reader, f.interLensDistance);
        case TAG_FOV_ANGLE:
            return AppendFloat(reader, f.leftEyeFovAngles);
        case TAG_FOV_ANGLES_PACKED:
            return ReadPackedFloats(reader, f.leftEyeFovAngles);
        case TAG_TRAY_TO_LENS:
            return TakeFloat(reader, f.trayToLensDistance);
        case TAG_COEFFICIENT:
            return AppendFloat(reader, f.distortionCoefficients);
        case TAG_COEFFICIENTS_PACKED:
            return ReadPackedFloats(reader, f.distortionCoefficients);
        case TAG_HAS_MAGNET:
            if (const std::optional<int32_t> value = CP::ProtoReadVarint32(reader)) f.hasMagnet = *value == 1;
            return;
        case TAG_ALIGNMENT:
            return Take(CP::ProtoReadVarint32(reader), f.verticalAlignment);
        case TAG_PRIMARY_BUTTON:
            if (const std::optional<int32_t> value = CP::ProtoReadVarint32(reader)) {
                f.primaryButton = *value;
                // The button also sets the magnet flag, so when a message holds both tags the
                // later one decides. EncodeProfile writes the button after the flag.
                f.hasMagnet = *value == F::BUTTON_MAGNET;
            }
            return;
        case TAG_SKIPPED_BY_LENGTH:
            return SkipByLength(reader);
        default:
            // The own range is tried before the general skip, which goes by wire type: 278671 ends
            // in the bits for 7, which is none of the wire types.
            if (!DecodeOwnField(reader, tag, f)) {
                // An end-group tag at the top level has no group to end: it is passed over.
                (void)CP::ProtoSkipField(reader, tag);
            }
    }
}

// A number the message can carry: a finite double within the float range.
bool FitsFloat(double value) {
    // NaN, the mark of a number not filled yet, fails the first test. 1e39 is a finite double but
    // lies beyond the float range, about 3.4e38, and fails the second.
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

// The first field the encoder cannot write, by name.
std::optional<std::string_view> UnencodableField() {
    const std::pair<std::string_view, double> numbers[] = {
        {"screenToLensDistance", CP::screenToLensDistance},
        {"interLensDistance", CP::interLensDistance},
        {"trayToLensDistance", CP::trayToLensDistance},
    };
    for (const auto& [name, value] : numbers) {
        if (!FitsFloat(value)) return name;
    }
    if (!std::all_of(CP::leftEyeFovAngles.begin(), CP::leftEyeFovAngles.end(), FitsFloat)) {
        return "leftEyeFovAngles";
    }
    if (!std::all_of(CP::distortionCoefficients.begin(), CP::distortionCoefficients.end(), FitsFloat)) {
        return "distortionCoefficients";
    }
    // Own values are checked only when they will be written, so unfilled ones do not block a
    // profile without them.
    if (CP::hasOwnExtensions) {
        for (double F::*member : OWN_FLOATS) {
            if (!FitsFloat(CP::state.*member)) return "an own lens value";
        }
    }
    return std::nullopt;
}

// Expects a value that passed FitsFloat. Shifting puts the lowest byte first whatever the
// machine's byte order: 1.0 is 0x3F800000 and goes out as 00 00 80 3F.
void WriteFloat(std::vector<uint8_t>& out, double value) {
    const auto bits = std::bit_cast<uint32_t>(static_cast<float>(value));
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

void WritePackedFloats(std::vector<uint8_t>& out, int tag, const std::vector<double>& values) {
    CP::ProtoWriteTag(out, static_cast<uint32_t>(tag));
    // The length counts bytes, not values: four angles give 16.
    CP::ProtoWriteVarint32(out, static_cast<uint32_t>(values.size() * 4));
    for (double value : values) WriteFloat(out, value);
}

void WriteVarintField(std::vector<uint8_t>& out, int tag, int value) {
    CP::ProtoWriteTag(out, static_cast<uint32_t>(tag));
    CP::ProtoWriteVarint32(out, static_cast<uint32_t>(value));  // the unsigned pattern of the int
}

void WriteFloatField(std::vector<uint8_t>& out, int tag, double value) {
    CP::ProtoWriteTag(out, static_cast<uint32_t>(tag));
    WriteFloat(out, value);
}

// Tags are handed out by position, so the order of the two arrays must stay the one by which
// DecodeOwnField indexes them.
void WriteOwnFields(std::vector<uint8_t>& out) {
    int tag = TAG_OWN_FIRST;
    for (double F::*member : OWN_FLOATS) WriteFloatField(out, tag++, CP::state.*member);
    for (bool F::*member : OWN_FLAGS) WriteVarintField(out, tag++, CP::state.*member ? 1 : 0);
}

// Only ";" is neutralised here: the settings file joins the parts of an entry with it.
void NeutraliseNames() {
    // Changes the current profile itself, not a copy. It has to run before the duplicate check,
    // because the entries hold the replaced form: "A;B" is listed as "A_B".
    std::replace(CP::vendor.begin(), CP::vendor.end(), ';', '_');
    if (CP::model) std::replace(CP::model->begin(), CP::model->end(), ';', '_');
}

// Only the two names count: a profile with the same model and vendor but other lens values is
// taken as already listed.
bool Listed(const std::vector<ViewerProfileEntry>& list, std::string_view model, std::string_view vendor) {
    return std::any_of(list.begin(), list.end(), [&](const ViewerProfileEntry& entry) {
        return entry.model == model && entry.vendor == vendor;
    });
}

bool AddToList(std::vector<ViewerProfileEntry>& list, bool atFront) {
    const std::vector<uint8_t> bytes = CP::EncodeProfile();
    // A failed encoding leaves both the list and lastEncodedParams as they were.
    if (bytes.empty()) return false;
    CP::lastEncodedParams = CP::EncodeProfileUrl(bytes, true);
    ViewerProfileEntry entry{CP::model.value_or(std::string(UNSET_MODEL)), CP::vendor, CP::lastEncodedParams};
    list.insert(atFront ? list.begin() : list.end(), std::move(entry));
    return true;
}

}  // namespace

std::string CardboardParams::ProfileUrlPrefix() {
    return "http://" + profileHosts.service + "/cardboard/cfg?p=";
}

void CardboardParams::SetDefaultParams() {
    // Assigns just the profile part of the state, so lists, hosts, a running request and the test
    // seam survive. The references in CardboardParams stay valid because the object is overwritten
    // in place.
    static_cast<ViewerProfileFields&>(state) = BuiltInFields();
    foreignParams = true;
    paramsValid = true;
    phoneParamsChecked = true;
}

bool CardboardParams::DecodeProfile(std::span<const uint8_t> data, std::string* error) {
    // Copies the text into the caller's string, which matters for reader.error: the reader is gone
    // once the function returns.
    const auto fail = [error](std::string_view why) {
        if (error != nullptr) *error = std::string(why);
        return false;
    };
    // Eight bytes are enough: with an empty message the loop does not run, and the result is the
    // built-in numbers with an empty vendor and no model.
    if (data.size() < STORED_FORM_HEADER_BYTES) return fail(TRUNCATED_MESSAGE);
    if (ReadLittleEndian32(data) != STORED_FORM_SENTINEL) {
        return fail("no viewer profile: the data does not begin with the bytes 35 58 7A 2B");
    }
    // The decode fills a copy that starts from the built-in viewer, so a failure changes nothing.
    F fields = BuiltInFields();
    // The list readers append, so four angles read on top of the four defaults would make eight.
    // The names are cleared so that a profile without them does not pass as the built-in viewer.
    fields.leftEyeFovAngles.clear();
    fields.distortionCoefficients.clear();
    fields.vendor.clear();
    fields.model.reset();
    // The message is taken to run to the end of the data; the byte count in the header is not
    // consulted.
    ProtoReader reader(data.subspan(STORED_FORM_HEADER_BYTES));
    while (!reader.Failed() && reader.Left() > 0) {
        const std::optional<int32_t> tag = ProtoReadInt32(reader);
        if (tag) DecodeField(reader, *tag, fields);
    }
    if (reader.Failed()) return fail(reader.error);
    // Defaults return only after the loop, when it is known that the message brought no values.
    if (fields.distortionCoefficients.empty()) fields.distortionCoefficients = DEFAULT_COEFFICIENTS;
    if (fields.leftEyeFovAngles.empty()) fields.leftEyeFovAngles = DEFAULT_FOV_ANGLES;
    // The commit point: nothing above it touches the shared state.
    static_cast<ViewerProfileFields&>(state) = std::move(fields);
    foreignParams = true;
    paramsValid = true;
    phoneParamsChecked = true;
    return true;
}

// Besides building the bytes this may alter the current profile: an unset model and an empty angle
// list are filled in for good. A refused number returns before either happens.
std::vector<uint8_t> CardboardParams::EncodeProfile() {
    if (const std::optional<std::string_view> field = UnencodableField()) {
        Log("Unable to encode the viewer profile; ", std::string(*field) + " is not a finite float");
        return {};
    }
    if (!model) model = std::string(UNSET_MODEL);
    if (leftEyeFovAngles.empty()) leftEyeFovAngles.assign(4, ENCODED_FOV_ANGLE);
    std::vector<uint8_t> out;
    ProtoWriteTag(out, TAG_VENDOR);
    ProtoWriteString(out, vendor);
    ProtoWriteTag(out, TAG_MODEL);
    ProtoWriteString(out, *model);
    WriteFloatField(out, TAG_SCREEN_TO_LENS, screenToLensDistance);
    WriteFloatField(out, TAG_INTER_LENS, interLensDistance);
    WritePackedFloats(out, TAG_FOV_ANGLES_PACKED, leftEyeFovAngles);
    WriteVarintField(out, TAG_ALIGNMENT, verticalAlignment);
    WriteFloatField(out, TAG_TRAY_TO_LENS, trayToLensDistance);
    // An empty coefficient list goes out with length 0, and a later decode puts the default
    // coefficients in its place.
    WritePackedFloats(out, TAG_COEFFICIENTS_PACKED, distortionCoefficients);
    WriteVarintField(out, TAG_HAS_MAGNET, hasMagnet ? 1 : 0);
    WriteVarintField(out, TAG_PRIMARY_BUTTON, primaryButton);
    if (hasOwnExtensions) WriteOwnFields(out);
    return out;
}

std::string CardboardParams::EncodeProfileUrl(std::span<const uint8_t> bytes, bool bare) {
    // Keeps a failed encoding recognisable: without this, the result would be a bare prefix that
    // looks like a URL.
    if (bytes.empty()) return {};
    const std::string text = EncodeBase64Url(bytes);
    return bare ? text : ProfileUrlPrefix() + text;
}

std::vector<uint8_t> CardboardParams::StoredForm(std::span<const uint8_t> payload) {
    std::vector<uint8_t> out;
    out.reserve(STORED_FORM_HEADER_BYTES + payload.size());
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(STORED_FORM_SENTINEL >> shift));
    const auto length = static_cast<uint32_t>(payload.size());
    // The count runs from the highest byte down, unlike the sentinel before it: a payload of 150
    // bytes gives 00 00 00 96.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(length >> shift));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bool CardboardParams::AddScannedViewer(bool atFront) {
    // Asked before the validity check, so a test's answer does not depend on the current profile.
    if (codecCalls.addScannedViewer) return codecCalls.addScannedViewer(atFront);
    if (!paramsValid) return false;
    NeutraliseNames();
    // There is no closing bracket in the mark, so whatever follows the mark inside the brackets
    // does not hinder the match.
    const std::string scanMark = " (" + std::string(ViewerConfig::OWN_SCAN);
    // Cuts the vendor from the mark to its end, in the current profile too. Done before the
    // lookup, so that a viewer carrying the mark matches its entry without it.
    if (const size_t mark = vendor.find(scanMark); mark != std::string::npos) vendor.resize(mark);
    const std::string listedModel = model.value_or(std::string(UNSET_MODEL));
    // A viewer found in either list is not added as scanned.
    if (Listed(savedViewers, listedModel, vendor) || Listed(scannedViewers, listedModel, vendor))
        return false;
    return AddToList(scannedViewers, atFront);
}

bool CardboardParams::AddSavedViewer(bool atFront) {
    if (!paramsValid) return false;
    NeutraliseNames();
    // Looks in the saved list alone, so a viewer that is listed as scanned can still be saved.
    if (Listed(savedViewers, model.value_or(std::string(UNSET_MODEL)), vendor)) return false;
    return AddToList(savedViewers, atFront);
}
