/*
 * Lays out the settings page or the viewer page as scene views and keeps their brightness and
 * highlight in step with the settings and the pointer. A build derives its sizes from the window,
 * closes the page before it, and lets one of two builders append views to settingsButtons and
 * settingsLabels while also filing each button under its id. Pointer handlers look buttons up in
 * settingsButtons, record the highlighted and pressed ones, and have RefreshItemStates recompute
 * the alphas from the values in force. Everything shared lives in the static state, so a build
 * needs state.menu set first, and scrolling relies on the offset the build recorded.
 */
#include "menu/SettingsScreen.h"

#include <algorithm>
#include <cmath>

#include "content/FrameClock.h"
#include "menu/MenuScreen.h"
#include "menu/SettingsTexts.h"
#include "platform/graphics2d.h"
#include "platform/system_info.h"
#include "platform/options.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Localizer.h"
#include "ui/MessageDialog.h"
#include "ui/NumberText.h"
#include "ui/TextRenderer.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"
#include "app/PanoramaViewer.h"

SettingsScreen::State SettingsScreen::state;

// Indexed by the Button enumerators, so the order here must follow the enum exactly. A surplus
// name fails to compile, but a missing one just leaves an empty name at the end.
const std::array<std::string_view, SettingsScreen::BUTTON_COUNT> SettingsScreen::BUTTON_NAMES = {
    "lang-tr",          "lang-en",           "lang-ar",           "screen-size",      "viewer",
    "brightness-system", "brightness-fixed", "stereo-mono",       "stereo-stereo",    "rotation-locked",
    "rotation-open",    "detail-normal",     "detail-high",       "storage-device",   "storage-card",
    "type-file",        "type-cache",        "turn-head",         "turn-compass",     "menu-hide",
    "menu-show",        "vr-hide",           "vr-show",           "trash-hide",       "trash-show",
    "camera-hide",      "camera-show",       "hotspots-hide",     "hotspots-show",    "flare-hide",
    "flare-show",       "batch-hide",        "batch-show",        "link-website",     "link-privacy",
    "link-credits",     "link-email",        "param-lens-separation", "param-vert-center",
    "param-distort-list", "param-screen-to-lens", "param-distort", "param-distort-2", "param-chroma-blue",
    "param-chroma-red", "param-radius",
};

namespace {

using S = SettingsScreen;
using View = S::View;

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t DARK = 0x404040;

// The parts stand in the order Turkish, English, Arabic, separated by semicolons, and reach the
// screen through Localizer::Translate.
constexpr std::string_view HIDE = "Gizle;Hide;إخفاء";
constexpr std::string_view SHOW = "Göster;Show;إظهار";

// The parameter buttons of the viewer page, from the top.
constexpr std::pair<S::Button, std::string_view> PARAMETERS[] = {
    {S::PARAM_LENS_SEPARATION, ViewerConfig::VIEWER_LENS_SEPARATION},
    {S::PARAM_VERT_CENTER, ViewerConfig::VIEWER_VERT_CENTER},
    {S::PARAM_DISTORT_LIST, ViewerConfig::VIEWER_DISTORT_LIST},
    {S::PARAM_SCREEN_TO_LENS, ViewerConfig::VIEWER_SCREEN_TO_LENS},
    {S::PARAM_DISTORT, ViewerConfig::VIEWER_DISTORT},
    {S::PARAM_DISTORT_2, ViewerConfig::VIEWER_DISTORT_2},
    {S::PARAM_CHROMA_BLUE, ViewerConfig::VIEWER_CHROMA_BLUE},
    {S::PARAM_CHROMA_RED, ViewerConfig::VIEWER_CHROMA_RED},
    {S::PARAM_RADIUS, ViewerConfig::VIEWER_RADIUS},
};

bool IsArabic() {
    return Localizer::state.language == Localizer::LANGUAGE_ARABIC;
}

double Right(const View& view) {
    return view->x + view->width;
}

// Which button of a row shows the value in force; BUTTON_COUNT for none.
S::Button ValueInForce(S::Button first) {
    const auto& shell = PanoramaViewer::shell;
    // Relies on the two buttons of a row being neighbours in the enum: with first = MENU_HIDE and
    // showMenu true the result is MENU_HIDE + 1, which is MENU_SHOW.
    const auto pick = [first](bool second) { return static_cast<S::Button>(first + (second ? 1 : 0)); };
    switch (first) {
        case S::LANG_TR: {
            const int language = Localizer::state.language;
            // The language number is used as an offset from LANG_TR, so 0 to 2 name a button and
            // anything else leaves the row without a value in force.
            if (language < 0 || language > S::LANG_AR - S::LANG_TR) return S::BUTTON_COUNT;
            return static_cast<S::Button>(S::LANG_TR + language);
        }
        case S::BRIGHTNESS_SYSTEM:
            // The sign decides: a negative value means the system button, a positive one the fixed
            // button, and 0 marks neither.
            if (ViewerConfig::vrBrightness == 0) return S::BUTTON_COUNT;
            return pick(ViewerConfig::vrBrightness > 0);
        case S::STEREO_MONO:
            // Negated because the row's first button stands for the flag being set; the rotation
            // and detail rows below do the same.
            return pick(!ViewerConfig::monoscopicVr);
        case S::ROTATION_LOCKED:
            return pick(!shell.lockScreenRotate);
        case S::DETAIL_NORMAL:
            return pick(!shell.limitToLevel1);
        case S::STORAGE_DEVICE:
            return pick(ContentStorage::state.useCard);
        case S::TYPE_FILE:
            return pick(ContentStorage::state.useCache);
        case S::TURN_HEAD:
            return pick(HeadTracker::state.useCompass);
        case S::MENU_HIDE:
            return pick(MenuScreen::showMenu);
        case S::VR_HIDE:
            return pick(MenuScreen::showTwin);
        case S::TRASH_HIDE:
            return pick(MenuScreen::showTrash);
        case S::CAMERA_HIDE:
            return pick(MenuScreen::showCamera);
        case S::HOTSPOTS_HIDE:
            return pick(shell.showHotspots);
        case S::FLARE_HIDE:
            return pick(shell.showSunflare);
        case S::BATCH_HIDE:
            return pick(S::state.menu && S::state.menu->batchDownload);
        default:
            return S::BUTTON_COUNT;
    }
}

// Rows that RefreshItemStates brightens in one loop. BATCH_HIDE is left out because that row can
// be disabled and is handled separately there.
constexpr S::Button VALUE_ROWS[] = {S::LANG_TR,      S::BRIGHTNESS_SYSTEM, S::STEREO_MONO, S::ROTATION_LOCKED,
                                    S::DETAIL_NORMAL, S::STORAGE_DEVICE,    S::TYPE_FILE,   S::TURN_HEAD,
                                    S::MENU_HIDE,     S::VR_HIDE,           S::TRASH_HIDE,  S::CAMERA_HIDE,
                                    S::HOTSPOTS_HIDE, S::FLARE_HIDE};

// The page's geometry for one build.
struct Layout {
    // A fraction of the window's shorter side; the other sizes derive from it, and it is the width
    // of a button in the rows with several values.
    double unit = 0;
    double rowH = 0;
    double gap = 0;
    double labelW = 0;
    double labelH = 0;
    // Distance from one label's top to the next; BuildViewerPage replaces it with a smaller one.
    double rowStep = 0;
    // On the general page the line where labels end and, one gap further, buttons begin; on the
    // viewer page the left edge of the buttons.
    double colX = 0;
    // The y of the row placed last; the next row goes one rowStep below it.
    double cursor = 0;
};

// Files the view twice: under its id for lookups, and in settingsButtons for hit tests, scrolling
// and removal. It has no position yet; the caller must place it.
View AddButton(S::Button id, const std::string& text, double width, const Layout& l, std::string_view icon = {},
               double textSize = 0, bool rightToLeft = false) {
    View view = S::MakeButton(text, width, l.rowH, BLACK, icon, rightToLeft, textSize);
    S::state.buttons[id] = view;
    S::state.settingsButtons.push_back(view);
    return view;
}

View AddLabel(std::string_view text, const Layout& l) {
    View view = S::MakeLabel(Localizer::Translate(text), static_cast<int>(l.labelW), static_cast<int>(l.labelH));
    S::state.settingsLabels.push_back(view);
    return view;
}

// A label at the column line and its buttons to the right of it, one gap apart.
void PlaceRow(const View& label, const std::vector<View>& buttons, Layout& l) {
    label->y = l.cursor + l.rowStep;
    label->x = l.colX - label->width;
    double x = l.colX + l.gap;
    // Centres the label on a box 1.1 rows high whose top is the button's top. With rowH 40 and
    // labelH 30.24 the buttons start 6.88 above the label.
    const double y = label->y - (1.1 * l.rowH - l.labelH) / 2;
    for (const View& button : buttons) {
        button->x = x;
        button->y = y;
        x += button->width + l.gap;
    }
    // Arabic keeps the buttons where they are and moves the label to the right of the last one,
    // which is why it waits until the buttons have their x.
    if (IsArabic() && !buttons.empty()) label->x = Right(buttons.back()) + l.gap;
    l.cursor = label->y;
}

// The second button takes the id after first, so first must be the leading enumerator of a pair.
// The icon goes to the second button alone.
void TwoButtonRow(std::string_view labelText, S::Button first, std::string_view firstText,
                  std::string_view secondText, std::string_view icon, Layout& l, double firstSize = 0,
                  double secondSize = 0) {
    const View label = AddLabel(labelText, l);
    const View a = AddButton(first, Localizer::Translate(firstText), l.unit, l, {}, firstSize);
    const View b =
        AddButton(static_cast<S::Button>(first + 1), Localizer::Translate(secondText), l.unit, l, icon, secondSize);
    PlaceRow(label, {a, b}, l);
}

void BuildGeneralPage(Layout& l, double top, int width) {
    MenuScreen* menu = S::state.menu;
    const auto& head = HeadTracker::state;
    const bool ar = IsArabic();
    const bool tr = Localizer::state.language == Localizer::LANGUAGE_TURKISH;
    const bool en = Localizer::state.language == Localizer::LANGUAGE_ENGLISH;
    const double linkSize = l.rowH * 0.45;

    const View language = AddLabel("Dil:;Language:; اللغة:", l);
    // The row shows English first although the enum starts with LANG_TR; lookups go by id, so the
    // order on screen is free.
    const View english = AddButton(S::LANG_EN, "English", l.unit, l);
    const View turkish = AddButton(S::LANG_TR, "Türkçe", l.unit, l);
    const View arabic = AddButton(S::LANG_AR, "عربي", l.unit, l, {}, 0, true);
    const auto link = [&](S::Button id, std::string text) {
        return AddButton(id, std::move(text), l.labelW * 1.135, l, {}, linkSize);
    };
    // The links and their labels are created here but placed at the foot of the page, so the order
    // in settingsButtons is not the order on screen.
    const View website = link(S::LINK_WEBSITE, SettingsTexts::WebsiteHost());
    const View privacy = link(S::LINK_PRIVACY, "privacy-policy.html");
    const View credits = link(S::LINK_CREDITS, "credits.html");
    const View email = link(S::LINK_EMAIL, platform::Options::current.contact);
    const View websiteLabel = AddLabel("Web sitemiz:;Our website:; موقعنا الإلكترونى:", l);
    const View privacyLabel = AddLabel("Gizlilik Politikası:;Privacy Policy:; سياسة الخصوصية:", l);
    const View creditsLabel = AddLabel("Kaynakça:;Credits:; المراجع:", l);
    const View emailLabel = AddLabel("E-posta:;E-mail:;E-mail:", l);

    // The language row stands at the top; its buttons at top itself.
    l.cursor = top + (1.1 * l.rowH - l.labelH) / 2 - l.rowStep;
    PlaceRow(language, {english, turkish, arabic}, l);
    // Moves the cursor half a step further down, which leaves one and a half steps between the
    // language row and the next.
    l.cursor = language->y + l.rowStep / 2;

    const bool sensors = MenuScreen::showTwin || head.accelerometerActive || head.hasCompass ||
                         head.hasOrientationExtension || head.hasGyroscope;
    if (sensors) {
        const auto single = [&](std::string_view labelText, S::Button id, const std::string& text) {
            const View label = AddLabel(labelText, l);
            // Two unit-wide buttons with a gap between them take 2 units + gap; this single button
            // is 0.15 unit wider than that.
            const View button = AddButton(id, text, l.gap + 2.15 * l.unit, l);
            PlaceRow(label, {button}, l);
            // On this page labelH is 0.756 rowH, so a button's top lies (1.1 - 0.756) / 2 = 0.172
            // rowH above its label. Adding 0.175 rowH brings the cursor back to almost the label's
            // y, and the normal spacing continues.
            l.cursor = button->y + 0.175 * l.rowH;
        };
        single("Ekran Boyutu:;Screen Size:; حجم الشاشة:", S::SCREEN_SIZE, S::ScreenDiagonalText());
        single("Gözlük: ;Viewer: ; العارض:", S::VIEWER, S::ViewerNameText());
    }
    TwoButtonRow("VR Parlaklığı:;VR Brightness:; (VR) سطوع:", S::BRIGHTNESS_SYSTEM, "Sistem;System;نظام",
                 "Sabit;Fixed;ثابت", "BRIGHTNESS", l);
    TwoButtonRow("Stereoskopik VR:;Stereoscopic VR:; مكان مجسمة:", S::STEREO_MONO, "Mono;Mono;2D",
                 "Stereo;Stereo;3D", "TWIN", l);
    TwoButtonRow("Ekran Döndürme:;Screen Rotation:; تدوير الشاشة:", S::ROTATION_LOCKED, "Kilitli;Locked;مقفل",
                 "Açık;Open;مفتوح", "TURN", l);
    TwoButtonRow("Detay:;Detail:; التفاصيل:", S::DETAIL_NORMAL, "Normal;Normal;عادي", "Yüksek;High;عالى", "DETAIL",
                 l);
    ContentStorage::InitStorageDirs();
    const bool preview = S::WindowsPreview(MenuScreen::windowWidth, MenuScreen::windowHeight);
    // cardCacheDir is read just after InitStorageDirs has run, so keep that order. Without a card
    // directory, or in the Windows preview, the row is not built and the next one closes up.
    if (ContentStorage::state.cardCacheDir && !preview) {
        TwoButtonRow("Kayıt Yeri:;Storage Place:; مكان الحفظ:", S::STORAGE_DEVICE, "Cihaz;Device;ذاكرة الجهاز",
                     "SD kart;SD card;بطاقة الذاكرة", "DISC", l, 0, ar ? l.rowH * 0.4 : 0);
    }
    if (!preview) {
        TwoButtonRow("Kayıt Tipi:;Storage Type:; نوع التخزين:", S::TYPE_FILE, "Dosya;File;ملف",
                     "Geçici;Cache;ذاكرة مخبأة", "RECYCLE", l);
    }
    // Offers the choice on devices with a compass but no gyroscope, and whenever the debug overlay
    // is on.
    if ((head.hasCompass && !head.hasGyroscope) || PanoramaViewer::shell.showDebugOverlay) {
        TwoButtonRow("Sağ/Sol Bakış:;Left/Right Turn:; دوران يسار / يمين:", S::TURN_HEAD,
                     "Baş Eğme;Head Tilt;أمالة الرأس", "Pusula;Compass;بوصلة", "COMPASS", l,
                     l.rowH * (tr ? 0.45 : 0.5), l.rowH * (en ? 0.4 : 0.5));
    }
    l.cursor += l.rowStep / 2;
    TwoButtonRow("Menü:;Menu:; القائمة:", S::MENU_HIDE, HIDE, SHOW, "MENU", l);
    TwoButtonRow("VR-Modu:;VR-Mode:; مزدوج:", S::VR_HIDE, HIDE, SHOW, "VR_GOGGLE", l);
    TwoButtonRow("Çöp Kutusu:;Trash Can:; سلة المهملات:", S::TRASH_HIDE, HIDE, SHOW, "TRASH", l);
    TwoButtonRow("Kamera Modu:;Camera Mode:; وضع الكاميرا:", S::CAMERA_HIDE, HIDE, SHOW, "CAMERA", l);
    TwoButtonRow("Atlama Halkaları:;Hotspots:; النقاط المميزة:", S::HOTSPOTS_HIDE, HIDE, SHOW, "HOTSPOT", l);
    TwoButtonRow("Mercek Parlaması:;Lens Flare:; توهج العدسة:", S::FLARE_HIDE, HIDE, SHOW, "FLARE", l);
    // Spans both buttons of a row, 2 units + gap; the notice block at the foot is made twice as
    // wide.
    const double groupW = Right(S::state.buttons[S::FLARE_SHOW]) - S::state.buttons[S::FLARE_HIDE]->x;
    // Must be current before RefreshItemStates runs at the end of the build, which dims this row
    // while the server status is unknown.
    S::state.batchDisabled = !S::state.statusKnown;
    TwoButtonRow("Toplu İndirme:;Batch Download:; تحميل متعدد:", S::BATCH_HIDE, HIDE, SHOW, "DLOAD", l);
    // TwoButtonRow does not return its label, so it is taken from the end of the list. This has to
    // happen before the about block is appended.
    S::state.batchLabel = S::state.settingsLabels.back();

    const View about = S::MakeAboutBlock(static_cast<int>(3 * l.unit), static_cast<int>(2 * l.unit));
    S::state.settingsLabels.push_back(about);
    about->x = MenuScreen::windowX + (width - about->width) / 2.0;
    about->y = l.cursor + (l.rowH + l.gap) + 0.45 * l.rowStep;
    l.cursor = about->y;
    l.cursor = l.cursor + about->height;  // the web-site row follows the block
    PlaceRow(websiteLabel, {website}, l);
    for (const auto& [label, button] : {std::pair{privacyLabel, privacy}, {creditsLabel, credits}, {emailLabel, email}}) {
        PlaceRow(label, {button}, l);
        // Continues from the button's top instead of the label's, which tightens the rows that
        // follow: with rowH 40 the labels of privacy and credits are 60 - 6.88 = 53.12 apart
        // instead of 60.
        l.cursor = button->y;
    }
    const View notice = S::MakeNoticeBlock(static_cast<int>(2 * groupW), static_cast<int>(2 * l.rowH));
    S::state.settingsLabels.push_back(notice);
    notice->x = MenuScreen::windowX + (width - notice->width) / 2.0;
    notice->y = l.cursor + l.rowStep + 0.5 * (l.rowH + l.gap);
    double height = notice->y + notice->height + 3 * l.gap;
    // The positions include the scroll offset that was added to top, and the height must not: with
    // an offset of -200, a bottom at 900 gives a height of 1100. A NaN offset was never added, so
    // nothing is taken off.
    if (!std::isnan(S::state.pageScrollY)) height -= S::state.pageScrollY;
    S::state.pageHeight = static_cast<int>(height);
    (void)menu;
}

void BuildViewerPage(Layout& l, double top, int width) {
    if (ViewerConfig::currentViewer.empty()) ViewerConfig::SelectViewer(ViewerConfig::VIEWER_DEFAULT);
    // A height of 0 is taken to mean that the VR layout has not been computed, so it is done
    // before the value texts are made.
    if (ViewerConfig::eyeViewportHeightM == 0) {
        ViewerConfig::ComputeVrLayout(GpuRenderer::screenWidth, GpuRenderer::screenHeight);
    }
    // Uses the old rowStep of 1.5 rowH, so it must come before the change to 1.4. The first button
    // lands at top - 1.95 - 0.3 + 1.4 = top - 0.85 rowH; as top lies one rowH below the title bar,
    // 0.15 rowH remains between them.
    l.cursor = top - 1.3 * l.rowStep;
    l.rowStep = l.rowH * 1.4;
    l.cursor -= l.rowH * 0.3;
    // Replaces the column computed by the caller, including its shift for Arabic, and centres one
    // column of buttons labelW wide.
    l.colX = MenuScreen::windowX + (width - l.labelW) / 2;
    const double size = l.rowH * 0.45;
    const auto place = [&](S::Button id, const std::string& text, bool dark) {
        View view = S::MakeButton(text, l.labelW, l.rowH, dark ? WHITE : BLACK, {}, false, size, dark);
        S::state.buttons[id] = view;
        S::state.settingsButtons.push_back(view);
        view->x = l.colX;
        view->y = l.cursor + l.rowStep;
        l.cursor = view->y;
    };
    // Dark with white text in VR, where hover and press also skip this button.
    place(S::SCREEN_SIZE,
          Localizer::Translate("Ekran Boyutu;Screen Size;حجم الشاشة") + ": " + S::ScreenDiagonalText(),
          GpuRenderer::vrMode);
    for (const auto& [id, key] : PARAMETERS) {
        // Skipping happens before place() moves the cursor, so the missing button leaves no hole
        // in the column.
        if (id == S::PARAM_DISTORT_LIST && ViewerConfig::distortionListIndex <= 0) continue;
        place(id,
              ViewerConfig::ParameterLabel(key).value_or(std::string(key)) + ": " +
                  ViewerConfig::ParameterValueText(key).value_or(""),
              false);
    }
    // The last button made is also the lowest here, as this page has no labels. No scroll offset
    // has to be taken off because top carries none on the viewer page. In VR pageHeight keeps its
    // earlier value.
    if (!GpuRenderer::vrMode) {
        const View& last = S::state.settingsButtons.back();
        S::state.pageHeight = static_cast<int>(last->y + last->height + 3 * l.gap);
    }
}

}  // namespace

// Assigns into the existing object, so the class's statusProbeStarted and statusKnown references
// stay bound to it. The assignment also destroys a dialog still held in activeDialog.
void SettingsScreen::State::Reset() {
    // The menu screen that owns the one object outlives a reset of the page's state.
    MenuScreen* owner = menu;
    *this = State{};
    menu = owner;
}

SettingsScreen::SettingsScreen(MenuScreen* owner) : menu(owner) {
    state.menu = owner;
}

SettingsScreen::~SettingsScreen() {
    // Clears the pointer only while it still names this object's owner, so destroying an old
    // screen does not unregister a menu that has since replaced it.
    if (state.menu == menu) state.menu = nullptr;
}

std::string_view SettingsScreen::ParameterKey(Button button) {
    for (const auto& [id, key] : PARAMETERS) {
        if (id == button) return key;
    }
    return {};
}

SettingsScreen::Button SettingsScreen::ButtonOf(const View& view) {
    // Slots of buttons not built so far are null, so without this test a null view would match the
    // first empty slot.
    if (!view) return BUTTON_COUNT;
    for (int b = 0; b < BUTTON_COUNT; ++b) {
        if (state.buttons[b] == view) return static_cast<Button>(b);
    }
    return BUTTON_COUNT;
}

bool SettingsScreen::WindowsPreview(int width, int height) {
    if (platform::SystemInfo::OsName().find("Windows") == std::string::npos) return false;
    // One side matching exactly is enough, in either orientation: 1136 by 640 counts as a preview,
    // 1100 by 640 does not.
    for (const int side : {960, 1136, 1334, 2208, 2048}) {
        if (width == side || height == side) return true;
    }
    return false;
}

std::string SettingsScreen::DiagonalText(double inches) {
    return Localizer::Translate(NumberText::Format(NumberText::RoundHalfUp(inches, 2)) + "\"");
}

double SettingsScreen::ScreenDiagonal() {
    return GpuRenderer::GetScreenDiagonal();
}

std::string SettingsScreen::ViewerNameText() {
    return Localizer::Translate(ViewerConfig::ViewerModelName(ViewerConfig::currentViewer).value_or(""), false);
}

std::string SettingsScreen::GetAppVersion() {
    const std::string version = TESSARIC_VERSION;
    return IsArabic() ? Localizer::ToArabicDigits(version) : version;
}

void SettingsScreen::BuildSettingsPage() {
    MenuScreen* menu = state.menu;
    if (!menu) return;
    // VR shows the viewer page whatever viewerSettingsMode says.
    const bool viewerPage = MenuScreen::viewerSettingsMode || GpuRenderer::vrMode;
    // Comes before the rows are built because the batch row takes its disabled state from
    // statusKnown.
    if (!state.statusProbeStarted) {
        state.statusKnown = false;
        ProbeServerStatus(0);
    }
    const int width = MenuScreen::windowWidth;
    const int height = MenuScreen::windowHeight;
    // The builders append to the lists, so the old page has to be gone first; closing it also
    // saves a pending change.
    CloseSettingsPage();
    state.viewerPage = viewerPage;
    Layout l;
    const double aspect = height > 0 ? static_cast<double>(width) / height : 1;
    // Elongated windows get larger units. 1080 by 1920 has an aspect of 0.5625, so k is 5.25 and
    // the unit about 205.7; 648 by 1000 has 0.648, so k is 6 and the unit 108. Landscape gives the
    // same through the reciprocal.
    const double k = aspect < 0.6 || (aspect > 0 && 1 / aspect < 0.6) ? 5.25 : 6;
    l.unit = std::min(width, height) / k;
    // For a unit of 108 the general page gets rowH 40, gap 13.33, labelW 216, labelH 30.24 and
    // rowStep 60.
    l.rowH = viewerPage ? l.unit / 2.5 : l.unit / 2.7;
    l.gap = l.rowH / 3;
    l.labelW = viewerPage ? l.unit * 7 / 2 : l.unit * 7 / 3.5;
    l.labelH = l.unit * 0.28;
    l.rowStep = l.rowH * 1.5;
    // Records the offset this build starts from, so that ScrollSettingsItems later moves the views
    // by the difference alone.
    state.pageScrollY = MenuScreen::listY;
    const double m = std::max(l.labelW * 0.45, l.labelH);
    // For a 648-wide window with unit 108, m is 97.2 and colX is windowX + 160.73 + 97.2 - 40 =
    // windowX + 217.9; the buttons then start at about 231.3.
    l.colX = MenuScreen::windowX + (width - m - l.labelW - l.gap) / 2 + m - 3 * l.gap;
    const auto& bar = MenuScreen::titleBar;
    // Starts below the title bar, or at the window's top without one. As gap is a third of rowH,
    // the added term is exactly one rowH.
    double top = (bar ? bar->y + bar->height : MenuScreen::windowY) + 0.75 * (l.rowH + l.gap);
    if (!viewerPage && !std::isnan(MenuScreen::listY)) top += MenuScreen::listY;
    // Shifts the buttons left to make room for the labels, which PlaceRow puts on their right in
    // Arabic.
    if (IsArabic()) l.colX -= (l.unit + l.gap) / 2;
    if (viewerPage) {
        BuildViewerPage(l, top, width);
    } else {
        BuildGeneralPage(l, top, width);
    }
    state.highlightedItem.reset();
    state.pulsedItem.reset();
    RefreshItemStates();
    if (state.activeDialog) state.activeDialog->Layout();
}

void SettingsScreen::CloseSettingsPage() {
    // With no page there is nothing to remove, and a pending change stays marked until a page is
    // closed.
    if (state.settingsButtons.empty()) return;
    if (state.changed) {
        Catalogue::WriteSettingsFile(true);
        state.changed = false;
    }
    // The id-indexed buttons array is not cleared, so a non-null entry there does not prove that
    // the button is on screen; IsSettingsPageShown does.
    for (auto* list : {&state.settingsButtons, &state.settingsLabels}) {
        for (const View& view : *list) GpuRenderer::RemoveView(view, true);
        list->clear();
    }
    state.highlightedItem.reset();
    state.pressedItem.reset();
}

bool SettingsScreen::IsSettingsPageShown() {
    return !state.settingsButtons.empty();
}

void SettingsScreen::ScrollSettingsItems() {
    if (std::isnan(state.pageScrollY)) state.pageScrollY = 0;
    // Both offsets become 0, so the difference below is 0 and the views stay where they are in VR.
    if (GpuRenderer::vrMode) {
        MenuScreen::listY = 0;
        state.pageScrollY = 0;
    }
    const double listY = std::isnan(MenuScreen::listY) ? 0 : MenuScreen::listY;
    // Moves by the change since the last call: from -100 to -160 the views go up by 60. A NaN
    // offset counts as 0.
    const double by = listY - state.pageScrollY;
    for (auto* list : {&state.settingsButtons, &state.settingsLabels}) {
        for (const View& view : *list) view->y += by;
    }
    state.pageScrollY = listY;
}

void SettingsScreen::RefreshItemStates(bool markChanged) {
    if (markChanged) state.changed = true;
    // The order of the passes matters: this one resets every button to dimmed or highlighted, and
    // the later ones raise the values in force or fade the batch row over it.
    for (const View& button : state.settingsButtons) button->alpha = button == state.highlightedItem ? 1 : 0.5;
    for (const Button first : VALUE_ROWS) {
        const Button inForce = ValueInForce(first);
        if (inForce != BUTTON_COUNT && state.buttons[inForce] && IsSettingsPageShown()) {
            state.buttons[inForce]->alpha = 1;
        }
    }
    if (IsSettingsPageShown() && state.buttons[BATCH_HIDE] && !state.viewerPage) {
        // Written after the highlight pass, so a disabled row stays at 0.2 even under the pointer.
        // When enabled, ValueInForce returns one of the two batch buttons and never BUTTON_COUNT,
        // so it can index directly.
        if (state.batchDisabled) {
            for (const View& view : {state.buttons[BATCH_HIDE], state.buttons[BATCH_SHOW], state.batchLabel}) {
                if (view) view->alpha = 0.2;
            }
        } else {
            const Button inForce = ValueInForce(BATCH_HIDE);
            state.buttons[inForce]->alpha = 1;
            if (state.batchLabel) state.batchLabel->alpha = 1;
        }
    }
    (void)UpdateHighlightPulse();
}

bool SettingsScreen::UpdateHighlightPulse() {
    if (!state.highlightedItem) {
        state.pulsedItem.reset();
        return false;
    }
    // Outside VR there is no pulse: a new highlight answers true once, and further calls answer
    // false until it changes.
    if (!GpuRenderer::vrMode) {
        if (state.pulsedItem == state.highlightedItem) return false;
        state.pulsedItem = state.highlightedItem;
        return true;
    }
    if (FrameClock::state.frameCount % 2 != 0) return false;
    const int now = FrameClock::state.now;
    MenuScreen* menu = state.menu;
    // A new highlight restarts the clock, so its pulse begins at full strength.
    if (state.pulsedItem != state.highlightedItem) {
        state.pulsedItem = state.highlightedItem;
        if (menu) menu->focusStartTime = now;
    }
    const double since = menu ? now - menu->focusStartTime : 0;
    // Swings between 1 and 0.4: since = 0 gives 1, since = 628 (about 200 pi) gives 0.4, and about
    // 1257 is a full period. Without a menu since stays 0 and the alpha stays 1.
    state.highlightedItem->alpha = 0.4 + 0.6 * (0.5 + 0.5 * std::cos(since / 200));
    return true;
}

namespace {

// The first button under the point, in the order made; in VR, unless asked, without the Screen Size button.
View ButtonAt(double x, double y, bool skipScreenSizeInVr = true) {
    if (!S::state.menu) return nullptr;
    const MenuScreen::Point p = S::state.menu->ScreenToView(x, y);
    for (const View& button : S::state.settingsButtons) {
        // Passing over the button lets a point on it fall through to a later button or to none.
        if (skipScreenSizeInVr && GpuRenderer::vrMode && button == S::state.buttons[S::SCREEN_SIZE]) continue;
        if (button->HitTest(p.x, p.y)) return button;
    }
    return nullptr;
}

}  // namespace

bool SettingsScreen::OnPointerHover(double x, double y) {
    if (const View button = ButtonAt(x, y)) {
        if (button != state.highlightedItem) {
            state.highlightedItem = button;
            RefreshItemStates();
        }
        return true;
    }
    // Leaving a button answers true once so that the dimming is drawn; moving over empty space
    // after that answers false.
    if (!state.highlightedItem) return false;
    state.highlightedItem.reset();
    RefreshItemStates();
    return true;
}

bool SettingsScreen::OnPointerDown(double x, double y) {
    if (const View button = ButtonAt(x, y)) {
        state.highlightedItem = button;
        state.pressedItem = button;
        RefreshItemStates();
        return true;
    }
    // A press beside the buttons drops an earlier pressed item and reports true just for that; the
    // highlight is left alone.
    if (!state.pressedItem) return false;
    state.pressedItem.reset();
    return true;
}

bool SettingsScreen::OnPointerDrag(double x, double y) {
    if (!IsSettingsPageShown()) return false;
    // Asks with false so that Screen Size counts as a button in VR too. Leaving the buttons clears
    // the highlight but not pressedItem, and the page takes the drag either way.
    if (state.highlightedItem && !ButtonAt(x, y, false)) {
        state.highlightedItem.reset();
        RefreshItemStates();
    }
    return true;
}

