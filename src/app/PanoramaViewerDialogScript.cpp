// The headless script's `dialog` command, test support for the message dialog alone: it puts the three forms
// into the viewer's dialog slot, sets the reveal, and hands a key release or a pointer release straight to
// the open dialog (the viewer's slot, else the settings screen's), as the shell's input dispatch will.
//
//   dialog info LINES TEXT...                         Cancel only, panel alpha 0.6
//   dialog question LINES OKLABEL TEXT...             Cancel and OK with the bin icon
//   dialog hint LINES OKLABEL [picture NAME] TEXT...  OK only, with an optional picture of the asset package
//   dialog reveal LABEL LINES                         three quick taps on the panel add an OK button
//   dialog key KEY                                    OnKeyUp
//   dialog up X Y [dragged]                           OnPointerUp at stage pixels
//   dialog close                                      disposes the dialog and empties the slot
//
// Labels are localized texts without blanks ("Sil;Delete;حذف"); the text is the rest of the line.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "menu/SettingsScreen.h"
#include "platform/script.h"
#include "platform/stage.h"
#include "ui/MessageDialog.h"

namespace {

using platform::ScriptCommands;
using Args = std::vector<std::string>;

constexpr double SCRIPT_PANEL_ALPHA = 0.6;
constexpr int MOST_LINES = 20;

// The form of dialog a line asks for.
struct DialogRequest {
    std::string kind;
    int lines = 1;
    std::optional<std::string> okLabel;
    std::optional<std::string> picture;
    std::string text;
};

std::string Rest(const Args& args, size_t from) {
    std::string text;
    for (size_t i = from; i < args.size(); ++i) {
        if (i > from) text += ' ';
        text += args[i];
    }
    return text;
}

std::optional<int> Lines(const std::string& word) {
    const auto lines = ScriptCommands::Whole(word);
    if (!lines || *lines < 1 || *lines > MOST_LINES) return std::nullopt;
    return static_cast<int>(*lines);
}

// The dialog the input goes to: the viewer's, else the settings screen's.
MessageDialog* OpenDialog() {
    if (PanoramaViewer::shell.activeDialog) return PanoramaViewer::shell.activeDialog.get();
    return SettingsScreen::state.activeDialog.get();
}

// Empties the viewer's slot, disposing what it held.
using SlotCloser = std::function<void()>;

void Show(const DialogRequest& request, const SlotCloser& closeSlot) {
    if (PanoramaViewer::shell.rootSprite == nullptr) return;
    closeSlot();
    const bool info = request.kind == "info";
    const bool hint = request.kind == "hint";
    PanoramaViewer::shell.activeDialog = std::make_unique<MessageDialog>(
        SCRIPT_PANEL_ALPHA, request.text, info, request.lines, request.okLabel, hint ? "CHECK" : "TRASH",
        0x50FF50, 0xFF5050, "left", hint, request.picture);
}

ScriptCommands::Parsed ParseForm(const Args& args, const SlotCloser& closeSlot) {
    DialogRequest request;
    request.kind = args[0];
    const size_t textFrom = request.kind == "info" ? 2 : 3;
    const auto lines = args.size() > 1 ? Lines(args[1]) : std::nullopt;
    if (!lines || args.size() <= textFrom) {
        return ScriptCommands::Error("dialog " + request.kind + " needs a line count of 1 to " +
                                     std::to_string(MOST_LINES) +
                                     (request.kind == "info" ? "" : ", an OK label") + " and a text");
    }
    request.lines = *lines;
    if (request.kind != "info") request.okLabel = args[2];
    size_t from = textFrom;
    if (request.kind == "hint" && args[from] == "picture") {
        if (args.size() < from + 3)
            return ScriptCommands::Error("dialog hint picture needs a NAME and a text");
        request.picture = args[from + 1];
        from += 2;
    }
    request.text = Rest(args, from);
    return ScriptCommands::Parsed{[request, closeSlot] { Show(request, closeSlot); }, {}};
}

ScriptCommands::Parsed ParseReveal(const Args& args) {
    const auto lines = args.size() == 3 ? Lines(args[2]) : std::nullopt;
    if (!lines)
        return ScriptCommands::Error("dialog reveal needs a LABEL and a line count of 1 to " +
                                     std::to_string(MOST_LINES));
    return ScriptCommands::Parsed{[label = args[1], count = *lines] {
                                      MessageDialog* dialog = PanoramaViewer::shell.activeDialog.get();
                                      if (dialog == nullptr) return;
                                      dialog->revealOkLabel = label;
                                      dialog->revealLineCount = count;
                                      dialog->Layout();
                                  },
                                  {}};
}

ScriptCommands::Parsed ParseKey(const Args& args) {
    const auto key = args.size() == 2 ? platform::ScriptKey(args[1]) : std::nullopt;
    if (!key) return ScriptCommands::Error("dialog key needs a name of the key table or one character");
    return ScriptCommands::Parsed{[event = *key] {
                                      if (MessageDialog* dialog = OpenDialog()) (void)dialog->OnKeyUp(event);
                                  },
                                  {}};
}

ScriptCommands::Parsed ParseUp(const Args& args) {
    const auto x = args.size() >= 3 ? ScriptCommands::Number(args[1]) : std::nullopt;
    const auto y = args.size() >= 3 ? ScriptCommands::Number(args[2]) : std::nullopt;
    const bool dragged = args.size() == 4 && args[3] == "dragged";
    if (!x || !y || args.size() > 4 || (args.size() == 4 && !dragged))
        return ScriptCommands::Error("dialog up needs X Y in stage pixels and an optional \"dragged\"");
    return ScriptCommands::Parsed{[px = *x, py = *y, dragged] {
                                      if (MessageDialog* dialog = OpenDialog())
                                          (void)dialog->OnPointerUp(px, py, dragged);
                                  },
                                  {}};
}

ScriptCommands::Parsed ParseDialog(const Args& args, const SlotCloser& closeSlot) {
    const std::string& kind = args[0];
    if (kind == "info" || kind == "question" || kind == "hint") return ParseForm(args, closeSlot);
    if (kind == "reveal") return ParseReveal(args);
    if (kind == "key") return ParseKey(args);
    if (kind == "up") return ParseUp(args);
    if (kind == "close" && args.size() == 1) return ScriptCommands::Parsed{closeSlot, {}};
    return ScriptCommands::Error("dialog needs info, question, hint, reveal, key, up or close");
}

}  // namespace

void PanoramaViewer::RegisterDialogScriptCommands() {
    const SlotCloser closeSlot = [] {
        Launcher* root = shell.rootSprite;
        if (root != nullptr && root->viewer) root->viewer->DisposeActiveDialog();
    };
    ScriptCommands::Register("dialog", 1, -1,
                             [closeSlot](const Args& args) { return ParseDialog(args, closeSlot); });
}
