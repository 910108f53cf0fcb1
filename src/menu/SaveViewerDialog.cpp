#include "menu/SaveViewerDialog.h"

// Neutral bodies until the save-viewer dialog is built.

bool SaveViewerDialog::OnKeyUp(const platform::KeyEvent&) {
    return false;
}

bool SaveViewerDialog::OnPointerDown(double, double) {
    return false;
}

bool SaveViewerDialog::OnPointerDrag(double, double) {
    return false;
}

bool SaveViewerDialog::OnPointerHover(double, double) {
    return false;
}

bool SaveViewerDialog::OnPointerUp(double, double, bool) {
    return false;
}

void SaveViewerDialog::Layout() {}

void SaveViewerDialog::Dispose(bool) {}
