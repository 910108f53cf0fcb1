/*
 * Turns a viewer id into a full set of lens, distortion, vignette and button values, and words
 * those values for display. A selection runs in a fixed order: sync with the phone's profile,
 * reset, load from the preset table, the CardboardParams profile or the custom viewer, then shared
 * steps that scale the distortion and settle the alignment. A loader may leave fields untouched,
 * so it relies on the reset just before it, and it returns the screen distance at which its
 * coefficients hold. Everything passes through the class-wide fields of ViewerConfig, which the
 * value texts read back later.
 */
#include "viewer/ViewerConfig.h"

#include "platform/log.h"
#include "ui/NumberText.h"
#include "ui/Localizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

using VC = ViewerConfig;

// Zero could not mark such a cell, because the Gear VR presets set both vignettes to a real 0. NaN
// is unequal even to itself, so it has to be tested with isnan, as SetIfGiven does.
constexpr double KEEP = std::numeric_limits<double>::quiet_NaN();  // a "-" cell: the reset value stays
// An int has no NaN, so the alignment column needs a marker of its own. It must differ from every
// position that a preset sets.
constexpr int KEEP_ALIGNMENT = -1;

// One row of the name table. The views point at string literals, so they stay valid for the whole
// run.
struct ViewerName {
    std::string_view id;
    // May hold one text per language, separated by semicolons; NameOf returns it as it stands,
    // untranslated.
    std::optional<std::string_view> model;
    // Empty for entries without a maker, such as VIEWER_SCAN_QR, for which NameOf then returns
    // nothing although the model is there.
    std::optional<std::string_view> vendor;
};

// Model and maker names shown and written into profiles; "default" and "saved" take the loaded profile's.
constexpr ViewerName VIEWER_NAMES[] = {
    {VC::VIEWER_DAYDREAM, "Daydream View", "Google, Inc."},
    {VC::VIEWER_DAYDREAM_2017, "Daydream View (2017)", "Google, Inc."},
    {VC::VIEWER_DAYDREAM_MODE, "Daydream Modu;Daydream Mode;Daydream", std::nullopt},
    {VC::VIEWER_SCAN_QR, "QR Kodu Tara;Scan QR Code;رمز الإستجابة السريعة", std::nullopt},
    {VC::VIEWER_CARDBOARD, "Google Cardboard", "Google, Inc."},
    {VC::VIEWER_CARDBOARD_EPATH, "EPATH-334753", "Best-deal"},
    {VC::VIEWER_VIEW_MASTER, "View-Master", "Mattel"},
    {VC::VIEWER_CARDBOARD_V2, "Cardboard V2", "Google, Inc."},
    {VC::VIEWER_GEAR_VR, "Gear VR", "Samsung"},
    {VC::VIEWER_GEAR_VR_2016, "Gear VR 2016", "Samsung"},
    {VC::VIEWER_COLOR_CROSS, "ColorCross VR", "ARCHOS"},
    {VC::VIEWER_GO4D_C1, "Go4D C1-Glass", "Goggle Tech"},
    {VC::VIEWER_MERGE, "Merge 360°", "Merge VR"},
    {VC::VIEWER_BOBO_VR_Z5, "BOBO VR Z5", "BOBO VR"},
    {VC::VIEWER_BOBO_VR_Z4, "BOBO VR Z4", "BOBO VR"},
    {VC::VIEWER_MOJING_S1, "Mojing S1", "Baofeng"},
    {VC::VIEWER_VRONE_PLUS, "VR ONE Plus", "ZEISS"},
    {VC::VIEWER_STIMULI_2VR, "2VR", "Stimuli"},
    {VC::VIEWER_NIBIRU, "Nibiru/Soyan/...", "Nibiru/Soyan/..."},
    {VC::VIEWER_GEEACH, "Geeach", "Geeach"},
    {VC::VIEWER_RITECH_3D, "Ritech 3D", "RITECH "},
    {VC::VIEWER_HOMIDO, "HOMiDO", "HOMiDO"},
    {VC::VIEWER_HOMIDO_MINI, "HOMiDO «mini»", "HOMiDO"},
    {VC::VIEWER_DIVE, "Durovis Dive 5", "Durovis"},
    {VC::VIEWER_STORM, "Baofeng Storm II", "Baofeng"},
    {VC::VIEWER_WEARALITY, "Wearality Sky", "Wearality"},
    {VC::VIEWER_SMALL_MOJING, "Small Mojing", "Baofeng"},
    {VC::VIEWER_ANT_VR, "Ant VR", "ANTVR"},
    {VC::VIEWER_CUSTOM, "Özel;Custom;مخصصة", "Custom"},
    {VC::VIEWER_DSCVR, "DCSVR", "I AM Cardboard"},
    {VC::VIEWER_SMARTVR, "SMARTvr", "DODOcase"},
    {VC::VIEWER_LEAP, "Leap-HD", "Leap-HD"},
    {VC::VIEWER_VR_BOX, "VR BOX", "VR BOX"},
    {VC::VIEWER_SHINECON, "VR Shinecon G01", "Shinecon"},
    {VC::VIEWER_VR_MINI, "VR Mini", "VR Mini"},
    {VC::VIEWER_FOCALMAX, "Accordion VR", "Focalmax"},
    {VC::VIEWER_VR_FOLD, "Vr fold", "Leelbox"},
    {VC::VIEWER_VRIZZMO_REVOLT, "VRIZZMO Revolt", "VRIZZMO"},
    {VC::VIEWER_VIRTUAL_VIZOR, "Virtual Vizor", "Virtual Vizor"},
    {VC::VIEWER_NONE, std::nullopt, std::nullopt},
};

// A settings key with its label in several languages, separated by semicolons. ParameterLabel
// hands the label out raw or through the Localizer.
struct ParameterEntry {
    std::string_view key;
    std::string_view label;
};

constexpr ParameterEntry PARAMETER_LABELS[] = {
    {VC::VIEWER_CHOOSE, "Gözlük Seç;Choose Viewer;ااختيار عارض"},
    {VC::VIEWER_SCREEN_SIZE, "Ekran Boyutu;Screen Size;حجم الشاشة"},
    {VC::VIEWER_NAME, "Adlandır, vs.;Rename, etc.;إعادة تسمية"},
    {VC::VIEWER_LENS_SEPARATION, "Mercek Aralığı;Lens Separation;عدسة الفصل"},
    {VC::VIEWER_EYE_SEPARATION, "Göz Aralığı;Eye Separation;القطر بين الحدقتين"},
    {VC::VIEWER_DISTORT, "İç Bükülme;Inner Distortion;التشويه الداخلى"},
    {VC::VIEWER_DISTORT_2, "Dış Bükülme;Outer Distortion;التشويه الخارجى"},
    {VC::VIEWER_DISTORT_3, "Kenar Bükülme;Edge Distortion;التشويه الحدود"},
    {VC::VIEWER_DISTORT_LIST, "Göz-Lens Mesafasi;Eye to Lens;العين لمسافة عدسة"},
    {VC::VIEWER_CHROMA_BLUE, "Renk Kayması;Chromatic Aberration;انحراف لوني"},
    {VC::VIEWER_CHROMA_RED, "Kırmızı Sapma;Red Aberration;انحراف الأحمر"},
    {VC::VIEWER_SCREEN_TO_LENS, "Ekran-Lens Mesafasi;Screen to Lens Distance;المسافة بين عدستى الشاشة"},
    {VC::VIEWER_VERT_CENTER, "Dikey Merkez;Vertical Center;المركز العمودى"},
    {VC::VIEWER_RADIUS, "Görüş Alanı;Field of View;مجال الرؤية"},
};

// Each language variant carries its own leading space, since the suffix is joined directly to the
// number.
constexpr std::string_view MILLIMETRE_SUFFIX = " mm; mm; مم";
// Shown in place of a number that is unset or has no meaning for the current viewer.
constexpr std::string_view NOT_APPLICABLE = "- - -";

// One preset: its optics (every value given) and its geometry and options (KEEP where the reset value stays).
struct Preset {
    // Key for FindPreset, which takes the first match, so a second row with the same id would have
    // no effect.
    std::string_view id;
    // Metres, like the other lengths of the table; the value texts multiply by 1000 to show
    // millimetres.
    double lensSeparation;
    // Also the distance at which k1 to k4 hold, so changing it in a row calls for coefficients
    // that fit the new distance.
    double screenToLensDistance;
    double k1;
    double k2;
    double k3;
    double k4;
    // Only blue is stored; LoadPreset derives the red scale from it.
    double chromaBlueScale;
    // KEEP leaves the reset value 0, as in the VIEWER_DIVE row.
    double lensRadius;
    // With KEEP the reset value 0 stays, and SelectViewer then centres the lenses vertically
    // whatever the alignment column says.
    double verticalCenter;
    int verticalAlignment;
    double viewWidthMax;
    double viewHeightMax;
    double circularVignette;
    double stereoVignette;
    // Three states: true, false, or empty for the reset value.
    std::optional<bool> noVignetteMax;
    std::optional<bool> showSplit;
    std::optional<bool> showSplitLine;
    // Has no KEEP form: LoadPreset writes it in every case.
    int buttonType;
};

constexpr int B_NONE = VC::BUTTON_NONE;
constexpr int B_MAGNET = VC::BUTTON_MAGNET;
constexpr int B_TOUCH = VC::BUTTON_TOUCH;
constexpr int B_INDIRECT = VC::BUTTON_INDIRECT;
constexpr int P_TOP = VC::POSITION_TOP;
constexpr int P_BOTTOM = VC::POSITION_BOTTOM;
constexpr int P_KEEP = KEEP_ALIGNMENT;
// Not the same as false: VIEWER_GEAR_VR turns showSplit off with false, while F_KEEP leaves it at
// the reset's true.
constexpr std::optional<bool> F_KEEP = std::nullopt;
// Shared by both Gear VR presets, so that their height caps stay equal.
constexpr double GEAR_VR_VIEW_HEIGHT = 0.07054194792671167;

// clang-format off
// Optics: separation, screen distance, k1..k4, blue scale; then lens radius, vertical centre, alignment,
// width and height caps, circular and stereo vignette, the three flags and the button.
constexpr Preset PRESETS[] = {
    {VC::VIEWER_CARDBOARD, 0.06, 0.0446571, 0.43484, -0.00458, 0, 0, 1.007,
     0.0304035, 0.035, P_KEEP, KEEP, KEEP, KEEP, KEEP, true, F_KEEP, F_KEEP, B_MAGNET},
    {VC::VIEWER_CARDBOARD_EPATH, 0.066, 0.0446571, 0.43484, -0.00458, 0, 0, 1.007,
     0.0304035, 0.035, P_KEEP, KEEP, KEEP, KEEP, KEEP, true, F_KEEP, F_KEEP, B_MAGNET},
    {VC::VIEWER_VIEW_MASTER, 0.06, 0.0440419, 0.24921, 0.97119, 0, 0, 1.011,
     0.0251585, KEEP, P_KEEP, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_INDIRECT},
    {VC::VIEWER_DAYDREAM_2017, 0.0635, 0.0397278, 0.4175, 0.0152, 1.20608, 0, 1.015,
     0.0302834, 0.0345, P_KEEP, KEEP, KEEP, KEEP, KEEP, true, F_KEEP, F_KEEP, B_INDIRECT},
    {VC::VIEWER_DAYDREAM, 0.0639, 0.0398619, 0.21616, 0.89171, 0, 0, 1.01,
     0.0279849, 0.0345, P_KEEP, KEEP, KEEP, KEEP, KEEP, true, F_KEEP, F_KEEP, B_INDIRECT},
    {VC::VIEWER_CARDBOARD_V2, 0.062, 0.0419241, 0.30841, 0.21991, 0, 0, 1.01,
     0.0287, 0.035, P_KEEP, KEEP, KEEP, KEEP, KEEP, true, F_KEEP, F_KEEP, B_INDIRECT},
    {VC::VIEWER_GEAR_VR, 0.063, 0.0358195, 0.18717, 0.26941, 0, 0, 1.012,
     0.0310936, KEEP, P_KEEP, KEEP, GEAR_VR_VIEW_HEIGHT, 0, 0, true, false, F_KEEP, B_NONE},
    {VC::VIEWER_GEAR_VR_2016, 0.063, 0.0399176, 0.36918, -0.27654, 0.91927, 0, 1.012,
     0.0321862, KEEP, P_KEEP, KEEP, GEAR_VR_VIEW_HEIGHT, 0, 0, true, F_KEEP, F_KEEP, B_NONE},
    {VC::VIEWER_DSCVR, 0.063555, 0.0396976, 0.18325, 0.81196, 0, 0, 1.012,
     0.0302552, KEEP, P_KEEP, 0.133, 0.0605104, 0.1, KEEP, true, F_KEEP, F_KEEP, B_INDIRECT},
    {VC::VIEWER_FOCALMAX, 0.07, 0.0578929, 0.0057, 0.13579, 0, 0, 1.007,
     0.0532749, 0.035, P_KEEP, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_NONE},
    {VC::VIEWER_SMARTVR, 0.06, 0.0395644, 0.28467, 0.60479, 0, 0, 1.012,
     0.0291004, 0.038, P_KEEP, KEEP, 0.0582008, 0.1, KEEP, true, F_KEEP, F_KEEP, B_TOUCH},
    {VC::VIEWER_SHINECON, 0.063, 0.0700671, 0.24483, 0.52033, 0.98655, -2.21938, 1,
     0.0442777, KEEP, P_KEEP, 0.137, 0.074, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_NONE},
    {VC::VIEWER_VR_BOX, 0.063, 0.0668188, 0.26407, 0.34213, 0, 0, 1.007,
     0.0518113, 0.04, P_KEEP, 0.138, 0.072, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_NONE},
    {VC::VIEWER_VIRTUAL_VIZOR, 0.063, 0.042992, 0.32657, -0.03276, 0, 0, 1.01,
     0.0387953, 0.042, P_TOP, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_TOUCH},
    {VC::VIEWER_VRIZZMO_REVOLT, 0.062, 0.0347889, 0.10265, 0.95681, 0, 0, 1.012,
     0.03076930970846709, KEEP, P_KEEP, 0.127, 0.068, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_INDIRECT},
    {VC::VIEWER_MOJING_S1, 0.063, 0.0408985, 0.24498, 0.42199, 0, 0, 1.012,
     0.0340793, KEEP, P_KEEP, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_NONE},
    {VC::VIEWER_STIMULI_2VR, 0.0635, 0.0429106, 0.34445, 0.35111, 0, 0, 1.01,
     0.0352594, 0.027, P_BOTTOM, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_TOUCH},
    {VC::VIEWER_VRONE_PLUS, 0.065, 0.0355739, 0.23029, 1.45253, -4.62124, 8.18696, 1.015,
     0.0267315, KEEP, P_KEEP, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_NONE},
    {VC::VIEWER_BOBO_VR_Z4, 0.06277, 0.0409809, 0.34066, -0.09817, 0, 0, 1.01,
     0.0366531, 0.039, P_KEEP, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_INDIRECT},
    {VC::VIEWER_BOBO_VR_Z5, 0.06374, 0.0405108, 0.30424, 0.00381, 0, 0, 1.01,
     0.0344765, 0.035, P_KEEP, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_INDIRECT},
    {VC::VIEWER_MERGE, 0.063, 0.0395576, 0.03876, 0.29465, 0, 0, 1.014,
     0.0282674, 0.0285, P_KEEP, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_INDIRECT},
    {VC::VIEWER_GO4D_C1, 0.06, 0.0583345, 0.26395, 0.06371, 0, 0, 1.008,
     0.0465491, 0.035, P_KEEP, KEEP, KEEP, KEEP, KEEP, F_KEEP, false, F_KEEP, B_TOUCH},
    {VC::VIEWER_WEARALITY, 0.068, 0.0478835, 0.41419, 0.38119, 0, 0, 1.01,
     0.0493599, KEEP, P_KEEP, KEEP, KEEP, KEEP, KEEP, F_KEEP, false, F_KEEP, B_TOUCH},
    {VC::VIEWER_VR_MINI, 0.064, 0.0608533, 0.2827, -0.0563, 0, 0, 1.008,
     0.0512502, 0.035, P_TOP, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_TOUCH},
    {VC::VIEWER_VR_FOLD, 0.063, 0.0588238, 0.03447, 0.3912, 0, 0, 1.008,
     0.0512266, KEEP, P_KEEP, 0.128, 0.09, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_TOUCH},
    {VC::VIEWER_HOMIDO, 0.06, 0.0401233, 0.22601, 0.35974, 0, 0, 1.012,
     0.0337, 0.0377, P_KEEP, 0.133, 0.0674, 0.1, KEEP, true, F_KEEP, F_KEEP, B_TOUCH},
    {VC::VIEWER_STORM, 0.063, 0.0692379, 0.05248, 0.10797, 0, 0, 1.006,
     0.0474683, 0.0395, P_KEEP, 0.1368, 0.074, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_NONE},
    {VC::VIEWER_HOMIDO_MINI, 0.0643, 0.0501754, 0.29051, 0.11976, 0, 0, 1.008,
     0.0404863, 0.0324, P_TOP, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_TOUCH},
    {VC::VIEWER_LEAP, 0.063, 0.0661945, 0.31147, 0.4119, 0, 0, 1.006,
     0.043849, KEEP, P_KEEP, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_MAGNET},
    {VC::VIEWER_SMALL_MOJING, 0.063, 0.0582766, 0.20845, 0.05734, 0, 0, 1.007,
     0.0489124, 0.035, P_KEEP, KEEP, KEEP, KEEP, KEEP, F_KEEP, false, F_KEEP, B_TOUCH},
    {VC::VIEWER_ANT_VR, 0.063325, 0.0483226, 0.04938, 0.0704, 0, 0, 1.011,
     0.0519069, KEEP, P_KEEP, KEEP, KEEP, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_TOUCH},
    {VC::VIEWER_DIVE, 0.063, 0.0447959, 0.41385, -0.01193, 0, 0, 1.008,
     KEEP, 0.035, P_KEEP, 0.114, 0.062, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_TOUCH},
    {VC::VIEWER_COLOR_CROSS, 0.063, 0.0661664, 0.29669, 0.37434, 0, 0, 1.007,
     0.0395441, KEEP, P_KEEP, 0.144, 0.08, 0.05, KEEP, F_KEEP, F_KEEP, F_KEEP, B_NONE},
    {VC::VIEWER_NIBIRU, 0.064, 0.059599, 0.42433, -0.10257, 0, 0, 1.009,
     0.0457944, KEEP, P_KEEP, 0.16, 0.09, 0.05, KEEP, F_KEEP, F_KEEP, false, B_MAGNET},
    {VC::VIEWER_GEEACH, 0.0647, 0.0677732, 0.35386, 0.6455, 0, 0, 1.007,
     0.048588, 0.0394, P_KEEP, 0.132, 0.074, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_NONE},
    {VC::VIEWER_RITECH_3D, 0.063, 0.0781001, 0.21312, -0.33306, 0, 0, 1.005,
     0.040136, KEEP, P_KEEP, 0.145, 0.074, KEEP, KEEP, F_KEEP, F_KEEP, F_KEEP, B_NONE},
};
// clang-format on

const Preset* FindPreset(std::string_view id) {
    // A linear search that yields a pointer into the constant table, so the caller neither owns
    // nor frees it. Null is an ordinary result, for instance for the custom viewer, and sends
    // SelectViewer on to the other sources.
    for (const Preset& preset : PRESETS) {
        if (preset.id == id) {
            return &preset;
        }
    }
    return nullptr;
}

const ViewerName* FindViewerName(std::string_view id) {
    for (const ViewerName& name : VIEWER_NAMES) {
        if (name.id == id) {
            return &name;
        }
    }
    return nullptr;
}

// A column of the name table; "default" and "saved" take the names of the loaded profile.
std::optional<std::string> NameOf(std::string_view id, std::optional<std::string_view> ViewerName::*column,
                                  const std::string& profileName) {
    // These two ids have no row in the table, so they must be caught before the search. The
    // profile's name is returned even when it is empty.
    if (id == VC::VIEWER_DEFAULT || id == VC::VIEWER_CUSTOM_SAVED) {
        return profileName;
    }
    const ViewerName* name = FindViewerName(id);
    // The member pointer picks the model or the vendor column, so one function serves both. An
    // unknown id and an empty cell give the same result.
    if (name == nullptr || !(name->*column)) {
        return std::nullopt;
    }
    return std::string(*(name->*column));
}

void SetIfGiven(double& field, double value) {
    // A comparison such as value != KEEP would be true for KEEP itself and would write NaN into
    // the field.
    if (!std::isnan(value)) {
        field = value;
    }
}

void SetIfGiven(bool& field, std::optional<bool> value) {
    if (value) {
        field = *value;
    }
}

// The reset of a new selection; the screen distance and the custom viewer are left as they are.
void ResetOptics() {
    // Runs before every load, because a preset's KEEP cells and a profile's missing values rely on
    // what is set here. Without it they would show the values of the viewer selected before.
    VC::distortionList.clear();
    VC::distortionK1 = VC::distortionK2 = VC::distortionK3 = VC::distortionK4 = 0;
    VC::chromaBlueScale = VC::chromaRedScale = 1;
    VC::lensSeparation = 0.063;
    VC::viewWidthMax = VC::viewHeightMax = VC::lensRadius = 0;
    VC::showSplit = VC::showSplitLine = true;
    VC::stereoVignette = 0.125;
    VC::circularVignette = 0.04;
    VC::noVignetteMax = false;
    VC::verticalCenter = VC::verticalCenterDefault = VC::verticalCenterMax = 0;
    VC::buttonType = VC::BUTTON_NONE;
    // An entry stays at -1 unless LoadProfile finds a finite angle for it.
    VC::fovAngles = {-1, -1, -1, -1};
    VC::profileFovAngles = {-1, -1, -1, -1};
    // Marks that no source has chosen an alignment yet; SelectViewer replaces it with centre or
    // bottom.
    VC::verticalAlignment = VC::POSITION_UNDEFINED;
    // No list entry is in use. Presets and profiles leave this alone, so only LoadCustom can lead
    // SelectViewer into the list branch.
    VC::distortionListIndex = -1;
}

// Loads a preset; returns the reference distance of its coefficients.
double LoadPreset(const Preset& preset) {
    VC::lensSeparation = preset.lensSeparation;
    VC::screenToLensDistance = preset.screenToLensDistance;
    VC::distortionK1 = preset.k1;
    VC::distortionK2 = preset.k2;
    VC::distortionK3 = preset.k3;
    VC::distortionK4 = preset.k4;
    VC::chromaBlueScale = preset.chromaBlueScale;
    // Red moves the opposite way by half of blue's deviation from 1: a blue scale of 1.012 gives 1
    // - 0.012 / 2 = 0.994.
    VC::chromaRedScale = 1 - (preset.chromaBlueScale - 1) / 2;
    SetIfGiven(VC::lensRadius, preset.lensRadius);
    SetIfGiven(VC::verticalCenter, preset.verticalCenter);
    if (preset.verticalAlignment != KEEP_ALIGNMENT) {
        VC::verticalAlignment = preset.verticalAlignment;
    }
    SetIfGiven(VC::viewWidthMax, preset.viewWidthMax);
    SetIfGiven(VC::viewHeightMax, preset.viewHeightMax);
    SetIfGiven(VC::circularVignette, preset.circularVignette);
    SetIfGiven(VC::stereoVignette, preset.stereoVignette);
    SetIfGiven(VC::noVignetteMax, preset.noVignetteMax);
    SetIfGiven(VC::showSplit, preset.showSplit);
    SetIfGiven(VC::showSplitLine, preset.showSplitLine);
    VC::buttonType = preset.buttonType;
    // Equals the distance just stored, so SelectViewer computes a factor of 1 and the preset's
    // coefficients stay as they are in the table.
    return preset.screenToLensDistance;
}

// A profile value is taken only when it is a finite number; otherwise the reset value stays.
void TakeFinite(double& field, double value) {
    // Stops NaN and infinity from a profile here, before they can spread through the divisions and
    // powers that follow.
    if (std::isfinite(value)) {
        field = value;
    }
}

// The scale note that this system appends to the maker name of profiles it writes for the phone.
std::optional<double> ScaleFromVendor(std::string_view vendor) {
    // The note is a marker followed by a percentage. With 110 after the marker the result is 1.1;
    // without the marker, or without a digit or point right behind it, there is no scale to undo.
    const std::size_t mark = vendor.find(VC::OWN_SCAN_SCALE);
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = vendor.substr(mark + VC::OWN_SCAN_SCALE.size());
    std::size_t length = 0;
    // Collects digits and points and stops at the first other character, so text behind the number
    // does no harm to the parse.
    while (length < rest.size() && ((rest[length] >= '0' && rest[length] <= '9') || rest[length] == '.')) {
        ++length;
    }
    if (length == 0) {
        return std::nullopt;
    }
    const double scale = 0.01 * NumberText::Parse(rest.substr(0, length));
    // Both limits are exclusive, so a percentage of 10 or of 1000 is refused. Writing the test as
    // a negated range also turns NaN away, and it keeps zero out of LoadProfile's divisions.
    if (!(scale > 0.1 && scale < 10)) {
        return std::nullopt;
    }
    return scale;
}

// Loads the profile fields; returns the reference distance of the loaded coefficients.
double LoadProfile() {
    using CP = CardboardParams;
    TakeFinite(VC::lensSeparation, CP::interLensDistance);
    // A profile without these extensions has no values for the fields below, so the reset ones
    // stay, for example a stereo vignette of 0.125.
    if (CP::hasOwnExtensions) {
        TakeFinite(VC::lensRadius, CP::lensRadius);
        TakeFinite(VC::chromaBlueScale, CP::chromaBlueScale);
        TakeFinite(VC::chromaRedScale, CP::chromaRedScale);
        TakeFinite(VC::verticalCenterMax, CP::verticalCenterMax);
        TakeFinite(VC::viewWidthMax, CP::viewWidthMax);
        TakeFinite(VC::viewHeightMax, CP::viewHeightMax);
        TakeFinite(VC::circularVignette, CP::circularVignette);
        TakeFinite(VC::stereoVignette, CP::stereoVignette);
        VC::noVignetteMax = CP::noVignetteMax;
        VC::showSplit = CP::showSplit;
        VC::showSplitLine = CP::showSplitLine;
    }
    // Coefficients that the profile lacks or that are not finite count as 0, and those past the
    // fourth are ignored. A profile with two coefficients therefore leaves the third and fourth at
    // 0.
    std::array<double, 4> c{0, 0, 0, 0};
    for (std::size_t i = 0; i < c.size() && i < CP::distortionCoefficients.size(); ++i) {
        TakeFinite(c[i], CP::distortionCoefficients[i]);
    }
    // Starts from the present distance, which the reset does not touch, so a profile without a
    // finite distance keeps the one in use before.
    double d = VC::screenToLensDistance;
    TakeFinite(d, CP::screenToLensDistance);

    const int alignment = CP::verticalAlignment;
    // The test rests on the numeric order of the position constants. A number outside that range
    // becomes bottom.
    VC::verticalAlignment = alignment >= VC::POSITION_BOTTOM && alignment <= VC::POSITION_TOP
                                ? alignment
                                : static_cast<int>(VC::POSITION_BOTTOM);
    // For a centred viewer the tray distance is ignored and verticalCenter stays at the reset's 0,
    // which SelectViewer reads as centred.
    if (VC::verticalAlignment != VC::POSITION_CENTER) {
        TakeFinite(VC::verticalCenter, CP::trayToLensDistance);
    }

    // Undo the scaling this system applied when it wrote the profile for the phone's own density.
    if (const std::optional<double> s = ScaleFromVendor(CP::vendor)) {
        // Lengths are divided by the scale once, while the coefficients belong to the second,
        // fourth, sixth and eighth power of the radius and are divided by the same powers. With a
        // scale of 1.1, a separation of 0.0682 becomes 0.062, the first coefficient is divided by
        // 1.21 and the second by 1.4641.
        const double s2 = *s * *s;
        VC::lensSeparation /= *s;
        VC::verticalCenter /= *s;
        d /= *s;
        c[0] /= s2;
        c[1] /= s2 * s2;
        c[2] /= s2 * s2 * s2;
        c[3] /= s2 * s2 * s2 * s2;
    }
    // Limits the distance to between 1 and 10 cm, after the scaling is undone. A stored 0.12 with
    // a scale of 1.5 becomes 0.08 and passes; clamping first would cut it to 0.1 and end at about
    // 0.067.
    d = std::clamp(d, 0.01, 0.1);
    VC::distortionK1 = c[0];
    VC::distortionK2 = c[1];
    VC::distortionK3 = c[2];
    VC::distortionK4 = c[3];
    VC::screenToLensDistance = d;

    // Angles are taken only as a complete set of four. Both arrays receive the same values here.
    if (CP::leftEyeFovAngles.size() == 4) {
        for (std::size_t i = 0; i < 4; ++i) {
            TakeFinite(VC::fovAngles[i], CP::leftEyeFovAngles[i]);
            TakeFinite(VC::profileFovAngles[i], CP::leftEyeFovAngles[i]);
        }
    }
    const int button = CP::primaryButton;
    // A button number outside the known range counts as no button.
    VC::buttonType = button >= VC::BUTTON_NONE && button <= VC::BUTTON_INDIRECT
                         ? button
                         : static_cast<int>(VC::BUTTON_NONE);
    // This is the distance stored above, so SelectViewer does not scale a profile's coefficients
    // again.
    return d;
}

// Loads the custom viewer; returns the reference distance of its coefficients.
double LoadCustom() {
    // Copies the custom settings field by field without checking them, which is why SelectViewer
    // guards its division. A new custom setting needs a line here to take effect.
    VC::lensSeparation = VC::customLensSeparation;
    VC::distortionK1 = VC::customK1;
    VC::distortionK2 = VC::customK2;
    VC::distortionK3 = VC::customK3;
    VC::distortionK4 = 0;
    // A value above 0 makes SelectViewer apply a distortion list entry instead of scaling the
    // three coefficients copied above.
    VC::distortionListIndex = VC::customNodalToLens;
    VC::chromaBlueScale = VC::customChromaBlue;
    VC::chromaRedScale = VC::customChromaRed;
    VC::screenToLensDistance = VC::customScreenToLens;
    VC::verticalCenter = VC::customVerticalCenter;
    VC::verticalAlignment = VC::customPositioning;
    VC::lensRadius = VC::customRadius;
    VC::verticalCenterMax = VC::customVerticalCenterMax;
    VC::viewWidthMax = VC::customViewWidthMax;
    VC::viewHeightMax = VC::customViewHeightMax;
    VC::circularVignette = VC::customCircularVignette;
    VC::stereoVignette = VC::customStereoVignette;
    VC::noVignetteMax = VC::customNoVignetteMax;
    VC::showSplit = VC::customShowSplit;
    VC::showSplitLine = VC::customShowSplitLine;
    VC::eyeSeparation = VC::customEyeSeparation;
    // The custom coefficients hold at this distance, which may differ from the screen distance set
    // above. SelectViewer bridges the two with its scaling.
    return VC::customDistortionScaler;
}

// Whole millimetres normally, three decimals with the debug overlay: 0.0639 m reads as 64 or as
// 63.9.
std::string Millimetres(double metres, bool debug) {
    return NumberText::Format(NumberText::RoundHalfUp(metres * 1000, debug ? 3 : 0));
}

std::string WholeDegreesText(double radians) {
    return NumberText::Format(NumberText::RoundHalfUp(radians * 180 / std::numbers::pi, 0));
}

}  // namespace

void ViewerConfig::Reset() {
    // Replacing the three structs whole means that a field added to one of them is reset too,
    // without a change here.
    state = ViewerConfigState{};
    rendererFacts = ViewerRendererFacts{};
    calls = ViewerOutgoingCalls{};
}

void ViewerConfig::SelectViewer(std::string_view id) {
    // VIEWER_NONE leaves the current selection and all its values as they are.
    if (id == VIEWER_NONE) {
        return;
    }
    // The temporary string copies the text before currentViewer changes, which matters when id is
    // a view of currentViewer itself. Such a view may be invalid afterwards, so the code below
    // reads currentViewer and no longer id.
    currentViewer = std::string(id);
    SyncWithPhoneProfile();
    ResetOptics();

    const bool profileViewer = currentViewer == VIEWER_DEFAULT || currentViewer == VIEWER_CUSTOM_SAVED;
    // Used when no loader runs, as for an id without a preset. The factor is then 1, and the
    // coefficients are the reset's zeros anyway.
    double reference = screenToLensDistance;
    if (const Preset* preset = FindPreset(currentViewer)) {
        reference = LoadPreset(*preset);
    } else if (profileViewer && CardboardParams::paramsValid) {
        // A profile viewer without a valid profile falls through to the custom viewer's values
        // below.
        reference = LoadProfile();
    } else if (profileViewer || currentViewer == VIEWER_CUSTOM) {
        reference = LoadCustom();
    }

    // Has to follow the loading, because LoadCustom also runs for a profile viewer without a valid
    // profile and then sets an eye separation. A value of 0 or less is shown as dashes.
    if (currentViewer != VIEWER_CUSTOM) {
        eyeSeparation = -1;
    }
    if (distortionListIndex > 0) {
        ApplyDistortionListEntry();
    } else {
        // A reference distance that is no positive finite number (a settings value) leaves the coefficients
        // unscaled.
        double f = screenToLensDistance / reference;
        // The last test also catches a quotient that overflows or a screen distance that is itself
        // not finite.
        if (!(reference > 0) || !std::isfinite(reference) || !std::isfinite(f)) {
            f = 1;
        }
        // Adapts the coefficients to a new distance, as each belongs to an even power of the
        // radius. For values that hold at 0.04 m and a screen distance of 0.044 m, f is 1.1, so
        // the first is multiplied by 1.21, the second by 1.4641 and the third by about 1.772.
        const double f2 = f * f;
        distortionK1 *= f2;
        distortionK2 *= f2 * f2;
        distortionK3 *= f2 * f2 * f2;
    }
    // An offset of 0 overrides any chosen alignment. The VIEWER_CARDBOARD preset has 0.035 and no
    // alignment, so it becomes bottom; VIEWER_VIRTUAL_VIZOR keeps its top.
    if (verticalCenter == 0) {
        verticalAlignment = POSITION_CENTER;
    } else if (verticalAlignment == POSITION_UNDEFINED) {
        verticalAlignment = POSITION_BOTTOM;
    }
    // Reads the limits from the two ends, so they are the lowest and highest key only while the
    // list is ordered by key. An empty list gives -1 for both.
    distortionListMin = distortionList.empty() ? -1 : distortionList.front().key;
    distortionListMax = distortionList.empty() ? -1 : distortionList.back().key;
    // Comes after the scaling, the alignment and the list limits, so that it sees their final
    // values.
    SnapshotParams();
    // Clearing the flag keeps the next selection from rebuilding the items again without a new
    // change.
    if (profileChanged) {
        RebuildViewerItems();
        profileChanged = false;
    }
}

std::optional<std::string> ViewerConfig::ViewerModelName(std::string_view id) {
    return NameOf(id, &ViewerName::model, viewerModel);
}

std::optional<std::string> ViewerConfig::ViewerVendorName(std::string_view id) {
    return NameOf(id, &ViewerName::vendor, viewerVendor);
}

std::optional<std::string> ViewerConfig::ParameterLabel(std::string_view key, bool translate) {
    for (const ParameterEntry& entry : PARAMETER_LABELS) {
        if (entry.key == key) {
            return translate ? Localizer::Translate(entry.label) : std::string(entry.label);
        }
    }
    // An unknown key gives an empty text when a translation is asked for, but no value at all when
    // the raw label is. A caller can thus detect an unknown key only in the raw form.
    return translate ? std::optional<std::string>(std::string()) : std::nullopt;
}

std::optional<std::string> ViewerConfig::ParameterValueText(std::string_view key) {
    // A zero maximum radius is taken to mean that the layout has not been computed yet, so a text
    // query may trigger that work and change class-wide fields.
    if (lensRadiusMax == 0) {
        ComputeVrLayout(rendererFacts.screenWidth, rendererFacts.screenHeight);
    }
    const bool debug = rendererFacts.showDebugOverlay;
    const auto number = [](double value) { return Localizer::Translate(NumberText::Format(value)); };
    const auto withMillimetres = [](const std::string& text) {
        return Localizer::Translate(text) + Localizer::Translate(MILLIMETRE_SUFFIX);
    };
    // The shown coefficient is meaningless once the higher terms take part.
    const auto coefficient = [&](double k) {
        // VIEWER_DAYDREAM_2017 has a third coefficient of 1.20608, so its first two are shown as
        // dashes.
        if (distortionK3 != 0 || distortionK4 != 0) {
            return std::string(NOT_APPLICABLE);
        }
        return number(NumberText::RoundHalfUp(k, debug ? 5 : 2));
    };

    if (key == VIEWER_SCREEN_SIZE) {
        return Localizer::Translate(
            NumberText::Format(NumberText::RoundHalfUp(rendererFacts.screenDiagonal, 2)) + "\"");
    }
    if (key == VIEWER_LENS_SEPARATION) {
        return withMillimetres(Millimetres(lensSeparation, debug));
    }
    if (key == VIEWER_EYE_SEPARATION) {
        return withMillimetres(eyeSeparation <= 0 ? std::string(NOT_APPLICABLE)
                                                  : Millimetres(eyeSeparation, debug));
    }
    if (key == VIEWER_DISTORT) {
        return coefficient(distortionK1);
    }
    if (key == VIEWER_DISTORT_2) {
        return coefficient(distortionK2);
    }
    if (key == VIEWER_DISTORT_3) {
        // Does not go through the coefficient helper, which would replace every nonzero third
        // coefficient with dashes. The 1.20608 above reads as 1.21 here.
        return number(NumberText::RoundHalfUp(distortionK3, debug ? 5 : 2));
    }
    if (key == VIEWER_DISTORT_LIST) {
        // The index is shown shifted by seven, so entry 7 reads as 0 and entry 9 as 2.
        return number(NumberText::RoundHalfUp(distortionListIndex - 7, 0));
    }
    if (key == VIEWER_CHROMA_BLUE) {
        // The deviation from 1 in percent: 1.012 reads as 1.2.
        return number(NumberText::RoundHalfUp((chromaBlueScale - 1) * 100, debug ? 2 : 1)) + " %";
    }
    if (key == VIEWER_CHROMA_RED) {
        // The subtraction is turned round against blue, so a red scale below 1 gives a positive
        // number: 0.994 reads as 0.6.
        return number(NumberText::RoundHalfUp((1 - chromaRedScale) * 100, debug ? 2 : 1)) + " %";
    }
    if (key == VIEWER_SCREEN_TO_LENS) {
        return withMillimetres(Millimetres(screenToLensDistance, debug));
    }
    if (key == VIEWER_VERT_CENTER) {
        // An offset less than a millimetre from the default also counts as centred: with a default
        // of 0.035, an offset of 0.0354 shows dashes.
        const bool centred =
            verticalAlignment == POSITION_CENTER || std::fabs(verticalCenter - verticalCenterDefault) < 0.001;
        return withMillimetres(centred ? std::string(NOT_APPLICABLE) : Millimetres(verticalCenter, debug));
    }
    if (key == VIEWER_RADIUS) {
        if (!HasLensRadius()) {
            return std::string(NOT_APPLICABLE) + " °";
        }
        // Computed on demand, with 0 standing for not yet computed; the angle below would
        // otherwise come out as 0.
        if (lensRadiusDistortedPx == 0) {
            ComputeShaderConstants();
        }
        // The full viewing angle is twice the angle between the lens axis and its edge. A radius
        // of 600 pixels at 15000 pixels per metre is 0.04 m, which at a screen distance of 0.04 m
        // gives twice 45, or 90 degrees.
        return Localizer::Translate(WholeDegreesText(
                   2 * std::atan(lensRadiusDistortedPx / pixelsPerMetre / screenToLensDistance))) +
               "°";
    }
    // Also reached by VIEWER_CHOOSE and VIEWER_NAME, which have a label but no value to show.
    return std::nullopt;
}
