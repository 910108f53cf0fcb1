#pragma once
// The modal message and question box: a dark panel with a text, an optional picture and up to two buttons
// (Cancel at the left, OK at the right), drawn as views of the renderer's UI list. It never closes itself: it
// records the answer in `result`, and its owner polls `result` each frame, acts on it and calls Dispose.
// There are two slots for a dialog, the viewer's and the settings screen's; whoever fills a slot disposes
// what it held first.
//
// The members below form the dialog protocol that every dialog and screen shares (by name: there is no base
// class). Pointer positions are screen pixels; keys are taken on release only. Every change of focus, answer,
// message, size or language builds all three views again.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics2d.h"
#include "platform/stage.h"

class GpuSprite;

// Shared by every message dialog.
struct MessageDialogState {
    std::optional<int>
        lastTapTime;        // the millisecond clock at the last tap on a panel; none before the first
    int quickTapCount = 0;  // quick taps in a row, each less than 3000 ms after the one before
    void Reset() { *this = MessageDialogState{}; }
};

class MessageDialog {
public:
    static constexpr std::string_view OK = "OK";
    static constexpr std::string_view CANCEL = "CANCEL";
    static constexpr std::string_view cancelIcon = "CANCEL";
    static constexpr std::string_view BEFORE_GEAR_VR = "BEFORE_GEAR_VR";
    static constexpr std::string_view BEFORE_GEAR_VR_2016 = "BEFORE_GEAR_VR_2016";
    static constexpr std::string_view BEFORE_VIEWER_TRASH = "BEFORE_VIEWER_TRASH";
    static constexpr std::string_view AFTER_QR_CODE_SCANNED = "AFTER_QR_CODE_SCANNED";
    // The progress of moving or checking stored sites, with Cancel only.
    static constexpr std::string_view RELOCATION_PROGRESS = "RELOCATION_PROGRESS";

    // Taps on a panel this close after the one before count as quick.
    static constexpr int QUICK_TAP_MS = 3000;

    using State = MessageDialogState;
    static inline State state;
    static inline std::optional<int>& lastTapTime = state.lastTapTime;
    static inline int& quickTapCount = state.quickTapCount;
    static void Reset() { state.Reset(); }

    // noOk wins over noCancel when both are set; the dialog is laid out at once.
    MessageDialog(double panelAlpha, std::string message, bool noOk, int lineCount = 1,
                  std::optional<std::string> okLabel = std::nullopt,
                  std::optional<std::string> okIcon = "TRASH", uint32_t okColor = 0x50FF50,
                  uint32_t cancelColor = 0xFF5050, std::string textAlign = "left", bool noCancel = false,
                  std::optional<std::string> pictureName = std::nullopt);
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

    // Removes the three views from the renderer and releases their textures. Safe to call twice.
    void Dispose();
    // LayoutAt the renderer's viewport size; owners call it after a resize, a change of language or of a
    // drawn field.
    void Layout();
    // Builds all views for a screen of that size. Nothing is built while a size is too small to hold the
    // panel (0 or less, or a side that gives a panel or button under one pixel).
    void LayoutAt(int width, int height);
    // One button view in the UI list: a rounded fill, the caption and the icon at its side, outlined when
    // focused, opaque when pressed.
    std::shared_ptr<GpuSprite> MakeButton(std::string_view label, std::optional<std::string> icon,
                                          uint32_t colour, int width, int height, bool focused, bool pressed);
    // Moves the focus to the button under the pointer; true when over a button.
    bool UpdateHover(double x, double y);
    void SetMessage(std::string text);
    bool OnPointerDown(double x, double y);
    // True when a button took the release; a release that ends a drag presses nothing. Quick taps on the
    // panel reveal the OK button when revealOkLabel is set.
    bool OnPointerUp(double x, double y, bool dragged = false);
    bool OnPointerDrag(double x, double y);
    bool OnPointerHover(double x, double y);
    // Escape and Back answer, Enter presses, Tab, Left and Right move the focus; true when the key was used.
    bool OnKeyUp(const platform::KeyEvent& event);
    // Dialogs take keys on release; nothing routes a key-down here.
    void OnKeyDown(const platform::KeyEvent& event);

private:
    // The sizes of one layout, in pixels.
    struct Sizes {
        bool vr = false;
        int base = 0;  // the screen's smaller side, or the VR menu's size
        int fontSize = 0;
        int unit = 0;
        int buttonWidth = 0;
        int buttonHeight = 0;
        int panelWidth = 0;
        int panelHeight = 0;
        int margin = 0;
        int pictureWidth = 0;  // 0 without a picture
        int border = 0;
    };
    [[nodiscard]] Sizes SizesFor(int width, int height, bool vr) const;
    // The panel's bitmap: the rounded panel, the asset picture and the text.
    [[nodiscard]] platform::Bitmap DrawPanel(const Sizes& sizes) const;
    void PlaceButtons(const Sizes& sizes);
    void CountPanelTap();
};
