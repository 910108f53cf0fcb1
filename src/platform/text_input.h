#pragma once
// The native single-line text input: what the system needs of a platform's text field with its soft
// keyboard. A field holds its text and selection, takes typed text (SDL2 text input in a window, the script's
// `type` line headless), the editing keys and the key releases while it has the focus, and draws text,
// selection and caret with Pango into a bitmap that its owner shows as a view; the bitmap is drawn again only
// when something shown changed (`Version`). A press inside a live field's view port focuses it and goes no
// further, as a native field takes its touches first. One field of the run has the focus at a time.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics2d.h"
#include "platform/stage.h"

namespace platform {

struct TextInputOptions {
    int maxLength = 0;                     // code points that typing may reach; 0: no limit
    std::string returnKeyLabel = "done";   // the soft keyboard's return key
    std::string font = "Arial";
    double fontSize = 12;                  // pixels
    uint32_t color = 0x000000;
};

// Where the field lies, in the coordinates its owner's presses come in.
struct TextInputViewport {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The window's text input (SDL2's), started over the focused field's view port and stopped when no field has
// the focus; nothing without a window.
void StartNativeTextInput(const TextInputViewport& viewport);
void StopNativeTextInput();

class TextInput {
public:
    explicit TextInput(TextInputOptions options = {});
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    [[nodiscard]] const std::string& Text() const { return text; }
    // Control characters are dropped; a text longer than the limit is kept (typing cannot grow it).
    void SetText(std::string_view value);
    void SelectAll();
    [[nodiscard]] bool AllSelected() const;
    void SetViewport(const TextInputViewport& viewport);
    [[nodiscard]] const TextInputViewport& Viewport() const { return port; }
    [[nodiscard]] bool Contains(double x, double y) const;
    void SetFontSize(double size);
    void Focus();
    void Blur();
    [[nodiscard]] bool Focused() const;
    // Leaves the focus and takes no more input.
    void Dispose();
    [[nodiscard]] bool Disposed() const { return disposed; }

    // Key releases while focused; and every change of what the picture shows.
    std::function<void(const KeyEvent&)> onKeyUp;
    std::function<void()> onChange;

    // Typed text replaces the selection; controls are dropped and the limit holds.
    void Type(std::string_view typed);
    // Backspace, Left and Right on press (the stage has no Delete, Home or End key); true when the field used
    // the key.
    bool KeyDown(const KeyEvent& event);
    // Reports the release to onKeyUp; true.
    bool KeyUp(const KeyEvent& event);

    // The field at its view port's size: text, selection and caret.
    [[nodiscard]] const Bitmap& Picture();
    // Counts the changes of what the picture shows.
    [[nodiscard]] int Version() const { return version; }

    // The field that has the focus, if any.
    [[nodiscard]] static TextInput* FocusedInput();
    // A press on any live field: it takes the focus; true when a field took the press.
    static bool PressAt(double x, double y);
    // The stage's keys go to the focused field first; true when it took the key.
    static bool TakeKey(bool down, const KeyEvent& event);
    // Typed text for the focused field; false without one.
    static bool TypeIntoFocused(std::string_view typed);
    // "type TEXT...": the rest of the line into the focused field.
    static void RegisterScriptCommands();

private:
    void Changed();
    [[nodiscard]] size_t CodePoints() const;

    TextInputOptions options;
    TextInputViewport port;
    std::string text;
    size_t caret = 0;           // byte offset
    size_t selectionStart = 0;  // byte offset; equals caret without a selection
    bool disposed = false;
    int version = 0;
    int drawnVersion = -1;
    Bitmap picture;
};

}  // namespace platform
