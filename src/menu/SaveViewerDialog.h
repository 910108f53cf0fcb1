#pragma once
// The dialog that saves the adjusted custom viewer under a company and a viewer name, with its trigger button
// type and lens alignment: a full-screen page of renderer views with two native text inputs. The choices
// change the live viewer configuration at once; Cancel, Escape and Back put back the four values noted at
// opening. Save stores the profile at the front of the saved viewers, writes the settings file and rebuilds
// the viewer list. The menu keeps one in saveViewerDialog and closes it once `result` is set.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stage.h"
#include "platform/text_input.h"

class GpuSprite;

class SaveViewerDialog {
public:
    static constexpr std::string_view OK = "OK";
    static constexpr std::string_view CANCEL = "CANCEL";
    static constexpr int MAX_NAME_LENGTH = 30;

    struct State {
        std::vector<std::shared_ptr<GpuSprite>> layoutViews;  // labels, field backgrounds and choices
        void Reset() { *this = State{}; }
    };
    static State state;

    SaveViewerDialog();
    SaveViewerDialog(const SaveViewerDialog&) = delete;
    SaveViewerDialog& operator=(const SaveViewerDialog&) = delete;

    std::optional<std::string> result;  // OK or CANCEL once answered
    std::optional<std::string> focusedButton;
    uint32_t panelColor = 0x000000;
    uint32_t okColor = 0x00FF00;
    uint32_t cancelColor = 0xFF0000;
    std::shared_ptr<GpuSprite> panelSprite;
    std::shared_ptr<GpuSprite> okButton;
    std::shared_ptr<GpuSprite> cancelButton;
    std::shared_ptr<GpuSprite> noneButton;
    std::shared_ptr<GpuSprite> magnetButton;
    std::shared_ptr<GpuSprite> touchButton;
    std::shared_ptr<GpuSprite> indirectButton;
    std::shared_ptr<GpuSprite> bottomButton;
    std::shared_ptr<GpuSprite> centerButton;
    std::shared_ptr<GpuSprite> topButton;
    std::shared_ptr<GpuSprite> hoveredChoice;
    int savedButtonType = 0;
    int savedAlignment = 0;
    std::string savedVendor;
    std::string savedModel;
    std::unique_ptr<platform::TextInput> companyInput;
    std::unique_ptr<platform::TextInput> viewerNameInput;
    platform::TextInputOptions inputOptions;
    // The two fields' pictures, as the inputs last drew them.
    std::shared_ptr<GpuSprite> companyView;
    std::shared_ptr<GpuSprite> viewerNameView;
    int companyShownVersion = -1;
    int viewerNameShownVersion = -1;

    // Rebuilds every view for the view size; nothing while the view width is 0.
    void Layout();
    // Removes the views; without keepInputs also the two text inputs.
    void Dispose(bool keepInputs);
    void DrawButtons();
    bool UpdateHover(double x, double y);
    // A press inside a field's view port focuses it and goes no further.
    bool OnPointerDown(double x, double y);
    bool OnPointerHover(double x, double y);
    bool OnPointerDrag(double x, double y);
    bool OnPointerUp(double x, double y, bool dragged);
    // Always false: Escape, Back and Enter close the dialog through the menu.
    bool OnKeyUp(const platform::KeyEvent& event);

    std::shared_ptr<GpuSprite> MakeButton(std::string_view label, std::string_view icon, uint32_t colour,
                                          int width, int height, bool outlined, bool opaque);
    std::shared_ptr<GpuSprite> MakeChoiceButton(std::string_view label, uint32_t colour, int width, int height);
    std::shared_ptr<GpuSprite> MakeLabel(std::string_view text, int width, int height);
    std::shared_ptr<GpuSprite> MakeFieldBackground(int width, int height);

private:
    struct Choice {
        std::shared_ptr<GpuSprite>* view;
        bool buttonType;  // else an alignment
        int value;
    };
    [[nodiscard]] std::vector<Choice> Choices();
    [[nodiscard]] std::optional<Choice> ChoiceAt(double x, double y);
    void RestoreNoted();
    // Cancel puts the noted values back each time; an answer already given is not drawn or saved again.
    void Answer(std::string_view answer);
    void Save();
    // The field's picture as a view, made again only when the input drew something new.
    void ShowField(std::unique_ptr<platform::TextInput>& input, std::shared_ptr<GpuSprite>& view, int& shownVersion);
    void ShowFields();
};
