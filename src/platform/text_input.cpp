/*
 * Edits one line of UTF-8 text held with a caret and a selection start, both byte offsets, and
 * draws it into a cached bitmap. Changes to text, caret, focus, size or view port end in Changed,
 * which raises the version that Picture compares before it redraws. All fields share a list of
 * live fields and one focus pointer: a press looks up its field in the list, while keys and typed
 * text go to the focused one. Text is cleaned on its way in, so the offset arithmetic can rely on
 * valid UTF-8.
 */
#include "platform/text_input.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/script.h"
#include "platform/text.h"

namespace platform {

namespace {

// Kept in construction order, which is also the order in which PressAt searches, so the older of
// two overlapping fields wins.
std::vector<TextInput*>& LiveInputs() {
    static std::vector<TextInput*> inputs;
    return inputs;
}

TextInput*& FocusedSlot() {
    static TextInput* focused = nullptr;
    return focused;
}

// The length of the valid UTF-8 sequence at text[at], or 0.
size_t SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    // The shift leaves the payload bits of the lead byte. For E2 82 AC the length is 3 and the
    // mask 0x0F: 2, then 0x82, then 0x20AC.
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        point = point << 6 | (byte(at + i) & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. It rejects overlong
    // forms, such as C0 80, which decodes to 0 and is below 0x80.
    static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < SMALLEST[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

// Valid UTF-8 without control characters (C0, DEL, C1), line breaks included: the field is one line.
std::string CleanText(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 0) {
            // Only the one bad byte is skipped, so a valid sequence starting right after it
            // survives.
            ++at;
            continue;
        }
        const auto lead = static_cast<uint8_t>(text[at]);
        // C1 controls are encoded as C2 80 to C2 9F; C2 A0, the no-break space, is kept.
        const bool control = (length == 1 && (lead < 0x20 || lead == 0x7F)) ||
                             (length == 2 && lead == 0xC2 && static_cast<uint8_t>(text[at + 1]) < 0xA0);
        if (!control) out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

// Counts the bytes that are not continuation bytes, which equals the code points only in valid
// UTF-8.
size_t CountCodePoints(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                             [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

// Steps back over continuation bytes to a lead byte, so an edit never splits a code point; stays
// at 0 at the start.
size_t PreviousBoundary(const std::string& text, size_t at) {
    if (at == 0) return 0;
    --at;
    while (at > 0 && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

size_t NextBoundary(const std::string& text, size_t at) {
    if (at >= text.size()) return text.size();
    ++at;
    while (at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

}  // namespace

TextInput::TextInput(TextInputOptions fieldOptions) : options(std::move(fieldOptions)) {
    LiveInputs().push_back(this);
}

TextInput::~TextInput() {
    // Gives up the focus first, so that the shared focus pointer cannot outlive the field.
    Dispose();
    std::erase(LiveInputs(), this);
}

void TextInput::Changed() {
    // Raised before the callback, so an owner that asks for the picture inside onChange gets a
    // fresh one.
    ++version;
    if (onChange) onChange();
}

size_t TextInput::CodePoints() const {
    return CountCodePoints(text);
}

void TextInput::SetText(std::string_view value) {
    text = CleanText(value);
    caret = selectionStart = text.size();
    Changed();
}

void TextInput::SelectAll() {
    selectionStart = 0;
    caret = text.size();
    Changed();
}

bool TextInput::AllSelected() const {
    return !text.empty() && std::min(caret, selectionStart) == 0 && std::max(caret, selectionStart) == text.size();
}

void TextInput::SetViewport(const TextInputViewport& viewport) {
    port = viewport;
    Changed();
}

bool TextInput::Contains(double x, double y) const {
    // The right and bottom edges are exclusive: with x 10 and width 100, 110 is already outside,
    // so fields side by side never share a press.
    return !disposed && x >= port.x && x < port.x + port.width && y >= port.y && y < port.y + port.height;
}

void TextInput::SetFontSize(double size) {
    if (size == options.fontSize) return;
    options.fontSize = size;
    Changed();
}

void TextInput::Focus() {
    if (disposed || FocusedSlot() == this) return;
    TextInput* previous = FocusedSlot();
    // The focus moves before the previous field is told, so a picture it redraws in its onChange
    // no longer has a caret.
    FocusedSlot() = this;
    if (previous != nullptr) previous->Changed();
    StartNativeTextInput(port);
    Changed();
}

void TextInput::Blur() {
    // A field without the focus must not stop the native input, which may be serving another
    // field.
    if (FocusedSlot() != this) return;
    FocusedSlot() = nullptr;
    StopNativeTextInput();
    Changed();
}

bool TextInput::Focused() const {
    return FocusedSlot() == this;
}

void TextInput::Dispose() {
    // The owner may be going: it hears nothing more.
    onChange = nullptr;
    onKeyUp = nullptr;
    Blur();
    disposed = true;
}

void TextInput::Type(std::string_view typed) {
    if (disposed) return;
    const std::string clean = CleanText(typed);
    const size_t from = std::min(caret, selectionStart);
    const size_t to = std::max(caret, selectionStart);
    // What remains once the selection is gone counts against the limit: 10 code points with 3
    // selected leave 7, so a limit of 8 admits one more.
    const size_t kept = CountCodePoints(text) - CountCodePoints(std::string_view(text).substr(from, to - from));
    std::string inserted;
    for (size_t at = 0, count = kept; at < clean.size(); at = NextBoundary(clean, at), ++count) {
        if (options.maxLength > 0 && static_cast<int>(count) >= options.maxLength) break;
        inserted.append(clean, at, NextBoundary(clean, at) - at);
    }
    // With a selection, an empty insertion still goes on and deletes the selected text.
    if (inserted.empty() && from == to) return;
    text.replace(from, to - from, inserted);
    caret = selectionStart = from + inserted.size();
    Changed();
}

bool TextInput::KeyDown(const KeyEvent& event) {
    if (disposed) return false;
    const size_t from = std::min(caret, selectionStart);
    const size_t to = std::max(caret, selectionStart);
    switch (event.keyCode) {
        case KEY_BACKSPACE:
            if (from != to) {
                text.erase(from, to - from);
                caret = selectionStart = from;
            } else if (caret > 0) {
                // Removes one code point, not one visible character: a combining mark goes before
                // its base letter.
                const size_t start = PreviousBoundary(text, caret);
                text.erase(start, caret - start);
                caret = selectionStart = start;
            }
            break;
        case KEY_LEFT:
            // With a selection, the arrow only collapses it to its left edge; the caret does not
            // move further.
            caret = selectionStart = from != to ? from : PreviousBoundary(text, caret);
            break;
        case KEY_RIGHT:
            caret = selectionStart = from != to ? to : NextBoundary(text, caret);
            break;
        default:
            return false;
    }
    Changed();
    return true;
}

bool TextInput::KeyUp(const KeyEvent& event) {
    // The owner may dispose this field in its answer.
    if (const auto report = onKeyUp) report(event);
    return true;
}

const Bitmap& TextInput::Picture() {
    // Rounded up and at least 1, so 120.2 gives 121 pixels and an empty view port still gives a
    // bitmap.
    const int width = std::max(1, static_cast<int>(std::ceil(port.width)));
    const int height = std::max(1, static_cast<int>(std::ceil(port.height)));
    // drawnVersion starts at -1 and version at 0, so the first call always draws.
    if (drawnVersion == version && picture.Width() == width && picture.Height() == height) return picture;
    drawnVersion = version;
    picture = Bitmap(width, height);
    TextFormat format;
    format.font = options.font;
    format.size = options.fontSize;
    format.color = options.color;
    // Measures a prefix in a field without a box, giving the offset of a caret or selection edge
    // from the start of the text.
    const auto widthOf = [&](std::string_view part) {
        if (part.empty()) return 0.0;
        TextField measure;
        measure.SetFormat(format);
        measure.SetText(part);
        return measure.TextWidth();
    };
    TextField field;
    field.SetFormat(format);
    field.SetBox(width, height);
    field.SetText(text);
    // Centres the text; the 2 offsets the gutter that the field adds above it. Height 30 and text
    // height 14 give 6, so the text starts at 8. Text too tall for the box starts at the top.
    const double top = std::max(0.0, (height - field.TextHeight()) / 2 - 2);
    Canvas canvas(picture);
    const size_t from = std::min(caret, selectionStart);
    const size_t to = std::max(caret, selectionStart);
    // The gutter Pango leaves before the text.
    constexpr double GUTTER = 2;
    if (from != to) {
        const double x0 = GUTTER + widthOf(std::string_view(text).substr(0, from));
        const double x1 = GUTTER + widthOf(std::string_view(text).substr(0, to));
        canvas.Rect(x0, top, x1 - x0, std::min<double>(height - top, options.fontSize * 1.3));
        canvas.Fill(0x3A8EE6, 0.45);
    }
    // Drawn after the selection rectangle, so the tint lies under the glyphs.
    field.Draw(canvas, 0, top);
    if (Focused() && from == to) {
        const double x = GUTTER + widthOf(std::string_view(text).substr(0, caret));
        // Rounded down so that the one-pixel caret fills a single pixel column instead of blurring
        // over two.
        canvas.Rect(std::floor(x), top, 1, std::min<double>(height - top, options.fontSize * 1.3));
        canvas.Fill(options.color, 1);
    }
    return picture;
}

TextInput* TextInput::FocusedInput() {
    return FocusedSlot();
}

bool TextInput::PressAt(double x, double y) {
    for (TextInput* input : LiveInputs()) {
        if (!input->Contains(x, y)) continue;
        input->Focus();
        // Leaves the loop at once, since callbacks run by Focus may create or destroy fields and
        // so change the list.
        return true;
    }
    return false;
}

bool TextInput::TakeKey(bool down, const KeyEvent& event) {
    TextInput* focused = FocusedSlot();
    if (focused == nullptr) return false;
    // Every key belongs to the field while it has the focus: presses edit it, releases go to its owner.
    if (down) {
        (void)focused->KeyDown(event);
        return true;
    }
    return focused->KeyUp(event);
}

bool TextInput::TypeIntoFocused(std::string_view typed) {
    TextInput* focused = FocusedSlot();
    if (focused == nullptr) return false;
    focused->Type(typed);
    return true;
}

void TextInput::RegisterScriptCommands() {
    ScriptCommands::Register("type", 1, -1, [](const std::vector<std::string>& args) {
        std::string line;
        for (const std::string& word : args) line += (line.empty() ? "" : " ") + word;
        // The line is captured by value and the focused field is looked up only when the command
        // runs, not when it is parsed.
        return ScriptCommands::Parsed{[line] { (void)TypeIntoFocused(line); }, {}};
    });
}

}  // namespace platform
