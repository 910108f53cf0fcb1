// Headless script commands of the settings page, test support for driving and watching it by script:
//   FRAME settings-press NAME       a release on that button of the shown page (its press included)
//   FRAME settings-state            after that frame's menu step, one line on stdout:
//     settings-state page=general|viewer|none rows=NAME,... full=NAME,... pageHeight=H changed=0|1
//     batchDisabled=0|1 relocation=0|1 rescan=0|1 rescanDone=0|1 movesLeft=N|none relocationFailed=0|1
//     dialog=PURPOSE|none text=TEXT (escaped)
//   FRAME menu-dialog ok|cancel     answers the dialog in the menu's slot, then its answer is carried out
//   FRAME vr on|off                 the VR switch
//   FRAME fs-free PLACE BYTES       the free space of storage, cache, documents or card (test support)
//   FRAME fs-fault copy|rename|fsync enospc|eio|crash [N]   the Nth such step from then on fails; crash
//                                   ends the process there with status 70 (test support)
#include "menu/SettingsScreen.h"

#include <cstdio>

#include "platform/filesystem.h"
#include "platform/log.h"
#include "platform/script.h"
#include "render/GpuSprite.h"
#include "ui/MessageDialog.h"

namespace {

namespace fs = platform::fs;
using platform::ScriptCommands;
using S = SettingsScreen;

// Requests raised by the script and not yet printed. Counting them separates the command from its
// output, so that AnswerStateRequests can report the state at its own point in the frame.
int stateRequests = 0;

// The index in BUTTON_NAMES is the enum value, so the table must keep the order of the enum. Names
// have to match exactly; an unknown one gives no value, which the command reports as an error.
std::optional<S::Button> ButtonNamed(std::string_view name) {
    for (int b = 0; b < S::BUTTON_COUNT; ++b) {
        if (S::BUTTON_NAMES[b] == name) return static_cast<S::Button>(b);
    }
    return std::nullopt;
}

// Goes through ActivateItem as a touch does, so dialogs, marks and refreshes come about in the
// same way.
void Press(S::Button button) {
    const auto& view = S::state.buttons[button];
    const auto& shown = S::state.settingsButtons;
    // A view may exist without being on the page shown now, so the list of shown buttons is
    // searched as well. A miss is only logged and the script goes on.
    if (!view || std::find(shown.begin(), shown.end(), view) == shown.end()) {
        Log("Settings: no such button on the page; " + std::string(S::BUTTON_NAMES[button]));
        return;
    }
    // ActivateItem prefers the pressed item. The highlight is set too, so that the branches which
    // clear it find the state a touch would leave.
    S::state.pressedItem = view;
    S::state.highlightedItem = view;
    (void)S::ActivateItem();
    // Must not stay set, or a later release could take this button for its own press. The
    // highlight is left as ActivateItem made it.
    S::state.pressedItem.reset();
}

}  // namespace

// Each command works in two stages. Its arguments are checked when the script is read, so a
// mistake is reported there; the returned action runs at its frame. The actions therefore hold
// copies of what they need, not references to the arguments.
void SettingsScreen::RegisterScriptCommands() {
    ScriptCommands::Register("settings-press", 1, 1, [](const std::vector<std::string>& args) {
        const auto button = ButtonNamed(args[0]);
        if (!button) return ScriptCommands::Error("unknown settings button \"" + args[0] + "\"");
        return ScriptCommands::Parsed{[b = *button] { Press(b); }, {}};
    });
    ScriptCommands::Register("settings-state", 0, 0, [](const std::vector<std::string>&) {
        return ScriptCommands::Parsed{[] { ++stateRequests; }, {}};
    });
    ScriptCommands::Register("menu-dialog", 1, 1, [](const std::vector<std::string>& args) {
        if (args[0] != "ok" && args[0] != "cancel") return ScriptCommands::Error("menu-dialog takes ok or cancel");
        return ScriptCommands::Parsed{[ok = args[0] == "ok"] {
                                          // Looked up when the action runs, not when the script is
                                          // read; with an empty slot the command does nothing.
                                          if (!state.activeDialog) return;
                                          // The answer must be stored before OnDialogClosed is
                                          // called, because that reads it from the dialog.
                                          state.activeDialog->result =
                                              std::string(ok ? MessageDialog::OK : MessageDialog::CANCEL);
                                          (void)OnDialogClosed();
                                      },
                                      {}};
    });
    ScriptCommands::Register("vr", 1, 1, [](const std::vector<std::string>& args) {
        if (args[0] != "on" && args[0] != "off") return ScriptCommands::Error("vr takes on or off");
        return ScriptCommands::Parsed{[on = args[0] == "on"] { (void)SetVrMode(on); }, {}};
    });
    ScriptCommands::Register("fs-free", 2, 2, [](const std::vector<std::string>& args) {
        const std::pair<std::string_view, fs::Root> roots[] = {{"storage", fs::Root::Storage},
                                                               {"cache", fs::Root::Cache},
                                                               {"documents", fs::Root::Documents},
                                                               {"card", fs::Root::Card}};
        const auto found = std::find_if(std::begin(roots), std::end(roots),
                                        [&](const auto& r) { return r.first == args[0]; });
        if (found == std::end(roots)) return ScriptCommands::Error("fs-free takes storage, cache, documents or card");
        const auto bytes = ScriptCommands::Whole(args[1]);
        // Negative numbers are refused before the cast to an unsigned type, where -1 would turn
        // into an enormous amount of free space.
        if (!bytes || *bytes < 0) return ScriptCommands::Error("fs-free takes a whole number of bytes");
        return ScriptCommands::Parsed{
            [root = found->second, b = static_cast<uint64_t>(*bytes)] { fs::SetFreeSpaceForTests(root, b); }, {}};
    });
    ScriptCommands::Register("fs-fault", 2, 3, [](const std::vector<std::string>& args) {
        const std::pair<std::string_view, fs::Fault> points[] = {
            {"copy", fs::Fault::MoveCopy}, {"rename", fs::Fault::Rename}, {"fsync", fs::Fault::Fsync}};
        const auto point = std::find_if(std::begin(points), std::end(points),
                                        [&](const auto& p) { return p.first == args[0]; });
        if (point == std::end(points)) return ScriptCommands::Error("fs-fault takes copy, rename or fsync");
        if (args[1] != "enospc" && args[1] != "eio" && args[1] != "crash") {
            return ScriptCommands::Error("fs-fault takes enospc, eio or crash");
        }
        // Without a third argument the very next such step fails.
        long long nth = 1;
        if (args.size() == 3) {
            const auto n = ScriptCommands::Whole(args[2]);
            // The upper limit also keeps the number within the range of the int it is cast to
            // below.
            if (!n || *n < 1 || *n > 1000000) return ScriptCommands::Error("fs-fault takes a step number of 1 or more");
            nth = *n;
        }
        return ScriptCommands::Parsed{[fault = point->second, kind = args[1], n = static_cast<int>(nth)] {
                                          // A crash is passed as a flag of its own; its error kind
                                          // is the same Other that eio uses.
                                          fs::InjectFault(fault,
                                                          kind == "enospc" ? fs::IoError::NoSpace : fs::IoError::Other,
                                                          n, kind == "crash");
                                      },
                                      {}};
    });
}

// Prints one line for each waiting request and leaves the counter at 0. It must run after the
// menu's step for the line to show that step's result, and two requests in one frame give the same
// line twice.
void SettingsScreen::AnswerStateRequests() {
    for (; stateRequests > 0; --stateRequests) {
        std::string rows;
        std::string full;
        for (const View& view : state.settingsButtons) {
            const std::string name(BUTTON_NAMES[ButtonOf(view)]);
            rows += (rows.empty() ? "" : ",") + name;
            // Only views at full opacity are listed here, so these names are a subset of the rows;
            // a faded button appears in rows alone.
            if (view->alpha >= 1) full += (full.empty() ? "" : ",") + name;
        }
        const char* page = !IsSettingsPageShown() ? "none" : state.viewerPage ? "viewer" : "general";
        const auto& dialog = state.activeDialog;
        // The dialog field reads "message" for a dialog without a purpose and "none" for an empty
        // slot. The message text comes last and is escaped, so that line breaks in it don't split
        // the output.
        const std::string line =
            std::string("settings-state page=") + page + " rows=" + rows + " full=" + full +
            " pageHeight=" + std::to_string(state.pageHeight) + " changed=" + (state.changed ? "1" : "0") +
            " batchDisabled=" + (state.batchDisabled ? "1" : "0") +
            " relocation=" + (state.relocationPending ? "1" : "0") + " rescan=" + (state.rescanPending ? "1" : "0") +
            " rescanDone=" + (state.rescanDone ? "1" : "0") + " movesLeft=" +
            (state.pendingMoves ? std::to_string(state.pendingMoves->size()) : std::string("none")) +
            " relocationFailed=" + (state.relocationFailed ? "1" : "0") +
            " dialog=" + (dialog ? dialog->purpose.value_or("message") : std::string("none")) +
            " text=" + (dialog ? platform::EscapeForLog(dialog->message) : std::string());
        std::printf("%s\n", line.c_str());
        // Output to a pipe is buffered in blocks, so without the flush a script waiting for this
        // line might not get it until much later.
        std::fflush(stdout);
    }
}
