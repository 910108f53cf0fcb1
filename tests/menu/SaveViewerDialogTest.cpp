// The save-viewer dialog on the recording GPU: the names typed into its fields, the choices, Cancel and
// Escape restoring what it changed, the saved list's replacement, the keys, and the layout's mirroring.
#include "menu/MenuScreenFixture.h"

#include "menu/SaveViewerDialog.h"

namespace {

using VC = ViewerConfig;
using CP = CardboardParams;

class SaveViewerDialogTest : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        StartMenu(1080, 1920, 420);
        Catalogue::state.settingsFileRead = true;
        Catalogue::SetDownloadedSites({});
        Catalogue::viewerBuildCalls.syncWithPhoneProfile = [] {};
        Catalogue::viewerBuildCalls.updateHeadTracker = [] {};
        // The export with the app's own settings names the profile; the phone's copy is not written.
        MenuScreen::calls.exportToProfile = [this](bool keepScale, bool own) {
            exports.push_back(std::string(keepScale ? "1" : "0") + (own ? "1" : "0"));
            if (own) VC::ExportToProfile(keepScale, own);
        };
        // The codec's list rule: a profile named like a listed one is not added again.
        CP::codecCalls.parseProfileUrl = [](const std::string&) { return true; };
    }

    void TearDown() override {
        if (MenuScreen::saveViewerDialog) MenuScreen::saveViewerDialog->Dispose(false);
        MenuScreen::saveViewerDialog.reset();
        MenuScreenFixture::TearDown();
    }

    SaveViewerDialog& Open() {
        MenuScreen::saveViewerDialog = std::make_unique<SaveViewerDialog>();
        return *MenuScreen::saveViewerDialog;
    }

    static GpuRenderer::Point Centre(const std::shared_ptr<GpuSprite>& view) {
        return {view->x + view->width * view->scaleX / 2, view->y + view->height * view->scaleY / 2};
    }

    static bool Click(SaveViewerDialog& dialog, const std::shared_ptr<GpuSprite>& view, bool dragged = false) {
        const auto p = Centre(view);
        (void)dialog.OnPointerDown(p.x, p.y);
        return dialog.OnPointerUp(p.x, p.y, dragged);
    }

    // Types into a field as the script's `type` line does: a press on it first.
    static void TypeInto(SaveViewerDialog& dialog, platform::TextInput& input, const std::string& text) {
        const auto& port = input.Viewport();
        EXPECT_TRUE(dialog.OnPointerDown(port.x + 2, port.y + 2));
        EXPECT_TRUE(input.Focused());
        EXPECT_TRUE(platform::TextInput::TypeIntoFocused(text));
    }

    std::vector<std::string> exports;
};

TEST_F(SaveViewerDialogTest, TheUnnamedCustomViewerStartsWithUnknownAndCancelRestoresEverything) {
    VC::currentViewer = "othervr";
    VC::viewerVendor = "Before";
    VC::viewerModel = "Old";
    VC::buttonType = CP::BUTTON_NONE;
    SaveViewerDialog& dialog = Open();
    EXPECT_EQ(dialog.companyInput->Text(), "Unknown");
    EXPECT_EQ(dialog.viewerNameInput->Text(), "Unknown");
    EXPECT_TRUE(dialog.companyInput->AllSelected());
    EXPECT_TRUE(Click(dialog, dialog.magnetButton));
    EXPECT_EQ(VC::buttonType, CP::BUTTON_MAGNET);
    EXPECT_DOUBLE_EQ(dialog.magnetButton->alpha, 1);
    EXPECT_DOUBLE_EQ(dialog.noneButton->alpha, 0.5);
    // A release after a drag over Cancel does nothing.
    EXPECT_FALSE(Click(dialog, dialog.cancelButton, true));
    EXPECT_FALSE(dialog.result);
    EXPECT_TRUE(Click(dialog, dialog.cancelButton));
    EXPECT_EQ(dialog.result, "CANCEL");
    EXPECT_EQ(VC::buttonType, CP::BUTTON_NONE);
    EXPECT_EQ(VC::viewerVendor, "Before");
    EXPECT_EQ(VC::viewerModel, "Old");
    EXPECT_TRUE(MenuScreen::CloseSaveViewerDialog());
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(SaveViewerDialogTest, SavingTypedNamesPutsTheProfileFirstOnceAndWritesIt) {
    VC::currentViewer = "othervr";
    SaveViewerDialog& dialog = Open();
    TypeInto(dialog, *dialog.companyInput, "Acme");
    TypeInto(dialog, *dialog.viewerNameInput, "Lens Box");
    EXPECT_TRUE(Click(dialog, dialog.magnetButton));
    EXPECT_TRUE(Click(dialog, dialog.okButton));
    EXPECT_EQ(dialog.result, "OK");
    EXPECT_EQ(VC::currentViewer, "saved");
    EXPECT_EQ(VC::viewerVendor, "Acme");
    EXPECT_EQ(VC::viewerModel, "Lens Box");
    EXPECT_EQ(exports, std::vector<std::string>{"01"});
    ASSERT_FALSE(CP::savedViewers.empty());
    EXPECT_EQ(CP::savedViewers.front().vendor, "Acme");
    EXPECT_NE(ReadSettings().find("CUSTOM_URI = Lens Box;Acme;"), std::string::npos);
    // The rebuilt list marks the new entry.
    const auto marked = std::find_if(Catalogue::state.viewerItems.begin(), Catalogue::state.viewerItems.end(),
                                     [](const MenuItem* item) { return item->detailText == " "; });
    ASSERT_NE(marked, Catalogue::state.viewerItems.end());
    EXPECT_EQ((*marked)->title, "Acme");
    // A second Save does nothing more; the close exports for the phone.
    EXPECT_TRUE(Click(dialog, dialog.okButton));
    EXPECT_EQ(exports.size(), 1u);
    EXPECT_TRUE(MenuScreen::CloseSaveViewerDialog());
    EXPECT_EQ(exports, (std::vector<std::string>{"01", "00"}));
}

TEST_F(SaveViewerDialogTest, ASaveReplacesTheViewerInUseAndAnEntryOfTheNewNames) {
    // The list out of order: the viewer in use is not first; another entry already holds the new names.
    CP::savedViewers = {{"Other", "Maker", "o"}, {"Mine", "Me", "m"}, {"New", "Me", "n"}};
    VC::currentViewer = "saved";
    VC::viewerVendor = "Me";
    VC::viewerModel = "Mine";
    SaveViewerDialog& dialog = Open();
    EXPECT_EQ(dialog.companyInput->Text(), "Me");
    dialog.viewerNameInput->SelectAll();
    TypeInto(dialog, *dialog.viewerNameInput, "New");
    EXPECT_TRUE(Click(dialog, dialog.okButton));
    std::vector<std::string> models;
    for (const ViewerProfileEntry& entry : CP::savedViewers) models.push_back(entry.model);
    EXPECT_EQ(models, (std::vector<std::string>{"New", "Other"}));
}

TEST_F(SaveViewerDialogTest, KeysAnswerOnceWhetherFromTheFieldOrTheShell) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool focusCancel;
        const char* result;
    };
    using namespace platform;
    for (const Case& c : std::vector<Case>{{"Escape", {KEY_ESCAPE}, false, "CANCEL"},
                                           {"Back", {KEY_BACK}, false, "CANCEL"},
                                           {"Enter", {KEY_ENTER}, false, "OK"},
                                           {"Enter on Cancel", {KEY_ENTER}, true, "CANCEL"}}) {
        exports.clear();
        VC::currentViewer = "othervr";
        VC::viewerVendor = "V";
        SaveViewerDialog& dialog = Open();
        if (c.focusCancel) {
            const auto p = Centre(dialog.cancelButton);
            EXPECT_TRUE(dialog.OnPointerHover(p.x, p.y));
        }
        for (int key : c.keys) EXPECT_FALSE(dialog.OnKeyUp({key, 0})) << c.name;
        // The menu closed it.
        EXPECT_FALSE(MenuScreen::saveViewerDialog) << c.name;
        EXPECT_EQ(VC::currentViewer, std::string(c.result) == "OK" ? "saved" : "othervr") << c.name;
        if (std::string(c.result) == "CANCEL") {
            EXPECT_EQ(VC::viewerVendor, "V") << c.name;
        }
        CP::savedViewers.clear();
    }
    // Enter from a focused field reaches the dialog once, through the field only.
    VC::currentViewer = "othervr";
    SaveViewerDialog& dialog = Open();
    TypeInto(dialog, *dialog.companyInput, "Field");
    EXPECT_TRUE(platform::TextInput::TakeKey(true, {KEY_ENTER, 13}));
    EXPECT_TRUE(platform::TextInput::TakeKey(false, {KEY_ENTER, 13}));
    EXPECT_FALSE(MenuScreen::saveViewerDialog);
    EXPECT_EQ(CP::savedViewers.size(), 1u);
    EXPECT_EQ(platform::TextInput::FocusedInput(), nullptr);
}

TEST_F(SaveViewerDialogTest, PortraitStacksTheButtonTypesAndArabicMirrorsEveryRow) {
    VC::currentViewer = "othervr";
    SaveViewerDialog& dialog = Open();
    // Portrait: None, Magnet over Touch, Indirect.
    EXPECT_DOUBLE_EQ(dialog.noneButton->y, dialog.magnetButton->y);
    EXPECT_GT(dialog.touchButton->y, dialog.noneButton->y);
    EXPECT_LT(dialog.noneButton->x, dialog.magnetButton->x);
    EXPECT_LT(dialog.cancelButton->x, dialog.okButton->x);
    // The inputs survive a layout.
    platform::TextInput* company = dialog.companyInput.get();
    dialog.Layout();
    EXPECT_EQ(dialog.companyInput.get(), company);

    dialog.Dispose(false);
    MenuScreen::saveViewerDialog.reset();
    Resize(1920, 1080);
    Localizer::state.language = Localizer::LANGUAGE_ARABIC;
    SaveViewerDialog& mirrored = Open();
    EXPECT_DOUBLE_EQ(mirrored.noneButton->y, mirrored.indirectButton->y);
    EXPECT_GT(mirrored.noneButton->x, mirrored.indirectButton->x);
    EXPECT_GT(mirrored.bottomButton->x, mirrored.topButton->x);
    EXPECT_GT(mirrored.cancelButton->x, mirrored.okButton->x);
    // A keystroke uploads the field's picture only.
    TypeInto(mirrored, *mirrored.companyInput, "a");
    const size_t textures = GpuRenderer::allTextures.size();
    const auto nameView = mirrored.viewerNameView;
    mirrored.companyInput->Type("b");
    EXPECT_EQ(GpuRenderer::allTextures.size(), textures);
    EXPECT_EQ(mirrored.viewerNameView, nameView);
}

}  // namespace
