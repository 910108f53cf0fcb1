#include "menu/ScreenSizeDialog.h"

// Neutral body until the screen-size dialog is built.

bool ScreenSizeDialog::OnKeyUp(const platform::KeyEvent&) { return false; }
