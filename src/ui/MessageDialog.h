#pragma once
// The modal message and question box: a dark panel with a text, an optional picture and up to two buttons
// (Cancel at the left, OK at the right), drawn as views of the renderer's UI list. It never closes itself: it
// records the answer in `result`, and its owner polls `result` each frame, acts on it and calls Dispose. There
// are two slots for a dialog, the viewer's and the settings screen's; whoever fills a slot disposes what it
// held first.
//
// The members below form the dialog protocol that every dialog and screen shares. The drawing and the input
// handling come with the message-dialog work; until then the dialog draws nothing and takes no input.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/stage.h"

class GpuSprite;

class MessageDialog {
public:
    static constexpr std::string_view OK = "OK";
    static constexpr std::string_view CANCEL = "CANCEL";
    static constexpr std::string_view cancelIcon = "CANCEL";
    static constexpr std::string_view BEFORE_GEAR_VR = "BEFORE_GEAR_VR";
    static constexpr std::string_view BEFORE_GEAR_VR_2016 = "BEFORE_GEAR_VR_2016";
    static constexpr std::string_view BEFORE_VIEWER_TRASH = "BEFORE_VIEWER_TRASH";
    static constexpr std::string_view AFTER_QR_CODE_SCANNED = "AFTER_QR_CODE_SCANNED";

    struct State {
        int lastTapTime = 0;    // the millisecond clock at the last tap on a panel
        int quickTapCount = 0;  // taps less than 3000 ms after the previous one
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() { state.Reset(); }

    // noOk wins over noCancel when both are set; the dialog is laid out at once.
    MessageDialog(double panelAlpha, std::string message, bool noOk, int lineCount = 1,
                  std::optional<std::string> okLabel = std::nullopt, std::optional<std::string> okIcon = "TRASH",
                  uint32_t okColor = 0x50FF50, uint32_t cancelColor = 0xFF5050, std::string textAlign = "left",
                  bool noCancel = false, std::optional<std::string> pictureName = std::nullopt);
    ~MessageDialog();
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    std::shared_ptr<GpuSprite> panelSprite;
    std::shared_ptr<GpuSprite> okButton;
    std::shared_ptr<GpuSprite> cancelButton;
    uint32_t okColor = 0x50FF50;
    uint32_t cancelColor = 0xFF5050;
    std::optional<std::string> focusedButton;
    std::optional<std::string> result;  // OK or CANCEL once answered
    std::optional<std::string> okIcon = "TRASH";
    std::string message;
    std::optional<std::string> okLabel;  // none: no OK button
    std::optional<std::string> cancelLabel = "İptal;Cancel;إلغاء الأمر";
    int lineCount = 1;
    double panelAlpha = 1;
    std::string textAlign = "left";
    std::optional<std::string> revealOkLabel;
    int revealLineCount = 0;
    std::optional<std::string> purpose;
    std::optional<std::string> pictureName;

    // A message dialog has no OK button; a question has one.
    [[nodiscard]] bool HasOkButton() const { return okLabel.has_value(); }

    // Safe to call twice.
    void Dispose();
    void Layout();
    void LayoutAt(int width, int height);
    std::shared_ptr<GpuSprite> MakeButton(std::string_view label, std::optional<std::string> icon, uint32_t colour,
                                          int width, int height, bool focused, bool pressed);
    bool UpdateHover(double x, double y);
    void SetMessage(std::string text);
    bool OnPointerDown(double x, double y);
    bool OnPointerUp(double x, double y, bool dragged = false);
    bool OnPointerDrag(double x, double y);
    bool OnPointerHover(double x, double y);
    bool OnKeyUp(const platform::KeyEvent& event);
    void OnKeyDown(const platform::KeyEvent& event);
};
