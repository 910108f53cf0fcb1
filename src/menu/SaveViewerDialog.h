#pragma once
// The dialog that saves the adjusted custom viewer under a vendor and a model name. On OK it stores the
// names, exports the profile, adds it to the saved viewers, writes the settings file and rebuilds the viewer
// items; on Cancel it restores what it changed. It comes with the save-viewer work; until then it takes no
// input.

#include <optional>
#include <string>

#include "platform/stage.h"

class SaveViewerDialog {
public:
    std::optional<std::string> result;  // OK or CANCEL once answered

    // True when the key answered the dialog.
    bool OnKeyUp(const platform::KeyEvent& event);
    // The dialog protocol: true when the event answered the dialog or changed what it shows.
    bool OnPointerDown(double x, double y);
    bool OnPointerDrag(double x, double y);
    bool OnPointerHover(double x, double y);
    bool OnPointerUp(double x, double y, bool dragged);
    void Layout();
    void Dispose(bool keep);
};
