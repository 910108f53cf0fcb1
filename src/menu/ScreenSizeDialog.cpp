#include "menu/ScreenSizeDialog.h"

// Neutral bodies until the screen-size dialog is built.

bool ScreenSizeDialog::OnKeyUp(const platform::KeyEvent&) {
    return false;
}

bool ScreenSizeDialog::OnPointerDown(double, double) {
    return false;
}

bool ScreenSizeDialog::OnPointerDrag(double, double) {
    return false;
}

bool ScreenSizeDialog::OnPointerHover(double, double) {
    return false;
}

bool ScreenSizeDialog::OnPointerUp(double, double, bool) {
    return false;
}

void ScreenSizeDialog::Layout() {}

void ScreenSizeDialog::Dispose() {}
