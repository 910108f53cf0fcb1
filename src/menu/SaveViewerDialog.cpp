/*
 * Shows a form for naming a viewer profile and choosing its button type and alignment, and saves
 * it to the list of viewers. Choices are written straight into ViewerConfig, while typed names
 * stay in the two inputs until Save reads them. The constructor notes the old values so that
 * Cancel can put them back. Layout builds the views and can run again when the window changes,
 * keeping the inputs; DrawButtons shows the current state on them. Pointer and key answers both go
 * through Answer, and a key answer also closes the dialog.
 */
#include "menu/SaveViewerDialog.h"

#include <algorithm>

#include "app/PanoramaViewer.h"
#include "menu/DialogButton.h"
#include "menu/MenuScreen.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "ui/Localizer.h"
#include "ui/TextRenderer.h"
#include "viewer/CardboardParams.h"
#include "viewer/ViewerConfig.h"

namespace {

using VC = ViewerConfig;
using CP = CardboardParams;

// Labels carry their Turkish, English and Arabic texts in this order, separated by semicolons, and
// go through Localizer::Translate as one string.
constexpr std::string_view COMPANY_LABEL = "Üretici Firma:;Company Name:; اسم الشركة:";
constexpr std::string_view NAME_LABEL = "Ürünün Adı:;Viewer Name:; اسم المنتج:";
constexpr std::string_view BUTTON_TYPE_LABEL = "Düğme Tipi:;Button Type:; نوع الزر:";
constexpr std::string_view ALIGNMENT_LABEL = "Hizalama:;Alignment:; انتقام:";
constexpr std::string_view UNKNOWN_NAME = "Unknown";

bool Arabic() {
    return Localizer::state.language == Localizer::LANGUAGE_ARABIC;
}

platform::Bitmap Pill(int width, int height, uint32_t colour) {
    // Bitmaps are at least one pixel in size, so a tiny window that rounds a width down to 0 still
    // gets a picture.
    platform::Bitmap bitmap(std::max(1, width), std::max(1, height));
    platform::ShapeGroup group;
    group.paths.push_back(platform::ShapePath::RoundRect(0, 0, width, height, height));
    group.fill = platform::ShapeFill{colour, 1};
    platform::DrawShape(bitmap, platform::VectorShape{{std::move(group)}});
    return bitmap;
}

}  // namespace

SaveViewerDialog::State SaveViewerDialog::state;

// The member initialisers note the values before the body writes its placeholder names, so Cancel
// brings back the real ones. currentViewer is not noted because it stays unchanged until Save.
// Layout comes last, since it creates the inputs from inputOptions.
SaveViewerDialog::SaveViewerDialog()
    : savedButtonType(VC::buttonType),
      savedAlignment(VC::verticalAlignment),
      savedVendor(VC::viewerVendor),
      savedModel(VC::viewerModel) {
    // The unnamed custom viewer starts with a word in both fields.
    if (VC::currentViewer == VC::VIEWER_CUSTOM) {
        VC::viewerVendor = std::string(UNKNOWN_NAME);
        VC::viewerModel = std::string(UNKNOWN_NAME);
    }
    inputOptions.maxLength = MAX_NAME_LENGTH;
    inputOptions.returnKeyLabel = "done";
    inputOptions.font = "Arial";
    inputOptions.color = 0x000000;
    Layout();
}

// Ties a button's slot to the value it stands for; the flag tells a button type (true) from an
// alignment (false). The entries point at the slots rather than the sprites, so they stay right
// when Layout replaces a sprite. Drawing, hit testing, clicking and disposal all go through this
// table, so a new choice belongs here as well as in Layout.
std::vector<SaveViewerDialog::Choice> SaveViewerDialog::Choices() {
    return {{&noneButton, true, CP::BUTTON_NONE},          {&magnetButton, true, CP::BUTTON_MAGNET},
            {&touchButton, true, CP::BUTTON_TOUCH},        {&indirectButton, true, CP::BUTTON_INDIRECT},
            {&bottomButton, false, CP::POSITION_BOTTOM},   {&centerButton, false, CP::POSITION_CENTER},
            {&topButton, false, CP::POSITION_TOP}};
}

std::shared_ptr<GpuSprite> SaveViewerDialog::MakeButton(std::string_view label, std::string_view icon,
                                                        uint32_t colour, int width, int height, bool outlined,
                                                        bool opaque) {
    return MakeDialogButton({.label = label,
                             .icon = icon,
                             .colour = colour,
                             .width = width,
                             .height = height,
                             .focused = outlined,
                             .pressed = opaque,
                             .outlineColour = 0xFFFFFF});
}

std::shared_ptr<GpuSprite> SaveViewerDialog::MakeChoiceButton(std::string_view label, uint32_t colour, int width,
                                                              int height) {
    platform::Bitmap button = Pill(width, height, colour);
    DrawTextArgs caption;
    caption.target = &button;
    caption.text = Localizer::Translate(label);
    caption.size = height / 2.0;
    caption.width = button.Width();
    caption.height = button.Height();
    caption.align = "center";
    caption.valign = "center";
    TextRenderer::DrawText(caption);
    return GpuRenderer::AddUiView(&button);
}

std::shared_ptr<GpuSprite> SaveViewerDialog::MakeLabel(std::string_view text, int width, int height) {
    platform::Bitmap label(std::max(1, width), std::max(1, height));
    DrawTextArgs caption;
    caption.target = &label;
    caption.text = Localizer::Translate(text);
    caption.size = height / 2.0;
    caption.color = 0xFFFFFF;
    caption.width = label.Width();
    caption.height = label.Height();
    caption.align = Arabic() ? "right" : "left";
    caption.valign = "center";
    TextRenderer::DrawText(caption);
    return GpuRenderer::AddUiView(&label);
}

std::shared_ptr<GpuSprite> SaveViewerDialog::MakeFieldBackground(int width, int height) {
    const platform::Bitmap field = Pill(width, height, 0xC0C0C0);
    return GpuRenderer::AddUiView(&field);
}

void SaveViewerDialog::Layout() {
    const int w = GpuRenderer::viewWidth;
    const int h = GpuRenderer::viewHeight;
    // Without a window size nothing is built, not even the inputs, which is why other methods
    // check the inputs and panelSprite for null.
    if (w == 0) return;
    // Drops the views of the previous layout but keeps the inputs, so typed text survives a
    // resize.
    Dispose(true);
    platform::Bitmap pixel(1, 1);
    pixel.Fill(0xFF000000 | panelColor);
    panelSprite = GpuRenderer::AddUiView(&pixel);
    // One pixel is stretched over the whole view, which saves a bitmap of the window's size.
    panelSprite->scaleX = w;
    panelSprite->scaleY = h;

    const bool landscape = w > h;
    const bool arabic = Arabic();
    // Sizes in the form follow from u, a twelfth of the shorter side. At 1920 x 1080, u is 90, a
    // label 540, the gap 30 and a field 1152 wide; the block of 1722 starts at 99 and its fields
    // at 669.
    const int u = std::max(1, std::min(w, h) / 12);
    const int labelWidth = 6 * u;
    const double fieldWidth = 0.6 * w;
    const double gap = u / 3.0;
    const double blockLeft = (w - (labelWidth + gap + fieldWidth)) / 2;
    // Mirrored in Arabic: the fields to the left, the labels to their right.
    const double labelX = arabic ? blockLeft + fieldWidth + gap : blockLeft;
    const double fieldX = arabic ? blockLeft : blockLeft + labelWidth + gap;
    // Portrait splits the button types over two rows, so its block has five rows instead of four
    // and starts half a unit higher. At 1920 x 1080 the first row is at 540 - 360 = 180 and the
    // next at 300.
    double rowY = h / 2.0 - (landscape ? 4.0 : 4.5) * u;
    const auto place = [](const std::shared_ptr<GpuSprite>& view, double x, double y) {
        view->x = x;
        view->y = y;
        // Dispose finds the views to remove through this list, so a view placed without it would
        // stay on screen.
        state.layoutViews.push_back(view);
    };
    // Draws a label without moving rowY, so the field or choices that follow land on the same
    // line.
    const auto row = [&](std::string_view label) {
        place(MakeLabel(label, labelWidth, u), labelX, rowY);
    };

    std::array<double, 2> fieldTops{};
    for (int i = 0; i < 2; ++i) {
        row(i == 0 ? COMPANY_LABEL : NAME_LABEL);
        place(MakeFieldBackground(static_cast<int>(fieldWidth), u), fieldX, rowY);
        // The inputs are positioned further down, when rowY has already moved past these rows.
        fieldTops[static_cast<size_t>(i)] = rowY;
        rowY += u + gap;
    }

    // One row of choices, left to right (right to left in Arabic).
    const auto choiceRow = [&](std::vector<std::pair<std::shared_ptr<GpuSprite>*, std::string_view>> choices) {
        // Reversing the order puts the first choice at the right end, while x still runs from left
        // to right.
        if (arabic) std::reverse(choices.begin(), choices.end());
        const double count = static_cast<double>(choices.size());
        // The gaps are taken off first: four choices in a field of 1152 with gaps of 30 get (1152
        // - 90) / 4 = 265 pixels, three get 364.
        const int width = static_cast<int>((fieldWidth - (count - 1) * gap) / count);
        double x = fieldX;
        for (const auto& [view, label] : choices) {
            *view = MakeChoiceButton(label, 0xFFFFFF, width, u);
            place(*view, x, rowY);
            x += width + gap;
        }
        rowY += u + gap;
    };
    row(BUTTON_TYPE_LABEL);
    if (landscape) {
        choiceRow({{&noneButton, "Yok;None;لا موجود"},
                   {&magnetButton, "Mıknatıs;Magnet;لمغناطيس"},
                   {&touchButton, "Dokuma;Touch;لمس"},
                   {&indirectButton, "Dolaylı;Indirect;غير مباشر"}});
    } else {
        choiceRow({{&noneButton, "Yok;None;لا موجود"}, {&magnetButton, "Mıknatıs;Magnet;لمغناطيس"}});
        choiceRow({{&touchButton, "Dokuma;Touch;لمس"}, {&indirectButton, "Dolaylı;Indirect;غير مباشر"}});
    }
    row(ALIGNMENT_LABEL);
    choiceRow({{&bottomButton, "Alt;Bottom;الأسفل"}, {&centerButton, "Merkez;Center;مركز"}, {&topButton, "Üst;Top;أعلى"}});

    // The inputs are made once and kept across layouts.
    if (!companyInput) {
        companyInput = std::make_unique<platform::TextInput>(inputOptions);
        companyInput->SetText(VC::viewerVendor);
        // With the text selected, the first typed character replaces the old name or the
        // placeholder.
        companyInput->SelectAll();
        viewerNameInput = std::make_unique<platform::TextInput>(inputOptions);
        viewerNameInput->SetText(VC::viewerModel);
        viewerNameInput->SelectAll();
    }
    for (int i = 0; i < 2; ++i) {
        platform::TextInput& input = i == 0 ? *companyInput : *viewerNameInput;
        // Both callbacks hold this dialog's address, so the inputs must not outlive it.
        input.onKeyUp = [this](const platform::KeyEvent& event) { (void)OnKeyUp(event); };
        input.onChange = [this] { ShowFields(); };
        input.SetFontSize(u / 2.0);
        // Insets the text by one gap at both ends, so it stays off the rounded ends of the field's
        // background.
        input.SetViewport({fieldX + gap, fieldTops[static_cast<size_t>(i)] + 0.2 * u, fieldWidth - 2 * gap,
                           static_cast<double>(u)});
    }
    // Must follow SetViewport, because the pictures take their position from the inputs'
    // viewports. DrawButtons in turn needs the choice buttons made above, whose opacity it sets.
    ShowFields();
    DrawButtons();
    GpuRenderer::needsRedraw = true;
}

// Replaces a field's sprite when the input's picture has changed. Every edit calls this for both
// fields, and the version number keeps the untouched one from being rebuilt.
void SaveViewerDialog::ShowField(std::unique_ptr<platform::TextInput>& input, std::shared_ptr<GpuSprite>& view,
                                 int& shownVersion) {
    // An empty panelSprite means that no layout is standing, so there is nothing to draw the field
    // on.
    if (!input || !panelSprite) return;
    const int version = input->Version();
    // After Dispose the view is empty, so a new layout rebuilds it even though the version is the
    // same.
    if (view && shownVersion == version) return;
    RemoveDialogView(view);
    view = GpuRenderer::AddUiView(&input->Picture());
    shownVersion = version;
    view->x = input->Viewport().x;
    view->y = input->Viewport().y;
    GpuRenderer::needsRedraw = true;
}

void SaveViewerDialog::ShowFields() {
    ShowField(companyInput, companyView, companyShownVersion);
    ShowField(viewerNameInput, viewerNameView, viewerNameShownVersion);
}

// Builds OK and Cancel anew, since focus and the given answer are part of their pictures, and
// updates the choices by opacity alone. Callers change result, the focus or the ViewerConfig
// values first and then call this.
void SaveViewerDialog::DrawButtons() {
    const int w = GpuRenderer::viewWidth;
    const int h = GpuRenderer::viewHeight;
    if (w == 0 || !panelSprite) return;
    const int b = std::max(w, h) / 20;
    RemoveDialogView(okButton);
    RemoveDialogView(cancelButton);
    cancelButton = MakeButton("İptal;Cancel;إلغاء الأمر", "CANCEL", cancelColor, 3 * b, b, focusedButton == CANCEL,
                              result == CANCEL);
    okButton = MakeButton("Sakla;Save;حفظ", "CHECK", okColor, 3 * b, b, focusedButton == OK, result == OK);
    // Leaves a gap of 0.2 button widths centred in the window. At 1920 wide, b is 96 and a button
    // 288, so they start at 643.2 and 988.8 with 57.6 between them.
    const double left = w / 2.0 - 1.1 * 3 * b;
    const double right = w / 2.0 + 0.1 * 3 * b;
    cancelButton->x = Arabic() ? right : left;
    okButton->x = Arabic() ? left : right;
    cancelButton->y = okButton->y = h - 1.75 * b;
    for (const Choice& choice : Choices()) {
        const std::shared_ptr<GpuSprite>& view = *choice.view;
        if (!view) continue;
        // The selection is read from ViewerConfig, with no separate flag, so a restored or newly
        // clicked value shows at the next draw.
        const int current = choice.buttonType ? VC::buttonType : VC::verticalAlignment;
        view->alpha = view == hoveredChoice || current == choice.value ? 1 : 0.5;
    }
    GpuRenderer::needsRedraw = true;
}

// Takes screen coordinates and converts them itself; passing an already converted point would
// convert it twice.
std::optional<SaveViewerDialog::Choice> SaveViewerDialog::ChoiceAt(double x, double y) {
    const GpuRenderer::Point p = GpuRenderer::ScreenToView(x, y);
    for (const Choice& choice : Choices()) {
        if (*choice.view && (*choice.view)->HitTest(p.x, p.y)) return choice;
    }
    return std::nullopt;
}

// Finds what lies under the pointer, choices first, then Cancel, then OK, and tells whether there
// was anything. Off the buttons both marks are cleared.
bool SaveViewerDialog::UpdateHover(double x, double y) {
    const GpuRenderer::Point p = GpuRenderer::ScreenToView(x, y);
    std::shared_ptr<GpuSprite> choice;
    std::optional<std::string> button;
    if (const auto hit = ChoiceAt(x, y)) {
        choice = *hit->view;
    } else if (cancelButton && cancelButton->HitTest(p.x, p.y)) {
        button = std::string(CANCEL);
    } else if (okButton && okButton->HitTest(p.x, p.y)) {
        button = std::string(OK);
    }
    // Pointer moves arrive often, so the buttons are redrawn only when the target has changed.
    if (choice != hoveredChoice || button != focusedButton) {
        hoveredChoice = choice;
        focusedButton = button;
        DrawButtons();
    }
    return choice || button;
}

bool SaveViewerDialog::OnPointerDown(double x, double y) {
    const GpuRenderer::Point p = GpuRenderer::ScreenToView(x, y);
    // A press in a field moves the keyboard focus there and leaves the button highlight as it was.
    for (platform::TextInput* input : {companyInput.get(), viewerNameInput.get()}) {
        if (input != nullptr && input->Contains(p.x, p.y)) {
            input->Focus();
            return true;
        }
    }
    return UpdateHover(x, y);
}

bool SaveViewerDialog::OnPointerHover(double x, double y) {
    return UpdateHover(x, y);
}

bool SaveViewerDialog::OnPointerDrag(double x, double y) {
    return UpdateHover(x, y);
}

// Undoes the clicked choices and the placeholder names. Typed text needs no undoing, as it reaches
// ViewerConfig only in Save.
void SaveViewerDialog::RestoreNoted() {
    VC::buttonType = savedButtonType;
    VC::verticalAlignment = savedAlignment;
    VC::viewerVendor = savedVendor;
    VC::viewerModel = savedModel;
}

void SaveViewerDialog::Answer(std::string_view answer) {
    // The noted values go back first, so the buttons are drawn with them.
    if (answer == CANCEL) RestoreNoted();
    // A repeated answer stops here, so pressing OK twice in a row saves once.
    if (result == answer) return;
    // Has to be set before DrawButtons, which draws the button matching result as pressed.
    result = std::string(answer);
    DrawButtons();
    if (answer == OK) Save();
}

bool SaveViewerDialog::OnPointerUp(double x, double y, bool dragged) {
    // Releasing after a drag must not answer the dialog or change a choice, even when the pointer
    // ends on a button.
    if (dragged) return false;
    const GpuRenderer::Point p = GpuRenderer::ScreenToView(x, y);
    if (cancelButton && cancelButton->HitTest(p.x, p.y)) {
        Answer(CANCEL);
        return true;
    }
    if (okButton && okButton->HitTest(p.x, p.y)) {
        Answer(OK);
        return true;
    }
    // The value takes effect in ViewerConfig at once, before any answer; Cancel is what takes it
    // back.
    if (const auto choice = ChoiceAt(x, y)) {
        (choice->buttonType ? VC::buttonType : VC::verticalAlignment) = choice->value;
        DrawButtons();
        return true;
    }
    return false;
}

bool SaveViewerDialog::OnKeyUp(const platform::KeyEvent& event) {
    const int key = event.keyCode;
    if (key == platform::KEY_ESCAPE || key == platform::KEY_BACK) {
        Answer(CANCEL);
    } else if (key == platform::KEY_ENTER) {
        // Enter cancels when Cancel has the focus; with OK or nothing focused it saves.
        Answer(focusedButton == CANCEL ? CANCEL : OK);
    } else {
        return false;
    }
    // The menu disposes this dialog here: nothing of it is touched afterwards.
    (void)MenuScreen::CloseSaveViewerDialog();
    return false;
}

void SaveViewerDialog::Save() {
    // Falls back to the current name when no layout has created the inputs yet.
    VC::viewerVendor = companyInput ? companyInput->Text() : VC::viewerVendor;
    VC::viewerModel = viewerNameInput ? viewerNameInput->Text() : VC::viewerModel;
    auto& saved = CP::savedViewers;
    // The entry of the viewer in use goes, and one already holding the new names, so the new profile stands
    // first, once.
    if (VC::currentViewer == VC::VIEWER_CUSTOM_SAVED) {
        const auto inUse = std::find_if(saved.begin(), saved.end(), [&](const ViewerProfileEntry& entry) {
            // Compares with the noted names, since ViewerConfig already holds the new ones.
            // Renaming model One to Two removes One here, and the next step removes an older Two
            // of the same vendor.
            return entry.model == savedModel && entry.vendor == savedVendor;
        });
        if (inUse != saved.end()) saved.erase(inUse);
    }
    std::erase_if(saved, [](const ViewerProfileEntry& entry) {
        return entry.model == VC::viewerModel && entry.vendor == VC::viewerVendor;
    });
    VC::currentViewer = std::string(VC::VIEWER_CUSTOM_SAVED);
    MenuScreen::ExportViewerProfile(false, true);
    (void)CP::AddSavedViewer(true);
    // Comes after the list and the current viewer have their final values, so that the written
    // settings can include them.
    Catalogue::WriteSettingsFile(true);
    // The shell may have no menu at this point.
    if (MenuScreen* menu = PanoramaViewer::shell.menu.get()) menu->SetSettingsTitle();
    MenuScreen::RebuildViewerItems(false);
}

// Layout passes true to rebuild the views around the same inputs; false drops the inputs and their
// text too. The focused button and the answer are left alone, so a new layout draws them as
// before.
void SaveViewerDialog::Dispose(bool keepInputs) {
    for (auto* view : {&panelSprite, &okButton, &cancelButton, &companyView, &viewerNameView}) {
        RemoveDialogView(*view);
    }
    for (std::shared_ptr<GpuSprite>& view : state.layoutViews) RemoveDialogView(view);
    state.layoutViews.clear();
    // The slots share their sprites with layoutViews, so clearing that list alone would leave
    // removed buttons here, still open to hit tests.
    for (const Choice& choice : Choices()) choice.view->reset();
    // Points at one of the removed sprites; the next pointer move finds the new one.
    hoveredChoice.reset();
    if (!keepInputs) {
        companyInput.reset();
        viewerNameInput.reset();
    }
}
