#pragma once
// The screen-size calibration page: rulers or a bank card drawn at the size the current density gives, which
// the user matches to the real thing. It comes with the calibration work; until then it takes no input.

#include <optional>
#include <string>

#include "platform/stage.h"

class ScreenSizeDialog {
public:
    // From the settings page, whose page is built again when the dialog is answered.
    explicit ScreenSizeDialog(bool fromSettings = false) : fromSettingsScreen(fromSettings) {}

    bool fromSettingsScreen = false;
    std::optional<std::string> result;  // OK or CANCEL once answered

    // True when the key answered the dialog.
    bool OnKeyUp(const platform::KeyEvent& event);
    // The dialog protocol: true when the event answered the dialog or changed what it shows.
    bool OnPointerDown(double x, double y);
    bool OnPointerDrag(double x, double y);
    bool OnPointerHover(double x, double y);
    bool OnPointerUp(double x, double y, bool dragged);
    void Layout();
    void Dispose();
};
