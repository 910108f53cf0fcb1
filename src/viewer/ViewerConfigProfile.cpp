// The custom viewer's settings block, the exchange with the phone's viewer profile, the snapshot of the
// adjustable parameters and the distortion list.
#include "viewer/ViewerConfig.h"

#include "menu/MenuScreen.h"
#include "platform/log.h"
#include "render/GpuRenderer.h"
#include "ui/NumberText.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <variant>

namespace {

using VC = ViewerConfig;
using CP = CardboardParams;
using S = ViewerConfigState;

// How a block value is read.
enum class Reading {
    NUMBER,        // a value that is not a finite number leaves the field as it was
    COEFFICIENT,   // a value that is not a finite number gives 0
    NODAL_INDEX,   // the whole-number part; a value that is not a finite number gives -1
    WHOLE_NUMBER,  // the whole-number part; a value that is no number gives 0
    BOOLEAN,       // true exactly for "true"
};

// The reading must fit the field's type, because ReadBlockValue fetches the member pointer with
// std::get, which throws on a mismatch: double for NUMBER and COEFFICIENT, int for NODAL_INDEX and
// WHOLE_NUMBER, bool for BOOLEAN.
struct BlockLine {
    // Written out and compared letter for letter, so a changed spelling would no longer match
    // blocks already stored.
    std::string_view key;
    std::variant<double S::*, int S::*, bool S::*> field;
    Reading reading;
    // Whether the line alone shows that the settings hold a custom viewer; it then sets
    // customViewerInSettings.
    bool marksDefined;
};

// In the order they are written, after the "VIEWER" line.
const BlockLine BLOCK_LINES[] = {
    {"VIEWER_EYE_SEPARATION", &S::customEyeSeparation, Reading::NUMBER, true},
    {"VIEWER_LENS_SEPARATION", &S::customLensSeparation, Reading::NUMBER, true},
    {"VIEWER_DISTORT", &S::customK1, Reading::COEFFICIENT, false},
    {"VIEWER_DISTORT_2", &S::customK2, Reading::COEFFICIENT, true},
    {"VIEWER_DISTORT_3", &S::customK3, Reading::COEFFICIENT, true},
    {"NODAL_TO_LENS", &S::customNodalToLens, Reading::NODAL_INDEX, true},
    {"VIWER_DISTORTION_SCALER", &S::customDistortionScaler, Reading::NUMBER, false},
    {"VIEWER_CHROMA_BLUE", &S::customChromaBlue, Reading::NUMBER, true},
    {"VIEWER_CHROMA_RED", &S::customChromaRed, Reading::NUMBER, true},
    {"VIEWER_SCREEN_TO_LENS", &S::customScreenToLens, Reading::NUMBER, true},
    {"VIEWER_VERT_CENTER", &S::customVerticalCenter, Reading::NUMBER, true},
    {"VIEWER_POSITIONING", &S::customPositioning, Reading::WHOLE_NUMBER, true},
    {"VIEWER_VERT_CENTER_MAX", &S::customVerticalCenterMax, Reading::NUMBER, true},
    {"VIEWER_RADIUS", &S::customRadius, Reading::NUMBER, true},
    {"VIEWER_VIEW_WIDTH_MAX", &S::customViewWidthMax, Reading::NUMBER, true},
    {"VIEWER_VIEW_HEIGHT_MAX", &S::customViewHeightMax, Reading::NUMBER, true},
    {"VIEWER_CIRCULAR_VIGNETTE", &S::customCircularVignette, Reading::NUMBER, true},
    {"VIEWER_STEREO_VIGNETTE", &S::customStereoVignette, Reading::NUMBER, true},
    {"VIEWER_NO_VIGNETTE_MAX", &S::customNoVignetteMax, Reading::BOOLEAN, true},
    {"VIEWER_SHOW_SPLIT", &S::customShowSplit, Reading::BOOLEAN, true},
    {"VIEWER_SHOW_SPLIT_LINE", &S::customShowSplitLine, Reading::BOOLEAN, true},
};
// Accepted when reading as another name for the lens separation; CustomViewerSettingsText writes
// the key from the table instead.
constexpr std::string_view OLD_LENS_SEPARATION_KEY = "VIEWER_EYES";
constexpr std::string_view VIEWER_KEY = "VIEWER";

// Returns a pointer into the static table, which stays valid for the whole run, or null for an
// unknown key.
const BlockLine* FindBlockLine(std::string_view key) {
    if (key == OLD_LENS_SEPARATION_KEY) {
        key = "VIEWER_LENS_SEPARATION";
    }
    for (const BlockLine& line : BLOCK_LINES) {
        if (line.key == key) {
            return &line;
        }
    }
    return nullptr;
}

std::string BlockValueText(const BlockLine& line) {
    return std::visit(
        [](auto member) -> std::string {
            // The const matters: the test below compares with `const bool`, the type this
            // declaration gives a bool member. Without it, booleans would be formatted as numbers.
            const auto value = VC::state.*member;
            if constexpr (std::is_same_v<decltype(value), const bool>) {
                return value ? "true" : "false";
            } else {
                return NumberText::Format(static_cast<double>(value));
            }
        },
        line.field);
}

void ReadBlockValue(const BlockLine& line, std::string_view key, std::string_view text) {
    // Handled before parsing, since the text is no number. The comparison is exact, so "TRUE" and
    // "1" both give false.
    if (line.reading == Reading::BOOLEAN) {
        VC::state.*std::get<bool S::*>(line.field) = text == "true";
        return;
    }
    const double value = NumberText::Parse(text);
    switch (line.reading) {
        case Reading::NUMBER:
            if (std::isfinite(value)) {
                VC::state.*std::get<double S::*>(line.field) = value;
            } else {
                Log("ViewerConfig: settings value is no finite number, kept the field; ",
                    std::string(key) + " = " + std::string(text));
            }
            break;
        case Reading::COEFFICIENT:
            VC::state.*std::get<double S::*>(line.field) = std::isfinite(value) ? value : 0;
            break;
        case Reading::NODAL_INDEX:
            // The finiteness test comes first because -1, not 0, has to mark a missing index here.
            VC::state.*std::get<int S::*>(line.field) = std::isfinite(value) ? NumberText::ToInt(value) : -1;
            break;
        case Reading::WHOLE_NUMBER:
            VC::state.*std::get<int S::*>(line.field) = NumberText::ToInt(value);
            break;
        // Already handled before the switch; the case only completes the enumeration.
        case Reading::BOOLEAN:
            break;
    }
}

// The adjustable parameters and their snapshot fields; `distortion` marks the lens values among them.
struct SnapshotPair {
    // In each pair the live field comes first and its snapshot second. Saving and restoring both
    // walk this one table, so a parameter added here takes part in both directions.
    std::variant<std::pair<double S::*, double S::*>, std::pair<int S::*, int S::*>> members;
    bool distortion;
};

const SnapshotPair SNAPSHOT_PAIRS[] = {
    {std::pair{&S::lensSeparation, &S::snapLensSeparation}, false},
    {std::pair{&S::eyeSeparation, &S::snapEyeSeparation}, false},
    {std::pair{&S::distortionK1, &S::snapK1}, true},
    {std::pair{&S::distortionK2, &S::snapK2}, true},
    {std::pair{&S::distortionK3, &S::snapK3}, true},
    {std::pair{&S::distortionK4, &S::snapK4}, true},
    {std::pair{&S::distortionListIndex, &S::snapDistortionListIndex}, true},
    {std::pair{&S::chromaBlueScale, &S::snapChromaBlue}, true},
    {std::pair{&S::chromaRedScale, &S::snapChromaRed}, true},
    {std::pair{&S::stereoVignette, &S::snapStereoVignette}, false},
    {std::pair{&S::screenToLensDistance, &S::snapScreenToLens}, false},
    {std::pair{&S::verticalCenter, &S::snapTrayToLens}, false},
    {std::pair{&S::verticalAlignment, &S::snapAlignment}, false},
    {std::pair{&S::verticalCenterMax, &S::snapVerticalCenterMax}, false},
    {std::pair{&S::lensRadius, &S::snapLensRadius}, false},
    {std::pair{&S::viewHeightMax, &S::snapViewHeightMax}, false},
};

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Parses the first entry of a list into the profile fields; a failure leaves them as the codec leaves them.
void ParseFirstEntry(const std::vector<ViewerProfileEntry>& list) {
    // An entry stores only its parameters, so the URL prefix is put in front before parsing. An
    // empty list leaves the profile fields untouched.
    if (!list.empty()) {
        (void)CP::ParseProfileUrl(CP::ProfileUrlPrefix() + list.front().params);
    }
}

double Degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

}  // namespace

// Writes the block that ApplySettingsBlockLine reads back: the viewer's id first, then one "KEY =
// value" line for each table row, with no line break at the end.
std::string ViewerConfig::CustomViewerSettingsText() {
    std::string text = std::string(VIEWER_KEY) + " = " + currentViewer;
    for (const BlockLine& line : BLOCK_LINES) {
        text += '\n';
        text += line.key;
        text += " = ";
        text += BlockValueText(line);
    }
    return text;
}

// Starts a block: call this first, then ApplySettingsBlockLine for each line, then
// FinishSettingsBlock. customViewerInSettings is not cleared here, so a mark from an earlier block
// remains.
void ViewerConfig::BeginSettingsBlock() {
    blockViewerLineFound = false;
    blockViewerId.clear();
    blockRebuildNeeded = false;
}

// The result tells whether the key belongs to this block, not whether its value was accepted: a
// rejected number still returns true.
bool ViewerConfig::ApplySettingsBlockLine(std::string_view key, std::string_view value) {
    // The id is only remembered. Selection waits for FinishSettingsBlock, so custom values on
    // later lines are in place by then.
    if (key == VIEWER_KEY) {
        blockViewerLineFound = true;
        blockViewerId = std::string(value);
        return true;
    }
    const BlockLine* line = FindBlockLine(key);
    if (line == nullptr) {
        return false;
    }
    ReadBlockValue(*line, key, value);
    if (line->marksDefined) {
        customViewerInSettings = true;
    }
    // Set by any known line other than the viewer's own, even if the value leaves the field as it
    // was.
    blockRebuildNeeded = true;
    return true;
}

void ViewerConfig::FinishSettingsBlock() {
    std::string id = blockViewerId;
    // A missing line and an explicit "none" both count as no choice, but only the missing line is
    // replaced by the Cardboard V2 id below.
    noViewerChosen = !blockViewerLineFound || id == VIEWER_NONE;
    if (!blockViewerLineFound) {
        id = std::string(VIEWER_CARDBOARD_V2);
    } else if (id == VIEWER_DEFAULT) {
        // The first list entry is loaded into the profile fields before SelectViewer runs for this
        // id.
        ParseFirstEntry(CP::scannedViewers);
    } else if (id == VIEWER_CUSTOM_SAVED) {
        ParseFirstEntry(CP::savedViewers);
    }
    SelectViewer(id);
    if (blockRebuildNeeded) {
        RebuildViewerItems();
    }
}

void ViewerConfig::ApplyViewer() {
    // The layout reads the lens values of the viewer in use, so selection comes first; transient
    // views are dropped once the new layout stands.
    SelectViewer(currentViewer);
    ComputeVrLayout(rendererFacts.screenWidth, rendererFacts.screenHeight);
    // An installed callback takes the place of the renderer's own function; the two are not both
    // called.
    if (calls.dropTransientViews) {
        calls.dropTransientViews();
    } else {
        GpuRenderer::DropTransientViews();
    }
}

void ViewerConfig::RebuildViewerItems() {
    if (calls.rebuildViewerItems) {
        calls.rebuildViewerItems(false);
    } else {
        MenuScreen::RebuildViewerItems(false);
    }
}

// Reads the phone's profile, decides whether it came from elsewhere, and then records the model
// and vendor of the viewer in use. If the read fails, the list entries are still parsed and the
// names still updated.
void ViewerConfig::SyncWithPhoneProfile() {
    const bool read = CP::ReadPhoneProfile();
    bool foreign = false;
    if (read) {
        if (CP::vendor == viewerVendor && CP::model.value_or("") == viewerModel) {
            return;  // the phone still holds the viewer in use
        }
        // NameExportedProfile puts one of these marks into the vendor for the custom and the
        // built-in viewers, so such an export is not mistaken for a newly scanned viewer. An empty
        // vendor counts as foreign.
        foreign = CP::vendor.empty() ||
                  (!Contains(CP::vendor, OWN_SETTING) && !Contains(CP::vendor, DEF_OWN_SETTING));
        CP::foreignParams = foreign;
        if (foreign) {
            if (currentViewer != VIEWER_DEFAULT) {
                profileChanged = true;
            }
            if (CP::AddScannedViewer(true)) {
                profileChanged = true;
            }
            // The flag is not reset in this method, so a change noted earlier also selects the
            // scanned viewer here.
            if (profileChanged) {
                currentViewer = std::string(VIEWER_DEFAULT);
            }
        }
    }
    // Parsing a list entry can replace the fields just read from the phone, so the names compared
    // and stored below are those of the entry.
    if (currentViewer == VIEWER_DEFAULT && !CP::scannedViewers.empty()) {
        ParseFirstEntry(CP::scannedViewers);
    } else if (currentViewer == VIEWER_CUSTOM_SAVED && !CP::savedViewers.empty()) {
        ParseFirstEntry(CP::savedViewers);
    }
    // Compared with the viewer now in use, after the list entry was parsed.
    const std::string profileModel = CP::model.value_or("");
    if (read && foreign && (viewerModel != profileModel || viewerVendor != CP::vendor)) {
        profileChanged = true;
    }
    // Stored only after the comparison above, which needs the former names.
    viewerModel = profileModel;
    viewerVendor = CP::vendor;
}

// Fills the profile fields from the viewer in use. With both flags false the result is meant for
// the phone: it is renamed, scaled to the phone's density and saved. Otherwise only the fields
// change.
void ViewerConfig::ExportToProfile(bool keepScale, bool withOwnSettings) {
    const std::string id = currentViewer;
    if (id == VIEWER_DAYDREAM_MODE) {
        return;
    }
    const bool forPhone = !keepScale && !withOwnSettings;
    NameExportedProfile(id, forPhone);
    ExportLensFields(id, withOwnSettings);
    // A copy, so scaling for the phone leaves the live coefficients as they are.
    std::array<double, 4> c{distortionK1, distortionK2, distortionK3, distortionK4};
    // Must follow ExportLensFields, which sets foreignParams, and come before scaling. The angles
    // are computed from the live distance, so the scaling does not affect them.
    ExportFovAngles();
    if (forPhone) {
        ScaleExportForPhone(id, c);
    }
    CP::distortionCoefficients = {c[0], c[1]};
    // A third coefficient of 0 shortens the list to two, and the fourth is then not exported
    // either.
    if (distortionK3 != 0) {
        CP::distortionCoefficients.push_back(c[2]);
        CP::distortionCoefficients.push_back(c[3]);
    }
    CP::paramsValid = true;
    if (forPhone) {
        (void)CP::SavePhoneProfile();
    }
}

void ViewerConfig::NameExportedProfile(const std::string& id, bool forPhone) {
    // Outside the phone export, both custom kinds keep the names they carry. For the phone, the
    // unsaved custom viewer gets a fixed model name and a marked vendor.
    if (!forPhone && (id == VIEWER_CUSTOM_SAVED || id == VIEWER_CUSTOM)) {
        CP::model = viewerModel;
        CP::vendor = viewerVendor;
    } else if (id == VIEWER_CUSTOM_SAVED) {
        CP::model = viewerModel;
        CP::vendor = viewerVendor;
    } else if (id == VIEWER_CUSTOM) {
        CP::model = "Custom";
        CP::vendor = "(" + std::string(OWN_SETTING) + ")";
    } else {
        CP::model = ViewerModelName(id);
        CP::vendor = ViewerVendorName(id).value_or("");
        // The default viewer goes without this mark, since it stands for a scanned one;
        // ScaleExportForPhone may add a note of its own.
        if (id != VIEWER_DEFAULT) {
            CP::vendor += " (" + std::string(DEF_OWN_SETTING) + ")";
        }
    }
}

void ViewerConfig::ExportLensFields(const std::string& id, bool withOwnSettings) {
    CP::foreignParams = id == VIEWER_DEFAULT;
    CP::screenToLensDistance = screenToLensDistance;
    CP::interLensDistance = lensSeparation;
    // When this is false the extension fields below keep their former contents, and the flag is
    // what tells that they are not part of the export.
    CP::hasOwnExtensions = withOwnSettings;
    if (withOwnSettings) {
        CP::lensRadius = lensRadius;
        CP::chromaBlueScale = chromaBlueScale;
        CP::chromaRedScale = chromaRedScale;
        CP::verticalCenterMax = verticalCenterMax;
        CP::viewWidthMax = viewWidthMax;
        CP::viewHeightMax = viewHeightMax;
        CP::circularVignette = circularVignette;
        CP::stereoVignette = stereoVignette;
        CP::noVignetteMax = noVignetteMax;
        CP::showSplit = showSplit;
        CP::showSplitLine = showSplitLine;
    }
    // A vertical centre of 0 means the layout's default, which is no distance to export, so 35 mm
    // is given instead.
    CP::trayToLensDistance = verticalCenter > 0 ? verticalCenter : 0.035;
    CP::hasMagnet = buttonType == BUTTON_MAGNET;
    CP::primaryButton = buttonType;
    // Any other value leaves the profile's former alignment in place.
    if (verticalAlignment == POSITION_CENTER || verticalAlignment == POSITION_TOP ||
        verticalAlignment == POSITION_BOTTOM) {
        CP::verticalAlignment = verticalAlignment;
    }
}

void ViewerConfig::ExportFovAngles() {
    // Cleared first, so each way out without usable angles leaves an empty list rather than old
    // angles.
    CP::leftEyeFovAngles.clear();
    // A foreign profile's own angles are passed on unchanged. Only the first is tested, and it
    // stands for the whole set.
    if (CP::foreignParams && profileFovAngles[0] > 0) {
        CP::leftEyeFovAngles.assign(profileFovAngles.begin(), profileFovAngles.end());
        return;
    }
    // The full angle across the view, halved below for each of the four sides. A distorted radius
    // of 400 pixels at 10000 per metre and 0.04 m gives 90 degrees, so 45 per side; without a lens
    // radius the viewport span is used and widened by 15 percent.
    const double angle =
        HasLensRadius()
            ? Degrees(2 * std::atan(lensRadiusDistortedPx / pixelsPerMetre / screenToLensDistance))
            : 1.15 * Degrees(2 * std::atan(0.5 * viewportSpanPx / pixelsPerMetre / screenToLensDistance));
    if (std::isfinite(angle)) {
        CP::leftEyeFovAngles.assign(4, angle / 2);
    } else {
        // Without a layout there is no angle to give; the profile then goes without angles.
        Log("ViewerConfig: exported profile without field-of-view angles; no layout yet");
    }
}

// The phone's profile is written for its own density; a note in the maker name lets a later read undo it.
void ViewerConfig::ScaleExportForPhone(const std::string& id, std::array<double, 4>& c) {
    // The ratio of the density used here to the phone's: 440 against 400 gives 1.1. Zero means
    // that no ratio is known and nothing is scaled.
    double m = CP::screenXdpi > 0 ? rendererFacts.screenDpi / CP::screenXdpi : 0;
    if (!(std::isfinite(m) && m > 0.1 && m < 10)) {
        m = 0;
    }
    if (m > 0) {
        // Held in hundredths of a percent: 1.1 gives 11000, written as 110. A ratio such as
        // 1.00004 rounds to 10000 and changes nothing.
        const double percent = NumberText::RoundHalfUp(m * 10000, 0);
        if (percent != 10000) {
            // Lengths grow by m, which makes tangents smaller by m. Each coefficient therefore
            // takes the power of m that matches its power of the radius, and the curve stays the
            // same: for 1.1 the first grows by 1.21 and the second by 1.4641.
            const double m2 = m * m;
            CP::screenToLensDistance *= m;
            CP::interLensDistance *= m;
            CP::trayToLensDistance *= m;
            c[0] *= m2;
            c[1] *= m2 * m2;
            c[2] *= m2 * m2 * m2;
            c[3] *= m2 * m2 * m2 * m2;
            if (id == VIEWER_DEFAULT) {
                CP::vendor += " (" + std::string(OWN_SCAN) + std::string(OWN_SCAN_SCALE) +
                              NumberText::Format(percent * 0.01) + " %)";
            }
        }
    } else if (id == VIEWER_DEFAULT) {
        // Without a usable ratio the note carries no percentage, so there is no scale for a later
        // read to undo.
        CP::vendor += " (" + std::string(OWN_SCAN) + ")";
    }
}

// Overwrites the previous snapshot; there is one level only.
void ViewerConfig::SnapshotParams() {
    for (const SnapshotPair& pair : SNAPSHOT_PAIRS) {
        // The visitor is instantiated for the double and the int pairs alike, so each value is
        // copied in its own type.
        std::visit([](auto members) { state.*members.second = state.*members.first; }, pair.members);
    }
}

// Copies the fields back and nothing more: the polynomial and the layout still reflect the old
// values until they are computed again.
void ViewerConfig::RestoreParams() {
    for (const SnapshotPair& pair : SNAPSHOT_PAIRS) {
        std::visit([](auto members) { state.*members.first = state.*members.second; }, pair.members);
    }
}

// Puts back only the coefficients, the list index and the colour scales, so other adjustments made
// since the snapshot survive.
void ViewerConfig::RestoreDistortionSnapshot() {
    for (const SnapshotPair& pair : SNAPSHOT_PAIRS) {
        if (pair.distortion) {
            std::visit([](auto members) { state.*members.first = state.*members.second; }, pair.members);
        }
    }
    // The polynomial holds scaled copies of the coefficients, which would otherwise stay as they
    // were before the restore.
    PreparePolynomial(renderTextureSize);
}

// Takes the first row whose key equals the index; with no such row everything stays as it is. The
// polynomial is not refreshed here, which ComputeShaderConstants does right after the call.
void ViewerConfig::ApplyDistortionListEntry() {
    for (const DistortionListRow& row : distortionList) {
        if (row.key == distortionListIndex) {
            screenToLensDistance = row.screenToLensDistance;
            std::array<double*, 4> k{&distortionK1, &distortionK2, &distortionK3, &distortionK4};
            // A row with fewer than four coefficients sets the rest to 0, so nothing of the former
            // lens remains; values beyond the fourth are ignored.
            for (std::size_t i = 0; i < k.size(); ++i) {
                *k[i] = i < row.coefficients.size() ? row.coefficients[i] : 0;
            }
            return;
        }
    }
}
