/*
 * Pins down the fixed strings of the viewers: ids, model and maker names, the marks put into maker
 * names, and the parameter labels. A string with semicolons holds the Turkish, English and Arabic
 * wording in that order, and ParameterLabel picks one of them by the current language or returns
 * the whole string on request. The tables spell each string out again, so a change to a constant
 * or to a lookup fails here.
 */
#include "ViewerFixture.h"

#include <optional>

namespace {

using VC = ViewerConfig;

// The fixture alone is enough: it resets the state and sets the language to English, which the
// label test starts from.
class ViewerNamesTest : public ViewerFixture {};

// The ids are stored in settings files and profiles, so every letter matters.
TEST_F(ViewerNamesTest, EveryIdHasItsModelAndMakerName) {
    // The id is written out next to its constant on purpose. Comparing the constant with itself
    // would let a changed id through, and stored settings would no longer find their viewer.
    struct Row {
        std::string_view constant;
        const char* id;
        // Empty where the viewer has no such name: "novr" has neither, and the two mode entries
        // have a model but no maker.
        std::optional<std::string> model;
        std::optional<std::string> vendor;
    };
    const std::optional<std::string> none;
    // Names are compared to the last character, including a blank at the end of one maker name.
    // Model names in three languages are expected whole, because ViewerModelName does not choose a
    // language.
    const Row rows[] = {
        {VC::VIEWER_DAYDREAM, "daydream", "Daydream View", "Google, Inc."},
        {VC::VIEWER_DAYDREAM_2017, "daydream2017", "Daydream View (2017)", "Google, Inc."},
        {VC::VIEWER_DAYDREAM_MODE, "daydream_mode", "Daydream Modu;Daydream Mode;Daydream", none},
        {VC::VIEWER_SCAN_QR, "scan_qr", "QR Kodu Tara;Scan QR Code;رمز الإستجابة السريعة", none},
        {VC::VIEWER_CARDBOARD, "google_cardboard", "Google Cardboard", "Google, Inc."},
        {VC::VIEWER_CARDBOARD_EPATH, "cardboard_epath", "EPATH-334753", "Best-deal"},
        {VC::VIEWER_VIEW_MASTER, "view_master", "View-Master", "Mattel"},
        {VC::VIEWER_CARDBOARD_V2, "cardboard2", "Cardboard V2", "Google, Inc."},
        {VC::VIEWER_GEAR_VR, "gearvr", "Gear VR", "Samsung"},
        {VC::VIEWER_GEAR_VR_2016, "gearvr2016", "Gear VR 2016", "Samsung"},
        {VC::VIEWER_COLOR_CROSS, "colorcross", "ColorCross VR", "ARCHOS"},
        {VC::VIEWER_GO4D_C1, "go4dc1", "Go4D C1-Glass", "Goggle Tech"},
        {VC::VIEWER_MERGE, "merge", "Merge 360°", "Merge VR"},
        {VC::VIEWER_BOBO_VR_Z5, "boboz5", "BOBO VR Z5", "BOBO VR"},
        {VC::VIEWER_BOBO_VR_Z4, "boboz4", "BOBO VR Z4", "BOBO VR"},
        {VC::VIEWER_MOJING_S1, "mojings1", "Mojing S1", "Baofeng"},
        {VC::VIEWER_VRONE_PLUS, "vroneplus", "VR ONE Plus", "ZEISS"},
        {VC::VIEWER_STIMULI_2VR, "stimuli2vr", "2VR", "Stimuli"},
        {VC::VIEWER_NIBIRU, "nibiru", "Nibiru/Soyan/...", "Nibiru/Soyan/..."},
        {VC::VIEWER_GEEACH, "geeach", "Geeach", "Geeach"},
        {VC::VIEWER_RITECH_3D, "ritech3d", "Ritech 3D", "RITECH "},
        {VC::VIEWER_HOMIDO, "homido", "HOMiDO", "HOMiDO"},
        {VC::VIEWER_HOMIDO_MINI, "homido_mini", "HOMiDO «mini»", "HOMiDO"},
        {VC::VIEWER_DIVE, "dive", "Durovis Dive 5", "Durovis"},
        {VC::VIEWER_STORM, "storm", "Baofeng Storm II", "Baofeng"},
        {VC::VIEWER_WEARALITY, "wearality", "Wearality Sky", "Wearality"},
        {VC::VIEWER_SMALL_MOJING, "smallmojing", "Small Mojing", "Baofeng"},
        {VC::VIEWER_ANT_VR, "antvr", "Ant VR", "ANTVR"},
        {VC::VIEWER_CUSTOM, "othervr", "Özel;Custom;مخصصة", "Custom"},
        {VC::VIEWER_DSCVR, "dscvr", "DCSVR", "I AM Cardboard"},
        {VC::VIEWER_SMARTVR, "smartvr", "SMARTvr", "DODOcase"},
        {VC::VIEWER_LEAP, "leap", "Leap-HD", "Leap-HD"},
        {VC::VIEWER_VR_BOX, "vrbox", "VR BOX", "VR BOX"},
        {VC::VIEWER_SHINECON, "shinecon", "VR Shinecon G01", "Shinecon"},
        {VC::VIEWER_VR_MINI, "vrmini", "VR Mini", "VR Mini"},
        {VC::VIEWER_FOCALMAX, "fovalmax", "Accordion VR", "Focalmax"},
        {VC::VIEWER_VR_FOLD, "vrfold", "Vr fold", "Leelbox"},
        {VC::VIEWER_VRIZZMO_REVOLT, "revolt", "VRIZZMO Revolt", "VRIZZMO"},
        {VC::VIEWER_VIRTUAL_VIZOR, "vizor", "Virtual Vizor", "Virtual Vizor"},
        {VC::VIEWER_NONE, "novr", none, none},
        {VC::VIEWER_DEFAULT, "default", "Phone model", "Phone maker"},
        {VC::VIEWER_CUSTOM_SAVED, "saved", "Phone model", "Phone maker"},
    };
    // Guards against a row lost from the table. A viewer added to ViewerConfig does not change
    // this number, so it needs a row here and a new count.
    EXPECT_EQ(std::size(rows), 42u);
    // The ids "default" and "saved" have no fixed names and answer with these two fields. The
    // made-up values show that the names come from there, and that no other row picks them up.
    VC::viewerModel = "Phone model";
    VC::viewerVendor = "Phone maker";
    for (const Row& row : rows) {
        // One side is a string_view, so this compares the characters and not the pointers.
        EXPECT_EQ(row.constant, row.id);
        // The lookup goes by the written id, as it would with an id read from a file.
        EXPECT_EQ(VC::ViewerModelName(row.id), row.model) << row.id;
        EXPECT_EQ(VC::ViewerVendorName(row.id), row.vendor) << row.id;
    }
    // An id that is not known gives an empty optional and not an empty string; the empty id is
    // treated the same way.
    EXPECT_EQ(VC::ViewerModelName("unknown"), none);
    EXPECT_EQ(VC::ViewerVendorName("unknown"), none);
    EXPECT_EQ(VC::ViewerModelName(""), none);

    // The marks are written into the maker names of profiles and recognised when those come back.
    EXPECT_EQ(VC::DEF_OWN_SETTING, "Measured by 'Tessaric'");
    EXPECT_EQ(VC::OWN_SETTING, "Viewer settings by 'Tessaric'");
    EXPECT_EQ(VC::OWN_SCAN, "Scanned by 'Tessaric'");
    // The blanks at both ends belong to the mark. Trimming them would stop it from matching names
    // that were written with them.
    EXPECT_EQ(VC::OWN_SCAN_SCALE, " - scaling ");
}

// Checks each label both as stored and as shown in the current language.
TEST_F(ViewerNamesTest, ParameterLabelsTranslatedAndWhole) {
    struct Row {
        std::string_view key;
        // The stored string with its three parts, character for character. Seemingly odd spellings
        // are part of what is compared, so a corrected label has to be changed here too.
        const char* whole;
        const char* english;
    };
    const Row rows[] = {
        {VC::VIEWER_CHOOSE, "Gözlük Seç;Choose Viewer;ااختيار عارض", "Choose Viewer"},
        {VC::VIEWER_SCREEN_SIZE, "Ekran Boyutu;Screen Size;حجم الشاشة", "Screen Size"},
        {VC::VIEWER_NAME, "Adlandır, vs.;Rename, etc.;إعادة تسمية", "Rename, etc."},
        {VC::VIEWER_LENS_SEPARATION, "Mercek Aralığı;Lens Separation;عدسة الفصل", "Lens Separation"},
        {VC::VIEWER_EYE_SEPARATION, "Göz Aralığı;Eye Separation;القطر بين الحدقتين", "Eye Separation"},
        {VC::VIEWER_DISTORT, "İç Bükülme;Inner Distortion;التشويه الداخلى", "Inner Distortion"},
        {VC::VIEWER_DISTORT_2, "Dış Bükülme;Outer Distortion;التشويه الخارجى", "Outer Distortion"},
        {VC::VIEWER_DISTORT_3, "Kenar Bükülme;Edge Distortion;التشويه الحدود", "Edge Distortion"},
        {VC::VIEWER_DISTORT_LIST, "Göz-Lens Mesafasi;Eye to Lens;العين لمسافة عدسة", "Eye to Lens"},
        {VC::VIEWER_CHROMA_BLUE, "Renk Kayması;Chromatic Aberration;انحراف لوني", "Chromatic Aberration"},
        {VC::VIEWER_CHROMA_RED, "Kırmızı Sapma;Red Aberration;انحراف الأحمر", "Red Aberration"},
        {VC::VIEWER_SCREEN_TO_LENS, "Ekran-Lens Mesafasi;Screen to Lens Distance;المسافة بين عدستى الشاشة",
         "Screen to Lens Distance"},
        {VC::VIEWER_VERT_CENTER, "Dikey Merkez;Vertical Center;المركز العمودى", "Vertical Center"},
        {VC::VIEWER_RADIUS, "Görüş Alanı;Field of View;مجال الرؤية", "Field of View"},
    };
    for (const Row& row : rows) {
        // The second argument switches the translation off and is on when left out, so the next
        // call gives only the English part.
        EXPECT_EQ(VC::ParameterLabel(row.key, false), row.whole) << row.key;
        EXPECT_EQ(VC::ParameterLabel(row.key), row.english) << row.key;
    }
    // The language is read at the time of the call, so setting the state is enough to get the
    // first or the third part.
    Localizer::state.language = Localizer::LANGUAGE_TURKISH;
    EXPECT_EQ(VC::ParameterLabel(VC::VIEWER_RADIUS), "Görüş Alanı");
    Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    EXPECT_EQ(VC::ParameterLabel(VC::VIEWER_CHOOSE), "ااختيار عارض");

    // The two forms differ for an unknown key: translated, it is a present but empty string;
    // whole, it is no value at all. Callers that test only for a missing value will not notice an
    // unknown key in the translated form.
    EXPECT_EQ(VC::ParameterLabel("VIEWER_UNKNOWN"), std::optional<std::string>(""));
    EXPECT_EQ(VC::ParameterLabel("VIEWER_UNKNOWN", false), std::nullopt);
    // A viewer id is not a parameter key, so it has no label even though its model name exists in
    // three languages.
    EXPECT_EQ(VC::ParameterLabel(VC::VIEWER_CUSTOM, false), std::nullopt);
}

}  // namespace
